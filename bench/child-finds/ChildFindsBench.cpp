// A handed-out child's whole-key Find, and a kept module's transaction taken back, as a host meets
// them: a sales order's items (IItensPedidoDeVenda), a receivable's instalments
// (IVencimentosaReceber) and the stock documents' items, on an embedded Firebird database whose
// company stores, for each, one record of 1 row and records of 10, 1,000 and 5,000 rows (inserted
// with SQL before the library opens the file). The host loads libdaruz.so and sees only the public header;
// DARUZ_BENCH_LIBRARY names another build of the library to load (the same bench against an
// earlier commit's library).
//
// Cases (kind 0: sales-order items, 1: receivable instalments; and the stock documents' items,
// whose key puts the product before the number, in AchaLinha, PrimeiroFind and LacoDeFind alone:
// 2 a stock issue's, 3 a stock entry's, 4 a stock transfer's, 5 a sales return's, 6 a purchase
// return's; every measured call runs inside Mede):
// - AchaLinha: the child's Find of row `linha` once every row of the record was read (and one
//   Find made among them), nothing pending: the Find reads that row from the database;
// - AchaLinhaPendente: the same while the host's changes are pending (the master's Edit and an
//   edit of the child's row 1 posted): the Find goes to the row among those held;
// - PrimeiroFind: the child's first Find, of row `linha`, right after the master's Find;
// - LacoDeFind: right after the master's Find, the child's Find of each row in turn;
//   LacoDeFindPendente: the same with the host's changes pending, as above;
// - FindDoMestre, AbreFilho, LacoDeNext: once the master found the record and the child one of its
//   rows, the master's Find of the record, the child's Open, and First and Next to its last row;
//   LacoDeNextAposFind: the same First and Next after the child's Open and a Find of its last row,
//   which it had not read;
// - CicloComRollback: StartTransaction, the master's Find of the 1-row record, Rollback;
//   SoRollback: the Rollback of that cycle alone; FindAposRollback: the Find after such a cycle.
//
// Instructions per call: valgrind --tool=callgrind --toggle-collect='*Mede*' collects what runs
// inside Mede; divided by the iterations run. measure.py does so for every case and each library
// given, e.g.
//   bench/child-finds/measure.py build-bench/libdaruz.so ../old/build-bench/libdaruz.so
//
// Plain loop: `child_finds_bench --ciclos=N [--tipo=K]` runs N cycles of CicloComRollback (kind 1
// unless given) once the facade is up, with no benchmark library around them, and prints the
// process's user and system CPU seconds and the wall seconds they took: what the system's memory
// calls cost, which instructions do not show, e.g.
//   strace -f -c -e trace=brk build-bench/bench/child_finds_bench --ciclos=2000
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "../support/BenchLibrary.h"
#include "EmbeddedDatabase.h"
#include "daruz/IntfFinanceiro.h"

