/*
 * Checks how a form builds itself from the component streams of its class chain, and what it
 * reports while it is shown, moved and closed. The test classes are registered with small streams
 * written in memory, under the class name in capitals. Constructing a form reads the streams from
 * the ancestor down to the class itself, so a later level can change what an earlier one created.
 * The remaining tests count show and view time in the process-wide collector and follow the
 * notices a leader sends to its followers.
 */
#include "framework/ui/NqForm.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqPageControl.h"

#include <gtest/gtest.h>

#include <mutex>

#include "FakeClock.h"
#include "ScriptedPresenter.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqDravik.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ComponentStream.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ResLoader.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Two levels below TNqForm, each with its own component stream; counts Loaded.
class TfrmNivel1 : public TNqForm {
 public:
  DARUZ_CLASS_NAME(TfrmNivel1)
  explicit TfrmNivel1(TComponent* owner) : TfrmNivel1(owner, Inherited) { CreateForm(); }
  int loadedCount = 0;
  int createdCount = 0;
  // The base runs first, then the call is counted; a count above 1 would mean that a level had
  // finished loading on its own.
  void Loaded() override {
    TNqForm::Loaded();
    ++loadedCount;
  }

 protected:
  // The tagged constructor passes the owner up and reads no stream. CreateForm is called in the
  // body of the public constructor, when the object already has its full class, so Loaded and
  // DoCreate reach their overrides and a derived form is created once, not once per level.
  TfrmNivel1(TComponent* owner, TInherited tag) : TNqForm(owner, tag) {}
  void DoCreate() override {
    TNqForm::DoCreate();
    ++createdCount;
  }
};

class TfrmNivel2 : public TfrmNivel1 {
 public:
  DARUZ_CLASS_NAME(TfrmNivel2)
  explicit TfrmNivel2(TComponent* owner) : TfrmNivel2(owner, Inherited) { CreateForm(); }

 protected:
  TfrmNivel2(TComponent* owner, TInherited tag) : TfrmNivel1(owner, tag) {}
};

// A level without resource, and below it one with its own only.
class TfrmSemRecurso : public TNqForm {
 public:
  DARUZ_CLASS_NAME(TfrmSemRecurso)
  explicit TfrmSemRecurso(TComponent* owner) : TfrmSemRecurso(owner, Inherited) { CreateForm(); }

 protected:
  TfrmSemRecurso(TComponent* owner, TInherited tag) : TNqForm(owner, tag) {}
};

class TfrmSoProprio : public TfrmSemRecurso {
 public:
  DARUZ_CLASS_NAME(TfrmSoProprio)
  explicit TfrmSoProprio(TComponent* owner) : TfrmSoProprio(owner, Inherited) { CreateForm(); }

 protected:
  TfrmSoProprio(TComponent* owner, TInherited tag) : TfrmSemRecurso(owner, tag) {}
};

// A form whose resource holds a page control with two sheets.
class TfrmComAbas : public TNqForm {
 public:
  DARUZ_CLASS_NAME(TfrmComAbas)
  explicit TfrmComAbas(TComponent* owner) : TfrmComAbas(owner, Inherited) { CreateForm(); }

 protected:
  TfrmComAbas(TComponent* owner, TInherited tag) : TNqForm(owner, tag) {}
};

// A follower that records the leader of each notice.
class TFollower : public TForm {
 public:
  // The log is kept by reference and shared by several followers, so it has to outlive them.
  explicit TFollower(std::vector<std::pair<TFollower*, std::intptr_t>>& log) : TForm(nullptr), log_(log) {}
  void WndProc(TMessage& message) override {
    // WParam carries the leader's address. The entry is written before the message goes on to the
    // base class.
    if (message.Msg == WM_NQ_FOLLOW_LEADER) log_.emplace_back(this, message.WParam);
    TForm::WndProc(message);
  }

 private:
  std::vector<std::pair<TFollower*, std::intptr_t>>& log_;
};

