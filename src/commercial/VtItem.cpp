/*
 * Keeps product rows of table PRO behind one query, qryPRO, which look-ups, lists, accessors,
 * saves and deletions all share. A look-up or list reopens that query with a new selection
 * filtered by company, so it also changes the product the getters and setters work on. Setters
 * write only into the current row; nothing is stored until Post, which first checks the registry
 * codes and draws a missing code, then saves and audits inside one unit. Delete follows the same
 * pattern, with its audit data gathered beforehand.
 */
#include "commercial/VtItem.h"

#include "commercial/VtRegistros.h"
#include "framework/data/NqDBRoutines.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

// Codes are stored cut to this width and filled on the left with "0".
constexpr int kTamanhoCodigo = 10;

// The flags Post turns from null into 0.
constexpr StringView kIndicadores[] = {u"IPIFIXO", u"ICMSSUBSTITUICAO", u"CSL",         u"COFINS",
                                       u"PIS",     u"IRRF",             u"DEDUCAOICMS", u"ICMS"};

}  // namespace

// Declares the columns qryPRO carries, with the company and the code together as key, since the
// same code may occur in several companies. The accessors below address their columns by these
// same names, so a column renamed or dropped here must change there too. GIT_CODIGO is declared
// although this class has no accessor for it.
TdmdVtItem::TdmdVtItem(TComponent* AOwner) : TRegistroDe(AOwner) {
  qryPRO = DeclaraQueryPrincipal(u"PRO", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, kTamanhoCodigo, 20},
                                  {u"NOME", TNqFieldType::ftString, 40, 60},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"UNIDADE", TNqFieldType::ftString, 3, 6},
                                  {u"ICMSSUBSTTIPO", TNqFieldType::ftString, 1},
                                  {u"COMPDESCRICAO", TNqFieldType::ftString, 250},
                                  {u"CODUTILIZADOESTFISCAL", TNqFieldType::ftString, 60},
                                  {u"CODIGONCM", TNqFieldType::ftString, 20},
                                  {u"GIT_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO_BARRA", TNqFieldType::ftString, 40},
                                  {u"CODIGO_BARRA_UT", TNqFieldType::ftString, 20},
                                  {u"CODIGONVE", TNqFieldType::ftString, 20},
                                  {u"ANP_CODIGO", TNqFieldType::ftString, 9},
                                  {u"CODPROFISCAL", TNqFieldType::ftInteger},
                                  {u"REGISTROANVISA", TNqFieldType::ftString, 20},
                                  {u"CRD_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"REFERENCIA", TNqFieldType::ftString, 20},
                                  {u"UTILIZARALIQUOTANCM", TNqFieldType::ftInteger},
                                  {u"CLASSIFICACAOFISCAL", TNqFieldType::ftString, 10},
                                  {u"DESCRICAOUNIDADE", TNqFieldType::ftString, 60},
                                  {u"ICMS", TNqFieldType::ftInteger},
                                  {u"DEDUCAOICMS", TNqFieldType::ftInteger},
                                  {u"IRRF", TNqFieldType::ftInteger},
                                  {u"PIS", TNqFieldType::ftInteger},
                                  {u"COFINS", TNqFieldType::ftInteger},
                                  {u"CSL", TNqFieldType::ftInteger},
                                  {u"ALIQUOTAIPI", TNqFieldType::ftFloat},
                                  {u"STI_CODIGO", TNqFieldType::ftString, 2},
                                  {u"STF_CODIGO", TNqFieldType::ftString, 2},
                                  {u"STS_CODIGO", TNqFieldType::ftString, 2},
                                  {u"NAR_SEQCOFINS", TNqFieldType::ftInteger},
                                  {u"NAR_SEQPIS", TNqFieldType::ftInteger},
                                  {u"ICMSSUBSTITUICAO", TNqFieldType::ftInteger},
                                  {u"ICMSSUBSTAGREGACAO", TNqFieldType::ftFloat},
                                  {u"ICMSSUBSTVALORPAUTA", TNqFieldType::ftFloat},
                                  {u"IPIFIXO", TNqFieldType::ftInteger},
                                  {u"VALORIPIFIXO", TNqFieldType::ftFloat},
                                  {u"CIT_CODIGO", TNqFieldType::ftString, 4},
                                  {u"AIT_CODIGO", TNqFieldType::ftString, 4},
                                  {u"MIT_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CFOP_CODIGODENTROESTADO", TNqFieldType::ftString, 4},
                                  {u"STA_CODIGO", TNqFieldType::ftString, 1},
                                  {u"STB_CODIGO", TNqFieldType::ftString, 2}});
}

