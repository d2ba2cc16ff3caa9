// Replay of pages onto the recording canvas (exact calls) and the raster canvas (pixels), the
// meta conversions, tagged pictures and the font metrics for PDF output.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "PageTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpCanvasReplay.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpTaggedGraphic.h"
#include "reports/engine/RpUtils.h"

namespace {

// Copies the recorded calls of one kind in the order they were made; tests that care about the
// order across kinds read Operations() directly.
std::vector<TCanvasOp> OpsOf(const TCanvas& canvas, TCanvasOpKind kind) {
  std::vector<TCanvasOp> ops;
  for (const TCanvasOp& op : canvas.Operations())
    if (op.Kind == kind) ops.push_back(op);
  return ops;
}

// Each conversion is tried at the edges of its code range. Pen modes run from 1 to 16, so 0 and 17
// both read as pmCopy; pen styles end at 7, brush styles at 8 and pitches at 3, and one past each
// end gives the default.
TEST(MetaConversionTest, CodesOutsideTheirRangeGiveTheCanvasDefault) {
  EXPECT_EQ(MetaToPenMode(0), pmCopy);
  EXPECT_EQ(MetaToPenMode(1), pmBlack);
  EXPECT_EQ(MetaToPenMode(16), pmNotXor);
  EXPECT_EQ(MetaToPenMode(17), pmCopy);
  EXPECT_EQ(ToMetaPenMode(pmCopy), 5);
  EXPECT_EQ(ToMetaPenStyle(psInsideFrame), 7);
  EXPECT_EQ(ToMetaPenStyle(psUserStyle), 1);
  EXPECT_EQ(ToMetaPenStyle(psAlternate), 1);
  EXPECT_EQ(MetaToPenStyle(8), psSolid);
  EXPECT_EQ(MetaToPenStyle(3), psDot);
  EXPECT_EQ(MetaToBrushStyle(8), bsDiagCross);
  EXPECT_EQ(MetaToBrushStyle(9), bsSolid);
  EXPECT_EQ(MetaToPitch(3), fpFixed);
  EXPECT_EQ(MetaToPitch(4), fpDefault);
  EXPECT_EQ(MetaToFontStyles(FontStylesToMeta(fsItalic | fsStrikeOut)), fsItalic | fsStrikeOut);
  EXPECT_EQ(ToMetaTextLayout(TRpTextLayout::tlJustify), MetaLayoutTop);
  EXPECT_EQ(ToMetaTextLayout(TRpTextLayout::tlBottom), MetaLayoutBottom);
  EXPECT_EQ(ToMetaTextAlignment(TRpTextAlignment::taJustify), MetaAlignJustify);
  EXPECT_EQ(ColorToMeta(clInfoBk), (TRpMetaColor{255, 255, 225}));
  // TColor keeps red in its lowest byte, so red 1, green 2 and blue 3 give 0x030201, not 0x010203.
  EXPECT_EQ(MetaToColor(TRpMetaColor{1, 2, 3}), 0x030201);
}

TEST(MetaConversionTest, MacroNumbersIgnoreTheLocale) {
  EXPECT_EQ(FloatToMacroText(297), u"297.0000");
  EXPECT_EQ(FloatToMacroText(-1.5), u"-1.5000");
  EXPECT_EQ(FloatToMacroText(215.9), u"215.9000");
  const struct {
    const char16_t* text;
    double value;
  } cases[] = {{u"297.0000", 297}, {u"  12.5", 12.5}, {u"-1e2", -100}, {u"+3", 3}, {u"2,5", -1}, {u"abc", -1},
               {u"", -1},          {u"1 ", -1},       {u"inf", -1},   {u"nan", -1}, {u"0x10", -1}, {u"--1", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    // The second argument is what comes back for text that is no number. No valid case here is
    // worth -1, so -1 can only mean a rejected text.
    EXPECT_EQ(MacroTextToFloat(c.text, -1), c.value);
  }
}

// Widths 0 and 1 stay as they are, here under factors 5 and 2. From 2 up the width is multiplied:
// 2 x 2.0 = 4, and 5 x 0.5 = 2.5 gives 2. A result under 1 is raised to 1, as for 3 x 0.1 = 0.3.
TEST(MetaConversionTest, PenWidthsScaleFromTwoUp) {
  TPen pen;
  for (const auto& [width, factor, scaled] : {std::tuple{1, 2.0, 1}, {0, 5.0, 0}, {2, 2.0, 4}, {3, 0.1, 1}, {5, 0.5, 2}}) {
    SCOPED_TRACE(width);
    pen.SetWidth(width);
    ScalePenWidth(pen, factor);
    EXPECT_EQ(pen.Width(), scaled);
  }
  TRpMetaPen meta;
  meta.Width = 3;
  meta.Inflate(0.1);  // a page pen never disappears when scaled down
  EXPECT_EQ(meta.Width, 1);
}

// The size is multiplied by the factor and by the page font's resolution over the canvas font's,
// so text keeps its proportion to the page on canvases of other resolutions.
TEST(MetaConversionTest, FontSizeFollowsTheResolutions) {
  TRpGraphicSurface page;
  auto* text = page.CreateObject<TRpTextObject>();
  text->Font.SetName(u"Courier New");
  text->Font.Size = 10;
  text->Font.PixelsPerInch = 72;
  text->Font.Style = 3;
  text->Font.Pitch = 3;
  text->Font.Height = -99;  // not applied
  TFont target;
  ApplyMetaFont(text->Font, target, 1);
  EXPECT_EQ(target.Size(), 8);  // 7.5 to the even 8
  EXPECT_EQ(target.Name(), u"Courier New");
  EXPECT_EQ(target.Style(), fsBold | fsItalic);
  EXPECT_EQ(target.Pitch(), fpFixed);
  text->Font.PixelsPerInch = 0;  // counts as 96
  target.SetPixelsPerInch(600);
  ApplyMetaFont(text->Font, target, 2);
  EXPECT_EQ(target.Size(), 3);  // 10 x 2 x 96 / 600 = 3.2
}

TEST(TaggedGraphicTest, BitmapsAndIconsTravelAsTaggedBytes) {
  auto bitmap = CreateBitmap32(3, 2);
  bitmap->SetPixel(2, 1, clLime);
  const RawByteString text = GraphicToTaggedText(bitmap.get());
  ASSERT_EQ(text.substr(0, 3), "BMP");
  std::unique_ptr<TGraphic> back = GraphicFromTaggedText(text);
  auto* again = dynamic_cast<TRpBitmap*>(back.get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Pixel(2, 1), clLime);
  EXPECT_EQ(GraphicToTaggedText(nullptr), "NIL");
  // These give no picture and no error: texts shorter than a tag, the tag for no picture, a tag
  // that is not supported, and a known tag in lower case, since tags must match exactly.
  for (const char* none : {"", "NI", "NIL", "PNG\x89PNG", "bmpBM"}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(GraphicFromTaggedText(none), nullptr);
  }
  // Once the tag is known, the bytes after it must form a valid picture; garbage and no bytes at
  // all both raise.
  EXPECT_THROW(GraphicFromTaggedText("BMPnot a bitmap"), EInvalidGraphic);
  EXPECT_THROW(GraphicFromTaggedText("ICO"), EInvalidGraphic);

  TJPEGImage jpeg;  // other pictures become bitmaps of their size
  TStringStream file(ReadFileBytes(Utf8ToString(std::string(DARUZ_SOURCE_DIR) + "/tests/reports/engine/data/two-blocks.jpg")));
  jpeg.LoadFromStream(&file);
  back = GraphicFromTaggedText(GraphicToTaggedText(&jpeg));
  ASSERT_NE(dynamic_cast<TBitmap*>(back.get()), nullptr);
  EXPECT_EQ(back->Width(), 16);
  EXPECT_EQ(back->Height(), 8);
}

// Two sets of text metrics are in play: the base class sets 10 pixels a byte for recording on the
// page, while the canvas measures 7 x 13 a character on replay. The base is built before page_ and
// destroyed after it, so the fixed metrics are in force for the page's whole life.
class ReplayTest : public FixedMetricsTest {
 protected:
  ReplayTest() {
    page_.SetWidth(794);
    page_.SetHeight(1123);
  }
  TRpGraphicSurface page_;
  TCanvas canvas_;  // records; text is 7 x 13 per character
};

// The factors are 1588 / 794 = 2 across and 1 down. Pen widths follow the factor across, 3 to 6,
// with 1 left alone as in ScalePenWidth.
TEST_F(ReplayTest, APageTwiceAsWideDoublesXAndPenWidths) {
  page_.Pen()->SetWidth(3);
  page_.Rectangle(10, 20, 100, 50);
  page_.Pen()->SetWidth(1);
  page_.MoveTo(5, 5);
  page_.LineTo(400, 5);
  page_.Polygon({Point(1, 2), Point(3, 4), Point(5, 6)});
  page_.Font()->SetSize(10);
  page_.TextOut(30, 40, "ab");
  page_.PaintTo(&canvas_, Rect(0, 0, 1588, 1123));

  const std::vector<TCanvasOp> rects = OpsOf(canvas_, TCanvasOpKind::Rectangle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].Rect, Rect(20, 20, 200, 50));
  EXPECT_EQ(rects[0].PenWidth, 6);
  const std::vector<TCanvasOp> lines = OpsOf(canvas_, TCanvasOpKind::LineTo);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{Point(10, 5), Point(800, 5)}));
  EXPECT_EQ(lines[0].PenWidth, 1);
  EXPECT_EQ(OpsOf(canvas_, TCanvasOpKind::Polygon)[0].Points,
            (std::vector<TPoint>{Point(2, 2), Point(6, 4), Point(10, 6)}));
  const std::vector<TCanvasOp> texts = OpsOf(canvas_, TCanvasOpKind::TextOut);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Points[0], Point(60 + 3, 40));  // half a 7-pixel blank in
  EXPECT_EQ(texts[0].Text, u"ab");
  EXPECT_EQ(texts[0].FontSize, 10);  // y is not scaled
  // The page is clipped to the replay rectangle and unclipped at the end.
  EXPECT_EQ(canvas_.Operations().front().Kind, TCanvasOpKind::RemoveClip);
  EXPECT_EQ(canvas_.Operations()[1].Kind, TCanvasOpKind::ClipRect);
  EXPECT_EQ(canvas_.Operations()[1].Rect, Rect(0, 0, 1588, 1123));
  EXPECT_EQ(canvas_.Operations().back().Kind, TCanvasOpKind::RemoveClip);
}

