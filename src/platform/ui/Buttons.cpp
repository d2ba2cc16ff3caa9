/*
 * Paints and runs two kinds of picture button, each owning a bitmap that may hold several equal
 * cells side by side. Setting a picture derives the cell count from its shape, and painting
 * divides by that count to centre one cell together with the caption. The grouped kind also keeps
 * a down state, which a click or an accelerator key changes through one setter that raises its
 * siblings.
 */
#include "platform/ui/Buttons.h"

#include "platform/ui/Forms.h"

namespace {

// Draws the glyph strip at (x, y); the recording canvas keeps the picture, not the cell.
void DrawGlyph(TCanvas* canvas, const TBitmap* glyph, int x, int y) {
  if (glyph && !glyph->Empty()) canvas->Draw(x, y, glyph);
}

}  // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(const TBitmap* bitmap) {
  if (bitmap) glyph_->Assign(const_cast<TBitmap*>(bitmap));
  else glyph_->SetSize(0, 0);
  if (!glyph_->Empty() && glyph_->Height() > 0) {
    // Square cells are assumed: a 32 x 16 strip gives 2, while 80 x 16 gives 5, which is out of
    // range and leaves the earlier count. Call SetNumGlyphs after SetGlyph when the cells are not
    // square.
    const int n = glyph_->Width() / glyph_->Height();
    if (n >= 1 && n <= 4) numGlyphs_ = n;
  }
  Invalidate();
}

void TBitBtn::SetNumGlyphs(int value) {
  numGlyphs_ = value < 1 ? 1 : value > 4 ? 4 : value;
  Invalidate();
}

void TBitBtn::Paint() {
  TCanvas* canvas = Canvas();
  canvas->FillRect(ClientRect());
  const int glyphWidth = glyph_->Empty() ? 0 : glyph_->Width() / numGlyphs_;
  const int textWidth = canvas->TextWidth(StripHotkey(Caption()));
  // The gap counts only when both picture and caption exist, so either one alone is centred
  // exactly.
  const int spacing = glyphWidth > 0 && !Caption().empty() ? 4 : 0;
  int x = (Width() - glyphWidth - spacing - textWidth) / 2;
  DrawGlyph(canvas, glyph_.get(), x, (Height() - glyph_->Height()) / 2);
  x += glyphWidth + spacing;
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(x, (Height() - canvas->TextHeight(Caption())) / 2, StripHotkey(Caption()));
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(const TBitmap* bitmap) {
  if (bitmap) glyph_->Assign(const_cast<TBitmap*>(bitmap));
  else glyph_->SetSize(0, 0);
  if (!glyph_->Empty() && glyph_->Height() > 0) {
    const int n = glyph_->Width() / glyph_->Height();
    if (n >= 1 && n <= 4) numGlyphs_ = n;
  }
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value) {
  numGlyphs_ = value < 1 ? 1 : value > 4 ? 4 : value;
  Invalidate();
}

void TSpeedButton::SetDown(bool value) {
  // A button outside a group cannot be pushed down.
  if (groupIndex_ == 0) value = false;
  if (down_ == value) return;
  if (down_ && !value && !allowAllUp_) return;  // the down button of a group stays down
  down_ = value;
  Invalidate();
  if (value && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
          other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
        // The field is cleared directly because SetDown(false) would refuse to raise a sibling
        // whose AllowAllUp is off.
        other->down_ = false;
        other->Invalidate();
      }
  }
}

void TSpeedButton::Click() {
  if (groupIndex_ != 0) {
    // The state changes before the inherited click, so code run by that click sees the new Down
    // value.
    if (!down_) SetDown(true);
    else if (allowAllUp_) SetDown(false);
  }
  TGraphicControl::Click();
}

bool TSpeedButton::DialogChar(Char c) {
  if (!IsAccel(c, Caption()) || !Enabled() || !Visible() || !Parent() || !Parent()->Showing()) return false;
  Click();
  return true;
}

void TSpeedButton::Paint() {
  TCanvas* canvas = Canvas();
  if (!flat_ || down_) canvas->FillRect(ClientRect());
  const int glyphWidth = glyph_->Empty() ? 0 : glyph_->Width() / numGlyphs_;
  const int textWidth = canvas->TextWidth(StripHotkey(Caption()));
  int x = (Width() - glyphWidth - textWidth) / 2;
  DrawGlyph(canvas, glyph_.get(), x, (Height() - glyph_->Height()) / 2);
  if (!Caption().empty()) {
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(x + glyphWidth, (Height() - canvas->TextHeight(Caption())) / 2, StripHotkey(Caption()));
  }
}
