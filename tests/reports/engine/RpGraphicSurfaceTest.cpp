// The page surface: what each drawing call records, macros, free rows, justified text, clip
// bookkeeping and copying between surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PageTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "reports/engine/RpCanvasReplay.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpTaggedGraphic.h"
#include "reports/engine/RpUtils.h"

namespace {

// Needs at least one recorded object, since an empty surface would give the index -1. The check is
// an EXPECT because ASSERT cannot be used in a function that returns a value, so an object of
// another type is reported here and the caller still receives null.
template <class T>
T* Last(const TRpGraphicSurface& surface) {
  T* object = dynamic_cast<T*>(surface.Objects(surface.ObjectCount() - 1));
  EXPECT_NE(object, nullptr);
  return object;
}

// The base fixture supplies fixed text metrics, under which these tests measure 10 pixels a byte
// and 20 pixels a line. GoogleTest builds a new fixture for each test, so page_ starts unopened
// and empty every time.
class SurfaceTest : public FixedMetricsTest {
 protected:
  TRpGraphicSurface page_;
};

TEST_F(SurfaceTest, LineToRecordsTheWidenedBoundsAndMovesThePen) {
  page_.MoveTo(10, 20);
  page_.Pen()->SetColor(clRed);
  page_.Pen()->SetWidth(3);
  page_.Pen()->SetStyle(psDash);
  page_.LineTo(4, 30);
  auto* line = Last<TRpLineObject>(page_);
  // The end points span 4..10 by 20..30, and the bounds go one pixel beyond them on each side,
  // although the pen is 3 wide. The line runs leftwards, so the bounds must order the x values
  // instead of taking them from start to end.
  EXPECT_EQ(line->BoundsRect, (TRpMetaRect{3, 19, 11, 31}));
  EXPECT_EQ(line->FromPoint, (TRpMetaPoint{10, 20}));
  EXPECT_EQ(line->ToPoint, (TRpMetaPoint{4, 30}));
  EXPECT_EQ(line->Pen, (TRpMetaPen{TRpMetaColor{255, 0, 0}, 5, 2, 3}));
  // The brush was never touched, so this is the default a new surface records along with a line.
  EXPECT_EQ(line->Brush, (TRpMetaBrush{TRpMetaColor{255, 255, 255}, 1}));
  EXPECT_EQ(page_.PenPos(), Point(4, 30));
  EXPECT_TRUE(page_.Opened());
  EXPECT_TRUE(page_.Modified());
}

TEST_F(SurfaceTest, EachShapeRecordsItsBoundsAndDrawingState) {
  page_.Brush()->SetColor(clBtnFace);  // system colours are resolved when recorded
  page_.Brush()->SetStyle(bsCross);
  // Drawing state stays in force until it is changed, so the one setting of pen and brush here
  // must appear in all the shapes below.
  page_.Pen()->SetMode(pmXor);
  page_.Rectangle(1, 2, 3, 4);
  page_.Ellipse(Rect(5, 6, 7, 8));
  page_.FillRect(Rect(9, 10, 11, 12));
  page_.Polygon({Point(10, 10), Point(30, 5), Point(20, 40)});
  page_.Polyline({Point(0, 0), Point(8, 2)});
  page_.SetPixels(50, 60, clBlue);
  ASSERT_EQ(page_.ObjectCount(), 6);
  // The resolved value of clBtnFace with the recorded code of bsCross. Objects hold plain red,
  // green and blue bytes, so a saved page does not depend on the system colours of the machine
  // that shows it.
  const TRpMetaBrush face{TRpMetaColor{240, 240, 240}, 7};
  auto* rectangle = dynamic_cast<TRpRectangleObject*>(page_.Objects(0));
  // Unlike a line or polygon, a rectangle keeps the given corners and is not widened.
  EXPECT_EQ(rectangle->BoundsRect, (TRpMetaRect{1, 2, 3, 4}));
  EXPECT_EQ(rectangle->Brush, face);
  EXPECT_EQ(rectangle->Pen.Mode, 15);
  EXPECT_EQ(rectangle->Pen.Width, 1);
  EXPECT_EQ(dynamic_cast<TRpEllipseObject*>(page_.Objects(1))->BoundsRect, (TRpMetaRect{5, 6, 7, 8}));
  EXPECT_EQ(dynamic_cast<TRpFillRectObject*>(page_.Objects(2))->Brush, face);
  auto* polygon = dynamic_cast<TRpPolygonObject*>(page_.Objects(3));
  // The points span 10..30 by 5..40, and one pixel is added on each side.
  EXPECT_EQ(polygon->BoundsRect, (TRpMetaRect{9, 4, 31, 41}));
  EXPECT_EQ(polygon->Points.size(), 3u);
  // Widening 0..8 by 0..2 gives negative edges, which are kept and not clamped to the page.
  EXPECT_EQ(dynamic_cast<TRpPolylineObject*>(page_.Objects(4))->BoundsRect, (TRpMetaRect{-1, -1, 9, 3}));
  auto* pixel = dynamic_cast<TRpPixelObject*>(page_.Objects(5));
  // A pixel covers a one by one rectangle, because the right and bottom edges lie just outside it.
  EXPECT_EQ(pixel->BoundsRect, (TRpMetaRect{50, 60, 51, 61}));
  EXPECT_EQ(pixel->Color, (TRpMetaColor{0, 0, 255}));
  EXPECT_EQ(page_.Pixels(50, 60), clBtnFace);  // no raster: the brush colour
}

TEST_F(SurfaceTest, TextRecordsItsExtentFontAndCodes) {
  page_.Font()->SetName(u"Arial");
  page_.Font()->SetSize(10);
  page_.Font()->SetStyle(fsBold | fsUnderline);
  page_.Font()->SetColor(clMaroon);
  page_.TextOut(100, 50, "abc");
  auto* text = Last<TRpTextObject>(page_);
  // Three bytes at 10 pixels give a width of 30, and the line height is 20, so (100, 50) extends
  // to (130, 70).
  EXPECT_EQ(text->BoundsRect, (TRpMetaRect{100, 50, 130, 70}));
  EXPECT_EQ(text->Origin, (TRpMetaPoint{100, 50}));
  EXPECT_EQ(text->TextFlags, MetaTextFlagAutoSize | MetaTextFlagKeepWhole);
  EXPECT_EQ(text->Alignment, MetaAlignLeft);
  EXPECT_EQ(text->Font.Name(), u"Arial");
  EXPECT_EQ(text->Font.Size, 10);
  // 10 points at 96 pixels per inch are 10 * 96 / 72 = 13.3, rounded to 13. The minus sign marks a
  // character height, as in Windows fonts.
  EXPECT_EQ(text->Font.Height, -13);
  EXPECT_EQ(text->Font.PixelsPerInch, 96);
  EXPECT_EQ(text->Font.Charset, 1);
  // Bold and underline combined into one number.
  EXPECT_EQ(text->Font.Style, 5);
  EXPECT_EQ(text->Font.Color, (TRpMetaColor{128, 0, 0}));
  page_.TextRectEx(Rect(0, 0, 90, 30), 4, 5, "x", MetaAlignCenter, MetaLayoutBottom, 0);
  text = Last<TRpTextObject>(page_);
  // TextRectEx records the rectangle it was given, not the measured extent of the text. The origin
  // is independent of that rectangle.
  EXPECT_EQ(text->BoundsRect, (TRpMetaRect{0, 0, 90, 30}));
  EXPECT_EQ(text->Origin, (TRpMetaPoint{4, 5}));
  EXPECT_EQ(text->Alignment, MetaAlignCenter);
  EXPECT_EQ(text->Layout, MetaLayoutBottom);
  EXPECT_EQ(text->TextFlags, 0);
  // Both texts use Arial, so they share one entry of the surface's font list.
  EXPECT_EQ(page_.Fonts()->Count(), 1);
}

TEST_F(SurfaceTest, WriteAndWritelnMoveThePenAlongAndDown) {
  page_.SetMargins(Rect(7, 9, 0, 0));
  // The pen is moved before anything has been drawn. The later Write must go on from here and not
  // from the margins, where opening the surface puts the pen.
  page_.MoveTo(100, 50);
  page_.Write("ab");
  // Write advances by the text width only: 100 + 2 * 10 = 120, on the same row.
  EXPECT_EQ(page_.PenPos(), Point(120, 50));
  page_.SetPenPos(Point(100, 50));
  page_.Writeln("abc");
  EXPECT_EQ(Last<TRpTextObject>(page_)->Origin, (TRpMetaPoint{100, 50}));
  // Writeln returns to the left margin, 7, and not to the x where the text began. It then goes
  // down one line height: 50 + 20 = 70.
  EXPECT_EQ(page_.PenPos(), Point(7, 70));
}

TEST_F(SurfaceTest, OpenPlacesThePenAtTheMarginsOnce) {
  // The size is set before the first drawing call, because the clip rectangle checked below is the
  // whole page.
  page_.SetWidth(200);
  page_.SetHeight(100);
  page_.SetMargins(Rect(7, 9, 0, 0));
  page_.Rectangle(0, 0, 1, 1);
  // The first drawing call opens the surface, which moves the pen to the left and top margins. The
  // rectangle itself does not move the pen.
  EXPECT_EQ(page_.PenPos(), Point(7, 9));
  EXPECT_EQ(page_.ClipRect(), Rect(0, 0, 200, 100));
  page_.MoveTo(50, 50);
  page_.Rectangle(0, 0, 1, 1);  // already open
  EXPECT_EQ(page_.PenPos(), Point(50, 50));
  // Clear drops the objects but keeps the page size and leaves the surface open.
  page_.Clear();
  EXPECT_EQ(page_.ObjectCount(), 0);
  EXPECT_EQ(page_.Width(), 200);
  EXPECT_TRUE(page_.Opened());
}

TEST_F(SurfaceTest, FontNamesAreRegisteredOnceIgnoringCase) {
  auto* text = page_.CreateObject<TRpTextObject>();
  // A text holds only an index into the font list of its surface. Setting a name looks it up there
  // and adds it when it is missing.
  text->Font.SetName(u"Arial");
  text->Font.SetName(u"Arial");
  EXPECT_EQ(page_.Fonts()->Count(), 1);
  text->Font.SetName(u"ARIAL");
  // The lookup ignores case, so ARIAL finds entry 0 and adds nothing.
  EXPECT_EQ(text->Font.NameId, 0);
  text->Font.SetName(u"Courier New");
  EXPECT_EQ(text->Font.NameId, 1);
  // The list holds two names, so index 7 is out of range. Storing it is accepted, and the error
  // comes only when the name is read.
  text->Font.NameId = 7;
  EXPECT_THROW(text->Font.Name(), EListError);
}

TEST_F(SurfaceTest, MacrosExpandFromThePageThenItsStorage) {
  auto page = std::make_shared<TRpGraphicSurface>();
  // The storage is a raw pointer because the test deletes it halfway, to see that the page lets go
  // of it.
  auto* storage = new TRpGraphicStorage(nullptr);
  page->SetStorage(storage);
  page->Macros()->Add(u"PageNo=3");
  page->Macros()->Add(u"Loop={PageNo}");
  storage->Macros()->Add(u"LastPageNumber=9");
  // The same name as on the page with another value: the page's 3 must win over this 1.
  storage->Macros()->Add(u"PageNo=1");
  // Names match ignoring case, but blanks inside the braces count. A name known to neither list
  // stays in the text with its braces, and so does an opening brace that is never closed.
  const struct {
    const char* text;
    const char* shown;
    bool asksStorage;  // some name is missing from the page's macros
  } cases[] = {
      {"{PageNo} of {LastPageNumber}", "3 of 9", true},
      {"{pageno}", "3", false},
      {"{Missing} {PageNo}", "{Missing} 3", true},
      {"{PageNo", "{PageNo", false},
      {"{Loop}", "{PageNo}", false},  // a value is not expanded again
      {"{ PageNo}", "{ PageNo}", true},
      {"{{PageNo}}", "{{PageNo}}", true},  // the name is "{PageNo"
      {"no macro", "no macro", false},
  };
  // One text is rewritten for every case, so the page-wide answer of UsesStorageMacros depends on
  // the current case alone.
  auto* text = page->CreateObject<TRpTextObject>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    text->Text = c.text;
    EXPECT_EQ(text->DisplayText(), c.shown);
    EXPECT_EQ(page->UsesStorageMacros(), c.asksStorage);
  }
  // A page file cannot make a text grow without end: expansion stops past 1 MiB.
  page->Macros()->Add(u"X=" + String(1000, u'x'));
  text->Text.clear();
  // Expanded in full this would be 5000 * 1000 = 5,000,000 bytes. The limit of 1,048,576 is passed
  // after about 1049 names, and the remaining ones are left as {X}.
  for (int i = 0; i < 5000; ++i) text->Text += "{X}";
  const RawByteString shown = text->DisplayText();
  EXPECT_GT(shown.size(), 1u << 20);
  // The upper bound allows one value of 1000 bytes to overshoot the limit, plus the whole
  // unexpanded text of 5000 * 3 = 15,000 bytes.
  EXPECT_LT(shown.size(), (1u << 20) + 1000 + 15000);
  EXPECT_EQ(shown.substr(shown.size() - 3), "{X}");
  delete storage;
  // Deleting the storage must clear the page's pointer to it, or the next expansion would read
  // freed memory. From then on a name found only in the storage stays unexpanded.
  EXPECT_EQ(page->Storage(), nullptr);
  text->Text = "{LastPageNumber}";
  EXPECT_EQ(text->DisplayText(), "{LastPageNumber}");
}

