/*
 * Draws lines, shapes, text and images straight into the 32-bit pixel rows of a TBitmap, using the
 * canvas's current pen, brush and font. Public drawing calls first take a clip from ClipBounds,
 * then hand it to a few pixel writers: FillSpan for brush areas, PenSegment for strokes, PaintText
 * for glyphs and Blit for images. PenSegment tries the quick PenSpans and falls back to PenDots,
 * which steps along the line pixel by pixel. Text is placed by the shared text metrics and only
 * rendered by FreeType, so drawn and measured widths agree. FreeType faces are shared by all
 * canvases and guarded by one mutex, while the clip and the cached dot spans belong to the canvas.
 */
#include "reports/engine/RpRasterCanvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>

#include "reports/engine/RpFontTables.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpMetaTypes.h"
#include "reports/engine/RpTextMetrics.h"

namespace {

// Swaps the colour's byte order: a TColor holds red in its low byte, a pixel holds blue there.
// Pure red 0x0000FF becomes 0xFF0000, and the top byte stays zero.
std::uint32_t ToPixel(TColor color) {
  const TColor c = ColorToRGB(color);
  return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
         static_cast<std::uint32_t>(GetBValue(c));
}

TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

// The platform's binary raster operations, pen P over destination D (24 bits).
std::uint32_t Mix(TPenMode mode, std::uint32_t p, std::uint32_t d) {
  std::uint32_t r = p;
  switch (mode) {
    case pmBlack: r = 0; break;
    case pmWhite: r = 0xFFFFFF; break;
    case pmNop: r = d; break;
    case pmNot: r = ~d; break;
    case pmCopy: r = p; break;
    case pmNotCopy: r = ~p; break;
    case pmMergePenNot: r = p | ~d; break;
    case pmMaskPenNot: r = p & ~d; break;
    case pmMergeNotPen: r = ~p | d; break;
    case pmMaskNotPen: r = ~p & d; break;
    case pmMerge: r = p | d; break;
    case pmNotMerge: r = ~(p | d); break;
    case pmMask: r = p & d; break;
    case pmNotMask: r = ~(p & d); break;
    case pmXor: r = p ^ d; break;
    case pmNotXor: r = ~(p ^ d); break;
  }
  // The complements above also set the top byte, for example ~0x00FF00 is 0xFFFF00FF; the mask
  // brings that back to 0xFF00FF.
  return r & 0xFFFFFF;
}

// Whether mixing twice gives what mixing once gives, so that a pixel a wide pen's dots touch
// more than once may be mixed just once.
bool MixIsIdempotent(TPenMode mode) {
  // pmMerge passes because p | (p | d) equals p | d. pmXor fails because a second mix restores the
  // old pixel. A mode wrongly listed here would make PenSpans differ from PenDots for wide pens.
  switch (mode) {
    case pmBlack:
    case pmWhite:
    case pmNop:
    case pmCopy:
    case pmNotCopy:
    case pmMergeNotPen:
    case pmMaskNotPen:
    case pmMerge:
    case pmMask: return true;
    default: return false;
  }
}

// Whether a hatch brush covers pixel (x, y); 8-pixel patterns as the platform's hatches.
bool HatchCovers(TBrushStyle style, int x, int y) {
  // The pattern is anchored to the bitmap's origin, not to the shape, so neighbouring fills line
  // up without a seam. Masking with 7 equals modulo 8 for these coordinates.
  const int u = x & 7, v = y & 7;
  switch (style) {
    case bsHorizontal: return v == 0;
    case bsVertical: return u == 0;
    case bsFDiagonal: return u == v;
    case bsBDiagonal: return u == 7 - v;
    case bsCross: return u == 0 || v == 0;
    case bsDiagCross: return u == v || u == 7 - v;
    default: return true;
  }
}

// Dash patterns of width-1 pens (on, off, ...), in pixels.
const std::vector<int>& DashPattern(TPenStyle style) {
  static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
  // Even positions are drawn and odd ones skipped. An empty pattern means an unbroken line, which
  // callers test for. The vectors are static, so the returned reference stays valid.
  switch (style) {
    case psDash: return dash;
    case psDot: return dot;
    case psDashDot: return dashDot;
    case psDashDotDot: return dashDotDot;
    default: return none;
  }
}

// ---- FreeType faces, one per font file, shared by every canvas under one lock.
class GlyphRenderer {
 public:
  // The function-local static is built once, on first use, even when several threads arrive
  // together.
  static GlyphRenderer& Instance() {
    static GlyphRenderer renderer;
    return renderer;
  }
  std::mutex& Lock() { return lock_; }
  // The face of a table row, or nullptr when its file is missing. Call with Lock() held.
  FT_Face Face(const TRpFaceMetrics& metrics) {
    if (!library_) return nullptr;
    // The key is the address of the metrics row, not its contents, so a row must keep its address
    // for as long as the renderer lives.
    auto found = faces_.find(&metrics);
    if (found != faces_.end()) return found->second;
    FT_Face face = nullptr;
    const std::string path = FaceFontFile(metrics);
    if (path.empty() || FT_New_Face(library_, path.c_str(), 0, &face) != 0) face = nullptr;
    // A failed load is stored too, as nullptr, so a missing font file is not looked for again at
    // every text call.
    faces_[&metrics] = face;
    return face;
  }

