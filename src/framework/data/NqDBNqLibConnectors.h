#pragma once
// The connector interfaces of NqDBConnectors.h over the data components: a factory over a
// TNqServerConnection and thin adapters over a query, a dataset, a field and a parameter.
// Every adapter is reference counted and implements exactly one connector interface.
//
// Lifetimes: the factory owns the queries it creates (DatasetForSQL's live until the factory
// goes); a dataset adapter keeps what it was made from (the factory, or the query adapter of
// Open) alive while that is held through interface pointers. Field and parameter adapters are valid while their dataset or query keeps the
// wrapped field or parameter: after a new SQL text the parameter adapters are rebuilt on the
// next request.
#include <memory>
#include <vector>

#include "framework/data/NqDBConnectors.h"
#include "platform/Interfaces.h"
#include "platform/Types.h"
#include "platform/Variant.h"

class TComponent;
class TNqDataSet;
class TNqField;
class TNqParam;
class TNqQuery;
class TNqServerConnection;

class TNqLibFactory : public TInterfacedObject, public NqDBConnectors::IDatabaseFactory {
 public:
  DARUZ_CLASS_NAME(TNqLibFactory)
  // The connection is not owned and must outlive the factory.
  explicit TNqLibFactory(TNqServerConnection* Database);
  // Frees every query the factory still owns.
  ~TNqLibFactory() override;

  // dkFirebird for dkInterbase, dkMSSQL for dkMSSQL, dkUnknown for any other kind.
  NqDBConnectors::TDatabaseKind DatabaseKind() override;
  // A new query owned by the factory, bound to the connection and opened; a failed open frees
  // it and the error goes on.
  IPtr<NqDBConnectors::IDataSet> DatasetForSQL(const String& SQL) override;
  // Connects first when the connection is closed.
  void StartTransaction() override;
  void SetFetchAll(bool aValue) override;
  bool InTransaction() override;
  void Commit() override;
  void RollBack() override;
  // Runs the statement on a short-lived query (freed also on error); the result is 0.
  int ExecSQL(const String& SQL) override;
  // A query adapter with its own query, bound to the connection by its ConnectionName.
  IPtr<NqDBConnectors::IQuery> Query() override;
  void Open() override;
  void Close() override;

 private:
  TNqServerConnection* FDatabase;
  // Owner of every query DatasetForSQL and ExecSQL create.
  std::unique_ptr<TComponent> FDatasetsOwner;
};

class TNqLibQuery : public TInterfacedObject, public NqDBConnectors::IQuery {
 public:
  DARUZ_CLASS_NAME(TNqLibQuery)
  // Makes and owns its own query (bound to no connection).
  TNqLibQuery();
  // Wraps a query without owning it.
  explicit TNqLibQuery(TNqQuery* Query);
  // Frees the query when it owns it.
  ~TNqLibQuery() override;

  // Forgets the parameter adapters, then sets the SQL text.
  void SetSQL(const String& S) override;
  // The SQL text, trimmed.
  String GetSQL() override;
  void Prepare() override;
  void Unprepare() override;
  // An error gets "\r\nSQL: " and the trimmed SQL text appended to its message; the result is 0.
  int ExecSQL() override;
  // Adapters of the query's parameters in collection order, built on first need. A missing
  // name raises Exception "Parameter '<name>' not found"; an index out of range EListError.
  IPtr<NqDBConnectors::IParam> ParamByName(const String& Name) override;
  IPtr<NqDBConnectors::IParam> Param(int Index) override;
  int ParamCount() override;
  // Opens the query; the dataset adapter keeps this adapter (and so the query) alive.
  IPtr<NqDBConnectors::IDataSet> Open() override;

  TNqQuery* Query() const { return FQuery; }
  bool DonoDaQuery() const { return FDonoDaQuery; }

 private:
  void FillParams();

  TNqQuery* FQuery;
  bool FDonoDaQuery;
  std::vector<IPtr<NqDBConnectors::IParam>> FParams;
};

