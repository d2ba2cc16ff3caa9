// The output-filter framework: page selection texts, the page loop with its range, selection,
// parity, cancel and failures, the registry, the chosen filter and the lookup by extension.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakePrinterBackend.h"
#include "OutputTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "reports/engine/RpConsts.h"
#include "reports/output/RpFeedBack.h"
#include "reports/output/RpFilters.h"
#include "reports/output/RpPrinter.h"
#include "reports/output/RpSpoolFilter.h"

namespace {

// Notes the document steps: "begin", "draw N" (N the page number written on the page), "new",
// "end".
class RecordingFilter : public TRpCustomSaveFilter {
 public:
  using TRpCustomSaveFilter::TRpCustomSaveFilter;
  // The steps in the order they happened, which lets a test compare a whole run at once.
  std::vector<std::string> steps;
  // Optional hook with which a test looks into a run, cancels it or breaks it while a page is
  // being drawn.
  std::function<void(int page)> onDraw;
  bool failBegin = false;

 protected:
  // The exception comes before the step is noted, so a failed begin leaves the list empty.
  void DoBeginDoc() override {
    if (failBegin) throw Exception(u"cannot begin");
    steps.push_back("begin");
  }
  void DoEndDoc() override { steps.push_back("end"); }
  void DoNewPage() override { steps.push_back("new"); }
  // PageIndex counts from 0, so 1 is added to get the page number. The step is noted before the
  // hook runs, so a page whose hook throws or cancels still appears in the list.
  void DoDrawPage(TRpGraphicSurface* APage) override {
    const int number = APage->PageIndex() + 1;
    steps.push_back("draw " + std::to_string(number));
    if (onDraw) onDraw(number);
  }
};

// A print filter with empty steps. It takes its place in the registry, but the lookup by extension
// must pass over it.
class PrintOnlyFilter : public TRpCustomPrintFilter {
 public:
  using TRpCustomPrintFilter::TRpCustomPrintFilter;