TEST_F(SurfaceTest, FindFreeRowClimbsAboveKeepWholeTexts) {
  // Adds a text that covers the rows from top to bottom. Only texts with the keep-whole flag block
  // a row.
  auto keepWhole = [this](int top, int bottom, std::uint16_t flags = MetaTextFlagKeepWhole) {
    auto* text = page_.CreateObject<TRpTextObject>();
    text->BoundsRect = TRpMetaRect{0, top, 10, bottom};
    text->TextFlags = flags;
  };
  keepWhole(90, 110);
  keepWhole(80, 95);
  keepWhole(40, 60, MetaTextFlagAutoSize);  // may be cut
  int row = 0;
  // Row 100 cuts the text 90..110, so the search climbs to 90. That cuts the text 80..95, so it
  // climbs again to 80, which cuts nothing. One pass that stopped after the first climb would give
  // 90.
  EXPECT_TRUE(page_.FindFreeRow(100, row));
  EXPECT_EQ(row, 80);
  EXPECT_TRUE(page_.FindFreeRow(50, row));
  EXPECT_EQ(row, 50);
  EXPECT_TRUE(page_.FindFreeRow(110, row));  // the bottom edge is no cut through it
  EXPECT_EQ(row, 110);
  // This text starts at row 0, so climbing above it leaves no room on the page. The call then
  // reports failure and sets the row to 0.
  keepWhole(0, 110);
  EXPECT_FALSE(page_.FindFreeRow(100, row));
  EXPECT_EQ(row, 0);
}

