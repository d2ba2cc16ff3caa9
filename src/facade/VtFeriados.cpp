/*
 * Decides whether a date is a holiday for a state and municipality, and finds the next business
 * day from there. Both holiday tests build a query for the date and pass its rows through the same
 * filter; EhDiaUtil puts the weekend check before them, and ProximoDiaUtil repeats it day by day.
 * InitializeVtFeriados lends the combined test to the framework until FinalizeVtFeriados withdraws
 * it.
 */
#include "facade/VtFeriados.h"

#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSqlLiterals.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// Whether any row of the open holiday query applies to the state and municipality.
bool AnyRowApplies(TNqQuery& query, const String& uf, const String& municipio) {
  // A row that does not apply must not end the search: for SP, a state row of RJ may come before a
  // national one.
  for (; !query.Eof(); query.Next()) {
    const String nivel = query.FieldByName(u"NIVEL")->AsString();
    const String rowUF = query.FieldByName(u"UFD_SIGLA")->AsString();
    const String rowMunicipio = query.FieldByName(u"MUN_CODIGO")->AsString();
    if (nivel == u"1") return true;
    if (nivel == u"2" && rowUF == uf) return true;
    if (nivel == u"3" && rowUF == uf && rowMunicipio == municipio) return true;
  }
  return false;
}

bool HolidayQueryApplies(const String& sql, const String& uf, const String& municipio) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(sql);
  query->Open();
  return AnyRowApplies(*query, uf, municipio);
}

constexpr int kMaxStepsForward = 366;

}  // namespace

bool EhFeriadoFixo(const String& aUF, const String& aMunicipio, TDateTime aData) {
  // No year is compared: 25/12/2024 asks for DIA = 25 and MES = 12, so the row holds in every
  // year.
  return HolidayQueryApplies(
      u"select FFX.ID, FFX.MES, FFX.DIA, FFX.NOME, FFX.NIVEL, FFX.UFD_SIGLA, FFX.MUN_CODIGO from FFX"
      u" where FFX.DIA = " + IntToStr(DayOf(aData)) + u"  and FFX.MES = " + IntToStr(MonthOf(aData)),
      aUF, aMunicipio);
}

bool EhFeriadoMovel(const String& aUF, const String& aMunicipio, TDateTime aData) {
  return HolidayQueryApplies(
      u"select FMV.ID, FMV.DATA, FMV.NOME, FMV.NIVEL, FMV.UFD_SIGLA, FMV.MUN_CODIGO from FMV"
      u" where FMV.Data = " + DateToSQL(aData),
      aUF, aMunicipio);
}

bool EhFeriado(const String& aUF, const String& aMunicipio, TDateTime aData) {
  return EhFeriadoFixo(aUF, aMunicipio, aData) || EhFeriadoMovel(aUF, aMunicipio, aData);
}

bool EhDiaUtil(const String& aUF, const String& aMunicipio, TDateTime aData) {
  const int weekDay = DayOfWeek(aData);  // 1 Sunday .. 7 Saturday
  // The weekend test comes first, so Saturdays and Sundays cost no query.
  return weekDay != 1 && weekDay != 7 && !EhFeriado(aUF, aMunicipio, aData);
}

TDateTime ProximoDiaUtil(const String& aUF, const String& aMunicipio, TDateTime aData) {
  TDateTime day = aData;
  // Step 0 tests aData itself, so up to 367 days are tried; from a Saturday before a Monday
  // holiday, Tuesday is returned at step 3.
  for (int step = 0; step <= kMaxStepsForward; ++step) {
    if (EhDiaUtil(aUF, aMunicipio, day)) return day;
    day = IncDay(day, 1);
  }
  throw EExpected(u"ProximoDiaUtil: nenhum dia útil nos 366 dias seguintes a " + DateToStr(aData));
}

void InitializeVtFeriados() {
  // Each call runs up to two queries, FFX and then FMV.
  SetFeriadoNacionalTest([](TDateTime day) { return EhFeriado(String(), String(), day); });
}

void FinalizeVtFeriados() { SetFeriadoNacionalTest({}); }
