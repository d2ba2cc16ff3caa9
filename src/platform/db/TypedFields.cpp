/*
 * Converts between the Variant that a field stores and the texts, numbers, dates and bytes its
 * callers ask for. Typed reads start from Data(), whose null pointer means a null value and yields
 * zero, false or empty; a caller who must tell null from zero asks IsNull. Typed writes converge
 * on one setter per class, which applies that class's range, length or truncation rule before
 * SetData, so a new write path should go through it too. Blank text clears numeric and date
 * fields, and GetText builds their formatted texts. The factory at the end maps a data type to its
 * class.
 */
#include "platform/db/TypedFields.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"

namespace {

TBytes ToByteVector(std::string_view s) { return TBytes(s.begin(), s.end()); }

// Borrows the vector's memory, so the view must not outlive the vector or be kept across a change
// to it.
std::string_view AsView(const TBytes& b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

bool IsBlank(StringView s) { return Trim(s).empty(); }

}  // namespace

// ---- TStringField

TStringField::TStringField(TComponent* owner) : TStringField(owner, TFieldType::ftString) {}

TStringField::TStringField(TComponent* owner, TFieldType type) : TField(owner, type) { TField::SetSize(20); }

void TStringField::SetFixedChar(bool fixed) {
  if (DataType() == TFieldType::ftString || DataType() == TFieldType::ftFixedChar)
    SetDataType(fixed ? TFieldType::ftFixedChar : TFieldType::ftString);
}

Variant TStringField::AsVariant() const {
  const Variant* v = Data();
  return v ? *v : Null();
}

// FieldTypeValue first brings the value to the field's data type. A null result clears the field;
// anything else goes through SetAsString, so the length rule holds for Variants too.
void TStringField::SetAsVariant(const Variant& value) {
  Variant v = FieldTypeValue(DataType(), value);
  if (v.IsNull())
    Clear();
  else
    SetAsString(v.ToString());
}

String TStringField::AsString() const {
  const Variant* v = Data();
  return v ? v->ToString() : String();
}

// The other typed setters of this class end here. With Size 20 a text of 25 characters keeps its
// first 20; Size 0 means no limit, as does keepsLongText_. An empty text is passed on as a text
// and does not clear the field, unlike in the numeric and memo classes.
void TStringField::SetAsString(const String& value) {
  if (!keepsLongText_ && Size() > 0 && value.size() > static_cast<std::size_t>(Size()))
    SetData(Variant(value.substr(0, static_cast<std::size_t>(Size()))));
  else
    SetData(Variant(value));
}

// Only null gives 0 here and in the parsing reads below; a stored text, even an empty one, goes to
// the parser.
std::int32_t TStringField::AsInteger() const { return IsNull() ? 0 : StrToInt(AsString()); }
void TStringField::SetAsInteger(std::int32_t value) { SetAsString(IntToStr(value)); }
std::int64_t TStringField::AsLargeInt() const { return IsNull() ? 0 : StrToInt64(AsString()); }
void TStringField::SetAsLargeInt(std::int64_t value) { SetAsString(IntToStr(value)); }
double TStringField::AsFloat() const { return IsNull() ? 0.0 : StrToFloat(AsString()); }
void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }

// Looks at the first character alone: "Yes" and "true" read as true, while "1", "No", an empty
// text and null read as false.
bool TStringField::AsBoolean() const {
  const String s = AsString();
  return !s.empty() && (s[0] == u'T' || s[0] == u't' || s[0] == u'Y' || s[0] == u'y');
}

void TStringField::SetAsBoolean(bool value) { SetAsString(value ? u"T" : u"F"); }
TDateTime TStringField::AsDateTime() const { return IsNull() ? 0.0 : StrToDateTime(AsString()); }
void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner, TFieldType::ftWideString) {}

// ---- TNumericField

TNumericField::TNumericField(TComponent* owner, TFieldType type) : TField(owner, type) {
  SetAlignment(TAlignment::taRightJustify);
}

void TNumericField::SetDisplayFormat(const String& format) {
  displayFormat_ = format;
  PropertyChanged(false);
}

void TNumericField::SetEditFormat(const String& format) {
  editFormat_ = format;
  PropertyChanged(false);
}

