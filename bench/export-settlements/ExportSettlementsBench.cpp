// Posting generation of receivable settlements by money (/0), by card (/1) and by cheque (/2),
// one settlement at a time as the dispatch does (a new generator per settlement, only its key in
// the master filter), against what its queries cost:
//   Generate         - 1,000 settlements of each kind, of receivables apportioned over three revenue
//                      lines, one per iteration, nothing held around the loop (what carries over
//                      from one settlement to the next is what the connection keeps); counters:
//                      postings per second and queries per posting;
//   SingleRowSelects - per iteration as many single-row selects on fresh auto-queries as one
//                      settlement's generation opened, the floor of what the generation can cost.
// Generate's time per settlement over SingleRowSelects' is the generation's own overhead.
#include <benchmark/benchmark.h>

#include <string>

#include "FacadeOnDatabase.h"
#include "GenerationBench.h"
#include "accounting_export/VtCargaContabilExpXW.h"
#include "platform/DateTime.h"

namespace {

constexpr int kSettlements = 1000;

const std::string kRegistries =
    "insert into EMP (CODIGO, NOME, BRUMEL) values ('01', 'Empresa', 0);"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, ESTCONTABIL) values ('01', 'E1', 'Matriz', '0001');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'K1', 'Papelaria', '1.1.2.01');"
    "insert into CON (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'C1', 'Caixa', '1.1.1.01');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'R1', 'Vendas', '3.1.1');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'R2', 'Servicos', '3.1.2');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'T1', 'Taxas', '4.2.1');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'TAXAADC', 'T1');"
    "insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', 'A1', 'Administradora');"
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

// Card settlement i settles card instalment 1 of receivable "CC" + i (300,00, fee 7,50) with its
// posting "LC" + i; cheque settlement i the cheque instalment of "CH" + i, with its posting "LH" + i.
const char16_t* const kCardsAndCheques[] = {
    u"insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, CRS_CODIGO, DTEMISSAO, VALOR,\n"
    u"  EXPORTAXW, RENEGOCIADO, DOCUMENTO)\n"
    u"select '01', k.p || lpad(i, 9, '0'), 'E1', 'K1', 'R1', 'S1', dateadd(mod(i, 28) day to date '2024-03-01'),\n"
    u"  300, 1, 0, 'NF' || lpad(i, 9, '0') from n cross join (select 'CC' as p from rdb$database union all\n"
    u"  select 'CH' from rdb$database) k",
    u"insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR)\n"
    u"select '01', k.p || lpad(i, 9, '0'), 'E1', k.s, k.r, 100 from n cross join (\n"
    u"  select 'CC' as p, 'S1' as s, 'R1' as r from rdb$database union all select 'CC', 'S2', 'R1' from rdb$database\n"
    u"  union all select 'CC', 'S1', 'R2' from rdb$database union all select 'CH', 'S1', 'R1' from rdb$database\n"
    u"  union all select 'CH', 'S2', 'R1' from rdb$database union all select 'CH', 'S1', 'R2' from rdb$database) k",
    u"insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, ADC_CODIGO, NUMERO, DTVENC, VALOR, QUITADO)\n"
    u"select '01', 'CC' || lpad(i, 9, '0'), 1, 'A1', '4111', date '2024-04-12', 300, 1 from n",
    u"insert into BVC (EMP_CODIGO, VCR_CRE_CODIGO, VCR_SEQUENCIAL, DATA, SEQUENCIAL, VALOR, TAXA, EXPORTAXW)\n"
    u"select '01', 'CC' || lpad(i, 9, '0'), 1, date '2024-04-12', 1, 300, 7.5, 1 from n",
    u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, VALOR, ORIGEM, EXPORTAXW)\n"
    u"select '01', 'LC' || lpad(i, 9, '0'), 'E1', 'C1', date '2024-04-12', 292.5, 'D', 1 from n",
    u"insert into ORL (EMP_CODIGO, LAN_CODIGO, LAN_ORIGEM, CRE_CODIGO, BVC_VCR_SEQUENCIAL, BVC_DATA, BVC_SEQUENCIAL)\n"
    u"select '01', 'LC' || lpad(i, 9, '0'), 'D', 'CC' || lpad(i, 9, '0'), 1, date '2024-04-12', 1 from n",
    u"insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, NUMERO, QUITADO)\n"
    u"select '01', 'CH' || lpad(i, 9, '0'), 1, date '2024-04-12', 300, lpad(i, 6, '0'), 1 from n",
    u"insert into BVH (EMP_CODIGO, VHR_CRE_CODIGO, VHR_SEQUENCIAL, DATA, SEQUENCIAL, VALOR, DESCONTO, JUROS, EXPORTAXW)\n"
    u"select '01', 'CH' || lpad(i, 9, '0'), 1, date '2024-04-12', 1, 300, 0, 0, 1 from n",
    u"insert into LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, VALOR, ORIGEM, EXPORTAXW)\n"
    u"select '01', 'LH' || lpad(i, 9, '0'), 'E1', 'C1', date '2024-04-12', 300, 'D', 1 from n",
    u"insert into ORL (EMP_CODIGO, LAN_CODIGO, LAN_ORIGEM, CRE_CODIGO, BVH_VHR_SEQUENCIAL, BVH_DATA, BVH_SEQUENCIAL)\n"
    u"select '01', 'LH' || lpad(i, 9, '0'), 'D', 'CH' || lpad(i, 9, '0'), 1, date '2024-04-12', 1 from n",
};