 protected:
  void DoBeginDoc() override {}
  void DoEndDoc() override {}
  void DoNewPage() override {}
  void DoDrawPage(TRpGraphicSurface*) override {}
};

// Reduces a run to its page numbers, for tests that do not care about the other steps. For example
// begin, draw 1, new, draw 2, end gives 1 and 2; the five characters cut off are the word and its
// blank.
std::vector<std::string> Drawn(const std::vector<std::string>& steps) {
  std::vector<std::string> pages;
  for (const std::string& step : steps)
    if (step.rfind("draw ", 0) == 0) pages.push_back(step.substr(5));
  return pages;
}

// Blank text selects every page. Items are separated by semicolons, and blanks around numbers and
// empty items do no harm. A range without a start begins at page 1, but one without an end selects
// nothing, not even its own number. An unreadable item is passed over, so "x;2" still selects 2,
// and a reversed range such as 7-3 is empty.
TEST(PageSelectionTest, ItemsAndRangesSelectTheirPages) {
  struct Case {
    const char16_t* selection;
    int page;
    bool selected;
  } cases[] = {
      {u"", 7, true},         {u"  \t", 7, true},   {u"3", 3, true},      {u"3", 4, false},
      {u"5-", 5, false},      {u"5-", 9, false},    {u"-5", 1, true},     {u"-5", 5, true},
      {u"-5", 6, false},      {u"x;2", 2, true},    {u"x;2", 1, false},   {u"1;3;5-12;4", 4, true},
      {u"1;3;5-12;4", 12, true}, {u"1;3;5-12;4", 2, false}, {u"1;3;5-12;4", 13, false},
      {u" 2 - 4 ;", 3, true}, {u"1;;9", 9, true},   {u"2-x", 2, false},   {u"7-3", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selection \"" << StringToUtf8(c.selection) << "\" page " << c.page);
    EXPECT_EQ(PageInSelection(c.page, c.selection), c.selected);
  }
}

class FilterRunTest : public ::testing::Test {
 protected:
  // The filter has no owner, so the fixture deletes it. Progress is off by default, and the tests
  // about the window turn it on themselves.
  FilterRunTest() : filter_(new RecordingFilter(nullptr)) {
    AddNumberedPages(storage_.Get(), 10);
    filter_->SetShowProgress(false);
  }
  // The destructor body runs before the members are destroyed, so the storage is still alive when
  // the filter goes.
  ~FilterRunTest() override { delete filter_; }
  HeldStorage storage_;
  RecordingFilter* filter_;
};

// A last page of -1 means up to the end, and one beyond the end stops at the last page. A page
// must pass range, selection and parity together: "2-4;9" with odd pages only leaves 3 and 9 out
// of 2, 3, 4 and 9.
TEST_F(FilterRunTest, RangeSelectionAndParityChooseThePages) {
  struct Case {
    int first, last;
    const char16_t* selection;
    int odd;
    std::vector<std::string> pages;
  } cases[] = {
      {1, 10, u"", RpAllPages, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {8, -1, u"", RpAllPages, {"8", "9", "10"}},
      {9, 99, u"", RpAllPages, {"9", "10"}},
      {3, 2, u"", RpAllPages, {}},
      {0, 5, u"", RpAllPages, {}},                     // page 0 has no surface: the loop ends there
      {0, 5, u"1-2", RpAllPages, {"1", "2"}},          // ... unless the selection skips it
      {1, 10, u"2-4;9", RpOddPagesOnly, {"3", "9"}},
      {1, 6, u"", RpEvenPagesOnly, {"2", "4", "6"}},
      {4, 6, u"1;5;9", RpAllPages, {"5"}},             // the range first: 1 and 9 stay out
      {1, 10, u"   ", RpAllPages, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " \"" << StringToUtf8(c.selection) << "\" odd " << c.odd);
    // One filter serves all the cases, so the steps of the previous run must go first.
    filter_->steps.clear();
    filter_->FilterPages(storage_.Get(), c.first, c.last, c.selection, c.odd);
    EXPECT_EQ(Drawn(filter_->steps), c.pages);
    // Begin and end are expected even when no page is chosen. The assertion also guards the access
    // to the first and last step below.
    ASSERT_GE(filter_->steps.size(), 2u);
    EXPECT_EQ(filter_->steps.front(), "begin");
    EXPECT_EQ(filter_->steps.back(), "end");
    EXPECT_EQ(filter_->Pages(), nullptr);
  }
}

TEST_F(FilterRunTest, NewPageSeparatesPagesAndNeverComesFirst) {
  filter_->FilterPages(storage_.Get(), 1, 3, u"", RpAllPages);
  EXPECT_EQ(filter_->steps, (std::vector<std::string>{"begin", "draw 1", "new", "draw 2", "new", "draw 3", "end"}));
}

TEST_F(FilterRunTest, TheFilterUsesTheStorageOnlyDuringTheRun) {
  int usersWhileDrawing = 0;
  // The count is read in the middle of the run: the filter is then a second user beside the one
  // that is there before and after.
  filter_->onDraw = [&](int) { usersWhileDrawing = storage_->UserCount(); };
  // Without further arguments the run covers all ten pages.
  filter_->FilterPages(storage_.Get());
  EXPECT_EQ(usersWhileDrawing, 2);
  EXPECT_EQ(storage_->UserCount(), 1);
  EXPECT_EQ(Drawn(filter_->steps).size(), 10u);
}

TEST_F(FilterRunTest, ProgressWindowCountsThePagesAndItsCancelStopsTheRun) {
  filter_->SetShowProgress(true);
  std::vector<int> positions;
  filter_->onDraw = [&](int page) {
    TfrmRpFeedBack* progress = filter_->Progress();
    // Inside the lambda a failed assertion leaves only the lambda, so the run itself would go on.
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->Caption(), LocaleStrings.LS_FilterInProgressStr);
    // The maximum is the number of pages in the range 1 to 5, not the ten in the storage.
    EXPECT_EQ(progress->ProgressBar->Max(), 5);
    EXPECT_EQ(progress->ProgressBarStage, nullptr);
    positions.push_back(progress->ProgressBar->Position());
    // The click comes while page 2 is being drawn. That page is completed, the loop stops before
    // another new page, and the document is still ended.
    if (page == 2) progress->BitBtnCancel->Click();
  };
  filter_->FilterPages(storage_.Get(), 1, 5, u"", RpAllPages);
  EXPECT_EQ(filter_->steps, (std::vector<std::string>{"begin", "draw 1", "new", "draw 2", "end"}));
  // The bar moves after a page is drawn, so page 1 sees 0 and page 2 sees 1.
  EXPECT_EQ(positions, (std::vector<int>{0, 1}));
  EXPECT_TRUE(filter_->Canceled());
  EXPECT_EQ(filter_->Progress(), nullptr);
  // The next run starts uncanceled.
  filter_->SetShowProgress(false);
  // The hook expects a progress window, which the next run does not have.
  filter_->onDraw = nullptr;
  filter_->FilterPages(storage_.Get(), 1, 2, u"", RpAllPages);
  EXPECT_FALSE(filter_->Canceled());
}

TEST_F(FilterRunTest, APageFailureStillEndsTheDocumentThenReachesTheCaller) {
  filter_->SetShowProgress(true);
  // A standard exception, not one of the platform's own, shows that the clean-up does not depend
  // on the type and that the caller gets the same type back.
  filter_->onDraw = [](int page) {
    if (page == 2) throw std::runtime_error("page broke");
  };
  EXPECT_THROW(filter_->FilterPages(storage_.Get(), 1, 5, u"", RpAllPages), std::runtime_error);
  EXPECT_EQ(filter_->steps, (std::vector<std::string>{"begin", "draw 1", "new", "draw 2", "end"}));
  EXPECT_EQ(filter_->Pages(), nullptr);
  EXPECT_EQ(filter_->Progress(), nullptr);
  EXPECT_EQ(storage_->UserCount(), 1);
}

// A document that never began is not ended, so no step is noted, but the storage and the progress
// window are released as after a normal run.
TEST_F(FilterRunTest, ABeginFailureEndsTheRunWithoutEndDoc) {
  filter_->failBegin = true;
  filter_->SetShowProgress(true);
  EXPECT_THROW(filter_->FilterPages(storage_.Get()), Exception);
  EXPECT_TRUE(filter_->steps.empty());
  EXPECT_EQ(filter_->Pages(), nullptr);
  EXPECT_EQ(filter_->Progress(), nullptr);
  EXPECT_EQ(storage_->UserCount(), 1);
}

TEST(FilterRegistryTest, FiltersAreListedFromConstructionToDestruction) {
  // The registry is global and may already hold filters, so positions and sizes are measured from
  // this count.
  const std::size_t before = FilterRegistry().size();
  auto* a = new RecordingFilter(nullptr);
  TComponent owner(nullptr);
  // This filter belongs to the component, which shows that destruction through an owner removes it
  // from the list as a plain delete does.
  auto* b = new PrintOnlyFilter(&owner);
  ASSERT_EQ(FilterRegistry().size(), before + 2);
  EXPECT_EQ(FilterRegistry()[before], a);
  EXPECT_EQ(FilterRegistry()[before + 1], b);
  delete a;
  ASSERT_EQ(FilterRegistry().size(), before + 1);
  // Removing the first filter closes the gap, and the second moves down to its place.
  EXPECT_EQ(FilterRegistry()[before], b);
  owner.DestroyComponents();
  EXPECT_EQ(FilterRegistry().size(), before);
}

// Two threads each create and delete 3000 filters, so the registry is changed from both sides at
// once. A lost or leftover entry shows up in the final comparison.
TEST(FilterRegistryTest, FiltersMadeOnTwoThreadsAtOnceComeAndGoWhole) {
  // A copy, not a reference, so that it still holds the old state when the threads are done.
  const std::vector<TRpCustomFilter*> before = FilterRegistry();
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 3000; ++i) {
        auto* filter = new RecordingFilter(nullptr);
        // Happens 30 times in each thread, so the chosen filter is also set and cleared in
        // competition with the other thread.
        if (i % 100 == 0) SetChosenFilter(filter);
        delete filter;  // a chosen filter is cleared as it goes
      }
    });
  // Both threads must be finished before the registry is read below.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(FilterRegistry(), before);
  EXPECT_EQ(ChosenFilter(), nullptr);
}

