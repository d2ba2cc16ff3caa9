#pragma once
// Due dates of the tax payables. Every rule ends by moving a weekend date and then a national
// holiday (EhFeriado without state and municipality) back to the business day before
// (DiaUtilAnterior). Days that do not exist in the target month raise the platform's date
// encoding error (EConvertError).
#include <map>

#include "platform/Types.h"

// Saturday and Sunday move back to the Friday before; other days are returned unchanged.
TDateTime AntecipaFimDeSemana(TDateTime Data);
// Saturday and Sunday move forward to the Monday after; other days are returned unchanged.
TDateTime PostergaFimDeSemana(TDateTime Data);

// The national-holiday step of one tax run, each date looked up once: the run writes no
// holidays. Not shared between threads.
class TAjusteVencimento {
 public:
  // AjustaVencimentoTributo of Data, remembered.
  TDateTime Ajusta(TDateTime Data);

 private:
  std::map<TDateTime, TDateTime> fAjustados;
};

// Each rule takes an optional TAjusteVencimento for its last step (none: every call looks the
// holidays up).
// IRRF by the period of the origin date: 0 for a date <= 0; December 2006 and December 2007 had
// rules of their own; from November 2008 on day 20 of the following month, before it day 10.
TDateTime VencimentoIRRF(TDateTime Data, TAjusteVencimento* Ajuste = nullptr);
// The CONSIDERARVLRTRIB flag of the SLE row in force on Data; true when no row is in force.
bool ConsiderarVlrTrib(TDateTime Data);
// PIS/COFINS/CSLL: with the SLE flag day 20 of the following month; else the month's last day
// (origin day 15 or less) or day 15 of the following month. A date <= 0 is only moved.
TDateTime VencimentoPISCOFINSCSLL(TDateTime Data, TAjusteVencimento* Ajuste = nullptr);
// ICMS: day DIAVENCICMS (20 when not an integer) of Data's month, PERIODICVENCIMICMS months on
// (a text that is not an integer raises EConvertError).
TDateTime VencimentoICMS(TDateTime Data, TAjusteVencimento* Ajuste = nullptr);

// The business-day steps that end every rule: weekend back to Friday, then a national holiday
// back to the previous business day.
TDateTime AjustaVencimentoTributo(TDateTime Data);