TEST_F(SurfaceTest, JustifiedTextIsWidenedFromTheRightmostGap) {
  // 10 pixels a byte: the text starts half a blank (5) in, so a rectangle 0..200 leaves 195.
  const struct {
    // The right edge decides the room. For 200 it is 195, which holds 19 bytes: 3 letters and 16
    // blanks, 8 in each gap. For 190 it is 185, which holds 18 bytes: 15 blanks, 7 in the left gap
    // and 8 in the right.
    int right;
    const char* text;
    const char* recorded;
  } cases[] = {
      {200, "a b c", "a        b        c"},  // 19 bytes: 190 <= 195 < 200
      {190, "a b c", "a       b        c"},   // the odd blank goes to the right-hand gap
      {200, "word", "word"},                  // no gap to widen
      {20, "a b c", "a b c"},                 // already wider than the room
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.right);
    page_.TextRectEx(Rect(0, 0, c.right, 20), 0, 0, c.text, MetaAlignJustify, MetaLayoutTop, 0);
    const RawByteString recorded = Last<TRpTextObject>(page_)->Text;
    EXPECT_EQ(recorded, c.recorded);
  }
}

TEST_F(SurfaceTest, JustifyingWithABlankOfNoWidthRecordsTheTextAsItIs) {
  // No number of blanks could fill the line here, and a count got by dividing by the blank's width
  // would divide by zero.
  TRpFixedTextMetrics noBlank(0);  // every byte measures 0
  // SetTextMetrics hands back the metrics it replaces. They must be put back before noBlank goes
  // out of scope, or later measuring would use a dead object.
  TRpTextMetrics* previous = SetTextMetrics(&noBlank);
  page_.TextRectEx(Rect(0, 0, 500, 20), 0, 0, "a b", MetaAlignJustify, MetaLayoutTop, 0);
  SetTextMetrics(previous);
  EXPECT_EQ(Last<TRpTextObject>(page_)->Text, "a b");
}

TEST_F(SurfaceTest, ClipRectanglesNestAndAnUnbalancedResetRecordsNothing) {
  page_.SetWidth(300);
  page_.SetHeight(200);
  page_.SetClipRect(Rect(10, 10, 100, 100));
  page_.SetClipRect(Rect(20, 20, 50, 50));
  EXPECT_EQ(page_.ClipRect(), Rect(20, 20, 50, 50));
  page_.ResetClipRect();
  // The reset object records the rectangle that is being left, the inner one, while the surface
  // returns to the outer one.
  EXPECT_EQ(Last<TRpResetClipRectObject>(page_)->BoundsRect, (TRpMetaRect{20, 20, 50, 50}));
  EXPECT_EQ(page_.ClipRect(), Rect(10, 10, 100, 100));
  page_.ResetClipRect();
  // With both rectangles popped, the clip is the whole page again.
  EXPECT_EQ(page_.ClipRect(), Rect(0, 0, 300, 200));
  const int objects = page_.ObjectCount();
  // Nothing is left to pop. The error must come before an object is recorded, or the page would
  // hold a reset without its matching set.
  EXPECT_THROW(page_.ResetClipRect(), EListError);
  EXPECT_EQ(page_.ObjectCount(), objects);
  EXPECT_EQ(page_.ClipRect(), Rect(0, 0, 300, 200));
}

