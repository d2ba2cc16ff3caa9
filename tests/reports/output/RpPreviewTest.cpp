// The preview control on a recording canvas: fitting zooms and box layout, navigation in the
// single and three-page views, zoom limits, panning, text search, object picking with its
// grips, copying a page to the clipboard and the storage link.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OutputTestSupport.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/output/RpPreview.h"
#include "reports/output/RpPrinterServices.h"

namespace {

// One text object of a page built by TextPage, with bounds in page units. Entries that leave the
// group out get group 0, for which a pick draws no grips.
struct PageText {
  std::string text;
  TRpMetaRect bounds;
  int group = 0;
};

// An A4 page holding text objects (and nothing else).
std::shared_ptr<TRpGraphicSurface> TextPage(const std::vector<PageText>& texts) {
  auto page = std::make_shared<TRpGraphicSurface>();
  // A4 at 96 dots per inch: 210 mm gives 793.7 and 297 mm gives 1122.5, hence 794 by 1123. The
  // zoom and layout numbers of the tests below follow from these two values.
  page->SetWidth(794);
  page->SetHeight(1123);
  for (const PageText& entry : texts) {
    // Objects take the order of the entries, so the tests can name them by index: the second entry
    // is Objects(1) and shows up as ObjectIndex 1 in a search result.
    auto* object = page->CreateObject<TRpTextObject>();
    object->Text = entry.text;
    object->Font.SetName(u"Arial");
    object->BoundsRect = entry.bounds;
    object->GroupId = entry.group;
  }
  return page;
}

// What a box painted: a grey page with its two diagonals, or a white page.
bool PaintedGreyWithCross(TRpPreviewBox* box) {
  box->PaintNow();
  const auto& ops = box->Canvas()->Operations();
  // The emptiness test has to come before ops[0]. The grey rectangle must be the first operation,
  // so a page painted white first fails here whatever follows it.
  if (ops.empty() || ops[0].Kind != TCanvasOpKind::Rectangle || ops[0].BrushColor != clGray) return false;
  int lines = 0;
  // Each comparison adds 0 or 1. A diagonal ends in one LineTo, so exactly two mean the cross.
  for (const TCanvasOp& op : ops) lines += op.Kind == TCanvasOpKind::LineTo;
  return lines == 2;
}

// The 6 x 6 grips drawn on a box, by brush colour.
std::vector<TColor> GripColors(TRpPreviewBox* box) {
  // Painting records the operations that the loop then reads. The colours come back in paint
  // order, one entry per grip, so the size of the result also tells how many objects carry grips.
  box->PaintNow();
  std::vector<TColor> colors;
  for (const TCanvasOp& op : box->Canvas()->Operations())
    if (op.Kind == TCanvasOpKind::Rectangle && op.Rect.Width() == 6 && op.Rect.Height() == 6 && op.PenColor == clWhite)
      colors.push_back(op.BrushColor);
  return colors;
}

class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() {
    preview = new TRpPreview(nullptr);
    // Fitting leaves 7 pixels for the frame around the page, so the usable area is 800 by 593.
    // That is where the 80000 and 59300 in the zoom expectations come from.
    preview->SetBounds(0, 0, 807, 600);
    // The paper size in millimetres matters when the storage has no pages: the grey box is then
    // measured from it.
    storage->SetPaperWidth(210);
    storage->SetPaperHeight(297);
  }
  ~PreviewTest() override {
    // The preview has no owner and is deleted here. A destructor body runs before the members are
    // destroyed, so the preview lets go of the storage while the storage still exists.
    delete preview;
    // The screen cursor is shared by the whole program, and a test that fails in the middle of a
    // drag would otherwise leave its hand cursor to the next one.
    Screen()->SetCursor(crDefault);
  }

  // The numbers count from 1, so the page at index i carries the number i + 1.
  void AddPages(int count) {
    for (int i = 1; i <= count; ++i) storage->Add(NumberedPage(i));
  }

  TRpPreviewBox* Box(int index) const { return preview->Boxes(index); }

  // Holds a use of its storage, so the storage outlives a preview that links to it and unlinks
  // again.
  HeldStorage storage;
  TRpPreview* preview;
};

