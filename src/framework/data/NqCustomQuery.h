#pragma once
// TNqCustomQuery: the SQL-driven dataset. It owns the SQL text and the parameters, names the
// table it edits, opens and executes through its back-end query, writes the session-log lines
// of both and gives every database error its context:
//
//   <message>\r\nNo objeto: <identity>.Open\r\nSQL original: <SQL text>\r\nSQL traduzido: <SQLWithParams>
//
// (".ExecSQL" for an execution). The SQL text is the string list's text, every line ending
// with CR LF. An execution refused by a foreign key raises ENqViolationOfForeignKey. In these
// messages and in the log lines the values of parameters named like secrets are "***", also
// where the server's own text repeats them.
//
// A query created by code has no connection until Server or ConnectionName is set; one read as
// a component of a form or data module (Loading() ... Loaded()) binds to the current
// connection when loaded.
#include <functional>
#include <memory>

#include "framework/data/NqDataSet.h"
#include "framework/data/NqParams.h"
#include "platform/Exceptions.h"

class TNqDataSource;
class TStringList;
class TStrings;

// A query is used without a connection: "<identity> Server is Missing".
DARUZ_DECLARE_EXCEPTION(ENqServerMissing, Exception);
// An execution was refused by a foreign-key constraint (a public class: hosts catch it).
using daruz::ENqViolationOfForeignKey;

// The foreign-key refusal rule of ExecSQL: the message begins with "violation of FOREIGN KEY
// constraint" (Firebird) or contains "conflitou com a restrição do REFERENCE" or "conflicted
// with the REFERENCE constraint" (SQL Server).
bool IsForeignKeyViolation(const String& message);

enum class TNqOnMountSQLPhase { mpWholeSelect, mpSelectFields, mpFromClause, mpWhereClause, mpOrderByClause };

using TNqOnGetFieldValuesEvent = std::function<void(TObject* Sender, TNqField* Field, TStrings* List)>;
using TNqOnMountSQLEvent =
    std::function<void(TObject* Sender, TNqOnMountSQLPhase Phase, bool Nearest, String& SQL)>;

class TNqCustomQuery : public TNqDataSet {
 public:
  DARUZ_CLASS_NAME(TNqCustomQuery)
  // internalQuery: the back-end query (the factory's cached query for TNqQuery); the query
  // becomes its listener. Binds no connection.
  TNqCustomQuery(TComponent* owner, IPtr<IQuery> internalQuery);
  ~TNqCustomQuery() override;

  // Binds to the current connection when read from a form (see the file comment), builds the
  // parameters when the SQL was set while unbound, links them to the back end.
  void Loaded() override;
  // Also names the back end's inner objects.
  void SetName(const String& newName) override;

  // ---- SQL and parameters
  // The SQL lines (owned); every change closes the query, passes the text to the back end
  // and rebuilds the parameters when a connection is bound.
  TStrings* SQL() const;
  // Copies the lines (nullptr clears).
  void SetSQL(TStrings* value);
  TNqParams* Params() const { return FParams.get(); }
  // Values of the parameters of the same names.
  void SetParams(TNqParams* value);
  // Ignoring case; EDatabaseError "Parameter '%s' not found" (after "<name>: ").
  TNqParam* ParamByName(const String& name) const;
  bool ParamCheck();
  void SetParamCheck(bool value);
  // The SQL text on one line (each CR or CR LF one blank), every ":NAME" of a parameter
  // (whole names, ignoring case) replaced by its value in single quotes (quotes doubled) or
  // by (null). Values of parameters named like secrets show as '***'.
  String SQLWithParams() const;

