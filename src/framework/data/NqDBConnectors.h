#pragma once
// A small connector layer through which code without components runs plain SQL on a server
// connection. Every interface has an id. The operations of each interface are bound by their
// position: their order is part of the contract.
//
// The IDataSet and IQuery here are not the back end's ones (NqDBInterfaces.h): they live in
// this namespace.
#include <cstdint>

#include "platform/Interfaces.h"
#include "platform/Types.h"
#include "platform/Variant.h"

namespace NqDBConnectors {

enum class TDatabaseKind { dkUnknown, dkFirebird, dkMSSQL };
enum class TDataType { dtUnknown, dtString, dtInteger, dtDateTime, dtFloat, dtBlob, dtMemo, dtLargeInt };
// The subrange dtBlob..dtMemo of TDataType.
using TBlobType = TDataType;

class IDataSet;
class IQuery;
class IField;
class IParam;

class IDatabaseFactory : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IDatabaseFactory, "{711EE32C-865D-4E33-A7BA-351352FAD5FE}")
  // Kind of the underlying connection.
  virtual TDatabaseKind DatabaseKind() = 0;
  // Runs a SELECT and returns its opened rows.
  virtual IPtr<IDataSet> DatasetForSQL(const String& SQL) = 0;
  // Starts (nests) a transaction on the connection.
  virtual void StartTransaction() = 0;
  virtual void SetFetchAll(bool aValue) = 0;
  virtual bool InTransaction() = 0;
  // Commits / rolls back one nesting level.
  virtual void Commit() = 0;
  virtual void RollBack() = 0;
  // Runs a statement; the result is always 0.
  virtual int ExecSQL(const String& SQL) = 0;
  // A new empty query on the connection.
  virtual IPtr<IQuery> Query() = 0;
  // Connects / disconnects.
  virtual void Open() = 0;
  virtual void Close() = 0;
};

class IQuery : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IQuery, "{0AA50FFD-6DEE-4148-B505-E9A0B4C587EB}")
  virtual void SetSQL(const String& S) = 0;
  virtual String GetSQL() = 0;
  virtual void Prepare() = 0;
  virtual void Unprepare() = 0;
  // Runs the statement; the result is always 0.
  virtual int ExecSQL() = 0;
  virtual IPtr<IParam> ParamByName(const String& Name) = 0;
  virtual IPtr<IParam> Param(int Index) = 0;
  virtual int ParamCount() = 0;
  // Opens the SELECT and returns its rows.
  virtual IPtr<IDataSet> Open() = 0;
};

class IDataSet : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IDataSet, "{DDFA17AC-FECB-4134-8D68-570DD0C620D4}")
  virtual IPtr<IField> GetField(int Index) = 0;
  virtual bool Bof() = 0;
  virtual bool Eof() = 0;
  // Raises when there is no such field.
  virtual IPtr<IField> FieldByName(const String& FieldName) = 0;
  // An empty pointer when there is no such field.
  virtual IPtr<IField> FindField(const String& FieldName) = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Active() = 0;
  virtual int FieldCount() = 0;
  virtual void Close() = 0;
  virtual bool IsEmpty() = 0;
};

class IField : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IField, "{4A3021B8-7AA8-4CCF-B76D-B1BCDC9CE29C}")
  virtual String AsString() = 0;
  virtual int AsInteger() = 0;
  virtual double AsFloat() = 0;
  virtual TDateTime AsDateTime() = 0;
  virtual String FieldName() = 0;
  virtual bool IsNull() = 0;
  virtual Variant Value() = 0;
  virtual TDataType DataType() = 0;
};

class IParam : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IParam, "{8942DB93-117A-4A32-8549-0403CC7658AF}")
  // A blob held in a string: one byte per character.
  virtual String GetAsBlob() = 0;
  virtual TDateTime GetAsDateTime() = 0;
  virtual double GetAsFloat() = 0;
  virtual int GetAsInteger() = 0;
  virtual String GetAsString() = 0;
  virtual String GetAsMemo() = 0;
  virtual TDataType GetDataType() = 0;
  virtual void SetAsBlob(const String& Value) = 0;
  virtual void SetAsDateTime(TDateTime Value) = 0;
  virtual void SetAsFloat(double Value) = 0;
  virtual void SetAsInteger(int Value) = 0;
  virtual void SetAsString(const String& Value) = 0;
  virtual void SetAsMemo(const String& Value) = 0;
  virtual void SetDataType(TDataType Value) = 0;
  virtual String Name() = 0;
  virtual bool IsNull() = 0;
  virtual void Clear() = 0;
  // Copies the value and type of another parameter.
  virtual void CopyValue(const IPtr<IParam>& Param) = 0;
  // Loads the value from a file as blob (dtBlob) or memo (dtMemo).
  virtual void LoadFromFile(const String& FileName, TBlobType BlobType) = 0;
};

}  // namespace NqDBConnectors
