// Bitmap and icon file codecs: every bit depth, the 32-bit round trip, and the header checks
// that keep corrupt files from reading past their bytes or allocating without bound.
#include <gtest/gtest.h>

#include <climits>

#include "platform/Streams.h"
#include "platform/ui/BitmapCodec.h"
#include "platform/ui/Graphics.h"

namespace {

// Shifting writes the lowest byte first whatever the byte order of the machine, so 40 becomes 28
// 00 00 00 in hex.
void PutLe32(RawByteString& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutLe16(RawByteString& b, std::uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}

// An info header (40 bytes) for width x height, then palette and rows as given.
RawByteString Dib(int width, int height, int bits, std::uint32_t compression, const RawByteString& palette,
                  std::uint32_t colorsUsed, const RawByteString& rows) {
  // Nothing is checked against anything else here, so tests can build headers that contradict
  // their palette or rows.
  RawByteString b;
  PutLe32(b, 40);
  PutLe32(b, static_cast<std::uint32_t>(width));
  // A negative height, which marks top-down rows, is stored in two's complement: -2 becomes
  // 0xFFFFFFFE.
  PutLe32(b, static_cast<std::uint32_t>(height));
  PutLe16(b, 1);
  PutLe16(b, static_cast<std::uint16_t>(bits));
  PutLe32(b, compression);
  PutLe32(b, static_cast<std::uint32_t>(rows.size()));
  // These two values must equal what the encoders write, because the 24-bit test compares entire
  // files.
  PutLe32(b, 3780);
  PutLe32(b, 3780);
  // Zero means the full palette for the bit depth, for example 16 entries at 4 bits.
  PutLe32(b, colorsUsed);
  PutLe32(b, 0);
  return b + palette + rows;
}

// The caller passes the rows offset instead of having it computed, so it can be wrong on purpose.
// A correct one is 14 + 40 bytes plus 4 per palette entry: 54 without a palette, 62 with two
// colours.
RawByteString BmpFile(const RawByteString& dib, std::uint32_t rowsOffset) {
  RawByteString b = "BM";
  PutLe32(b, static_cast<std::uint32_t>(14 + dib.size()));
  PutLe32(b, 0);
  PutLe32(b, rowsOffset);
  return b + dib;
}

// Palette entries B, G, R, 0.
RawByteString Palette(std::initializer_list<std::uint32_t> rgb) {
  RawByteString b;
  // Written low byte first, 0xRRGGBB comes out as B, G, R, and the mask makes the fourth byte
  // zero.
  for (std::uint32_t c : rgb) PutLe32(b, c & 0xFFFFFF);
  return b;
}

TEST(BitmapCodecTest, ThirtyTwoBitFilesRoundTripByteForByte) {
  const std::vector<std::uint32_t> pixels = {0x11223344, 0x00FF0000, 0x8000FF00,
                                             0xFF0000FF, 0x00000000, 0x7FFFFFFF};
  const RawByteString file = EncodeBitmap32File(3, 2, pixels);
  // The headers take 14 + 40 bytes and the pixels 3 x 2 x 4. Rows of 32-bit pixels are multiples
  // of four bytes already, so there is no padding.
  ASSERT_EQ(file.size(), 54u + 24u);
  TBitmap bitmap;
  TStringStream in(file);
  bitmap.LoadFromStream(&in);
  EXPECT_EQ(bitmap.BitsPerPixel(), 32);
  EXPECT_EQ(bitmap.ScanLine(0)[0], 0x11223344u) << "rows come back top first, the fourth byte kept";
  EXPECT_EQ(bitmap.Pixel(1, 0), clRed) << "0x00FF0000 is red 255 (memory order B, G, R)";
  TStringStream out("");
  bitmap.SaveToStream(&out);
  EXPECT_EQ(out.DataString(), file);
}

TEST(BitmapCodecTest, TwentyFourBitFilesHoldBlueGreenRedRowsBottomUpPaddedToFourBytes) {
  // Widths 1 to 5 give every padding (3, 2, 1, 0, 3 bytes).
  for (int width = 1; width <= 5; ++width) {
    SCOPED_TRACE(width);
    const int height = 3;
    TBitmap bitmap;  // pf24bit: saved as a 24-bit file
    bitmap.SetSize(width, height);
    std::vector<TColor> colors;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const TColor c = RGB(10 * x + 1, 20 * y + 2, 7 * x + 11 * y + 3);
        // TColor keeps red in its low byte, the scan line keeps it in bits 16 to 23, so the
        // channels are moved one by one: RGB(1, 2, 3) becomes 0xA5010203. The 0xA5 is a marker
        // that must not reach the file.
        bitmap.ScanLine(y)[x] = 0xA5000000u | static_cast<std::uint32_t>(GetRValue(c)) << 16 |
                                static_cast<std::uint32_t>(GetGValue(c)) << 8 | static_cast<std::uint32_t>(GetBValue(c));
        colors.push_back(c);
      }
    RawByteString rows;
    for (int y = height - 1; y >= 0; --y) {
      for (int x = 0; x < width; ++x) {
        const TColor c = colors[static_cast<std::size_t>(y * width + x)];
        rows += static_cast<char>(GetBValue(c));
        rows += static_cast<char>(GetGValue(c));
        rows += static_cast<char>(GetRValue(c));
      }
      // The outer remainder turns a padding of 4 into 0. Width 1 has 3 colour bytes and gets 1
      // more, width 3 has 9 and gets 3, and width 4 has 12 and gets none.
      rows.append(static_cast<std::size_t>((4 - width * 3 % 4) % 4), '\0');
    }
    const RawByteString expected = BmpFile(Dib(width, height, 24, 0, "", 0, rows), 54);
    TStringStream out("");
    bitmap.SaveToStream(&out);
    EXPECT_EQ(out.DataString(), expected) << "the alpha byte is left out";
    // The encoder that takes colours and the bitmap's own save must give the same bytes.
    EXPECT_EQ(EncodeBitmapFile(width, height, colors), expected);
    const TDecodedImage back = DecodeBitmapFile(expected);
    ASSERT_EQ(back.Pixels.size(), colors.size());
    // The index runs on from row 0 through the whole image, which relies on the rows lying one
    // after another in memory, top row first. The mask drops the 0xA5 marker, as decoded 24-bit
    // pixels have a zero fourth byte.
    for (std::size_t i = 0; i < colors.size(); ++i) EXPECT_EQ(back.Pixels[i], bitmap.ScanLine(0)[i] & 0xFFFFFF) << i;
  }
  // Colours name system colours too, and missing pixels are white.
  const RawByteString file = EncodeBitmapFile(2, 1, {clBtnFace});
  // The second pixel was not supplied and comes out as FF FF FF; two padding bytes complete the
  // row of 6. The explicit length keeps the zero bytes, which would otherwise end the literal.
  EXPECT_EQ(file.substr(54), RawByteString("\xF0\xF0\xF0\xFF\xFF\xFF\0\0", 8));
}

TEST(BitmapCodecTest, TwoColourFilesDecodeToThePixelsOfTheTwentyFourBitFile) {
  // Widths around the byte and the four-byte row boundaries; the second colour on a pattern
  // that differs from row to row, the alpha byte varying.
  for (int width : {1, 7, 8, 9, 31, 32, 33, 70}) {
    SCOPED_TRACE(width);
    const int height = 4;
    // The top byte changes from pixel to pixel while the lower 24 bits take just two values, so
    // the encoder has to ignore the top byte when it counts colours.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels.push_back(static_cast<std::uint32_t>(x * 13 + y) << 24 | ((x * 7 + y * 3) % 5 < 2 ? 0xABCDEFu : 0x123456u));
    RawByteString file;
    ASSERT_TRUE(EncodeTwoColourBitmapFile(width, height, pixels.data(), file));
    // The 8 bytes are two palette entries. Rows are rounded up to 32 bits: width 32 needs 4 bytes
    // per row and a 78-byte file, width 33 needs 8 per row and 94 bytes.
    EXPECT_EQ(file.size(), 14u + 40u + 8u + static_cast<std::size_t>((width + 31) / 32 * 4 * height));
    const TDecodedImage two = DecodeBitmapFile(file);
    const TDecodedImage full = DecodeBitmapFile(EncodeBitmap24File(width, height, pixels.data()));
    EXPECT_EQ(two.BitsPerPixel, 1);
    EXPECT_EQ(two.Width, width);
    EXPECT_EQ(two.Height, height);
    // The 24-bit file of the same pixels serves as the reference, so the test does not depend on
    // which colour gets palette index 0.
    EXPECT_EQ(two.Pixels, full.Pixels);
  }
  const std::vector<std::uint32_t> one(6, 0xFF00FF00u);
  RawByteString file = "kept";
  ASSERT_TRUE(EncodeTwoColourBitmapFile(3, 2, one.data(), file)) << "a single colour is two colours or fewer";
  EXPECT_EQ(DecodeBitmapFile(file).Pixels, std::vector<std::uint32_t>(6, 0x00FF00u));
  file = "kept";
  // 0xFFFFFE differs from white by a single bit and still counts as a third colour. A refused
  // image, like one of zero width, must leave the output string as it was.
  const std::vector<std::uint32_t> three = {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFE};
  EXPECT_FALSE(EncodeTwoColourBitmapFile(2, 2, three.data(), file));
  EXPECT_FALSE(EncodeTwoColourBitmapFile(0, 2, three.data(), file));
  EXPECT_EQ(file, "kept");
}

TEST(BitmapCodecTest, EveryBitDepthDecodesToThePixelsItHolds) {
  struct Case {
    const char* name;
    RawByteString file;
    std::vector<std::uint32_t> expected;  // 2 x 2, top row first
  };
  // Rows are stored bottom-up unless the height is negative, each padded to 4 bytes.
  const RawByteString pal2 = Palette({0x000000, 0xFFFFFF});
  // All 16 entries are present because the header gives 0 as the number of colours, so the rows
  // begin at 54 + 64.
  const RawByteString pal16 = Palette({0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const RawByteString pal3 = Palette({0x000000, 0xABCDEF, 0x102030});
  // The first row in each file is the bottom one unless the height is negative. At 1 bit, 0x40
  // holds indexes 0, 1 for the bottom row and 0x80 holds 1, 0 for the top. At 4 bits the high half
  // is the left pixel: 0x34 gives entries 3 and 4. At 16 bits, 0x7C00 is full red, and its five
  // bits of 31 must widen to 255.
  std::vector<Case> cases = {
      {"1 bit", BmpFile(Dib(2, 2, 1, 0, pal2, 0, RawByteString("\x40\0\0\0\x80\0\0\0", 8)), 62),
       {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF}},
      {"4 bit", BmpFile(Dib(2, 2, 4, 0, pal16, 0, RawByteString("\x34\0\0\0\x12\0\0\0", 8)), 54 + 64),
       {0x0000FF, 0x00FF00, 0xFF0000, 0x123456}},
      {"8 bit, short palette", BmpFile(Dib(2, 2, 8, 0, pal3, 3, RawByteString("\x02\x00\0\0\x01\x07\0\0", 8)), 54 + 12),
       {0xABCDEF, 0x000000, 0x102030, 0x000000}},  // index 7 lies past the palette: black
      {"16 bit 5-5-5", BmpFile(Dib(2, 2, 16, 0, "", 0, RawByteString("\x00\x7C\xE0\x03\x1F\x00\xFF\x7F", 8)), 54),
       {0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00}},
      {"24 bit", BmpFile(Dib(2, 2, 24, 0, "", 0, RawByteString("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16)), 54),
       {0x090807, 0x0C0B0A, 0x030201, 0x060504}},
      {"24 bit top-down", BmpFile(Dib(2, -2, 24, 0, "", 0, RawByteString("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16)), 54),
       {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
  };
  // 32 bits with bit fields: the masks follow the 40-byte header; here R and B trade places.
  RawByteString masks;
  // The masks are read in the order red, green, blue, so red is now the lowest byte and the bytes
  // 07 08 09 decode to 0x070809. Their 12 bytes move the rows to offset 66.
  PutLe32(masks, 0x000000FF);
  PutLe32(masks, 0x0000FF00);
  PutLe32(masks, 0x00FF0000);
  cases.push_back({"32 bit fields", BmpFile(Dib(2, 2, 32, 3, masks, 0, RawByteString("\x01\x02\x03\0\x04\x05\x06\0\x07\x08\x09\0\x0A\x0B\x0C\0", 16)), 66),
                   {0x070809, 0x0A0B0C, 0x010203, 0x040506}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDecodedImage image = DecodeBitmapFile(c.file);
    ASSERT_EQ(image.Width, 2);
    ASSERT_EQ(image.Height, 2);
    EXPECT_EQ(image.Pixels, c.expected);
  }
}

TEST(BitmapCodecTest, ARowStoredAgainDecodesAsItsFirstCopy) {
  struct Case {
    const char* name;
    RawByteString file;                   // 2 x 3, rows in file order A, A, B
    std::vector<std::uint32_t> expected;  // top row first
  };
  // Both rows are 6 colour bytes and 2 of padding, with the length given because of the zeros.
  const RawByteString a24("\x01\x02\x03\x04\x05\x06\0\0", 8), b24("\x07\x08\x09\x0A\x0B\x0C\0\0", 8);
  const std::vector<std::uint32_t> a = {0x030201, 0x060504}, b = {0x090807, 0x0C0B0A};
  auto rows = [](std::initializer_list<std::vector<std::uint32_t>> list) {
    std::vector<std::uint32_t> all;
    for (const auto& row : list) all.insert(all.end(), row.begin(), row.end());
    return all;
  };
  const RawByteString pal = Palette({0x000000, 0xFFFFFF, 0x123456});
  // The equal rows are neighbours in the file, so a decoder that reuses the previous row's result
  // is put to the test. Bottom-up, the file order A, A, B must come out as B, A, A; top-down it
  // stays A, A, B.
  const Case cases[] = {
      {"24 bit", BmpFile(Dib(2, 3, 24, 0, "", 0, a24 + a24 + b24), 54), rows({b, a, a})},
      {"24 bit top-down", BmpFile(Dib(2, -3, 24, 0, "", 0, a24 + a24 + b24), 54), rows({a, a, b})},
      {"1 bit", BmpFile(Dib(2, 3, 1, 0, Palette({0x000000, 0xFFFFFF}), 0, RawByteString("\x40\0\0\0\x40\0\0\0\x80\0\0\0", 12)), 62),
       rows({{0xFFFFFF, 0}, {0, 0xFFFFFF}, {0, 0xFFFFFF}})},
      {"8 bit top-down", BmpFile(Dib(2, -3, 8, 0, pal, 3, RawByteString("\x02\x01\0\0\x02\x01\0\0\x00\x02\0\0", 12)), 54 + 12),
       rows({{0x123456, 0xFFFFFF}, {0x123456, 0xFFFFFF}, {0, 0x123456}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDecodedImage image = DecodeBitmapFile(c.file);
    ASSERT_EQ(image.Height, 3);
    EXPECT_EQ(image.Pixels, c.expected);
  }
}

TEST(BitmapCodecTest, CorruptHeadersRaiseTheGraphicError) {
  const RawByteString good = BmpFile(Dib(2, 2, 24, 0, "", 0, RawByteString(16, '\x55')), 54);
  // The unpatched file has to decode, otherwise the failures below would prove nothing about the
  // field each case changes.
  ASSERT_NO_THROW(DecodeBitmapFile(good));
  // Offsets count from the start of the file: 10 is the rows offset, 14 the header size, 18 the
  // width, 22 the height and 30 the compression. Four bytes are overwritten, so it suits 32-bit
  // fields only.
  auto patched = [&](std::size_t at, std::uint32_t value) {
    RawByteString b = good;
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return b;
  };
  // Each entry breaks one rule. The most negative height is a case of its own because its positive
  // counterpart does not fit in a 32-bit int.
  const struct {
    const char* name;
    RawByteString file;
  } cases[] = {
      {"cut inside the header", good.substr(0, 40)},
      {"cut inside the rows", good.substr(0, good.size() - 1)},
      {"huge width and height", patched(18, 0x7FFFFFFF)},
      {"width x height x 4 past the cap", [&] {
         // The byte count is 0x10000 x 0x10002 x 4 = 0x400080000. Cut to 32 bits that would be
         // 0x80000, a harmless-looking size, so the limit must be checked in wider arithmetic.
         RawByteString b = patched(18, 0x10000);
         b[24] = 1;  // height 0x10002
         return b;
       }()},
      {"zero width", patched(18, 0)},
      {"most negative height", patched(22, 0x80000000u)},
      {"rows offset past the end", patched(10, 1000)},
      {"rows offset inside the header", patched(10, 20)},
      {"unknown header size", patched(14, 64)},
      {"run-length compression", patched(30, 1)},
      {"palette larger than the bit depth allows",
       BmpFile(Dib(2, 2, 1, 0, Palette({0, 0, 0}), 3, RawByteString(8, '\0')), 54 + 12)},
      {"palette past the end", BmpFile(Dib(2, 2, 8, 0, "", 200, ""), 54)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(DecodeBitmapFile(c.file), EInvalidGraphic);
  }
  RawByteString planes = good;
  // The plane count has only 16 bits and the bit depth follows it, so one byte is set directly;
  // the four-byte patch would change the depth as well.
  planes[26] = 2;
  EXPECT_THROW(DecodeBitmapFile(planes), EInvalidGraphic);
  TBitmap bitmap;
  // The size limit also holds for a bitmap sized in code, here 10,000,000,000 pixels.
  EXPECT_THROW(bitmap.SetSize(100000, 100000), EInvalidGraphic);
}

// One 2 x 2 24-bit icon image: colour rows, then the 1-bit AND mask (1 = transparent).
RawByteString IconFile() {
  // An icon's header gives twice the image height, 4 for 2 rows, because the mask rows are counted
  // with the colour rows.
  RawByteString image = Dib(2, 4, 24, 0, "", 0, RawByteString("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16));
  image += RawByteString("\x40\0\0\0\x00\0\0\0", 8);  // bottom row: right pixel transparent
  RawByteString file;
  PutLe16(file, 0);
  PutLe16(file, 1);
  PutLe16(file, 1);
  file += RawByteString("\x02\x02\0\0\x01\0\x18\0", 8);
  PutLe32(file, static_cast<std::uint32_t>(image.size()));
  // The image starts after the 6-byte directory header and one 16-byte entry. It is 40 + 16 + 8 =
  // 64 bytes long, so the whole file has 86.
  PutLe32(file, 22);
  return file + image;
}

TEST(IconCodecTest, MaskGivesTransparencyAndEntriesMustLieInsideTheFile) {
  const TDecodedImage image = DecodeIconFile(IconFile());
  ASSERT_EQ(image.Width, 2);
  ASSERT_EQ(image.Height, 2);
  // Opaque pixels get 0xFF in the top byte. The masked one, bottom right, gets 0 there but keeps
  // its colour.
  EXPECT_EQ(image.Pixels, (std::vector<std::uint32_t>{0xFF090807, 0xFF0C0B0A, 0xFF030201, 0x00060504}));
  TIcon icon;
  TStringStream in(IconFile());
  icon.LoadFromStream(&in);
  EXPECT_EQ(icon.Width(), 2);

  RawByteString pastEnd = IconFile();
  // This is the low byte of the size, raised from 64 to 127: 22 + 127 = 149 lies past the 86 bytes
  // of the file.
  pastEnd[14] = '\x7F';  // image size
  RawByteString noImages = IconFile();
  noImages[4] = 0;
  // The 30-byte cut leaves the directory whole but only 8 bytes of the image. Each bad file goes
  // through both the decoder and TIcon, which must raise the same error.
  for (const RawByteString& bad : {pastEnd, noImages, IconFile().substr(0, 30)}) {
    EXPECT_THROW(DecodeIconFile(bad), EInvalidGraphic);
    TIcon rejected;
    TStringStream stream(bad);
    EXPECT_THROW(rejected.LoadFromStream(&stream), EInvalidGraphic);
  }
}

TEST(BitmapTest, PixelsTransparencyAndFormatSurviveACopy) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(2, 3);
  EXPECT_EQ(bitmap.Pixel(1, 2), clWhite) << "a new bitmap is white";
  // With three rows, row 2 is the bottom one, so this is the pixel that the automatic transparent
  // colour is taken from.
  bitmap.SetPixel(0, 2, clRed);
  EXPECT_EQ(bitmap.TransparentColor(), clRed) << "auto mode takes the bottom-left pixel";
  bitmap.SetTransparent(true);
  // Column 2 is just outside a width of 2; reading there returns -1 and does not throw.
  EXPECT_EQ(bitmap.Pixel(2, 0), -1);
  TBitmap copy;
  copy.Assign(&bitmap);
  EXPECT_EQ(copy.BitsPerPixel(), 32);
  EXPECT_TRUE(copy.Transparent());
  EXPECT_EQ(copy.Pixel(0, 2), clRed);
}

}  // namespace
