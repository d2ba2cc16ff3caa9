// The slip's Interleaved 2 of 5: element flags, the painted columns, and a scan of the painted
// code by an independent reader (zbarimg).
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "RunCommand.h"
#include "ScratchDir.h"
#include "documents/slips/SlipBarcode.h"
#include "platform/Streams.h"
#include "platform/ui/BitmapCodec.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpGraphics.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

const std::vector<StringView> kCodes = {
    u"00193373700000001000500940144816060680935031",  // a published Banco do Brasil slip
    u"10494633900001234501234567123245647890123454",
    u"39991633900001234501234567890312340123456001",
};

// A bitmap as wide as the panel's minimum (406 x 60) with the code painted.
std::unique_ptr<TRpBitmap> Paint(StringView code) {
  auto bitmap = std::make_unique<TRpBitmap>();
  bitmap->SetSize(I2de5UltimaColuna44 + 1, I2de5Altura);
  DesenharI2de5(CodificarI2de5(code), bitmap->Canvas());
  return bitmap;
}


}  // namespace

TEST(SlipBarcode, EncodesPairsAsInterleavedBarAndSpaceFlags) {
  struct Case {
    StringView code, flags;
  };
  const std::vector<Case> cases = {
      // 1 = 10001 (bars), 2 = 01001 (spaces).
      {u"12", u"1001000011"},
      {u"00", u"0000111100"},
      {u"90", u"0010011100"},
      // 3 = 11000, 4 = 00101; 5 = 10100, 6 = 01100; 7 = 00011, 8 = 10010.
      {u"34", u"1010010001"},
      {u"56", u"1001110000"},
      {u"78", u"0100001110"},
      // An odd count gets a leading 0; a non-digit encodes as 0.
      {u"1", u"0100101001"},
      {u"A1", u"0100101001"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.code));
    EXPECT_EQ(U8(CodificarI2de5(c.code)), U8(c.flags));
  }
  EXPECT_EQ(CodificarI2de5(kCodes[0]).size(), 220u);
}

TEST(SlipBarcode, PaintsColumnsOneTo405WithNarrowAndWideElements) {
  const StringView code = kCodes[0];
  const String flags = CodificarI2de5(code);
  // Expected columns: start 1-4, the flags (wide = 3), stop: wide bar, narrow space, bar.
  std::string expected = "01010";  // column 0 unpainted (white)
  bool bar = true;
  for (Char f : flags) {
    expected.append(f == u'0' ? 1 : 3, bar ? '1' : '0');
    bar = !bar;
  }
  expected += "11101";
  ASSERT_EQ(expected.size(), 406u);
  expected.append(14, '0');  // the rest of the bitmap stays white

  auto bitmap = std::make_unique<TRpBitmap>();
  bitmap->SetSize(420, 70);
  DesenharI2de5(flags, bitmap->Canvas());
  for (int y = 0; y < I2de5Altura; ++y) {
    std::string row;
    for (int x = 0; x < 420; ++x) row.push_back(bitmap->Pixel(x, y) == clBlack ? '1' : '0');
    ASSERT_EQ(row, expected) << "row " << y;
  }
  // Rows from 61 down stay white (the wide pen's round end may touch row 60).
  for (int x = 0; x < 420; ++x) EXPECT_EQ(bitmap->Pixel(x, 61), clWhite) << x;

  // Spaces are painted white, not left: over a grey bitmap they show.
  bitmap->Canvas()->Brush()->SetColor(clGray);
  bitmap->Canvas()->FillRect(Rect(0, 0, 420, 70));
  DesenharI2de5(flags, bitmap->Canvas());
  EXPECT_EQ(bitmap->Pixel(2, 30), clWhite);
  EXPECT_EQ(bitmap->Pixel(0, 30), clGray);
  EXPECT_EQ(bitmap->Pixel(406, 30), clGray);
}

TEST(SlipBarcode, TheBarsBitmapIsSavedInTwoColoursWhileItHasNoMore) {
  struct Case {
    const char* name;
    TPixelFormat format;
    bool grey;  // a third colour painted in
    int bits;   // of the saved file
  } cases[] = {{"bars", pf24bit, false, 1}, {"bars and grey", pf24bit, true, 24}, {"32-bit bars", pf32bit, false, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TI2de5Bitmap bitmap;
    bitmap.SetPixelFormat(c.format);
    bitmap.SetSize(I2de5UltimaColuna44 + 1, I2de5Altura);
    DesenharI2de5(CodificarI2de5(kCodes[1]), bitmap.Canvas());
    if (c.grey) bitmap.SetPixel(0, 0, clGray);
    TStringStream out("");
    bitmap.SaveToStream(&out);
    const TDecodedImage saved = DecodeBitmapFile(out.DataString());
    EXPECT_EQ(saved.BitsPerPixel, c.bits);
    ASSERT_EQ(saved.Pixels.size(), static_cast<std::size_t>(bitmap.Width() * bitmap.Height()));
    int differing = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        differing += (saved.Pixels[static_cast<std::size_t>(y * bitmap.Width() + x)] & 0xFFFFFF) !=
                     (bitmap.ScanLine(y)[x] & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
  }
}

TEST(SlipBarcode, ScaledCodeReadsBackWithZbarimg) {
  int status;
  RunCommand("command -v zbarimg >/dev/null 2>&1", status);
  if (status != 0) GTEST_SKIP() << "zbarimg is missing; scripts/setup installs it (package zbar-tools)";
  ScratchDir dir;
  for (StringView code : kCodes) {
    SCOPED_TRACE(U8(code));
    const std::unique_ptr<TRpBitmap> painted = Paint(code);
    // Three times the size on a white page with a quiet zone around it.
    constexpr int kScale = 3, kMargin = 40;
    TRpBitmap page;
    page.SetSize(painted->Width() * kScale + 2 * kMargin, painted->Height() * kScale + 2 * kMargin);
    page.Canvas()->StretchDraw(
        Rect(kMargin, kMargin, kMargin + painted->Width() * kScale, kMargin + painted->Height() * kScale),
        painted.get());
    const String file = dir.File(u"slip.bmp");
    page.SaveToFile(file);
    const std::string out = RunCommand("zbarimg --raw -q '" + U8(file) + "' 2>/dev/null", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, U8(code) + "\n");
  }
}
