#pragma once
// Storing loosely typed values into query parameters and fields: a Variant goes in by the
// declared data type, and an empty value (Null, unassigned, the empty text, a number below
// 0.0001 in magnitude, for dates also the zero date) becomes SQL NULL.
#include "platform/Variant.h"
#include "framework/data/NqField.h"

class TNqParam;

// Null, unassigned, the empty text, or a number (Boolean included: False is 0, True -1; a date
// is no number) whose magnitude is below 0.0001.
bool IsEmptyVariant(const Variant& Value);
// An empty value (or, for ftDateTime, one equal to 0) makes the parameter a NULL of DataType.
// Otherwise stores it by DataType: ftString AsString, ftInteger AsInteger, ftFloat AsFloat,
// ftDateTime AsDateTime, ftBlob AsMemo (the text). Other types raise EExpected "Tipo de
// Parâmetro deve ser ..."; a value that does not convert raises the Variant conversion error.
void SetParamFromVariant(TNqParam* Param, const Variant& Value, TNqFieldType DataType);
// The same by the field's own type: empty values clear a field of any type; ftBlob stores the
// text with AsString; other types raise EExpected "Tipo de Campo deve ser ...".
void SetFieldFromVariant(TNqField* Field, const Variant& Value);
// A registry's code that may be left out: an empty text or blanks alone (IsBlank) make the
// parameter a NULL of ftString, any other text is stored as given.
void SetParamCodeOrNull(TNqParam* Param, const String& Code);
