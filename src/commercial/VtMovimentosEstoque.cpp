/*
 * Describes stock movements for queries: finds a kind by its letter, gives its sign, and assembles
 * the SELECT text from the kind's table entry. Names and extra fragments are concatenated as they
 * come, so they must be valid SQL.
 */
#include "commercial/VtMovimentosEstoque.h"

#include "platform/Strings.h"

const TTipoMovimento* TipoMovimento(StringView Tipo) {
  // The length check also keeps Tipo[0] from being read on empty text.
  if (Tipo.size() != 1) return nullptr;
  for (const TTipoMovimento& tipo : TiposMovimento)
    if (tipo.Tipo == Tipo[0]) return &tipo;
  return nullptr;
}

int SinalTipo(StringView Tipo) { return Tipo == u"S" || Tipo == u"O" || Tipo == u"F" ? -1 : 1; }

String SelectMovimentos(const TTipoMovimento& Tipo, StringView Extra, StringView Juncao) {
  const String cabecalho(Tipo.Cabecalho);
  const String itens(Tipo.Itens);
  // "TES.CES_Origem" becomes "TES.CES_Origem as CES_Codigo", while "ENT.CES_Codigo" already ends
  // in that name and stays unchanged.
  String centro(Tipo.Centro);
  // Transfers name their centres otherwise; every kind answers CES_Codigo.
  if (!EndsText(u".CES_Codigo", centro)) centro += u" as CES_Codigo";
  return u" select '" + String(1, Tipo.Tipo) + u"' as Tipo, " + centro + u", " + itens + u".PRO_Codigo, " + cabecalho +
         u".Data, " + cabecalho + u".Hora, " + String(Tipo.Quantidade) + u", " + String(Tipo.Fator) + u", " + itens +
         u".LOT_SEQUENCIAL" + String(Extra) + u"  " + u" from " + cabecalho + u" inner join " + itens + u" on " +
         cabecalho + u".EMP_Codigo = " + itens + u".EMP_Codigo and " + cabecalho + u".Codigo = " + itens + u"." +
         String(Tipo.ColunaDocumento) + u" " + String(Juncao);
}

String JuncaoLote(StringView Tabela) {
  const String tabela(Tabela);
  return u" left join LOT on LOT.EMP_CODIGO = " + tabela + u".EMP_CODIGO and LOT.SEQUENCIAL = " + tabela +
         u".LOT_SEQUENCIAL ";
}
