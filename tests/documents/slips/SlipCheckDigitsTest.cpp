// Check digits of the bank slips: every method with each remainder branch. Short inputs keep
// the totals checkable by hand: the rightmost digit carries the first weight of the cycle
// (2 for most methods), so "6" totals 12 (r = 1), "5" totals 10 (r = 10), "0" totals 0.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "documents/slips/SlipCheckDigits.h"
#include "platform/Exceptions.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

struct DigitCase {
  StringView digits;
  StringView dv;
};

void ExpectDigits(const std::function<String(StringView)>& method, const std::vector<DigitCase>& cases) {
  for (const DigitCase& c : cases) {
    SCOPED_TRACE(U8(c.digits));
    EXPECT_EQ(U8(method(c.digits)), U8(c.dv));
  }
}

}  // namespace

TEST(SlipCheckDigits, ModuloTenFamilyDoublesFromTheRightAndFoldsProducts) {
  const std::vector<DigitCase> cases = {
      {u"", u"0"},
      {u"0", u"0"},            // total 0
      {u"1", u"8"},            // 2
      {u"5", u"9"},            // 10 -> 1 + 0
      {u"9", u"1"},            // 18 -> 1 + 8 = 9
      {u"12", u"5"},           // 1x1 + 2x2
      {u"001905009", u"5"},    // group 1 of a published Banco do Brasil typed line
      {u"4014481606", u"9"},   // its group 2
      {u"0680935031", u"4"},   // its group 3
  };
  ExpectDigits(DVLinhaDigitavel, cases);
  ExpectDigits(DVModulo10, cases);
  ExpectDigits(DVModulo10NC, cases);
  ExpectDigits(DVDigitao, cases);
}

TEST(SlipCheckDigits, NonDigitsCountAsZeroExceptInModulo10WhichRaises) {
  for (auto method : {DVLinhaDigitavel, DVModulo10NC, DVDigitao}) {
    EXPECT_EQ(U8(method(u"1-2")), U8(method(u"102")));
    EXPECT_EQ(U8(method(u"A")), "0");
  }
  EXPECT_EQ(U8(DVNossoNumero(u"237", u"1 2")), U8(DVNossoNumero(u"237", u"102")));
  try {
    DVModulo10(u"12A4");
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(U8(e.Message()), "'A' is not a valid integer value");
  }
  EXPECT_THROW(DVModulo10(u"1 2"), EConvertError);
  // Bank 341's nosso-número row is this method, conversion error included.
  EXPECT_THROW(DVNossoNumero(u"341", u"12.3"), EConvertError);
}

TEST(SlipCheckDigits, GeneralBarcodeDigitGivesOneForRemaindersZeroOneAndTen) {
  const String zeros(42, u'0');
  ExpectDigits(DVCodigoBarras, {
                                   {zeros + u"0", u"1"},  // r = 0
                                   {zeros + u"6", u"1"},  // r = 1
                                   {zeros + u"5", u"1"},  // r = 10
                                   {zeros + u"1", u"9"},  // r = 2
                                   {u"12", u"4"},         // 2x2 + 1x3 = 7
                                   // The ninth digit from the right weighs 2 again.
                                   {u"100000000", u"9"},
                                   // The published Banco do Brasil barcode without its digit 3.
                                   {u"0019373700000001000500940144816060680935031", u"3"},
                               });
}

