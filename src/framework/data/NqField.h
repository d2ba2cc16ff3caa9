#pragma once
// TNqField: the typed view of one column of a TNqDataSet, and TNqFields, a dataset's ordered
// field list. A field keeps its settings and pushes them to the back-end field it is linked
// to; its values live only in the back end (IDataSet of NqDBInterfaces.h). The typed
// descendants and FieldClass are in NqFieldTypes.h.
//
// Reading an unlinked field gives "", 0, Null, False or IsNull True; writing a value on an
// unlinked field raises "<dataset>.<field>: FieldLink não configurado", except where a typed
// field writes nothing when unlinked (noted at each override).
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/backend/NqDBInterfaces.h"
#include "platform/Component.h"
#include "platform/Currency.h"
#include "platform/Variant.h"
#include "platform/db/DbTypes.h"

class TNqDataSet;
class TNqField;
class TNqFields;
class TStream;
class TStrings;

enum class TNqFieldType { ftUnknown, ftString, ftInteger, ftBoolean, ftFloat, ftDateTime, ftAutoInc, ftBlob, ftLargeInt };
enum class TNqFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// "ftString", "fkData", ...; a value outside the enumeration gives its ordinal.
String NqFieldTypeName(TNqFieldType type);
String NqFieldKindName(TNqFieldKind kind);

// Conversions to and from the back end's enumerations, by ordinal (both list their members in
// the same order). Each raises a plain Exception for a value outside its range:
// "NqFieldTypeToFieldInfoType: Tipo inválido: <name>",
// "FieldInfoTypeToNqFieldType: Tipo inválido: <name>",
// "NkFieldKindToFieldInfoKind: Tipo não suportado: <name>".
TFieldInfoType NqFieldTypeToFieldInfoType(TNqFieldType type);
TNqFieldType FieldInfoTypeToNqFieldType(TFieldInfoType type);
TFieldInfoKind NkFieldKindToFieldInfoKind(TNqFieldKind kind);

using TEditMask = String;
using TNqFieldNotifyEvent = std::function<void(TNqField* Sender)>;
using TNqFieldGetTextEvent = std::function<void(TNqField* Sender, String& Text, bool DisplayText)>;
using TNqFieldSetTextEvent = std::function<void(TNqField* Sender, const String& Text)>;

// One element of an "array of const": a value tagged with the kind it was passed as. The
// constructors cover the kinds C++ code passes; Other builds the exotic ones.
class TNqVarRec {
 public:
  enum class TVType {
    vtInteger, vtBoolean, vtChar, vtExtended, vtString, vtPointer, vtPChar, vtObject, vtClass,
    vtWideChar, vtPWideChar, vtAnsiString, vtCurrency, vtVariant, vtInterface, vtWideString,
    vtInt64, vtUnicodeString
  };

  TNqVarRec(int v) : type_(TVType::vtInteger), int_(v) {}
  TNqVarRec(bool v) : type_(TVType::vtBoolean), int_(v ? 1 : 0) {}
  TNqVarRec(double v) : type_(TVType::vtExtended), double_(v) {}
  TNqVarRec(Currency v) : type_(TVType::vtCurrency), int_(v.Raw()) {}
  TNqVarRec(long v) : type_(TVType::vtInt64), int_(v) {}
  TNqVarRec(long long v) : type_(TVType::vtInt64), int_(v) {}
  TNqVarRec(Char v) : type_(TVType::vtWideChar), text_(1, v) {}
  TNqVarRec(const String& v) : type_(TVType::vtUnicodeString), text_(v) {}
  TNqVarRec(const Char* v) : type_(TVType::vtUnicodeString), text_(v != nullptr ? v : u"") {}
  // Bytes as an ANSI string (Windows-1252).
  TNqVarRec(const RawByteString& v);
  TNqVarRec(const Variant& v) : type_(TVType::vtVariant), variant_(v) {}
  TNqVarRec(TObject* v) : type_(TVType::vtObject), pointer_(v) {}
  // A nil pointer.
  TNqVarRec(std::nullptr_t) : type_(TVType::vtPointer) {}
  TNqVarRec(const void* v) : type_(TVType::vtPointer), pointer_(v) {}
  // A narrow literal would otherwise become a pointer.
  TNqVarRec(const char*) = delete;
  // Any kind with a pointer payload (vtClass, vtInterface, vtPWideChar, ...).
  static TNqVarRec Other(TVType type, const void* pointer);

  TVType VType() const { return type_; }
  std::int64_t AsInt64() const { return int_; }
  double AsDouble() const { return double_; }
  const String& AsText() const { return text_; }
  const Variant& AsVariant() const { return variant_; }
  const void* AsPointer() const { return pointer_; }

 private:
  TVType type_;
  std::int64_t int_ = 0;
  double double_ = 0;
  String text_;
  Variant variant_;
  const void* pointer_ = nullptr;
};

class TNqField : public TComponent, public IFieldListener {
 public:
  DARUZ_CLASS_NAME(TNqField)
  explicit TNqField(TComponent* owner);
  // Leaves its field list (and its back-end field's listener slot while the dataset is open).
  ~TNqField() override;

