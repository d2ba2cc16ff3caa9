#pragma once
// The seven kinds of stock movement and the tables each is read from: a header (centre, day,
// hour) joined to its item table (product, batch, quantity) on the company and the header code.
// Shared by the batch balances and the stock-balance engine, which select the movements of every
// kind with the same columns: Tipo, CES_Codigo, PRO_Codigo, Data, Hora, Quantidade,
// FATORCONVERSAO, LOT_Sequencial.
#include <array>

#include "platform/Types.h"

struct TTipoMovimento {
  // "A", "E", "S", "O", "D", "C" or "F".
  Char Tipo;
  StringView Cabecalho;
  StringView Itens;
  // The item's column holding the header's code (also the column of a document's items that
  // names the document).
  StringView ColunaDocumento;
  // The header's stock-centre column, qualified.
  StringView Centro;
  // The quantity as selected: the item's column, named Quantidade.
  StringView Quantidade;
  // The conversion factor as selected.
  StringView Fator;
};

// In the order the engine unites them: A, E, S, O, D, C, F.
inline constexpr std::array<TTipoMovimento, 7> TiposMovimento{{
    {u'A', u"AET", u"IAE", u"AET_Codigo", u"AET.CES_Codigo", u"IAE.Saldo as Quantidade",
     u"Cast(1 as double precision) as FATORCONVERSAO"},
    {u'E', u"ENT", u"IEN", u"ENT_Codigo", u"ENT.CES_Codigo", u"IEN.Quantidade", u"IEN.FATORCONVERSAO"},
    {u'S', u"SIT", u"ISI", u"SIT_Codigo", u"SIT.CES_Codigo", u"ISI.QTDE as Quantidade",
     u"Cast(1 as double precision) as FATORCONVERSAO"},
    {u'O', u"TES", u"ITE", u"TES_Codigo", u"TES.CES_Origem", u"ITE.Quantidade",
     u"Cast(1 as double precision) as FATORCONVERSAO"},
    {u'D', u"TES", u"ITE", u"TES_Codigo", u"TES.CES_Destino", u"ITE.Quantidade",
     u"Cast(1 as double precision) as FATORCONVERSAO"},
    {u'C', u"DIC", u"IDI", u"DIC_Codigo", u"DIC.CES_Codigo", u"IDI.Qtde as Quantidade",
     u"Cast(1 as double precision) as FATORCONVERSAO"},
    {u'F', u"DIF", u"IDF", u"DIF_Codigo", u"DIF.CES_Codigo", u"IDF.Qtde as Quantidade",
     u"Cast(1 as double precision) as FATORCONVERSAO"},
}};

// The kind of a letter; nullptr for any other text.
const TTipoMovimento* TipoMovimento(StringView Tipo);

// -1 for S, O and F; +1 for every other letter.
int SinalTipo(StringView Tipo);

// " select '<kind>' as Tipo, <centre>[ as CES_Codigo], <items>.PRO_Codigo, <header>.Data,
// <header>.Hora, <quantity>, <factor>, <items>.LOT_SEQUENCIAL" + Extra + "  from <header> inner
// join <items> on ... " + Juncao: the shape every reader of the movements starts from (Extra:
// more columns, beginning with ", "; Juncao: more joins).
String SelectMovimentos(const TTipoMovimento& Tipo, StringView Extra = {}, StringView Juncao = {});

// " left join LOT on LOT.EMP_CODIGO = <Tabela>.EMP_CODIGO and LOT.SEQUENCIAL =
// <Tabela>.LOT_SEQUENCIAL ": the batch's text and expiry date beside a row of Tabela.
String JuncaoLote(StringView Tabela);
