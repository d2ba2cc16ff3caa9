/*
 * Holds the values bound to a statement's parameters and rewrites SQL text so that named markers
 * become positional ones. ParseSQL turns marker names into list entries; callers then look a
 * parameter up by name and write it. The typed setters fix the data type and pass the value on to
 * SetValue, which turns an empty variant into Null and marks the parameter bound. The list owns
 * its parameters, so a pointer it hands out lasts until that entry is removed or the list is
 * cleared, assigned or destroyed.
 */
#include "platform/db/Params.h"

#include <cstring>

#include "platform/Component.h"
#include "platform/FileUtils.h"
#include "platform/SqlParamScanner.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

namespace {

// Used by SetValue when the parameter has no type yet. Kinds without a case give ftUnknown, so a
// later value can still decide the type.
TFieldType TypeOfKind(VarKind kind) {
  switch (kind) {
    case VarKind::String:
      return TFieldType::ftString;
    case VarKind::Int32:
      return TFieldType::ftInteger;
    case VarKind::Int64:
      return TFieldType::ftLargeint;
    case VarKind::Double:
      return TFieldType::ftFloat;
    case VarKind::Currency:
      return TFieldType::ftCurrency;
    case VarKind::Date:
      return TFieldType::ftDateTime;
    case VarKind::Boolean:
      return TFieldType::ftBoolean;
    case VarKind::Bytes:
      return TFieldType::ftBlob;
    default:
      return TFieldType::ftUnknown;
  }
}

// Decides in both loaders whether the bytes become text or stay a byte array.
bool IsMemoType(TFieldType type) {
  return type == TFieldType::ftMemo || type == TFieldType::ftWideMemo || type == TFieldType::ftFmtMemo ||
         type == TFieldType::ftOraClob;
}

}  // namespace

// ---- TParam

TParam::TParam(TParams* collection, TParamType paramType) : collection_(collection), paramType_(paramType) {
  value_ = Null();
}

void TParam::SetValue(const Variant& value) {
  // A known type wins: an ftSmallint parameter stays so when it gets an Int32, while an ftUnknown
  // one becomes ftInteger.
  if (dataType_ == TFieldType::ftUnknown) dataType_ = TypeOfKind(value.Kind());
  value_ = value.IsEmpty() ? Null() : value;
  bound_ = true;
}

void TParam::Clear() { value_ = Null(); }