// Returns a reference to a member, so the result must not outlive the field and changes when that
// format is set again. If editFallsBack is false, an empty edit format comes back as it is. The
// GetText methods take an empty result to mean that there is no picture and format the value
// themselves.
const String& TNumericField::TextFormat(bool displayText, bool editFallsBack) const {
  if (displayText || (editFallsBack && editFormat_.empty())) return displayFormat_;
  return editFormat_;
}

// ---- TIntegerField and kin

TIntegerField::TIntegerField(TComponent* owner)
    : TIntegerField(owner, TFieldType::ftInteger, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()) {}

// The two range arguments are the limits of the column type, in force while MinValue and MaxValue
// are both 0. A subclass must keep them within 32 bits, because SetAsLargeInt narrows to int after
// checking against them.
TIntegerField::TIntegerField(TComponent* owner, TFieldType type, std::int64_t minRange, std::int64_t maxRange)
    : TNumericField(owner, type), minRange_(minRange), maxRange_(maxRange) {}

// One nonzero bound switches on both and sets the type's range aside: with MinValue -5 and
// MaxValue 0, the value 3 is refused because it exceeds 0. Values equal to a bound pass.
void TIntegerField::CheckRange(std::int64_t value) const {
  if (minValue_ != 0 || maxValue_ != 0) {
    if (value < minValue_ || value > maxValue_) RangeError(IntToStr(value), IntToStr(minValue_), IntToStr(maxValue_));
  } else if (value < minRange_ || value > maxRange_) {
    RangeError(IntToStr(value), IntToStr(minRange_), IntToStr(maxRange_));
  }
}

// Doubles take the SetAsFloat route, where they are rounded and tested against the int64 range;
// other kinds are left to the Variant's own conversion.
void TIntegerField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else if (value.Kind() == VarKind::Double)
    SetAsFloat(value.ToDouble());
  else
    SetAsLargeInt(value.ToInt64());
}

String TIntegerField::AsString() const {
  const Variant* v = Data();
  return v ? IntToStr(v->ToInt64()) : String();
}

void TIntegerField::SetAsString(const String& value) {
  if (IsBlank(value))
    Clear();
  else
    SetAsLargeInt(StrToInt64(Trim(value)));
}

std::int32_t TIntegerField::AsInteger() const {
  const Variant* v = Data();
  return v ? v->ToInt32() : 0;
}

void TIntegerField::SetAsInteger(std::int32_t value) { SetAsLargeInt(value); }

std::int64_t TIntegerField::AsLargeInt() const {
  const Variant* v = Data();
  return v ? v->ToInt64() : 0;
}

// The check must come first: it ensures that the value fits 32 bits, so the cast to int loses
// nothing. In a plain integer field 3000000000 raises the range error instead of being stored as a
// negative number.
void TIntegerField::SetAsLargeInt(std::int64_t value) {
  CheckRange(value);
  SetData(Variant(static_cast<int>(value)));
}

double TIntegerField::AsFloat() const { return static_cast<double>(AsLargeInt()); }

void TIntegerField::SetAsFloat(double value) {
  // Rounds in the current floating-point mode, by default halves to even: 2.5 becomes 2 and 3.5
  // becomes 4. The range is tested on the result, so a smallint field takes 32767.4 as 32767 but
  // refuses 32767.6.
  const double r = std::nearbyint(value);
  // The test is negated so that NaN, for which both comparisons are false, is refused as well. The
  // limits lie just inside the int64 range of about 9.22e18, since casting a double beyond that
  // range is undefined behaviour. The narrower limits of the field are left to CheckRange.
  if (!(r >= -9.2e18 && r <= 9.2e18)) {
    const std::int64_t lo = minValue_ || maxValue_ ? minValue_ : minRange_;
    const std::int64_t hi = minValue_ || maxValue_ ? maxValue_ : maxRange_;
    RangeError(FloatToStr(value), IntToStr(lo), IntToStr(hi));
  }
  SetAsLargeInt(static_cast<std::int64_t>(r));
}

Currency TIntegerField::AsCurrency() const { return Currency::FromInt64(AsLargeInt()); }
void TIntegerField::SetAsCurrency(Currency value) { SetAsLargeInt(value.Round()); }

void TIntegerField::GetText(String& text, bool displayText) const {
  const Variant* v = Data();
  if (!v) {
    text.clear();
    return;
  }
  const String& format = TextFormat(displayText, true);
  text = format.empty() ? IntToStr(v->ToInt64()) : FormatFloat(format, static_cast<double>(v->ToInt64()));
}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner, TFieldType::ftSmallint, -32768, 32767) {}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner, TFieldType::ftWord, 0, 65535) {}

