// Pictures and the raster canvas: JPEG decoding, fills, lines, shapes, clipping, pictures and
// text drawn into a bitmap's pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpRasterCanvas.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

// The path is built on the DARUZ_SOURCE_DIR macro, not on the working directory. The bytes come
// back unparsed, so a test can copy and patch them before a decoder sees them.
RawByteString Fixture(const char* name) {
  return ReadFileBytes(Utf8ToString(std::string(DARUZ_SOURCE_DIR) + "/tests/reports/engine/data/" + name));
}

// The channels of a pixel are each within tolerance of the expected colour.
::testing::AssertionResult Near(std::uint32_t pixel, int r, int g, int b, int tolerance = 3) {
  // The pixel is read as 0xRRGGBB and its top byte is dropped, so raw scan line values and the
  // masked ones from At both fit. The shift binds tighter than the mask: pixel >> 16 & 0xFF is the
  // red channel.
  const int pr = pixel >> 16 & 0xFF, pg = pixel >> 8 & 0xFF, pb = pixel & 0xFF;
  if (std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << pr << "," << pg << "," << pb << " not near " << r << "," << g << "," << b;
}

TEST(JpegImageTest, FixtureDecodesToItsTwoBlocks) {
  TJPEGImage jpeg;
  TStringStream file(Fixture("two-blocks.jpg"));
  jpeg.LoadFromStream(&file);
  EXPECT_EQ(jpeg.Width(), 16);
  EXPECT_EQ(jpeg.Height(), 8);
  const TDecodedImage image = jpeg.Decode();
  // An assertion that stops the test, because the indexing below would read past a shorter array.
  ASSERT_EQ(image.Pixels.size(), 128u);
  // Pixels are indexed row * width + column: this is row 3, column 3, in the left block, and the
  // next is row 4, column 12, in the right one. JPEG is lossy, hence Near and not equality.
  EXPECT_TRUE(Near(image.Pixels[3 * 16 + 3], 200, 30, 40));
  EXPECT_TRUE(Near(image.Pixels[4 * 16 + 12], 20, 60, 220));
  auto copy = jpeg.CreateEmpty();
  copy->Assign(&jpeg);
  EXPECT_EQ(copy->Width(), 16);
}

TEST(JpegImageTest, CorruptDataRaisesTheGraphicError) {
  const RawByteString good = Fixture("two-blocks.jpg");
  RawByteString hugeSize = good;
  // The baseline frame header: marker (2 bytes), length (2), precision (1), then height at offset
  // 5 and width at offset 7, high byte first.
  const std::size_t sof = hugeSize.find("\xFF\xC0");
  ASSERT_NE(sof, RawByteString::npos);
  // Only the high bytes change, so 8 rows become 32520 and 16 columns 32528: over a thousand
  // million pixels claimed by a tiny file.
  hugeSize[sof + 5] = '\x7F';  // height 0x7F08
  hugeSize[sof + 7] = '\x7F';  // width 0x7F10
  // In turn: no data, a start marker alone, a file cut inside its headers, another format's
  // signature, and the absurd size.
  for (const RawByteString& bad : {RawByteString(), RawByteString("\xFF\xD8"), good.substr(0, 20), RawByteString("BM not a jpeg"), hugeSize}) {
    TJPEGImage jpeg;
    TStringStream stream(bad);
    // The error has to come from loading itself; Decode is never reached.
    EXPECT_THROW(jpeg.LoadFromStream(&stream), EInvalidGraphic);
  }
  TJPEGImage truncated;  // the scan cut short: libjpeg pads the missing rows
  // The headers are whole here, so loading succeeds and Decode still returns all 16 x 8 pixels.
  TStringStream stream(good.substr(0, good.size() - 12));
  truncated.LoadFromStream(&stream);
  EXPECT_EQ(truncated.Decode().Pixels.size(), 128u);
}

TEST(JpegImageTest, CompressedBitmapDecodesToItsColours) {
  auto bitmap = CreateBitmap32(24, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 24; ++x) bitmap->ScanLine(y)[x] = x < 12 ? 0xFFC81E28u : 0xFF143CDCu;
  // Compress fills the picture from the bitmap. The size is checked on this object, the colours on
  // a second one loaded from its Data, so the bytes have to stand on their own as a file.
  TJPEGImage jpeg;
  jpeg.Compress(*bitmap);
  EXPECT_EQ(jpeg.Width(), 24);
  EXPECT_EQ(jpeg.Height(), 10);
  TJPEGImage loaded;  // what a reader of the file sees
  TStringStream file(jpeg.Data());
  loaded.LoadFromStream(&file);
  const TDecodedImage image = loaded.Decode();
  ASSERT_EQ(image.Pixels.size(), 240u);
  // Columns 3 and 20 lie well away from the colour change at column 12, where lossy coding smears
  // the two halves together.
  EXPECT_TRUE(Near(image.Pixels[5 * 24 + 3], 200, 30, 40, 6));
  EXPECT_TRUE(Near(image.Pixels[5 * 24 + 20], 20, 60, 220, 6));
  TJPEGImage worse;
  // An argument of 10 in place of the default must give fewer bytes for the same bitmap.
  worse.Compress(*bitmap, 10);
  EXPECT_LT(worse.Data().size(), jpeg.Data().size());
  TBitmap empty;
  EXPECT_THROW(jpeg.Compress(empty), EInvalidGraphic);
  EXPECT_EQ(jpeg.Width(), 24);  // the failed compression kept the picture
}

TEST(JpegImageTest, RowsKeepTheirOrderAndTheAlphaByteIsIgnored) {
  // Bands of 8 rows in five colours, 40 rows in all; the alpha byte differs row by row.
  const std::uint32_t bands[] = {0xC81E28, 0x1E9628, 0x143CDC, 0xF0F0F0, 0x202020};
  auto opaque = CreateBitmap32(24, 40), varied = CreateBitmap32(24, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 24; ++x) {
      // Both bitmaps get the same colour in each row: row 17 is in band 17 / 8 = 2. Only the top
      // byte differs, and y * 6 reaches 234 at most, so it never spills out of that byte.
      opaque->ScanLine(y)[x] = 0xFF000000u | bands[y / 8];
      varied->ScanLine(y)[x] = static_cast<std::uint32_t>(y * 6) << 24 | bands[y / 8];
    }
  TJPEGImage jpeg, other;
  jpeg.Compress(*opaque);
  other.Compress(*varied);
  // Byte for byte equal output shows that alpha is neither blended in nor stored.
  EXPECT_EQ(jpeg.Data(), other.Data());
  const TDecodedImage image = jpeg.Decode();
  ASSERT_EQ(image.Pixels.size(), 960u);
  for (int band = 0; band < 5; ++band) {
    SCOPED_TRACE(band);
    const std::uint32_t c = bands[band];
    // Samples the middle of each band: band 2 is read at row 20, index 20 * 24 + 12 = 492. Rows
    // written upside down or in swapped groups would put another band's colour there.
    EXPECT_TRUE(Near(image.Pixels[static_cast<std::size_t>((band * 8 + 4) * 24 + 12)], static_cast<int>(c >> 16),
                     static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c & 0xFF), 8));
  }
}

