/*
 * Holds one value of varying kind, converts it between kinds and compares it. kind_ tells which
 * storage member is alive, and for strings text_ tells whether the characters are owned, held
 * inline or shared in a counted block. TextArena produces the inline and shared forms: Reserve
 * gives room to write into, and Commit turns what was written into a value. Shared blocks are
 * freed by whichever holder lets go last, so values may outlive their arena. Conversions raise
 * cast or overflow errors, which equality catches and answers as "not equal".
 */
#include "platform/Variant.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

[[noreturn]] void RaiseCastError(VarKind from, VarKind to) {
  throw EVariantTypeCastError(u"Could not convert variant of type (" + VarTypeAsText(from) +
                              u") into type (" + VarTypeAsText(to) + u")");
}

[[noreturn]] void RaiseOverflow(VarKind from, VarKind to) {
  throw EVariantOverflowError(u"Overflow while converting variant of type (" + VarTypeAsText(from) +
                              u") into type (" + VarTypeAsText(to) + u")");
}

// Round to nearest, ties to even (the process keeps the default rounding mode); false when the
// result does not fit in 64 bits or the value is not finite.
bool RoundToInt64(double value, std::int64_t& result) {
  // Infinity and NaN must be kept out, as casting them to an integer is undefined.
  if (!std::isfinite(value)) return false;
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // 2^63 is exact in double; the valid range is [-2^63, 2^63).
  if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) return false;
  result = static_cast<std::int64_t>(rounded);
  return true;
}

bool IsOrdinalKind(VarKind k) {
  return k == VarKind::Boolean || k == VarKind::Int32 || k == VarKind::Int64;
}

bool IsNumberLikeKind(VarKind k) {
  return IsOrdinalKind(k) || k == VarKind::Double || k == VarKind::Currency || k == VarKind::Date;
}

// `v` converted to `kind` (a scalar kind or String).
Variant ConvertTo(const Variant& v, VarKind kind) {
  switch (kind) {
    case VarKind::Boolean: return Variant(v.ToBool());
    case VarKind::Int32: return Variant(v.ToInt32());
    case VarKind::Int64: return Variant(static_cast<long long>(v.ToInt64()));
    case VarKind::Double: return Variant(v.ToDouble());
    case VarKind::Currency: return Variant(v.ToCurrency());
    case VarKind::Date: return Variant::FromDate(v.ToDate());
    case VarKind::String: return Variant(v.ToString());
    // Empty, Null and Bytes are not offered as targets and raise a cast error.
    default: RaiseCastError(v.Kind(), kind);
  }
}

// Equality of two values whose kinds both hold numbers (Boolean, integers, Double, Currency, Date).
bool NumbersEqual(const Variant& a, const Variant& b) {
  if (a.Kind() == VarKind::Currency || b.Kind() == VarKind::Currency) {
    // The other side is taken as a currency, as the platform does: four decimals.
    try {
      return a.ToCurrency() == b.ToCurrency();
    } catch (const EVariantError&) {
      // A value that is out of range for a currency cannot equal one, so the error becomes a plain
      // "no".
      return false;
    }
  }
  // Compared as 64-bit integers. True counts as -1 here, so it equals the integer -1 and not 1.
  if (IsOrdinalKind(a.Kind()) && IsOrdinalKind(b.Kind())) return a.ToInt64() == b.ToInt64();
  // Extended precision holds every Int64 and every double exactly.
  auto wide = [](const Variant& v) -> long double {
    return IsOrdinalKind(v.Kind()) ? static_cast<long double>(v.ToInt64())
                                   : static_cast<long double>(v.ToDouble());
  };
  return wide(a) == wide(b);
}

}  // namespace

// Characters follow the header.
struct VariantTextBlock {
  // The number of holders: values sharing the block, plus the arena while it still uses it. The
  // block stores no length; each value keeps its own.
  std::atomic<std::uint32_t> refs;
  Char* Data() noexcept { return reinterpret_cast<Char*>(this + 1); }
};

