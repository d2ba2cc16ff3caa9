/*
 * Checks a TDBXDataBase from three sides: how its kind, URL, user, password and parameters become
 * lines of its SQL connection, which connection a name or a query leads to, and how nested
 * transactions are counted. The first group runs on drivers that refuse to open, so a test sets
 * properties, lets Open fail and then reads the lines. The registry tests compare connection
 * objects by identity and need no server. The transaction tests connect through DBXFixture and
 * weigh the object's own state against the shared driver log and against rows read back with
 * Scalar.
 */
#include "framework/backend/NqDBXDataBase.h"

#include <gtest/gtest.h>

#include <thread>

#include "DBXTestSupport.h"
#include "framework/backend/DBXConnection.h"
#include "framework/backend/NqDBXFactory.h"
#include "framework/backend/NqDBXModified.h"
#include "framework/backend/NqDBXQuery.h"
#include "framework/data/drivers/SqlConnection.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// The names of the parameter lines, in order.
std::vector<String> LineNames(const TStrings& lines) {
  // The result keeps list positions and duplicates, so comparing it with an expected vector checks
  // order and count as well as names.
  std::vector<String> names;
  for (int i = 0; i < lines.Count(); ++i) names.push_back(lines.Names(i));
  return names;
}

class DataBaseObject : public ::testing::Test {
 protected:
  // Returns the connection's live list, not a copy, so a test sees what each setter changed
  // without fetching the list again.
  TStringList& Params() { return database->SQLConnection()->Params(); }
  // Connects through the drivers that refuse to open, so the URL mapping can be seen.
  String ConnectAndFail() {
    // The URL is turned into lines during Open, so checks on HostName or Database must come after
    // this call. The returned message tells a refusal by the driver from an error raised before
    // it.
    return DbxRaised([&] { database->Open(); });
  }

  // Declared before the database so that it is destroyed after it: members go in reverse order,
  // and the database object is released while the drivers still exist.
  LoggingDrivers drivers;
  IPtr<TDBXDataBase> database{new TDBXDataBase()};
};

}  // namespace

// ---- driver selection

TEST_F(DataBaseObject, FirebirdKindSetsTheDriverAndItsLinesInOrder) {
  database->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  EXPECT_EQ(database->SQLConnection()->DriverName(), u"Firebird");
  // Vector equality demands exactly these lines in this order. Role and RoleName are separate
  // lines, and so are TrimChar and Trim Char.
  const std::vector<String> expected = {
      u"DriverName", u"DriverUnit", u"DriverPackageLoader", u"DriverAssemblyLoader", u"MetaDataPackageLoader",
      u"MetaDataAssemblyLoader", u"GetDriverFunc", u"LibraryName", u"LibraryNameOsx", u"VendorLib",
      u"VendorLibWin64", u"VendorLibOsx", u"Role", u"MaxBlobSize", u"LocaleCode", u"IsolationLevel",
      u"SQLDialect", u"CommitRetain", u"WaitOnLocks", u"TrimChar", u"BlobSize", u"RoleName", u"Trim Char"};
  EXPECT_EQ(LineNames(Params()), expected);
  EXPECT_EQ(Params().Values(u"DriverPackageLoader"), u"TDBXDynalinkDriverLoader,DbxCommonDriver190.bpl");
  EXPECT_EQ(Params().Values(u"VendorLibOsx"), u"/Library/Frameworks/Firebird.framework/Firebird");
  EXPECT_EQ(Params().Values(u"GetDriverFunc"), u"getSQLDriverINTERBASE");
  EXPECT_EQ(Params().Values(u"Trim Char"), u"False");
}

TEST_F(DataBaseObject, SqlServerKindSetsTheDriverPropertiesAndLines) {
  database->SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  // For this kind the library, entry function and vendor library are read from connection
  // properties. They have no lines in the list below, whereas the Firebird kind writes them as
  // lines.
  const TSQLConnection& connection = *database->SQLConnection();
  EXPECT_EQ(connection.DriverName(), u"DevartSQLServer");
  EXPECT_EQ(connection.LibraryName(), u"dbexpsda40.dll");
  EXPECT_EQ(connection.GetDriverFunc(), u"getSQLDriverSQLServer");
  EXPECT_EQ(connection.VendorLib(), u"sqloledb.dll");
  const std::vector<String> expected = {u"DriverName", u"BlobSize", u"LocaleCode", u"MSSQL TransIsolation",
                                        u"OS Authentication"};
  EXPECT_EQ(LineNames(Params()), expected);
  EXPECT_EQ(Params().Values(u"MSSQL TransIsolation"), u"ReadCommited");
}

