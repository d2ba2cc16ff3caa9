// Saving sales orders through one IPedidoDeVenda that a host keeps, with its items and services
// modules got once, on an embedded Firebird database of a host's company (establishment,
// customer, product, service): each iteration appends an order, one item and one service, and
// posts it (the item's product, establishment and customer look-ups, the code drawn from its
// counter, the order and its rows saved, audit row). The children follow each new order, so the
// iteration includes opening them over it. Rates are of wall time: the embedded engine works on
// threads of its own. The database runs without forced writes, so the disk's flushes do not drown
// the save's own work.
// A second benchmark edits the header alone of one stored order of 300 items (each of its own
// product) and posts it: the save stores the header and checks its codes, not the stored items'.
//
// Instructions per save: the instructions that valgrind --tool=callgrind collects with
// --toggle-collect='*GravaUmPedido*' (Append to Post of one order) divided by the 300 saves run;
// for the header alone, --toggle-collect='*PostaCabecalho*' (the Post) divided by its saves.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FacadeOnDatabase.h"
#include "commercial/CommercialModules.h"
#include "facade/IntfFinanceiro.h"

namespace {

const char* const kEmpresa =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES, MUN_UFD_SIGLA) values ('01', '01', 'Matriz', 0, 'SP');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS, MUN_UFD_SIGLA) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', 0, 0, 0, 'SP');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME, PESO) values ('01', 'P1', 'Papel', 2);"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Impressao');"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');";

constexpr int kItensDoPedido = 300;

// The products of the order of 300 items: "Q001" to "Q300".
std::u16string ProdutoDoItem(int Numero) {
  char codigo[16];
  std::snprintf(codigo, sizeof codigo, "Q%03d", Numero);
  return std::u16string(codigo, codigo + 4);
}

std::string Produtos() {
  std::string linhas;
  for (int i = 1; i <= kItensDoPedido; ++i) {
    const std::u16string codigo = ProdutoDoItem(i);
    linhas += "insert into PRO (EMP_CODIGO, CODIGO, NOME, PESO) values ('01', '" +
              std::string(codigo.begin(), codigo.end()) + "', 'Item', 1);";
  }
  return linhas;
}

FacadeOnDatabase& Ambiente() {
  static FacadeOnDatabase* ambiente = [] {
    RegisterCommercialModules();
    return new FacadeOnDatabase(kEmpresa + Produtos(), true);
  }();
  return *ambiente;
}

// One order of one item and one service, from its Append to its Post.
[[gnu::noinline]] void GravaUmPedido(IPedidoDeVenda& Pedido, IItensPedidoDeVenda& Itens,
                                   IServicosPedidoDeVenda& Servicos) {
  Pedido.Append();
  Pedido.SetEST_Codigo(u"01");
  Pedido.SetCLI_Codigo(u"000001");
  Pedido.SetData(45352);  // 01/03/2024
  Itens.Append();
  Itens.SetPRO_Codigo(u"P1");
  Itens.SetQTDE(2);
  Itens.SetValor(10);
  Itens.Post();
  Servicos.Append();
  Servicos.SetSER_Codigo(u"0001");
  Servicos.SetMDS_Codigo(u"01");
  Servicos.SetQTDSERVICOS(1);
  Servicos.SetValor(100);
  Servicos.Post();
  Pedido.Post();
}

void SalvaPedidoDeVenda(benchmark::State& state) {
  FacadeOnDatabase& ambiente = Ambiente();
  const IPtr<IPedidoDeVenda> pedido = ambiente.Facade().GetPedidoDeVenda();
  const IPtr<IItensPedidoDeVenda> itens = pedido->GetItensPedidoDeVenda();
  const IPtr<IServicosPedidoDeVenda> servicos = pedido->GetServicosPedidoDeVenda();
  for (auto _ : state) GravaUmPedido(*pedido, *itens, *servicos);
  state.SetItemsProcessed(state.iterations());
}

// The Post of an order whose header alone changed.
[[gnu::noinline]] void PostaCabecalho(IPedidoDeVenda& Pedido) { Pedido.Post(); }

void SalvaCabecalhoDePedidoDe300Itens(benchmark::State& state) {
  FacadeOnDatabase& ambiente = Ambiente();
  const IPtr<IPedidoDeVenda> pedido = ambiente.Facade().GetPedidoDeVenda();
  const IPtr<IItensPedidoDeVenda> itens = pedido->GetItensPedidoDeVenda();
  pedido->Append();
  pedido->SetEST_Codigo(u"01");
  pedido->SetCLI_Codigo(u"000001");
  pedido->SetData(45352);  // 01/03/2024
  for (int i = 1; i <= kItensDoPedido; ++i) {
    itens->Append();
    itens->SetPRO_Codigo(ProdutoDoItem(i));
    itens->SetQTDE(1);
    itens->SetValor(10);
    itens->Post();
  }
  pedido->Post();
  int vez = 0;
  for (auto _ : state) {
    pedido->Edit();
    pedido->SetDocumento(++vez % 2 == 0 ? u"PED-A" : u"PED-B");
    PostaCabecalho(*pedido);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Three times, so a load that comes and goes shows; the first run also warms the engine's cache.
BENCHMARK(SalvaPedidoDeVenda)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->UseRealTime();
BENCHMARK(SalvaCabecalhoDePedidoDe300Itens)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3)
    ->UseRealTime();

BENCHMARK_MAIN();