String TParam::AsString() const {
  if (IsNull()) return String();
  if (value_.Kind() == VarKind::Bytes) {
    const TBytes b = value_.ToBytes();
    return Win1252ToString(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  }
  return value_.ToString();
}

void TParam::SetAsString(const String& value) {
  // The type is set before the call, so SetValue finds it known and infers nothing. The other
  // typed setters use the same order.
  dataType_ = TFieldType::ftString;
  SetValue(Variant(value));
}

void TParam::SetAsMemo(const String& value) {
  dataType_ = TFieldType::ftMemo;
  SetValue(Variant(value));
}

std::int32_t TParam::AsInteger() const { return IsNull() ? 0 : value_.ToInt32(); }

void TParam::SetAsInteger(std::int32_t value) {
  dataType_ = TFieldType::ftInteger;
  SetValue(Variant(static_cast<int>(value)));
}

void TParam::SetAsSmallInt(std::int32_t value) {
  dataType_ = TFieldType::ftSmallint;
  SetValue(Variant(static_cast<int>(value)));
}

std::int64_t TParam::AsLargeInt() const { return IsNull() ? 0 : value_.ToInt64(); }

void TParam::SetAsLargeInt(std::int64_t value) {
  dataType_ = TFieldType::ftLargeint;
  SetValue(Variant(static_cast<long long>(value)));
}

double TParam::AsFloat() const { return IsNull() ? 0.0 : value_.ToDouble(); }

void TParam::SetAsFloat(double value) {
  dataType_ = TFieldType::ftFloat;
  SetValue(Variant(value));
}

Currency TParam::AsCurrency() const { return IsNull() ? Currency() : value_.ToCurrency(); }

void TParam::SetAsCurrency(Currency value) {
  dataType_ = TFieldType::ftCurrency;
  SetValue(Variant(value));
}

void TParam::SetAsBCD(Currency value) {
  // The value is kept as Currency; only the type tells it from one written by SetAsCurrency.
  dataType_ = TFieldType::ftBCD;
  SetValue(Variant(value));
}

void TParam::SetAsFMTBCD(double value) {
  dataType_ = TFieldType::ftFMTBcd;
  SetValue(Variant(value));
}

bool TParam::AsBoolean() const { return !IsNull() && value_.ToBool(); }

void TParam::SetAsBoolean(bool value) {
  dataType_ = TFieldType::ftBoolean;
  SetValue(Variant(value));
}

TDateTime TParam::AsDateTime() const { return IsNull() ? 0.0 : value_.ToDate(); }

void TParam::SetAsDateTime(TDateTime value) {
  dataType_ = TFieldType::ftDateTime;
  SetValue(Variant::FromDate(value));
}

void TParam::SetAsDate(TDateTime value) {
  dataType_ = TFieldType::ftDate;
  SetValue(Variant::FromDate(value));
}

void TParam::SetAsTime(TDateTime value) {
  dataType_ = TFieldType::ftTime;
  SetValue(Variant::FromDate(value));
}

void TParam::SetAsSQLTimeStamp(TDateTime value) {
  dataType_ = TFieldType::ftTimeStamp;
  SetValue(Variant::FromDate(value));
}

TBytes TParam::AsBlob() const { return IsNull() ? TBytes() : value_.ToBytes(); }

void TParam::SetAsBlob(const TBytes& value) {
  dataType_ = TFieldType::ftBlob;
  SetValue(Variant(value));
}

void TParam::SetBlobData(const void* buffer, std::size_t size) {
  // Copies the bytes, so the caller's buffer need not outlive the call; it must hold at least size
  // bytes.
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  SetAsBlob(TBytes(p, p + size));
}

void TParam::Assign(const TParam& source) {
  if (&source == this) return;
  // collection_ is not copied: the parameter stays with its own list.
  name_ = source.name_;
  dataType_ = source.dataType_;
  paramType_ = source.paramType_;
  size_ = source.size_;
  precision_ = source.precision_;
  numericScale_ = source.numericScale_;
  value_ = source.value_;
  bound_ = source.bound_;
}

void TParam::AssignField(const TField& field) {
  name_ = field.FieldName();
  AssignFieldValue(field, field.AsVariant());
}

void TParam::AssignFieldValue(const TField& field, const Variant& value) {
  dataType_ = field.DataType();
  if (dataType_ == TFieldType::ftAutoInc) dataType_ = TFieldType::ftInteger;
  // A field size of 0 leaves an earlier size_ in place.
  if (field.Size() > 0) size_ = field.Size();
  value_ = value.IsEmpty() ? Null() : value;
  bound_ = true;
}

void TParam::LoadFromFile(StringView fileName, TFieldType blobType) {
  const RawByteString bytes = ReadFileBytes(fileName);
  if (IsMemoType(blobType)) {
    SetValue(Variant(Win1252ToString(bytes)));
  } else {
    SetValue(Variant(TBytes(bytes.begin(), bytes.end())));
  }
  // Set last, so that blobType replaces what SetValue inferred: an ftUnknown parameter loaded as
  // ftMemo is ftString for a moment, then ftMemo.
  dataType_ = blobType;
}

void TParam::LoadFromStream(TStream* stream, TFieldType blobType) {
  // Rewinds first, so the load does not depend on where the stream stood.
  stream->SetPosition(0);
  const RawByteString bytes = stream->ReadToEnd();
  if (IsMemoType(blobType))
    SetValue(Variant(Win1252ToString(bytes)));
  else
    SetValue(Variant(TBytes(bytes.begin(), bytes.end())));
  dataType_ = blobType;
}

// ---- TParams

TParams::TParams(TPersistent* owner) : owner_(owner) {}

TParams::~TParams() = default;

TParam* TParams::Items(int index) const {
  if (index < 0 || index >= Count()) DatabaseErrorFmt(u"List index out of bounds (%d)", {index});
  return items_[index].get();
}

TParam* TParams::AddParameter() {
  // Each parameter has its own heap block, so pointers to earlier ones stay valid when the vector
  // grows.
  items_.push_back(std::make_unique<TParam>(this));
  return items_.back().get();
}

TParam* TParams::CreateParam(TFieldType dataType, const String& name, TParamType paramType) {
  TParam* p = AddParameter();
  p->SetName(name);
  p->SetDataType(dataType);
  p->SetParamType(paramType);
  return p;
}

void TParams::Delete(int index) {
  // Called only for its range check, which must come before the erase.
  Items(index);
  items_.erase(items_.begin() + index);
}

// Destroys the parameter, so the caller's pointer is dead afterwards. A pointer that is not in
// this list changes nothing.
void TParams::RemoveParam(TParam* param) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() == param) {
      items_.erase(it);
      return;
    }
  }
}

void TParams::Clear() { items_.clear(); }

TParam* TParams::FindParam(StringView name) const {
  // The first match wins; AddParameter and CreateParam do not stop two entries from sharing a
  // name.
  for (const auto& p : items_)
    if (SameSqlParamName(p->Name(), name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(StringView name) const {
  TParam* p = FindParam(name);
  if (!p) DatabaseErrorFmt(SParameterNotFound, {name}, dynamic_cast<const TComponent*>(owner_));
  return p;
}

void TParams::AssignValues(const TParams& source) {
  for (const auto& s : source.items_)
    if (TParam* p = FindParam(s->Name()); p && p != s.get()) p->Assign(*s);
}

void TParams::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TParams*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Must come before the clear, which would otherwise destroy the very parameters to be copied.
  if (other == this) return;
  items_.clear();
  for (const auto& s : other->items_) AddParameter()->Assign(*s);
}

// Copies the text in pieces: copied is the end of the last marker replaced, and each turn appends
// what lies between it and the next one. With an empty list and doCreate, "a = :X or b = :X" gives
// "a = ? or b = ?" and one parameter X.
String TParams::ParseSQL(StringView sql, bool doCreate) {
  String text;
  text.reserve(sql.size());
  std::size_t copied = 0;
  for (const SqlMarker& marker : ScanSqlMarkers(sql)) {
    // A bare "?" is already in its final form. As copied does not move, the next append carries it
    // over.
    if (marker.kind == SqlMarkerKind::Positional) continue;
    text.append(sql.substr(copied, marker.start - copied));
    copied = marker.start + marker.length;
    if (marker.kind == SqlMarkerKind::DoubleColon) {
      text += u':';
      continue;
    }
    text += u'?';
    // Parameters already in the list before the call are found here too and keep their types and
    // values.
    if (doCreate && !FindParam(marker.name)) CreateParam(TFieldType::ftUnknown, marker.name, TParamType::ptInput);
  }
  text.append(sql.substr(copied));
  return text;
}
