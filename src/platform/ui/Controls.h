#pragma once
// The control tree of the headless window system: TControl (bounds, visibility, text, font,
// painting on a recording canvas, mouse input) and TWinControl (children, tab order, focus,
// keyboard, window handles). Controls are components: their owner frees them; a windowed
// control also frees the child controls still inside it when it is freed.
//
// Headless input: the Simulate* members deliver mouse and keyboard input as the system would.
// Everything here belongs to the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Alignment.h"
#include "platform/Component.h"
#include "platform/Events.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Messages.h"

class TControl;
class TWinControl;
class TCustomForm;

// Mouse cursors; the screen's default cursor is crDefault.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crHandPoint = -21;

// Modal results of forms and buttons.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
inline constexpr TModalResult mrClose = 11;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
// Which parts of a control a visual style may paint (a set of bits).
enum TStyleElement : unsigned { seFont = 1, seClient = 2, seBorder = 4 };
using TStyleElements = unsigned;

// Control style and state (sets of bits).
enum TControlStyleFlag : unsigned {
  csAcceptsControls = 1u << 0,
  csCaptureMouse = 1u << 1,
  csClickEvents = 1u << 2,
  csOpaque = 1u << 3,
};
using TControlStyle = unsigned;
enum TControlStateFlag : unsigned {
  csLButtonDown = 1u << 0,
  csFocusing = 1u << 1,
  csCreating = 1u << 2,
  csRecreating = 1u << 3,
  csDestroyingHandle = 1u << 4,
  csAligning = 1u << 5,
};
using TControlState = unsigned;

using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, Char& key)>;
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

// Size limits of a control in pixels; 0 means no limit. The control's SetBounds keeps its size
// within them, and a changed limit applies to the current size at once.
class TSizeConstraints {
 public:
  explicit TSizeConstraints(TControl* control) : control_(control) {}
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int value) { Change(minWidth_, value); }
  int MinHeight() const { return minHeight_; }
  void SetMinHeight(int value) { Change(minHeight_, value); }
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int value) { Change(maxWidth_, value); }
  int MaxHeight() const { return maxHeight_; }
  void SetMaxHeight(int value) { Change(maxHeight_, value); }
  // A width and a height brought within the limits (a maximum below the minimum loses).
  void Apply(int& width, int& height) const;

 private:
  void Change(int& field, int value);

  TControl* control_;
  int minWidth_ = 0;
  int minHeight_ = 0;
  int maxWidth_ = 0;
  int maxHeight_ = 0;
};

// True when caption marks c as its accelerator ("&c", case ignored; "&&" is a plain "&").
bool IsAccel(Char c, StringView caption);
// The caption without accelerator marks ("&&" becomes "&").
String StripHotkey(StringView caption);

class TControl : public TComponent {
 public:
  DARUZ_CLASS_NAME(TControl)
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // ---- tree
  TWinControl* Parent() const { return parent_; }
  // Moves the control into parent's children (nullptr takes it out of any).
  virtual void SetParent(TWinControl* parent);
  // The form the control is on (itself for a form), or nullptr.
  TCustomForm* ParentForm() const;

  // ---- geometry (relative to the parent's client area; forms: to the screen)
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // The headless system draws no window frames: the client area is the whole control.
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  void SetClientWidth(int value) { SetWidth(value); }
  void SetClientHeight(int value) { SetHeight(value); }
  TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value) { anchors_ = value; }
  TSizeConstraints* Constraints() const { return constraints_.get(); }

  // ---- state
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all its parents up to a visible form.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle value) { controlStyle_ = value; }
  TControlState ControlState() const { return controlState_; }
  void SetControlState(TControlState value) { controlState_ = value; }
  // The mark a family of classes built on this one puts on its members (the address of an
  // object of its own) to recognise them without a cast; nullptr when none.
  const void* ControlFamily() const { return family_; }

  // ---- text and looks. Caption and Text are the same window text.
  const String& Caption() const { return text_; }
  void SetCaption(const String& value) { SetText(value); }
  const String& Text() const { return text_; }
  virtual void SetText(const String& value);
  const String& Hint() const { return hint_; }
  void SetHint(const String& value) { hint_ = value; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value) { showHint_ = value; }
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  // The control's font; changing it turns ParentFont off.
  TFont* Font() const { return font_.get(); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value) { cursor_ = value; }
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode value) { biDiMode_ = value; }
  bool UseRightToLeftAlignment() const { return biDiMode_ == bdRightToLeft; }
  TStyleElements StyleElements() const { return styleElements_; }
  void SetStyleElements(TStyleElements value) { styleElements_ = value; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }

  // ---- painting
  TCanvas* Canvas();
  // Asks for a repaint (counted: PaintRequests).
  void Invalidate();
  void Repaint() { Invalidate(); }
  int PaintRequests() const { return paintRequests_; }
  // Paints the control now on its canvas, whose recording starts afresh; the canvas starts
  // with the control's font and colour.
  void PaintNow();

  // ---- messages
  std::intptr_t Perform(unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
  virtual void WndProc(TMessage& message);

  // ---- input
  virtual void Click();
  // Accelerator character c was typed; true when the control acted on it.
  virtual bool DialogChar(Char c);
  // Dialog key (Escape, Enter, ...) not wanted by the focused control; true when acted on.
  virtual bool DialogKey(std::uint16_t key, TShiftState shift);
  void SimulateMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void SimulateMouseMove(TShiftState shift, int x, int y);
  void SimulateMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void SimulateMouseEnter();
  void SimulateMouseLeave();
  // A left click in the middle of the control: a windowed control that can take the focus gets
  // it first (and is not clicked when it does not get it); then mouse down, up and the click.
  virtual void SimulateClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  virtual void Paint() {}
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  // What a completed mouse click does (the click by default; check boxes toggle).
  virtual void MouseClick() { Click(); }
  virtual void TextChanged() { Invalidate(); }
  virtual void EnabledChanged() { Invalidate(); }
  virtual void VisibleChanged();
  virtual void FontChanged();
  virtual void ColorChanged() { Invalidate(); }
  // The parent's Color changed (told to every child of a windowed control).
  virtual void ParentColorChanged() {}
  virtual void Resize() { FireEvent(OnResize, this); }
  // Told by SetParent after the parent changed.
  virtual void ParentChanged();
  // The parent's font changed (and ParentFont is on).
  void TakeParentFont();
  // Set by the family's base class in its constructor and cleared in its destructor.
  void SetControlFamily(const void* family) { family_ = family; }

 private:
  friend class TWinControl;
  friend class TCustomForm;
  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  bool visible_ = true;
  bool enabled_ = true;
  TControlStyle controlStyle_ = csClickEvents | csCaptureMouse;
  TControlState controlState_ = 0;
  const void* family_ = nullptr;
  String text_;
  String hint_;
  bool showHint_ = false;
  TColor color_ = clBtnFace;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TSizeConstraints> constraints_;
  bool parentFont_ = true;
  bool settingParentFont_ = false;
  TCursor cursor_ = crDefault;
  TBiDiMode biDiMode_ = bdLeftToRight;
  TStyleElements styleElements_ = seFont | seClient | seBorder;
  int helpContext_ = 0;
  std::unique_ptr<TCanvas> canvas_;
  int paintRequests_ = 0;
};

