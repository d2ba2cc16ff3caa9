#pragma once
// TNqAbstractDataSet: the back-end IDataSet that every back end inherits. It forwards each
// operation to the dataset that the concrete class supplies (GetDataSet) or to the field
// behind a handle, turns the dataset's events into calls of the registered IDataSetListener,
// and the fields' events into calls of the IFieldListener registered for each field.
//
// A field handle is a TField of that dataset. Operations that need a particular field class
// (blob, numeric, Boolean, 64-bit integer) raise EInvalidCast for another class; the bound
// setters raise "Type mismatch for field ..." instead.
#include <cstdint>

#include "framework/backend/NqDBInterfaces.h"
#include "platform/Interfaces.h"
#include "platform/db/DbTypes.h"

class TDataSet;
class TField;

class TNqAbstractDataSet : public TInterfacedObject, public virtual IDataSet {
 public:
  DARUZ_CLASS_NAME(TNqAbstractDataSet)
  TNqAbstractDataSet();
  ~TNqAbstractDataSet() override;

  // ---- IDataSet
  void Open() final;
  void Close() final;
  void Prior() final;
  void Next() final;
  void Last() final;
  void Insert() final;
  void Append() final;
  void Delete() final;
  void Edit() final;
  void Post() final;
  void Cancel() final;
  bool Eof() final;
  bool Bof() final;
  void DisableControls() final;
  void EnableControls() final;
  bool ControlsDisabled() final;
  bool GetActive() final;
  int GetFieldCount() final;
  TFieldInfo xGetFieldInfo(int aIndex) final;
  TFieldInfo xGetFieldInfoByName(const String& FieldName) final;
  // Out of range raises EListError.
  TFieldLink GetField(int aIndex) final;
  TFieldLink GetFieldByName(const String& aFieldName) final;
  bool GetFieldModified(TFieldLink aField) final;
  TFieldLink FindField(const String& aFieldName) final;
  Variant GetFieldValue(TFieldLink aField) final;
  void SetFieldValue(TFieldLink aField, const Variant& aValue) final;
  TDateTime GetFieldValueAsDateTime(TFieldLink aField) final;
  void SetFieldValueAsDateTime(TFieldLink aField, TDateTime aValue) final;
  double GetFieldValueAsFloat(TFieldLink aField) final;
  void SetFieldValueAsFloat(TFieldLink aField, double aValue) final;
  std::int32_t GetFieldValueAsInteger(TFieldLink aField) final;
  void SetFieldValueAsInteger(TFieldLink aField, std::int32_t aValue) final;
  std::int64_t GetFieldValueAsLargeInt(TFieldLink aField) final;
  void SetFieldValueAsLargeInt(TFieldLink aField, std::int64_t aValue) final;
  bool GetFieldValueAsBoolean(TFieldLink aField) final;
  void ClearField(TFieldLink aField) final;
  bool GetFieldIsNull(TFieldLink aField) final;
  void SetFieldMinValue(TFieldLink aField, std::int32_t aValue) final;
  void SetFieldMaxValue(TFieldLink aField, std::int32_t aValue) final;
  void SetFieldMinValueLargeInt(TFieldLink aField, std::int64_t aValue) final;
  void SetFieldMaxValueLargeInt(TFieldLink aField, std::int64_t aValue) final;
  void SetFieldMinValueDouble(TFieldLink aField, double aValue) final;
  void SetFieldMaxValueDouble(TFieldLink aField, double aValue) final;
  void SetFieldVisible(TFieldLink aField, bool aValue) final;
  void SetFieldReadOnly(TFieldLink aField, bool aValue) final;
  void SetFieldEditMask(TFieldLink aField, const String& aValue) final;
  void SetFieldDisplayLabel(TFieldLink aField, const String& aValue) final;
  void SetFieldKind(TFieldLink aField, TFieldInfoKind aValue) final;
  void SetFieldAlignment(TFieldLink aField, TAlignment aValue) final;
  void SetFieldTag(TFieldLink aField, std::int32_t aValue) final;
  void SetFieldIndex(TFieldLink aField, std::int32_t aValue) final;
  void SetFieldRequired(TFieldLink aField, bool aValue) final;
  void SetFieldName(TFieldLink aField, const String& aValue) final;
  TFieldInfos DefaultFields() final;
  void SetListener(const IPtr<IDataSetListener>& Listener) final;
  IPtr<IDataSetListener> GetListener() final;
  void SetFieldListener(TFieldLink aField, IFieldListener* FieldListener) final;
  void SetFieldEditFormat(TFieldLink aField, const String& aValue) final;
  void SetFieldDisplayValues(TFieldLink aField, const String& aValue) final;
  void SetFieldSize(TFieldLink aField, std::int32_t aValue) final;
  void SetFieldDisplayWidth(TFieldLink aField, std::int32_t aValue) final;

