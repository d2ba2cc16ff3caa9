/*
 * Checks how the due date of a withheld tax is worked out from the date of the payable it comes
 * from. Each tax picks a day by its own rule, from fixed periods, parameter rows or settings, and
 * a day that falls on a weekend or holiday is then moved. Expected dates are listed in tables,
 * many of them chosen to land on such a day. The parameter rows and holidays come from the
 * fixture, so a change there can move these results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TributosFixture.h"
#include "framework/data/NqServerConnection.h"
#include "payables/VtImpostosDatas.h"
#include "payables/VtTributosCPG.h"
#include "platform/DateTime.h"
#include "framework/system/NqException.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// Dates are compared as text so that a failed check prints a readable date and not a day count.
std::string Texto(TDateTime d) { return StringToUtf8(FormatDateTime(u"yyyy-mm-dd", d)); }

// Makes EncontraVencimentoCPG callable from the tests, on the default connection.
class Vencimentos : public TDataModuleTributosCPG {
 public:
  Vencimentos() : TDataModuleTributosCPG(*DefaultServerConnection()) {}
  using TDataModuleTributosCPG::EncontraVencimentoCPG;
};

class TaxDueDates : public TributosFixture {};

// Both functions leave a weekday alone. Saturday 8 and Sunday 9 go back to Friday 7 with the first
// and on to Monday 10 with the second.
TEST(WeekendSteps, OnlySaturdayAndSundayMove) {
  struct Case {
    TDateTime dia, antes, depois;
  };
  // 2024-06-07 is a Friday.
  const std::vector<Case> cases = {
      {EncodeDate(2024, 6, 7), EncodeDate(2024, 6, 7), EncodeDate(2024, 6, 7)},
      {EncodeDate(2024, 6, 8), EncodeDate(2024, 6, 7), EncodeDate(2024, 6, 10)},
      {EncodeDate(2024, 6, 9), EncodeDate(2024, 6, 7), EncodeDate(2024, 6, 10)},
      {EncodeDate(2024, 6, 10), EncodeDate(2024, 6, 10), EncodeDate(2024, 6, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Texto(c.dia));
    EXPECT_EQ(Texto(AntecipaFimDeSemana(c.dia)), Texto(c.antes));
    EXPECT_EQ(Texto(PostergaFimDeSemana(c.dia)), Texto(c.depois));
  }
}

TEST_F(TaxDueDates, IrrfByThePeriodOfTheOrigin) {
  struct Case {
    const char* what;
    TDateTime origem;
    const char* vencimento;
  };
  // The origin date selects the rule. December 2006 has three periods and December 2007 has two;
  // other months lead to day 10 of the next month before November 2008 and to day 20 from then on.
  // For example, 2008-11-03 leads to 20 December, a Saturday, and so to Friday 19.
  const std::vector<Case> cases = {
      {"Dec 2006, up to day 10: day 13", EncodeDate(2006, 12, 5), "2006-12-13"},
      {"Dec 2006, days 11-20: Saturday 23 to Monday 25, a holiday, back to Friday", EncodeDate(2006, 12, 15),
       "2006-12-22"},
      {"Dec 2006, after day 20: day 10 of January", EncodeDate(2006, 12, 25), "2007-01-10"},
      {"Dec 2007, up to day 10: day 13", EncodeDate(2007, 12, 5), "2007-12-13"},
      {"Dec 2007, after day 10: day 10 of January", EncodeDate(2007, 12, 20), "2008-01-10"},
      {"from Nov 2008: day 20, Saturday back to Friday", EncodeDate(2008, 11, 3), "2008-12-19"},
      {"before Nov 2008: day 10, Sunday back to Friday", EncodeDate(2006, 11, 30), "2006-12-08"},
      {"before Nov 2008: day 10 on a Monday", EncodeDate(2008, 10, 15), "2008-11-10"},
  };
  // A run's holiday step remembers each date: the same answers, also for a date seen again.
  TAjusteVencimento ajuste;
  for (int vez = 0; vez < 2; ++vez)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(Texto(VencimentoIRRF(c.origem)), c.vencimento);
      EXPECT_EQ(Texto(VencimentoIRRF(c.origem, &ajuste)), c.vencimento);
    }
  // Zero and negative dates count as no origin, and the result is 0 instead of a date near the
  // start of the calendar.
  EXPECT_EQ(VencimentoIRRF(0), 0);
  EXPECT_EQ(VencimentoIRRF(-3), 0);
}

TEST_F(TaxDueDates, PisCofinsCsllByTheDayAndTheParameterFlag) {
  struct Case {
    const char* what;
    TDateTime origem;
    bool considerar;
    const char* vencimento;
  };
  TAjusteVencimento ajuste;
  // Without the flag an origin up to day 15 falls due at the end of its own month: 28 February
  // 2009 is a Saturday, so the 27th. With the flag the half of the month does not matter and day
  // 20 of the next month is used.
  const std::vector<Case> cases = {
      {"no flag, up to day 15: month's last day, Saturday to Friday", EncodeDate(2009, 2, 10), false, "2009-02-27"},
      {"no flag, after day 15: day 15 of the next month", EncodeDate(2009, 3, 20), false, "2009-04-15"},
      {"flag: day 20 of the next month, Saturday to Friday", EncodeDate(2009, 5, 10), true, "2009-06-19"},
      {"no parameter row: as with the flag, Sunday to Friday", EncodeDate(2008, 6, 10), true, "2008-07-18"},
      {"null flag column reads off", EncodeDate(2024, 6, 3), false, "2024-06-28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConsiderarVlrTrib(c.origem), c.considerar);
    EXPECT_EQ(Texto(VencimentoPISCOFINSCSLL(c.origem)), c.vencimento);
    EXPECT_EQ(Texto(VencimentoPISCOFINSCSLL(c.origem, &ajuste)), c.vencimento);
  }
}

TEST_F(TaxDueDates, IcmsByTheTwoSettings) {
  // A day that is not a number falls back to 20, whereas a period that is not a number raises an
  // error, as the last check shows.
  Setting("DIAVENCICMS", "abc");
  Setting("PERIODICVENCIMICMS", "1");
  EXPECT_EQ(Texto(VencimentoICMS(EncodeDate(2009, 3, 10))), "2009-04-20");
  Setting("DIAVENCICMS", "10");
  // The period counts months from the origin: October plus 2 is December.
  Setting("PERIODICVENCIMICMS", "2");
  EXPECT_EQ(Texto(VencimentoICMS(EncodeDate(2024, 10, 3))), "2024-12-10");
  // The period is still 2, so April leads to June, which has no day 31. The date is refused and
  // not shortened to the 30th.
  Setting("DIAVENCICMS", "31");
  EXPECT_THROW(VencimentoICMS(EncodeDate(2024, 4, 3)), EConvertError);
  Setting("DIAVENCICMS", "10");
  Setting("PERIODICVENCIMICMS", "x");
  EXPECT_THROW(VencimentoICMS(EncodeDate(2024, 4, 3)), EConvertError);
}

TEST_F(TaxDueDates, InssAndIssByTheParameterDay) {
  struct Case {
    const char* what;
    const char16_t* tributo;
    TDateTime origem;
    const char* vencimento;
  };
  // The day comes from the parameters and is placed in the month after the origin. Steps back can
  // add up: 5 August 2024 is a Monday and a holiday, so the date passes the weekend and ends on
  // Friday 2. A step can also cross into the origin's own month, as 1 November 2008 becomes 31
  // October.
  const std::vector<Case> cases = {
      {"INSS day 20", u"N", EncodeDate(2024, 1, 15), "2024-02-20"},
      {"ISS day 10 on a Sunday", u"S", EncodeDate(2024, 2, 15), "2024-03-08"},
      {"ISS day 5 on a Saturday", u"S", EncodeDate(2024, 9, 20), "2024-10-04"},
      {"INSS day 0 reads as 1", u"N", EncodeDate(2024, 6, 10), "2024-07-01"},
      {"ISS day 5 a national holiday, then the weekend", u"S", EncodeDate(2024, 7, 10), "2024-08-02"},
      {"a state holiday moves nothing", u"S", EncodeDate(2024, 11, 20), "2024-12-05"},
      {"no parameter row: INSS day 1, Saturday to Friday", u"N", EncodeDate(2008, 10, 10), "2008-10-31"},
      {"no parameter row: ISS day 1", u"S", EncodeDate(2023, 10, 10), "2023-11-01"},
  };
  Vencimentos tributos;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Texto(tributos.EncontraVencimentoCPG(c.tributo, c.origem)), c.vencimento);
  }
}

TEST_F(TaxDueDates, InssAndIssRefuseOtherTaxesAndMissingDays) {
  Vencimentos tributos;
  // Day 31 of April.
  EXPECT_THROW(tributos.EncontraVencimentoCPG(u"N", EncodeDate(2025, 3, 10)), EConvertError);
  // Caught by hand because the message is compared as well as the type. The letter "R" is refused;
  // only "N" for INSS and "S" for ISS are accepted.
  try {
    tributos.EncontraVencimentoCPG(u"R", EncodeDate(2024, 1, 15));
    ADD_FAILURE() << "no exception";
  } catch (const EExpected& e) {
    EXPECT_EQ(e.Message(),
              u"Tipo de tributo inválido na função EncontraVencimentoCPG. Utilizar somente INSS ou ISS.");
  }
}

}  // namespace