// A control without a window: labels, speed buttons, images, paint boxes.
class TGraphicControl : public TControl {
 public:
  DARUZ_CLASS_NAME(TGraphicControl)
  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

class TWinControl : public TControl {
 public:
  DARUZ_CLASS_NAME(TWinControl)
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // ---- children, in the order they were put in
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;
  // True when control is this control or lies inside it.
  bool ContainsControl(const TControl* control) const;
  bool AcceptsControls() const { return (ControlStyle() & csAcceptsControls) != 0; }

  // ---- tab order: the position among the parent's windowed children (0-based). Setting a
  // value out of range moves the control to the end.
  int TabOrder() const;
  void SetTabOrder(int value);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value) { tabStop_ = value; }
  // Windowed children in tab order.
  std::vector<TWinControl*> TabList() const { return tabList_; }
  // Every windowed control inside, each followed by its own children, in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;

  // ---- focus
  // Showing and enabled, with every parent enabled, on a form.
  virtual bool CanFocus() const;
  bool Focused() const;
  // EInvalidOperation "Cannot focus a disabled or invisible window" when CanFocus is false.
  virtual void SetFocus();
  // The next (previous) control after cur in the form's tab order list that can take the
  // focus (with a tab stop when checkTabStop; a child of this control when checkParent).
  TWinControl* FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop,
                               bool checkParent) const;
  void SelectNext(TWinControl* cur, bool goForward, bool checkTabStop);
  void SelectFirst();

  // ---- keyboard. The form calls these for the focused control (see TCustomForm::SimulateKey).
  virtual void KeyDown(std::uint16_t& key, TShiftState shift);
  virtual void KeyUp(std::uint16_t& key, TShiftState shift);
  virtual void KeyPress(Char& key);
  // Whether the control takes key itself instead of leaving it to dialog navigation.
  virtual bool WantsKey(std::uint16_t key, TShiftState shift) const;
  // Whether typed characters go to the control (else they are accelerators).
  virtual bool WantsChars() const { return false; }
  bool DialogChar(Char c) override;
  bool DialogKey(std::uint16_t key, TShiftState shift) override;
  // Told when the focus arrives / leaves (the focus has already moved when DoExit runs).
  virtual void DoEnter();
  virtual void DoExit();

  // ---- window handle: created while the control is showing, kept when hidden, destroyed on
  // request or when the control goes.
  bool HandleAllocated() const { return handle_; }
  void HandleNeeded();
  void DestroyHandle();
  void RecreateWnd();
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);
  // Places the aligned children (top, bottom, left, right, then client) and moves anchored ones.
  void AlignControls();
  void SetBounds(int left, int top, int width, int height) override;
  void SimulateClick() override;
  // WM_SETFOCUS: the control takes the focus when it can.
  void WndProc(TMessage& message) override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

 protected:
  virtual void CreateWnd() {}
  virtual void DestroyWnd() {}
  // Creates the handles of the children that are now showing; called when showing changes.
  void UpdateShowing();
  void VisibleChanged() override;
  void FontChanged() override;
  void ColorChanged() override;

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  bool tabStop_ = false;
  bool handle_ = false;
  bool doubleBuffered_ = false;
  int borderWidth_ = 0;
  int oldClientWidth_ = 0;
  int oldClientHeight_ = 0;
};

// A windowed control that paints itself on its canvas.
class TCustomControl : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TCustomControl)
  explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
};

// The form that control is on, or nullptr.
TCustomForm* GetParentForm(const TControl* control);

// A number that rises whenever any control enters or leaves a parent (on any thread; never 0):
// what a control found among its ancestors holds while this number stays the same.
std::uint64_t ControlTreeGeneration() noexcept;
