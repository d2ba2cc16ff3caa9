// Text measuring with the built-in metric tables: the width of 1,000,000 short texts of the
// kind a bank slip lays out (names, amounts, dates), in bytes measured per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "reports/engine/RpTextMetrics.h"

namespace {

constexpr int kTexts = 1000000;

std::vector<std::string> ShortTexts() {
  const char* samples[] = {"Pagador: EMPRESA EXEMPLO LTDA", "R$ 1.234,56", "31/12/2024", "Nosso n\xFAmero",
                           "Vencimento", "Ag\xEAncia/C\xF3" "digo do benefici\xE1rio", "(=) Valor do documento",
                           "Instru\xE7\xF5" "es"};
  std::vector<std::string> texts;
  texts.reserve(kTexts);
  for (int i = 0; i < kTexts; ++i) texts.push_back(std::string(samples[i % 8]) + std::to_string(i % 100));
  return texts;
}

void BM_TextWidthOfShortTexts(benchmark::State& state) {
  const std::vector<std::string> texts = ShortTexts();
  std::int64_t bytes = 0;
  for (const std::string& t : texts) bytes += static_cast<std::int64_t>(t.size());
  TFont font;
  font.SetName(u"Arial");
  font.SetSize(8);
  TRpTextMetrics& metrics = CurrentTextMetrics();
  for (auto _ : state) {
    long long total = 0;
    for (const std::string& t : texts) total += metrics.TextWidth(font, t);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["texts"] = kTexts;
}
BENCHMARK(BM_TextWidthOfShortTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
