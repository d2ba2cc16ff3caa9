/*
 * Checks the settings objects a report control carries: borders, page setup, margins, colour
 * degrade, sorted bands and background. The fixture builds an owner, a stub report and one probe
 * control inside it. The tests write settings through the setters and read them back, or paint to
 * a recording canvas or a page surface and compare the recorded rectangles. Recorded operations
 * pile up on a canvas, so a test that paints again clears them first unless the list is known to
 * be empty.
 */
#include "reports/engine/RpPersistents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "RpControlsTestSupport.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpUtils.h"

namespace {

class RpPersistentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = std::make_unique<TComponent>(nullptr);
    report = new TStubReport(owner.get());
    report->SetBounds(0, 0, 400, 300);
    control = new TProbeControl(owner.get());
    control->SetParent(report);
    control->SetBounds(0, 0, 50, 20);
  }

  // The rectangles of the fills recorded on canvas.
  static std::vector<TRect> Fills(const TCanvas& canvas) {
    std::vector<TRect> rects;
    for (const TCanvasOp& op : canvas.Operations())
      if (op.Kind == TCanvasOpKind::FillRect) rects.push_back(op.Rect);
    return rects;
  }

  // Owns the report, the control and whatever else a test creates with it, so the raw pointers are
  // never deleted here.
  std::unique_ptr<TComponent> owner;
  TStubReport* report = nullptr;
  TProbeControl* control = nullptr;
};

// The four draw flags decide what Sides reports. Any single change turns it into sdCustom, and
// drawing the missing side again does not bring sdAll back. Fixed implies drawn: fixing a side
// draws it, and no longer drawing it unfixes it, whether through its own flag or through sdNone.
TEST_F(RpPersistentsTest, Borders_SidesFollowTheDrawAndFixedFlags) {
  TRpBorders& b = *control->Borders();
  b.SetSides(sdAll);
  EXPECT_TRUE(b.DrawLeft() && b.DrawTop() && b.DrawRight() && b.DrawBottom());
  b.SetDrawTop(false);
  EXPECT_EQ(b.Sides(), sdCustom);
  b.SetDrawTop(true);
  EXPECT_EQ(b.Sides(), sdCustom);
  b.SetFixedRight(true);
  b.SetDrawRight(false);  // a side turned off is no longer fixed
  EXPECT_FALSE(b.FixedRight());
  b.SetFixedBottom(true);
  b.SetSides(sdNone);
  EXPECT_FALSE(b.DrawBottom() || b.FixedBottom() || b.DrawLeft());
  b.SetFixedTop(true);  // fixing a side draws it
  EXPECT_TRUE(b.DrawTop());
  EXPECT_EQ(b.Sides(), sdCustom);
  b.SetWidth(-1);
  EXPECT_EQ(b.Width(), 1);
}

// Sides run the full length of the rectangle and overlap at the corners. With width 3 in
// (10,10)-(50,30) the left side covers x 10 to 13 and the right one 47 to 50, recorded in the
// order left, top, right, bottom.
TEST_F(RpPersistentsTest, Borders_PaintOnlyWhatThePrintQualityAllows) {
  TRpBorders& b = *control->Borders();
  b.SetSides(sdAll);
  b.SetWidth(3);
  TCanvas canvas;
  b.PaintTo(canvas, Rect(10, 10, 50, 30));
  EXPECT_EQ(Fills(canvas), (std::vector<TRect>{Rect(10, 10, 13, 30), Rect(10, 10, 50, 13), Rect(47, 10, 50, 30),
                                               Rect(10, 27, 50, 30)}));
  // Without the full feature only fixed sides are painted, so sdAll alone records nothing until
  // the left side is fixed.
  report->fullFeature = false;
  canvas.ClearOperations();
  b.PaintTo(canvas, Rect(10, 10, 50, 30));
  EXPECT_TRUE(canvas.Operations().empty());
  b.SetFixedLeft(true);
  b.PaintTo(canvas, Rect(10, 10, 50, 30));
  EXPECT_EQ(Fills(canvas), (std::vector<TRect>{Rect(10, 10, 13, 30)}));
  b.SetWidth(0);
  canvas.ClearOperations();
  b.PaintTo(canvas, Rect(10, 10, 50, 30));
  EXPECT_TRUE(canvas.Operations().empty());
}

