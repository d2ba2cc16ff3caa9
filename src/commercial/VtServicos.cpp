/*
 * Keeps one company's services in a single query, qrySER, whose current row is what the getters
 * and setters read and write by column name. The find and list methods reopen that same query, so
 * each of them replaces the row the accessors work on. Post fills in a missing code, then stores
 * the row and its audit entry together; Delete gathers its audit text first and removes the row
 * afterwards. Intencao carries the operation letter that the audit of a save records.
 */
#include "commercial/VtServicos.h"

#include "commercial/VtRegistros.h"
#include "framework/data/NqQuery.h"

TdmdVtServicos::TdmdVtServicos(TComponent* AOwner) : TRegistroDe(AOwner) {
  // The accessors below address these columns by text, so a name changed here must change there
  // too. The size declared for CODIGO is also the width SequencialNeeded asks for when it draws a
  // code.
  qrySER = DeclaraQueryPrincipal(u"SER", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"NOME", TNqFieldType::ftString, 40, 60},
                                  {u"NOMEAPRESENTAR", TNqFieldType::ftString, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"ISS", TNqFieldType::ftInteger},
                                  {u"INSS", TNqFieldType::ftInteger},
                                  {u"IRRF", TNqFieldType::ftInteger},
                                  {u"PISCOFINSCSLL", TNqFieldType::ftInteger},
                                  {u"ALIQISS", TNqFieldType::ftFloat},
                                  {u"ALIQINSS", TNqFieldType::ftFloat},
                                  {u"ALIQIRRF", TNqFieldType::ftFloat},
                                  {u"ALIQPIS", TNqFieldType::ftFloat},
                                  {u"ALIQCOFINS", TNqFieldType::ftFloat},
                                  {u"ALIQCSL", TNqFieldType::ftFloat}});
}

// The condition matches only rows without a company, so services stored under a company code do
// not show up here; FindCodigo, FindNome and GetListaCompleta load those.
void TdmdVtServicos::Open() { AbreComCondicao(qrySER, u"EMP_Codigo is null"); }
void TdmdVtServicos::Close() { qrySER->Close(); }

void TdmdVtServicos::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  // A code already present is kept, so saving an edited service does not renumber it, and a caller
  // may choose the code through SetCODIGO.
  if (!codigo->IsNull()) return;
  // The greatest code is sought within the financial company: if its last service is 12, the new
  // one becomes 13.
  GeraCodigo(codigo, u"SER", EmpresaFinanceiro(), codigo->Size(), codigo->Size());
}

// Reads the code and name from the current row, so it must run while the service is still there.
// The company written is the session's, whereas the searches filter by EmpresaFinanceiro().
String TdmdVtServicos::TextoAuditoria(StringView Observacao) {
  return TTextoAuditoria()
      .Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", GetCODIGO())
      .Campo(u"NOME", GetNOME())
      .Linha(Observacao)
      .Texto();
}

void TdmdVtServicos::Post() {
  // The code is written into the record itself, so it has to be drawn before qrySER->Post() ends
  // the edit.
  AntesDaUnidade(qrySER, TRecuperacaoSalvar::rsReabre, [this] { SequencialNeeded(); });
  SalvaComoUmaUnidade(
      qrySER,
      [this] {
        // The order counts: Post closes the edit, AplicaEConfirma sends the change, and only then
        // is the audit written, with the code as stored. The audit stays inside the lambda so that
        // its failure undoes the save as well.
        qrySER->Post();
        AplicaEConfirma({qrySER});
        GravaAuditoria(u"SER", Intencao, GetCODIGO(), TextoAuditoria(u"Editado através da DARuz.dll"));
      },
      TRecuperacaoSalvar::rsReabre);
}

void TdmdVtServicos::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qrySER);
  // Code and text are copied before the deletion, because the row they come from is gone when the
  // audit is written. The lambda holds them by reference, so it must run before this method
  // returns.
  const String codigo = GetCODIGO();
  const String texto = TextoAuditoria(u"Exclusão de Item a partir da DARuz.dll");
  ExcluiComoUmaUnidade(qrySER, {}, [&] { GravaAuditoria(u"SER", u"E", codigo, texto); });
}

