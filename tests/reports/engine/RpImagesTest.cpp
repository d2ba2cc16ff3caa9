/*
 * Checks how the image and figure controls size themselves, keep their properties consistent and
 * record themselves on a report's surface. Each test starts with a stub report that is preparing
 * and has its surface open; New puts a control on it, the test sets properties, and Print records
 * the control. The results are read back as surface objects: an image with tagged data, a polygon,
 * or fills for the background. All prints of a test share that one surface, so it has to be
 * cleared before each of them, and objects read from it belong to the latest print only.
 */
#include "reports/engine/RpImages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "RpControlsTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "reports/engine/RpCanvasReplay.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpTaggedGraphic.h"

namespace {

RawByteString Fixture(const char* name) {
  return ReadFileBytes(Utf8ToString(std::string(DARUZ_SOURCE_DIR) + "/tests/reports/engine/data/" + name));
}

class RpImagesTest : public ::testing::Test {
 protected:
  // The report is set to preparing before any control exists, so controls measure and print as
  // they do in a real run, not as at design time.
  void SetUp() override {
    owner = std::make_unique<TComponent>(nullptr);
    report = new TStubReport(owner.get());
    report->preparing = true;
    report->SetBounds(0, 0, 400, 300);
    report->Surface()->Open();
  }

  template <class T>
  T* New(TRect bounds) {
    // The control is created under owner and the test keeps only a plain pointer; some tests
    // delete theirs early to start the next case with a new one.
    auto* c = new T(owner.get());
    c->SetParent(report);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    return c;
  }

  // The objects the control records when it prints.
  TRpGraphicSurface* Print(TRpCustomControl* control) {
    // CheckPrintable comes before Print, as the control may settle there what it is going to
    // print. The page returned is the shared surface, so the next call replaces its contents.
    TRpGraphicSurface* page = report->Surface();
    page->Clear();
    EXPECT_TRUE(control->CheckPrintable());
    control->Print();
    return page;
  }

  static TPointArray PolygonPoints(TRpGraphicSurface* page) {
    // Anything but exactly one polygon gives an empty list, so a wrong print fails the caller's
    // comparison instead of crashing on a null pointer.
    auto* polygon = page->ObjectCount() == 1 ? dynamic_cast<TRpPolygonObject*>(page->Objects(0)) : nullptr;
    TPointArray points;
    if (polygon)
      for (const TRpMetaPoint& p : polygon->Points) points.push_back(Point(p.X, p.Y));
    return points;
  }

  // Only the size matters to these tests, so no pixel is set. Callers pass the result as a
  // temporary that dies with the statement, so the control's picture has to keep its own copy.
  static std::unique_ptr<TBitmap> Picture(int width, int height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    return bitmap;
  }

  std::unique_ptr<TComponent> owner;
  TStubReport* report = nullptr;
};

// ---------------------------------------------------------------- image

TEST_F(RpImagesTest, Image_AutoSizeTakesThePictureAndItsBorders) {
  auto* image = New<TRpImage>(Bounds(10, 10, 105, 105));
  EXPECT_FALSE(image->AutoSize());
  EXPECT_TRUE(image->Transparent());
  image->Picture()->Assign(Picture(50, 30).get());
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 10, 105, 105));  // AutoSize off: nothing moves
  image->SetAutoSize(true);
  // Assigned again with AutoSize on, the picture now sets the size while the position stays: 105 x
  // 105 becomes 50 x 30.
  image->Picture()->Assign(Picture(50, 30).get());
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 10, 50, 30));
  // Two pixels on each of two opposite sides add four: 50 + 4 = 54 and 30 + 4 = 34.
  image->Borders()->SetSides(sdAll);  // width 1: measured again with two pixels per side
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 10, 54, 34));
  // An empty picture leaves the size as it is.
  image->SetPicture(nullptr);
  // Measuring is forced here; an empty picture must not shrink the control to nothing or to its
  // borders.
  image->AdjustBounds();
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 10, 54, 34));
}

TEST_F(RpImagesTest, Image_StretchAndScaledExcludeEachOther) {
  auto* image = New<TRpImage>(Bounds(0, 0, 10, 10));
  image->SetStretch(true);
  image->SetScaled(true);
  EXPECT_TRUE(image->Scaled());
  EXPECT_FALSE(image->Stretch());
  // Setting either flag clears the other, but clearing one does not bring the other back, so both
  // can be off.
  image->SetStretch(true);
  EXPECT_FALSE(image->Scaled());
  image->SetStretch(false);
  EXPECT_FALSE(image->Scaled());
}