// A named paper size ignores written dimensions, so 210 stays. Switching to custom keeps the
// current size as the starting point, and zero or negative values are dropped without an error.
TEST_F(RpPersistentsTest, PageSetup_SizesOnlyForCustomPaperAndPositive) {
  TRpPageSetup setup(report);
  EXPECT_DOUBLE_EQ(setup.PaperWidth(), 210);
  setup.SetPaperWidth(100);
  EXPECT_DOUBLE_EQ(setup.PaperWidth(), 210);
  setup.SetPaperSize(fpCustom);
  setup.SetPaperWidth(0);
  setup.SetPaperWidth(-10);
  EXPECT_DOUBLE_EQ(setup.PaperWidth(), 210);
  setup.SetPaperWidth(150);
  setup.SetPaperHeight(80);
  EXPECT_DOUBLE_EQ(setup.PaperWidth(), 150);
  setup.SetOrientation(poLandscape);
  EXPECT_DOUBLE_EQ(setup.OrientedWidth(), 80);
  EXPECT_DOUBLE_EQ(setup.OrientedHeight(), 150);
  // In landscape the oriented width is the paper height, so this write lands in PaperHeight and
  // leaves PaperWidth at 150.
  setup.SetOrientedWidth(90);
  EXPECT_DOUBLE_EQ(setup.PaperHeight(), 90);
  TRpPageSetup copy(control);  // not a report: no parent report
  EXPECT_EQ(copy.ParentReport(), nullptr);
  EXPECT_EQ(setup.ParentReport(), report->AsReportControl());
  copy.Assign(&setup);
  EXPECT_EQ(copy.PaperSize(), fpCustom);
  EXPECT_DOUBLE_EQ(copy.PaperWidth(), 150);
  EXPECT_DOUBLE_EQ(copy.PaperHeight(), 90);
  EXPECT_EQ(copy.Orientation(), poLandscape);
  // Going back to a named size replaces the custom 150 x 90 with the dimensions from the table.
  setup.SetPaperSize(fpLetter);
  EXPECT_DOUBLE_EQ(setup.PaperWidth(), PaperInfo[fpLetter].Width);
}

TEST_F(RpPersistentsTest, Margins_AssignOnlyFromMargins) {
  TRpMargins a(control), b(control);
  a.SetDefaults(1, 2, 3, 4);
  EXPECT_DOUBLE_EQ(a.TopMargin(), 2);
  EXPECT_DOUBLE_EQ(a.DefaultRightMargin(), 3);
  b.Assign(&a);
  EXPECT_DOUBLE_EQ(b.BottomMargin(), 4);
  // Assign copies the current margins but not the defaults, so b keeps its own default of 0.
  EXPECT_DOUBLE_EQ(b.DefaultBottomMargin(), 0);
  TRpBorders borders(control);
  EXPECT_THROW(b.Assign(&borders), EConvertError);
}

// The pixels are read after every write: each write must show in the next read.
TEST_F(RpPersistentsTest, Margins_PixelsFollowEveryWrite) {
  TRpMargins m(control), source(nullptr);
  // 25.4 mm is one inch, 96 pixels here. Negative zero must come out as plain 0, and 0.1 mm is
  // 0.38 pixel, which rounds down to 0.
  source.SetDefaults(25.4, 0, -0.0, 0.1);
  struct Step {
    const char* name;
    std::function<void()> write;
    TRect pixels;
  };
  // The steps build on each other: each expected rectangle holds the margins written so far, until
  // SetDefaults and Assign replace all four. For example 2 mm is 7.56 pixels, giving 8, and 5 mm
  // is 18.9, giving 19.
  const Step steps[] = {
      {"left", [&] { m.SetLeftMargin(10); }, Rect(38, 0, 0, 0)},  // 37.795... rounded
      {"top", [&] { m.SetTopMargin(2); }, Rect(38, 8, 0, 0)},
      {"right", [&] { m.SetRightMargin(1); }, Rect(38, 8, 4, 0)},
      {"bottom", [&] { m.SetBottomMargin(5); }, Rect(38, 8, 4, 19)},
      {"defaults", [&] { m.SetDefaults(0, 0, 0, 3); }, Rect(0, 0, 0, 11)},
      {"assigned", [&] { m.Assign(&source); }, Rect(96, 0, 0, 0)},
  };
  // Reading before the first write matters: pixels kept from this read would show up as stale in
  // the first step.
  EXPECT_EQ(m.Pixels(), Rect(0, 0, 0, 0));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.write();
    EXPECT_EQ(m.Pixels(), step.pixels);
    EXPECT_EQ(m.Pixels(), Rect(MillimetresToPixels(m.LeftMargin()), MillimetresToPixels(m.TopMargin()),
                               MillimetresToPixels(m.RightMargin()), MillimetresToPixels(m.BottomMargin())));
  }
}

