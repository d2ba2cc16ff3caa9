// Posting generation of receivable settlements by money, one settlement at a time as the
// dispatch does (a new generator per settlement, only its key in the master filter), against what
// its queries cost:
//   Generate         - 1,000 settlements of receivables apportioned over three revenue lines, one
//                      per iteration, nothing held around the loop (what carries over from one
//                      settlement to the next is what the connection keeps); counters: postings per
//                      second and queries per posting;
//   SingleRowSelects - per iteration as many single-row selects on fresh auto-queries as one
//                      settlement's generation opened, the floor of what the generation can cost.
// Generate's time per settlement over SingleRowSelects' is the generation's own overhead.
#include <benchmark/benchmark.h>

#include <string>

#include "FacadeOnDatabase.h"
#include "GenerationBench.h"
#include "accounting_export/VtCargaContabilExpXW.h"

namespace {

constexpr int kSettlements = 1000;

const std::string kRegistries =
    "insert into EMP (CODIGO, NOME, BRUMEL) values ('01', 'Empresa', 0);"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, ESTCONTABIL) values ('01', 'E1', 'Matriz', '0001');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'K1', 'Papelaria', '1.1.2.01');"
    "insert into CON (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'C1', 'Caixa', '1.1.1.01');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'R1', 'Vendas', '3.1.1');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'R2', 'Servicos', '3.1.2');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CONTABIL) values ('01', 'S1', 'Loja', 'CR01');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CONTABIL) values ('01', 'S2', 'Eventos', 'CR02');";

// Settlement i settles instalment 1 of receivable "CR" + i (300,00 over three lines of 100,00)
// in full, with its cash posting "LB" + i linked to it; i from 1 to 1,000.
const char16_t* const kMonth[] = {
    u"insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, CRS_CODIGO, DTEMISSAO, VALOR,\n"
    u"  EXPORTAXW, RENEGOCIADO, DOCUMENTO)\n"
    u"select '01', 'CR' || lpad(i, 9, '0'), 'E1', 'K1', 'R1', 'S1', dateadd(mod(i, 28) day to date '2024-03-01'),\n"
    u"  300, 1, 0, 'NF' || lpad(i, 9, '0') from n",
    u"insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DESCONTO, TITULO)\n"
    u"select '01', 'CR' || lpad(i, 9, '0'), 1, 300, 0, 'T' || i from n",
    u"insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR)\n"
    u"select '01', 'CR' || lpad(i, 9, '0'), 'E1', 'S1', 'R1', 100 from n",
    u"insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR)\n"
    u"select '01', 'CR' || lpad(i, 9, '0'), 'E1', 'S2', 'R1', 100 from n",
    u"insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR)\n"
    u"select '01', 'CR' || lpad(i, 9, '0'), 'E1', 'S1', 'R2', 100 from n",
    u"insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, SEQUENCIAL, DATA, VALOR, DESCONTO, JUROS, MULTA,\n"
    u"  EXPORTAXW)\n"
    u"select '01', 'CR' || lpad(i, 9, '0'), 1, 1, date '2024-04-10', 300, 0, 0, 0, 1 from n",
    u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, VALOR, ORIGEM, EXPORTAXW)\n"
    u"select '01', 'LB' || lpad(i, 9, '0'), 'E1', 'C1', date '2024-04-10', 300, 'D', 1 from n",
    u"insert into ORL (EMP_CODIGO, LAN_CODIGO, LAN_ORIGEM, CRE_CODIGO, BVD_VDR_SEQUENCIAL, BVD_SEQUENCIAL)\n"
    u"select '01', 'LB' || lpad(i, 9, '0'), 'D', 'CR' || lpad(i, 9, '0'), 1, 1 from n",
};

void Prepare() {
  static FacadeOnDatabase* const environment = [] {
    auto* facade = new FacadeOnDatabase(kRegistries);
    generation_bench::SeedMonth(kMonth, generation_bench::Numbers(25, 40));
    return facade;
  }();
  benchmark::DoNotOptimize(environment);
}

// Queries one settlement's generation opened, on average, in the last Generate run.
double gQueriesPerSettlement = 0;

void Generate(benchmark::State& state) {
  Prepare();
  int settlement = 0;
  long postings = 0;
  generation_bench::QueryCounter counter;
  for (auto _ : state) {
    TGeradorDeLancamentos generator(tpEnvioWebService);
    generator.Filtro().EMP_Codigo = u"01";
    generator.Filtro().Codigo_Pai = generation_bench::Code(u"CR", settlement + 1);
    generator.Filtro().Sequencial_Vencimento = 1;
    generator.Filtro().Sequencial = 1;
    generator.LancamentosAGerar().GeraBVD = true;
    generator.GeraLancamentos();
    postings += generator.Lancamentos().Count();
    settlement = (settlement + 1) % kSettlements;
  }
  gQueriesPerSettlement = static_cast<double>(counter.Opened()) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(postings);
  state.counters["postings_per_s"] = benchmark::Counter(static_cast<double>(postings), benchmark::Counter::kIsRate);
  state.counters["queries_per_posting"] = static_cast<double>(counter.Opened()) / static_cast<double>(postings);
}

void SingleRowSelects(benchmark::State& state) {
  Prepare();
  generation_bench::SingleRowSelects(state, gQueriesPerSettlement, kSettlements);
}

}  // namespace

BENCHMARK(Generate)->Unit(benchmark::kMicrosecond)->Iterations(kSettlements);
BENCHMARK(SingleRowSelects)->Unit(benchmark::kMicrosecond)->Iterations(kSettlements);

BENCHMARK_MAIN();