// Gives each test a new 20 x 20 bitmap and the canvas that draws into it. The tests count on
// untouched pixels being white and on a pen that starts black, solid and one pixel wide.
class RasterTest : public ::testing::Test {
 protected:
  RasterTest() : bitmap_(CreateBitmap32(20, 20)), canvas_(bitmap_->Canvas()) {}
  // The alpha byte is masked off, so expected colours are written as plain 0xRRGGBB.
  std::uint32_t At(int x, int y) const { return bitmap_->ScanLine(y)[x] & 0xFFFFFF; }
  int CountOf(std::uint32_t color) const {
    int n = 0;
    for (int y = 0; y < bitmap_->Height(); ++y)
      for (int x = 0; x < bitmap_->Width(); ++x) n += At(x, y) == color;
    return n;
  }
  // Must stay declared before canvas_: members are initialised in this order, and canvas_ is
  // fetched from the bitmap.
  std::unique_ptr<TRpBitmap> bitmap_;
  TCanvas* canvas_;
};

TEST_F(RasterTest, TheEngineBitmapDrawsIntoItsPixels) {
  ASSERT_NE(dynamic_cast<TRpRasterCanvas*>(canvas_), nullptr);
  canvas_->Brush()->SetColor(clRed);
  canvas_->FillRect(Rect(2, 3, 5, 6));
  // Columns 2 to 4 by rows 3 to 5 make 9 pixels. CountOf takes the scan line's 0xRRGGBB, while
  // Pixel below answers in the terms of clRed.
  EXPECT_EQ(CountOf(0xFF0000), 9);
  EXPECT_EQ(canvas_->Pixel(2, 3), clRed);
  EXPECT_EQ(canvas_->Pixel(5, 6), clWhite) << "right and bottom are exclusive";
  // A point outside the bitmap answers -1, not a colour.
  EXPECT_EQ(canvas_->Pixel(25, 0), -1);
}

