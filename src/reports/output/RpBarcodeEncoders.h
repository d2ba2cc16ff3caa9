#pragma once
// The symbology encoders of the barcode controls: a text becomes a string of element codes,
// one character per bar or space, drawn from left to right:
//   "0" to "3"  space of width w0 to w3
//   "5" to "8"  bar of full height, width w0 to w3
//   "A" to "D"  bar over the lower two fifths of the height, width w0 to w3
// w0 is the module (the narrow element), w1 the wide element (module x ratio), w2 = w1 x 3 / 2
// and w3 = 2 x w1, so that with the ratio 2.0 the symbologies of one- to four-module elements
// (EAN, UPC, Code 128, Code 93) get 1, 2, 3 and 4 modules.
//
// Pure functions; safe on any thread.
#include "platform/Types.h"

enum TRpBarcodeType {
  bcCode2OF5Interleaved, bcCode2OF5Industry, bcCode2OF5Matrix, bcCode39, bcCode39Extended, bcCode128A, bcCode128B,
  bcCode128C, bcCode93, bcCode93Extended, bcMSI, bcPostNet, bcCodaBar, bcEAN8, bcEAN13, bcUPC_A, bcUPC_E0, bcUPC_E1,
  bcUPC_Supp2, bcUPC_Supp5, bcEAN128A, bcEAN128B, bcEAN128C
};
inline constexpr int RpBarcodeTypeCount = 23;

struct TRpBarcodeTypeInfoRec {
  const Char* Name;
  bool DigitsOnly;
};
// Indexed by TRpBarcodeType.
extern const TRpBarcodeTypeInfoRec TRpBarcodeTypeInfo[RpBarcodeTypeCount];

enum TRpBarcodeCheckSumMethod { cmNone, cmModule10 };

// The ratio brought into the range of the symbology: Matrix 2 of 5 into 2.25 .. 3.0; the other
// two-width symbologies (2 of 5, Code 39, Codabar, EAN, UPC and the add-ons) into 2.0 .. 3.0;
// Code 128, Code 93, MSI, POSTNET and GS1-128 unchanged.
double ClampBarcodeRatio(TRpBarcodeType type, double ratio);

struct TRpBarcodeWidths {
  int W[4];
};
// w0 = module, w1 = module x ratio rounded (halves to even), w2 = w1 x 3 / 2, w3 = 2 x w1.
TRpBarcodeWidths BarcodeWidths(int module, double ratio);
// The width of one element code; any code outside the table is a full bar of w0.
int BarcodeElementWidth(Char code, const TRpBarcodeWidths& widths);
// Spaces are "0" to "3"; everything else is a bar.
inline bool IsBarcodeSpace(Char code) { return code >= u'0' && code <= u'3'; }
inline bool IsBarcodeShortBar(Char code) { return code >= u'A' && code <= u'D'; }
// The sum of the element widths.
int BarcodeLength(StringView elements, const TRpBarcodeWidths& widths);

// The EAN/UPC check digit of digits: weights 3, 1, 3 ... from the rightmost; 10 minus the
// remainder by 10, 0 when the remainder is 0. A non-digit raises EConvertError (the integer
// conversion error).
Char BarcodeModulo10Digit(StringView digits);

// The narrow ("0") / wide ("1") flags of a digit in the two-of-five symbologies (Interleaved,
// Industrial and Matrix 2 of 5): five flags, two of them wide. digit in 0 .. 9.
const char16_t* TwoOfFivePattern(int digit);

// The text as the symbology draws it: for a DigitsOnly symbology trimmed of blanks with every
// non-digit replaced by "0" (which sets invalid); otherwise unchanged. invalid is only ever set.
String PrepareBarcodeText(TRpBarcodeType type, StringView text, bool& invalid);

// The element codes of the prepared text. checkSum: the optional check character of the
// symbologies that take one (Code 39's modulo 43, the modulo-10 digit of EAN, UPC and GS1-128);
// the method cmNone adds none. A text the symbology cannot carry sets invalid (only ever set);
// EAN-8, EAN-13 and UPC-A texts of the wrong length then encode nothing. The modulo-10 digit of
// a text with a non-digit raises EConvertError.
String EncodeBarcode(TRpBarcodeType type, StringView text, bool checkSum, TRpBarcodeCheckSumMethod method,
                     bool& invalid);
