#include "facade/VtConst.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtUnidadeTrabalho.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "FacadeTestSupport.h"
#include "FakeDriver.h"
#include "LoopbackListener.h"
#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/SqlDrivers.h"
#include "framework/data/NqQueryUtils.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSystem.h"
#include "platform/FormatSettings.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"

namespace {

// The message of the exception of class E that action raises; nullopt when it raises nothing
// or something else.
template <class E>
std::optional<String> RaisedAs(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& e) {
    return e.Message();
  } catch (...) {
  }
  return std::nullopt;
}

const String kConnectFailure = u"Houve uma falha na tentativa de conectar com o banco de dados: ";

class Facade : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database_ = NewFacadeDatabase(
        "insert into USU (CODIGO, NOME, SENHA) values ('Ana', 'Ana Souza', 'segredo');"
        "insert into USU (CODIGO, NOME, SENHA) values ('BIA', 'Beatriz', '');"
        "insert into USU (CODIGO, NOME, SENHA) values ('O''Neil', 'Joe', 'x');")
                    .release();
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  void SetUp() override {
    SetSchemaVersion(459);
    database_->ExecuteScript("delete from CFOP");
  }
  static void SetSchemaVersion(int version) {
    database_->ExecuteScript("update INFO set VERSAOBD = " + std::to_string(version));
  }
  static std::string Count() { return database_->QueryText("select count(*) from CFOP"); }
  // An earlier and a newer facade (the session), both open on the suite's database, which holds
  // no CFOP row.
  static std::pair<FacadePtr, FacadePtr> EarlierAndNewer() {
    database_->ExecuteScript("delete from CFOP");
    std::pair<FacadePtr, FacadePtr> facades;
    facades.first = NewFacade();  // made first: the earlier
    facades.second = NewFacade();
    OpenFacade(*facades.first, *database_);
    OpenFacade(*facades.second, *database_);
    return facades;
  }

  static EmbeddedDatabase* database_;
};

EmbeddedDatabase* Facade::database_ = nullptr;

TEST_F(Facade, OpenChecksTheSchemaVersion) {
  SetSchemaVersion(458);
  FacadePtr facade = NewFacade();
  EXPECT_EQ(RaisedAs<Exception>([&] { OpenFacade(*facade, *database_); }),
            kConnectFailure + u"DLL incompatível com a versão do banco. \n\rVersão da DLL: 459\n\rVersão do Banco: 458");
  EXPECT_FALSE(facade->IsOpen());
  // Open wraps the cause in a plain exception.
  EXPECT_FALSE(RaisedAs<EExpected>([&] { OpenFacade(*facade, *database_); }).has_value());

  SetSchemaVersion(459);
  OpenFacade(*facade, *database_);
  EXPECT_TRUE(facade->IsOpen());
  EXPECT_EQ(facade->GetVersionDB(), 459);
  facade->Close();
  EXPECT_FALSE(facade->IsOpen());
}

// A local path that the engine cannot open fails with the engine's own message, and the user's
// credentials never go to the Firebird port of this machine, where any local user may listen.
TEST_F(Facade, OpenFailureOfALocalPathNamesTheEngineCauseAndTouchesNoSocket) {
  int port = 0;
  int listener = -1;
  try {
    listener = ListenOnLoopback(4, port, "Firebird port", 3050);
  } catch (const std::runtime_error&) {
    // Checked below without the listener.
  }
  struct CloseListener {
    int fd;
    ~CloseListener() {
      if (fd >= 0) close(fd);
    }
  } closeListener{listener};
  FacadePtr facade = NewFacade();
  facade->SetUsuarioBanco(u"SYSDBA");
  facade->SetSenhaBanco(u"segredo-local");
  const String path = UrlOf(*database_) + u".nao-existe";
  const std::optional<String> message = RaisedAs<Exception>([&] { facade->Open(path); });
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->substr(0, kConnectFailure.size()), kConnectFailure);
  EXPECT_NE(message->find(u"I/O error during \"open\" operation for file \"" + path + u"\""), String::npos)
      << StringToUtf8(*message);
  EXPECT_FALSE(facade->IsOpen());
  if (listener < 0) GTEST_SKIP() << "127.0.0.1:3050 is in use: the listener part of this test did not run";
  pollfd pending{listener, POLLIN, 0};
  EXPECT_EQ(poll(&pending, 1, 0), 0) << "a connection reached 127.0.0.1:3050";
}

