// The spool filter on a fake printer: the printer rectangle from paper and metrics, jobs split
// where the paper changes, the job title, and the replay of page objects onto the printer canvas
// (mapping, clipping, brushes, failures).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "FakePrinterBackend.h"
#include "OutputTestSupport.h"
#include "platform/Exceptions.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/output/RpFilters.h"
#include "reports/output/RpPrinter.h"
#include "reports/output/RpSpoolFilter.h"

namespace {

// Prints page surfaces through TRpSpoolFilter onto a fake printer and reads back the jobs, sheets
// and canvas operations it recorded. Tests fill the storage with pages from Page, call FilterPages
// and compare. The expected coordinates come from one mapping: a 794 x 1123 page is scaled to the
// 4961 x 7016 pixels of A4 at 600 dots per inch, rounded, and moved by the printer's offsets of 50
// and 60.
class SpoolFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = new FakePrinterBackend;
    backend->Add(u"Laser").caps = FakePrinterBackend::Caps600();
    // Ownership of the fake passes on here; the plain pointer stays for reading the jobs and must
    // not be used once TearDown has put the previous backend back.
    previous = InstallPrinterBackend(std::unique_ptr<TRpPrinterBackend>(backend));
    filter = new TRpSpoolFilter(nullptr);
    filter->SetShowProgress(false);
    storage->SetPaperWidth(210);
    storage->SetPaperHeight(297);
  }
  void TearDown() override {
    // The filter goes first, while the backend it printed on is still installed.
    delete filter;
    InstallPrinterBackend(std::move(previous));
  }

  // An A4 page (794 x 1123 page pixels) of the given paper, holding whatever draw puts on it.
  std::shared_ptr<TRpGraphicSurface> Page(int orientation = 1, double width = 210, double height = 297) {
    auto page = std::make_shared<TRpGraphicSurface>();
    page->SetWidth(794);
    page->SetHeight(1123);
    page->SetOrientation(orientation);
    page->SetPaperWidth(width);
    page->SetPaperHeight(height);
    return page;
  }
  // The operations drawn on the one sheet of the one job.
  const std::vector<TCanvasOp>& Sheet() {
    // A wrong count is only recorded here; at() then throws instead of reading past the end.
    EXPECT_EQ(backend->jobs.size(), 1u);
    EXPECT_EQ(backend->jobs.at(0).sheets.size(), 1u);
    return backend->jobs.at(0).sheets.at(0);
  }

  FakePrinterBackend* backend = nullptr;
  std::unique_ptr<TRpPrinterBackend> previous;
  TRpSpoolFilter* filter = nullptr;
  HeldStorage storage;
};

TEST_F(SpoolFilterTest, ThePrinterRectangleCoversTheSheetFromTheOffsets) {
  // Portrait ends at 4961 - 50 = 4911 and 7016 - 60 = 6956. Landscape exchanges the sheet sizes
  // but not the offsets: 7016 - 50 = 6966 and 4961 - 60 = 4901.
  struct Case {
    const char* name;
    int orientation;
    TRect rect;
  } cases[] = {
      {"portrait", 1, Rect(-50, -60, 4911, 6956)},
      {"landscape swaps the products", 2, Rect(-50, -60, 6966, 4901)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage->Clear();
    storage->SetPaperWidth(210);
    storage->SetPaperHeight(297);
    storage->SetOrientation(c.orientation);
    storage->Add(Page(c.orientation));
    filter->FilterPages(storage.Get());
    EXPECT_EQ(filter->PrinterRect(), c.rect);
    // The fake keeps the jobs of earlier cases, so the current one is the last.
    EXPECT_EQ(backend->jobs.back().request.Landscape, c.orientation == 2);
    EXPECT_FALSE(filter->DocStarted());
  }
}

TEST_F(SpoolFilterTest, PageCoordinatesScaleToThePrinterAndNeverMapToNothing) {
  auto page = Page();
  // Both edges map to 600 - 50 = 550, and the right one is pushed to 551 so that the shape still
  // leaves a mark.
  page->Rectangle(Rect(96, 96, 96, 192));  // no width: one printer pixel wide
  page->FillRect(Rect(0, 0, 794, 1123));
  storage->Add(page);
  auto flat = Page();
  // A zero width cannot be divided by, so x only moves by the offset, 10 to -40, while y is still
  // scaled, 1123 to 6956.
  flat->SetWidth(0);  // no width: factor 1.0 across
  flat->MoveTo(10, 0);
  flat->LineTo(20, 1123);
  storage->Add(flat);
  filter->FilterPages(storage.Get());
  ASSERT_EQ(backend->jobs.size(), 1u);
  const auto& sheets = backend->jobs[0].sheets;
  ASSERT_EQ(sheets.size(), 2u);
  const double sx = 4961.0 / 794, sy = 7016.0 / 1123;
  std::vector<TRect> rects;
  for (const TCanvasOp& op : sheets[0])
    if (op.Kind == TCanvasOpKind::Rectangle || op.Kind == TCanvasOpKind::FillRect) rects.push_back(op.Rect);
  ASSERT_EQ(rects.size(), 2u);
  const int x96 = static_cast<int>(std::nearbyint(96 * sx)) - 50;
  EXPECT_EQ(rects[0], Rect(x96, static_cast<int>(std::nearbyint(96 * sy)) - 60, x96 + 1,
                           static_cast<int>(std::nearbyint(192 * sy)) - 60));
  EXPECT_EQ(rects[1], Rect(-50, -60, 4911, 6956));
  std::vector<TPoint> line;
  for (const TCanvasOp& op : sheets[1])
    if (op.Kind == TCanvasOpKind::LineTo) line = op.Points;
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[0], Point(10 - 50, -60));
  EXPECT_EQ(line[1], Point(20 - 50, 6956));
}

