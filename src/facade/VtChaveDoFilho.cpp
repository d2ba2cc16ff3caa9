/*
 * Brings key values to the form the rows hold and matches them there. ChaveComoGuardada settles
 * one column at a time; a bare number it leaves open is resolved by NumerosComoCodigos against a
 * query's current row, or by AbrePelaChave inside the SQL condition. Both go through
 * NumeroDoCodigo, so "1" and "0001" meet as "1".
 */
#include "facade/VtChaveDoFilho.h"

#include <vector>

#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

TChavePai ChaveComoGuardada(const TChavePai& Coluna) {
  TChavePai coluna = Coluna;
  if (coluna.Comparacao == TComparacao::Valor) {
    if (coluna.Valor.Kind() == VarKind::Date) coluna.Valor = Variant::FromDate(DateOnly(coluna.Valor.ToDate()));
    return coluna;
  }
  const String dado = coluna.Valor.ToString();
  // Quotes decide how a number is read: '12' in quotes changes here and so names only the code
  // "12", while a bare 12 under CodigoOuNumero can also name "0012".
  const String codigo = CodigoSemAspas(dado);
  coluna.Valor = Variant(codigo);
  // Only a bare number stays to be compared as a number; a text is now as the rows hold it.
  if (coluna.Comparacao == TComparacao::Codigo || codigo != dado || !NumeroDoCodigo(codigo))
    coluna.Comparacao = TComparacao::Valor;
  return coluna;
}

std::optional<String> NumeroDoCodigo(const String& Codigo) {
  if (Codigo.empty() || Codigo.find_first_not_of(u"0123456789") != String::npos) return std::nullopt;
  const std::size_t primeiro = Codigo.find_first_not_of(u'0');
  // "0070" gives "70". All zeros give an empty text, which is still a number and differs from
  // nullopt.
  return primeiro == String::npos ? String() : Codigo.substr(primeiro);
}

void NumerosComoCodigos(std::span<TChavePai> Linha, const TNqQuery& Query, std::span<const String> Colunas) {
  for (std::size_t i = 0; i < Linha.size() && i < Colunas.size(); ++i) {
    TChavePai& coluna = Linha[i];
    if (coluna.Comparacao != TComparacao::CodigoOuNumero) continue;
    const String codigo = Query.FieldByName(Colunas[i])->AsString();
    // The key's side is digits here, so a stored code with other characters gives nullopt and
    // cannot match.
    if (NumeroDoCodigo(codigo) != NumeroDoCodigo(coluna.Valor.ToString())) continue;
    coluna.Valor = Variant(codigo);
    coluna.Comparacao = TComparacao::Valor;
  }
}

bool AbrePelaChave(TNqQuery* Query, const String& Empresa, std::span<const TChavePai> Chave) {
  String condicao = u"EMP_Codigo=:EMP_CODIGO";
  std::vector<String> nomes;
  nomes.reserve(Chave.size());
  std::vector<TValorCondicao> valores{{u"EMP_CODIGO", Variant(Empresa)}};
  for (const TChavePai& dada : Chave) {
    const TChavePai coluna = ChaveComoGuardada(dada);
    nomes.push_back(u"P" + IntToStr(static_cast<int>(nomes.size()) + 1));
    String termo(coluna.Coluna);
    Variant valor = coluna.Valor;
    // The case has no else, so a stored code that is not all digits yields NULL and the equality
    // fails.
    if (coluna.Comparacao == TComparacao::CodigoOuNumero) {
      // The stored code's number, as NumeroDoCodigo reads it, compared with the number's.
      termo = u"case when " + termo + u" similar to '[0-9]+' then trim(leading '0' from " + termo + u") end";
      valor = Variant(NumeroDoCodigo(valor.ToString()).value_or(String()));
    }
    condicao += u" and " + termo + u"=:" + nomes.back();
    valores.push_back({nomes.back(), valor});
  }
  return AbreComValores(Query, condicao, valores);
}
