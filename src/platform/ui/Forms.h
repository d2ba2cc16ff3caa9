#pragma once
// Forms and the screen of the headless window system. A form is a top-level windowed control;
// modal forms are run by the installed dialog presenter (Presenter.h).
#include <functional>
#include <mutex>
#include <vector>

#include "platform/ui/Controls.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
// The buttons of a form's title bar (a set of bits).
enum TBorderIcon : unsigned { biSystemMenu = 1u << 0, biMinimize = 1u << 1, biMaximize = 1u << 2, biHelp = 1u << 3 };
using TBorderIcons = unsigned;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

// Posted by ReleaseForm; the form deletes itself when it arrives.
inline constexpr unsigned CM_RELEASE = 0xB000 + 33;

class TCustomForm : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TCustomForm)
  // An empty, hidden form (the form-resource loader fills descendants).
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  // ---- focus
  // The control that has (or gets, when the form is activated) the focus.
  TWinControl* ActiveControl() const { return activeControl_; }
  // EInvalidOperation "Cannot focus a disabled or invisible window" when the form is showing
  // and the control cannot take the focus.
  void SetActiveControl(TWinControl* control);
  // Moves the focus to control. The form's focused control changes first; then the controls
  // left are told (DoExit, innermost first), then, unless an exit handler moved the focus
  // elsewhere, the controls entered (DoEnter, outermost first). A control whose DoExit is
  // running when a handler moves the focus on is not told again. False when the focus did not
  // end on control.
  bool SetFocusedControl(TWinControl* control);
  // The control that has the focus now (while exit handlers run, the control being left).
  TWinControl* FocusedControl() const { return focusedControl_; }
  // Takes the focus away from control and everything inside it, without exit handlers (the
  // control is being hidden or taken off the form).
  void DefocusControl(TWinControl* control);
  // Active: the screen's active form.
  bool Active() const;
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool value) { keyPreview_ = value; }

  // ---- showing and closing
  bool Showing() const override { return Visible(); }
  // Shows and activates the form (OnShow, OnActivate, focus to ActiveControl or the first
  // control).
  void Show();
  void Hide();
  // Modal: when CloseQuery agrees, ModalResult becomes mrCancel. Otherwise, when CloseQuery
  // agrees: OnClose with caHide (the handler may change it); caHide hides, caFree releases; and
  // closing the application's main form terminates the application.
  void Close();
  // Runs the form modally through the installed presenter; returns the modal result.
  // EInvalidOperation "Cannot make a visible window modal" for a visible form.
  virtual TModalResult ShowModal();
  bool Modal() const { return modal_; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  // OnCloseQuery's answer (true without a handler).
  virtual bool CloseQuery();
  // Frees the form once the message queue reaches the posted release message.
  void ReleaseForm();
  // Puts the form in front of the others (first in Screen()->Forms).
  void BringToFront();
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value) { borderStyle_ = value; }
  // The title bar's buttons; system menu, minimise and maximise by default.
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons value) { borderIcons_ = value; }
  // The default presenter (no user) answers the form with its cancel button rather than its
  // default one: a form whose OK would print or write does nothing unattended.
  bool CancelWhenUnattended() const { return cancelWhenUnattended_; }
  void SetCancelWhenUnattended(bool value) { cancelWhenUnattended_ = value; }
  TPosition Position() const { return position_; }
  // poScreenCenter centres the form on the screen at once and whenever it is shown.
  void SetPosition(TPosition value);
  // Recorded for the host's window manager; the headless screen neither docks nor resizes.
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle value) { formStyle_ = value; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState value) { windowState_ = value; }
  const String& HelpFile() const { return helpFile_; }
  void SetHelpFile(const String& value) { helpFile_ = value; }

  // ---- headless input
  // Shortcut dispatch for a key press: the action lists the form owns run the first enabled
  // action with that shortcut; true when one ran (the key then goes no further).
  virtual bool IsShortCut(std::uint16_t key, TShiftState shift);
  // A key press on the focused control: shortcuts (IsShortCut), then key preview by the form
  // (KeyPreview), the control's KeyDown, then
  // (unless the control wants the key) dialog keys: Tab and the arrows move the focus, Escape
  // presses the cancel button, Enter the focused or default button.
  void SimulateKey(std::uint16_t key, TShiftState shift = 0);
  // A key released: key preview by the form (KeyPreview), then the focused control's KeyUp.
  void SimulateKeyUp(std::uint16_t key, TShiftState shift = 0);
  // A typed character: key preview, the focused control's KeyPress; with Alt, or when the
  // focused control takes no characters, the accelerators of the form's controls.
  void SimulateChar(Char c, TShiftState shift = 0);
  // The window's close box.
  void SimulateCloseBox() { Close(); }

  // ---- what presenters show for the form (default: nothing beyond the caption)
  virtual String PresentedMessage() const { return String(); }
  virtual String PresentedDetails() const { return String(); }

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void WndProc(TMessage& message) override;

 protected:
  virtual void DoShow() { FireEvent(OnShow, this); }
  virtual void DoHide() { FireEvent(OnHide, this); }
  virtual void Activate() { FireEvent(OnActivate, this); }
  virtual void Deactivate() { FireEvent(OnDeactivate, this); }
  virtual void DoClose(TCloseAction& action);
  void VisibleChanged() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TScreen;
  void CenterOnScreen();
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  bool keyPreview_ = false;
  bool modal_ = false;
  TModalResult modalResult_ = mrNone;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TFormStyle formStyle_ = fsNormal;
  TWindowState windowState_ = wsNormal;
  String helpFile_;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  bool cancelWhenUnattended_ = false;
  int focusCount_ = 0;
  // Controls whose DoExit is running.
  std::vector<TWinControl*> exiting_;
};