 private:
  GlyphRenderer() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~GlyphRenderer() {
    // Faces must be released before the library that created them.
    for (auto& entry : faces_)
      if (entry.second) FT_Done_Face(entry.second);
    if (library_) FT_Done_FreeType(library_);
  }
  std::mutex lock_;
  FT_Library library_ = nullptr;
  std::map<const TRpFaceMetrics*, FT_Face> faces_;
};

}  // namespace

// Stores the pointer without checking it. The bitmap must not be null and must outlive the canvas,
// as the drawing methods go through it.
TRpRasterCanvas::TRpRasterCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}

// The bitmap's own area is always part of the result, even with no clip set. The pixel writers
// index scan lines without further bounds checks, so a clip passed to them must come from here or
// lie within it.
TRect TRpRasterCanvas::ClipBounds() const {
  const TRect all = Rect(0, 0, bitmap_->Width(), bitmap_->Height());
  return clipped_ ? Intersect(all, clip_) : all;
}

void TRpRasterCanvas::IntersectClipRect(const TRect& r) {
  // Clips only ever shrink until RemoveClip. The first rectangle after that replaces clip_,
  // because RemoveClip leaves the old value behind and merely drops the flag.
  clip_ = clipped_ ? Intersect(clip_, r) : r;
  clipped_ = true;
}

void TRpRasterCanvas::RemoveClip() { clipped_ = false; }

TColor TRpRasterCanvas::Pixel(int x, int y) const { return bitmap_->Pixel(x, y); }

// Fills pixels x0 up to but not including x1 of row y with the brush. Reversed or fully clipped
// spans draw nothing. With a hatch brush, pixels between the hatch lines keep what they had.
void TRpRasterCanvas::FillSpan(int y, int x0, int x1, const TRect& clip) {
  if (Brush()->Style() == bsClear || y < clip.Top || y >= clip.Bottom) return;
  x0 = std::max(x0, clip.Left);
  x1 = std::min(x1, clip.Right);
  const std::uint32_t color = ToPixel(Brush()->Color());
  std::uint32_t* row = bitmap_->ScanLine(y);
  const TBrushStyle style = Brush()->Style();
  if (style == bsSolid) {
    if (x0 < x1) std::fill(row + x0, row + x1, color);
    return;
  }
  for (int x = x0; x < x1; ++x)
    if (HatchCovers(style, x, y)) row[x] = color;
}

// Unlike FillSpan this honours the pen mode, so the old pixel is read before it is written.
void TRpRasterCanvas::PenPixel(int x, int y, const TRect& clip) {
  if (!clip.Contains(Point(x, y))) return;
  std::uint32_t& d = bitmap_->ScanLine(y)[x];
  d = Mix(Pen()->Mode(), ToPixel(Pen()->Color()), d);
}

