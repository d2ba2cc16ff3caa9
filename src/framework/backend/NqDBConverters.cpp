/*
 * Translates field types, field kinds and filter options between the framework's enumerations and
 * the platform's, and picks the function that constructs a field of a given type. Several platform
 * types share one framework type, and the way back gives a single representative of the group. A
 * value without a counterpart raises an exception. Sets of filter options are converted member by
 * member through the single-value functions.
 */
#include "framework/backend/NqDBConverters.h"

#include "platform/Exceptions.h"
#include "platform/db/TypedFields.h"

// A round trip does not preserve the platform type: ftSmallint becomes fitInteger and returns as
// ftInteger, and ftWideMemo becomes fitBlob and returns as ftBlob.
TFieldInfoType FieldDataTypeToFieldInfoType(TFieldType type) {
  switch (type) {
    case TFieldType::ftUnknown:
      return TFieldInfoType::fitUnknown;
    case TFieldType::ftString:
    case TFieldType::ftWideString:
      return TFieldInfoType::fitString;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
      return TFieldInfoType::fitInteger;
    case TFieldType::ftBoolean:
      return TFieldInfoType::fitBoolean;
    case TFieldType::ftFloat:
    // The decimal types join the floating-point ones, so a BCD column comes back as ftFloat.
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftSingle:
      return TFieldInfoType::fitFloat;
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
      return TFieldInfoType::fitDateTime;
    case TFieldType::ftAutoInc:
      return TFieldInfoType::fitAutoInc;
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
      return TFieldInfoType::fitBlob;
    case TFieldType::ftLargeint:
      return TFieldInfoType::fitLargeInt;
    default:
      break;
  }
  throw Exception(u"FieldDataTypeToFieldInfoType: Tipo inválido " + FieldTypeName(type));
}

TFieldType FieldInfoTypeToFieldDataType(TFieldInfoType type) {
  // Without a default case a compiler can warn about an enumerator that is not handled; the throw
  // after the switch is reached by a value that no case lists.
  switch (type) {
    case TFieldInfoType::fitUnknown: return TFieldType::ftUnknown;
    case TFieldInfoType::fitString: return TFieldType::ftString;
    case TFieldInfoType::fitInteger: return TFieldType::ftInteger;
    case TFieldInfoType::fitBoolean: return TFieldType::ftBoolean;
    case TFieldInfoType::fitFloat: return TFieldType::ftFloat;
    case TFieldInfoType::fitDateTime: return TFieldType::ftDateTime;
    case TFieldInfoType::fitAutoInc: return TFieldType::ftAutoInc;
    case TFieldInfoType::fitBlob: return TFieldType::ftBlob;
    case TFieldInfoType::fitLargeInt: return TFieldType::ftLargeint;
  }
  throw Exception(u"FieldInfoTypeToFieldDataType: Tipo inválido");
}

// Lookup and aggregate kinds convert here, although TNqAbstractQuery::CreateField refuses to
// create such fields.
TFieldKind FieldInfoKindToFieldKind(TFieldInfoKind kind) {
  switch (kind) {
    case TFieldInfoKind::fikData: return TFieldKind::fkData;
    case TFieldInfoKind::fikCalculated: return TFieldKind::fkCalculated;
    case TFieldInfoKind::fikLookup: return TFieldKind::fkLookup;
    case TFieldInfoKind::fikInternalCalc: return TFieldKind::fkInternalCalc;
    case TFieldInfoKind::fikAggregate: return TFieldKind::fkAggregate;
  }
  throw Exception(u"FieldInfoKindToFieldKind: Tipo inválido");
}

namespace {
// A constructor's address cannot be taken, so this wraps it in a plain function with one signature
// for all field classes. The new field is handed to the given owner.
template <class T>
TField* NewField(TComponent* owner) {
  return new T(owner);
}
}  // namespace

// Returns a function, and no field exists until the caller runs it with an owner. fitUnknown
// raises here, whereas FieldInfoTypeToFieldDataType maps it to ftUnknown.
TFieldClass FieldInfoTypeToFieldClass(TFieldInfoType type) {
  switch (type) {
    case TFieldInfoType::fitString: return &NewField<TStringField>;
    case TFieldInfoType::fitInteger: return &NewField<TIntegerField>;
    case TFieldInfoType::fitBoolean: return &NewField<TBooleanField>;
    case TFieldInfoType::fitFloat: return &NewField<TFloatField>;
    case TFieldInfoType::fitDateTime: return &NewField<TDateTimeField>;
    case TFieldInfoType::fitAutoInc: return &NewField<TAutoIncField>;
    case TFieldInfoType::fitBlob: return &NewField<TBlobField>;
    case TFieldInfoType::fitLargeInt: return &NewField<TLargeintField>;
    default: break;
  }
  throw Exception(u"FieldDataTypeToFieldInfoType: Tipo inválido");
}

TFilterOption NqFilterOptionToFilterOption(TNqFilterOption option) {
  switch (option) {
    case TNqFilterOption::foCaseInsensitive: return TFilterOption::foCaseInsensitive;
    case TNqFilterOption::foNoPartialCompare: return TFilterOption::foNoPartialCompare;
  }
  throw Exception(u"FilterOption inválido");
}

TFilterOptions NqFilterOptionsToFilterOptions(TNqFilterOptions options) {
  TFilterOptions result;
  // The options are listed by hand: one added to the enumeration must be added here as well as to
  // the switch above, or it drops out of the result without an error.
  for (TNqFilterOption option : {TNqFilterOption::foCaseInsensitive, TNqFilterOption::foNoPartialCompare})
    if (options.Contains(option)) result.Include(NqFilterOptionToFilterOption(option));
  return result;
}

TNqFilterOption FilterOptionToNqFilterOption(TFilterOption option) {
  switch (option) {
    case TFilterOption::foCaseInsensitive: return TNqFilterOption::foCaseInsensitive;
    case TFilterOption::foNoPartialCompare: return TNqFilterOption::foNoPartialCompare;
  }
  throw Exception(u"FilterOption inválido");
}

TNqFilterOptions FilterOptionsToNqFilterOptions(TFilterOptions options) {
  TNqFilterOptions result;
  // The same rule holds in this direction; an empty set passes through the loop and stays empty.
  for (TFilterOption option : {TFilterOption::foCaseInsensitive, TFilterOption::foNoPartialCompare})
    if (options.Contains(option)) result.Include(FilterOptionToNqFilterOption(option));
  return result;
}