namespace {

VariantTextBlock* NewTextBlock(std::size_t chars) {
  // Header and characters share one allocation, so freeing the block frees both. The characters
  // start uninitialised, and the count of 1 belongs to the caller.
  void* memory = ::operator new(sizeof(VariantTextBlock) + chars * sizeof(Char));
  return new (memory) VariantTextBlock{{1}};
}

// Relaxed order is enough, because the caller already has a reference that keeps the block alive.
void AddRef(VariantTextBlock* block) noexcept { block->refs.fetch_add(1, std::memory_order_relaxed); }

void Release(VariantTextBlock* block) noexcept {
  // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
  // acquire-release order makes the other holders' accesses finish before the memory is freed.
  if (block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block->~VariantTextBlock();
    ::operator delete(block);
  }
}

}  // namespace

// ---- construction and lifetime

Variant::Variant(const String& v) : kind_(VarKind::String), string_(v) {}
Variant::Variant(String&& v) noexcept : kind_(VarKind::String), string_(std::move(v)) {}
Variant::Variant(StringView v) : kind_(VarKind::String), string_(v) {}
// A null pointer becomes an empty string, not Null or Empty.
Variant::Variant(const Char* v) : kind_(VarKind::String), string_(v ? String(v) : String()) {}
Variant::Variant(Char v) : kind_(VarKind::String), string_(1, v) {}
Variant::Variant(const TBytes& v) : kind_(VarKind::Bytes), bytes_(v) {}
Variant::Variant(TBytes&& v) noexcept : kind_(VarKind::Bytes), bytes_(std::move(v)) {}

// The leading :: picks the file's own function; without it the method would call itself.
void Variant::AddRef(VariantTextBlock* block) noexcept { ::AddRef(block); }

void Variant::AssignSlow(const Variant& other) {
  Variant copy(other);  // copy first: a failed copy leaves *this unchanged
  *this = std::move(copy);
}

Variant Variant::FromDate(TDateTime v) noexcept {
  // A date is stored in double_ just like a Double, so changing the kind is all that is needed.
  Variant result(v);
  result.kind_ = VarKind::Date;
  return result;
}

Variant Variant::MakeNull() noexcept {
  Variant result;
  result.kind_ = VarKind::Null;
  return result;
}

void Variant::Clear() noexcept { Destroy(); }

// Leaves *this Empty.
void Variant::Destroy() noexcept {
  // Only strings and bytes can hold memory outside the object. An Inline string needs no cleanup,
  // since its characters lie in the value itself.
  if (kind_ == VarKind::String) {
    if (text_ == TextForm::Owned) string_.~String();
    else if (text_ == TextForm::Shared) Release(shared_.block);
  } else if (kind_ == VarKind::Bytes) {
    bytes_.~TBytes();
  }
  kind_ = VarKind::Empty;
  text_ = TextForm::Owned;
  int64_ = 0;
}

// *this must hold nothing outside itself (Plain).
void Variant::CopyFrom(const Variant& other) {
  // text_ and kind_ get their final values last. Should copying a string or byte array throw,
  // *this still counts as plain, and nobody destroys a member that was never built.
  text_ = TextForm::Owned;
  switch (other.kind_) {
    case VarKind::String:
      switch (other.text_) {
        // Placement new is needed because string_ is not a live object until it is constructed
        // here; assigning to it would be undefined.
        case TextForm::Owned: new (&string_) String(other.string_); break;
        case TextForm::Inline: inline_ = other.inline_; break;
        case TextForm::Shared:
          // A shared copy costs one count and no characters. The new value keeps the block alive
          // by itself.
          AddRef(other.shared_.block);
          shared_ = other.shared_;
          break;
      }
      text_ = other.text_;
      break;
    case VarKind::Bytes: new (&bytes_) TBytes(other.bytes_); break;
    case VarKind::Boolean: bool_ = other.bool_; break;
    case VarKind::Int32: int32_ = other.int32_; break;
    case VarKind::Double:
    case VarKind::Date: double_ = other.double_; break;
    default: int64_ = other.int64_; break;  // Empty, Null, Int64, Currency
  }
  kind_ = other.kind_;
}