// The pixels of a pen-wide dot centred on (0, 0): a disc of diameter w (round caps and joins of
// wide pens), row by row.
std::vector<TPoint> TRpRasterCanvas::DotOffsets(int w) {
  std::vector<TPoint> offsets;
  if (w <= 1) {
    offsets.push_back(Point(0, 0));
    return offsets;
  }
  const double radius = w / 2.0;
  // The box holds exactly w pixels per side; for an even w the extra one lies on the negative
  // side, so w = 4 covers -2 to 1.
  const int lo = -(w / 2), hi = lo + w;
  for (int dy = lo; dy < hi; ++dy)
    for (int dx = lo; dx < hi; ++dx) {
      // Even widths measure from pixel centres, odd widths from whole offsets, which keeps the
      // disc symmetric. For w = 4 a corner lies at (1.5, 1.5): 4.5 exceeds the squared radius 4,
      // so the four corners drop out and 12 pixels remain.
      const double fx = dx + 0.5 - (w % 2 ? 0.5 : 0.0), fy = dy + 0.5 - (w % 2 ? 0.5 : 0.0);
      if (fx * fx + fy * fy <= radius * radius) offsets.push_back(Point(dx, dy));
    }
  return offsets;
}

// The dot of a pen width as spans: per column (for vertical segments) and per row (for
// horizontal ones) the dot's extent along the segment. Kept for the last few widths asked.
const TRpRasterCanvas::TDotSpans& TRpRasterCanvas::DotSpansOf(int w) {
  for (const TDotSpans& kept : spans_)
    if (kept.Width == w) return kept;
  TDotSpans& spans = spans_[nextSpans_];
  // Slots are reused in turn, so a returned reference holds only until enough other widths have
  // been asked for to come round to its slot again.
  nextSpans_ = (nextSpans_ + 1) % spans_.size();
  spans = TDotSpans{};
  spans.Width = w;
  // This must equal the lower bound in DotOffsets, because across - base is used as an index from
  // 0 to w - 1.
  const int base = -(w / 2);
  std::vector<int> counts[2];
  std::vector<TDotSpan>* lists[2] = {&spans.Columns, &spans.Rows};
  for (int k = 0; k < 2; ++k) {
    counts[k].assign(static_cast<std::size_t>(w), 0);
    // The reversed extremes let the first pixel set both Low and High. Lines that receive no pixel
    // are dropped further down, so these values never reach the arithmetic in PenSpans.
    lists[k]->resize(static_cast<std::size_t>(w), TDotSpan{0, INT_MAX, INT_MIN});
    for (int i = 0; i < w; ++i) (*lists[k])[static_cast<std::size_t>(i)].Across = base + i;
  }
  for (const TPoint& o : DotOffsets(w))
    for (int k = 0; k < 2; ++k) {
      const int across = k == 0 ? o.X : o.Y, along = k == 0 ? o.Y : o.X;
      TDotSpan& span = (*lists[k])[static_cast<std::size_t>(across - base)];
      span.Low = std::min(span.Low, along);
      span.High = std::max(span.High, along);
      ++counts[k][static_cast<std::size_t>(across - base)];
    }
  for (int k = 0; k < 2; ++k) {
    std::vector<TDotSpan> kept;
    for (std::size_t i = 0; i < lists[k]->size(); ++i) {
      const TDotSpan& span = (*lists[k])[i];
      if (counts[k][i] == 0) continue;
      if (counts[k][i] != span.High - span.Low + 1) spans.Contiguous = false;  // a dot with a gap
      kept.push_back(span);
    }
    *lists[k] = std::move(kept);
  }
  return spans;
}

// dashPos is the caller's running position in the dash pattern. PenSpans leaves it alone, which
// does no harm since it only accepts pens without a dash pattern.
void TRpRasterCanvas::PenSegment(TPoint from, TPoint to, int& dashPos, const TRect& clip) {
  if (Pen()->Style() == psClear) return;
  if (!PenSpans(from, to, clip)) PenDots(from, to, dashPos, clip);
}

