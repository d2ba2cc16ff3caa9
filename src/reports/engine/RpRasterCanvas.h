#pragma once
// A canvas that draws into a bitmap's 32-bit pixels: fills with solid and hatched brushes,
// lines of any width (cosmetic dash patterns for width 1, solid beyond, as the platform's
// pens do), rectangles, ellipses, even-odd polygons, clipping, pictures stretched by nearest
// neighbour, and text drawn with FreeType from the Liberation fonts behind the metric tables.
// Text is placed and measured with the report engine's metrics (CurrentTextMetrics), so what
// is drawn lines up with what was laid out; without the font files text is measured but not
// drawn. Pen modes mix the pen with the pixels below; fills and text copy.
//
// A canvas serves one thread at a time; glyph rendering is serialised across canvases.
#include <array>
#include <memory>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

class TRpRasterCanvas : public TCanvas {
 public:
  DARUZ_CLASS_NAME(TRpRasterCanvas)
  // Draws into bitmap, which must outlive the canvas (its size may change between calls).
  explicit TRpRasterCanvas(TBitmap* bitmap);

  TBitmap* Bitmap() const { return bitmap_; }

  void LineTo(int x, int y) override;
  void Rectangle(const TRect& r) override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void Ellipse(const TRect& r) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void TextOut(int x, int y, StringView text) override;
  void TextRect(const TRect& r, int x, int y, StringView text) override;
  void Draw(int x, int y, const TGraphic* graphic) override;
  void StretchDraw(const TRect& r, const TGraphic* graphic) override;
  // From another raster canvas (the same one included); other canvases give nothing.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) override;
  TColor Pixel(int x, int y) const override;
  void IntersectClipRect(const TRect& r) override;
  void RemoveClip() override;
  int TextWidth(StringView text) const override;
  int TextHeight(StringView text) const override;

  // The rectangle drawing may touch: the clip rectangle within the bitmap.
  TRect ClipBounds() const;

 protected:
  // A pen segment, the end point left out: solid horizontal and vertical ones by spans
  // (PenSpans), any other by stepping the pen's dot along it (PenDots); the pixels are the same.
  void PenSegment(TPoint from, TPoint to, int& dashPos, const TRect& clip);
  void PenDots(TPoint from, TPoint to, int& dashPos, const TRect& clip);

 private:
  struct TDotSpan {
    int Across, Low, High;
  };
  struct TDotSpans {
    int Width = 0;
    bool Contiguous = true;
    std::vector<TDotSpan> Columns, Rows;
  };
  const TDotSpans& DotSpansOf(int w);
  void FillSpan(int y, int x0, int x1, const TRect& clip);      // brush, right end excluded
  void PenPixel(int x, int y, const TRect& clip);
  static std::vector<TPoint> DotOffsets(int w);                // a pen-wide dot centred on (0, 0)
  bool PenSpans(TPoint from, TPoint to, const TRect& clip);
  void PaintText(int x, int y, std::string_view bytes, const TRect& clip);

  TBitmap* bitmap_;
  bool clipped_ = false;
  TRect clip_;
  std::array<TDotSpans, 4> spans_;  // by width, Width 0 unused
  std::size_t nextSpans_ = 0;
};

// A bitmap whose Canvas() is a TRpRasterCanvas over its own pixels: the engine's bitmap.
class TRpBitmap : public TBitmap {
 public:
  DARUZ_CLASS_NAME(TRpBitmap)
  std::unique_ptr<TGraphic> CreateEmpty() const override;

 protected:
  std::unique_ptr<TCanvas> CreateCanvas() override;
};
