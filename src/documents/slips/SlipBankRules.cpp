/*
 * Builds the bank-specific texts of a slip by concatenating account data, slip number and check
 * digits. RegraBanco packs its inputs into a Rule, whose bank number then selects the method that
 * lays out the free field, the printed number and the agency box. The check digits come from
 * outside helpers, mostly through DV, which uses the row of the bank in hand. The free-standing
 * functions at the end supply pieces that the methods for banks 004 and 399 put into their fields.
 */
#include "documents/slips/SlipBankRules.h"

#include "documents/slips/SlipCheckDigits.h"
#include "facade/VtUtils.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// Notation of the rules: A, AD agency and check digit; C, CD account and check digit; K the
// agreement code; W the wallet in decimal; OP the operation code; B the slip number.

// The number in x read as an integer (0 when unreadable), with at least n digits.
String Z(StringView x, int n) { return ZeroPadInt(SafeStrToInt(x), n); }
// x cut to n characters, then left- (L) or right-padded (R) with "0" to n.
String L(StringView x, int n) { return PadLeft(x, n, u'0'); }
String R(StringView x, int n) { return PadRight(x, n, u'0'); }
// Only the digits of x.
String D(StringView x) {
  String digits;
  for (Char c : x)
    if (c >= u'0' && c <= u'9') digits.push_back(c);
  return digits;
}

// Sums the sizes first so that the result is allocated once. The views need to live only for the
// call, so temporaries in the braced list are fine.
String Cat(std::initializer_list<StringView> parts) {
  std::size_t size = 0;
  for (StringView p : parts) size += p.size();
  String out;
  out.reserve(size);
  for (StringView p : parts) out.append(p);
  return out;
}

// Holds references to the caller's structures, so it must not outlive the RegraBanco call that
// creates it. The bank member matters even inside a shared method: Bank320 run for bank 3 and
// Bank341 run for bank 479 still take DV from their own bank's row.
struct Rule {
  const TDadosCobranca& d;
  const TLinhaBoleto& q;
  TDateTime venc;
  int bank;
  String W;

  // The nosso-número check digit of this bank's own row.
  String DV(StringView x) const { return DVNossoNumero(bank, x); }
  // A + "-" + AD + "/" + C + "-" + CD.
  String AgencyAccount() const {
    return Cat({d.NumeroAgencia, u"-", d.DVAgencia, u"/", d.NumeroConta, u"-", d.DVConta});
  }
  // The same with each "-" only before a check digit that is there.
  String AgencyAccountOptionalDigits() const {
    String out(d.NumeroAgencia);
    if (!d.DVAgencia.empty()) out += u"-" + d.DVAgencia;
    out += u"/" + d.NumeroConta;
    if (!d.DVConta.empty()) out += u"-" + d.DVConta;
    return out;
  }

  TCamposBanco Bank001(bool naoEhSegundaVia) const {
    const String& B = d.Bloquete;
    TCamposBanco f;
    // A seven-character agreement leaves agency and account out of the field: six zeros, a
    // 17-digit slip number and a two-digit wallet make 25.
    if (d.Convenio.size() == 7) {
      f.CampoLivre = Cat({u"000000", B, W});
    } else {
      // The account takes whatever room is left: 11 digits of slip number, 4 of agency and 2 of
      // wallet give n = 8. Z pads but doesn't cut, so a longer account overshoots 25 and reaches
      // the length check below.
      const int n = 25 - static_cast<int>(B.size() + d.NumeroAgencia.size() + W.size());
      f.CampoLivre = Cat({B, d.NumeroAgencia, Z(d.NumeroConta, n), W});
    }
    f.NossoNumero = Cat({B, u"-", DVModulo11X(B)});
    f.AgenciaCedente = AgencyAccount();
    if (f.CampoLivre.size() != 25 && naoEhSegundaVia)
      throw EExpected(u"Erro na geração do código de barras.|Campo livre de tamanho inválido: " + f.CampoLivre);
    return f;
  }