TEST_F(DataBaseObject, ANewKindDropsTheUserAndTheSameKindChangesNothing) {
  database->SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  database->SetUserName(u"sa");
  // Setting the kind it already has must not rebuild the lines, or the user set just before would
  // be lost. Only the change to another kind below removes User_Name.
  database->SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  EXPECT_EQ(Params().Values(u"User_Name"), u"sa");
  database->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  EXPECT_EQ(Params().IndexOfName(u"User_Name"), -1);
}

TEST_F(DataBaseObject, UnsupportedKindsRaiseOnSelectionAndOnConnect) {
  // A new object has no supported kind yet, so connecting fails while the URL is being applied.
  EXPECT_EQ(ConnectAndFail(), u"TDBXDataBase.ApplyDatabaseUrl DatabaseKind não suportado");
  EXPECT_EQ(DbxRaised([&] { database->SetDatabaseKind(TNqDatabaseKind::dkOracle); }),
            u"TDBXDataBase.SetDatabaseKind DatabaseKind não suportado");
  // The kind is stored even though the setter raised. That is why the next connect fails again,
  // this time in ApplyDatabaseUrl.
  EXPECT_EQ(database->DatabaseKind(), TNqDatabaseKind::dkOracle);
  EXPECT_EQ(ConnectAndFail(), u"TDBXDataBase.ApplyDatabaseUrl DatabaseKind não suportado");
  // The connection was not attempted.
  EXPECT_EQ(TheDriverLog().Count(u"Open"), 0);
}

TEST_F(DataBaseObject, SqlServerUrlIsSplitAtColons) {
  struct Case {
    String url, host, database;
    bool hasDatabase;
  };
  // One object serves all the cases, so their order matters: the second must remove the Database
  // line left by the first. In the third, everything after the second colon is dropped, so
  // "server:FINANCEIRO:extra" gives the same two values as the first.
  const std::vector<Case> cases = {
      {u"server:FINANCEIRO", u"server", u"FINANCEIRO", true},
      {u"server", u"server", u"", false},
      {u"server:FINANCEIRO:extra", u"server", u"FINANCEIRO", true},
  };
  database->SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  for (const Case& c : cases) {
    database->SetDatabaseURL(c.url);
    // This is the driver's own refusal, which shows that the URL was accepted and mapped before
    // the connection was tried.
    EXPECT_EQ(ConnectAndFail(), u"no server here");
    EXPECT_EQ(Params().Values(u"HostName"), c.host) << StringToUtf8(c.url);
    // Values gives an empty string for a missing line too, so only IndexOfName can tell that the
    // line is absent.
    EXPECT_EQ(Params().IndexOfName(u"Database") >= 0, c.hasDatabase) << StringToUtf8(c.url);
    EXPECT_EQ(Params().Values(u"Database"), c.database);
  }
}

TEST_F(DataBaseObject, FirebirdUrlReachesTheDriverWhole) {
  database->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  // This URL has colons after the port and after the drive letter. Splitting it as for SQL Server
  // would leave "dbserver/3051" and "C" and lose the path.
  database->SetDatabaseURL(u"dbserver/3051:C:\\Dados\\FINANCEIRO.FDB");
  DbxRaised([&] { database->Open(); });
  EXPECT_EQ(Params().Values(u"Database"), u"dbserver/3051:C:\\Dados\\FINANCEIRO.FDB");
}

TEST_F(DataBaseObject, EmptyPasswordKeepsAnExplicitEmptyLine) {
  database->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  // With no password line present, an empty password adds none. Once a line exists, as after the
  // next call, an empty password blanks its value but keeps the line.
  database->SetPassword(u"");
  EXPECT_EQ(Params().IndexOfName(u"PASSWORD"), -1);
  database->SetPassword(u"segredo");
  EXPECT_EQ(Params().Values(u"PASSWORD"), u"segredo");
  database->SetPassword(u"");
  const int line = Params().IndexOfName(u"PASSWORD");
  ASSERT_GE(line, 0);
  EXPECT_EQ(Params().Strings(line), u"PASSWORD=");
}