  // ---- table settings
  // "FIELD=value" lines that restrict the rows (owned).
  TStrings* KeyParams() const;
  void SetKeyParams(TStrings* value);
  const String& TableName() const { return FTableName; }
  void SetTableName(const String& value);
  const String& TableAlias() const { return FTableAlias; }
  void SetTableAlias(const String& value) { FTableAlias = value; }
  // Stored only.
  bool AutoMount() const { return FAutoMount; }
  void SetAutoMount(bool value) { FAutoMount = value; }
  // ";"-separated ORDER BY fields of the generated SELECT.
  const String& OrderFields() const { return FOrderFields; }
  void SetOrderFields(const String& value) { FOrderFields = value; }
  const String& EnterpriseField() const { return FEnterpriseField; }
  void SetEnterpriseField(const String& value) { FEnterpriseField = value; }
  // TableAlias when set, else TableName.
  String GetAliasOrTableName() const;
  // "TABLE ALIAS" when the alias is set and differs from the table name, else TableName.
  String GetTableNameAndAlias() const;

  // A data source whose dataset supplies parameter values by field name (not owned).
  TNqDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TNqDataSource* value);

  TNqOnGetFieldValuesEvent OnGetFieldValues;
  TNqOnMountSQLEvent OnMountSQL;
  // OnMountSQL when assigned; else leaves the text.
  void MountSQL(TNqOnMountSQLPhase phase, bool nearest, String& sql);
  void DoGetFieldValues(TNqField* field, TStrings* list);

  // ---- running
  // Opens (see the file comment for the error context). Logs "<identity>.Open(<SQL>)" on
  // the main thread; a failure logs "ERROR!!! ..." and keeps its class.
  void Open() override;
  // Connects when needed, runs the connection's BeforeWrite, executes, logs
  // "<identity>.ExecSql(<SQL>)". Never changes Active.
  void ExecSQL();
  void Prepare();
  void UnPrepare();
  int RowsAffected();
  // Bof and Eof.
  bool IsQueryEmpty() const;
  // Raises ENqServerMissing without a connection; connects a closed one. Runs BeforeUseServer
  // first.
  void CheckServer();
  // Runs first whenever the query is about to use its connection (opening, executing, applying
  // its cached updates); raising stops that use before anything reaches the database.
  TNqDataSetNotifyEvent BeforeUseServer;
  // Each parameter named like a field of the data source's dataset takes its type and value.
  void AssignParamsFromDataSource();

  IDataSet* DataSet() const override;
  IQuery* InternalQuery() const { return FInternalQuery.get(); }
  void SetRecNo(int value) override;

 protected:
  TDataSet* GetInternalDataSet() override;
  // Logs "<identity>.GetRecordCount"; 0 here.
  int GetRecordCount() override;
  TUpdateStatus GetUpdateStatus() override;
  void PrepareActivation(bool activating) override;
  void PrepareFieldDefs() override;
  int GetRecNo() override;
  bool OpenErrorSQL(String& sqlText) const override;
  void Notification(TComponent* component, TOperation operation) override;

  // Parameters from the back end's descriptions, linked, settings not pushed back.
  void BuildParams();
  // Each parameter linked to the back end's parameter of its name; settings pushed.
  void LinkParams();
  // The "No objeto: ..." context of a failed operation.
  String ErrorContext(const String& operation) const;
  // text with the values of the parameters named like secrets replaced by "***" wherever they
  // occur, and the value of every secret key (MaskSecrets of platform/SecretText.h).
  String MaskSecretValues(const String& text) const;

 private:
  void SQLChanged();

  IPtr<IQuery> FInternalQuery;
  std::unique_ptr<TStringList> FKeyParams;
  std::unique_ptr<TStringList> FSQL;
  String FTableName;
  std::unique_ptr<TNqParams> FParams;
  TNqDataSource* FDataSource = nullptr;
  String FTableAlias;
  bool FAutoMount = false;
  String FOrderFields;
  String FEnterpriseField;
  int FLoadParamsNeeded = 0;
  bool FCopyingSQL = false;
};

// Runs one statement on the connection with a short-lived query (freed also on error); the
// connection's Execute goes here.
void ExecSQLOnConnection(TNqServerConnection* connection, const String& sql);
