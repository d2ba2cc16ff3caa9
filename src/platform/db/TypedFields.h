#pragma once
// The field classes, one per kind of column.
#include "platform/db/Field.h"

class TStream;

// Text column of at most Size characters (20 at creation); longer texts are cut on writing.
class TStringField : public TField {
 public:
  DARUZ_CLASS_NAME(TStringField)
  explicit TStringField(TComponent* owner);
  // A fixed-width column (ftFixedChar); its texts keep their trailing blanks.
  bool FixedChar() const { return DataType() == TFieldType::ftFixedChar; }
  void SetFixedChar(bool fixed);
  // Off (the default): a text longer than Size is cut to Size. On: it is kept whole, for a
  // field whose texts go to a database column that refuses what it cannot hold.
  bool KeepsLongText() const { return keepsLongText_; }
  void SetKeepsLongText(bool value) { keepsLongText_ = value; }

  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  String AsString() const override;
  void SetAsString(const String& value) override;
  std::int32_t AsInteger() const override;
  void SetAsInteger(std::int32_t value) override;
  std::int64_t AsLargeInt() const override;
  void SetAsLargeInt(std::int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  // "T"/"t"/"Y"/"y" as first character is True.
  bool AsBoolean() const override;
  // "T" or "F".
  void SetAsBoolean(bool value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;

 protected:
  TStringField(TComponent* owner, TFieldType type);
  int DefaultWidth() const override { return Size(); }

 private:
  bool keepsLongText_ = false;
};

class TWideStringField : public TStringField {
 public:
  DARUZ_CLASS_NAME(TWideStringField)
  explicit TWideStringField(TComponent* owner);
};

// Numbers: right-aligned, with display and edit formats (FormatFloat pictures).
class TNumericField : public TField {
 public:
  DARUZ_CLASS_NAME(TNumericField)
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& format);
  const String& EditFormat() const { return editFormat_; }
  void SetEditFormat(const String& format);

 protected:
  TNumericField(TComponent* owner, TFieldType type);
  // The picture for a text: the display format for display texts; for edit texts the edit
  // format, else the display format when `editFallsBack`.
  const String& TextFormat(bool displayText, bool editFallsBack) const;

 private:
  String displayFormat_, editFormat_;
};

// 32-bit integer. MinValue/MaxValue both 0 mean "the type's range".
class TIntegerField : public TNumericField {
 public:
  DARUZ_CLASS_NAME(TIntegerField)
  explicit TIntegerField(TComponent* owner);
  std::int32_t MinValue() const { return minValue_; }
  void SetMinValue(std::int32_t v) { minValue_ = v; }
  std::int32_t MaxValue() const { return maxValue_; }
  void SetMaxValue(std::int32_t v) { maxValue_ = v; }

  void SetAsVariant(const Variant& value) override;
  String AsString() const override;
  void SetAsString(const String& value) override;
  std::int32_t AsInteger() const override;
  void SetAsInteger(std::int32_t value) override;
  std::int64_t AsLargeInt() const override;
  void SetAsLargeInt(std::int64_t value) override;
  double AsFloat() const override;
  // Rounded to the nearest integer before the range check.
  void SetAsFloat(double value) override;
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency value) override;

 protected:
  TIntegerField(TComponent* owner, TFieldType type, std::int64_t minRange, std::int64_t maxRange);
  void GetText(String& text, bool displayText) const override;
  // Raises the range error unless value lies in [MinValue, MaxValue] (or the type's range).
  void CheckRange(std::int64_t value) const;

 private:
  std::int32_t minValue_ = 0, maxValue_ = 0;
  std::int64_t minRange_, maxRange_;
};

class TSmallintField : public TIntegerField {
 public:
  DARUZ_CLASS_NAME(TSmallintField)
  explicit TSmallintField(TComponent* owner);
};

class TWordField : public TIntegerField {
 public:
  DARUZ_CLASS_NAME(TWordField)
  explicit TWordField(TComponent* owner);
};

