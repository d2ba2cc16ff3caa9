/*
 * Keeps the supplier registry: one FRN row is found, edited through the accessors, and saved or
 * deleted together with its audit row. Post first checks the registry codes and draws a missing
 * supplier code, then fills the unset columns, writes the row and records the audit inside one
 * unit. Delete takes its audit values before the row goes. Supplier codes are zero-padded to a
 * fixed width both when set and when searched, and the bank can be given by its code or by its
 * number.
 */
#include "commercial/VtFornecedor.h"

#include "commercial/VtRegistros.h"
#include "facade/VtConsultas.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

namespace {

// Shared by the column declaration, SetCodigo and FindCodigo. The stored form and the searched
// form must have the same width, or a search by code would miss existing suppliers.
constexpr int kTamanhoCodigo = 6;

}  // namespace

TdmdVtFornecedor::TdmdVtFornecedor(TComponent* AOwner) : TRegistroDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icLimpa;
  qryFRN = DeclaraQueryPrincipal(u"FRN", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, kTamanhoCodigo, 20},
                                  {u"NOME", TNqFieldType::ftString, 40, 60},
                                  {u"GFR_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CNPJCPF", TNqFieldType::ftString, 14, 20},
                                  {u"ENDCEP", TNqFieldType::ftString, 8, 9},
                                  {u"ENDLOGRADOURO", TNqFieldType::ftString, 60},
                                  {u"ENDNUMERO", TNqFieldType::ftString, 10},
                                  {u"ENDCOMPLEMENTO", TNqFieldType::ftString, 20, 40},
                                  {u"ENDBAIRRO", TNqFieldType::ftString, 30, 40},
                                  {u"MUN_UFD_SIGLA", TNqFieldType::ftString, 2},
                                  {u"MUN_CODIGO", TNqFieldType::ftString, 5},
                                  {u"DDD", TNqFieldType::ftString, 4},
                                  {u"FONE", TNqFieldType::ftString, 20},
                                  {u"FAX", TNqFieldType::ftString, 20},
                                  {u"EMAIL", TNqFieldType::ftString, 40, 100},
                                  {u"SITE", TNqFieldType::ftString, 60},
                                  {u"CONTATO", TNqFieldType::ftString, 30},
                                  {u"CRD_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"RG", TNqFieldType::ftString, 20},
                                  {u"IE", TNqFieldType::ftString, 20},
                                  {u"IM", TNqFieldType::ftString, 20},
                                  {u"REFERENCIA", TNqFieldType::ftString, 100},
                                  {u"FINALIDADETED", TNqFieldType::ftString, 1},
                                  {u"FINALIDADEDOC", TNqFieldType::ftString, 2},
                                  {u"CELULAR", TNqFieldType::ftString, 20},
                                  {u"SERVICOPUBLICO", TNqFieldType::ftInteger},
                                  {u"LEIAUTE", TNqFieldType::ftString, 1},
                                  {u"BAN_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"AGENCIA", TNqFieldType::ftString, 10},
                                  {u"CC", TNqFieldType::ftString, 10, 20},
                                  {u"ICMS", TNqFieldType::ftInteger},
                                  {u"IPI", TNqFieldType::ftInteger},
                                  {u"DVAG", TNqFieldType::ftString, 1, 2},
                                  {u"DVCONTA", TNqFieldType::ftString, 1, 2}});
}

// Draws a code only while CODIGO is null, so a stored supplier or a code chosen by the host keeps
// its own. The counter belongs to the facade's company, and both lengths passed are the field's
// own size.
void TdmdVtFornecedor::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  if (!codigo->IsNull()) return;
  GeraCodigo(codigo, u"FRN", EmpresaFinanceiro(), codigo->Size(), codigo->Size());
}

// Reads the current row, so it must be called while the record is still there. EMPRESA is the
// session's company, whereas searches and code drawing use EmpresaFinanceiro.
String TdmdVtFornecedor::TextoAuditoria(StringView Observacao) {
  return TTextoAuditoria()
      .Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", GetCodigo())
      .Campo(u"NOME", GetNome())
      .Campo(u"CNPJCPF", GetCNPJCPF())
      .Linha(Observacao)
      .Texto();
}

