/*
 * Gives screen forms a common life cycle and keyboard behaviour. A click hook remembers the last
 * menu item clicked; the next form constructed takes it over and makes its data module, DoCreate
 * adds the calculator, and the first show posts a message that leads to FirstShow. The show
 * variants build on each other: Show applies the pending style, ShowAsChild adds window state and
 * focus, ShowAndWait and ShowAsModal add a local message loop. In the derived class a key goes
 * first to the containers around the focus and moves between fields if none of them sets it to
 * zero.
 */
#include "framework/ui/FrBasic.h"

#include <algorithm>
#include <mutex>

#include "framework/system/NqLog.h"
#include "framework/system/NqUtils.h"
#include "framework/ui/DBGrids.h"
#include "framework/ui/NkCalculator.h"
#include "framework/ui/NqFocusNavigation.h"
#include "framework/ui/NqHintEd.h"
#include "framework/ui/NqMessageBox.h"
#include "framework/ui/NqPageControl.h"
#include "framework/ui/NqStencils.h"
#include "framework/ui/VyrClient.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ResLoader.h"
#include "platform/ui/StdCtrls.h"

// A raw pointer to an item owned elsewhere. The click hook subscribes MenuItemWatch() to the
// item's freeing, and the form that takes the item moves that subscription to itself.
TMenuItem* LastClickedMenuItem = nullptr;
TMenuItemClickEvent OnMenuItemClick;
bool ReopenMenuOnClose = false;
bool MenuReopenDisabled = false;

namespace {

constexpr std::uint16_t kF11 = VK_F11;

// Clearing LastClickedMenuItem when the item it names is freed.
class TMenuItemWatch : public TComponent {
 public:
  TMenuItemWatch() : TComponent(nullptr) {}

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove && component == LastClickedMenuItem) LastClickedMenuItem = nullptr;
  }
};

TMenuItemWatch& MenuItemWatch() {
  static TMenuItemWatch* watch = new TMenuItemWatch;  // lives as long as the process
  return *watch;
}

}  // namespace

// The protected constructor of TfrmFrBasic calls this, so the classes and builders are registered
// before a public constructor reaches CreateForm. call_once keeps later forms from registering
// them, or the click hook, again.
void RegisterFrBasicClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterNqFormClass();
    RegisterComponentClass({u"TfrmFrBasic", u"TNqForm", nullptr, {}});
    RegisterComponentClass({u"TfrmFrIface", u"TfrmFrBasic", nullptr, {}});
    RegisterFormBuilder(u"TfrmFrBasic", [](TComponent* instance) {
      auto& form = dynamic_cast<TfrmFrBasic&>(*instance);
      form.SetKeyPreview(true);
      form.OnActivate = [&form](TObject* sender) { form.NqFormActivate(sender); };
      form.OnClose = [&form](TObject* sender, TCloseAction& action) { form.NqFormClose(sender, action); };
    });
    RegisterFormBuilder(u"TfrmFrIface", [](TComponent* instance) {
      auto& form = dynamic_cast<TfrmFrIface&>(*instance);
      form.SetShowHint(true);
      form.ppmWhatIsThis = new TPopupMenu(&form);
      form.ppmWhatIsThis->SetName(u"ppmWhatIsThis");
      form.ppmWhatIsThis->OnPopup = [&form](TObject* sender) { form.ppmWhatIsThisPopup(sender); };
      form.Oqueisto1 = new TMenuItem(&form);
      form.Oqueisto1->SetName(u"Oqueisto1");
      form.Oqueisto1->SetCaption(u"O que é isto?");
      form.Oqueisto1->OnClick = [&form](TObject* sender) { form.Oqueisto1Click(sender); };
      form.ppmWhatIsThis->Items()->Add(form.Oqueisto1);
    });
    // Every clicked menu item with a handler is noted for the next framework form.
    SetMenuItemClickHook([](TMenuItem* item) {
      // Items without a handler, such as those that just open a submenu, leave the remembered item
      // as it was.
      if (!item->OnClick) return;
      // The old item must be unsubscribed before the pointer is overwritten, which is the hook's
      // one way to reach it. Clicking the same item twice removes and adds the same subscription.
      if (LastClickedMenuItem) LastClickedMenuItem->RemoveFreeNotification(&MenuItemWatch());
      LastClickedMenuItem = item;
      item->FreeNotification(&MenuItemWatch());
      if (OnMenuItemClick) OnMenuItemClick(item);
    });
  });
}

