/*
 * Ties a form's life to its resources, its followers and the usage analytics. The constructors
 * only register classes; CreateForm reads the resources under the global lock and gives the
 * creation notice after releasing it. New bounds and size messages both lead to NotifyFollowers.
 * DoShow stamps the time from which DoClose later measures the viewing time.
 */
#include "framework/ui/NqForm.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "framework/ui/NqButtons.h"
#include "framework/ui/NqDravik.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqPageControl.h"
#include "platform/PropertyRegistry.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ResLoader.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiProperties.h"

void RegisterNqFormClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterUiProperties();
    RegisterComponentClass({u"TNqForm", u"TForm", nullptr, {}});
    // The controls the framework's form resources hold.
    RegisterComponentClass({u"TLabel", u"TCustomLabel", &CreateComponentOf<TLabel>, {}});
    RegisterComponentClass({u"TPanel", u"TCustomPanel", &CreateComponentOf<TPanel>, {}});
    RegisterComponentClass({u"TProgressBar", u"TWinControl", &CreateComponentOf<TProgressBar>, {}});
    RegisterComponentClass({u"TNqBitBtn", u"TBitBtn", &CreateComponentOf<TNqBitBtn>, {}});
    RegisterComponentClass({u"TNqSpeedButton", u"TSpeedButton", &CreateComponentOf<TNqSpeedButton>, {}});
    RegisterComponentClass({u"TNqPageControl", u"TPageControl", &CreateComponentOf<TNqPageControl>, {}});
    RegisterComponentClass({u"TNqTabSheet", u"TTabSheet", &CreateComponentOf<TNqTabSheet>, {}});
    TPublishedClass<TNqForm>(u"TNqForm", u"TForm")
        .Boolean(u"HasChildShortCut", &TNqForm::HasChildShortCut, &TNqForm::SetHasChildShortCut)
        .Method(u"OnCreate", u"TNotifyEvent")
        .Register();
  });
}

TNqForm::TNqForm(TComponent* AOwner) : TForm(AOwner) { RegisterNqFormClass(); }

TNqForm::TNqForm(TComponent* AOwner, TInherited) : TForm(AOwner) { RegisterNqFormClass(); }

TNqForm::~TNqForm() {
  // AddFollower and RemoveFollower test this flag first, so from here on they leave the list
  // alone.
  hasFollowers_ = false;
  fFollowers.clear();
}

void TNqForm::CreateForm() {
  {
    std::lock_guard lock(GlobalNameSpace());
    SetControlState(ControlState() | csCreating);
    try {
      if (!InitInheritedComponent(this, u"TNqForm")) throw EResNotFound(u"Resource %s not found", {ClassName()});
    } catch (...) {
      // The creating state must be cleared on failure too, before the exception leaves.
      SetControlState(ControlState() & ~csCreating);
      throw;
    }
    SetControlState(ControlState() & ~csCreating);
  }
  // After the lock, as a form's creation notice runs once it is constructed.
  DoCreate();
}

void TNqForm::DoCreate() { FireEvent(OnCreate, this); }

void TNqForm::AddFollower(TCustomForm* AFollower) {
  // Duplicates are kept: a form added twice is told twice, and RemoveFollower takes out one entry
  // per call.
  if (hasFollowers_) fFollowers.push_back(AFollower);
}

void TNqForm::RemoveFollower(TCustomForm* AFollower) {
  if (!hasFollowers_) return;
  auto it = std::find(fFollowers.begin(), fFollowers.end(), AFollower);
  if (it != fFollowers.end()) fFollowers.erase(it);
}

void TNqForm::NotifyFollowers() {
  // A follower may leave the list while it is told.
  const std::vector<TCustomForm*> followers = fFollowers;
  // Walks the copy but checks the live list before each call, so the pointer of a follower that
  // has just left is not used. One added meanwhile waits for the next notice.
  for (TCustomForm* follower : followers)
    if (std::find(fFollowers.begin(), fFollowers.end(), follower) != fFollowers.end())
      follower->Perform(WM_NQ_FOLLOW_LEADER, reinterpret_cast<std::intptr_t>(this), 0);
}

void TNqForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TForm::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Told after the base call, so followers that read the leader's bounds find the new ones.
  NotifyFollowers();
}

void TNqForm::WndProc(TMessage& message) {
  TForm::WndProc(message);
  // One change may reach followers both from here and from SetBounds, so their handling must bear
  // repeats.
  if (message.Msg == WM_NQ_WINDOWPOSCHANGING || message.Msg == WM_NQ_SIZE) NotifyFollowers();
}

void TNqForm::Loaded() {
  TForm::Loaded();
  if (HasState(csDesigning)) return;
  // Looks only at components the form owns directly; a button owned by another component keeps its
  // style elements.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* button = dynamic_cast<TNqBitBtn*>(Components(i))) button->SetStyleElements(seFont | seBorder);
}

void TNqForm::DoShow() {
  GetNqDravik()->AddAnalytics(this, u"Show", 1);
  // Stamped before the base call, so a show handler already sees the new time.
  ShowFormTime = Now();
  TForm::DoShow();
}

void TNqForm::DoClose(TCloseAction& action) {
  // The base step runs first, so time spent in its close handling counts as viewing time.
  TForm::DoClose(action);
  if (ShowFormTime > 0) {
    const double seconds = (Now() - ShowFormTime) * SecsPerDay;
    // Day fractions are inexact: 5 seconds may come out as 4.9999999, which the small addition
    // lifts to 5 before rounding down. 5.9 still counts as 5.
    GetNqDravik()->AddAnalytics(this, u"ViewTime", static_cast<int>(std::floor(seconds + 1e-6)));
  }
}