void Prepare() {
  static FacadeOnDatabase* const environment = [] {
    auto* facade = new FacadeOnDatabase(kRegistries);
    generation_bench::SeedMonth(kMonth, generation_bench::Numbers(25, 40));
    generation_bench::SeedMonth(kCardsAndCheques, generation_bench::Numbers(25, 40));
    return facade;
  }();
  benchmark::DoNotOptimize(environment);
}

// Queries one settlement's generation opened, on average, in the last Generate run of each kind.
double gQueriesPerSettlement[3] = {};

struct Kind {
  const char16_t* prefix;
  bool TLancamentosAGerar::*flag;
};
const Kind kKinds[] = {{u"CR", &TLancamentosAGerar::GeraBVD},
                       {u"CC", &TLancamentosAGerar::GeraBVC},
                       {u"CH", &TLancamentosAGerar::GeraBVH}};

void Generate(benchmark::State& state) {
  Prepare();
  int settlement = 0;
  long postings = 0;
  const Kind& kind = kKinds[state.range(0)];
  generation_bench::QueryCounter counter;
  for (auto _ : state) {
    TGeradorDeLancamentos generator(tpEnvioWebService);
    generator.Filtro().EMP_Codigo = u"01";
    generator.Filtro().Codigo_Pai = generation_bench::Code(kind.prefix, settlement + 1);
    generator.Filtro().Sequencial_Vencimento = 1;
    generator.Filtro().Sequencial = 1;
    if (state.range(0) != 0) generator.Filtro().Data = EncodeDate(2024, 4, 12);
    generator.LancamentosAGerar().*kind.flag = true;
    generator.GeraLancamentos();
    postings += generator.Lancamentos().Count();
    settlement = (settlement + 1) % kSettlements;
  }
  gQueriesPerSettlement[state.range(0)] = static_cast<double>(counter.Opened()) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(postings);
  state.counters["postings_per_s"] = benchmark::Counter(static_cast<double>(postings), benchmark::Counter::kIsRate);
  state.counters["queries_per_posting"] = static_cast<double>(counter.Opened()) / static_cast<double>(postings);
}

void SingleRowSelects(benchmark::State& state) {
  Prepare();
  generation_bench::SingleRowSelects(state, gQueriesPerSettlement[state.range(0)], kSettlements);
}

}  // namespace

BENCHMARK(Generate)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Iterations(kSettlements);
BENCHMARK(SingleRowSelects)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Iterations(kSettlements);

BENCHMARK_MAIN();
