// Holidays and business days over FFX and FMV, the legislation in force on a date, and the
// framework's previous-business-day routine driven by the national holidays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusinessDatabaseFixture.h"
#include "facade/VtFeriados.h"
#include "facade/VtSituacaoLegislacao.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// Seven-digit codes, as MUN_CODIGO holds them in the rows below. No row names kRio, which serves
// as the other town.
const String kSaoPaulo = u"3550308";
const String kRio = u"3304557";

}  // namespace

// FFX holds holidays that return each year on a month and day, FMV those of one full date. NIVEL
// decides who is concerned: 1 everyone, 2 a state, 3 a town within a state.
class Holidays : public BusinessDatabaseFixture {
 protected:
  void SetUp() override {
    BusinessDatabaseFixture::SetUp();
    Execute(
        u"insert into FFX (ID, MES, DIA, NOME, NIVEL, UFD_SIGLA, MUN_CODIGO) values"
        u" (1, 1, 1, 'Confraternização Universal', '1', null, null)");
    // This row and others below give no column list, so they depend on the table's columns
    // standing in the order named in the first insert.
    Execute(u"insert into FFX values (2, 1, 25, 'Estadual SP', '2', 'SP', null)");
    Execute(u"insert into FFX values (3, 11, 20, 'Municipal SP', '3', 'SP', '3550308')");
    // Two rows on one day: the second applies to every state.
    Execute(u"insert into FFX values (4, 7, 9, 'Estadual RJ', '2', 'RJ', null)");
    Execute(u"insert into FFX values (5, 7, 9, 'Nacional', '1', null, null)");
    // State and town match the place that the test asks about, which leaves the unknown level as
    // the only reason to reject the row.
    Execute(u"insert into FFX values (6, 8, 15, 'Nível desconhecido', '4', 'SP', '3550308')");
    Execute(u"insert into FFX values (7, 2, 2, 'Estadual sem estado', '2', null, null)");
    Execute(u"insert into FFX values (8, 11, 15, 'Proclamação da República', '1', null, null)");
    Execute(u"insert into FMV (ID, DATA, NOME, NIVEL, UFD_SIGLA, MUN_CODIGO) values"
            u" (1, '2024-02-13', 'Carnaval', '1', null, null)");
    Execute(u"insert into FMV values (2, '2024-05-30', 'Corpus Christi SP', '3', 'SP', '3550308')");
  }
};

// A town's holiday needs the state as well: São Paulo's code combined with RJ finds nothing. Fixed
// rows ignore the year, while movable ones compare it, so 13 February is a holiday in 2024 and not
// in 2025.
TEST_F(Holidays, AnyApplyingRowOfEitherTableMakesAHoliday) {
  struct Case {
    const char* what;
    String uf, municipio;
    TDateTime date;
    bool fixed, movable;
  };
  const std::vector<Case> cases = {
      {"national fixed, any place", u"SP", kSaoPaulo, EncodeDate(2024, 1, 1), true, false},
      {"national fixed, no place", u"", u"", EncodeDate(2024, 1, 1), true, false},
      {"the time of day is not used", u"", u"", EncodeDateTime(2024, 1, 1, 15, 30, 0, 0), true, false},
      {"state holiday in its state", u"SP", u"", EncodeDate(2024, 1, 25), true, false},
      {"state holiday elsewhere", u"RJ", u"", EncodeDate(2024, 1, 25), false, false},
      {"state holiday without a state", u"", u"", EncodeDate(2024, 1, 25), false, false},
      {"municipal holiday in its town", u"SP", kSaoPaulo, EncodeDate(2024, 11, 20), true, false},
      {"municipal holiday, other town", u"SP", kRio, EncodeDate(2024, 11, 20), false, false},
      {"municipal holiday, other state", u"RJ", kSaoPaulo, EncodeDate(2024, 11, 20), false, false},
      {"second row of the day applies", u"SP", u"", EncodeDate(2024, 7, 9), true, false},
      {"unknown level never applies", u"SP", kSaoPaulo, EncodeDate(2024, 8, 15), false, false},
      {"empty state matches an empty column", u"", u"", EncodeDate(2024, 2, 2), true, false},
      {"a state does not match an empty column", u"SP", u"", EncodeDate(2024, 2, 2), false, false},
      {"national movable", u"", u"", EncodeDate(2024, 2, 13), false, true},
      {"movable holidays hold for one year", u"", u"", EncodeDate(2025, 2, 13), false, false},
      {"municipal movable in its town", u"SP", kSaoPaulo, EncodeDate(2024, 5, 30), false, true},
      {"municipal movable without a place", u"", u"", EncodeDate(2024, 5, 30), false, false},
      {"an ordinary day", u"SP", kSaoPaulo, EncodeDate(2024, 3, 12), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EhFeriadoFixo(c.uf, c.municipio, c.date), c.fixed);
    EXPECT_EQ(EhFeriadoMovel(c.uf, c.municipio, c.date), c.movable);
    // The combined answer must agree with the two separate ones in every case, including those
    // where neither table applies.
    EXPECT_EQ(EhFeriado(c.uf, c.municipio, c.date), c.fixed || c.movable);
  }
}