  // ---- the back-end field
  // Raises Exception "<dataset name>.<field name>: FieldLink não configurado" when not set.
  TFieldLink FieldLink() const;
  // Stores the link, registers this field as the back-end field's listener and pushes every
  // setting (PushFieldProperty(0)).
  void SetFieldLink(TFieldLink link);
  // Belongs to a dataset that has a back end, and has a link.
  bool IsLinked() const;

  // ---- settings
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  // The label; FieldName when none is set (the same as DisplayName).
  String DisplayLabel() const { return DisplayName(); }
  void SetDisplayLabel(const String& value);
  String DisplayName() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& value) { FFieldName = value; }
  const String& Origin() const { return FOrigin; }
  void SetOrigin(const String& value) { FOrigin = value; }
  // Position in the dataset's field list, -1 without a dataset. Writing moves the field
  // (the target clamped to the list) and pushes the index.
  int Index() const;
  void SetIndex(int value);
  // Lookup definition; it reaches the back end with the next full push.
  const String& KeyFields() const { return FKeyFields; }
  void SetKeyFields(const String& value) { FKeyFields = value; }
  TNqDataSet* LookupDataSet() const { return FLookupDataSet; }
  void SetLookupDataSet(TNqDataSet* value);
  const String& LookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(const String& value) { FLookupKeyFields = value; }
  const String& LookupResultField() const { return FLookupResultField; }
  void SetLookupResultField(const String& value) { FLookupResultField = value; }
  TNqFieldKind FieldKind() const { return FFieldKind; }
  // Bracketed by the dataset designer's BeginDesign/EndDesign when one is attached.
  void SetFieldKind(TNqFieldKind value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool Required() const { return FRequired; }
  void SetRequired(bool value);
  // FieldKind is fkCalculated; writing False turns only a calculated field back into data.
  bool Calculated() const { return FFieldKind == TNqFieldKind::fkCalculated; }
  void SetCalculated(bool value);
  // The stored width when above 0, else GetDefaultWidth (characters).
  int DisplayWidth() const;
  void SetDisplayWidth(int value);
  // The field's own tag (pushed to the back end); hides the component's.
  int Tag() const { return FTag; }
  void SetTag(int value);
  TNqFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  void SetSize(int value);
  const TEditMask& EditMask() const { return FEditMask; }
  void SetEditMask(const TEditMask& value);
  TNqDataSet* DataSet() const { return FDataSet; }
  // Nothing when unchanged; the new dataset's list must accept the name ("Field name missing",
  // "Duplicate field name '%s'"); the field leaves its old list and joins (is linked by) the new.
  void SetDataSet(TNqDataSet* value);
  // The list the field belongs to, nullptr when none.
  TNqFields* Fields() const { return FFields; }

  // ---- values (see the file comment for unlinked fields)
  String AsString() const { return GetAsString(); }
  virtual void SetAsString(const String& value);
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  virtual void SetAsDateTime(TDateTime value);
  Variant Value() const { return GetValue(); }
  // Does nothing on an auto-increment field.
  virtual void SetValue(const Variant& value);
  Variant AsVariant() const { return GetValue(); }
  void SetAsVariant(const Variant& value) { SetValue(value); }
  std::int32_t AsInteger() const { return GetAsInteger(); }
  virtual void SetAsInteger(std::int32_t value);
  std::int64_t AsLargeInt() const { return GetAsLargeInt(); }
  virtual void SetAsLargeInt(std::int64_t value);
  double AsFloat() const { return GetAsFloat(); }
  virtual void SetAsFloat(double value);
  bool IsNull() const { return GetIsNull(); }
  // The base class raises Exception "Boolean" both ways.
  bool AsBoolean() const { return GetAsBoolean(); }
  virtual void SetAsBoolean(bool value);
  // The field's bytes ("" when it has none).
  RawByteString AsBinary() const { return GetAsBinary(); }
  virtual void SetAsBinary(const RawByteString& value);
  // Sets the value to null.
  void Clear();
  // Edit text: the back end's text ("" when unlinked).
  String Text() const;
  void SetText(const String& value);
  // OnGetText with DisplayText true when assigned, else GetText(…, true).
  String DisplayText() const;
  // The back end's values around the pending change; Exception "TNqField.NewValue: DataSet nil"
  // / "TNqField.OldValue: DataSet nil" without a dataset.
  Variant NewValue() const;
  Variant OldValue() const;
  void FocusControl();
  // Blob bytes through the back end; the files are created / opened for reading.
  void SaveBinaryToStream(TStream* stream) const;
  void LoadBinaryFromStream(TStream* stream);
  void SaveBinaryToFile(const String& fileName) const;
  void LoadBinaryFromFile(const String& fileName);

  // nullptr clears; a TNqField gives its Value; anything else is the inherited assignment.
  void Assign(TPersistent* source) override;
  // One value of InsertRecord's list, by its kind: integer, Boolean, float, currency (its
  // value), 64-bit, texts, Variant (Empty and Null clear, else its text), object (Assign;
  // EInvalidCast when it is no persistent), nil pointer (nothing). Any other kind raises
  // EDatabaseError "Invalid value for field '<DisplayName>'".
  void AssignValue(const TNqVarRec& value);

  TNqFieldNotifyEvent OnChange;
  TNqFieldGetTextEvent OnGetText;
  TNqFieldSetTextEvent OnSetText;
  TNqFieldNotifyEvent OnValidate;

  // ---- IFieldListener (called by the back end)
  void DoChange() override;
  // Calls OnGetText (Handled True) when assigned.
  void DoGetText(String& Text, bool DisplayText, bool& Handled) override;
  void DoSetText(const String& Text) override;
  void DoValidate() override;

 protected:
  TNqField(TComponent* owner, TNqFieldType dataType);

  // The base gives AsString.
  virtual void GetText(String& text, bool displayText) const;
  // Pushes the typed settings for code (0: all); the base has none.
  virtual void PropertyChanged(int code);
  virtual String GetAsString() const;
  virtual TDateTime GetAsDateTime() const;
  virtual Variant GetValue() const;
  virtual std::int32_t GetAsInteger() const;
  virtual std::int64_t GetAsLargeInt() const;
  virtual double GetAsFloat() const;
  virtual bool GetIsNull() const;
  virtual bool GetAsBoolean() const;
  // 10 in the base class.
  virtual int GetDefaultWidth() const;
  virtual RawByteString GetAsBinary() const;
  virtual bool HasSize() const { return false; }

  // Passes the setting that code stands for (0: every setting) to the back-end field, then
  // PropertyChanged(code); nothing while unlinked. Codes 9 to 13 (lookup settings, size,
  // lookup dataset) go only while the dataset is inactive.
  void PushFieldProperty(int code);
  // The back end of a linked field; raises the link error otherwise.
  IDataSet& BackEnd() const;
  // The back end when linked, else nullptr.
  IDataSet* LinkedBackEnd() const;
  [[noreturn]] void LinkError() const;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TNqFields;
  friend class TNqDataSet;
  // Forgets the link without telling the back end (its field objects are gone or going).
  void DropLink() { FFieldLink = nullptr; }
  // Takes the field out of its back-end field's listener slot (handle still valid).
  void UnregisterListener();

  TFieldLink FFieldLink = nullptr;
  String FFieldName;
  String FOrigin;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  TNqFieldType FDataType = TNqFieldType::ftUnknown;
  int FSize = 0;
  TNqDataSet* FDataSet = nullptr;
  TNqFieldKind FFieldKind = TNqFieldKind::fkData;
  String FDisplayLabel;
  TNqDataSet* FLookupDataSet = nullptr;
  String FLookupResultField, FKeyFields, FLookupKeyFields;
  bool FRequired = false;
  TNqFields* FFields = nullptr;
  TEditMask FEditMask;
  bool FVisible = true;
  int FDisplayWidth = 0;
  int FTag = 0;
  bool FReadOnly = false;
};