class TNqLibDataset : public TInterfacedObject, public NqDBConnectors::IDataSet {
 public:
  DARUZ_CLASS_NAME(TNqLibDataset)
  // keepAlive: the object whose life the dataset's life depends on (held while this adapter
  // lives), or nullptr.
  explicit TNqLibDataset(TNqDataSet* DataSet, IPtr<IInterface> keepAlive = nullptr);

  // A new field adapter; an index out of range raises EListError.
  IPtr<NqDBConnectors::IField> GetField(int Index) override;
  bool Bof() override;
  bool Eof() override;
  // Raises as the dataset's FieldByName does.
  IPtr<NqDBConnectors::IField> FieldByName(const String& FieldName) override;
  // nullptr when there is no such field.
  IPtr<NqDBConnectors::IField> FindField(const String& FieldName) override;
  void First() override;
  void Next() override;
  bool Active() override;
  int FieldCount() override;
  void Close() override;
  bool IsEmpty() override;

 private:
  TNqDataSet* FDataSet;
  IPtr<IInterface> FKeepAlive;
};

class TNqLibField : public TInterfacedObject, public NqDBConnectors::IField {
 public:
  DARUZ_CLASS_NAME(TNqLibField)
  explicit TNqLibField(TNqField* Field) : FField(Field) {}

  String AsString() override;
  int AsInteger() override;
  double AsFloat() override;
  TDateTime AsDateTime() override;
  String FieldName() override;
  bool IsNull() override;
  Variant Value() override;
  // ftString dtString; ftInteger, ftBoolean, ftAutoInc dtInteger; ftFloat dtFloat; ftDateTime
  // dtDateTime; ftBlob dtBlob; ftLargeInt dtLargeInt; ftUnknown raises Exception
  // "TNqLibField.DataType DataType desconhecido".
  NqDBConnectors::TDataType DataType() override;

 private:
  TNqField* FField;
};

class TNqLibParam : public TInterfacedObject, public NqDBConnectors::IParam {
 public:
  DARUZ_CLASS_NAME(TNqLibParam)
  explicit TNqLibParam(TNqParam* Param) : FParam(Param) {}

  // The blob's bytes, one character per byte through Windows-1252 ("" when none).
  String GetAsBlob() override;
  TDateTime GetAsDateTime() override;
  double GetAsFloat() override;
  int GetAsInteger() override;
  String GetAsString() override;
  String GetAsMemo() override;
  // The type last set through this adapter; dtUnknown until then.
  NqDBConnectors::TDataType GetDataType() override;
  // dtBlob; "" clears the parameter, else one byte per character through Windows-1252.
  void SetAsBlob(const String& Value) override;
  // Each sets its type (dtDateTime, dtFloat, dtInteger, dtString, dtMemo) first.
  void SetAsDateTime(TDateTime Value) override;
  void SetAsFloat(double Value) override;
  void SetAsInteger(int Value) override;
  void SetAsString(const String& Value) override;
  void SetAsMemo(const String& Value) override;
  // dtString ftString, dtInteger ftInteger, dtDateTime ftDateTime, dtFloat ftFloat, dtBlob and
  // dtMemo ftBlob; dtUnknown and dtLargeInt raise Exception
  // "TDBParam.SetDataType DataType desconhecido".
  void SetDataType(NqDBConnectors::TDataType Value) override;
  String Name() override;
  bool IsNull() override;
  void Clear() override;
  // A null source passes its type on and clears; else the value is copied by the source's
  // type. Other types raise Exception "TDBParam.CopyValue DataType desconhecido.".
  void CopyValue(const IPtr<NqDBConnectors::IParam>& Param) override;
  // The whole file (Windows-1252 text of its bytes) as blob (dtBlob) or memo (dtMemo).
  void LoadFromFile(const String& FileName, NqDBConnectors::TBlobType BlobType) override;

  TNqParam* Param() const { return FParam; }

 private:
  TNqParam* FParam;
  NqDBConnectors::TDataType FDataType = NqDBConnectors::TDataType::dtUnknown;
};