TAutoIncField::TAutoIncField(TComponent* owner)
    : TIntegerField(owner, TFieldType::ftAutoInc, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()) {}

// ---- TLargeintField

TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner, TFieldType::ftLargeint) {}

// There is no type range to fall back on, because the parameter already spans the whole 64-bit
// type. With both bounds at 0 no value is refused; as in TIntegerField, one nonzero bound
// activates both.
void TLargeintField::CheckRange(std::int64_t value) const {
  if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
    RangeError(IntToStr(value), IntToStr(minValue_), IntToStr(maxValue_));
}

void TLargeintField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsLargeInt(value.ToInt64());
}

String TLargeintField::AsString() const {
  const Variant* v = Data();
  return v ? IntToStr(v->ToInt64()) : String();
}

void TLargeintField::SetAsString(const String& value) {
  if (IsBlank(value))
    Clear();
  else
    SetAsLargeInt(StrToInt64(Trim(value)));
}

std::int32_t TLargeintField::AsInteger() const {
  const Variant* v = Data();
  return v ? v->ToInt32() : 0;
}

void TLargeintField::SetAsInteger(std::int32_t value) { SetAsLargeInt(value); }

std::int64_t TLargeintField::AsLargeInt() const {
  const Variant* v = Data();
  return v ? v->ToInt64() : 0;
}

void TLargeintField::SetAsLargeInt(std::int64_t value) {
  CheckRange(value);
  SetData(Variant(static_cast<long long>(value)));
}

double TLargeintField::AsFloat() const { return static_cast<double>(AsLargeInt()); }

void TLargeintField::SetAsFloat(double value) { SetAsVariant(Variant(value)); }

void TLargeintField::GetText(String& text, bool displayText) const {
  const Variant* v = Data();
  if (!v) {
    text.clear();
    return;
  }
  const String& format = TextFormat(displayText, true);
  // Without a picture IntToStr works on the integer itself and keeps every digit. The picture
  // route goes through a double, which holds all whole numbers exactly only up to 2^53.
  text = format.empty() ? IntToStr(v->ToInt64()) : FormatFloat(format, static_cast<double>(v->ToInt64()));
}

// ---- TFloatField

TFloatField::TFloatField(TComponent* owner) : TFloatField(owner, TFieldType::ftFloat) {}

TFloatField::TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}

void TFloatField::SetPrecision(int precision) {
  // Keeps the digit count within 2 to 15, as a double carries 15 decimal digits reliably: 0
  // becomes 2 and 18 becomes 15.
  precision_ = precision < 2 ? 2 : (precision > 15 ? 15 : precision);
  PropertyChanged(false);
}

void TFloatField::CheckRange(double value) const {
  if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
    RangeError(FloatToStr(value), FloatToStr(minValue_), FloatToStr(maxValue_));
}

void TFloatField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsFloat(value.ToDouble());
}

String TFloatField::AsString() const {
  const Variant* v = Data();
  return v ? FloatToStr(v->ToDouble()) : String();
}

void TFloatField::SetAsString(const String& value) {
  if (IsBlank(value))
    Clear();
  else
    SetAsFloat(StrToFloat(value));
}

std::int32_t TFloatField::AsInteger() const {
  const Variant* v = Data();
  return v ? v->ToInt32() : 0;
}

void TFloatField::SetAsInteger(std::int32_t value) { SetAsFloat(value); }

std::int64_t TFloatField::AsLargeInt() const {
  const Variant* v = Data();
  return v ? v->ToInt64() : 0;
}

void TFloatField::SetAsLargeInt(std::int64_t value) { SetAsFloat(static_cast<double>(value)); }

double TFloatField::AsFloat() const {
  const Variant* v = Data();
  return v ? v->ToDouble() : 0.0;
}

void TFloatField::SetAsFloat(double value) {
  CheckRange(value);
  SetData(Variant(value));
}

Currency TFloatField::AsCurrency() const { return Currency::FromDouble(AsFloat()); }
void TFloatField::SetAsCurrency(Currency value) { SetAsFloat(value.ToDouble()); }