// The registries outlive a single test while SetUp runs before each one, so the registration is
// done just once per process.
void RegisterTestForms() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterNqFormClass();
    RegisterComponentClass({u"TfrmNivel1", u"TNqForm", nullptr, {}});
    RegisterComponentClass({u"TfrmNivel2", u"TfrmNivel1", nullptr, {}});
    // No resource is registered for this class, and the test of the missing resource depends on
    // that.
    RegisterComponentClass({u"TfrmSemRecurso", u"TNqForm", nullptr, {}});
    RegisterComponentClass({u"TfrmSoProprio", u"TfrmSemRecurso", nullptr, {}});
    TComponentStreamWriter base;
    base.Begin(u"TfrmNivel1", u"frmNivel1").Text(u"Caption", u"Base").Boolean(u"HasChildShortCut", false);
    base.Begin(u"TNqBitBtn", u"bbtOk").Text(u"Caption", u"Ok").Int(u"Left", 10).End().End();
    RegisterResource(TResourceType::RCData, u"TFRMNIVEL1", base.Bytes());
    TComponentStreamWriter derived;
    derived.Begin(u"TfrmNivel2", u"frmNivel2").Text(u"Caption", u"Derivado");
    // Same name as in the base stream and just one property: this changes the existing button and
    // does not add a second. Its caption remains the one from the base.
    derived.Begin(u"TNqBitBtn", u"bbtOk").Int(u"Left", 20).End();
    derived.Begin(u"TLabel", u"lblNovo").Text(u"Caption", u"Novo").End().End();
    RegisterResource(TResourceType::RCData, u"TFRMNIVEL2", derived.Bytes());
    TComponentStreamWriter own;
    own.Begin(u"TfrmSoProprio", u"frmSoProprio").Text(u"Caption", u"Só o próprio").End();
    RegisterResource(TResourceType::RCData, u"TFRMSOPROPRIO", own.Bytes());
    RegisterComponentClass({u"TfrmComAbas", u"TNqForm", nullptr, {}});
    TComponentStreamWriter tabs;
    tabs.Begin(u"TfrmComAbas", u"frmComAbas");
    tabs.Begin(u"TNqPageControl", u"pgcDados");
    tabs.Begin(u"TNqTabSheet", u"tsGeral").Text(u"Caption", u"Geral");
    // The first End closes the label, the second the sheet, so the label lies inside tsGeral.
    tabs.Begin(u"TLabel", u"lblNome").Text(u"Caption", u"Nome").End().End();
    tabs.Begin(u"TNqTabSheet", u"tsOutros").Text(u"Caption", u"Outros").End();
    tabs.End().End();
    RegisterResource(TResourceType::RCData, u"TFRMCOMABAS", tabs.Bytes());
  });
}

class NqFormTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestForms(); }
  ScopedApplication app_;
};

TEST_F(NqFormTest, APageControlAndItsSheetsStreamByName) {
  TfrmComAbas form(nullptr);
  auto* pages = dynamic_cast<TNqPageControl*>(form.FindComponent(u"pgcDados"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->Pages(0)->Name(), u"tsGeral");
  EXPECT_EQ(pages->Pages(1)->Caption(), u"Outros");
  EXPECT_TRUE(dynamic_cast<TNqTabSheet*>(pages->Pages(0)) != nullptr);
  auto* label = dynamic_cast<TControl*>(form.FindComponent(u"lblNome"));
  ASSERT_NE(label, nullptr);
  // The form finds the label by name, yet its parent is the sheet: the nesting in the stream sets
  // the parent, while the name is looked up at the form.
  EXPECT_EQ(label->Parent(), pages->Pages(0));
  EXPECT_EQ(pages->Pages(1)->PageControl(), pages);
}

// The base class has no resource either, but unlike a derived class without one it builds without
// an error and keeps its defaults.
TEST_F(NqFormTest, TheBaseFormItselfReadsNothing) {
  TNqForm form(nullptr);
  EXPECT_EQ(form.ComponentCount(), 0);
  EXPECT_TRUE(form.HasChildShortCut());
  EXPECT_EQ(form.ShowFormTime, 0);
}

// The button shows both levels at work: the caption "Ok" comes from the first stream, while its
// Left of 10 is replaced by the 20 of the second.
TEST_F(NqFormTest, EveryLevelIsReadAncestorsFirstAndLoadedOnce) {
  TfrmNivel2 form(nullptr);
  EXPECT_EQ(form.Caption(), u"Derivado");
  EXPECT_FALSE(form.HasChildShortCut());  // stored by the first level
  auto* ok = dynamic_cast<TNqBitBtn*>(form.FindComponent(u"bbtOk"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Caption(), u"Ok");
  EXPECT_EQ(ok->Left(), 20);
  EXPECT_NE(form.FindComponent(u"lblNovo"), nullptr);
  EXPECT_EQ(form.loadedCount, 1);
  EXPECT_EQ(form.createdCount, 1);
  EXPECT_FALSE(form.HasState(csLoading));
  EXPECT_FALSE(ok->HasState(csLoading));
  // Loaded keeps visual styles off the bit buttons' client area.
  EXPECT_EQ(ok->StyleElements(), seFont | seBorder);
}

TEST_F(NqFormTest, AClassNeedsAtLeastOneLevelOfItsOwnChain) {
  // The level above has no stream and is passed over, because this class has one of its own. One
  // resource in the chain is enough.
  TfrmSoProprio own(nullptr);
  EXPECT_EQ(own.Caption(), u"Só o próprio");
  try {
    TfrmSemRecurso none(nullptr);
    FAIL() << "no resource, no form";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), u"Resource TfrmSemRecurso not found");
  }
  // The lock is free again: another form builds.
  TfrmNivel1 again(nullptr);
  EXPECT_EQ(again.Caption(), u"Base");
}

