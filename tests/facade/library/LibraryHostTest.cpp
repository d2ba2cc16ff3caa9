// The library as a host sees it: loaded privately with dlopen (RTLD_LOCAL), reached only
// through GetFinanceiro and the public header.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "InterfaceOperations.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

class LibraryHost : public LoadedLibraryTest {
 protected:
  daruz::IPtr<daruz::IFinanceiro> NewFacade(const EmbeddedDatabase& database, bool open = true) {
    daruz::IPtr<daruz::IFinanceiro> facade(getFinanceiro_());
    facade->SetUsuarioBanco(u"SYSDBA");
    if (open) facade->Open(daruz::FromUtf8(database.Path()));
    return facade;
  }
};

// The action raises EExpected whose message begins with `start` and holds one "|" alone.
void ExpectRefusedFirstWith(const std::function<void()>& action, std::u16string_view start) {
  try {
    action();
    ADD_FAILURE() << "not refused";
  } catch (const daruz::EExpected& e) {
    const std::u16string message = e.Message();
    EXPECT_EQ(message.rfind(start, 0), 0u) << e.what();
    EXPECT_EQ(std::count(message.begin(), message.end(), u'|'), 1) << e.what();
  } catch (const daruz::Exception& e) {
    ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
  }
}

TEST_F(LibraryHost, ExportsOnlyTheFactory) {
  EXPECT_EQ(dlsym(handle_, "CreateFinanceiro"), nullptr);
  EXPECT_EQ(dlsym(handle_, "_Z16CreateFinanceirov"), nullptr);
  EXPECT_EQ(dlsym(handle_, "_Z16DaruzLibraryLoadv"), nullptr);
}

TEST_F(LibraryHost, CatchesThePublicExceptionsByClass) {
  EmbeddedDatabase database(SchemaScripts() + "update INFO set VERSAOBD = 458;");
  daruz::IPtr<daruz::IFinanceiro> facade = NewFacade(database, false);
  const std::u16string versions = u"DLL incompatível com a versão do banco. \n\rVersão da DLL: 459\n\rVersão do Banco: 458";

  // Open reports the failure as a plain Exception.
  try {
    facade->Open(daruz::FromUtf8(database.Path()));
    ADD_FAILURE() << "Open passed";
  } catch (const daruz::EExpected& e) {
    ADD_FAILURE() << "Open raised EExpected: " << e.what();
  } catch (const daruz::Exception& e) {
    EXPECT_EQ(e.ClassName(), u"Exception");
    EXPECT_EQ(e.Message(), u"Houve uma falha na tentativa de conectar com o banco de dados: " + versions);
  }
  EXPECT_FALSE(facade->IsOpen());

  // A start on the closed facade connects, and the schema check's EExpected reaches the host.
  try {
    facade->StartTransaction();
    ADD_FAILURE() << "StartTransaction passed";
  } catch (const daruz::EExpected& e) {
    EXPECT_EQ(e.ClassName(), u"EExpected");
    EXPECT_EQ(e.Message(), versions);
    EXPECT_EQ(std::string(e.what()), daruz::ToUtf8(versions));
  }
}

TEST_F(LibraryHost, OpensSelectsTheCompanyAndAnswersVersions) {
  EmbeddedDatabase database(SchemaScripts() + "insert into EMP (CODIGO, NOME) values ('01', 'Um');");
  daruz::IPtr<daruz::IFinanceiro> facade = NewFacade(database);
  EXPECT_TRUE(facade->IsOpen());
  EXPECT_EQ(facade->GetVersion(), u"1.1.131");
  EXPECT_EQ(facade->GetVersionDB(), 461);
  EXPECT_EQ(facade->GetDriverNameBanco(), u"INTRBASE");
  facade->SetEmpresa(u"01");
  EXPECT_EQ(facade->GetEmpresa(), u"01");

  void* same = nullptr;
  ASSERT_EQ(facade->QueryInterface(daruz::IFinanceiro::IID, &same), daruz::S_OK);
  EXPECT_EQ(same, facade.get());
  EXPECT_EQ(facade->AddRef(), -1);  // not counted: the library owns the facade
  facade->Close();
  EXPECT_FALSE(facade->IsOpen());
}

