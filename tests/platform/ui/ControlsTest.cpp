// Control tree: focus order and exit/enter events, tab and dialog keys, accelerators,
// alignment, anchors, parent fonts, window handles.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ScriptedPresenter.h"
#include "platform/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Gives each test its own application, which owns the forms from NewForm, and an event log that
// Track fills with the enter and exit order.
class ControlsTest : public ::testing::Test {
 protected:
  // A shown form owned by the test's application.
  TForm* NewForm() {
    // The application owns the form, so tests need not delete it. It stays hidden until the test
    // calls Show, and focus and window handles depend on that.
    auto* form = new TForm(app.Get());
    return form;
  }
  template <class T>
  T* Add(TWinControl* parent, const String& name) {
    // The owner is the form even for a control inside a panel, so form->FindComponent can reach it
    // by name. The parent becomes the owner only when it has no form.
    auto* c = new T(parent->ParentForm() ? static_cast<TComponent*>(parent->ParentForm()) : parent);
    c->SetName(name);
    c->SetParent(parent);
    return c;
  }
  ScopedApplication app;
  std::vector<String> events;
  // Replaces any handlers already set on the control. Tests that track only part of a scenario
  // call this after the setup steps, so the setup's own events are not logged.
  void Track(TWinControl* c) {
    c->OnEnter = [this, c](TObject*) { events.push_back(u"enter " + c->Name()); };
    c->OnExit = [this, c](TObject*) { events.push_back(u"exit " + c->Name()); };
  }
};

TEST_F(ControlsTest, FocusMovesBeforeTheOldControlsExitRuns) {
  TForm* form = NewForm();
  auto* first = Add<TEdit>(form, u"First");
  auto* second = Add<TEdit>(form, u"Second");
  form->Show();
  ASSERT_TRUE(first->Focused());
  TWinControl* activeDuringExit = nullptr;
  bool oldFocusedDuringExit = false;
  first->OnExit = [&](TObject*) {
    // Both values are sampled inside the handler because they disagree only there: the screen
    // already names the second edit as active while the first still reports itself focused.
    activeDuringExit = Screen()->ActiveControl();
    oldFocusedDuringExit = first->Focused();
  };
  second->SetFocus();
  EXPECT_EQ(activeDuringExit, second);
  EXPECT_TRUE(oldFocusedDuringExit);
  EXPECT_TRUE(second->Focused());
  EXPECT_FALSE(first->Focused());
}

TEST_F(ControlsTest, ExitHandlerTakingTheFocusBackCancelsTheEnter) {
  TForm* form = NewForm();
  auto* first = Add<TEdit>(form, u"First");
  auto* second = Add<TEdit>(form, u"Second");
  form->Show();
  Track(first);
  Track(second);
  // Has to be assigned after Track, because it replaces the recording handler Track installed; it
  // logs the exit itself for that reason.
  first->OnExit = [&](TObject*) {
    events.push_back(u"exit First");
    first->SetFocus();  // validation refuses to let go
  };
  second->SetFocus();
  // Neither edit logs an enter: the second never receives the focus, and the first takes it back
  // without a new enter event.
  EXPECT_EQ(events, (std::vector<String>{u"exit First"}));
  EXPECT_TRUE(first->Focused());
  EXPECT_EQ(form->ActiveControl(), first);
}

TEST_F(ControlsTest, FocusLeavesAndEntersContainersInnermostOutward) {
  TForm* form = NewForm();
  auto* left = Add<TPanel>(form, u"Left");
  auto* right = Add<TPanel>(form, u"Right");
  auto* a = Add<TEdit>(left, u"A");
  auto* b = Add<TEdit>(right, u"B");
  form->Show();
  // Done before Track, so that the log starts with the move from A to B.
  a->SetFocus();
  for (TWinControl* c : {static_cast<TWinControl*>(left), static_cast<TWinControl*>(right),
                         static_cast<TWinControl*>(a), static_cast<TWinControl*>(b)})
    Track(c);
  b->SetFocus();
  // Exits run from the control outward (A, then its panel), but enters run the other way, from the
  // panel inward to B.
  EXPECT_EQ(events, (std::vector<String>{u"exit A", u"exit Left", u"enter Right", u"enter B"}));
}