TEST_F(SpoolFilterTest, OtherPaperEndsTheJobAndOpensTheNextWithTheSameTitle) {
  storage->SetJobTitle(u"Boletos");
  storage->SetTitle(u"Título do relatório");
  storage->Add(Page());
  storage->Add(Page());
  // A different paper size from the two A4 pages before it, which forces a new job.
  storage->Add(Page(1, 100, 150));
  filter->FilterPages(storage.Get());
  ASSERT_EQ(backend->jobs.size(), 2u);
  for (const FakeJob& job : backend->jobs) {
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.request.Title, u"Boletos");
  }
  // The first job ends after the third page's new page: pages 1 and 2 and an empty sheet.
  ASSERT_EQ(backend->jobs[0].sheets.size(), 3u);
  EXPECT_FALSE(backend->jobs[0].sheets[1].empty());
  EXPECT_EQ(backend->jobs[0].request.Settings.PaperSize, 9);
  ASSERT_EQ(backend->jobs[1].sheets.size(), 1u);
  EXPECT_EQ(backend->jobs[1].request.Settings.PaperSize, 256);
  // The width is passed in tenths of a millimetre: 100 mm becomes 1000.
  EXPECT_EQ(backend->jobs[1].request.Settings.PaperWidth, 1000);
}

TEST_F(SpoolFilterTest, TheTitleFallsBackOnTheReportTitleThenSemTitulo) {
  struct Case {
    const char16_t* jobTitle;
    const char16_t* title;
    const char16_t* printed;
  } cases[] = {
      {u"Boletos", u"Relatório", u"Boletos"},
      {u"", u"Relatório", u"Relatório"},
      {u"", u"", u"Sem título"},
  };
  // One stored page serves all the cases, since printing leaves the storage filled; only the
  // titles change between runs.
  storage->Add(Page());
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.printed));
    storage->SetJobTitle(c.jobTitle);
    storage->SetTitle(c.title);
    filter->FilterPages(storage.Get());
    EXPECT_EQ(backend->jobs.back().request.Title, c.printed);
  }
}

TEST_F(SpoolFilterTest, ClipObjectsSaveAndRestoreTheClipRectangle) {
  auto page = Page();
  // The second rectangle lies inside the first, so the two resets must unwind them in reverse
  // order.
  page->SetClipRect(Rect(0, 0, 397, 1123));
  page->SetClipRect(Rect(0, 0, 397, 562));
  page->ResetClipRect();
  page->ResetClipRect();
  storage->Add(page);
  filter->FilterPages(storage.Get());
  std::vector<TRect> clips;
  for (const TCanvasOp& op : Sheet())
    if (op.Kind == TCanvasOpKind::ClipRect) clips.push_back(op.Rect);
  const TRect sheet = Rect(-50, -60, 4911, 6956);
  // 397 is half of 794, so the edge falls on 2480.5, which rounds to the even 2480 and gives 2430
  // after the offset.
  const TRect half = Rect(-50, -60, 2430, 6956);
  const TRect quarter = Rect(-50, -60, 2430, 3451);
  // The printer rectangle, each set, then each reset back to the rectangle before it.
  EXPECT_EQ(clips, (std::vector<TRect>{sheet, half, quarter, half, sheet}));
  // The canvas is handed back without a clip once the page is done.
  EXPECT_EQ(Sheet().back().Kind, TCanvasOpKind::RemoveClip);
}