// The pixel is replayed as a filled rectangle. At 8 / 794 both its edges, 5 and 6, scale to 0,
// which would be an empty rectangle and leave no mark, so it is widened to 1 x 1.
TEST_F(ReplayTest, APixelThatScalesToNothingStillFillsOneDevicePixel) {
  page_.SetPixels(5, 5, clRed);
  page_.PaintTo(&canvas_, Rect(0, 0, 8, 11));  // factor 0.01
  const std::vector<TCanvasOp> fills = OpsOf(canvas_, TCanvasOpKind::FillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Rect, Rect(0, 0, 1, 1));
  EXPECT_EQ(fills[0].BrushColor, clRed);
}

TEST_F(ReplayTest, WideDashedLinesAreLaidAsSegments) {
  // Width 3: dashes of 3 x 12 = 36 pixels and gaps of 12, from (100, 10) leftwards.
  canvas_.Pen()->SetStyle(psDash);
  canvas_.Pen()->SetWidth(3);
  canvas_.Brush()->SetStyle(bsClear);
  canvas_.MoveTo(100, 10);
  // The first dash runs from 100 to 64 and its gap to 52, the second dash from 52 to 16. The next
  // gap would reach 4, past the end at 10, so there is no third dash.
  DrawPatternLine(&canvas_, 10, 10);
  std::vector<TCanvasOp> lines = OpsOf(canvas_, TCanvasOpKind::LineTo);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{Point(100, 10), Point(64, 10)}));
  EXPECT_EQ(lines[1].Points, (std::vector<TPoint>{Point(52, 10), Point(16, 10)}));
  // The pieces are drawn with a solid pen, as a dashed one would break them up again. Afterwards
  // the caller's style is back and the pen stands at the end of the line, not of the last dash.
  EXPECT_EQ(lines[0].PenStyle, psSolid);
  EXPECT_EQ(canvas_.PenPos(), Point(10, 10));
  EXPECT_EQ(canvas_.Pen()->Style(), psDash);

  // A solid brush first lays the whole line in its colour, under the dashes.
  canvas_.ClearOperations();
  // Setting a colour also turns the clear brush from above into a solid one. Nothing else here
  // changes its style, and the extra line underneath depends on it.
  canvas_.Brush()->SetColor(clYellow);
  canvas_.Pen()->SetColor(clNavy);
  canvas_.MoveTo(100, 10);
  DrawPatternLine(&canvas_, 10, 10);
  lines = OpsOf(canvas_, TCanvasOpKind::LineTo);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{Point(100, 10), Point(10, 10)}));
  EXPECT_EQ(lines[0].PenColor, clYellow);
  EXPECT_EQ(lines[1].PenColor, clNavy);

  // Thin dotted pens, solid pens and lines of no length.
  canvas_.ClearOperations();
  canvas_.Pen()->SetStyle(psDot);
  canvas_.Pen()->SetWidth(1);
  DrawPatternLine(&canvas_, 50, 60);
  ASSERT_EQ(canvas_.Operations().size(), 1u);
  EXPECT_EQ(canvas_.Operations()[0].PenStyle, psDot);
  canvas_.ClearOperations();
  canvas_.Pen()->SetWidth(4);
  DrawPatternLine(&canvas_, 50, 60);
  EXPECT_TRUE(canvas_.Operations().empty());
  EXPECT_EQ(canvas_.PenPos(), Point(50, 60));
}