// ---------------------------------------------------------------- zooms and layout

TEST_F(PreviewTest, FittingZooms_A4InTheControl) {
  AddPages(1);
  preview->SetPages(storage.Get());
  EXPECT_EQ(preview->GetZoomFactorFullWidth(), 101);  // nearest(80000 / 794)
  EXPECT_EQ(preview->GetZoomFactorFullPage(), 53);    // min(101, nearest(59300 / 1123))
  preview->SetMultipleMode(true);
  EXPECT_EQ(preview->GetZoomFactorMultiplePages(), 34);  // min(nearest(800 / 3 x 100 / 794), 53)

  // One call leaves the three-page view and takes the fitting zoom, 53 here.
  preview->ZoomFullPage();
  EXPECT_FALSE(preview->MultipleMode());
  EXPECT_EQ(preview->ZoomFactor(), 53);
}

TEST_F(PreviewTest, WithoutStorage_NothingMovesAndTheBoxIsGrey) {
  EXPECT_EQ(preview->PageNumber(), 0);
  preview->FirstPage();
  preview->NextPage();
  EXPECT_EQ(preview->PageIndex(), -1);
  // With no page or paper to measure, both fitting zooms fall back to 100.
  EXPECT_EQ(preview->GetZoomFactorFullWidth(), 100);
  EXPECT_EQ(preview->GetZoomFactorFullPage(), 100);
  EXPECT_FALSE(preview->FindText(u"1", false, false, false));
  EXPECT_TRUE(Box(0)->Visible());
  EXPECT_FALSE(Box(1)->Visible());
  EXPECT_TRUE(PaintedGreyWithCross(Box(0)));
}

TEST_F(PreviewTest, StorageWithoutPages_GreyBoxSizedFromThePaper) {
  preview->SetPages(storage.Get());
  EXPECT_EQ(preview->PageIndex(), -1);
  EXPECT_EQ(preview->PageNumber(), 0);
  // 794 + 7 by 1123 + 7: centred across, taller than the control so at the scrolled top.
  EXPECT_EQ(Box(0)->BoundsRect(), Rect(3, 0, 804, 1130));
  EXPECT_TRUE(PaintedGreyWithCross(Box(0)));
}

TEST_F(PreviewTest, Layout_CentresSmallBoxesAndScrollsLargeOnes) {
  AddPages(3);
  preview->SetPages(storage.Get());
  EXPECT_EQ(preview->PageIndex(), 0);
  EXPECT_EQ(preview->PageNumber(), 1);

  // The spare space is split evenly and rounded down: (807 - 404) / 2 gives 201 and (600 - 569) /
  // 2 gives 15.
  preview->SetZoomFactor(50);  // 397 + 7 by nearest(561.5) + 7
  EXPECT_EQ(Box(0)->BoundsRect(), Bounds(201, 15, 404, 569));

  preview->SetZoomFactor(200);  // 1588 + 7 by 2246 + 7
  // Both sides are now larger than the control, so nothing is centred and the box's corner is the
  // negated scroll position.
  preview->HorzScrollBar()->SetPosition(100);
  preview->VertScrollBar()->SetPosition(40);
  EXPECT_EQ(Box(0)->BoundsRect(), Bounds(-100, -40, 1595, 2253));
  // The end of the range is the content height less the control height: 2253 - 600 = 1653.
  preview->PageBottom();
  EXPECT_EQ(preview->VertScrollBar()->Position(), 2253 - 600);
  EXPECT_EQ(Box(0)->Top(), -(2253 - 600));

  preview->SetPageIndex(1);  // both positions back to 0
  EXPECT_EQ(preview->HorzScrollBar()->Position(), 0);
  EXPECT_EQ(Box(0)->BoundsRect(), Bounds(0, 0, 1595, 2253));

  // At 34 % a page is 270 by 382, plus 7 each way. Three widths make 831, more than 807, so the
  // row starts at 0 instead of being centred, while the height still is: (600 - 389) / 2 gives
  // 105.
  preview->ZoomMultiplePages();  // three boxes of 277 x 389, together wider than the control
  EXPECT_EQ(preview->ZoomFactor(), 34);
  EXPECT_EQ(Box(0)->BoundsRect(), Bounds(0, 105, 277, 389));
  EXPECT_EQ(Box(1)->Left(), 277);
  EXPECT_EQ(Box(2)->Left(), 554);
}

