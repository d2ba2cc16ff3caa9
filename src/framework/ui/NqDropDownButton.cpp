/*
 * Draws a small push button and turns a mouse press and release into OnClick. MouseDown, MouseMove
 * and MouseUp share two flags, pressed_ and mouseInside_, and ask for a repaint when the look may
 * change; Paint draws the pushed look only while both are set. The glyph bitmap is never drawn
 * here, but its size decides where the "..." goes.
 */
#include "framework/ui/NqDropDownButton.h"

namespace {

// The system's combo-box arrow: a small downward triangle, 7 x 4 pixels.
std::unique_ptr<TBitmap> ComboArrowBitmap() {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(7, 4);
  // Row y is black from x = y to x = 6 - y: all seven pixels in row 0, just x = 3 in row 3.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) bitmap->SetPixel(x, y, x >= y && x < 7 - y ? clBlack : clBtnFace);
  return bitmap;
}

}  // namespace

TNqDropDownButton::TNqDropDownButton(TComponent* owner) : TCustomControl(owner), glyph_(ComboArrowBitmap()) {
  SetBounds(Left(), Top(), 19, 21);
}

TNqDropDownButton::~TNqDropDownButton() = default;

void TNqDropDownButton::Paint() {
  TCanvas* canvas = Canvas();
  const TRect r = Rect(0, 0, Width() - 2, Height());
  // Sunken inner edge on top, right and bottom.
  canvas->Pen()->SetColor(clBtnShadow);
  canvas->MoveTo(r.Left, r.Top);
  canvas->LineTo(r.Right, r.Top);
  canvas->Pen()->SetColor(clBtnHighlight);
  canvas->MoveTo(r.Right - 1, r.Top);
  canvas->LineTo(r.Right - 1, r.Bottom);
  canvas->MoveTo(r.Left, r.Bottom - 1);
  canvas->LineTo(r.Right, r.Bottom - 1);
  // The button face inside it.
  const TRect face = Rect(r.Left, r.Top + 1, r.Right - 1, r.Bottom - 1);
  const bool pushed = pressed_ && mouseInside_;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect(face);
  canvas->Brush()->SetColor(pushed ? clBtnShadow : clBtnHighlight);
  canvas->FrameRect(face);
  const int shift = pushed ? 1 : 0;
  // At 19 x 21 the face is 16 x 19 and starts at (0, 1), so the 7 x 4 glyph gives x = 4, y = 8, or
  // 5 and 9 when pushed.
  const int x = face.Left + (face.Width() - glyph_->Width()) / 2 + shift;
  const int y = face.Top + (face.Height() - glyph_->Height()) / 2 + shift;
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(x, y, u"...");
}

void TNqDropDownButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && Enabled() && !pressed_) {
    pressed_ = true;
    mouseInside_ = true;
    Invalidate();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TNqDropDownButton::MouseMove(TShiftState shift, int x, int y) {
  if (pressed_) {
    const bool inside = x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight();
    if (inside != mouseInside_) {
      mouseInside_ = inside;
      Invalidate();
    }
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TNqDropDownButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (!pressed_) return;
  // Cleared before OnClick fires, so a handler already sees the button as released.
  pressed_ = false;
  Invalidate();
  if (mouseInside_) FireEvent(OnClick, this);
}
