/*
 * Exercises the printable report controls: how they size and place themselves, how they follow a
 * holder or an enclosing site, and what they record on the page. The tests build small trees of
 * probe controls, panels and stub reports under one owner, change a property and read back the
 * bounds, captions or drawn objects that follow from it. A change in a child or a holder runs on
 * at once to its site or its held controls, so the order of the setters matters. The stub reports
 * are switched between preparing and idle, or between all borders and fixed ones only.
 */
#include "reports/engine/RpControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RpControlsTestSupport.h"
#include "platform/Strings.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpUtils.h"
#include "reports/engine/RpSites.h"

namespace {

class RpControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = std::make_unique<TComponent>(nullptr);
    page = new TRpPanel(owner.get());
    page->SetName(u"page");
    page->SetBounds(0, 0, 400, 300);
  }

  // The parent is set before the bounds, so it is there to react when they arrive. A null parent
  // leaves the control loose, for tests that attach it later or need the parent to be absent; the
  // owner frees it in either case.
  TProbeControl* NewControl(const String& name, TWinControl* parent, TRect bounds) {
    auto* c = new TProbeControl(owner.get());
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    return c;
  }

  std::unique_ptr<TComponent> owner;
  TRpPanel* page = nullptr;
};

TEST_F(RpControlsTest, AdjustBounds_PlacesTheNaturalSizeByAlignmentAndLayout) {
  using A = TRpTextAlignment;
  using L = TRpTextLayout;
  // An odd size is raised by one before it is centred: 41 becomes 42, and about the centre 10 + 50
  // = 60 it starts at 60 - 21 = 39. Down, 11 becomes 12 about 15 and starts at 9. Right alignment
  // starts at 110 - 30 = 80, bottom layout at 25 - 10 = 15.
  struct Case {
    const char* what;
    A alignment;
    L layout;
    TPoint natural;
    TRect expected;  // from bounds (10, 5, 100 x 20)
  } cases[] = {
      {"centred odd width made even", A::taCenter, L::tlTop, {41, 10}, Bounds(39, 5, 42, 10)},
      {"centred wider than before", A::taCenter, L::tlTop, {141, 10}, Bounds(-11, 5, 142, 10)},
      {"right keeps the right edge", A::taRightJustify, L::tlTop, {30, 10}, Bounds(80, 5, 30, 10)},
      {"left keeps the left edge", A::taLeftJustify, L::tlTop, {30, 10}, Bounds(10, 5, 30, 10)},
      {"justified keeps the left edge", A::taJustify, L::tlJustify, {30, 10}, Bounds(10, 5, 30, 10)},
      {"centred vertically, odd made even", A::taLeftJustify, L::tlCenter, {30, 11}, Bounds(10, 9, 30, 12)},
      {"bottom keeps the bottom edge", A::taLeftJustify, L::tlBottom, {30, 10}, Bounds(10, 15, 30, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TProbeControl* control = NewControl(u"", page, Bounds(10, 5, 100, 20));
    control->SetAlignment(c.alignment);
    control->SetLayout(c.layout);
    control->natural = c.natural;
    // Switching auto size on does the placing, so alignment, layout and natural size have to be
    // set before it.
    control->SetAutoSize(true);
    EXPECT_EQ(control->BoundsRect(), c.expected);
    delete control;
  }
}

TEST_F(RpControlsTest, AlignAndAnchorsExcludeEachOther) {
  TProbeControl* control = NewControl(u"c", page, Bounds(0, 0, 50, 20));
  control->SetAlign(faTop);
  // Setting one clears the other, in both directions, so the control is placed by one rule at a
  // time.
  control->SetAnchors(fkLeft | fkRight);
  EXPECT_EQ(control->Align(), faNone);
  EXPECT_EQ(control->Anchors(), fkLeft | fkRight);
  control->SetAlign(faTop);
  EXPECT_EQ(control->Anchors(), 0u);
  // Placed by the site at once: full client width at the top.
  EXPECT_EQ(control->BoundsRect(), Bounds(0, 0, 400, 20));
  control->SetAlign(faClient);
  EXPECT_FALSE(control->CanSetWidth());
}

TEST_F(RpControlsTest, FriendlyNames) {
  TProbeControl* a = NewControl(u"lblA", page, Bounds(0, 0, 10, 10));
  TProbeControl* b = NewControl(u"lblB", page, Bounds(0, 0, 10, 10));
  auto errorOf = [](TRpCustomControl* c, const String& name) -> String {
    try {
      c->SetFriendlyName(name);
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  };
  // Friendly names are compared without regard to case, and the control's own is among those
  // compared, so TOTAL is refused for b and total for a. An exact repeat passes, because it is
  // dealt with before the check.
  EXPECT_EQ(errorOf(a, u"Total"), u"");
  EXPECT_EQ(errorOf(b, u"TOTAL"), u"Name already in use \"TOTAL\"");
  EXPECT_EQ(errorOf(a, u"total"), u"Name already in use \"total\"");  // a change in case only
  EXPECT_EQ(errorOf(a, u"Total"), u"");                               // unchanged: nothing happens
  EXPECT_EQ(a->FriendlyName(), u"Total");
  EXPECT_EQ(errorOf(b, u"1st"), u"Invalid name \"1st\"");
  EXPECT_EQ(errorOf(b, u"a.b"), u"Invalid name \"a.b\"");
  EXPECT_EQ(errorOf(b, u"lblB"), u"");  // the control's own name is kept as no friendly name
  EXPECT_EQ(b->FriendlyName(), u"");
  b->Loading();
  // While a control is loading, a bad name raises no error, but it is not kept either.
  EXPECT_EQ(errorOf(b, u"bad name"), u"");
  EXPECT_EQ(b->FriendlyName(), u"");
}

TEST_F(RpControlsTest, SetBoundsWithTheSameBoundsStillRealignsAndAdjustsHeld) {
  auto* site = new TCountingPanel(owner.get());
  site->SetParent(page);
  site->SetBounds(10, 10, 100, 50);
  TProbeControl* held = NewControl(u"held", page, Bounds(0, 100, 30, 10));
  held->SetHolder(site);
  // Counted only now, since the setup above may already have realigned and computed. The test asks
  // for more calls, not for an exact number.
  const int realigns = site->realigns;
  const int computes = held->computeCalls;
  site->SetBounds(site->Left(), site->Top(), site->Width(), site->Height());
  EXPECT_GT(site->realigns, realigns);
  EXPECT_GT(held->computeCalls, computes);
}

TEST_F(RpControlsTest, Holders) {
  auto* box = new TRpPanel(owner.get());
  box->SetParent(page);
  box->SetBounds(100, 50, 200, 100);
  TProbeControl* holder = NewControl(u"holder", page, Bounds(20, 10, 80, 15));
  // As a column: the holder's absolute left and its width, in the held control's parent.
  TProbeControl* column = NewControl(u"column", box, Bounds(0, 40, 10, 10));
  column->SetHolder(holder);
  // The holder stands at 20 in the page and the box at 100, so in the box the column starts at 20
  // - 100 = -80. Top and height remain its own.
  EXPECT_EQ(column->BoundsRect(), Bounds(-80, 40, 80, 10));
  holder->SetBounds(150, 10, 60, 15);
  EXPECT_EQ(column->BoundsRect(), Bounds(50, 40, 60, 10));
  // Relatively: the offset taken when the holder was set is kept.
  TProbeControl* follower = NewControl(u"follower", page, Bounds(170, 40, 10, 10));
  // The style has to be set first: with the default style SetHolder would give the control the
  // holder's left and width at once, and the offset (170 - 150, 40 - 10) = (20, 30) would be lost.
  follower->SetHoldStyle(hsRelatively);
  follower->SetHolder(holder);
  EXPECT_EQ(follower->HolderOffset(), Point(20, 30));
  holder->SetBounds(100, 0, 60, 15);
  EXPECT_EQ(follower->BoundsRect(), Bounds(120, 30, 10, 10));
  // A client-aligned control never takes the holder's width.
  TProbeControl* client = NewControl(u"client", box, Bounds(0, 0, 10, 10));
  client->SetAlign(faClient);
  client->SetHoldStyle(hsCopyWidth);
  client->SetHolder(holder);
  EXPECT_EQ(client->Width(), box->ClientWidth());
  EXPECT_EQ(holder->Holdeds().size(), 3u);
  delete client;  // a held control that goes away leaves its holder's list
  EXPECT_EQ(holder->Holdeds().size(), 2u);
  // A control never holds itself; a holder that goes away is forgotten.
  holder->SetHolder(holder);
  EXPECT_EQ(holder->Holder(), nullptr);
  // The held controls outlive the holder here, so deleting it must clear their pointers, or they
  // would be left pointing at freed memory.
  delete holder;
  EXPECT_EQ(column->Holder(), nullptr);
  EXPECT_EQ(follower->Holder(), nullptr);
}

TEST_F(RpControlsTest, GrowingChildExpandsItsSite) {
  auto* sized = new TRpPanel(owner.get());  // panels size themselves in both directions
  sized->SetParent(page);
  sized->SetAutoSize(true);
  TProbeControl* inner = NewControl(u"inner", sized, Bounds(5, 5, 20, 10));
  EXPECT_EQ(sized->Width(), 25);
  inner->SetBounds(5, 5, 50, 30);
  EXPECT_EQ(sized->Width(), 55);
  EXPECT_EQ(sized->Height(), 35);
  // Without AutoSize the site grows by the child's growth only when both allow it.
  auto* expanding = new TRpPanel(owner.get());
  expanding->SetParent(page);
  expanding->SetBounds(0, 100, 100, 40);
  TProbeControl* child = NewControl(u"child", expanding, Bounds(0, 0, 20, 10));
  child->SetBounds(0, 0, 30, 10);
  EXPECT_EQ(expanding->Width(), 100);
  expanding->SetAutoExpand(true);
  child->SetBehavior(beSiteExpander);
  // The site grows by what the child grew, not to what the child needs: 45 - 30 = 15 makes it 115
  // wide, though 45 already fitted in 100, and 25 - 10 = 15 makes it 55 high.
  child->SetBounds(0, 0, 45, 25);
  EXPECT_EQ(expanding->BoundsRect(), Bounds(0, 100, 115, 55));
}

TEST_F(RpControlsTest, CheckPrintable_EventsAndReportFilterDecide) {
  auto* report = new TStubReport(owner.get());
  report->SetBounds(0, 0, 400, 300);
  TProbeControl* c = NewControl(u"lbl", report, Bounds(0, 0, 50, 10));
  c->SetCaption(u"text");
  EXPECT_TRUE(c->CheckPrintable());
  EXPECT_EQ(c->Caption(), u"text (lbl)");
  // The event replaces the text before the stub report's filter sees it. The filter turns down the
  // text hide and otherwise adds the control's name in brackets, as above.
  c->BeforeText = [](TObject*, String& text, bool&) { text = u"hide"; };
  EXPECT_FALSE(c->CheckPrintable());
  EXPECT_FALSE(c->CouldPrint());
  c->BeforeText = nullptr;
  c->BeforePrint = [](TObject*, bool& printIt) { printIt = false; };
  EXPECT_FALSE(c->CheckPrintable());
  c->BeforePrint = nullptr;
  c->SetVisible(false);
  EXPECT_FALSE(c->CheckPrintable());
}

TEST_F(RpControlsTest, CaptionWhilePreparingAndOnBlankRecords) {
  auto* report = new TStubReport(owner.get());
  auto* skipper = new TStubSkipper(owner.get());
  skipper->SetParent(report);
  TProbeControl* c = NewControl(u"lbl", skipper, Bounds(0, 0, 50, 10));
  c->SetCaption(u"stored");
  report->preparing = true;
  // A caption set while the report is preparing lasts only for that time; the one set before comes
  // back when preparing ends.
  c->SetCaption(u"record 1");
  EXPECT_EQ(c->Caption(), u"record 1");
  report->preparing = false;
  EXPECT_EQ(c->Caption(), u"stored");
  skipper->blank = true;
  report->preparing = true;
  EXPECT_TRUE(c->CheckPrintable());
  EXPECT_EQ(c->Caption(), u" (lbl)");  // an empty caption, as the report's filter sees it
}

TEST_F(RpControlsTest, PrintFillsAndDrawsBordersOnTheSiteSurface) {
  auto* holderBox = new TWinControl(owner.get());  // a platform container between control and site
  holderBox->SetParent(page);
  holderBox->SetBounds(30, 20, 200, 100);
  TProbeControl* c = NewControl(u"lbl", holderBox, Bounds(10, 5, 50, 20));
  c->SetColor(clRed);
  EXPECT_FALSE(c->Transparent());
  c->Borders()->SetSides(sdAll);
  c->Borders()->SetFixedLeft(true);
  EXPECT_EQ(c->PrintOuterRect(), Bounds(40, 25, 50, 20));
  page->Surface()->Open();
  c->Print();
  const TRpGraphicSurface* s = page->Surface();
  ASSERT_EQ(s->ObjectCount(), 2);  // the fill, then only the fixed side outside a report
  auto* fill = dynamic_cast<TRpFillRectObject*>(s->Objects(0));
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->BoundsRect, (TRpMetaRect{40, 25, 90, 45}));
  EXPECT_EQ(fill->Brush.Color, (TRpMetaColor{255, 0, 0}));
  EXPECT_EQ(s->Objects(1)->BoundsRect, (TRpMetaRect{40, 25, 41, 45}));
  EXPECT_EQ(fill->GeneratorId, 0);  // the generator id is the surface's, set for the control
  EXPECT_EQ(s->GeneratorId(), c->GeneratorId());
  EXPECT_EQ(c->ControlState() & stPrinting, 0u);

  // With no parent there is no surface to print on. The error names the control and what it lacks,
  // and the printing state is cleared on this path too.
  TProbeControl* loose = NewControl(u"loose", nullptr, Bounds(0, 0, 5, 5));
  try {
    loose->Print();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Not found: loose.ParentSurface");
  }
  EXPECT_EQ(loose->ControlState() & stPrinting, 0u);
  EXPECT_THROW(loose->RequestParentReport(), Exception);
}

TEST_F(RpControlsTest, ColoursAndTransparency) {
  page->SetColor(clWhite);
  TProbeControl* c = NewControl(u"c", page, Bounds(0, 0, 10, 10));
  EXPECT_TRUE(c->ParentColor());
  EXPECT_EQ(c->Color(), clWhite);
  EXPECT_TRUE(c->Transparent());
  // A colour other than white, even one taken from the parent, makes the control opaque.
  TProbeControl* onGrey = NewControl(u"onGrey", nullptr, Bounds(0, 0, 10, 10));
  auto* grey = new TRpPanel(owner.get());
  grey->SetColor(clSilver);
  onGrey->SetParent(grey);
  EXPECT_EQ(onGrey->Color(), clSilver);
  EXPECT_FALSE(onGrey->Transparent());
  c->SetColor(clYellow);
  EXPECT_FALSE(c->ParentColor());
  EXPECT_FALSE(c->Transparent());
  page->SetColor(clBlue);
  EXPECT_EQ(c->Color(), clYellow);
  // Asking for transparency gives up the control's own yellow for the parent's colour. The control
  // stays transparent although blue is not white, unlike one that merely took its parent's colour.
  c->SetTransparent(true);
  EXPECT_TRUE(c->ParentColor());
  EXPECT_EQ(c->Color(), clBlue);
  EXPECT_TRUE(c->Transparent());
}

TEST_F(RpControlsTest, BordersNarrowTheClientArea) {
  auto* report = new TStubReport(owner.get());
  TProbeControl* c = NewControl(u"c", report, Bounds(0, 0, 40, 20));
  c->Borders()->SetWidth(2);
  c->Borders()->SetDrawLeft(true);
  c->Borders()->SetDrawBottom(true);
  // The client area leaves one pixel more than the border: 2 + 1 = 3 at the left, and 20 - 3 = 17
  // at the bottom.
  EXPECT_EQ(c->ClientRect(), Rect(3, 0, 40, 17));
  EXPECT_EQ(c->BorderWidthsRect(), Rect(2, 0, 0, 2));
  report->fullFeature = false;  // only fixed sides now
  EXPECT_EQ(c->ClientRect(), Rect(0, 0, 40, 20));
  c->SetClientRect(Rect(10, 10, 20, 20));
  EXPECT_EQ(c->BoundsRect(), Rect(10, 10, 20, 20));
}

// Every mix of drawn and fixed sides, under a master report that prints every side or not:
// the widths a control and a site leave for their borders follow each side's own answer.
TEST_F(RpControlsTest, BorderWidthsFollowEachSidesDrawAnswer) {
  auto* master = new TStubReport(owner.get());
  auto* report = new TStubReport(owner.get());
  report->prior = master;
  TProbeControl* c = NewControl(u"c", report, Bounds(0, 0, 40, 20));
  auto* site = new TRpPanel(owner.get());
  site->SetParent(report);
  site->SetBounds(0, 0, 60, 40);
  for (TRpBorders* b : {c->Borders(), site->Borders()}) b->SetWidth(3);
  for (bool full : {true, false}) {
    master->fullFeature = full;
    report->fullFeature = !full;  // only the master's answer counts
    // The low four bits are the drawn sides and the high four the fixed ones, which gives all 256
    // mixes.
    for (int mask = 0; mask < 256; ++mask) {
      SCOPED_TRACE("full " + std::to_string(full) + " mask " + std::to_string(mask));
      for (TRpBorders* b : {c->Borders(), site->Borders()}) {
        // Fixed first: turning a fixed flag on also draws the side.
        b->SetFixedLeft(mask & 16), b->SetFixedTop(mask & 32), b->SetFixedRight(mask & 64), b->SetFixedBottom(mask & 128);
        b->SetDrawLeft(mask & 1), b->SetDrawTop(mask & 2), b->SetDrawRight(mask & 4), b->SetDrawBottom(mask & 8);
      }
      // The expected widths come from the CanDraw answers and not from the mask, so the test ties
      // the rectangles to those answers without repeating the rule behind them.
      auto expected = [](const TRpBorders* b, int w) {
        return Rect(b->CanDrawLeft() ? w : 0, b->CanDrawTop() ? w : 0, b->CanDrawRight() ? w : 0, b->CanDrawBottom() ? w : 0);
      };
      const TRect want = expected(c->Borders(), 3);
      EXPECT_EQ(c->BorderWidthsRect(), want);
      // A control allows one pixel beyond the border, 3 + 1 = 4; a site's non-client area below
      // has just the 3.
      EXPECT_EQ(c->BorderAllowanceRect(), expected(c->Borders(), 4));
      EXPECT_EQ(site->BorderWidthsRect(), expected(site->Borders(), 3));
      EXPECT_EQ(site->NonClientRect(), expected(site->Borders(), 3));
      EXPECT_EQ(site->ClientRect(), ShrinkRect(site->ExtentRect(), expected(site->Borders(), 3)));
    }
  }
}

TEST_F(RpControlsTest, MasterReportFollowsThePriorReports) {
  auto* first = new TStubReport(owner.get());
  auto* second = new TStubReport(owner.get());
  second->prior = first;
  TProbeControl* c = NewControl(u"c", second, Bounds(0, 0, 10, 10));
  EXPECT_EQ(c->ParentReportControl(), second);
  EXPECT_EQ(c->MasterReportControl(), first);
  EXPECT_EQ(AsReport(first), first->AsReportControl());
  EXPECT_EQ(AsReport(c), nullptr);
}

// The enclosing report and site follow a move of any ancestor, not only of the control itself.
TEST_F(RpControlsTest, EnclosingReportAndSiteFollowAnAncestorsMove) {
  auto* first = new TStubReport(owner.get());
  auto* second = new TStubReport(owner.get());
  TProbeControl* holder = NewControl(u"holder", first, Bounds(0, 0, 40, 40));
  TProbeControl* c = NewControl(u"c", holder, Bounds(0, 0, 10, 10));
  EXPECT_EQ(c->ParentReportControl(), first);
  EXPECT_EQ(c->FindParentSite(), first);
  // The parent of c stays holder throughout. Each answer is read before the next move, so one kept
  // from an earlier read would show up here as stale.
  holder->SetParent(second);
  EXPECT_EQ(c->ParentReportControl(), second);
  EXPECT_EQ(c->FindParentSite(), second);
  holder->SetParent(nullptr);
  EXPECT_EQ(c->ParentReportControl(), nullptr);
  EXPECT_EQ(c->FindParentSite(), nullptr);
  holder->SetParent(first);
  EXPECT_EQ(c->ParentReportControl(), first);
}

}  // namespace
