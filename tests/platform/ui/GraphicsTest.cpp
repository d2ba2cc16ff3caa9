// Geometry, text measuring on the canvas, pictures, resources and the command line.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/ui/Canvas.h"
#include "platform/CommandLine.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TextMeasurer.h"

namespace {

TEST(MulDivTest, RoundsHalvesAwayFromZero) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  // Halves move away from zero on both sides: 10 * 7 / 4 is 17.5 and gives 18, and -10 gives -18,
  // while 10 * 13 / 8 is 16.25 and gives 16. A zero denominator, or a result too large for an int
  // such as 0x40000000 * 4, gives -1.
  const Case cases[] = {
      {8, 7, 4, 14},   {10, 7, 4, 18},  {10, 13, 8, 16}, {50, 7, 4, 88}, {18, 13, 8, 29},
      {-10, 7, 4, -18}, {10, -7, 4, -18}, {5, 1, 2, 3},  {-5, 1, 2, -3}, {1, 1, 0, -1},
      {0x40000000, 4, 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
}

class CanvasTextTest : public ::testing::Test {
 protected:
  // The measurer is shared by the whole process and this one lives inside the fixture, so the
  // previous one must be put back before the fixture is destroyed, or later tests would measure
  // through a dangling pointer.
  void SetUp() override { previous_ = SetTextMeasurer(&measurer_); }
  void TearDown() override { SetTextMeasurer(previous_); }
  // With DT_CALCRECT the call draws nothing and resizes the rectangle to the text. The given width
  // is the limit for wrapping, and the height starts at 0 so that what comes back is purely the
  // measured one.
  TSize Measure(StringView text, int width, unsigned format) {
    TRect r = Rect(0, 0, width, 0);
    canvas_.DrawText(text, r, format | DT_CALCRECT);
    return TSize{r.Width(), r.Height()};
  }
  TFixedWidthTextMeasurer measurer_{10, 20};
  ITextMeasurer* previous_ = nullptr;
  TCanvas canvas_;
};

TEST_F(CanvasTextTest, WordBreakingFitsLinesToTheWidth) {
  struct Case {
    const char16_t* text;
    int width;
    unsigned format;
    TSize expected;
  };
  // In the tab case the "a" ends at 10, the tab moves on to the stop at 8 * 10 = 80, and the "b"
  // ends at 90. A doubled "&" counts as one character, and in single-line mode the line break
  // characters take no width.
  const Case cases[] = {
      {u"aaa bbb ccc", 75, DT_WORDBREAK, {70, 40}},          // "aaa bbb" / "ccc"
      {u"aaa bbb ccc", 200, DT_WORDBREAK, {110, 20}},
      {u"abcdefghij xy", 50, DT_WORDBREAK, {100, 40}},       // a long word stays whole
      {u"ab\r\ncd\nef\rg", 200, DT_WORDBREAK, {20, 80}},     // every kind of line break
      {u"ab\r\ncd", 200, DT_SINGLELINE, {40, 20}},
      {u"&Sim", 0, DT_SINGLELINE, {30, 20}},                 // the accelerator mark takes no room
      {u"a&&b", 0, DT_SINGLELINE, {30, 20}},
      {u"&Sim", 0, DT_SINGLELINE | DT_NOPREFIX, {40, 20}},
      {u"a\tb", 0, DT_SINGLELINE | DT_EXPANDTABS, {90, 20}},  // tab stops every 8 average widths
      {u"", 100, DT_WORDBREAK, {0, 20}},
  };
  for (const Case& c : cases) EXPECT_EQ(Measure(c.text, c.width, c.format), c.expected) << StringToUtf8(c.text);
}

TEST_F(CanvasTextTest, DrawingRecordsTheCallsWithThePenAndBrushInEffect) {
  canvas_.Pen()->SetColor(clRed);
  canvas_.MoveTo(1, 2);
  canvas_.LineTo(3, 4);
  canvas_.Brush()->SetColor(clBlue);
  canvas_.FillRect(Rect(0, 0, 5, 5));
  TRect r = Rect(0, 0, 100, 100);
  canvas_.DrawText(u"x y", r, DT_CENTER);
  const auto& ops = canvas_.Operations();
  // MoveTo only sets the starting point, so four drawing calls leave three operations, the first
  // holding both ends of the line.
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].Points, (std::vector<TPoint>{Point(1, 2), Point(3, 4)}));
  EXPECT_EQ(ops[0].PenColor, clRed);
  EXPECT_EQ(ops[1].BrushColor, clBlue);
  EXPECT_EQ(ops[2].Kind, TCanvasOpKind::TextRect);
  // The text is 3 * 10 = 30 wide, so centring it in 100 puts its left edge at (100 - 30) / 2 = 35.
  // Only the horizontal position is centred, hence the 0.
  EXPECT_EQ(ops[2].Points[0], Point(35, 0));
}

