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
  const long long product = static_cast<long long>(units) * em;
  const long long half = unitsPerEm / 2;
  return static_cast<int>(product >= 0 ? (product + half) / unitsPerEm : -((-product + half) / unitsPerEm));
}

int ByteAdvance(const TRpFaceMetrics& face, std::uint8_t byte, int em) {
  if (byte < 0x20) return 0;
  return Scale(face.Advances[byte - 0x20], em, face.UnitsPerEm);
}

// The line height and the advances of every byte of one face at one em. Tables are kept per
// thread (no lock needed) and the oldest is replaced when a ninth face/em pair comes.
struct TFaceTable {
  const TRpFaceMetrics* face = nullptr;
  int em = 0;
  int height = 0;
  std::array<int, 256> advances{};
};

int LineHeight(const TRpFaceMetrics& face, int em);

const TFaceTable& FaceTableOf(const TRpFaceMetrics& face, int em) {
  thread_local std::array<TFaceTable, 8> tables;
  thread_local std::size_t next = 0;
  for (const TFaceTable& t : tables)
    if (t.face == &face && t.em == em) return t;
  TFaceTable& t = tables[next];
  next = (next + 1) % tables.size();
  t.face = &face;
  t.em = em;
  t.height = LineHeight(face, em);
  for (int b = 0; b < 256; ++b) t.advances[static_cast<std::size_t>(b)] = ByteAdvance(face, static_cast<std::uint8_t>(b), em);
  return t;
}

// A sum of advances or heights taken in 64 bits, held within int: a page file may ask for
// absurd font sizes.
int ClampWidth(long long width) {
  return static_cast<int>(std::clamp<long long>(width, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int LineHeight(const TRpFaceMetrics& face, int em) {
  return ClampWidth(static_cast<long long>(Scale(face.Ascent, em, face.UnitsPerEm)) + Scale(face.Descent, em, face.UnitsPerEm));
}

TRpBuiltInTextMetrics& BuiltIn() {
  static TRpBuiltInTextMetrics metrics;
  return metrics;
}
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
  const int style = ((styles & fsBold) ? 1 : 0) + ((styles & fsItalic) ? 2 : 0);
  return RpFaceTable[family * 4 + style];
}

std::string FaceFontFile(const TRpFaceMetrics& face) {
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

int TRpBuiltInTextMetrics::CharWidth(const TFont& font, std::uint8_t byte) {
  return ByteAdvance(FaceMetricsOf(font.Name(), font.Style()), byte, FontEmPixels(font.Size()));
}

int TRpBuiltInTextMetrics::TextWidth(const TFont& font, std::string_view text) {
  if (text.empty()) return 0;
  const auto& advances = FaceTableOf(FaceMetricsOf(font.Name(), font.Style()), FontEmPixels(font.Size())).advances;
  long long width = 0;
  for (char c : text) width += advances[static_cast<std::uint8_t>(c)];
  return ClampWidth(width);
}

int TRpBuiltInTextMetrics::TextHeight(const TFont& font) {
  return FaceTableOf(FaceMetricsOf(font.Name(), font.Style()), FontEmPixels(font.Size())).height;
}

TRpOutlineMetrics TRpBuiltInTextMetrics::OutlineMetrics(const TFont& font) {
  const TRpFaceMetrics& face = FaceMetricsOf(font.Name(), font.Style());
  const int em = FontEmPixels(font.Size());
  auto scale = [&](int units) { return Scale(units, em, face.UnitsPerEm); };
  TRpOutlineMetrics m;
  for (int c = m.FirstChar; c <= m.LastChar; ++c) m.Widths[c] = ByteAdvance(face, static_cast<std::uint8_t>(c), em);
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
  m.MaxWidth = scale(face.MaxWidth);
  m.AvgWidth = scale(face.AvgWidth);
  m.DefaultWidth = scale(face.DefaultWidth);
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
  m.Leading = ascent_ + descent_ - FontEmPixels(font.Size());
  return m;
}

TRpTextMetrics& CurrentTextMetrics() {
  TRpTextMetrics* m = installed.load();
  return m ? *m : BuiltIn();
}

TRpTextMetrics* SetTextMetrics(TRpTextMetrics* metrics) { return installed.exchange(metrics); }

int TRpTextMeasurer::TextWidth(const TFont& font, StringView text) {
  return CurrentTextMetrics().TextWidth(font, StringToWin1252(text));
}

int TRpTextMeasurer::TextHeight(const TFont& font) { return CurrentTextMetrics().TextHeight(font); }