// A solid horizontal or vertical segment as the union of the dots PenDots would stamp: per
// row (or column) of the dot one span, each pixel mixed once. False, drawing nothing, for
// other segments, dash patterns and modes where mixing a pixel twice differs from once.
bool TRpRasterCanvas::PenSpans(TPoint from, TPoint to, const TRect& clip) {
  const bool vertical = from.X == to.X;
  // Zero-length segments are refused here and then draw nothing in PenDots either, since its loop
  // ends at once.
  if (from == to || (!vertical && from.Y != to.Y)) return false;
  if (Pen()->Width() <= 1 && !DashPattern(Pen()->Style()).empty()) return false;
  const TPenMode mode = Pen()->Mode();
  if (!MixIsIdempotent(mode)) return false;
  // The stamped centres run along the axis from `from` to just before `to`.
  const int a = vertical ? from.Y : from.X, b = vertical ? to.Y : to.X;
  // Puts the centres in ascending order while still leaving out the end point. From 2 to 5 gives
  // 2..4, and from 5 to 2 gives 3..5.
  const int first = a < b ? a : b + 1, last = a < b ? b - 1 : a;
  const TDotSpans& spans = DotSpansOf(std::max(1, Pen()->Width()));
  if (!spans.Contiguous) return false;
  const std::uint32_t color = ToPixel(Pen()->Color());
  // In these four modes the result does not depend on the destination, so one precomputed value
  // can be stored without reading the pixel.
  const bool constant = mode == pmBlack || mode == pmWhite || mode == pmCopy || mode == pmNotCopy;
  const std::uint32_t value = Mix(mode, color, 0);
  if (vertical) {
    // Adding the width moves the pointer down one row, which relies on scan lines lying top to
    // bottom in memory with no padding between them.
    const std::size_t stride = static_cast<std::size_t>(bitmap_->Width());
    for (const TDotSpan& span : spans.Columns) {
      // The sums are done in 64 bits because far-off coordinates plus the dot's extent could
      // overflow an int before clipping.
      const long long x = static_cast<long long>(from.X) + span.Across;
      if (x < clip.Left || x >= clip.Right) continue;
      // Sweeping the dot's extent over the centres gives one run: centres 3..5 with a column
      // reaching from -1 to 0 cover rows 2..5. Both ends are inclusive here, hence Bottom - 1
      // below.
      const long long top = std::max<long long>(static_cast<long long>(first) + span.Low, clip.Top);
      const long long bottom = std::min<long long>(static_cast<long long>(last) + span.High, clip.Bottom - 1);
      if (top > bottom) continue;
      std::uint32_t* d = bitmap_->ScanLine(static_cast<int>(top)) + x;
      if (constant)
        for (long long y = top; y <= bottom; ++y, d += stride) *d = value;
      else
        for (long long y = top; y <= bottom; ++y, d += stride) *d = Mix(mode, color, *d);
    }
    return true;
  }
  for (const TDotSpan& span : spans.Rows) {
    const long long y = static_cast<long long>(from.Y) + span.Across;
    if (y < clip.Top || y >= clip.Bottom) continue;
    std::uint32_t* row = bitmap_->ScanLine(static_cast<int>(y));
    const long long left = std::max<long long>(static_cast<long long>(first) + span.Low, clip.Left);
    const long long right = std::min<long long>(static_cast<long long>(last) + span.High, clip.Right - 1);
    if (constant) {
      if (left <= right) std::fill(row + left, row + right + 1, value);
    } else {
      for (long long x = left; x <= right; ++x) row[x] = Mix(mode, color, row[x]);
    }
  }
  return true;
}