TEST_F(SurfaceTest, OrientationAndPaperSizeLiveInTheMacros) {
  EXPECT_EQ(page_.Orientation(), 1);
  EXPECT_EQ(page_.PaperWidth(), 0);
  // Values that are not numbers are read like missing ones, giving width 0 and orientation 1.
  page_.Macros()->Add(u"PaperWidth=abc");
  page_.Macros()->Add(u"Orientation=x");
  EXPECT_EQ(page_.PaperWidth(), 0);
  EXPECT_EQ(page_.Orientation(), 1);
  page_.SetOrientation(2);
  page_.SetPaperWidth(210);
  page_.SetPaperHeight(297);
  page_.SetWidth(794);
  page_.SetHeight(1123);
  // The setter replaces the unreadable entry added above, and it writes the number as text with
  // four decimals.
  EXPECT_EQ(page_.Macros()->Values(u"PaperWidth"), u"210.0000");
  // Orientation 2 swaps width and height in the oriented getters only. The stored sizes stay as
  // they were set: paper 210 by 297, page 794 by 1123.
  EXPECT_EQ(page_.OrientedPaperWidth(), 297);
  EXPECT_EQ(page_.OrientedWidth(), 1123);
  EXPECT_EQ(page_.OrientedHeight(), 794);
}

TEST_F(SurfaceTest, ClonesAreIndependentAndRegisterTheirFonts) {
  auto* polygon = page_.CreateObject<TRpPolygonObject>();
  polygon->Points = {{1, 2}, {3, 4}};
  polygon->BoundsRect = PointsBounds(polygon->Points);
  polygon->Tag = 5;
  auto* text = page_.CreateObject<TRpTextObject>();
  text->Font.SetName(u"Times New Roman");
  text->Text = "t";
  TRpGraphicSurface other;
  // Takes index 0 in the other surface, so the index the cloned text has on its own page cannot be
  // right there by chance.
  other.Fonts()->Add(u"Arial");
  auto* copy = dynamic_cast<TRpPolygonObject*>(polygon->Clone(&other));
  copy->Offset(10, 20);
  EXPECT_EQ(polygon->Points[0], (TRpMetaPoint{1, 2}));
  EXPECT_EQ(copy->Points[0], (TRpMetaPoint{11, 22}));
  // The bounds of the points, (0, 1, 4, 5), shifted by (10, 20). Offset has to move the points and
  // the bounds together.
  EXPECT_EQ(copy->BoundsRect, (TRpMetaRect{10, 21, 14, 25}));
  // A clone does not take over the tag.
  EXPECT_EQ(copy->Tag, 0);
  auto* textCopy = dynamic_cast<TRpTextObject*>(text->Clone(&other));
  // The clone is given the index of its font name in the new surface's list, where Arial is
  // already entry 0.
  EXPECT_EQ(textCopy->Font.NameId, 1);
  EXPECT_EQ(textCopy->Font.Name(), u"Times New Roman");
}

TEST_F(SurfaceTest, ObjectsTakeTheCurrentGroupId) {
  // The counter outlives a single test, so ids are compared with each other and not with fixed
  // numbers.
  const int group = NewGroupId();
  EXPECT_EQ(NewGroupId(), group + 1);
  page_.Rectangle(0, 0, 1, 1);
  // An object takes the id handed out last, here by the second NewGroupId call.
  EXPECT_EQ(page_.Objects(0)->GroupId, group + 1);
  EXPECT_EQ(page_.Objects(0)->GeneratorId, 0);
}

TEST_F(SurfaceTest, DrawingAnotherSurfaceCopiesItsObjectsAndMacros) {
  TRpGraphicSurface band;
  band.SetWidth(100);
  band.SetHeight(100);
  band.Rectangle(10, 10, 20, 20);
  band.TextOut(60, 60, "x");
  band.Macros()->Add(u"Band=1");
  page_.Draw(5, 7, band);
  ASSERT_EQ(page_.ObjectCount(), 2);
  // The band's rectangle shifted by (5, 7). A text's origin has to move by the same amount as its
  // bounds.
  EXPECT_EQ(page_.Objects(0)->BoundsRect, (TRpMetaRect{15, 17, 25, 27}));
  EXPECT_EQ(dynamic_cast<TRpTextObject*>(page_.Objects(1))->Origin, (TRpMetaPoint{65, 67}));
  EXPECT_EQ(page_.Macros()->Values(u"Band"), u"1");

  // The upper-left 50-pixel square doubled into (100, 100, 200, 200): the rectangles meet the
  // source and double, pens included, inside a clip of the destination; the text does not.
  TRpGraphicSurface scaled;
  // Now the band holds two rectangles in the same place, the first with pen width 1 and this one
  // with 2, and the text at (60, 60).
  band.Pen()->SetWidth(2);
  band.Rectangle(10, 10, 20, 20);
  // The factor is 100 / 50 = 2, so the edges 10 and 20 become 100 + 2 * 10 = 120 and 100 + 2 * 20
  // = 140. The text starts at 60, beyond the source square, and is left out.
  scaled.CopyRect(Rect(100, 100, 200, 200), band, Rect(0, 0, 50, 50));
  ASSERT_EQ(scaled.ObjectCount(), 4);
  EXPECT_EQ(scaled.Objects(0)->TypeId(), TRpObjectType::SetClipRect);
  EXPECT_EQ(scaled.Objects(0)->BoundsRect, (TRpMetaRect{100, 100, 200, 200}));
  EXPECT_EQ(scaled.Objects(1)->BoundsRect, (TRpMetaRect{120, 120, 140, 140}));
  EXPECT_EQ(dynamic_cast<TRpRectangleObject*>(scaled.Objects(2))->Pen.Width, 4);
  EXPECT_EQ(dynamic_cast<TRpRectangleObject*>(scaled.Objects(1))->Pen.Width, 2);  // width 1 scales to 2
  EXPECT_EQ(scaled.Objects(3)->TypeId(), TRpObjectType::ResetClipRect);
  // The copy closes its own clip, so the surface is back to its page rectangle, which is empty
  // because no size was set.
  EXPECT_EQ(scaled.ClipRect(), Rect(0, 0, 0, 0));

  // The source is 5..5 wide, so there is no factor to compute. The error comes before the opening
  // clip is recorded, and the count stays at 4.
  EXPECT_THROW(scaled.CopyRect(Rect(0, 0, 10, 10), band, Rect(5, 5, 5, 20)), EZeroDivide);
  EXPECT_EQ(scaled.ObjectCount(), 4);
}

