/*
 * Turns text fields of the posting model into typed values, and amounts back into text. A date
 * goes from text to a day, then gains the server's time of day and the local offset. The two
 * amount readers differ in decimal separator and turn unreadable text into 0, whereas an
 * unreadable date raises. Both history builders share one joiner. No state is kept between calls.
 */
#include "accounting_export/VtConversorDeDados.h"

#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtConsultasPreparadas.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

int LocalUTCOffsetMinutes(TDateTime Local) {
  std::tm fields;
  LocalDateTimeToTm(Local, fields);
  // tm_gmtoff is in seconds: -10800 / 60 gives -180.
  return static_cast<int>(fields.tm_gmtoff / 60);
}

int TConversorDeDados::ConverteCredDebToInteger(const String& aCredDeb) {
  if (aCredDeb == u"D") return 1;
  if (aCredDeb == u"C") return -1;
  return 0;
}

TDateTime TConversorDeDados::ConverteDataToDateTime(const String& aData) {
  // Positions count from 1, so "20240315" becomes "15/03/2024" before it is parsed.
  return StrToDate(Copy(aData, 7, 2) + u"/" + Copy(aData, 5, 2) + u"/" + Copy(aData, 1, 4));
}

TXSDateTime TConversorDeDados::ConverteDataToXSDateTime(const String& aData) {
  try {
    return ConverteDataToXSDateTime(ConverteDataToDateTime(aData));
  } catch (const Exception& e) {
    // The overload called above reads the server clock, so its failures get this prefix too, not
    // only bad dates.
    throw EExpected(u"Data Inválida. " + e.Message());
  }
}

TXSDateTime TConversorDeDados::ConverteDataToXSDateTime(TDateTime aData) {
  TXSDateTime result;
  result.AsDateTime = aData + TimeOf(DataHoraServidor(false, ConexaoDasConsultas()));
  // Taken after the time is added, because on a day when the clocks change the offset depends on
  // the hour.
  result.UTCOffsetMinutes = LocalUTCOffsetMinutes(result.AsDateTime);
  return result;
}

TFormatSettings TConversorDeDados::GetDecimalSeparator() {
  // Works on a copy, so the process-wide settings stay as they are.
  TFormatSettings settings = FormatSettings;
  settings.DecimalSeparator = u',';
  return settings;
}

String TConversorDeDados::FormataFloat(double aValor) {
  return FloatToStrF(aValor, TFloatFormat::ffFixed, 15, 2, GetDecimalSeparator());
}

double TConversorDeDados::ConverteValorToFloat(const String& aValor) {
  double value = 0;
  return TryStrToFloat(Trim(aValor), value, GetDecimalSeparator()) ? value : 0;
}

double TConversorDeDados::ConverteValorSeparadoPorPontoParaFloat(const String& sValor) {
  TFormatSettings settings = FormatSettings;
  settings.DecimalSeparator = u'.';
  double value = 0;
  return TryStrToFloat(sValor, value, settings) ? value : 0;
}

namespace {

// An empty complement still adds its space: "A" with "" and "B" gives "A", two spaces, "B".
String JoinHistory(const String& first, const TListaCompHist& complements) {
  String text = first;
  for (int i = 0; i < complements.Count(); ++i) text += u" " + complements.Items(i)->CompHist;
  return text;
}

}  // namespace

String TConversorDeDados::MontaHistoricoLancamento(const TLancamento& aLancamento) {
  return JoinHistory(aLancamento.CompHist, aLancamento.ListaCompHistLan);
}

String TConversorDeDados::MontaHistoricoComplementoLancamento(const TCompLAN& aComplemento) {
  return JoinHistory(aComplemento.CompHist, aComplemento.ListaCompHistLan);
}
