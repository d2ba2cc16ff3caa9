// Customers through ICliente on an embedded Firebird database of the rows a host's company has
// (kHostCompanyRows). Looking up: the iterations take FindCodigo (a code shorter than its column,
// filled on the left) and Find (the CNPJ) in turn, each reading the customer and opening its
// service rows. Saving: a new customer without a code each iteration, its code drawn, without
// registry codes or (SalvaClienteComCodigos) with six, three of them on a service row. Saving
// among many: the same on a database that stores, besides the host company's customer 000001,
// the customers 000002 up to the number given (300, 10,000, 200,000), or the 199,998 customers
// coded A00001 … B99999 (letters): a save should cost the same with each. Rates are of wall time:
// the embedded engine works on threads of its own.
//
// Instructions per look-up or save: the instructions that valgrind --tool=callgrind collects with
// --toggle-collect='TdmdVtCliente::Find*' (or '*PostaCliente*': the whole Post, its code drawn, its
// row and audit row written and committed) divided by the calls run (300; 20 saving among many),
// one benchmark at a time, e.g. (each command on one line)
//   valgrind --tool=callgrind --toggle-collect='TdmdVtCliente::Find*' build-bench/bench/customers_bench
//     --benchmark_filter=ProcuraCliente
//   valgrind --tool=callgrind --toggle-collect='*PostaCliente*' build-bench/bench/customers_bench
//     --benchmark_filter='SalvaClienteEntreOutros/guardados:10000/'
// (filling 200,000 rows under valgrind takes minutes). A pattern that names a function the save
// calls within itself (TdmdVtCliente::Post*, whose row is written by a lambda of that name) turns
// collecting off again inside it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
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

// The save measured.
[[gnu::noinline]] void PostaCliente(ICliente& cliente) { cliente.Post(); }

// A new customer without a code each iteration, its code drawn.
void SalvaNovos(ICliente& cliente, benchmark::State& state) {
  // One CNPJ a customer across the repetitions and the benchmarks.
  static std::int64_t salvos = 0;
  for (auto _ : state) {
    const String cnpj = IntToStr(10000000000000 + ++salvos);
    cliente.Append();
    cliente.SetNome(u"Cliente " + cnpj);
    cliente.SetCNPJCPF(cnpj);
    PostaCliente(cliente);
  }
  state.SetItemsProcessed(state.iterations());
}

void SalvaClienteSemCodigo(benchmark::State& state) { SalvaNovos(*Ambiente().Facade().GetCliente(), state); }

// The same with the registry codes a customer and one service row of it name: collection agent,
// revenue and result centre on the customer; service, modality and establishment on the row.
void SalvaClienteComCodigos(benchmark::State& state) {
  const IPtr<ICliente> cliente = Ambiente().Facade().GetCliente();
  const IPtr<IServicosCliente> servicos = cliente->GetServicosCliente();
  static std::int64_t salvos = 0;
  for (auto _ : state) {
    const String cnpj = IntToStr(20000000000000 + ++salvos);
    cliente->Append();
    cliente->SetNome(u"Cliente " + cnpj);
    cliente->SetCNPJCPF(cnpj);
    cliente->SetAgenteCobrador(u"0001");
    cliente->SetReceita(u"3.02");
    cliente->SetCentroResultado(u"01");
    servicos->Append();
    servicos->SetServico(u"0001");
    servicos->SetModalidade(u"01");
    servicos->SetEstabelecimento(u"01");
    servicos->Post();
    PostaCliente(*cliente);
  }
  state.SetItemsProcessed(state.iterations());
}

// The rows that fill a database: customers 000002 … Guardados (Guardados > 0), or the letter codes
// A00001 … B99999 (Guardados < 0). Their CNPJs are none a saved customer takes.
std::string Guardados(std::int64_t guardados) {
  const std::string insere =
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR) values ('01', ";
  const std::string corpo =
      guardados > 0
          ? "while (i <= " + std::to_string(guardados) + ") do begin " + insere +
                "lpad(:i, 6, '0'), 'Guardado', lpad(:i, 14, '0'), 0); i = i + 1; end "
          : "while (i <= 99999) do begin " + insere + "'A' || lpad(:i, 5, '0'), 'Letras', 'A' || lpad(:i, 13, '0'), 0); " +
                insere + "'B' || lpad(:i, 5, '0'), 'Letras', 'B' || lpad(:i, 13, '0'), 0); i = i + 1; end ";
  return "set term ^ ;execute block as declare i integer = " + std::string(guardados > 0 ? "2" : "1") + "; begin " +
         corpo + "end^set term ; ^";
}

void SalvaClienteEntreOutros(benchmark::State& state) {
  // One database per number of customers stored, kept for the repetitions.
  static std::unique_ptr<FacadeOnDatabase> ambiente;
  static std::int64_t carregados = 0;
  if (!ambiente || carregados != state.range(0)) {
    ambiente.reset();
    RegisterReceivablesModules();
    ambiente = std::make_unique<FacadeOnDatabase>(std::string(kHostCompanyRows) + Guardados(state.range(0)), true);
    carregados = state.range(0);
  }
  SalvaNovos(*ambiente->Facade().GetCliente(), state);
}

}  // namespace

// Three times, so a load that comes and goes shows; the first run also warms the engine's cache.
BENCHMARK(ProcuraCliente)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();
BENCHMARK(SalvaClienteSemCodigo)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();
BENCHMARK(SalvaClienteComCodigos)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();
// -199998: the letter codes. Twenty saves each: a save that reads every stored code takes seconds.
BENCHMARK(SalvaClienteEntreOutros)
    ->ArgName("guardados")
    ->Arg(300)
    ->Arg(10000)
    ->Arg(200000)
    ->Arg(-199998)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

BENCHMARK_MAIN();
