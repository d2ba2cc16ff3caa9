// The entries of a master's child that write at once, and the masters' Post beside them, as a
// host calls them through kept modules on an embedded Firebird database. Each round:
//   - a payable of instalments 30, 60 and 90 (class 4.01) is appended and posted; edited, its first
//     instalment changed to 31 (pending), its third deleted, and posted again;
//   - a receivable of a service of 90 and instalments 30 and 60 is appended and posted; edited, its
//     first instalment's title changed (pending), its second cancelled, and posted again;
//   - a payable of instalments and expense lines of 30, 60, 90 and 0 is appended and posted; from
//     its browse state its instalment of 0 is deleted, then its expense line of 0; edited, its
//     expense line of 90 deleted, then its instalment of 90, and posted again;
//   - a payable of instalments 30, 60 and 90 all due the same day is appended and posted; edited,
//     its instalment numbered 3 deleted, an instalment of 90 due that day appended and posted into
//     the edit (numbered past the deleted one), and the payable posted again.
// The calls browse-delete-taxes and alone-delete-taxes run rounds of their own, on a company whose
// withheld taxes are rebuilt online (ISS of the month grouped in one tax payable): payables A
// (instalments 30 and 60, ISS 5) and B (instalment 100, ISS 7), issued in a month of the round's
// own, are appended and posted, then A's instalment of 60 is deleted from A's browse state, or
// through the instalments the facade hands out alone.
// Loads libdaruz.so (or the build DARUZ_BENCH_LIBRARY names, an earlier commit's say) and sees
// only the public header.
//   own_row_bench CALL [ROUNDS]   (CALL: delete, cancel, payable-post, receivable-post,
//                                  line-delete, browse-delete, browse-line-delete,
//                                  edit-append, browse-delete-taxes or alone-delete-taxes;
//                                  ROUNDS: 40, after 5 that prepare the statements)
// (delete and line-delete: an instalment's and an expense line's Delete within the payable's edit;
// browse-delete and browse-line-delete: the same from its browse state; edit-append: an
// instalment's Append, its values and its Post within the payable's edit, after a Delete.)
// Under valgrind --tool=callgrind --collect-atstart=no, only the calls of CALL are collected (the
// collection toggled around each); the program prints how many. measure.py gives the instructions
// per call for each call and each library given, e.g.
//   bench/own-row/measure.py build/libdaruz.so ../base/build/libdaruz.so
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
constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024

const char* const kRows =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria', '45723174000110', 0, 0, 0);"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Grafica Ipe', '11444777000161');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Material', 'S');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.02', 'Frete', 'S');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Loja');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Impressao');"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');";

// The withheld taxes rebuilt online: ISS paid to collector 000901 on day 10 of the next month.
const char* const kTaxRows =
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000901', 'Prefeitura', '46395000000139');"
    "insert into SLE (DATA, DIAPGTOISS) values ('2000-01-01', 10);"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'TRIBUTOSONLINE', '1');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'RETEMIMPOSTOS', '1');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'FRN_ISS', '000901');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'TDC_ISS', 'GUI');";