// Climbs from the item to the menu bar collecting positions, then emits the keys from the bar
// downwards. For the third item of the second top menu, with no maximised child, the levels are 3
// and 2 and the keys are Alt, Right, Down, Down, Down.
std::vector<std::uint16_t> MenuReopenKeys(const TMenuItem* item, bool firstChildMaximized) {
  struct Level {
    int position;
    bool hasItems;
  };
  std::vector<Level> levels;  // from item up
  for (const TMenuItem* it = item; it && it->Parent(); it = it->Parent()) {
    const TMenuItem* parent = it->Parent();
    int position = 0;
    for (int i = 0; i < parent->Count(); ++i) {
      const TMenuItem* sibling = parent->Items(i);
      if (sibling->Caption() != u"-" && sibling->Visible()) ++position;
      if (sibling == it) break;
    }
    levels.push_back({position, it->Count() > 0});
    // The root that holds the menu bar has no parent and is not a level of its own, so the climb
    // stops at the top menu.
    if (!parent->Parent()) break;
  }
  std::vector<std::uint16_t> keys;
  // A null item or one without a parent gives no keys. The return also guarantees the back() and
  // rbegin() + 1 used below.
  if (levels.empty()) return keys;
  keys.push_back(VK_MENU);
  if (firstChildMaximized) keys.push_back(VK_RIGHT);
  const Level& top = levels.back();
  // A hidden item with no visible one before it has position 0. Without the clamp, -1 cast to
  // size_t would ask for an enormous number of keys.
  keys.insert(keys.end(), static_cast<std::size_t>(std::max(0, top.position - 1)), VK_RIGHT);
  keys.push_back(VK_DOWN);
  for (auto it = levels.rbegin() + 1; it != levels.rend(); ++it) {
    keys.insert(keys.end(), static_cast<std::size_t>(std::max(0, it->position - 1)), VK_DOWN);
    if (it->hasItems) keys.push_back(VK_RIGHT);
  }
  return keys;
}

// ------------------------------------------------------------------ TfrmFrBasic

TfrmFrBasic::TfrmFrBasic(TComponent* aOwner, TDataModuleClass aModule, TInherited tag) : TNqForm(aOwner, tag) {
  RegisterFrBasicClasses();
  // The form takes over the item and the subscription to its freeing, so from here its own
  // Notification clears fMenuItem.
  fMenuItem = LastClickedMenuItem;
  if (fMenuItem) {
    fMenuItem->RemoveFreeNotification(&MenuItemWatch());
    fMenuItem->FreeNotification(this);
  }
  // Emptied at once, so a second form created during the same click does not claim the item too.
  LastClickedMenuItem = nullptr;
  // The module exists, with its designed name, while the form's resources are read.
  if (aModule) {
    // The module belongs to aOwner, not to the form, so the destructor has to delete it itself.
    // The free notification covers the case where the owner frees it first: Notification then
    // empties the pointer and the destructor skips the delete.
    fDataModule = aModule(aOwner);
    fDataModuleCreator = fDataModule != nullptr;
    if (fDataModule) fDataModule->FreeNotification(this);
  }
}

TfrmFrBasic::~TfrmFrBasic() {
  WriteLog(ClassName() + u".Destroyed");
  if (fDataModuleCreator && fDataModule) {
    // The member is emptied before the delete, so code reached while the module dies does not find
    // it through DataModule().
    TComponent* module = fDataModule;
    fDataModule = nullptr;
    delete module;
  }
  if (!MenuReopenDisabled && ReopenMenuOnClose && fMenuItem) {
    if (TCustomForm* main = Application()->MainForm()) {
      bool maximized = false;
      // The first other child form in screen order decides, maximised or not; the loop stops
      // there. It matters because a maximised child costs one extra Right on the menu bar.
      for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto* child = dynamic_cast<TfrmFrBasic*>(Screen()->Forms(i));
            child && child != this && child->AppliedFormStyle() == fsMDIChild) {
          maximized = child->WindowState() == wsMaximized;
          break;
        }
      for (std::uint16_t key : MenuReopenKeys(fMenuItem, maximized)) main->SimulateKey(key);
    }
  }
}

void TfrmFrBasic::Notification(TComponent* component, TOperation operation) {
  TNqForm::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fDataModule) fDataModule = nullptr;
  if (component == fMenuItem) fMenuItem = nullptr;
}