TEST_F(ControlsTest, SetFocusOnHiddenOrDisabledControlRaises) {
  TForm* form = NewForm();
  auto* edit = Add<TEdit>(form, u"Edit");
  EXPECT_THROW(edit->SetFocus(), EInvalidOperation);  // form not shown
  form->Show();
  // The form is shown by now, so being disabled is the only thing left that can make SetFocus
  // raise.
  edit->SetEnabled(false);
  EXPECT_FALSE(edit->CanFocus());
  EXPECT_THROW(edit->SetFocus(), EInvalidOperation);
}

TEST_F(ControlsTest, TabFollowsTabOrderAndSkipsWhatCannotTakeTheFocus) {
  TForm* form = NewForm();
  auto* a = Add<TEdit>(form, u"A");
  auto* b = Add<TEdit>(form, u"B");
  auto* c = Add<TEdit>(form, u"C");
  auto* d = Add<TEdit>(form, u"D");
  c->SetTabOrder(0);  // C, A, B, D
  b->SetTabStop(false);
  d->SetVisible(false);
  form->Show();
  EXPECT_TRUE(c->Focused());  // the first control in tab order
  form->SimulateKey(VK_TAB);
  EXPECT_TRUE(a->Focused());
  form->SimulateKey(VK_TAB);
  EXPECT_TRUE(c->Focused()) << "wraps around, passing B (no tab stop) and D (hidden)";
  // Going backward from C, the first in order, wraps to the end and again passes D and B, which
  // leaves A.
  form->SimulateKey(VK_TAB, ssShift);
  EXPECT_TRUE(a->Focused());
  // Moving C to position 0 pushed A from 0 to 1; tabbing around changes neither number.
  EXPECT_EQ(c->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
}

TEST_F(ControlsTest, DialogKeysPressTheCancelTheFocusedOrTheDefaultButton) {
  TForm* form = NewForm();
  auto* edit = Add<TEdit>(form, u"Edit");
  auto* ok = Add<TButton>(form, u"Ok");
  auto* cancel = Add<TButton>(form, u"Cancel");
  ok->SetDefault(true);
  cancel->SetCancel(true);
  std::vector<String> clicks;
  ok->OnClick = [&](TObject*) { clicks.push_back(u"ok"); };
  cancel->OnClick = [&](TObject*) { clicks.push_back(u"cancel"); };
  form->Show();
  edit->SetFocus();
  form->SimulateKey(VK_RETURN);   // the edit takes no Enter: the default button
  form->SimulateKey(VK_ESCAPE);   // the cancel button
  cancel->SetFocus();
  form->SimulateKey(VK_RETURN);   // a focused button wins over the default one
  EXPECT_EQ(clicks, (std::vector<String>{u"ok", u"cancel", u"cancel"}));
  edit->SetFocus();
  // Had the form used the arrow for navigation, the focus would have moved on to a button.
  form->SimulateKey(VK_RIGHT);    // edits keep their arrows
  EXPECT_TRUE(edit->Focused());
}

TEST_F(ControlsTest, AcceleratorsClickButtonsAndFocusLabelTargets) {
  TForm* form = NewForm();
  auto* edit = Add<TEdit>(form, u"Edit");
  auto* other = Add<TEdit>(form, u"Other");
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetCaption(u"&Nome");
  // The label passes its accelerator on to this control, so Alt+N ends up focusing the other edit.
  label->SetFocusControl(other);
  auto* button = Add<TButton>(form, u"Button");
  button->SetCaption(u"&Salvar");
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  edit->SetFocus();
  form->SimulateChar(u's');             // an edit takes typed characters
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit->Text(), u"s");
  // The lower-case s matches the S marked in "&Salvar", so accelerators ignore case.
  form->SimulateChar(u's', ssAlt);      // Alt makes it an accelerator
  EXPECT_EQ(clicks, 1);
  form->SimulateChar(u'N', ssAlt);
  EXPECT_TRUE(other->Focused());
  // A disabled button must ignore its accelerator, so the count stays at 1.
  button->SetEnabled(false);
  form->SimulateChar(u's', ssAlt);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, AlignedChildrenShareTheParentAndAnchoredOnesFollowItsEdges) {
  TForm* form = NewForm();
  form->SetBounds(0, 0, 400, 300);
  auto* top = Add<TPanel>(form, u"Top");
  top->SetHeight(40);
  top->SetAlign(alTop);
  auto* bottom = Add<TPanel>(form, u"Bottom");
  bottom->SetHeight(30);
  bottom->SetAlign(alBottom);
  auto* client = Add<TPanel>(form, u"Client");
  client->SetAlign(alClient);
  auto* button = Add<TButton>(client, u"Button");
  // The right edge is at 300 + 75 = 375, which is 25 short of the client panel's width of 400. The
  // right anchor has to preserve that gap.
  button->SetBounds(300, 10, 75, 25);
  button->SetAnchors(akRight | akTop);
  // The top panel takes 40 of the 300 rows and the bottom panel the last 30, starting at 270. The
  // client panel gets what is left, 40 to 270.
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 400, 40));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 270, 400, 300));
  EXPECT_EQ(client->BoundsRect(), Rect(0, 40, 400, 270));
  form->SetWidth(500);
  EXPECT_EQ(client->Width(), 500);
  // With the client panel 500 wide, the right edge moves to 500 - 25 = 475 and the left to 400.
  // The width stays 75, since the left side is not anchored.
  EXPECT_EQ(button->BoundsRect(), Rect(400, 10, 475, 35)) << "keeps its distance to the right edge";
  // A hidden aligned control gives up its strip, so the client panel grows down to 300.
  bottom->SetVisible(false);
  EXPECT_EQ(client->BoundsRect(), Rect(0, 40, 500, 300));
}

