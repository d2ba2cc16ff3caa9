// Saving receivables through IContasaReceber on an embedded Firebird database of the rows a
// host's company has (kHostCompanyRows): each iteration appends a receivable of one service and
// one instalment collected by an agent (FillHostReceivable), and posts it (customer and tax data,
// revenue nature, the registry codes it names looked up, code drawn, the receivable and its rows
// saved, audit row). Rates are of wall time: the embedded engine works on threads of its own. The
// database runs without forced writes, so the disk's flushes do not drown the save's own work.
//
// SalvaContasaReceberNaTransacao saves each one inside the host's own transaction
// (StartTransaction before the Append, Commit after the Post): the save then marks a savepoint.
//
// Instructions per save: the instructions that valgrind --tool=callgrind collects with
// --toggle-collect='TdmdVtContasaReceber::Post()' divided by the 300 saves run (one benchmark at a
// time, with --benchmark_filter).
#include <benchmark/benchmark.h>

#include <string>

#include "FacadeOnDatabase.h"
#include "HostReceivable.h"
#include "facade/IntfFinanceiro.h"
#include "receivables/ReceivablesModules.h"

namespace {

FacadeOnDatabase& Ambiente() {
  static FacadeOnDatabase* ambiente = [] {
    RegisterReceivablesModules();
    return new FacadeOnDatabase(std::string(kHostCompanyRows) +
                                    "insert into SLE (DATA, ALIQPIS, ALIQCOFINS, ALIQCSL) values ('2000-01-01', 0.65, 3, 1);",
                                true);
  }();
  return *ambiente;
}

void SalvaContasaReceber(benchmark::State& state) {
  FacadeOnDatabase& ambiente = Ambiente();
  const IPtr<IContasaReceber> receber = ambiente.Facade().GetContasaReceber();
  for (auto _ : state) {
    FillHostReceivable(*receber, u"0001", u"01", 970, u"0001");  // 970 after the 3% ISS
    receber->Post();
  }
  state.SetItemsProcessed(state.iterations());
}

void SalvaContasaReceberNaTransacao(benchmark::State& state) {
  FacadeOnDatabase& ambiente = Ambiente();
  const IPtr<IContasaReceber> receber = ambiente.Facade().GetContasaReceber();
  for (auto _ : state) {
    ambiente.Facade().StartTransaction();
    FillHostReceivable(*receber, u"0001", u"01", 970, u"0001");
    receber->Post();
    ambiente.Facade().Commit();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Three times, so a load that comes and goes shows; the first run also warms the engine's cache.
BENCHMARK(SalvaContasaReceber)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();
BENCHMARK(SalvaContasaReceberNaTransacao)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();

BENCHMARK_MAIN();
