// The registry check of a sales order's save as a host meets it: an order of new items, each of
// a product of its own, saved through a kept IPedidoDeVenda on an embedded Firebird database whose
// company stores 300, 3,300 or 20,000 products (the registry the items' codes are looked up in).
// Each iteration saves one such order; before the first, one more saves the same number of items,
// so the statements the check keeps are prepared. The host loads libdaruz.so and sees only the
// public header; DARUZ_BENCH_LIBRARY names another build of the library to load (the same bench
// against an earlier commit's library).
//
// Instructions per check: the instructions that valgrind --tool=callgrind collects with
// --toggle-collect='TCodigosCadastrados::Verifica*' and --zero-before='*ComecaAMedir*' (costs from
// the timed iterations on) divided by the iterations, one case a run; measure.py does so for
// every case and each library given, e.g.
//   bench/code-check/measure.py build-bench/libdaruz.so ../base/build-bench/libdaruz.so
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "../support/BenchLibrary.h"
#include "EmbeddedDatabase.h"
#include "daruz/IntfFinanceiro.h"

namespace {

const char* const kEmpresa =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES, MUN_UFD_SIGLA) values ('01', '01', 'Matriz', 0, 'SP');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS, MUN_UFD_SIGLA) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', 0, 0, 0, 'SP');";

// Product Numero of the registry: "P000001" on.
std::u16string Produto(int Numero) {
  const std::string digitos = std::to_string(Numero);
  const std::string codigo = "P" + std::string(6 - digitos.size(), '0') + digitos;
  return std::u16string(codigo.begin(), codigo.end());
}

// A database whose company stores Produtos products, and a facade open on it.
struct Host {
  explicit Host(int Produtos) {
    // Made without waiting for the disk at each statement.
    database.DisableForcedWrites();
    database.ExecuteScript(SchemaScripts() + kEmpresa +
                           "set term ^ ;execute block as declare i integer = 1; begin while (i <= " +
                           std::to_string(Produtos) +
                           ") do begin insert into PRO (EMP_CODIGO, CODIGO, NOME, PESO) "
                           "values ('01', 'P' || lpad(:i, 6, '0'), 'Item', 1); i = i + 1; end end^set term ; ^");
    database.Detach();
    static const daruz::TGetFinanceiro getFinanceiro = LoadBenchLibrary();
    facade = daruz::IPtr<daruz::IFinanceiro>(getFinanceiro());
    facade->SetUsuarioBanco(u"SYSDBA");
    facade->Open(daruz::FromUtf8(database.Path()));
    facade->SetEmpresa(u"01");
    pedido = facade->GetPedidoDeVenda();
    itens = pedido->GetItensPedidoDeVenda();
  }
  EmbeddedDatabase database;
  daruz::IPtr<daruz::IFinanceiro> facade;
  daruz::IPtr<daruz::IPedidoDeVenda> pedido;
  daruz::IPtr<daruz::IItensPedidoDeVenda> itens;
};

// An order of Itens items, their products spread over the registry's Produtos, from its Append
// to its Post.
void GravaPedido(Host& host, int Itens, int Produtos) {
  host.pedido->Append();
  host.pedido->SetEST_Codigo(u"01");
  host.pedido->SetCLI_Codigo(u"000001");
  host.pedido->SetData(45352);  // 01/03/2024
  for (int i = 0; i < Itens; ++i) {
    host.itens->Append();
    host.itens->SetPRO_Codigo(Produto(1 + i * (Produtos / Itens)));
    host.itens->SetQTDE(1);
    host.itens->SetValor(10);
    host.itens->Post();
  }
  host.pedido->Post();
}

// Where the measured part begins (callgrind's --zero-before).
[[gnu::noinline]] void ComecaAMedir() { asm volatile(""); }

void ChecaPedidoDeItensNovos(benchmark::State& state) {
  const int itens = static_cast<int>(state.range(0));
  const int produtos = static_cast<int>(state.range(1));
  // One database per registry size, kept until the process ends, as a host keeps its facade.
  static std::map<int, Host*> hosts;
  Host*& host = hosts[produtos];
  if (host == nullptr) host = new Host(produtos);
  GravaPedido(*host, itens, produtos);
  ComecaAMedir();
  for (auto _ : state) GravaPedido(*host, itens, produtos);
  state.SetItemsProcessed(state.iterations() * itens);
}

}  // namespace

// Rates are of wall time: the embedded engine works on threads of its own.
BENCHMARK(ChecaPedidoDeItensNovos)
    ->ArgNames({"itens", "produtos"})
    ->ArgsProduct({{1, 12, 100, 300}, {300, 3300, 20000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK_MAIN();
