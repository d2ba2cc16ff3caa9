/*
 * Moves loosely typed Variants into query parameters and dataset fields through the setter that
 * fits the target type. Both Variant setters ask IsEmptyFor first, which adds the date rule to
 * IsEmptyVariant, and only a value that passes reaches the switch over types. SetParamCodeOrNull
 * reduces blank text to the empty text and then takes the same path.
 */
#include "framework/data/NqDBRoutines.h"

#include <cmath>

#include "framework/data/NqParams.h"
#include "framework/system/NqException.h"
#include "framework/system/NqUtils.h"

namespace {

// The zero date counts as empty for a date-time target (so does any value the platform
// compares equal to 0, such as the text "0").
bool IsEmptyFor(const Variant& value, TNqFieldType dataType) {
  if (IsEmptyVariant(value)) return true;
  return dataType == TNqFieldType::ftDateTime && value == Variant(0);
}

}  // namespace

bool IsEmptyVariant(const Variant& Value) {
  // Unassigned is empty as Null is: it carries no value to store.
  if (Value.IsNull() || Value.IsEmpty()) return true;
  if (VarIsStr(Value)) return Value.ToString().empty();
  // The comparison is strict: 0 and 0.00005 count as empty, 0.0001 does not. The text "0" is
  // judged by its length one line above, so it is not empty here.
  if (VarIsNumeric(Value)) return std::fabs(Value.ToDouble()) < 0.0001;
  return false;
}

void SetParamCodeOrNull(TNqParam* Param, const String& Code) {
  SetParamFromVariant(Param, Variant(IsBlank(Code) ? String() : Code), TNqFieldType::ftString);
}

void SetParamFromVariant(TNqParam* Param, const Variant& Value, TNqFieldType DataType) {
  if (IsEmptyFor(Value, DataType)) {
    // No typed setter runs on this path, so the type has to be set here. Returning before the
    // switch also means that an empty value raises nothing, even for a type the switch rejects.
    Param->SetDataType(DataType);
    Param->Clear();
    return;
  }
  switch (DataType) {
    case TNqFieldType::ftString:
      Param->SetAsString(Value.ToString());
      break;
    case TNqFieldType::ftInteger:
      Param->SetAsInteger(Value.ToInt32());
      break;
    case TNqFieldType::ftFloat:
      Param->SetAsFloat(Value.ToDouble());
      break;
    case TNqFieldType::ftDateTime:
      Param->SetAsDateTime(Value.ToDate());
      break;
    case TNqFieldType::ftBlob:
      Param->SetAsMemo(Value.ToString());
      break;
    default:
      throw EExpected(u"Tipo de Parâmetro deve ser \"String\", \"Integer\", \"Float\", \"DateTime\" ou \"Memo\"!");
  }
}

void SetFieldFromVariant(TNqField* Field, const Variant& Value) {
  const TNqFieldType dataType = Field->DataType();
  if (IsEmptyFor(Value, dataType)) {
    Field->Clear();
    return;
  }
  switch (dataType) {
    case TNqFieldType::ftString:
    case TNqFieldType::ftBlob:
      Field->SetAsString(Value.ToString());
      break;
    case TNqFieldType::ftInteger:
      Field->SetAsInteger(Value.ToInt32());
      break;
    case TNqFieldType::ftFloat:
      Field->SetAsFloat(Value.ToDouble());
      break;
    case TNqFieldType::ftDateTime:
      Field->SetAsDateTime(Value.ToDate());
      break;
    default:
      throw EExpected(u"Tipo de Campo deve ser \"String\", \"Integer\", \"Float\", \"DateTime\" ou \"Memo\"!");
  }
}
