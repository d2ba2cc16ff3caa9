// A getter of a kept entity module as a host calls it: what every call of the entity interface
// pays at its entry (the session check, the acting facade) beside the getter itself. The host
// loads libdaruz.so and sees only the public header; the customer is found once and each
// iteration reads its name. DARUZ_BENCH_LIBRARY names another build of the library to load (the
// same bench against an earlier commit's library).
//
// Instructions per call: the instructions that valgrind --tool=callgrind collects with
// --toggle-collect='*GetNome*' (the library's entry of the operation) divided by the calls run
// (300 per repetition, 3 repetitions), e.g.
//   valgrind --tool=callgrind '--toggle-collect=non-virtual thunk to *::GetNome*' build-bench/bench/entries_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "../support/BenchLibrary.h"
#include "EmbeddedDatabase.h"
#include "daruz/IntfFinanceiro.h"

namespace {

const char* const kCompany =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', 0, 0, 0);";

struct Host {
  Host() : database(SchemaScripts() + kCompany) {
    database.Detach();
    facade = daruz::IPtr<daruz::IFinanceiro>(LoadBenchLibrary()());
    facade->SetUsuarioBanco(u"SYSDBA");
    facade->Open(daruz::FromUtf8(database.Path()));
    facade->SetEmpresa(u"01");
    customer = facade->GetCliente();
    if (!customer->FindCodigo(u"000001")) throw std::runtime_error("the customer was not found");
  }
  EmbeddedDatabase database;
  daruz::IPtr<daruz::IFinanceiro> facade;
  daruz::IPtr<daruz::ICliente> customer;
};

void LeNomeDoCliente(benchmark::State& state) {
  // Kept until the process ends, as a host keeps its modules.
  static Host* host = new Host();
  for (auto _ : state) benchmark::DoNotOptimize(host->customer->GetNome());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(LeNomeDoCliente)->Iterations(300)->Repetitions(3);

BENCHMARK_MAIN();
