#pragma once
// Translations between the back-end enumerations of the library and the dataset framework's.
// Each raises a plain Exception when its input has no counterpart.
#include "framework/backend/NqDBInterfaces.h"
#include "platform/db/DbTypes.h"

class TComponent;
class TField;

// A field class: creates a new field of that class owned by owner.
using TFieldClass = TField* (*)(TComponent* owner);

// ftString/ftWideString -> fitString, ftSmallint/ftInteger -> fitInteger, ftFloat/ftBCD/
// ftFMTBcd/ftSingle -> fitFloat, ftDateTime/ftTimeStamp -> fitDateTime, ftBlob/ftMemo/ftWideMemo
// -> fitBlob, and the one-to-one pairs; any other type raises
// "FieldDataTypeToFieldInfoType: Tipo inválido <type name>".
TFieldInfoType FieldDataTypeToFieldInfoType(TFieldType type);
// One-to-one (fitBlob -> ftBlob, fitLargeInt -> ftLargeint).
TFieldType FieldInfoTypeToFieldDataType(TFieldInfoType type);
TFieldKind FieldInfoKindToFieldKind(TFieldInfoKind kind);
// The string, integer, Boolean, float, date-time, auto-increment, blob or 64-bit integer field
// class; fitUnknown raises "FieldDataTypeToFieldInfoType: Tipo inválido".
TFieldClass FieldInfoTypeToFieldClass(TFieldInfoType type);

TFilterOption NqFilterOptionToFilterOption(TNqFilterOption option);
TFilterOptions NqFilterOptionsToFilterOptions(TNqFilterOptions options);
TNqFilterOption FilterOptionToNqFilterOption(TFilterOption option);
TNqFilterOptions FilterOptionsToNqFilterOptions(TFilterOptions options);
