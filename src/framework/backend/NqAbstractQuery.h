#pragma once
// TNqAbstractQuery: the parameter and SQL half of the back-end IQuery, over the parameter
// collection of the concrete query. A parameter handle is an item of that collection.
#include <atomic>
#include <cstdint>

#include "framework/backend/NqAbstractDataSet.h"

class TFieldDef;
class TFieldDefs;
class TParams;
class TParam;

// Counts the field components named by TNqAbstractQuery::CreateField; 0 at start-up. Shared by
// every thread's queries, hence atomic.
extern std::atomic<int> FieldComponentCounter;

class TNqAbstractQuery : public TNqAbstractDataSet, public virtual IQuery {
 public:
  DARUZ_CLASS_NAME(TNqAbstractQuery)
  TNqAbstractQuery();
  ~TNqAbstractQuery() override;

  // Makes sure a field named FieldName of that kind exists (adding its definition when
  // missing), then names the field object NamePrefix + FieldName + FieldComponentCounter.
  // Lookup and aggregate kinds raise "TNqAbstractDataSet.CreateField: FieldKind não suportado.".
  void CreateField(const String& NamePrefix, const String& FieldName, TFieldInfoKind FieldKind,
                   TFieldInfoType DataType) override;
  // A back end without database objects of its own binds to none: false.
  bool BindDatabase(IDatabase*) override { return false; }
  // Removes every field, re-reads the definitions and creates a data field for each visible
  // definition of a known type.
  void UpdateFieldDefs() override;

  // Rows read from the server per fetch; written by SetFetchRecordCount.
  int FetchRecordCount() { return GetFetchRecordCount(); }

  // ---- IQuery
  int GetParamCount() final;
  TParamInfo GetParamInfo(int Index) final;
  TParamLink Param(int Index) final;
  TParamLink FindParam(const String& ParamName) final;
  void ParamAssign(TParamLink ParamLink, TPersistent* Source) final;
  void ParamAssignFieldValue(TParamLink ParamLink, TFieldLink Field, const Variant& Value) final;
  void ParamAssignParam(TParamLink ParamLink, TParamLink Param) final;
  void ParamClear(TParamLink ParamLink) final;
  Variant GetParamValue(TParamLink ParamLink) final;
  TBytes GetParamValueAsBlob(TParamLink ParamLink) final;
  TDateTime GetParamValueAsDateTime(TParamLink ParamLink) final;
  bool ParamIsNull(TParamLink ParamLink) final;
  void SetParamValue(TParamLink ParamLink, const Variant& Value) final;
  void SetParamValueAsString(TParamLink ParamLink, const String& Value) final;
  void SetParamValueAsFloat(TParamLink ParamLink, double Value) final;
  void SetParamValueAsBoolean(TParamLink ParamLink, bool Value) final;
  void SetParamValueAsInteger(TParamLink ParamLink, std::int32_t Value) final;
  void SetParamValueAsDateTime(TParamLink ParamLink, TDateTime Value) final;
  void SetParamParamType(TParamLink ParamLink, TParamType Value) final;
  void SetParamName(TParamLink ParamLink, const String& Value) final;
  void SetParamNumericScale(TParamLink ParamLink, std::int32_t Value) final;
  void SetParamPrecision(TParamLink ParamLink, std::int32_t Value) final;
  void SetParamSize(TParamLink ParamLink, std::int32_t Value) final;
  void LoadParamValueFromFile(TParamLink ParamLink, const String& FileName, TFieldInfoType BlobType) final;
  void LoadParamValueFromStream(TParamLink ParamLink, TStream* Stream, TFieldInfoType BlobType) final;

  // ---- the operations a back end may override, in their contract order
 protected:
  // FieldInfoTypeToFieldDataType.
  virtual TFieldType ConvertDataType(TFieldInfoType DataType);

 public:
  int GetFetchRecordCount() override = 0;
  void SetFetchRecordCount(int Value) override = 0;
  // Do nothing here.
  void SetInternalName(const String& Name) override;
  void SetOrderFields(const String& Fields) override;
  void ExecSql() override = 0;
  void SetSql(const String& aSql) override = 0;
  String GetSql() override = 0;
  void ApplyUpdates() override = 0;
  void ApplyRowUpdates(const TBytes& Row, const String& Columns) override = 0;
  void CancelUpdates() override = 0;
  void UpdateRecordNow(TUpdateKind UpdateKind) override = 0;
  String GetKeyFields() override = 0;
  void SetKeyFields(const String& Value) override = 0;
  void SetFetchBlobsOnDemand(bool Value) override;
  // Do nothing here.
  void CommitUpdates() override;
  void Prepare() override;
  void UnPrepare() override;
  int RowsAffected() override = 0;
  // The Variant's bytes, written as a blob.
  void SetParamValueAsBlob(TParamLink ParamLink, const Variant& Value) override;
  // The Variant's text, written as a memo.
  void SetParamValueAsMemo(TParamLink ParamLink, const Variant& Value) override;
  // The type through ConvertDataType's base mapping (FieldInfoTypeToFieldDataType).
  void SetParamDataType(TParamLink ParamLink, TFieldInfoType Value) override;
  // True; SetParamCheck does nothing here.
  bool GetParamCheck() override;
  void SetParamCheck(bool ParamCheck) override;
  TChangeMark MarkChanges() override = 0;
  void BackToMark(const TChangeMark& Mark) override = 0;
  void DropMark(const TChangeMark& Mark) override = 0;
  int ChangeCount() override = 0;
  void RevertRows(const String& Fields, const std::vector<Variant>& Values) override = 0;
  std::vector<std::vector<Variant>> DeletedRows(const String& Fields) override = 0;
  void EmptyRows() override = 0;
  bool RefreshRows(const String& Fields, const std::vector<Variant>& Values) override = 0;

 protected:
  // The parameter behind a handle; EInvalidCast for a null handle.
  static TParam* ParamOf(TParamLink ParamLink);
  // Whether a definition gets a data field: a known type, not hidden unless hidden fields are shown.
  static bool DefinitionMakesDataField(const TFieldDef* def, const TFieldDefs& defs);
  // Takes pfInUpdate and pfInWhere out of the field's provider flags.
  static void RemoveUpdateAndWhereFlags(TField* field);

  // The concrete query's parameter collection, assigned by the concrete class (not owned).
  TParams* Params = nullptr;
  bool FetchBlobsOnDemand = false;
};