TEST_F(ControlsTest, ChildrenFollowTheParentFontUntilTheyGetTheirOwn) {
  TForm* form = NewForm();
  auto* panel = Add<TPanel>(form, u"Panel");
  auto* edit = Add<TEdit>(panel, u"Edit");
  form->Font()->SetSize(12);
  EXPECT_EQ(edit->Font()->Size(), 12);
  // Changing a single attribute detaches the whole font from the parent. The edit keeps the size
  // 12 it had followed until then, and the later change to 14 reaches only the panel.
  edit->Font()->SetColor(clRed);
  EXPECT_FALSE(edit->ParentFont());
  form->Font()->SetSize(14);
  EXPECT_EQ(panel->Font()->Size(), 14);
  EXPECT_EQ(edit->Font()->Size(), 12);
}

TEST_F(ControlsTest, HandlesExistWhileShowingAndMessagesDieWithThem) {
  TForm* form = NewForm();
  auto* edit = Add<TEdit>(form, u"Edit");
  EXPECT_FALSE(edit->HandleAllocated());
  form->Show();
  EXPECT_TRUE(edit->HandleAllocated());
  edit->Hide();
  EXPECT_TRUE(edit->HandleAllocated()) << "hiding keeps the window";
  PostMessage(edit, WM_USER + 1);
  // Destroying the handle drops the message still waiting for it, while the control itself lives
  // on.
  edit->DestroyHandle();
  EXPECT_EQ(PostedMessageCount(), 0);
  // Posted again so that the delete below has a waiting message of its own to remove.
  PostMessage(edit, WM_USER + 1);
  delete edit;
  EXPECT_EQ(PostedMessageCount(), 0) << "nothing may reach a freed control";
  EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(ControlsTest, FreeingAContainerFreesItsChildrenAndClearsTheFocus) {
  TForm* form = NewForm();
  auto* panel = Add<TPanel>(form, u"Panel");
  auto* edit = Add<TEdit>(panel, u"Edit");
  form->Show();
  edit->SetFocus();
  // The edit is owned by the form but sits in the panel, so it is freed through its parent and
  // must also disappear from its owner's list.
  delete panel;
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(form->FindComponent(u"Edit"), nullptr);
}

// Controls of another owner sitting on a live form: when their owner goes, the form's focus leaves
// them before they are freed.
TEST_F(ControlsTest, ControlsOfAnOwnerThatGoesLeaveTheFocusOfTheFormTheySitOn) {
  TForm* form = NewForm();
  auto* first = Add<TEdit>(form, u"First");
  // A plain component, neither form nor control. Deleting it frees the panel and the edit while
  // the form they sit on stays alive.
  auto* owner = new TComponent(nullptr);
  auto* panel = new TPanel(owner);
  panel->SetParent(form);
  auto* edit = new TEdit(owner);
  edit->SetParent(panel);
  form->Show();
  edit->SetFocus();
  ASSERT_TRUE(edit->Focused());
  delete owner;
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(form->ControlCount(), 1);
  // Moving the focus again shows that the form kept no pointer to the freed edit, which it would
  // otherwise touch when leaving it.
  first->SetFocus();
  EXPECT_TRUE(first->Focused());
}

// A component of class T that counts the notices it is given and watches one other component.
template <class T>
class Counting : public T {
 public:
  // The counter is held by reference, so the test can still read the total after the component is
  // gone.
  Counting(TComponent* owner, int& notices) : T(owner), notices_(notices) {}
  void Watch(TComponent* other) {
    watched = other;
    // Asks the other component to announce its end even when the two have different owners, as
    // with the watcher outside the form.
    other->FreeNotification(this);
  }
  TComponent* watched = nullptr;  // cleared when it goes

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    // Counts notices of both kinds, insertions as well as removals, so callers reset the counter
    // once the form is filled.
    ++notices_;
    T::Notification(component, operation);
    // The pointer is only compared, and it is dropped here so that it cannot outlive the component
    // it names.
    if (operation == opRemove && component == watched) watched = nullptr;
  }

 private:
  int& notices_;
};

