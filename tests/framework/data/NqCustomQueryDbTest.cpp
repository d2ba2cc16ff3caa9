// The connection and the query on an embedded Firebird database: error context of a
// failed open, execution and apply, foreign-key refusals, secrets in server messages, nested
// transactions, closing inside a transaction, the session log of a host started with "/log",
// the server version of an embedded database.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "EmbeddedDatabase.h"
#include "FirebirdResponder.h"
#include "SessionLogCapture.h"
#include "framework/backend/NqDBXFactory.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/drivers/SqlError.h"
#include "framework/system/NqServerVersionProbe.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

namespace {

class CustomQueryDb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database_ = new EmbeddedDatabase(
        "create table CLI (CODIGO integer not null primary key, NOME varchar(40));"
        "create table PEDIDO (NUMERO integer not null primary key,"
        " CODCLI integer constraint FK_PEDIDO_CLI references CLI (CODIGO));"
        "create table USU (CODIGO integer not null primary key, CHAVE varchar(20) unique, SENHA varchar(20),"
        " PIN integer);"
        "create exception E_SENHA 'senha';");
    database_->Detach();
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(GetDataBaseList()->Count(), 0);
    module_->SetName(u"dmFinanceiro");
    connection_ = new TNqServerConnection(module_);
    connection_->SetName(u"FinanceiroBD");
    connection_->SetConnectionName(u"FinanceiroBD");
    connection_->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
    connection_->SetDatabaseURL(Utf8ToString(database_->Path()));
    connection_->SetUserName(u"SYSDBA");
    connection_->SetPassword(u"Pw-s3cr3t");
    connection_->Open();
    connection_->Execute(u"delete from PEDIDO");
    connection_->Execute(u"delete from CLI");
    connection_->Execute(u"delete from USU");
    connection_->Execute(u"insert into CLI values (1, 'Ana')");
  }
  void TearDown() override { delete module_; }

  // A query of the data module bound to the connection (as the query holders bind them).
  TNqQuery* NewQuery(const String& name, const String& sql) {
    auto* q = new TNqQuery(module_);
    q->SetName(name);
    q->SetServer(connection_);
    q->SQL()->SetText(sql);
    return q;
  }
  std::string Count(const std::string& table) { return database_->QueryText("select count(*) from " + table); }
  // A rule whose refusal quotes the refused password in the server's message.
  void AddPasswordRule() {
    connection_->Execute(
        u"create or alter trigger USU_SENHA for USU before insert as begin"
        u" if (new.SENHA = 'fraca1') then exception E_SENHA 'recusada: ' || new.SENHA; end");
  }

  static EmbeddedDatabase* database_;
  IPtr<IDBFactory> factory_{new TDBXFactory};
  ScopedFactory scoped_{factory_};
  TComponent* module_ = new TComponent(nullptr);
  TNqServerConnection* connection_ = nullptr;
};

EmbeddedDatabase* CustomQueryDb::database_ = nullptr;

}  // namespace

TEST_F(CustomQueryDb, AQueryReadsItsOwnConnectionWhenAnotherHeldItsNameFirst) {
  // A second database whose connection first bore the name "FinanceiroBD2", then another.
  EmbeddedDatabase other("create table CLI (CODIGO integer not null primary key, NOME varchar(40));"
                         "insert into CLI values (1, 'Outra');");
  other.Detach();
  auto* first = new TNqServerConnection(module_);
  first->SetConnectionName(u"FinanceiroBD2");
  first->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  first->SetDatabaseURL(Utf8ToString(other.Path()));
  first->SetUserName(u"SYSDBA");
  first->Open();
  first->SetConnectionName(u"Renomeada");
  // The fixture's connection now takes the name the other one held first.
  connection_->SetConnectionName(u"FinanceiroBD2");
  TNqQuery* q = NewQuery(u"qryNome", u"select NOME from CLI where CODIGO = 1");
  q->Open();
  EXPECT_EQ(q->FieldByName(u"NOME")->AsString(), u"Ana");
  q->Close();
  delete first;
}

