/*
 * Holds the behaviour of the settings groups a report control owns: margins, paper, background
 * picture and colour gradient. A setter normally stores its value and then tells the owner:
 * margins and paper have it re-measured and repainted, background and gradient only repainted.
 * Margin pixels are worked out on first use after a change and then kept. The two drawing groups
 * write their painting once as a template, which the PaintTo overloads run for a canvas or a
 * report surface.
 */
#include "reports/engine/RpPersistents.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpUtils.h"

namespace {

// A site caches its client rectangle from its margins and borders.
void ForgetClientRect(TRpCustomControl* control) {
  if (control) control->ForgetClientRect();
}

void Remeasure(TRpCustomControl* control) {
  if (!control) return;
  control->AdjustBounds();
  control->Invalidate();
}

}  // namespace

// ---------------------------------------------------------------- margins

void TRpMargins::SetMargin(int side, double value) {
  if (margins_[side] == value) return;
  margins_[side] = value;
  pixelsValid_ = false;
  // The cached rectangle still reflects the old margin, so it goes before AdjustBounds measures
  // again.
  ForgetClientRect(owner_);
  Remeasure(owner_);
}

void TRpMargins::SetDefaults(double left, double top, double right, double bottom) {
  defaults_ = {left, top, right, bottom};
  margins_ = defaults_;
  pixelsValid_ = false;
  ForgetClientRect(owner_);
}

TRect TRpMargins::ComputePixels() const {
  // Most margins are 0, which needs no rounding.
  auto pixels = [](double millimetres) { return millimetres == 0 ? 0 : MillimetresToPixels(millimetres); };
  // The TRect carries four separate distances, so its Width() and Height() mean nothing. At 96
  // pixels per inch, 3 mm is 11.34 and gives 11; left and right together take 22, although 6 mm in
  // one piece would give 23.
  pixels_ = Rect(pixels(margins_[0]), pixels(margins_[1]), pixels(margins_[2]), pixels(margins_[3]));
  pixelsValid_ = true;
  return pixels_;
}

void TRpMargins::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TRpMargins*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Each changed side re-measures the owner by itself, up to four times; the defaults stay as they
  // are.
  SetLeftMargin(other->LeftMargin());
  SetTopMargin(other->TopMargin());
  SetRightMargin(other->RightMargin());
  SetBottomMargin(other->BottomMargin());
}

// ---------------------------------------------------------------- page setup

TRpPageSetup::TRpPageSetup(TRpCustomControl* owner)
    : owner_(owner && owner->AsReportControl() ? owner : nullptr),
      paperWidth_(PaperInfo[fpA4].Width),
      paperHeight_(PaperInfo[fpA4].Height) {}

TRpCustomReport* TRpPageSetup::ParentReport() const { return owner_ ? owner_->AsReportControl() : nullptr; }

void TRpPageSetup::Changed() { Remeasure(owner_); }

void TRpPageSetup::SetPaperSize(TRpPaperSize value) {
  if (value == paperSize_) return;
  paperSize_ = value;
  // Switching to fpCustom keeps the last width and height as the starting point for the writes
  // that are then allowed.
  if (value != fpCustom) {
    paperWidth_ = PaperInfo[value].Width;
    paperHeight_ = PaperInfo[value].Height;
  }
  Changed();
}

void TRpPageSetup::SetOrientation(TRpPageOrientation value) {
  if (value == orientation_) return;
  orientation_ = value;
  Changed();
}

void TRpPageSetup::SetPaperWidth(double value) {
  // !(value > 0) refuses NaN too, which value <= 0 would let through.
  if (value == paperWidth_ || paperSize_ != fpCustom || !(value > 0)) return;
  paperWidth_ = value;
  Changed();
}

void TRpPageSetup::SetPaperHeight(double value) {
  if (value == paperHeight_ || paperSize_ != fpCustom || !(value > 0)) return;
  paperHeight_ = value;
  Changed();
}

void TRpPageSetup::SetOrientedWidth(double value) {
  // The fields hold the sheet before orientation, so landscape writes cross over: an oriented
  // width of 297 lands in paperHeight_.
  if (orientation_ == poLandscape) paperHeight_ = value;
  else paperWidth_ = value;
}

void TRpPageSetup::SetOrientedHeight(double value) {
  if (orientation_ == poLandscape) paperWidth_ = value;
  else paperHeight_ = value;
}

void TRpPageSetup::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TRpPageSetup*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Size goes first, because the width and height writes below are ignored unless paperSize_ is
  // already fpCustom.
  SetPaperSize(other->PaperSize());
  SetOrientation(other->Orientation());
  SetPaperWidth(other->PaperWidth());
  SetPaperHeight(other->PaperHeight());
  forceEmulation_ = other->ForceEmulation();
}

// ---------------------------------------------------------------- background

TRpBackground::TRpBackground(TRpCustomControl* owner) : owner_(owner), picture_(std::make_unique<TPicture>()) {
  // Catches changes made directly on the object that Picture() hands out, which pass through no
  // setter here.
  picture_->OnChange = [this](TObject*) {
    if (autoSize_) AdjustSize();
    Changed();
  };
}

TRpBackground::~TRpBackground() = default;

void TRpBackground::Changed() {
  if (owner_) owner_->Invalidate();
}

void TRpBackground::SetArrange(TRpImageArrange value) {
  arrange_ = value;
  Changed();
}

void TRpBackground::SetAutoSize(bool value) {
  autoSize_ = value;
  if (value) AdjustSize();
  Changed();
}

