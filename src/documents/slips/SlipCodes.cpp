#include "documents/slips/SlipCodes.h"

#include <cmath>

#include "documents/slips/SlipCheckDigits.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

// 07/10/1997, the base of the due factor (days since 1899-12-30).
constexpr TDateTime kBaseFatorVencimento = 35710;

constexpr StringView kSemValor = u"0000000000";

// A typed-line group: the digits, their check digit, a dot after the fifth character.
void AppendGroup(String& out, StringView raw) {
  const String dv = DVLinhaDigitavel(raw);
  String group(raw);
  group += dv;
  out.append(group, 0, 5);
  out.push_back(u'.');
  if (group.size() > 5) out.append(group, 5);
}

[[noreturn]] void RaiseValueTooLarge(double valor) {
  throw EExpected(u"Não foi possível gerar o código de barras.|Valor acima do limite do código de barras "
                  u"(99.999.999,99): " +
                  FormatNumber(2, valor));
}

}  // namespace

String DigitosValor(double valor) {
  const String text = FloatToStrF(valor, TFloatFormat::ffNumber, 15, 2);
  String digits;
  digits.reserve(text.size());
  for (Char c : text)
    if (c >= u'0' && c <= u'9') digits.push_back(c);
  return digits;
}

String ValorCodigoBarras(int largura, double valor) {
  String digits = DigitosValor(valor);
  if (static_cast<int>(digits.size()) < largura) digits.insert(0, static_cast<std::size_t>(largura) - digits.size(), u'0');
  return digits;
}

String FatorVencimento(TDateTime vencimento, bool vencContraApres) {
  const double span = vencimento - kBaseFatorVencimento;
  // Also false for NaN; a span beyond any calendar date cannot be counted.
  if (vencContraApres || !(span > 0) || !(span < 1e7)) return u"0000";
  auto days = static_cast<int>(span);
  if (days >= 10000) days = 1000 + (days - 10000) % 9000;
  return ZeroPadInt(days, 4);
}

TCodigosBoleto MontaCodigos(const TEntradaCodigos& e) {
  // The value enters the codes only when it is shown and positive (NaN is neither).
  const bool comValor = !e.NaoInformarValor && e.Valor > 0;
  String valor10(kSemValor);
  if (comValor) {
    if (!std::isfinite(e.Valor) || e.Valor >= 1e8) RaiseValueTooLarge(e.Valor);
    const String digits = DigitosValor(e.Valor);
    // 99.999.999,995 and above round up to eleven digits.
    if (digits.size() > 10) RaiseValueTooLarge(e.Valor);
    valor10.replace(10 - digits.size(), digits.size(), digits);
  }
  const String fator = FatorVencimento(e.Vencimento, e.VencContraApres);

  // Sources of typed-line groups 1 to 3.
  const StringView livre = e.CampoLivre;
  String g1, g2, g3;
  if (e.NumeroBanco == u"033") {
    g1 = String(e.NumeroBanco) + u"99" + Copy(e.Convenio, 1, 4);
    g2 = Copy(e.Convenio, 5, 3) + Copy(e.NossoNumero, 1, 7);
    g3 = Copy(e.NossoNumero, 8, 6) + u"0" + String(e.CarteiraConsulta);
  } else {
    g1 = String(e.NumeroBanco) + u"9" + Copy(livre, 1, 5);
    if (e.NumeroBanco == u"399" && e.Carteira != 0)
      g2 = Copy(e.NossoNumero, 6, 5) + Copy(e.NossoNumero, 12, 1) + String(e.NumeroAgencia);
    else
      g2 = Copy(livre, 6, 10);
    g3 = Copy(livre, 16, 10);
  }

  String semDV;
  semDV.reserve(43);
  semDV.append(e.NumeroBanco);
  semDV.push_back(u'9');
  semDV += fator;
  semDV += valor10;
  semDV.append(livre);
  const String dv = DVCodigoBarras(semDV);

  TCodigosBoleto codes;
  codes.CodigoBarras.reserve(semDV.size() + 1);
  codes.CodigoBarras.append(semDV, 0, 4);
  codes.CodigoBarras += dv;
  if (semDV.size() > 4) codes.CodigoBarras.append(semDV, 4);

  String& linha = codes.LinhaDigitavel;
  linha.reserve(54);
  AppendGroup(linha, g1);
  linha.push_back(u' ');
  AppendGroup(linha, g2);
  linha.push_back(u' ');
  AppendGroup(linha, g3);
  linha.push_back(u' ');
  linha += dv;
  // Group 5: factor and value right-aligned in 20 characters.
  linha.push_back(u' ');
  linha.append(20 - fator.size() - valor10.size(), u' ');
  linha += fator;
  linha += valor10;
  return codes;
}