// ---- editing

void TdmdVtItem::Close() { qryPRO->Close(); }

// Leaves a code that is already there untouched, so saving an existing product again keeps its
// number. Otherwise GeraCodigo numbers within the company: with "0000000041" as the greatest code
// the new product gets "0000000042". The widths come from the field itself rather than from
// kTamanhoCodigo, so the declaration in the constructor governs them.
void TdmdVtItem::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  if (!codigo->IsNull()) return;
  GeraCodigo(codigo, u"PRO", EmpresaFinanceiro(), codigo->Size(), codigo->Size());
}

// Reads code and name from the current row, so it must run while the product is still current:
// Post calls it after the row is written, when a drawn code is already in place, and Delete before
// the row goes. The remark comes last, under the data lines.
String TdmdVtItem::TextoAuditoria(StringView Observacao) {
  return TTextoAuditoria()
      .Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", GetCodigo())
      .Campo(u"NOME", GetNome())
      .Linha(Observacao)
      .Texto();
}

// The look-ups live in fConsultasCadastros and outlast this call, while the list of codes to check
// is built anew for each save.
void TdmdVtItem::VerificaCadastros() {
  TCodigosCadastrados codigos(fConsultasCadastros);
  // Only these four columns are checked. STI_CODIGO, STF_CODIGO, STS_CODIGO, CIT_CODIGO,
  // AIT_CODIGO and MIT_CODIGO are not looked up here; a further registry to be checked needs its
  // own pair in this list.
  codigos.ExigeDaLinha(qryPRO, {{u"CRD_CODIGO", Cadastros::Receita},
                                {u"CFOP_CODIGODENTROESTADO", Cadastros::Cfop},
                                {u"STA_CODIGO", Cadastros::SituacaoTributariaA},
                                {u"STB_CODIGO", Cadastros::SituacaoTributariaB}});
  // The company comes from the product's own row, not from the session, so the codes are sought
  // where the product belongs.
  codigos.Verifica(qryPRO, LeTexto(u"EMP_CODIGO"));
}

// Works in two stages: what can refuse the product or number it comes first, then the unit that
// writes. Both stages are given rsReabre, so the same recovery applies wherever a database error
// strikes.
void TdmdVtItem::Post() {
  // The check precedes the numbering: an unregistered code raises an exception, SequencialNeeded
  // is then not reached, and the refused product has no code drawn for it.
  AntesDaUnidade(qryPRO, TRecuperacaoSalvar::rsReabre, [this] {
    VerificaCadastros();
    SequencialNeeded();
  });
  // The order inside the unit matters: defaults while the row can still be edited, then the row
  // itself, then the audit. An exception in any step leaves the function and lets
  // SalvaComoUmaUnidade undo the whole.
  SalvaComoUmaUnidade(
      qryPRO,
      [this] {
        // Only null is replaced; a flag the host set, 0 included, keeps its value. Other integer
        // columns, such as CODPROFISCAL, UTILIZARALIQUOTANCM and the NAR_SEQ pair, are not in the
        // list and stay null when unset.
        for (StringView indicador : kIndicadores)
          if (Campo(indicador)->IsNull()) GravaInteiro(indicador, 0);
        // Runs after the loop, so an unset ICMSSUBSTITUICAO already counts as 0 here. Null flag
        // and blank type give "A"; flag 0 and type "B" keep "B"; flag 1 and blank type stay blank.
        // Trim makes a type of mere spaces count as blank.
        if (Trim(GetICMSSUBSTTIPO()).empty() && GetICMSSUBSTITUICAO() == 0) SetICMSSUBSTTIPO(u"A");
        qryPRO->Post();
        AplicaEConfirma({qryPRO});
        // Reads the code only now, so the audit row of a new product carries the number
        // SequencialNeeded drew.
        GravaAuditoria(u"PRO", Intencao, GetCodigo(), TextoAuditoria(u"Editado através da DARuz.dll"), 6);
      },
      TRecuperacaoSalvar::rsReabre);
}

