#pragma once
// Groups of settings that report controls own and store as nested properties: borders, bounds
// in real units, margins, the report's paper, a site's background picture and colour gradient,
// and a pager's bands sorted by type. Each keeps its owner (not owned) and, when a setting
// changes, has the owner re-measured (AdjustBounds) and repainted, or only repainted.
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
class TRpCustomSite;

enum TRpBorderSides { sdCustom, sdNone, sdAll };

// The borders of a control: which sides are drawn, their width and colour, and which sides are
// fixed (drawn whatever the report's print quality).
class TRpBorders : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpBorders)
  explicit TRpBorders(TRpCustomControl* owner) : owner_(owner) {}

  TRpBorderSides Sides() const { return sides_; }
  // sdNone clears every draw and fixed flag; sdAll sets the four draw flags; both re-measure.
  // sdCustom is only stored.
  void SetSides(TRpBorderSides value);
  bool DrawLeft() const { return draw_[0]; }
  bool DrawTop() const { return draw_[1]; }
  bool DrawRight() const { return draw_[2]; }
  bool DrawBottom() const { return draw_[3]; }
  // Turning a side off clears its fixed flag; Sides follows (sdCustom unless all four are
  // drawn under sdAll, or none under sdNone).
  void SetDrawLeft(bool value) { SetDraw(0, value); }
  void SetDrawTop(bool value) { SetDraw(1, value); }
  void SetDrawRight(bool value) { SetDraw(2, value); }
  void SetDrawBottom(bool value) { SetDraw(3, value); }
  bool FixedLeft() const { return fixed_[0]; }
  bool FixedTop() const { return fixed_[1]; }
  bool FixedRight() const { return fixed_[2]; }
  bool FixedBottom() const { return fixed_[3]; }
  // Turning a side's fixed flag on draws the side.
  void SetFixedLeft(bool value) { SetFixed(0, value); }
  void SetFixedTop(bool value) { SetFixed(1, value); }
  void SetFixedRight(bool value) { SetFixed(2, value); }
  void SetFixedBottom(bool value) { SetFixed(3, value); }
  // Pixels, 1 by default; a negative width is ignored.
  int Width() const { return width_; }
  void SetWidth(int value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  // Stored; the sides are always painted solid.
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle value);
  TRpCustomControl* ParentControl() const { return owner_; }

  // The side's flag, and its fixed flag or a master report printing every side.
  bool CanDrawLeft() const { return CanDraw(0); }
  bool CanDrawTop() const { return CanDraw(1); }
  bool CanDrawRight() const { return CanDraw(2); }
  bool CanDrawBottom() const { return CanDraw(3); }
  // (left, top, right, bottom): width for each side that can draw, 0 for the others.
  TRect DrawnWidths(int width) const;
  // Whether DrawnWidths asks the master report (a side drawn but not fixed).
  bool AsksMaster() const;

  // Each drawable side as a filled band of Width pixels inside rect; nothing for a width below 1.
  void PaintTo(TCanvas& canvas, const TRect& rect) const;
  void PaintTo(TRpGraphicSurface& surface, const TRect& rect) const;

 private:
  void SetDraw(int side, bool value);
  void SetFixed(int side, bool value);
  bool CanDraw(int side) const;
  void CheckSides();
  void Remeasure();
  template <class Target>
  void Paint(Target& target, const TRect& rect) const;

  TRpCustomControl* owner_;
  TRpBorderSides sides_ = sdNone;
  std::array<bool, 4> draw_{};   // left, top, right, bottom
  std::array<bool, 4> fixed_{};
  int width_ = 1;
  TColor color_ = clBlack;
  TBrushStyle style_ = bsSolid;
};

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

enum TRpRealBoundsUnit { buNone, buMilimeters, buInches };

// Bounds in real units, stored and read back; they neither move nor size the control.
class TRpRealBounds : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpRealBounds)
  explicit TRpRealBounds(TRpCustomControl* owner) : owner_(owner) {}
  TRpRealBoundsUnit UsedUnit() const { return usedUnit_; }
  void SetUsedUnit(TRpRealBoundsUnit value) { usedUnit_ = value; }
  double Left() const { return left_; }
  void SetLeft(double value) { left_ = value; }
  double Top() const { return top_; }
  void SetTop(double value) { top_ = value; }
  double Width() const { return width_; }
  void SetWidth(double value) { width_ = value; }
  double Height() const { return height_; }
  void SetHeight(double value) { height_ = value; }
  TRpCustomControl* ParentControl() const { return owner_; }

 private:
  TRpCustomControl* owner_;
  TRpRealBoundsUnit usedUnit_ = buNone;
  double left_ = 0;
  double top_ = 0;
  double width_ = 0;
  double height_ = 0;
};

enum TRpImageArrange { baAligned, baSidebySide, baCenter, baDistributed };

// A picture behind a site's contents. Every write repaints the site.
class TRpBackground : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpBackground)
  explicit TRpBackground(TRpCustomSite* owner);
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
  TRpCustomSite* ParentSite() const { return owner_; }
  // The background now belongs to site.
  void SetParentSite(TRpCustomSite* site) { owner_ = site; }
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

  TRpCustomSite* owner_;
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
  explicit TRpDegradeEffect(TRpCustomSite* owner) : owner_(owner) {}

  TRpDegradeDirection Direction() const { return direction_; }
  void SetDirection(TRpDegradeDirection value);
  TColor OppositeColor() const { return oppositeColor_; }
  void SetOppositeColor(TColor value);
  // Pixels per band; a value below 1 paints as 1.
  int Granularity() const { return granularity_; }
  void SetGranularity(int value);
  TRpCustomSite* ParentSite() const { return owner_; }
  void SetParentSite(TRpCustomSite* site) { owner_ = site; }

  // n = ceil(length / granularity) bands; band i has, per channel, A + [B x i/n] - [A x i/n]
  // ([x] rounded halves to even), so B itself is never reached; the last band is cut at rect.
  void PaintTo(TCanvas& canvas, const TRect& rect) const;
  void PaintTo(TRpGraphicSurface& surface, const TRect& rect) const;

 private:
  void Changed();
  template <class Target>
  void Paint(Target& target, const TRect& rect) const;

  TRpCustomSite* owner_;
  TRpDegradeDirection direction_ = TRpDegradeDirection::ddNone;
  TColor oppositeColor_ = clBlack;
  int granularity_ = 1;
};

// A pager's bands by band type, each list in order of design position, with a Printed flag per
// type. Sites are not owned.
class TRpSortedBands {
 public:
  // A band under its BandType, a sub-detail under its Positioning, before the first of that
  // type whose Top is greater (equal tops keep the order they were added in); any other site is
  // ignored.
  void Add(TRpCustomSite* site);
  void Clear();
  // Every Printed flag cleared / all but btTitle's.
  void ResetAll();
  void ResetPage();
  const std::vector<TRpCustomSite*>& GetList(TRpBandType type) const { return lists_[type]; }
  bool GetPrinted(TRpBandType type) const { return printed_[type]; }
  void SetPrinted(TRpBandType type, bool value) { printed_[type] = value; }

 private:
  std::array<std::vector<TRpCustomSite*>, RpBandTypeCount> lists_;
  std::array<bool, RpBandTypeCount> printed_{};
};