TEST_F(SurfaceTest, CopyRectScalesEveryKindAndAtScaleOneOnlyMendsPens) {
  TRpGraphicSurface band;
  // Objects are created directly, without drawing calls, so that fields can hold chosen values.
  auto* text = band.CreateObject<TRpTextObject>();
  text->BoundsRect = TRpMetaRect{2, 3, 12, 13};
  text->Origin = TRpMetaPoint{2, 3};
  text->Font.Size = 7;
  text->Font.SetName(u"Arial");
  band.CreateObject<TRpFillRectObject>()->BoundsRect = TRpMetaRect{1, 1, 5, 5};
  band.CreateObject<TRpImageObject>()->BoundsRect = TRpMetaRect{0, 0, 3, 3};
  auto* line = band.CreateObject<TRpLineObject>();
  line->FromPoint = TRpMetaPoint{1, 2};
  line->ToPoint = TRpMetaPoint{3, 4};
  line->BoundsRect = TRpMetaRect{0, 1, 4, 5};
  line->Pen.Width = -3;  // as a page file may hold it
  auto* polygon = band.CreateObject<TRpPolygonObject>();
  polygon->Points = {{1, 1}, {4, 6}};
  polygon->BoundsRect = PointsBounds(polygon->Points);
  polygon->Pen.Width = 2;
  for (const int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    TRpGraphicSurface target;
    target.CopyRect(Rect(10, 20, 10 + 20 * scale, 20 + 20 * scale), band, Rect(0, 0, 20, 20));
    // The five objects of the band between a clip and its reset, so each object of the band is
    // found one index higher here.
    ASSERT_EQ(target.ObjectCount(), 7);
    // Where a source coordinate must land: at scale 3, x = 2 goes to 10 + 2 * 3 = 16.
    const auto at = [&](int v, int offset) { return offset + v * scale; };
    auto* t = dynamic_cast<TRpTextObject*>(target.Objects(1));
    EXPECT_EQ(t->BoundsRect, (TRpMetaRect{at(2, 10), at(3, 20), at(12, 10), at(13, 20)}));
    EXPECT_EQ(t->Origin, (TRpMetaPoint{at(2, 10), at(3, 20)}));
    // The font size grows with the rectangle, from 7 to 21 at scale 3.
    EXPECT_EQ(t->Font.Size, 7 * scale);
    EXPECT_EQ(target.Objects(2)->BoundsRect, (TRpMetaRect{at(1, 10), at(1, 20), at(5, 10), at(5, 20)}));
    EXPECT_EQ(target.Objects(3)->BoundsRect, (TRpMetaRect{10, 20, at(3, 10), at(3, 20)}));
    auto* l = dynamic_cast<TRpLineObject*>(target.Objects(4));
    EXPECT_EQ(l->ToPoint, (TRpMetaPoint{at(3, 10), at(4, 20)}));
    EXPECT_EQ(l->Pen.Width, 1);  // a negative width becomes 1 at any scale
    auto* p = dynamic_cast<TRpPolygonObject*>(target.Objects(5));
    EXPECT_EQ(p->Points[1], (TRpMetaPoint{at(4, 10), at(6, 20)}));
    EXPECT_EQ(p->Pen.Width, 2 * scale);
  }
}

TEST_F(SurfaceTest, AssignCopiesTheOwnFieldsOnlyFromTheSameKind) {
  TRpGraphicSurface page;
  auto* fill = page.CreateObject<TRpFillRectObject>();
  fill->BoundsRect = TRpMetaRect{1, 2, 3, 4};
  fill->Brush.Color = TRpMetaColor{9, 8, 7};
  auto* other = page.CreateObject<TRpFillRectObject>();
  other->Assign(*fill);
  EXPECT_EQ(other->Brush.Color, (TRpMetaColor{9, 8, 7}));
  auto* rectangle = page.CreateObject<TRpRectangleObject>();
  const TRpMetaBrush before = rectangle->Brush;
  // Both kinds have a brush, but own fields are copied only when the source is of the same type.
  // The bounds belong to the shared base and are copied in any case.
  rectangle->Assign(*fill);  // another kind: the base values only
  EXPECT_EQ(rectangle->BoundsRect, (TRpMetaRect{1, 2, 3, 4}));
  EXPECT_EQ(rectangle->Brush, before);
  auto* pixel = page.CreateObject<TRpPixelObject>();
  pixel->Color = TRpMetaColor{1, 1, 1};
  pixel->Assign(*rectangle);
  EXPECT_EQ(pixel->Color, (TRpMetaColor{1, 1, 1}));
}

