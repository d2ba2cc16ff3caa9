/*
 * Holds the rules for slip numbers that need no database: when a slip is numbered, whether its
 * number starts with the agreement code, how the numeric part is read back, and which lengths each
 * bank accepts. TamanhoCodigoConvenio decides where the number starts, and both the draw and the
 * formatting here rely on it, so they must agree on bank and flag. For a slip, CarregaDadosAgente
 * fills the account data and widths first; FormataBloqueteNumerado then builds the printed number
 * from them, while a reprint takes the stored text as it is.
 */
#include "documents/slips/SlipNumbering.h"

#include <algorithm>
#include <iterator>

#include "documents/slips/SlipCheckDigits.h"
#include "facade/VtUtils.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

namespace {

String LengthMessage(int digits) { return u"Tamanho do Bloquete deve ser de " + IntToStr(digits) + u" dígitos."; }

// Passes when the length is `size`; else the message for that size.
bool RequireLength(StringView bloquete, int size, String& mensagem) {
  // Leaves the message untouched on success; the caller has cleared it beforehand.
  if (static_cast<int>(bloquete.size()) == size) return true;
  mensagem = LengthMessage(size);
  return false;
}

// The banks both length checks list, with or without a rule of their own.
bool ListedBank(int bank) {
  // A bank listed here without a case in the switch, such as 409, passes without a length rule. A
  // bank given a new case does not need to be here, as the list is consulted only in the default
  // branch.
  static constexpr int kListed[] = {1, 4, 33, 47, 104, 237, 320, 341, 347, 356, 389, 399, 409, 422, 453, 479, 756};
  return std::find(std::begin(kListed), std::end(kListed), bank) != std::end(kListed);
}

}  // namespace

// A second copy is never numbered. Otherwise the slip gets a number, even over an existing one,
// unless bloqRenumBoleto is set, which protects a number already there.
bool DeveNumerarBoleto(bool bloqRenumBoleto, bool naoEhSegundaVia, StringView nrBoleto) {
  return naoEhSegundaVia && (!bloqRenumBoleto || nrBoleto.empty());
}

bool NaoUtilizaCodigoConvenio(StringView numeroBanco, int naoUtilizarCodConvenio) {
  // For these three banks the agent's flag decides, and only the value 1 leaves the code out. The
  // banks in the next line leave it out whatever the flag says.
  if (StrInArray(numeroBanco, {u"237", u"004", u"001"})) return naoUtilizarCodConvenio == 1;
  return StrInArray(numeroBanco, {u"104", u"399", u"341", u"479", u"756"});
}

int TamanhoCodigoConvenio(StringView numeroBanco, StringView convenio, int naoUtilizarCodConvenio) {
  return NaoUtilizaCodigoConvenio(numeroBanco, naoUtilizarCodConvenio) ? 0 : static_cast<int>(convenio.size());
}

std::int64_t NumeroDoBloquete(StringView numero, int tamanhoCodigo) {
  // Copy counts from 1, hence the plus one: "12340000099" with a code of 4 is read from the fifth
  // character, "0000099", giving 99. With a code length of 0 the whole text is the number.
  return StrParaInt64(Copy(numero, static_cast<std::int64_t>(tamanhoCodigo) + 1));
}

// The end is read with the same code length as the last number, so it must carry the agreement
// code whenever that one does.
bool BloqueteAcimaDoFim(StringView fim, int tamanhoCodigo, std::int64_t numero) {
  return numero > NumeroDoBloquete(fim, tamanhoCodigo);
}

TDadosCobranca CarregaDadosAgente(const TLinhaBoleto& linha, bool correspondenteBancario,
                                  const TContaCobranca& correspondente, int naoUtilizarCodConvenio,
                                  StringView numeroBoleto) {
  TDadosCobranca dados;
  if (correspondenteBancario) {
    // Assigns only the account part inherited from TContaCobranca; the remaining fields are filled
    // below for both cases.
    static_cast<TContaCobranca&>(dados) = correspondente;
  } else {
    dados.Convenio = linha.Convenio;
    dados.AgenteCobrador = linha.AgenteCobrador;
    dados.NumeroBanco = linha.NumeroBanco;
    dados.DVBanco = linha.DVBanco;
    dados.Carteira = SafeStrToInt(linha.Carteira);
    dados.NumeroAgencia = linha.PrefixoAgencia;
    dados.DVAgencia = linha.DVPrefixoAgencia;
    dados.NumeroConta = linha.Conta;
    dados.DVConta = linha.DVConta;
  }
  dados.CodigoOperacao = linha.CodigoOperacao.empty() ? String(u"870") : linha.CodigoOperacao;
  // Must follow the account data: with a correspondent bank, it is that bank's number and
  // agreement that decide the code length.
  dados.TamanhoCodigo = TamanhoCodigoConvenio(dados.NumeroBanco, dados.Convenio, naoUtilizarCodConvenio);
  dados.TamanhoNumero = static_cast<int>(numeroBoleto.size());
  return dados;
}