class TForm : public TCustomForm {
 public:
  DARUZ_CLASS_NAME(TForm)
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// The screen: its size and work area, the forms front to back, the active form and the mouse
// cursor. Defaults: 1024 x 768 with a work area 40 pixels shorter (a task bar at the bottom).
class TScreen {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height);
  TRect WorkAreaRect() const { return workArea_; }
  int WorkAreaWidth() const { return workArea_.Width(); }
  int WorkAreaHeight() const { return workArea_.Height(); }
  void SetWorkAreaRect(const TRect& r) { workArea_ = r; }
  int PixelsPerInch() const { return ScreenPixelsPerInch; }

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value) { cursor_ = value; }
  // The mouse pointer's screen position (moved by whoever drives the input).
  TPoint CursorPos() const { return cursorPos_; }
  void SetCursorPos(TPoint value) { cursorPos_ = value; }

  TCustomForm* ActiveForm() const { return activeForm_; }
  // The active form's focused control.
  TWinControl* ActiveControl() const;
  // Forms are made and freed on any thread (a report's form on the thread that runs it), so
  // the list is read and changed under a lock.
  int FormCount() const {
    const std::lock_guard<std::mutex> guard(formsLock_);
    return static_cast<int>(forms_.size());
  }
  // Front to back.
  TCustomForm* Forms(int index) const {
    const std::lock_guard<std::mutex> guard(formsLock_);
    return forms_.at(static_cast<std::size_t>(index));
  }

  // The system's message font, when the system reports its non-client metrics (the headless
  // system does not unless a host sets one); nullptr otherwise.
  const TFont* MessageFont() const { return messageFont_.get(); }
  void SetMessageFont(const TFont* font);

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void BringToFront(TCustomForm* form);
  // Makes form the active form (nullptr: none), deactivating the previous one.
  void SetActiveForm(TCustomForm* form);

  int width_ = 1024;
  int height_ = 768;
  TRect workArea_ = Rect(0, 0, 1024, 728);
  TCursor cursor_ = crDefault;
  TPoint cursorPos_{};
  TCustomForm* activeForm_ = nullptr;
  mutable std::mutex formsLock_;
  std::vector<TCustomForm*> forms_;
  std::unique_ptr<TFont> messageFont_;
};

// The process's screen.
TScreen* Screen();