// On a database of the schema scripts alone, with the rows a host's company would have: a
// service without ISS rate of its own takes the establishment's rate for its modality, and the
// customers list with their contracted services.
TEST_F(LibraryHost, ASchemaOnlyDatabaseSavesAServiceReceivableAndListsCustomersWithServices) {
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows +
                            "insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL, MDS_CODIGO, AQUISICAO) "
                            "  values ('01', '000001', '0001', 1, '01', '2024-01-10');");
  daruz::IPtr<daruz::IFinanceiro> facade = NewFacade(database);
  facade->SetEmpresa(u"01");

  daruz::IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
  receivable->Append();
  receivable->SetCliente(u"45723174000110");
  receivable->SetEstabelecimento(u"01");
  receivable->SetReceita(u"3.02");
  receivable->SetCentroResultados(u"01");
  receivable->SetDocumento(u"NF-1");
  receivable->SetEmissao(45352);  // 01/03/2024
  daruz::IPtr<daruz::IServicosaReceber> services = receivable->GetServicosaReceber();
  services->Append();
  services->SetServico(u"0001");
  services->SetModalidade(u"01");
  services->SetValor(1000);
  services->Post();
  daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();
  instalments->Append();
  instalments->SetVencimento(45383);  // 01/04/2024
  instalments->SetValor(970);
  instalments->Post();
  receivable->Post();
  EXPECT_DOUBLE_EQ(receivable->GetISS(), 30);  // 3% of the establishment's modality
  EXPECT_DOUBLE_EQ(receivable->GetValor(), 1000);

  const std::u16string customers = facade->GetListaClientes(true, u"", true);
  for (const char16_t* member : {u"\"CODIGO\":\"000001\"", u"\"Servicos\":[{\"CODSERVICO\":\"0001\"",
                                 u"\"CODMODALIDADE\":\"01\"", u"\"DTSUSPENDFIM\":\"\""})
    EXPECT_NE(customers.find(member), std::u16string::npos) << daruz::ToUtf8(member) << " in " << daruz::ToUtf8(customers);
}

// A save that the database could not store as given reaches the host as EExpected whose
// message begins with the Portuguese user part, once, the detail after the one "|"; nothing is
// stored.
TEST_F(LibraryHost, ATooLongNameIsRefusedWithThePortugueseMessageFirst) {
  EmbeddedDatabase database(SchemaScripts() + "insert into EMP (CODIGO, NOME) values ('01', 'Um');");
  daruz::IPtr<daruz::IFinanceiro> facade = NewFacade(database);
  facade->SetEmpresa(u"01");
  daruz::IPtr<daruz::ICliente> customer = facade->GetCliente();
  customer->Append();
  customer->SetNome(std::u16string(300, u'N'));
  customer->SetCNPJCPF(u"45723174000110");
  ExpectRefusedFirstWith([&] { customer->Post(); },
                         u"O campo NOME aceita até 80 caracteres; o texto tem 300.|Field NOME: the text has 300 "
                         u"characters, more than the 80 of its column");
  EXPECT_EQ(database.QueryText("select count(*) from CLI"), "0");
}

// A text longer than its column is a code that cannot be found where it is looked up, and is
// never written: a slip number moved to one is refused as EExpected, the Portuguese part with its
// limit before the one "|", and the slip keeps its number, id and due date.
TEST_F(LibraryHost, ATextLongerThanItsColumnFindsNothingAndIsRefusedWhereWritten) {
  EmbeddedDatabase database(
      SchemaScripts() +
      "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
      "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
      "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, DOCUMENTO) values ('01', 'A1', '01', 'NF-1');"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC, NRBOLETO, IDBLOQUETE) "
      "  values ('01', 'A1', 1, 10, '2024-04-01', '222', 1);");
  daruz::IPtr<daruz::IFinanceiro> facade = NewFacade(database);
  facade->SetEmpresa(u"01");
  EXPECT_EQ(facade->GetListaEstabelecimentos(u"01"), daruz::TLista{u"01|Matriz"});
  EXPECT_EQ(facade->GetListaEstabelecimentos(std::u16string(300, u'0')), daruz::TLista{});

  daruz::IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
  ASSERT_TRUE(receivable->Find(u"A1"));
  const std::u16string slip(40, u'7');
  EXPECT_EQ(receivable->GetCodigoWithBoleto(slip, 1), u"");
  EXPECT_EQ(receivable->AlteraVencimentoDiversoEmAberto(45566, slip, u"999", 1, 2), u"Boleto inexistente.");
  ExpectRefusedFirstWith([&] { receivable->AlteraVencimentoDiversoEmAberto(45566, u"222", slip, 1, 2); },
                         u"O parâmetro NewNrBoleto aceita até 30 caracteres; o texto tem 40.|Parameter NewNrBoleto: "
                         u"the text has 40 characters, more than the 30 it takes");
  EXPECT_EQ(database.QueryText("select NRBOLETO || '/' || IDBLOQUETE || '/' || cast(DTVENC as date) from VDR"),
            "222/1/2024-04-01");
}

