// A child's Find by a row's whole key through the module a host keeps: the plain instalments of a
// kept receivable module, on an embedded Firebird database of a host's company with two stored
// receivables A and B of one service and one instalment each (FillHostReceivable).
// - AchaVencimentoDoRegistroAtual: the receivable module holds A; each iteration finds A's
//   instalment, a row of the record the module holds.
// - AchaVencimentoDeOutroRegistro: the receivable module is put on A outside the timing, then the
//   instalments' Find of B's instalment, a row of another record than the one the module holds.
// - AchaContasaReceber: the same moves by the receivable's own Find of B, for comparison.
// Rates are of wall time: the embedded engine works on threads of its own.
//
// Instructions per Find: the instructions that valgrind --tool=callgrind collects with
// --toggle-collect='*AchaNoFilho*' (the one Find; '*AchaNoMestre*' for the receivable's) divided
// by the iterations run (one benchmark at a time, with --benchmark_filter).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "FacadeOnDatabase.h"
#include "HostReceivable.h"
#include "facade/IntfFinanceiro.h"
#include "receivables/ReceivablesModules.h"

namespace {

struct Receivables {
  FacadeOnDatabase ambiente;
  IPtr<IContasaReceber> receber;
  IPtr<IVencimentosaReceber> vencimentos;
  String a, b;

  Receivables() : ambiente(kHostCompanyRows, true) {
    receber = ambiente.Facade().GetContasaReceber();
    vencimentos = receber->GetVencimentosaReceber();
    for (String* codigo : {&a, &b}) {
      FillHostReceivable(*receber, u"0001", u"01", 970, u"0001");  // 970 after the 3% ISS
      receber->Post();
      *codigo = receber->GetCodigo();
    }
  }
};

Receivables& Ambiente() {
  static Receivables* ambiente = [] {
    RegisterReceivablesModules();
    return new Receivables();
  }();
  return *ambiente;
}

// The instalments' Find, apart for callgrind to count.
[[gnu::noinline]] bool AchaNoFilho(IVencimentosaReceber& Vencimentos, const String& Codigo) {
  return Vencimentos.Find(Codigo, 1);
}

// The receivable's Find, apart for callgrind to count.
[[gnu::noinline]] bool AchaNoMestre(IContasaReceber& Receber, const String& Codigo) { return Receber.Find(Codigo); }

void AchaVencimentoDoRegistroAtual(benchmark::State& state) {
  Receivables& r = Ambiente();
  r.receber->Find(r.a);
  for (auto _ : state) {
    if (!AchaNoFilho(*r.vencimentos, r.a)) state.SkipWithError("not found");
  }
  state.SetItemsProcessed(state.iterations());
}

// Each iteration puts the receivable module on A, outside the timing, then runs Acha.
void DeOutroRegistro(benchmark::State& state, const std::function<bool(Receivables&)>& Acha) {
  Receivables& r = Ambiente();
  for (auto _ : state) {
    state.PauseTiming();
    r.receber->Find(r.a);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Acha(r));
  }
  state.SetItemsProcessed(state.iterations());
}

void AchaVencimentoDeOutroRegistro(benchmark::State& state) {
  DeOutroRegistro(state, [](Receivables& r) { return AchaNoFilho(*r.vencimentos, r.b); });
}

void AchaContasaReceber(benchmark::State& state) {
  DeOutroRegistro(state, [](Receivables& r) { return AchaNoMestre(*r.receber, r.b); });
}

}  // namespace

BENCHMARK(AchaVencimentoDoRegistroAtual)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();
BENCHMARK(AchaVencimentoDeOutroRegistro)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();
BENCHMARK(AchaContasaReceber)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

BENCHMARK_MAIN();