TEST_F(PreviewTest, ZoomFactor_LimitsAndChangeEvents) {
  AddPages(1);
  preview->SetPages(storage.Get());
  int changes = 0;
  preview->OnChangeView = [&](TObject*) { ++changes; };

  // The cases run in order on one preview, and each starts from the zoom the one before it left.
  // The third tests an unchanged value only because 10 is still set.
  struct Case {
    double zoom;
    double expected;
    int layouts;
  };
  const Case cases[] = {
      {10, 10, 1},       // the lowest zoom is taken
      {9.5, 10, 0},      // below 10: ignored
      {10, 10, 0},       // the same value: no layout, no event
      {1e12, 10, 0},     // boxes that would not fit 32 bits: ignored
      {5000, 5000, 1},   // no upper limit otherwise
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    // Counting starts anew for each case, so layouts is the number of change events of that single
    // call.
    changes = 0;
    preview->SetZoomFactor(c.zoom);
    EXPECT_EQ(preview->ZoomFactor(), c.expected);
    EXPECT_EQ(changes, c.layouts);
  }

  preview->SetZoomFactor(15);
  // A step of -1 stands for the default step of 10. From 15 that leads to 5, below the lowest
  // zoom, so the call changes nothing; ZoomIn(-1) then goes from 15 to 25.
  preview->ZoomOut(-1);  // would be 5
  EXPECT_EQ(preview->ZoomFactor(), 15);
  preview->ZoomIn(-1);
  EXPECT_EQ(preview->ZoomFactor(), 25);
  preview->ZoomOut(5);
  EXPECT_EQ(preview->ZoomFactor(), 20);
}

// ---------------------------------------------------------------- navigation

TEST_F(PreviewTest, ThreePageView_NavigationAndEmptyBoxes) {
  AddPages(5);
  preview->SetPages(storage.Get());
  preview->ZoomMultiplePages();
  ASSERT_TRUE(preview->MultipleMode());

  // The last view is filled with pages, so its first index is 5 - 3 = 2 and not the last page's
  // index.
  preview->LastPage();
  EXPECT_EQ(preview->PageIndex(), 2);  // pages 3 to 5

  preview->SetPageIndex(3);
  // NextPage moves by one page even with three on show, and it may go on until the last page
  // stands in the first box.
  preview->NextPage();
  EXPECT_EQ(preview->PageIndex(), 4);  // page 5, then two boxes without a page
  EXPECT_FALSE(PaintedGreyWithCross(Box(0)));
  EXPECT_TRUE(PaintedGreyWithCross(Box(1)));
  EXPECT_TRUE(PaintedGreyWithCross(Box(2)));

  preview->SetPageIndex(1);
  preview->PriorPage();
  EXPECT_EQ(preview->PageIndex(), 0);

  // Page numbers are the indexes plus 1, so page 4 is index 3.
  preview->SetPageNumber(4);
  EXPECT_EQ(preview->PageIndex(), 3);
  preview->SetPageIndex(5);  // outside the pages
  EXPECT_EQ(preview->PageIndex(), 3);
}

TEST_F(PreviewTest, SinglePage_NavigationAndScrollSteps) {
  AddPages(3);
  preview->SetPages(storage.Get());
  preview->NextPage();
  preview->NextPage();
  // The third call is already on the last of three pages and must leave the index alone.
  preview->NextPage();
  EXPECT_EQ(preview->PageIndex(), 2);
  preview->LastPage();
  EXPECT_EQ(preview->PageIndex(), 2);
  preview->FirstPage();
  EXPECT_EQ(preview->PageIndex(), 0);

  preview->SetZoomFactor(200);  // content 1595 x 2253 in 807 x 600
  // A scroll step is 10 pixels, on both axes.
  preview->ScrollDown();
  preview->ScrollRight();
  EXPECT_EQ(preview->VertScrollBar()->Position(), 10);
  EXPECT_EQ(preview->HorzScrollBar()->Position(), 10);
  preview->HalfPageDown();  // a whole height
  EXPECT_EQ(preview->VertScrollBar()->Position(), 610);
  // Takes the 600 back, from 610 to 10. The first ScrollUp then reaches 0 and the second has
  // nowhere to go.
  preview->HalfPageUp();
  preview->ScrollUp();
  preview->ScrollUp();  // clamped at 0
  EXPECT_EQ(preview->VertScrollBar()->Position(), 0);
  preview->PageRight();
  EXPECT_EQ(preview->HorzScrollBar()->Position(), 1595 - 807);
  // One call goes from 788 back to the left edge; the position stops at 0.
  preview->HalfPageLeft();
  EXPECT_EQ(preview->HorzScrollBar()->Position(), 0);
}