TEST_F(DataBaseObject, ParamsSkipServerUserAndPasswordLines) {
  database->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  TStringList lines;
  lines.Add(u"SERVER NAME=c:\\x.fdb");
  // The lower-case name shows that skipped names are matched without regard to case.
  lines.Add(u"user name=SYSDBA");
  lines.Add(u"PASSWORD=masterkey");
  lines.Add(u"RoleName=GERENTE");
  // The Firebird kind has already written a LocaleCode line, so an empty value here has to remove
  // an existing line, not just fail to add one.
  lines.Add(u"LocaleCode=");
  database->SetParams(&lines);
  EXPECT_EQ(Params().Values(u"RoleName"), u"GERENTE");
  EXPECT_EQ(Params().IndexOfName(u"SERVER NAME"), -1);
  EXPECT_EQ(Params().IndexOfName(u"USER NAME"), -1);
  EXPECT_EQ(Params().IndexOfName(u"PASSWORD"), -1);
  EXPECT_EQ(Params().IndexOfName(u"LocaleCode"), -1);
}

TEST_F(DataBaseObject, PasswordsNeverShowInTheParameterListing) {
  database->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  database->SetUserName(u"SYSDBA");
  database->SetPassword(u"s3nh@");
  // The listing masks only the password's value: the line's name and the user stay readable for
  // diagnosis.
  const String listing = database->ParamsForLog();
  EXPECT_FALSE(ContainsStr(listing, u"s3nh@"));
  EXPECT_TRUE(ContainsStr(listing, u"PASSWORD=***"));
  EXPECT_TRUE(ContainsStr(listing, u"User_Name=SYSDBA"));
}

TEST_F(DataBaseObject, SetFetchAllChangesNothing) {
  database->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  // The whole text is compared, so a line added, removed or reordered by either call would fail
  // the test.
  const String before = Params().Text();
  database->SetFetchAll(true);
  database->SetFetchAll(false);
  EXPECT_EQ(Params().Text(), before);
  EXPECT_FALSE(database->Connected());
}

// ---- registry

TEST(DBXConnectionRegistry, FirstNameWinsAndADestroyedObjectLeavesNoName) {
  IPtr<TDBXDataBase> first(new TDBXDataBase());
  IPtr<TDBXDataBase> second(new TDBXDataBase());
  first->SetConnectionName(u"REGISTRY_A");
  // A second name is added beside the first and does not replace it: both lead to this connection
  // afterwards.
  first->SetConnectionName(u"REGISTRY_B");
  // Names ignore case, so this one is already taken on this thread and the lookup below still
  // gives the first object's connection.
  second->SetConnectionName(u"registry_a");
  EXPECT_EQ(FindSQLConnection(u"Registry_A"), first->SQLConnection());
  EXPECT_EQ(FindSQLConnection(u"REGISTRY_B"), first->SQLConnection());

  // A query bound by name keeps the first object's connection, never re-looked-up.
  IPtr<TNqUnidirectionalDBXQuery> query(new TNqUnidirectionalDBXQuery());
  query->SetConnectionName(u"REGISTRY_A");
  EXPECT_EQ(query->InternalQuery()->SQLConnection(), first->SQLConnection());

  // Dropping the last reference removes both names. The second object is still alive, yet
  // REGISTRY_A finds nothing: a registration that lost to an earlier one is not kept in reserve.
  first = nullptr;
  EXPECT_EQ(FindSQLConnection(u"REGISTRY_A"), nullptr);
  EXPECT_EQ(FindSQLConnection(u"REGISTRY_B"), nullptr);
  // The query no longer reaches a connection.
  EXPECT_EQ(query->InternalQuery()->SQLConnection(), nullptr);
  query->SetSql(u"SELECT 1 FROM RDB$DATABASE");
  EXPECT_EQ(DbxRaised([&] { query->Open(); }), u"InternalQuery: Query has no connection");
  EXPECT_EQ(FindSQLConnection(u"NOT_THERE"), nullptr);
}

