/*
 * Translates canvas colours, pens, brushes, font attributes and geometry into plain page values
 * and back, and supplies the number text and clamped rounding used when pages are scaled. Canvas
 * ordinals are shifted up by 1 on the way in; on the way out a code is range-checked before the
 * cast, so a stray byte never becomes an invalid enumeration value. The functions share no state
 * and can be called in any order.
 */
#include "reports/engine/RpMetaTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

std::uint8_t ToMetaTextAlignment(TRpTextAlignment alignment) {
  switch (alignment) {
    case TRpTextAlignment::taRightJustify: return MetaAlignRight;
    case TRpTextAlignment::taCenter: return MetaAlignCenter;
    case TRpTextAlignment::taJustify: return MetaAlignJustify;
    default: return MetaAlignLeft;
  }
}

// The codes do not follow the enumeration's order, so ordinal + 1 would not do here: it would swap
// tlCenter (ordinal 1, code 3) with tlBottom (ordinal 2, code 2).
std::uint8_t ToMetaTextLayout(TRpTextLayout layout) {
  switch (layout) {
    case TRpTextLayout::tlCenter: return MetaLayoutCenter;
    case TRpTextLayout::tlBottom: return MetaLayoutBottom;
    default: return MetaLayoutTop;
  }
}

TRpMetaColor ColorToMeta(TColor color) {
  // A system colour holds an index, not channels, so it must be resolved before the bytes are
  // split out.
  const TColor rgb = ColorToRGB(color);
  return TRpMetaColor{static_cast<std::uint8_t>(GetRValue(rgb)), static_cast<std::uint8_t>(GetGValue(rgb)),
                      static_cast<std::uint8_t>(GetBValue(rgb))};
}

TColor MetaToColor(TRpMetaColor color) { return RGB(color.Red, color.Green, color.Blue); }

std::uint8_t ToMetaPenMode(TPenMode mode) { return static_cast<std::uint8_t>(mode + 1); }
TPenMode MetaToPenMode(std::uint8_t code) {
  return code >= 1 && code <= 16 ? static_cast<TPenMode>(code - 1) : pmCopy;
}

std::uint8_t ToMetaPenStyle(TPenStyle style) {
  // Styles past psInsideFrame have no code of their own, so the result stays within the 1..7 that
  // MetaToPenStyle accepts.
  return style >= psSolid && style <= psInsideFrame ? static_cast<std::uint8_t>(style + 1) : 1;
}
TPenStyle MetaToPenStyle(std::uint8_t code) {
  return code >= 1 && code <= 7 ? static_cast<TPenStyle>(code - 1) : psSolid;
}

std::uint8_t ToMetaBrushStyle(TBrushStyle style) { return static_cast<std::uint8_t>(style + 1); }
TBrushStyle MetaToBrushStyle(std::uint8_t code) {
  return code >= 1 && code <= 8 ? static_cast<TBrushStyle>(code - 1) : bsSolid;
}

std::uint8_t ToMetaPitch(TFontPitch pitch) { return static_cast<std::uint8_t>(pitch + 1); }
TFontPitch MetaToPitch(std::uint8_t code) {
  return code >= 1 && code <= 3 ? static_cast<TFontPitch>(code - 1) : fpDefault;
}

// The platform's style bits are the meta bits.
std::uint8_t FontStylesToMeta(TFontStyles styles) {
  // The mask drops bits outside the four known styles.
  return static_cast<std::uint8_t>(styles & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
}
TFontStyles MetaToFontStyles(std::uint8_t bits) { return bits & (fsBold | fsItalic | fsUnderline | fsStrikeOut); }

TRpMetaRect ToMetaRect(const TRect& r) { return TRpMetaRect{r.Left, r.Top, r.Right, r.Bottom}; }
TRpMetaPoint ToMetaPoint(const TPoint& p) { return TRpMetaPoint{p.X, p.Y}; }
TRpMetaPointArray PointsToMeta(const std::vector<TPoint>& points) {
  TRpMetaPointArray result;
  result.reserve(points.size());
  for (const TPoint& p : points) result.push_back(ToMetaPoint(p));
  return result;
}

void TRpMetaPen::Inflate(double factor) {
  if (Width == 0) return;
  // The floor of 1 keeps a shrunken pen from reaching 0, which means the thinnest line and would
  // stop later scaling: width 1 at 0.3 rounds to 0 and is raised to 1.
  Width = std::max(RoundToInt32(Width * factor), 1);
}

void PenToMeta(const TPen& pen, TRpMetaPen& meta) {
  meta.Color = ColorToMeta(pen.Color());
  meta.Mode = ToMetaPenMode(pen.Mode());
  meta.Style = ToMetaPenStyle(pen.Style());
  meta.Width = pen.Width();
}

void BrushToMeta(const TBrush& brush, TRpMetaBrush& meta) {
  meta.Color = ColorToMeta(brush.Color());
  meta.Style = ToMetaBrushStyle(brush.Style());
}

void ApplyMetaPen(const TRpMetaPen& meta, TPen& pen) {
  pen.SetColor(MetaToColor(meta.Color));
  pen.SetMode(MetaToPenMode(meta.Mode));
  pen.SetStyle(MetaToPenStyle(meta.Style));
  pen.SetWidth(meta.Width);
}

void ApplyMetaBrush(const TRpMetaBrush& meta, TBrush& brush) {
  // The colour first: setting a colour makes a clear brush solid.
  brush.SetColor(MetaToColor(meta.Color));
  brush.SetStyle(MetaToBrushStyle(meta.Style));
}

void ScalePenWidth(TPen& pen, double factor) {
  // Width 1 is left alone even when enlarging, unlike in Inflate: at factor 3 it stays 1 here but
  // becomes 3 there.
  if (pen.Width() < 2) return;
  pen.SetWidth(std::max(RoundToInt32(pen.Width() * factor), 1));
}

String FloatToMacroText(double value) {
  // Large enough for any finite double: up to 309 integer digits plus sign, point and four
  // decimals make 315 characters.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  return Utf8ToString(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

double MacroTextToFloat(StringView text, double def) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  std::string ascii;
  bool negative = false;
  // The sign is taken off here because from_chars accepts a leading minus but not a plus.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  for (; i < text.size(); ++i) {
    const Char c = text[i];
    // Only the characters of decimal notation: "inf", "nan" and hexadecimal are refused.
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-')) return def;
    ascii.push_back(static_cast<char>(c));
  }
  // A second sign is refused here, as from_chars would otherwise read "+-5" as -5.
  if (ascii.empty() || ascii[0] == '+' || ascii[0] == '-') return def;
  double value = 0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
  // Parsing must use up the whole text: "1.5.2" stops after "1.5" and gives def, as does an
  // out-of-range "1e999".
  if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) return def;
  return negative ? -value : value;
}

std::int32_t RoundToInt32(double value) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  // NaN compares false with both bounds and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // Rounding comes before the bounds test so that the cast only sees whole values in range; 2.5
  // gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);  // default mode: halves to even
  if (rounded <= lo) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

std::int32_t AddClamped(std::int64_t a, std::int64_t b) {
  // Summed in 64 bits, so two 32-bit operands cannot overflow before the clamp: 2147483647 + 1
  // stays 2147483647.
  const std::int64_t sum = a + b;
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(sum);
}
