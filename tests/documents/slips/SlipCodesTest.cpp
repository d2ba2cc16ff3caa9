// Barcode and typed line: value digits, due factor, assembly and the bank-specific groups.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BrazilianFormats.h"
#include "documents/slips/SlipCodes.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

class SlipCodesTest : public BrazilianFormatsTest {};

// The published Banco do Brasil slip: due 31/12/2007 (factor 3737), 1,00.
constexpr StringView kLivreBB = u"0500940144816060680935031";
constexpr StringView kBarraBB = u"00193373700000001000500940144816060680935031";
constexpr StringView kLinhaBB = u"00190.50095 40144.816069 06809.350314 3       37370000000100";

TEntradaCodigos EntradaBB() {
  TEntradaCodigos e;
  e.NumeroBanco = u"001";
  e.Vencimento = EncodeDate(2007, 12, 31);
  e.Valor = 1.0;
  e.CampoLivre = kLivreBB;
  return e;
}

}  // namespace

TEST_F(SlipCodesTest, ValueDigitsAreTheRoundedCentavos) {
  struct Case {
    double value;
    StringView digits, field;
  };
  const std::vector<Case> cases = {
      {1234.5, u"123450", u"0000123450"},
      {0, u"000", u"0000000000"},
      {0.005, u"001", u"0000000001"},    // rounds half away from zero
      {2.675, u"268", u"0000000268"},    // as the number format rounds, not the binary value
      {-1234.5, u"123450", u"0000123450"},  // the sign is dropped with the separators
      {99999999.99, u"9999999999", u"9999999999"},
      {123456789.0, u"12345678900", u"12345678900"},  // longer than the width: whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(U8(DigitosValor(c.value)), U8(c.digits));
    EXPECT_EQ(U8(ValorCodigoBarras(10, c.value)), U8(c.field));
  }
}