TEST_F(CustomQueryDb, AFailedOpenKeepsItsClassAndCarriesTheExactContext) {
  const String sql = u"select * from NAO_EXISTE\r\nwhere CODIGO = :COD\r\n";
  TNqQuery* q = NewQuery(u"qryFalha", sql);
  q->ParamByName(u"COD")->SetAsString(u"O'Neil");

  // What the back end raises for the same statement, without the component around it.
  IPtr<IQuery> bare = DBFactory().GetQuery();
  bare->SetConnectionName(u"FinanceiroBD");
  bare->SetSql(sql);
  String bareClass, bareMessage;
  try {
    bare->Open();
  } catch (const Exception& e) {
    bareClass = e.ClassName();
    bareMessage = e.Message();
  }
  ASSERT_FALSE(bareClass.empty());

  const String identity = u"dmFinanceiro.qryFalha:TNqQuery";
  try {
    q->Open();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), bareClass);
    EXPECT_EQ(e.Message(), bareMessage + u"\rNo objeto " + identity + u"\r\n" + sql + u"\r\nNo objeto: " + identity +
                               u".Open\r\nSQL original: " + sql +
                               u"\r\nSQL traduzido: select * from NAO_EXISTE where CODIGO = 'O''Neil' ");
  }
  EXPECT_FALSE(q->Active());
}

TEST_F(CustomQueryDb, ForeignKeyRefusalsOfExecutionsRaiseTheirOwnClass) {
  TNqQuery* insert = NewQuery(u"qryPedido", u"insert into PEDIDO (NUMERO, CODCLI) values (:NUM, :CLI)");
  insert->ParamByName(u"NUM")->SetAsInteger(10);
  insert->ParamByName(u"CLI")->SetAsInteger(999);
  try {
    insert->ExecSQL();
    FAIL() << "no exception";
  } catch (const ENqViolationOfForeignKey& e) {
    EXPECT_TRUE(StartsStr(u"violation of FOREIGN KEY constraint \"FK_PEDIDO_CLI\"", e.Message())) << e.what();
    EXPECT_TRUE(EndsStr(u"\r\nSQL traduzido: insert into PEDIDO (NUMERO, CODCLI) values ('10', '999') ", e.Message()));
  }
  insert->ParamByName(u"CLI")->SetAsInteger(1);
  insert->ExecSQL();
  EXPECT_EQ(insert->RowsAffected(), 1);
  EXPECT_FALSE(insert->Active());

  TNqQuery* remove = NewQuery(u"qryApaga", u"delete from CLI where CODIGO = 1");
  EXPECT_THROW(remove->ExecSQL(), ENqViolationOfForeignKey);
  EXPECT_EQ(Count("CLI"), "1");

  // Another refusal keeps the driver's class.
  TNqQuery* duplicate = NewQuery(u"qryDup", u"insert into CLI values (1, 'Outra')");
  try {
    duplicate->ExecSQL();
    FAIL() << "no exception";
  } catch (const ENqViolationOfForeignKey&) {
    FAIL() << "a primary-key violation is no foreign-key refusal";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(u"\r\nNo objeto: dmFinanceiro.qryDup:TNqQuery.ExecSQL\r\n"), String::npos);
  }
}

TEST_F(CustomQueryDb, ParametersAndMissingConnection) {
  TNqQuery* q = NewQuery(u"qryCli", u"select NOME from CLI where CODIGO = :CODIGO");
  EXPECT_EQ(RaisedMessage([&] { q->ParamByName(u"COD"); }), u"qryCli: Parameter 'COD' not found");
  q->ParamByName(u"codigo")->SetAsInteger(1);
  q->Open();
  EXPECT_EQ(q->FieldByName(u"NOME")->AsString(), u"Ana");
  q->Close();

  auto* unbound = new TNqQuery(module_);
  unbound->SetName(u"qrySolta");
  unbound->SQL()->SetText(u"select * from CLI");
  EXPECT_TRUE(StartsStr(u"dmFinanceiro.qrySolta:TNqQuery Server is Missing",
                        RaisedMessage([&] { unbound->Open(); })));
}