// Checks that a product is selected before anything is read from the row, since the audit data
// would otherwise have no product to come from.
void TdmdVtItem::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryPRO);
  // Code and text are copied before the deletion, because the audit must describe a product that
  // is no longer the current row once deleted. The lambda below holds both by reference, so it may
  // run only while this method is active.
  const String codigo = GetCodigo();
  const String texto = TextoAuditoria(u"Exclusão de Item a partir da DARuz.dll");
  ExcluiComoUmaUnidade(qryPRO, {}, [&] { GravaAuditoria(u"PRO", u"E", codigo, texto, 6); });
}

// ---- look-ups and lists

bool TdmdVtItem::FindCodigo(const String& Codigo) {
  // The argument gets the same trimming and filling as in SetCodigo, otherwise short input would
  // miss the stored form: "123" is sought as "0000000123".
  return AbreComValores(
      qryPRO, u"EMP_Codigo=:EMP_Codigo and CODIGO=:Codigo",
      {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", FillLeft(TrimTrailingSpaces(Codigo), kTamanhoCodigo, u'0')}});
}

// The fiscal code is compared as given, without trimming or filling, unlike in FindCodigo. On
// success the product found becomes the current one and its code is returned; without a match the
// result is an empty text.
String TdmdVtItem::FindCODUTILIZADOESTFISCAL(const String& CODUTILIZADOESTFISCAL) {
  if (!AbreComValores(qryPRO, u"EMP_Codigo=:EMP_Codigo and CODUTILIZADOESTFISCAL=:CodigoFiscal",
                      {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"CodigoFiscal", CODUTILIZADOESTFISCAL}}))
    return String();
  return GetCodigo();
}

// Replaces the selection of qryPRO, so a product found earlier is no longer the one selected. The
// result of the opening is ignored because a company without products simply has no rows to list.
IListaItens TdmdVtItem::GetListaItens() {
  AbreComValores(qryPRO, u"EMP_Codigo=:EMP_Codigo", {{u"EMP_Codigo", EmpresaFinanceiro()}});
  return LinhasDosCampos(qryPRO);
}

// Exists, rather than a join with EPR, lists a product once even if several EPR rows tie it to the
// same centre. CES_Codigo is passed on unfilled, so the caller must give it in its stored form.
// The selection of qryPRO is replaced here as well.
IListaItens TdmdVtItem::GetListaItensPorCentroEstoque(const String& CES_Codigo) {
  AbreComValores(qryPRO,
                 u"EMP_Codigo=:EMP_Codigo and Exists(select * from EPR where EPR.EMP_Codigo = PRO.EMP_Codigo "
                 u"  and EPR.PRO_Codigo = PRO.Codigo   and EPR.CES_Codigo = :CES_Codigo)",
                 {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"CES_Codigo", CES_Codigo}});
  return LinhasDosCampos(qryPRO);
}

// ---- columns