// Filled by the dataset when a new record is stored without a value.
class TAutoIncField : public TIntegerField {
 public:
  DARUZ_CLASS_NAME(TAutoIncField)
  explicit TAutoIncField(TComponent* owner);
};

class TLargeintField : public TNumericField {
 public:
  DARUZ_CLASS_NAME(TLargeintField)
  explicit TLargeintField(TComponent* owner);
  std::int64_t MinValue() const { return minValue_; }
  void SetMinValue(std::int64_t v) { minValue_ = v; }
  std::int64_t MaxValue() const { return maxValue_; }
  void SetMaxValue(std::int64_t v) { maxValue_ = v; }

  void SetAsVariant(const Variant& value) override;
  String AsString() const override;
  void SetAsString(const String& value) override;
  std::int32_t AsInteger() const override;
  void SetAsInteger(std::int32_t value) override;
  std::int64_t AsLargeInt() const override;
  void SetAsLargeInt(std::int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;

 protected:
  void GetText(String& text, bool displayText) const override;

 private:
  void CheckRange(std::int64_t value) const;
  std::int64_t minValue_ = 0, maxValue_ = 0;
};

// Double. Precision (15 at creation) is the number of significant digits of the texts
// without a format; with the Currency flag the texts are money amounts.
class TFloatField : public TNumericField {
 public:
  DARUZ_CLASS_NAME(TFloatField)
  explicit TFloatField(TComponent* owner);
  int Precision() const { return precision_; }
  void SetPrecision(int precision);
  bool CurrencyFormat() const { return currency_; }
  void SetCurrency(bool currency) { currency_ = currency; }
  double MinValue() const { return minValue_; }
  void SetMinValue(double v) { minValue_ = v; }
  double MaxValue() const { return maxValue_; }
  void SetMaxValue(double v) { maxValue_ = v; }

  void SetAsVariant(const Variant& value) override;
  String AsString() const override;
  void SetAsString(const String& value) override;
  std::int32_t AsInteger() const override;
  void SetAsInteger(std::int32_t value) override;
  std::int64_t AsLargeInt() const override;
  void SetAsLargeInt(std::int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency value) override;

 protected:
  TFloatField(TComponent* owner, TFieldType type);
  void GetText(String& text, bool displayText) const override;

 private:
  void CheckRange(double value) const;
  int precision_ = 15;
  bool currency_ = false;
  double minValue_ = 0, maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
 public:
  DARUZ_CLASS_NAME(TCurrencyField)
  explicit TCurrencyField(TComponent* owner);
};

// Fixed point with four decimals (stored as Currency). Size is the number of decimals shown
// by default (4 at creation).
class TBCDField : public TNumericField {
 public:
  DARUZ_CLASS_NAME(TBCDField)
  explicit TBCDField(TComponent* owner);
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }
  bool CurrencyFormat() const { return currency_; }
  void SetCurrency(bool currency) { currency_ = currency; }
  Currency MinValue() const { return minValue_; }
  void SetMinValue(Currency v) { minValue_ = v; }
  Currency MaxValue() const { return maxValue_; }
  void SetMaxValue(Currency v) { maxValue_ = v; }

  void SetAsVariant(const Variant& value) override;
  String AsString() const override;
  void SetAsString(const String& value) override;
  std::int32_t AsInteger() const override;
  void SetAsInteger(std::int32_t value) override;
  std::int64_t AsLargeInt() const override;
  void SetAsLargeInt(std::int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency value) override;

 protected:
  void GetText(String& text, bool displayText) const override;

 private:
  void CheckRange(Currency value) const;
  int precision_ = 18;
  bool currency_ = false;
  Currency minValue_, maxValue_;
};

// Decimal column of arbitrary precision, kept here as a Double.
class TFMTBCDField : public TFloatField {
 public:
  DARUZ_CLASS_NAME(TFMTBCDField)
  explicit TFMTBCDField(TComponent* owner);
};

