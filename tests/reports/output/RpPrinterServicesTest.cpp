// A report printed through the printer services: paper, copies and metrics reach the printer
// wrapper, and with no filter the pages go to the spool filter and the printer.
#include <gtest/gtest.h>

#include <memory>

#include "FakePrinterBackend.h"
#include "platform/Exceptions.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpReport.h"
#include "reports/output/RpFilters.h"
#include "reports/output/RpPrinter.h"
#include "reports/output/RpPrinterServices.h"
#include "reports/output/RpSpoolFilter.h"

namespace {

// Prints a small report through the printer output services and judges the result by the jobs that
// a fake printer backend recorded. SetUp swaps in the backend and the services, then builds a
// report whose detail band is fed from a row counter. Each test adds the printers it needs, if
// any, and calls Print. The backend, the services and the spool filter are reached through free
// functions rather than through the fixture, so TearDown has to put back or free them before the
// next test runs.
class PrinterServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ownership goes to the installer on the next line; this raw pointer stays only for looking at
    // the jobs and is usable until TearDown installs the previous backend.
    backend = new FakePrinterBackend;
    previousBackend = InstallPrinterBackend(std::unique_ptr<TRpPrinterBackend>(backend));
    previousServices = RegisterOutputServices(&PrinterOutputServices());
    SetChosenFilter(nullptr);
    report = new TRpReport(owner.get());
    report->SetName(u"Report1");
    report->SetShowProgress(false);
    report->SetPrintDialog(false);
    report->SetMaxBands(1);
    report->SetJobTitle(u"Extrato");
    // With rows at 2 the answers are true, true, then false, so two rows are fed; further calls
    // only take the counter below zero and still answer false.
    report->OnNeedData = [this](TObject*, bool& more) { more = rows-- > 0; };
    auto* detail = new TRpBand(owner.get());
    detail->SetParent(report);
    auto* label = new TRpLabel(owner.get());
    label->SetParent(detail);
    label->SetCaption(u"Linha");
  }
  void TearDown() override {
    // The report and its bands go first, while the services and the backend they were built with
    // are still installed.
    owner.reset();
    RegisterOutputServices(previousServices);
    FreeSpoolFilter();
    InstallPrinterBackend(std::move(previousBackend));
  }

  FakePrinterBackend* backend = nullptr;
  std::unique_ptr<TRpPrinterBackend> previousBackend;
  TRpOutputServices* previousServices = nullptr;
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  TRpReport* report = nullptr;
  int rows = 2;
};

TEST_F(PrinterServicesTest, WithoutFilterOrPrinterThePrintFailsAndLeavesNoJob) {
  try {
    report->Print();
    ADD_FAILURE() << "printed without a printer";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Nenhuma impressora selecionada.");
  }
  // The failed print must leave nothing half open: no job, no printing state in the wrapper, and
  // no started document or pages in the spool filter.
  EXPECT_TRUE(backend->jobs.empty());
  EXPECT_FALSE(PrinterWrapper().Printing());
  EXPECT_FALSE(SpoolFilter()->DocStarted());
  EXPECT_EQ(SpoolFilter()->Pages(), nullptr);
}

TEST_F(PrinterServicesTest, APrintGoesToTheSelectedPrinterWithOneCopyAndTheReportPaper) {
  backend->Add(u"Laser").caps = FakePrinterBackend::Caps600();
  PrinterWrapper().Refresh();  // installed after the report read the metrics
  // Three is set so that the single copy checked below can only come from the print itself.
  PrinterWrapper().SetCopies(3);
  report->Print();
  EXPECT_EQ(report->PrinterMetrics().PPIX, 600);  // read while preparing
  ASSERT_EQ(backend->jobs.size(), 1u);
  const FakeJob& job = backend->jobs[0];
  EXPECT_TRUE(job.ended);
  EXPECT_EQ(job.request.Title, u"Extrato");
  EXPECT_EQ(job.request.Copies, 1);  // the report resets the copies
  EXPECT_EQ(job.request.Settings.PaperSize, 9);
  // One sheet per report page, compared with the report's own count so that the layout may change
  // without breaking the test.
  EXPECT_EQ(job.sheets.size(), static_cast<std::size_t>(report->Pages()->PageCount()));
}

}  // namespace