TEST_F(PreviewTest, DoubleClick_TogglesBetweenThreePagesAndFullWidth) {
  AddPages(7);
  preview->SetPages(storage.Get());
  preview->ZoomMultiplePages();
  preview->SetPageIndex(4);

  // With index 4 in the first box, the third box shows index 4 + 2 = 6. A double click goes to the
  // page of the box clicked, not to the first one on show.
  Box(2)->DblClick();
  EXPECT_EQ(preview->PageIndex(), 6);
  EXPECT_FALSE(preview->MultipleMode());
  EXPECT_EQ(preview->ZoomFactor(), 101);

  Box(0)->DblClick();
  EXPECT_TRUE(preview->MultipleMode());
  EXPECT_EQ(preview->ZoomFactor(), 34);
}

TEST_F(PreviewTest, ZoomFullPage_AtTheCurrentZoomHidesBoxesWithoutALayout) {
  AddPages(3);
  preview->SetPages(storage.Get());
  preview->ZoomMultiplePages();
  // Sets the zoom that ZoomFullPage will work out itself. Setting an equal zoom does no layout, so
  // the call below must hide the two spare boxes without one, and the first box stays where the
  // three-page row put it.
  preview->SetZoomFactor(53);  // the full-page zoom, three boxes side by side
  const TRect placed = Box(0)->BoundsRect();
  preview->ZoomFullPage();
  EXPECT_FALSE(Box(1)->Visible());
  EXPECT_FALSE(Box(2)->Visible());
  EXPECT_EQ(Box(0)->BoundsRect(), placed);
  preview->SetZoomFactor(60);  // the next layout centres the single box
  // 794 at 60 % is 476, plus 7 is 483.
  EXPECT_EQ(Box(0)->Left(), (807 - 483) / 2);
}

TEST_F(PreviewTest, Clicks_RunThePreviewsEnterHandling) {
  int enters = 0;
  preview->OnEnter = [&](TObject* sender) {
    // A click on a box is reported as the preview's own event, with the preview and not the box as
    // sender.
    EXPECT_EQ(sender, preview);
    ++enters;
  };
  Box(0)->SimulateClick();
  preview->SimulateClick();  // outside the boxes
  EXPECT_EQ(enters, 2);
}

// ---------------------------------------------------------------- panning

TEST_F(PreviewTest, CtrlDrag_ScrollsWithTheMouseAndSetsTheHandCursors) {
  AddPages(1);
  preview->SetPages(storage.Get());
  // Makes the page larger than the control; without room to scroll a drag would have nothing to
  // show.
  preview->SetZoomFactor(200);
  preview->HorzScrollBar()->SetPosition(50);

  preview->EnableCapture();
  EXPECT_EQ(Screen()->Cursor(), crHandOpen);
  Box(0)->SimulateMouseDown(mbLeft, ssCtrl | ssLeft, 100, 100);
  EXPECT_EQ(Screen()->Cursor(), crHandClosed);
  Box(0)->SimulateMouseMove(ssCtrl | ssLeft, 120, 100);
  // The page follows the mouse: 20 pixels to the right take 20 off the position, 50 - 20 = 30.
  EXPECT_EQ(preview->HorzScrollBar()->Position(), 30);
  EXPECT_EQ(preview->VertScrollBar()->Position(), 0);  // clamped at 0

  preview->DisableCapture();  // Ctrl released while moving: the closed hand stays
  EXPECT_EQ(Screen()->Cursor(), crHandClosed);
  // Releasing the button ends the drag and restores the cursor, even though Ctrl was let go
  // earlier.
  Box(0)->SimulateMouseUp(mbLeft, 0, 120, 100);
  EXPECT_EQ(Screen()->Cursor(), crDefault);

  Box(0)->SimulateMouseMove(0, 200, 100);  // not panning any more
  EXPECT_EQ(preview->HorzScrollBar()->Position(), 30);
}

