/*
 * Computes the check digits of slip numbers, typed-line groups and barcodes. Two shared loops do
 * the weighing from the right, one for modulo 10 and one for modulo 11 with a weight table passed
 * in; the public functions choose the weights and turn the remainder into a character. The digits
 * of bank 453 go through SomaPonderada instead, which weighs from the left. Lengths are not
 * checked, and an empty text totals 0.
 */
#include "documents/slips/SlipCheckDigits.h"

#include <algorithm>
#include <array>

#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

namespace {

int DigitValue(Char c) { return c >= u'0' && c <= u'9' ? c - u'0' : 0; }

// Needs 0 to 9: a 10 would come out as the character after "9", a colon, so callers map that case
// before they get here.
String DigitText(int d) { return String(1, static_cast<Char>(u'0' + d)); }

// Modulo-10 total; strict: a non-digit raises the runtime's conversion error.
int Mod10Digit(StringView digits, bool strict) {
  int total = 0;
  int weight = 2;
  for (std::size_t i = digits.size(); i-- > 0;) {
    const Char c = digits[i];
    const int d = strict && (c < u'0' || c > u'9') ? StrToInt(digits.substr(i, 1)) : DigitValue(c);
    // For "79": 9 x 2 = 18 counts as 18 - 9 = 9, the same as 1 + 8; 7 x 1 = 7; the total 16 gives
    // the digit 4.
    const int product = d * weight;
    total += product > 9 ? product - 9 : product;
    weight = 3 - weight;
  }
  const int r = total % 10;
  return r == 0 ? 0 : 10 - r;
}

// The rightmost digit weighs weights[0], the next weights[1] ..., starting again after the last.
template <std::size_t N>
int Mod11Remainder(StringView digits, const std::array<int, N>& weights, int factor = 1) {
  // "123" with the weights 2 to 9 totals 3 x 2 + 2 x 3 + 1 x 4 = 16, so the remainder is 5.
  std::int64_t total = 0;
  std::size_t w = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    total += DigitValue(digits[i]) * weights[w];
    if (++w == N) w = 0;
  }
  return static_cast<int>((total * factor) % 11);
}

constexpr std::array<int, 8> kWeights2to9 = {2, 3, 4, 5, 6, 7, 8, 9};
constexpr std::array<int, 7> kWeights2to8 = {2, 3, 4, 5, 6, 7, 8};
constexpr std::array<int, 6> kWeights2to7 = {2, 3, 4, 5, 6, 7};
constexpr std::array<int, 8> kWeights9to2 = {9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::array<int, 4> kWeightsSicoob = {3, 7, 9, 1};
constexpr std::array<int, 1> kWeightsDouble = {2};

// 11 - r, or `low` for r = 0 and 1.
String ElevenMinus(int r, int low) { return DigitText(r <= 1 ? low : 11 - r); }

String RuralDigit(std::int64_t total) {
  // Indexed by the total's last digit: 29 reads index 9 and gives "1", 30 reads index 0 and gives
  // "0".
  static constexpr char16_t kDigits[] = u"09876543210";
  return String(1, kDigits[total % 10]);
}

}  // namespace

int NumeroBancoInteiro(StringView numeroBanco) {
  // Three plain digits, the usual form, are read without the general parser.
  const auto digit = [](Char c) { return c >= u'0' && c <= u'9'; };
  if (numeroBanco.size() == 3 && std::all_of(numeroBanco.begin(), numeroBanco.end(), digit))
    return (numeroBanco[0] - u'0') * 100 + (numeroBanco[1] - u'0') * 10 + (numeroBanco[2] - u'0');
  return SafeStrToInt(numeroBanco);
}

String DVLinhaDigitavel(StringView digits) { return DigitText(Mod10Digit(digits, false)); }

String DVModulo10(StringView digits) { return DigitText(Mod10Digit(digits, true)); }

String DVModulo10NC(StringView digits) { return DigitText(Mod10Digit(digits, false)); }

String DVDigitao(StringView digits) { return DigitText(Mod10Digit(digits, false)); }

String DVCodigoBarras(StringView digits) {
  const int v = 11 - Mod11Remainder(digits, kWeights2to9);
  return DigitText(v >= 10 ? 1 : v);
}

String DVNossoNumero(StringView numeroBanco, StringView digits) {
  return DVNossoNumero(NumeroBancoInteiro(numeroBanco), digits);
}