// A dataset's ordered field list. The list does not own its fields, but Clear frees them; a
// field leaves the list when it is freed.
class TNqFields : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqFields)
  explicit TNqFields(TNqDataSet* dataSet) : FDataSet(dataSet) {}
  // Clear.
  ~TNqFields() override;

  int Count() const { return static_cast<int>(FList.size()); }
  TNqDataSet* DataSet() const { return FDataSet; }

  // Ignores nullptr and a field already in the list; appends the field (taking it out of any
  // other list), binds it to the dataset and asks the dataset to link it.
  void Add(TNqField* field);
  // Takes the field out and clears its list reference, its dataset and its link.
  void Remove(TNqField* field);
  // First to last: clears the field's dataset, takes it out and frees it.
  void Clear();

  // By FieldName, ignoring case; nullptr / -1 when none.
  TNqField* FindField(const String& name) const;
  int FieldIndex(const String& name) const;
  // As FindField, else EDatabaseError "Field '%s' not found" (after "<dataset name>: ").
  TNqField* FieldByName(const String& name) const;
  // 0-based; nullptr outside the list.
  TNqField* GetField(int index) const;
  TNqField* FieldByNumber(int index) const { return GetField(index); }
  TNqField* operator[](int index) const { return GetField(index); }
  int IndexOf(const TNqField* field) const;
  // EDatabaseError "Field name missing" for an empty name, "Duplicate field name '%s'" for a
  // name already in the list (both after "<dataset name>: ").
  void CheckFieldName(const String& name) const;
  // Clears the list and adds every FieldName, in one update bracket.
  void GetFieldNames(TStrings* list) const;
  // The first field whose FieldLink is link, nullptr when none. An unlinked field met on the
  // way raises its link error.
  TNqField* FieldByFieldLink(TFieldLink link) const;

 private:
  friend class TNqField;
  // Moves a field of the list to index (clamped to the list).
  void MoveField(TNqField* field, int index);

  std::vector<TNqField*> FList;
  TNqDataSet* FDataSet;
};
