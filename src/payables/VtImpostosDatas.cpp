/*
 * Works out when each withheld tax falls due from an origin date. A rule first picks a raw day,
 * from fixed calendar rules, the SLE flag or the company settings, then moves it off a weekend,
 * then hands it to the holiday step. That last step runs through the caller's TAjusteVencimento
 * when one is given, so that repeated dates in a run cost one holiday lookup.
 */
#include "payables/VtImpostosDatas.h"

#include "facade/VtFeriados.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// DayOfWeek counts from Sunday as 1 to Saturday as 7.
constexpr int kSabado = 7;
constexpr int kDomingo = 1;

// Day `dia` of the month that follows Data's month.
TDateTime DiaDoMesSeguinte(TDateTime Data, int dia) {
  // IncMonth shortens the day when the next month lacks it, so 31 January becomes the end of
  // February and not a date in March; the day is then replaced by dia.
  const TDateTime seguinte = IncMonth(DateOf(Data));
  return EncodeDate(YearOf(seguinte), MonthOf(seguinte), dia);
}

TDateTime Ajusta(TDateTime Data, TAjusteVencimento* Ajuste) {
  return Ajuste ? Ajuste->Ajusta(Data) : AjustaVencimentoTributo(Data);
}

}  // namespace

TDateTime TAjusteVencimento::Ajusta(TDateTime Data) {
  // The key is the whole TDateTime, so callers should pass plain dates for repeated days to match.
  const auto achado = fAjustados.find(Data);
  if (achado != fAjustados.end()) return achado->second;
  const TDateTime ajustado = AjustaVencimentoTributo(Data);
  fAjustados.emplace(Data, ajustado);
  return ajustado;
}

TDateTime AntecipaFimDeSemana(TDateTime Data) {
  switch (DayOfWeek(Data)) {
    case kSabado:
      return Data - 1;
    case kDomingo:
      return Data - 2;
    default:
      return Data;
  }
}

TDateTime PostergaFimDeSemana(TDateTime Data) {
  switch (DayOfWeek(Data)) {
    case kSabado:
      return Data + 2;
    case kDomingo:
      return Data + 1;
    default:
      return Data;
  }
}

TDateTime AjustaVencimentoTributo(TDateTime Data) {
  // Runs after the weekend step, so a Saturday has already become Friday; if that Friday is a
  // holiday, the date goes back further.
  if (EhFeriado(String(), String(), Data)) return DiaUtilAnterior(Data);
  return Data;
}

TDateTime VencimentoIRRF(TDateTime Data, TAjusteVencimento* Ajuste) {
  if (Data <= 0) return 0;
  // Year and month as fixed-width text, so comparing as text also orders by time: "200812" and
  // "200901" both sort after "200811".
  const String periodo = DateToYearMonth(Data);
  const int dia = DayOf(Data);
  const int ano = YearOf(Data);
  const int mes = MonthOf(Data);
  TDateTime vencimento;
  if (periodo == u"200612") {
    // In December 2006, day 15 gives the 23rd, a Saturday, which moves forward to Monday the 25th;
    // if EhFeriado reports that day, the last step still moves it back.
    if (dia <= 20)
      vencimento = PostergaFimDeSemana(EncodeDate(ano, mes, dia <= 10 ? 13 : 23));
    else
      vencimento = AntecipaFimDeSemana(DiaDoMesSeguinte(Data, 10));
  } else if (periodo == u"200712") {
    if (dia <= 10)
      vencimento = PostergaFimDeSemana(EncodeDate(ano, mes, 13));
    else
      vencimento = AntecipaFimDeSemana(DiaDoMesSeguinte(Data, 10));
  } else if (periodo >= String(u"200811")) {
    vencimento = AntecipaFimDeSemana(DiaDoMesSeguinte(Data, 20));
  } else {
    vencimento = AntecipaFimDeSemana(DiaDoMesSeguinte(Data, 10));
  }
  return Ajusta(vencimento, Ajuste);
}

bool ConsiderarVlrTrib(TDateTime Data) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"select SLE.CONSIDERARVLRTRIB from SLE where SLE.Data = (select max(S2.Data) from SLE S2 where S2.Data <= "
      u":Data)");
  query->ParamByName(u"Data")->SetAsDateTime(DateOf(Data));
  query->Open();
  // Without a row in force the flag counts as on, which leads VencimentoPISCOFINSCSLL to day 20 of
  // the next month.
  if (query->Eof()) return true;
  return query->FieldByName(u"CONSIDERARVLRTRIB")->AsInteger() != 0;
}

TDateTime VencimentoPISCOFINSCSLL(TDateTime Data, TAjusteVencimento* Ajuste) {
  TDateTime vencimento = Data;
  if (Data > 0) {
    // With the flag off, 10 March gives 31 March and 16 March gives 15 April, before the weekend
    // and holiday moves.
    if (ConsiderarVlrTrib(Data))
      vencimento = DiaDoMesSeguinte(Data, 20);
    else if (DayOf(Data) <= 15)
      vencimento = DateOf(LastDayOfMonth(Data));
    else
      vencimento = DiaDoMesSeguinte(Data, 15);
  }
  return Ajusta(AntecipaFimDeSemana(vencimento), Ajuste);
}

TDateTime VencimentoICMS(TDateTime Data, TAjusteVencimento* Ajuste) {
  const int dia = StrToIntDef(ConfiguracaoEmpresaTexto(u"DIAVENCICMS"), 20);
  const int meses = StrToInt(ConfiguracaoEmpresaTexto(u"PERIODICVENCIMICMS"));
  // The day is set in Data's own month before the months are added, so the day must exist there;
  // 31 January plus one month then ends on the last day of February.
  const TDateTime vencimento = IncMonth(EncodeDate(YearOf(Data), MonthOf(Data), dia), meses);
  return Ajusta(AntecipaFimDeSemana(vencimento), Ajuste);
}
