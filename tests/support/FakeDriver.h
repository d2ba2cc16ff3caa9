#pragma once
// A scriptable SQL driver for tests that need an exact statement log. It records every open,
// close, prepare, execution (with its parameter values), start, commit and rollback, answers
// executions with scripted result sets and fails them with scripted errors.
//
// Log lines, in order:
//   "Open", "Close", "StartTransaction", "Commit", "Rollback",
//   "SetSavepoint: <name>", "RollbackToSavepoint: <name>", "ReleaseSavepoint: <name>",
//   "Prepare: <sql>",
//   "Execute: <sql>" followed, when the statement has parameters, by " | " and
//   "NAME=value" items joined by ", " (unnamed ones as "?1", "?2"...). Values: NULL, texts
//   quoted ('it''s'), dates as yyyy-mm-dd hh:nn:ss.zzz, byte arrays as <N bytes>, others as
//   their Variant text.
#include <memory>
#include <vector>

#include "framework/data/drivers/SqlConnection.h"
#include "framework/data/drivers/SqlStatement.h"

struct FakeResult {
  std::vector<SqlColumn> columns;
  std::vector<std::vector<Variant>> rows;
  std::int64_t rowsAffected = 0;
};

// A result column of the given type ("Decimal" columns take scale 2 unless given).
SqlColumn FakeColumn(StringView name, SqlDataType type, int size = 0, int scale = 2);

// What the fake connections answer, and what they were asked. Shared by every connection
// made on it.
class FakeScript {
 public:
  // Executions whose SQL text contains `sqlPart` (case ignored) answer `result`; the first
  // matching rule added answers; it is used `times` times (0: for ever). Prepare takes the
  // columns of the matching rule without using it up.
  void OnSql(StringView sqlPart, FakeResult result, int times = 0);
  // The next `times` executions containing `sqlPart` raise ESqlError with `message`.
  void FailSql(StringView sqlPart, StringView message, int times = 1, int sqlCode = 0);
  // The next call of a connection operation ("Open", "StartTransaction", "Commit",
  // "Rollback", "SetSavepoint", "RollbackToSavepoint", "ReleaseSavepoint") raises ESqlError
  // with `message` (logged all the same).
  void FailNext(StringView operation, StringView message);

  const std::vector<String>& Log() const { return log_; }
  // The log lines joined by "\n".
  String LogText() const;
  void ClearLog() { log_.clear(); }

 private:
  friend class FakeConnection;
  friend class FakeStatement;
  struct Rule {
    String sqlPart;
    FakeResult result;
    bool fails = false;
    String message;
    int sqlCode = 0;
    int remaining = 0;  // 0: for ever
  };
  // The first rule that matches; nullptr when none.
  Rule* Find(StringView sql, bool failures);
  void Use(Rule* rule);
  void Record(String line) { log_.push_back(std::move(line)); }
  // Raises and forgets a scripted failure of `operation`.
  void CheckOperation(StringView operation);

  std::vector<Rule> rules_;
  std::vector<std::pair<String, String>> failNext_;
  std::vector<String> log_;
};

class FakeConnection : public SqlConnection {
 public:
  explicit FakeConnection(std::shared_ptr<FakeScript> script, String driverName = u"Fake");
  ~FakeConnection() override;

  void Open() override;
  void Close() noexcept override;
  bool Connected() const override { return connected_; }
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return inTransaction_; }
  // "Fake 1.0", recorded as "ServerVersion".
  String ServerVersion() override;
  std::unique_ptr<SqlStatement> CreateStatement() override;

  FakeScript& Script() { return *script_; }

 protected:
  void ExecuteSavepoint(SqlSavepointAction action, const String& name) override;

 private:
  friend class FakeStatement;
  std::shared_ptr<FakeScript> script_;
  bool connected_ = false;
  bool inTransaction_ = false;
};

// Registers the driver `name` in the driver registry, its connections working on `script`.
void RegisterFakeDriver(std::shared_ptr<FakeScript> script, StringView name = u"Fake");
