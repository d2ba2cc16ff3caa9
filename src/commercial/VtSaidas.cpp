/*
 * Fits stock issues into the shared stock document classes. One description, DescricaoSaidas,
 * names the tables, the columns and the registers their codes refer to; the header module and the
 * item module both pass it to their base constructors, so the two agree on it. Each constructor
 * then declares the columns of its own query, and the header also creates the item module. The
 * accessors only translate between typed properties and named columns; saving and moving stock are
 * left to the base classes.
 */
#include "commercial/VtSaidas.h"

#include "facade/VtNovoModulo.h"
#include "framework/system/NqStrUtils.h"

namespace {

const TDescricaoDocumento& DescricaoSaidas() {
  // Static, so it is built on the first call and the returned reference stays valid after the
  // constructors end. CRS_CODIGO and CRS_CODIGOORIGEM are both tied to the same register,
  // CentroResultados.
  static const TDescricaoDocumento descricao{u"SIT",
                                             u"ISI",
                                             u"SIT_CODIGO",
                                             u"QTDE",
                                             u"",
                                             {{u"S", u"CES_CODIGO"}},
                                             {{u"EST_CODIGO", Cadastros::Estabelecimento},
                                              {u"CRS_CODIGO", Cadastros::CentroResultados},
                                              {u"CRS_CODIGOORIGEM", Cadastros::CentroResultados},
                                              {u"REQ_CODIGO", Cadastros::Requisitante}}};
  return descricao;
}

}  // namespace

TdmdVtSaidas::TdmdVtSaidas(TComponent* AOwner) : TDocumentoEstoqueDe<ISaidas>(AOwner, DescricaoSaidas()) {
  // CODIGO is 11 wide here and so is SIT_CODIGO in the items' query, which holds this code: change
  // both together.
  qrySIT = DeclaraQueryPrincipal(u"SIT", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"REQ_CODIGO", TNqFieldType::ftString, 6},
                                  {u"CES_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"CRS_CODIGOORIGEM", TNqFieldType::ftString, 10, 20},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob},
                                  {u"HORA", TNqFieldType::ftDateTime},
                                  {u"DOCUMENTO", TNqFieldType::ftString, 100},
                                  {u"LAN_CODIGO", TNqFieldType::ftString, 11},
                                  {u"NFS_CODIGO", TNqFieldType::ftString, 11},
                                  {u"GPA_CODIGO", TNqFieldType::ftInteger}});
  // fItensSaida keeps the typed pointer that GetItensSaida hands out, while AtribuiItens gives the
  // same module to the base.
  fItensSaida = NovoModulo<TdmdVtItensSaida>(this);
  AtribuiItens(fItensSaida);
}

String TdmdVtSaidas::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtSaidas::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtSaidas::GetCentroDeResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtSaidas::SetCentroDeResultados(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO", Value); }
String TdmdVtSaidas::GetCentroDeResultadosOrigem() { return LeTexto(u"CRS_CODIGOORIGEM"); }
void TdmdVtSaidas::SetCentroDeResultadosOrigem(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGOORIGEM", Value); }
String TdmdVtSaidas::GetRequisitante() { return LeTexto(u"REQ_CODIGO"); }
void TdmdVtSaidas::SetRequisitante(const String& Value) { GravaCodigoOuNulo(u"REQ_CODIGO", Value); }
String TdmdVtSaidas::GetCentroDeEstoque() { return LeTexto(u"CES_CODIGO"); }
// Written with GravaCodigo, unlike the four codes above, which use GravaCodigoOuNulo: an issue
// cannot be saved without its stock centre.
void TdmdVtSaidas::SetCentroDeEstoque(const String& Value) { GravaCodigo(u"CES_CODIGO", Value); }
TDateTime TdmdVtSaidas::GetData() { return LeData(u"DATA"); }
// The day and the hour live in separate columns: given 45000.75, SetData keeps 45000 and SetHora
// keeps 0.75 (18:00).
void TdmdVtSaidas::SetData(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
TDateTime TdmdVtSaidas::GetHora() { return LeData(u"HORA"); }
void TdmdVtSaidas::SetHora(TDateTime Value) { GravaData(u"HORA", TimeOnly(Value)); }
String TdmdVtSaidas::GetOBS() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtSaidas::SetOBS(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
String TdmdVtSaidas::GetDocumento() { return LeTexto(u"DOCUMENTO"); }
void TdmdVtSaidas::SetDocumento(const String& Value) { GravaTexto(u"DOCUMENTO", Value); }
IPtr<IItensSaida> TdmdVtSaidas::GetItensSaida() { return IPtr<IItensSaida>(fItensSaida); }

TdmdVtItensSaida::TdmdVtItensSaida(TComponent* AOwner)
    : TItensDocumentoEstoqueDe<IItensSaida>(AOwner, DescricaoSaidas()) {
  // SEQUENCIAL is part of the key, so one product can stand on several rows of the same issue; the
  // batch is not, so it does not tell two rows apart.
  qryISI = DeclaraQueryPrincipal(u"ISI", u"EMP_CODIGO;SIT_CODIGO;PRO_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"SIT_CODIGO", TNqFieldType::ftString, 11},
                                  {u"PRO_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"QTDE", TNqFieldType::ftFloat},
                                  {u"LOT_SEQUENCIAL", TNqFieldType::ftInteger}});
}
