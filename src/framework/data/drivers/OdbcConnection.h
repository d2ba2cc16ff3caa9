#pragma once
// SQL Server over ODBC with the FreeTDS driver, wide-character calls (registered as
// "DevartSQLServer"). The same class reaches any ODBC data source through a connection string
// set in code.
//
// Parameter lines read by Open (names without regard to case), when no connection string was
// set in code:
// - HostName: the server ("host", "host\instance" or "host,port"); Database: the database
//   (the database object splits its "server:database" URL into these two lines).
// - User_Name and Password, or "OS Authentication" = True for an integrated login.
// Transactions are read committed. When the driver keeps only one pending result per
// connection (FreeTDS), every result set is read whole when its statement executes.
//
// No bound text holding NUL (U+0000) reaches the ODBC driver, in any statement: Execute refuses
// it with CheckNoNul's EExpected ("O parâmetro NOME contém o caractere de controle U+0000.|...").
// A driver may cut the text at the NUL (SQLite's does), so a write would store the part before it
// and a look-up, or the key of an update, would find the row that part names; and a statement's
// text cannot tell whether it writes ("with ... insert", "replace into", "select ... into", a
// batch starting with "declare" or "if").
#include <memory>

#include "framework/data/drivers/SqlConnection.h"

class OdbcStatement;

class OdbcConnection : public SqlConnection {
 public:
  OdbcConnection();
  ~OdbcConnection() override;

  // A complete ODBC connection string used by Open instead of the one built from the
  // parameter lines. Never taken from parameter lines: only code chooses the ODBC driver.
  void SetConnectionString(StringView connectionString) { connectionString_ = String(connectionString); }
  // Reads every result set whole at Execute even when the driver could keep several pending.
  void SetReadWholeResults(bool value) { forceWholeResults_ = value; }
  // True while connected and result sets are read whole.
  bool ReadsWholeResults() const { return wholeResults_; }

  void Open() override;
  void Close() noexcept override;
  bool Connected() const override { return dbc_ != nullptr; }
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return inTransaction_; }
  // The DBMS name and version the driver reports for the connection ("Microsoft SQL Server
  // 15.00.2000").
  String ServerVersion() override;
  // SQL Server's datetime: 01/01/1753 to 31/12/9999 23:59:59.998 (kSqlServerDateRange).
  TDateTimeRange DateRange() const override;
  std::unique_ptr<SqlStatement> CreateStatement() override;
  // How the connected server spells savepoints: SQL Server's words when the server names
  // itself a SQL Server (FreeTDS reaches SQL Server and Sybase, both of that dialect).
  SqlSavepointDialect SavepointDialect() const { return savepointDialect_; }

 protected:
  void ExecuteSavepoint(SqlSavepointAction action, const String& name) override;

 private:
  friend class OdbcStatement;
  void CheckConnected() const;
  void EndTransaction(bool commit);

  String connectionString_;
  bool forceWholeResults_ = false;
  bool wholeResults_ = false;
  bool inTransaction_ = false;
  SqlSavepointDialect savepointDialect_ = SqlSavepointDialect::Standard;
  void* env_ = nullptr;  // SQLHENV
  void* dbc_ = nullptr;  // SQLHDBC
};

// The FreeTDS connection string for the parameter lines above; values that need it are
// wrapped in braces.
String BuildSqlServerConnectionString(const TStrings& params);
// The connection string with the values of the keys that name secrets (IsSecretName of
// platform/SecretText.h: PWD, PASSWORD, ...) replaced by "***".
String MaskConnectionString(StringView connectionString);