// Font indexes mean something only within one surface, so a copy has to translate them through the
// names. Copying the numbers alone would change fonts as soon as the two lists differ.
TEST_F(SurfaceTest, CopiedTextsKeepTheirFontNamesWhateverTheTargetFontsAre) {
  struct Case {
    const char* name;
    std::vector<String> targetFonts;  // before the copy
    std::vector<String> expectedFonts;
  };
  // Names the target already has keep their place and spelling, and missing ones go to the end. In
  // the last case Courier New maps to entry 1 and Arial is added as entry 2.
  const Case cases[] = {
      {"empty target", {}, {u"Arial", u"Courier New"}},
      {"names in another order", {u"Courier New", u"Arial"}, {u"Courier New", u"Arial"}},
      {"one name there, ignoring case", {u"Tahoma", u"COURIER NEW"}, {u"Tahoma", u"COURIER NEW", u"Arial"}},
  };
  TRpGraphicSurface band;
  band.SetWidth(100);
  band.SetHeight(100);
  for (const char* font : {"Arial", "Courier New", "Arial", "Courier New"}) {
    band.Font()->SetName(Win1252ToString(font));
    // Each text is the name of its own font, so the expected name can be read from the copy
    // itself.
    band.TextOut(1, 1, font);
  }
  band.Font()->SetName(u"Tahoma");  // a name no text uses: not copied
  // Lies beyond the source rectangle 0..100, so Draw copies it and CopyRect does not.
  band.TextOut(200, 200, "outside");
  band.Fonts()->Add(u"Unused");
  // Arial, Courier New, Tahoma and Unused, each once although two of them are set twice.
  ASSERT_EQ(band.Fonts()->Count(), 4);
  for (const Case& c : cases) {
    for (int way = 0; way < 2; ++way) {
      SCOPED_TRACE(std::string(c.name) + (way ? " (CopyRect)" : " (Draw)"));
      TRpGraphicSurface target;
      for (const String& name : c.targetFonts) target.Fonts()->Add(name);
      if (way == 0) target.Draw(0, 0, band);
      else target.CopyRect(Rect(0, 0, 100, 100), band, Rect(0, 0, 100, 100));
      std::vector<String> names;
      for (int i = 0; i < target.ObjectCount(); ++i)
        if (auto* text = dynamic_cast<TRpTextObject*>(target.Objects(i))) {
          const String expected = Win1252ToString(text->Text == "outside" ? "Tahoma" : text->Text);
          EXPECT_EQ(text->Font.Name().size(), expected.size());
          EXPECT_TRUE(SameText(text->Font.Name(), expected)) << text->Text;
        }
      for (int i = 0; i < target.Fonts()->Count(); ++i) names.push_back(target.Fonts()->At(i));
      std::vector<String> expected = c.expectedFonts;
      if (way == 0 && std::find(expected.begin(), expected.end(), u"Tahoma") == expected.end())
        expected.push_back(u"Tahoma");  // Draw copies the outside text too
      EXPECT_EQ(names, expected);
    }
  }
}

TEST_F(SurfaceTest, DrawingASurfaceTwiceOrOntoItselfGivesTheSameCopies) {
  page_.Font()->SetName(u"Arial");
  page_.TextOut(1, 2, "a");
  page_.Font()->SetName(u"Courier New");
  page_.TextOut(3, 4, "c");
  page_.Rectangle(0, 0, 5, 5);
  TRpGraphicSurface target;
  target.Draw(0, 0, page_);
  target.Draw(10, 0, page_);
  // This comes after the two draws on the target, which must still see three objects. Drawing onto
  // itself has to stop at the objects present at the start, or it would go on copying its own
  // copies.
  page_.Draw(10, 0, page_);
  for (const TRpGraphicSurface* surface : {static_cast<const TRpGraphicSurface*>(&target), static_cast<const TRpGraphicSurface*>(&page_)}) {
    ASSERT_EQ(surface->ObjectCount(), 6);
    // The second draw finds both names registered and adds none.
    EXPECT_EQ(surface->Fonts()->Text(), u"Arial\r\nCourier New\r\n");
    for (int i = 0; i < 3; ++i) {
      const TRpGraphicObject* first = surface->Objects(i);
      const TRpGraphicObject* second = surface->Objects(i + 3);
      EXPECT_EQ(first->TypeId(), second->TypeId());
      EXPECT_EQ(second->BoundsRect.Left, first->BoundsRect.Left + 10);
      if (auto* text = dynamic_cast<const TRpTextObject*>(first)) {
        auto* again = dynamic_cast<const TRpTextObject*>(second);
        EXPECT_EQ(again->Text, text->Text);
        EXPECT_EQ(again->Font.Name(), text->Font.Name());
        EXPECT_EQ(again->Font.Size, text->Font.Size);
      }
    }
  }
  // The source keeps its objects.
  EXPECT_EQ(dynamic_cast<TRpTextObject*>(target.Objects(1))->Font.Name(), u"Courier New");

  // A text whose font index is outside its surface's list cannot be copied.
  TRpGraphicSurface broken;
  broken.CreateObject<TRpTextObject>()->Font.NameId = 3;
  EXPECT_THROW(target.Draw(0, 0, broken), EListError);
}

// Every kind of object, texts in two fonts, and a macro.
void FillWithEveryKind(TRpGraphicSurface& surface) {
  surface.SetWidth(300);
  surface.SetHeight(200);
  // Courier New is registered before Arial, so a target listing them the other way round forces
  // the indexes to be translated.
  surface.Font()->SetName(u"Courier New");
  surface.TextOut(1, 2, "first {PageNo} text, long enough to live on the heap");
  surface.Font()->SetName(u"Arial");
  surface.TextRectEx(Rect(0, 0, 90, 20), 3, 4, "second", MetaAlignCenter, MetaLayoutBottom, MetaTextFlagKeepWhole);
  surface.Pen()->SetWidth(2);
  surface.MoveTo(5, 5);
  surface.LineTo(50, 60);
  surface.Rectangle(1, 1, 9, 9);
  surface.Ellipse(2, 2, 8, 8);
  surface.FillRect(Rect(3, 3, 7, 7));
  surface.Polygon({Point(10, 10), Point(30, 5), Point(20, 40)});
  surface.Polyline({Point(0, 0), Point(8, 2)});
  surface.SetPixels(50, 60, clBlue);
  surface.SetClipRect(Rect(0, 0, 40, 40));
  auto picture = CreateBitmap32(4, 3);
  surface.StretchDraw(Rect(0, 0, 8, 6), picture.get(), true);
  // The clip is closed again, so the function can be called repeatedly on one surface without
  // leaving rectangles nested.
  surface.ResetClipRect();
  surface.Macros()->Add(u"Band=1");
}

