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
//
// A receivable apportioned 600 to result centre 01 and 400 to 02, found each iteration:
// SelecionaRateios selects the apportionments of centre 01 (a Find with a code left empty);
// SalvaComRateios edits its remark and saves it. Instructions per selection or save: the
// instructions collected with --toggle-collect='*SelecionaRateiosDoCentro*' or
// '*PostaComRateios*' divided by the 300 calls run.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "FacadeOnDatabase.h"
#include "HostReceivable.h"
#include "facade/IntfFinanceiro.h"
#include "receivables/ReceivablesModules.h"

namespace {

FacadeOnDatabase& Ambiente() {
  static FacadeOnDatabase* ambiente = [] {
    RegisterReceivablesModules();
    return new FacadeOnDatabase(std::string(kHostCompanyRows) +
                                    "insert into SLE (DATA, ALIQPIS, ALIQCOFINS, ALIQCSL) values ('2000-01-01', 0.65, 3, 1);"
                                    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Acabamento');",
                                true);
  }();
  return *ambiente;
}

// The code of a receivable of 1000 (970 after the 3% ISS) apportioned 600 to centre 01 and 400 to
// 02, saved once.
const String& Rateado() {
  static const String codigo = [] {
    const IPtr<IContasaReceber> receber = Ambiente().Facade().GetContasaReceber();
    FillHostReceivable(*receber, u"0001", u"01", 970, u"0001");
    const IPtr<IRateiosaReceber> rateios = receber->GetRateiosaReceber();
    for (const auto& [centro, valor] : {std::pair{u"01", 600.0}, std::pair{u"02", 400.0}}) {
      rateios->Append();
      rateios->SetEstabelecimento(u"01");
      rateios->SetReceita(u"3.02");
      rateios->SetCentroDeResultados(centro);
      rateios->SetValor(valor);
      rateios->Post();
    }
    receber->Post();
    return receber->GetCodigo();
  }();
  return codigo;
}

// The selection and the save measured.
[[gnu::noinline]] bool SelecionaRateiosDoCentro(IRateiosaReceber& rateios) { return rateios.Find(u"", u"", u"01"); }
[[gnu::noinline]] void PostaComRateios(IContasaReceber& receber) { receber.Post(); }

void SelecionaRateios(benchmark::State& state) {
  const IPtr<IContasaReceber> receber = Ambiente().Facade().GetContasaReceber();
  const IPtr<IRateiosaReceber> rateios = receber->GetRateiosaReceber();
  const String& codigo = Rateado();
  for (auto _ : state) {
    if (!receber->Find(codigo)) state.SkipWithError("the receivable was not found");
    if (!SelecionaRateiosDoCentro(*rateios)) state.SkipWithError("no apportionment selected");
  }
  state.SetItemsProcessed(state.iterations());
}

void SalvaComRateios(benchmark::State& state) {
  const IPtr<IContasaReceber> receber = Ambiente().Facade().GetContasaReceber();
  const String& codigo = Rateado();
  int vez = 0;
  for (auto _ : state) {
    if (!receber->Find(codigo)) state.SkipWithError("the receivable was not found");
    receber->Edit();
    receber->SetOBS(u"Revisto " + IntToStr(++vez));
    PostaComRateios(*receber);
  }
  state.SetItemsProcessed(state.iterations());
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
BENCHMARK(SelecionaRateios)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();
BENCHMARK(SalvaComRateios)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();

BENCHMARK_MAIN();