void TRpBackground::SetWidth(int value) {
  width_ = value;
  Changed();
}

void TRpBackground::SetHeight(int value) {
  height_ = value;
  Changed();
}

void TRpBackground::SetStretch(bool value) {
  stretch_ = value;
  Changed();
}

void TRpBackground::SetPicture(TPicture* value) {
  picture_->Assign(value);
  if (autoSize_) AdjustSize();
  Changed();
}

void TRpBackground::AdjustSize() {
  if (picture_->Empty()) return;
  width_ = picture_->Width();
  height_ = picture_->Height();
}

namespace {
void StretchGraphic(TCanvas& canvas, const TRect& rect, const TGraphic* graphic) { canvas.StretchDraw(rect, graphic); }
void StretchGraphic(TRpGraphicSurface& surface, const TRect& rect, const TGraphic* graphic) {
  surface.StretchDraw(rect, graphic, false);
}
}  // namespace

template <class Target>
void TRpBackground::Paint(Target& target, const TRect& rect) const {
  if (picture_->Empty()) return;
  const TGraphic* graphic = picture_->Graphic();
  const int pw = graphic->Width();
  const int ph = graphic->Height();
  switch (arrange_) {
    case baAligned:
      StretchGraphic(target, stretch_ ? rect : Bounds(rect.Left, rect.Top, pw, ph), graphic);
      break;
    case baCenter: {
      // The box of width_ by height_ is centred: between 0 and 200 with width_ 40, left is 80.
      const int left = (rect.Left + rect.Right - width_) / 2;
      const int top = (rect.Top + rect.Bottom - height_) / 2;
      StretchGraphic(target, stretch_ ? Bounds(left, top, width_, height_) : Bounds(left, top, pw, ph), graphic);
      break;
    }
    case baSidebySide:
    case baDistributed: {
      // The bitmap is shared, so nothing else may use it between SetSize and the final draw into
      // rect.
      TRpBitmap* scratch = SharedMeasureBitmap();
      scratch->SetSize(rect.Width(), rect.Height());
      TCanvas* canvas = scratch->Canvas();
      // A size of 0 would never advance the loops below.
      if (width_ >= 1 && height_ >= 1) {
        int row = 0;
        for (int y = 0; y <= scratch->Height(); y += height_, ++row) {
          // Distributed shifts odd rows left by half a tile: with width_ 40 they have tiles at
          // -20, 20, 60, even rows at 0, 40, 80.
          const int start = arrange_ == baDistributed && row % 2 == 1 ? -width_ / 2 : 0;
          for (int x = start; x <= scratch->Width(); x += width_) {
            if (stretch_) canvas->StretchDraw(Bounds(x, y, width_, height_), graphic);
            else canvas->Draw(x, y, graphic);
          }
        }
      }
      StretchGraphic(target, rect, scratch);
      break;
    }
  }
}

void TRpBackground::PaintTo(TCanvas& canvas, const TRect& rect) const { Paint(canvas, rect); }
void TRpBackground::PaintTo(TRpGraphicSurface& surface, const TRect& rect) const { Paint(surface, rect); }

// ---------------------------------------------------------------- degrade effect

void TRpDegradeEffect::Changed() {
  if (owner_) owner_->Invalidate();
}

void TRpDegradeEffect::SetDirection(TRpDegradeDirection value) {
  direction_ = value;
  Changed();
}

void TRpDegradeEffect::SetOppositeColor(TColor value) {
  oppositeColor_ = value;
  Changed();
}

void TRpDegradeEffect::SetGranularity(int value) {
  granularity_ = value;
  Changed();
}

template <class Target>
void TRpDegradeEffect::Paint(Target& target, const TRect& rect) const {
  const TColor a = ColorToRGB(owner_ ? owner_->Color() : clWhite);
  const TColor b = ColorToRGB(oppositeColor_);
  // ddNone counts as horizontal here, so a caller that wants no gradient must not paint at all.
  const bool vertical = direction_ == TRpDegradeDirection::ddVertical;
  const int length = vertical ? rect.Height() : rect.Width();
  const int step = std::max(granularity_, 1);
  if (length <= 0) return;
  // Rounds up in long long, since length + step could overflow int for a huge granularity. Length
  // 100 with step 30 gives 129 / 30 = 4 bands.
  const int n = static_cast<int>((static_cast<long long>(length) + step - 1) / step);
  // A channel equal at both ends stays exactly constant, because the two roundings cancel. From
  // 255 to 0 at t = 0.5 gives 255 + 0 - 128 = 127.
  auto channel = [](int from, int to, double t) { return from + RoundHE(to * t) - RoundHE(from * t); };
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    const TColor c = RGB(channel(GetRValue(a), GetRValue(b), t), channel(GetGValue(a), GetGValue(b), t),
                         channel(GetBValue(a), GetBValue(b), t));
    const int from = i * step;
    // With length 100 and step 30 the bands start at 0, 30, 60 and 90, and the last ends at 100,
    // not 120.
    const int to = std::min(from + step, length);
    const TRect band = vertical ? Rect(rect.Left, rect.Top + from, rect.Right, rect.Top + to)
                                : Rect(rect.Left + from, rect.Top, rect.Left + to, rect.Bottom);
    FillSolid(target, band, c);
  }
}

void TRpDegradeEffect::PaintTo(TCanvas& canvas, const TRect& rect) const { Paint(canvas, rect); }
void TRpDegradeEffect::PaintTo(TRpGraphicSurface& surface, const TRect& rect) const { Paint(surface, rect); }