// ---------------------------------------------------------------- search

class PreviewSearchTest : public PreviewTest {
 protected:
  // The base fixture is complete by now, so its storage can be filled. Page 0 matches in its first
  // and third objects, page 1 has no match and has to be stepped over, and page 2 differs from
  // page 0 in letter case and word ends, which separates the search options.
  PreviewSearchTest() {
    storage->Add(TextPage({{"Total Alpha", {10, 10, 200, 30}}, {"no match", {10, 40, 200, 60}},
                           {"alpha beta", {10, 70, 200, 90}}}));
    storage->Add(TextPage({{"nothing", {10, 10, 200, 30}}}));
    storage->Add(TextPage({{"ALPHABET", {10, 10, 200, 30}}, {"alpha", {10, 40, 200, 60}}}));
    preview->SetPages(storage.Get());
  }

  // (page, object) of each successive match until the search fails.
  std::vector<std::pair<int, int>> Walk(const String& text, bool wholeWords, bool matchCase, bool backward) {
    std::vector<std::pair<int, int>> found;
    // FindText goes on from the previous match, so repeating the call walks through them. The
    // limit of 10 ends the loop if a search keeps succeeding, and the test then fails on its list
    // instead of hanging.
    while (found.size() < 10 && preview->FindText(text, wholeWords, matchCase, backward))
      found.emplace_back(preview->LastFind().PageIndex, preview->LastFind().ObjectIndex);
    return found;
  }
};

TEST_F(PreviewSearchTest, IgnoringCase_WalksEveryMatchThenFails) {
  using Matches = std::vector<std::pair<int, int>>;
  // The failed search at the end keeps the last match, (2, 1). The backward walk starts from there
  // and does not report it again.
  EXPECT_EQ(Walk(u"aLpHa", false, false, false), (Matches{{0, 0}, {0, 2}, {2, 0}, {2, 1}}));
  EXPECT_EQ(preview->PageIndex(), 2);  // the last matching page moved to the first box
  // Backward continues from the last match.
  EXPECT_EQ(Walk(u"alpha", false, false, true), (Matches{{2, 0}, {0, 2}, {0, 0}}));
}

