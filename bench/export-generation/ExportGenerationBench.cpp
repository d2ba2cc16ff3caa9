// Posting generation for a month of records, one record at a time as the dispatch does (a new
// generator per record, only its key in the master filter, nothing held around the loop, so
// what carries over from one record to the next is what the connection keeps), against what its
// queries cost:
//   Generate        - 2,000 receivables and 1,000 payables of two allocation lines each, one
//                     record per iteration; counters: postings per second and queries per posting;
//   BareFetch       - one select of the month's origin rows, all fetched (rows per second);
//   SingleRowSelects - per iteration as many single-row selects on fresh auto-queries (each one
//                     prepared) as one record's generation opened.
// The aim: Generate's time per record within 1.5 times SingleRowSelects'.
#include <benchmark/benchmark.h>

#include <string>

#include "FacadeOnDatabase.h"
#include "GenerationBench.h"
#include "accounting_export/VtCargaContabilExpXW.h"

namespace {

constexpr int kReceivables = 2000;
constexpr int kPayables = 1000;

const std::string kRegistries =
    "insert into EMP (CODIGO, NOME, BRUMEL) values ('01', 'Empresa', 0);"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, ESTCONTABIL) values ('01', 'E1', 'Matriz', '0001');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', 'K1', 'Papelaria');"
    "insert into MCCCLI (EMP_CODIGO, EST_CODIGO, CLI_CODIGO, CONTACONTABIL) values ('01', 'E1', 'K1', '1.1.2.01');"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'F1', 'Tintas', '2.1.1.01');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'R1', 'Vendas', '3.1.1');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'R2', 'Compras', '4.1.1');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CONTABIL) values ('01', 'S1', 'Loja', 'CR01');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CONTABIL) values ('01', 'S2', 'Eventos', 'CR02');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'CRS_PADRAO', 'S1');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'ISSEXPORTACONT', '2.1.5.05');";

// The month: receivable i is "CR" + i and payable i "CP" + i, issued in March 2024, each with a
// live instalment and two allocation lines; i from 1 to 2,000.
const char16_t* const kMonth[] = {
    u"insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, DTEMISSAO, VALOR, ISS, EXPORTAXW,\n"
    u"  RENEGOCIADO, DOCUMENTO)\n"
    u"select '01', 'CR' || lpad(i, 9, '0'), 'E1', 'K1', 'R1', dateadd(mod(i, 28) day to date '2024-03-01'),\n"
    u"  100 + mod(i, 50), 2, 1, 0, 'CR' || lpad(i, 9, '0') from n",
    u"insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) select '01', 'CR' || lpad(i, 9, '0'), 1, 100 from n",
    u"insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR)\n"
    u"select '01', 'CR' || lpad(i, 9, '0'), 'E1', 'S1', 'R1', 60 + mod(i, 50) from n",
    u"insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR)\n"
    u"select '01', 'CR' || lpad(i, 9, '0'), 'E1', 'S2', 'R1', 40 from n",
    u"insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, DTEMISSAO, VALOR, EXPORTAXW, DOCUMENTO)\n"
    u"select '01', 'CP' || lpad(i, 9, '0'), 'E1', 'F1', dateadd(mod(i, 28) day to date '2024-03-01'), 500, 1,\n"
    u"  'CP' || lpad(i, 9, '0') from n where i <= 1000",
    u"insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR, QUITADO)\n"
    u"select '01', 'CP' || lpad(i, 9, '0'), 1, '2024-04-10', 500, 0 from n where i <= 1000",
    u"insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR)\n"
    u"select '01', 'CP' || lpad(i, 9, '0'), 'E1', 'S1', 'R2', 300 from n where i <= 1000",
    u"insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR)\n"
    u"select '01', 'CP' || lpad(i, 9, '0'), 'E1', 'S2', 'R2', 200 from n where i <= 1000",
};

void Prepare() {
  static FacadeOnDatabase* const environment = [] {
    auto* facade = new FacadeOnDatabase(kRegistries);
    generation_bench::SeedMonth(kMonth, generation_bench::Numbers(50, 40));
    return facade;
  }();
  benchmark::DoNotOptimize(environment);
}

using generation_bench::Code;

// Queries one record's generation opened, on average, in the last Generate run.
double gQueriesPerRecord = 0;

void Generate(benchmark::State& state) {
  Prepare();
  int record = 0;
  long postings = 0;
  generation_bench::QueryCounter counter;
  for (auto _ : state) {
    const bool receivable = record % 3 != 2;  // two receivables for each payable, as in the month
    const int n = receivable ? record / 3 * 2 + record % 3 + 1 : record / 3 + 1;
    TGeradorDeLancamentos generator(tpEnvioWebService);
    generator.Filtro().EMP_Codigo = u"01";
    generator.Filtro().Codigo = Code(receivable ? u"CR" : u"CP", (n - 1) % (receivable ? kReceivables : kPayables) + 1);
    (receivable ? generator.LancamentosAGerar().GeraCRE : generator.LancamentosAGerar().GeraCPG) = true;
    generator.GeraLancamentos();
    postings += generator.Lancamentos().Count();
    record = (record + 1) % (kReceivables + kPayables);
  }
  gQueriesPerRecord = static_cast<double>(counter.Opened()) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(postings);
  state.counters["postings_per_s"] = benchmark::Counter(static_cast<double>(postings), benchmark::Counter::kIsRate);
  state.counters["queries_per_posting"] = static_cast<double>(counter.Opened()) / static_cast<double>(postings);
}

void BareFetch(benchmark::State& state) {
  Prepare();
  long rows = 0;
  for (auto _ : state) {
    IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* query = holder->NewQuery(
        u"select CODIGO, DTEMISSAO, VALOR, EST_CODIGO, CRS_CODIGO from CRE where EMP_CODIGO = :E\n"
        u"union all select CODIGO, DTEMISSAO, VALOR, EST_CODIGO, CRS_CODIGO from CPG where EMP_CODIGO = :E");
    query->ParamByName(u"E")->SetAsString(u"01");
    query->Open();
    for (query->First(); !query->Eof(); query->Next()) {
      benchmark::DoNotOptimize(query->FieldByName(u"VALOR")->AsFloat());
      ++rows;
    }
  }
  state.SetItemsProcessed(rows);
}

void SingleRowSelects(benchmark::State& state) {
  Prepare();
  generation_bench::SingleRowSelects(state, gQueriesPerRecord, kReceivables);
}

}  // namespace

BENCHMARK(Generate)->Unit(benchmark::kMicrosecond)->MinTime(5.0);
BENCHMARK(BareFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SingleRowSelects)->Unit(benchmark::kMicrosecond)->MinTime(5.0);

BENCHMARK_MAIN();