TEST(DBXConnectionRegistry, EachThreadFindsItsOwnRegistrationOfAName) {
  IPtr<TDBXDataBase> mine(new TDBXDataBase());
  mine->SetConnectionName(u"THREAD_NAME");
  IPtr<TDBXDataBase> theirs;
  // These hold shared ownership of the connections found, so the connections outlive their
  // database objects. The final lookups therefore show that a name ends with the database object,
  // not with the connection.
  std::shared_ptr<TSQLConnection> foundThere, foundByAThreadWithNone;
  // Each thread is joined at once, so the steps run strictly one after another. The object made
  // here outlives its thread, and its registration stays in place.
  std::thread([&] {
    theirs = IPtr<TDBXDataBase>(new TDBXDataBase());
    theirs->SetConnectionName(u"thread_name");
    foundThere = FindSQLConnection(u"THREAD_NAME");
  }).join();
  std::thread([&] { foundByAThreadWithNone = FindSQLConnection(u"THREAD_NAME"); }).join();

  EXPECT_EQ(foundThere, theirs->SQLConnection());
  EXPECT_EQ(FindSQLConnection(u"THREAD_NAME"), mine->SQLConnection());
  EXPECT_EQ(foundByAThreadWithNone, mine->SQLConnection());  // none of its own: the first
  mine = nullptr;
  // With the main thread's own registration gone, the lookup falls back to the one made on the
  // finished thread.
  EXPECT_EQ(FindSQLConnection(u"THREAD_NAME"), theirs->SQLConnection());
  theirs = nullptr;
  EXPECT_EQ(FindSQLConnection(u"THREAD_NAME"), nullptr);
}

TEST(DBXConnectionRegistry, QueriesBindToTheirOwnDatabaseObjectDirectly) {
  IPtr<TDBXDataBase> first(new TDBXDataBase());
  IPtr<TDBXDataBase> second(new TDBXDataBase());
  first->SetConnectionName(u"SAME_NAME");
  second->SetConnectionName(u"SAME_NAME");
  TDBXFactory factory;
  IPtr<IQuery> query = factory.GetQuery();
  // Both objects use the same name and a lookup would give the first, so reaching the second
  // proves that binding uses the object itself.
  ASSERT_TRUE(query->BindDatabase(second.get()));
  auto* dbx = dynamic_cast<TNqUnidirectionalDBXQuery*>(query.get());
  EXPECT_EQ(dbx->InternalQuery()->SQLConnection(), second->SQLConnection());
  EXPECT_FALSE(query->BindDatabase(nullptr));
  EXPECT_EQ(dbx->InternalQuery()->SQLConnection(), second->SQLConnection()) << "a refused bind changes nothing";
}

// ---- transactions on a real database

class DataBaseTransactions : public DBXFixture {};

TEST_F(DataBaseTransactions, InnerRollbackLeavesTheOuterCommitToCommitEverything) {
  IPtr<IDatabase> database = Connect();
  IPtr<IQuery> insert = NewQuery(false);
  database->StartTransaction();
  database->StartTransaction();
  insert->SetSql(u"INSERT INTO MASTER (ID, NAME) VALUES (10, 'inner')");
  insert->ExecSql();
  // The count goes from 2 to 1 and the driver is not called, so row 10 stays pending. The Commit
  // below takes the count to 0 and writes rows 10 and 11 together.
  database->RollBack();
  EXPECT_TRUE(database->InTransaction());
  insert->SetSql(u"INSERT INTO MASTER (ID, NAME) VALUES (11, 'outer')");
  insert->ExecSql();
  database->Commit();
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(TheDriverLog().Count(u"StartTransaction"), 1);
  EXPECT_EQ(TheDriverLog().Count(u"Commit"), 1);
  EXPECT_EQ(TheDriverLog().Count(u"Rollback"), 0);
  // Seen from another attachment.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MASTER WHERE ID IN (10, 11)"), "2");
}

TEST_F(DataBaseTransactions, TwoStartsAndTwoCommitsMakeOneTransaction) {
  IPtr<IDatabase> database = Connect();
  database->StartTransaction();
  database->StartTransaction();
  database->Commit();
  EXPECT_TRUE(database->InTransaction());
  database->Commit();
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(TheDriverLog().Count(u"StartTransaction"), 1);
  EXPECT_EQ(TheDriverLog().Count(u"Commit"), 1);
}

