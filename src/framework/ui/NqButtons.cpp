/*
 * Lays state pictures over two platform buttons. The mouse handlers keep the hover and press flags
 * in TNqButtonPictures and invalidate the button when a flag changes; Paint then calls Draw, which
 * asks Choose for the picture fitting the flags and the enabled state. Clicks are counted with the
 * analytics before the platform handles them, and the bit button can also lock itself while its
 * click runs.
 */
#include "framework/ui/NqButtons.h"

#include "framework/ui/NqDravik.h"
#include "platform/ui/Forms.h"

// ---------------------------------------------------------------- pictures

TNqButtonPictures::TNqButtonPictures()
    : mouseOver_(std::make_unique<TPicture>()),
      enabled_(std::make_unique<TPicture>()),
      mouseDown_(std::make_unique<TPicture>()),
      disabled_(std::make_unique<TPicture>()) {}

TNqButtonPictures::~TNqButtonPictures() = default;

// Disabled wins over hover and press. A press counts only with the mouse over the button, so
// dragging off a held button brings back the enabled picture.
TPicture* TNqButtonPictures::Choose(bool enabled) const {
  TPicture* chosen = nullptr;
  if (!enabled) chosen = disabled_.get();
  else if (MouseOver && ButtonPressed) chosen = mouseDown_.get();
  else if (MouseOver) chosen = mouseOver_.get();
  // An empty state picture falls back to the enabled one: hovering without a mouse-over picture
  // changes nothing on screen. If that is empty too, nothing is drawn.
  if (!chosen || chosen->Empty()) chosen = enabled_.get();
  return chosen->Empty() ? nullptr : chosen;
}

// With width 100, a caption 40 wide and a picture 16 wide, x is 50 - 20 - 16 = 14; without caption
// it is 50 - 8 = 42. The hotkey mark is stripped because it takes no room on the button.
void TNqButtonPictures::Draw(TCanvas* canvas, bool enabled, int width, int height, const String& caption) const {
  const TPicture* picture = Choose(enabled);
  if (!picture) return;
  // Depends on the state, not on the picture chosen, so a button with only an enabled picture
  // still moves when pressed.
  const int shift = enabled && MouseOver && ButtonPressed ? 1 : 0;
  int x;
  if (!caption.empty())
    x = width / 2 - canvas->TextWidth(StripHotkey(caption)) / 2 - picture->Width();
  else
    x = width / 2 - picture->Width() / 2;
  const int y = height / 2 - picture->Height() / 2;
  canvas->Draw(x + shift, y + shift, picture->Graphic());
}

namespace {
// Replaces the content of the existing picture object, so pointers handed out by the Image getters
// stay valid.
void SetPicture(TPicture* target, const TPicture* source, TControl* owner) {
  target->Assign(const_cast<TPicture*>(source));
  owner->Invalidate();
}
}  // namespace

// ---------------------------------------------------------------- bit button

TNqBitBtn::TNqBitBtn(TComponent* owner) : TBitBtn(owner) { SetDoubleBuffered(true); }

void TNqBitBtn::SetImageMouseOver(const TPicture* p) { SetPicture(pictures_.ImageMouseOver(), p, this); }
void TNqBitBtn::SetImageEnabled(const TPicture* p) { SetPicture(pictures_.ImageEnabled(), p, this); }
void TNqBitBtn::SetImageMouseDown(const TPicture* p) { SetPicture(pictures_.ImageMouseDown(), p, this); }
void TNqBitBtn::SetImageDisabled(const TPicture* p) { SetPicture(pictures_.ImageDisabled(), p, this); }

// The analytics count comes first, so a click dropped below for lack of focus is still counted.
void TNqBitBtn::Click() {
  GetNqDravik()->AddAnalytics(this, u"Click", 1);
  if (!autoDisableInProcess_) return TBitBtn::Click();
  // A cancel button runs without asking for the focus, so the control being left cannot block it.
  bool go = Cancel() || !CanFocus();
  if (!go) {
    SetFocus();
    go = Focused();  // the control being left may refuse to give up the focus
  }
  if (!go) return;
  // Comes after the focus change, since a disabled window cannot take the focus. Until the click
  // returns, the button shows its disabled picture.
  SetEnabled(false);
  try {
    TBitBtn::Click();
  } catch (...) {
    // Without this a failing click would leave the button disabled for good.
    SetEnabled(true);
    throw;
  }
  SetEnabled(true);
}

// The platform draws first; the picture goes on top.
void TNqBitBtn::Paint() {
  TBitBtn::Paint();
  pictures_.Draw(Canvas(), Enabled(), Width(), Height(), Caption());
}

void TNqBitBtn::MouseEnter() {
  if (Enabled() && !pictures_.MouseOver) {
    pictures_.MouseOver = true;
    Invalidate();
  }
  TBitBtn::MouseEnter();
}

void TNqBitBtn::MouseLeave() {
  if (Enabled() && pictures_.MouseOver) {
    pictures_.MouseOver = false;
    Invalidate();
  }
  TBitBtn::MouseLeave();
}

// The flag is set before the inherited handler, so code run from there already sees ButtonPressed
// as true.
void TNqBitBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!pictures_.ButtonPressed) {
    pictures_.ButtonPressed = true;
    Invalidate();
  }
  TBitBtn::MouseDown(button, shift, x, y);
}

void TNqBitBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (pictures_.ButtonPressed) {
    pictures_.ButtonPressed = false;
    Invalidate();
  }
  TBitBtn::MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------- speed button

TNqSpeedButton::TNqSpeedButton(TComponent* owner) : TSpeedButton(owner) {}

void TNqSpeedButton::SetImageMouseOver(const TPicture* p) { SetPicture(pictures_.ImageMouseOver(), p, this); }
void TNqSpeedButton::SetImageEnabled(const TPicture* p) { SetPicture(pictures_.ImageEnabled(), p, this); }
void TNqSpeedButton::SetImageMouseDown(const TPicture* p) { SetPicture(pictures_.ImageMouseDown(), p, this); }
void TNqSpeedButton::SetImageDisabled(const TPicture* p) { SetPicture(pictures_.ImageDisabled(), p, this); }

void TNqSpeedButton::Click() {
  GetNqDravik()->AddAnalytics(this, u"Click", 1);
  TSpeedButton::Click();
}

void TNqSpeedButton::SetTransparentBackground(bool value) {
  transparentBackground_ = value;
  Invalidate();
}

// The caption still counts in Draw when the background is skipped: the picture keeps its place to
// the left of it.
void TNqSpeedButton::Paint() {
  if (!transparentBackground_) TSpeedButton::Paint();
  pictures_.Draw(Canvas(), Enabled(), Width(), Height(), Caption());
}

void TNqSpeedButton::MouseEnter() {
  if (Enabled() && !pictures_.MouseOver) {
    pictures_.MouseOver = true;
    Invalidate();
  }
  TSpeedButton::MouseEnter();
}

void TNqSpeedButton::MouseLeave() {
  if (Enabled() && pictures_.MouseOver) {
    pictures_.MouseOver = false;
    Invalidate();
  }
  TSpeedButton::MouseLeave();
}

void TNqSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!pictures_.ButtonPressed) {
    pictures_.ButtonPressed = true;
    Invalidate();
  }
  TSpeedButton::MouseDown(button, shift, x, y);
}

void TNqSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (pictures_.ButtonPressed) {
    pictures_.ButtonPressed = false;
    Invalidate();
  }
  TSpeedButton::MouseUp(button, shift, x, y);
}