// A code longer than its column is a code without rows, at any length: the look-ups find
// nothing, the lists are empty and SetEmpresa selects a company as it selects any without rows,
// where the engine's limits on index keys and on parameters would otherwise show. Each code
// begins with a stored one.
TEST_F(LibraryHost, ACodeOfAnyLengthBeyondItsColumnFindsNothing) {
  EmbeddedDatabase database(
      SchemaScripts() + kHostCompanyRows +
      "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, DOCUMENTO) values ('01', '20240300001', '01', 'NF-1');");
  daruz::IPtr<daruz::IFinanceiro> facade = NewFacade(database);
  facade->SetEmpresa(u"01");
  daruz::IPtr<daruz::ICliente> customer = facade->GetCliente();
  daruz::IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
  using Tail = std::u16string;
  const struct {
    const char* name;
    std::function<std::string(const Tail&)> answer;
    std::string expected;
  } cases[] = {
      {"a customer by CNPJ/CPF",
       [&](const Tail& tail) { return customer->Find(u"45723174000110" + tail) ? "found" : "none"; }, "none"},
      {"the customers' list of one CNPJ/CPF",
       [&](const Tail& tail) { return daruz::ToUtf8(facade->GetListaClientes(true, u"45723174000110" + tail, false)); },
       "[]"},
      {"a receivable",
       [&](const Tail& tail) { return receivable->Find(u"20240300001" + tail) ? "found" : "none"; }, "none"},
      {"a company's establishments",
       [&](const Tail& tail) { return std::to_string(facade->GetListaEstabelecimentos(u"01" + tail).size()); }, "0"},
      {"a company selected",
       [&](const Tail& tail) {
         facade->SetEmpresa(u"01" + tail);
         const std::string selected = facade->GetEmpresa() == u"01" + tail ? "selected" : "not selected";
         facade->SetEmpresa(u"01");
         return selected;
       },
       "selected"},
  };
  for (const std::size_t length : {2000u, 40000u}) {
    const Tail tail(length, u'7');
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length) + " characters more");
      try {
        EXPECT_EQ(c.answer(tail), c.expected);
      } catch (const daruz::Exception& e) {
        ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << daruz::ToUtf8(e.Message().substr(0, 300));
      }
    }
  }
}

// The one session per process, as a host may use it: two facades on two threads, whose calls the
// host serialises (one lock around each step). Each saves into its own company, with the audit
// rows of that company; the process-wide session pointer that each facade replaces is read by
// the other's saves without a data race (checked under ThreadSanitizer).
TEST_F(LibraryHost, TwoFacadesOnTwoThreadsWhoseCallsTheHostSerialises) {
  EmbeddedDatabase database(SchemaScripts() +
                            "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
                            "insert into EMP (CODIGO, NOME) values ('02', 'Dois');");
  database.Detach();
  std::mutex host;
  auto work = [&](const std::u16string& company, const std::u16string& document) {
    daruz::IPtr<daruz::IFinanceiro> facade;
    {
      std::lock_guard step(host);
      facade = NewFacade(database);
    }
    for (int i = 0; i < 3; ++i) {
      std::lock_guard step(host);
      facade->SetEmpresa(company);
      daruz::IPtr<daruz::ICliente> customer = facade->GetCliente();
      customer->Append();
      customer->SetNome(u"Cliente " + company);
      customer->SetCNPJCPF(document + static_cast<char16_t>(u'0' + i));
      customer->Post();
    }
  };
  std::thread first(work, u"01", u"1122233300018");
  std::thread second(work, u"02", u"4455566600019");
  first.join();
  second.join();

  EXPECT_EQ(database.QueryText("select count(*) from CLI where EMP_CODIGO = '01' and NOME = 'Cliente 01'"), "3");
  EXPECT_EQ(database.QueryText("select count(*) from CLI where EMP_CODIGO = '02' and NOME = 'Cliente 02'"), "3");
  EXPECT_EQ(database.QueryText("select count(*) from AUD where MODULO = 'CLI' and EMP_CODIGO = '01'"), "3");
  EXPECT_EQ(database.QueryText("select count(*) from AUD where MODULO = 'CLI' and EMP_CODIGO = '02'"), "3");
}