// Bresenham from `from` to `to`, the end point left out. Wide pens stamp dots (and may touch a
// pixel twice, which only matters for mixing pen modes).
void TRpRasterCanvas::PenDots(TPoint from, TPoint to, int& dashPos, const TRect& clip) {
  if (Pen()->Style() == psClear) return;
  // Dash styles apply only to pens of width 1 or less; wider pens are drawn unbroken whatever
  // their style.
  const std::vector<int>& pattern = Pen()->Width() <= 1 ? DashPattern(Pen()->Style()) : DashPattern(psSolid);
  int period = 0;
  for (int n : pattern) period += n;
  // The pen's dot and pixel value, the same for every step.
  const std::vector<TPoint> dot = DotOffsets(std::max(1, Pen()->Width()));
  const TPenMode mode = Pen()->Mode();
  const std::uint32_t color = ToPixel(Pen()->Color());
  int x = from.X, y = from.Y;
  const int dx = std::abs(to.X - x), sx = x < to.X ? 1 : -1;
  const int dy = -std::abs(to.Y - y), sy = y < to.Y ? 1 : -1;
  int err = dx + dy;
  while (x != to.X || y != to.Y) {
    bool on = true;
    if (period > 0) {
      // Walks the pattern to find the current run. For a dotted pen {3, 3} the period is 6:
      // position 10 becomes 4, passes the first run, and lands in run 1, an odd one, so the pixel
      // is skipped.
      int at = dashPos % period, i = 0;
      while (at >= pattern[static_cast<std::size_t>(i)]) at -= pattern[static_cast<std::size_t>(i++)];
      on = i % 2 == 0;
      ++dashPos;
    }
    if (on)
      for (const TPoint& o : dot) {
        if (!clip.Contains(Point(x + o.X, y + o.Y))) continue;
        std::uint32_t& d = bitmap_->ScanLine(y + o.Y)[x + o.X];
        d = Mix(mode, color, d);
      }
    // Both tests must use the same e2, taken before err changes, so that one step can move
    // diagonally. From (0, 0) to (4, 2) the centres are (0, 0), (1, 1), (2, 1) and (3, 2).
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Starts the dash pattern afresh at each call, whereas Polyline carries it across its segments.
// The pen position moves to the end point even if nothing was visible.
void TRpRasterCanvas::LineTo(int x, int y) {
  int dashPos = 0;
  PenSegment(PenPos(), Point(x, y), dashPos, ClipBounds());
  SetPenPos(Point(x, y));
}

void TRpRasterCanvas::Polyline(const std::vector<TPoint>& points) {
  const TRect clip = ClipBounds();
  int dashPos = 0;
  for (std::size_t i = 1; i < points.size(); ++i) PenSegment(points[i - 1], points[i], dashPos, clip);
  // A single point draws nothing but still moves the pen; an empty list leaves the pen where it
  // was.
  if (!points.empty()) SetPenPos(points.back());
}

void TRpRasterCanvas::FillRect(const TRect& r) {
  const TRect clip = ClipBounds();
  for (int y = std::max(r.Top, clip.Top); y < std::min(r.Bottom, clip.Bottom); ++y) FillSpan(y, r.Left, r.Right, clip);
}

// Draws a one-pixel border with the brush, not the pen. The side loop skips the first and last
// rows, which the two full spans have already covered.
void TRpRasterCanvas::FrameRect(const TRect& r) {
  if (r.IsEmpty()) return;
  const TRect clip = ClipBounds();
  FillSpan(r.Top, r.Left, r.Right, clip);
  FillSpan(r.Bottom - 1, r.Left, r.Right, clip);
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    FillSpan(y, r.Left, r.Left + 1, clip);
    FillSpan(y, r.Right - 1, r.Right, clip);
  }
}

void TRpRasterCanvas::Rectangle(const TRect& r) {
  if (r.IsEmpty()) return;
  FillRect(r);
  if (Pen()->Style() == psClear) return;
  const TRect clip = ClipBounds();
  // Right and Bottom are exclusive, so the outline runs through Right - 1 and Bottom - 1. Each
  // segment omits its end point, which the next one draws; returning to the first corner closes
  // the outline.
  const TPoint corners[] = {Point(r.Left, r.Top), Point(r.Right - 1, r.Top), Point(r.Right - 1, r.Bottom - 1),
                            Point(r.Left, r.Bottom - 1), Point(r.Left, r.Top)};
  int dashPos = 0;
  for (int i = 1; i < 5; ++i) PenSegment(corners[i - 1], corners[i], dashPos, clip);
}

void TRpRasterCanvas::Ellipse(const TRect& r) {
  if (r.IsEmpty()) return;
  const TRect clip = ClipBounds();
  // Pixels are tested at their centres against two ellipses, the outer one and one smaller by the
  // pen width. Those between them take the pen and the rest the brush, so none is painted twice.
  // Dash styles have no effect here.
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  const double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
  const double w = Pen()->Style() == psClear ? 0 : std::max(1, Pen()->Width());
  auto inside = [](double px, double py, double ax, double ay) {
    // When the pen is at least as wide as a radius, the inner ellipse vanishes; returning false
    // then gives the whole shape to the pen.
    return ax > 0 && ay > 0 && (px * px) / (ax * ax) + (py * py) / (ay * ay) <= 1.0;
  };
  for (int y = std::max(r.Top, clip.Top); y < std::min(r.Bottom, clip.Bottom); ++y) {
    const double py = y + 0.5 - cy;
    for (int x = std::max(r.Left, clip.Left); x < std::min(r.Right, clip.Right); ++x) {
      const double px = x + 0.5 - cx;
      if (!inside(px, py, rx, ry)) continue;
      if (w > 0 && !inside(px, py, rx - w, ry - w)) PenPixel(x, y, clip);
      else FillSpan(y, x, x + 1, clip);
    }
  }
}

void TRpRasterCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  const TRect clip = ClipBounds();
  int top = points[0].Y, bottom = points[0].Y;
  for (const TPoint& p : points) {
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
  }
  // Even-odd rule, sampled at pixel centres.
  std::vector<double> crossings;
  for (int y = std::max(top, clip.Top); y < std::min(bottom, clip.Bottom); ++y) {
    const double sy = y + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const TPoint& a = points[i];
      const TPoint& b = points[(i + 1) % points.size()];
      // Skips edges that do not cross this sample row. Horizontal edges always fall out here,
      // which also keeps the division below from having a zero divisor.
      if ((a.Y <= sy) == (b.Y <= sy)) continue;
      crossings.push_back(a.X + (sy - a.Y) * (b.X - a.X) / static_cast<double>(b.Y - a.Y));
    }
    // Sorted crossings pair up as entry and exit. A pixel is filled if its centre is at or after
    // the entry and before the exit: crossings 2.3 and 5.5 fill pixels 2 to 4, so shapes sharing
    // an edge do not overlap.
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
      FillSpan(y, static_cast<int>(std::ceil(crossings[i] - 0.5)), static_cast<int>(std::ceil(crossings[i + 1] - 0.5)), clip);
  }
  int dashPos = 0;
  // The modulo joins the last point back to the first, and the dash position runs on around the
  // corners.
  for (std::size_t i = 0; i < points.size(); ++i) PenSegment(points[i], points[(i + 1) % points.size()], dashPos, clip);
}

