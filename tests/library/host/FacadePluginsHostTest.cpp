// Two plugins of one host on one database file, as a host sees them through the public header
// alone: each plugin is a shared library that links libdaruz.so (one library in the process) and
// makes its own facade, B's last. While one facade's transaction is open, the other facade's start
// and writes are refused at once, on the connection of that transaction or on another, also once
// its owner was released or unloaded inside it; reads go on. Each scenario runs in a process of its
// own (such an owner's transaction holds the process until it ends) within a deadline, and the rows
// are checked with isql-fb once that process has ended.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "daruz/IntfFinanceiro.h"

extern char** environ;

namespace {

const std::u16string kRefused =
    u"Outra fachada tem uma transação aberta neste processo; termine-a com Commit ou Rollback antes.";
const std::u16string kRefusedElsewhere =
    u"A transação desta fachada está aberta em outra conexão; termine-a com Commit ou Rollback antes.";
// Names a scenario's database in its process (the child's tests do nothing without it).
constexpr const char* kScenarioDatabase = "DARUZ_PLUGINS_DATABASE";
// A scenario takes a few seconds; one that waits on a lock waits for ever.
constexpr std::chrono::seconds kDeadline{90};
constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024
constexpr daruz::TDateTime kMay2024 = 45413;    // 02/05/2024
// Besides the host company's rows: renegotiation carries the services over (COBRATEARSER), and
// slips may be requested (BloqRenumBoleto).
const std::string kRows = std::string(kHostCompanyRows) +
                          "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'COBRATEARSER', '1');"
                          "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'BloqRenumBoleto', '1');";

// A plugin loaded with dlopen (RTLD_LOCAL, as a host loads its plugins).
class Plugin {
 public:
  explicit Plugin(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
  }
  ~Plugin() { Unload(); }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // The plugin's facade, made by the plugin with GetFinanceiro at the first call and opened on
  // the database at Path for company 01.
  daruz::IFinanceiro& Facade(const std::string& path) {
    using TPluginFacade = daruz::IFinanceiro* (*)(const char*);
    auto facade = reinterpret_cast<TPluginFacade>(dlsym(handle_, "PluginFacade"));
    if (facade == nullptr) throw std::runtime_error("PluginFacade not found");
    return *facade(path.c_str());
  }
  // The plugin goes, and its facade is released with it.
  void Unload() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
  }

 private:
  void* handle_;
};

// Whether Write was refused for an open transaction with the message Expected (another facade's
// by default); any other failure is the test's.
bool Refused(const std::function<void()>& write, const std::u16string& expected = kRefused) {
  try {
    write();
  } catch (const daruz::EExpected& e) {
    EXPECT_EQ(e.Message().substr(0, e.Message().find(u'|')), expected) << e.what();
    return true;
  } catch (const daruz::Exception& e) {
    ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
  }
  return false;
}

void FillCustomer(daruz::ICliente& customers, const std::u16string& name, const std::u16string& document) {
  customers.Append();
  customers.SetNome(name);
  customers.SetCNPJCPF(document);
}