// Two facades on two database files. Whatever became of the first facade, the second works in
// its own file alone: the customer it saves (its code drawn there, its audit row), the companies
// it lists and the receivable it finds; the first file is neither written nor reopened. The
// host makes the second facade on the first one's thread or on another thread, and works with
// it on the first one's thread.
TEST_F(LibraryHost, EachFacadeWorksInItsOwnDatabase) {
  enum class First { NeverOpened, Open, Closed };
  struct Case {
    const char* name;
    First first;
    bool secondMadeOnAnotherThread;
  };
  const Case cases[] = {
      {"first never opened", First::NeverOpened, false},
      {"first open", First::Open, false},
      {"first closed", First::Closed, false},
      {"first never opened, second made on another thread", First::NeverOpened, true},
      {"first open, second made on another thread", First::Open, true},
      {"first closed, second made on another thread", First::Closed, true},
  };
  EmbeddedDatabase firstFile(SchemaScripts() +
                             "insert into EMP (CODIGO, NOME) values ('01', 'Alfa');"
                             "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) "
                             "  values ('01', '000041', 'Cliente Alfa', '11222333000181');");
  EmbeddedDatabase secondFile(SchemaScripts() +
                              "insert into EMP (CODIGO, NOME) values ('01', 'Beta');"
                              "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) "
                              "  values ('01', '000007', 'Cliente Beta', '11222333000181');"
                              "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240100001');");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the files' own rows.
    firstFile.ExecuteScript("delete from AUD; delete from CLI where CODIGO <> '000041'");
    secondFile.ExecuteScript("delete from AUD; delete from CLI where CODIGO <> '000007'");

    daruz::IPtr<daruz::IFinanceiro> first = NewFacade(firstFile, c.first != First::NeverOpened);
    if (c.first != First::NeverOpened) first->SetEmpresa(u"01");
    if (c.first == First::Closed) first->Close();
    daruz::IPtr<daruz::IFinanceiro> second;
    if (c.secondMadeOnAnotherThread)
      std::thread([&] { second = NewFacade(secondFile); }).join();
    else
      second = NewFacade(secondFile);

    try {
      second->SetEmpresa(u"01");
      daruz::IPtr<daruz::ICliente> customer = second->GetCliente();
      customer->Append();
      customer->SetNome(u"Cliente Novo");
      customer->SetCNPJCPF(u"45723174000110");
      customer->Post();
      EXPECT_EQ(customer->GetCodigo(), u"000008");  // the second file's greatest code plus one
      EXPECT_EQ(second->GetListaEmpresas(), daruz::IListaEmpresas{u"01|Beta"});
      EXPECT_TRUE(second->GetContasaReceber()->Find(u"20240100001"));
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << daruz::ToUtf8(e.Message());
    }
    EXPECT_EQ(secondFile.QueryText("select count(*) from CLI"), "2");
    EXPECT_EQ(secondFile.QueryText("select count(*) from AUD where MODULO = 'CLI'"), "1");
    EXPECT_EQ(firstFile.QueryText("select count(*) from CLI"), "1");
    EXPECT_EQ(firstFile.QueryText("select count(*) from AUD"), "0");
    EXPECT_EQ(first->IsOpen(), c.first == First::Open);
  }
}

// The bytes the process's allocator has handed out and not taken back: the library's heap, as
// the host shares it.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A long-running host gets a module once and keeps it: two thousand rounds of finding a customer
// through the same ICliente and closing it leave the heap where the first rounds took it.
TEST_F(LibraryHost, RoundsThroughAModuleGotOnceKeepTheHeapFlat) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator holds freed memory back";
#endif
  EmbeddedDatabase database(SchemaScripts() +
                            "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
                            "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) "
                            "  values ('01', '000001', 'Papelaria Central', '45723174000110');");
  daruz::IPtr<daruz::IFinanceiro> facade = NewFacade(database);
  facade->SetEmpresa(u"01");
  daruz::IPtr<daruz::ICliente> customer = facade->GetCliente();
  auto rounds = [&](int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(customer->Find(u"45723174000110"));
      ASSERT_EQ(customer->GetCodigo(), u"000001");
      customer->Close();
    }
  };
  rounds(200);
  if (HasFatalFailure()) return;
  const std::size_t warm = HeapInUse();
  rounds(1800);
  const std::size_t after = HeapInUse();
  EXPECT_LT(after, warm + (4u << 20)) << "after 200 rounds " << warm << " bytes, after 2000 " << after;
}

// The rows of a company that saves a receivable of one service: establishment, collection agent,
// customer (CNPJ 45723174000110, code Customer), revenue, result centre, service, modality and
// the establishment's ISS rate for it, codes of receivables drawn by period and the period's
// counter at Counter for March 2024.
std::string CompanyRows(const std::string& company, const std::string& name, const std::string& customer,
                        int counter) {
  const std::string e = "'" + company + "'";
  return "insert into EMP (CODIGO, NOME) values (" + e + ", '" + name + "');"
         "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values (" + e + ", '01', 'Matriz', 0);"
         "insert into COB (EMP_CODIGO, CODIGO, NOME) values (" + e + ", '0001', 'Banco');"
         "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, COB_CODIGO, EXTERIOR, GERANFAUTO, ISS) "
         "  values (" + e + ", '" + customer + "', 'Papelaria Central', '45723174000110', '0001', 0, 0, 1);"
         "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values (" + e + ", '3.02', 'Servicos', 'E');"
         "insert into CRS (EMP_CODIGO, CODIGO, NOME) values (" + e + ", '01', 'Grafica');"
         "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS) values (" + e + ", '0001', 'Impressao', 1);"
         "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS) values (" + e + ", '01', 'Normal', 1);"
         "insert into AES (EMP_CODIGO, EST_CODIGO, MDS_CODIGO, ALIQISS) values (" + e + ", '01', '01', 3);"
         "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values (" + e + ", 'UTILIZARMESANO', '1');"
         "insert into KCRE_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values (" + e + ", '202403', " +
         std::to_string(counter) + ");";
}