// The choices are ranked: a picture wins over the currency flag, and the flag wins over plain
// significant digits. A DisplayFormat on a currency field therefore replaces its money style, in
// edit texts too as long as EditFormat is empty.
void TFloatField::GetText(String& text, bool displayText) const {
  const Variant* v = Data();
  if (!v) {
    text.clear();
    return;
  }
  const double value = v->ToDouble();
  const String& format = TextFormat(displayText, true);
  if (!format.empty()) {
    text = FormatFloat(format, value);
  } else if (currency_) {
    text = FloatToStrF(value, displayText ? TFloatFormat::ffCurrency : TFloatFormat::ffFixed, precision_,
                       FormatSettings.CurrencyDecimals);
  } else {
    text = FloatToStrF(value, TFloatFormat::ffGeneral, precision_, 0);
  }
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner, TFieldType::ftCurrency) { SetCurrency(true); }

TFMTBCDField::TFMTBCDField(TComponent* owner) : TFloatField(owner, TFieldType::ftFMTBcd) { TField::SetSize(8); }

// ---- TBCDField

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner, TFieldType::ftBCD) { TField::SetSize(4); }

void TBCDField::CheckRange(Currency value) const {
  if ((minValue_.Raw() != 0 || maxValue_.Raw() != 0) && (value < minValue_ || value > maxValue_))
    RangeError(value.ToString(), minValue_.ToString(), maxValue_.ToString());
}

void TBCDField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsCurrency(value.ToCurrency());
}

String TBCDField::AsString() const {
  const Variant* v = Data();
  return v ? v->ToCurrency().ToString() : String();
}

// The text reaches Currency by way of a double, and the range check comes after that conversion. A
// bound is thus compared with the four-decimal value that will be stored, not with the text as
// typed.
void TBCDField::SetAsString(const String& value) {
  if (IsBlank(value))
    Clear();
  else
    SetAsFloat(StrToFloat(value));
}

std::int32_t TBCDField::AsInteger() const { return static_cast<std::int32_t>(AsCurrency().Round()); }
void TBCDField::SetAsInteger(std::int32_t value) { SetAsCurrency(Currency::FromInt64(value)); }
std::int64_t TBCDField::AsLargeInt() const { return AsCurrency().Round(); }
void TBCDField::SetAsLargeInt(std::int64_t value) { SetAsCurrency(Currency::FromInt64(value)); }
double TBCDField::AsFloat() const { return AsCurrency().ToDouble(); }
void TBCDField::SetAsFloat(double value) { SetAsCurrency(Currency::FromDouble(value)); }

Currency TBCDField::AsCurrency() const {
  const Variant* v = Data();
  return v ? v->ToCurrency() : Currency();
}

void TBCDField::SetAsCurrency(Currency value) {
  CheckRange(value);
  SetData(Variant(value));
}

void TBCDField::GetText(String& text, bool displayText) const {
  const Variant* v = Data();
  if (!v) {
    text.clear();
    return;
  }
  const Currency value = v->ToCurrency();
  const String& format = TextFormat(displayText, true);
  if (!format.empty())
    text = FormatFloat(format, value.ToDouble());
  else if (currency_)
    text = FloatToStrF(value.ToDouble(), displayText ? TFloatFormat::ffCurrency : TFloatFormat::ffFixed, 15,
                       FormatSettings.CurrencyDecimals);
  else
    text = value.ToString();
}

// ---- TBooleanField

TBooleanField::TBooleanField(TComponent* owner) : TField(owner, TFieldType::ftBoolean) {
  SetDisplayValues(String());
}

void TBooleanField::SetDisplayValues(const String& values) {
  displayValues_ = values;
  if (values.empty()) {
    trueText_ = u"True";
    falseText_ = u"False";
  } else {
    // "Yes;No" splits at index 3 into "Yes" and "No". Without a semicolon the whole text stands
    // for true and the false text is empty. Only the first semicolon separates, so a second one
    // stays in the false text.
    const std::size_t p = values.find(u';');
    trueText_ = values.substr(0, p);
    falseText_ = p == String::npos ? String() : values.substr(p + 1);
  }
  PropertyChanged(true);
}

void TBooleanField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsBoolean(value.ToBool());
}

String TBooleanField::AsString() const {
  const Variant* v = Data();
  if (!v) return String();
  return v->ToBool() ? trueText_ : falseText_;
}

