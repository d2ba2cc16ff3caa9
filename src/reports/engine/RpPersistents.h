#pragma once
// Groups of settings that report controls own and store as nested properties: margins, the
// report's paper, a site's background picture and colour gradient (every control's borders and
// bounds in real units are in RpControls.h). Each keeps its owner (not owned) and, when a
// setting changes, has the owner re-measured (AdjustBounds) and repainted, or only repainted.
//
// Lengths in millimetres are doubles; pixels are report pixels (96 per inch).
#include <array>
#include <memory>
#include <vector>

#include "platform/Persistent.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpControls.h"
#include "reports/engine/RpPaperSize.h"

class TCanvas;
class TRpGraphicSurface;

// Four distances in millimetres, each with a default.
class TRpMargins : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpMargins)
  explicit TRpMargins(TRpCustomControl* owner) : owner_(owner) {}

  double LeftMargin() const { return margins_[0]; }
  double TopMargin() const { return margins_[1]; }
  double RightMargin() const { return margins_[2]; }
  double BottomMargin() const { return margins_[3]; }
  // A changed value re-measures and repaints the owner.
  void SetLeftMargin(double value) { SetMargin(0, value); }
  void SetTopMargin(double value) { SetMargin(1, value); }
  void SetRightMargin(double value) { SetMargin(2, value); }
  void SetBottomMargin(double value) { SetMargin(3, value); }
  double DefaultLeftMargin() const { return defaults_[0]; }
  double DefaultTopMargin() const { return defaults_[1]; }
  double DefaultRightMargin() const { return defaults_[2]; }
  double DefaultBottomMargin() const { return defaults_[3]; }
  // The four defaults and the four margins, without telling the owner.
  void SetDefaults(double left, double top, double right, double bottom);
  // Copies another TRpMargins' four margins through their writes; any other source raises the
  // assign error.
  void Assign(TPersistent* source) override;
  TRpCustomControl* ParentControl() const { return owner_; }
  // (left, top, right, bottom) in report pixels, each margin rounded on its own; computed once
  // after each change of a margin (a site's rectangles ask for it on every layout check).
  TRect Pixels() const { return pixelsValid_ ? pixels_ : ComputePixels(); }

 private:
  void SetMargin(int side, double value);
  TRect ComputePixels() const;

  TRpCustomControl* owner_;
  std::array<double, 4> margins_{};
  std::array<double, 4> defaults_{};
  // Pixels of margins_; every write of margins_ clears pixelsValid_.
  mutable TRect pixels_;
  mutable bool pixelsValid_ = false;
};

// The paper of a report.
class TRpPageSetup : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpPageSetup)
  // owner: the report (any other control is kept as none).
  explicit TRpPageSetup(TRpCustomControl* owner);

  TRpPaperSize PaperSize() const { return paperSize_; }
  // Unless fpCustom, the paper table's width and height; re-measures and repaints the report.
  void SetPaperSize(TRpPaperSize value);
  TRpPageOrientation Orientation() const { return orientation_; }
  void SetOrientation(TRpPageOrientation value);
  // Millimetres; A4 at creation. Taken only for fpCustom and only when positive.
  double PaperWidth() const { return paperWidth_; }
  void SetPaperWidth(double value);
  double PaperHeight() const { return paperHeight_; }
  void SetPaperHeight(double value);
  bool ForceEmulation() const { return forceEmulation_; }
  void SetForceEmulation(bool value) { forceEmulation_ = value; }
  // The sizes after orientation; writing one sets the matching field without checks or notice.
  double OrientedWidth() const { return orientation_ == poLandscape ? paperHeight_ : paperWidth_; }
  void SetOrientedWidth(double value);
  double OrientedHeight() const { return orientation_ == poLandscape ? paperWidth_ : paperHeight_; }
  void SetOrientedHeight(double value);
  TRpCustomReport* ParentReport() const;
  // Size, orientation, width and height through their writes; ForceEmulation directly.
  void Assign(TPersistent* source) override;

 private:
  void Changed();

  TRpCustomControl* owner_;
  TRpPaperSize paperSize_ = fpA4;
  TRpPageOrientation orientation_ = poPortrait;
  double paperWidth_;
  double paperHeight_;
  bool forceEmulation_ = false;
};

enum TRpImageArrange { baAligned, baSidebySide, baCenter, baDistributed };

// A picture behind a site's contents. Every write repaints the site.
class TRpBackground : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpBackground)
  explicit TRpBackground(TRpCustomControl* owner);
  ~TRpBackground() override;

  TRpImageArrange Arrange() const { return arrange_; }
  void SetArrange(TRpImageArrange value);
  // On: Width and Height follow the picture (AdjustSize).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  // The tile or box size in pixels, 40 by default.
  int Width() const { return width_; }
  void SetWidth(int value);
  int Height() const { return height_; }
  void SetHeight(int value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  TPicture* Picture() const { return picture_.get(); }
  // Copies the picture.
  void SetPicture(TPicture* value);
  TRpCustomControl* ParentSite() const { return owner_; }
  // The background now belongs to site.
  void SetParentSite(TRpCustomControl* site) { owner_ = site; }
  // Width and Height := the picture's size, when there is a picture.
  void AdjustSize();

  // Draws the picture into rect by Arrange; nothing for an empty picture. Tiles (side by side,
  // and distributed in a brick pattern) are drawn on the shared measuring bitmap, which is then
  // drawn stretched into rect; tiles smaller than one pixel are not drawn.
  void PaintTo(TCanvas& canvas, const TRect& rect) const;
  void PaintTo(TRpGraphicSurface& surface, const TRect& rect) const;

 private:
  void Changed();
  template <class Target>
  void Paint(Target& target, const TRect& rect) const;

  TRpCustomControl* owner_;
  TRpImageArrange arrange_ = baAligned;
  bool autoSize_ = true;
  int width_ = 40;
  int height_ = 40;
  bool stretch_ = false;
  std::unique_ptr<TPicture> picture_;
};

// Scoped: the framework's gradient panel has directions of the same names.
enum class TRpDegradeDirection { ddNone, ddHorizontal, ddVertical };

// A colour gradient from the site's colour towards OppositeColor, in bands of Granularity
// pixels: rows from the top (ddVertical) or columns from the left (otherwise).
class TRpDegradeEffect : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpDegradeEffect)
  explicit TRpDegradeEffect(TRpCustomControl* owner) : owner_(owner) {}

  TRpDegradeDirection Direction() const { return direction_; }
  void SetDirection(TRpDegradeDirection value);
  TColor OppositeColor() const { return oppositeColor_; }
  void SetOppositeColor(TColor value);
  // Pixels per band; a value below 1 paints as 1.
  int Granularity() const { return granularity_; }
  void SetGranularity(int value);
  TRpCustomControl* ParentSite() const { return owner_; }
  void SetParentSite(TRpCustomControl* site) { owner_ = site; }

  // n = ceil(length / granularity) bands; band i has, per channel, A + [B x i/n] - [A x i/n]
  // ([x] rounded halves to even), so B itself is never reached; the last band is cut at rect.
  void PaintTo(TCanvas& canvas, const TRect& rect) const;
  void PaintTo(TRpGraphicSurface& surface, const TRect& rect) const;

 private:
  void Changed();
  template <class Target>
  void Paint(Target& target, const TRect& rect) const;

  TRpCustomControl* owner_;
  TRpDegradeDirection direction_ = TRpDegradeDirection::ddNone;
  TColor oppositeColor_ = clBlack;
  int granularity_ = 1;
};
