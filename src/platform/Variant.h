#pragma once
// Variant: a dynamically typed value (the platform's Variant) with its conversion rules.
//
// Conversions (To*):
// - Empty converts to "", 0, False, the zero date and an empty byte array.
// - Null converts to nothing: every To* raises EVariantTypeCastError
//   ("Could not convert variant of type (Null) into type (Double)"); VarToStr gives "".
// - Boolean is -1 (True) or 0 (False) as a number; text "True"/"False".
// - Integers, Double, Currency and Date convert among themselves by value; to an integer
//   they round to nearest with ties to even (2.5 gives 2). A value out of the target's range
//   raises EVariantOverflowError.
// - Double and Date as text use FloatToStr and DateTimeToStr, Currency its general format,
//   all under the process's format settings.
// - Text converts by parsing under the process's format settings: to an integer as an integer
//   or, failing that, as a float rounded as above; to Double and Currency as a float; to Boolean
//   "True"/"False" in any case or a number (non-zero is True); to Date as a date and time.
//   Text that does not parse raises EVariantTypeCastError.
// - Text to bytes gives its Windows-1252 bytes; a byte array converts to no other kind.
//
// A text value holds its own string, or (made by a TextArena) up to 15 characters in place or a
// reference to characters in a block shared with other values: copying such a value copies no
// characters. Which form a text takes is invisible to every operation.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Currency.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

// Overflow converting to a narrower kind: "Overflow while converting variant of type (Double)
// into type (Integer)".
DARUZ_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);

enum class VarKind { Empty, Null, Boolean, Int32, Int64, Double, Currency, Date, String, Bytes };

class TextArena;
// A reference-counted block of characters that text values share (see TextArena).
struct VariantTextBlock;

class Variant {
 public:
  // Empty (unassigned).
  Variant() noexcept : kind_(VarKind::Empty), int64_(0) {}
  Variant(bool v) noexcept : kind_(VarKind::Boolean), bool_(v) {}
  // Small integer types promote to Int32.
  Variant(int v) noexcept : kind_(VarKind::Int32), int32_(v) {}
  Variant(unsigned v) noexcept : kind_(VarKind::Int64), int64_(v) {}
  Variant(long v) noexcept : kind_(VarKind::Int64), int64_(v) {}
  Variant(long long v) noexcept : kind_(VarKind::Int64), int64_(v) {}
  Variant(double v) noexcept : kind_(VarKind::Double), double_(v) {}
  Variant(Currency v) noexcept : kind_(VarKind::Currency), int64_(v.Raw()) {}
  Variant(const String& v);
  Variant(String&& v) noexcept;
  Variant(StringView v);
  Variant(const Char* v);
  // One character is a one-character text.
  Variant(Char v);
  Variant(const TBytes& v);
  Variant(TBytes&& v) noexcept;
  // Any other pointer (a narrow literal included) would otherwise become a Boolean.
  template <class T>
  Variant(T*) = delete;

