// The barcode controls: each symbology that an independent reader (zbarimg) knows is drawn and
// read back; the others are checked against known encodings; the element widths, ratio
// clamping, invalid texts, text rows, orientation, automatic size and the data-aware caption.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/RpTextTestSupport.h"
#include "RunCommand.h"
#include "ScratchDir.h"
#include "platform/Strings.h"
#include "platform/ui/Canvas.h"
#include "platform/db/TypedFields.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpMetaTypes.h"
#include "reports/engine/RpRasterCanvas.h"
#include "reports/engine/RpPersistents.h"
#include "reports/output/RpBarcode.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// A barcode control of that symbology and text, drawn with module 3.
std::unique_ptr<TRpBarcode> MakeBarcode(TRpBarcodeType type, StringView text, bool checkSum = false) {
  auto barcode = std::make_unique<TRpBarcode>(nullptr);
  barcode->SetBarcodeType(type);
  barcode->SetCheckSum(checkSum);
  barcode->SetModule(3);
  barcode->SetCaption(String(text));
  barcode->SetHeight(120);
  return barcode;
}

// What zbarimg reads from the control's drawing, placed on a white page with a quiet zone.
std::string ReadBack(TRpCustomBarcode& barcode, const ScratchDir& dir) {
  const std::unique_ptr<TRpBitmap> drawn = barcode.BarcodeBitmap(barcode.Width(), barcode.Height());
  if (!drawn) return "(nothing drawn)";
  constexpr int kQuiet = 60;
  TRpBitmap page;
  page.SetSize(drawn->Width() + 2 * kQuiet, drawn->Height() + 2 * kQuiet);
  page.Canvas()->Draw(kQuiet, kQuiet, drawn.get());
  const String file = dir.File(u"barcode.bmp");
  page.SaveToFile(file);
  int status = 0;
  // Some zbar builds print their D-Bus connection failure on standard output: not a symbol.
  return RunCommand("zbarimg --raw -q '" + U8(file) + "' 2>/dev/null | grep -v '^Connection '", status);
}

bool HaveZbar() {
  int status = 0;
  RunCommand("command -v zbarimg >/dev/null 2>&1", status);
  return status == 0;
}

String AllPairs() {
  String text;
  for (int i = 0; i < 100; ++i) text += IntToStr(100 + i).substr(1);
  return text;
}

}  // namespace