TEST_F(RasterTest, ClippingIntersectsUntilRemoved) {
  canvas_->Brush()->SetColor(clBlue);
  canvas_->IntersectClipRect(Rect(0, 0, 10, 10));
  canvas_->IntersectClipRect(Rect(5, 5, 20, 20));
  canvas_->FillRect(Rect(0, 0, 20, 20));
  // The two clips overlap in (5, 5, 10, 10), which leaves 5 x 5 = 25 of the 400 pixels. A clip
  // that replaced the former one would give 225.
  EXPECT_EQ(CountOf(0x0000FF), 25);
  canvas_->RemoveClip();
  canvas_->FillRect(Rect(-5, -5, 30, 30));
  EXPECT_EQ(CountOf(0x0000FF), 400) << "and never past the bitmap";
}

TEST_F(RasterTest, LinesLeaveOutTheirEndAndWidePensAreThicker) {
  canvas_->MoveTo(1, 1);
  canvas_->LineTo(6, 1);
  // Columns 1 to 5 are painted and column 6 is left out, yet the pen position moves to (6, 1), so
  // a next LineTo starts on the pixel not yet drawn.
  EXPECT_EQ(CountOf(0x000000), 5);
  EXPECT_EQ(At(6, 1), 0xFFFFFFu);
  EXPECT_EQ(canvas_->PenPos(), Point(6, 1));
  // A pen of width 3 is centred on its line: for x = 10 it covers columns 9 to 11.
  canvas_->Pen()->SetWidth(3);
  canvas_->MoveTo(10, 10);
  canvas_->LineTo(10, 15);
  EXPECT_EQ(At(9, 12), 0u);
  EXPECT_EQ(At(11, 12), 0u);
  EXPECT_EQ(At(12, 12), 0xFFFFFFu);
  canvas_->Pen()->SetWidth(1);
  canvas_->Pen()->SetStyle(psClear);
  canvas_->MoveTo(0, 19);
  canvas_->LineTo(19, 19);
  EXPECT_EQ(At(5, 19), 0xFFFFFFu) << "a clear pen draws nothing";
  canvas_->Pen()->SetStyle(psSolid);
  canvas_->Pen()->SetMode(pmXor);
  canvas_->Pen()->SetColor(clWhite);
  // Runs over pixels the first line left black; on the white background xor with white would give
  // black instead.
  canvas_->MoveTo(1, 1);
  canvas_->LineTo(3, 1);
  EXPECT_EQ(At(1, 1), 0xFFFFFFu) << "xor of white over black";
}

// A raster canvas that can also draw a segment only by stepping the pen's dot along it, the
// general way every segment could be drawn.
class DotStepCanvas : public TRpRasterCanvas {
 public:
  using TRpRasterCanvas::TRpRasterCanvas;
  // Both ways start at dash position 0 and take the same clip, so a difference in pixels can come
  // only from the routine chosen.
  void Segment(TPoint from, TPoint to, bool stepped) {
    int dashPos = 0;
    if (stepped) PenDots(from, to, dashPos, ClipBounds());
    else PenSegment(from, to, dashPos, ClipBounds());
  }
};

