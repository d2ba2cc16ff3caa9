/*
 * Turns dates, numbers and texts into SQL literals that do not depend on the process's separators.
 * Each function first settles the null case, then formats; dates and texts are quoted, numbers are
 * not.
 */
#include "framework/system/NqSqlLiterals.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

constexpr StringView kNull = u"null";

// A private copy of the process settings with the separators SQL needs, whatever the
// process uses.
TFormatSettings SqlSettings() {
  TFormatSettings fs = FormatSettings;
  fs.DateSeparator = u'/';
  fs.TimeSeparator = u':';
  fs.DecimalSeparator = u'.';
  fs.ShortDateFormat = String(SQLDateFormat);
  fs.ShortTimeFormat = String(SQLTimeFormat);
  fs.LongTimeFormat = String(SQLTimeFormat);
  fs.TimeAMString.clear();
  fs.TimePMString.clear();
  return fs;
}

}  // namespace

String DateToSQL(TDateTime value, bool nullWhenZero) {
  // Without the flag, zero is written as the date it stands for, '12/30/1899'.
  if (nullWhenZero && value == 0) return String(kNull);
  return QuotedStr(DateToStr(value, SqlSettings()));
}

String DateTimeToSQL(TDateTime value, bool nullWhenZero) {
  // Tests date and time together: 0.5 is not null but noon on day zero.
  if (nullWhenZero && value == 0) return String(kNull);
  const TFormatSettings fs = SqlSettings();
  return QuotedStr(DateToStr(value, fs) + u" " + TimeToStr(value, fs));
}

String FloatToSQL(double value, bool nullWhenZero) {
  if (nullWhenZero && value == 0) return String(kNull);
  return FloatToStr(value, SqlSettings());
}

String StrToSQL(StringView value, bool nullWhenEmpty) {
  if (nullWhenEmpty && value.empty()) return String(kNull);
  // O'Brien becomes 'O''Brien'.
  return QuotedStr(value);
}

String IntToSQL(int value, bool nullWhenZero) {
  if (nullWhenZero && value == 0) return String(kNull);
  return IntToStr(value);
}
