// The stock-balance engine against the movement query it reads, on an embedded Firebird
// database: 100,000 stored movements of one product, batch and centre over five years (entries
// of 2 and issues of 1 in turn, about 55 a day), and an issue posted on the day before them.
//   Rebuild - ReprocessaSaldosLote for the posted issue: reads every movement, walks them into
//             1,827 daily balances, deletes and writes those balances;
//   Fetch   - the same movement query opened and read to its end, field by field.
// Both count the 100,000 movements as items, so the ratio of their rates is the engine's own
// cost per movement (the aim: the rebuild within three times the fetch). Rates are of wall time:
// the embedded engine works on threads of its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "FacadeOnDatabase.h"
#include "commercial/VtReprocessaEstoque.h"
#include "facade/VtFinanceiro.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqQueryUtils.h"
#include "framework/system/NqSystem.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"

namespace {

constexpr int kMovimentos = 100000;
constexpr int kDias = 1826;

// n = 0 .. 99,999 from five copies of the digits; day n * 1826 / 100000 after 1 January 2020,
// every 20 minutes of the day in turn.
std::string Movimentos(const std::string& cabecalho, const std::string& itens, const std::string& colunaItem,
                       const std::string& quantidade, const std::string& letra, int resto, int qtde) {
  const std::string numeros =
      "(select a.D * 10000 + b.D * 1000 + c.D * 100 + d.D * 10 + e.D as N from BENCH_DIGITOS a cross join "
      "BENCH_DIGITOS b cross join BENCH_DIGITOS c cross join BENCH_DIGITOS d cross join BENCH_DIGITOS e) n "
      "where mod(n.N, 2) = " +
      std::to_string(resto);
  return "insert into " + cabecalho + " (EMP_CODIGO, CODIGO, CES_CODIGO, DATA, HORA) select '01', '" + letra +
         "' || n.N, 'C1', dateadd(day, n.N * " + std::to_string(kDias) + " / " + std::to_string(kMovimentos) +
         ", timestamp '2020-01-01 00:00:00'), dateadd(minute, mod(n.N, 55) * 20, timestamp '1899-12-30 00:00:00') "
         "from " +
         numeros + ";" + "insert into " + itens + " (EMP_CODIGO, " + colunaItem +
         ", PRO_CODIGO, SEQUENCIAL, LOT_SEQUENCIAL, " + quantidade + ") select '01', '" + letra +
         "' || n.N, 'P1', 1, 1, " + std::to_string(qtde) + " from " + numeros + ";";
}

std::string Dados() {
  std::string script =
      "create table BENCH_DIGITOS (D integer);"
      "insert into EMP (CODIGO, NOME, BRUMEL) values ('01', 'Empresa', 0);"
      "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 0);"
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'C1', 'Central');"
      "insert into LOT (EMP_CODIGO, SEQUENCIAL, PRO_CODIGO, LOTE) values ('01', 1, 'P1', 'L1');"
      "insert into SDP (EMP_CODIGO, CES_CODIGO, LOT_SEQUENCIAL, PRO_CODIGO, DATA, QUANTIDADE) "
      "values ('01', 'C1', 1, 'P1', '2019-12-30', 100);"
      "insert into SIT (EMP_CODIGO, CODIGO, CES_CODIGO, DATA, HORA) "
      "values ('01', 'X1', 'C1', '2019-12-31', '1899-12-30 12:00:00');"
      "insert into ISI (EMP_CODIGO, SIT_CODIGO, PRO_CODIGO, SEQUENCIAL, LOT_SEQUENCIAL, QTDE) "
      "values ('01', 'X1', 'P1', 1, 1, 1);";
  for (int d = 0; d < 10; ++d) script += "insert into BENCH_DIGITOS (D) values (" + std::to_string(d) + ");";
  script += Movimentos("ENT", "IEN", "ENT_CODIGO", "QUANTIDADE", "E", 0, 2);
  script += Movimentos("SIT", "ISI", "SIT_CODIGO", "QTDE", "S", 1, 1);
  return script;
}


void Prepare() { static FacadeOnDatabase environment(Dados()); }

void Rebuild(benchmark::State& state) {
  Prepare();
  const std::unique_ptr<TNqQuery> cabecalho = OpenSQL(u"select * from SIT where EMP_CODIGO = '01' and CODIGO = 'X1'");
  const std::unique_ptr<TNqQuery> itens =
      OpenSQL(u"select * from ISI where EMP_CODIGO = '01' and SIT_CODIGO = 'X1' order by SEQUENCIAL");
  TNqField* data = cabecalho->FieldByName(u"DATA");
  for (auto _ : state) {
    ReprocessaSaldosLote(u"01", true, false, itens.get(), data, cabecalho->FieldByName(u"HORA"),
                         cabecalho->FieldByName(u"CES_CODIGO"), itens->FieldByName(u"PRO_CODIGO"),
                         itens->FieldByName(u"LOT_SEQUENCIAL"), itens->FieldByName(u"QTDE"), data->AsDateTime(), u"S",
                         false, 0);
  }
  state.SetItemsProcessed(state.iterations() * kMovimentos);
  state.counters["daily_rows"] = std::stod(StringToUtf8(QueryValueAsString(u"select count(*) from SDP")));
}

void Fetch(benchmark::State& state) {
  Prepare();
  TFiltroMovimentos filtro;
  filtro.Produto = u"P1";
  filtro.Lote = 1;
  filtro.Centro = u"C1";
  filtro.DataInicial = EncodeDate(2019, 12, 31);
  filtro.Documento = u"X1";
  const String consulta = MontaConsultaMovimentos(u"01", u"S", &filtro);
  std::int64_t linhas = 0;
  for (auto _ : state) {
    const std::unique_ptr<TNqQuery> q = OpenSQL(consulta);
    TNqField* campos[] = {q->FieldByName(u"Tipo"),           q->FieldByName(u"CES_Codigo"),
                          q->FieldByName(u"PRO_Codigo"),     q->FieldByName(u"Data"),
                          q->FieldByName(u"Hora"),           q->FieldByName(u"Quantidade"),
                          q->FieldByName(u"FATORCONVERSAO"), q->FieldByName(u"LOT_SEQUENCIAL")};
    for (; !q->Eof(); q->Next()) {
      for (TNqField* campo : campos) benchmark::DoNotOptimize(campo->Value());
      ++linhas;
    }
  }
  state.SetItemsProcessed(linhas);
}

}  // namespace

BENCHMARK(Fetch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Rebuild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