// A width of 100 cut into bands of 30 gives three full bands and a last one of 10. The colour
// drops by about a quarter of 255 per band, so the last band stops at level 64 and does not reach
// the opposite colour.
TEST_F(RpPersistentsTest, Degrade_BandsOfGranularityPixels) {
  auto* site = new TRpPanel(owner.get());
  site->SetColor(clWhite);
  TRpDegradeEffect& d = *site->Degrade();
  d.SetDirection(TRpDegradeDirection::ddHorizontal);
  d.SetOppositeColor(clBlack);
  d.SetGranularity(30);
  TCanvas canvas;
  d.PaintTo(canvas, Rect(0, 0, 100, 20));
  const auto& ops = canvas.Operations();
  ASSERT_EQ(ops.size(), 4u);
  const int levels[] = {255, 191, 127, 64};
  const TRect bands[] = {Rect(0, 0, 30, 20), Rect(30, 0, 60, 20), Rect(60, 0, 90, 20), Rect(90, 0, 100, 20)};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ops[i].Rect, bands[i]);
    EXPECT_EQ(ops[i].BrushColor, RGB(levels[i], levels[i], levels[i]));
  }
  // Vertical: rows from the top; a granularity below 1 paints one-pixel bands.
  d.SetDirection(TRpDegradeDirection::ddVertical);
  d.SetGranularity(0);
  canvas.ClearOperations();
  d.PaintTo(canvas, Rect(5, 5, 15, 9));
  ASSERT_EQ(canvas.Operations().size(), 4u);
  // The rectangle is four rows high, from 5 to 9, so the fourth one-pixel band is row 8.
  EXPECT_EQ(canvas.Operations()[3].Rect, Rect(5, 8, 15, 9));
  // On a page surface the same bands become fill objects.
  TRpGraphicSurface surface;
  d.SetGranularity(2);
  d.PaintTo(surface, Rect(0, 0, 10, 4));
  EXPECT_EQ(surface.ObjectCount(), 2);
}

// Two detail bands share top 50, so the order in which they were added decides between them, while
// the one at 10 goes first although it was added last.
TEST_F(RpPersistentsTest, SortedBands_ByTypeThenTop) {
  auto band = [&](TRpBandType type, int top) {
    auto* b = new TStubBand(owner.get(), type);
    b->SetBounds(0, top, 100, 10);
    return b;
  };
  TStubBand* detail1 = band(btDetail, 50);
  TStubBand* detail2 = band(btDetail, 50);
  TStubBand* detail0 = band(btDetail, 10);
  TStubBand* title = band(btTitle, 0);
  TRpSortedBands sorted;
  for (TRpCustomSite* s : std::initializer_list<TRpCustomSite*>{detail1, detail2, detail0, title}) sorted.Add(s);
  sorted.Add(new TRpPanel(owner.get()));  // no band: ignored
  EXPECT_EQ(sorted.GetList(btDetail), (std::vector<TRpCustomSite*>{detail0, detail1, detail2}));
  EXPECT_EQ(sorted.GetList(btTitle), (std::vector<TRpCustomSite*>{title}));
  EXPECT_TRUE(sorted.GetList(btFooter).empty());
  // The title's printed mark outlives a page reset and the header's does not; only ResetAll takes
  // the title's mark off.
  sorted.SetPrinted(btTitle, true);
  sorted.SetPrinted(btHeader, true);
  sorted.ResetPage();
  EXPECT_TRUE(sorted.GetPrinted(btTitle));
  EXPECT_FALSE(sorted.GetPrinted(btHeader));
  sorted.ResetAll();
  EXPECT_FALSE(sorted.GetPrinted(btTitle));
  sorted.Clear();
  EXPECT_TRUE(sorted.GetList(btDetail).empty());
}

TEST_F(RpPersistentsTest, Background_ArrangesThePicture) {
  auto* site = new TRpPanel(owner.get());
  TRpBackground& bg = *site->Background();
  TBitmap bitmap;
  bitmap.SetSize(10, 6);
  TPicture picture;
  picture.SetGraphic(&bitmap);
  bg.SetPicture(&picture);
  EXPECT_EQ(bg.Width(), 10);  // AutoSize follows the picture
  EXPECT_EQ(bg.Height(), 6);
  TCanvas canvas;
  bg.PaintTo(canvas, Rect(0, 0, 100, 50));  // aligned, natural size at the top-left corner
  ASSERT_EQ(canvas.Operations().size(), 1u);
  EXPECT_EQ(canvas.Operations()[0].Rect, Rect(0, 0, 10, 6));
  bg.SetArrange(baCenter);
  // AutoSize ties the size to the picture, so it goes off before 20 x 10 is written. Centred in
  // 100 x 50 that leaves (100 - 20) / 2 = 40 on the left and (50 - 10) / 2 = 20 above.
  bg.SetAutoSize(false);
  bg.SetWidth(20);
  bg.SetHeight(10);
  bg.SetStretch(true);
  canvas.ClearOperations();
  bg.PaintTo(canvas, Rect(0, 0, 100, 50));
  EXPECT_EQ(canvas.Operations()[0].Rect, Rect(40, 20, 60, 30));
  // Tiles go through the scratch bitmap: one picture on the surface.
  bg.SetArrange(baDistributed);
  TRpGraphicSurface surface;
  bg.PaintTo(surface, Rect(0, 0, 100, 50));
  ASSERT_EQ(surface.ObjectCount(), 1);
  EXPECT_EQ(surface.Objects(0)->TypeId(), TRpObjectType::Image);
  // Nothing for an empty picture.
  bg.SetPicture(nullptr);
  canvas.ClearOperations();
  bg.PaintTo(canvas, Rect(0, 0, 100, 50));
  EXPECT_TRUE(canvas.Operations().empty());
}

}  // namespace