// The client cuts a path at a NUL and drops the other control characters, so such a URL would open
// another file than the one named: it is refused before the open connection closes, and the
// host's transaction on it goes on.
TEST_F(Facade, OpenRefusesAControlCharacterInTheUrlAndKeepsTheOpenConnection) {
  FacadePtr facade = NewFacade();
  OpenFacade(*facade, *database_);
  const String path = UrlOf(*database_);
  facade->StartTransaction();
  ExecSQLText(facade->dtbMain, u"insert into CFOP (CODIGO) values ('1')");
  const struct {
    const char* name;
    String url;
    String refusal;
  } cases[] = {
      {"NUL after the path", path + String(1, u'\0') + u".outro",
       u"U+0000.|The database URL holds the control character U+0000 at position " +
           IntToStr(static_cast<std::int64_t>(path.size()) + 1)},
      {"NUL alone", String(1, u'\0'), u"U+0000.|The database URL holds the control character U+0000 at position 1"},
      {"line feed", u"/tmp/a\nb.fdb", u"U+000A.|The database URL holds the control character U+000A at position 7"},
      {"unit separator", u"\x1F" + path, u"U+001F.|The database URL holds the control character U+001F at position 1"},
      {"delete", path + u"\x7F", u"U+007F.|The database URL holds the control character U+007F at position " +
                                     IntToStr(static_cast<std::int64_t>(path.size()) + 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RaisedAs<Exception>([&] { facade->Open(c.url); }),
              kConnectFailure + u"O endereço do banco de dados contém o caractere de controle " + c.refusal);
    EXPECT_TRUE(facade->IsOpen());
    EXPECT_TRUE(facade->dtbMain->InTransaction());
    EXPECT_EQ(facade->dtbMain->DatabaseURL(), path);
  }
  facade->Commit();
  EXPECT_EQ(Count(), "1");
}

// Runs `body` on a thread of its own that the folder modes bind, root's override of them
// (CAP_DAC_OVERRIDE) dropped on that thread alone. False, with `body` not run, when that thread
// still makes a file in `readOnlyFolder`.
bool OnAThreadBoundByFolderModes(const std::string& readOnlyFolder, const std::function<void()>& body) {
  bool bound = false;
  std::thread([&] {
    if (::geteuid() == 0) {
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
      if (::syscall(SYS_capget, &header, data) != 0) return;
      data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
      if (::syscall(SYS_capset, &header, data) != 0) return;
    }
    const std::string probe = readOnlyFolder + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      return;
    }
    bound = true;
    body();
  }).join();
  return bound;
}