void TfrmFrBasic::DoCreate() {
  fActivated = false;
  // The resources have been read by now, so the module gives up its designed name and leaves it
  // free for the next module made under the same owner.
  if (fDataModule) fDataModule->SetName(String());
  // The panel stays hidden and serves just as the target of the F11 action. Its window is made on
  // the first Invoke.
  dclCalculator1 = new TNkCalculator(this);
  dclCalculator1->SetName(u"dclCalculator1");
  dclCalculator1->SetParent(this);
  dclCalculator1->SetVisible(false);
  alsMain1 = new TActionList(this);
  actCalculadora1 = new TAction(this);
  actCalculadora1->SetActionList(alsMain1);
  actCalculadora1->SetShortCut(kF11);
  actCalculadora1->OnExecute = [this](TObject*) { dclCalculator1->Invoke(); };
  // The calculator and its action are created before the base step, so whatever runs in there
  // already finds them.
  TNqForm::DoCreate();
  WriteLog(ClassName() + u".Created");
  CheckStencilsVersion(StencilsVersionMajor, StencilsVersionMinor);
}

void TfrmFrBasic::DoShow() {
  // Posted, not called, so FirstShow runs from the message queue after the show has returned.
  if (!fActivated) PostMessage(this, WM_NQ_FIRST_SHOW);
  TNqForm::DoShow();
}

void TfrmFrBasic::WndProc(TMessage& message) {
  if (message.Msg == WM_NQ_FIRST_SHOW) {
    // Set before FirstShow, so showing the form again from inside it posts no further message.
    fActivated = true;
    FirstShow();
    return;
  }
  TNqForm::WndProc(message);
}

// With the child style, FormStyle() and AppliedFormStyle() differ until the next Show. The
// searches for other child forms test the applied style, so a form still waiting for it does not
// count as a child.
void TfrmFrBasic::SetFormStyle(TFormStyle value) {
  fFormStyle = value;
  if (value != fsMDIChild) ApplyFormStyle();
}

void TfrmFrBasic::ApplyFormStyle() {
  if (fAppliedStyle == fFormStyle) return;
  fAppliedStyle = fFormStyle;  // the designed position stays in force
  TCustomForm* main = Application()->MainForm();
  // The position is adjusted for a form in normal state and relative to a main form other than
  // itself.
  if (fWindowState != wsNormal || !main || main == this) return;
  const int clientWidth = main->ClientWidth();
  const int clientHeight = main->ClientHeight();
  int left = Left();
  int top = Top();
  // If the right or bottom edge sticks out, both axes are centred. In an 800 by 600 client area a
  // 400 by 300 form at left 500 moves to 200, 150; a 900 wide one would get left -50 and is put at
  // 5 instead.
  if (top + Height() > clientHeight || left + Width() > clientWidth) {
    left = (clientWidth - Width()) / 2;
    top = (clientHeight - Height()) / 2;
    if (left < 0 || left + Width() > clientWidth) left = 5;
    if (top < 0 || top + Height() > clientHeight) top = 5;
    SetBounds(left, top, Width(), Height());
  }
}

void TfrmFrBasic::Show() {
  ApplyFormStyle();
  TNqForm::Show();
}

void TfrmFrBasic::ShowAsChild() {
  // A disabled form is not shown. The user is told which form blocks it when ModalForm is set;
  // otherwise the call returns silently.
  if (!Enabled()) {
    if (ModalForm)
      ShowWarning(u"A tela \"" + Caption() + u"\" não pode ser exibida porque está bloqueada pela tela \"" +
                  ModalForm->Caption() + u"\".");
    return;
  }
  SetFormStyle(fsMDIChild);
  if (fWindowState == wsMinimized) fWindowState = wsNormal;
  // Joins a visible child that is already maximised. The state has to be settled before Show,
  // because ApplyFormStyle leaves the bounds alone unless it is wsNormal.
  if (Application()->MainForm() && fWindowState != wsMaximized)
    for (int i = 0; i < Screen()->FormCount(); ++i)
      if (auto* child = dynamic_cast<TfrmFrBasic*>(Screen()->Forms(i));
          child && child != this && child->AppliedFormStyle() == fsMDIChild && child->Visible() &&
          child->WindowState() == wsMaximized) {
        fWindowState = wsMaximized;
        break;
      }
  Show();
  SafeSetFocus(this);
}

void TfrmFrBasic::LocalLoop(const std::function<bool()>& done) {
  while (!Application()->Terminated() && !done()) {
    bool worked = false;
    // An exception ends the handling of one message, not the loop. It counts as work done, so the
    // next message is still fetched and done() is asked again.
    try {
      worked = Application()->ProcessMessage();
    } catch (...) {
      Application()->HandleCurrentException(this);
      worked = true;
    }
    if (!worked) break;  // headless: no user left to act
  }
}

