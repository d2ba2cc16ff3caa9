// A kept child's whole-key Find with nothing pending, as a host meets it, for the children the
// child-finds bench leaves out: a payable's instalments (IVencimentosaPagar) and expense lines
// (IDespesasaPagar), a receivable's apportionments (IRateiosaReceber), a sales order's services
// (IServicosPedidoDeVenda), a stock entry's items (IItensEntrada, whose key puts the product before
// the number) and a payment term's instalments (IParcelasDoPrazoDePagamento), each handed out by
// its master, on an embedded Firebird database whose company stores, for each, records of 10 and
// 1,000 rows (inserted with SQL before the library opens the file). The host loads libdaruz.so and
// sees only the public header; DARUZ_BENCH_LIBRARY names another build of the library to load.
//
// Case AchaLinha/tipo:K/linhas:R/ultima:U (kinds in the order above, 0 to 5): once the master found
// the record of R rows and the child read them all (a Find of its last row, then of its first),
// the child's Find of its first row (U 0) or its last (U 1), nothing pending; only that Find runs
// inside Mede.
//
// Instructions per call: valgrind --tool=callgrind --toggle-collect='*Mede*' collects what runs
// inside Mede; divided by the iterations run. measure.py does so for every case and each library
// given, e.g.
//   bench/child-lookups/measure.py build-bench/libdaruz.so ../old/build-bench/libdaruz.so
#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "../support/BenchLibrary.h"
#include "EmbeddedDatabase.h"
#include "daruz/IntfFinanceiro.h"