String DVNossoNumero(int numeroBanco, StringView digits) {
  switch (numeroBanco) {
    case 33:
    case 47:
    case 389:
      return ElevenMinus(Mod11Remainder(digits, kWeights2to9), 0);
    case 104: {
      const int v = 11 - Mod11Remainder(digits, kWeights2to9);
      return DigitText(v > 9 ? 0 : v);
    }
    case 237: {
      const int r = Mod11Remainder(digits, kWeights2to7);
      if (r == 1) return u"P";
      return DigitText(r == 0 ? 0 : 11 - r);
    }
    case 4:
      return ElevenMinus(Mod11Remainder(digits, kWeights2to8), 0);
    case 399: {
      const int r = Mod11Remainder(digits, kWeights9to2);
      return DigitText(r == 10 ? 0 : r);
    }
    case 35: {
      const int r = Mod11Remainder(digits, kWeights2to7);
      // IntToStr rather than DigitText, because r = 1 gives the two characters "10" here.
      return r == 0 ? String(u"0") : IntToStr(11 - r);
    }
    case 341:
      return DVModulo10(digits);
    default: {
      const int r = Mod11Remainder(digits, kWeights2to9);
      if (r == 0) return u"1";
      return DigitText(r == 1 ? 0 : 11 - r);
    }
  }
}

String DVModulo11X(StringView digits) {
  const int r = Mod11Remainder(digits, kWeights2to9);
  if (r == 1) return u"X";
  return DigitText(r == 0 ? 0 : 11 - r);
}

String DVModulo11x10(StringView digits) {
  // Ten is -1 modulo 11, so the factor turns r into 11 - r without a subtraction: "123" totals 16,
  // and 160 mod 11 = 6, which is 11 - 5.
  const int r = Mod11Remainder(digits, kWeights2to9, 10);
  return DigitText(r == 10 ? 0 : r);
}

String DVSicoob(StringView digits) { return ElevenMinus(Mod11Remainder(digits, kWeightsSicoob), 0); }

String DVNossoNumeroCSB(StringView digits, StringView carteira) {
  // Compared as text: "01" is not "1" and takes the other rule.
  if (carteira == u"1") return ElevenMinus(Mod11Remainder(digits, kWeights2to7), 0);
  const int r = Mod11Remainder(digits, kWeightsDouble);
  return DigitText(r == 10 ? 0 : r);
}

String DVModulo11NC(StringView digits, StringView primeiroDigito) {
  int first = primeiroDigito.empty() ? 0 : DigitValue(primeiroDigito[0]);
  String text(digits);
  text.push_back(u'0');
  // With r = 1 the first digit moves on once; over the ten first digits the weighted total
  // takes ten different remainders, so the next try never gives r = 1 again.
  for (;;) {
    // For the digits "5" and first digit 4 the total is 4 x 2 + 5 x 3 = 23, r = 1, so the first
    // digit becomes 5; the total 25 then gives r = 3 and the result "58".
    text.back() = static_cast<Char>(u'0' + first);
    const int r = Mod11Remainder(StringView(text), kWeights2to7);
    if (r != 1) {
      String result = DigitText(first);
      result.push_back(static_cast<Char>(u'0' + (r == 0 ? 0 : 11 - r)));
      return result;
    }
    first = first == 9 ? 0 : first + 1;
  }
}

std::int64_t SomaPonderada(StringView digits, StringView weights) {
  std::int64_t total = 0;
  // Positions count from the left, so leading zeros change the sum: with the weights "0197", "123"
  // gives 0 + 2 + 27 = 29 but "0123" gives 0 + 1 + 18 + 21 = 40.
  for (std::size_t i = 0; i < digits.size() && i < weights.size(); ++i)
    total += DigitValue(digits[i]) * DigitValue(weights[i]);
  return total;
}

String DVRural(StringView agencia, StringView convenio, StringView nossoNumero) {
  const std::int64_t total = SomaPonderada(agencia, u"0197") + SomaPonderada(Copy(convenio, 1, 2), u"31") +
                             SomaPonderada(Copy(convenio, 3, 7), u"9731973") +
                             SomaPonderada(Copy(convenio, 10, 1), u"1") +
                             SomaPonderada(nossoNumero, u"9731973");
  return RuralDigit(total);
}

String DVRuralConta(StringView agencia, StringView nossoNumero, StringView conta, StringView dvConta) {
  const std::int64_t total = SomaPonderada(agencia, u"0197") + SomaPonderada(conta, u"9731973") +
                             SomaPonderada(dvConta, u"1") + SomaPonderada(nossoNumero, u"9731973");
  return RuralDigit(total);
}