// Measures the same Windows-1252 bytes that TextOut draws, so a width asked for beforehand matches
// the drawn one.
int TRpRasterCanvas::TextWidth(StringView text) const {
  return CurrentTextMetrics().TextWidth(*Font(), StringToWin1252(text));
}

int TRpRasterCanvas::TextHeight(StringView) const { return CurrentTextMetrics().TextHeight(*Font()); }

// Glyphs from the top-left (x, y) along the metrics' advances, anti-aliased over the pixels.
void TRpRasterCanvas::PaintText(int x, int y, std::string_view bytes, const TRect& clip) {
  const TRpFaceMetrics& metrics = FaceMetricsOf(Font()->Name(), Font()->Style());
  const TRpOutlineMetrics outline = CurrentTextMetrics().OutlineMetrics(*Font());
  const int em = FontEmPixels(Font()->Size());
  // The given y is the top of the text; adding the ascent yields the baseline from which glyphs
  // and rules are placed.
  const int baseline = y + outline.Ascent;
  const std::uint32_t color = ToPixel(Font()->Color());
  // Each glyph where the measured width of the bytes before it ends, at the font's exact em.
  const std::vector<int> offsets = CurrentTextMetrics().Offsets(*Font(), bytes);
  // The last offset is the end of the whole text, so Offsets must return at least one entry even
  // for empty text.
  const int penX = AddClamped(x, offsets.back());
  {
    GlyphRenderer& renderer = GlyphRenderer::Instance();
    // Held for the whole loop because the face's size and its glyph slot are shared: another
    // canvas could otherwise change the size or overwrite the glyph while it is being copied.
    std::lock_guard<std::mutex> guard(renderer.Lock());
    FT_Face face = em > 0 ? renderer.Face(metrics) : nullptr;
    // The size is set at every call, as the last user of the face may have left another. FreeType
    // takes 1/64 points, so size 10 is passed as 640. On failure no glyphs are drawn, but
    // underline and strike-out still are.
    if (face && FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(Font()->Size()) * 64, ScreenPixelsPerInch,
                                 ScreenPixelsPerInch) != 0)
      face = nullptr;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      const auto byte = static_cast<std::uint8_t>(c);
      const int glyphX = AddClamped(x, offsets[i]);
      // Control bytes take up their measured width but draw nothing.
      if (face && byte >= 0x20) {
        // The byte is decoded first because FreeType looks glyphs up by character code, which
        // differs from the Windows-1252 byte for part of the upper range.
        const String decoded = Win1252ToString(std::string_view(&c, 1));
        if (FT_Load_Char(face, decoded[0], FT_LOAD_RENDER) == 0) {
          const FT_Bitmap& glyph = face->glyph->bitmap;
          // bitmap_top counts upwards from the baseline while rows count downwards, hence the
          // subtraction.
          const int left = glyphX + face->glyph->bitmap_left, top = baseline - face->glyph->bitmap_top;
          for (unsigned row = 0; row < glyph.rows; ++row) {
            const int py = top + static_cast<int>(row);
            if (py < clip.Top || py >= clip.Bottom) continue;
            // The pitch is the signed distance between rows and may differ from the width, so it
            // is multiplied as a signed value.
            const unsigned char* coverage = glyph.buffer + static_cast<std::ptrdiff_t>(row) * glyph.pitch;
            std::uint32_t* line = bitmap_->ScanLine(py);
            for (unsigned col = 0; col < glyph.width; ++col) {
              const int px = left + static_cast<int>(col);
              const unsigned a = glyph.pixel_mode == FT_PIXEL_MODE_GRAY ? coverage[col] : 255;
              if (a == 0 || px < clip.Left || px >= clip.Right) continue;
              std::uint32_t& d = line[px];
              std::uint32_t mixed = 0;
              // Blends each colour byte by coverage, with 127 added for rounding. Black over white
              // at coverage 128 gives (255 * 127 + 127) / 255 = 127, and full coverage gives the
              // font colour exactly.
              for (int shift = 0; shift <= 16; shift += 8) {
                const unsigned fg = color >> shift & 0xFF, bg = d >> shift & 0xFF;
                mixed |= ((fg * a + bg * (255 - a) + 127) / 255) << shift;
              }
              d = (d & 0xFF000000u) | mixed;
            }
          }
        }
      }
    }
  }
  // Underline and strike-out: rules of about a fourteenth of the em in the font colour.
  const int thickness = std::max(1, (em + 7) / 14);
  // Draws one rule from the text's start to its measured end, spaces included. An em of 28 pixels
  // gives a thickness of 35 / 14 = 2, and small fonts still get one pixel.
  auto rule = [&](int top) {
    for (int py = top; py < top + thickness; ++py) {
      if (py < clip.Top || py >= clip.Bottom) continue;
      std::uint32_t* line = bitmap_->ScanLine(py);
      for (int px = std::max(x, clip.Left); px < std::min(penX, clip.Right); ++px) line[px] = color;
    }
  };
  // At least one pixel below the baseline, even for a font whose descent is under three pixels.
  if (Font()->Style() & fsUnderline) rule(baseline + std::max(1, outline.Descent / 3));
  if (Font()->Style() & fsStrikeOut) rule(baseline - outline.XHeight / 2);
}

