// The entries that write a record's stored rows by a statement of their own, as a host calls them
// through kept modules on an embedded Firebird database, nothing pending. Each round:
//   - a receivable of a service of 90 and plain instalments of 30 (slip B1) and 60 (slip B2) is
//     appended and posted; on its second instalment, slip B1 is moved (move-slip); the second
//     instalment is settled in full through the money-settlement module, the receivable found
//     again, and its settlements removed (remove-settlements); its open instalments cancelled
//     (cancel-open);
//   - customer 000002 (services 1 and 2) is found, on its second service, and its services
//     cancelled (cancel-services);
//   - a payable of instalments 30 and 60, entered on the round's day, is appended and posted; on its
//     second instalment, user U1 approves that instalment (authorise) and withdraws the approval
//     (unauthorise), and master user M1 authorises the payables entered before the next day
//     (authorise-retro: this round's alone, the earlier ones' are authorised).
// Loads libdaruz.so (or the build DARUZ_BENCH_LIBRARY names, an earlier commit's say) and sees
// only the public header.
//   statements_bench CALL [ROUNDS]   (CALL: one of the names above; ROUNDS: 40, after 5 that
//                                    prepare the statements)
// Under valgrind --tool=callgrind --collect-atstart=no, only the calls of CALL are collected (the
// collection toggled around each); the program prints how many. measure.py gives the instructions
// per call for each call and each library given, e.g.
//   bench/statements/measure.py build-bench/libdaruz.so ../base-bench/build-bench/libdaruz.so
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "../support/BenchLibrary.h"
#include "EmbeddedDatabase.h"
#include "daruz/IntfFinanceiro.h"

namespace {

constexpr int kWarmUp = 5;
constexpr daruz::TDateTime kMarch2024 = 45352;    // 01/03/2024
constexpr daruz::TDateTime kApril2024 = 45383;    // 01/04/2024
constexpr daruz::TDateTime kMay2024 = 45413;      // 01/05/2024
constexpr daruz::TDateTime kJanuary2020 = 43831;  // 01/01/2020

const std::set<std::string> kCalls = {"move-slip",    "remove-settlements", "cancel-open",    "cancel-services",
                                      "authorise",    "unauthorise",        "authorise-retro"};

const char* const kRows =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria', '45723174000110', 0, 0, 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS, IDENTIFICADOR) "
    "  values ('01', '000002', 'Livraria', '11222333000181', 0, 0, 0, 'C2');"
    "insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL, MDS_CODIGO) "
    "  values ('01', '000002', '0001', 1, '01');"
    "insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL, MDS_CODIGO) "
    "  values ('01', '000002', '0001', 2, '01');"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Grafica Ipe', '11444777000161');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Material', 'S');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Impressao');"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
    "insert into ACE (EMP_CODIGO, USU_CODIGO, USU_MASTER, LIMITEAUTOPGTO) values ('01', 'U1', 0, 1000);"
    "insert into ACE (EMP_CODIGO, USU_CODIGO, USU_MASTER, LIMITEAUTOPGTO) values ('01', 'M1', 1, 0);"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'QTDAUTPAG', '1');";

}  // namespace