  // The digit is computed over the slip number already padded to TamanhoNumero, so the field and
  // the printed number agree. Wallet 1 becomes "21" and fills its five places as "21000". With a
  // TamanhoNumero of 7 the parts add up to 4 + 7 + 1 + 7 + 1 + 5 = 25.
  TCamposBanco Bank004() const {
    const String B = L(d.Bloquete, d.TamanhoNumero);
    const String A = Z(d.NumeroAgencia, 4), C = L(d.NumeroConta, 7), dv = DV(B);
    return {Cat({A, C, d.DVConta, B, dv, R(CarteiraBNB(d.Carteira), 5)}), Cat({B, u"-", dv}),
            Cat({A, u" ", C, u"-", d.DVConta})};
  }

  // Agreement and wallet come from the stored row q, while slip number and agency come from d. N
  // already includes its check digit and goes whole into both the field and the printed number.
  TCamposBanco Bank033() const {
    const String N = d.Bloquete + DV(d.Bloquete);
    return {Cat({u"9", q.Convenio, N, u"0", q.Carteira}), N, Cat({Z(d.NumeroAgencia, 4), u"/", q.Convenio})};
  }

  TCamposBanco Bank035() const {
    const String& A = d.NumeroAgencia;
    // Copy counts from 1, so agency "0123" gives "123", while "12" is padded to "012".
    const String A3 = A.size() < 4 ? L(A, 3) : Copy(A, 2, 3);
    const String C6 = L(d.NumeroConta, 6), N0 = L(d.Bloquete, 10);
    // Weighted sum over agency, account, account digit and the last seven digits of the ten-digit
    // slip number. V brings it up to the next multiple of ten: t = 123 gives 7, t = 120 gives 0.
    const std::int64_t t = SomaPonderada(L(A3, 4), u"3197") + SomaPonderada(L(d.NumeroConta, 7), u"9731973") +
                           SomaPonderada(L(d.DVConta, 1), u"1") + SomaPonderada(Copy(N0, 4, 7), u"9731973");
    const String V = IntToStr(t % 10 == 0 ? 0 : 10 - t % 10);
    const String E = Cat({A3, C6, N0, V, d.NumeroBanco});
    // The parts are normally 3 + 6 + 10 + 1 + 3 = 23 characters, and the two control digits
    // complete the 25. The padding only fixes the positions the weights apply to; the field itself
    // is built from E.
    const String padded = L(E, 23);
    // First control digit: weights 2, 1, 2, 1 ... from the left, a product of 10 or more
    // counting one less.
    int sum = 0;
    for (std::size_t i = 0; i < padded.size(); ++i) {
      const Char c = padded[i];
      const int product = (c >= u'0' && c <= u'9' ? c - u'0' : 0) * (i % 2 == 0 ? 2 : 1);
      sum += product >= 10 ? product - 1 : product;
    }
    int first = sum % 10;
    String second = DV(padded + IntToStr(first));
    // A two-character "10" would make the field one character too long. The first digit then moves
    // on by one, wrapping from 9 to 0, and the second is computed again because it covers the
    // first.
    if (second == u"10") {
      first = (first + 1) % 10;
      second = DV(padded + IntToStr(first));
    }
    return {E + IntToStr(first) + second, Cat({N0, u"-", V}), Cat({A3, u"/", C6, u"/", d.DVConta})};
  }

  TCamposBanco Bank047() const {
    const String& B = d.Bloquete;
    const String V = DV(q.PrefixoAgencia + B);
    // The conversion to a number and back drops leading zeros, so a prefix "014" enters the field
    // as "14". V above is computed over the prefix as stored.
    const String field =
        Cat({IntToStr(SafeStrToInt(q.PrefixoAgencia)), q.Conta, q.DVConta, B, V, q.NumeroBanco});
    // The modulo 10 result is not appended here by itself: it is handed to DVModulo11NC, whose
    // return value closes the field.
    return {field + DVModulo11NC(field, DVModulo10NC(field)), Cat({B, u"-", V}),
            Cat({q.PrefixoAgencia, u"/0", W, Copy(q.Conta, 3, 6), q.DVConta})};
  }