TEST_F(CustomQueryDb, TransactionsNestOnTheDatabaseObjectAndClosingRollsBack) {
  connection_->StartTransaction();
  connection_->StartTransaction();
  connection_->Execute(u"insert into CLI values (2, 'Bia')");
  connection_->Commit();  // inner: nothing reaches the database
  EXPECT_TRUE(connection_->InTransaction());
  EXPECT_EQ(Count("CLI"), "1");
  connection_->Commit();
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Count("CLI"), "2");

  // Closing inside a transaction rolls it back and forgets its depth.
  connection_->StartTransaction();
  connection_->StartTransaction();
  connection_->Execute(u"insert into CLI values (3, 'Caio')");
  connection_->Close();
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Count("CLI"), "2");
  connection_->StartTransaction();
  connection_->Execute(u"insert into CLI values (4, 'Duda')");
  connection_->Commit();
  EXPECT_EQ(Count("CLI"), "3");

  // So does reconnecting.
  connection_->StartTransaction();
  connection_->Execute(u"insert into CLI values (5, 'Edu')");
  connection_->SetConnected(true);
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Count("CLI"), "3");
}

// Listeners added through the connection hear once how the database transaction ended: at the
// outermost commit or rollback, at a close or a reconnect, never at an inner level; the one added
// last first; one removed before the end hears nothing.
TEST_F(CustomQueryDb, TransactionListenersHearOnceHowTheOutermostTransactionEnded) {
  std::vector<String> heard;
  struct Listener : TNqTransactionListener {
    std::vector<String>* heard;
    String name;
    void TransactionEnded(bool committed) noexcept override {
      heard->push_back(name + (committed ? u" committed" : u" rolled back"));
    }
  };
  Listener a, b;
  a.heard = b.heard = &heard;
  a.name = u"a";
  b.name = u"b";
  EXPECT_THROW(connection_->AddTransactionListener(&a), EDatabaseError);  // no transaction
  struct Case {
    const char* name;
    std::function<void()> end;  // of the outermost level
    std::vector<String> expected;
  };
  const Case cases[] = {
      {"commit", [&] { connection_->Commit(); }, {u"b committed", u"a committed"}},
      {"rollback", [&] { connection_->Rollback(); }, {u"b rolled back", u"a rolled back"}},
      {"close", [&] { connection_->Close(); }, {u"b rolled back", u"a rolled back"}},
      {"reconnect", [&] { connection_->SetConnected(true); }, {u"b rolled back", u"a rolled back"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    connection_->StartTransaction();
    connection_->AddTransactionListener(&a);
    connection_->StartTransaction();
    connection_->AddTransactionListener(&b);
    connection_->AddTransactionListener(&a);  // again: changes nothing
    connection_->Commit();                    // inner
    EXPECT_TRUE(heard.empty());
    c.end();
    EXPECT_EQ(heard, c.expected);
    connection_->Open();
  }
  heard.clear();
  connection_->StartTransaction();
  connection_->AddTransactionListener(&a);
  connection_->AddTransactionListener(&b);
  connection_->RemoveTransactionListener(&a);
  connection_->Rollback();
  EXPECT_EQ(heard, std::vector<String>{u"b rolled back"});
}

// A listener may remove another while it is told, even one that goes with it: the removed one
// hears nothing more. One added while listeners are told hears the next end, not this one; a
// savepoint's rollback tells the listeners of the transaction, which stay on its list.
TEST_F(CustomQueryDb, ListenersRemovedWhileOthersAreToldAreNotToldAfterwards) {
  struct Listener : TNqTransactionListener {
    std::vector<String>* heard = nullptr;
    String name;
    std::function<void()> onNotice;
    void TransactionEnded(bool committed) noexcept override {
      heard->push_back(name + (committed ? u" committed" : u" rolled back"));
      if (onNotice) onNotice();
    }
    void SavepointRolledBack(std::uint64_t) noexcept override {
      heard->push_back(name + u" back to a savepoint");
      if (onNotice) onNotice();
    }
  };
  std::vector<String> heard;
  auto listener = [&](const String& name) {
    auto made = std::make_unique<Listener>();
    made->heard = &heard;
    made->name = name;
    return made;
  };
  for (const bool savepoint : {false, true}) {
    SCOPED_TRACE(savepoint ? "a savepoint rolled back" : "the transaction rolled back");
    heard.clear();
    std::unique_ptr<Listener> a = listener(u"a");
    std::unique_ptr<Listener> b = listener(u"b");
    std::unique_ptr<Listener> c = listener(u"c");
    connection_->StartTransaction();
    const String name = connection_->SetSavepoint();
    connection_->AddTransactionListener(a.get());
    connection_->AddTransactionListener(b.get());
    // b is told first: it frees a, which leaves the connection as it goes, and adds c.
    b->onNotice = [&] {
      connection_->RemoveTransactionListener(a.get());
      a.reset();
      if (connection_->InTransaction()) connection_->AddTransactionListener(c.get());
    };
    if (savepoint) {
      connection_->RollbackToSavepoint(name);
      EXPECT_EQ(heard, std::vector<String>{u"b back to a savepoint"});
      b->onNotice = nullptr;
      connection_->Commit();
      EXPECT_EQ(heard, (std::vector<String>{u"b back to a savepoint", u"c committed", u"b committed"}));
    } else {
      connection_->Rollback();
      EXPECT_EQ(heard, std::vector<String>{u"b rolled back"});
    }
  }
}

// Inside the caller's transaction a unit marks a savepoint: rolling back to it takes back what
// the query wrote since, merged or not, and leaves those rows pending again, to be written once by
// the next apply; what the query wrote and merged before the savepoint stays.
TEST_F(CustomQueryDb, ARolledBackSavepointLeavesWhatTheQueryWroteSincePendingAgain) {
  TNqQuery* q = NewQuery(u"qryCli", u"select * from CLI");
  q->SetTableName(u"CLI");
  q->SetKeyFields(u"CODIGO");
  q->Open();
  auto add = [&](int code) {
    q->Append();
    q->FieldByName(u"CODIGO")->SetAsInteger(code);
    q->FieldByName(u"NOME")->SetAsString(u"Cliente " + IntToStr(code));
    q->Post();
  };
  connection_->StartTransaction();
  add(10);
  q->ApplyUpdates();
  q->CommitUpdates();
  const String savepoint = connection_->SetSavepoint();
  add(11);
  q->ApplyUpdates();
  q->CommitUpdates();
  add(12);
  q->ApplyUpdates();  // written, not merged yet
  connection_->RollbackToSavepoint(savepoint);
  q->ApplyUpdates();
  q->CommitUpdates();
  connection_->Commit();
  EXPECT_EQ(database_->QueryText("select list(CODIGO) from (select CODIGO from CLI order by CODIGO)"), "1,10,11,12");
}

// A row written before a savepoint is in the database whatever becomes of the savepoint, also when
// it is merged after it (after a savepoint nested in it too): rolling back to the savepoint leaves
// it merged, so the next apply does not write it twice, while a row written and merged since is
// pending again.
TEST_F(CustomQueryDb, ARolledBackSavepointKeepsMergedWhatWasWrittenBeforeIt) {
  for (const int savepoints : {1, 2}) {
    SCOPED_TRACE(std::to_string(savepoints) + " savepoints between the apply and the merge");
    connection_->Execute(u"delete from CLI where CODIGO > 1");
    TNqQuery* q = NewQuery(u"qryCli" + IntToStr(savepoints), u"select * from CLI");
    q->SetTableName(u"CLI");
    q->SetKeyFields(u"CODIGO");
    q->Open();
    auto add = [&](int code) {
      q->Append();
      q->FieldByName(u"CODIGO")->SetAsInteger(code);
      q->FieldByName(u"NOME")->SetAsString(u"Cliente " + IntToStr(code));
      q->Post();
    };
    connection_->StartTransaction();
    add(10);
    q->ApplyUpdates();
    const String savepoint = connection_->SetSavepoint();
    if (savepoints == 2) connection_->SetSavepoint();
    q->CommitUpdates();
    add(11);
    q->ApplyUpdates();
    q->CommitUpdates();
    connection_->RollbackToSavepoint(savepoint);
    String pending;
    for (q->First(); !q->Eof(); q->Next())
      if (q->UpdateStatus() != TUpdateStatus::usUnmodified) pending += q->FieldByName(u"CODIGO")->AsString() + u" ";
    EXPECT_EQ(pending, u"11 ");
    EXPECT_NO_THROW(q->ApplyUpdates());
    q->CommitUpdates();
    connection_->Commit();
    EXPECT_EQ(database_->QueryText("select list(CODIGO) from (select CODIGO from CLI order by CODIGO)"), "1,10,11");
  }
}

// The server drops the connection inside the transaction and the host's Rollback is the first to
// find it: the transaction went with the connection, which is what the Rollback asked for, so it
// returns, and the listeners hear it rolled back. A read finding the drop first leaves the same to
// the Commit (which raises: its work is lost) and to a Close.
TEST_F(CustomQueryDb, ATransactionTheDroppedConnectionTookEndsForItsListenersWithoutARollbackError) {
  std::vector<String> heard;
  struct Listener : TNqTransactionListener {
    std::vector<String>* heard;
    void TransactionEnded(bool committed) noexcept override {
      heard->push_back(committed ? u"committed" : u"rolled back");
    }
  } listener;
  listener.heard = &heard;
  struct Case {
    const char* name;
    bool readFindsTheDrop;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"Rollback finds the drop", false, [&] { EXPECT_NO_THROW(connection_->Rollback()); }},
      {"a read finds it, then Rollback", true, [&] { EXPECT_NO_THROW(connection_->Rollback()); }},
      {"a read finds it, then Commit", true, [&] { EXPECT_THROW(connection_->Commit(), EDatabaseError); }},
      {"a read finds it, then Close", true, [&] { connection_->Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    connection_->Open();
    TNqQuery* self = NewQuery(u"qrySelf", u"select current_connection from rdb$database");
    self->Open();
    const std::string attachment = StringToUtf8(self->Fields()->GetField(0)->AsString());
    self->Close();
    connection_->StartTransaction();
    connection_->Execute(u"insert into CLI values (7, 'Gil')");
    connection_->AddTransactionListener(&listener);
    database_->ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + attachment);
    if (c.readFindsTheDrop) {
      EXPECT_THROW(self->Open(), Exception);
    }
    c.end();
    EXPECT_EQ(heard, std::vector<String>{u"rolled back"});
    EXPECT_FALSE(connection_->InTransaction());
    delete self;
  }
  EXPECT_EQ(Count("CLI where CODIGO = 7"), "0");
}

// A query with declared fields, opened again on its text after a reconnect, prepares its
// statement again. When the connection was dropped once more and that opening met the drop, the
// next opening connects again and reads the row, where a statement left with no column by the
// failed preparation would read none.
TEST_F(CustomQueryDb, AnOpeningThatMetTheDropLeavesTheNextOneReadingTheRows) {
  TNqQuery* q = NewQuery(u"qryCli", u"select * from CLI where CODIGO = 1");
  auto* codigo = new TNqIntegerField(module_);
  codigo->SetFieldName(u"CODIGO");
  codigo->SetDataSet(q);
  auto* nome = new TNqStringField(module_);
  nome->SetFieldName(u"NOME");
  nome->SetSize(40);
  nome->SetDataSet(q);
  q->Open();
  q->Close();
  connection_->Close();
  connection_->Open();
  TNqQuery* self = NewQuery(u"qrySelf", u"select current_connection from rdb$database");
  self->Open();
  const std::string attachment = StringToUtf8(self->Fields()->GetField(0)->AsString());
  self->Close();
  database_->ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + attachment);
  try {
    q->Open();
    FAIL() << "opened on a dropped connection";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(u"connection shutdown"), String::npos) << e.what();
  }
  q->Open();
  ASSERT_FALSE(q->Eof()) << "the stored row was not read";
  EXPECT_EQ(nome->AsString(), u"Ana");
}