TEST_F(SlipCodesTest, DueFactorCountsDaysFromTheBaseDateAndRestartsAt1000) {
  struct Case {
    TDateTime due;
    bool onPresentation;
    StringView factor;
  };
  const std::vector<Case> cases = {
      {EncodeDate(1997, 10, 7), false, u"0000"},  // the base date itself
      {EncodeDate(1997, 10, 7) + 0.75, false, u"0000"},
      {EncodeDate(1990, 1, 1), false, u"0000"},
      {EncodeDate(1997, 10, 8), false, u"0001"},
      {EncodeDate(2007, 12, 31) + 0.5, false, u"3737"},  // the time of day is dropped
      {EncodeDate(2025, 2, 21), false, u"9999"},
      // From 22/02/2025 the count restarts at 1000 and runs every 9,000 days.
      {EncodeDate(2025, 2, 22), false, u"1000"},
      {EncodeDate(2025, 2, 23), false, u"1001"},
      {EncodeDate(2049, 10, 13), false, u"9999"},  // 18,999 days
      {EncodeDate(2049, 10, 14), false, u"1000"},
      {EncodeDate(2015, 2, 14), true, u"0000"},  // due on presentation
      {std::numeric_limits<double>::quiet_NaN(), false, u"0000"},
      {1e300, false, u"0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due);
    EXPECT_EQ(U8(FatorVencimento(c.due, c.onPresentation)), U8(c.factor));
  }
}

TEST_F(SlipCodesTest, AssemblesThePublishedBancoDoBrasilSlip) {
  const TCodigosBoleto codes = MontaCodigos(EntradaBB());
  EXPECT_EQ(U8(codes.CodigoBarras), U8(kBarraBB));
  EXPECT_EQ(U8(codes.LinhaDigitavel), U8(kLinhaBB));
}

TEST_F(SlipCodesTest, NoValueZerosTheValueInBothCodes) {
  struct Case {
    const char* name;
    double value;
    bool noValue;
  };
  for (const Case& c : {Case{"zero", 0.0, false}, Case{"negative", -5.0, false}, Case{"switch", 1234.5, true},
                        Case{"NaN", std::numeric_limits<double>::quiet_NaN(), false}}) {
    SCOPED_TRACE(c.name);
    TEntradaCodigos e = EntradaBB();
    e.Valor = c.value;
    e.NaoInformarValor = c.noValue;
    const TCodigosBoleto codes = MontaCodigos(e);
    EXPECT_EQ(U8(codes.CodigoBarras.substr(9, 10)), "0000000000");
    EXPECT_EQ(U8(codes.LinhaDigitavel.substr(46)), "37370000000000");
  }
}

TEST_F(SlipCodesTest, GroupFiveIsRightAlignedInTwentyCharacters) {
  TEntradaCodigos e = EntradaBB();
  e.Vencimento = EncodeDate(1997, 10, 7) + 6000;
  e.Valor = 100.0;
  const String line = MontaCodigos(e).LinhaDigitavel;
  // Seven blanks between the general check digit and the factor: the separator and six.
  EXPECT_EQ(U8(line.substr(line.size() - 21)), "       60000000010000");
  EXPECT_EQ(line.size(), 60u);

  e.VencContraApres = true;
  const TCodigosBoleto onPresentation = MontaCodigos(e);
  EXPECT_EQ(U8(onPresentation.CodigoBarras.substr(5, 4)), "0000");
  EXPECT_EQ(U8(onPresentation.LinhaDigitavel.substr(46)), "00000000010000");
}

TEST_F(SlipCodesTest, AmountsBeyondTheTenDigitFieldAreRefusedBeforeAssembly) {
  TEntradaCodigos e = EntradaBB();
  e.Valor = 99999999.99;
  const TCodigosBoleto top = MontaCodigos(e);
  EXPECT_EQ(top.CodigoBarras.size(), 44u);
  EXPECT_EQ(U8(top.CodigoBarras.substr(9, 10)), "9999999999");

  for (double value : {100000000.0, 99999999.995, 1e15, 1e20, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(value);
    e.Valor = value;
    try {
      MontaCodigos(e);
      ADD_FAILURE() << "accepted";
    } catch (const EExpected& ex) {
      EXPECT_EQ(U8(ex.Message()).rfind("Não foi possível gerar o código de barras.|Valor acima do limite do código "
                                       "de barras (99.999.999,99): ",
                                       0),
                0u)
          << U8(ex.Message());
    }
  }
  // Without the amount in the codes nothing overflows.
  e.NaoInformarValor = true;
  EXPECT_EQ(MontaCodigos(e).CodigoBarras.size(), 44u);
}

TEST_F(SlipCodesTest, Bank033TakesItsGroupsFromCovenantNossoNumeroAndWallet) {
  TEntradaCodigos e;
  e.NumeroBanco = u"033";
  e.Vencimento = EncodeDate(2015, 2, 14);
  e.Valor = 1234.5;
  // A free field that does not follow the bank's layout shows where the groups come from.
  e.CampoLivre = u"0000000000000000000000000";
  e.Convenio = u"1234567";
  e.NossoNumero = u"0000000001236";
  e.CarteiraConsulta = u"101";
  const TCodigosBoleto codes = MontaCodigos(e);
  EXPECT_EQ(U8(codes.LinhaDigitavel.substr(0, 37)), "03399.12347 56700.000005 00123.601015");
  // The barcode still carries the free field as given.
  EXPECT_EQ(U8(codes.CodigoBarras.substr(19)), "0000000000000000000000000");
}

TEST_F(SlipCodesTest, Bank399WithAWalletTakesGroupTwoFromNossoNumeroAndAgency) {
  TEntradaCodigos e;
  e.NumeroBanco = u"399";
  e.Vencimento = EncodeDate(2015, 2, 14);
  e.Valor = 1234.5;
  e.CampoLivre = u"0000000000000000000000000";
  e.NossoNumero = u"1234567890-3";
  e.NumeroAgencia = u"1234";
  e.Carteira = 1;
  // Nosso número positions 6-10 and 12, then the agency: 6789031234 and its digit.
  EXPECT_EQ(U8(MontaCodigos(e).LinhaDigitavel.substr(12, 12)), "67890.312340");
  e.Carteira = 0;
  EXPECT_EQ(U8(MontaCodigos(e).LinhaDigitavel.substr(12, 12)), "00000.000000");
}
