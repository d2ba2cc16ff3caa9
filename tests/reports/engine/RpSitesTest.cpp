#include "reports/engine/RpSites.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "RpControlsTestSupport.h"
#include "platform/ui/ExtCtrls.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpUtils.h"

namespace {

class RpSitesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = std::make_unique<TComponent>(nullptr);
    site = new TRpPanel(owner.get());
    site->SetBounds(0, 0, 100, 50);
  }

  TProbeControl* Child(TRect bounds, TRpControlAlign align = faNone, TWinControl* parent = nullptr) {
    auto* c = new TProbeControl(owner.get());
    c->SetParent(parent ? parent : site);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    c->SetAlign(align);
    return c;
  }

  std::unique_ptr<TComponent> owner;
  TRpPanel* site = nullptr;
};

TEST_F(RpSitesTest, ClientChildrenShareTheWidth) {
  TProbeControl* a = Child(Bounds(0, 0, 10, 10), faClient);
  TProbeControl* b = Child(Bounds(50, 0, 10, 10), faClient);
  TProbeControl* c = Child(Bounds(20, 0, 10, 10), faClient);
  // By Left: a, c, b.
  EXPECT_EQ(a->BoundsRect(), Bounds(0, 0, 33, 50));
  EXPECT_EQ(c->BoundsRect(), Bounds(33, 0, 33, 50));
  EXPECT_EQ(b->BoundsRect(), Bounds(66, 0, 34, 50));
}

TEST_F(RpSitesTest, CenteredChildLandsInTheMiddle) {
  TProbeControl* c = Child(Bounds(0, 0, 20, 10), faCenter);
  EXPECT_EQ(c->BoundsRect(), Bounds(40, 20, 20, 10));
}

TEST_F(RpSitesTest, EdgesStackInOrder) {
  site->SetBounds(0, 0, 100, 100);
  auto* report = new TStubReport(owner.get());
  report->SetBounds(0, 0, 100, 100);
  auto band = [&](TRpBandType type, int top, TRpControlAlign align) {
    auto* b = new TStubBand(owner.get(), type);
    b->SetParent(report);
    b->SetBounds(0, top, 100, 20);
    b->SetAlign(align);
    return b;
  };
  // The detail band was placed above the header in design; the header still goes first.
  TStubBand* detail = band(btDetail, 0, faTop);
  TStubBand* header = band(btHeader, 60, faTop);
  TStubBand* footer = band(btFooter, 0, faBottom);
  EXPECT_EQ(header->BoundsRect(), Bounds(0, 0, 100, 20));
  EXPECT_EQ(detail->BoundsRect(), Bounds(0, 20, 100, 20));
  EXPECT_EQ(footer->BoundsRect(), Bounds(0, 80, 100, 20));
  // Left and right fill the height left between them.
  TProbeControl* left = Child(Bounds(0, 0, 15, 5), faLeft, report);
  TProbeControl* right = Child(Bounds(0, 0, 10, 5), faRightMost, report);
  EXPECT_EQ(left->BoundsRect(), Bounds(0, 40, 15, 40));
  EXPECT_EQ(right->BoundsRect(), Bounds(90, 0, 10, 100));
}