TEST_F(CustomQueryDb, TheSessionLogShowsOpenExecuteAndCommitWithParametersButNoPassword) {
  SessionLogCapture log;
  connection_->SetConnected(true);
  TNqQuery* q = NewQuery(u"qryCli", u"select * from CLI where CODIGO = :COD");
  q->ParamByName(u"COD")->SetAsInteger(1);
  q->Open();
  q->Close();
  connection_->StartTransaction();
  TNqQuery* insert = NewQuery(u"qryIns", u"insert into CLI values (:COD, :NOME)");
  insert->ParamByName(u"COD")->SetAsInteger(6);
  insert->ParamByName(u"NOME")->SetAsString(u"Fábio");
  insert->ExecSQL();
  connection_->Commit();

  const String conn = ObjectIdentity(connection_);
  const std::vector<String> lines = log.Lines();
  std::vector<String> seen;
  for (const String& line : lines) {
    if (StartsStr(conn + u".Open Time=", line)) seen.push_back(u"connection open");
    if (line == ObjectIdentity(q) + u".Open(select * from CLI where CODIGO = '1' )") seen.push_back(u"query open");
    if (line == ObjectIdentity(insert) + u".ExecSql(insert into CLI values ('6', 'Fábio') )") seen.push_back(u"exec");
    if (StartsStr(conn + u".Commit Time=", line) && EndsStr(u"ms", line)) seen.push_back(u"commit");
  }
  EXPECT_EQ(seen, (std::vector<String>{u"connection open", u"query open", u"exec", u"commit"})) << StringToUtf8(log.Text());
  EXPECT_EQ(log.Text().find(u"Pw-s3cr3t"), String::npos);
}