  // ---- the operations a back end may override, in their contract order
 protected:
  // AfterOpen of the dataset: tells the listener.
  virtual void DataSetAfterOpen(TDataSet& dataSet);
  // Attaches this object's handlers to the dataset's events; each back-end constructor calls
  // it once its dataset exists. A unidirectional dataset gets only the calculation, scroll,
  // refresh and open events.
  virtual void HookDataSetEvents();
  // Answers a field's value from elsewhere (true) or declines (false); the base declines.
  virtual bool TryGetFieldValue(TFieldLink aField, Variant& aValue);
  virtual bool TryGetFieldValueAsString(TFieldLink aField, String& aValue);
  virtual bool TryGetFieldValueAsInteger(TFieldLink aField, std::int32_t& aValue);
  virtual bool TryGetFieldValueAsLargeInt(TFieldLink aField, std::int64_t& aValue);
  virtual bool TryGetFieldValueAsFloat(TFieldLink aField, double& aValue);
  virtual bool TryGetFieldValueAsDateTime(TFieldLink aField, TDateTime& aValue);
  virtual bool TryGetFieldValueAsBoolean(TFieldLink aField, bool& aValue);

 public:
  void First() override;
  TDataSet* GetDataSet() override = 0;
  void SetActive(bool aValue) override;
  void SetConnectionName(const String& ConnectionName) override = 0;
  Variant GetFieldOldValue(TFieldLink aField) override;
  Variant GetFieldNewValue(TFieldLink aField) override;
  Variant GetFieldDateTimeAsVariant(TFieldLink aField) override;
  void SetFieldValueAsString(TFieldLink aField, const String& aValue) override;
  String GetFieldValueAsString(TFieldLink aField) override;
  // Numeric and date-time fields only; other classes raise
  // "SetFieldDisplayFormat: classe não suportada: <class>".
  void SetFieldDisplayFormat(TFieldLink aField, const String& aValue) override;
  void CreateField(const String& NamePrefix, const String& FieldName, TFieldInfoKind FieldKind,
                   TFieldInfoType DataType) override = 0;
  String GetFieldText(TFieldLink aField) override;
  void SetFieldText(TFieldLink aField, const String& aValue) override;
  void SetFieldKeyFields(TFieldLink aField, const String& aValue) override;
  void SetFieldLookupDataset(TFieldLink aField, TDataSet* aValue) override;
  void SetFieldLookupKeyFields(TFieldLink aField, const String& aValue) override;
  void SetFieldLookupResultField(TFieldLink aField, const String& aValue) override;
  // Removes every field of the dataset.
  void UpdateFieldDefs() override;
  void ClearFieldDefs() override = 0;
  void ClearFields() override = 0;
  String GetTableName() override = 0;
  void SetTableName(const String& Value) override = 0;
  TUpdateStatus GetUpdateStatus() override = 0;
  int GetRecordCount() override = 0;
  void SincronizeFieldList(TStringList* aList) override = 0;
  void FetchAll() override = 0;
  void SetFiltered(bool aValue) override;
  void SetFilter(const String& aValue) override;
  String GetFilter() override;
  bool GetFiltered() override;
  TBytes GetBookmark() override;
  void SetBookmark(const TBytes& aValue) override;
  TNqFilterOptions GetFilterOptions() override;
  void SetFilterOptions(TNqFilterOptions aFilterOptions) override;
  void FieldFocusControl(TFieldLink aField) override;
  int GetRecNo() override;
  void SetRecNo(int Value) override;
  // The handle must be a blob field, else Exception "BlobField requerido: \"<identity>\"".
  void CopyBlobFieldBinaryDataToStream(TFieldLink BlobFieldFrom, TStream* StreamTo) override;
  void CopyStreamBinaryDataToBlobField(TFieldLink BlobFieldInto, TStream* StreamFrom) override;

 protected:
  // The platform dataset; a back end that has none yet (a temporary table before its engine
  // is chosen) raises through RaiseNoDataSet instead of crashing.
  TDataSet* DataSet();
  [[noreturn]] virtual void RaiseNoDataSet();
  // The kind the listener gives to a component field (fikData without a listener).
  TFieldInfoKind AskListener(const String& FieldName);
  // The field behind a handle; EInvalidCast when it is no field.
  static TField* FieldOf(TFieldLink aField);
  // The field behind a handle when it belongs to a dataset; nullptr when unbound.
  static TField* BoundField(TFieldLink aField);
  static bool FieldHasDataSet(TFieldLink aField) { return BoundField(aField) != nullptr; }
  static TFieldInfo FieldInfoOf(const TField* field);

  IPtr<IDataSetListener> FListener;

 private:
  void OnFieldChange(TField& sender);
  void OnFieldGetText(TField& sender, String& text, bool displayText);
  void OnFieldSetText(TField& sender, const String& text);
  void OnFieldValidate(TField& sender);
};