// What a database file holds of customers, receivables, their services, audit rows and the
// receivables' code counters.
std::string Contents(EmbeddedDatabase& file) {
  return "CLI " + file.QueryText("select count(*) from CLI") + ", CRE " + file.QueryText("select count(*) from CRE") +
         ", SCR " + file.QueryText("select count(*) from SCR") + ", AUD " + file.QueryText("select count(*) from AUD") +
         ", KCRE " + file.QueryText("select list(EMP_CODIGO || '/' || ANOMES || '=' || CODIGO) from KCRE_CODIGO");
}

const std::u16string kReplacedSession = u"Este módulo pertence a uma sessão substituída por um GetFinanceiro mais novo.|";

// Two database files of CompanyRows: the earlier facade's (company 01, customer 000041, counter
// 41) and the newer one's (company 02, customer 000007, counter 7), back to those rows before
// each test.
class TwoFacadesTwoFiles : public LibraryHost {
 protected:
  static void SetUpTestSuite() {
    LibraryHost::SetUpTestSuite();
    earlierFile_ = new EmbeddedDatabase(SchemaScripts() + CompanyRows("01", "Alfa", "000041", 41));
    newerFile_ = new EmbeddedDatabase(SchemaScripts() + CompanyRows("02", "Beta", "000007", 7));
  }
  static void TearDownTestSuite() {
    delete earlierFile_;
    delete newerFile_;
  }
  void SetUp() override { ResetFiles(); }
  static void ResetFiles() {
    Reset(*earlierFile_, "000041", 41);
    Reset(*newerFile_, "000007", 7);
  }
  static void Reset(EmbeddedDatabase& file, const std::string& customer, int counter) {
    file.ExecuteScript("delete from SCR; delete from VDR; delete from CRE; delete from AUD;"
                       "delete from CLI where CODIGO <> '" + customer + "';"
                       "delete from KCRE_CODIGO where ANOMES <> '202403';"
                       "update KCRE_CODIGO set CODIGO = " + std::to_string(counter));
  }

  static EmbeddedDatabase* earlierFile_;
  static EmbeddedDatabase* newerFile_;
};

EmbeddedDatabase* TwoFacadesTwoFiles::earlierFile_ = nullptr;
EmbeddedDatabase* TwoFacadesTwoFiles::newerFile_ = nullptr;