TEST_F(CustomQueryDb, ApplyUpdatesAddsItsContextAndKeepsTheClassAndCodeOfTheRefusal) {
  const String context = u"\r\nNo objeto: dmFinanceiro.qryPedido:TNqQuery.ApplyUpdates";
  TNqQuery* q = NewQuery(u"qryPedido", u"select * from PEDIDO");
  q->SetTableName(u"PEDIDO");
  q->SetKeyFields(u"NUMERO");
  q->Open();
  auto append = [&](int number, int client) {
    q->Append();
    q->FieldByName(u"NUMERO")->SetAsInteger(number);
    q->FieldByName(u"CODCLI")->SetAsInteger(client);
    q->Post();
  };

  // A foreign-key refusal of the database.
  append(10, 999);
  try {
    q->ApplyUpdates();
    FAIL() << "no exception";
  } catch (const ENqViolationOfForeignKey& e) {
    EXPECT_TRUE(ContainsStr(e.Message(), u"violation of FOREIGN KEY constraint \"FK_PEDIDO_CLI\"")) << e.what();
    EXPECT_TRUE(EndsStr(context, e.Message())) << e.what();
  }
  q->CancelUpdates();

  // Any other refusal stays the driver's error, with its code.
  connection_->Execute(u"insert into PEDIDO values (10, 1)");
  append(10, 1);
  try {
    q->ApplyUpdates();
    FAIL() << "no exception";
  } catch (const ENqViolationOfForeignKey&) {
    FAIL() << "a primary-key violation is no foreign-key refusal";
  } catch (const ESqlError& e) {
    EXPECT_EQ(e.SqlCode(), -803);
    EXPECT_TRUE(EndsStr(context, e.Message())) << e.what();
  }
  q->CancelUpdates();

  // So does what an update handler raises.
  q->OnUpdateRecord = [](TNqDataSet*, TUpdateKind, TUpdateAction&) {
    throw ENqViolationOfForeignKey(u"cliente inativo");
  };
  append(11, 1);
  try {
    q->ApplyUpdates();
    FAIL() << "no exception";
  } catch (const ENqViolationOfForeignKey& e) {
    EXPECT_EQ(e.Message(), u"cliente inativo" + context);
  }
  EXPECT_EQ(Count("PEDIDO"), "1");
}

