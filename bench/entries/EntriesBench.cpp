// A getter of a kept entity module: what every call of the entity interface pays at its entry
// (the session check, the acting facade) beside the getter itself. The customer is found once;
// each iteration reads its name.
//
// Instructions per call: the instructions that valgrind --tool=callgrind collects with
// --toggle-collect='*::GetNome()' divided by the calls run (300 per repetition, 3 repetitions),
// e.g.
//   valgrind --tool=callgrind --toggle-collect='*::GetNome()' build-bench/bench/entries_bench
#include <benchmark/benchmark.h>

#include "FacadeOnDatabase.h"
#include "HostReceivable.h"
#include "facade/IntfFinanceiro.h"
#include "receivables/ReceivablesModules.h"

namespace {

FacadeOnDatabase& Ambiente() {
  static FacadeOnDatabase* ambiente = [] {
    RegisterReceivablesModules();
    return new FacadeOnDatabase(kHostCompanyRows);
  }();
  return *ambiente;
}

void LeNomeDoCliente(benchmark::State& state) {
  static const IPtr<ICliente> cliente = [] {
    IPtr<ICliente> modulo = Ambiente().Facade().GetCliente();
    modulo->FindCodigo(u"1");
    return modulo;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(cliente->GetNome());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(LeNomeDoCliente)->Iterations(300)->Repetitions(3);

BENCHMARK_MAIN();