// A scenario's process: this executable running the scenario's test alone, with its database.
// Its exit status; -1 when it was still running at the deadline (it is killed then).
int RunScenario(const std::string& test, const std::string& path) {
  const std::string filter = "--gtest_filter=FacadePluginsScenario." + test;
  const std::string database = std::string(kScenarioDatabase) + "=" + path;
  // A scenario unloads plugins: what they made for the life of the process (their facades) was
  // made by code no longer mapped, which no leak suppression can name, and a sanitizer's leak
  // check at the exit spends minutes on it. A scenario checks no leaks.
  std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0";
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string_view(*variable).starts_with("ASAN_OPTIONS="))
      sanitizer = std::string(*variable) + ":detect_leaks=0";
    else
      environment.push_back(*variable);
  }
  environment.push_back(sanitizer.data());
  environment.push_back(const_cast<char*>(database.c_str()));
  environment.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* arguments[] = {self, const_cast<char*>(filter.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self, nullptr, nullptr, arguments, environment.data()) != 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each scenario in a process of its own, ending within the deadline with its checks passed; then
// isql-fb finds stored each save that answered, and nothing of what was refused or of the
// transactions that did not commit.
TEST(FacadePlugins, EachScenarioEndsInTimeAndStoresWhatWasAnsweredAlone) {
  struct Scenario {
    const char* test;
    std::vector<HostRow> rows;
  };
  auto row = [](const char* name, const char* sql, const char* answer) {
    return HostRow{name, {}, "", sql, answer};
  };
  const Scenario scenarios[] = {
      {"OtherFacadesWritesWaitForTheOwnersEndAndStayRefusedOnceItIsUnloaded",
       {row("A's save of its rolled-back transaction", "select count(*) from CLI where NOME = 'Cliente A1'", "0"),
        row("B's save, refused, then answered", "select count(*) from CLI where NOME = 'Cliente B1'", "1"),
        row("B's deletion, refused, then answered", "select count(*) from CLI where CODIGO = '000001'", "0"),
        row("A's save inside the transaction of its unloaded plugin",
            "select count(*) from CLI where NOME = 'Cliente A2'", "0"),
        row("B's save while that transaction holds", "select count(*) from CLI where NOME = 'Cliente B2'", "0"),
        row("B's refused receivable and renegotiation", "select count(*) from CRE", "1"),
        row("B's refused slip request", "select count(*) from MVDR", "0"),
        row("B's refused cancellation", "select count(*) from VDR where DTCANCEL is not null", "0")}},
      {"ASaveOfTheFacadeMadeAfterAReleasedOnesTransactionIsRefusedAtOnce",
       {row("the released facade's save", "select count(*) from CLI where NOME = 'Cliente 1'", "0"),
        row("the newer facade's refused save", "select count(*) from CLI where NOME = 'Cliente 2'", "0"),
        row("the rows stored before", "select count(*) from CLI", "1")}},
      {"TheOwnersWriteOnANewerFacadesConnectionIsRefusedUntilItsTransactionEnds",
       {row("the edit refused, then answered once the transaction was rolled back",
            "select FONE from CLI where CODIGO = '000001'", "2222")}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.test);
    EmbeddedDatabase database(SchemaScripts() + kRows);
    database.Detach();  // the scenario's process opens the file alone
    const int status = RunScenario(scenario.test, database.Path());
    EXPECT_NE(status, -1) << "the scenario did not end within " << kDeadline.count() << " s";
    EXPECT_EQ(status, 0) << "the scenario's process failed (its output is above)";
    const std::vector<std::string> answers = IsqlAnswers(database.Path(), scenario.rows);
    for (std::size_t i = 0; i < scenario.rows.size(); ++i)
      EXPECT_EQ(answers[i], scenario.rows[i].isqlAnswer) << scenario.rows[i].name;
  }
}

// The scenarios, each run by the test above in a process of its own.
class FacadePluginsScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv(kScenarioDatabase);
    if (path == nullptr) GTEST_SKIP() << "run by FacadePlugins in a process of its own";
    path_ = path;
  }

  std::string path_;
};

// A's transaction runs on B's connection (B's facade is the newest). While it is open, B's writes
// are refused, B's reads answer, and B's refused record waits in its module through A's Rollback,
// to be saved once A's transaction ended. With A's plugin unloaded inside its next transaction,
// B's writes stay refused.
TEST_F(FacadePluginsScenario, OtherFacadesWritesWaitForTheOwnersEndAndStayRefusedOnceItIsUnloaded) {
  Plugin a(DARUZ_PLUGIN_A);
  Plugin b(DARUZ_PLUGIN_B);
  daruz::IFinanceiro& facadeA = a.Facade(path_);
  daruz::IFinanceiro& facadeB = b.Facade(path_);
  // Made after both facades (a module made before the newer GetFinanceiro refuses every call).
  daruz::IPtr<daruz::ICliente> customersA = facadeA.GetCliente();
  daruz::IPtr<daruz::ICliente> customersB = facadeB.GetCliente();
  daruz::IPtr<daruz::ICliente> deletingB = facadeB.GetCliente();
  daruz::IPtr<daruz::IContasaReceber> receivablesB = facadeB.GetContasaReceber();
  daruz::IPtr<daruz::IContasaReceber> cancellingB = facadeB.GetContasaReceber();
  // Before any transaction, B stores a receivable, which the cancellation, the renegotiation and the
  // slip request below name.
  FillHostReceivable(*receivablesB, u"0001", u"01", 970);  // 970 after the 3% ISS
  receivablesB->Post();
  const std::u16string receivable = receivablesB->GetCodigo();

  // Each of B's writes refused, once B's reads found what they name.
  auto expectBsWritesRefused = [&](const std::u16string& name, const std::u16string& document,
                                   const std::u16string& toDelete) {
    FillCustomer(*customersB, name, document);
    EXPECT_TRUE(deletingB->FindCodigo(toDelete));
    EXPECT_TRUE(cancellingB->Find(receivable));
    struct Write {
      const char* name;
      std::function<void()> write;
    };
    const Write writes[] = {
        {"a customer's Post", [&] { customersB->Post(); }},
        {"a customer's Delete", [&] { deletingB->Delete(); }},
        {"a new receivable's first service row, which draws the receivable's code",
         [&] {
           receivablesB->Append();
           receivablesB->GetServicosaReceber()->Append();
         }},
        {"the cancellation of a receivable's open instalments",
         [&] { cancellingB->CancelaVencimentosDiversosEmAberto(kMarch2024, u"Teste"); }},
        {"RenegociarCRE", [&] { facadeB.RenegociarCRE(u"01", receivable, kMay2024, 1, 0, 0, 0); }},
        {"GetBoletoPDFStream",
         [&] {
           std::u16string pdf;
           facadeB.GetBoletoPDFStream(u"01", kMarch2024, kMarch2024, 0, 0, {receivable + u";1"}, pdf);
         }},
        {"StartTransaction", [&] { facadeB.StartTransaction(); }},
    };
    for (const Write& write : writes) {
      SCOPED_TRACE(write.name);
      EXPECT_TRUE(Refused(write.write)) << "B's write ran while A's transaction was open";
    }
  };

  try {
    facadeA.StartTransaction();
    FillCustomer(*customersA, u"Cliente A1", u"11222333000101");
    customersA->Post();
    expectBsWritesRefused(u"Cliente B1", u"44555666000101", u"000001");
    facadeA.Rollback();
    // A's transaction ended: B tries again and is answered.
    customersB->Post();
    deletingB->Delete();
    facadeB.StartTransaction();
    facadeB.Commit();

    facadeA.StartTransaction();
    FillCustomer(*customersA, u"Cliente A2", u"11222333000102");
    customersA->Post();
    a.Unload();
    expectBsWritesRefused(u"Cliente B2", u"44555666000102", customersB->GetCodigo());
  } catch (const daruz::Exception& e) {
    ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
  }
}