  TCamposBanco Bank104() const {
    const String& A = d.NumeroAgencia;
    const String& B = d.Bloquete;
    const String& K = d.Convenio;
    const String& OP = d.CodigoOperacao;
    const String agencyCode = Cat({A, u"/", K, u"-", DV(A + K)});
    const String operationCode = Cat({A, u".", OP, u".000", K, u"-", DV(Cat({A, OP, u"000", K}))});
    switch (d.Carteira) {
      case 1: {
        // A slip number that already starts with "9" isn't prefixed again: "12345" becomes
        // "912345", and "912345" stays. Field, printed number and digit all use the prefixed form.
        const String N0 = StartsStr(u"9", B) ? B : u"9" + B;
        return {Cat({u"1", K, N0}), Cat({N0, u"-", DV(N0)}), agencyCode};
      }
      case 14:
        return {Cat({u"82", B, A, OP, u"000", K}), Cat({u"82", B, u"-", DV(u"82" + B)}), operationCode};
      case 99:
        return {Cat({u"9", B, A, OP, u"000", K}), Cat({u"9", B, u"-", DV(B)}), operationCode};
      case 11:
        return {Cat({B, A, OP, d.NumeroConta}), Cat({B, u"-", DV(B)}), agencyCode};
      case 20:
      case 21:
      case 22:
      case 24:
      case 51:
      case 54:
      case 61: {
        // The prefix is t1 followed by t2, so the three must change together. The field splits the
        // same two digits among the slip number: for wallet 24 the number 000000000000019 goes in
        // as 000, 2, 000, 4, 000000019. With a seven-digit agreement that makes 24 characters, and
        // DV(F) is the 25th.
        StringView t1 = u"1", t2 = u"4", prefix = u"14";
        if (d.Carteira == 24) t1 = u"2", prefix = u"24";
        else if (d.Carteira == 51) t2 = u"1", prefix = u"11";
        else if (d.Carteira == 61) t1 = u"2", t2 = u"1", prefix = u"21";
        const String F = Cat({K, Copy(B, 1, 3), t1, Copy(B, 4, 3), t2, Copy(B, 7, 9)});
        const String P = String(prefix) + B;
        const StringView k = K;
        // Splits off the agreement's last character to print it after a dash: "1234567" becomes
        // "123456-7". The test for empty keeps size() - 1 from wrapping around.
        const StringView withoutLast = k.substr(0, k.empty() ? 0 : k.size() - 1);
        const StringView last = k.substr(withoutLast.size());
        return {F + DV(F), Cat({P, u"-", DV(P)}), Cat({A, u"/", withoutLast, u"-", last})};
      }
      default:
        return {Cat({B, A, OP, d.NumeroConta}), Cat({B, u"-", DV(B)}), Cat({A, OP, d.NumeroConta, u"-", d.DVConta})};
    }
  }

  TCamposBanco Bank237() const {
    const String& B = d.Bloquete;
    // Wallet 9 is used as "09" in the field, in the printed number and in the check digit. The
    // digit runs over the slip number as stored, not the padded one. The field's parts add up to 4
    // + 2 + 11 + 7 + 1 = 25.
    const String W2 = Z(W, 2);
    return {Cat({R(d.NumeroAgencia, 4), W2, R(B, 11), L(d.NumeroConta, 7), u"0"}),
            Cat({W2, u"/", B, u"-", DV(W2 + B)}), AgencyAccountOptionalDigits()};
  }

  // Bank 320, and bank 003 that builds its fields the same way.
  TCamposBanco Bank320() const {
    const String& B = d.Bloquete;
    const String A3 = Z(d.NumeroAgencia, 3);
    const String V = DV(A3 + B);
    return {Cat({A3, d.NumeroConta, d.DVConta, B, V, u"00000", u"2"}), Cat({B, u"-", V}),
            Cat({A3, u"-", d.DVAgencia, u"/", d.NumeroConta, u"-", d.DVConta})};
  }

  // Banks 341 and 479 (their own rows of the nosso-número digit differ).
  TCamposBanco Bank341() const {
    const String& A = d.NumeroAgencia;
    const String& C = d.NumeroConta;
    const String& B = d.Bloquete;
    // This digit covers agency, account, wallet and slip number; the second one in the field
    // covers agency and account only. Nothing is padded, so the length rests on the stored data: 3
    // + 8 + 1 + 4 + 5 + 1 + 3 = 25 for a three-digit wallet, an eight-digit slip number, a
    // four-digit agency and a five-digit account.
    const String V = DV(Cat({A, C, W, B}));
    return {Cat({W, B, V, A, C, DVModulo10(A + C), u"000"}), Cat({W, u"/", B, u"-", V}),
            AgencyAccountOptionalDigits()};
  }

