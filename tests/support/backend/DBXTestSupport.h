#pragma once
// Test support for the back end's database object and queries: a driver that wraps the
// real Firebird driver and logs what reaches it (connections, transactions, prepared and
// executed statements, rows fetched), a listener with settable answers, and a fixture with
// one embedded database per test suite.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "EmbeddedDatabase.h"
#include "framework/backend/NqDBInterfaces.h"
#include "platform/Exceptions.h"

// What the logging driver saw. Lines: "Open", "Close", "StartTransaction", "Commit",
// "Rollback", "Prepare: <sql>", "Execute: <sql>".
struct DriverLog {
  std::vector<String> lines;
  // Rows delivered by Fetch (a Fetch that finds no row does not count).
  int rowsFetched = 0;
  // Run after each row a statement delivered, with the statement's SQL and how many rows it has
  // delivered since its execution (a test drops the connection between two fetches so).
  std::function<void(const String& sql, int rows)> afterFetch;
  // Run before each execution with the statement's SQL (a test drops the connection at one so).
  std::function<void(const String& sql)> beforeExecute;

  void Clear() {
    lines.clear();
    rowsFetched = 0;
    afterFetch = nullptr;
    beforeExecute = nullptr;
  }
  // Lines starting with prefix.
  int Count(StringView prefix) const;
  std::vector<String> Executed() const;
};

DriverLog& TheDriverLog();

// While alive, the driver names "Firebird" and "DevartSQLServer" make logging connections
// (Firebird underneath; SQL Server connections refuse to open with "no server here").
class LoggingDrivers {
 public:
  LoggingDrivers();
  ~LoggingDrivers();
};

class ScriptedListener : public TInterfacedObject, public IDataSetListener {
 public:
  std::function<void(TUpdateKind, TUpdateAction&)> onUpdateRecord;
  std::function<void(String&)> onGenerateBlobFieldsSql;
  std::map<String, TFieldInfoKind> kinds;
  std::vector<String> calls;

  void DoCalcFields() override {}
  void DoFilterRecord(bool&) override {}
  void DoBeforeInsert() override {}
  void DoAfterInsert() override {}
  void DoBeforeEdit() override { calls.push_back(u"BeforeEdit"); }
  void DoAfterEdit() override {}
  void DoBeforePost() override {}
  void DoAfterPost() override {}
  void DoBeforeCancel() override {}
  void DoAfterCancel() override {}
  void DoBeforeDelete() override {}
  void DoAfterDelete() override {}
  void DoBeforeScroll() override {}
  void DoAfterScroll() override {}
  void DoBeforeRefresh() override {}
  void DoAfterRefresh() override {}
  void DoAfterOpen() override { calls.push_back(u"AfterOpen"); }
  void DoUpdateRecord(TUpdateKind kind, TUpdateAction& action) override {
    calls.push_back(u"UpdateRecord");
    if (onUpdateRecord) onUpdateRecord(kind, action);
  }
  void DoNewRecord() override {}
  void DoGenerateBlobFieldsSql(String& sql) override {
    calls.push_back(u"GenerateBlobFieldsSql");
    if (onGenerateBlobFieldsSql) onGenerateBlobFieldsSql(sql);
  }
  void GetFieldInfoKind(const String& name, TFieldInfoKind& kind) override {
    auto it = kinds.find(name);
    if (it != kinds.end()) kind = it->second;
  }
};

// The message of what action raises; "(no exception)" when it raises nothing.
String DbxRaised(const std::function<void()>& action);

// One embedded database per suite with the back-end test schema:
//   MASTER (ID primary key, NAME), DETAIL (ID, MASTER_ID -> MASTER, NOTE, DOC binary blob,
//   MEMO text blob), BIG (ID 1..1000, V), KEYS (K_BIG bigint, K_TEXT varchar, K_STAMP
//   timestamp, DOC blob) with composite key.
class DBXFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A connected database object named `name`.
  IPtr<IDatabase> Connect(const String& name = u"TESTDB");
  IPtr<IQuery> NewQuery(bool cached, const String& connection = u"TESTDB");
  // The first column of the first row, read through the fixture's own attachment.
  std::string Scalar(const std::string& sql);
  void Exec(const std::string& sql);

  static EmbeddedDatabase* database_;
  std::unique_ptr<LoggingDrivers> drivers_;
  std::vector<IPtr<IDatabase>> open_;
};