// Comparing saved bytes checks every saved field of two pages at once, including the order of
// their objects.
RawByteString PageBytes(const TRpGraphicSurface& page) {
  TMemoryStream stream;
  page.SaveToStream(&stream);
  return stream.DataString();
}

TEST_F(SurfaceTest, DrawTakingGivesWhatDrawGivesAndEmptiesTheSource) {
  const struct {
    const char* name;
    std::vector<String> targetFonts;
    int targetObjects;  // drawn on the target before
  } cases[] = {{"empty target", {}, 0}, {"fonts in another order", {u"Arial", u"Tahoma", u"COURIER NEW"}, 0},
               {"target with objects of its own", {u"Times New Roman"}, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Source and twin are filled alike because DrawTaking empties what it is given. The twin goes
    // through the plain Draw and supplies the expected result.
    TRpGraphicSurface copied, taken, source, twin;
    for (TRpGraphicSurface* target : {&copied, &taken}) {
      for (const String& name : c.targetFonts) target->Fonts()->Add(name);
      for (int i = 0; i < c.targetObjects; ++i) target->TextOut(i, i, "own text of the target, on the heap too");
    }
    FillWithEveryKind(source);
    FillWithEveryKind(twin);
    // Only this object has a tag. Taking it over must reset the tag to 0, just as a copy made by
    // Clone starts without one.
    source.CreateObject<TRpPixelObject>()->Tag = 7;
    twin.CreateObject<TRpPixelObject>();
    copied.Draw(5, 7, twin);
    taken.DrawTaking(5, 7, source);
    EXPECT_EQ(PageBytes(taken), PageBytes(copied));
    EXPECT_EQ(taken.Fonts()->Text(), copied.Fonts()->Text());
    EXPECT_EQ(taken.Objects(taken.ObjectCount() - 1)->Tag, 0);
    // Objects that change hands must point to their new surface, since a text finds its font name
    // and macros through it.
    for (int i = 0; i < taken.ObjectCount(); ++i) EXPECT_EQ(taken.Objects(i)->Surface(), &taken);
    // Only the objects leave. The source keeps its font list and macros.
    EXPECT_EQ(source.ObjectCount(), 0);
    EXPECT_EQ(source.Fonts()->Count(), 2);
    EXPECT_EQ(source.Macros()->Text(), u"Band=1\r\n");

    // The source is used again: its new objects take none of the memory of those it gave.
    const RawByteString before = PageBytes(taken);
    // Each round refills the emptied source with many objects and gives them away again, so memory
    // wrongly shared with earlier ones would be overwritten.
    for (int round = 0; round < 3; ++round) {
      source.Clear();
      for (int i = 0; i < 200; ++i) FillWithEveryKind(source);
      taken.DrawTaking(0, 0, source);
      EXPECT_EQ(source.ObjectCount(), 0);
    }
    // Both targets are emptied, so the last comparison covers a surface pair that has already been
    // through many rounds against a plain copy.
    taken.Clear();
    copied.Clear();
    twin.Clear();
    FillWithEveryKind(twin);
    copied.Draw(0, 0, twin);
    source.Clear();
    FillWithEveryKind(source);
    taken.DrawTaking(0, 0, source);
    EXPECT_EQ(PageBytes(taken), PageBytes(copied));
  }
}

TEST_F(SurfaceTest, DrawTakingAFaultySurfaceOrItselfMovesNothing) {
  TRpGraphicSurface target, broken;
  target.Rectangle(0, 0, 4, 4);
  broken.Rectangle(1, 1, 2, 2);
  // The faulty text comes after a sound rectangle, so moving objects one by one until the error
  // would already have taken the rectangle.
  broken.CreateObject<TRpTextObject>()->Font.NameId = 3;  // no such font
  EXPECT_THROW(target.DrawTaking(0, 0, broken), EListError);
  EXPECT_EQ(target.ObjectCount(), 1);
  EXPECT_EQ(broken.ObjectCount(), 2);
  EXPECT_EQ(broken.Objects(0)->Surface(), &broken);

  // Onto itself: a copy, as Draw.
  FillWithEveryKind(target);
  const int count = target.ObjectCount();
  // Source and target are the same, so nothing may be emptied. The count doubles, and copy number
  // count + i belongs to object i.
  target.DrawTaking(10, 0, target);
  ASSERT_EQ(target.ObjectCount(), 2 * count);
  EXPECT_EQ(target.Objects(count)->BoundsRect.Left, target.Objects(0)->BoundsRect.Left + 10);
}

TEST_F(SurfaceTest, ManyObjectsKeepTheirOwnValuesThroughClearAndDelete) {
  // Enough objects of every size to need several blocks, then again after Clear.
  const auto fill = [](TRpGraphicSurface& surface, int count) {
    // Every value follows from i, so the check below can compute it again without a stored list.
    // Text lengths run from 20 to 69 and point counts from 1 to 7.
    for (int i = 0; i < count; ++i) {
      switch (i % 3) {
        case 0: {
          auto* text = surface.CreateObject<TRpTextObject>();
          text->Text = RawByteString(20 + i % 50, static_cast<char>('a' + i % 26));
          text->Font.SetName(u"Arial");
          break;
        }
        case 1: surface.CreateObject<TRpPolygonObject>()->Points.assign(static_cast<std::size_t>(1 + i % 7), TRpMetaPoint{i, -i}); break;
        // The cast wraps, so i = 257 gives 1. The check applies the same cast.
        default: surface.CreateObject<TRpPixelObject>()->Color = TRpMetaColor{static_cast<std::uint8_t>(i), 1, 2}; break;
      }
      // Uses i as the object's index, so the surface must be empty when fill is called.
      surface.Objects(i)->BoundsRect = TRpMetaRect{i, i + 1, i + 2, i + 3};
    }
  };
  // skipped is the number of the one deleted object, or -1 for none. Behind it the position lags
  // by one: with 7 deleted, the values of i = 8 are found at index 7.
  const auto check = [](const TRpGraphicSurface& surface, int count, int skipped) {
    ASSERT_EQ(surface.ObjectCount(), count - (skipped >= 0 ? 1 : 0));
    for (int i = 0, at = 0; i < count; ++i) {
      if (i == skipped) continue;
      SCOPED_TRACE(i);
      const TRpGraphicObject* object = surface.Objects(at++);
      EXPECT_EQ(object->BoundsRect, (TRpMetaRect{i, i + 1, i + 2, i + 3}));
      if (auto* text = dynamic_cast<const TRpTextObject*>(object))
        EXPECT_EQ(text->Text, RawByteString(20 + i % 50, static_cast<char>('a' + i % 26)));
      else if (auto* polygon = dynamic_cast<const TRpPolygonObject*>(object))
        EXPECT_EQ(polygon->Points, TRpMetaPointArray(static_cast<std::size_t>(1 + i % 7), TRpMetaPoint{i, -i}));
      else
        EXPECT_EQ(dynamic_cast<const TRpPixelObject*>(object)->Color, (TRpMetaColor{static_cast<std::uint8_t>(i), 1, 2}));
    }
  };
  fill(page_, 3000);
  check(page_, 3000, -1);
  page_.Clear();
  EXPECT_EQ(page_.ObjectCount(), 0);
  fill(page_, 500);
  page_.DeleteObject(7);
  page_.CreateObject<TRpPixelObject>();  // after the deleted one's place
  // Removes the object just created. Filling and freeing a place after a deletion must leave the
  // remaining 499 objects and their order unchanged.
  page_.DeleteObject(page_.ObjectCount() - 1);
  check(page_, 500, 7);
  TRpGraphicSurface copy;
  copy.Draw(0, 0, page_);
  // The copy must own its texts and points, so emptying the source before the check must not
  // affect it.
  page_.Clear();
  check(copy, 500, 7);
}

TEST_F(SurfaceTest, ClipDrawKeepsThePartOfThePictureInsideTheRectangle) {
  auto picture = CreateBitmap32(10, 10);
  picture->SetPixel(3, 3, clRed);
  picture->SetPixel(0, 0, clBlue);
  // Centring puts the 10 pixel picture at (4 - 10) / 2 = -3, so its pixel (3, 3) falls on (0, 0)
  // and the blue corner is cut away.
  page_.ClipDraw(Rect(0, 0, 4, 4), picture.get(), true);  // centred: placed at (-3, -3)
  auto* image = Last<TRpImageObject>(page_);
  EXPECT_EQ(image->BoundsRect, (TRpMetaRect{0, 0, 4, 4}));
  std::unique_ptr<TGraphic> part = GraphicFromTaggedText(image->Data);
  auto* bitmap = dynamic_cast<TBitmap*>(part.get());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 4);
  EXPECT_EQ(bitmap->Pixel(0, 0), clRed);
  page_.ClipDraw(Rect(2, 2, 50, 50), picture.get(), false);
  // Without centring the picture starts at the corner (2, 2) and ends at 12. The bounds follow the
  // visible part and not the larger rectangle.
  EXPECT_EQ(Last<TRpImageObject>(page_)->BoundsRect, (TRpMetaRect{2, 2, 12, 12}));
  const int objects = page_.ObjectCount();
  page_.ClipDraw(Rect(5, 5, 5, 50), picture.get(), false);  // nothing of it inside
  EXPECT_EQ(page_.ObjectCount(), objects);
}