// n components on form, each watching the one made before it: owned by the form alone, or
// controls of the form in panels of ten. Returns them in the order made.
std::vector<TComponent*> FillForm(TForm* form, bool inPanels, int n, int& notices) {
  std::vector<TComponent*> made;
  TPanel* panel = nullptr;
  while (static_cast<int>(made.size()) < n) {
    if (!inPanels) {
      auto* component = new Counting<TComponent>(form, notices);
      if (!made.empty()) component->Watch(made.back());
      made.push_back(component);
    } else if (made.size() % 10 == 0) {
      // Reached when 0, 10, 20 and so on have been made, so a group of ten is one panel and nine
      // edits. The panel itself watches nothing.
      panel = new Counting<TPanel>(form, notices);
      panel->SetParent(form);
      panel->SetAlign(alTop);
      made.push_back(panel);
    } else {
      auto* edit = new Counting<TEdit>(form, notices);
      edit->SetParent(panel);
      edit->SetAlign(alLeft);
      // The first edit of a group watches its own panel; the others watch the edit before them.
      edit->Watch(made.back());
      made.push_back(edit);
    }
  }
  return made;
}

// A form of n components goes away with a number of notices proportional to n, whether its
// components are freed by the form as their owner or by the panels they sit in, and whether the
// form is deleted or a local object; a watcher outside the form still hears of the one it watches.
TEST_F(ControlsTest, FreeingAFormCostsNoticesInProportionToItsComponents) {
  // Running every combination at both 100 and 2000 shows the growth: with 2000 components the
  // bound is 4000 notices, while telling each component about each other one would take millions.
  for (const bool local : {false, true})
    for (const bool inPanels : {false, true})
      for (const int n : {100, 2000}) {
        SCOPED_TRACE(::testing::Message() << (local ? "local" : "deleted") << (inPanels ? ", in panels" : ", owned")
                                          << ", n=" << n);
        int notices = 0;
        int outsideNotices = 0;
        // Declared before the form so that it outlives it in both variants and can hear the
        // removal.
        Counting<TComponent> outside(nullptr, outsideNotices);
        if (local) {
          Counting<TForm> form(nullptr, notices);
          outside.Watch(FillForm(&form, inPanels, n, notices).front());
          // Drops the notices from building the form; the local form is destroyed at the end of
          // this block, and only that is measured.
          notices = 0;
        } else {
          auto* form = new Counting<TForm>(app.Get(), notices);
          outside.Watch(FillForm(form, inPanels, n, notices).front());
          notices = 0;
          delete form;
        }
        EXPECT_LE(notices, 2 * n);
        // The watched component is the first one made. It must be reported exactly once, although
        // the watcher belongs to no form.
        EXPECT_EQ(outside.watched, nullptr);
        EXPECT_EQ(outsideNotices, 1);
      }
}

