/*
 * Ties purchase returns to the shared stock-document bases and exposes the header's columns as
 * properties. One static description names the tables, the movement and the codes to check; the
 * header and item constructors both pass it to their bases, which do the opening, saving, deleting
 * and balance rebuilding. The header creates the item module and registers it, so that saving the
 * header also applies the item rows. The accessors read and write the header's current row.
 */
#include "commercial/VtDevolucoesEntrada.h"

#include "facade/VtNovoModulo.h"
#include "framework/system/NqStrUtils.h"

namespace {

const TDescricaoDocumento& DescricaoDevolucoesEntrada() {
  // The single movement gives each rebuild one pass, as kind "F" at the centre in CES_CODIGO. The
  // last list adds the establishment and the supplier to the codes VerificaCadastros checks.
  static const TDescricaoDocumento descricao{
      u"DIF",
      u"IDF",
      u"DIF_CODIGO",
      u"QTDE",
      u"",
      {{u"F", u"CES_CODIGO"}},
      {{u"EST_CODIGO", Cadastros::Estabelecimento}, {u"FRN_CODIGO", Cadastros::Fornecedor}}};
  return descricao;
}

}  // namespace

TdmdVtDevolucoesEntrada::TdmdVtDevolucoesEntrada(TComponent* AOwner)
    : TDocumentoEstoqueDe<IDevolucoesEntrada>(AOwner, DescricaoDevolucoesEntrada()) {
  // Cancel clears the operation letter, which a save otherwise passes on to the audit row.
  IntencaoAoCancelar = TIntencaoAoCancelar::icLimpa;
  qryDIF = DeclaraQueryPrincipal(u"DIF", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"FRN_CODIGO", TNqFieldType::ftString, 6, 20},
                                  {u"CES_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob},
                                  {u"HORA", TNqFieldType::ftDateTime},
                                  {u"NFS_CODIGO", TNqFieldType::ftString, 11}});
  // The item module must be created and assigned before the first open, save or delete: the base
  // uses fItens without a null test.
  fItensDevolucao = NovoModulo<TdmdVtItensDevolucao>(this);
  AtribuiItens(fItensDevolucao);
}

// The "[DADOS]" line keeps the text from being empty, and the base skips the header's audit row
// only for an empty text.
String TdmdVtDevolucoesEntrada::TextoAuditoriaCabecalho(bool Exclusao) const {
  TTextoAuditoria texto;
  texto.Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", LeTexto(u"CODIGO"))
      .Campo(u"FRN_CODIGO", LeTexto(u"FRN_CODIGO"))
      .Campo(u"NFS_CODIGO", LeTexto(u"NFS_CODIGO"))
      .Linha(ObservacaoDocumento(Exclusao));
  return texto.Texto();
}

String TdmdVtDevolucoesEntrada::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtDevolucoesEntrada::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtDevolucoesEntrada::GetCentroDeEstoque() { return LeTexto(u"CES_CODIGO"); }
void TdmdVtDevolucoesEntrada::SetCentroDeEstoque(const String& Value) { GravaCodigo(u"CES_CODIGO", Value); }
String TdmdVtDevolucoesEntrada::GetFornecedor() { return LeTexto(u"FRN_CODIGO"); }
void TdmdVtDevolucoesEntrada::SetFornecedor(const String& Value) { GravaCodigoOuNulo(u"FRN_CODIGO", Value); }
String TdmdVtDevolucoesEntrada::GetNotaFiscal() { return LeTexto(u"NFS_CODIGO"); }
void TdmdVtDevolucoesEntrada::SetNotaFiscal(const String& Value) { GravaTexto(u"NFS_CODIGO", Value); }
TDateTime TdmdVtDevolucoesEntrada::GetData() { return LeData(u"DATA"); }
// A timestamp of 5 March 14:30 is stored here as 5 March; its 14:30 is kept only if the caller
// also passes it to SetHora.
void TdmdVtDevolucoesEntrada::SetData(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
TDateTime TdmdVtDevolucoesEntrada::GetHora() { return LeData(u"HORA"); }
void TdmdVtDevolucoesEntrada::SetHora(TDateTime Value) { GravaData(u"HORA", TimeOnly(Value)); }
String TdmdVtDevolucoesEntrada::GetOBS() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtDevolucoesEntrada::SetOBS(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
IPtr<IItensDevolucoesEntrada> TdmdVtDevolucoesEntrada::GetItensDevolucao() {
  return IPtr<IItensDevolucoesEntrada>(fItensDevolucao);
}

TdmdVtItensDevolucao::TdmdVtItensDevolucao(TComponent* AOwner)
    : TItensDocumentoEstoqueDe<IItensDevolucoesEntrada>(AOwner, DescricaoDevolucoesEntrada()) {
  // SEQUENCIAL is part of the key, so one return may list the same product on several lines.
  // PRO_CODIGO, LOT_SEQUENCIAL and QTDE are the columns the balance rebuild looks up by name.
  qryIDF = DeclaraQueryPrincipal(u"IDF", u"EMP_CODIGO;DIF_CODIGO;PRO_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"DIF_CODIGO", TNqFieldType::ftString, 11},
                                  {u"PRO_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"QTDE", TNqFieldType::ftFloat},
                                  {u"LOT_SEQUENCIAL", TNqFieldType::ftInteger}});
}