  TCamposBanco Bank347() const {
    const String& B = d.Bloquete;
    const String dv = DV(B);
    return {Cat({d.NumeroAgencia, d.NumeroConta, B, dv, u"00000"}), Cat({B, u"-", dv}), AgencyAccount()};
  }

  TCamposBanco Bank356() const {
    const String& B = d.Bloquete;
    const String A4 = Z(d.NumeroAgencia, 4), C7 = Copy(d.NumeroConta, 1, 7);
    // The digit takes the slip number first and unpadded, whereas the field puts it last and
    // padded to 13. It is shown in the agency box, not after the printed number.
    const String G = DVDigitao(Cat({B, A4, C7}));
    return {Cat({A4, C7, G, L(B, 13)}), B, Cat({A4, u"/", C7, u"/", G})};
  }

  TCamposBanco Bank389() const {
    const String& B = d.Bloquete;
    const String A4 = Z(d.NumeroAgencia, 4);
    const String V = DV(A4 + B);
    return {Cat({A4, B, V, L(Copy(d.Convenio, 1, 9), 9), u"2"}), Cat({B, u"-", V}), AgencyAccount()};
  }

  TCamposBanco Bank399() const {
    const String& B = d.Bloquete;
    const String& K = d.Convenio;
    if (d.Carteira == 0) {
      // The printed number ends in V1, "4" and a second digit that is computed over everything
      // before it, so V1 must come first. The field holds the bare number with the due date
      // instead: 7 + 13 + 4 + 1 = 25.
      const String V1 = DV(B);
      const String prefix = Cat({B, V1, u"4"});
      return {Cat({L(K, 7), L(B, 13), DataJuliana(venc), u"2"}), prefix + DVCodigoDocumentoCNR(prefix, K, venc),
              Cat({d.NumeroAgencia, u"-", K})};
    }
    const String V = DVNossoNumeroCSB(B, q.Carteira);
    return {Cat({B, V, Z(d.NumeroAgencia, 4), L(d.NumeroConta + d.DVConta, 7), u"00", u"1"}), Cat({B, u"-", V}),
            Cat({d.NumeroAgencia, u"/", d.NumeroConta, u"-", d.DVConta})};
  }

  TCamposBanco Bank409() const {
    const String& B = d.Bloquete;
    const String V1 = DVModulo11x10(B);
    if (d.Carteira == 20) return {Cat({u"5", d.Convenio, u"00", B, V1}), Cat({B, u"-", V1}), AgencyAccount()};
    // V2 covers "1", the slip number and V1, so it depends on V1 being final. The field encodes
    // the due date as yymmdd, for example 150214 for 14/02/2015.
    const String V2 = DVModulo11x10(Cat({u"1", B, V1}));
    return {Cat({u"04", DateToStrFmt(u"yymmdd", venc), L(d.NumeroAgencia, 4), L(d.DVAgencia, 1), L(B, 10), V1, V2}),
            Cat({u"1/", B, u".", V1, u"/", V2}), AgencyAccount()};
  }

  TCamposBanco Bank422() const {
    const String& B = d.Bloquete;
    const String dv = DV(B);
    return {Cat({u"7", d.NumeroAgencia, d.DVAgencia, d.NumeroConta, d.DVConta, B, dv, u"2"}), Cat({B, u"-", dv}),
            AgencyAccount()};
  }