void TRpRasterCanvas::TextOut(int x, int y, StringView text) {
  const RawByteString bytes = StringToWin1252(text);
  const int width = CurrentTextMetrics().TextWidth(*Font(), bytes);
  const TRect clip = ClipBounds();
  // Any brush but a clear one paints a plain box behind the text in the brush colour; hatch styles
  // are not patterned here. It must come before the glyphs, which blend with what lies beneath
  // them.
  if (Brush()->Style() != bsClear)
    for (int row = y; row < y + TextHeight(text); ++row)
      if (row >= clip.Top && row < clip.Bottom) {
        const std::uint32_t color = ToPixel(Brush()->Color());
        std::uint32_t* line = bitmap_->ScanLine(row);
        for (int px = std::max(x, clip.Left); px < std::min(x + width, clip.Right); ++px) line[px] = color;
      }
  PaintText(x, y, bytes, clip);
  SetPenPos(Point(x + width, y));
}

// Fills the whole visible part of r, not just the box of the text, and cuts glyphs off at its
// edges. Unlike TextOut it leaves the pen position unchanged.
void TRpRasterCanvas::TextRect(const TRect& r, int x, int y, StringView text) {
  const TRect clip = Intersect(ClipBounds(), r);
  if (Brush()->Style() != bsClear) {
    const std::uint32_t color = ToPixel(Brush()->Color());
    for (int row = clip.Top; row < clip.Bottom; ++row) std::fill(bitmap_->ScanLine(row) + clip.Left, bitmap_->ScanLine(row) + clip.Right, color);
  }
  PaintText(x, y, StringToWin1252(text), clip);
}