void TfrmFrBasic::ShowAndWait() {
  ShowAsChild();
  // Hiding or minimising the form ends the wait. A form that ShowAsChild refused and that is not
  // visible returns at once.
  LocalLoop([this] { return !Visible() || fWindowState == wsMinimized; });
}

void TfrmFrBasic::ShowAsModal(TfrmFrBasic* aCaller) {
  // Just the caller is blocked, not the whole application. It is enabled again on both the normal
  // and the exception path, and before its Show and focus, since a disabled window cannot take the
  // focus.
  aCaller->SetEnabled(false);
  try {
    ShowAndWait();
  } catch (...) {
    aCaller->SetEnabled(true);
    throw;
  }
  aCaller->SetEnabled(true);
  aCaller->Show();
  SafeSetFocus(aCaller);
}

bool TfrmFrBasic::OwnsForm(const TCustomForm* form) const {
  // The walk starts at the form itself, so this returns true for this form and for forms it owns
  // at whatever depth. RunAt therefore stays open while one of its own dialogs is active.
  for (const TComponent* c = form; c; c = c->Owner())
    if (c == this) return true;
  return false;
}

void TfrmFrBasic::RunAt(TControl* aControl) {
  fWindowState = wsNormal;
  // Limiting the size to the work area first keeps the left computed below from being pushed under
  // 0 by an oversized form.
  const int width = std::min(Width(), Screen()->WorkAreaWidth());
  const int height = std::min(Height(), Screen()->WorkAreaHeight());
  const TPoint origin = aControl->ClientToScreen(TPoint{0, 0});
  const int left = std::min(origin.X, Screen()->WorkAreaWidth() - width);
  int top = origin.Y + aControl->Height();
  // With a work area 700 high, a control at 600 of height 20 and a form 200 high, 620 + 200 does
  // not fit, so the top becomes 600 - 200 - 5 = 395.
  if (top + height > Screen()->WorkAreaHeight()) top = std::max(origin.Y - height - 5, 0);
  SetBounds(left, top, width, height);
  Show();
  SafeSetFocus(this);
  LocalLoop([this] {
    TCustomForm* active = Screen()->ActiveForm();
    return !active || !OwnsForm(active);
  });
  Close();
}

TModalResult TfrmFrBasic::RunModal(std::intptr_t aTag) {
  SetTag(aTag);
  SetBorderIcons(BorderIcons() & ~biMinimize);
  // Decided before the modal run and kept in a local, like the result, because the object may be
  // gone by the return. Forms with another owner survive and are found again by xCreate.
  const bool free = Owner() == Application();
  TModalResult result = mrNone;
  try {
    result = ShowModal();
  } catch (...) {
    if (free) delete this;
    throw;
  }
  if (free) delete this;
  return result;
}

void TfrmFrBasic::PlaceInside(TWinControl* aParent) {
  // Having a parent also changes key handling: EnclosingContainers then returns nothing, leaving
  // the distribution of keys to the outer form.
  SetParent(aParent);
  SetAlign(alClient);
  SetBorderStyle(bsNone);
  SetVisible(true);
}

void TfrmFrBasic::CloseChildren() {
  // The list is copied first, because closing a form may free it and shift the component indexes.
  std::vector<TCustomForm*> children;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TCustomForm*>(Components(i))) children.push_back(form);
  for (TCustomForm* form : children) form->Close();
}

void TfrmFrBasic::NqFormActivate(TObject*) {
  // A toolbar button standing for the form is not kept in Tag here: the headless system has
  // no toolbars.
}

void TfrmFrBasic::NqFormClose(TObject*, TCloseAction&) { TClientVyr::GetClientVyr()->ShowVyr(this, false); }

void TfrmFrBasic::NotifyMDIChildCreated() {
  if (TCustomForm* main = Application()->MainForm())
    PostMessage(main, WM_NQ_MDI_CHILD_CREATED, reinterpret_cast<std::intptr_t>(this));
}

void TfrmFrBasic::NotifyMDIChildDestroyed() {
  // Sent directly, unlike the posted creation notice, so the main form handles the pointer before
  // this call returns.
  if (TCustomForm* main = Application()->MainForm())
    main->Perform(WM_NQ_MDI_CHILD_DESTROYED, reinterpret_cast<std::intptr_t>(this), 0);
}

// ------------------------------------------------------------------ TfrmFrIface

TfrmFrIface::TfrmFrIface(TComponent* aOwner, TDataModuleClass aModule, TInherited tag)
    : TfrmFrBasic(aOwner, aModule, tag) {}

