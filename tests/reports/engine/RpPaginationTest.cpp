#include <gtest/gtest.h>

#include "RpReportTestSupport.h"
#include "platform/Strings.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpLabels.h"

namespace {

using RpPaginationTest = ReportTest;

TEST_F(RpPaginationTest, CarbonCopyRunsPrintTogetherThenTheNextBand) {
  // Placed by hand: the list is in design order A, B, C.
  TRpBand* a = NewBand(u"A", btDetail, 20);
  TRpBand* b = NewBand(u"B", btDetail, 20);
  TRpBand* c = NewBand(u"C", btDetail, 20);
  for (TRpBand* band : {a, b, c}) band->SetAlign(faNone);
  a->SetTop(0);
  b->SetTop(20);
  c->SetTop(40);
  a->SetGroupIndex(2);
  b->SetGroupIndex(2);
  a->SetCarbonCopies(2);
  EXPECT_EQ(b->CarbonCopies(), 2);
  Records(report, 1);
  ASSERT_TRUE(report->Prepare());
  EXPECT_EQ(Names(), u"A B A B C");
  std::vector<int> indexes;
  for (const TPrinted& p : printed) indexes.push_back(p.CarbonIndex);
  EXPECT_EQ(indexes, (std::vector<int>{0, 0, 1, 1, 0}));
}

TEST_F(RpPaginationTest, BandSettingsAreKeptInRange) {
  TRpBand* band = NewBand(u"A", btDetail, 20);
  band->SetCarbonCopies(0);
  EXPECT_EQ(band->CarbonCopies(), 1);
  band->SetCarbonCopies(-4);
  EXPECT_EQ(band->CarbonCopies(), 1);
  band->SetGroupIndex(-3);
  EXPECT_EQ(band->GroupIndex(), 0);
}

TEST_F(RpPaginationTest, MaxBandsBreaksPagesAndCompletionFillsTheLastOne) {
  TRpBand* detail = NewBand(u"D", btDetail, 20);
  detail->SetCompletion(ctMaxBands);
  report->SetMaxBands(3);
  Records(report, 4);
  ASSERT_TRUE(report->Prepare());
  EXPECT_EQ(report->Pages()->PageCount(), 2);
  ASSERT_EQ(printed.size(), 6u);
  for (std::size_t i = 0; i < printed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(printed[i].Page, i < 3 ? 1 : 2);
    EXPECT_EQ(printed[i].Blank, i >= 4);  // the fourth record, then two blank bands
  }
  EXPECT_EQ(report->DetailCount(), 4);  // blank bands compute nothing
}

TEST_F(RpPaginationTest, FullPageCompletionStopsAtTheColumnFooters) {
  NewBand(u"H", btHeader, 100);
  TRpBand* detail = NewBand(u"D", btDetail, 50);
  detail->SetCompletion(ctFullPage);
  NewBand(u"CF", btColumnFooter, 78)->SetAlignToBottom(true);
  Records(report, 1);
  ASSERT_TRUE(report->Prepare());
  // 378 high, column footer row 300: the record at 100, fillers at 150 and 200; one at 250
  // would reach the column footer row.
  EXPECT_EQ(Names(), u"H D D D CF");
  EXPECT_EQ(printed[3].At.Y, 200);
  EXPECT_EQ(printed.back().At.Y, 300);
}

TEST_F(RpPaginationTest, CompletionWithABandOfNoHeightStops) {
  TRpBand* detail = NewBand(u"D", btDetail, 20);
  detail->SetCompletion(ctFullPage);
  detail->SetAutoExpand(false);
  Records(report, 1);
  // The filler band prints with no height: the page would never fill.
  detail->BeforePrint = [detail](TObject*, bool&) {
    if (detail->Completing()) detail->SetHeight(0);
  };
  ASSERT_TRUE(report->Prepare());
  EXPECT_LE(printed.size(), 3u);
}

TEST_F(RpPaginationTest, GroupPrintsOneRunPerKeyWithItsHeaderAndFooter) {
  auto* group = new TRpGroup(owner.get());
  group->SetName(u"G");
  group->SetParent(report);
  group->SetDataFields(u"K");
  NewBand(u"H", btHeader, 20, group);
  NewBand(u"D", btDetail, 20, group);
  NewBand(u"F", btFooter, 20, group);
  KeyTable(report, {u"a", u"a", u"b", u"c", u"c"});
  ASSERT_TRUE(report->Prepare());
  EXPECT_EQ(Names(), u"H D D F H D F H D D F");
  EXPECT_EQ(report->DetailCount(), 5);  // a group passes each detail up
}

TEST_F(RpPaginationTest, GroupKeyNamingAMissingFieldFailsThePreparation) {
  auto* group = new TRpGroup(owner.get());
  group->SetName(u"G");
  group->SetParent(report);
  group->SetDataFields(u"K;Nope");
  NewBand(u"D", btDetail, 20, group);
  KeyTable(report, {u"a"});
  String error;
  report->OnPrepareError = [&](TObject*, Exception& e) { error = e.Message(); };
  EXPECT_FALSE(report->Prepare());
  EXPECT_NE(error.find(u": G.DataField \"Nope\""), String::npos);
  EXPECT_EQ(report->ReportState(), rsAbout);
}

TEST_F(RpPaginationTest, RecordLoopsFollowTheRangeAndTheRecordActions) {
  struct Case {
    const char* name;
    TRpRecordRange range;
    int rangeCount;
    // The answer for the current key and CopyNo of each OnDataRecord call.
    std::function<TRpRecordAction(const String& key, int copyNo)> action;
    std::vector<String> expected;  // "RecNo/CopyNo" of each printed detail
  };
  const Case cases[] = {
      {"all", rrAllRecords, 0, nullptr, {u"1/1", u"2/1", u"3/1"}},
      {"next 0", rrNextN, 0, nullptr, {}},
      {"next 2", rrNextN, 2, nullptr, {u"1/1", u"2/1"}},
      {"current only", rrCurrentOnly, 0, nullptr, {u"1/1"}},
      {"first ignored", rrAllRecords, 0,
       [](const String& key, int) { return key == u"a" ? raIgnoreIt : raUseIt; },
       {u"1/1", u"2/1"}},
      {"retained", rrAllRecords, 0,
       [](const String& key, int copyNo) { return key == u"b" && copyNo < 3 ? raUseAndRetain : raUseIt; },
       {u"1/1", u"2/1", u"2/2", u"2/3", u"3/1"}},
  };
  TRpBand* detail = NewBand(u"D", btDetail, 20);
  std::vector<String> seen;
  detail->AfterPrint = [&](TObject*) {
    seen.push_back(IntToStr(report->RecNo()) + u"/" + IntToStr(report->CopyNo()));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    KeyTable(report, {u"a", u"b", u"c"});
    report->SetRecordRange(c.range);
    report->SetRangeCount(c.rangeCount);
    report->OnDataRecord = nullptr;
    if (c.action)
      report->OnDataRecord = [&](TObject*, int, int copyNo, bool& eof, TRpRecordAction& action) {
        if (!eof) action = c.action(report->DataSet()->FindField(u"K")->AsString(), copyNo);
      };
    ASSERT_TRUE(report->Prepare());
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(RpPaginationTest, SubDetailWithoutRecordsStillPrintsItsFooters) {
  auto* sub = new TRpSubDetail(owner.get());
  sub->SetName(u"S");
  sub->SetParent(report);
  NewBand(u"SH", btHeader, 20, sub);
  NewBand(u"SD", btDetail, 20, sub);
  NewBand(u"SS", btSummary, 20, sub);
  Records(sub, 0);
  Records(report, 1);
  ASSERT_TRUE(report->Prepare());
  EXPECT_EQ(Names(), u"SH SS");
}

TEST_F(RpPaginationTest, TooTallBandStaysOnAPageWithoutData) {
  // 378 pixels of page: a header, then details of 300 that fit only on a page of their own.
  NewBand(u"H", btHeader, 100);
  NewBand(u"D", btDetail, 300);
  for (int records : {1, 2}) {
    SCOPED_TRACE(records);
    printed.clear();
    Records(report, records);
    ASSERT_TRUE(report->Prepare());
    // No page is left holding only the header: each detail shares its page with one.
    EXPECT_EQ(report->Pages()->PageCount(), records);
    EXPECT_EQ(Names(), records == 1 ? u"H D" : u"H D H D");
  }
}

TEST_F(RpPaginationTest, BandIsCutAcrossPagesUnlessItIsIntegralOrTheRoomIsBelowItsMinimum) {
  NewBand(u"A", btDetail, 358);
  TRpBand* b = NewBand(u"B", btDetail, 30);
  b->SetColor(clYellow);  // its background marks where its slices land
  const TRect a = Rect(0, 0, 756, 358);
  const TRect whole = Rect(0, 1000, 756, 1030);  // page 2 from 1000
  struct Case {
    bool integral;
    int minHeight;
    std::vector<TRect> clips;
  };
  // Cut: 20 rows under A, the other 10 at the top of page 2. Whole: all 30 on page 2.
  const Case cases[] = {
      {false, 0, {a, Rect(0, 358, 756, 378), Rect(0, 1000, 756, 1010)}},
      {true, 0, {a, whole}},
      {false, 25, {a, whole}},  // 20 rows of room are below the minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.integral * 100 + c.minHeight);
    b->SetIntegralHeight(c.integral);
    b->Constraints()->SetMinHeight(c.minHeight);
    Records(report, 1);
    ASSERT_TRUE(report->Prepare());
    ASSERT_EQ(report->Pages()->PageCount(), 2);
    // Each slice clips its background and its copy alike: repeats are counted once.
    std::vector<TRect> clips;
    for (int page = 0; page < 2; ++page) {
      std::shared_ptr<TRpGraphicSurface> surface = report->Pages()->GetPages(page);
      for (int i = 0; i < surface->ObjectCount(); ++i)
        if (surface->Objects(i)->TypeId() == TRpObjectType::SetClipRect) {
          const TRpMetaRect r = surface->Objects(i)->BoundsRect;
          const TRect clip = Rect(r.Left, r.Top + page * 1000, r.Right, r.Bottom + page * 1000);
          if (clips.empty() || !(clips.back() == clip)) clips.push_back(clip);
        }
    }
    EXPECT_EQ(clips, c.clips);
  }
}

TEST_F(RpPaginationTest, ABandTallerThanAPageGoesOnBeingCutOnThePagesAfter) {
  NewBand(u"A", btDetail, 358);
  TRpBand* b = NewBand(u"B", btDetail, 900);
  b->SetIntegralHeight(false);
  b->SetColor(clYellow);
  // A text kept whole from row 20 down to row 470: no free row on a page of 378 after it.
  auto* label = new TRpLabel(owner.get());
  label->SetParent(b);
  label->SetAutoSize(false);
  label->SetBounds(0, 20, 100, 450);
  label->SetCaption(u"X");
  struct Case {
    bool text;
    std::vector<TRect> clips;  // of B's slices, pages 1000 apart
  } cases[] = {
      // Cut page after page: 20 rows under A, then whole pages, then the rest.
      {false,
       {Rect(0, 358, 756, 378), Rect(0, 1000, 756, 1378), Rect(0, 2000, 756, 2378), Rect(0, 3000, 756, 3124)}},
      // The text leaves no cut on the second page: the rest stays there whole.
      {true, {Rect(0, 358, 756, 378), Rect(0, 1000, 756, 1880)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    label->SetVisible(c.text);
    Records(report, 1);
    ASSERT_TRUE(report->Prepare());
    ASSERT_EQ(report->Pages()->PageCount(), static_cast<int>(c.clips.size()));
    std::vector<TRect> clips;
    for (int page = 0; page < report->Pages()->PageCount(); ++page) {
      std::shared_ptr<TRpGraphicSurface> surface = report->Pages()->GetPages(page);
      for (int i = 0; i < surface->ObjectCount(); ++i)
        if (surface->Objects(i)->TypeId() == TRpObjectType::SetClipRect) {
          const TRpMetaRect r = surface->Objects(i)->BoundsRect;
          const TRect clip = Rect(r.Left, r.Top + page * 1000, r.Right, r.Bottom + page * 1000);
          if (r.Bottom - r.Top != 358 && (clips.empty() || !(clips.back() == clip))) clips.push_back(clip);
        }
    }
    EXPECT_EQ(clips, c.clips);
  }
}

TEST_F(RpPaginationTest, AfterPrintBreakingStartsTheNextDataBandOnANewPage) {
  TRpBand* detail = NewBand(u"D", btDetail, 20);
  NewBand(u"F", btFooter, 20);
  detail->SetPageBreaking(pbAfterPrint);
  Records(report, 3);
  ASSERT_TRUE(report->Prepare());
  EXPECT_EQ(report->Pages()->PageCount(), 3);
  EXPECT_EQ(Names(), u"D F D F D F");
}

TEST_F(RpPaginationTest, BeforePrintBreakingLeavesNoEmptyFirstPage) {
  TRpBand* detail = NewBand(u"D", btDetail, 20);
  detail->SetPageBreaking(pbBeforePrint);
  Records(report, 2);
  ASSERT_TRUE(report->Prepare());
  EXPECT_EQ(report->Pages()->PageCount(), 2);
}

TEST_F(RpPaginationTest, GreenBarColoursEverySecondPrinting) {
  TRpBand* detail = NewBand(u"D", btDetail, 20);
  detail->SetColor(clYellow);
  detail->SetGreenBarPrint(true);
  detail->SetCompletion(ctMaxBands);
  report->SetMaxBands(5);
  std::vector<TColor> colours;
  detail->OnDraw = [&](TObject*, TRpGraphicSurface*, const TRect&) { colours.push_back(detail->Color()); };
  Records(report, 3);
  ASSERT_TRUE(report->Prepare());
  // Three records and two completion bands; the colour is back after each printing.
  const TColor green = detail->GreenBarColor();
  EXPECT_EQ(colours, (std::vector<TColor>{clYellow, green, clYellow, green, clYellow}));
  EXPECT_EQ(detail->Color(), clYellow);
  EXPECT_FALSE(detail->Transparent());
}

}  // namespace