// The x argument counts only for left alignment and the y argument only for the top layout;
// otherwise the position comes from the rectangle. Right alignment starts at 200 - 28 + 3 = 175,
// so the 21 pixels of text end at 196.
TEST_F(ReplayTest, TextIsPlacedHalfABlankInsideItsRectangle) {
  // Blank 7 (half 3); "abc" plus a blank measures 28 across and 13 down.
  const struct {
    std::uint8_t alignment, layout;
    TPoint at;
  } cases[] = {
      {MetaAlignLeft, MetaLayoutTop, Point(13, 17)},
      {MetaAlignRight, MetaLayoutTop, Point(200 - 28 + 3, 17)},  // right end 4 in from the edge
      {MetaAlignCenter, MetaLayoutCenter, Point((0 + 200 - 28) / 2 + 3, (0 + 100 - 13) / 2)},
      {MetaAlignLeft, MetaLayoutBottom, Point(13, 100 - 13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment * 10 + c.layout);
    canvas_.ClearOperations();
    DrawTextInRect(&canvas_, Rect(0, 0, 200, 100), 10, 17, "abc", c.alignment, c.layout, 0);
    ASSERT_EQ(canvas_.Operations().size(), 1u);
    const TCanvasOp& op = canvas_.Operations()[0];
    EXPECT_EQ(op.Kind, TCanvasOpKind::TextRect);
    EXPECT_EQ(op.Rect, Rect(0, 0, 200, 100));
    EXPECT_EQ(op.Points[0], c.at);
  }
  canvas_.ClearOperations();
  // At 27 bytes the text plus a blank takes 28 x 7 = 196, which fits in 197, so one more blank
  // goes in. The 25 blanks do not divide evenly over two gaps, and the last gap gets the extra
  // one: 12 and 13.
  DrawTextInRect(&canvas_, Rect(0, 0, 200, 100), 0, 0, "a b c", MetaAlignJustify, MetaLayoutTop, MetaTextFlagAutoSize);
  ASSERT_EQ(canvas_.Operations().size(), 1u);
  EXPECT_EQ(canvas_.Operations()[0].Kind, TCanvasOpKind::TextOut);
  // Room 197: blanks go in while the text plus a blank fits, so it ends 28 bytes long (7 x 29 > 197).
  EXPECT_EQ(canvas_.Operations()[0].Text, u"a            b             c");
}

TEST_F(ReplayTest, AnEmptyClipRectangleMeansNoClipping) {
  ClipCanvasToRect(&canvas_, Rect(10, 10, 10, 50));
  ASSERT_EQ(canvas_.Operations().size(), 1u);
  EXPECT_EQ(canvas_.Operations()[0].Kind, TCanvasOpKind::RemoveClip);
  ClipCanvasToRect(&canvas_, Rect(10, 10, 11, 50));
  EXPECT_EQ(canvas_.Operations().back().Rect, Rect(10, 10, 11, 50));
}

// With parity the width is cut to 9 whole device pixels for each of the 10 picture columns, 90,
// plus one: 91 instead of 95. The height is not cut, and a text with no picture draws nothing.
TEST_F(ReplayTest, ParityCutsTheWidthToWholePictureColumns) {
  auto bitmap = CreateBitmap32(10, 4);
  const RawByteString data = GraphicToTaggedText(bitmap.get());
  DrawTaggedGraphic(&canvas_, Rect(0, 0, 95, 40), data, true);
  DrawTaggedGraphic(&canvas_, Rect(0, 0, 95, 40), data, false);
  DrawTaggedGraphic(&canvas_, Rect(0, 0, 95, 40), "NIL", true);
  const std::vector<TCanvasOp> draws = OpsOf(canvas_, TCanvasOpKind::StretchDraw);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].Rect, Rect(0, 0, 91, 40));
  EXPECT_EQ(draws[1].Rect, Rect(0, 0, 95, 40));
  EXPECT_EQ(draws[0].GraphicWidth, 10);
}