TEST(RasterLines, HorizontalAndVerticalSegmentsMatchTheSteppedDotPixelForPixel) {
  const int widths[] = {0, 1, 2, 3, 4, 5, 8};
  const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDotDot, psInsideFrame};
  struct Direction {
    TPoint from, to;
  };
  // Each axis is drawn in both directions, because the excluded end point and the start of the
  // dashes depend on which way the segment runs.
  const Direction directions[] = {
      {{10, 3}, {10, 17}},  {{10, 17}, {10, 3}},  // down, up
      {{2, 9}, {19, 9}},    {{19, 9}, {2, 9}},    // right, left
      {{1, 0}, {1, 1}},     {{5, 5}, {4, 5}},     // one pixel
      {{0, -4}, {0, 30}},   {{-6, 19}, {25, 19}}, // on the bitmap's edges and past them
      {{7, 7}, {7, 7}},     {{3, 4}, {12, 9}},    // nothing; a slope
  };
  const TRect clips[] = {Rect(0, 0, 0, 0), Rect(4, 6, 13, 15)};  // none; part of the bitmap
  // One pair of canvases for every case, the width changing from case to case: what a canvas
  // keeps of one pen width must not leak into the next.
  std::unique_ptr<TRpBitmap> images[2] = {CreateBitmap32(20, 20), CreateBitmap32(20, 20)};
  // The canvases draw through plain pointers into images, which is declared first and so outlives
  // them.
  DotStepCanvas canvases[2] = {DotStepCanvas(images[0].get()), DotStepCanvas(images[1].get())};
  for (TPenStyle style : styles)
    for (int mode = pmBlack; mode <= pmNotXor; ++mode)
      for (const Direction& d : directions)
        for (const TRect& clip : clips)
          for (int width : widths) {
            SCOPED_TRACE(::testing::Message() << "width " << width << " style " << style << " mode " << mode << " from "
                                              << d.from.X << "," << d.from.Y << " to " << d.to.X << "," << d.to.Y
                                              << " clip " << clip.Right);
            for (int stepped = 0; stepped < 2; ++stepped) {
              // Repainted before every drawing, since many pen modes combine the pen with what is
              // already there and leftovers would change the result.
              for (int y = 0; y < 20; ++y)  // a background with every channel and alpha varying
                for (int x = 0; x < 20; ++x)
                  images[stepped]->ScanLine(y)[x] = static_cast<std::uint32_t>(x * 0x0D1F29 + y * 0x3A0711) | 0xC0000000u;
              DotStepCanvas& canvas = canvases[stepped];
              // Clips only ever narrow, so without this the small clip of one case would still
              // hold in the next.
              canvas.RemoveClip();
              if (!clip.IsEmpty()) canvas.IntersectClipRect(clip);
              canvas.Pen()->SetWidth(width);
              canvas.Pen()->SetStyle(style);
              canvas.Pen()->SetMode(static_cast<TPenMode>(mode));
              canvas.Pen()->SetColor(RGB(0x35, 0xA6, 0x5C));
              // Pass 0 draws with PenSegment into the first image, pass 1 with PenDots into the
              // second.
              canvas.Segment(d.from, d.to, stepped == 1);
            }
            // Whole pixels are compared, alpha included. Counting gives one failure per case
            // instead of up to 400.
            int differing = 0;
            for (int y = 0; y < 20; ++y)
              for (int x = 0; x < 20; ++x) differing += images[0]->ScanLine(y)[x] != images[1]->ScanLine(y)[x];
            EXPECT_EQ(differing, 0);
          }
}

TEST_F(RasterTest, RectanglesEllipsesAndEvenOddPolygons) {
  canvas_->Brush()->SetColor(clLime);
  // Covers columns 0 to 4 and rows 0 to 3: the black pen takes the rim and the brush fills only
  // what lies within it.
  canvas_->Rectangle(Rect(0, 0, 5, 4));
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(4, 3), 0u) << "the outline runs on the last column and row inside";
  EXPECT_EQ(At(2, 2), 0x00FF00u);
  EXPECT_EQ(At(5, 0), 0xFFFFFFu);

  canvas_->Brush()->SetColor(clRed);
  // Without an outline, only the brush can have coloured the ellipse's pixels.
  canvas_->Pen()->SetStyle(psClear);
  canvas_->Ellipse(Rect(10, 10, 20, 20));
  EXPECT_EQ(At(15, 15), 0xFF0000u);
  EXPECT_EQ(At(10, 10), 0xFFFFFFu) << "corners stay outside the ellipse";

  // A square drawn twice round: every point is crossed an even number of times.
  auto bitmap = CreateBitmap32(10, 10);
  TCanvas* c = bitmap->Canvas();
  c->Pen()->SetStyle(psClear);
  c->Brush()->SetColor(clBlue);
  // One point list holds both squares, joined by the edge between (0, 8) and (2, 2), which is run
  // there and back and so cancels out. Going right from (1, 1) crosses one side, so it is filled;
  // from (4, 4) it crosses two, so it is not.
  c->Polygon({Point(0, 0), Point(8, 0), Point(8, 8), Point(0, 8), Point(2, 2), Point(6, 2), Point(6, 6), Point(2, 6), Point(2, 2), Point(0, 8)});
  EXPECT_EQ(bitmap->ScanLine(1)[1] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(bitmap->ScanLine(4)[4] & 0xFFFFFF, 0xFFFFFFu) << "the inner square is a hole";
}

