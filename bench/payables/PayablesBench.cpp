// Saving payables through IContasaPagar on an embedded Firebird database whose company already
// holds 100,000 payables (documents "NF-0" .. "NF-99999" of 100 suppliers). Each iteration
// appends a payable with a new document, one instalment and class 4.01, and posts it (code,
// checks, save of the record and its instalment, audit row).
//   DocumentoRepetidoOff - the company does not check repeated documents;
//   DocumentoRepetidoOn  - "CPGDOCUMENTOREPETIDO" on: every save first looks for the document
//                          among the supplier's payables (through the index on upper(DOCUMENTO)).
// Both run in one process on the same database; the aim: On at least 0.8 x Off in payables saved
// per second. Rates are of wall time: the embedded engine works on threads of its own. The
// database runs without forced writes, so the disk's flushes (of other work on the machine too)
// do not drown the cost of the check.
#include <benchmark/benchmark.h>

#include <string>

#include "FacadeOnDatabase.h"
#include "facade/IntfFinanceiro.h"
#include "framework/data/NqOneShotQueries.h"
#include "payables/PayablesModules.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

constexpr int kPagar = 100000;

std::string Dados() {
  const std::string numeros =
      "(select a.D * 10000 + b.D * 1000 + c.D * 100 + d.D * 10 + e.D as N from BENCH_DIGITOS a cross join "
      "BENCH_DIGITOS b cross join BENCH_DIGITOS c cross join BENCH_DIGITOS d cross join BENCH_DIGITOS e) n";
  std::string script =
      "create table BENCH_DIGITOS (D integer);"
      "insert into EMP (CODIGO, NOME) values ('01', 'Empresa');"
      "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Matriz');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Serviços', 'S');"
      "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'CPGDOCUMENTOREPETIDO', '0');";
  for (int d = 0; d < 10; ++d) script += "insert into BENCH_DIGITOS (D) values (" + std::to_string(d) + ");";
  script += "insert into FRN (EMP_CODIGO, CODIGO, NOME) select '01', lpad(n.N, 6, '0'), 'Fornecedor ' || n.N from " +
            numeros + " where n.N < 100;";
  script +=
      "insert into CPG (EMP_CODIGO, CODIGO, FRN_CODIGO, EST_CODIGO, CRD_CODIGO, DOCUMENTO, DTEMISSAO, VALOR, "
      "VALORBRUTO, ORIGEMCPG) select '01', lpad(n.N + 1, 11, '0'), lpad(mod(n.N, 100), 6, '0'), '01', '4.01', "
      "'NF-' || n.N, dateadd(day, mod(n.N, 365), date '2024-01-01'), 100, 100, 'O' from " +
      numeros + ";";
  return script;
}

FacadeOnDatabase& Ambiente() {
  static FacadeOnDatabase* ambiente = [] {
    RegisterPayablesModules();
    return new FacadeOnDatabase(Dados() + "insert into KCPG_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values ('01', '', " +
                                std::to_string(kPagar) + ");",
                                true);
  }();
  return *ambiente;
}

void Salva(benchmark::State& state, const char* repetido) {
  FacadeOnDatabase& ambiente = Ambiente();
  ExecSQLText(u"update CFE set VALOR = '" + Utf8ToString(repetido) + u"' where EMP_CODIGO = '01' and CODIGO = 'CPGDOCUMENTOREPETIDO'");
  ambiente.Facade().SetEmpresa(u"01");
  const IPtr<IContasaPagar> pagar = ambiente.Facade().GetContasaPagar();
  const IPtr<IVencimentosaPagar> vencimentos = pagar->GetVencimentosaPagar();
  static int documento = kPagar;
  for (auto _ : state) {
    pagar->Append();
    pagar->SetCodigoFornecedor(u"000007");
    pagar->SetEstabelecimento(u"01");
    pagar->SetDespesa(u"4.01");
    pagar->SetDocumento(u"NF-" + IntToStr(documento++));
    pagar->SetEmissao(EncodeDate(2024, 3, 5));
    pagar->SetOrigem(u"O");
    vencimentos->Append();
    vencimentos->SetVencimento(EncodeDate(2024, 4, 5));
    vencimentos->SetValor(100);
    vencimentos->Post();
    pagar->Post();
  }
  state.SetItemsProcessed(state.iterations());
}

void DocumentoRepetidoOff(benchmark::State& state) { Salva(state, "0"); }
void DocumentoRepetidoOn(benchmark::State& state) { Salva(state, "1"); }

}  // namespace

// In turn, three times each, so a load that comes and goes weighs on both alike; the first run
// also warms the engine's cache.
BENCHMARK(DocumentoRepetidoOff)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();
BENCHMARK(DocumentoRepetidoOn)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();
BENCHMARK(DocumentoRepetidoOff)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();
BENCHMARK(DocumentoRepetidoOn)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();
BENCHMARK(DocumentoRepetidoOff)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();
BENCHMARK(DocumentoRepetidoOn)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();

BENCHMARK_MAIN();