// The comparison ignores case, and the default extension may be given with or without its dot.
// Only the last extension of the file name counts: report.pdf.zip finds nothing, and the dot in
// the folder a.b is ignored. A filter without an extension answers for a file without one.
TEST(FilterRegistryTest, SaveFiltersAreFoundByExtensionFirstCreatedFirst) {
  auto* print = new PrintOnlyFilter(nullptr);
  auto* dotted = new RecordingFilter(nullptr);
  dotted->SetDefaultExt(u".pdf");
  auto* bare = new RecordingFilter(nullptr);
  bare->SetDefaultExt(u"pdf");
  auto* none = new RecordingFilter(nullptr);
  auto* text = new RecordingFilter(nullptr);
  text->SetDefaultExt(u"txt");
  struct Case {
    const char16_t* file;
    TRpCustomSaveFilter* found;
  } cases[] = {
      {u"/tmp/out.PDF", dotted}, {u"a.b/report.pdf", dotted}, {u"notes.TXT", text},
      {u"README", none},         {u"report.pdf.zip", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.file));
    EXPECT_EQ(FindSaveFilterByExt(c.file), c.found);
  }
  delete dotted;
  // Both filters match pdf, so the later one is reached only after the earlier one is gone.
  EXPECT_EQ(FindSaveFilterByExt(u"x.pdf"), bare);
  // None of these filters has an owner. Any left alive would stay in the global registry and could
  // be found by other tests.
  delete bare;
  delete none;
  delete text;
  delete print;
}

