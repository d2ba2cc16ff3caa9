#pragma once
// Text metrics of the report engine. Text is 8-bit Windows-1252 (RawByteString); sizes are
// report pixels at 96 per inch.
//
// A text is measured as the PDF prints it: the width is the sum of its bytes' advances at the
// font's exact em (S points are S * 96 / 72 pixels: 10 pt is 13.33 px), rounded once for the
// whole text. No kerning, no shaping; bytes below 0x20 advance 0. So the width of a text may
// differ by a pixel from the sum of the widths of its parts: whoever lays out a line measures
// the line itself. Line heights use the em rounded to whole pixels (MulDiv(S, 96, 72), halves
// away from zero: 10 pt -> 13 px, 750 pt -> 1000 px), the height being -em.
//
// The metrics in force are process-wide: the built-in tables unless another set is installed
// (tests install TRpFixedTextMetrics).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/TextMeasurer.h"

struct TRpFaceMetrics;

// A font's advances for measuring a line as it grows, one byte at a time: the width of a line is
// Width of the sum of its bytes' Units, exactly as TextWidth measures the line whole.
struct TRpAdvances {
  std::array<std::int32_t, 256> Units{};  // of each byte, in the metrics' own units (never negative)
  // Width(units) = units * Numerator / Denominator, rounded once (halves away from zero) and
  // held within int; Denominator is positive.
  std::int64_t Numerator = 1;
  std::int64_t Denominator = 1;
  int Width(std::int64_t units) const;
};

// A font's outline metrics at its size, in pixels (widths at the exact em, heights at the
// whole-pixel em); at 750 points (em 1000) they are the thousandths of an em that a PDF font
// descriptor takes.
struct TRpOutlineMetrics {
  bool TrueType = true;
  int FirstChar = 0x20;  // first and last byte with a width
  int LastChar = 0xFF;
  std::array<int, 256> Widths{};  // advance of each byte; 0 outside FirstChar..LastChar
  // Bounding box of all glyphs, y up from the baseline: Top the highest point, Bottom the
  // lowest (negative below the baseline).
  int BBoxLeft = 0, BBoxTop = 0, BBoxRight = 0, BBoxBottom = 0;
  int ItalicAngle = 0;  // whole degrees counter-clockwise from vertical (negative leans right)
  int CapHeight = 0;
  int XHeight = 0;
  int Ascent = 0;
  int Descent = 0;  // positive, below the baseline
  int Leading = 0;  // internal leading: Ascent + Descent - em
  int MaxWidth = 0;
  int AvgWidth = 0;
  int DefaultWidth = 0;  // advance of the default character (undefined bytes take it)
};

class TRpTextMetrics {
 public:
  virtual ~TRpTextMetrics() = default;
  // Advance in pixels of one byte in the font (name, size and bold/italic styles count).
  virtual int CharWidth(const TFont& font, std::uint8_t byte) = 0;
  // Width of the bytes on one line, held within the range of int. The base class adds the
  // bytes' CharWidth (exact for metrics whose advances are whole pixels).
  virtual int TextWidth(const TFont& font, std::string_view text);
  // Where each byte of a line starts when the line starts at 0: entry i is the width of the
  // first i bytes (size + 1 entries, the last one TextWidth of the whole line).
  virtual std::vector<int> Offsets(const TFont& font, std::string_view text);
  // The font's advances, whose sums give TextWidth. The base class takes each byte's CharWidth
  // (exact for metrics whose advances are whole pixels); metrics that measure a text otherwise
  // override both.
  virtual TRpAdvances Advances(const TFont& font);
  // Height of a line: ascent + descent.
  virtual int TextHeight(const TFont& font) = 0;
  // Outline metrics of the font at its size.
  virtual TRpOutlineMetrics OutlineMetrics(const TFont& font) = 0;
};

// The built-in tables: Arial, Times New Roman and Courier New (names ignoring case), each
// regular, bold, italic and bold italic; any other name measures as Arial. A text's width is
// the sum of its bytes' design units scaled to the exact em and rounded once; CharWidth is
// that of a one-byte text. They hold no state and serve any thread.
class TRpBuiltInTextMetrics final : public TRpTextMetrics {
 public:
  int CharWidth(const TFont& font, std::uint8_t byte) override;
  int TextWidth(const TFont& font, std::string_view text) override;
  std::vector<int> Offsets(const TFont& font, std::string_view text) override;
  TRpAdvances Advances(const TFont& font) override;
  int TextHeight(const TFont& font) override;
  TRpOutlineMetrics OutlineMetrics(const TFont& font) override;
};

// For layout tests: every byte from 0x20 up is charWidth wide, a line ascent + descent high,
// whatever the font.
class TRpFixedTextMetrics final : public TRpTextMetrics {
 public:
  explicit TRpFixedTextMetrics(int charWidth = 10, int ascent = 16, int descent = 4)
      : charWidth_(charWidth), ascent_(ascent), descent_(descent) {}
  int CharWidth(const TFont& font, std::uint8_t byte) override;
  int TextHeight(const TFont& font) override;
  TRpOutlineMetrics OutlineMetrics(const TFont& font) override;

 private:
  int charWidth_, ascent_, descent_;
};

// The em of a font of that many points, in pixels (MulDiv(points, 96, 72)).
int FontEmPixels(int points);
// The table row that measures a font name and styles (Arial for unknown names).
const TRpFaceMetrics& FaceMetricsOf(StringView name, TFontStyles styles);
// The path of the Liberation font file behind a table row; "" when it is not installed.
std::string FaceFontFile(const TRpFaceMetrics& face);

// The metrics in force (the built-in tables unless others are installed).
TRpTextMetrics& CurrentTextMetrics();
// Installs metrics for the process (nullptr restores the built-in tables); the caller keeps
// ownership while they are installed. Returns the previous ones.
TRpTextMetrics* SetTextMetrics(TRpTextMetrics* metrics);

// The headless canvases' text measurer backed by the metrics in force: texts are measured as
// their Windows-1252 bytes.
class TRpTextMeasurer final : public ITextMeasurer {
 public:
  int TextWidth(const TFont& font, StringView text) override;
  int TextHeight(const TFont& font) override;
};
