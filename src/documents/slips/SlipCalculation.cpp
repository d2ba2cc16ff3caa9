/*
 * Turns a slip row's stored data into what is charged and printed: first the amount and due date,
 * then the free field, the barcode and the typed line. CalculaCodigosBoleto takes the result of
 * CalculaValores, so a new due date reaches both the bank's rule and the due factor. Data that
 * fails a check ends in EExpected before a result is returned. No state is kept between calls.
 */
#include "documents/slips/SlipCalculation.h"

#include <cmath>

#include "documents/slips/SlipCodes.h"
#include "documents/slips/SlipNumbering.h"
#include "framework/system/NqException.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"
#include "platform/DateTime.h"

namespace {

// Whole days between two dates, counted in milliseconds so that a date's binary fraction does
// not lose a day.
double WholeDaysBetween(TDateTime a, TDateTime b) {
  // The sign is dropped, so a due date moved earlier counts as well. A difference of
  // 2.999999999999 days rounds to three days of milliseconds and gives 3, while 2.75 gives 2.
  const double ms = std::round(std::fabs(a - b) * MSecsPerDay);
  return std::floor(ms / MSecsPerDay);
}

constexpr const char16_t* kSoDigitos =
    u"Convênio, agência, conta, carteira e seus dígitos do agente cobrador devem ter só algarismos.";

// Empty text passes, so the length has to be checked separately.
bool SoDigitos(StringView text) {
  for (Char c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

TValoresBoleto CalculaValores(double valor, TDateTime dtVenc, double taxaBoleto, const TDadosExtras* extras) {
  TValoresBoleto v;
  v.ValorCalc = valor + taxaBoleto;
  v.DtVencCalc = dtVenc;
  if (!extras) return v;
  if (extras->NovaDataVencimento > 0) v.DtVencCalc = extras->NovaDataVencimento;
  const double days = WholeDaysBetween(dtVenc, v.DtVencCalc);
  if (days > 0) {
    // With a value of 1000.00, 3% a month, a 2% fine and 10 days: 30.00 a month, 1.00 a day, 10.00
    // of interest and 20.00 of fine. A fee of 2.00 makes the charge 1032.00; the fee itself bears
    // neither interest nor fine.
    const double jurosMes = RoundFloat(2, valor * extras->NovoPercentualJuros / 100);
    const double jurosDia = RoundFloat(2, jurosMes / 30);
    const double multa = RoundFloat(2, valor * extras->NovoPercentualMulta / 100);
    v.NovoValorJuros = days * jurosDia;
    v.NovoValorMulta = multa;
    v.ValorCalc = valor + v.NovoValorJuros + v.NovoValorMulta + taxaBoleto;
  }
  return v;
}

TCamposCalculados CalculaCodigosBoleto(const TDadosCobranca& dados, const TLinhaBoleto& linha,
                                       const TValoresBoleto& valores, const TOpcoesBoleto& opcoes) {
  TCamposCalculados out;
  out.NumBanco = dados.NumeroBanco + u"-" + dados.DVBanco;
  TCamposBanco campos;
  try {
    campos = RegraBanco(dados, linha, valores.DtVencCalc, opcoes.NaoEhSegundaVia);
  } catch (const EConvertError&) {  // bank 341 reads agency, account, wallet and number as integers
    throw EExpected(String(u"Erro na geração do código de barras.|") + kSoDigitos);
  }

  String reason;
  if (!ValidaTamanhoBloquete(dados.NumeroBanco, dados.Convenio, dados.Bloquete, dados.Carteira, reason, true) ||
      !ValidaTamanhoConvenio(dados.NumeroBanco, dados.Convenio, dados.Carteira, reason, true))
    throw EExpected(u"Não foi possível gerar o código de barras.|" + reason + u" Bloquete:" + dados.Bloquete);
  // A field of another length or with other characters gives a barcode no bank reads.
  if (opcoes.NaoEhSegundaVia) {
    if (campos.CampoLivre.size() != 25)
      throw EExpected(u"Erro na geração do código de barras.|Campo livre de tamanho inválido: " + campos.CampoLivre);
    if (!SoDigitos(campos.CampoLivre))
      throw EExpected(u"Erro na geração do código de barras.|Campo livre com caracteres que não são dígitos: " +
                      campos.CampoLivre + u". " + kSoDigitos);
  }

  // The text members of this structure are borrowed views into campos, dados and linha. The
  // strings of campos may therefore be moved into the result only after MontaCodigos has returned.
  TEntradaCodigos entrada;
  entrada.NumeroBanco = dados.NumeroBanco;
  entrada.Vencimento = valores.DtVencCalc;
  entrada.Valor = valores.ValorCalc;
  entrada.NaoInformarValor = opcoes.NaoInformarValor;
  entrada.VencContraApres = opcoes.VencContraApres;
  entrada.CampoLivre = campos.CampoLivre;
  entrada.NossoNumero = campos.NossoNumero;
  // This and the next field come from the query's row, while the numeric wallet and the agency
  // below come from the account in effect.
  entrada.Convenio = linha.Convenio;
  entrada.CarteiraConsulta = linha.Carteira;
  entrada.Carteira = dados.Carteira;
  entrada.NumeroAgencia = dados.NumeroAgencia;
  TCodigosBoleto codigos = MontaCodigos(entrada);

  out.CampoLivre = std::move(campos.CampoLivre);
  out.NossoNumero = std::move(campos.NossoNumero);
  out.AgenciaCedente = std::move(campos.AgenciaCedente);
  out.CodigoBarras = std::move(codigos.CodigoBarras);
  out.LinhaDigitavel = std::move(codigos.LinhaDigitavel);
  return out;
}
