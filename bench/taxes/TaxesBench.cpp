// The ISS and IRRF (by instalment date) runs against the source query each reads, on an embedded
// Firebird database: 10,000 origin payables issued in March 2024 with one instalment each, ISS
// 10 and IRRF 15 withheld; the even ones classified directly, the odd ones apportioned over
// three lines in three establishments, so a run reads 20,000 source rows.
//   IssRun, IrrfRun     - one tax run of the month through RefazImpostos: sums the rows, replaces
//                         the tax payables of the month (three per tax: one per establishment)
//                         and writes their instalments, 10,000 links and the apportionment lines;
//   IssFetch, IrrfFetch - the same source query opened and read to its end, field by field.
// All count the 20,000 source rows as items; the aim is a run under twice its fetch. Rates are of
// wall time: the embedded engine works on threads of its own; forced writes are off, so the
// commit of a run does not wait for the disk.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "FacadeOnDatabase.h"
#include "facade/VtClasses.h"
#include "framework/data/NqField.h"
#include "framework/data/NqOneShotQueries.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "payables/VtTributosCPG.h"
#include "payables/VtTributosCPGComum.h"
#include "platform/DateTime.h"

namespace {

constexpr int kOrigens = 10000;
constexpr int kLinhas = 20000;

std::string Dados() {
  const std::string numeros =
      "(select a.D * 1000 + b.D * 100 + c.D * 10 + d.D as N from BENCH_DIGITOS a cross join BENCH_DIGITOS b"
      " cross join BENCH_DIGITOS c cross join BENCH_DIGITOS d) n";
  std::string script =
      "create table BENCH_DIGITOS (D integer);"
      "insert into EMP (CODIGO, NOME) values ('01', 'Empresa');"
      "insert into SLE (DATA, DIAVENCINSS, DIAPGTOISS) values ('2024-01-01', 20, 10);";
  for (const char* chave : {"RETEMIMPOSTOS=1", "FRN_ISS=000901", "TDC_ISS=GUI", "FRN_IRRF=000902", "TDC_IRRF=DRF"}) {
    const std::string texto(chave);
    const auto igual = texto.find('=');
    script += "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', '" + texto.substr(0, igual) + "', '" +
              texto.substr(igual + 1) + "');";
  }
  for (int d = 0; d < 10; ++d) script += "insert into BENCH_DIGITOS (D) values (" + std::to_string(d) + ");";
  script +=
      "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, DTEMISSAO, ORIGEMCPG, ISSVALOR,"
      " IRRFCPF) select '01', lpad(n.N, 11, '0'), '01', iif(mod(n.N, 2) = 0, '4.01', null),"
      " iif(mod(n.N, 2) = 0, '01', null), 1000, dateadd(day, mod(n.N, 28), timestamp '2024-03-01 00:00:00'), 'O',"
      " 10, 15 from " + numeros + ";"
      "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR) select '01', lpad(n.N, 11, '0'), 1,"
      " dateadd(day, mod(n.N, 28), timestamp '2024-03-02 00:00:00'), 1000 from " + numeros + ";";
  // EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR of the three lines of an apportioned payable.
  for (const char* linha : {"'01', '4.01', '01', 500", "'02', '4.02', '01', 300", "'03', '4.03', '01', 200"})
    script += "insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR) select '01',"
              " lpad(n.N, 11, '0'), " + std::string(linha) + " from " + numeros + " where mod(n.N, 2) = 1;";
  return script;
}

// Forced writes off: a commit's page flush measures the disk, not the run.
void Prepare() { static FacadeOnDatabase environment(Dados(), true); }

const TDateTime kMarco = EncodeDate(2024, 3, 15);

void IssRun(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(true, false, false, false, kMarco, {}, true);
  }
  state.SetItemsProcessed(state.iterations() * kLinhas);
  state.counters["tax_payables"] =
      std::stod(StringToUtf8(QueryValueAsString(u"select count(*) from CPG where OrigemCPG = 'S'")));
  state.counters["links"] = std::stod(StringToUtf8(QueryValueAsString(u"select count(*) from VIC")));
}

void IrrfRun(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    TDataModuleTributosCPG tributos(*DefaultServerConnection());
    tributos.RefazImpostos(false, false, true, false, kMarco, {kMarco}, true);
  }
  state.SetItemsProcessed(state.iterations() * kLinhas);
  state.counters["tax_payables"] =
      std::stod(StringToUtf8(QueryValueAsString(u"select count(*) from CPG where OrigemCPG = 'R'")));
}

void Fetch(benchmark::State& state, const String& sql) {
  Prepare();
  std::int64_t linhas = 0;
  for (auto _ : state) {
    TAutoQuery q(nullptr, sql, false);
    q.ParamByName(u"EMP_Codigo")->SetAsString(u"01");
    q.ParamByName(u"DtInicial")->SetAsDateTime(EncodeDate(2024, 3, 1));
    q.ParamByName(u"DtFinal")->SetAsDateTime(EncodeDate(2024, 3, 31));
    q.ParamByName(u"TipoNone")->SetAsString(u"O");
    q.ParamByName(u"TipoFrota")->SetAsString(u"F");
    if (sql.find(u":TipoComissao") != String::npos) q.ParamByName(u"TipoComissao")->SetAsString(u"M");
    q.Open();
    std::vector<TNqField*> campos;
    for (int i = 0; i < q.Fields()->Count(); ++i) campos.push_back(q.Fields()->GetField(i));
    for (; !q.Eof(); q.Next()) {
      for (TNqField* campo : campos) benchmark::DoNotOptimize(campo->Value());
      ++linhas;
    }
  }
  state.SetItemsProcessed(linhas);
}

void IssFetch(benchmark::State& state) { Fetch(state, tributos_cpg::SQLFonteISS(false)); }
void IrrfFetch(benchmark::State& state) { Fetch(state, tributos_cpg::SQLFonteIRRFPorVencimento(false)); }

}  // namespace

BENCHMARK(IssFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(IssRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(IrrfFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(IrrfRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