TEST_F(RpSitesTest, AnchorsFollowTheSiteResize) {
  TProbeControl* stretched = Child(Bounds(10, 10, 30, 10));
  stretched->SetAnchors(fkLeft | fkRight | fkTop);
  TProbeControl* moved = Child(Bounds(60, 10, 20, 10));
  moved->SetAnchors(fkRight | fkTop);
  TProbeControl* bottom = Child(Bounds(60, 30, 20, 10));
  bottom->SetAnchors(fkBottom | fkTop | fkLeft);
  TProbeControl* proportional = Child(Bounds(20, 30, 10, 10));
  proportional->SetAnchors(fkTop);
  site->SetBounds(0, 0, 150, 60);
  EXPECT_EQ(stretched->BoundsRect(), Bounds(10, 10, 80, 10));
  EXPECT_EQ(moved->BoundsRect(), Bounds(110, 10, 20, 10));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(60, 30, 20, 20));
  EXPECT_EQ(proportional->BoundsRect(), Bounds(30, 30, 10, 10));
  // Laying out again without a resize moves nothing.
  site->RealignControls();
  EXPECT_EQ(moved->BoundsRect(), Bounds(110, 10, 20, 10));
  // A site first laid out at size 0 skips the proportional move instead of dividing by 0.
  auto* empty = new TRpPanel(owner.get());
  empty->SetBounds(0, 0, 0, 0);
  TProbeControl* p = Child(Bounds(5, 5, 10, 10), faNone, empty);
  p->SetAnchors(fkTop);
  empty->SetBounds(0, 0, 100, 100);
  EXPECT_EQ(p->BoundsRect(), Bounds(5, 5, 10, 10));
}

TEST_F(RpSitesTest, AutoSizeFromTheChildren) {
  site->SetBounds(0, 0, 200, 100);
  site->Borders()->SetFixedLeft(true);
  site->Borders()->SetWidth(2);
  TProbeControl* a = Child(Bounds(0, 0, 30, 10), faLeft);
  TProbeControl* b = Child(Bounds(50, 0, 40, 10), faLeft);
  site->SetAutoSize(true);
  EXPECT_EQ(site->ClientWidth(), 70);
  EXPECT_EQ(site->Width(), 72);
  EXPECT_EQ(site->ClientHeight(), 100);  // the left children need no height: it stays
  a->SetAlign(faClientLeft);
  b->SetAlign(faClientLeft);
  EXPECT_EQ(site->ClientWidth(), 40);
  // A site whose children need no room keeps its client size.
  auto* bare = new TRpPanel(owner.get());
  bare->SetBounds(0, 0, 80, 40);
  bare->SetAutoSize(true);
  EXPECT_EQ(bare->BoundsRect(), Bounds(0, 0, 80, 40));
  // An aligned site keeps the width its alignment gives.
  auto* top = new TRpPanel(owner.get());
  top->SetParent(bare);
  top->SetAlign(faTop);
  TProbeControl* inside = Child(Bounds(0, 0, 300, 15), faNone, top);
  top->SetAutoSize(true);
  EXPECT_EQ(top->Width(), 80);
  EXPECT_EQ(top->Height(), 15);
  EXPECT_EQ(inside->Width(), 300);
}

TEST_F(RpSitesTest, MarginsBordersAndInsideMarginsMakeTheClientRectangle) {
  site->SetBounds(0, 0, 200, 100);
  site->Margins()->SetLeftMargin(10);  // 37.8 px
  site->InsideMargins()->SetTopMargin(1);  // 3.78 px
  site->Borders()->SetFixedTop(true);
  site->Borders()->SetWidth(2);
  EXPECT_EQ(site->ClientRect(), Rect(38, 6, 200, 100));
  EXPECT_EQ(site->NonClientRect(), Rect(38, 6, 0, 0));
  site->SetClientRect(Rect(0, 0, 50, 50));
  EXPECT_EQ(site->BoundsRect(), Rect(-38, -6, 50, 50));
  TProbeControl* client = Child(Bounds(0, 0, 5, 5), faClient);
  EXPECT_EQ(client->BoundsRect(), Rect(38, 6, 88, 56));
}