TEST_F(NqFormTest, ShowAndCloseAreCountedButANeverShownFormRecordsNoViewTime) {
  // The clock is replaced before a form is shown, so that the view time is measured on it and not
  // on real time.
  FakeClock clock(EncodeDateTime(2026, 3, 2, 12, 0, 0, 0));
  ScopedClock scopedClock(clock);
  TfrmNivel1 shown(nullptr);
  // The form's name is the first part of the event key. Names of their own keep these counts apart
  // from those of other forms.
  shown.SetName(u"frmContado");
  TfrmNivel1 hidden(nullptr);
  hidden.SetName(u"frmNuncaVisto");
  // The collector is the process's: counts are compared with those before.
  TNqDravik* dravik = GetNqDravik();
  const int hiddenViews = dravik->EventCount(u"frmNuncaVisto/ViewTime");
  const int shows = dravik->EventCount(u"frmContado/Show");
  const int views = dravik->EventCount(u"frmContado/ViewTime");
  hidden.Close();
  EXPECT_EQ(dravik->EventCount(u"frmNuncaVisto/ViewTime"), hiddenViews);

  shown.Show();
  EXPECT_EQ(dravik->EventCount(u"frmContado/Show"), shows + 1);
  // 7400 milliseconds are 7 whole seconds; the rest is cut off. ViewTime grows by the seconds
  // viewed, not by one per close.
  clock.Advance(7400);
  shown.Close();
  EXPECT_EQ(dravik->EventCount(u"frmContado/ViewTime"), views + 7);
}

TEST_F(NqFormTest, FollowersAreToldOfEveryMoveInOrderUntilRemoved) {
  std::vector<std::pair<TFollower*, std::intptr_t>> log;
  // Declared before the leader and therefore destroyed after it, so the leader never holds a
  // follower that is gone.
  TFollower first(log), second(log);
  TNqForm leader(nullptr);
  leader.AddFollower(&first);
  leader.AddFollower(&second);
  // Place and size change in one call, and each follower still gets a single notice, in the order
  // in which it was added.
  leader.SetBounds(10, 20, 300, 200);
  const auto self = reinterpret_cast<std::intptr_t>(&leader);
  EXPECT_EQ(log, (std::vector<std::pair<TFollower*, std::intptr_t>>{{&first, self}, {&second, self}}));

  log.clear();
  leader.RemoveFollower(&first);
  // Sent directly, without a change of bounds: the message alone is enough to notify the followers
  // that are left.
  leader.Perform(WM_NQ_SIZE);
  EXPECT_EQ(log, (std::vector<std::pair<TFollower*, std::intptr_t>>{{&second, self}}));
}

}  // namespace