  TCamposBanco Bank453() const {
    const String& A = d.NumeroAgencia;
    const String& B = d.Bloquete;
    const String& K = d.Convenio;
    const String& C = d.NumeroConta;
    const String& CD = d.DVConta;
    // B7 keeps digits only, so punctuation in the slip number can't affect the check digits. Every
    // layout below comes to 25 characters when its check digits are single ones; wallet 0, for
    // instance, is 1 + 3 + 3 + 14 + 1 + 3.
    const String A3 = Z(A, 3), A4 = Z(A, 4), B7 = L(D(B), 7);
    String field;
    switch (d.Carteira) {
      case 0:
        field = Cat({u"9", A3, u"000", R(B, 14), DVRural(L(D(A), 4), K, B7), u"000"});
        break;
      case 1:
        field = Cat({u"0", A3, L(C, 9), CD, R(B, 7), DVRuralConta(A4, B7, L(C, 7), CD), u"000"});
        break;
      case 2:
      case 5:
      case 6:
        field = Cat({u"0", A3, L(K, 10), R(B, 7), DVRural(A4, K, B7), u"000"});
        break;
      default:
        field = Cat({u"0", A3, L(C, 9), CD, R(B, 7), DVRural(A4, K, B7), u"000"});
        break;
    }
    const String nosso =
        B + (d.Carteira == 1 ? DVRuralConta(L(D(A), 4), B7, L(C, 7), CD) : DVRural(L(D(A), 4), K, B7));
    return {field, nosso, Cat({L(A, 4), u" 06.", C, u"-", CD})};
  }

  TCamposBanco Bank756() const {
    const String A4 = Z(d.NumeroAgencia, 4);
    // The digit covers the agreement padded to ten places, while the field takes only seven of its
    // characters, starting at the second.
    const String N = d.Bloquete + DVSicoob(Cat({A4, L(q.Convenio, 10), d.Bloquete}));
    return {Cat({q.Carteira, A4, u"0", q.Modalidade, Copy(q.Convenio, 2, 7), N, u"001"}), N,
            Cat({A4, u"/", q.Convenio})};
  }
};

}  // namespace

TCamposBanco RegraBanco(const TDadosCobranca& dados, const TLinhaBoleto& linha, TDateTime dtVencCalc,
                        bool naoEhSegundaVia) {
  // The wallet text has no leading zeros; a rule that needs a fixed width pads it itself, as
  // Bank237 does.
  const Rule rule{dados, linha, dtVencCalc, NumeroBancoInteiro(dados.NumeroBanco), IntToStr(dados.Carteira)};
  switch (rule.bank) {
    case 1: return rule.Bank001(naoEhSegundaVia);
    case 3: return rule.Bank320();
    case 4: return rule.Bank004();
    case 33: return rule.Bank033();
    case 35: return rule.Bank035();
    case 47: return rule.Bank047();
    case 104: return rule.Bank104();
    case 237: return rule.Bank237();
    case 320: return rule.Bank320();
    case 341:
    case 479: return rule.Bank341();
    case 347: return rule.Bank347();
    case 356: return rule.Bank356();
    case 389: return rule.Bank389();
    case 399: return rule.Bank399();
    case 409: return rule.Bank409();
    case 422: return rule.Bank422();
    case 453: return rule.Bank453();
    case 756: return rule.Bank756();
    default: return {};
  }
}

String CarteiraBNB(int carteira) {
  switch (carteira) {
    case 1:
    case 4: return u"21";
    case 2:
    case 5: return u"41";
    case 3: return u"51";
    // Bank004 pads this empty text to "00000".
    default: return String();
  }
}

String DataJuliana(TDateTime data) {
  int year, month, day;
  DecodeDate(data, year, month, day);
  // Subtracting 1 January gives 0 for that day itself, hence the + 1: 14 February is 44 days
  // later, day 45.
  const int dayOfYear = static_cast<int>(DateOf(data) - EncodeDate(year, 1, 1)) + 1;
  return ZeroPadInt(dayOfYear, 3) + IntToStr(year % 10);
}

String DVCodigoDocumentoCNR(StringView texto, StringView convenio, TDateTime data) {
  int year, month, day;
  DecodeDate(data, year, month, day);
  // The parts are added as numbers, not joined as text: 14/02/2015 contributes 140215. The sum is
  // 64-bit because the text, a slip number with two more digits, can exceed the 32-bit range.
  const std::int64_t total =
      StrParaInt64(String(texto)) + SafeStrToInt(convenio) + day * 10000 + month * 100 + year % 100;
  return DVNossoNumero(399, IntToStr(total));
}
