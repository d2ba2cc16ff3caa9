#pragma once
// The typed fields, one per TNqFieldType but ftUnknown, and FieldClass. Each sets its DataType
// at creation and offers its value as Value in its own type (hiding the Variant one of
// TNqField, which AsVariant still gives).
#include <cstdint>

#include "framework/data/NqField.h"

class TNqNumericField : public TNqField {
 public:
  DARUZ_CLASS_NAME(TNqNumericField)
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value);
  const String& EditFormat() const { return FEditFormat; }
  void SetEditFormat(const String& value);

 protected:
  // Right-aligned.
  TNqNumericField(TComponent* owner, TNqFieldType dataType);
  // 15 DisplayFormat, 16 EditFormat.
  void PropertyChanged(int code) override;

 private:
  String FDisplayFormat;
  String FEditFormat;
};

class TNqIntegerField : public TNqNumericField {
 public:
  DARUZ_CLASS_NAME(TNqIntegerField)
  explicit TNqIntegerField(TComponent* owner) : TNqIntegerField(owner, TNqFieldType::ftInteger) {}
  std::int32_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(std::int32_t value);
  std::int32_t MinValue() const { return FMinValue; }
  void SetMinValue(std::int32_t value);
  std::int32_t Value() const { return AsInteger(); }
  void SetValue(std::int32_t value) { SetAsInteger(value); }
  // Through the back end's integer accessors; writes nothing when unlinked.
  void SetAsInteger(std::int32_t value) override;

 protected:
  TNqIntegerField(TComponent* owner, TNqFieldType dataType) : TNqNumericField(owner, dataType) {}
  // 18 MaxValue, 17 MinValue.
  void PropertyChanged(int code) override;
  std::int32_t GetAsInteger() const override;

 private:
  std::int32_t FMaxValue = 0;
  std::int32_t FMinValue = 0;
};

class TNqLargeIntField : public TNqNumericField {
 public:
  DARUZ_CLASS_NAME(TNqLargeIntField)
  explicit TNqLargeIntField(TComponent* owner) : TNqNumericField(owner, TNqFieldType::ftLargeInt) {}
  std::int64_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(std::int64_t value);
  std::int64_t MinValue() const { return FMinValue; }
  void SetMinValue(std::int64_t value);
  std::int64_t Value() const { return AsLargeInt(); }
  void SetValue(std::int64_t value) { SetAsLargeInt(value); }
  // Through the back end's 64-bit accessors; writes nothing when unlinked.
  void SetAsLargeInt(std::int64_t value) override;

 protected:
  void PropertyChanged(int code) override;
  std::int64_t GetAsLargeInt() const override;

 private:
  std::int64_t FMaxValue = 0;
  std::int64_t FMinValue = 0;
};

class TNqAutoIncField : public TNqIntegerField {
 public:
  DARUZ_CLASS_NAME(TNqAutoIncField)
  explicit TNqAutoIncField(TComponent* owner) : TNqIntegerField(owner, TNqFieldType::ftAutoInc) {}
  // Does nothing: the back end assigns the value.
  void SetAsInteger(std::int32_t value) override;
};

class TNqFloatField : public TNqNumericField {
 public:
  DARUZ_CLASS_NAME(TNqFloatField)
  explicit TNqFloatField(TComponent* owner) : TNqNumericField(owner, TNqFieldType::ftFloat) {}
  // Stored only (15 at creation).
  int Precision() const { return FPrecision; }
  void SetPrecision(int value) { FPrecision = value; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double value);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double value);
  double Value() const { return AsFloat(); }
  void SetValue(double value) { SetAsFloat(value); }
  // Through the back end's float accessors; writes nothing when unlinked.
  void SetAsFloat(double value) override;

 protected:
  void PropertyChanged(int code) override;
  double GetAsFloat() const override;

 private:
  int FPrecision = 15;
  double FMaxValue = 0;
  double FMinValue = 0;
};

class TNqStringField : public TNqField {
 public:
  DARUZ_CLASS_NAME(TNqStringField)
  // Size 20.
  explicit TNqStringField(TComponent* owner);
  String Value() const { return AsString(); }
  void SetValue(const String& value) { SetAsString(value); }
  // On a temporary table the empty text clears the field instead.
  void SetAsString(const String& value) override;

 protected:
  // Size.
  int GetDefaultWidth() const override;
  bool HasSize() const override { return true; }
};

class TNqBooleanField : public TNqField {
 public:
  DARUZ_CLASS_NAME(TNqBooleanField)
  explicit TNqBooleanField(TComponent* owner) : TNqField(owner, TNqFieldType::ftBoolean) {}
  // "<text for True>;<text for False>".
  const String& DisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const String& value);
  bool Value() const { return AsBoolean(); }
  void SetValue(bool value) { SetAsBoolean(value); }
  // A Boolean Variant through the back end; writes nothing when unlinked.
  void SetAsBoolean(bool value) override;

 protected:
  // 19 DisplayValues.
  void PropertyChanged(int code) override;
  bool GetAsBoolean() const override;
  // The longer of the two DisplayValues texts.
  int GetDefaultWidth() const override;

 private:
  String FDisplayValues;
};

class TNqDateTimeField : public TNqField {
 public:
  DARUZ_CLASS_NAME(TNqDateTimeField)
  explicit TNqDateTimeField(TComponent* owner) : TNqField(owner, TNqFieldType::ftDateTime) {}
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value);
  TDateTime Value() const { return AsDateTime(); }
  void SetValue(TDateTime value) { SetAsDateTime(value); }
  // Both write nothing when unlinked.
  void SetValue(const Variant& value) override;
  void SetAsDateTime(TDateTime value) override;

 protected:
  // 15 DisplayFormat.
  void PropertyChanged(int code) override;
  // A date Variant (Null when null or unlinked).
  Variant GetValue() const override;

 private:
  String FDisplayFormat;
};

class TNqBlobField : public TNqField {
 public:
  DARUZ_CLASS_NAME(TNqBlobField)
  explicit TNqBlobField(TComponent* owner) : TNqField(owner, TNqFieldType::ftBlob) {}
  String Value() const { return AsString(); }
  void SetValue(const String& value) { SetAsString(value); }
  // The content was changed (False when unlinked).
  bool Modified() const;
  // Without a handled OnGetText the text is AsString (Handled True).
  void DoGetText(String& Text, bool DisplayText, bool& Handled) override;

 protected:
  // A string list receives AsString as its text.
  void AssignTo(TPersistent* dest) override;
  bool HasSize() const override { return true; }
};

// Creates a field of a class owned by owner.
using TNqFieldClass = TNqField* (*)(TComponent* owner);

// The field class of a type; ftUnknown (or any other value) raises Exception
// "FieldClass: Tipo de Campo não suportado: <type name>".
TNqFieldClass FieldClass(TNqFieldType type);