TEST_F(RpSitesTest, SurfaceProtocol_PrintsChildrenAndCopiesOntoTheParent) {
  auto* page = new TRpPanel(owner.get());
  page->SetBounds(0, 0, 300, 200);
  auto* container = new TWinControl(owner.get());  // a platform container between the sites
  container->SetParent(page);
  container->SetBounds(20, 30, 200, 100);
  site->SetParent(container);
  site->SetBounds(5, 5, 100, 50);
  site->SetColor(clRed);
  TProbeControl* label = Child(Bounds(10, 10, 20, 10));
  label->SetColor(clBlue);
  TRpCustomSite* inner = new TRpPanel(owner.get());
  inner->SetParent(site);
  inner->SetBounds(40, 10, 30, 20);
  inner->Borders()->SetFixedBottom(true);
  inner->SetTransparent(true);  // it took the site's red as its parent colour

  // Nothing happens to a surface that was never opened.
  site->CloseSurface();
  EXPECT_EQ(page->Surface()->ObjectCount(), 0);

  page->Surface()->Open();
  ASSERT_TRUE(site->CheckPrintable());
  ASSERT_TRUE(label->CheckPrintable());
  ASSERT_TRUE(inner->CheckPrintable());
  site->Print();
  EXPECT_FALSE(site->Surface()->Opened());
  EXPECT_EQ(site->PrintPosition(), Point(25, 35));
  EXPECT_EQ(site->PrintOuterRect(), Bounds(25, 35, 100, 50));
  // On the page: the site's background fill at its place, then its surface: the label's fill
  // and the inner panel's bottom border, moved by the site's position.
  const TRpGraphicSurface* s = page->Surface();
  ASSERT_EQ(s->ObjectCount(), 3);
  EXPECT_EQ(s->Objects(0)->BoundsRect, (TRpMetaRect{25, 35, 125, 85}));
  EXPECT_EQ(dynamic_cast<TRpFillRectObject*>(s->Objects(0))->Brush.Color, (TRpMetaColor{255, 0, 0}));
  EXPECT_EQ(s->Objects(1)->BoundsRect, (TRpMetaRect{35, 45, 55, 55}));
  EXPECT_EQ(s->Objects(2)->BoundsRect, (TRpMetaRect{65, 64, 95, 65}));
  // The site's own background and the label are separate object groups.
  EXPECT_NE(s->Objects(0)->GroupId, s->Objects(1)->GroupId);
}

