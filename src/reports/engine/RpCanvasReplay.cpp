/*
 * Replays a recorded page onto a canvas, and separately measures fonts for PDF output.
 * TRpGraphicSurface::PaintTo derives a horizontal and a vertical factor from the target rectangle
 * and passes them, with the rectangle's corner as offset, to the page objects in their recorded
 * order. Each object maps its coordinates and sets the drawing tools it needs just before it
 * draws, so nothing may be assumed about the tools left behind by the one before. Clip objects
 * call back into their surface, which holds the current clip rectangle and a stack of the earlier
 * ones during the replay.
 */
#include "reports/engine/RpCanvasReplay.h"

#include <algorithm>
#include <cmath>

#include "platform/Streams.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpTaggedGraphic.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

// A dashed line longer than this many pattern units (tens of metres on paper) is no drawing
// anyone meant: it is drawn as a plain line instead of millions of segments.
constexpr double kMaxDashUnits = 1 << 16;

// A coordinate v of the page on the target: offset + round(v x factor).
int Map(std::int32_t v, double factor, int offset) { return AddClamped(offset, RoundToInt32(v * factor)); }

// Edges are mapped one by one instead of scaling the width, so that neighbours sharing an edge
// still meet: at factor 1.3, 0..3 and 3..6 become 0..4 and 4..8.
TRect MapRect(const TRpMetaRect& r, double xFactor, double yFactor, int xOffset, int yOffset) {
  return Rect(Map(r.Left, xFactor, xOffset), Map(r.Top, yFactor, yOffset), Map(r.Right, xFactor, xOffset),
              Map(r.Bottom, yFactor, yOffset));
}

TPoint MapPoint(const TRpMetaPoint& p, double xFactor, double yFactor, int xOffset, int yOffset) {
  return Point(Map(p.X, xFactor, xOffset), Map(p.Y, yFactor, yOffset));
}

std::vector<TPoint> MapPoints(const TRpMetaPointArray& points, double xFactor, double yFactor, int xOffset, int yOffset) {
  std::vector<TPoint> mapped;
  mapped.reserve(points.size());
  for (const TRpMetaPoint& p : points) mapped.push_back(MapPoint(p, xFactor, yFactor, xOffset, yOffset));
  return mapped;
}

// At least one device pixel wide and high.
TRect AtLeastOnePixel(TRect r) {
  // An edge pair scaled to 10..10 becomes 10..11, so thin shapes survive a reduction; a reversed
  // pair also ends up one pixel wide.
  if (r.Right < AddClamped(r.Left, 1)) r.Right = AddClamped(r.Left, 1);
  if (r.Bottom < AddClamped(r.Top, 1)) r.Bottom = AddClamped(r.Top, 1);
  return r;
}

void ApplyPen(const TRpMetaPen& meta, TCanvas* canvas, double xFactor) {
  ApplyMetaPen(meta, *canvas->Pen());
  // The horizontal factor scales the pen whatever the direction of the line.
  ScalePenWidth(*canvas->Pen(), xFactor);
}

int CanvasTextWidth(const TCanvas* canvas, std::string_view text) { return canvas->TextWidth(Win1252ToString(text)); }

}  // namespace

// ---------------------------------------------------------------- replay helpers

void BeforeCanvasReplay(TCanvas*) {}
void AfterCanvasReplay(TCanvas*) {}

void ClipCanvasToRect(TCanvas* canvas, const TRect& rect) {
  // Intersecting can only narrow a clip, so the old region must go first or a reset could not
  // return to a wider rectangle.
  canvas->RemoveClip();
  if (rect.Right != rect.Left && rect.Bottom != rect.Top) canvas->IntersectClipRect(rect);
}

void UnclipCanvas(TCanvas* canvas) { canvas->RemoveClip(); }