TEST_F(CustomQueryDb, SecretValuesQuotedByTheServerAreMaskedInMessagesAndLogLines) {
  AddPasswordRule();
  connection_->Execute(u"insert into USU (CODIGO, CHAVE) values (1, 'hunter2')");
  struct Case {
    const char16_t* sql;
    const char16_t* secretParam;
    const char16_t* value;
  };
  const Case cases[] = {
      // A duplicate key quoted under a column name that names no secret.
      {u"insert into USU (CODIGO, CHAVE) values (2, :PASSWORD)", u"PASSWORD", u"hunter2"},
      // A value the server could not convert.
      {u"insert into USU (CODIGO, PIN) values (3, cast(cast(:PWD as varchar(20)) as integer))", u"PWD", u"abc12"},
      // A rule of the database quoting the value.
      {u"insert into USU (CODIGO, CHAVE, SENHA) values (4, 'k4', :NOVA_SENHA)", u"NOVA_SENHA", u"fraca1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.secretParam));
    SessionLogCapture log;
    TNqQuery* q = NewQuery(u"qryUsu", c.sql);
    q->ParamByName(c.secretParam)->SetAsString(c.value);
    try {
      q->ExecSQL();
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().find(c.value), String::npos) << e.what();
      EXPECT_TRUE(ContainsStr(e.Message(), u"***")) << e.what();
    }
    EXPECT_EQ(log.Text().find(c.value), String::npos) << StringToUtf8(log.Text());
    delete q;
  }

  // The apply of a cached row: the values of its fields named like secrets.
  SessionLogCapture log;
  TNqQuery* q = NewQuery(u"qryUsuarios", u"select * from USU");
  q->SetTableName(u"USU");
  q->SetKeyFields(u"CODIGO");
  q->Open();
  q->Append();
  q->FieldByName(u"CODIGO")->SetAsInteger(5);
  q->FieldByName(u"SENHA")->SetAsString(u"fraca1");
  q->Post();
  try {
    q->ApplyUpdates();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().find(u"fraca1"), String::npos) << e.what();
    EXPECT_TRUE(ContainsStr(e.Message(), u"recusada: ***")) << e.what();
  }
  EXPECT_EQ(log.Text().find(u"fraca1"), String::npos) << StringToUtf8(log.Text());
}