// A module made before a newer GetFinanceiro belongs to a replaced session: whatever the host
// does with it afterwards that reads or writes records is refused as EExpected, and neither the
// earlier facade's database nor the newer one's changes. Each case begins its work on the earlier
// facade, then the host makes a facade on another file and goes on with the earlier module; an
// earlier facade the host closed in between stays closed.
TEST_F(TwoFacadesTwoFiles, AnEarlierFacadesModuleIsRefusedAfterANewerGetFinanceiroAndNeitherDatabaseChanges) {
  using Then = std::function<void()>;
  struct Case {
    const char* name;
    // Runs on the earlier facade; answers what the host then does with its module.
    std::function<Then(daruz::IFinanceiro&)> begin;
    // The earlier facade is closed after the newer one is made, and stays closed.
    bool earlierClosed = false;
  };
  const Case cases[] = {
      {"a new customer's save",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::ICliente> customer = f.GetCliente();
         customer->Append();
         customer->SetNome(u"Cliente Novo");
         customer->SetCNPJCPF(u"11222333000181");
         return [customer] { customer->Post(); };
       }},
      {"a new receivable's save, its code drawn already",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
         FillHostReceivable(*receivable, u"0001", u"01", 970);  // 970 after the 3% ISS
         return [receivable] { receivable->Post(); };
       }},
      {"a service appended to a receivable begun before",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
         receivable->Append();
         daruz::IPtr<daruz::IServicosaReceber> services = receivable->GetServicosaReceber();
         return [receivable, services] { services->Append(); };
       }},
      {"a find",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::ICliente> customer = f.GetCliente();
         return [customer] { customer->FindCodigo(u"000041"); };
       }},
      {"an append",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
         return [receivable] { receivable->Append(); };
       }},
      {"an edit of a record found before",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::ICliente> customer = f.GetCliente();
         EXPECT_TRUE(customer->FindCodigo(u"000041"));
         return [customer] {
           customer->Edit();
           customer->SetNome(u"Outro Nome");
           customer->Post();
         };
       }},
      {"a deletion of a record found before",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::ICliente> customer = f.GetCliente();
         EXPECT_TRUE(customer->FindCodigo(u"000041"));
         return [customer] { customer->Delete(); };
       }},
      {"the next number of a customer's services",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::ICliente> customer = f.GetCliente();
         EXPECT_TRUE(customer->FindCodigo(u"000041"));
         daruz::IPtr<daruz::IServicosCliente> services = customer->GetServicosCliente();
         return [customer, services] { services->GetProximoSequencial(); };
       }},
      {"an expense line of a payable",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::IContasaPagar> payable = f.GetContasaPagar();
         payable->Append();
         daruz::IPtr<daruz::IDespesasaPagar> expenses = payable->GetDespesasaPagar();
         expenses->Append();
         expenses->SetDespesa(u"3.02");
         expenses->SetValor(100);
         return [payable, expenses] { expenses->Post(); };
       }},
      {"a receivable whose revenue's nature is checked",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
         receivable->Append();
         receivable->SetReceita(u"9.99");
         return [receivable] { receivable->Post(); };
       }},
      {"a find after the earlier facade's Close",
       [](daruz::IFinanceiro& f) -> Then {
         daruz::IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
         return [receivable] { receivable->Find(u"20240300001"); };
       },
       true},
  };
  EmbeddedDatabase& earlierFile = *earlierFile_;
  EmbeddedDatabase& newerFile = *newerFile_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    daruz::IPtr<daruz::IFinanceiro> earlier = NewFacade(earlierFile);
    earlier->SetEmpresa(u"01");
    Then then;
    try {
      then = c.begin(*earlier);
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << "before the newer facade: " << e.what();
      continue;
    }
    daruz::IPtr<daruz::IFinanceiro> newer = NewFacade(newerFile);
    newer->SetEmpresa(u"02");
    if (c.earlierClosed) earlier->Close();
    const std::string earlierRows = Contents(earlierFile);
    const std::string newerRows = Contents(newerFile);

    try {
      then();
      ADD_FAILURE() << "not refused";
    } catch (const daruz::EExpected& e) {
      EXPECT_EQ(e.Message().rfind(kReplacedSession, 0), 0u) << e.what();
      EXPECT_EQ(std::count(e.Message().begin(), e.Message().end(), u'|'), 1) << e.what();
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
    }
    EXPECT_EQ(Contents(earlierFile), earlierRows);
    EXPECT_EQ(Contents(newerFile), newerRows);
    EXPECT_EQ(earlier->IsOpen(), !c.earlierClosed);
  }
}

// One operation of a module of a replaced session: noted in NotRefused unless it raised the
// session's refusal.
struct ExpectRefused {
  std::string module;
  std::vector<std::string>* notRefused;

  template <class Call>
  void operator()(const char* operation, Call&& call) const {
    const std::string where = module + "." + operation;
    try {
      call();
      notRefused->push_back(where + ": not refused");
    } catch (const daruz::EExpected& e) {
      if (e.Message().rfind(kReplacedSession, 0) != 0) notRefused->push_back(where + ": " + e.what());
    } catch (const daruz::Exception& e) {
      notRefused->push_back(where + ": " + daruz::ToUtf8(e.ClassName()) + ": " + e.what());
    }
  }
};

// Every entity module the earlier facade hands out, and every child those hand out, called
// through each operation of its interface (the header's, walked as it declares them) after a
// newer GetFinanceiro: each call is refused before anything of the module runs, the getters,
// moves and end tests as much as the saves, and neither database changes.
TEST_F(TwoFacadesTwoFiles, EveryOperationOfAReplacedSessionsModulesIsRefused) {
  EmbeddedDatabase& earlierFile = *earlierFile_;
  EmbeddedDatabase& newerFile = *newerFile_;
  daruz::IPtr<daruz::IFinanceiro> earlier = NewFacade(earlierFile);
  earlier->SetEmpresa(u"01");

  std::vector<std::pair<std::string, std::function<void(const ExpectRefused&)>>> modules;
  auto collect = [&modules](auto& self, const std::string& path, auto module) -> void {
    using Interface = std::remove_reference_t<decltype(*module)>;
    // The stock balances and the DANFE are objects of their own, no modules of the session.
    if constexpr (!std::is_same_v<Interface, daruz::IAlmoxarifado> && !std::is_same_v<Interface, daruz::IDanfe>) {
      modules.emplace_back(path, [module](const ExpectRefused& expect) {
        daruz::every_operation::Operations(*module, expect);
      });
      daruz::every_operation::Children(*module,
                                       [&](const char* name, auto get) { self(self, path + "." + name, get()); });
    }
  };
  daruz::every_operation::Children(*earlier, [&](const char* name, auto get) { collect(collect, name, get()); });
  std::vector<std::string> paths;
  for (const auto& module : modules) paths.push_back(module.first);
  for (const char* child : {"GetCliente.GetServicosCliente",
                            "GetContasaReceber.GetServicosaReceber.GetComissionadosServicosaReceber"})
    EXPECT_NE(std::find(paths.begin(), paths.end(), child), paths.end()) << child;

  daruz::IPtr<daruz::IFinanceiro> newer = NewFacade(newerFile);
  newer->SetEmpresa(u"02");
  const std::string earlierRows = Contents(earlierFile);
  const std::string newerRows = Contents(newerFile);
  std::vector<std::string> notRefused;
  for (const auto& [path, operations] : modules) operations(ExpectRefused{path, &notRefused});
  for (const std::string& failure : notRefused) ADD_FAILURE() << failure;
  EXPECT_EQ(Contents(earlierFile), earlierRows);
  EXPECT_EQ(Contents(newerFile), newerRows);
}