void DrawTextInRect(TCanvas* canvas, const TRect& rect, int x, int y, std::string_view text, std::uint8_t alignment,
                    std::uint8_t layout, std::uint16_t flags) {
  RawByteString shown(text);
  // All widths here are measured with the canvas's current font, so the caller must set it first.
  const int blank = CanvasTextWidth(canvas, " ");
  const int w = CanvasTextWidth(canvas, shown + " ");
  const int h = canvas->TextHeight(Win1252ToString(shown + " "));
  std::int64_t startX = x;
  // The measured width includes one blank, half of which ends up on each side. With a right edge
  // of 300, a width of 60 and a blank of 6, the text starts at 300 - 60 + 3 = 243 and its 54
  // visible pixels end at 297. The 64-bit sums cannot overflow near the integer limits; AddClamped
  // brings them back into range.
  if (alignment == MetaAlignRight) startX = static_cast<std::int64_t>(rect.Right) - w;
  else if (alignment == MetaAlignCenter) startX = (static_cast<std::int64_t>(rect.Left) + rect.Right - w) / 2;
  startX += blank / 2;
  std::int64_t startY = y;
  if (layout == MetaLayoutBottom) startY = static_cast<std::int64_t>(rect.Bottom) - h;
  else if (layout == MetaLayoutCenter) startY = (static_cast<std::int64_t>(rect.Top) + rect.Bottom - h) / 2;
  if (alignment == MetaAlignJustify)
    JustifyToRoom(shown, rect.Right - startX, [canvas](std::string_view t) { return CanvasTextWidth(canvas, t); });
  const int sx = AddClamped(startX, 0), sy = AddClamped(startY, 0);
  if (flags & MetaTextFlagAutoSize) canvas->TextOut(sx, sy, Win1252ToString(shown));
  else canvas->TextRect(rect, sx, sy, Win1252ToString(shown));
}

void DrawPatternLine(TCanvas* canvas, int x, int y) {
  // Segment lengths in units of 4 x pen width (dash, gap, dash, gap, ...), by pen style.
  static constexpr int kDash[] = {3, 1}, kDot[] = {1, 1}, kDashDot[] = {2, 1, 1, 1}, kDashDotDot[] = {3, 1, 1, 1, 1, 1};
  TPen* pen = canvas->Pen();
  const TPenStyle style = pen->Style();
  const int width = pen->Width();
  const int* lengths = nullptr;
  int count = 0;
  switch (style) {
    case psDash: lengths = kDash, count = 2; break;
    case psDot: lengths = kDot, count = 2; break;
    case psDashDot: lengths = kDashDot, count = 4; break;
    case psDashDotDot: lengths = kDashDotDot, count = 6; break;
    default: break;
  }
  // Solid and thin pens are left to the canvas, which gets the pen's style unchanged.
  if (count == 0 || width <= 1) {
    canvas->LineTo(x, y);
    return;
  }
  const TPoint start = canvas->PenPos();
  const double dx = static_cast<double>(x) - start.X, dy = static_cast<double>(y) - start.Y;
  const double exact = std::sqrt(dx * dx + dy * dy);
  const double length = std::nearbyint(exact);
  const double unit = 4.0 * width;
  if (length == 0) {  // no direction to lay dashes along: nothing is drawn
    canvas->MoveTo(x, y);
    return;
  }
  if (length / unit > kMaxDashUnits) {
    canvas->LineTo(x, y);
    return;
  }
  // The direction uses the exact length, not the rounded one, so that the last piece still lands
  // on the end point.
  const double cosine = dx / exact, sine = dy / exact;
  // The pieces below must be solid, or each dash would be broken up by the pen's own pattern.
  pen->SetStyle(psSolid);
  // The gaps are filled by drawing the whole line in the brush colour first; the pen then returns
  // to the start and lays the dashes over it.
  if (canvas->Brush()->Style() != bsClear) {
    const TColor penColor = pen->Color();
    pen->SetColor(canvas->Brush()->Color());
    canvas->LineTo(x, y);
    pen->SetColor(penColor);
    canvas->MoveTo(start.X, start.Y);
  }
  double d = 0;
  bool drawing = true;
  // A psDash pen of width 3 has a unit of 12: on a line of 100 it draws 0..36, skips to 48, draws
  // to 84, skips to 96 and draws the remaining 4. A final gap still moves the pen to the end
  // point, as LineTo would.
  for (int i = 0; d < length; i = (i + 1) % count) {
    d = std::min(d + lengths[i] * unit, length);
    const int px = AddClamped(start.X, RoundToInt32(d * cosine)), py = AddClamped(start.Y, RoundToInt32(d * sine));
    if (drawing) canvas->LineTo(px, py);
    else canvas->MoveTo(px, py);
    drawing = !drawing;
  }
  pen->SetStyle(style);
  pen->SetWidth(width);
}

void DrawTaggedGraphic(TCanvas* canvas, const TRect& rect, std::string_view data, bool parity) {
  const std::unique_ptr<TGraphic> graphic = GraphicFromTaggedText(data);
  if (!graphic) return;
  TRect r = rect;
  const int w = graphic->Width();
  // A picture 50 wide in a rectangle 220 wide fits 4 whole times, giving 4 x 50 + 1 = 201. The
  // test on w prevents a division by zero.
  if (parity && w > 0)
    r.Right = AddClamped(r.Left, w * ((static_cast<std::int64_t>(r.Right) - r.Left) / w) + 1);
  canvas->StretchDraw(r, graphic.get());
}