// Facade 1 (A's plugin) starts a transaction on its own connection, saves and is released with
// its plugin; facade 2 (B's) is made and opened afterwards, on a connection of its own. Its start
// and its save, which would wait on facade 1's locks for ever, are refused at once; its reads
// answer.
TEST_F(FacadePluginsScenario, ASaveOfTheFacadeMadeAfterAReleasedOnesTransactionIsRefusedAtOnce) {
  // Both loaded first: B's keeps the library loaded once A's goes.
  Plugin a(DARUZ_PLUGIN_A);
  Plugin b(DARUZ_PLUGIN_B);
  try {
    daruz::IFinanceiro& first = a.Facade(path_);
    daruz::IPtr<daruz::ICliente> customers1 = first.GetCliente();
    first.StartTransaction();
    FillCustomer(*customers1, u"Cliente 1", u"11222333000101");
    customers1->Post();
    customers1 = nullptr;
    a.Unload();

    daruz::IFinanceiro& second = b.Facade(path_);
    daruz::IPtr<daruz::ICliente> customers2 = second.GetCliente();
    EXPECT_TRUE(customers2->FindCodigo(u"000001"));
    EXPECT_TRUE(Refused([&] { second.StartTransaction(); })) << "the newer facade's start was accepted";
    FillCustomer(*customers2, u"Cliente 2", u"44555666000101");
    EXPECT_TRUE(Refused([&] { customers2->Post(); })) << "the newer facade's save ran";
  } catch (const daruz::Exception& e) {
    ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
  }
}

// Facade 1 (A's plugin) starts a transaction on its own connection, the newest then, and edits a
// stored customer there; facade 2 (B's) is made and opened afterwards. A module facade 1 makes
// now works on facade 2's connection, apart from facade 1's transaction: its save of that
// customer, which would wait on the transaction's lock for ever, is refused at once and stays to
// be saved once the transaction ended.
TEST_F(FacadePluginsScenario, TheOwnersWriteOnANewerFacadesConnectionIsRefusedUntilItsTransactionEnds) {
  Plugin a(DARUZ_PLUGIN_A);
  Plugin b(DARUZ_PLUGIN_B);
  try {
    daruz::IFinanceiro& first = a.Facade(path_);
    daruz::IPtr<daruz::ICliente> customers = first.GetCliente();
    FillCustomer(*customers, u"Cliente 1", u"11222333000101");
    customers->Post();
    first.StartTransaction();
    ASSERT_TRUE(customers->FindCodigo(u"000001"));
    customers->Edit();
    customers->SetFone(u"1111");
    customers->Post();

    b.Facade(path_);
    daruz::IPtr<daruz::ICliente> later = first.GetCliente();
    ASSERT_TRUE(later->FindCodigo(u"000001"));
    later->Edit();
    later->SetFone(u"2222");
    EXPECT_TRUE(Refused([&] { later->Post(); }, kRefusedElsewhere)) << "the save ran apart from the transaction";
    first.Rollback();
    later->Post();
  } catch (const daruz::Exception& e) {
    ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
  }
}

}  // namespace
