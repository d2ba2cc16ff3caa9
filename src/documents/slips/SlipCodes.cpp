#include "documents/slips/SlipCodes.h"

#include <algorithm>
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

// Up to `count` characters from the 1-based position `start`, as Copy takes them.
StringView Part(StringView s, std::size_t start, std::size_t count) {
  return start - 1 < s.size() ? s.substr(start - 1, count) : StringView();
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

  TCodigosBoleto codes;
  String& linha = codes.LinhaDigitavel;
  linha.reserve(64);
  // A typed-line group: its digits are appended first, then their check digit, the dot after
  // the group's fifth character and the blank before the next group.
  std::size_t groupStart = 0;
  auto endGroup = [&] {
    linha += DVLinhaDigitavel(StringView(linha).substr(groupStart));
    linha.insert(groupStart + std::min<std::size_t>(5, linha.size() - groupStart), 1, u'.');
    linha.push_back(u' ');
    groupStart = linha.size();
  };
  const StringView livre = e.CampoLivre;
  const bool santander = e.NumeroBanco == u"033";
  linha.append(e.NumeroBanco);
  if (santander) {
    linha += u"99";
    linha.append(Part(e.Convenio, 1, 4));
  } else {
    linha += u'9';
    linha.append(Part(livre, 1, 5));
  }
  endGroup();
  if (santander) {
    linha.append(Part(e.Convenio, 5, 3));
    linha.append(Part(e.NossoNumero, 1, 7));
  } else if (e.NumeroBanco == u"399" && e.Carteira != 0) {
    linha.append(Part(e.NossoNumero, 6, 5));
    linha.append(Part(e.NossoNumero, 12, 1));
    linha.append(e.NumeroAgencia);
  } else {
    linha.append(Part(livre, 6, 10));
  }
  endGroup();
  if (santander) {
    linha.append(Part(e.NossoNumero, 8, 6));
    linha += u'0';
    linha.append(e.CarteiraConsulta);
  } else {
    linha.append(Part(livre, 16, 10));
  }
  endGroup();

  // The 43 digits, then the general check digit over them put in as the fifth character.
  String& barra = codes.CodigoBarras;
  barra.reserve(48);
  barra.append(e.NumeroBanco);
  barra.push_back(u'9');
  barra += fator;
  barra += valor10;
  barra.append(livre);
  const String dv = DVCodigoBarras(barra);
  barra.insert(std::min<std::size_t>(4, barra.size()), dv);

  linha += dv;
  // Group 5: factor and value right-aligned in 20 characters.
  linha.push_back(u' ');
  linha.append(20 - fator.size() - valor10.size(), u' ');
  linha += fator;
  linha += valor10;
  return codes;
}