// *this must hold nothing outside itself (Plain); `other` is left Empty.
void Variant::MoveFrom(Variant&& other) noexcept {
  // The count stays as it is: `other` is emptied by hand, since Destroy would release the
  // reference that has just moved.
  if (other.kind_ == VarKind::String && other.text_ == TextForm::Shared) {
    // The reference moves with the value.
    shared_ = other.shared_;
    text_ = TextForm::Shared;
    kind_ = VarKind::String;
    other.text_ = TextForm::Owned;
    other.kind_ = VarKind::Empty;
    other.int64_ = 0;
    return;
  }
  if (other.kind_ == VarKind::String && other.text_ == TextForm::Owned) {
    new (&string_) String(std::move(other.string_));
    kind_ = VarKind::String;
    text_ = TextForm::Owned;
  } else if (other.kind_ == VarKind::Bytes) {
    new (&bytes_) TBytes(std::move(other.bytes_));
    kind_ = VarKind::Bytes;
    text_ = TextForm::Owned;
  } else {
    // What reaches this point is plain data or inline text, so CopyFrom allocates nothing and
    // cannot throw inside this noexcept method.
    CopyFrom(other);
  }
  // A moved-from string or vector is still a live object and has to be destroyed before the
  // storage is reused.
  other.Destroy();
}

// The view points into this value or its block and must not be used after the value changes or
// goes. Inline characters lie in the object, so even moving the value leaves an old view behind.
// Kinds other than String give an empty view.
StringView Variant::TextView() const noexcept {
  if (kind_ != VarKind::String) return StringView();
  switch (text_) {
    case TextForm::Owned: return string_;
    case TextForm::Inline: return StringView(inline_.chars, inline_.length);
    case TextForm::Shared: return StringView(shared_.data, shared_.length);
  }
  return StringView();
}

// ---- text arena

TextArena::~TextArena() {
  // Drops only the arena's own references; blocks that values still share stay until those values
  // go.
  if (own_ != nullptr) Release(own_);
  if (block_ != nullptr) Release(block_);
}

// Returns room for `count` characters, good until the next Reserve or Commit. Short texts use the
// small buffer, texts above half a block get a block of their own, and the rest are laid one after
// another in the current block.
Char* TextArena::Reserve(std::size_t count) {
  if (own_ != nullptr) {
    // Reserved before and never committed.
    Release(own_);
    own_ = nullptr;
  }
  if (count <= Variant::kInlineChars) {
    reserved_ = Reserved::Small;
    return small_;
  }
  // Large texts stay out of the common block, so they do not force it to be replaced while much of
  // it is unused. What passes this test always fits into a fresh block.
  if (count > blockChars_ / 2) {
    own_ = NewTextBlock(count);
    ownData_ = own_->Data();
    reserved_ = Reserved::Own;
    return ownData_;
  }
  // used_ never exceeds capacity_, so the subtraction cannot wrap.
  if (block_ == nullptr || capacity_ - used_ < count) {
    VariantTextBlock* fresh = NewTextBlock(blockChars_);
    // The new block is allocated first, so a failed allocation leaves the old one in place.
    // Releasing the old one does not disturb values that point into it.
    if (block_ != nullptr) Release(block_);
    block_ = fresh;
    blockData_ = fresh->Data();
    capacity_ = blockChars_;
    used_ = 0;
  }
  reserved_ = Reserved::Block;
  // used_ moves only in Commit, so room that is reserved and not committed is handed out again.
  return blockData_ + used_;
}

