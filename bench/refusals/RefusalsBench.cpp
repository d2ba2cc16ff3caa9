// A posting's Post and a registry's refused saves as a host calls them through kept modules on an
// embedded Firebird database. Each round:
//   - a posting of 100 with apportionments of 60 and 40 is appended and posted;
//   - customer 000001 found, a customer of its CNPJ/CPF appended and posted: refused as a
//     duplicate;
//   - supplier 000001 found, a supplier named "Recusar" appended and posted: refused by the
//     database.
// Loads libdaruz.so (or the build DARUZ_BENCH_LIBRARY names, an earlier commit's say) and sees
// only the public header.
//   refusals_bench CALL [ROUNDS]   (CALL: posting-post, duplicate-customer or refused-supplier;
//                                   ROUNDS: 40, after 5 that prepare the statements)
// Under valgrind --tool=callgrind --collect-atstart=no, only the Posts of CALL are collected (the
// collection toggled around each); the program prints how many. measure.py gives the instructions
// per call for each call and each library given, e.g.
//   bench/refusals/measure.py build/libdaruz.so ../base/build/libdaruz.so
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "../support/BenchLibrary.h"
#include "EmbeddedDatabase.h"
#include "daruz/IntfFinanceiro.h"

namespace {

constexpr int kWarmUp = 5;
constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

const char* const kRows =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria', '45723174000110', 0, 0, 0);"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Grafica Ipe', '11444777000161');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
    "create exception E_RECUSA 'Recusado pela regra do banco';"
    "set term ^ ;"
    "create trigger FRN_RECUSA for FRN before insert as begin "
    "  if (new.NOME = 'Recusar') then exception E_RECUSA; end^"
    "set term ; ^";

}  // namespace

int main(int argc, char** argv) {
  const std::string call = argc > 1 ? argv[1] : "";
  if (call != "posting-post" && call != "duplicate-customer" && call != "refused-supplier") {
    std::fprintf(stderr, "usage: refusals_bench posting-post|duplicate-customer|refused-supplier [ROUNDS]\n");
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
  const daruz::IPtr<daruz::ILancamentos> posting = facade->GetLancamento();
  const daruz::IPtr<daruz::IRateioLancamentos> rows = posting->GetRateioLancamentos();
  const daruz::IPtr<daruz::ICliente> customers = facade->GetCliente();
  const daruz::IPtr<daruz::IFornecedor> suppliers = facade->GetFornecedor();

  int measured = 0;
  bool collecting = false;
  // Runs Step, collected when it is a call of CALL past the warm-up; a refusal is its answer.
  const auto run = [&](const std::string& name, const std::function<void()>& step) {
    const bool measure = collecting && name == call;
    if (measure) CALLGRIND_TOGGLE_COLLECT;
    try {
      step();
    } catch (const daruz::Exception&) {
    }
    if (measure) {
      CALLGRIND_TOGGLE_COLLECT;
      ++measured;
    }
  };
  for (int round = 0; round < kWarmUp + rounds; ++round) {
    collecting = round >= kWarmUp;

    posting->Append();
    posting->SetEstabelecimento(u"01");
    posting->SetData(kMarch2024);
    posting->SetNatureza(u"E");
    posting->SetConta(u"CX");
    posting->SetValor(100);
    for (const int value : {60, 40}) {
      rows->Append();
      rows->SetEstabelecimento(u"01");
      rows->SetCentroResultados(u"01");
      rows->SetReceitaDespesa(u"3.02");
      rows->SetNatureza(u"E");
      rows->SetValor(value);
      rows->Post();
    }
    run("posting-post", [&] { posting->Post(); });

    customers->FindCodigo(u"000001");
    customers->Append();
    customers->SetNome(u"Outra Papelaria");
    customers->SetCNPJCPF(u"45723174000110");
    run("duplicate-customer", [&] { customers->Post(); });

    suppliers->FindCodigo(u"000001");
    suppliers->Append();
    suppliers->SetNome(u"Recusar");
    run("refused-supplier", [&] { suppliers->Post(); });
  }
  facade->Close();
  std::printf("calls %d\n", measured);
  return 0;
}