// One setter of a date or value of a module: noted in Failures unless each number that is not
// finite raises EExpected "Valor inválido para o campo <the setter's name without Set>." and -0
// anything else or nothing; the largest and least finite numbers may meet that refusal too (a date
// setter's, beyond the dates a column holds) or none.
struct ExpectNotFiniteRefused {
  std::string module;
  std::vector<std::string>* failures;
  std::vector<std::string>* visited;

  template <class Set>
  void operator()(const char* operation, Set&& set) const {
    visited->push_back(module + "." + operation);
    const std::u16string refusal = u"Valor inválido para o campo " + daruz::FromUtf8(operation + 3) + u".|";
    for (const double value : {std::nan(""), HUGE_VAL, -HUGE_VAL, DBL_MAX, -DBL_MAX, -0.0}) {
      bool refused = false;
      try {
        set(value);
      } catch (const daruz::EExpected& e) {
        refused = e.Message().rfind(refusal, 0) == 0 &&
                  std::count(e.Message().begin(), e.Message().end(), u'|') == 1;
      } catch (const daruz::Exception&) {
        // Another refusal (no row in insert or edit state): the value was not taken for one.
      }
      if (std::abs(value) == DBL_MAX) continue;
      if (refused == std::isfinite(value))
        failures->push_back(module + "." + operation + "(" + std::to_string(value) + "): " +
                            (refused ? "refused" : "not refused"));
    }
  }
};

// Every setter of a date or value (double, TDateTime) of every entity module the facade hands
// out, and of every child those hand out (the header's, walked as it declares them), given NaN and
// the infinities raises the refusal naming its field before the module's own setter runs (in a
// module with no row in insert or edit state, whose setter would raise otherwise), and is not
// refused so for -0; the database is unchanged.
TEST_F(TwoFacadesTwoFiles, EverySetterOfADateOrValueRefusesANumberThatIsNotFinite) {
  EmbeddedDatabase& file = *earlierFile_;
  daruz::IPtr<daruz::IFinanceiro> facade = NewFacade(file);
  facade->SetEmpresa(u"01");
  const std::string rows = Contents(file);
  std::vector<std::string> failures, visited;
  auto walk = [&](auto& self, const std::string& path, auto module) -> void {
    using Interface = std::remove_reference_t<decltype(*module)>;
    if constexpr (!std::is_same_v<Interface, daruz::IAlmoxarifado> && !std::is_same_v<Interface, daruz::IDanfe>) {
      daruz::every_operation::NumberSetters(*module, ExpectNotFiniteRefused{path, &failures, &visited});
      daruz::every_operation::Children(*module,
                                       [&](const char* name, auto get) { self(self, path + "." + name, get()); });
    }
  };
  daruz::every_operation::Children(*facade, [&](const char* name, auto get) { walk(walk, name, get()); });
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  for (const char* setter : {"GetContasaPagar.GetVencimentosaPagar.SetVencimento", "GetVencimentosaPagar.SetValor",
                             "GetContasaReceber.GetServicosaReceber.GetComissionadosServicosaReceber.SetPercentualComissao",
                             "GetEntradas.GetItensEntrada.SetQuantidade", "GetBaixaVencimentoaReceber.SetData"})
    EXPECT_NE(std::find(visited.begin(), visited.end(), setter), visited.end()) << setter;
  EXPECT_EQ(Contents(file), rows);
}