// Replaying gives the same calls with the same pen, brush and font; pictures are left out and
// the target ends unclipped.
TEST_F(CanvasTextTest, ReplayRepeatsTheRecordedCalls) {
  canvas_.Pen()->SetColor(clRed);
  canvas_.Pen()->SetWidth(3);
  canvas_.MoveTo(1, 2);
  canvas_.LineTo(3, 4);
  canvas_.Brush()->SetColor(clBlue);
  canvas_.IntersectClipRect(Rect(0, 0, 8, 8));
  canvas_.Rectangle(Rect(0, 0, 5, 5));
  canvas_.RoundRect(Rect(1, 1, 6, 6), 2, 3);
  canvas_.Font()->SetSize(14);
  canvas_.TextOut(7, 8, u"hi");
  TBitmap picture;
  picture.SetSize(2, 2);
  canvas_.Draw(0, 0, &picture);
  TCanvas target;
  ReplayOperations(canvas_.Operations(), target);
  const auto& ops = target.Operations();
  // Five operations are repeated: line, clip, rectangle, round rectangle and text. The picture is
  // skipped, and the sixth is the RemoveClip that replaying adds, since the source never lifted
  // its clip.
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_EQ(ops[0].Points, (std::vector<TPoint>{Point(1, 2), Point(3, 4)}));
  EXPECT_EQ(ops[0].PenWidth, 3);
  EXPECT_EQ(ops[1].Kind, TCanvasOpKind::ClipRect);
  EXPECT_EQ(ops[2].Rect, Rect(0, 0, 5, 5));
  EXPECT_EQ(ops[2].BrushColor, clBlue);
  EXPECT_EQ(ops[3].Kind, TCanvasOpKind::RoundRect);
  // The corner size of a round rectangle travels as a single point, apart from its bounds.
  EXPECT_EQ(ops[3].Points, (std::vector<TPoint>{Point(2, 3)}));
  EXPECT_EQ(ops[4].Text, u"hi");
  EXPECT_EQ(ops[4].FontSize, 14);
  EXPECT_EQ(ops[5].Kind, TCanvasOpKind::RemoveClip);
}

TEST(ColorTest, SystemColoursResolveThroughThePalette) {
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(ColorToRGB(clInfoBk), RGB(255, 255, 225));
  EXPECT_EQ(ColorToRGB(clMenuHighlight), RGB(51, 153, 255));
  EXPECT_EQ(ColorToRGB(clSystemColor | 31), RGB(0, 0, 0)) << "past the table";
  // Colours keep red in the lowest byte and blue in the third, so pure blue is 0xFF0000 and not
  // 0x0000FF.
  EXPECT_EQ(ColorToRGB(clBlue), 0xFF0000);
  EXPECT_EQ(GetBValue(clBlue), 255);
}

TEST(BitmapTest, EncodedFilesLoadBackWithTheirSize) {
  TBitmap bitmap;
  TStringStream stream(EncodeBitmapFile(3, 2, std::vector<TColor>(6, clRed)));
  bitmap.LoadFromStream(&stream);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.BitsPerPixel(), 24);
  TBitmap copy;
  copy.Assign(&bitmap);
  EXPECT_EQ(copy.Width(), 3);
  TMemoryStream stored;
  bitmap.WriteData(&stored);
  // Writing leaves the position at the end, so the stream is rewound before the same bytes are
  // read back.
  stored.SetPosition(0);
  TBitmap fromData;
  fromData.ReadData(&stored);
  EXPECT_EQ(fromData.Height(), 2);
}

