#pragma once
// SQL literals for values spliced into hand-written statements. Each gives "null" when its
// flag is set and the value is zero (the empty text for StrToSQL). Pure functions of their
// arguments; safe on any thread.
#include "platform/Types.h"

// "/" and ":" in these formats are the date and time separators; the formatters force them
// to "/" and ":" so a literal always reads 03/15/2024 18:05:09.
inline constexpr StringView SQLDateFormat = u"mm/dd/yyyy";
inline constexpr StringView SQLTimeFormat = u"hh:nn:ss";

// 'mm/dd/yyyy' of the date part; the time of day is ignored.
String DateToSQL(TDateTime value, bool nullWhenZero = false);
// 'mm/dd/yyyy hh:nn:ss' (24-hour clock).
String DateTimeToSQL(TDateTime value, bool nullWhenZero = false);
// General format, 15 significant digits, "." as decimal separator, unquoted (1234.5, 1E-6).
String FloatToSQL(double value, bool nullWhenZero = false);
// value between single quotes with every inner quote doubled.
String StrToSQL(StringView value, bool nullWhenEmpty = false);
// Plain decimal text, unquoted.
String IntToSQL(int value, bool nullWhenZero = false);
