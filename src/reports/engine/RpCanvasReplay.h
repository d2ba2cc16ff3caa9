#pragma once
// Between the device-independent page and a canvas: the painting of page objects, scaled and
// offset, onto any canvas (the recording canvas of the headless window system, the engine's
// raster canvas, a printer's or the PDF writer's), and the font metrics of PDF output. Fonts
// convert to and from their page form in RpGraphicSurface.h, pictures in RpTaggedGraphic.h;
// pens, brushes, colours and codes in RpMetaTypes.h.
//
// Runs on the caller's thread; QueryFontMetrics touches no shared state.
#include <array>
#include <memory>
#include <string_view>

#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpMetaTypes.h"
#include "reports/engine/RpUtils.h"

class TCanvas;
class TGraphic;

// ---- replay helpers
// Hooks around a replay; they do nothing.
void BeforeCanvasReplay(TCanvas* canvas);
void AfterCanvasReplay(TCanvas* canvas);
// Removes the clip region, then clips to rect unless it has zero width or height.
void ClipCanvasToRect(TCanvas* canvas, const TRect& rect);
void UnclipCanvas(TCanvas* canvas);
// Text placed by the meta alignment and layout codes, half a blank in from the side it is
// aligned to; alignment 4 widens its gaps blank by blank to fill rect. Unclipped with
// MetaTextFlagAutoSize, else clipped to rect. text is Windows-1252.
void DrawTextInRect(TCanvas* canvas, const TRect& rect, int x, int y, std::string_view text, std::uint8_t alignment,
                    std::uint8_t layout, std::uint16_t flags);
// LineTo that draws dashed and dotted pens wider than 1 as solid segments of the style's pattern
// (dash lengths x 4 x pen width), the gaps filled with the brush colour unless the brush is
// clear. A line of zero length draws nothing.
void DrawPatternLine(TCanvas* canvas, int x, int y);
// The picture of the tagged text stretched into rect; with parity the width is cut to a whole
// multiple of the picture's width (+ 1). Nothing for no picture.
void DrawTaggedGraphic(TCanvas* canvas, const TRect& rect, std::string_view data, bool parity);
TColor ReadCanvasPixel(const TCanvas* canvas, int x, int y);

// ---- font metrics for embedding fonts in PDF output (units: thousandths of an em)
struct TRpMetaFontDescriptor {
  RawByteString Name;
  RawByteString Styles;  // "Bold", "Italic", "Underline", "StrikeOut" run together
  std::int32_t Flags = 0;
  TRpMetaRect FontBBox;  // left, top (highest), right, bottom (lowest), y up
  std::int32_t MissingWidth = 0;
  std::int32_t StemV = 0;
  std::int32_t StemH = 0;
  std::int32_t ItalicAngle = 0;
  std::int32_t CapHeight = 0;
  std::int32_t XHeight = 0;
  std::int32_t Ascent = 0;
  std::int32_t Descent = 0;  // positive
  std::int32_t Leading = 0;  // internal leading
  std::int32_t MaxWidth = 0;
  std::int32_t AvgWidth = 0;
};

struct TRpMetaFontMetrics {
  bool TrueType = false;
  RawByteString BaseFont;
  std::int32_t FirstChar = 0;
  std::int32_t LastChar = 0;
  std::array<std::int32_t, 256> Widths{};  // FirstChar .. LastChar filled
  TRpMetaFontDescriptor FontDescriptor;
};

// The font (name and styles) at 750 points at the measuring resolution. Exception "Invalid
// font for GetOutlineTextMetrics" for a font without outline metrics, "GetOutlineTextMetrics
// failed" when they cannot be read.
void QueryFontMetrics(StringView name, TFontStyles styles, TRpMetaFontMetrics& metrics);