TEST_F(RpImagesTest, Image_PrintsThePictureScaledStretchedOrClipped) {
  struct Case {
    const char* what;
    bool scaled, stretch, center;
    TRpMetaRect bounds;
  };
  // A 40 x 20 picture in the inner rectangle (10, 10, 110, 90).
  const Case cases[] = {
      {"scaled", true, false, false, {10, 10, 110, 60}},   {"scaled, centred", true, false, true, {10, 25, 110, 75}},
      {"stretched", false, true, false, {10, 10, 110, 90}}, {"clipped", false, false, false, {10, 10, 50, 30}},
      {"clipped, centred", false, false, true, {40, 40, 80, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* image = New<TRpImage>(Bounds(10, 10, 100, 80));
    image->Picture()->Assign(Picture(40, 20).get());
    image->SetScaled(c.scaled);
    image->SetStretch(c.stretch);
    image->SetCenter(c.center);
    TRpGraphicSurface* page = Print(image);
    ASSERT_EQ(page->ObjectCount(), 1);
    auto* object = dynamic_cast<TRpImageObject*>(page->Objects(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->BoundsRect, c.bounds);
    // The data opens with a tag naming the picture's format, which GraphicFromTaggedText relies on
    // to read it back.
    EXPECT_EQ(object->Data.substr(0, 3), "BMP");
    delete image;
  }
  // No picture: only the background and borders.
  auto* empty = New<TRpImage>(Bounds(0, 0, 20, 20));
  empty->SetColor(clRed);
  TRpGraphicSurface* page = Print(empty);
  ASSERT_EQ(page->ObjectCount(), 1);
  EXPECT_NE(dynamic_cast<TRpFillRectObject*>(page->Objects(0)), nullptr);
}

TEST_F(RpImagesTest, Image_BytesThatDoNotDecodePrintNothing) {
  auto* image = New<TRpImage>(Bounds(0, 0, 50, 50));
  image->SetColor(clRed);
  image->Borders()->SetSides(sdAll);
  // A JPEG whose header reads but whose first component names a quantisation table it lacks.
  RawByteString bytes = Fixture("two-blocks.jpg");
  const std::size_t sof = bytes.find("\xFF\xC0");
  ASSERT_NE(sof, RawByteString::npos);
  // In the frame header the first component's entry starts at offset 10: its id, its sampling
  // factors, then at 12 the number of its quantisation table.
  bytes[sof + 12] = '\x03';
  TJPEGImage jpeg;
  TStringStream stream(bytes);
  // Loading accepts these bytes and only Decode fails, so the error can still surface in the
  // middle of printing.
  jpeg.LoadFromStream(&stream);
  ASSERT_THROW(jpeg.Decode(), EInvalidGraphic);
  image->Picture()->SetGraphic(&jpeg);
  TRpGraphicSurface* page = report->Surface();
  page->Clear();
  ASSERT_TRUE(image->CheckPrintable());
  EXPECT_THROW(image->Print(), EInvalidGraphic);
  // Not even the red background or the borders stay behind: a control that fails to print leaves
  // no half-drawn trace on the page.
  EXPECT_EQ(page->ObjectCount(), 0);
  // A bitmap file that claims more pixels than it carries is refused when loaded; the picture
  // stays empty and the control prints only its background and borders.
  RawByteString bmp = "BM" + RawByteString(12, '\0');
  // Pixel data starts at byte 54, after the 14-byte file header and the 40-byte info header.
  bmp[10] = 54;
  RawByteString info(40, '\0');
  info[0] = 40;
  // Little-endian 0x03E8 is 1000. At 24 bits a pixel the file would need 3,000,000 bytes of
  // pixels, and only 30 follow.
  info[4] = '\xE8', info[5] = '\x03';  // 1000 x 1000
  info[8] = '\xE8', info[9] = '\x03';
  info[12] = 1, info[14] = 24;
  TStringStream bad(bmp + info + RawByteString(30, '\x7F'));
  // Drops the undecodable JPEG first, so that Empty below speaks of the refused bitmap.
  image->SetPicture(nullptr);
  EXPECT_THROW(image->Picture()->Bitmap()->LoadFromStream(&bad), EInvalidGraphic);
  EXPECT_TRUE(image->Picture()->Empty());
  page = Print(image);
  for (int i = 0; i < page->ObjectCount(); ++i) EXPECT_EQ(dynamic_cast<TRpImageObject*>(page->Objects(i)), nullptr);
  // The good picture prints.
  TJPEGImage good;
  TStringStream goodStream(Fixture("two-blocks.jpg"));
  good.LoadFromStream(&goodStream);
  image->Picture()->SetGraphic(&good);
  page = Print(image);
  // The picture is recorded last, on top of the background and borders.
  auto* object = dynamic_cast<TRpImageObject*>(page->Objects(page->ObjectCount() - 1));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(GraphicFromTaggedText(object->Data)->Width(), 16);
}

// ---------------------------------------------------------------- drawing

TEST_F(RpImagesTest, Draw_FigurePointsAndTheirText) {
  const TPointArray ellipse = DrawKindPoints(dkElipse);
  // One point every 10 degrees from the rightmost one, in a 2000 x 2000 square. As y grows
  // downwards, index 9 (90 degrees) is the bottom and index 18 the left.
  ASSERT_EQ(ellipse.size(), 36u);
  EXPECT_EQ(ellipse[0], Point(2000, 1000));
  EXPECT_EQ(ellipse[9], Point(1000, 2000));
  EXPECT_EQ(ellipse[18], Point(0, 1000));
  EXPECT_EQ(ellipse[3], Point(1866, 1500));  // 1000 + 1000 cos 30°, 1000 + 1000 sin 30° (1500 exactly)
  struct Case {
    const Char* text;
    TPointArray points;
  };
  // Any run of blanks or control characters separates numbers. In "0 0 10 -5" the 10 loses its
  // partner and goes too, and a number too large for an int is held at INT_MAX. The literal with
  // \x1a is split in two because the 4 would otherwise be read as part of the escape.
  const Case cases[] = {
      {u"0 0 10 0 5 9", {Point(0, 0), Point(10, 0), Point(5, 9)}},
      {u"0 0 10 -5", {Point(0, 0)}},  // reading stops at the sign
      {u"1 2 3", {Point(1, 2)}},       // an odd last number is dropped
      {u" 1\t2\r\n3\x1a" u"4", {Point(1, 2), Point(3, 4)}},
      {u"99999999999 7", {Point(INT_MAX, 7)}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    EXPECT_EQ(TextToPoints(c.text), c.points);
  }
  // Every point ends its line with CR LF, the last one too; the comparisons of DrawData below
  // depend on it.
  EXPECT_EQ(PointsToText({Point(0, 87), Point(50, 0)}), u"0 87\r\n50 0\r\n");
  EXPECT_EQ(TextToPoints(PointsToText(DrawKindPoints(dkArrow))), DrawKindPoints(dkArrow));
}

TEST_F(RpImagesTest, Draw_KindAndDataFollowEachOther) {
  auto* draw = New<TRpDraw>(Bounds(0, 0, 48, 48));
  EXPECT_EQ(draw->DrawKind(), dkRectangle);
  EXPECT_TRUE(draw->Center());
  draw->SetDrawKind(dkTriangle);
  EXPECT_EQ(draw->DrawData()->Text(), u"0 87\r\n50 0\r\n100 87\r\n");
  TStringList same;
  same.SetText(draw->DrawData()->Text());
  // Text equal to the points of the current kind keeps that kind; only different points turn the
  // figure into dkCustom.
  draw->SetDrawData(&same);
  EXPECT_EQ(draw->DrawKind(), dkTriangle);
  TStringList other;
  other.SetText(u"0 0 10 0 5 9");
  draw->SetDrawData(&other);
  EXPECT_EQ(draw->DrawKind(), dkCustom);
  EXPECT_EQ(draw->ShapePoints(), (TPointArray{Point(0, 0), Point(10, 0), Point(5, 9)}));

  struct Legacy {
    const Char* value;
    TRpDrawKind kind;
    const Char* data;  // for dkCustom
    double angle;
    TRpDrawOptions options;
  };
  // Old kind names are matched without regard to case. The diagonals have no kind of their own and
  // become custom points, a vertical line is the plain line turned by 90 degrees, and a circle is
  // an ellipse that keeps its aspect ratio.
  const Legacy cases[] = {
      {u"dkRectangle", dkRectangle, nullptr, 0, doKeepSize},
      {u"dkLine", dkCustom, u"0 0 1 1\r\n", 0, doKeepSize},
      {u"DKCIRCLE", dkElipse, nullptr, 0, doKeepAspectRatio},
      {u"dkHorzLine", dkLine, nullptr, 0, doKeepSize},
      {u"dkVertLine", dkLine, nullptr, 90, doKeepSize | doKeepVisible},
      {u"dkReverseLine", dkCustom, u"1 0 0 1\r\n", 0, doKeepSize},
  };
  for (const Legacy& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.value));
    auto* d = New<TRpDraw>(Bounds(0, 0, 48, 48));
    d->ReadLegacyKind(c.value);
    EXPECT_EQ(d->DrawKind(), c.kind);
    if (c.data) { EXPECT_EQ(d->DrawData()->Text(), c.data); }
    EXPECT_EQ(d->Angle(), c.angle);
    EXPECT_EQ(d->Options(), c.options);
  }
  // An angle that is no number leaves the figure as it was.
  auto* turned = New<TRpDraw>(Bounds(0, 0, 48, 48));
  turned->SetAngle(30);
  turned->SetAngle(std::nan(""));
  // Infinity is refused just like NaN, so the 30 set before remains.
  turned->SetAngle(HUGE_VAL);
  EXPECT_EQ(turned->Angle(), 30);
  auto* unknown = New<TRpDraw>(Bounds(0, 0, 48, 48));
  // An unknown name changes nothing: the default rectangle stays, with no options set.
  unknown->ReadLegacyKind(u"dkStar");
  EXPECT_EQ(unknown->DrawKind(), dkRectangle);
  EXPECT_EQ(unknown->Options(), 0u);
}

TEST_F(RpImagesTest, Draw_PrintsOnePolygonFittedTurnedAndCentred) {
  struct Case {
    const char* what;
    TRect bounds;
    const Char* legacy;  // applied first, when set
    TRpDrawKind kind;
    const Char* data;
    int penWidth;
    TRpDrawOptions options;
    TPointArray points;
  };
  // A 48-pixel box spans 0 to 47, and a pen of 3 pulls each side in by one so its stroke stays
  // inside. The custom triangle, 10 x 9 units, is stretched on each axis alone: 5 of 10 units
  // become 23.5, rounded to 24. Kept visible, the square takes the shorter side, 40, and is
  // centred at (100 - 40) / 2 = 30.
  const Case cases[] = {
      {"rectangle", Bounds(0, 0, 48, 48), nullptr, dkRectangle, nullptr, 1, 0,
       {Point(0, 0), Point(47, 0), Point(47, 47), Point(0, 47)}},
      {"wide pen", Bounds(0, 0, 48, 48), nullptr, dkRectangle, nullptr, 3, 0,
       {Point(1, 1), Point(46, 1), Point(46, 46), Point(1, 46)}},
      {"custom triangle", Bounds(0, 0, 48, 48), nullptr, dkCustom, u"0 0 10 0 5 9", 1, 0,
       {Point(0, 0), Point(47, 0), Point(24, 47)}},
      {"kept visible in 100 x 40", Bounds(0, 0, 101, 41), nullptr, dkRectangle, nullptr, 1, doKeepVisible,
       {Point(30, 0), Point(70, 0), Point(70, 40), Point(30, 40)}},
      {"vertical line", Bounds(0, 0, 48, 48), u"dkVertLine", dkLine, nullptr, 1, doKeepSize | doKeepVisible,
       {Point(23, 47), Point(23, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* draw = New<TRpDraw>(c.bounds);
    if (c.legacy) {
      draw->ReadLegacyKind(c.legacy);
    } else if (c.data) {
      TStringList data;
      data.SetText(c.data);
      draw->SetDrawData(&data);
    } else {
      draw->SetDrawKind(c.kind);
    }
    draw->Pen()->SetWidth(c.penWidth);
    // Skipped for legacy kinds, because ReadLegacyKind has already chosen the options and this
    // would overwrite them.
    if (!c.legacy) draw->SetOptions(c.options);
    draw->Brush()->SetColor(clLime);
    EXPECT_EQ(PolygonPoints(Print(draw)), c.points);
    // Still the objects of the Print just above, as nothing has cleared the surface since.
    auto* polygon = dynamic_cast<TRpPolygonObject*>(report->Surface()->Objects(0));
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->Brush.Color, (TRpMetaColor{0, 255, 0}));
    EXPECT_EQ(polygon->Pen.Width, c.penWidth);
    delete draw;
  }
  // A custom figure without points draws nothing.
  auto* none = New<TRpDraw>(Bounds(0, 0, 48, 48));
  TStringList empty;
  // Reading stops at the first sign, so this text holds no point at all and the figure becomes
  // custom and empty.
  empty.SetText(u"-1 -1");
  none->SetDrawData(&empty);
  EXPECT_EQ(Print(none)->ObjectCount(), 0);
}

}  // namespace