// A control that counts the bounds it is given.
class Bounded : public TPanel {
 public:
  Bounded(TComponent* owner, int& moves) : TPanel(owner), moves_(moves) {}
  // Counts each call that arrives through the virtual method, including those made by the parent's
  // layout, whether or not the bounds change.
  void SetBounds(int left, int top, int width, int height) override {
    ++moves_;
    TPanel::SetBounds(left, top, width, height);
  }

 private:
  int& moves_;
};

// A form going away takes its aligned children out one by one: laying the rest out again after
// each would move every remaining child, n * n moves for nothing.
TEST_F(ControlsTest, AFormOfAlignedChildrenLaysNothingOutWhileItGoes) {
  constexpr int n = 50;
  for (const bool local : {false, true})
    for (const TAlign align : {alTop, alLeft, alClient}) {
      SCOPED_TRACE(::testing::Message() << (local ? "local" : "deleted") << ", align " << static_cast<int>(align));
      int moves = 0;
      auto fill = [&](TForm& form) {
        for (int i = 0; i < n; ++i) {
          auto* child = new Bounded(&form, moves);
          child->SetParent(&form);
          child->SetAlign(align);
        }
        // Guards the final check: if the layout did not go through SetBounds, a count of zero at
        // the end would prove nothing. A failed ASSERT here leaves only the lambda, not the test.
        ASSERT_GT(moves, 0) << "the children are laid out while the form stands";
        moves = 0;
      };
      if (local) {
        // The local form is destroyed at the end of this block, before moves is checked.
        TForm form(nullptr);
        fill(form);
      } else {
        auto* form = new TForm(app.Get());
        fill(*form);
        delete form;
      }
      EXPECT_EQ(moves, 0);
    }
}

TEST_F(ControlsTest, RadioButtonsOfOneParentAreExclusiveAndOnlyTheCheckedOneIsATabStop) {
  TForm* form = NewForm();
  auto* a = Add<TRadioButton>(form, u"A");
  auto* b = Add<TRadioButton>(form, u"B");
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  a->SetChecked(true);
  // Checking b from code still fires its OnClick once, and it unchecks a, which shares its parent.
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  // Tab thus reaches the group at its checked button only.
  EXPECT_FALSE(a->TabStop());
  EXPECT_TRUE(b->TabStop());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, CheckBoxTogglesOnClickAndSpace) {
  TForm* form = NewForm();
  auto* box = Add<TCheckBox>(form, u"Box");
  // Adds the third state, so the cycle is unchecked, checked, grayed, and back to unchecked.
  box->SetAllowGrayed(true);
  form->Show();
  box->SimulateClick();
  EXPECT_EQ(box->State(), cbChecked);
  // The box is the form's only control, so it has the focus and receives the space key.
  form->SimulateKey(VK_SPACE);
  EXPECT_EQ(box->State(), cbGrayed);
  box->SimulateClick();
  EXPECT_EQ(box->State(), cbUnchecked);
}

TEST_F(ControlsTest, MemoLinesAndTextStayInStep) {
  TForm* form = NewForm();
  auto* memo = Add<TMemo>(form, u"Memo");
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  // Mixes a bare \n with \r\n: both count as line breaks, giving three lines, and Text returns
  // them all as \r\n.
  memo->SetText(u"a\nb\r\nc");
  EXPECT_EQ(memo->Lines()->Count(), 3);
  EXPECT_EQ(memo->Text(), u"a\r\nb\r\nc");
  memo->Lines()->Add(u"d");
  EXPECT_EQ(memo->Text(), u"a\r\nb\r\nc\r\nd");
  // One change comes from SetText and one from adding a line, so edits through Lines are reported
  // too.
  EXPECT_EQ(changes, 2);
}

