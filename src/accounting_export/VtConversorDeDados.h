#pragma once
// Conversions between the text forms of the posting model and the values sent to the accounting
// service: movement letters, "yyyymmdd" dates, amounts with "," and the history text.
#include "platform/FormatSettings.h"
#include "platform/Types.h"

class TCompLAN;
class TLancamento;

// An XML Schema dateTime: the local date and time and the offset from UTC in force then.
struct TXSDateTime {
  TDateTime AsDateTime = 0;    // local date and time
  int UTCOffsetMinutes = 0;    // minutes east of UTC (-180 for UTC-03:00)
};

// The offset from UTC, in minutes east, of the process's time zone (TZ) at that local date and
// time; a local time skipped by a clock change is read as the zone's mktime reads it, one it
// cannot represent gives 0.
int LocalUTCOffsetMinutes(TDateTime Local);

class TConversorDeDados {
 public:
  // "D" 1, "C" -1, any other text (lower case included) 0.
  static int ConverteCredDebToInteger(const String& aCredDeb);
  // "yyyymmdd" read by position and converted as "dd/mm/yyyy" with the process's date format;
  // a text naming no date raises EConvertError.
  static TDateTime ConverteDataToDateTime(const String& aData);
  // The dateTime of ConverteDataToDateTime's date; any failure raises EExpected
  // "Data Inválida. " + the failure's message.
  static TXSDateTime ConverteDataToXSDateTime(const String& aData);
  // aData plus the time of day of the server's clock (DataHoraServidor, on the current
  // connection), with the local offset in force then. Database errors pass.
  static TXSDateTime ConverteDataToXSDateTime(TDateTime aData);
  // A copy of the process's format settings with "," as decimal separator.
  static TFormatSettings GetDecimalSeparator();
  // Fixed, 2 decimals, "," and no thousands separator: 150.25 -> "150,25", -3 -> "-3,00".
  static String FormataFloat(double aValor);
  // The trimmed text read with "," as decimal separator; 0 when it does not read.
  static double ConverteValorToFloat(const String& aValor);
  // The text read with "." as decimal separator; 0 when it does not read.
  static double ConverteValorSeparadoPorPontoParaFloat(const String& sValor);
  // The posting's CompHist, then " " and each complement's text in order.
  static String MontaHistoricoLancamento(const TLancamento& aLancamento);
  // The same over a leg's CompHist and complements.
  static String MontaHistoricoComplementoLancamento(const TCompLAN& aComplemento);
};
