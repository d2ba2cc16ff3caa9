/*
 * Turns service invoice fields into display strings. The functions keep no state and can be called
 * in any order; only FormataAliquota builds on another, FormataValorDanfs.
 */
#include "documents/invoices/DanfsTextos.h"

#include <cmath>

#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

std::vector<String> QuebraDiscriminacao(StringView discriminacao) {
  TStringList linhas;
  // Rewriting ";;" as CR LF first lets SetText do all the splitting, so "A;;;;B" gives three
  // lines, the middle one empty.
  linhas.SetText(StringReplace(discriminacao, u";;", u"\r\n", rfReplaceAll));
  std::vector<String> resultado;
  resultado.reserve(static_cast<std::size_t>(linhas.Count()));
  for (int i = 0; i < linhas.Count(); ++i) resultado.push_back(linhas[i]);
  return resultado;
}

String FormataValorDanfs(double valor) { return FormatFloat(u",0.00", valor); }

String FormataAliquota(double aliquota) {
  // nearbyint rounds half to even in the default rounding mode.
  return FormataValorDanfs(std::nearbyint(aliquota * 100) < 100 ? aliquota * 100 : aliquota);
}

String TextoPrefeitura(const TNotaDeServico& nota) { return u"PREFEITURA MUNICIPAL DE " + nota.Prestador.NomeDoMunicipio; }

String TextoEndereco(const TEndereco& e) {
  return e.Endereco + u" " + e.Numero + u" " + e.Complemento + u" " + e.Bairro + u" " + e.CEP;
}

String TextoServico(const TServico& s) {
  String texto = s.CodigoCnae;
  if (!s.CodigoCnae.empty() && !s.ItemListaServico.empty()) texto += u" - ";
  texto += s.ItemListaServico;
  // The slash needs only one of the two earlier parts: with no CodigoCnae, "1.07" and "123" give
  // "1.07 / 123".
  if (!s.CodigoTributacaoMunicipio.empty() && (!s.CodigoCnae.empty() || !s.ItemListaServico.empty())) texto += u" / ";
  return texto + s.CodigoTributacaoMunicipio;
}

String TextoConstrucaoCivil(const TConstrucao& c) {
  // The fallback carries its own blanks, so an empty code shows two blanks before its dash.
  return u"Código da Obra: " + (c.CodigoDaObra.empty() ? String(u" - ") : c.CodigoDaObra) + u"     |     " +
         u"Código Art: " + (c.CodigoDaArt.empty() ? String(u" - ") : c.CodigoDaArt);
}

String TextoISSReter(bool issRetido) { return issRetido ? u"Sim (x)    Não ( )" : u"Sim ( )    Não (x)"; }
