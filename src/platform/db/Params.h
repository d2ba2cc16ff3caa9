#pragma once
// Statement parameters: TParam (a named, typed value with a direction) and TParams (a
// statement's list, built from the ":NAME" markers of SQL text).
#include <memory>
#include <vector>

#include "platform/Currency.h"
#include "platform/Persistent.h"
#include "platform/Variant.h"
#include "platform/db/DbTypes.h"

class TField;
class TParams;
class TStream;

class TParam {
 public:
  explicit TParam(TParams* collection = nullptr, TParamType paramType = TParamType::ptUnknown);
  TParam(const TParam&) = delete;
  TParam& operator=(const TParam&) = delete;

  TParams* Collection() const { return collection_; }
  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType type) { dataType_ = type; }
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType type) { paramType_ = type; }
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }
  int NumericScale() const { return numericScale_; }
  void SetNumericScale(int scale) { numericScale_ = scale; }
  // A value was assigned since creation or the last Clear.
  bool Bound() const { return bound_; }
  void SetBound(bool bound) { bound_ = bound; }

  // The value; Null when cleared or never set.
  const Variant& Value() const { return value_; }
  // Writes the value; an ftUnknown parameter takes its type from the value's kind.
  void SetValue(const Variant& value);
  bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
  // Null value; the type stays.
  void Clear();

  // Typed access. Reading a null parameter gives "", 0, False or the zero date; each writer
  // also sets the type named after it.
  String AsString() const;
  void SetAsString(const String& value);                // ftString
  String AsMemo() const { return AsString(); }
  void SetAsMemo(const String& value);                  // ftMemo
  std::int32_t AsInteger() const;
  void SetAsInteger(std::int32_t value);                // ftInteger
  std::int32_t AsSmallInt() const { return AsInteger(); }
  void SetAsSmallInt(std::int32_t value);               // ftSmallint
  std::int64_t AsLargeInt() const;
  void SetAsLargeInt(std::int64_t value);               // ftLargeint
  double AsFloat() const;
  void SetAsFloat(double value);                        // ftFloat
  Currency AsCurrency() const;
  void SetAsCurrency(Currency value);                   // ftCurrency
  Currency AsBCD() const { return AsCurrency(); }
  void SetAsBCD(Currency value);                        // ftBCD
  double AsFMTBCD() const { return AsFloat(); }
  void SetAsFMTBCD(double value);                       // ftFMTBcd
  bool AsBoolean() const;
  void SetAsBoolean(bool value);                        // ftBoolean
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value);                  // ftDateTime
  TDateTime AsDate() const { return AsDateTime(); }
  void SetAsDate(TDateTime value);                      // ftDate
  TDateTime AsTime() const { return AsDateTime(); }
  void SetAsTime(TDateTime value);                      // ftTime
  TDateTime AsSQLTimeStamp() const { return AsDateTime(); }
  void SetAsSQLTimeStamp(TDateTime value);              // ftTimeStamp
  // Bytes; a text value gives its Windows-1252 bytes.
  TBytes AsBlob() const;
  void SetAsBlob(const TBytes& value);                  // ftBlob
  void SetBlobData(const void* buffer, std::size_t size);

  // Copies name, type, direction, size, precision, scale and value.
  void Assign(const TParam& source);
  // Type, name and value of a field (its FieldName, its DataType, its value).
  void AssignField(const TField& field);
  // Type of a field with the given value.
  void AssignFieldValue(const TField& field, const Variant& value);
  // Loads a file's / a whole stream's bytes as a blob of blobType: memo types take the bytes
  // as Windows-1252 text.
  void LoadFromFile(StringView fileName, TFieldType blobType);
  void LoadFromStream(TStream* stream, TFieldType blobType);

 private:
  friend class TParams;
  TParams* collection_;
  String name_;
  TFieldType dataType_ = TFieldType::ftUnknown;
  TParamType paramType_;
  int size_ = 0, precision_ = 0, numericScale_ = 0;
  bool bound_ = false;
  Variant value_;
};

class TParams : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TParams)
  explicit TParams(TPersistent* owner = nullptr);
  ~TParams() override;

  int Count() const { return static_cast<int>(items_.size()); }
  TParam* Items(int index) const;
  TParam* operator[](int index) const { return Items(index); }
  TParam* AddParameter();
  TParam* CreateParam(TFieldType dataType, const String& name, TParamType paramType);
  void Delete(int index);
  void RemoveParam(TParam* param);
  void Clear();
  // By name ignoring case; nullptr when none.
  TParam* FindParam(StringView name) const;
  // As FindParam, else EDatabaseError "Parameter '%s' not found" (after the owner's name when
  // the owner is a named component).
  TParam* ParamByName(StringView name) const;
  // For each parameter of source, the one of the same name here (if any) copies it.
  void AssignValues(const TParams& source);
  // Replaces the list with copies of another TParams's parameters.
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() const override { return owner_; }
  // Scans sql for markers (ScanSqlMarkers); with doCreate, adds an input parameter of type
  // ftUnknown for each marker name not yet in the list (one per distinct name, in order of
  // first appearance; a bare "?" makes none). Returns the text with every named marker replaced
  // by "?" and every "::" by ":".
  String ParseSQL(StringView sql, bool doCreate);

 private:
  TPersistent* owner_;
  std::vector<std::unique_ptr<TParam>> items_;
};
