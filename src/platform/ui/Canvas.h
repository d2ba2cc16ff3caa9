#pragma once
// TCanvas: a drawing surface that records its drawing calls, with the pen, brush and font in
// effect for each, so that painting code can be checked without a screen. Text is measured
// through the installed text measurer. Drawing and measuring are virtual: a descendant may
// draw into pixels instead (the report engine's raster canvas does).
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Graphics.h"

enum class TCanvasOpKind {
  LineTo,       // Points: from, to
  Rectangle,    // Rect, outlined with the pen and filled with the brush
  RoundRect,    // Rect, Points: (corner width, corner height); pen and brush as Rectangle
  FillRect,     // Rect, brush only
  FrameRect,    // Rect, brush colour frame
  Ellipse,      // Rect
  Polygon,      // Points
  Polyline,     // Points
  TextOut,      // Points: origin; Text
  TextRect,     // Rect (clip), Points: origin; Text
  Draw,         // Points: origin; Graphic*
  StretchDraw,  // Rect; Graphic*
  CopyRect,     // Rect: destination; SourceRect
  ClipRect,     // Rect: intersected with the clip region
  RemoveClip,   // no data: the clip region removed
};

struct TCanvasOp {
  TCanvasOpKind Kind = TCanvasOpKind::LineTo;
  TRect Rect;
  TRect SourceRect;
  std::vector<TPoint> Points;
  String Text;
  TColor PenColor = clBlack;
  TPenStyle PenStyle = psSolid;
  int PenWidth = 1;
  TPenMode PenMode = pmCopy;
  TColor BrushColor = clWhite;
  TBrushStyle BrushStyle = bsSolid;
  String FontName;
  int FontSize = 0;
  TColor FontColor = clBlack;
  TFontStyles FontStyle = 0;
  // Drawn pictures: class and size at the time of drawing.
  String GraphicClass;
  int GraphicWidth = 0;
  int GraphicHeight = 0;
};

// DrawText formats.
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_EXPANDTABS = 0x0040;
inline constexpr unsigned DT_CALCRECT = 0x0400;
inline constexpr unsigned DT_NOPREFIX = 0x0800;

class TCanvas : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TCanvas)
  TCanvas();
  ~TCanvas() override;

  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  TFont* Font() const { return font_.get(); }
  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint p) { penPos_ = p; }

  void MoveTo(int x, int y) { penPos_ = Point(x, y); }
  // A line from the pen position to (x, y), the end point left out; the pen moves there.
  virtual void LineTo(int x, int y);
  // Outlined with the pen, filled with the brush (unless clear); right and bottom exclusive.
  virtual void Rectangle(const TRect& r);
  void Rectangle(int x1, int y1, int x2, int y2) { Rectangle(Rect(x1, y1, x2, y2)); }
  // A rectangle whose corners are quarter ellipses cornerWidth x cornerHeight.
  void RoundRect(const TRect& r, int cornerWidth, int cornerHeight);
  virtual void FillRect(const TRect& r);
  virtual void FrameRect(const TRect& r);
  // The ellipse inscribed in r, outlined and filled as Rectangle.
  virtual void Ellipse(const TRect& r);
  // Closed; filled by the even-odd rule.
  virtual void Polygon(const std::vector<TPoint>& points);
  virtual void Polyline(const std::vector<TPoint>& points);
  // Text with its top-left at (x, y), unclipped; the pen moves to its end.
  virtual void TextOut(int x, int y, StringView text);
  // Text at (x, y) clipped to r.
  virtual void TextRect(const TRect& r, int x, int y, StringView text);
  // Draws a picture; nothing for a null or empty one.
  virtual void Draw(int x, int y, const TGraphic* graphic);
  virtual void StretchDraw(const TRect& r, const TGraphic* graphic);
  // Copies source's pixels in sourceRect, stretched, into dest.
  virtual void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
  // The colour of one pixel; -1 where there is none (outside, or on a canvas without pixels).
  virtual TColor Pixel(int x, int y) const;
  // Clipping: later drawing stays inside the intersection of the clip rectangles since the
  // last RemoveClip.
  virtual void IntersectClipRect(const TRect& r);
  virtual void RemoveClip();

  virtual int TextWidth(StringView text) const;
  virtual int TextHeight(StringView text) const;
  TSize TextExtent(StringView text) const;
  // Text in a rectangle. With DT_CALCRECT nothing is drawn: the rectangle's right and bottom
  // become those of the text (lines broken at CR/LF and, with DT_WORDBREAK and without
  // DT_SINGLELINE, between words so that each line fits the rectangle's width; a word wider than
  // the rectangle stays whole on its line). Tabs count as blanks unless DT_EXPANDTABS (stops every
  // 8 average characters); "&" marks an accelerator unless DT_NOPREFIX ("&&" is one "&").
  // Returns the text's height.
  int DrawText(StringView text, TRect& rect, unsigned format);

  // The recorded drawing calls, oldest first.
  const std::vector<TCanvasOp>& Operations() const { return ops_; }
  void ClearOperations() { ops_.clear(); }

 protected:
  TCanvasOp NewOp(TCanvasOpKind kind) const;

 private:
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TFont> font_;
  TPoint penPos_;
  std::vector<TCanvasOp> ops_;
};

// Draws recorded operations again on target, each with its own pen, brush and font, and leaves
// target unclipped. Pictures and copies are recorded without their pixels and are left out.
void ReplayOperations(const std::vector<TCanvasOp>& ops, TCanvas& target);
