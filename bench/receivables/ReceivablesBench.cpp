// Saving receivables through IContasaReceber on an embedded Firebird database: each iteration
// appends a receivable of one service and one instalment collected by an agent, and posts it
// (customer and tax data, revenue nature, the registry codes it names looked up, code drawn, the
// receivable and its rows saved, audit row). Rates are of wall time: the embedded engine works on
// threads of its own. The database runs without forced writes, so the disk's flushes do not drown
// the save's own work.
//
// Instructions per save, as in the figures of the registry look-ups:
//   valgrind --tool=callgrind --toggle-collect='TdmdVtContasaReceber::Post()' \
//     build-bench/bench/receivables_bench --benchmark_filter=SalvaContasaReceber
// (the instructions collected divided by the iterations run).
#include <benchmark/benchmark.h>

#include "FacadeOnDatabase.h"
#include "facade/IntfFinanceiro.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/ReceivablesModules.h"

namespace {

// Company 01: establishment 01, collection agent 0001, customer 000001 (a company that withholds
// ISS), revenue 3.02, result centre 01, service 0001 and modality 01 (3% ISS at the
// establishment), the contributions' rates in force.
const char* const kEmpresa =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Banco');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, COB_CODIGO, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', '0001', 0, 0, 1);"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS) values ('01', '0001', 'Impressao', 1);"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS) values ('01', '01', 'Normal', 1);"
    "insert into AES (EMP_CODIGO, EST_CODIGO, MDS_CODIGO, ALIQISS) values ('01', '01', '01', 3);"
    "insert into SLE (DATA, ALIQPIS, ALIQCOFINS, ALIQCSL) values ('2000-01-01', 0.65, 3, 1);";

FacadeOnDatabase& Ambiente() {
  static FacadeOnDatabase* ambiente = [] {
    RegisterReceivablesModules();
    return new FacadeOnDatabase(kEmpresa, true);
  }();
  return *ambiente;
}

void SalvaContasaReceber(benchmark::State& state) {
  FacadeOnDatabase& ambiente = Ambiente();
  const IPtr<IContasaReceber> receber = ambiente.Facade().GetContasaReceber();
  const IPtr<IServicosaReceber> servicos = receber->GetServicosaReceber();
  const IPtr<IVencimentosaReceber> vencimentos = receber->GetVencimentosaReceber();
  static int documento = 0;
  for (auto _ : state) {
    receber->Append();
    receber->SetCodigoCliente(u"000001");
    receber->SetEstabelecimento(u"01");
    receber->SetReceita(u"3.02");
    receber->SetCentroResultados(u"01");
    receber->SetDocumento(u"NF-" + IntToStr(++documento));
    receber->SetEmissao(EncodeDate(2024, 3, 1));
    servicos->Append();
    servicos->SetServico(u"0001");
    servicos->SetModalidade(u"01");
    servicos->SetValor(1000);
    servicos->Post();
    vencimentos->Append();
    vencimentos->SetVencimento(EncodeDate(2024, 4, 1));
    vencimentos->SetValor(970);  // after the 3% ISS
    vencimentos->SetAgenteCobrador(u"0001");
    vencimentos->Post();
    receber->Post();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Three times, so a load that comes and goes shows; the first run also warms the engine's cache.
BENCHMARK(SalvaContasaReceber)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(3)->UseRealTime();

BENCHMARK_MAIN();