TColor ReadCanvasPixel(const TCanvas* canvas, int x, int y) { return canvas->Pixel(x, y); }

// ---------------------------------------------------------------- object replay

void TRpPixelObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  // A recorded pixel is painted as a filled rectangle so that it grows with the scale of the page.
  const TRect r = AtLeastOnePixel(MapRect(BoundsRect, xFactor, yFactor, xOffset, yOffset));
  canvas->Brush()->SetColor(MetaToColor(Color));
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(r);
}

void TRpLineObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  const TPoint from = MapPoint(FromPoint, xFactor, yFactor, xOffset, yOffset);
  const TPoint to = MapPoint(ToPoint, xFactor, yFactor, xOffset, yOffset);
  ApplyPen(Pen, canvas, xFactor);
  // The brush matters for a line too: DrawPatternLine takes the colour of the gaps from it.
  ApplyMetaBrush(Brush, *canvas->Brush());
  canvas->MoveTo(from.X, from.Y);
  DrawPatternLine(canvas, to.X, to.Y);
}

void TRpRectangleObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  const TRect r = AtLeastOnePixel(MapRect(BoundsRect, xFactor, yFactor, xOffset, yOffset));
  ApplyPen(Pen, canvas, xFactor);
  ApplyMetaBrush(Brush, *canvas->Brush());
  canvas->Rectangle(r);
}

void TRpTextObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  const TRect r = MapRect(BoundsRect, xFactor, yFactor, xOffset, yOffset);
  const TPoint origin = MapPoint(Origin, xFactor, yFactor, xOffset, yOffset);
  ApplyMetaBrush(Brush, *canvas->Brush());
  // The font follows the vertical factor and must be set before the call below, which measures the
  // text with it.
  ApplyMetaFont(Font, *canvas->Font(), yFactor);
  DrawTextInRect(canvas, r, origin.X, origin.Y, DisplayText(), Alignment, Layout, TextFlags);
}

void TRpFillRectObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  // Unlike pixels and rectangles, fills get no one-pixel minimum.
  const TRect r = MapRect(BoundsRect, xFactor, yFactor, xOffset, yOffset);
  ApplyMetaBrush(Brush, *canvas->Brush());
  canvas->FillRect(r);
}

void TRpEllipseObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  const TRect r = MapRect(BoundsRect, xFactor, yFactor, xOffset, yOffset);
  ApplyPen(Pen, canvas, xFactor);
  ApplyMetaBrush(Brush, *canvas->Brush());
  canvas->Ellipse(r);
}

void TRpPolygonObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  const std::vector<TPoint> points = MapPoints(Points, xFactor, yFactor, xOffset, yOffset);
  ApplyPen(Pen, canvas, xFactor);
  ApplyMetaBrush(Brush, *canvas->Brush());
  canvas->Polygon(points);
}

void TRpPolylineObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  const std::vector<TPoint> points = MapPoints(Points, xFactor, yFactor, xOffset, yOffset);
  ApplyPen(Pen, canvas, xFactor);
  // A polyline applies no brush of its own; without this, the one left by an earlier object would
  // stay in force.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Polyline(points);
}

void TRpImageObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  DrawTaggedGraphic(canvas, MapRect(BoundsRect, xFactor, yFactor, xOffset, yOffset), Data, Parity);
}

void TRpSetClipRectObject::PaintTo(TCanvas* canvas, double xFactor, double yFactor, int xOffset, int yOffset) {
  Surface()->ReplaySetClip(canvas, MapRect(BoundsRect, xFactor, yFactor, xOffset, yOffset));
}

void TRpResetClipRectObject::PaintTo(TCanvas* canvas, double, double, int, int) { Surface()->ReplayResetClip(canvas); }

// ---------------------------------------------------------------- surface replay

