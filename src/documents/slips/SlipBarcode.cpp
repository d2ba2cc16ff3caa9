/*
 * Produces the slip's Interleaved 2 of 5 barcode in two steps: CodificarI2de5 turns digits into
 * narrow and wide flags, and DesenharI2de5 paints them between the start and stop codes. Both must
 * agree that flags alternate bar and space, beginning with a bar.
 */
#include "documents/slips/SlipBarcode.h"

#include "platform/Streams.h"
#include "platform/ui/BitmapCodec.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "reports/output/RpBarcodeEncoders.h"

namespace {

const char16_t* PatternOf(Char c) { return TwoOfFivePattern(c >= u'0' && c <= u'9' ? c - u'0' : 0); }

// One element starting at column x; returns the column after it.
int PaintElement(TCanvas* canvas, int x, bool wide, bool bar) {
  TPen* pen = canvas->Pen();
  pen->SetColor(bar ? clBlack : clWhite);
  pen->SetWidth(wide ? 3 : 1);
  // The three-pixel pen is centred on its line, so a wide element at x = 5 is drawn on column 6
  // and covers 5 to 7.
  const int column = wide ? x + 1 : x;
  canvas->MoveTo(column, 0);
  canvas->LineTo(column, I2de5Altura);
  return x + (wide ? 3 : 1);
}

}  // namespace

void TI2de5Bitmap::SaveToStream(TStream* stream) const {
  RawByteString file;
  if (!Empty() && PixelFormat() == pf24bit && EncodeTwoColourBitmapFile(Width(), Height(), ScanLine(0), file))
    stream->WriteBuffer(file);
  else
    TRpBitmap::SaveToStream(stream);
}

String CodificarI2de5(StringView codigo) {
  String digits;
  // The zero goes in front so that the number keeps its value: "123" is encoded as "0123".
  if (codigo.size() % 2 != 0) digits.push_back(u'0');
  digits.append(codigo);
  String flags;
  flags.reserve(digits.size() * 5);
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    const char16_t* bars = PatternOf(digits[i]);
    const char16_t* spaces = PatternOf(digits[i + 1]);
    for (int k = 0; k < 5; ++k) {
      // "12" has the patterns 10001 and 01001, which interleave to 1001000011.
      flags.push_back(bars[k]);
      flags.push_back(spaces[k]);
    }
  }
  return flags;
}

void DesenharI2de5(StringView flags, TCanvas* canvas) {
  TPen* pen = canvas->Pen();
  pen->SetStyle(psSolid);
  pen->SetMode(pmCopy);
  int x = 1;
  for (int i = 0; i < 4; ++i) x = PaintElement(canvas, x, false, i % 2 == 0);
  bool bar = true;
  // Each digit pair adds ten flags, an even count, so the data ends on a space and the stop code
  // can start with a bar.
  for (Char flag : flags) {
    x = PaintElement(canvas, x, flag != u'0', bar);
    bar = !bar;
  }
  x = PaintElement(canvas, x, true, true);
  x = PaintElement(canvas, x, false, false);
  PaintElement(canvas, x, false, true);
}