TEST(RpBarcode, EachSymbologyZbarKnowsReadsBackWhatItEncodes) {
  if (!HaveZbar()) GTEST_SKIP() << "zbarimg is missing; scripts/setup installs it (package zbar-tools)";
  struct Case {
    const char* name;
    TRpBarcodeType type;
    String text;
    bool checkSum;
    std::string expected;
  };
  String printable;
  for (Char c = 32; c < 127; ++c) printable += c;
  const std::vector<Case> cases = {
      {"EAN-8 with its check digit", bcEAN8, u"1234567", true, "12345670"},
      {"EAN-13 with its check digit", bcEAN13, u"590123412345", true, "5901234123457"},
      {"EAN-13 of 12 digits without CheckSum is padded with a leading 0", bcEAN13, u"036000291452", false,
       "0036000291452"},
      // zbar reports UPC-A in its EAN-13 form.
      {"UPC-A: CheckSum replaces the twelfth digit", bcUPC_A, u"036000291459", true, "0036000291452"},
      {"Code 39, every character", bcCode39, u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", false,
       "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
      {"Code 93, every character", bcCode93, u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", false,
       "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
      {"Code 93 full ASCII", bcCode93Extended, u"Code 93 ext: a+b=c!", false, "Code 93 ext: a+b=c!"},
      {"Code 128 A", bcCode128A, u"ABC-123 XYZ_[]", false, "ABC-123 XYZ_[]"},
      {"Code 128 B, every printable character", bcCode128B, printable, false, U8(printable)},
      {"Code 128 C, every pair", bcCode128C, AllPairs(), false, U8(AllPairs())},
      {"Code 128 C, odd count gets a leading 0", bcCode128C, u"12345", false, "012345"},
      {"GS1-128 C", bcEAN128C, u"0107891234567891", false, "0107891234567891"},
      {"Interleaved 2 of 5", bcCode2OF5Interleaved, u"1234567890", false, "1234567890"},
      {"Codabar", bcCodaBar, u"40156-$:/.+", false, "A40156-$:/.+B"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto barcode = MakeBarcode(c.type, c.text, c.checkSum);
    const std::string read = ReadBack(*barcode, dir);
    EXPECT_EQ(read, c.expected + "\n");
  }
}

TEST(RpBarcode, SymbologiesWithoutAReaderGiveTheirKnownElements) {
  struct Case {
    const char* name;
    TRpBarcodeType type;
    String text;
    bool checkSum;
    String elements;
  };
  const std::vector<Case> cases = {
      // Start, 1 = 10001 as bars each followed by a narrow space, stop.
      {"Industrial 2 of 5", bcCode2OF5Industry, u"1", false, u"606050" u"6050505060" u"60506"},
      // Start and stop with a w2 bar; 1 = 10001 as bar, space, bar, space, bar, then a narrow space.
      {"Matrix 2 of 5", bcCode2OF5Matrix, u"1", false, u"705050" u"605060" u"70505"},
      // 7 = 0111 and its MSI digit 5 = 0101 (7 x 2 = 14, 1 + 4 = 5); 1 wide bar, 0 narrow bar.
      {"MSI with its check digit", bcMSI, u"7", false, u"60" u"51606060" u"51605160" u"515"},
      // 1 = 00011: three short bars and two full ones, each after a w1 space.
      {"POSTNET", bcPostNet, u"1", false, u"5" u"1A1A1A1515" u"15"},
      // 12 mod 4 = 0: both digits odd parity (L): 1 = 2221, 2 = 2122 from a space.
      {"2-digit add-on", bcUPC_Supp2, u"12", false, u"506" u"1615" u"05" u"1516"},
      // 6 is 06: parity by 6 mod 4 = 2 (even, odd): 0 in G (1123), 6 in L (1114).
      {"2-digit add-on of one digit is padded", bcUPC_Supp2, u"6", false, u"506" u"0517" u"05" u"0508"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto barcode = MakeBarcode(c.type, c.text, c.checkSum);
    EXPECT_EQ(U8(barcode->Elements()), U8(c.elements));
    EXPECT_FALSE(barcode->Invalid());
  }
}

TEST(RpBarcode, FullAsciiAndParityChoicesFollowTheirBaseEncodings) {
  auto elements = [](TRpBarcodeType type, StringView text, bool checkSum) {
    return MakeBarcode(type, text, checkSum)->Elements();
  };
  // Full ASCII: "a" is "+A" of Code 39; Code 93 shifts it with its own "(+)" character.
  EXPECT_EQ(elements(bcCode39Extended, u"a", false), elements(bcCode39, u"+A", false));
  EXPECT_NE(elements(bcCode93Extended, u"a", false), elements(bcCode93, u"+A", false));
  EXPECT_EQ(elements(bcCode39Extended, u"AB-1", true), elements(bcCode39, u"AB-1", true));
  // Code 39's modulo-43 character: "A" (10) + "B" (11) + "-" (36) + "1" (1) = 58, 58 mod 43 = 15 ("F").
  EXPECT_EQ(elements(bcCode39, u"AB-1", true), elements(bcCode39, u"AB-1F", false));
  // UPC-E with CheckSum off takes the seventh digit of the text as the parity selector; on, the
  // digit over the first six (0, 1, 2, 3, 4, 5 gives 7).
  EXPECT_EQ(elements(bcUPC_E0, u"0123457", false), elements(bcUPC_E0, u"0123450", true));
  EXPECT_NE(elements(bcUPC_E0, u"0123456", false), elements(bcUPC_E0, u"0123457", false));
  EXPECT_NE(elements(bcUPC_E0, u"0123457", false), elements(bcUPC_E1, u"0123457", false));
  // The 5-digit add-on 52495: 3 x (5 + 4 + 5) + 9 x (2 + 9) = 141: parity GLGLL, 5 in G first.
  EXPECT_EQ(U8(elements(bcUPC_Supp5, u"52495", false).substr(0, 7)), "5060715");
  // GS1-128 with CheckSum appends the modulo-10 digit to its data.
  EXPECT_EQ(elements(bcEAN128C, u"0107891234567891", true), elements(bcEAN128C, u"01078912345678913", false));
  EXPECT_THROW(elements(bcEAN128B, u"AB", true), EConvertError);
}

TEST(RpBarcode, ElementWidthsAndRatioClamping) {
  const TRpBarcodeWidths narrow = BarcodeWidths(1, 2.5);  // 2.5 rounds to the even 2
  EXPECT_EQ(std::vector<int>(narrow.W, narrow.W + 4), (std::vector<int>{1, 2, 3, 4}));
  const TRpBarcodeWidths wide = BarcodeWidths(3, 2.5);
  EXPECT_EQ(std::vector<int>(wide.W, wide.W + 4), (std::vector<int>{3, 8, 12, 16}));
  EXPECT_EQ(BarcodeElementWidth(u'2', wide), 12);
  EXPECT_EQ(BarcodeElementWidth(u'8', wide), 16);
  EXPECT_EQ(BarcodeElementWidth(u'B', wide), 8);
  EXPECT_EQ(BarcodeElementWidth(u'x', wide), 3);

  struct Case {
    TRpBarcodeType type;
    double ratio, clamped;
  };
  const Case cases[] = {{bcCode39, 1.5, 2.0},  {bcCode39, 3.5, 3.0},        {bcCode128B, 1.5, 1.5},
                        {bcCode2OF5Matrix, 2.0, 2.25}, {bcCode2OF5Matrix, 3.2, 3.0}, {bcEAN13, 1.0, 2.0},
                        {bcMSI, 5.0, 5.0},     {bcPostNet, 1.2, 1.2},       {bcCodaBar, 2.6, 2.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(TRpBarcodeTypeInfo[c.type].Name));
    auto barcode = MakeBarcode(c.type, u"1234");
    barcode->SetRatio(c.ratio);
    (void)barcode->Elements();
    EXPECT_DOUBLE_EQ(barcode->Ratio(), c.clamped);
  }

  // Module takes 1 to 49 only.
  auto barcode = MakeBarcode(bcCode39, u"A");
  for (int ignored : {0, 50, -1}) barcode->SetModule(ignored);
  EXPECT_EQ(barcode->Module(), 3);
  barcode->SetModule(49);
  EXPECT_EQ(barcode->Module(), 49);
}

namespace {

// Counts of the bitmap's pixels in bar colour (black), red and anything but white.
struct Inks {
  int black = 0, red = 0, inked = 0;
};
Inks CountInks(const TRpBitmap& bitmap) {
  Inks inks;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor c = bitmap.Pixel(x, y);
      if (c == clBlack) ++inks.black;
      if (c == clRed) ++inks.red;
      if (c != clWhite) ++inks.inked;
    }
  return inks;
}

}  // namespace

TEST(RpBarcode, InvalidTextsAndOddInterleavedDigits) {
  // Seven digits draw three pairs: the seventh is dropped.
  auto seven = MakeBarcode(bcCode2OF5Interleaved, u"1234567");
  EXPECT_EQ(seven->Elements(), MakeBarcode(bcCode2OF5Interleaved, u"123456")->Elements());
  EXPECT_EQ(seven->Elements().size(), 4u + 3u * 10u + 3u);
  EXPECT_FALSE(seven->Invalid());

  // "12A4" draws 1204 and is invalid.
  auto bad = MakeBarcode(bcCode2OF5Interleaved, u" 12A4 ");
  EXPECT_EQ(bad->Elements(), MakeBarcode(bcCode2OF5Interleaved, u"1204")->Elements());
  EXPECT_TRUE(bad->Invalid());
  struct Case {
    TRpBarcodeInvalidCode option;
    bool bars, cross;
  };
  for (const Case& c : {Case{icEmptyRect, false, false}, Case{icCrossOut, true, true}, Case{icDrawAnyway, true, false}}) {
    SCOPED_TRACE(c.option);
    bad->SetInvalidCode(c.option);
    const Inks inks = CountInks(*bad->BarcodeBitmap(bad->Width(), bad->Height()));
    EXPECT_EQ(inks.black > 0, c.bars);
    EXPECT_EQ(inks.red > 0, c.cross);
  }
  // With icEmptyRect the texts still print (black glyph pixels only inside the text rows).
  bad->SetInvalidCode(icEmptyRect);
  bad->SetShowText(boBoth);
  bad->SetWidth(300);
  const std::unique_ptr<TRpBitmap> texts = bad->BarcodeBitmap(bad->Width(), bad->Height());
  EXPECT_GT(CountInks(*texts).inked, 0);
  for (int x = 0; x < texts->Width(); ++x) ASSERT_EQ(texts->Pixel(x, texts->Height() / 2), clWhite) << x;

  // Characters outside a symbology's set are skipped and make the text invalid.
  struct Skip {
    TRpBarcodeType type;
    String text, valid;
  };
  for (const Skip& s : {Skip{bcCode39, u"ab1", u"1"}, Skip{bcCode93, u"A*B", u"AB"}, Skip{bcCodaBar, u"1E2", u"12"},
                        Skip{bcCode39Extended, u"a\u00e9", u"a"}}) {
    SCOPED_TRACE(U8(s.text));
    auto skipped = MakeBarcode(s.type, s.text);
    EXPECT_EQ(skipped->Elements(), MakeBarcode(s.type, s.valid)->Elements());
    EXPECT_TRUE(skipped->Invalid());
  }
  // EAN texts too long for their symbology encode nothing.
  auto longEan = MakeBarcode(bcEAN8, u"123456789");
  EXPECT_EQ(longEan->Elements(), u"");
  EXPECT_TRUE(longEan->Invalid());
  // An empty caption draws no bars, whatever InvalidCode says.
  auto empty = MakeBarcode(bcCode128B, u"");
  empty->SetInvalidCode(icDrawAnyway);
  EXPECT_EQ(CountInks(*empty->BarcodeBitmap(200, 60)).black, 0);
}

TEST(RpBarcode, AutomaticSizeOrientationAndTextRows) {
  // Code 128 B "AB": start, two characters and the check character of 11 modules, the stop of 13.
  auto barcode = std::make_unique<TRpBarcode>(nullptr);
  barcode->SetBarcodeType(bcCode128B);
  barcode->SetCaption(u"AB");
  constexpr int kBars = 3 * 11 + 11 + 13;
  constexpr int kMargin = 4;  // 1 mm at 96 pixels per inch, rounded
  EXPECT_EQ(barcode->Height(), 34);
  EXPECT_EQ(barcode->Width(), kBars + 1 + 2 * kMargin);

  // Vertical: width and height swap, and the length grows the height.
  barcode->SetOrientation(boBottomToTop);
  EXPECT_EQ(barcode->Width(), 34);
  EXPECT_EQ(barcode->Height(), kBars + 1 + 2 * kMargin);
  barcode->SetOrientation(boTopToBottom);  // vertical to vertical: no swap
  EXPECT_EQ(barcode->Width(), 34);
  barcode->SetOrientation(boLeftToRight);
  EXPECT_EQ(barcode->Width(), kBars + 1 + 2 * kMargin);
  EXPECT_EQ(barcode->Height(), 34);

  // The bitmap of a vertical code is turned: bottom to top starts (the start code's first bar,
  // two modules) at the bottom row, top to bottom at the top row.
  for (TRpBarcodeOrientation orientation : {boBottomToTop, boTopToBottom}) {
    SCOPED_TRACE(orientation);
    barcode->SetOrientation(orientation);
    const std::unique_ptr<TRpBitmap> turned = barcode->BarcodeBitmap(40, kBars + 8);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->Width(), 40 - 2 * kMargin);
    EXPECT_EQ(turned->Height(), kBars + 8);
    // Left alignment puts the start at the area's left edge: the bottom row, or the top one.
    const int startRow = orientation == boBottomToTop ? turned->Height() - 1 : 0;
    EXPECT_EQ(turned->Pixel(10, startRow), clBlack);
    EXPECT_EQ(turned->Pixel(10, orientation == boBottomToTop ? startRow - 2 : startRow + 2), clWhite);
  }
  barcode->SetOrientation(boLeftToRight);
  // No room inside the margins: nothing drawn.
  EXPECT_EQ(barcode->BarcodeBitmap(2 * kMargin, 34), nullptr);
}

namespace {

class RpDBBarcodeTest : public RpTextControlsTest {};

}  // namespace

TEST_F(RpDBBarcodeTest, TextRowsMoveTheBars) {
  // Fixed metrics: a line is 20 pixels high.
  report->preparing = false;
  auto* barcode = New<TRpBarcode>(u"b");
  barcode->SetBarcodeType(bcCode128B);
  barcode->SetCaption(u"AB");
  barcode->SetAutoSize(false);
  barcode->SetBounds(0, 0, 300, 100);
  struct Case {
    TRpBarcodeTextOption option;
    int firstBarRow, lastBarRow;
  };
  for (const Case& c : {Case{boNone, 0, 99}, Case{boType, 20, 99}, Case{boCode, 0, 89}, Case{boBoth, 20, 89}}) {
    SCOPED_TRACE(c.option);
    barcode->SetShowText(c.option);
    const std::unique_ptr<TRpBitmap> drawn = barcode->BarcodeBitmap(300, 100);
    // Column 0 of the area is the start code's first bar; texts are centred, away from it.
    EXPECT_EQ(drawn->Pixel(0, c.firstBarRow), clBlack);
    EXPECT_EQ(drawn->Pixel(0, c.lastBarRow), clBlack);
    if (c.firstBarRow > 0) { EXPECT_EQ(drawn->Pixel(0, c.firstBarRow - 1), clWhite); }
    if (c.lastBarRow < 99) { EXPECT_EQ(drawn->Pixel(0, c.lastBarRow + 1), clWhite); }
  }
  // POSTNET's code row takes a whole line; its short bars cover the lower two fifths.
  barcode->SetBarcodeType(bcPostNet);
  barcode->SetCaption(u"1");
  barcode->SetShowText(boCode);
  const std::unique_ptr<TRpBitmap> postnet = barcode->BarcodeBitmap(300, 100);
  EXPECT_EQ(postnet->Pixel(0, 79), clBlack);   // the start bar, full height, ends above the line
  EXPECT_EQ(postnet->Pixel(0, 80), clWhite);
  const int shortBar = 1 + 2;                   // after the start bar and a w1 space
  EXPECT_EQ(postnet->Pixel(shortBar, 80 - 32), clBlack);
  EXPECT_EQ(postnet->Pixel(shortBar, 80 - 33), clWhite);
}

TEST_F(RpDBBarcodeTest, PrintsTheFieldAndNothingOnAClosedDataSet) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftString, {Variant(String(u"1234567890"))}, 20);
  auto* barcode = New<TRpDBBarcode>(u"dbb");
  barcode->SetDataSource(NewSource(owner.get(), table));
  barcode->SetDataField(u"V");
  barcode->SetAutoSize(false);
  barcode->SetBounds(0, 0, 200, 50);
  barcode->SetShowText(boCode);

  TRpGraphicSurface* page = report->Surface();
  page->Open();
  ASSERT_TRUE(barcode->CheckPrintable());
  EXPECT_EQ(barcode->Caption(), u"1234567890");
  barcode->Print();
  // Transparent without borders the engine adds no background: the drawing is the one picture,
  // inside the margins.
  ASSERT_EQ(page->ObjectCount(), 1);
  auto* image = dynamic_cast<TRpImageObject*>(page->Objects(0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->BoundsRect, (TRpMetaRect{4, 0, 196, 50}));
  EXPECT_GT(CountInks(*barcode->BarcodeBitmap(200, 50)).black, 0);

  table->Close();
  ASSERT_TRUE(barcode->CheckPrintable());
  EXPECT_EQ(barcode->Caption(), u"");
  EXPECT_EQ(CountInks(*barcode->BarcodeBitmap(200, 50)).inked, 0);

  // A field the data set lacks.
  table->Open();
  report->preparing = false;
  barcode->SetDataField(u"X");
  report->preparing = true;
  try {
    barcode->CheckPrintable();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), LocaleStrings.LS_NotFoundStr + u": dbb.DataField \"X\"");
  }

  // Outside preparation: the friendly name, the field's label, the formula, the name.
  report->preparing = false;
  barcode->SetDataField(u"V");
  EXPECT_EQ(barcode->Caption(), u"V");
  barcode->SetDataFormula(u"1 + 2");
  EXPECT_EQ(barcode->Caption(), u"(1 + 2)");
  barcode->SetFriendlyName(u"Codigo");
  barcode->SetDataFormula(u"1 + 2");  // the caption is rebuilt when a binding is written
  EXPECT_EQ(barcode->Caption(), u"Codigo");
  barcode->SetFriendlyName(u"");
  barcode->SetDataFormula(u"");
  EXPECT_EQ(barcode->Caption(), u"dbb");
}