TEST_F(ReplayTest, ClipObjectsReplaceTheClipAndRestoreIt) {
  page_.SetClipRect(Rect(10, 10, 50, 50));
  page_.FillRect(Rect(0, 0, 100, 100));
  page_.ResetClipRect();
  // An unbalanced reset, as an old page file may hold: back to the replay rectangle.
  page_.CreateObject<TRpResetClipRectObject>();
  page_.FillRect(Rect(1, 1, 2, 2));
  page_.PaintTo(&canvas_, Rect(100, 200, 100 + 794, 200 + 1123));
  std::vector<TRect> clips;
  for (const TCanvasOp& op : canvas_.Operations())
    if (op.Kind == TCanvasOpKind::ClipRect) clips.push_back(op.Rect);
  EXPECT_EQ(clips, (std::vector<TRect>{Rect(100, 200, 894, 1323), Rect(110, 210, 150, 250), Rect(100, 200, 894, 1323),
                                       Rect(100, 200, 894, 1323)}));
  EXPECT_EQ(OpsOf(canvas_, TCanvasOpKind::FillRect).size(), 2u);
  // After a replay the page's own clip rectangle is the replay rectangle, in canvas coordinates,
  // not the one it had while recording.
  EXPECT_EQ(page_.ClipRect(), Rect(100, 200, 894, 1323));
}

