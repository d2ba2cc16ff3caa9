/*
 * Ties sales returns to the shared stock-document bases, in the same way as any other document
 * described by a TDescricaoDocumento. The description built here drives the checks, the reading of
 * the stored version, the balance rebuilds and the audit rows, while the constructors declare the
 * columns and pair the header with its items. The accessors then work on the header's current row,
 * and the item rows are applied when the header is saved.
 */
#include "commercial/VtDevolucoesSaida.h"

#include "facade/VtNovoModulo.h"
#include "framework/system/NqStrUtils.h"

namespace {

// Built on the first call and returned by reference afterwards, so the header and the items work
// from one description; a table or column renamed here changes for both.
const TDescricaoDocumento& DescricaoDevolucoesSaida() {
  // Both result-centre columns are checked against the same register, each for its own value. The
  // stock centre is absent from this last list because VerificaCadastros takes it from the
  // movement, where it is mandatory.
  static const TDescricaoDocumento descricao{u"DIC",
                                             u"IDI",
                                             u"DIC_CODIGO",
                                             u"QTDE",
                                             u"",
                                             {{u"C", u"CES_CODIGO"}},
                                             {{u"EST_CODIGO", Cadastros::Estabelecimento},
                                              {u"CRS_CODIGO", Cadastros::CentroResultados},
                                              {u"CRS_CODIGODESTINO", Cadastros::CentroResultados}}};
  return descricao;
}

}  // namespace

TdmdVtDevolucoesSaida::TdmdVtDevolucoesSaida(TComponent* AOwner)
    : TDocumentoEstoqueDe<IDevolucoesSaida>(AOwner, DescricaoDevolucoesSaida()) {
  // Company plus code is the key, and also the pair by which the base looks up the stored version
  // when saving or deleting.
  qryDIC = DeclaraQueryPrincipal(u"DIC", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"CES_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"HORA", TNqFieldType::ftDateTime},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"CRS_CODIGODESTINO", TNqFieldType::ftString, 10, 20},
                                  {u"ESPECIE", TNqFieldType::ftString, 5},
                                  {u"NFE_NUMERO", TNqFieldType::ftString, 47}});
  // Passing this as owner makes the return the items' master, which they ask for the current
  // document code. The assignment must follow at once, since the base reaches the items only
  // through what AtribuiItens receives.
  fItensDevolucaoSaida = NovoModulo<TdmdVtItensDevolucaoSaida>(this);
  AtribuiItens(fItensDevolucaoSaida);
}

// Exclusao changes only the closing remark. The other fields come from the current row, so a
// deletion has to build this text while the row is still there.
String TdmdVtDevolucoesSaida::TextoAuditoriaCabecalho(bool Exclusao) const {
  TTextoAuditoria texto;
  texto.Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", LeTexto(u"CODIGO"))
      .Linha(ObservacaoDocumento(Exclusao));
  return texto.Texto();
}

String TdmdVtDevolucoesSaida::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtDevolucoesSaida::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtDevolucoesSaida::GetCentroDeEstoque() { return LeTexto(u"CES_CODIGO"); }
void TdmdVtDevolucoesSaida::SetCentroDeEstoque(const String& Value) { GravaCodigo(u"CES_CODIGO", Value); }
String TdmdVtDevolucoesSaida::GetCentroDeResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtDevolucoesSaida::SetCentroDeResultados(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO", Value); }
String TdmdVtDevolucoesSaida::GetCentroDeResultadosDestino() { return LeTexto(u"CRS_CODIGODESTINO"); }
// The origin and destination result centres are written independently; setting one leaves the
// other as it was.
void TdmdVtDevolucoesSaida::SetCentroDeResultadosDestino(const String& Value) {
  GravaCodigoOuNulo(u"CRS_CODIGODESTINO", Value);
}
String TdmdVtDevolucoesSaida::GetNumeroNotaFiscal() { return LeTexto(u"NFE_NUMERO"); }
// Held as text, not as a number, so a value such as 00123 is not reduced to 123.
void TdmdVtDevolucoesSaida::SetNumeroNotaFiscal(const String& Value) { GravaTexto(u"NFE_NUMERO", Value); }
String TdmdVtDevolucoesSaida::GetEspecie() { return LeTexto(u"ESPECIE"); }
void TdmdVtDevolucoesSaida::SetEspecie(const String& Value) { GravaTexto(u"ESPECIE", Value); }
TDateTime TdmdVtDevolucoesSaida::GetData() { return LeData(u"DATA"); }
// Drops the time of day, so a host holding a single timestamp must call both SetData and SetHora
// to keep all of it.
void TdmdVtDevolucoesSaida::SetData(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
TDateTime TdmdVtDevolucoesSaida::GetHora() { return LeData(u"HORA"); }
void TdmdVtDevolucoesSaida::SetHora(TDateTime Value) { GravaData(u"HORA", TimeOnly(Value)); }
String TdmdVtDevolucoesSaida::GetOBS() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtDevolucoesSaida::SetOBS(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
// Gives access to the module created in the constructor, not to a copy: edits made through it are
// the rows the header's save applies.
IPtr<IItensDevolucoesSaida> TdmdVtDevolucoesSaida::GetItensDevolucoesSaida() {
  return IPtr<IItensDevolucoesSaida>(fItensDevolucaoSaida);
}

TdmdVtItensDevolucaoSaida::TdmdVtItensDevolucaoSaida(TComponent* AOwner)
    : TItensDocumentoEstoqueDe<IItensDevolucoesSaida>(AOwner, DescricaoDevolucoesSaida()) {
  // Cancel leaves the operation letter as it was.
  IntencaoAoCancelar = TIntencaoAoCancelar::icMantem;
  // DIC_CODIGO links a line to its return, and SEQUENCIAL tells apart lines with the same product.
  // GravaItem numbers a line when it is inserted; an edited line keeps its number.
  qryIDI = DeclaraQueryPrincipal(u"IDI", u"EMP_CODIGO;DIC_CODIGO;PRO_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"DIC_CODIGO", TNqFieldType::ftString, 11},
                                  {u"PRO_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"QTDE", TNqFieldType::ftFloat},
                                  {u"LOT_SEQUENCIAL", TNqFieldType::ftInteger}});
}
