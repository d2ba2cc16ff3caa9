/*
 * Measures text by adding the design units of its bytes and scaling the sum to pixels in integers.
 * Callers reach the metrics through CurrentTextMetrics, which hands out the installed set or else
 * the built-in one. The built-in set picks a face row by font name and style and rounds a text's
 * width once, at the end; heights go another way, through the whole-pixel em. The fixed set
 * supplies a byte width and line measures and leaves whole texts to the base class, which adds up
 * CharWidth.
 */
#include "reports/engine/RpTextMetrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "reports/engine/RpFontTables.h"

namespace {

// units * em / unitsPerEm to the nearest integer, halves away from zero, in integers.
int Scale(int units, int em, int unitsPerEm) {
  // Integer division truncates towards zero, so a negative product is negated, rounded and negated
  // back: 3 * 1 / 2 gives 2, and -3 * 1 / 2 gives -2.
  const long long product = static_cast<long long>(units) * em;
  const long long half = unitsPerEm / 2;
  return static_cast<int>(product >= 0 ? (product + half) / unitsPerEm : -((-product + half) / unitsPerEm));
}

// A sum of advances or heights taken in 64 bits, held within int: a page file may ask for
// absurd font sizes.
int ClampWidth(long long width) {
  return static_cast<int>(std::clamp<long long>(width, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The advance of a byte in design units; bytes below 0x20 advance nothing.
int ByteUnits(const TRpFaceMetrics& face, std::uint8_t byte) { return byte < 0x20 ? 0 : face.Advances[byte - 0x20]; }

// units * numerator / denominator (denominator positive), rounded once (halves away from zero)
// and held within int.
int ScaledUnits(long long units, long long numerator, long long denominator) {
  // A 64-bit sum times a 64-bit numerator may need more than 64 bits. The limits are applied
  // before the cast to int, which would otherwise drop the high bits.
  __extension__ using Wide = __int128;
  const Wide product = static_cast<Wide>(units) * numerator;
  const Wide divisor = denominator;
  const Wide rounded = product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
  const Wide low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
  return static_cast<int>(rounded < low ? low : rounded > high ? high : rounded);
}

// Design units at a size of so many points, in pixels at 96 per inch: the em is exactly
// points * 96 / 72 pixels, so the width is units * points * 4 / (3 * unitsPerEm).
int UnitsToPixels(long long units, int points, int unitsPerEm) {
  // With 2048 units per em at 10 points, 1024 units are 40960 / 6144 = 6.67 pixels, so 7.
  return ScaledUnits(units, static_cast<long long>(points) * 4, static_cast<long long>(3) * unitsPerEm);
}

int LineHeight(const TRpFaceMetrics& face, int em) {
  // Ascent and descent are rounded apart, as OutlineMetrics rounds them, so the height is the sum
  // of the two it reports.
  return ClampWidth(static_cast<long long>(Scale(face.Ascent, em, face.UnitsPerEm)) + Scale(face.Descent, em, face.UnitsPerEm));
}

const TRpFaceMetrics& FaceOf(const TFont& font) { return FaceMetricsOf(font.Name(), font.Style()); }

TRpBuiltInTextMetrics& BuiltIn() {
  static TRpBuiltInTextMetrics metrics;
  return metrics;
}
// Null stands for the built-in tables. The atomic covers the pointer alone: a set taken out must
// outlive any measure that already fetched it.
std::atomic<TRpTextMetrics*> installed{nullptr};

}  // namespace

int FontEmPixels(int points) { return MulDiv(points, ScreenPixelsPerInch, 72); }

const TRpFaceMetrics& FaceMetricsOf(StringView name, TFontStyles styles) {
  // Lengths known here: this runs for every measure.
  static constexpr StringView kTimes = u"Times New Roman";
  static constexpr StringView kCourier = u"Courier New";
  int family = 0;  // Arial
  if (SameText(name, kTimes)) family = 1;
  else if (SameText(name, kCourier)) family = 2;
  // RpFaceTable must keep its rows in fours by family, each in the order regular, bold, italic,
  // bold italic: Times New Roman in bold italic is row 1 * 4 + 3 = 7.
  const int style = ((styles & fsBold) ? 1 : 0) + ((styles & fsItalic) ? 2 : 0);
  return RpFaceTable[family * 4 + style];
}

std::string FaceFontFile(const TRpFaceMetrics& face) {
  // The first folder that holds the file wins, so liberation2 comes first when both do.
  for (const char* folder : {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"}) {
    const std::string path = std::string(folder) + face.FontFile;
    if (FileExists(FromSysPath(path))) return path;
  }
  return {};
}

int TRpTextMetrics::TextWidth(const TFont& font, std::string_view text) {
  long long width = 0;
  for (char c : text) width += CharWidth(font, static_cast<std::uint8_t>(c));
  return ClampWidth(width);
}

std::vector<int> TRpTextMetrics::Offsets(const TFont& font, std::string_view text) {
  std::vector<int> offsets(text.size() + 1);
  long long width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    width += CharWidth(font, static_cast<std::uint8_t>(text[i]));
    // Only the stored copy is clamped; the running sum keeps its full value.
    offsets[i + 1] = ClampWidth(width);
  }
  return offsets;
}

int TRpAdvances::Width(std::int64_t units) const { return ScaledUnits(units, Numerator, Denominator); }

TRpAdvances TRpTextMetrics::Advances(const TFont& font) {
  TRpAdvances advances;
  // Numerator and Denominator stay 1, so these units are pixels and Width only holds their sum
  // within int.
  for (int b = 0; b < 256; ++b) advances.Units[b] = CharWidth(font, static_cast<std::uint8_t>(b));
  return advances;
}

int TRpBuiltInTextMetrics::CharWidth(const TFont& font, std::uint8_t byte) {
  const TRpFaceMetrics& face = FaceOf(font);
  return UnitsToPixels(ByteUnits(face, byte), font.Size(), face.UnitsPerEm);
}

int TRpBuiltInTextMetrics::TextWidth(const TFont& font, std::string_view text) {
  if (text.empty()) return 0;
  const TRpFaceMetrics& face = FaceOf(font);
  long long units = 0;
  for (char c : text) units += ByteUnits(face, static_cast<std::uint8_t>(c));
  return UnitsToPixels(units, font.Size(), face.UnitsPerEm);
}

std::vector<int> TRpBuiltInTextMetrics::Offsets(const TFont& font, std::string_view text) {
  const TRpFaceMetrics& face = FaceOf(font);
  std::vector<int> offsets(text.size() + 1);
  long long units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    units += ByteUnits(face, static_cast<std::uint8_t>(text[i]));
    // Rounded from the exact sum so far, so errors do not pile up: three bytes of 1024 units in an
    // em of 2048 at 10 points give 0, 7, 13, 20, where adding CharWidth would end at 21.
    offsets[i + 1] = UnitsToPixels(units, font.Size(), face.UnitsPerEm);
  }
  return offsets;
}

TRpAdvances TRpBuiltInTextMetrics::Advances(const TFont& font) {
  const TRpFaceMetrics& face = FaceOf(font);
  TRpAdvances advances;
  for (int b = 0; b < 256; ++b) advances.Units[b] = ByteUnits(face, static_cast<std::uint8_t>(b));
  // The same fraction as in UnitsToPixels. The two must change together, or a line measured as it
  // grows would differ from TextWidth.
  advances.Numerator = static_cast<std::int64_t>(font.Size()) * 4;
  advances.Denominator = static_cast<std::int64_t>(3) * face.UnitsPerEm;
  return advances;
}

int TRpBuiltInTextMetrics::TextHeight(const TFont& font) { return LineHeight(FaceOf(font), FontEmPixels(font.Size())); }

TRpOutlineMetrics TRpBuiltInTextMetrics::OutlineMetrics(const TFont& font) {
  const TRpFaceMetrics& face = FaceOf(font);
  // Widths at the exact em, as texts measure; heights at the whole-pixel em of the line height.
  const int em = FontEmPixels(font.Size());
  auto scale = [&](int units) { return Scale(units, em, face.UnitsPerEm); };
  auto width = [&](int units) { return UnitsToPixels(units, font.Size(), face.UnitsPerEm); };
  TRpOutlineMetrics m;
  // The counter is an int because LastChar is 0xFF: an 8-bit one would wrap to 0 and never end the
  // loop.
  for (int c = m.FirstChar; c <= m.LastChar; ++c)
    m.Widths[c] = width(ByteUnits(face, static_cast<std::uint8_t>(c)));
  m.BBoxLeft = scale(face.BBoxLeft);
  m.BBoxTop = scale(face.BBoxTop);
  m.BBoxRight = scale(face.BBoxRight);
  m.BBoxBottom = scale(face.BBoxBottom);
  m.ItalicAngle = static_cast<int>(std::lround(face.ItalicAngle));
  m.CapHeight = scale(face.CapHeight);
  m.XHeight = scale(face.XHeight);
  m.Ascent = scale(face.Ascent);
  m.Descent = scale(face.Descent);
  m.Leading = ClampWidth(static_cast<long long>(m.Ascent) + m.Descent - em);
  m.MaxWidth = width(face.MaxWidth);
  m.AvgWidth = width(face.AvgWidth);
  m.DefaultWidth = width(face.DefaultWidth);
  return m;
}

int TRpFixedTextMetrics::CharWidth(const TFont&, std::uint8_t byte) { return byte < 0x20 ? 0 : charWidth_; }

int TRpFixedTextMetrics::TextHeight(const TFont&) { return ascent_ + descent_; }

TRpOutlineMetrics TRpFixedTextMetrics::OutlineMetrics(const TFont& font) {
  TRpOutlineMetrics m;
  for (int c = m.FirstChar; c <= m.LastChar; ++c) m.Widths[c] = charWidth_;
  m.BBoxRight = m.MaxWidth = m.AvgWidth = m.DefaultWidth = charWidth_;
  m.BBoxTop = m.Ascent = m.CapHeight = ascent_;
  m.BBoxBottom = -descent_;
  m.Descent = descent_;
  m.XHeight = ascent_ / 2;
  // The one value here that depends on the font: with 16 + 4 pixels it is 7 at 10 points (em 13)
  // and -4 at 18 points (em 24).
  m.Leading = ascent_ + descent_ - FontEmPixels(font.Size());
  return m;
}

TRpTextMetrics& CurrentTextMetrics() {
  // Loaded once, so the test and the use see the same pointer even if another thread installs a
  // set in between.
  TRpTextMetrics* m = installed.load();
  return m ? *m : BuiltIn();
}

TRpTextMetrics* SetTextMetrics(TRpTextMetrics* metrics) { return installed.exchange(metrics); }

int TRpTextMeasurer::TextWidth(const TFont& font, StringView text) {
  return CurrentTextMetrics().TextWidth(font, StringToWin1252(text));
}

int TRpTextMeasurer::TextHeight(const TFont& font) { return CurrentTextMetrics().TextHeight(font); }