// Makes a value of the first `length` characters written since Reserve; `length` must not exceed
// the reserved count.
Variant TextArena::Commit(std::size_t length) {
  // Resetting the state means a Commit without a new Reserve finds no data and returns an empty
  // string.
  const Reserved reserved = std::exchange(reserved_, Reserved::None);
  const Char* data = reserved == Reserved::Small   ? small_
                     : reserved == Reserved::Own   ? ownData_
                     : reserved == Reserved::Block ? blockData_ + used_
                                                   : nullptr;
  Variant value;
  if (data == nullptr) return Variant(String());
  // The final length decides, not the reserved one. A long reservation that ends up short is
  // copied inline, and its room in the common block stays free because used_ is not moved.
  if (length <= Variant::kInlineChars) {
    std::memcpy(value.inline_.chars, data, length * sizeof(Char));
    value.inline_.length = static_cast<std::uint8_t>(length);
    value.text_ = Variant::TextForm::Inline;
    value.kind_ = VarKind::String;
    // Released only after the characters have been copied out of it.
    if (own_ != nullptr) {
      Release(own_);
      own_ = nullptr;
    }
    return value;
  }
  if (reserved == Reserved::Own) {
    // The value takes the block's only reference.
    value.shared_ = Variant::SharedText{own_, ownData_, length};
    own_ = nullptr;
  } else {
    // The arena keeps its own reference for later texts, so the value needs another one.
    AddRef(block_);
    value.shared_ = Variant::SharedText{block_, data, length};
    // The next text starts right behind this one; unused reserved room is not lost. `data` was
    // computed before this step and still points at the start of the text.
    used_ += length;
  }
  value.text_ = Variant::TextForm::Shared;
  value.kind_ = VarKind::String;
  return value;
}

Variant TextArena::Text(StringView text) {
  Char* room = Reserve(text.size());
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(room, text.data(), text.size() * sizeof(Char));
  return Commit(text.size());
}

// ---- conversions

String Variant::ToString() const {
  switch (kind_) {
    case VarKind::Empty: return String();
    case VarKind::Boolean: return bool_ ? u"True" : u"False";
    case VarKind::Int32: return IntToStr(int32_);
    case VarKind::Int64: return IntToStr(int64_);
    case VarKind::Double: return FloatToStr(double_);
    case VarKind::Currency: return Currency::FromRaw(int64_).ToString();
    case VarKind::Date: return DateTimeToStr(double_);
    case VarKind::String: return text_ == TextForm::Owned ? string_ : String(TextView());
    // Null and Bytes have no text form and raise; VarToStr and VarToStrDef test for Null
    // beforehand.
    default: RaiseCastError(kind_, VarKind::String);
  }
}

// Shared by the integer conversions and by ToCurrency. `target` does not affect the result; it
// only names the wanted type in the error message.
std::int64_t Variant::IntegerValue(VarKind target) const {
  std::int64_t result = 0;
  switch (kind_) {
    case VarKind::Empty: return 0;
    case VarKind::Boolean: return bool_ ? -1 : 0;
    case VarKind::Int32: return int32_;
    case VarKind::Int64: return int64_;
    case VarKind::Currency: return Currency::FromRaw(int64_).Round();
    case VarKind::Double:
    case VarKind::Date:
      if (!RoundToInt64(double_, result)) RaiseOverflow(kind_, target);
      return result;
    case VarKind::String: {
      // Whole numbers are parsed directly, because a detour through double would lose digits above
      // 2^53. Other numeric text is read as a double and rounded.
      if (TryStrToInt64(TextView(), result)) return result;
      double value;
      // Text that is no finite number is a cast error; a finite number too large for 64 bits is an
      // overflow.
      if (!TryStrToFloat(TextView(), value) || !std::isfinite(value)) RaiseCastError(kind_, target);
      if (!RoundToInt64(value, result)) RaiseOverflow(kind_, target);
      return result;
    }
    default: RaiseCastError(kind_, target);
  }
}