String TdmdVtItem::GetCodigo() { return LeTexto(u"CODIGO"); }
// Stores the form FindCodigo searches for: "45" followed by spaces becomes "0000000045". To have a
// code drawn, leave this unset, since SequencialNeeded acts only on null and filling turns an
// empty text into zeros.
void TdmdVtItem::SetCodigo(const String& Value) {
  GravaTexto(u"CODIGO", FillLeft(TrimTrailingSpaces(Value), kTamanhoCodigo, u'0'));
}
String TdmdVtItem::GetNome() { return LeTexto(u"NOME"); }
void TdmdVtItem::SetNome(const String& Value) { GravaTexto(u"NOME", Value); }
double TdmdVtItem::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtItem::SetValor(double Value) { GravaReal(u"VALOR", Value); }
String TdmdVtItem::GetUnidade() { return LeTexto(u"UNIDADE"); }
void TdmdVtItem::SetUnidade(const String& Value) { GravaTexto(u"UNIDADE", Value); }
String TdmdVtItem::GetICMSSUBSTTIPO() { return LeTexto(u"ICMSSUBSTTIPO"); }
// A blank value lasts through Post only when ICMSSUBSTITUICAO is not 0.
void TdmdVtItem::SetICMSSUBSTTIPO(const String& Value) { GravaTexto(u"ICMSSUBSTTIPO", Value); }
String TdmdVtItem::GetCOMPDESCRICAO() { return LeTexto(u"COMPDESCRICAO"); }
void TdmdVtItem::SetCOMPDESCRICAO(const String& Value) { GravaTexto(u"COMPDESCRICAO", Value); }
String TdmdVtItem::GetCODUTILIZADOESTFISCAL() { return LeTexto(u"CODUTILIZADOESTFISCAL"); }
void TdmdVtItem::SetCODUTILIZADOESTFISCAL(const String& Value) { GravaTexto(u"CODUTILIZADOESTFISCAL", Value); }
String TdmdVtItem::GetCODIGONCM() { return LeTexto(u"CODIGONCM"); }
void TdmdVtItem::SetCODIGONCM(const String& Value) { GravaTexto(u"CODIGONCM", Value); }
String TdmdVtItem::GetCODIGO_BARRA() { return LeTexto(u"CODIGO_BARRA"); }
void TdmdVtItem::SetCODIGO_BARRA(const String& Value) { GravaTexto(u"CODIGO_BARRA", Value); }
String TdmdVtItem::GetCODIGO_BARRA_UT() { return LeTexto(u"CODIGO_BARRA_UT"); }
void TdmdVtItem::SetCODIGO_BARRA_UT(const String& Value) { GravaTexto(u"CODIGO_BARRA_UT", Value); }
String TdmdVtItem::GetCODIGONVE() { return LeTexto(u"CODIGONVE"); }
void TdmdVtItem::SetCODIGONVE(const String& Value) { GravaTexto(u"CODIGONVE", Value); }
String TdmdVtItem::GetANP_CODIGO() { return LeTexto(u"ANP_CODIGO"); }
void TdmdVtItem::SetANP_CODIGO(const String& Value) { GravaTexto(u"ANP_CODIGO", Value); }
std::int32_t TdmdVtItem::GetCODPROFISCAL() { return LeInteiro(u"CODPROFISCAL"); }
void TdmdVtItem::SetCODPROFISCAL(std::int32_t Value) { GravaInteiro(u"CODPROFISCAL", Value); }
String TdmdVtItem::GetREGISTROANVISA() { return LeTexto(u"REGISTROANVISA"); }
void TdmdVtItem::SetREGISTROANVISA(const String& Value) { GravaTexto(u"REGISTROANVISA", Value); }
String TdmdVtItem::GetCRD_CODIGO() { return LeTexto(u"CRD_CODIGO"); }
// Checked against its registry at Post, not here, so a wrong code is accepted until the product is
// saved.
void TdmdVtItem::SetCRD_CODIGO(const String& Value) { GravaCodigoOuNulo(u"CRD_CODIGO", Value); }
String TdmdVtItem::GetREFERENCIA() { return LeTexto(u"REFERENCIA"); }
void TdmdVtItem::SetREFERENCIA(const String& Value) { GravaTexto(u"REFERENCIA", Value); }
std::int32_t TdmdVtItem::GetUTILIZARALIQUOTANCM() { return LeInteiro(u"UTILIZARALIQUOTANCM"); }
void TdmdVtItem::SetUTILIZARALIQUOTANCM(std::int32_t Value) { GravaInteiro(u"UTILIZARALIQUOTANCM", Value); }
String TdmdVtItem::GetCLASSIFICACAOFISCAL() { return LeTexto(u"CLASSIFICACAOFISCAL"); }
void TdmdVtItem::SetCLASSIFICACAOFISCAL(const String& Value) { GravaTexto(u"CLASSIFICACAOFISCAL", Value); }
String TdmdVtItem::GetDESCRICAOUNIDADE() { return LeTexto(u"DESCRICAOUNIDADE"); }
void TdmdVtItem::SetDESCRICAOUNIDADE(const String& Value) { GravaTexto(u"DESCRICAOUNIDADE", Value); }
std::int32_t TdmdVtItem::GetICMS() { return LeInteiro(u"ICMS"); }
void TdmdVtItem::SetICMS(std::int32_t Value) { GravaInteiro(u"ICMS", Value); }
std::int32_t TdmdVtItem::GetDEDUCAOICMS() { return LeInteiro(u"DEDUCAOICMS"); }
void TdmdVtItem::SetDEDUCAOICMS(std::int32_t Value) { GravaInteiro(u"DEDUCAOICMS", Value); }
std::int32_t TdmdVtItem::GetIRRF() { return LeInteiro(u"IRRF"); }
void TdmdVtItem::SetIRRF(std::int32_t Value) { GravaInteiro(u"IRRF", Value); }
std::int32_t TdmdVtItem::GetPIS() { return LeInteiro(u"PIS"); }
void TdmdVtItem::SetPIS(std::int32_t Value) { GravaInteiro(u"PIS", Value); }
std::int32_t TdmdVtItem::GetCOFINS() { return LeInteiro(u"COFINS"); }
void TdmdVtItem::SetCOFINS(std::int32_t Value) { GravaInteiro(u"COFINS", Value); }
std::int32_t TdmdVtItem::GetCSL() { return LeInteiro(u"CSL"); }
void TdmdVtItem::SetCSL(std::int32_t Value) { GravaInteiro(u"CSL", Value); }
double TdmdVtItem::GetALIQUOTAIPI() { return LeReal(u"ALIQUOTAIPI"); }
void TdmdVtItem::SetALIQUOTAIPI(double Value) { GravaReal(u"ALIQUOTAIPI", Value); }
String TdmdVtItem::GetSTI_Codigo() { return LeTexto(u"STI_CODIGO"); }
// This and the other codes written through SetFieldFromVariant are not among those
// VerificaCadastros looks up.
void TdmdVtItem::SetSTI_Codigo(const String& Value) { SetFieldFromVariant(Campo(u"STI_CODIGO"), Variant(Value)); }
String TdmdVtItem::GetSTF_Codigo() { return LeTexto(u"STF_CODIGO"); }
void TdmdVtItem::SetSTF_Codigo(const String& Value) { SetFieldFromVariant(Campo(u"STF_CODIGO"), Variant(Value)); }
String TdmdVtItem::GetSTS_Codigo() { return LeTexto(u"STS_CODIGO"); }
void TdmdVtItem::SetSTS_Codigo(const String& Value) { SetFieldFromVariant(Campo(u"STS_CODIGO"), Variant(Value)); }
std::int32_t TdmdVtItem::GetNAR_SEQCOFINS() { return LeInteiro(u"NAR_SEQCOFINS"); }
void TdmdVtItem::SetNAR_SEQCOFINS(std::int32_t Value) {
  SetFieldFromVariant(Campo(u"NAR_SEQCOFINS"), Variant(Value));
}
std::int32_t TdmdVtItem::GetNAR_SEQPIS() { return LeInteiro(u"NAR_SEQPIS"); }
void TdmdVtItem::SetNAR_SEQPIS(std::int32_t Value) { SetFieldFromVariant(Campo(u"NAR_SEQPIS"), Variant(Value)); }
std::int32_t TdmdVtItem::GetICMSSUBSTITUICAO() { return LeInteiro(u"ICMSSUBSTITUICAO"); }
// Also steers the default of ICMSSUBSTTIPO in Post: 0 allows "A" to be filled in, another value
// leaves the type as the host gave it.
void TdmdVtItem::SetICMSSUBSTITUICAO(std::int32_t Value) { GravaInteiro(u"ICMSSUBSTITUICAO", Value); }
double TdmdVtItem::GetICMSSUBSTAGREGACAO() { return LeReal(u"ICMSSUBSTAGREGACAO"); }
void TdmdVtItem::SetICMSSUBSTAGREGACAO(double Value) { GravaReal(u"ICMSSUBSTAGREGACAO", Value); }
double TdmdVtItem::GetICMSSUBSTVALORPAUTA() { return LeReal(u"ICMSSUBSTVALORPAUTA"); }
void TdmdVtItem::SetICMSSUBSTVALORPAUTA(double Value) { GravaReal(u"ICMSSUBSTVALORPAUTA", Value); }
std::int32_t TdmdVtItem::GetIPIFIXO() { return LeInteiro(u"IPIFIXO"); }
void TdmdVtItem::SetIPIFIXO(std::int32_t Value) { GravaInteiro(u"IPIFIXO", Value); }
double TdmdVtItem::GetVALORIPIFIXO() { return LeReal(u"VALORIPIFIXO"); }
void TdmdVtItem::SetVALORIPIFIXO(double Value) { GravaReal(u"VALORIPIFIXO", Value); }
String TdmdVtItem::GetCIT_CODIGO() { return LeTexto(u"CIT_CODIGO"); }
void TdmdVtItem::SetCIT_CODIGO(const String& Value) { SetFieldFromVariant(Campo(u"CIT_CODIGO"), Variant(Value)); }
String TdmdVtItem::GetAIT_CODIGO() { return LeTexto(u"AIT_CODIGO"); }
void TdmdVtItem::SetAIT_CODIGO(const String& Value) { SetFieldFromVariant(Campo(u"AIT_CODIGO"), Variant(Value)); }
String TdmdVtItem::GetMIT_CODIGO() { return LeTexto(u"MIT_CODIGO"); }
void TdmdVtItem::SetMIT_CODIGO(const String& Value) { SetFieldFromVariant(Campo(u"MIT_CODIGO"), Variant(Value)); }
String TdmdVtItem::GetCFOP_CODIGODENTROESTADO() { return LeTexto(u"CFOP_CODIGODENTROESTADO"); }
// Looked up by VerificaCadastros at Post, as are STA_CODIGO and STB_CODIGO below; the setters of
// all these share GravaCodigoOuNulo with CRD_CODIGO.
void TdmdVtItem::SetCFOP_CODIGODENTROESTADO(const String& Value) {
  GravaCodigoOuNulo(u"CFOP_CODIGODENTROESTADO", Value);
}
String TdmdVtItem::GetSTA_CODIGO() { return LeTexto(u"STA_CODIGO"); }
void TdmdVtItem::SetSTA_CODIGO(const String& Value) { GravaCodigoOuNulo(u"STA_CODIGO", Value); }
String TdmdVtItem::GetSTB_CODIGO() { return LeTexto(u"STB_CODIGO"); }
void TdmdVtItem::SetSTB_CODIGO(const String& Value) { GravaCodigoOuNulo(u"STB_CODIGO", Value); }
