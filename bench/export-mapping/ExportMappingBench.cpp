// Account lookups of the export against the single-row selects each one makes, on an embedded
// Firebird database through the framework's auto-queries:
//   hit       - the mapping table has the row: one select;
//   fallback  - no mapping row, the registry's column has the account: two selects;
//   miss      - neither: two selects, then the collector's line.
// Each "Selects" benchmark runs the same statements with the same values the lookup sends, so
// the ratio of the two rates is the lookup's own cost (the lookup caches nothing).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "EmbeddedDatabase.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "accounting_export/VtMapeamentoContabil.h"
#include "facade/VtFinanceiro.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqSystem.h"
#include "platform/FileUtils.h"

namespace {

// A database with company 01, establishment E1, customer K1 mapped, K2 only in its registry,
// and a facade on it with the company selected (the session the lookups read).
class Environment {
 public:
  Environment()
      : database_(SchemaScripts() +
                  "insert into EMP (CODIGO, NOME, BRUMEL) values ('01', 'Empresa', 0);"
                  "insert into MCCCLI (EMP_CODIGO, EST_CODIGO, CLI_CODIGO, CONTACONTABIL) "
                  "values ('01', 'E1', 'K1', '1.1.2.01');"
                  "insert into CLI (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'K2', 'Bia', '1.1.2.02');") {
    database_.Detach();
    facade_ = std::make_unique<TdmdVtFinanceiro>(nullptr);
    facade_->SetUsuarioBanco(u"SYSDBA");
    facade_->Open(Utf8ToString(database_.Path()));
    facade_->SetEmpresa(u"01");
  }
  ~Environment() {
    facade_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(SysPath(HostProgramFolder() + u"Usuarios"), ignored);
  }

 private:
  EmbeddedDatabase database_;
  std::unique_ptr<TdmdVtFinanceiro> facade_;
};

void Prepare() { static Environment environment; }

// The mapping table's select, as the first-value lookup writes it.
String MappingSelect(const String& customer) {
  return u"SELECT CONTACONTABIL\rFROM MCCCLI\rWHERE (EMP_CODIGO = '01') AND (CLI_CODIGO = '" + customer +
         u"') AND (EST_CODIGO = 'E1')";
}

const String kRegistrySelect =
    u"select CLI.CONTACONTABIL as ContaContabil \r\n  from CLI \r\n where CLI.EMP_Codigo = :EMP_Codigo \r\n"
    u"   and CLI.Codigo = :Codigo";

String RunMappingSelect(const String& customer) {
  IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(MappingSelect(customer));
  query->Open();
  return query->FieldByName(u"CONTACONTABIL")->AsString();
}

String RunRegistrySelect(const String& customer) {
  IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(kRegistrySelect);
  query->ParamByName(u"EMP_Codigo")->SetAsString(u"01");
  query->ParamByName(u"Codigo")->SetAsString(customer);
  query->Open();
  return query->FieldByName(u"CONTACONTABIL")->AsString();
}

void Lookup(benchmark::State& state, const String& customer) {
  Prepare();
  for (auto _ : state) {
    benchmark::DoNotOptimize(TMapeamentoContabil::GetMapeamentoContabil(customer, u"E1", tccCLI));
    ErrosIntegracaoXW().Limpar();
  }
  state.SetItemsProcessed(state.iterations());
}

void Selects(benchmark::State& state, const String& customer, bool registry) {
  Prepare();
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunMappingSelect(customer));
    if (registry) benchmark::DoNotOptimize(RunRegistrySelect(customer));
  }
  state.SetItemsProcessed(state.iterations());
}

void LookupHit(benchmark::State& state) { Lookup(state, u"K1"); }
void SelectsHit(benchmark::State& state) { Selects(state, u"K1", false); }
void LookupFallback(benchmark::State& state) { Lookup(state, u"K2"); }
void SelectsFallback(benchmark::State& state) { Selects(state, u"K2", true); }
void LookupMiss(benchmark::State& state) { Lookup(state, u"K9"); }
void SelectsMiss(benchmark::State& state) { Selects(state, u"K9", true); }

}  // namespace

BENCHMARK(LookupHit)->MinTime(2.0);
BENCHMARK(SelectsHit)->MinTime(2.0);
BENCHMARK(LookupFallback)->MinTime(2.0);
BENCHMARK(SelectsFallback)->MinTime(2.0);
BENCHMARK(LookupMiss)->MinTime(2.0);
BENCHMARK(SelectsMiss)->MinTime(2.0);

BENCHMARK_MAIN();
