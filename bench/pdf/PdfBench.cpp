// Bank slips as PDF: pages of about 60 texts, 30 lines, a barcode of 100 bars and one logo
// (written as a JPEG image) are recorded into a page storage, then the PDF filter writes the
// whole storage into a memory stream, as the slip request does. Reported per run: the seconds
// to fill the storage and to write the PDF, the PDF's size and the process's peak resident
// memory while it was written (aim: under twice the PDF's size plus 100 MiB).
//
// The peak is reset before the write through /proc/self/clear_refs where the kernel allows it;
// otherwise it is the process's peak so far, and runs go from the smallest up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "PeakRss.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpPDFFilter.h"

namespace {

// A bank logo: 150 x 40 pixels of stripes and a gradient.
std::unique_ptr<TRpBitmap> Logo() {
  auto logo = std::make_unique<TRpBitmap>();
  logo->SetSize(150, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 150; ++x)
      logo->ScanLine(y)[x] = (x / 10) % 2 ? 0xFF003C8Cu : 0xFF000000u | static_cast<std::uint32_t>(200 - y * 3) << 16 | 0xC800u;
  return logo;
}

// One slip: boxes and rules, labels and values, a typed line, an interleaved barcode, a logo.
std::shared_ptr<TRpGraphicSurface> SlipPage(int number, const TRpBitmap& logo) {
  auto page = std::make_shared<TRpGraphicSurface>();
  page->SetWidth(794);
  page->SetHeight(1123);
  page->Macros()->Add(u"PageNo=" + IntToStr(number + 1));
  page->Font()->SetName(u"Arial");
  NewGroupId();
  page->StretchDraw(Rect(40, 10, 190, 50), &logo, false);
  for (int i = 0; i < 30; ++i) {
    const int y = 60 + i * 30;
    page->MoveTo(40, y);
    page->LineTo(i % 3 == 0 ? 754 : 560, y);
  }
  const std::string value = std::to_string(1000 + number % 9000) + "," + std::to_string(10 + number % 90);
  for (int i = 0; i < 60; ++i) {
    const int y = 62 + (i / 2) * 30;
    page->Font()->SetSize(i % 2 == 0 ? 6 : 9);
    page->Font()->SetStyle(i % 10 == 1 ? TFontStyles(fsBold) : TFontStyles(0));
    if (i % 2 == 0)
      page->TextOut(44, y, "Benefici\xE1rio / Ag\xEAncia / Nosso n\xFAmero");
    else
      page->TextRectEx(Rect(400, y + 8, 750, y + 28), 400, y + 8, "R$ " + value + " {PageNo}", 2, 1, 4);
  }
  page->Brush()->SetColor(clBlack);
  page->Pen()->SetStyle(psClear);
  for (int bar = 0; bar < 100; ++bar) {
    const int x = 40 + bar * 6;
    page->Rectangle(x, 1000, x + ((bar + number) % 3 == 0 ? 3 : 1), 1050);
  }
  page->Pen()->SetStyle(psSolid);
  page->Brush()->SetColor(clWhite);
  return page;
}

void BM_SlipPagesToPdfInMemory(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const std::unique_ptr<TRpBitmap> logo = Logo();
  for (auto _ : state) {
    using Clock = std::chrono::steady_clock;
    auto* holder = new TComponent(nullptr);
    auto* storage = new TRpGraphicStorage(holder);
    storage->SetPaperWidth(210);
    storage->SetPaperHeight(297);
    const auto start = Clock::now();
    for (int i = 0; i < pages; ++i) storage->Add(SlipPage(i, *logo));
    const bool reset = ResetPeakRss();
    const double before = PeakRssMiB();
    const auto filled = Clock::now();
    auto* filter = new TRpPDFFilter(nullptr);
    filter->SetShowProgress(false);
    TMemoryStream pdf;
    filter->FilterPages(storage, &pdf);
    const auto written = Clock::now();
    const double peak = PeakRssMiB();
    delete filter;
    delete holder;  // the storage goes with its only user
    const double size = static_cast<double>(pdf.Size()) / (1024.0 * 1024.0);
    if (pdf.Size() < pages * 1000) state.SkipWithError("the PDF came out too small");
    state.counters["fill_s"] = std::chrono::duration<double>(filled - start).count();
    state.counters["pdf_s"] = std::chrono::duration<double>(written - filled).count();
    state.counters["pdf_MiB"] = size;
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = peak;
    state.counters["rss_limit_MiB"] = 2 * size + 100;
    state.counters["peak_reset"] = reset ? 1 : 0;
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_SlipPagesToPdfInMemory)->Arg(1000)->Arg(60000)->Iterations(1)->Unit(benchmark::kSecond);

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