int main(int argc, char** argv) {
  const std::string call = argc > 1 ? argv[1] : "";
  if (kCalls.count(call) == 0) {
    std::fprintf(stderr,
                 "usage: statements_bench move-slip|remove-settlements|cancel-open|cancel-services|authorise|"
                 "unauthorise|authorise-retro [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
  EmbeddedDatabase database;
  database.DisableForcedWrites();
  database.ExecuteScript(SchemaScripts() + kRows);
  database.Detach();
  const daruz::IPtr<daruz::IFinanceiro> facade(LoadBenchLibrary()());
  facade->SetUsuarioBanco(u"SYSDBA");
  facade->Open(daruz::FromUtf8(database.Path()));
  facade->SetEmpresa(u"01");
  const daruz::IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
  const daruz::IPtr<daruz::IServicosaReceber> services = receivable->GetServicosaReceber();
  const daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();
  const daruz::IPtr<daruz::IBaixaVencimentoaReceber> settlement = facade->GetBaixaVencimentoaReceber();
  const daruz::IPtr<daruz::ICliente> customer = facade->GetCliente();
  const daruz::IPtr<daruz::IServicosCliente> customerServices = customer->GetServicosCliente();
  const daruz::IPtr<daruz::IContasaPagar> payable = facade->GetContasaPagar();
  const daruz::IPtr<daruz::IVencimentosaPagar> payments = payable->GetVencimentosaPagar();

  int measured = 0;
  bool collecting = false;
  // Runs Step, collected when it is a call of CALL past the warm-up.
  const auto run = [&](const std::string& name, const std::function<void()>& step) {
    const bool measure = collecting && name == call;
    if (measure) CALLGRIND_TOGGLE_COLLECT;
    step();
    if (measure) {
      CALLGRIND_TOGGLE_COLLECT;
      ++measured;
    }
  };
  for (int round = 0; round < kWarmUp + rounds; ++round) {
    collecting = round >= kWarmUp;
    const std::u16string document = u"NF-" + daruz::FromUtf8(std::to_string(round));

    receivable->Append();
    receivable->SetCliente(u"45723174000110");
    receivable->SetEstabelecimento(u"01");
    receivable->SetReceita(u"3.02");
    receivable->SetCentroResultados(u"01");
    receivable->SetDocumento(document);
    receivable->SetEmissao(kMarch2024);
    services->Append();
    services->SetServico(u"0001");
    services->SetModalidade(u"01");
    services->SetValor(90);
    services->Post();
    for (const int value : {30, 60}) {
      instalments->Append();
      instalments->SetVencimento(value == 30 ? kApril2024 : kMay2024);
      instalments->SetValor(value);
      instalments->SetNrBoleto(value == 30 ? u"B1" : u"B2");
      instalments->SetIdBloquete(7);
      instalments->Post();
    }
    receivable->Post();
    const std::u16string code = receivable->GetCodigo();
    instalments->First();
    instalments->Next();
    run("move-slip", [&] { receivable->AlteraVencimentoDiversoEmAberto(kMay2024 + 30, u"B1", u"B9", 7, 8); });
    settlement->Append();
    settlement->SetCRE_Codigo(code);
    settlement->SetSequencialVencimento(2);
    settlement->SetData(kApril2024);
    settlement->SetValor(60);
    settlement->Post();
    receivable->Find(code);
    instalments->First();
    instalments->Next();
    run("remove-settlements", [&] { instalments->ExluirTodasBaixas(); });
    run("cancel-open", [&] { receivable->CancelaVencimentosDiversosEmAberto(kMay2024, u"Fim"); });

    customer->FindCodigo(u"000002");
    customerServices->First();
    customerServices->Next();
    run("cancel-services", [&] { customer->CancelamentoTodosServicosAtivos(kMay2024, u"Fim"); });

    payable->Append();
    payable->SetCodigoFornecedor(u"000001");
    payable->SetEstabelecimento(u"01");
    payable->SetDespesa(u"4.01");
    payable->SetCentroResultados(u"01");
    payable->SetDocumento(document);
    payable->SetEmissao(kMarch2024);
    payable->SetDtEntrada(kJanuary2020 + round);
    payable->SetOrigem(u"O");
    for (const int value : {30, 60}) {
      payments->Append();
      payments->SetVencimento(value == 30 ? kApril2024 : kMay2024);
      payments->SetValor(value);
      payments->Post();
    }
    payable->Post();
    const std::u16string payableCode = payable->GetCodigo();
    payments->Last();
    run("authorise", [&] { payments->AutorizaPagamento(payableCode, u"U1", kMay2024, kApril2024, 1); });
    run("unauthorise", [&] { payments->DesautorizaPagamento(payableCode, u"U1", kMay2024, 1); });
    run("authorise-retro", [&] { payments->AutorizaCPGRetroativos(u"M1", kJanuary2020 + round + 1); });
  }
  facade->Close();
  std::printf("calls %d\n", measured);
  return 0;
}