// Children print in the order they were created, whatever the order they were put in.
TEST_F(RpSitesTest, ChildrenPrintInCreationOrder) {
  struct Case {
    const char* name;
    std::vector<int> parented;  // indexes into the created controls
  };
  const Case cases[] = {
      {"put in as created", {0, 1, 2}},
      {"put in backwards", {2, 1, 0}},
      {"last created put in first", {2, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* page = new TRpPanel(owner.get());
    page->SetBounds(0, 0, 300, 200);
    auto* s = new TRpPanel(owner.get());
    s->SetParent(page);
    s->SetBounds(0, 0, 100, 50);
    std::vector<int> printed;
    std::vector<TProbeControl*> made;
    for (int i = 0; i < 3; ++i) {
      made.push_back(new TProbeControl(owner.get()));
      made.back()->AfterPrint = [&printed, i](TObject*) { printed.push_back(i); };
    }
    for (int i : c.parented) {
      made[static_cast<std::size_t>(i)]->SetParent(s);
      ASSERT_TRUE(made[static_cast<std::size_t>(i)]->CheckPrintable());
    }
    page->Surface()->Open();
    s->Print();
    EXPECT_EQ(printed, (std::vector<int>{0, 1, 2}));
  }
}

// A platform control inside a site prints as a picture of itself at its place.
TEST_F(RpSitesTest, ForeignControlsPrintAsPictures) {
  auto* page = new TRpPanel(owner.get());
  page->SetBounds(0, 0, 300, 200);
  site->SetParent(page);
  site->SetBounds(10, 10, 100, 50);
  auto* foreign = new TPanel(owner.get());
  foreign->SetParent(site);
  foreign->SetBounds(20, 5, 30, 15);
  auto* hidden = new TPanel(owner.get());
  hidden->SetParent(site);
  hidden->SetBounds(0, 0, 10, 10);
  hidden->SetVisible(false);
  page->Surface()->Open();
  ASSERT_TRUE(site->CheckPrintable());
  site->Print();
  const TRpGraphicSurface* s = page->Surface();
  ASSERT_EQ(s->ObjectCount(), 1);  // the site itself is transparent
  EXPECT_EQ(s->Objects(0)->TypeId(), TRpObjectType::Image);
  EXPECT_EQ(s->Objects(0)->BoundsRect, (TRpMetaRect{30, 15, 60, 30}));
}

TEST_F(RpSitesTest, OpeningANestedSiteOpensItsParentFirst) {
  auto* page = new TRpPanel(owner.get());
  page->SetBounds(0, 0, 300, 200);
  site->SetParent(page);
  auto* inner = new TRpPanel(owner.get());
  inner->SetParent(site);
  site->SetBounds(10, 10, 100, 50);
  inner->OpenSurface();
  EXPECT_TRUE(site->Surface()->Opened());
  EXPECT_TRUE(page->Surface()->Opened());
  EXPECT_EQ(site->Surface()->Width(), 100);
  inner->CloseSurface();
  site->CloseSurface();
  EXPECT_FALSE(site->Surface()->Opened());
  // The page has no site around it: closing it cannot flush.
  EXPECT_THROW(page->CloseSurface(), Exception);
}

TEST_F(RpSitesTest, CheckPrintableAndTheTree) {
  bool refuse = false;
  site->BeforePrint = [&](TObject*, bool& printIt) { printIt = !refuse; };
  EXPECT_TRUE(site->CheckPrintable());
  refuse = true;
  EXPECT_FALSE(site->CheckPrintable());
  site->SetVisible(false);
  refuse = false;
  EXPECT_FALSE(site->CheckPrintable());
  EXPECT_EQ(site->AlignRank(), 0);
  EXPECT_TRUE(IsStaticCustomControl(site));
  auto* report = new TStubReport(owner.get());
  EXPECT_FALSE(IsStaticCustomControl(report));
  // A band dropped on a panel goes up to the panel's parent.
  site->SetParent(report);
  auto* band = new TStubBand(owner.get(), btDetail);
  band->SetParent(site);
  EXPECT_EQ(band->Parent(), report);
}

// The marks the constructors set answer as the casts do.
TEST_F(RpSitesTest, KindMarksAnswerAsTheCasts) {
  auto* report = new TStubReport(owner.get());
  auto* band = new TStubBand(owner.get(), btDetail);
  auto* probe = new TProbeControl(owner.get());
  auto* platform = new TPanel(owner.get());
  for (TControl* c : std::initializer_list<TControl*>{site, report, band, probe, platform}) {
    SCOPED_TRACE(StringToUtf8(c->ClassName()));
    EXPECT_EQ(AsRpControl(c), dynamic_cast<TRpCustomControl*>(c));
    EXPECT_EQ(AsRpSite(c), dynamic_cast<TRpCustomSite*>(c));
    const TRpCustomControl* rc = AsRpControl(c);
    EXPECT_EQ(rc && rc->IsPanelKind(), dynamic_cast<TRpCustomPanel*>(c) != nullptr);
  }
  EXPECT_EQ(AsRpControl(static_cast<TControl*>(nullptr)), nullptr);
}

// The client rectangle is read before and after each change: the second read must show it.
TEST_F(RpSitesTest, ClientRectFollowsEachChangeItReads) {
  auto* master = new TStubReport(owner.get());
  auto* other = new TStubReport(owner.get());
  other->fullFeature = false;
  auto* report = new TStubReport(owner.get());
  report->prior = master;
  site->SetParent(report);
  site->SetBounds(0, 0, 100, 50);
  struct Step {
    const char* name;
    std::function<void()> change;
    TRect client;
  };
  const Step steps[] = {
      {"resized", [&] { site->SetBounds(0, 0, 120, 60); }, Rect(0, 0, 120, 60)},
      {"left margin written", [&] { site->Margins()->SetLeftMargin(1); }, Rect(4, 0, 120, 60)},
      {"margins set silently", [&] { site->Margins()->SetDefaults(0, 1, 0, 0); }, Rect(0, 4, 120, 60)},
      {"inside margin written", [&] { site->InsideMargins()->SetRightMargin(1); }, Rect(0, 4, 116, 60)},
      {"inside margins set silently", [&] { site->InsideMargins()->SetDefaults(0, 0, 0, 1); }, Rect(0, 4, 120, 56)},
      {"all sides drawn", [&] { site->Borders()->SetSides(sdAll); }, Rect(1, 5, 119, 55)},
      {"borders widened", [&] { site->Borders()->SetWidth(3); }, Rect(3, 7, 117, 53)},
      {"master stops printing loose sides", [&] { master->fullFeature = false; }, Rect(0, 4, 120, 56)},
      {"left side fixed", [&] { site->Borders()->SetFixedLeft(true); }, Rect(3, 4, 120, 56)},
      {"master prints every side again", [&] { master->fullFeature = true; }, Rect(3, 7, 117, 53)},
      {"another master in the chain", [&] { report->prior = other; }, Rect(3, 4, 120, 56)},
      {"left side loose again", [&] { site->Borders()->SetFixedLeft(false); }, Rect(0, 4, 120, 56)},
      {"top side not drawn", [&] { report->prior = master; site->Borders()->SetDrawTop(false); }, Rect(3, 4, 117, 53)},
      {"no sides", [&] { site->Borders()->SetSides(sdNone); }, Rect(0, 4, 120, 56)},
  };
  EXPECT_EQ(site->ClientRect(), Rect(0, 0, 100, 50));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(site->ClientRect(), step.client);
    EXPECT_EQ(site->ClientRect(), ShrinkRect(site->ExtentRect(), site->NonClientRect()));
  }
}

// A report's margins follow the printer too: its client rectangle is never kept.
TEST_F(RpSitesTest, ReportClientRectFollowsThePrinterMargins) {
  class TMarginedServices : public TRpOutputServices {
    void LoadMetrics(TRpPrinterMetrics& m) override {
      TRpOutputServices::LoadMetrics(m);
      m.PPIX = m.PPIY = 96;
      m.MarginLeft = m.MarginTop = m.MarginRight = m.MarginBottom = 20;
    }
  } services;
  TRpOutputServices* previous = RegisterOutputServices(&services);
  auto* report = new TRpReport(owner.get());
  RegisterOutputServices(previous);
  report->Margins()->SetDefaults(0, 0, 0, 0);
  report->SetAdjustableMargins(false);
  const TRect plain = report->ClientRect();
  report->SetAdjustableMargins(true);
  EXPECT_EQ(report->ClientRect(), ShrinkRect(plain, Rect(20, 20, 20, 20)));
}

// A laid-out site skips its pass until something the pass reads changes: after each change
// below the next layout must still place the second of two top-aligned children.
TEST_F(RpSitesTest, LayoutIsRedoneAfterEachChangeItReads) {
  struct Case {
    const char* name;
    std::function<void(TRpPanel* s, TControl* first, TProbeControl* second)> change;
    TRect second;  // where the second child lands
  };
  const Case cases[] = {
      {"first hidden", [](TRpPanel*, TControl* f, TProbeControl*) { f->SetVisible(false); },
       Bounds(0, 0, 100, 20)},
      {"first anchored (its alignment dropped)",
       [](TRpPanel*, TControl* f, TProbeControl*) { AsRpControl(f)->SetAnchors(fkLeft | fkTop); },
       Bounds(0, 0, 100, 20)},
      {"first aligned to the bottom",
       [](TRpPanel*, TControl* f, TProbeControl*) { AsRpControl(f)->SetAlign(faBottom); }, Bounds(0, 0, 100, 20)},
      {"first moved into another site",
       [this](TRpPanel*, TControl* f, TProbeControl*) { f->SetParent(new TRpPanel(owner.get())); },
       Bounds(0, 0, 100, 20)},
      {"first deleted", [](TRpPanel*, TControl* f, TProbeControl*) { delete f; }, Bounds(0, 0, 100, 20)},
      {"second's size fixed", [](TRpPanel*, TControl*, TProbeControl* s) { s->SetSizeFixed(true); },
       Bounds(0, 10, 0, 0)},
      {"second's fixed size changed",
       [](TRpPanel* site, TControl*, TProbeControl* s) {
         s->SetSizeFixed(true);
         site->RealignControls();  // moves the child: laid out again next time
         site->RealignControls();
         s->SetFixedSize(Point(40, 5));
       },
       Bounds(0, 10, 40, 5)},
      {"margins set without telling the site",
       [](TRpPanel* s, TControl*, TProbeControl*) { s->Margins()->SetDefaults(0, 2, 0, 0); },
       Bounds(0, 18, 100, 20)},  // 2 mm = 8 pixels
      {"top margin written", [](TRpPanel* s, TControl*, TProbeControl*) { s->Margins()->SetTopMargin(2); },
       Bounds(0, 18, 100, 20)},
      {"inside margins taken from others",
       [](TRpPanel* s, TControl*, TProbeControl*) {
         TRpMargins inside(nullptr);
         inside.SetTopMargin(2);
         s->SetInsideMargins(&inside);
       },
       Bounds(0, 18, 100, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* s = new TRpPanel(owner.get());
    s->SetBounds(0, 0, 100, 50);
    TControl* first = Child(Bounds(0, 0, 100, 10), faTop, s);
    TProbeControl* second = Child(Bounds(0, 30, 100, 20), faTop, s);
    s->RealignControls();
    ASSERT_EQ(second->BoundsRect(), Bounds(0, 10, 100, 20));
    c.change(s, first, second);
    s->RealignControls();
    EXPECT_EQ(second->BoundsRect(), c.second);
  }
}

// A site whose children were all plain controls skips its walk over them while in place; a
// site put in later is walked into again, and there sees its own silent change.
TEST_F(RpSitesTest, SitePutAmongPlainChildrenIsLaidOutFromTheOuterSite) {
  Child(Bounds(0, 0, 100, 10), faTop);
  site->RealignControls();
  site->RealignControls();
  auto* inner = new TRpPanel(owner.get());
  inner->SetParent(site);
  inner->SetBounds(0, 20, 100, 30);
  TProbeControl* innerChild = Child(Bounds(0, 20, 100, 10), faTop, inner);
  ASSERT_EQ(innerChild->BoundsRect(), Bounds(0, 0, 100, 10));
  site->RealignControls();
  inner->Margins()->SetDefaults(0, 2, 0, 0);
  site->RealignControls();
  EXPECT_EQ(innerChild->BoundsRect(), Bounds(0, 8, 100, 10));
}

// Platform children tell the site no changes: a site holding one always lays out again.
TEST_F(RpSitesTest, SiteWithAPlatformChildLaysOutAfterItsChanges) {
  auto* foreign = new TPanel(owner.get());
  foreign->SetParent(site);
  foreign->SetBounds(0, 0, 100, 10);
  foreign->SetAlign(alTop);
  TProbeControl* client = Child(Bounds(0, 0, 10, 10), faClient);
  site->RealignControls();
  ASSERT_EQ(client->BoundsRect(), Bounds(0, 10, 100, 40));
  foreign->SetVisible(false);
  site->RealignControls();
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 0, 100, 50));
}

// A control held by one inside nested panels follows it when a panel around its holder moves,
// though nothing around the held control itself changed.
TEST_F(RpSitesTest, HeldControlFollowsWhenAPanelAroundItsHolderMoves) {
  site->SetBounds(0, 0, 200, 200);
  auto panel = [&](TWinControl* parent, TRect bounds, TRpControlAlign align) {
    auto* p = new TRpPanel(owner.get());
    p->SetParent(parent);
    p->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    p->SetAlign(align);
    return p;
  };
  TRpPanel* outer = panel(site, Bounds(10, 10, 100, 100), faNone);
  TRpPanel* inner = panel(outer, Bounds(0, 0, 50, 50), faLeft);
  TProbeControl* holder = Child(Bounds(0, 0, 10, 10), faTop, inner);
  TRpPanel* other = panel(site, Bounds(0, 120, 200, 50), faNone);
  TProbeControl* held = Child(Bounds(0, 0, 20, 10), faNone, other);
  held->SetHolder(holder);
  ASSERT_EQ(holder->BoundsRect(), Bounds(0, 0, 50, 10));
  ASSERT_EQ(held->BoundsRect(), Bounds(10, 0, 50, 10));
  site->RealignControls();
  outer->SetBounds(40, 10, 100, 100);
  EXPECT_EQ(held->BoundsRect(), Bounds(40, 0, 50, 10));
}

// A panel counting the passes that lay out its children.
class TPassCountingPanel : public TRpPanel {
 public:
  using TRpPanel::TRpPanel;
  int passes = 0;
  void DoAlignControls(TRect rect) override {
    ++passes;
    TRpPanel::DoAlignControls(rect);
  }
};

// Cells of a row take one height as one change: each lays out its own children at the new
// height, the row is laid out once and keeps its size although it sizes itself to its children.
TEST_F(RpSitesTest, SetChildHeights_GrowsTheCellsAndLaysTheRowOutOnce) {
  auto* row = new TPassCountingPanel(owner.get());
  row->SetBounds(0, 0, 150, 12);
  std::vector<TRpCustomControl*> cells;
  std::vector<TProbeControl*> feet;
  for (int i = 0; i < 3; ++i) {
    auto* cell = new TRpPanel(owner.get());
    cell->SetParent(row);
    cell->SetBounds(50 * i, 0, 50, 12);
    feet.push_back(Child(Bounds(0, 0, 50, 4), faBottom, cell));
    cells.push_back(cell);
  }
  row->SetAutoSize(true);
  const TRect before = row->BoundsRect();
  row->passes = 0;
  row->SetChildHeights(cells, 40);
  EXPECT_EQ(row->passes, 1);
  EXPECT_EQ(row->BoundsRect(), before);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cells[static_cast<std::size_t>(i)]->BoundsRect(), Bounds(50 * i, 0, 50, 40));
    EXPECT_EQ(feet[static_cast<std::size_t>(i)]->BoundsRect(), Bounds(0, 36, 50, 4));
  }
}

