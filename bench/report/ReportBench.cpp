// A report built in code over an in-memory table: a page header with the title, the page
// number and the total, one detail band of four data-bound texts per record (code, name,
// amount, date), a page footer and a summary with the amount's sum. Prepared into its page
// storage (each page written to the temporary file as it closes). Reported per run: the
// seconds to prepare, the page count and the process's peak resident memory while preparing
// (the table itself is filled before the peak is reset).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "PeakRss.h"
#include "platform/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpDBResult.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpUtils.h"

namespace {

TMemDataSet* NewTable(TComponent* owner, int rows) {
  auto* table = new TMemDataSet(owner);
  table->FieldDefs().Add(u"CODE", TFieldType::ftInteger, 0);
  table->FieldDefs().Add(u"NAME", TFieldType::ftString, 40);
  table->FieldDefs().Add(u"AMOUNT", TFieldType::ftFloat, 0);
  table->FieldDefs().Add(u"DUE", TFieldType::ftDate, 0);
  table->CreateDataSet();
  for (int i = 0; i < rows; ++i)
    table->AppendRecord({Variant(i + 1), Variant(u"Cliente " + IntToStr(i % 997)), Variant((i % 5000) * 1.25),
                         Variant::FromDate(46000 + i % 365)});
  table->First();
  return table;
}

TRpBand* NewBand(TComponent* owner, TRpReport* report, TRpBandType type, int height) {
  auto* band = new TRpBand(owner);
  band->SetParent(report);
  band->SetBandType(type);
  band->SetHeight(height);
  return band;
}

template <class T>
T* NewControl(TComponent* owner, TWinControl* parent, int left, int width) {
  auto* control = new T(owner);
  control->SetParent(parent);
  control->SetAutoSize(false);
  control->SetBounds(left, 2, width, 16);
  return control;
}

void BM_PrepareReport(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    using Clock = std::chrono::steady_clock;
    auto owner = std::make_unique<TComponent>(nullptr);
    TMemDataSet* table = NewTable(owner.get(), rows);
    auto* source = new TDataSource(owner.get());
    source->SetDataSet(table);
    auto* report = new TRpReport(owner.get());
    report->SetName(u"Report1");
    report->SetShowProgress(false);
    report->SetTitle(u"Contas a receber");
    report->SetDataSource(source);

    TRpBand* header = NewBand(owner.get(), report, btHeader, 24);
    NewControl<TRpLabel>(owner.get(), header, 0, 300)->SetCaption(u"Contas a receber");
    auto* page = NewControl<TRpSystemInfo>(owner.get(), header, 500, 100);
    page->SetInfo(itPageNumber);
    auto* total = NewControl<TRpSystemInfo>(owner.get(), header, 600, 100);
    total->SetInfo(itLastPageNumber);
    TRpBand* detail = NewBand(owner.get(), report, btDetail, 20);
    const char16_t* fields[] = {u"CODE", u"NAME", u"AMOUNT", u"DUE"};
    const int lefts[] = {0, 80, 400, 560};
    const int widths[] = {70, 300, 140, 100};
    for (int i = 0; i < 4; ++i) {
      auto* text = NewControl<TRpDBText>(owner.get(), detail, lefts[i], widths[i]);
      text->SetDataSource(source);
      text->SetDataField(fields[i]);
    }
    TRpBand* summary = NewBand(owner.get(), report, btSummary, 20);
    auto* sum = NewControl<TRpDBResult>(owner.get(), summary, 400, 140);
    sum->SetDataSource(source);
    sum->SetDataField(u"AMOUNT");
    sum->SetInfo(riSum);
    TRpBand* footer = NewBand(owner.get(), report, btFooter, 20);
    NewControl<TRpLabel>(owner.get(), footer, 0, 300)->SetCaption(u"DARuz");

    const bool reset = ResetPeakRss();
    const double before = PeakRssMiB();
    const auto start = Clock::now();
    if (!report->Prepare()) state.SkipWithError("the preparation failed");
    const auto prepared = Clock::now();
    const double peak = PeakRssMiB();
    state.counters["prepare_s"] = std::chrono::duration<double>(prepared - start).count();
    state.counters["pages"] = report->Pages()->PageCount();
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = peak;
    state.counters["peak_reset"] = reset ? 1 : 0;
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PrepareReport)->Arg(1000)->Arg(60000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  InitializeRpUtils();
  NonInteractiveReports = true;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizeRpUtils();
  return 0;
}
