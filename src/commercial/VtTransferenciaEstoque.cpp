/*
 * Declares the transfer header and its items as two modules built on the generic stock-document
 * bases. Both constructors pass the same description, which tells the bases the tables, the
 * linking column, the quantity column and the two stock movements. The header module creates the
 * items module and hands it to its base, so both work as one document. The rest is column access,
 * with date and time split over two fields.
 */
#include "commercial/VtTransferenciaEstoque.h"

#include "facade/VtNovoModulo.h"
#include "framework/system/NqStrUtils.h"

namespace {

// The static local is built on the first call and lasts until the program ends, so both modules
// can be given the same object without caring which is constructed first.
const TDescricaoDocumento& DescricaoTransferencia() {
  // The values are positional: header table, item table, the item column that points to the
  // header, the quantity column. For a transfer from centre A to centre B, entry O takes A from
  // CES_ORIGEM and entry D takes B from CES_DESTINO, in that order; the last list ties EST_CODIGO
  // to its registry.
  static const TDescricaoDocumento descricao{u"TES",
                                             u"ITE",
                                             u"TES_CODIGO",
                                             u"QUANTIDADE",
                                             u"",
                                             {{u"O", u"CES_ORIGEM", u"Centro de Estoque de origem"},
                                              {u"D", u"CES_DESTINO", u"Centro de Estoque de destino"}},
                                             {{u"EST_CODIGO", Cadastros::Estabelecimento}}};
  return descricao;
}

}  // namespace

TdmdVtTransferenciaEstoque::TdmdVtTransferenciaEstoque(TComponent* AOwner)
    : TDocumentoEstoqueDe<ITransferenciaEstoque>(AOwner, DescricaoTransferencia()) {
  qryTES = DeclaraQueryPrincipal(u"TES", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"CES_ORIGEM", TNqFieldType::ftString, 10, 20},
                                  {u"CES_DESTINO", TNqFieldType::ftString, 10, 20},
                                  {u"DESCRICAO", TNqFieldType::ftString, 255},
                                  {u"HORA", TNqFieldType::ftDateTime},
                                  {u"NFS_CODIGO", TNqFieldType::ftString, 11}});
  // The items module receives this transfer as its owner, and AtribuiItens then makes it known to
  // the base. The typed pointer is kept for GetItensTransferenciaEstoque.
  fItensTransferenciaEstoque = NovoModulo<TdmdVtItensTransferenciaEstoque>(this);
  AtribuiItens(fItensTransferenciaEstoque);
}

String TdmdVtTransferenciaEstoque::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
// The establishment is written with GravaCodigoOuNulo, but the two stock centres with GravaCodigo,
// since a save demands both centres.
void TdmdVtTransferenciaEstoque::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
TDateTime TdmdVtTransferenciaEstoque::GetData() { return LeData(u"DATA"); }
// A TDateTime counts days, with the time as the fraction: from 45000.75 this keeps 45000, while
// SetHora keeps 0.75, which is 18:00.
void TdmdVtTransferenciaEstoque::SetData(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
String TdmdVtTransferenciaEstoque::GetCentroDeEstoqueOrigem() { return LeTexto(u"CES_ORIGEM"); }
void TdmdVtTransferenciaEstoque::SetCentroDeEstoqueOrigem(const String& Value) { GravaCodigo(u"CES_ORIGEM", Value); }
String TdmdVtTransferenciaEstoque::GetCentroDeEstoqueDestino() { return LeTexto(u"CES_DESTINO"); }
void TdmdVtTransferenciaEstoque::SetCentroDeEstoqueDestino(const String& Value) { GravaCodigo(u"CES_DESTINO", Value); }
String TdmdVtTransferenciaEstoque::GetDescricao() { return LeTexto(u"DESCRICAO"); }
void TdmdVtTransferenciaEstoque::SetDescricao(const String& Value) { GravaTexto(u"DESCRICAO", Value); }
TDateTime TdmdVtTransferenciaEstoque::GetHora() { return LeData(u"HORA"); }
void TdmdVtTransferenciaEstoque::SetHora(TDateTime Value) { GravaData(u"HORA", TimeOnly(Value)); }
IPtr<IItensTransferenciaEstoque> TdmdVtTransferenciaEstoque::GetItensTransferenciaEstoque() {
  // Wraps the module created in the constructor, so every call reaches the same items rather than
  // a copy.
  return IPtr<IItensTransferenciaEstoque>(fItensTransferenciaEstoque);
}

TdmdVtItensTransferenciaEstoque::TdmdVtItensTransferenciaEstoque(TComponent* AOwner)
    : TItensDocumentoEstoqueDe<IItensTransferenciaEstoque>(AOwner, DescricaoTransferencia()) {
  // TES_CODIGO has the width of the header's CODIGO, 11, because it holds that code. SEQUENCIAL
  // comes after PRO_CODIGO in the key, so one product may appear on several lines of a transfer.
  // TES_CODIGO and QUANTIDADE must keep the names given in DescricaoTransferencia.
  qryITE = DeclaraQueryPrincipal(u"ITE", u"EMP_CODIGO;TES_CODIGO;PRO_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"TES_CODIGO", TNqFieldType::ftString, 11},
                                  {u"PRO_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"QUANTIDADE", TNqFieldType::ftFloat},
                                  {u"LOT_SEQUENCIAL", TNqFieldType::ftInteger}});
}