TEST(FilterRegistryTest, GlobalFilterPagesUsesTheGivenThenTheChosenFilter) {
  HeldStorage storage;
  AddNumberedPages(storage.Get(), 3);
  auto* given = new RecordingFilter(nullptr);
  auto* chosen = new RecordingFilter(nullptr);
  given->SetShowProgress(false);
  chosen->SetShowProgress(false);
  SetChosenFilter(chosen);
  // The given filter wins although another one is chosen.
  FilterPages(storage.Get(), given, 1, 1, u"", RpAllPages);
  EXPECT_EQ(Drawn(given->steps), std::vector<std::string>{"1"});
  EXPECT_TRUE(chosen->steps.empty());
  // With no filter given the chosen one runs, from page 2 through the last of the three pages.
  FilterPages(storage.Get(), nullptr, 2, -1, u"", RpAllPages);
  EXPECT_EQ(Drawn(chosen->steps), (std::vector<std::string>{"2", "3"}));
  // Destroying the chosen filter leaves the spool filter, which finds no printer here.
  delete chosen;
  EXPECT_EQ(ChosenFilter(), nullptr);
  // The raw pointer is kept to look at the jobs after ownership has passed to the installed
  // backend.
  auto* backend = new FakePrinterBackend;
  std::unique_ptr<TRpPrinterBackend> previous = InstallPrinterBackend(std::unique_ptr<TRpPrinterBackend>(backend));
  SpoolFilter()->SetShowProgress(false);
  try {
    FilterPages(storage.Get(), nullptr, 1, -1, u"", RpAllPages);
    // Reached only if no exception was thrown, which would otherwise go unnoticed.
    ADD_FAILURE() << "printed without a printer";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Nenhuma impressora selecionada.");
  }
  EXPECT_TRUE(backend->jobs.empty());
  // Puts the earlier backend back for the tests that follow. The fake one is given up here, so its
  // pointer must not be used afterwards.
  InstallPrinterBackend(std::move(previous));
  EXPECT_EQ(storage->UserCount(), 1);
  delete given;
}

TEST(FilterRegistryTest, DisplayNameFallsBackOnTheComponentName) {
  RecordingFilter* filter = new RecordingFilter(nullptr);
  filter->SetName(u"RpPDFFilter1");
  EXPECT_EQ(filter->DisplayName(), u"RpPDFFilter1");
  EXPECT_EQ(filter->GetDisplayLabel(), u"RpPDFFilter1");
  // A name taken over from the component does not count as stored; only one that was set
  // explicitly does.
  EXPECT_FALSE(filter->IsDisplayNameStored());
  filter->SetDisplayName(u"Arquivo");
  EXPECT_EQ(filter->DisplayName(), u"Arquivo");
  EXPECT_TRUE(filter->IsDisplayNameStored());
  delete filter;
}

TEST(FilterRegistryTest, AStorageFreedDuringItsUseIsForgotten) {
  auto* filter = new RecordingFilter(nullptr);
  auto* holder = new TComponent(nullptr);
  auto* storage = new TRpGraphicStorage(holder);
  // Setting the pages makes the filter a user of the storage, which is how it learns of the
  // deletion below. Otherwise it would keep a pointer to freed memory.
  filter->SetPages(storage);
  delete storage;  // its users are told
  EXPECT_EQ(filter->Pages(), nullptr);
  delete filter;
  // The owner goes last, after its storage was deleted separately, so it must no longer list that
  // storage.
  delete holder;
}

}  // namespace