bool TdmdVtServicos::FindCodigo(const String& Codigo) {
  return AbreComValores(qrySER, u"EMP_Codigo=:EMP_Codigo and CODIGO=:Codigo",
                        {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", Codigo}});
}

bool TdmdVtServicos::FindNome(const String& Nome) {
  // Compares the whole name, and nothing in the condition limits the result to one row: services
  // of the same name all match.
  return AbreComValores(qrySER, u"EMP_Codigo=:EMP_Codigo and Nome=:Nome",
                        {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Nome", Nome}});
}

TLista TdmdVtServicos::GetListaCompleta() {
  // The result is not tested, so a company without services goes through LinhasDosCampos like any
  // other. A service found earlier stops being the current selection.
  AbreComValores(qrySER, u"EMP_Codigo=:EMP_Codigo", {{u"EMP_Codigo", EmpresaFinanceiro()}});
  return LinhasDosCampos(qrySER);
}

String TdmdVtServicos::GetCODIGO() { return LeTexto(u"CODIGO"); }
void TdmdVtServicos::SetCODIGO(const String& Value) { GravaTexto(u"CODIGO", Value); }
String TdmdVtServicos::GetNOME() { return LeTexto(u"NOME"); }
void TdmdVtServicos::SetNome(const String& Value) { GravaTexto(u"NOME", Value); }
String TdmdVtServicos::GetNomeApresentar() { return LeTexto(u"NOMEAPRESENTAR"); }
void TdmdVtServicos::SetNomeApresentar(const String& Value) { GravaTexto(u"NOMEAPRESENTAR", Value); }
double TdmdVtServicos::GetVALOR() { return LeReal(u"VALOR"); }
void TdmdVtServicos::SetVALOR(double Value) { GravaReal(u"VALOR", Value); }
std::int32_t TdmdVtServicos::GetISS() { return LeInteiro(u"ISS"); }
void TdmdVtServicos::SetISS(std::int32_t Value) { GravaInteiro(u"ISS", Value); }
std::int32_t TdmdVtServicos::GetINSS() { return LeInteiro(u"INSS"); }
void TdmdVtServicos::SetINSS(std::int32_t Value) { GravaInteiro(u"INSS", Value); }
std::int32_t TdmdVtServicos::GetIRRF() { return LeInteiro(u"IRRF"); }
void TdmdVtServicos::SetIRRF(std::int32_t Value) { GravaInteiro(u"IRRF", Value); }
// One integer covers the three contributions together, while their rates are kept apart in
// ALIQPIS, ALIQCOFINS and ALIQCSL.
std::int32_t TdmdVtServicos::GetPISCOFINSCSLL() { return LeInteiro(u"PISCOFINSCSLL"); }
void TdmdVtServicos::SetPISCOFINSCSLL(std::int32_t Value) { GravaInteiro(u"PISCOFINSCSLL", Value); }
double TdmdVtServicos::GetAliqISS() { return LeReal(u"ALIQISS"); }
void TdmdVtServicos::SetAliqISS(double Value) { GravaReal(u"ALIQISS", Value); }
double TdmdVtServicos::GetAliqINSS() { return LeReal(u"ALIQINSS"); }
void TdmdVtServicos::SetAliqINSS(double Value) { GravaReal(u"ALIQINSS", Value); }
double TdmdVtServicos::GetAliqIRRF() { return LeReal(u"ALIQIRRF"); }
void TdmdVtServicos::SetAliqIRRF(double Value) { GravaReal(u"ALIQIRRF", Value); }
double TdmdVtServicos::GetAliqPIS() { return LeReal(u"ALIQPIS"); }
void TdmdVtServicos::SetAliqPIS(double Value) { GravaReal(u"ALIQPIS", Value); }
double TdmdVtServicos::GetAliqCOFINS() { return LeReal(u"ALIQCOFINS"); }
void TdmdVtServicos::SetAliqCOFINS(double Value) { GravaReal(u"ALIQCOFINS", Value); }
double TdmdVtServicos::GetAliqCSL() { return LeReal(u"ALIQCSL"); }
void TdmdVtServicos::SetAliqCSL(double Value) { GravaReal(u"ALIQCSL", Value); }