TEST_F(RasterTest, PicturesStretchByNearestNeighbourAndKeyOutTheirTransparentColour) {
  auto picture = CreateBitmap32(2, 2);
  picture->SetPixel(0, 0, clRed);
  picture->SetPixel(1, 0, clBlue);
  picture->SetPixel(0, 1, clLime);
  picture->SetPixel(1, 1, clYellow);
  // Each source pixel covers 2 x 2 target pixels: (1, 1) comes from source (0, 0), (2, 1) from (1,
  // 0) and (3, 3) from (1, 1).
  canvas_->StretchDraw(Rect(0, 0, 4, 4), picture.get());
  EXPECT_EQ(At(1, 1), 0xFF0000u);
  EXPECT_EQ(At(2, 1), 0x0000FFu);
  EXPECT_EQ(At(3, 3), 0xFFFF00u);
  picture->SetTransparent(true);  // the bottom-left colour (lime) is left out
  canvas_->Draw(10, 10, picture.get());
  // Target (10, 11) is source (0, 1), the lime pixel, so the white below shows through; its yellow
  // neighbour is drawn.
  EXPECT_EQ(At(10, 11), 0xFFFFFFu);
  EXPECT_EQ(At(11, 11), 0xFFFF00u);

  TJPEGImage jpeg;
  TStringStream file(Fixture("two-blocks.jpg"));
  jpeg.LoadFromStream(&file);
  // The 16 x 8 picture takes columns 2 to 17 and rows 12 to 19; (3, 13) is its pixel (1, 1), in
  // the left block.
  canvas_->Draw(2, 12, &jpeg);
  EXPECT_TRUE(Near(At(3, 13), 200, 30, 40));

  auto copy = CreateBitmap32(20, 20);
  // Shrinks the stretched picture back to 2 x 2, so each target pixel stands for one of the four
  // colours.
  copy->Canvas()->CopyRect(Rect(0, 0, 2, 2), canvas_, Rect(0, 0, 4, 4));
  EXPECT_EQ(copy->ScanLine(0)[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(copy->ScanLine(1)[1] & 0xFFFFFF, 0xFFFF00u);
}

TEST_F(RasterTest, TextIsPlacedAndMeasuredByTheMetricTables) {
  if (FaceFontFile(FaceMetricsOf(u"Arial", 0)).empty()) GTEST_SKIP() << "Liberation fonts not installed";
  auto bitmap = CreateBitmap32(200, 40);
  TCanvas* c = bitmap->Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(20);
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  const int width = c->TextWidth(u"Ação");
  // The same word in single-byte Windows-1252 form: the canvas must give the width the metric
  // tables give, since layout is computed from those.
  EXPECT_EQ(width, CurrentTextMetrics().TextWidth(*c->Font(), "A\xE7\xE3o"));
  c->TextOut(10, 5, u"Ação");
  int dark = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      // Black text on white needs only one channel: blue under 128 counts as ink, which leaves out
      // the faint rims of smoothed glyphs.
      const bool isDark = (bitmap->ScanLine(y)[x] & 0xFF) < 128;
      dark += isDark;
      // The box runs from (10, 5) over the measured width and height; ink beyond it would mean
      // drawing and measuring disagree.
      outside += isDark && (x < 10 || x >= 10 + width || y < 5 || y >= 5 + c->TextHeight(u"A"));
    }
  EXPECT_GT(dark, 50);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(c->PenPos(), Point(10 + width, 5));

  auto clipped = CreateBitmap32(200, 40);
  TCanvas* k = clipped->Canvas();
  k->Font()->Assign(c->Font());
  k->Brush()->SetStyle(bsClear);
  // The text starts at column 10 of a rectangle that ends at column 20, so its glyphs have to be
  // cut there.
  k->TextRect(Rect(0, 0, 20, 40), 10, 5, u"Ação");
  for (int y = 0; y < 40; ++y)
    for (int x = 20; x < 200; ++x) ASSERT_EQ(clipped->ScanLine(y)[x] & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
}

}  // namespace