TEST_F(CustomQueryDb, TheServerVersionOfAnEmbeddedDatabaseComesFromItsOwnAttachment) {
  // Whatever listens on the local Firebird port must hear nothing from an embedded database.
  std::unique_ptr<FirebirdResponder> listener;
  try {
    listener = std::make_unique<FirebirdResponder>("LI-V9.9.9 Impostor", "Impostor", FirebirdResponder::Behaviour::Answer,
                                                   3050);
  } catch (const std::exception&) {
    std::cout << "port 3050 is taken: only the version text is checked\n";
  }
  SetFirebirdProbeTimeout(500);
  const String engine = Utf8ToString(
      database_->QueryText("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database"));
  for (bool connected : {true, false}) {
    SCOPED_TRACE(connected ? "connected" : "closed");
    if (!connected) connection_->Close();
    const String version = connection_->GetBDVersion();
    EXPECT_TRUE(StartsStr(u"VERSÃO: ", version)) << StringToUtf8(version);
    EXPECT_TRUE(ContainsStr(version, engine)) << StringToUtf8(version) << " / " << StringToUtf8(engine);
    EXPECT_TRUE(connection_->Connected());
  }
  SetFirebirdProbeTimeout(5000);
  if (listener) {
    EXPECT_EQ(listener->ConnectRequests(), 0);
    EXPECT_EQ(listener->AttachUser(), "");
  }
}
