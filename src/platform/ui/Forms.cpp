/*
 * Runs the life of forms: showing, closing, modal runs, keyboard focus and simulated input,
 * together with the screen that orders and activates them. Visibility drives activation:
 * VisibleChanged raises a shown form and passes activation on from a hidden one, and SetActiveForm
 * then places the focus. Each form keeps activeControl_, the wanted control, apart from
 * focusedControl_, the one reached so far. Event handlers may change focus, visibility or the
 * active form in mid-operation, so several methods check their state again after calling out.
 */
#include "platform/ui/Forms.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Presenter.h"

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  visible_ = false;
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetBounds(0, 0, 320, 240);
  Screen()->AddForm(this);
}

// The focus pointers go first because RemoveForm may activate another form, whose handlers can run
// while this one is being destroyed.
TCustomForm::~TCustomForm() {
  activeControl_ = nullptr;
  focusedControl_ = nullptr;
  Screen()->RemoveForm(this);
}

bool TCustomForm::Active() const { return Screen()->ActiveForm() == this; }

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == this) control = nullptr;
  // Checked only while the form is visible; on a hidden form the control is just recorded, and
  // SetActiveForm tests CanFocus later.
  if (control && Visible() && !control->CanFocus())
    throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  activeControl_ = control;
  if (Active()) SetFocusedControl(control);
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  if (control && !ContainsControl(control)) return false;
  // Each accepted call takes a new number. If a handler moves the focus again, the nested call
  // changes focusCount_, and the outer call sees the mismatch and returns false instead of undoing
  // the newer move.
  const int count = ++focusCount_;
  // Names the destination before any handler runs, while focusedControl_ follows one level at a
  // time. With edit A in panel P and edit B in panel Q, moving from A to B exits A, then P, and
  // enters Q, then B.
  activeControl_ = control == this ? nullptr : control;
  if (!control) control = this;
  if (!focusedControl_) focusedControl_ = this;
  // Leave the controls that do not contain the new one, innermost first.
  // A control whose exit is running (a handler of it moved the focus on) has been left already:
  // it is not told again.
  while (focusedControl_ && !focusedControl_->ContainsControl(control)) {
    TWinControl* leaving = focusedControl_;
    if (std::find(exiting_.begin(), exiting_.end(), leaving) == exiting_.end()) {
      exiting_.push_back(leaving);
      try {
        leaving->DoExit();
      } catch (...) {
        // A control left in exiting_ after an exception would miss later exit calls and keep
        // SetActiveForm from placing the focus.
        std::erase(exiting_, leaving);
        throw;
      }
      std::erase(exiting_, leaving);
      if (focusCount_ != count) return false;
    }
    focusedControl_ = leaving->Parent() ? leaving->Parent() : this;
  }
  // Enter the controls down to the new one, outermost first.
  while (focusedControl_ != control) {
    // Climbs from the target to the ancestor directly below focusedControl_, so each pass enters
    // one level.
    TWinControl* entering = control;
    while (entering->Parent() && entering->Parent() != focusedControl_) entering = entering->Parent();
    focusedControl_ = entering;
    entering->DoEnter();
    if (focusCount_ != count) return false;
  }
  return true;
}

void TCustomForm::DefocusControl(TWinControl* control) {
  if (!control || control == this) return;
  if (focusedControl_ && control->ContainsControl(focusedControl_))
    focusedControl_ = control->Parent() ? control->Parent() : this;
  if (activeControl_ && control->ContainsControl(activeControl_)) activeControl_ = nullptr;
}

void TCustomForm::Show() {
  if (!Visible()) {
    // VisibleChanged raises and activates the form on this path, so nothing is left to do here.
    SetVisible(true);
    return;
  }
  BringToFront();
  Screen()->SetActiveForm(this);
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::VisibleChanged() {
  TWinControl::VisibleChanged();
  if (Visible()) {
    if (position_ == poScreenCenter) CenterOnScreen();
    DoShow();
    // An OnShow handler may have hidden the form again; it must not be activated then.
    if (!Visible()) return;
    Screen()->BringToFront(this);
    Screen()->SetActiveForm(this);
  } else {
    DoHide();
    if (Active()) {
      // Activation passes to the frontmost other visible form, or to none.
      TCustomForm* next = nullptr;
      for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* f = Screen()->Forms(i);
        if (f != this && f->Visible()) {
          next = f;
          break;
        }
      }
      Screen()->SetActiveForm(next);
    }
  }
}

void TCustomForm::DoClose(TCloseAction& action) { FireEvent(OnClose, this, action); }

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  FireEvent(OnCloseQuery, this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (modal_) {
    // Only the result is set here; the modal run ends in ShowModal, which hides the form.
    if (CloseQuery()) modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application()->MainForm() == this) {
    Application()->Terminate();
  } else if (action == caHide || action == caMinimize) {
    Hide();
  } else {
    ReleaseForm();
  }
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation(u"Cannot make a visible window modal");
  TCustomForm* previous = Screen()->ActiveForm();
  modalResult_ = mrNone;
  modal_ = true;
  auto finish = [this, previous] {
    modal_ = false;
    if (Visible()) Hide();
    // The previous form may have been freed during the modal run, so its pointer is looked up in
    // the screen's list before it is dereferenced.
    for (int i = 0; i < Screen()->FormCount(); ++i)
      if (Screen()->Forms(i) == previous && previous->Visible()) {
        Screen()->SetActiveForm(previous);
        break;
      }
  };
  try {
    Show();
    const TModalResult answer = CurrentPresenter().ShowModal(*this);
    // A result already set on the form wins over the presenter's answer, and no answer at all
    // counts as mrCancel.
    if (modalResult_ == mrNone) modalResult_ = answer != mrNone ? answer : mrCancel;
    TCloseAction action = caHide;
    DoClose(action);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return modalResult_;
}

// Posting delays the deletion until WndProc receives the message, so code still running in the
// form, such as Close, can return first.
void TCustomForm::ReleaseForm() { PostMessage(this, CM_RELEASE); }

void TCustomForm::BringToFront() { Screen()->BringToFront(this); }

void TCustomForm::SetPosition(TPosition value) {
  position_ = value;
  if (value == poScreenCenter) CenterOnScreen();
}

void TCustomForm::CenterOnScreen() {
  // On a 1024 by 768 screen a 320 by 240 form lands at 512 - 160 = 352 and 384 - 120 = 264.
  SetBounds(Screen()->Width() / 2 - Width() / 2, Screen()->Height() / 2 - Height() / 2, Width(), Height());
}

bool TCustomForm::IsShortCut(std::uint16_t key, TShiftState shift) {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* list = dynamic_cast<TActionList*>(Components(i)); list && list->IsShortCut(key, shift)) return true;
  return false;
}