TEST(BitmapTest, RejectsWhatIsNotABitmap) {
  const RawByteString good = EncodeBitmapFile(2, 2, {});
  RawByteString badBits = good;
  // Byte 28 of a bitmap file starts the bits-per-pixel field, and 7 is not a depth the format has.
  // The rest of the file stays well formed, so only that check can reject it.
  badBits[28] = 7;
  const RawByteString inputs[] = {"", "BM", "PK\3\4 not a bitmap at all......", badBits};
  for (const RawByteString& bytes : inputs) {
    TBitmap bitmap;
    TStringStream stream(bytes);
    EXPECT_THROW(bitmap.LoadFromStream(&stream), EInvalidGraphic);
  }
  TMemoryStream lying;  // the stored byte count claims more than there is
  lying.WriteBuffer(std::string("\xff\xff\xff\x7f", 4));
  lying.SetPosition(0);
  TBitmap bitmap;
  // The stream ends right after the count, so the failure is a read error and not the
  // EInvalidGraphic raised for bad contents.
  EXPECT_THROW(bitmap.ReadData(&lying), EReadError);
}

TEST(PictureTest, PngHeaderGivesTheSizeAndPicturesCopyTheirGraphic) {
  // The length is passed explicitly because the literal contains zero bytes, where a plain
  // conversion would stop. The data ends right after the width and height, so the size has to come
  // from the header alone.
  RawByteString png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x16\0\0\0\x0b", 24);
  TPngImage image;
  TStringStream stream(png);
  image.LoadFromStream(&stream);
  EXPECT_EQ(image.Width(), 22);
  EXPECT_EQ(image.Height(), 11);
  TPicture picture;
  picture.SetGraphic(&image);
  EXPECT_NE(picture.Graphic(), &image);
  EXPECT_EQ(picture.Width(), 22);
  // Asking for the icon replaces the PNG the picture held, which is why the copy below holds a
  // TIcon.
  picture.Icon()->LoadSystemIcon(IDI_HAND);
  TPicture copy;
  copy.Assign(&picture);
  ASSERT_NE(dynamic_cast<TIcon*>(copy.Graphic()), nullptr);
  EXPECT_EQ(static_cast<TIcon*>(copy.Graphic())->SystemIcon(), IDI_HAND);
}

TEST(ResourceTest, NamesIgnoreCaseAndMissingOnesRaise) {
  RegisterResource(TResourceType::RCData, u"Sample_Data", "abc");
  EXPECT_EQ(LoadResourceBytes(TResourceType::RCData, u"SAMPLE_data"), "abc");
  EXPECT_FALSE(ResourceExists(TResourceType::Bitmap, u"Sample_Data")) << "types are apart";
  TResourceStream stream(TResourceType::RCData, u"sample_data");
  EXPECT_EQ(stream.ReadToEnd(), "abc");
  EXPECT_THROW(stream.WriteBuffer(std::string_view("x")), EStreamError);
  // Registration is process-wide, so removing the entry both sets up the lookup failure below and
  // keeps it from other tests.
  EXPECT_TRUE(UnregisterResource(TResourceType::RCData, u"sample_DATA"));
  try {
    LoadResourceBytes(TResourceType::RCData, u"Sample_Data");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), u"Resource Sample_Data not found");
  }
}

TEST(CommandLineTest, GivenLineWinsUntilReset) {
  ResetCommandLine();
  const String own = ParamStr(0);
  EXPECT_FALSE(own.empty());
  EXPECT_EQ(own[0], u'/') << "the process's own program path is absolute";
  SetCommandLine(u"/opt/erp/erp", {u"/LOG", u"-x"});
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(0), u"/opt/erp/erp");
  EXPECT_EQ(ParamStr(1), u"/LOG");
  // ParamCount leaves out the program, so valid arguments are 1 and 2, and an index past them
  // gives an empty string instead of an error.
  EXPECT_EQ(ParamStr(3), u"");
  ResetCommandLine();
  EXPECT_EQ(HostProgramPath(), own);
}

}  // namespace
