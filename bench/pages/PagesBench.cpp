// Page storage at bank-slip volume: pages of about 60 texts, 30 lines and a barcode of 100 bars
// are recorded, added to a storage (written to its temporary file at once) and read back one by
// one, as the PDF writer reads them. Reported per run: the seconds to add and to read back, the
// temporary file's size and the process's peak resident memory during the run, which must stay
// flat in the page count (the storage keeps five live pages).
//
// The peak is reset before each run through /proc/self/clear_refs where the kernel allows it;
// otherwise it is the process's peak so far, and runs go from the smallest up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "PeakRss.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpUtils.h"

namespace {

// One slip: boxes and rules, labels and values, a typed line and an interleaved barcode.
std::shared_ptr<TRpGraphicSurface> SlipPage(int number) {
  auto page = std::make_shared<TRpGraphicSurface>();
  page->SetWidth(794);
  page->SetHeight(1123);
  page->SetPaperWidth(210);
  page->SetPaperHeight(297);
  page->Macros()->Add(u"PageNo=" + IntToStr(number + 1));
  page->Font()->SetName(u"Arial");
  NewGroupId();
  for (int i = 0; i < 30; ++i) {
    const int y = 40 + i * 30;
    page->MoveTo(40, y);
    page->LineTo(i % 3 == 0 ? 754 : 560, y);
  }
  const std::string value = std::to_string(1000 + number % 9000) + "," + std::to_string(10 + number % 90);
  for (int i = 0; i < 60; ++i) {
    const int y = 42 + (i / 2) * 30;
    page->Font()->SetSize(i % 2 == 0 ? 6 : 9);
    if (i % 2 == 0)
      page->TextOut(44, y, "Benefici\xE1rio / Ag\xEAncia / Nosso n\xFAmero");
    else
      page->TextRectEx(Rect(400, y + 8, 750, y + 28), 400, y + 8, "R$ " + value + " {PageNo}", 2, 1, 4);
  }
  page->Brush()->SetColor(clBlack);
  for (int bar = 0; bar < 100; ++bar) {
    const int x = 40 + bar * 6;
    page->Rectangle(x, 980, x + ((bar + number) % 3 == 0 ? 3 : 1), 1030);
  }
  page->Brush()->SetColor(clWhite);
  return page;
}

void BM_AddAndReadBackSlipPages(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const bool reset = ResetPeakRss();
    using Clock = std::chrono::steady_clock;
    auto* storage = new TRpGraphicStorage(nullptr);
    const auto start = Clock::now();
    for (int i = 0; i < pages; ++i) storage->Add(SlipPage(i));
    const auto added = Clock::now();
    std::int64_t objects = 0;
    for (int i = 0; i < pages; ++i) objects += storage->GetPages(i)->ObjectCount();
    const auto read = Clock::now();
    const String temp = RegisteredTempFiles().back();
    state.counters["temp_MiB"] = static_cast<double>(FileSize(temp)) / (1024.0 * 1024.0);
    delete storage;
    if (objects != static_cast<std::int64_t>(pages) * 190) state.SkipWithError("pages came back wrong");
    state.counters["add_s"] = std::chrono::duration<double>(added - start).count();
    state.counters["read_s"] = std::chrono::duration<double>(read - added).count();
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["peak_reset"] = reset ? 1 : 0;
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_AddAndReadBackSlipPages)->Arg(1000)->Arg(10000)->Arg(60000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  InitializeRpUtils();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizeRpUtils();
  return 0;
}
