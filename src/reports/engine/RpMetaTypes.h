#pragma once
// Value types of the device-independent page and their meta codes.
//
// Enumerated attributes are held as one byte each, the canvas ordinal + 1 (pen mode 5 is copy,
// pen style 1 solid, brush style 1 solid, pitch 1 default); font styles as the bits 1 bold,
// 2 italic, 4 underline, 8 strike-out; the character set as the platform's byte. The bytes go
// into the page formats unchanged and become canvas values only at replay, where a code outside
// its range gives the canvas default. Geometry is in report pixels (96 per inch, y downwards).
#include <cstdint>
#include <vector>

#include "platform/Types.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Graphics.h"

struct TRpMetaColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend bool operator==(const TRpMetaColor&, const TRpMetaColor&) = default;
};

struct TRpMetaRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRpMetaRect&, const TRpMetaRect&) = default;
};

struct TRpMetaPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TRpMetaPoint&, const TRpMetaPoint&) = default;
};
using TRpMetaPointArray = std::vector<TRpMetaPoint>;

// Text flags of text objects (other bits are carried, not interpreted).
inline constexpr std::uint16_t MetaTextFlagAutoSize = 1;   // drawn without clipping to its rectangle
inline constexpr std::uint16_t MetaTextFlagKeepWhole = 4;  // a page cut must not pass through it

// Meta text alignment codes and text layout codes.
inline constexpr std::uint8_t MetaAlignLeft = 1, MetaAlignRight = 2, MetaAlignCenter = 3, MetaAlignJustify = 4;
inline constexpr std::uint8_t MetaLayoutTop = 1, MetaLayoutBottom = 2, MetaLayoutCenter = 3;

// Text alignment and layout of report controls.
enum class TRpTextAlignment { taLeftJustify, taRightJustify, taCenter, taJustify };
enum class TRpTextLayout { tlTop, tlCenter, tlBottom, tlJustify };
std::uint8_t ToMetaTextAlignment(TRpTextAlignment alignment);
// tlTop and tlJustify give top (1), tlCenter 3, tlBottom 2.
std::uint8_t ToMetaTextLayout(TRpTextLayout layout);

// ---- colours: system colours are resolved to RGB on the way in
TRpMetaColor ColorToMeta(TColor color);
TColor MetaToColor(TRpMetaColor color);

// ---- enumerations (canvas value <-> meta code)
std::uint8_t ToMetaPenMode(TPenMode mode);
TPenMode MetaToPenMode(std::uint8_t code);  // copy for a code outside 1..16
// User style and alternate give solid (1).
std::uint8_t ToMetaPenStyle(TPenStyle style);
TPenStyle MetaToPenStyle(std::uint8_t code);  // solid for a code outside 1..7
std::uint8_t ToMetaBrushStyle(TBrushStyle style);
TBrushStyle MetaToBrushStyle(std::uint8_t code);  // solid for a code outside 1..8
std::uint8_t ToMetaPitch(TFontPitch pitch);
TFontPitch MetaToPitch(std::uint8_t code);  // default for a code outside 1..3
std::uint8_t FontStylesToMeta(TFontStyles styles);
TFontStyles MetaToFontStyles(std::uint8_t bits);
inline std::uint8_t ToMetaCharset(std::uint8_t charset) { return charset; }
inline std::uint8_t MetaToCharset(std::uint8_t charset) { return charset; }

// ---- rectangles and points
TRpMetaRect ToMetaRect(const TRect& r);
TRpMetaPoint ToMetaPoint(const TPoint& p);
TRpMetaPointArray PointsToMeta(const std::vector<TPoint>& points);

// ---- pens and brushes of page objects
struct TRpMetaPen {
  TRpMetaColor Color;
  std::uint8_t Mode = 5;   // copy
  std::uint8_t Style = 1;  // solid
  std::int32_t Width = 0;  // pixels; 0 is the thinnest line
  // Width 0 stays 0; any other becomes round(Width x factor), at least 1.
  void Inflate(double factor);
  friend bool operator==(const TRpMetaPen&, const TRpMetaPen&) = default;
};

struct TRpMetaBrush {
  TRpMetaColor Color;
  std::uint8_t Style = 1;  // solid
  friend bool operator==(const TRpMetaBrush&, const TRpMetaBrush&) = default;
};

void PenToMeta(const TPen& pen, TRpMetaPen& meta);
void BrushToMeta(const TBrush& brush, TRpMetaBrush& meta);
// Colour, mode, style and the width unscaled.
void ApplyMetaPen(const TRpMetaPen& meta, TPen& pen);
void ApplyMetaBrush(const TRpMetaBrush& meta, TBrush& brush);
// A width below 2 stays; otherwise round(width x factor), at least 1.
void ScalePenWidth(TPen& pen, double factor);

// ---- numbers in macro lines, independent of the locale settings
// Fixed notation with four decimals and "." (297 gives "297.0000", -1.5 gives "-1.5000").
String FloatToMacroText(double value);
// Decimal notation with "." and an optional sign and exponent after leading blanks; any other
// text (trailing characters included) gives def.
double MacroTextToFloat(StringView text, double def);

// ---- rounding of scaled coordinates
// round(value) (halves to even) held within the 32-bit range, so scaling outside data can
// never overflow.
std::int32_t RoundToInt32(double value);
// a + b held within the 32-bit range.
std::int32_t AddClamped(std::int64_t a, std::int64_t b);