void TRpGraphicSurface::PaintTo(TCanvas* canvas, const TRect& rect) {
  // A surface 2100 wide replayed into 1050 gives 0.5, so a coordinate of 400 lands 200 right of
  // rect.Left. A surface of zero size uses 1 to avoid the division.
  const double xFactor = width_ == 0 ? 1 : static_cast<double>(rect.Width()) / width_;
  const double yFactor = height_ == 0 ? 1 : static_cast<double>(rect.Height()) / height_;
  // The replay keeps its clip state in the surface itself, so one surface must not be replayed
  // twice at the same time.
  clipStack_.clear();
  clipRect_ = rect;
  replayRect_ = rect;
  auto finish = [&] {
    UnclipCanvas(canvas);
    AfterCanvasReplay(canvas);
    // Sets without a reset leave entries behind; the oldest is the replay rectangle, as the first
    // set saved it.
    if (!clipStack_.empty()) clipRect_ = clipStack_.front();
    clipStack_.clear();
  };
  BeforeCanvasReplay(canvas);
  try {
    ClipCanvasToRect(canvas, clipRect_);
    // The order has to be kept: later objects cover earlier ones, and a clip applies to the
    // objects after it.
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->PaintTo(canvas, xFactor, yFactor, rect.Left, rect.Top);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// The new rectangle replaces the current clip and is not intersected with it, so an inner clip may
// reach outside the outer one.
void TRpGraphicSurface::ReplaySetClip(TCanvas* canvas, const TRect& rect) {
  clipStack_.push_back(clipRect_);
  clipRect_ = rect;
  ClipCanvasToRect(canvas, clipRect_);
}

void TRpGraphicSurface::ReplayResetClip(TCanvas* canvas) {
  // A reset without its set (possible in old page files) goes back to the replay rectangle.
  if (clipStack_.empty()) {
    clipRect_ = replayRect_;
  } else {
    clipRect_ = clipStack_.back();
    clipStack_.pop_back();
  }
  ClipCanvasToRect(canvas, clipRect_);
}

// ---------------------------------------------------------------- font metrics

void QueryFontMetrics(StringView name, TFontStyles styles, TRpMetaFontMetrics& metrics) {
  // A font of its own at the measuring resolution: the page writer asks from its own thread.
  TFont measured;
  measured.SetName(String(name));
  measured.SetStyle(styles);
  // At 96 units to the inch, this size makes an em 750 / 72 x 96 = 1000 units, so measurements
  // there come out directly in thousandths of an em.
  measured.SetSize(750);
  const TFont* font = &measured;
  TRpTextMetrics& measure = CurrentTextMetrics();
  TRpOutlineMetrics outline;
  try {
    outline = measure.OutlineMetrics(*font);
  } catch (const Exception&) {
    throw Exception(u"GetOutlineTextMetrics failed");
  }
  if (!outline.TrueType) throw Exception(u"Invalid font for GetOutlineTextMetrics");
  // Nothing is written to metrics before this point, so a font refused above leaves the caller's
  // values as they were.
  metrics.TrueType = outline.TrueType;
  metrics.BaseFont = StringToWin1252(name);
  // The mask keeps both codes within the 256 entries of Widths: a last character of 0xFFFC becomes
  // 0xFC. Should the last then be below the first, no width is measured and all stay 0.
  metrics.FirstChar = outline.FirstChar & 0xFF;
  metrics.LastChar = outline.LastChar & 0xFF;
  metrics.Widths.fill(0);
  // The counter is an int because a one-byte counter would wrap at 255 and never pass a LastChar
  // of 255.
  for (int c = metrics.FirstChar; c <= metrics.LastChar; ++c)
    metrics.Widths[static_cast<std::size_t>(c)] = measure.TextWidth(*font, std::string(1, static_cast<char>(c)));
  TRpMetaFontDescriptor& d = metrics.FontDescriptor;
  d.Name = StringToWin1252(name);
  // The structure may come in filled for another font, and the names below are appended; bold with
  // italic gives "BoldItalic".
  d.Styles.clear();
  if (styles & fsBold) d.Styles += "Bold";
  if (styles & fsItalic) d.Styles += "Italic";
  if (styles & fsUnderline) d.Styles += "Underline";
  if (styles & fsStrikeOut) d.Styles += "StrikeOut";
  d.Flags = 32;
  d.FontBBox = TRpMetaRect{outline.BBoxLeft, outline.BBoxTop, outline.BBoxRight, outline.BBoxBottom};
  d.MissingWidth = 0;
  d.StemV = 0;
  d.StemH = 0;
  d.ItalicAngle = outline.ItalicAngle;
  d.CapHeight = outline.CapHeight;
  d.XHeight = outline.XHeight;
  d.Ascent = outline.Ascent;
  d.Descent = outline.Descent;
  d.Leading = outline.Leading;
  d.MaxWidth = outline.MaxWidth;
  d.AvgWidth = outline.AvgWidth;
}