void TdmdVtFornecedor::VerificaCadastros() {
  TCodigosCadastrados codigos(fConsultasCadastros);
  // A municipality code has meaning only within its state, so MUN_CODIGO is checked together with
  // the row's MUN_UFD_SIGLA. For example, a code that exists in one state is refused when the row
  // names another state without it.
  codigos.ExigeDaLinha(qryFRN, {{u"MUN_UFD_SIGLA", Cadastros::Estado},
                                {u"MUN_CODIGO", Cadastros::Municipio, TPresenca::Opcional, {}, u"MUN_UFD_SIGLA"},
                                {u"CRD_CODIGO", Cadastros::Receita},
                                {u"BAN_CODIGO", Cadastros::Banco}});
  // ExigeDaLinha only gathers the codes; this call does the checking, against the company of the
  // row itself.
  codigos.Verifica(qryFRN, LeTexto(u"EMP_CODIGO"));
}

// Works in two stages: checks and code drawing before the unit, then defaults, row and audit
// inside it. Both stages are given the same recovery mode, so a failure in either is handled
// alike.
void TdmdVtFornecedor::Post() {
  AntesDaUnidade(qryFRN, TRecuperacaoSalvar::rsReabre, [this] {
    // The check comes first so that a refused supplier does not use up a number of the sequence.
    VerificaCadastros();
    SequencialNeeded();
  });
  SalvaComoUmaUnidade(
      qryFRN,
      [this] {
        // Only nulls are replaced: texts the host left unset are stored as empty, and those it did
        // set are untouched.
        for (StringView texto : {u"FINALIDADETED", u"FINALIDADEDOC", u"LEIAUTE"})
          if (Campo(texto)->IsNull()) GravaTexto(texto, String());
        // With ICMS set to 1 and IPI never set, the row is stored with ICMS 1 and IPI 0.
        for (StringView indicador : {u"SERVICOPUBLICO", u"ICMS", u"IPI"})
          if (Campo(indicador)->IsNull()) GravaInteiro(indicador, 0);
        // The defaults above have to be in place by now, since this ends the editing of the row
        // and passes it to the cache.
        qryFRN->Post();
        // The supplier is written before its audit row, so a write that fails raises its error
        // before any audit is recorded.
        AplicaEConfirma({qryFRN});
        // The same remark for an insertion.
        GravaAuditoria(u"FRN", Intencao, GetCodigo(), TextoAuditoria(u"Editado através da DARuz.dll"));
      },
      TRecuperacaoSalvar::rsReabre);
}

// The deletion and its audit row form one unit, so neither stands without the other.
void TdmdVtFornecedor::Delete() {
  Intencao = u"E";
  // Must come before the reads below, which need a current record.
  VerificaSelecionado(qryFRN);
  // Code and text are copied now because the callback runs around the deletion, when the current
  // row can no longer be relied on to hold them.
  const String codigo = GetCodigo();
  const String texto = TextoAuditoria(u"Excluído através da DARuz.dll");
  ExcluiComoUmaUnidade(qryFRN, {}, [&] { GravaAuditoria(u"FRN", u"E", codigo, texto); });
}

// Compares the text exactly as given, and SetCNPJCPF stores it as given too. A number saved
// without punctuation is therefore not found by its punctuated form.
bool TdmdVtFornecedor::Find(const String& CNPJCPF) {
  return AbreComValores(qryFRN, u"EMP_Codigo=:EMP_Codigo and CNPJCPF=:CNPJCPF",
                        {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"CNPJCPF", CNPJCPF}});
}