void TCustomForm::SimulateKey(std::uint16_t key, TShiftState shift) {
  NoteUserInput();
  if (IsShortCut(key, shift)) return;
  // When the form itself holds the focus there is no target, and the form gets the key even
  // without KeyPreview. A handler that sets key to 0 stops it there.
  TWinControl* target = focusedControl_ && focusedControl_ != this ? focusedControl_ : nullptr;
  if (keyPreview_ || !target) {
    KeyDown(key, shift);
    if (key == 0) return;
  }
  if (target) {
    target->KeyDown(key, shift);
    if (key == 0 || target->WantsKey(key, shift)) return;
  }
  switch (key) {
    case VK_TAB:
      // Shift+Tab moves backwards; Tab with Ctrl or Alt moves nothing and goes no further.
      if (!(shift & (ssCtrl | ssAlt))) SelectNext(target, !(shift & ssShift), true);
      return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      SelectNext(target, key == VK_RIGHT || key == VK_DOWN, false);
      return;
    default:
      DialogKey(key, shift);
  }
}

void TCustomForm::SimulateKeyUp(std::uint16_t key, TShiftState shift) {
  TWinControl* target = focusedControl_ && focusedControl_ != this ? focusedControl_ : nullptr;
  if (keyPreview_ || !target) {
    KeyUp(key, shift);
    if (key == 0) return;
  }
  if (target) target->KeyUp(key, shift);
}

void TCustomForm::SimulateChar(Char c, TShiftState shift) {
  NoteUserInput();
  TWinControl* target = focusedControl_ && focusedControl_ != this ? focusedControl_ : nullptr;
  if (keyPreview_ || !target) {
    KeyPress(c);
    if (c == 0) return;
  }
  if (target && !(shift & ssAlt) && target->WantsChars()) {
    target->KeyPress(c);
    return;
  }
  DialogChar(c);
}

void TCustomForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_RELEASE:
      delete this;  // nothing may touch the form after this
      return;
    case WM_CLOSE:
      Close();
      return;
    case WM_SETFOCUS:
      return;
    default:
      TWinControl::WndProc(message);
  }
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove) {
    if (static_cast<TComponent*>(activeControl_) == component) activeControl_ = nullptr;
    // Null is a valid state: the next SetFocusedControl starts again from the form.
    if (static_cast<TComponent*>(focusedControl_) == component) focusedControl_ = nullptr;
  }
}

// ---------------------------------------------------------------- TScreen

TScreen* Screen() {
  // Forms can be made on any thread, and initialisation of a local static is thread-safe.
  static TScreen* screen = new TScreen;  // lives as long as the process
  return screen;
}

void TScreen::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
}

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->ActiveControl() : nullptr; }

void TScreen::SetMessageFont(const TFont* font) {
  if (!font) {
    messageFont_.reset();
    return;
  }
  if (!messageFont_) messageFont_ = std::make_unique<TFont>();
  messageFont_->Assign(const_cast<TFont*>(font));
}

void TScreen::AddForm(TCustomForm* form) {
  const std::lock_guard<std::mutex> guard(formsLock_);
  forms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
  std::vector<TCustomForm*> others;
  {
    const std::lock_guard<std::mutex> guard(formsLock_);
    std::erase(forms_, form);
    // Only the loss of the active form needs a successor.
    if (activeForm_ != form) return;
    others = forms_;
  }
  // Cleared before SetActiveForm so that Deactivate is not called on the form being destroyed. The
  // lock is already released, because activation handlers may call Forms or FormCount, which take
  // the same non-recursive mutex.
  activeForm_ = nullptr;
  for (TCustomForm* f : others)
    if (f->Visible()) {
      SetActiveForm(f);
      break;
    }
}

void TScreen::BringToFront(TCustomForm* form) {
  const std::lock_guard<std::mutex> guard(formsLock_);
  auto it = std::find(forms_.begin(), forms_.end(), form);
  if (it == forms_.end()) return;
  forms_.erase(it);
  forms_.insert(forms_.begin(), form);
}

void TScreen::SetActiveForm(TCustomForm* form) {
  if (activeForm_ == form) return;
  TCustomForm* old = activeForm_;
  // Set before the handlers run, so Active() already gives the new answer in them. Either handler
  // may activate another form, hence the check after each.
  activeForm_ = form;
  if (old) old->Deactivate();
  if (activeForm_ != form || !form) return;
  form->Activate();
  // A focus change running on the form (a dialog shown from an exit handler closed) decides
  // where the focus ends.
  if (activeForm_ != form || !form->exiting_.empty()) return;
  TWinControl* target = form->activeControl_;
  if (target && target->CanFocus()) form->SetFocusedControl(target);
  else form->SelectFirst();
}