namespace {

// The records' sizes: a record of R rows has the code "R" and its rows numbered 1 to R.
constexpr int kTamanhos[] = {1, 10, 1000, 5000};

const char* const kEmpresa =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', 0, 0, 0);";

std::string Pedidos() {
  std::string sql;
  for (const int linhas : kTamanhos) {
    const std::string codigo = std::to_string(linhas);
    sql += "insert into PEV (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DATA, DOCUMENTO) values ('01', '" + codigo +
           "', '01', '000001', '2024-03-01', 'Pedido');"
           "set term ^ ;execute block as declare i integer = 1; begin while (i <= " +
           codigo +
           ") do begin insert into IPV (EMP_CODIGO, PEV_CODIGO, SEQUENCIAL, PRO_CODIGO, QTDE, VALOR) "
           "values ('01', '" +
           codigo + "', :i, 'P1', 1, 10); i = i + 1; end end^set term ; ^";
  }
  return sql;
}

// A stock document's table, its items' table, and the items' columns of the document and of the
// quantity.
struct DocumentoEstoque {
  const char* tabela;
  const char* itens;
  const char* documento;
  const char* quantidade;
};

// In the order of the kinds from 2 on.
constexpr DocumentoEstoque kDocumentos[] = {{"SIT", "ISI", "SIT_CODIGO", "QTDE"},
                                            {"ENT", "IEN", "ENT_CODIGO", "QUANTIDADE"},
                                            {"TES", "ITE", "TES_CODIGO", "QUANTIDADE"},
                                            {"DIC", "IDI", "DIC_CODIGO", "QTDE"},
                                            {"DIF", "IDF", "DIF_CODIGO", "QTDE"}};

std::string DocumentosEstoque() {
  std::string sql;
  for (const DocumentoEstoque& d : kDocumentos) {
    for (const int linhas : kTamanhos) {
      const std::string codigo = std::to_string(linhas);
      sql += std::string("insert into ") + d.tabela + " (EMP_CODIGO, CODIGO, DATA) values ('01', '" + codigo +
             "', '2024-03-01');"
             "set term ^ ;execute block as declare i integer = 1; begin while (i <= " +
             codigo + ") do begin insert into " + d.itens + " (EMP_CODIGO, " + d.documento +
             ", PRO_CODIGO, SEQUENCIAL, " + d.quantidade + ") values ('01', '" + codigo +
             "', 'P1', :i, 1); i = i + 1; end end^set term ; ^";
    }
  }
  return sql;
}

std::string Receber() {
  std::string sql;
  for (const int linhas : kTamanhos) {
    const std::string codigo = std::to_string(linhas);
    sql += "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, VALOR, DTEMISSAO, RENEGOCIADO) values ('01', '" +
           codigo + "', '01', '000001', " + std::to_string(linhas * 10) +
           ", '2024-03-01', 0);"
           "set term ^ ;execute block as declare i integer = 1; begin while (i <= " +
           codigo +
           ") do begin insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) "
           "values ('01', '" +
           codigo + "', :i, dateadd(:i day to date '2024-03-01'), 10, 0); i = i + 1; end end^set term ; ^";
  }
  return sql;
}

// A kept master module and its handed-out child, as the calls measured reach them.
struct Modulos {
  std::function<bool(const std::u16string&)> acha;
  std::function<bool(const std::u16string&, int)> achaLinha;
  std::function<bool()> abreFilho;
  std::function<void()> primeira, proxima;
  std::function<bool()> fim;
  // The master's Edit and Cancel; the child's Edit of its current row to Valor, posted.
  std::function<void()> edita, cancela;
  std::function<void(double)> editaLinha;
};

// A stock document's module M and its handed-out items C: the Finds alone.
template <class M, class C>
Modulos Documento(daruz::IPtr<M> documento, daruz::IPtr<C> itens) {
  Modulos m;
  m.acha = [documento](const std::u16string& c) { return documento->Find(c); };
  m.achaLinha = [itens](const std::u16string& c, int s) { return itens->Find(c, s); };
  return m;
}

// An edit of a child M's current row to Valor, posted into its cache.
template <class M>
std::function<void(double)> EditaLinha(daruz::IPtr<M> m) {
  return [m](double valor) {
    m->Edit();
    m->SetValor(valor);
    m->Post();
  };
}

// A database with both kinds' records, and a facade open on it with each kind's modules.
struct Host {
  Host() {
    // Made without waiting for the disk at each statement.
    database.DisableForcedWrites();
    database.ExecuteScript(SchemaScripts() + kEmpresa + Pedidos() + Receber() + DocumentosEstoque());
    database.Detach();
    static const daruz::TGetFinanceiro getFinanceiro = LoadBenchLibrary();
    facade = daruz::IPtr<daruz::IFinanceiro>(getFinanceiro());
    facade->SetUsuarioBanco(u"SYSDBA");
    facade->Open(daruz::FromUtf8(database.Path()));
    facade->SetEmpresa(u"01");
    daruz::IPtr<daruz::IPedidoDeVenda> pedido = facade->GetPedidoDeVenda();
    daruz::IPtr<daruz::IItensPedidoDeVenda> itens = pedido->GetItensPedidoDeVenda();
    modulos[0] = {[pedido](const std::u16string& c) { return pedido->Find(c); },
                  [itens](const std::u16string& c, int s) { return itens->Find(c, s); },
                  [itens] { return itens->Open(); }, [itens] { itens->First(); }, [itens] { itens->Next(); },
                  [itens] { return itens->Eof(); }, [pedido] { pedido->Edit(); }, [pedido] { pedido->Cancel(); },
                  EditaLinha(itens)};
    daruz::IPtr<daruz::IContasaReceber> receber = facade->GetContasaReceber();
    daruz::IPtr<daruz::IVencimentosaReceber> vencimentos = receber->GetVencimentosaReceber();
    modulos[1] = {[receber](const std::u16string& c) { return receber->Find(c); },
                  [vencimentos](const std::u16string& c, int s) { return vencimentos->Find(c, s); },
                  [vencimentos] { return vencimentos->Open(); }, [vencimentos] { vencimentos->First(); },
                  [vencimentos] { vencimentos->Next(); }, [vencimentos] { return vencimentos->Eof(); },
                  [receber] { receber->Edit(); }, [receber] { receber->Cancel(); }, EditaLinha(vencimentos)};
    daruz::IPtr<daruz::ISaidas> saida = facade->GetSaidas();
    modulos[2] = Documento(saida, saida->GetItensSaida());
    daruz::IPtr<daruz::IEntradas> entrada = facade->GetEntradas();
    modulos[3] = Documento(entrada, entrada->GetItensEntrada());
    daruz::IPtr<daruz::ITransferenciaEstoque> transferencia = facade->GetTransferenciaEstoque();
    modulos[4] = Documento(transferencia, transferencia->GetItensTransferenciaEstoque());
    daruz::IPtr<daruz::IDevolucoesSaida> devolucaoSaida = facade->GetDevolucoesSaida();
    modulos[5] = Documento(devolucaoSaida, devolucaoSaida->GetItensDevolucoesSaida());
    daruz::IPtr<daruz::IDevolucoesEntrada> devolucaoEntrada = facade->GetDevolucoesEntrada();
    modulos[6] = Documento(devolucaoEntrada, devolucaoEntrada->GetItensDevolucao());
  }
  EmbeddedDatabase database;
  daruz::IPtr<daruz::IFinanceiro> facade;
  Modulos modulos[7];
};

// Kept until the process ends, as a host keeps its facade.
Host& TheHost() {
  static Host* host = new Host();
  return *host;
}

std::u16string Codigo(int Linhas) { return daruz::FromUtf8(std::to_string(Linhas)); }

void AchaLinha(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  const int linhas = static_cast<int>(state.range(1));
  const int linha = state.range(2) == 0 ? 1 : linhas;
  const std::u16string codigo = Codigo(linhas);
  Exige(m.acha(codigo), "the master's Find");
  // Every row read, and a Find among them all.
  Exige(m.achaLinha(codigo, linhas), "the child's Find");
  Exige(m.achaLinha(codigo, 1), "the child's Find");
  for (auto _ : state) Mede([&] { Exige(m.achaLinha(codigo, linha), "the child's Find"); });
}

// The host's changes pending for the master's Post on the record of `linhas` rows: the master's
// Edit and the child's row 1 edited and posted.
void Pendente(Modulos& m, int linhas) {
  m.edita();
  Exige(m.achaLinha(Codigo(linhas), 1), "the child's Find");
  m.editaLinha(11);
}

void AchaLinhaPendente(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  const int linhas = static_cast<int>(state.range(1));
  const int linha = state.range(2) == 0 ? 1 : linhas;
  const std::u16string codigo = Codigo(linhas);
  Exige(m.acha(codigo), "the master's Find");
  Exige(m.achaLinha(codigo, linhas), "the child's Find");
  Pendente(m, linhas);
  for (auto _ : state) Mede([&] { Exige(m.achaLinha(codigo, linha), "the child's Find"); });
  m.cancela();
}

void PrimeiroFind(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  const int linhas = static_cast<int>(state.range(1));
  const int linha = state.range(2) == 0 ? 1 : linhas;
  const std::u16string codigo = Codigo(linhas);
  for (auto _ : state) {
    Exige(m.acha(codigo), "the master's Find");
    Mede([&] { Exige(m.achaLinha(codigo, linha), "the child's Find"); });
  }
}

void LacoDeFind(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  const int linhas = static_cast<int>(state.range(1));
  const std::u16string codigo = Codigo(linhas);
  for (auto _ : state) {
    Exige(m.acha(codigo), "the master's Find");
    Mede([&] {
      for (int linha = 1; linha <= linhas; ++linha) Exige(m.achaLinha(codigo, linha), "the child's Find");
    });
  }
  state.SetItemsProcessed(state.iterations() * linhas);
}

void LacoDeFindPendente(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  const int linhas = static_cast<int>(state.range(1));
  const std::u16string codigo = Codigo(linhas);
  for (auto _ : state) {
    Exige(m.acha(codigo), "the master's Find");
    Pendente(m, linhas);
    Mede([&] {
      for (int linha = 1; linha <= linhas; ++linha) Exige(m.achaLinha(codigo, linha), "the child's Find");
    });
    m.cancela();
  }
  state.SetItemsProcessed(state.iterations() * linhas);
}

// The record of `linhas` rows found, and a Find of its child's row 1 (whatever the child keeps for
// its finds then follows its rows).
void AchaComFilho(Modulos& m, int linhas) {
  Exige(m.acha(Codigo(linhas)), "the master's Find");
  Exige(m.achaLinha(Codigo(linhas), 1), "the child's Find");
}

void FindDoMestre(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  const int linhas = static_cast<int>(state.range(1));
  AchaComFilho(m, linhas);
  for (auto _ : state) Mede([&] { Exige(m.acha(Codigo(linhas)), "the master's Find"); });
}

void AbreFilho(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  AchaComFilho(m, static_cast<int>(state.range(1)));
  for (auto _ : state) Mede([&] { Exige(m.abreFilho(), "the child's Open"); });
}

void LacoDeNext(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  const int linhas = static_cast<int>(state.range(1));
  AchaComFilho(m, linhas);
  for (auto _ : state) {
    Exige(m.abreFilho(), "the child's Open");
    Mede([&] {
      int lidas = 0;
      for (m.primeira(); !m.fim(); m.proxima()) ++lidas;
      Exige(lidas == linhas, "the count of rows");
    });
  }
  state.SetItemsProcessed(state.iterations() * linhas);
}

void LacoDeNextAposFind(benchmark::State& state) {
  Modulos& m = TheHost().modulos[state.range(0)];
  const int linhas = static_cast<int>(state.range(1));
  AchaComFilho(m, linhas);
  for (auto _ : state) {
    Exige(m.abreFilho(), "the child's Open");
    Exige(m.achaLinha(Codigo(linhas), linhas), "the child's Find");
    Mede([&] {
      int lidas = 0;
      for (m.primeira(); !m.fim(); m.proxima()) ++lidas;
      Exige(lidas == linhas, "the count of rows");
    });
  }
  state.SetItemsProcessed(state.iterations() * linhas);
}

void CicloComRollback(benchmark::State& state) {
  Host& host = TheHost();
  Modulos& m = host.modulos[state.range(0)];
  const std::u16string codigo = Codigo(1);
  // The statements a cycle runs are prepared once before.
  host.facade->StartTransaction();
  Exige(m.acha(codigo), "the master's Find");
  host.facade->Rollback();
  for (auto _ : state) {
    Mede([&] {
      host.facade->StartTransaction();
      Exige(m.acha(codigo), "the master's Find");
      host.facade->Rollback();
    });
  }
}

void SoRollback(benchmark::State& state) {
  Host& host = TheHost();
  Modulos& m = host.modulos[state.range(0)];
  const std::u16string codigo = Codigo(1);
  for (auto _ : state) {
    host.facade->StartTransaction();
    Exige(m.acha(codigo), "the master's Find");
    Mede([&] { host.facade->Rollback(); });
  }
}

void FindAposRollback(benchmark::State& state) {
  Host& host = TheHost();
  Modulos& m = host.modulos[state.range(0)];
  const std::u16string codigo = Codigo(1);
  for (auto _ : state) {
    host.facade->StartTransaction();
    Exige(m.acha(codigo), "the master's Find");
    host.facade->Rollback();
    Mede([&] { Exige(m.acha(codigo), "the master's Find"); });
  }
}

}  // namespace

