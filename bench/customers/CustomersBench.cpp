// Customers through ICliente on an embedded Firebird database of the rows a host's company has
// (kHostCompanyRows). Looking up: the iterations take FindCodigo (a code shorter than its column,
// filled on the left) and Find (the CNPJ) in turn, each reading the customer and opening its
// service rows. Saving: a new customer without a code each iteration, its code drawn. Rates are of
// wall time: the embedded engine works on threads of its own.
//
// Instructions per look-up or save: the instructions that valgrind --tool=callgrind collects with
// --toggle-collect='TdmdVtCliente::Find*' (or 'TdmdVtCliente::Post*') divided by the 300 calls
// run, e.g.
//   valgrind --tool=callgrind --toggle-collect='TdmdVtCliente::Find*' build-bench/bench/customers_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "FacadeOnDatabase.h"
#include "HostReceivable.h"
#include "facade/IntfFinanceiro.h"
#include "platform/Strings.h"
#include "receivables/ReceivablesModules.h"

namespace {

FacadeOnDatabase& Ambiente() {
  static FacadeOnDatabase* ambiente = [] {
    RegisterReceivablesModules();
    return new FacadeOnDatabase(kHostCompanyRows);
  }();
  return *ambiente;
}

void ProcuraCliente(benchmark::State& state) {
  const IPtr<ICliente> cliente = Ambiente().Facade().GetCliente();
  bool porCodigo = true;
  for (auto _ : state) {
    const bool achou = porCodigo ? cliente->FindCodigo(u"1") : cliente->Find(u"45723174000110");
    if (!achou) state.SkipWithError("the customer was not found");
    porCodigo = !porCodigo;
  }
  state.SetItemsProcessed(state.iterations());
}

void SalvaClienteSemCodigo(benchmark::State& state) {
  const IPtr<ICliente> cliente = Ambiente().Facade().GetCliente();
  // One CNPJ a customer across the repetitions.
  static std::int64_t salvos = 0;
  for (auto _ : state) {
    const String cnpj = IntToStr(10000000000000 + ++salvos);
    cliente->Append();
    cliente->SetNome(u"Cliente " + cnpj);
    cliente->SetCNPJCPF(cnpj);
    cliente->Post();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Three times, so a load that comes and goes shows; the first run also warms the engine's cache.
BENCHMARK(ProcuraCliente)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();
BENCHMARK(SalvaClienteSemCodigo)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();

BENCHMARK_MAIN();
