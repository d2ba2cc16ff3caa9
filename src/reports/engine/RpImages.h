#pragma once
// The picture and drawing controls of a report: the image prints a picture (at its natural
// size clipped to the control, stretched, or scaled keeping its proportions); the drawing
// prints a vector figure (rectangle, line, triangle, ellipse, arrow or a figure given as
// points) with a pen, a brush and a rotation angle, as one polygon. Their BeforePrint is the
// print event (Sender, var PrintIt).
//
// Geometry is report pixels (96 per inch); angles are degrees, counter-clockwise as seen on the
// page. Controls belong to the main thread.
#include <memory>

#include "platform/StringList.h"
#include "reports/engine/RpControls.h"
#include "reports/engine/RpUtils.h"

// ---------------------------------------------------------------- image

class TRpCustomImage : public TRpCustomControl {
 public:
  DARUZ_CLASS_NAME(TRpCustomImage)
  // 105 x 105 pixels; AutoSize (off) acts in both directions.
  explicit TRpCustomImage(TComponent* owner);
  ~TRpCustomImage() override;

  // Owned. A change takes the picture's size when AutoSize is on and it has one.
  TPicture* Picture() const { return picture_.get(); }
  // Copies the picture; nullptr empties it.
  void SetPicture(TPicture* value);
  // Stretched into the control; turning it on turns Scaled off.
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  // Stretched keeping its proportions; turning it on turns Stretch off.
  bool Scaled() const { return scaled_; }
  void SetScaled(bool value);
  // Centred when scaled or clipped.
  bool Center() const { return center_; }
  void SetCenter(bool value);

  // Without a picture or without AutoSize the current size; otherwise the picture's size plus
  // border width + 1 on each drawn side.
  TPoint ComputeSize() override;

 protected:
  // Background and borders, then (with a picture) one image: scaled, stretched or clipped to
  // the inner rectangle. A picture whose bytes do not decode raises EInvalidGraphic before
  // anything of the control is recorded.
  void DoPrint() override;
  void Paint() override;
  virtual void PictureChanged();

 private:
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool scaled_ = false;
};

class TRpImage : public TRpCustomImage {
 public:
  DARUZ_CLASS_NAME(TRpImage)
  using TRpCustomImage::TRpCustomImage;
  using TRpCustomControl::BeforePrint;
};

// ---------------------------------------------------------------- drawing

enum TRpDrawKind { dkRectangle, dkLine, dkTriangle, dkElipse, dkArrow, dkCustom };
enum TRpDrawOption : unsigned { doKeepAspectRatio = 1u << 0, doKeepSize = 1u << 1, doKeepVisible = 1u << 2 };
using TRpDrawOptions = unsigned;

// The points of a built-in figure (dkCustom: none), in their own units.
TPointArray DrawKindPoints(TRpDrawKind kind);
// Unsigned decimal numbers separated by blanks, tabs, CR, LF or character 26, two to a point;
// reading stops at any other character and an odd last number is dropped. Numbers past the
// 32-bit range count as its largest value.
TPointArray TextToPoints(StringView text);
// One line per point, "x y".
String PointsToText(const TPointArray& points);

class TRpCustomDraw : public TRpCustomControl {
 public:
  DARUZ_CLASS_NAME(TRpCustomDraw)
  // 48 x 48 pixels, a rectangle.
  explicit TRpCustomDraw(TComponent* owner);
  ~TRpCustomDraw() override;

  // Repaints; an infinite or undefined value is ignored.
  double Angle() const { return angle_; }
  void SetAngle(double value);
  // Owned; a change repaints. Setting copies.
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* value);
  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* value);
  // A kind other than dkCustom writes its points into DrawData.
  TRpDrawKind DrawKind() const { return drawKind_; }
  void SetDrawKind(TRpDrawKind value);
  // The points of dkCustom. Setting a different text copies it and makes the kind dkCustom.
  TStrings* DrawData() const { return drawData_.get(); }
  void SetDrawData(TStrings* value);
  // Centres the figure in the control.
  bool Center() const { return center_; }
  void SetCenter(bool value);
  // The size of the box the figure is fitted to from the inner rectangle's top-left corner;
  // 0: the rectangle's own. Writing re-measures and repaints.
  int DrawWidth() const { return drawWidth_; }
  void SetDrawWidth(int value);
  int DrawHeight() const { return drawHeight_; }
  void SetDrawHeight(int value);
  TRpDrawOptions Options() const { return options_; }
  void SetOptions(TRpDrawOptions value);

  // The figure's points in their own units.
  TPointArray ShapePoints() const;
  // The stored value of the older "Kind" property ("dkCircle", "dkVertLine", ...; any case):
  // sets DrawKind, DrawData, Angle and Options as that kind drew; an unknown value changes
  // nothing.
  void ReadLegacyKind(const String& value);

 protected:
  // Background and borders, then one polygon of the figure in the brush and pen: fitted to the
  // inner rectangle (narrowed by one pixel and by a wide pen), turned by Angle about its
  // centre, fitted again unless doKeepSize, centred with Center.
  void DoPrint() override;
  void Paint() override;

 private:
  // The points of the figure in rect.
  TPointArray FigureIn(TRect rect) const;
  void FitPoints(TPointArray& points, const TRect& rect) const;

  double angle_ = 0;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TPen> pen_;
  TRpDrawKind drawKind_ = dkRectangle;
  std::unique_ptr<TStringList> drawData_;
  bool center_ = true;
  int drawWidth_ = 0;
  int drawHeight_ = 0;
  TRpDrawOptions options_ = 0;
};

class TRpDraw : public TRpCustomDraw {
 public:
  DARUZ_CLASS_NAME(TRpDraw)
  using TRpCustomDraw::TRpCustomDraw;
  using TRpCustomControl::BeforePrint;
};