std::int32_t Variant::ToInt32() const {
  const std::int64_t value = IntegerValue(VarKind::Int32);
  // The value is checked in 64 bits before narrowing: 2147483648 raises instead of wrapping to a
  // negative number.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    RaiseOverflow(kind_, VarKind::Int32);
  return static_cast<std::int32_t>(value);
}

std::int64_t Variant::ToInt64() const { return IntegerValue(VarKind::Int64); }

double Variant::ToDouble() const {
  switch (kind_) {
    case VarKind::Empty: return 0;
    case VarKind::Boolean: return bool_ ? -1 : 0;
    case VarKind::Int32: return int32_;
    // Beyond 2^53 the nearest double may differ from the integer.
    case VarKind::Int64: return static_cast<double>(int64_);
    case VarKind::Double:
    case VarKind::Date: return double_;
    case VarKind::Currency: return Currency::FromRaw(int64_).ToDouble();
    case VarKind::String: {
      double value;
      if (!TryStrToFloat(TextView(), value)) RaiseCastError(kind_, VarKind::Double);
      return value;
    }
    default: RaiseCastError(kind_, VarKind::Double);
  }
}

bool Variant::ToBool() const {
  switch (kind_) {
    case VarKind::Empty: return false;
    case VarKind::Boolean: return bool_;
    case VarKind::Int32: return int32_ != 0;
    case VarKind::Int64:
    // The raw amount is tested without rounding, so the smallest non-zero currency is true
    // although ToInt32 may give 0 for it.
    case VarKind::Currency: return int64_ != 0;
    case VarKind::Double:
    // A fraction counts too: 0.25 is true, while ToInt32 rounds it to 0.
    case VarKind::Date: return double_ != 0;
    case VarKind::String: {
      bool value;
      if (!TryStrToBool(TextView(), value)) RaiseCastError(kind_, VarKind::Boolean);
      return value;
    }
    default: RaiseCastError(kind_, VarKind::Boolean);
  }
}

TDateTime Variant::ToDate() const {
  switch (kind_) {
    case VarKind::String: {
      TDateTime value;
      if (!TryStrToDateTime(TextView(), value)) RaiseCastError(kind_, VarKind::Date);
      return value;
    }
    case VarKind::Null:
    case VarKind::Bytes: RaiseCastError(kind_, VarKind::Date);
    // Numbers are taken as day counts, and Empty gives day 0.
    default: return ToDouble();
  }
}

Currency Variant::ToCurrency() const {
  Currency result;
  switch (kind_) {
    case VarKind::Empty: return Currency();
    case VarKind::Currency: return Currency::FromRaw(int64_);
    case VarKind::Boolean:
    case VarKind::Int32: return Currency::FromInt64(IntegerValue(VarKind::Currency));
    case VarKind::Int64:
      // The limits are divided by Scale instead of multiplying the value, so the test itself
      // cannot overflow.
      if (int64_ < std::numeric_limits<std::int64_t>::min() / Currency::Scale ||
          int64_ > std::numeric_limits<std::int64_t>::max() / Currency::Scale)
        RaiseOverflow(kind_, VarKind::Currency);
      return Currency::FromInt64(int64_);
    case VarKind::Double:
    case VarKind::Date:
      if (!Currency::TryFromDouble(double_, result)) RaiseOverflow(kind_, VarKind::Currency);
      return result;
    case VarKind::String: {
      double value;
      if (!TryStrToFloat(TextView(), value) || !std::isfinite(value))
        RaiseCastError(kind_, VarKind::Currency);
      if (!Currency::TryFromDouble(value, result)) RaiseOverflow(kind_, VarKind::Currency);
      return result;
    }
    default: RaiseCastError(kind_, VarKind::Currency);
  }
}