TEST_F(SpoolFilterTest, APolylineIsDrawnWithAClearBrushAfterASolidFill) {
  auto page = Page();
  page->Brush()->SetColor(clRed);
  page->FillRect(Rect(0, 0, 10, 10));
  page->Polyline({Point(0, 0), Point(10, 10), Point(20, 0)});
  page->Rectangle(Rect(0, 0, 5, 5));
  storage->Add(page);
  filter->FilterPages(storage.Get());
  std::vector<TBrushStyle> styles;
  for (const TCanvasOp& op : Sheet())
    if (op.Kind == TCanvasOpKind::FillRect || op.Kind == TCanvasOpKind::Polyline || op.Kind == TCanvasOpKind::Rectangle)
      styles.push_back(op.BrushStyle);
  // The clear brush holds for the polyline alone; the rectangle after it must be solid again,
  // though the page sets its brush just once.
  EXPECT_EQ(styles, (std::vector<TBrushStyle>{bsSolid, bsClear, bsSolid}));
}

TEST_F(SpoolFilterTest, TextFontsScaleByTheVerticalFactorAndTheResolutions) {
  auto page = Page();
  TFont font;
  font.SetName(u"Arial");
  font.SetSize(10);
  page->SetFont(font);  // stored at 96 pixels per inch
  page->TextOut(10, 10, "Total");
  storage->Add(page);
  filter->FilterPages(storage.Get());
  // Points into the job the fake keeps, not into a copy, so it stays valid after the loop.
  const TCanvasOp* text = nullptr;
  for (const TCanvasOp& op : Sheet())
    if (op.Kind == TCanvasOpKind::TextOut) text = &op;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, u"Total");
  // 10 points x (7016 / 1123) x 96 / 600 (the canvas font is at the printer's resolution).
  EXPECT_EQ(text->FontSize, 10);
  EXPECT_EQ(text->FontName, u"Arial");
}

TEST_F(SpoolFilterTest, AResetWithoutSetFailsThePageAndLeavesTheCanvasUnclipped) {
  auto page = Page();
  page->FillRect(Rect(0, 0, 10, 10));
  storage->Add(page);
  auto broken = Page();
  broken->FillRect(Rect(0, 0, 10, 10));
  // Placed on the page directly, with no clip set before it, so the replay has no earlier
  // rectangle to go back to.
  broken->CreateObject<TRpResetClipRectObject>();
  broken->FillRect(Rect(0, 0, 20, 20));  // not reached
  storage->Add(broken);
  EXPECT_THROW(filter->FilterPages(storage.Get()), EListError);
  ASSERT_EQ(backend->jobs.size(), 1u);
  const FakeJob& job = backend->jobs[0];
  EXPECT_TRUE(job.ended);  // the document still ends
  EXPECT_FALSE(filter->DocStarted());
  ASSERT_EQ(job.sheets.size(), 2u);
  // The sheet of the broken page: the fill before the reset is there, and the clip is removed
  // although the replay threw.
  const std::vector<TCanvasOp>& ops = job.sheets[1];
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops.back().Kind, TCanvasOpKind::RemoveClip);
  EXPECT_EQ(ops[ops.size() - 2].Kind, TCanvasOpKind::FillRect);
  // The right edge tells which fill came last: 10 maps to 62 - 50 = 12, whereas the unreached fill
  // to 20 would give 75.
  EXPECT_EQ(ops[ops.size() - 2].Rect.Right, static_cast<int>(std::nearbyint(10 * 4961.0 / 794)) - 50);
  // The filter has let go of the storage despite the exception, leaving the fixture's own hold.
  EXPECT_EQ(storage->UserCount(), 1);
}

TEST_F(SpoolFilterTest, APrinterWithoutDeviceModeEndsThePrintSilently) {
  // Both modes are taken away, so there is no default to fall back on. EAbort is the exception
  // that ends an operation without an error message.
  backend->printers[0].mode.reset();
  backend->printers[0].defaultMode.reset();
  storage->Add(Page());
  EXPECT_THROW(filter->FilterPages(storage.Get()), EAbort);
  EXPECT_TRUE(backend->jobs.empty());
  EXPECT_FALSE(filter->DocStarted());
}

TEST_F(SpoolFilterTest, WithoutAnyOtherFilterThePagesGoToTheSpoolFilter) {
  storage->Add(Page());
  // This is the shared spool filter, not the fixture's own, so its progress display has to be
  // turned off separately.
  SpoolFilter()->SetShowProgress(false);
  SetChosenFilter(nullptr);
  FilterPages(storage.Get(), nullptr, 1, -1, u"", RpAllPages);
  ASSERT_EQ(backend->jobs.size(), 1u);
  EXPECT_TRUE(backend->jobs[0].ended);
  EXPECT_EQ(SpoolFilter()->GetDisplayLabel(), u"");
  // Freed before TearDown takes the fake printer away, and so that later tests do not meet the
  // instance configured here.
  FreeSpoolFilter();
}

}  // namespace
