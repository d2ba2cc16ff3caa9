#include "ui/NqValidation.h"

#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "ui/NqDateCompletion.h"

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