TEST(SlipCheckDigits, NossoNumeroRowsPerBank) {
  struct Case {
    StringView bank, digits, dv;
  };
  const std::vector<Case> cases = {
      // 033, 047, 389: r = 0 or 1 give 0.
      {u"033", u"0", u"0"}, {u"33", u"6", u"0"}, {u"047", u"1", u"9"}, {u"389", u"12", u"4"},
      {u"389", u"100000000", u"9"},
      // 104: 11 - r, above 9 gives 0.
      {u"104", u"0", u"0"}, {u"104", u"6", u"0"}, {u"104", u"5", u"1"}, {u"104", u"1", u"9"},
      // 237, weights 2-7: r = 1 gives P.
      {u"237", u"0", u"0"}, {u"237", u"6", u"P"}, {u"237", u"1", u"9"}, {u"237", u"1000000", u"9"},
      // 004, weights 2-8.
      {u"004", u"0", u"0"}, {u"004", u"6", u"0"}, {u"004", u"1", u"9"}, {u"004", u"10000000", u"9"},
      {u"004", u"1000000", u"3"},  // the seventh digit from the right weighs 8
      // 399, weights 9 down to 2 from the right: the digit is r, 10 gives 0.
      {u"399", u"0", u"0"}, {u"399", u"1", u"9"}, {u"399", u"2", u"7"}, {u"399", u"6", u"0"},
      {u"399", u"10", u"8"}, {u"399", u"100000000", u"9"},
      // 035, weights 2-7: r = 1 gives the two characters "10".
      {u"035", u"0", u"0"}, {u"035", u"6", u"10"}, {u"035", u"1", u"9"},
      // 341: modulo 10.
      {u"341", u"1", u"8"}, {u"341", u"12", u"5"},
      // Any other bank: r = 0 gives 1, r = 1 gives 0.
      {u"003", u"0", u"1"}, {u"320", u"6", u"0"}, {u"347", u"1", u"9"}, {u"422", u"12", u"4"},
      {u"479", u"0", u"1"}, {u"999", u"5", u"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.bank) + " " + U8(c.digits));
    EXPECT_EQ(U8(DVNossoNumero(c.bank, c.digits)), U8(c.dv));
  }
}

TEST(SlipCheckDigits, BankMethodsOfTheModulo11Family) {
  ExpectDigits(DVModulo11X, {{u"0", u"0"}, {u"6", u"X"}, {u"1", u"9"}, {u"5", u"1"}, {u"12", u"4"}});
  // r of ten times the total: "1" gives 20 (r = 9), "6" gives 120 (r = 10).
  ExpectDigits(DVModulo11x10, {{u"0", u"0"}, {u"1", u"9"}, {u"6", u"0"}, {u"5", u"1"}, {u"12", u"4"}});
  // Weights 3, 7, 9, 1 from the right: "4" totals 12 (r = 1); "10000" weighs the 1 by 3 again.
  ExpectDigits(DVSicoob, {{u"0", u"0"}, {u"4", u"0"}, {u"1", u"8"}, {u"10", u"4"}, {u"10000", u"8"}});
  // CSB wallet 1: weights 2-7.
  ExpectDigits([](StringView d) { return DVNossoNumeroCSB(d, u"1"); },
               {{u"0", u"0"}, {u"6", u"0"}, {u"1", u"9"}, {u"1000000", u"9"}});
  // Any other wallet: every digit weighs 2 and the digit is r, 10 giving 0.
  ExpectDigits([](StringView d) { return DVNossoNumeroCSB(d, u"3"); },
               {{u"0", u"0"}, {u"1", u"2"}, {u"5", u"0"}, {u"15", u"1"}, {u"6", u"1"}});
}

TEST(SlipCheckDigits, Bank047TwoDigitControlMovesTheFirstDigitOnceOnRemainderOne) {
  struct Case {
    StringView digits, first, control;
  };
  const std::vector<Case> cases = {
      {u"", u"0", u"00"},   // r = 0
      {u"", u"8", u"86"},   // 8x2 = 16, r = 5
      // 6x3 + 8x2 = 34, r = 1: the first digit becomes 9 (6x3 + 9x2 = 36, r = 3).
      {u"6", u"8", u"98"},
      // 9x3 + 9x2 = 45, r = 1: 9 turns into 0 (27, r = 5).
      {u"9", u"9", u"06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.digits) + "/" + U8(c.first));
    EXPECT_EQ(U8(DVModulo11NC(c.digits, c.first)), U8(c.control));
  }
}

TEST(SlipCheckDigits, Bank453WeightedSums) {
  EXPECT_EQ(SomaPonderada(u"123", u"31"), 5);  // the third digit has no weight
  EXPECT_EQ(SomaPonderada(u"1234", u"0197"), 57);
  EXPECT_EQ(SomaPonderada(u"1A3", u"111"), 4);
  // 57 + (1x3 + 2x1) + 222 + 0 + 144 = 428: (10 - 8) mod 10.
  EXPECT_EQ(U8(DVRural(u"1234", u"1234567890", u"1234567")), "2");
  // Covenant position 10 weighs 1: 429.
  EXPECT_EQ(U8(DVRural(u"1234", u"1234567891", u"1234567")), "1");
  EXPECT_EQ(U8(DVRural(u"0000", u"", u"0000000")), "0");
  // 57 + 168 + 5 + 144 = 374.
  EXPECT_EQ(U8(DVRuralConta(u"1234", u"1234567", u"7654321", u"5")), "6");
  EXPECT_EQ(U8(DVRuralConta(u"1234", u"1234567", u"7654321", u"1")), "0");  // 370
}