// A printed band: three cells grown to its height, each with a foot on its bottom and marks
// anchored to its corners, a title on the band's top and a side panel on its right whose marks
// are anchored too. The band takes every control's bounds with PushBoundsRect, and grows.
struct TPrintedBand {
  TPassCountingPanel* band = nullptr;
  std::vector<TRpCustomControl*> controls;  // below the band, in creation order
  std::vector<TRect> pushed;
  std::size_t firstInSide = 0;  // the side panel's children follow it to the end

  explicit TPrintedBand(TComponent* owner) {
    band = new TPassCountingPanel(owner);
    band->SetBounds(0, 0, 200, 20);
    auto add = [&](TRpCustomControl* c, TWinControl* parent, TRect b) {
      c->SetParent(parent);
      c->SetBounds(b.Left, b.Top, b.Width(), b.Height());
      controls.push_back(c);
      return c;
    };
    auto probe = [&](TWinControl* parent, TRect b, TRpControlAlign align, TRpControlAnchors anchors) {
      TRpCustomControl* c = add(new TProbeControl(owner), parent, b);
      c->SetAlign(align);
      c->SetAnchors(anchors);
    };
    std::vector<TRpCustomControl*> cells;
    for (int i = 0; i < 3; ++i) {
      TRpCustomControl* cell = add(new TRpPanel(owner), band, Bounds(50 * i, 3, 50, 12));
      cells.push_back(cell);
      probe(cell, Bounds(0, 0, 50, 4), faBottom, 0);
      probe(cell, Bounds(30, 2, 10, 4), faNone, fkRight | fkBottom);
      probe(cell, Bounds(2, 2, 10, 4), faNone, fkLeft);
    }
    probe(band, Bounds(0, 0, 10, 3), faTop, 0);
    TRpCustomControl* side = add(new TRpPanel(owner), band, Bounds(150, 0, 50, 20));
    side->SetAlign(faRight);
    firstInSide = controls.size();
    probe(side, Bounds(5, 12, 10, 4), faNone, fkLeft | fkBottom);
    probe(side, Bounds(5, 2, 10, 4), faNone, fkLeft);

    band->PushBoundsRect();
    PushChildrenBounds(band);
    for (const TRpCustomControl* c : controls) pushed.push_back(c->BoundsRect());
    band->SetChildHeights(cells, 40);
    band->SetBounds(0, 0, 200, 48);
    band->passes = 0;
  }
};