TEST_F(SurfaceTest, CopyRectFromACanvasRecordsItsPixels) {
  auto screen = CreateBitmap32(20, 20);
  screen->SetPixel(6, 7, clRed);
  page_.CopyRect(Rect(0, 0, 40, 20), screen->Canvas(), Rect(5, 5, 15, 15));
  auto* image = Last<TRpImageObject>(page_);
  EXPECT_EQ(image->BoundsRect, (TRpMetaRect{0, 0, 40, 20}));
  std::unique_ptr<TGraphic> copy = GraphicFromTaggedText(image->Data);
  auto* bitmap = dynamic_cast<TBitmap*>(copy.get());
  ASSERT_NE(bitmap, nullptr);
  // The source part is stored at its own size of 10 by 10. Stretching to 40 by 20 is left to
  // whoever draws the recorded bounds.
  EXPECT_EQ(bitmap->Width(), 10);
  // Positions count from the corner of the source part, so (6, 7) becomes (6 - 5, 7 - 5) = (1, 2).
  EXPECT_EQ(bitmap->Pixel(1, 2), clRed);
  EXPECT_EQ(bitmap->Pixel(0, 0), clWhite);
}

TEST_F(SurfaceTest, PicturesAreRecordedAsTaggedText) {
  auto picture = CreateBitmap32(8, 4);
  page_.Draw(5, 6, picture.get(), true);
  auto* image = Last<TRpImageObject>(page_);
  // Draw keeps the picture's own size: 5 + 8 = 13 and 6 + 4 = 10.
  EXPECT_EQ(image->BoundsRect, (TRpMetaRect{5, 6, 13, 10}));
  EXPECT_TRUE(image->Parity);
  // A tag naming the format, followed by the picture file itself, which for a bitmap begins with
  // BM.
  EXPECT_EQ(image->Data.substr(0, 5), "BMPBM");
  page_.ScaleDraw(Rect(0, 0, 100, 100), picture.get(), true);  // 8 x 4 into a square: 100 x 50, centred
  // The smaller factor counts: 100 / 8 = 12.5 against 100 / 4 = 25. That gives 100 by 50, and the
  // remaining 50 rows are split into 25 above and 25 below.
  EXPECT_EQ(Last<TRpImageObject>(page_)->BoundsRect, (TRpMetaRect{0, 25, 100, 75}));
  // A missing picture is still recorded, with a marker in place of the data.
  page_.StretchDraw(Rect(0, 0, 1, 1), nullptr, false);
  EXPECT_EQ(Last<TRpImageObject>(page_)->Data, "NIL");
}

}  // namespace