// Memos are not listed here; KeyDown and KeyPress decide about them from the caret position.
bool TfrmFrIface::ControlKeepsKeys(TWinControl* control) const {
  if (dynamic_cast<TTreeView*>(control) || dynamic_cast<TStringGrid*>(control) ||
      dynamic_cast<TCustomDBGrid*>(control) || dynamic_cast<TCustomListBox*>(control))
    return true;
  if (!control->TabStop()) return true;
  if (auto* combo = dynamic_cast<TCustomComboBox*>(control); combo && combo->DroppedDown()) return true;
  return false;
}

std::vector<TWinControl*> TfrmFrIface::EnclosingContainers() const {
  // Innermost first.
  std::vector<TWinControl*> list;
  TWinControl* focused = FocusedControl();
  // An embedded form returns an empty list, since the outer form already passes it the key;
  // otherwise its containers would get the key twice. For an edit in a panel of an embedded form,
  // the outer form gets the panel, then that form.
  if (!focused || Parent()) return list;
  for (TWinControl* c = focused->Parent(); c && c != this; c = c->Parent())
    if (dynamic_cast<TCustomForm*>(c) || dynamic_cast<TCustomPanel*>(c)) list.push_back(c);
  return list;
}

void TfrmFrIface::KeyDown(std::uint16_t& key, TShiftState shift) {
  TfrmFrBasic::KeyDown(key, shift);
  if (key == 0) return;
  for (TWinControl* c : EnclosingContainers()) {
    c->KeyDown(key, shift);
    if (key == 0) return;
  }
  TWinControl* focused = FocusedControl();
  // Ctrl must be the sole one of the three modifiers. The nearest tab sheet above the focus
  // decides, and on a TNqPageControl the key is consumed even when there is no page to turn to.
  if ((key == 'O' || key == 'P') && (shift & (ssCtrl | ssShift | ssAlt)) == ssCtrl) {
    for (TWinControl* c = focused; c; c = c->Parent())
      if (auto* sheet = dynamic_cast<TTabSheet*>(c)) {
        if (auto* pages = dynamic_cast<TNqPageControl*>(sheet->PageControl())) {
          if (TTabSheet* next = pages->FindNextPage(pages->ActivePage(), key == 'P', true))
            pages->SetActivePage(next);
          key = 0;
        }
        break;
      }
    return;
  }
  if ((key == VK_UP || key == VK_DOWN) && focused && focused != this && !ControlKeepsKeys(focused)) {
    if (auto* memo = dynamic_cast<TCustomMemo*>(focused)) {
      const int line = MemoCaretLine(memo);
      if (key == VK_UP && line > 0) return;
      if (key == VK_DOWN && line < memo->Lines()->Count() - 1) return;
    }
    const bool moved = key == VK_DOWN ? FocusNextControl(focused) : FocusPriorControl(focused);
    // If the focus did not move, the key is left for the control.
    if (moved) key = 0;
  }
}

void TfrmFrIface::KeyPress(Char& key) {
  TfrmFrBasic::KeyPress(key);
  if (key == 0) return;
  for (TWinControl* c : EnclosingContainers()) {
    c->KeyPress(key);
    if (key == 0) return;
  }
  TWinControl* focused = FocusedControl();
  if (key == u'\r' && focused && focused != this && !ControlKeepsKeys(focused)) {
    // Away from the start of a line Enter stays with the memo and breaks the line; at the start it
    // moves on to the next field.
    if (auto* memo = dynamic_cast<TCustomMemo*>(focused); memo && !MemoCaretAtLineStart(memo)) return;
    FocusNextControl(focused);
    key = 0;
  }
}

bool TfrmFrIface::IsShortCut(std::uint16_t key, TShiftState shift) {
  TWinControl* focused = FocusedControl();
  // Embedded forms around the focus get the key first, innermost first, through the DialogKey of
  // their components. This form is left to the base call.
  for (TControl* c = focused; c && c != this; c = c->Parent()) {
    auto* form = dynamic_cast<TCustomForm*>(c);
    if (!form) continue;
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto* w = dynamic_cast<TWinControl*>(form->Components(i)); w && w->DialogKey(key, shift)) return true;
  }
  return TfrmFrBasic::IsShortCut(key, shift);
}

// Recorded when the menu opens, because by the time the item is clicked the cursor has moved onto
// the menu.
void TfrmFrIface::ppmWhatIsThisPopup(TObject*) { ClickPoint = Screen()->CursorPos(); }

TControl* TfrmFrIface::ControlAt(TPoint screenPoint) {
  TControl* control = FindControlAtPoint(this, screenPoint);
  return control ? control : this;
}

void TfrmFrIface::Oqueisto1Click(TObject*) { ShowControlHint(ControlAt(ClickPoint)); }
