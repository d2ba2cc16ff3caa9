// Settling payable instalments through IBaixaVencimentoaPagar on an embedded Firebird database
// with 1,000 payables apportioned over ten expense lines and 1,000 without apportionment (class
// and result centre of their own), each with one open instalment of 100,00. Each iteration
// settles one instalment in full with a discount of 1,00 and interest of 2,00: the settlement
// row, its audit rows, three postings with their links and audit rows (and ten RDL rows each
// for an apportioned payable), the paid mark, in one transaction.
//   Rateado    - the apportioned payables;
//   SemRateio  - the unapportioned ones.
// Both run in one process on the same database; the aim: Rateado at least 0.5 x SemRateio in
// settlements per second. Rates are of wall time; the database runs without forced writes.
#include <benchmark/benchmark.h>

#include <string>

#include "FacadeOnDatabase.h"
#include "facade/IntfFinanceiro.h"
#include "payables/PayablesModules.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

constexpr int kPorTipo = 1000;

std::string Dados() {
  const std::string numeros =
      "(select a.D * 100 + b.D * 10 + c.D as N from BENCH_DIGITOS a cross join BENCH_DIGITOS b cross join "
      "BENCH_DIGITOS c) n";
  std::string script =
      "create table BENCH_DIGITOS (D integer);"
      "insert into EMP (CODIGO, NOME) values ('01', 'Empresa');"
      "insert into EST (EMP_CODIGO, CODIGO) values ('01', '01');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.11', 'Juros pagos', 'S');"
      // The account the settlements are paid from.
      "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');";
  for (int d = 0; d < 10; ++d) {
    const std::string digito = std::to_string(d);
    script += "insert into BENCH_DIGITOS (D) values (" + digito + ");";
    script += "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.0" + digito + "', 'Despesa " +
              digito + "', 'S');";
  }
  // Payables 1..1000 apportioned, 1001..2000 not.
  script +=
      "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, VALORBRUTO, EXPORTAXW, "
      "ORIGEMCPG) select '01', lpad(n.N + 1, 11, '0'), '01', '4.01', '01', 100, 100, 0, 'O' from " +
      numeros + ";";
  script +=
      "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, VALORBRUTO, EXPORTAXW, "
      "ORIGEMCPG) select '01', lpad(n.N + 1001, 11, '0'), '01', '4.01', '01', 100, 100, 0, 'O' from " +
      numeros + ";";
  script +=
      "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR, QUITADO) select EMP_CODIGO, CODIGO, "
      "'2024-04-05', 1, 100, 0 from CPG;";
  script +=
      "insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) select '01', "
      "lpad(n.N + 1, 11, '0'), '01', '01', '4.0' || l.D, 10 from " +
      numeros + " cross join BENCH_DIGITOS l;";
  return script;
}

FacadeOnDatabase& Ambiente() {
  static FacadeOnDatabase* ambiente = [] {
    RegisterPayablesModules();
    return new FacadeOnDatabase(Dados(), true);
  }();
  return *ambiente;
}

void Baixa(benchmark::State& state, int Primeiro) {
  const IPtr<IBaixaVencimentoaPagar> baixa = Ambiente().Facade().GetBaixaVencimentoaPagar();
  baixa->SetLAN_ContaFinanceira(u"CX");
  baixa->SetLAN_CRD_Juros(u"4.11");
  baixa->SetHistorico(u"Pagamento");
  int pagar = Primeiro;
  for (auto _ : state) {
    const std::string numero = std::to_string(pagar++);
    baixa->Append();
    baixa->SetCPG_Codigo(Utf8ToString(std::string(11 - numero.size(), '0') + numero));
    baixa->SetDataVencimento(EncodeDate(2024, 4, 5));
    baixa->SetSequencialVencimento(1);
    baixa->SetData(EncodeDate(2024, 4, 8));
    baixa->SetValor(100);
    baixa->SetDesconto(1);
    baixa->SetJuros(2);
    baixa->Post();
  }
  state.SetItemsProcessed(state.iterations());
}

void Rateado(benchmark::State& state) { Baixa(state, 1); }
void SemRateio(benchmark::State& state) { Baixa(state, kPorTipo + 1); }

}  // namespace

// Each payable is settled once: one run of 1,000 settlements per kind.
BENCHMARK(SemRateio)->Unit(benchmark::kMillisecond)->Iterations(kPorTipo)->UseRealTime();
BENCHMARK(Rateado)->Unit(benchmark::kMillisecond)->Iterations(kPorTipo)->UseRealTime();

BENCHMARK_MAIN();
