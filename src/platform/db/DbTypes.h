#pragma once
// Enumerations, sets and small value types of the dataset framework.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/Alignment.h"
#include "platform/Types.h"

// A set of members of a scoped enumeration with at most 64 members.
template <class E>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> members) {
    for (E e : members) bits_ |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TEnumSet& Include(E e) {
    bits_ |= Bit(e);
    return *this;
  }
  constexpr TEnumSet& Exclude(E e) {
    bits_ &= ~Bit(e);
    return *this;
  }
  constexpr TEnumSet operator+(TEnumSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr TEnumSet operator-(TEnumSet o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr TEnumSet operator*(TEnumSet o) const { return FromBits(bits_ & o.bits_); }
  constexpr bool operator==(const TEnumSet&) const = default;
  constexpr std::uint64_t Bits() const { return bits_; }
  static constexpr TEnumSet FromBits(std::uint64_t bits) {
    TEnumSet s;
    s.bits_ = bits;
    return s;
  }

 private:
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t{1} << static_cast<unsigned>(e); }
  std::uint64_t bits_ = 0;
};

// Column data types. The relative order matters: ftBlob..ftOraClob is the range the
// platform treats as "blob-like" (it also takes in fixed-char, wide-string and 64-bit fields).
enum class TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftFixedChar, ftWideString, ftLargeint, ftOraBlob, ftOraClob, ftVariant, ftGuid,
  ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo, ftSingle
};
// The platform's name of a type ("Integer", "Word", "Currency", "Date", "TimeStamp", ...).
String FieldTypeName(TFieldType type);
// ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftOraBlob, ftOraClob, ftWideMemo.
bool IsBlobType(TFieldType type);

enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
String FieldKindName(TFieldKind kind);

enum class TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
using TUpdateStatusSet = TEnumSet<TUpdateStatus>;
enum class TUpdateKind { ukModify, ukInsert, ukDelete };
enum class TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };

enum class TProviderFlag { pfInUpdate, pfInWhere, pfInKey, pfHidden };
using TProviderFlags = TEnumSet<TProviderFlag>;

enum class TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
using TIndexOptions = TEnumSet<TIndexOption>;

enum class TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TEnumSet<TLocateOption>;

enum class TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TEnumSet<TFilterOption>;

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

enum class TFieldAttribute { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
using TFieldAttributes = TEnumSet<TFieldAttribute>;

// What a dataset tells its data sources and links.
enum class TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
  deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
  deFocusControl, deDisabledStateChange
};

// Opaque row position handed out by a dataset; empty means "no bookmark".
using TBookmark = TBytes;

// A row of an in-memory row store (RowStore says how ids are given).
using RowId = std::uint64_t;
inline constexpr RowId kNoRow = ~RowId{0};
// A mark in a row store's change log (RowStore::SetMark).
struct RowStoreMark {
  std::size_t notes = 0;  // notes taken before it
  std::uint64_t serial = 0;
};
// A mark in an in-memory dataset's change log (TMemDataSet::MarkChanges): the row store's mark
// and the row current when it was set. A plain value: the unit of work that sets one holds it
// and ends it.
struct TChangeMark {
  RowStoreMark store;
  RowId row = kNoRow;
};