void TBooleanField::SetAsString(const String& value) {
  // Must stay ahead of the prefix tests: an empty text matches the start of any text and would
  // otherwise be stored as false.
  if (value.empty()) {
    Clear();
    return;
  }
  // The display text is cut to the length of the input before comparing. With "Yes;No" the input
  // "n" gives false, while "nope" matches neither and raises the error. False is tried first and
  // wins a tie: with "Open;Off" the input "o" gives false.
  if (AnsiSameText(falseText_.substr(0, value.size()), value))
    SetAsBoolean(false);
  else if (AnsiSameText(trueText_.substr(0, value.size()), value))
    SetAsBoolean(true);
  else
    DatabaseErrorFmt(SInvalidBoolValue, {value, DisplayName()});
}

bool TBooleanField::AsBoolean() const {
  const Variant* v = Data();
  return v && v->ToBool();
}

void TBooleanField::SetAsBoolean(bool value) { SetData(Variant(value)); }

int TBooleanField::DefaultWidth() const {
  return static_cast<int>(std::max(trueText_.size(), falseText_.size()));
}

// ---- TDateTimeField and kin

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftDateTime) {}

TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type) {}

void TDateTimeField::SetDisplayFormat(const String& format) {
  displayFormat_ = format;
  PropertyChanged(false);
}

void TDateTimeField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsDateTime(value.ToDate());
}

// Passing false keeps DisplayFormat out, so this text follows the standard format of the data type
// and does not change when the display is customized.
String TDateTimeField::AsString() const {
  String text;
  GetText(text, false);
  return text;
}

void TDateTimeField::SetAsString(const String& value) {
  if (IsBlank(value)) {
    Clear();
    return;
  }
  switch (DataType()) {
    case TFieldType::ftDate:
      SetAsDateTime(StrToDate(value));
      break;
    case TFieldType::ftTime:
      SetAsDateTime(StrToTime(value));
      break;
    default:
      SetAsDateTime(StrToDateTime(value));
  }
}

double TDateTimeField::AsFloat() const { return AsDateTime(); }
void TDateTimeField::SetAsFloat(double value) { SetAsDateTime(value); }

TDateTime TDateTimeField::AsDateTime() const {
  const Variant* v = Data();
  return v ? v->ToDate() : 0.0;
}

// The Variant, float and text setters end here, so their values are trimmed alike. 45000.75 is
// stored as 45000 in a date field, as 0.75 in a time field and unchanged in a date-time or
// timestamp field.
void TDateTimeField::SetAsDateTime(TDateTime value) {
  // Date fields keep the day, time fields the time of day.
  if (DataType() == TFieldType::ftDate) value = DateOf(value);
  if (DataType() == TFieldType::ftTime) value = TimeOf(value);
  SetData(Variant::FromDate(value));
}

void TDateTimeField::GetText(String& text, bool displayText) const {
  const Variant* v = Data();
  if (!v) {
    text.clear();
    return;
  }
  String format;
  if (displayText && !displayFormat_.empty())
    format = displayFormat_;
  else if (DataType() == TFieldType::ftDate)
    format = FormatSettings.ShortDateFormat;
  else if (DataType() == TFieldType::ftTime)
    format = FormatSettings.LongTimeFormat;
  else
    format = u"c";
  text = FormatDateTime(format, v->ToDate());
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftDate) {}
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftTime) {}
TSQLTimeStampField::TSQLTimeStampField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftTimeStamp) {}

// ---- blobs

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, TFieldType::ftBlob) {}

TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner, type) {}

bool TBlobField::Modified() const { return BlobModified(); }

// Counts by building the whole byte vector, so it costs as much as AsBytes. That call is virtual:
// for a memo the result is the size of its Windows-1252 form.
std::int64_t TBlobField::BlobSize() const { return static_cast<std::int64_t>(AsBytes().size()); }

String TBlobField::AsString() const {
  const Variant* v = Data();
  if (!v) return String();
  const TBytes bytes = v->ToBytes();
  return Win1252ToString(AsView(bytes));
}

void TBlobField::SetAsString(const String& value) { SetAsBytes(ToByteVector(StringToWin1252(value))); }

TBytes TBlobField::AsBytes() const {
  const Variant* v = Data();
  return v ? v->ToBytes() : TBytes();
}

// Text, stream and file writes of a plain blob end here, so zero-length content becomes null
// whatever its source.
void TBlobField::SetAsBytes(const TBytes& value) {
  // An empty blob is a null blob.
  SetData(value.empty() ? Null() : Variant(value));
}