// Rates are of wall time: the embedded engine works on threads of its own.
BENCHMARK(AchaLinha)
    ->ArgNames({"tipo", "linhas", "ultima"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {10, 1000, 5000}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(AchaLinhaPendente)
    ->ArgNames({"tipo", "linhas", "ultima"})
    ->ArgsProduct({{0, 1}, {10, 1000, 5000}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(PrimeiroFind)
    ->ArgNames({"tipo", "linhas", "ultima"})
    ->ArgsProduct({{0, 1}, {1000, 5000}, {0, 1}})
    ->ArgsProduct({{2, 3, 4, 5, 6}, {10, 1000, 5000}, {1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LacoDeFind)
    ->ArgNames({"tipo", "linhas"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1000, 5000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LacoDeFindPendente)
    ->ArgNames({"tipo", "linhas"})
    ->ArgsProduct({{0, 1}, {1000, 5000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FindDoMestre)
    ->ArgNames({"tipo", "linhas"})
    ->ArgsProduct({{0, 1}, {5000}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(AbreFilho)
    ->ArgNames({"tipo", "linhas"})
    ->ArgsProduct({{0, 1}, {5000}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LacoDeNext)
    ->ArgNames({"tipo", "linhas"})
    ->ArgsProduct({{0, 1}, {5000}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LacoDeNextAposFind)
    ->ArgNames({"tipo", "linhas"})
    ->ArgsProduct({{0, 1}, {5000}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CicloComRollback)->ArgNames({"tipo"})->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SoRollback)->ArgNames({"tipo"})->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindAposRollback)->ArgNames({"tipo"})->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

double Segundos(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The plain loop; returns the process's exit code.
int Ciclos(long ciclos, int tipo) {
  Host& host = TheHost();
  const std::u16string codigo = Codigo(1);
  // One cycle of each kind first, the other kind's before, as the benchmark's cases run them.
  for (const int k : {1 - tipo, tipo}) {
    host.facade->StartTransaction();
    Exige(host.modulos[k].acha(codigo), "the master's Find");
    host.facade->Rollback();
  }
  Modulos& m = host.modulos[tipo];
  rusage antes{}, depois{};
  getrusage(RUSAGE_SELF, &antes);
  const auto inicio = std::chrono::steady_clock::now();
  for (long i = 0; i < ciclos; ++i) {
    host.facade->StartTransaction();
    Exige(m.acha(codigo), "the master's Find");
    host.facade->Rollback();
  }
  const std::chrono::duration<double> parede = std::chrono::steady_clock::now() - inicio;
  getrusage(RUSAGE_SELF, &depois);
  std::printf("ciclos %ld tipo %d usuario %.3f sistema %.3f parede %.3f\n", ciclos, tipo,
              Segundos(depois.ru_utime) - Segundos(antes.ru_utime), Segundos(depois.ru_stime) - Segundos(antes.ru_stime),
              parede.count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  long ciclos = 0;
  int tipo = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--ciclos=", 9) == 0) ciclos = std::strtol(argv[i] + 9, nullptr, 10);
    if (std::strncmp(argv[i], "--tipo=", 7) == 0) tipo = std::strtol(argv[i] + 7, nullptr, 10) == 0 ? 0 : 1;
  }
  if (ciclos > 0) return Ciclos(ciclos, tipo);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
