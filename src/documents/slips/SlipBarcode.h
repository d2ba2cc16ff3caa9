#pragma once
// The slip's barcode as Interleaved 2 of 5, painted pixel by pixel into a bitmap that the
// slip form stretches onto its panel.
#include "platform/Types.h"
#include "reports/engine/RpRasterCanvas.h"

class TCanvas;

// The bitmap the bars are painted into. A 24-bit one of no more than two colours is saved as a
// two-colour file, which decodes to the very pixels of the 24-bit file in a twentieth of the
// bytes each page keeps; any other is saved as a TRpBitmap is.
class TI2de5Bitmap : public TRpBitmap {
 public:
  DARUZ_CLASS_NAME(TI2de5Bitmap)
  void SaveToStream(TStream* stream) const override;
};

// Columns the bars of a 44-digit code end at (inclusive): start code from column 1, 22 pairs
// of 18 columns, stop code; the bitmap must be at least one column wider.
inline constexpr int I2de5UltimaColuna44 = 405;
// Rows every element covers, from row 0.
inline constexpr int I2de5Altura = 60;

// Element flags of the digits ("0" narrow, "1" wide), without start or stop code: the digits
// taken two at a time from the left, each pair as the first digit's five flags (bars)
// interleaved with the second digit's five (spaces). A non-digit encodes as "0"; an odd count
// of digits gets a "0" in front, as Interleaved 2 of 5 takes pairs only.
String CodificarI2de5(StringView codigo);

// Paints the start code (narrow bar, space, bar, space at columns 1 to 4; column 0 untouched),
// the flags alternating bar (black) and space (white) from a bar, a "0" one column wide and any
// other flag three, then the stop code (wide bar, narrow space, narrow bar). Every element is a
// vertical line over rows 0 to 59 drawn with a solid pen in copy mode (three pixels wide on
// the middle column of a wide element). The canvas's pen is left as the last element set it.
void DesenharI2de5(StringView flags, TCanvas* canvas);
