#include "ui/NqValidation.h"

#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "ui/NqDateCompletion.h"

namespace {

// The four-digit year of a "dd/mm/yyyy" text, from 1901 to 2099.
bool YearInRange(StringView normalizedDate) {
  const int year = SafeStrToInt(Copy(normalizedDate, 7, 4));
  return year >= 1901 && year <= 2099;
}

}  // namespace

void ForceBrazilianFormatSettings() {
  TFormatSettings& f = FormatSettings;
  if (f.ThousandSeparator == u'.' && f.DecimalSeparator == u',' && f.DateSeparator == u'/' &&
      f.ShortDateFormat == u"dd/MM/yyyy" && f.TimeSeparator == u':')
    return;
  f.ThousandSeparator = u'.';
  f.DecimalSeparator = u',';
  f.DateSeparator = u'/';
  f.ShortDateFormat = u"dd/MM/yyyy";
  f.TimeSeparator = u':';
}

String CheckDateText(String& text, StringView editMask) {
  ForceBrazilianFormatSettings();
  if (editMask.empty()) CompleteDateText(text);
  if (!IsValidDate(text)) return u"Data incorreta.";
  const TDateTime date = SafeStrToDate(text);
  if (date < EncodeDate(1901, 1, 1) || date > EncodeDate(2099, 12, 31)) return u"Data inválida.";
  text = NormalizeDateText(text);
  return String();
}

String CheckTodayText(StringView text) {
  ForceBrazilianFormatSettings();
  if (!IsValidDate(text) || SafeStrToDate(text) > Date()) return u"Data inválida.";
  return String();
}

String CheckMonthText(String& text) {
  ForceBrazilianFormatSettings();
  const String trimmed = Trim(text);
  const String monthText = Copy(trimmed, 1, 2);
  const int month = SafeStrToInt(monthText);
  if (month < 1 || month > 12) return u"Mês incorreto.";
  const String date = NormalizeDateText(u"01/" + monthText + u"/" + Copy(trimmed, 3, 4));
  if (!YearInRange(date)) return u"Ano incorreto.";
  text = Copy(date, 4, 2) + Copy(date, 7, 4);
  return String();
}

String CheckYearText(String& text) {
  ForceBrazilianFormatSettings();
  const String date = NormalizeDateText(u"01/01/" + Trim(text));
  if (!YearInRange(date)) return u"Ano incorreto.";
  text = Copy(date, 7, 4);
  return String();
}

String CheckTimeText(String& text) {
  ForceBrazilianFormatSettings();
  const String trimmed = Trim(text);
  if (!IsValidTime(trimmed)) return u"Hora incorreta.";
  text = NormalizeTimeText(trimmed);
  return String();
}