TBytes Variant::ToBytes() const {
  switch (kind_) {
    case VarKind::Empty: return TBytes();
    case VarKind::Bytes: return bytes_;
    case VarKind::String: {
      // Characters without a Windows-1252 byte become "?", so this direction can lose text.
      const RawByteString raw = StringToWin1252(TextView());
      return TBytes(raw.begin(), raw.end());
    }
    default: RaiseCastError(kind_, VarKind::Bytes);
  }
}

// ---- comparison

bool Variant::operator==(const Variant& other) const {
  // Equal kinds compare their storage directly. Strings go through TextView, so an inline and an
  // owned text with the same characters are equal. A Double holding NaN does not equal even
  // itself.
  if (kind_ == other.kind_) {
    switch (kind_) {
      case VarKind::Empty:
      case VarKind::Null: return true;
      case VarKind::Boolean: return bool_ == other.bool_;
      case VarKind::Int32: return int32_ == other.int32_;
      case VarKind::Int64:
      case VarKind::Currency: return int64_ == other.int64_;
      case VarKind::Double:
      case VarKind::Date: return double_ == other.double_;
      case VarKind::String: return TextView() == other.TextView();
      case VarKind::Bytes: return bytes_ == other.bytes_;
    }
  }
  if (kind_ == VarKind::String || other.kind_ == VarKind::String) {
    const Variant& text = kind_ == VarKind::String ? *this : other;
    const Variant& value = kind_ == VarKind::String ? other : *this;
    // Text never equals Empty, Null or bytes, not even when it is an empty string.
    if (!IsNumberLikeKind(value.kind_)) return false;
    // Text against an integer compares as a number, so "1,5" does not round to 2.
    const VarKind target = IsOrdinalKind(value.kind_) && value.kind_ != VarKind::Boolean
                               ? VarKind::Double
                               : value.kind_;
    try {
      // The converted text is no longer a String, so this call goes no deeper than one level. "2"
      // against the Int32 2 becomes the Double 2.0, and NumbersEqual then compares both as long
      // double.
      return ConvertTo(text, target) == value;
    } catch (const EVariantError&) {
      // Text that cannot be read as the other kind is unequal, so comparing does not raise a
      // conversion error.
      return false;
    }
  }
  if (IsNumberLikeKind(kind_) && IsNumberLikeKind(other.kind_)) return NumbersEqual(*this, other);
  return false;  // Empty, Null or bytes against another kind
}

// ---- free functions

Variant Null() { return Variant::MakeNull(); }

Variant Unassigned() { return Variant(); }

// Boolean counts as ordinal, so VarIsNumeric accepts it as well.
bool VarIsOrdinal(const Variant& v) { return IsOrdinalKind(v.Kind()); }

bool VarIsFloat(const Variant& v) {
  // Date is left out although it is stored as a double, so VarIsNumeric is false for dates.
  return v.Kind() == VarKind::Double || v.Kind() == VarKind::Currency;
}

bool VarIsNumeric(const Variant& v) { return VarIsOrdinal(v) || VarIsFloat(v); }

bool VarIsStr(const Variant& v) { return v.Kind() == VarKind::String; }

// Null has to be tested first, because ToString raises for it.
String VarToStr(const Variant& v) { return v.IsNull() ? String() : v.ToString(); }

String VarToStrDef(const Variant& v, StringView def) {
  return v.IsNull() ? String(def) : v.ToString();
}

String VarTypeAsText(VarKind kind) {
  // These names go into the texts of the cast and overflow errors.
  switch (kind) {
    case VarKind::Empty: return u"Empty";
    case VarKind::Null: return u"Null";
    case VarKind::Boolean: return u"Boolean";
    case VarKind::Int32: return u"Integer";
    case VarKind::Int64: return u"Int64";
    case VarKind::Double: return u"Double";
    case VarKind::Currency: return u"Currency";
    case VarKind::Date: return u"Date";
    case VarKind::String: return u"String";
    case VarKind::Bytes: return u"Array Byte";
  }
  // Reached only by a value outside the listed kinds.
  return String();
}