namespace {

// Nearest-neighbour copy of an image into dest (stretched), within clip.
void Blit(TBitmap& target, const TRect& dest, const TRpGraphicImage& source, const TRect& from, const TRect& clip) {
  // Must come first, as the sizes of dest are divisors below.
  if (dest.IsEmpty() || from.IsEmpty()) return;
  const TRect area = Intersect(dest, clip);
  for (int y = area.Top; y < area.Bottom; ++y) {
    // Samples at the centre of each target pixel. Stretching 2 source rows to 4 gives rows 0, 0,
    // 1, 1. The position counts from dest.Top rather than the clipped top, so clipping does not
    // shift the picture.
    const long long sy = from.Top + (static_cast<long long>(y - dest.Top) * 2 + 1) * from.Height() / (2LL * dest.Height());
    // The source rectangle may reach outside the image; target pixels that map there are left as
    // they were.
    if (sy < 0 || sy >= source.Image.Height) continue;
    const std::uint32_t* in = source.Image.Pixels.data() + sy * source.Image.Width;
    std::uint32_t* out = target.ScanLine(y);
    for (int x = area.Left; x < area.Right; ++x) {
      const long long sx = from.Left + (static_cast<long long>(x - dest.Left) * 2 + 1) * from.Width() / (2LL * dest.Width());
      if (sx < 0 || sx >= source.Image.Width) continue;
      const std::uint32_t p = in[sx];
      if (source.Keying == TRpImageKeying::KeyColour && (p & 0xFFFFFF) == source.Key) continue;
      // Alpha only decides between copying and skipping: 127 leaves the target pixel, 128 replaces
      // it entirely.
      if (source.Keying == TRpImageKeying::Alpha && (p >> 24) < 128) continue;
      out[x] = p & 0xFFFFFF;
    }
  }
}

}  // namespace

void TRpRasterCanvas::Draw(int x, int y, const TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  StretchDraw(Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

void TRpRasterCanvas::StretchDraw(const TRect& r, const TGraphic* graphic) {
  TRpGraphicImage image;
  // A graphic that cannot be turned into pixels draws nothing.
  if (!graphic || !GraphicImage(*graphic, image)) return;
  Blit(*bitmap_, r, image, Rect(0, 0, image.Image.Width, image.Image.Height), ClipBounds());
}

void TRpRasterCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  // The cast also yields null for a null source, so that case and other kinds of canvas are
  // quietly ignored.
  auto* raster = dynamic_cast<TRpRasterCanvas*>(source);
  if (!raster) return;
  TRpGraphicImage image;  // a copy first, so that a canvas can copy onto itself
  if (!GraphicImage(*raster->Bitmap(), image)) return;
  // Overrides the bitmap's own transparency, so that every pixel in the source rectangle is
  // copied.
  image.Keying = TRpImageKeying::Opaque;
  Blit(*bitmap_, dest, image, sourceRect, ClipBounds());
}

// ---------------------------------------------------------------- TRpBitmap

std::unique_ptr<TGraphic> TRpBitmap::CreateEmpty() const { return std::make_unique<TRpBitmap>(); }

// The new canvas refers to this bitmap without keeping it alive, so it must be destroyed first.
std::unique_ptr<TCanvas> TRpBitmap::CreateCanvas() { return std::make_unique<TRpRasterCanvas>(this); }