// A module made after a newer GetFinanceiro, through that facade or through an earlier one,
// works wholly in the newest facade's database and session: the receivable's code is drawn from
// the counter there, and its row, its service and its audit row are stored there; the earlier
// facade's file is not touched. The earlier facade's company and lists are the newest session's.
TEST_F(TwoFacadesTwoFiles, AModuleMadeAfterANewerGetFinanceiroWorksWhollyInTheNewestDatabase) {
  const struct {
    const char* name;
    bool throughTheEarlierFacade;
  } cases[] = {{"through the earlier facade", true}, {"through the newer facade", false}};
  EmbeddedDatabase& earlierFile = *earlierFile_;
  EmbeddedDatabase& newerFile = *newerFile_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFiles();
    daruz::IPtr<daruz::IFinanceiro> earlier = NewFacade(earlierFile);
    earlier->SetEmpresa(u"01");
    daruz::IPtr<daruz::IFinanceiro> newer = NewFacade(newerFile);
    daruz::IFinanceiro& host = c.throughTheEarlierFacade ? *earlier : *newer;
    const std::string earlierRows = Contents(earlierFile);

    try {
      host.SetEmpresa(u"02");
      EXPECT_EQ(earlier->GetEmpresa(), u"02");
      EXPECT_EQ(newer->GetEmpresa(), u"02");
      EXPECT_EQ(earlier->GetListaEmpresas(), daruz::IListaEmpresas{u"02|Beta"});
      daruz::IPtr<daruz::IContasaReceber> receivable = host.GetContasaReceber();
      FillHostReceivable(*receivable, u"0001", u"01", 970);  // 970 after the 3% ISS
      receivable->Post();
      EXPECT_EQ(receivable->GetCodigo(), u"20240300008");  // the newer file's counter plus one
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
    }
    EXPECT_EQ(newerFile.QueryText("select list(EMP_CODIGO || '/' || CODIGO) from CRE"), "02/20240300008");
    EXPECT_EQ(newerFile.QueryText("select list(CRE_CODIGO) from SCR"), "20240300008");
    EXPECT_EQ(newerFile.QueryText("select list(CHAVE) from AUD where MODULO = 'CRE'"), "20240300008");
    EXPECT_EQ(newerFile.QueryText("select CODIGO from KCRE_CODIGO"), "8");
    EXPECT_EQ(Contents(earlierFile), earlierRows);
    EXPECT_TRUE(earlier->IsOpen());
  }
}

// The earlier facade's transaction runs on the newest facade's connection: a save through a
// module it makes inside StartTransaction is undone by its Rollback, code draw included, and the
// earlier facade's own file is not touched.
TEST_F(TwoFacadesTwoFiles, AnEarlierFacadesRollbackUndoesASaveMadeInsideItsTransaction) {
  EmbeddedDatabase& earlierFile = *earlierFile_;
  EmbeddedDatabase& newerFile = *newerFile_;
  daruz::IPtr<daruz::IFinanceiro> earlier = NewFacade(earlierFile);
  earlier->SetEmpresa(u"01");
  daruz::IPtr<daruz::IFinanceiro> newer = NewFacade(newerFile);
  newer->SetEmpresa(u"02");
  const std::string earlierRows = Contents(earlierFile);
  const std::string newerRows = Contents(newerFile);

  try {
    earlier->StartTransaction();
    daruz::IPtr<daruz::IContasaReceber> receivable = earlier->GetContasaReceber();
    FillHostReceivable(*receivable, u"0001", u"01", 970);  // 970 after the 3% ISS
    receivable->Post();
    daruz::IPtr<daruz::ICliente> customer = earlier->GetCliente();
    customer->Append();
    customer->SetNome(u"Cliente Novo");
    customer->SetCNPJCPF(u"11222333000181");
    customer->Post();
    EXPECT_EQ(newerFile.QueryText("select count(*) from CRE"), "0");  // not committed yet
    earlier->Rollback();
  } catch (const daruz::Exception& e) {
    ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
  }
  EXPECT_EQ(Contents(newerFile), newerRows);
  EXPECT_EQ(Contents(earlierFile), earlierRows);
}

// A host that unloads the library before it ends (run alone: another suite's handle would keep
// the library loaded). The unload steps run at the unload, while the library is still there, and
// nothing of it is left to be called at exit. The library works on a thread of the host that has
// ended by then (the per-thread objects of a thread still running would keep it loaded).
TEST(LibraryUnload, TheUnloadStepsRunWhenTheHostUnloadsTheLibrary) {
  EmbeddedDatabase database(SchemaScripts() + "insert into EMP (CODIGO, NOME) values ('01', 'Um');");
  void* handle = dlopen(DARUZ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto getFinanceiro = reinterpret_cast<daruz::TGetFinanceiro>(dlsym(handle, "GetFinanceiro"));
  ASSERT_NE(getFinanceiro, nullptr);
  std::thread([&] {
    daruz::IPtr<daruz::IFinanceiro> facade(getFinanceiro());
    facade->SetUsuarioBanco(u"SYSDBA");
    facade->Open(daruz::FromUtf8(database.Path()));
    facade->SetEmpresa(u"01");
    EXPECT_EQ(facade->GetEmpresa(), u"01");
    facade->Close();
  }).join();
  EXPECT_EQ(dlclose(handle), 0) << dlerror();
  void* still = dlopen(DARUZ_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr) << "the library stayed loaded";
  if (still != nullptr) dlclose(still);
}

}  // namespace