void FormataBloqueteNumerado(TDadosCobranca& dados, StringView numeroBoleto, int cobNaoUtilizarCodConvenio) {
  const StringView banco = dados.NumeroBanco;
  const int largura = dados.TamanhoNumero;
  // Drops the code and any zeros in front of the number, then pads again to the width asked for.
  auto numberPadded = [&](int tamanhoCodigo, int width) {
    return PadLeft(IntToStr(NumeroDoBloquete(numeroBoleto, tamanhoCodigo)), width, u'0');
  };
  if (banco == u"104") {
    // An eight-character number of these wallets is kept as text, without passing through a
    // conversion to a number.
    if ((dados.Carteira == 14 || dados.Carteira == 12) && largura == 8)
      dados.Bloquete = PadLeft(numeroBoleto, 8, u'0');
    else
      dados.Bloquete = numberPadded(dados.TamanhoCodigo, largura);
    // The "9" comes on top of the number's width: "12345678" becomes "912345678".
    if (dados.Carteira == 12) dados.Bloquete.insert(0, 1, u'9');
  } else if ((StrInArray(banco, {u"001", u"237", u"004"}) && cobNaoUtilizarCodConvenio == 1) ||
             banco == u"341" || banco == u"479") {
    // Code length 0 on purpose: the whole stored text is the number here.
    dados.Bloquete = numberPadded(0, largura);
  } else if (banco == u"399") {
    dados.Bloquete = String(numeroBoleto);
  } else if (banco == u"756") {
    dados.Bloquete = PadLeft(numeroBoleto, largura, u'0');
  } else {
    // "409" as every other bank: the numbering stores the agreement code followed by the
    // padded number, so a reprint shows the same number.
    dados.Bloquete = dados.Convenio + numberPadded(dados.TamanhoCodigo, largura - static_cast<int>(dados.Convenio.size()));
  }
}

// No padding and no code: the stored number already has its final form, and the width follows it.
void FormataBloqueteReimpresso(TDadosCobranca& dados, StringView nrBoleto) {
  dados.Bloquete = String(nrBoleto);
  dados.TamanhoNumero = static_cast<int>(nrBoleto.size());
}

bool ValidaTamanhoBloquete(StringView numeroBanco, StringView convenio, StringView bloquete, int carteira,
                           String& mensagem, bool recusaBancoNaoListado) {
  mensagem.clear();
  const int bank = NumeroBancoInteiro(numeroBanco);
  switch (bank) {
    case 1:
      // For this bank the agreement's length selects the slip's length. Any other agreement length
      // passes here and is refused by ValidaTamanhoConvenio.
      if (convenio.size() == 6) return RequireLength(bloquete, 11, mensagem);
      if (convenio.size() == 7) return RequireLength(bloquete, 17, mensagem);
      return true;
    case 4:
    case 756:
      return RequireLength(bloquete, 7, mensagem);
    case 33:
      return RequireLength(bloquete, 12, mensagem);
    case 47:
    case 341:
      return RequireLength(bloquete, 8, mensagem);
    case 104:
      if (carteira == 20 || carteira == 21 || carteira == 22 || carteira == 24)
        return RequireLength(bloquete, 15, mensagem);
      if (carteira == 14) return RequireLength(bloquete, 8, mensagem);
      return true;
    case 237:
      return RequireLength(bloquete, 11, mensagem);
    case 356:
      // Wallets 0 and -1 have no length rule; wallet 57 needs 13 digits and the others 7.
      if (carteira == 0 || carteira == -1) return true;
      return RequireLength(bloquete, carteira == 57 ? 13 : 7, mensagem);
    case 399:
      if (carteira == 1 || carteira == 3) return RequireLength(bloquete, 10, mensagem);
      // An upper limit only: 13 characters or fewer pass, 14 fail.
      if (carteira == 0 && bloquete.size() > 13) {
        mensagem = LengthMessage(13);
        return false;
      }
      return true;
    default:
      // A refusal from this branch leaves the message empty, so callers must test the result and
      // not the text.
      return ListedBank(bank) || !recusaBancoNaoListado;
  }
}

bool ValidaTamanhoConvenio(StringView numeroBanco, StringView convenio, int carteira, String& mensagem,
                           bool recusaBancoNaoListado) {
  mensagem.clear();
  const std::size_t size = convenio.size();
  const int bank = NumeroBancoInteiro(numeroBanco);
  switch (bank) {
    case 1:
      if (size == 6 || size == 7) return true;
      mensagem = u"Convênio precisa ter 6 ou 7 dígitos";
      return false;
    case 33:
      if (size == 7 || size == 20) return true;
      mensagem = u"Convênio precisa ter 7 ou 20 dígitos";
      return false;
    case 104:
      // Only these four wallets demand 7 digits; with any other wallet each length passes.
      if ((carteira != 20 && carteira != 21 && carteira != 22 && carteira != 24) || size == 7) return true;
      mensagem = u"Convênio precisa ter 7 dígitos (seis do código do convênio e um dígito verificador).";
      return false;
    case 756:
      if (size == 8) return true;
      mensagem = u"Convênio precisa ter 8 dígitos";
      return false;
    default:
      // As in ValidaTamanhoBloquete, a refused unlisted bank returns false with an empty message.
      return ListedBank(bank) || !recusaBancoNaoListado;
  }
}