// The clip object is still in force when the text object fails, so the last RemoveClip must come
// from the error path and not from a reset on the page. The fill behind the failing object is not
// reached.
TEST_F(ReplayTest, AFailingObjectStopsTheReplayUnclipped) {
  page_.SetClipRect(Rect(10, 10, 50, 50));
  page_.TextOut(0, 0, "x");
  dynamic_cast<TRpTextObject*>(page_.Objects(1))->Font.NameId = 5;  // no such font name
  page_.FillRect(Rect(0, 0, 1, 1));
  EXPECT_THROW(page_.PaintTo(&canvas_, Rect(0, 0, 794, 1123)), EListError);
  EXPECT_EQ(canvas_.Operations().back().Kind, TCanvasOpKind::RemoveClip);
  EXPECT_TRUE(OpsOf(canvas_, TCanvasOpKind::FillRect).empty());
  EXPECT_EQ(page_.ClipRect(), Rect(0, 0, 794, 1123));
}

TEST_F(ReplayTest, ReplayOntoTheRasterCanvasPaintsScaledAndClipped) {
  page_.SetWidth(10);
  page_.SetHeight(10);
  page_.SetClipRect(Rect(0, 0, 5, 10));
  page_.Brush()->SetColor(clRed);
  page_.FillRect(Rect(0, 0, 10, 10));
  page_.ResetClipRect();
  page_.SetPixels(9, 9, clBlue);
  auto bitmap = CreateBitmap32(20, 20);
  page_.PaintTo(bitmap->Canvas(), Rect(0, 0, 20, 20));
  EXPECT_EQ(bitmap->Pixel(0, 0), clRed);
  // The factor is 2: the clip ends at 10, so column 9 is the last red one, and page pixel (9, 9)
  // covers 18 and 19 both ways.
  EXPECT_EQ(bitmap->Pixel(9, 19), clRed);
  EXPECT_EQ(bitmap->Pixel(10, 0), clWhite);  // outside the clip
  EXPECT_EQ(bitmap->Pixel(18, 18), clBlue);
  EXPECT_EQ(bitmap->Pixel(19, 19), clBlue);
  EXPECT_EQ(bitmap->Pixel(17, 17), clWhite);
}