// Each control below a site takes its bounds back, the sites inside after them.
void PopOneByOne(TWinControl* site) {
  for (int i = 0; i < site->ControlCount(); ++i) {
    if (auto* c = AsRpControl(site->Controls(i))) {
      c->PopBoundsRect();
      if (c->IsSiteKind()) PopOneByOne(c);
    }
  }
}

// After a band printed, its controls take their bounds back and the band is laid out once, not
// once per control: every control is where it was before the band grew, where taking them back
// one by one puts them too. The side panel's anchored marks are back as well; one by one they
// were not, as the band laid the panel out at its grown height before the marks took theirs.
TEST_F(RpSitesTest, PopChildrenBounds_PutsEveryControlBackAndLaysTheBandOutOnce) {
  TPrintedBand once(owner.get()), oneByOne(owner.get());
  PopChildrenBounds(once.band);
  EXPECT_EQ(once.band->passes, 1);
  once.band->PopBoundsRect();
  PopOneByOne(oneByOne.band);
  EXPECT_GT(oneByOne.band->passes, 1);
  oneByOne.band->PopBoundsRect();
  EXPECT_EQ(once.band->BoundsRect(), Bounds(0, 0, 200, 20));
  for (std::size_t i = 0; i < once.controls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(once.controls[i]->BoundsRect(), once.pushed[i]);
    if (i < once.firstInSide) {
      EXPECT_EQ(oneByOne.controls[i]->BoundsRect(), once.pushed[i]);
    }
  }
}