TEST_F(PreviewSearchTest, Options) {
  using Matches = std::vector<std::pair<int, int>>;
  struct Case {
    const char16_t* text;
    bool wholeWords;
    bool matchCase;
    Matches expected;
  };
  const Case cases[] = {
      {u"alpha", false, true, {{0, 2}, {2, 1}}},         // case kept
      {u"alpha", true, false, {{0, 0}, {0, 2}, {2, 1}}},  // "ALPHABET" is passed over
      {u"match no", false, false, {}},                     // no match spans two objects
      {u"ha be", false, false, {{0, 2}}},                 // inside one object
      {u"", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    // A search goes on from where the last one stopped. Going back to the first page makes each
    // case start at the top, although the case before it may have ended on page 2.
    preview->SetPageIndex(0);
    EXPECT_EQ(Walk(c.text, c.wholeWords, c.matchCase, false), c.expected);
  }
}

TEST_F(PreviewSearchTest, AMatchIsFramedOnItsPage) {
  ASSERT_TRUE(preview->FindText(u"beta", false, false, false));
  Box(0)->PaintNow();
  bool framed = false;
  // The frame is the object's bounds (10, 70, 200, 90) widened by 3 on each side, at 100 %. Other
  // operations are allowed around it; one that agrees in all respects is enough.
  for (const TCanvasOp& op : Box(0)->Canvas()->Operations())
    framed |= op.Kind == TCanvasOpKind::Rectangle && op.PenMode == pmXor && op.PenWidth == 3 &&
              op.Rect == Rect(7, 67, 203, 93);
  EXPECT_TRUE(framed);
}

// ---------------------------------------------------------------- picking and grips

TEST_F(PreviewTest, EditingClick_PicksTheSmallestObjectAndDrawsItsGroupGrips) {
  // The inner text lies wholly within the band, so a click on it hits both. It wins with an area
  // of 100 x 20 against 500 x 200.
  auto page = TextPage({{"band", {0, 0, 500, 200}, 1}, {"inner", {20, 20, 120, 40}, 2}});
  auto* lone = page->CreateObject<TRpRectangleObject>();
  lone->BoundsRect = {300, 300, 400, 400};
  lone->GroupId = 3;
  auto* loose = page->CreateObject<TRpRectangleObject>();
  loose->BoundsRect = {600, 600, 700, 700};
  loose->GroupId = 0;
  auto* pair = page->CreateObject<TRpRectangleObject>();
  pair->BoundsRect = {20, 300, 100, 400};
  pair->GroupId = 2;  // the inner text's group
  // The test keeps its own shared pointer, so that picked objects can be compared with
  // page->Objects by address.
  storage->Add(page);
  preview->SetPages(storage.Get());
  preview->SetEditing(true);
  TRpPreviewBox* box = Box(0);

  EXPECT_EQ(box->ObjectAt(20, 20), page->Objects(1));  // edges count
  EXPECT_EQ(box->ObjectAt(0, 0), page->Objects(0));
  EXPECT_EQ(box->ObjectAt(800, 800), nullptr);

  struct Case {
    TPoint click;
    int selected;  // object index, -1 for none
    std::vector<TColor> grips;
  };
  // Eight grips for each object of the group. Group 2 has two members, the inner text and the
  // rectangle at (20, 300), which makes 16.
  const std::vector<TColor> silver(16, clSilver);
  const Case cases[] = {
      {{50, 30}, 1, silver},                             // the text, not the band; two in group 2
      {{350, 350}, 2, std::vector<TColor>(8, clBlack)},  // alone in its group
      {{650, 650}, 3, {}},                               // group 0: no grips
      {{780, 1100}, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    // The zoom is 100 here, so the mouse position in the box is also the point on the page.
    box->SimulateMouseDown(mbLeft, ssLeft, c.click.X, c.click.Y);
    box->SimulateMouseUp(mbLeft, 0, c.click.X, c.click.Y);
    // The last case hits no object and must clear the selection that the case before it made.
    EXPECT_EQ(box->Selected(), c.selected < 0 ? nullptr : page->Objects(c.selected));
    EXPECT_EQ(GripColors(box), c.grips);
  }

  box->SimulateMouseDown(mbLeft, ssLeft, 50, 30);
  // Leaving the editing mode drops the selection at once, without another click.
  preview->SetEditing(false);
  EXPECT_EQ(box->Selected(), nullptr);
  box->SimulateMouseDown(mbLeft, ssLeft, 50, 30);  // not editing: nothing is picked
  EXPECT_EQ(box->Selected(), nullptr);
}

TEST_F(PreviewTest, GripsFollowTheZoom) {
  storage->Add(TextPage({{"x", {100, 100, 201, 151}, 5}}));
  preview->SetPages(storage.Get());
  preview->SetZoomFactor(50);
  preview->SetEditing(true);
  // The mouse position is divided by the zoom before picking: 60 / 0.5 = 120, inside the object.
  // Taken as a page point, (60, 60) would miss it.
  Box(0)->SimulateMouseDown(mbLeft, ssLeft, 60, 60);  // page point (120, 120)
  ASSERT_NE(Box(0)->Selected(), nullptr);
  Box(0)->PaintNow();
  std::vector<TRect> grips;
  for (const TCanvasOp& op : Box(0)->Canvas()->Operations())
    if (op.Kind == TCanvasOpKind::Rectangle && op.PenColor == clWhite && op.Rect.Width() == 6) grips.push_back(op.Rect);
  ASSERT_EQ(grips.size(), 8u);
  // (100, 100, 201, 151) at 50 %: (50, 50, 100, 76), halves to even; top-left first.
  EXPECT_EQ(grips[0], Rect(47, 47, 53, 53));
  // The fifth grip is the bottom right corner. It is centred on (100, 76) and reaches 3 pixels
  // each way, and it stays 6 by 6 although the page is halved.
  EXPECT_EQ(grips[4], Rect(97, 73, 103, 79));
}

// ---------------------------------------------------------------- clipboard

TEST_F(PreviewTest, PopupCopies_ThePageOfTheBoxItOpenedOn) {
  AddPages(1);
  preview->SetPages(storage.Get());
  // Three boxes for one page, so the second box is on show without a page to copy.
  preview->SetMultipleMode(true);
  TPopupMenu* popup = Box(0)->PopupMenu();
  ASSERT_EQ(popup, preview->PopupMenu());
  ASSERT_EQ(popup->Items()->Count(), 2);
  TMenuItem* asBitmap = popup->Items()->Items(0);
  TMenuItem* asMetafile = popup->Items()->Items(1);
  EXPECT_EQ(asBitmap->Caption(), u"Copiar como Bitmap");
  EXPECT_EQ(asMetafile->Caption(), u"Copiar como MetaFile");

  // A marker text: if it is still there after both commands, neither of them touched the
  // clipboard.
  Clipboard()->SetAsText(u"before");
  popup->SetPopupComponent(Box(1));  // a grey box without a page
  asBitmap->Click();
  asMetafile->Click();
  EXPECT_EQ(Clipboard()->AsText(), u"before");

  // The menu is shared by the boxes, and its popup component tells the commands which page to
  // copy.
  popup->SetPopupComponent(Box(0));
  asBitmap->Click();
  const TBitmap* bitmap = Clipboard()->Bitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 794);
  EXPECT_EQ(bitmap->Height(), 1123);
  EXPECT_EQ(bitmap->PixelFormat(), pf32bit);

  asMetafile->Click();
  // Copying the metafile replaces the bitmap, so the bitmap pointer from above must not be used
  // from here on.
  EXPECT_EQ(Clipboard()->Bitmap(), nullptr);
  const TClipboardMetafile* metafile = Clipboard()->Metafile();
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(metafile->Width, 794);
  bool numberDrawn = false;
  // NumberedPage(1) draws its number as text, so finding "1" shows that the page's content was
  // recorded and not just its size.
  for (const TCanvasOp& op : metafile->Operations) numberDrawn |= op.Text == u"1";
  EXPECT_TRUE(numberDrawn);
  // The clipboard is shared by the whole program and must not carry this page into another test.
  Clipboard()->Clear();
}

// ---------------------------------------------------------------- the storage link

TEST_F(PreviewTest, Pages_LinksAsAUserAndTheReportServicesSetThem) {
  AddPages(2);
  PrinterOutputServices().SetPreviewPages(preview, storage.Get());
  ASSERT_EQ(preview->Pages(), storage.Get());
  // The fixture's holder is one user and the preview the other.
  EXPECT_EQ(storage->UserCount(), 2);
  // Moves off the first page, so that index 0 after the next link shows a reset and not the
  // starting value.
  preview->SetPageIndex(1);

  HeldStorage other;
  other->SetPaperWidth(210);
  other->SetPaperHeight(297);
  other->Add(NumberedPage(1));
  preview->SetPages(other.Get());
  EXPECT_EQ(storage->UserCount(), 1);
  EXPECT_EQ(preview->PageIndex(), 0);

  // A storage whose last other user goes is freed by the preview's unlink.
  auto* own = new TRpGraphicStorage(nullptr);
  own->Add(NumberedPage(1));
  preview->SetPages(own);
  bool freed = false;
  // Sees the storage being freed without touching it: a component asked for free notification is
  // told with opRemove when the other one is destroyed.
  struct Watcher : TComponent {
    using TComponent::TComponent;
    bool* freed = nullptr;
    TComponent* watched = nullptr;
    void Notification(TComponent* component, TOperation operation) override {
      if (operation == opRemove && component == watched) *freed = true;
    }
  };
  auto* spy = new Watcher(nullptr);
  spy->freed = &freed;
  spy->watched = own;
  own->FreeNotification(spy);
  // The preview is the storage's only user, so unlinking frees it. The test must not delete own
  // itself, nor use it after this line.
  preview->SetPages(nullptr);
  EXPECT_TRUE(freed);
  EXPECT_EQ(preview->Pages(), nullptr);
  delete spy;
}

}  // namespace