void TBlobField::SaveToStream(TStream* stream) const {
  const TBytes bytes = AsBytes();
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TBlobField::LoadFromStream(TStream* stream) {
  // Rewinding first lets a stream that was just filled, and stands at its end, load whole.
  stream->SetPosition(0);
  SetAsBytes(ToByteVector(stream->ReadToEnd()));
}

// WriteFileBytes is called even for a null field, with zero bytes, whereas SaveToStream skips its
// write.
void TBlobField::SaveToFile(StringView fileName) const {
  const TBytes bytes = AsBytes();
  WriteFileBytes(fileName, AsView(bytes));
}

void TBlobField::LoadFromFile(StringView fileName) { SetAsBytes(ToByteVector(ReadFileBytes(fileName))); }

// Gives a marker in place of the content, for display and edit texts alike. TMemoField inherits
// it, so a memo's text comes from AsString and not from here.
void TBlobField::GetText(String& text, bool) const {
  String name = FieldTypeName(DataType());
  text = u"(" + (IsNull() ? name : UpperCase(name)) + u")";
}

TMemoField::TMemoField(TComponent* owner) : TMemoField(owner, TFieldType::ftMemo) {}

TMemoField::TMemoField(TComponent* owner, TFieldType type) : TBlobField(owner, type) {}

// A memo keeps its value as text in the Variant, where a plain blob keeps bytes, so the String
// accessors need no code page conversion.
String TMemoField::AsString() const {
  const Variant* v = Data();
  return v ? v->ToString() : String();
}

void TMemoField::SetAsString(const String& value) { SetData(value.empty() ? Null() : Variant(value)); }

// AsBytes and SetAsBytes are overridden as a pair and translate through the String accessors. The
// inherited stream, file and size methods rely on them to see a memo as bytes. TWideMemoField adds
// no overrides, so its bytes are Windows-1252 as well.
TBytes TMemoField::AsBytes() const { return ToByteVector(StringToWin1252(AsString())); }

void TMemoField::SetAsBytes(const TBytes& value) { SetAsString(Win1252ToString(AsView(value))); }

TWideMemoField::TWideMemoField(TComponent* owner) : TMemoField(owner, TFieldType::ftWideMemo) {}

TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner, TFieldType::ftGraphic) {}

// ---- factory

TField* CreateFieldOfType(TFieldType type, TComponent* owner) {
  // Only the type is known here, so a new field starts with the Size its class sets, such as 20
  // for strings, and a caller with another column width sets it afterwards. Where several types
  // share a case, the field is created with the class's own type: ftSingle gives an ftFloat field
  // and ftOraClob an ftMemo field.
  switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftGuid:
      return new TStringField(owner);
    // Built as ftString and then switched, because the constructor that takes a type is protected
    // and out of reach for this free function.
    case TFieldType::ftFixedChar: {
      auto* f = new TStringField(owner);
      f->SetFixedChar(true);
      return f;
    }
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
      return new TWideStringField(owner);
    case TFieldType::ftSmallint:
      return new TSmallintField(owner);
    case TFieldType::ftInteger:
      return new TIntegerField(owner);
    case TFieldType::ftWord:
      return new TWordField(owner);
    case TFieldType::ftAutoInc:
      return new TAutoIncField(owner);
    case TFieldType::ftLargeint:
      return new TLargeintField(owner);
    case TFieldType::ftFloat:
    case TFieldType::ftSingle:
      return new TFloatField(owner);
    case TFieldType::ftCurrency:
      return new TCurrencyField(owner);
    case TFieldType::ftBCD:
      return new TBCDField(owner);
    case TFieldType::ftFMTBcd:
      return new TFMTBCDField(owner);
    case TFieldType::ftBoolean:
      return new TBooleanField(owner);
    case TFieldType::ftDate:
      return new TDateField(owner);
    case TFieldType::ftTime:
      return new TTimeField(owner);
    case TFieldType::ftDateTime:
      return new TDateTimeField(owner);
    case TFieldType::ftTimeStamp:
      return new TSQLTimeStampField(owner);
    case TFieldType::ftBlob:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftOraBlob:
      return new TBlobField(owner);
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftOraClob:
      return new TMemoField(owner);
    case TFieldType::ftWideMemo:
      return new TWideMemoField(owner);
    case TFieldType::ftGraphic:
      return new TGraphicField(owner);
    // A type without a case raises an error instead of yielding a null pointer, so a new data type
    // needs its own case above.
    default:
      DatabaseErrorFmt(SUnknownFieldType, {FieldTypeName(type)});
  }
}