// A component that counts its Loaded calls.
class TLoadedProbe : public TComponent {
 public:
  using TComponent::TComponent;
  int loaded = 0;
  void Loaded() override {
    ++loaded;
    TComponent::Loaded();
  }
};

// A tree built in code while marked as loading is laid out once when its loading ends: every
// mark is taken off, the aligned children find their places, and a component that is no report
// control runs its own Loaded.
TEST_F(RpSitesTest, EndLoading_TakesTheMarksOffAndLaysTheTreeOutOnce) {
  auto* root = new TPassCountingPanel(owner.get());
  root->Loading();
  root->SetBounds(0, 0, 100, 60);
  auto* panel = new TRpPanel(owner.get());
  panel->Loading();
  panel->SetParent(root);
  panel->SetBounds(5, 5, 10, 10);
  panel->SetAlign(faClient);
  auto* foot = new TProbeControl(owner.get());
  foot->Loading();
  foot->SetParent(panel);
  foot->SetBounds(0, 0, 10, 10);
  foot->SetAlign(faBottom);
  auto* other = new TLoadedProbe(owner.get());
  other->Loading();
  ASSERT_EQ(panel->BoundsRect(), Bounds(5, 5, 10, 10));  // nothing laid out while loading
  root->passes = 0;
  root->EndLoading(owner.get());
  for (int i = 0; i < owner->ComponentCount(); ++i) EXPECT_FALSE(owner->Components(i)->HasState(csLoading)) << i;
  EXPECT_EQ(root->passes, 1);
  EXPECT_EQ(panel->BoundsRect(), Bounds(0, 0, 100, 60));
  EXPECT_EQ(foot->BoundsRect(), Bounds(0, 50, 100, 10));
  EXPECT_EQ(other->loaded, 1);
}

}  // namespace