// At 96 pixels an inch, 750 points are 750 x 96 / 72 = 1000 pixels, so a width in pixels is
// already in thousandths of the em, the unit PDF uses for glyph widths.
TEST(FontMetricsTest, ArialAt750PointsGivesThousandthsOfAnEm) {
  // The page writer asks from its own thread: the shared measuring bitmap is left alone.
  TRpBitmap* shared = SharedMeasureBitmap();
  shared->SetSize(3, 2);
  shared->Canvas()->Font()->SetName(u"Courier New");
  shared->Canvas()->Font()->SetSize(9);
  TRpMetaFontMetrics metrics;
  QueryFontMetrics(u"Arial", fsBold | fsItalic, metrics);
  EXPECT_TRUE(metrics.TrueType);
  EXPECT_EQ(metrics.BaseFont, "Arial");
  EXPECT_EQ(metrics.FirstChar, 32);
  EXPECT_EQ(metrics.LastChar, 255);
  EXPECT_EQ(metrics.Widths['A'], 722);  // Arial Bold Italic
  EXPECT_EQ(metrics.Widths[31], 0);
  EXPECT_EQ(metrics.FontDescriptor.Styles, "BoldItalic");
  EXPECT_EQ(metrics.FontDescriptor.Flags, 32);
  EXPECT_EQ(metrics.FontDescriptor.Ascent, 905);
  EXPECT_EQ(metrics.FontDescriptor.Descent, 212);
  EXPECT_LT(metrics.FontDescriptor.ItalicAngle, 0);
  // The same record is filled a second time, so the bold italic values must be overwritten, down
  // to the empty Styles.
  QueryFontMetrics(u"Arial", 0, metrics);
  EXPECT_EQ(metrics.Widths['A'], 667);
  EXPECT_EQ(metrics.FontDescriptor.Styles, "");
  EXPECT_EQ(shared->Width(), 3);
  EXPECT_EQ(shared->Height(), 2);
  EXPECT_EQ(shared->Canvas()->Font()->Name(), u"Courier New");
  EXPECT_EQ(shared->Canvas()->Font()->Size(), 9);
  EXPECT_EQ(shared->Canvas()->Font()->Style(), 0);
}

}  // namespace