// In the C locale, which a host that never calls setlocale keeps, the client passes no name
// beyond ASCII: a file whose folder is so named, or one in a folder where the plain link that
// stands for such a file cannot be made, is refused with that cause and the path as given.
TEST_F(Facade, OpenOfAFileNoPlainNameCanReachNamesTheCause) {
  ASSERT_STREQ(nl_langinfo(CODESET), "ANSI_X3.4-1968");
  struct Case {
    const char* name;
    const char* folder;  // made in the database's folder, the file moved into it
    const char* file;
    String cause;        // after the path, up to "|"
    String detail;       // in the part after "|"
    bool readOnly;
  };
  const Case cases[] = {
      {"folder named beyond ASCII", "pasta-ção", "demo.fdb",
       u"o nome da pasta que o contém tem caracteres que o locale deste processo não representa (use um locale "
       u"UTF-8 ou uma pasta de nome ASCII).",
       u"pasta-ção\" holds characters the process's locale cannot pass to the Firebird client", false},
      // Last: the only case this process may be unable to see (a folder it cannot make read-only).
      {"read-only folder", "somente-leitura", "ação.fdb",
       u"o nome do arquivo tem caracteres que o locale deste processo não representa, e não foi possível criar "
       u"na pasta o vínculo temporário que o substitui (a pasta precisa permitir gravação).",
       u"somente-leitura/.daruz-\". Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmbeddedDatabase database;
    const std::string folder = std::filesystem::path(database.Path()).parent_path().string() + "/" + c.folder;
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    database.MoveTo(std::string(c.folder) + "/" + c.file);
    const String url = UrlOf(database);
    FacadePtr facade = NewFacade();
    facade->SetUsuarioBanco(u"SYSDBA");
    std::optional<String> message;
    auto open = [&] { message = RaisedAs<Exception>([&] { facade->Open(url); }); };
    if (c.readOnly) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                               std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
      const bool bound = OnAThreadBoundByFolderModes(folder, open);
      std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
      if (!bound) GTEST_SKIP() << "a read-only folder still takes new files from this process";
    } else {
      open();
    }
    EXPECT_FALSE(facade->IsOpen());
    if (!message) {
      ADD_FAILURE() << "opened";
      continue;
    }
    const std::size_t bar = message->find(u'|');
    EXPECT_EQ(message->substr(0, bar),
              kConnectFailure + u"Não foi possível abrir o banco de dados \"" + url + u"\": " + c.cause);
    const String detail = bar == String::npos ? String() : message->substr(bar + 1);
    EXPECT_EQ(detail.rfind(u"The database \"" + url + u"\" cannot be opened: ", 0), 0u) << StringToUtf8(detail);
    EXPECT_NE(detail.find(c.detail), String::npos) << StringToUtf8(detail);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

// The schema check, the version and the user lookup read the facade's own database, even when
// another connection is the current one.
TEST_F(Facade, ChecksAndLookupsRunOnTheFacadeConnection) {
  std::unique_ptr<EmbeddedDatabase> other = NewFacadeDatabase("update INFO set VERSAOBD = 458;");
  TComponent owner(nullptr);
  auto* current = new TNqServerConnection(&owner);
  current->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  current->SetDatabaseURL(UrlOf(*other));
  current->SetUserName(u"SYSDBA");
  current->Open();
  ASSERT_EQ(DefaultServerConnection(), current);

  FacadePtr facade = NewFacade();
  OpenFacade(*facade, *database_);
  EXPECT_EQ(facade->GetVersionDB(), 459);
  String senha;
  EXPECT_TRUE(facade->EncontraUsuario(u"ana", senha));
  EXPECT_EQ(senha, u"segredo");
}

TEST_F(Facade, NestedTransactionsReachTheDatabaseOnlyAtTheOutermostLevel) {
  FacadePtr facade = NewFacade();
  OpenFacade(*facade, *database_);
  facade->StartTransaction();
  ExecSQLText(facade->dtbMain, u"insert into CFOP (CODIGO) values ('1')");
  facade->StartTransaction();
  ExecSQLText(facade->dtbMain, u"insert into CFOP (CODIGO) values ('2')");
  EXPECT_EQ(Count(), "0");
  facade->Rollback();  // inner: only lowers the count
  EXPECT_TRUE(facade->dtbMain->InTransaction());
  EXPECT_EQ(Count(), "0");
  facade->Commit();
  EXPECT_FALSE(facade->dtbMain->InTransaction());
  EXPECT_EQ(Count(), "2");
}

TEST_F(Facade, UnmatchedCommitOrRollbackDoesNothing) {
  const std::pair<const char*, void (TdmdVtFinanceiro::*)()> cases[] = {
      {"Commit", &TdmdVtFinanceiro::Commit},
      {"Rollback", &TdmdVtFinanceiro::Rollback},
  };
  for (const auto& [name, unmatched] : cases) {
    SCOPED_TRACE(name);
    FacadePtr facade = NewFacade();
    OpenFacade(*facade, *database_);
    (facade.get()->*unmatched)();
    EXPECT_EQ(facade->Transactions(), 0);
    facade->StartTransaction();  // the outermost again: a transaction begins
    EXPECT_TRUE(facade->dtbMain->InTransaction());
    facade->Rollback();
    EXPECT_FALSE(facade->dtbMain->InTransaction());
    EXPECT_EQ(facade->Transactions(), 0);
  }
}

// Close, or Open again, inside the host's transaction rolls its work back; the host's Commit of
// it then raises (never a success for work that is gone) and its Rollback does nothing. The
// facade goes on: the next transaction starts afresh and stores its work.
TEST_F(Facade, ClosingOrReopeningInsideATransactionLosesItsWorkAndItsCommitRaises) {
  struct Case {
    const char* name;
    std::function<void(TdmdVtFinanceiro&)> closes;
    bool commit;  // the host ends the lost transaction with Commit, else with Rollback
  };
  const Case cases[] = {
      {"Close, Commit", [](TdmdVtFinanceiro& f) { f.Close(); }, true},
      {"Open, Commit", [](TdmdVtFinanceiro& f) { OpenFacade(f, *database_); }, true},
      {"Close, Rollback", [](TdmdVtFinanceiro& f) { f.Close(); }, false},
      {"Open, Rollback", [](TdmdVtFinanceiro& f) { OpenFacade(f, *database_); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    database_->ExecuteScript("delete from CFOP");
    FacadePtr facade = NewFacade();
    OpenFacade(*facade, *database_);
    facade->StartTransaction();
    ExecSQLText(facade->dtbMain, u"insert into CFOP (CODIGO) values ('1')");
    ExecSQLText(facade->dtbMain, u"insert into CFOP (CODIGO) values ('2')");
    c.closes(*facade);
    EXPECT_EQ(facade->Transactions(), 0);
    EXPECT_EQ(Count(), "0");
    if (c.commit) {
      const std::optional<String> message = RaisedAs<Exception>([&] { facade->Commit(); });
      ASSERT_TRUE(message.has_value()) << "the Commit of lost work reported success";
      EXPECT_EQ(message->rfind(u"A transação foi desfeita", 0), 0u) << StringToUtf8(*message);
    } else {
      facade->Rollback();
    }
    EXPECT_EQ(Count(), "0");
    // Settled: unmatched calls do nothing again.
    facade->Commit();
    facade->Rollback();

    facade->StartTransaction();
    ExecSQLText(facade->dtbMain, u"insert into CFOP (CODIGO) values ('3')");
    facade->Commit();
    EXPECT_EQ(Count(), "1");
    EXPECT_TRUE(facade->IsOpen());
  }
}

// After a newer facade, an earlier one's transaction runs on the connection it started on: one
// it starts then begins on the newer facade's connection, where the session's work goes, and a
// Close of its own connection leaves it open; one it had started before goes on to its end on its
// own connection. Only its outermost Commit or Rollback ends either.
TEST_F(Facade, AnEarlierFacadesTransactionRunsOnTheConnectionItStartedOn) {
  struct Case {
    const char* name;
    bool startedBeforeTheNewer;
    bool commit;
  };
  const Case cases[] = {
      {"started after the newer facade, committed", false, true},
      {"started after the newer facade, rolled back", false, false},
      {"started before the newer facade, committed", true, true},
      {"started before the newer facade, rolled back", true, false},
  };
  std::unique_ptr<EmbeddedDatabase> newerFile = NewFacadeDatabase();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    database_->ExecuteScript("delete from CFOP");
    newerFile->ExecuteScript("delete from CFOP");
    FacadePtr earlier = NewFacade();
    OpenFacade(*earlier, *database_);
    if (c.startedBeforeTheNewer) {
      earlier->StartTransaction();
      ExecSQLText(DefaultServerConnection(), u"insert into CFOP (CODIGO) values ('1')");
    }
    FacadePtr newer = NewFacade();
    OpenFacade(*newer, *newerFile);
    if (!c.startedBeforeTheNewer) {
      earlier->StartTransaction();
      ExecSQLText(DefaultServerConnection(), u"insert into CFOP (CODIGO) values ('1')");
    }
    TNqServerConnection* runsOn = c.startedBeforeTheNewer ? earlier->dtbMain : newer->dtbMain;
    EXPECT_TRUE(runsOn->InTransaction());
    earlier->StartTransaction();
    earlier->Commit();  // an inner level ends nothing
    if (!c.startedBeforeTheNewer) {
      earlier->Close();
      EXPECT_EQ(earlier->Transactions(), 1);
    }
    EXPECT_TRUE(runsOn->InTransaction());
    if (c.commit)
      earlier->Commit();
    else
      earlier->Rollback();
    EXPECT_FALSE(runsOn->InTransaction());
    EXPECT_EQ(earlier->Transactions(), 0);
    EXPECT_EQ(database_->QueryText("select count(*) from CFOP"), c.startedBeforeTheNewer && c.commit ? "1" : "0");
    EXPECT_EQ(newerFile->QueryText("select count(*) from CFOP"), !c.startedBeforeTheNewer && c.commit ? "1" : "0");
  }
}

// A connection carries one facade's transaction at a time: while one facade's transaction holds
// the session's connection (also after closing the connection rolled it back, until its Commit
// or Rollback), the other facade's StartTransaction is refused and changes nothing: neither
// facade's levels, the open transaction, its pending work. The other facade's unmatched Commit
// and Rollback then end nothing; once the holder ended, the other starts and stores its work.
// The other's writes wait for an open transaction only, not for one the close took back.
TEST_F(Facade, AnotherFacadesTransactionOnTheConnectionRefusesTheStartAndChangesNothing) {
  struct Case {
    const char* name;
    bool newerHolds;
    bool closedFirst;  // the newer facade closes the connection, rolling the holder's work back
  };
  const Case cases[] = {
      {"the earlier facade holds it, the newer starts", false, false},
      {"the newer facade holds it, the earlier starts", true, false},
      {"closing rolled the earlier facade's back, the newer starts", false, true},
  };
  const String refused = u"Outra fachada tem uma transação aberta neste processo; termine-a com Commit ou Rollback antes.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [earlier, newer] = EarlierAndNewer();
    TdmdVtFinanceiro& holder = c.newerHolds ? *newer : *earlier;
    TdmdVtFinanceiro& other = c.newerHolds ? *earlier : *newer;
    holder.StartTransaction();
    holder.StartTransaction();
    ExecSQLText(newer->dtbMain, u"insert into CFOP (CODIGO) values ('1')");
    if (c.closedFirst) newer->Close();

    const std::optional<String> message = RaisedAs<EExpected>([&] { other.StartTransaction(); });
    ASSERT_TRUE(message.has_value()) << "the start was not refused";
    EXPECT_EQ(message->substr(0, message->find(u'|')), refused);
    EXPECT_EQ(OutraFachadaEmTransacao(other), !c.closedFirst);
    EXPECT_FALSE(OutraFachadaEmTransacao(holder));
    other.Commit();
    other.Rollback();
    EXPECT_EQ(holder.Transactions(), 2);
    EXPECT_EQ(other.Transactions(), 0);
    EXPECT_EQ(newer->dtbMain->InTransaction(), !c.closedFirst);
    EXPECT_EQ(Count(), "0");

    holder.Commit();  // inner
    if (c.closedFirst)
      EXPECT_TRUE(RaisedAs<Exception>([&] { holder.Commit(); }).has_value()) << "lost work reported committed";
    else
      holder.Rollback();
    EXPECT_EQ(Count(), "0");
    other.StartTransaction();
    ExecSQLText(newer->dtbMain, u"insert into CFOP (CODIGO) values ('2')");
    other.Commit();
    EXPECT_EQ(database_->QueryText("select cast(list(CODIGO) as varchar(50)) from CFOP"), "2");
  }
}

// A transaction lost before its end stores nothing more for its facade: after the server dropped
// the connection (and a read met the drop) or another facade closed it, the facade's start, a
// statement run for it (its connection's BeforeWrite) and a unit of work for it raise EExpected
// naming the cause before they write, and count no level; after its Rollback they work again.
TEST_F(Facade, ALostTransactionRefusesTheFacadesWritesUntilItsRollback) {
  const struct {
    const char* name;
    bool dropped;  // else the newer facade's Close rolls the earlier one's transaction back
    const char16_t* refused;
  } cases[] = {
      {"dropped connection", true,
       u"A transação desta fachada foi desfeita porque a conexão com o banco de dados foi perdida; nada é gravado "
       u"até o seu Commit ou Rollback."},
      {"another facade's Close", false,
       u"A transação desta fachada foi desfeita porque outra fachada fechou ou reabriu a conexão; nada é gravado "
       u"até o seu Commit ou Rollback."},
  };
  const struct {
    const char* name;
    std::function<void(TdmdVtFinanceiro&)> write;
  } writes[] = {
      {"StartTransaction", [](TdmdVtFinanceiro& f) { f.StartTransaction(); }},
      {"a statement",
       [](TdmdVtFinanceiro& f) {
         const TFachadaAtuante atuante(&f);
         ExecSQLText(f.Sessao().dtbMain, u"insert into CFOP (CODIGO) values ('2')");
       }},
      {"a unit of work",
       [](TdmdVtFinanceiro& f) {
         const TFachadaAtuante atuante(&f);
         TUnidadeTrabalho unidade(*f.Sessao().dtbMain);
         ExecSQLText(f.Sessao().dtbMain, u"insert into CFOP (CODIGO) values ('3')");
         unidade.Confirma();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [earlier, newer] = EarlierAndNewer();
    TdmdVtFinanceiro& holder = c.dropped ? *newer : *earlier;
    holder.StartTransaction();
    ExecSQLText(newer->dtbMain, u"insert into CFOP (CODIGO) values ('1')");
    if (c.dropped) {
      database_->ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
      EXPECT_ANY_THROW(QueryValueAsInteger(newer->dtbMain, u"select count(*) from CFOP"));
    } else {
      newer->Close();
    }
    EXPECT_TRUE(holder.TemTransacaoPerdida());
    for (const auto& w : writes) {
      SCOPED_TRACE(w.name);
      const std::optional<String> message = RaisedAs<EExpected>([&] { w.write(holder); });
      ASSERT_TRUE(message.has_value()) << "the write was not refused";
      EXPECT_EQ(message->substr(0, message->find(u'|')), c.refused);
      EXPECT_EQ(holder.Transactions(), 1);
    }
    EXPECT_EQ(Count(), "0");

    holder.Rollback();
    EXPECT_FALSE(holder.TemTransacaoPerdida());
    for (const auto& w : writes) {
      SCOPED_TRACE(w.name);
      EXPECT_EQ(RaisedAs<Exception>([&] { w.write(holder); }), std::nullopt);
    }
    holder.Commit();
    EXPECT_EQ(Count(), "2");  // the statement's row and the unit's, not the lost one
  }
}

// Starting on a closed facade connects and checks the schema; a start that fails leaves no
// level pending and holds nothing: another facade starts right after it (on the same connection,
// the newest facade's), and so does the facade itself.
TEST_F(Facade, StartOnAClosedFacadeChecksTheSchemaAndAFailedStartCountsAndHoldsNothing) {
  SetSchemaVersion(458);
  FacadePtr earlier = NewFacade();
  FacadePtr facade = NewFacade();
  EXPECT_TRUE(RaisedAs<Exception>([&] { OpenFacade(*facade, *database_); }).has_value());
  EXPECT_EQ(RaisedAs<EExpected>([&] { facade->StartTransaction(); }),
            u"DLL incompatível com a versão do banco. \n\rVersão da DLL: 459\n\rVersão do Banco: 458");
  EXPECT_FALSE(facade->IsOpen());
  EXPECT_EQ(facade->Transactions(), 0);

  SetSchemaVersion(459);
  EXPECT_EQ(RaisedAs<EExpected>([&] { earlier->StartTransaction(); }), std::nullopt)
      << "the failed start held the transaction slot";
  EXPECT_EQ(earlier->Transactions(), 1);
  EXPECT_TRUE(facade->dtbMain->InTransaction());
  earlier->Rollback();
  facade->StartTransaction();
  EXPECT_TRUE(facade->IsOpen());
  EXPECT_TRUE(facade->dtbMain->InTransaction());
  facade->Rollback();
}

// Facades whose "Firebird" driver is the fake one (it answers the schema check), so that a test
// makes the connection's rollback fail; the real driver is back after each test.
class FacadeRollback : public ::testing::Test {
 protected:
  void SetUp() override {
    script_->OnSql(u"VERSAOBD", {{FakeColumn(u"VERSAOBD", SqlDataType::Integer)}, {{Variant(459)}}});
    RegisterFakeDriver(script_, u"Firebird");
  }
  void TearDown() override {
    RegisterSqlDriver(u"Firebird", [] { return std::unique_ptr<SqlConnection>(new FirebirdConnection()); });
  }

  const std::shared_ptr<FakeScript> script_ = std::make_shared<FakeScript>();
};

// The host's Rollback that the database refuses on a live connection raises the database's error
// (never a success that hides it); the transaction is over all the same (the server ends it
// either way): no level is left, and another facade starts at once.
TEST_F(FacadeRollback, ARollbackThatFailsOnALiveConnectionRaisesAndEndsTheTransaction) {
  FacadePtr other = NewFacade();
  FacadePtr facade = NewFacade();
  facade->Open(u"/dados/erp.fdb");
  facade->StartTransaction();
  script_->FailNext(u"Rollback", u"rollback refused by the server");

  const std::optional<String> message = RaisedAs<Exception>([&] { facade->Rollback(); });
  ASSERT_TRUE(message.has_value()) << "the failed Rollback reported success";
  EXPECT_EQ(message->rfind(u"rollback refused by the server", 0), 0u) << StringToUtf8(*message);
  EXPECT_TRUE(facade->IsOpen());
  EXPECT_EQ(facade->Transactions(), 0);
  EXPECT_FALSE(facade->dtbMain->InTransaction());
  other->StartTransaction();
  EXPECT_TRUE(facade->dtbMain->InTransaction());
  other->Rollback();
}

// The host's Rollback holds the facade's transaction until the connection's rollback has ended:
// while it runs (its listeners are told the transaction ended), the facade's transaction is
// still open and another facade is still held off; once it returns, or raises, it holds nothing.
TEST_F(FacadeRollback, TheTransactionIsHeldUntilTheConnectionsRollbackEnds) {
  // What the facades show while the connection's rollback tells the transaction's end.
  struct DuringRollback : TNqTransactionListener {
    const TdmdVtFinanceiro* holder = nullptr;
    const TdmdVtFinanceiro* other = nullptr;
    bool told = false, held = false, otherHeldOff = false;
    void TransactionEnded(bool) noexcept override {
      told = true;
      held = holder->TemTransacaoAberta();
      otherHeldOff = OutraFachadaEmTransacao(*other);
    }
  };
  const struct {
    const char* name;
    bool fails;
  } cases[] = {{"the rollback succeeds", false}, {"the rollback raises", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FacadePtr other = NewFacade();
    FacadePtr facade = NewFacade();
    facade->Open(u"/dados/erp.fdb");
    facade->StartTransaction();
    DuringRollback during;
    during.holder = facade.get();
    during.other = other.get();
    facade->dtbMain->AddTransactionListener(&during);
    if (c.fails) script_->FailNext(u"Rollback", u"rollback refused by the server");

    EXPECT_EQ(RaisedAs<Exception>([&] { facade->Rollback(); }).has_value(), c.fails);
    ASSERT_TRUE(during.told);
    EXPECT_TRUE(during.held) << "the transaction was given up before the connection's rollback ended";
    EXPECT_TRUE(during.otherHeldOff);
    EXPECT_FALSE(facade->TemTransacaoAberta());
    EXPECT_FALSE(OutraFachadaEmTransacao(*other));
    EXPECT_EQ(facade->Transactions(), 0);
  }
}

TEST_F(Facade, DriverName) {
  struct Case {
    std::optional<String> set;
    String answer;
    TNqDatabaseKind kind;
  };
  const Case cases[] = {
      {std::nullopt, u"INTRBASE", TNqDatabaseKind::dkInterbase},
      {u"MSSQL", u"MSSQL", TNqDatabaseKind::dkMSSQL},
      {u"mssql", u"INTRBASE", TNqDatabaseKind::dkInterbase},
      {u"MSSQL ", u"INTRBASE", TNqDatabaseKind::dkInterbase},
      {u"INTRBASE", u"INTRBASE", TNqDatabaseKind::dkInterbase},
      {u"", u"INTRBASE", TNqDatabaseKind::dkInterbase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set ? StringToUtf8(*c.set) : "(not set)");
    FacadePtr facade = NewFacade();
    if (c.set) {
      facade->SetDriverNameBanco(u"MSSQL");  // any other text must switch back
      facade->SetDriverNameBanco(*c.set);
    }
    EXPECT_EQ(facade->GetDriverNameBanco(), c.answer);
    EXPECT_EQ(facade->dtbMain->DatabaseKind(), c.kind);
  }
}

// On SQL Server the database name is the URL's second colon-separated field. Nothing listens
// on the loopback's SQL Server port, so Open fails, after setting the parameter.
TEST_F(Facade, SqlServerDatabaseNameFromTheUrl) {
  const std::pair<String, String> cases[] = {
      {u"127.0.0.1:base", u"base"},
      {u"127.0.0.1:base:x", u"base"},
      {u"127.0.0.1", u""},
  };
  for (const auto& [url, name] : cases) {
    SCOPED_TRACE(StringToUtf8(url));
    FacadePtr facade = NewFacade();
    facade->SetDriverNameBanco(u"MSSQL");
    const std::optional<String> message = RaisedAs<Exception>([&] { facade->Open(url); });
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->substr(0, kConnectFailure.size()), kConnectFailure);
    EXPECT_EQ(facade->dtbMain->Params()->Values(u"DATABASE NAME"), name);
    EXPECT_EQ(facade->dtbMain->DatabaseURL(), url);
  }
}

TEST_F(Facade, EncontraUsuarioIgnoresCaseAndQuotesTheCode) {
  FacadePtr facade = NewFacade();
  OpenFacade(*facade, *database_);
  const struct {
    String user;
    bool found;
    String senha;
  } cases[] = {
      {u"ana", true, u"segredo"},
      {u"ANA", true, u"segredo"},
      {u"aNa", true, u"segredo"},
      {u"bia", false, u""},       // a row with an empty password
      {u"ninguem", false, u""},   // no row
      {u"o'neil", true, u"x"},    // the quote is doubled
      {u"x' or '1'='1", false, u""},
      {u"ana' --", false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.user));
    String senha = u"antes";
    EXPECT_EQ(facade->EncontraUsuario(c.user, senha), c.found);
    EXPECT_EQ(senha, c.senha);
  }
}

TEST_F(Facade, TheLastFacadeOwnsTheSessionReference) {
  FacadePtr first = NewFacade();
  FacadePtr second = NewFacade();
  EXPECT_EQ(GlobalNqSystem(), second->dssMain);
  EXPECT_EQ(DefaultSystem, second->dssMain);
  EXPECT_EQ(second->dssMain->Product()->Alias, u"DARUZ");
  EXPECT_EQ(second->dssMain->User()->Code, u"DARUZ");

  // Selecting a company loads its settings, so both facades are open. The first facade selects
  // it for the session, which is the second's.
  first->Open(UrlOf(*database_));
  second->Open(UrlOf(*database_));
  first->SetEmpresa(u"01");
  EXPECT_EQ(first->GetEmpresa(), u"01");
  EXPECT_EQ(second->GetEmpresa(), u"01");
  EXPECT_EQ(GlobalEmpresa(), u"01");
  EXPECT_EQ(second->dssMain->Enterprise()->Code, u"01");
  EXPECT_EQ(first->dssMain->Enterprise()->Code, u"");

  // With the last facade gone the reference is empty, never dangling; the first facade then
  // writes into its own session object.
  second.reset();
  EXPECT_EQ(GlobalNqSystem(), nullptr);
  first->SetEmpresa(u"02");
  EXPECT_EQ(first->dssMain->Enterprise()->Code, u"02");
  EXPECT_EQ(GlobalEmpresa(), u"02");
}

TEST_F(Facade, CreationForcesBrazilianFormatsAndReraisesApplicationErrors) {
  const TFormatSettings saved = FormatSettings;
  FormatSettings.DecimalSeparator = u'.';
  FormatSettings.ShortDateFormat = u"yyyy-mm-dd";
  FormatSettings.CurrencyFormat = 3;
  {
    FacadePtr facade = NewFacade();
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    EXPECT_EQ(FormatSettings.ThousandSeparator, u'.');
    EXPECT_EQ(FormatSettings.ShortDateFormat, u"dd/MM/yyyy");
    EXPECT_EQ(FormatSettings.LongDateFormat, u"dddd, d' de 'MMMM' de 'yyyy");
    EXPECT_EQ(FormatSettings.ShortTimeFormat, u"hh:mm");
    EXPECT_EQ(FormatSettings.LongTimeFormat, u"hh:mm:ss");
    EXPECT_EQ(FormatSettings.CurrencyFormat, 0);
    EXPECT_EQ(FormatSettings.NegCurrFormat, 0);
    EXPECT_EQ(FormatSettings.CurrencyDecimals, 2);

    // An error handed to the application comes back as a plain exception with its message.
    const std::optional<String> message = RaisedAs<Exception>(
        [] { Application()->HandleException(nullptr, EConvertError(u"'x' não é um número")); });
    EXPECT_EQ(message, u"'x' não é um número");
    EXPECT_FALSE(RaisedAs<EConvertError>(
                     [] { Application()->HandleException(nullptr, EConvertError(u"y")); })
                     .has_value());
  }
  FormatSettings = saved;
}

TEST_F(Facade, InterfacesAreAnsweredWithoutCounting) {
  FacadePtr facade = NewFacade();
  IFinanceiro* financeiro = facade.get();
  void* found = nullptr;
  ASSERT_EQ(financeiro->QueryInterface(IFinanceiro::IID, &found), S_OK);
  EXPECT_EQ(found, financeiro);
  EXPECT_EQ(financeiro->QueryInterface(IContasaReceber::IID, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  {
    IPtr<IFinanceiro> held(financeiro);
  }
  EXPECT_EQ(financeiro->Release(), -1);
  EXPECT_EQ(financeiro->GetVersion(), u"1.1.131");  // still alive
}

}  // namespace