namespace {

// The records' sizes: a record of R rows has the code "R" and its rows numbered 1 to R.
constexpr int kTamanhos[] = {10, 1000};

const char* const kEmpresa =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', 0, 0, 0);";

// The statements that insert a record's head (Cabeca), then its rows 1 to Linhas, each by Linha,
// the row's number in :i.
std::string Registro(const std::string& Cabeca, int Linhas, const std::string& Linha) {
  return Cabeca + "set term ^ ;execute block as declare i integer = 1; begin while (i <= " + std::to_string(Linhas) +
         ") do begin " + Linha + "; i = i + 1; end end^set term ; ^";
}

std::string Registros() {
  std::string sql;
  for (const int linhas : kTamanhos) {
    const std::string c = std::to_string(linhas);
    const std::string valor = std::to_string(linhas * 10);
    // A payable's instalments, due a day apart, and its expense lines, one class a row.
    sql += Registro("insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, VALOR, VALORBRUTO, DTEMISSAO) values ('01', '" + c +
                        "', '01', " + valor + ", " + valor + ", '2024-03-01');",
                    linhas,
                    "insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR, QUITADO) values ('01', '" + c +
                        "', :i, dateadd(:i day to date '2024-03-01'), 10, 0);"
                        "insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) "
                        "values ('01', '" +
                        c + "', '01', '01', 'D' || :i, 10)");
    // A receivable's apportionments, one class a row.
    sql += Registro("insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, VALOR, DTEMISSAO, RENEGOCIADO) "
                    "values ('01', '" +
                        c + "', '01', '000001', " + valor + ", '2024-03-01', 0);",
                    linhas,
                    "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values ('01', '" +
                        c + "', '01', '01', 'D' || :i, 10)");
    // A sales order's services.
    sql += Registro("insert into PEV (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DATA, DOCUMENTO) values ('01', '" +
                        c + "', '01', '000001', '2024-03-01', 'Pedido');",
                    linhas,
                    "insert into SPV (EMP_CODIGO, PEV_CODIGO, SEQUENCIAL, SER_CODIGO, VALOR, QTDSERVICOS) values ('01', '" +
                        c + "', :i, 'S1', 10, 1)");
    // A stock entry's items, all of one product.
    sql += Registro("insert into ENT (EMP_CODIGO, CODIGO, DATA) values ('01', '" + c + "', '2024-03-01');", linhas,
                    "insert into IEN (EMP_CODIGO, ENT_CODIGO, PRO_CODIGO, SEQUENCIAL, QUANTIDADE) values ('01', '" + c +
                        "', 'P1', :i, 1)");
    // A payment term's instalments, a day apart.
    sql += Registro("insert into TPP (EMP_CODIGO, CODIGO, NOME, TIPODATA) values ('01', '" + c + "', 'Prazo', 0);",
                    linhas, "insert into PPP (EMP_CODIGO, TPP_CODIGO, PRAZO) values ('01', '" + c + "', :i)");
  }
  return sql;
}

// The day row I of a payable's instalments is due (2024-03-01 plus I days; 45352 is 2024-03-01).
daruz::TDateTime Vencimento(int I) { return 45352.0 + I; }

std::u16string Classe(int I) { return daruz::FromUtf8("D" + std::to_string(I)); }

// A kept master module and its handed-out child, as the calls measured reach them: the master's
// Find of a record, and the child's whole-key Find of that record's row I.
struct Modulos {
  std::function<bool(const std::u16string&)> acha;
  std::function<bool(const std::u16string&, int)> achaLinha;
};

struct Host {
  Host() {
    // Made without waiting for the disk at each statement.
    database.DisableForcedWrites();
    database.ExecuteScript(SchemaScripts() + kEmpresa + Registros());
    database.Detach();
    static const daruz::TGetFinanceiro getFinanceiro = LoadBenchLibrary();
    facade = daruz::IPtr<daruz::IFinanceiro>(getFinanceiro());
    facade->SetUsuarioBanco(u"SYSDBA");
    facade->Open(daruz::FromUtf8(database.Path()));
    facade->SetEmpresa(u"01");
    daruz::IPtr<daruz::IContasaPagar> pagar = facade->GetContasaPagar();
    const auto achaPagar = [pagar](const std::u16string& c) { return pagar->Find(c); };
    daruz::IPtr<daruz::IVencimentosaPagar> vencimentos = pagar->GetVencimentosaPagar();
    modulos[0] = {achaPagar, [vencimentos](const std::u16string& c, int i) { return vencimentos->Find(c, Vencimento(i), i); }};
    daruz::IPtr<daruz::IDespesasaPagar> despesas = pagar->GetDespesasaPagar();
    modulos[1] = {achaPagar,
                  [despesas](const std::u16string& c, int i) { return despesas->Find(c, Classe(i), u"01", u"01"); }};
    daruz::IPtr<daruz::IContasaReceber> receber = facade->GetContasaReceber();
    daruz::IPtr<daruz::IRateiosaReceber> rateios = receber->GetRateiosaReceber();
    modulos[2] = {[receber](const std::u16string& c) { return receber->Find(c); },
                  [rateios](const std::u16string&, int i) { return rateios->Find(u"01", Classe(i), u"01"); }};
    daruz::IPtr<daruz::IPedidoDeVenda> pedido = facade->GetPedidoDeVenda();
    daruz::IPtr<daruz::IServicosPedidoDeVenda> servicos = pedido->GetServicosPedidoDeVenda();
    modulos[3] = {[pedido](const std::u16string& c) { return pedido->Find(c); },
                  [servicos](const std::u16string& c, int i) { return servicos->Find(c, i); }};
    daruz::IPtr<daruz::IEntradas> entrada = facade->GetEntradas();
    daruz::IPtr<daruz::IItensEntrada> itens = entrada->GetItensEntrada();
    modulos[4] = {[entrada](const std::u16string& c) { return entrada->Find(c); },
                  [itens](const std::u16string& c, int i) { return itens->Find(c, i); }};
    daruz::IPtr<daruz::IPrazoDePagamento> prazo = facade->GetPrazoDepagamento();
    daruz::IPtr<daruz::IParcelasDoPrazoDePagamento> parcelas = prazo->GetParcelas();
    modulos[5] = {[prazo](const std::u16string& c) { return prazo->Find(c); },
                  [parcelas](const std::u16string& c, int i) { return parcelas->Find(c, i); }};
  }
  EmbeddedDatabase database;
  daruz::IPtr<daruz::IFinanceiro> facade;
  Modulos modulos[6];
};

// Kept until the process ends, as a host keeps its facade.
Host& TheHost() {
  static Host* host = new Host();
  return *host;
}

void AchaLinha(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  const int linhas = static_cast<int>(state.range(1));
  const int linha = state.range(2) == 0 ? 1 : linhas;
  const std::u16string codigo = daruz::FromUtf8(std::to_string(linhas));
  Exige(m.acha(codigo), "the master's Find");
  // Every row read, and a Find among them all.
  Exige(m.achaLinha(codigo, linhas), "the child's Find");
  Exige(m.achaLinha(codigo, 1), "the child's Find");
  for (auto _ : state) Mede([&] { Exige(m.achaLinha(codigo, linha), "the child's Find"); });
}

}  // namespace

// Rates are of wall time: the embedded engine works on threads of its own.
BENCHMARK(AchaLinha)
    ->ArgNames({"tipo", "linhas", "ultima"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {10, 1000}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