// Despite its name, the function returns the date itself when that is already a business day, with
// its time of day intact. Otherwise it moves forward a day at a time: Friday 15 November 2024 is a
// holiday, the 16th and 17th are a weekend, so the answer is Monday the 18th.
TEST_F(Holidays, ProximoDiaUtilSkipsWeekendsAndThePlacesHolidays) {
  struct Case {
    const char* what;
    String uf, municipio;
    TDateTime date, expected;
  };
  const std::vector<Case> cases = {
      {"a business day stays, time and all", u"SP", kSaoPaulo, EncodeDateTime(2024, 3, 12, 9, 15, 0, 0),
       EncodeDateTime(2024, 3, 12, 9, 15, 0, 0)},
      {"Friday holiday to Monday", u"", u"", EncodeDate(2024, 11, 15), EncodeDate(2024, 11, 18)},
      {"Saturday to Monday", u"", u"", EncodeDate(2024, 3, 16), EncodeDate(2024, 3, 18)},
      {"state holiday in its state", u"SP", u"", EncodeDate(2024, 1, 25), EncodeDate(2024, 1, 26)},
      {"state holiday elsewhere", u"RJ", u"", EncodeDate(2024, 1, 25), EncodeDate(2024, 1, 25)},
      {"Carnival Tuesday", u"", u"", EncodeDate(2024, 2, 13), EncodeDate(2024, 2, 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProximoDiaUtil(c.uf, c.municipio, c.date), c.expected);
    // A date is a business day exactly when the search leaves it where it is.
    EXPECT_EQ(EhDiaUtil(c.uf, c.municipio, c.date), c.date == c.expected);
  }
}

TEST_F(Holidays, ProximoDiaUtilGivesUpWhenEveryDayIsAHoliday) {
  // Every day and month of a leap year.
  Execute(u"delete from FFX");
  // The recursion starts at 1 and adds a row while N is below 366, so the last one is 31 December.
  // A leap year is used to include 29 February. FFX stores no year, so these 366 rows make every
  // date of any year a holiday.
  Execute(
      u"insert into FFX (ID, MES, DIA, NOME, NIVEL)"
      u" with recursive DIAS (N, DT) as (select 1, cast('2024-01-01' as date) from RDB$DATABASE"
      u" union all select N + 1, DT + 1 from DIAS where N < 366)"
      u" select N, extract(month from DT), extract(day from DT), 'Todo dia', '1' from DIAS");
  // With no business day to find, the search has to stop by itself. It gives up after 366 days
  // with an error that names the starting date.
  try {
    ProximoDiaUtil(u"", u"", EncodeDate(2024, 3, 12));
    FAIL() << "no business day exists";
  } catch (const EExpected& e) {
    EXPECT_EQ(U8(e.Message()), "ProximoDiaUtil: nenhum dia útil nos 366 dias seguintes a 12/03/2024");
  }
}

TEST_F(Holidays, PreviousBusinessDayFollowsTheNationalHolidaysOnceInstalled) {
  // Before this call DiaUtilAnterior knows nothing of the holiday tables. Installing connects it
  // to the national rows only, since it receives a date and no place.
  InitializeVtFeriados();
  // Monday 1 January is national; Friday 29 December is the previous business day.
  EXPECT_EQ(DiaUtilAnterior(EncodeDate(2024, 1, 1)), EncodeDate(2023, 12, 29));
  // A state holiday is no national one.
  EXPECT_EQ(DiaUtilAnterior(EncodeDate(2024, 1, 25)), EncodeDate(2024, 1, 25));
  // Removing the connection keeps the holidays out of later callers. From here 1 January 2024
  // counts as an ordinary Monday and is returned unchanged.
  FinalizeVtFeriados();
  EXPECT_EQ(DiaUtilAnterior(EncodeDate(2024, 1, 1)), EncodeDate(2024, 1, 1));
}

using Legislation = BusinessDatabaseFixture;

// The row that applies is the latest one whose DATA is not after midnight of the day asked for;
// the time in the question is ignored. At 18:00 on 1 February 2024 the row starting at noon that
// day is thus still too late, and the one of May 2023 answers.
TEST_F(Legislation, TheRowInForceOnTheDateFillsTheRecord) {
  Execute(
      u"insert into SLE (DATA, ALIQINSS, TETOINSS, ALIQPIS, ALIQCOFINS, VLRMINIRRF, ALIQCOFINS_ENTLP,"
      u" DIAVENCINSS, DIAPGTOISS, CONSIDERARVLRTRIB) values"
      u" ('2020-01-01', 11, 6101.06, 0.65, 3, 10, 7.6, 20, 10, 1)");
  // Columns left out here and in the next row stay null; the full set of values is checked further
  // down on the row of 2020.
  Execute(u"insert into SLE (DATA, ALIQINSS, ALIQPIS, DIAVENCINSS) values ('2023-05-01', 11.5, 0.75, 15)");
  Execute(u"insert into SLE (DATA, ALIQPIS, DIAVENCINSS) values ('2024-02-01 12:00:00', 0.85, 25)");

  struct Case {
    const char* what;
    TDateTime date;
    TDateTime from;
    double aliqPIS;
    int diaVencINSS;
  };
  // The dates are not in ascending order, so the history has to search for each one and cannot
  // simply move forward. Before the first row the record comes back with zeros, its Data included.
  const std::vector<Case> cases = {
      {"between two rows: the earlier", EncodeDate(2022, 6, 15), EncodeDate(2020, 1, 1), 0.65, 20},
      {"on the day a row starts", EncodeDate(2023, 5, 1), EncodeDate(2023, 5, 1), 0.75, 15},
      {"late on that day", EncodeDateTime(2023, 5, 1, 18, 0, 0, 0), EncodeDate(2023, 5, 1), 0.75, 15},
      {"before the first row: all zero", EncodeDate(2019, 12, 31), 0, 0, 0},
      {"a row starting at noon: not yet in force that day", EncodeDateTime(2024, 2, 1, 18, 0, 0, 0),
       EncodeDate(2023, 5, 1), 0.75, 15},
      {"in force the day after", EncodeDate(2024, 2, 2), EncodeDateTime(2024, 2, 1, 12, 0, 0, 0), 0.85, 25},
  };
  // The history read once answers every date as the query of the date does.
  THistoricoLegislacao historico;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool lido : {false, true}) {
      SCOPED_TRACE(lido ? "history" : "query");
      TSituacaoLegislacao situacao;
      situacao.AliqCSL = 9;  // whatever the record held before goes
      if (lido)
        historico.Situacao(situacao, c.date);
      else
        CarregaSituacaoLegislacao(situacao, c.date);
      EXPECT_EQ(situacao.Data, c.from);
      EXPECT_DOUBLE_EQ(situacao.AliqPIS, c.aliqPIS);
      EXPECT_EQ(situacao.DiaVencINSS, c.diaVencINSS);
      // No row sets ALIQCSL, so the zero can only come from the load clearing the 9 put there
      // before.
      EXPECT_EQ(situacao.AliqCSL, 0);
    }
  }

  // A date in 2021 selects the row of 2020, the only one with all of these columns filled. The
  // distinct values of most fields would reveal two columns read into each other's place.
  TSituacaoLegislacao situacao;
  CarregaSituacaoLegislacao(situacao, EncodeDate(2021, 1, 1));
  EXPECT_DOUBLE_EQ(situacao.AliqINSS, 11);
  EXPECT_DOUBLE_EQ(situacao.TetoINSS, 6101.06);
  EXPECT_DOUBLE_EQ(situacao.AliqCOFINS, 3);
  EXPECT_DOUBLE_EQ(situacao.VlrMinIRRF, 10);
  EXPECT_DOUBLE_EQ(situacao.AliqCOFINS_EntLP, 7.6);
  EXPECT_EQ(situacao.DiaPgtoISS, 10);
  EXPECT_EQ(situacao.ConsiderarVlrTrib, 1);
}
