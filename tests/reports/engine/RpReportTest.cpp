/*
 * Runs whole reports from records to pages and checks what comes out: page counts and numbers,
 * macros, report state, the failure log, saved files and printed ranges. Data comes from an
 * in-memory table or from a countdown in OnNeedData; Prepare turns it into Pages, which the tests
 * then read, save or print. Preparing uses a countdown up, so tests call Records again before each
 * new preparation. The log folder, the non-interactive flag and the output services are shared by
 * all reports, so the fixtures that change them put them back in TearDown.
 */
#include "reports/engine/RpReport.h"

#include <gtest/gtest.h>

#include <climits>

#include "RpReportTestSupport.h"
#include "ScratchDir.h"
#include "platform/FileUtils.h"
#include "platform/PropertyRegistry.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/db/TypedFields.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpProperties.h"
#include "reports/engine/RpUtils.h"

namespace {

using RpReportTest = ReportTest;

// The "PageNo" macro of every page, in order.
std::vector<int> PageNumbers(TRpGraphicStorage* pages) {
  std::vector<int> numbers;
  for (int i = 0; i < pages->PageCount(); ++i) numbers.push_back(StrToInt(pages->GetPages(i)->Macros()->Values(u"PageNo")));
  return numbers;
}

TEST_F(RpReportTest, ThousandRecordsPrepareIntoNumberedPages) {
  auto* table = new TMemDataSet(owner.get());
  table->FieldDefs().Add(u"V", TFieldType::ftInteger, 0);
  table->CreateDataSet();
  for (int i = 1; i <= 1000; ++i) table->AppendRecord({Variant(i)});
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(table);
  report->SetDataSource(source);
  NewBand(u"H", btHeader, 18);
  TRpBand* detail = NewBand(u"D", btDetail, 20);
  auto* text = new TRpDBText(owner.get());
  text->SetParent(detail);
  text->SetDataSource(source);
  text->SetDataField(u"V");
  NewBand(u"F", btFooter, 20);

  ASSERT_TRUE(report->Prepare());
  EXPECT_EQ(report->ReportState(), rsReady);
  // 378 rows: header 18 and footer 20 leave 340, 17 records a page.
  const int pageCount = (1000 + 16) / 17;
  TRpGraphicStorage* pages = report->Pages();
  // Rounding up, 1016 / 17 gives 59 pages: 58 full ones take 986 records and the last holds the
  // remaining 14.
  ASSERT_EQ(pages->PageCount(), pageCount);
  std::vector<int> expected(pageCount);
  for (int i = 0; i < pageCount; ++i) expected[i] = i + 1;
  EXPECT_EQ(PageNumbers(pages), expected);
  // LastPageNumber is read from the macros of the whole page set, while PageNo and CompositeIndex
  // belong to the single page.
  EXPECT_EQ(pages->Macros()->Values(u"LastPageNumber"), IntToStr(pageCount));
  EXPECT_EQ(pages->GetPages(0)->Macros()->Values(u"CompositeIndex"), u"0");
  EXPECT_EQ(report->DetailCount(), 1000);
  int details = 0;
  // The fixture's log gains an entry whenever a band made by NewBand has printed, so this counts
  // one detail band per record.
  for (const TPrinted& p : printed) details += p.Name == u"D";
  EXPECT_EQ(details, 1000);
  // The last record's text is on the last page.
  std::shared_ptr<TRpGraphicSurface> last = pages->GetPages(pageCount - 1);
  bool found = false;
  for (int i = 0; i < last->ObjectCount(); ++i)
    if (auto* t = dynamic_cast<TRpTextObject*>(last->Objects(i))) found |= t->Text == "1000";
  EXPECT_TRUE(found);
}

TEST_F(RpReportTest, EmptyReportGivesOnePageOnlyWithPrintEmpty) {
  NewBand(u"H", btHeader, 20);
  NewBand(u"D", btDetail, 20);
  for (bool printEmpty : {true, false}) {
    SCOPED_TRACE(printEmpty);
    // The log would otherwise still hold the bands of the previous round.
    printed.clear();
    KeyTable(report, {});
    report->SetPrintEmpty(printEmpty);
    ASSERT_TRUE(report->Prepare());
    // Prepare succeeds in both rounds; the setting only decides whether the header gets a page to
    // itself. The detail band prints in neither.
    EXPECT_EQ(report->Pages()->PageCount(), printEmpty ? 1 : 0);
    EXPECT_EQ(Names(), printEmpty ? u"H" : u"");
  }
}

// Sends the log to a scratch folder. TearDown resets the folder while dir still exists, since
// members are destroyed only after it has run.
class RpReportLogTest : public RpReportTest {
 protected:
  void SetUp() override {
    RpReportTest::SetUp();
    SetReportLogFolder(dir.Path());
    NonInteractiveReports = true;
  }
  void TearDown() override {
    NonInteractiveReports = false;
    SetReportLogFolder(u"");
  }
  // A log that was never written reads as an empty string, so a test can compare without checking
  // for the file.
  RawByteString Log() const { return FileExists(dir.File(u"rplib.log")) ? ReadFileBytes(dir.File(u"rplib.log")) : ""; }
  ScratchDir dir;
};

TEST_F(RpReportLogTest, FailureIsLoggedOnceByTheFirstReportOfTheChain) {
  // Whichever report fails, the first one writes the line, under its own name.
  NewBand(u"D", btDetail, 20);
  auto* second = new TRpReport(owner.get());
  second->SetName(u"Report2");
  second->SetShowProgress(false);
  report->SetNextReport(second);
  for (TRpReport* failing : {report, second}) {
    SCOPED_TRACE(StringToUtf8(failing->Name()));
    DeleteReportLog();
    Records(report, 1);
    // Both handlers are cleared before one is set, or the handler from the previous round would
    // make the wrong report fail.
    report->BeforePrint = nullptr;
    second->BeforePrint = nullptr;
    failing->BeforePrint = [](TObject*, bool&) { throw Exception(u"boom"); };
    EXPECT_FALSE(report->Prepare());
    // A failure anywhere in the chain takes both reports back to idle, including the one that did
    // not fail.
    EXPECT_EQ(report->ReportState(), rsAbout);
    EXPECT_EQ(second->ReportState(), rsAbout);
    const RawByteString expected =
        StringToWin1252(u"Report1: " + LocaleStrings.LS_PrepareErrorStr + u"\rException(boom)\r\n");
    const RawByteString log = Log();
    // The first line end must also be the last two bytes. An empty log fails as well: find returns
    // npos, while 0 - 2 wraps around to npos - 1.
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << log;  // one line
    // Only the end of the line is compared, which leaves open what stands before the report's
    // name.
    EXPECT_TRUE(log.ends_with(expected)) << log;
    // The first report keeps the message beside its log line.
    EXPECT_EQ(report->PrepareErrorMessage(), u"boom");
  }
  // A preparation that succeeds clears it.
  report->BeforePrint = nullptr;
  second->BeforePrint = nullptr;
  Records(report, 1);
  EXPECT_TRUE(report->Prepare());
  EXPECT_EQ(report->PrepareErrorMessage(), u"");
}

TEST_F(RpReportTest, RefusedPreparationLeavesTheReportIdle) {
  NewBand(u"D", btDetail, 20);
  bool refuse = true;
  // The handler captures refuse by reference, so clearing the flag later lets the same handler
  // accept.
  report->BeforePrint = [&](TObject*, bool& printIt) { printIt = !refuse; };
  Records(report, 1);
  EXPECT_FALSE(report->Prepare());
  EXPECT_EQ(report->ReportState(), rsAbout);
  // A save afterwards prepares again instead of writing an empty page set.
  refuse = false;
  Records(report, 1);
  TMemoryStream stream;
  report->SaveToStream(&stream);
  // Saving leaves the position at the end of the data, so the stream is rewound before it is
  // loaded.
  stream.SetPosition(0);
  auto* loaded = new TRpReport(owner.get());
  loaded->LoadFromStream(&stream);
  EXPECT_EQ(loaded->ReportState(), rsReady);
  EXPECT_EQ(loaded->Pages()->PageCount(), 1);
}

TEST_F(RpReportTest, ChainedReportsNumberTheirPages) {
  struct Case {
    const char* name;
    bool reset;
    bool number;
    std::vector<int> pageNumbers;
    const char16_t* last;
    const char16_t* last1;
  };
  // The first report gives 2 pages and the second 3. Continuous numbering runs on to 5; a reset
  // starts the second report at 1 again, so each report has its own last number; without numbering
  // the second report's pages all keep the 2 reached before them.
  const Case cases[] = {
      {"continuous", false, true, {1, 2, 3, 4, 5}, u"5", u"5"},
      {"reset", true, true, {1, 2, 1, 2, 3}, u"2", u"3"},
      {"not numbered", false, false, {1, 2, 2, 2, 2}, u"2", u"2"},
  };
  // One detail band per page makes the number of records equal the number of pages.
  report->SetMaxBands(1);
  NewBand(u"D", btDetail, 20);
  auto* second = new TRpReport(owner.get());
  second->SetName(u"Report2");
  second->SetShowProgress(false);
  second->SetMaxBands(1);
  NewBand(u"D2", btDetail, 20, second);
  report->SetNextReport(second);
  EXPECT_EQ(second->PriorReport(), report);
  EXPECT_EQ(second->LastPageNumberMacro(), u"LastPageNumber_1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    second->CompositeOptions()->ResetPageNumber = c.reset;
    second->CompositeOptions()->NumberPages = c.number;
    Records(report, 2);
    Records(second, 3);
    ASSERT_TRUE(report->Prepare());
    EXPECT_EQ(PageNumbers(report->Pages()), c.pageNumbers);
    EXPECT_EQ(report->Pages()->Macros()->Values(u"LastPageNumber"), c.last);
    EXPECT_EQ(report->Pages()->Macros()->Values(u"LastPageNumber_1"), c.last1);
    EXPECT_EQ(second->Pages()->PageCount(), 0);  // the chain's pages are the first report's
  }
  // Links are mutual and never circular.
  second->SetNextReport(report);
  // The second report already follows the first, so linking back would close a circle; the request
  // is dropped and the link stays null.
  EXPECT_EQ(second->NextReport(), nullptr);
  // Deleting the second report must also clear the first one's link, which would otherwise dangle.
  delete second;
  EXPECT_EQ(report->NextReport(), nullptr);
}

// Output services that record what the report asks for.
class TRecordingServices : public TRpOutputServices {
 public:
  // Answers with a range reaching past the end, 3 to 99, so that a test can see how the report
  // limits it.
  bool ExecutePrintDialog(TRpPrintDialogRequest& request) override {
    dialogMaxPage = request.MaxPage;
    request.FromPage = 3;
    request.ToPage = 99;
    return dialogAnswer;
  }
  TComponent* FindSaveFilterByExt(const String& fileName) override {
    // EndsText ignores case, so "out.PDF" finds the filter too. Null means that no filter handles
    // the extension.
    return EndsText(u".pdf", fileName) ? &pdf : nullptr;
  }
  void SetSaveFilterFileName(TComponent* filter, const String& fileName) override {
    (void)filter;
    savedName = fileName;
  }
  void FilterPages(TRpGraphicStorage* pages, TComponent* filter, bool, int firstPage, int lastPage,
                   const String& selection, int oddEven) override {
    // Stores the page count and not the page set, so a run can still be checked after the report
    // has prepared again or dropped its pages.
    runs.push_back({pages->PageCount(), filter, firstPage, lastPage, selection, oddEven});
  }
  struct Run {
    int pageCount;
    TComponent* filter;
    int first, last;
    String selection;
    int oddEven;
  };
  bool dialogAnswer = true;
  // Starts at -1 to tell a dialog that never ran from one that was offered 0 pages.
  int dialogMaxPage = -1;
  TComponent pdf{nullptr};
  String savedName;
  std::vector<Run> runs;
};

class RpReportOutputTest : public RpReportTest {
 protected:
  void SetUp() override {
    RpReportTest::SetUp();
    NewBand(u"D", btDetail, 20);
    report->SetMaxBands(1);
    // Keeps the services that were registered before. They must be back before this fixture's
    // services are destroyed, or the registration would point at a dead object.
    previous = RegisterOutputServices(&services);
  }
  void TearDown() override { RegisterOutputServices(previous); }
  TRecordingServices services;
  TRpOutputServices* previous = nullptr;
};

// The dialog runs before the preparation, so it cannot know the page count. The chosen end of 99
// is cut to the 5 pages once they exist.
TEST_F(RpReportOutputTest, PrintPreparesAndSendsTheChosenPages) {
  Records(report, 5);
  report->Print();
  ASSERT_EQ(services.runs.size(), 1u);
  EXPECT_EQ(services.dialogMaxPage, 0);  // not prepared when the dialog ran
  EXPECT_EQ(services.runs[0].pageCount, 5);
  EXPECT_EQ(services.runs[0].first, 3);
  EXPECT_EQ(services.runs[0].last, 5);
  EXPECT_EQ(services.runs[0].oddEven, 0);

  // A dismissed dialog cancels the report and aborts.
  services.dialogAnswer = false;
  EXPECT_THROW(report->Print(), EAbort);
  EXPECT_TRUE(report->Canceled());
  // Still the single run from the first Print: nothing was sent after the dialog was dismissed.
  EXPECT_EQ(services.runs.size(), 1u);
}

TEST_F(RpReportOutputTest, SaveToFileUsesTheFilterOfTheExtensionElseThePageFile) {
  ScratchDir dir;
  Records(report, 2);
  report->SaveToFile(dir.File(u"out.PDF"));
  ASSERT_EQ(services.runs.size(), 1u);
  EXPECT_EQ(services.runs[0].filter, &services.pdf);
  // Saving asks for the whole document, as page 1 up to the largest int.
  EXPECT_EQ(services.runs[0].first, 1);
  EXPECT_EQ(services.runs[0].last, INT_MAX);
  EXPECT_EQ(services.savedName, dir.File(u"out.PDF"));

  report->SaveToFile(dir.File(u"out.rpf"));  // already prepared: the same pages
  auto* loaded = new TRpReport(owner.get());
  loaded->LoadFromFile(dir.File(u"out.rpf"));
  EXPECT_EQ(loaded->ReportState(), rsReady);
  // The records were used up by the first save, so two pages here show that the second save reused
  // the prepared ones.
  EXPECT_EQ(loaded->Pages()->PageCount(), 2);
  EXPECT_EQ(loaded->Title(), u"");
  // The paper size comes from the file, as the test sets no sheet on the loaded report.
  EXPECT_EQ(loaded->PageSetup()->PaperWidth(), 200);
  EXPECT_EQ(loaded->PageSetup()->PaperHeight(), 100);
  // No job title given: the default one names the program, the owner and the report.
  EXPECT_TRUE(EndsStr(u": .Report1", loaded->JobTitle())) << StringToUtf8(loaded->JobTitle());
}

TEST_F(RpReportTest, HeadlessServicesPrintNothing) {
  Records(report, 1);
  EXPECT_THROW(report->Print(), EAbort);  // the print dialog answers Cancel
  report->SetPrintDialog(false);
  Records(report, 1);
  // Without the dialog Print gets as far as preparing and fails only when it needs a filter, which
  // is why the report is left ready.
  EXPECT_THROW(report->Print(), ERpNoOutputFilter);
  EXPECT_EQ(report->ReportState(), rsReady);
  TRpPrinterMetrics metrics = report->PrinterMetrics();
  EXPECT_EQ(metrics.PPIX, 300);
  EXPECT_EQ(metrics.PPIY, 300);
}

// The job title follows the title until it is given a text of its own. Emptying it makes it follow
// again, so it shows the current "B" and not the earlier "A".
TEST_F(RpReportTest, TitleCarriesTheJobTitleAlong) {
  report->SetTitle(u"A");
  EXPECT_EQ(report->JobTitle(), u"A");
  report->SetJobTitle(u"Job");
  report->SetTitle(u"B");
  EXPECT_EQ(report->JobTitle(), u"Job");
  report->SetJobTitle(u"");
  EXPECT_EQ(report->JobTitle(), u"B");
}

TEST_F(RpReportTest, SettingsArePublishedByName) {
  // Registration comes first, as the lookups by name below depend on it.
  RegisterRpProperties();
  TRpBand* band = NewBand(u"D", btDetail, 20);
  const TPropInfo* type = GetPropInfo(*band, u"BandType");
  ASSERT_NE(type, nullptr);
  SetEnumProp(*band, *type, u"btSummary");
  EXPECT_EQ(band->BandType(), btSummary);
  GetPropInfo(*band, u"CarbonCopies")->SetValue(*band, Variant(0));  // through the setter's rule
  EXPECT_EQ(band->CarbonCopies(), 1);
  const TPropInfo* allowed = GetPropInfo(*report, u"AllowedBands");
  ASSERT_NE(allowed, nullptr);
  // The set is written as text and turned into one bit per band type before it is stored.
  allowed->SetValue(*report, Variant(allowed->StringToSet(u"[btHeader, btFooter]")));
  EXPECT_EQ(report->AllowedBands(), BandBit(btHeader) | BandBit(btFooter));
  // An object property hands out the report's own page setup and not a copy, so changes made
  // through it reach the report.
  EXPECT_EQ(GetPropInfo(*report, u"PageSetup")->GetObject(*report), report->PageSetup());
  TRpPreviewOptions* preview = report->PreviewOptions();
  EXPECT_EQ(GetPropInfo(*preview, u"Caption")->GetValue(*preview), Variant(LocaleStrings.LS_PreviewStr));
  auto* grid = new TRpDetailGrid(owner.get());
  GetPropInfo(*grid, u"ColCount")->SetValue(*grid, Variant(3));
  EXPECT_EQ(grid->ColCount(), 3);
  EXPECT_EQ(GetPropInfo(*grid, u"CarbonCopies"), nullptr);  // a grid prints each record once
}

}  // namespace