// DisplayValues: the texts for True and False separated by ";" ("True;False" at creation).
class TBooleanField : public TField {
 public:
  DARUZ_CLASS_NAME(TBooleanField)
  explicit TBooleanField(TComponent* owner);
  const String& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(const String& values);

  void SetAsVariant(const Variant& value) override;
  // The text for the value (empty when null).
  String AsString() const override;
  // Empty clears; otherwise the text must be a leading part of the True or the False text
  // (ignoring case), else "'%s' is not a valid boolean value for field '%s'".
  void SetAsString(const String& value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;

 protected:
  int DefaultWidth() const override;

 private:
  String displayValues_;
  String trueText_, falseText_;
};

// Date and time (days since 1899-12-30). Without DisplayFormat: "c" for date-times, the short
// date format for dates, the long time format for times.
class TDateTimeField : public TField {
 public:
  DARUZ_CLASS_NAME(TDateTimeField)
  explicit TDateTimeField(TComponent* owner);
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& format);

  void SetAsVariant(const Variant& value) override;
  String AsString() const override;
  // Empty clears; otherwise parsed by the field's type (StrToDate, StrToTime, StrToDateTime).
  void SetAsString(const String& value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;

 protected:
  TDateTimeField(TComponent* owner, TFieldType type);
  void GetText(String& text, bool displayText) const override;

 private:
  String displayFormat_;
};

class TDateField : public TDateTimeField {
 public:
  DARUZ_CLASS_NAME(TDateField)
  explicit TDateField(TComponent* owner);
};

class TTimeField : public TDateTimeField {
 public:
  DARUZ_CLASS_NAME(TTimeField)
  explicit TTimeField(TComponent* owner);
};

class TSQLTimeStampField : public TDateTimeField {
 public:
  DARUZ_CLASS_NAME(TSQLTimeStampField)
  explicit TSQLTimeStampField(TComponent* owner);
};

// Binary large object. AsString reads and writes the bytes as Windows-1252 text.
class TBlobField : public TField {
 public:
  DARUZ_CLASS_NAME(TBlobField)
  explicit TBlobField(TComponent* owner);
  // The content was written since the record entered edit or insert state.
  bool Modified() const;
  std::int64_t BlobSize() const;

  String AsString() const override;
  void SetAsString(const String& value) override;
  TBytes AsBytes() const override;
  void SetAsBytes(const TBytes& value) override;
  // Writes the content at the stream's position (nothing when null).
  void SaveToStream(TStream* stream) const;
  // Replaces the content with the whole stream (from its start).
  void LoadFromStream(TStream* stream);
  void SaveToFile(StringView fileName) const;
  void LoadFromFile(StringView fileName);

 protected:
  TBlobField(TComponent* owner, TFieldType type);
  // "(BLOB)", "(MEMO)", ... when there is content, "(Blob)", "(Memo)", ... when null.
  void GetText(String& text, bool displayText) const override;
};

// Text large object.
class TMemoField : public TBlobField {
 public:
  DARUZ_CLASS_NAME(TMemoField)
  explicit TMemoField(TComponent* owner);
  String AsString() const override;
  void SetAsString(const String& value) override;
  // The text's Windows-1252 bytes.
  TBytes AsBytes() const override;
  void SetAsBytes(const TBytes& value) override;

 protected:
  TMemoField(TComponent* owner, TFieldType type);
};

class TWideMemoField : public TMemoField {
 public:
  DARUZ_CLASS_NAME(TWideMemoField)
  explicit TWideMemoField(TComponent* owner);
};

class TGraphicField : public TBlobField {
 public:
  DARUZ_CLASS_NAME(TGraphicField)
  explicit TGraphicField(TComponent* owner);
};

// A new field of the class that serves a data type, owned by owner. Types without a class
// raise EDatabaseError "Field '%s' is of an unknown type" (with the type's name).
TField* CreateFieldOfType(TFieldType type, TComponent* owner);
