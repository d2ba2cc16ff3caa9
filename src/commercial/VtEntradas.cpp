/*
 * Fits stock entries onto the shared stock-document modules. One constant description names the
 * tables, the linking column, the quantity columns, the movement and the registry codes, and both
 * the header and the items module are built on it. The header's constructor declares its columns,
 * creates the items module under itself and hands it to the base class, whose Post and Delete then
 * treat the two as one document. The accessors only move values between the interface and the
 * current row, so a value set here waits for the header's Post to be stored.
 */
#include "commercial/VtEntradas.h"

#include "facade/VtNovoModulo.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

// The static is built at the first call and lasts as long as the process, which the modules need
// because they keep a reference to it. Header and items share this one object, so they cannot
// disagree about tables or columns.
const TDescricaoDocumento& DescricaoEntradas() {
  // The values are positional and follow the field order of TDescricaoDocumento. With both
  // quantity columns given, a row with QUANTIDADE 3 and FATORCONVERSAO 12 moves 36 units.
  // CES_CODIGO stands only in the movement, which already has it checked as a required code.
  static const TDescricaoDocumento descricao{
      u"ENT",
      u"IEN",
      u"ENT_CODIGO",
      u"QUANTIDADE",
      u"FATORCONVERSAO",
      {{u"E", u"CES_CODIGO"}},
      {{u"EST_CODIGO", Cadastros::Estabelecimento},
       {u"FRN_CODIGO", Cadastros::Fornecedor},
       {u"TRA_CODIGO", Cadastros::Transportadora},
       {u"CRS_CODIGO", Cadastros::CentroResultados}}};
  return descricao;
}

}  // namespace

TdmdVtEntradas::TdmdVtEntradas(TComponent* AOwner) : TDocumentoEstoqueDe<IEntradas>(AOwner, DescricaoEntradas()) {
  qryENT = DeclaraQueryPrincipal(u"ENT", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"HORA", TNqFieldType::ftDateTime},
                                  {u"FRN_CODIGO", TNqFieldType::ftString, 6, 20},
                                  {u"PED_CODIGO", TNqFieldType::ftString, 11},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"FRETE", TNqFieldType::ftFloat},
                                  {u"TRA_CODIGO", TNqFieldType::ftString, 6, 20},
                                  {u"DOCUMENTO", TNqFieldType::ftString, 100},
                                  {u"CES_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob}});
  fItensEntrada = NovoModulo<TdmdVtItensEntrada>(this);
  // The base works through its own pointer, which stays null until this call; fItensEntrada points
  // to the same module with its full type, for GetItensEntrada.
  AtribuiItens(fItensEntrada);
}

String TdmdVtEntradas::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtEntradas::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtEntradas::GetCentroDeResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtEntradas::SetCentroDeResultados(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO", Value); }
String TdmdVtEntradas::GetCentroDeEstoque() { return LeTexto(u"CES_CODIGO"); }
// Unlike the optional codes around it, the stock centre has no null variant: the entry's movement
// needs it, and a save with a blank one is refused.
void TdmdVtEntradas::SetCentroDeEstoque(const String& Value) { GravaCodigo(u"CES_CODIGO", Value); }
String TdmdVtEntradas::GetFornecedor() { return LeTexto(u"FRN_CODIGO"); }
void TdmdVtEntradas::SetFornecedor(const String& Value) { GravaCodigoOuNulo(u"FRN_CODIGO", Value); }
String TdmdVtEntradas::GetPedido() { return LeTexto(u"PED_CODIGO"); }
void TdmdVtEntradas::SetPedido(const String& Value) { GravaCodigoOuNulo(u"PED_CODIGO", Value); }
String TdmdVtEntradas::GetTransportadora() { return LeTexto(u"TRA_CODIGO"); }
void TdmdVtEntradas::SetTransportadora(const String& Value) { GravaCodigoOuNulo(u"TRA_CODIGO", Value); }
TDateTime TdmdVtEntradas::GetData() { return LeData(u"DATA"); }
// DATA also decides the year-month of a code drawn per month, so set it before anything that draws
// the code, such as appending an item.
void TdmdVtEntradas::SetData(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
TDateTime TdmdVtEntradas::GetHora() { return LeData(u"HORA"); }
// A value of some day at 14:30 keeps only 14:30 here; the day belongs to DATA.
void TdmdVtEntradas::SetHora(TDateTime Value) { GravaData(u"HORA", TimeOnly(Value)); }
String TdmdVtEntradas::GetOBS() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtEntradas::SetOBS(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
String TdmdVtEntradas::GetDocumento() { return LeTexto(u"DOCUMENTO"); }
void TdmdVtEntradas::SetDocumento(const String& Value) { GravaTexto(u"DOCUMENTO", Value); }
void TdmdVtEntradas::SetValor(double Value) { GravaReal(u"VALOR", Value); }
double TdmdVtEntradas::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtEntradas::SetFrete(double Value) { GravaReal(u"FRETE", Value); }
double TdmdVtEntradas::GetFrete() { return LeReal(u"FRETE"); }
// The host gets the very module the base holds, so rows added through it are the ones this
// header's Post writes.
IPtr<IItensEntrada> TdmdVtEntradas::GetItensEntrada() { return IPtr<IItensEntrada>(fItensEntrada); }

TdmdVtItensEntrada::TdmdVtItensEntrada(TComponent* AOwner)
    : TItensDocumentoEstoqueDe<IItensEntrada>(AOwner, DescricaoEntradas()) {
  // The columns named by the description (ENT_CODIGO, QUANTIDADE, FATORCONVERSAO) must be declared
  // here under the same names, since the shared item accessors reach them through it. PRO_CODIGO
  // and SEQUENCIAL together tell rows apart, so a product may appear twice in one entry.
  qryIEN = DeclaraQueryPrincipal(u"IEN", u"EMP_CODIGO;ENT_CODIGO;PRO_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"ENT_CODIGO", TNqFieldType::ftString, 11},
                                  {u"PRO_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"ALQIPI", TNqFieldType::ftFloat},
                                  {u"ALQICMSSUBST", TNqFieldType::ftFloat},
                                  {u"FRETE", TNqFieldType::ftFloat},
                                  {u"ICMSSOBREIPI", TNqFieldType::ftInteger},
                                  {u"LOT_SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"ALQICMSDIF", TNqFieldType::ftFloat},
                                  {u"ICMSNAODEDUZTOTAL", TNqFieldType::ftInteger},
                                  {u"ICMSBASE", TNqFieldType::ftFloat},
                                  {u"ICMSALIQ", TNqFieldType::ftFloat},
                                  {u"FreteCompoeBaseICMSSubst", TNqFieldType::ftInteger},
                                  {u"UNIDADEENTRADA", TNqFieldType::ftString, 3},
                                  {u"QUANTIDADE", TNqFieldType::ftFloat},
                                  {u"FATORCONVERSAO", TNqFieldType::ftFloat},
                                  {u"ACRESCIMO", TNqFieldType::ftFloat},
                                  {u"DESCONTO", TNqFieldType::ftFloat}});
}