  // Numbers and texts in place copy as plain bytes, shared texts with one more reference to
  // their block; owned texts and byte arrays below.
  Variant(const Variant& other) : kind_(VarKind::Empty), int64_(0) {
    if (other.Cheap())
      CopyCheap(other);
    else
      CopyFrom(other);
  }
  Variant(Variant&& other) noexcept : kind_(VarKind::Empty), int64_(0) {
    if (other.Cheap()) {
      TakeCheap(other);
    } else {
      MoveFrom(std::move(other));
    }
  }
  Variant& operator=(const Variant& other) {
    if (this == &other) return *this;
    if (other.Cheap()) {
      if (!Plain()) Destroy();
      CopyCheap(other);
    } else {
      AssignSlow(other);
    }
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this == &other) return *this;
    if (!Plain()) Destroy();
    if (other.Cheap())
      TakeCheap(other);
    else
      MoveFrom(std::move(other));
    return *this;
  }
  ~Variant() {
    if (!Plain()) Destroy();
  }

  // TDateTime is a double, so dates need a named constructor.
  static Variant FromDate(TDateTime v) noexcept;
  static Variant MakeNull() noexcept;

  VarKind Kind() const noexcept { return kind_; }
  // The characters of a text value, without a copy: valid while this value lives unchanged.
  // Empty for other kinds.
  StringView TextView() const noexcept;
  bool IsEmpty() const noexcept { return kind_ == VarKind::Empty; }
  bool IsNull() const noexcept { return kind_ == VarKind::Null; }
  // Back to Empty.
  void Clear() noexcept;

  // Conversions by the rules above; failures raise EVariantTypeCastError or EVariantOverflowError.
  String ToString() const;
  std::int32_t ToInt32() const;
  std::int64_t ToInt64() const;
  double ToDouble() const;
  bool ToBool() const;
  TDateTime ToDate() const;
  Currency ToCurrency() const;
  TBytes ToBytes() const;

  // Platform comparison: Empty equals Empty, Null equals Null, and neither equals anything else;
  // numbers, Booleans (-1/0) and dates by value; texts exactly (case counts); byte arrays by
  // content. Text against another kind compares after converting the text to that kind, and
  // is unequal when the text does not convert (never raises).
  bool operator==(const Variant& other) const;

 private:
  friend class TextArena;
  // How a String value holds its characters.
  enum class TextForm : std::uint8_t { Owned, Inline, Shared };
  static constexpr std::size_t kInlineChars = 15;
  struct InlineText {
    Char chars[kInlineChars];
    std::uint8_t length;
  };
  struct SharedText {
    VariantTextBlock* block;  // one reference held by this value
    const Char* data;
    std::size_t length;
  };

  // The integer value for ToInt32/ToInt64; `target` names the kind in error messages.
  std::int64_t IntegerValue(VarKind target) const;
  void Destroy() noexcept;
  void CopyFrom(const Variant& other);
  void MoveFrom(Variant&& other) noexcept;
  void AssignSlow(const Variant& other);
  static void AddRef(VariantTextBlock* block) noexcept;
  // Holds nothing outside itself: a number, Empty, Null or a text in place.
  bool Plain() const noexcept {
    return kind_ != VarKind::Bytes && (kind_ != VarKind::String || text_ == TextForm::Inline);
  }
  // Plain, or a shared text: copied without allocating.
  bool Cheap() const noexcept { return kind_ != VarKind::Bytes && (kind_ != VarKind::String || text_ != TextForm::Owned); }
  // *this holds nothing outside itself; `other` is cheap.
  void CopyBits(const Variant& other) noexcept {
    kind_ = other.kind_;
    text_ = other.text_;
    if (kind_ != VarKind::String)
      std::memcpy(&int64_, &other.int64_, sizeof int64_);  // whichever 8-byte member is active
    else if (text_ == TextForm::Inline)
      inline_ = other.inline_;
    else
      shared_ = other.shared_;
  }
  void CopyCheap(const Variant& other) noexcept {
    CopyBits(other);
    if (kind_ == VarKind::String && text_ == TextForm::Shared) AddRef(shared_.block);
  }
  // The block reference, if any, moves with the value; `other` is left Empty.
  void TakeCheap(Variant& other) noexcept {
    CopyBits(other);
    other.kind_ = VarKind::Empty;
    other.text_ = TextForm::Owned;
    other.int64_ = 0;
  }

  VarKind kind_;
  TextForm text_ = TextForm::Owned;
  union {
    bool bool_;
    std::int32_t int32_;
    std::int64_t int64_;  // Int64, and Currency's raw value
    double double_;       // Double and Date
    String string_;
    InlineText inline_;
    SharedText shared_;
    TBytes bytes_;
  };
};

// Makes text values whose characters live in shared blocks, so that many values (the texts of
// a packet of rows) cost one allocation per block instead of one each. A value keeps its block
// alive: blocks go with the last value that uses them, the arena's own reference with the
// arena. Texts of up to 15 characters are held in place; texts longer than half a block get a
// block of their own. Not safe for concurrent use; the values it makes are ordinary values.
class TextArena {
 public:
  // Blocks of `blockChars` characters.
  explicit TextArena(std::size_t blockChars = 4096) noexcept : blockChars_(blockChars) {}
  ~TextArena();
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // Room for `count` characters to be written, then made a value by Commit (nothing else in
  // between).
  Char* Reserve(std::size_t count);
  // The text value of the first `length` (at most the count reserved) characters written.
  Variant Commit(std::size_t length);
  // A text value of `text`'s characters.
  Variant Text(StringView text);

 private:
  VariantTextBlock* block_ = nullptr;  // the block being filled; the arena holds one reference
  Char* blockData_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  // What the last Reserve handed out: the small buffer, room in block_, or a block of its own.
  enum class Reserved { None, Small, Block, Own } reserved_ = Reserved::None;
  VariantTextBlock* own_ = nullptr;
  Char* ownData_ = nullptr;
  Char small_[Variant::kInlineChars];
  std::size_t blockChars_;
};

Variant Null();
Variant Unassigned();
inline Variant VarFromDateTime(TDateTime v) { return Variant::FromDate(v); }

inline VarKind VarType(const Variant& v) { return v.Kind(); }
inline bool VarIsType(const Variant& v, VarKind kind) { return v.Kind() == kind; }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
// Unassigned; in this model the same as VarIsEmpty.
inline bool VarIsClear(const Variant& v) { return v.IsEmpty(); }
// Boolean, Int32, Int64.
bool VarIsOrdinal(const Variant& v);
// Double, Currency (a date is no float).
bool VarIsFloat(const Variant& v);
// Ordinal or float: Boolean counts, Date does not.
bool VarIsNumeric(const Variant& v);
bool VarIsStr(const Variant& v);
// The text of a variant; Null gives "" instead of raising.
String VarToStr(const Variant& v);
// `def` for Null, else the text.
String VarToStrDef(const Variant& v, StringView def);
inline TDateTime VarToDateTime(const Variant& v) { return v.ToDate(); }
// The kind's name as conversion messages write it ("Empty", "Null", "Boolean", "Integer",
// "Int64", "Double", "Currency", "Date", "String", "Array Byte").
String VarTypeAsText(VarKind kind);