// The rounds of browse-delete-taxes and alone-delete-taxes (Alone) on the facade; Run as main's.
void SharedTaxRounds(daruz::IFinanceiro& facade, bool alone, int rounds,
                     const std::function<void(bool collect, const std::function<void()>& step)>& run) {
  const daruz::IPtr<daruz::IContasaPagar> a = facade.GetContasaPagar();
  const daruz::IPtr<daruz::IVencimentosaPagar> instalments = a->GetVencimentosaPagar();
  const daruz::IPtr<daruz::IContasaPagar> b = facade.GetContasaPagar();
  const daruz::IPtr<daruz::IVencimentosaPagar> bInstalments = b->GetVencimentosaPagar();
  const daruz::IPtr<daruz::IVencimentosaPagar> separate = facade.GetVencimentosaPagar();
  for (int round = 0; round < kWarmUp + rounds; ++round) {
    const daruz::TDateTime issued = kMarch2024 + 31 * round;
    const std::u16string document = u"NF-" + daruz::FromUtf8(std::to_string(round));
    const auto save = [&](daruz::IContasaPagar& payable, daruz::IVencimentosaPagar& dues, const std::u16string& tag,
                          double iss, std::initializer_list<int> values) {
      payable.Append();
      payable.SetCodigoFornecedor(u"000001");
      payable.SetEstabelecimento(u"01");
      payable.SetDespesa(u"4.01");
      payable.SetCentroResultados(u"01");
      payable.SetDocumento(tag);
      payable.SetEmissao(issued);
      payable.SetOrigem(u"O");
      payable.SetISSValor(iss);
      daruz::TDateTime due = issued + 30;
      for (const int value : values) {
        dues.Append();
        dues.SetVencimento(due);
        dues.SetValor(value);
        dues.Post();
        due += 31;
      }
      payable.Post();
    };
    save(*a, *instalments, document + u"-A", 5, {30, 60});
    save(*b, *bInstalments, document + u"-B", 7, {100});
    instalments->Last();
    if (alone) {
      separate->Find(a->GetCodigo(), instalments->GetVencimento(), instalments->GetSequencial());
      run(round >= kWarmUp, [&] { separate->Delete(); });
    } else {
      run(round >= kWarmUp, [&] { instalments->Delete(); });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string call = argc > 1 ? argv[1] : "";
  const bool taxes = call == "browse-delete-taxes" || call == "alone-delete-taxes";
  if (call != "delete" && call != "cancel" && call != "payable-post" && call != "receivable-post" &&
      call != "line-delete" && call != "browse-delete" && call != "browse-line-delete" && call != "edit-append" &&
      !taxes) {
    std::fprintf(stderr,
                 "usage: own_row_bench delete|cancel|payable-post|receivable-post|line-delete|browse-delete|"
                 "browse-line-delete|edit-append|browse-delete-taxes|alone-delete-taxes [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
  EmbeddedDatabase database;
  database.DisableForcedWrites();
  database.ExecuteScript(SchemaScripts() + kRows + (taxes ? kTaxRows : ""));
  database.Detach();
  const daruz::IPtr<daruz::IFinanceiro> facade(LoadBenchLibrary()());
  facade->SetUsuarioBanco(u"SYSDBA");
  facade->Open(daruz::FromUtf8(database.Path()));
  facade->SetEmpresa(u"01");
  int measured = 0;
  if (taxes) {
    SharedTaxRounds(*facade, call == "alone-delete-taxes", rounds,
                    [&](bool collect, const std::function<void()>& step) {
                      if (collect) CALLGRIND_TOGGLE_COLLECT;
                      step();
                      if (collect) {
                        CALLGRIND_TOGGLE_COLLECT;
                        ++measured;
                      }
                    });
    facade->Close();
    std::printf("calls %d\n", measured);
    return 0;
  }
  const daruz::IPtr<daruz::IContasaPagar> payable = facade->GetContasaPagar();
  const daruz::IPtr<daruz::IVencimentosaPagar> payments = payable->GetVencimentosaPagar();
  const daruz::IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
  const daruz::IPtr<daruz::IServicosaReceber> services = receivable->GetServicosaReceber();
  const daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();
  const daruz::IPtr<daruz::IContasaPagar> apportioned = facade->GetContasaPagar();
  const daruz::IPtr<daruz::IVencimentosaPagar> dues = apportioned->GetVencimentosaPagar();
  const daruz::IPtr<daruz::IDespesasaPagar> lines = apportioned->GetDespesasaPagar();
  // To the first row of Module whose value is Value.
  const auto go = [](auto& module, double value) {
    for (module.First(); !module.Eof() && module.GetValor() != value; module.Next()) {
    }
  };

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

    payable->Append();
    payable->SetCodigoFornecedor(u"000001");
    payable->SetEstabelecimento(u"01");
    payable->SetDespesa(u"4.01");
    payable->SetCentroResultados(u"01");
    payable->SetDocumento(document);
    payable->SetEmissao(kMarch2024);
    payable->SetOrigem(u"O");
    for (const int value : {30, 60, 90}) {
      payments->Append();
      payments->SetVencimento(kApril2024 + value);
      payments->SetValor(value);
      payments->Post();
    }
    run("payable-post", [&] { payable->Post(); });
    payable->Edit(false);
    payments->First();
    payments->Edit();
    payments->SetValor(31);
    payments->Post();
    payments->Last();
    run("delete", [&] { payments->Delete(); });
    run("payable-post", [&] { payable->Post(); });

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
      instalments->SetVencimento(kApril2024 + value);
      instalments->SetValor(value);
      instalments->Post();
    }
    run("receivable-post", [&] { receivable->Post(); });
    receivable->Edit();
    instalments->First();
    instalments->Edit();
    instalments->SetTitulo(u"T1");
    instalments->Post();
    instalments->Next();
    run("cancel", [&] { instalments->CancelarVencimento(kApril2024 + 10, u"Motivo"); });
    run("receivable-post", [&] { receivable->Post(); });

    apportioned->Append();
    apportioned->SetCodigoFornecedor(u"000001");
    apportioned->SetEstabelecimento(u"01");
    apportioned->SetDocumento(document + u"-R");
    apportioned->SetEmissao(kMarch2024);
    apportioned->SetOrigem(u"O");
    const char16_t* const classes[] = {u"4.01", u"4.02", u"4.01", u"4.02"};
    const char16_t* const centres[] = {u"01", u"01", u"02", u"02"};
    for (int i = 0; i < 4; ++i) {
      const int value = i < 3 ? 30 * (i + 1) : 0;
      dues->Append();
      dues->SetVencimento(kApril2024 + 30 * (i + 1));
      dues->SetValor(value);
      dues->Post();
      lines->Append();
      lines->SetDespesa(classes[i]);
      lines->SetEstabelecimento(u"01");
      lines->SetCentroResultados(centres[i]);
      lines->SetValor(value);
      lines->Post();
    }
    apportioned->Post();
    go(*dues, 0);
    run("browse-delete", [&] { dues->Delete(); });
    go(*lines, 0);
    run("browse-line-delete", [&] { lines->Delete(); });
    apportioned->Edit(false);
    go(*lines, 90);
    run("line-delete", [&] { lines->Delete(); });
    go(*dues, 90);
    dues->Delete();
    apportioned->Post();

    payable->Append();
    payable->SetCodigoFornecedor(u"000001");
    payable->SetEstabelecimento(u"01");
    payable->SetDespesa(u"4.01");
    payable->SetCentroResultados(u"01");
    payable->SetDocumento(document + u"-N");
    payable->SetEmissao(kMarch2024);
    payable->SetOrigem(u"O");
    for (const int value : {30, 60, 90}) {
      payments->Append();
      payments->SetVencimento(kApril2024);
      payments->SetValor(value);
      payments->Post();
    }
    payable->Post();
    payable->Edit(false);
    payments->Last();
    payments->Delete();
    run("edit-append", [&] {
      payments->Append();
      payments->SetVencimento(kApril2024);
      payments->SetValor(90);
      payments->Post();
    });
    payable->Post();
  }
  facade->Close();
  std::printf("calls %d\n", measured);
  return 0;
}