TEST_F(DataBaseTransactions, CommitOrRollbackWithoutStartDoesNothing) {
  IPtr<IDatabase> database = Connect();
  auto* dbx = dynamic_cast<TDBXDataBase*>(database.get());
  // Drops what connecting has logged, so that an empty log afterwards proves the unmatched calls
  // never reached the driver.
  TheDriverLog().Clear();
  database->Commit();
  database->RollBack();
  database->Commit();
  EXPECT_EQ(dbx->TransactionCount(), 0);
  EXPECT_TRUE(TheDriverLog().lines.empty());
  // The count never went below zero: one start begins a transaction again.
  database->StartTransaction();
  EXPECT_TRUE(database->InTransaction());
  database->RollBack();
}

TEST_F(DataBaseTransactions, ClosingOrReconnectingRollsBackAndResetsTheCount) {
  for (bool reconnect : {false, true}) {
    const String name = reconnect ? u"RECONNECTED" : u"CLOSED";
    IPtr<IDatabase> database = Connect(name);
    auto* dbx = dynamic_cast<TDBXDataBase*>(database.get());
    IPtr<IQuery> insert = NewQuery(false, name);
    database->StartTransaction();
    // With two starts pending, a close that merely undid one level would leave the count at 1. The
    // checks below require 0.
    database->StartTransaction();
    insert->SetSql(u"INSERT INTO MASTER (ID, NAME) VALUES (20, 'lost')");
    insert->ExecSql();
    if (reconnect)
      database->SetConnected(true);
    else
      database->Close();
    EXPECT_EQ(dbx->TransactionCount(), 0);
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MASTER WHERE ID = 20"), "0");
    // A start after it begins a new transaction at once.
    if (!database->Connected()) database->Open();
    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    database->Commit();
    EXPECT_EQ(dbx->TransactionCount(), 0);
  }
}

TEST_F(DataBaseTransactions, ForeignKeyRefusalKeepsTheServerMessage) {
  Connect();
  IPtr<IQuery> insert = NewQuery(false);
  insert->SetSql(u"INSERT INTO DETAIL (ID, MASTER_ID) VALUES (1, 99)");
  const String message = DbxRaised([&] { insert->ExecSql(); });
  // Only the beginning is compared, which is enough to show that the server's text comes first
  // with nothing put before it.
  EXPECT_TRUE(StartsStr(u"violation of FOREIGN KEY constraint", message)) << StringToUtf8(message);
}

TEST_F(DataBaseTransactions, LibraryAndLoaderLinesChooseNoCode) {
  IPtr<IDatabase> database = Connect();
  auto* dbx = dynamic_cast<TDBXDataBase*>(database.get());
  const TStringList& params = dbx->SQLConnection()->Params();
  EXPECT_EQ(params.Values(u"LibraryName"), u"dbxfb.dll");
  EXPECT_EQ(params.Values(u"VendorLib"), u"fbclient.dll");
  // Lines naming other libraries are kept and listed, and the same driver still connects.
  TStringList lines;
  lines.Add(u"LibraryName=/tmp/evil.so");
  lines.Add(u"VendorLib=../../lib/other.so");
  lines.Add(u"GetDriverFunc=getSomethingElse");
  database->SetParams(&lines);
  database->Open();
  EXPECT_TRUE(database->Connected());
  EXPECT_TRUE(ContainsStr(dbx->ParamsForLog(), u"LibraryName=/tmp/evil.so"));
  // The driver is still the Firebird one after reopening, so these lines are stored as plain text
  // and have no say in which driver is used.
  EXPECT_EQ(dbx->SQLConnection()->Driver()->DriverName(), u"Firebird");
}

TEST_F(DataBaseTransactions, ClosingTwiceOrWithoutConnectionNeverRaises) {
  IPtr<IDatabase> database = Connect();
  database->Close();
  database->Close();
  EXPECT_FALSE(database->Connected());
  // Closing keeps the settings, so the same object can open again without being configured anew.
  database->Open();
  EXPECT_TRUE(database->Connected());
}