// Applies the same padding as SetCodigo before searching, so "42" finds the supplier stored as
// "000042".
bool TdmdVtFornecedor::FindCodigo(const String& Codigo) {
  return AbreComValores(
      qryFRN, u"EMP_Codigo=:EMP_Codigo and CODIGO=:Codigo",
      {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", FillLeft(TrimTrailingSpaces(Codigo), kTamanhoCodigo, u'0')}});
}

// The number is not a column of FRN: it is looked up from the stored bank code, within the company
// of the row.
String TdmdVtFornecedor::GetBancoNumero() { return NumeroBancoPorCodigo(LeTexto(u"EMP_CODIGO"), GetBanco()); }

// A bank already chosen wins: once BAN_CODIGO is filled, the number is ignored without an error.
// To change the bank by number, clear it first with a blank SetBanco.
void TdmdVtFornecedor::SetBancoNumero(const String& Value) {
  if (!IsBlank(GetBanco())) return;
  SetBanco(CodigoBancoPorNumero(LeTexto(u"EMP_CODIGO"), Value));
}

// A blank value is ignored, so the previous branch stays and cannot be cleared through here.
// Shorter values are padded to five characters: "123" is stored as "00123".
void TdmdVtFornecedor::SetAgencia(const String& Value) {
  if (!IsBlank(Value)) GravaTexto(u"AGENCIA", FillLeft(Value, 5, u'0'));
}

// Follows the same rule as SetAgencia with ten characters: "12345" becomes "0000012345", and a
// blank leaves the account as it was.
void TdmdVtFornecedor::SetCC(const String& Value) {
  if (!IsBlank(Value)) GravaTexto(u"CC", FillLeft(Value, 10, u'0'));
}

String TdmdVtFornecedor::GetCodigo() { return LeTexto(u"CODIGO"); }
void TdmdVtFornecedor::SetCodigo(const String& Value) {
  // Trailing spaces go before the padding; otherwise "42" followed by two spaces would count as
  // four characters and become "0042" with the spaces kept.
  GravaTexto(u"CODIGO", FillLeft(TrimTrailingSpaces(Value), kTamanhoCodigo, u'0'));
}
String TdmdVtFornecedor::GetNome() { return LeTexto(u"NOME"); }
void TdmdVtFornecedor::SetNome(const String& Value) { GravaTexto(u"NOME", Value); }
String TdmdVtFornecedor::GetCNPJCPF() { return LeTexto(u"CNPJCPF"); }
void TdmdVtFornecedor::SetCNPJCPF(const String& Value) { GravaTexto(u"CNPJCPF", Value); }
String TdmdVtFornecedor::GetCEP() { return LeTexto(u"ENDCEP"); }
void TdmdVtFornecedor::SetCEP(const String& Value) { GravaTexto(u"ENDCEP", Value); }
String TdmdVtFornecedor::GetLogradouro() { return LeTexto(u"ENDLOGRADOURO"); }
void TdmdVtFornecedor::SetLogradouro(const String& Value) { GravaTexto(u"ENDLOGRADOURO", Value); }
String TdmdVtFornecedor::GetBairro() { return LeTexto(u"ENDBAIRRO"); }
void TdmdVtFornecedor::SetBairro(const String& Value) { GravaTexto(u"ENDBAIRRO", Value); }
String TdmdVtFornecedor::GetNumero() { return LeTexto(u"ENDNUMERO"); }
void TdmdVtFornecedor::SetNumero(const String& Value) { GravaTexto(u"ENDNUMERO", Value); }
String TdmdVtFornecedor::GetComplemento() { return LeTexto(u"ENDCOMPLEMENTO"); }
void TdmdVtFornecedor::SetComplemento(const String& Value) { GravaTexto(u"ENDCOMPLEMENTO", Value); }
String TdmdVtFornecedor::GetUF() { return LeTexto(u"MUN_UFD_SIGLA"); }
// A blank state becomes null. Changing the state also changes which municipality MUN_CODIGO refers
// to, so set both together.
void TdmdVtFornecedor::SetUF(const String& Value) { GravaCodigoOuNulo(u"MUN_UFD_SIGLA", Value); }
String TdmdVtFornecedor::GetCidade() { return LeTexto(u"MUN_CODIGO"); }
void TdmdVtFornecedor::SetCidade(const String& Value) { GravaCodigoOuNulo(u"MUN_CODIGO", Value); }
String TdmdVtFornecedor::GetDDD() { return LeTexto(u"DDD"); }
void TdmdVtFornecedor::SetDDD(const String& Value) { GravaTexto(u"DDD", Value); }
String TdmdVtFornecedor::GetFone() { return LeTexto(u"FONE"); }
void TdmdVtFornecedor::SetFone(const String& Value) { GravaTexto(u"FONE", Value); }
String TdmdVtFornecedor::GetFax() { return LeTexto(u"FAX"); }
void TdmdVtFornecedor::SetFax(const String& Value) { GravaTexto(u"FAX", Value); }
String TdmdVtFornecedor::GetEmail() { return LeTexto(u"EMAIL"); }
void TdmdVtFornecedor::SetEmail(const String& Value) { GravaTexto(u"EMAIL", Value); }
String TdmdVtFornecedor::GetContato() { return LeTexto(u"CONTATO"); }
void TdmdVtFornecedor::SetContato(const String& Value) { GravaTexto(u"CONTATO", Value); }
String TdmdVtFornecedor::GetSite() { return LeTexto(u"SITE"); }
void TdmdVtFornecedor::SetSite(const String& Value) { GravaTexto(u"SITE", Value); }
String TdmdVtFornecedor::GetRG() { return LeTexto(u"RG"); }
void TdmdVtFornecedor::SetRG(const String& Value) { GravaTexto(u"RG", Value); }
String TdmdVtFornecedor::GetIE() { return LeTexto(u"IE"); }
void TdmdVtFornecedor::SetIE(const String& Value) { GravaTexto(u"IE", Value); }
String TdmdVtFornecedor::GetGrupo() { return LeTexto(u"GFR_CODIGO"); }
void TdmdVtFornecedor::SetGrupo(const String& Value) { GravaTextoOuNulo(u"GFR_CODIGO", Value); }
String TdmdVtFornecedor::GetReceita() { return LeTexto(u"CRD_CODIGO"); }
void TdmdVtFornecedor::SetReceita(const String& Value) { GravaCodigoOuNulo(u"CRD_CODIGO", Value); }
String TdmdVtFornecedor::GetIM() { return LeTexto(u"IM"); }
void TdmdVtFornecedor::SetIM(const String& Value) { GravaTexto(u"IM", Value); }
String TdmdVtFornecedor::GetReferencia() { return LeTexto(u"REFERENCIA"); }
void TdmdVtFornecedor::SetReferencia(const String& Value) { GravaTexto(u"REFERENCIA", Value); }
String TdmdVtFornecedor::GetFinalidadeTED() { return LeTexto(u"FINALIDADETED"); }
// May be left unset: Post turns a null here, in FINALIDADEDOC and in LEIAUTE into an empty text.
void TdmdVtFornecedor::SetFinalidadeTED(const String& Value) { GravaTexto(u"FINALIDADETED", Value); }
String TdmdVtFornecedor::GetFinalidadeDOC() { return LeTexto(u"FINALIDADEDOC"); }
void TdmdVtFornecedor::SetFinalidadeDOC(const String& Value) { GravaTexto(u"FINALIDADEDOC", Value); }
String TdmdVtFornecedor::GetCelular() { return LeTexto(u"CELULAR"); }
void TdmdVtFornecedor::SetCelular(const String& Value) { GravaTexto(u"CELULAR", Value); }
std::int32_t TdmdVtFornecedor::GetServicoPublico() { return LeInteiro(u"SERVICOPUBLICO"); }
void TdmdVtFornecedor::SetServicoPublico(std::int32_t Value) { GravaInteiro(u"SERVICOPUBLICO", Value); }
String TdmdVtFornecedor::GetLeiaute() { return LeTexto(u"LEIAUTE"); }
void TdmdVtFornecedor::SetLeiaute(const String& Value) { GravaTexto(u"LEIAUTE", Value); }
String TdmdVtFornecedor::GetBanco() { return LeTexto(u"BAN_CODIGO"); }
// Replaces the bank unconditionally, unlike SetBancoNumero. A blank stores null, which lets a
// later SetBancoNumero take effect.
void TdmdVtFornecedor::SetBanco(const String& Value) { GravaCodigoOuNulo(u"BAN_CODIGO", Value); }
String TdmdVtFornecedor::GetAgencia() { return LeTexto(u"AGENCIA"); }
String TdmdVtFornecedor::GetCC() { return LeTexto(u"CC"); }
String TdmdVtFornecedor::GetDvAG() { return LeTexto(u"DVAG"); }
// The digit has its own column and is stored as given, outside the zero-padding of the branch
// number.
void TdmdVtFornecedor::SetDvAg(const String& Value) { GravaTexto(u"DVAG", Value); }
String TdmdVtFornecedor::GetDvConta() { return LeTexto(u"DVCONTA"); }
void TdmdVtFornecedor::SetDvConta(const String& Value) { GravaTexto(u"DVCONTA", Value); }
std::int32_t TdmdVtFornecedor::GetIPI() { return LeInteiro(u"IPI"); }
// Zero and never set end up the same once saved, because Post stores 0 for a null; the same holds
// for ICMS and SERVICOPUBLICO.
void TdmdVtFornecedor::SetIPI(std::int32_t Value) { GravaInteiro(u"IPI", Value); }
std::int32_t TdmdVtFornecedor::GetICMS() { return LeInteiro(u"ICMS"); }
void TdmdVtFornecedor::SetICMS(std::int32_t Value) { GravaInteiro(u"ICMS", Value); }
