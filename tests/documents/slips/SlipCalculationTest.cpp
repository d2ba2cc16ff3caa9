// Amount and due date charged on a slip: slip fee, new due date, interest and fine.
#include <gtest/gtest.h>

#include <vector>

#include "BrazilianFormats.h"
#include "documents/slips/SlipCalculation.h"
#include "platform/DateTime.h"

namespace {

class SlipCalculationTest : public BrazilianFormatsTest {};

const TDateTime kDue = EncodeDate(2015, 2, 14);

}  // namespace

TEST_F(SlipCalculationTest, MovedDueDateChargesDailyInterestAndTheFine) {
  struct Case {
    const char* name;
    double valor;
    TDateTime newDue;
    double juros, multa, taxa;
    TDateTime dueCalc;
    double novoJuros, novaMulta, valorCalc;
  };
  const std::vector<Case> cases = {
      // 3 % a month on 1.000,00: 30,00 a month, 1,00 a day; fine 2 %.
      {"five days later", 1000, kDue + 5, 3, 2, 2.5, kDue + 5, 5, 20, 1027.5},
      {"five days earlier", 1000, kDue - 5, 3, 2, 0, kDue - 5, 5, 20, 1025},
      {"same date", 1000, kDue, 3, 2, 2.5, kDue, 0, 0, 1002.5},
      {"no new date", 1000, 0, 3, 2, 2.5, kDue, 0, 0, 1002.5},
      // Less than a whole day apart: no day to charge.
      {"hours later", 1000, kDue + 0.75, 3, 2, 0, kDue + 0.75, 0, 0, 1000},
      // 1 % a month on 123,45: 1,23 (rounded) a month, 0,04 a day; 2 % fine 2,47.
      {"rounding at each step", 123.45, kDue + 10, 1, 2, 0, kDue + 10, 0.4, 2.47, 126.32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDadosExtras extras{c.newDue, c.juros, c.multa};
    const TValoresBoleto v = CalculaValores(c.valor, kDue, c.taxa, &extras);
    EXPECT_DOUBLE_EQ(v.DtVencCalc, c.dueCalc);
    EXPECT_NEAR(v.NovoValorJuros, c.novoJuros, 1e-9);
    EXPECT_NEAR(v.NovoValorMulta, c.novaMulta, 1e-9);
    EXPECT_NEAR(v.ValorCalc, c.valorCalc, 1e-9);
  }
  const TValoresBoleto plain = CalculaValores(1000, kDue, 2.5, nullptr);
  EXPECT_DOUBLE_EQ(plain.DtVencCalc, kDue);
  EXPECT_DOUBLE_EQ(plain.ValorCalc, 1002.5);
  EXPECT_EQ(plain.NovoValorJuros, 0);
  EXPECT_EQ(plain.NovoValorMulta, 0);
}