TEST_F(ControlsTest, PageControlShowsOneSheetAndReportsOnlyUserChanges) {
  TForm* form = NewForm();
  auto* pages = Add<TPageControl>(form, u"Pages");
  std::vector<TTabSheet*> sheets;
  for (const char16_t* name : {u"One", u"Two", u"Three"}) {
    auto* sheet = new TTabSheet(form);
    sheet->SetName(name);
    sheet->SetPageControl(pages);
    sheets.push_back(sheet);
  }
  int changes = 0;
  pages->OnChange = [&](TObject*) { ++changes; };
  pages->SetActivePageIndex(1);
  EXPECT_TRUE(sheets[1]->Visible());
  EXPECT_FALSE(sheets[0]->Visible());
  // Selecting a page from code is silent; OnChange counts only the tab click further down.
  EXPECT_EQ(changes, 0);
  bool allow = false;
  // Reads allow at the time of each click, so the same handler first refuses and later permits the
  // change.
  pages->OnChanging = [&](TObject*, bool& a) { a = allow; };
  pages->SimulateTabClick(sheets[2]);
  EXPECT_EQ(pages->ActivePage(), sheets[1]) << "OnChanging refused";
  allow = true;
  pages->SimulateTabClick(sheets[2]);
  EXPECT_EQ(pages->ActivePage(), sheets[2]);
  EXPECT_EQ(changes, 1);
  sheets[1]->SetTabVisible(false);
  // TabIndex counts visible tabs only: with Two hidden, One is 0 and Three moves from 2 to 1,
  // while Two itself reports -1.
  EXPECT_EQ(sheets[2]->TabIndex(), 1);
  EXPECT_EQ(sheets[1]->TabIndex(), -1);
  delete sheets[2];
  EXPECT_EQ(pages->PageCount(), 2);
  // One and Two remain, but Two has no visible tab, so the activation falls to One.
  EXPECT_EQ(pages->ActivePage(), sheets[0]) << "freeing the active sheet activates the next one";
  // Two pages are left, so 7 is out of range; that clears the active page and does not raise.
  pages->SetActivePageIndex(7);
  EXPECT_EQ(pages->ActivePage(), nullptr);
  EXPECT_EQ(pages->ActivePageIndex(), -1);
}

TEST_F(ControlsTest, SpeedButtonsOfAGroupAreExclusive) {
  TForm* form = NewForm();
  auto* a = new TSpeedButton(form);
  auto* b = new TSpeedButton(form);
  for (auto* s : {a, b}) {
    s->SetParent(form);
    // Sharing a nonzero group index is what links the two buttons.
    s->SetGroupIndex(1);
  }
  a->Click();
  EXPECT_TRUE(a->Down());
  b->Click();
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  b->Click();
  EXPECT_TRUE(b->Down()) << "without AllowAllUp the down button stays down";
}

TEST_F(ControlsTest, SizeConstraintsHoldTheBoundsWithin) {
  TForm* form = NewForm();
  auto* panel = Add<TPanel>(form, u"P");
  panel->SetBounds(0, 0, 50, 50);
  panel->Constraints()->SetMinHeight(60);  // applies to the current size at once
  EXPECT_EQ(panel->Height(), 60);
  panel->Constraints()->SetMaxWidth(40);
  EXPECT_EQ(panel->Width(), 40);
  // Both requested values are outside the limits: the width of 100 is cut to 40 and the height of
  // 10 is raised to 60.
  panel->SetBounds(0, 0, 100, 10);
  EXPECT_EQ(panel->Width(), 40);
  EXPECT_EQ(panel->Height(), 60);
  panel->Constraints()->SetMinHeight(0);  // 0: no limit
  panel->SetBounds(0, 0, 10, 10);
  EXPECT_EQ(panel->Width(), 10);
  EXPECT_EQ(panel->Height(), 10);
}

// A report's form is made and freed on the thread that runs the report.
TEST(ScreenFormsTest, FormsMadeOnTwoThreadsAtOnceJoinAndLeaveTheList) {
  // Taken as a baseline because other forms may already be listed; the test compares against it at
  // the end.
  const int before = Screen()->FormCount();
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i) {
        // Freed at the end of each pass, so each thread makes 1000 forms join and leave the list
        // while the other does the same.
        auto form = std::make_unique<TForm>(nullptr);
        // This thread's own form is alive here, so the count is at least 1 whatever the other
        // thread is doing.
        if (Screen()->FormCount() < 1) ADD_FAILURE() << "a live form is missing from the list";
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(Screen()->FormCount(), before);
}

}  // namespace
