/*
 * Keeps the carriers of a company in one query, qryTRA, whose current row serves all the
 * accessors. Find selects a carrier; the setters change it; Post then checks its registry codes,
 * draws a missing code, and stores the row with its audit entry as one unit. Delete follows the
 * same pattern, but copies what the audit needs beforehand. Intencao holds the operation letter,
 * which both the audit row and its remark depend on.
 */
#include "commercial/VtTransportadora.h"

#include "commercial/VtRegistros.h"
#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"

TdmdVtTransportadora::TdmdVtTransportadora(TComponent* AOwner) : TRegistroDe(AOwner) {
  // Chooses the zero state for Intencao after a cancel, in line with the u"0" that Close writes.
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  // VerificaCadastros and the accessors refer to these columns by name. The size of CODIGO, 6, is
  // also the width of a drawn code.
  qryTRA = DeclaraQueryPrincipal(u"TRA", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 6},
                                  {u"NOME", TNqFieldType::ftString, 40},
                                  {u"CNPJCPF", TNqFieldType::ftString, 14},
                                  {u"ENDERECO", TNqFieldType::ftString, 100},
                                  {u"MUN_UFD_SIGLA", TNqFieldType::ftString, 2},
                                  {u"MUN_CODIGO", TNqFieldType::ftString, 5},
                                  {u"IE", TNqFieldType::ftString, 20},
                                  {u"CONTATO", TNqFieldType::ftString, 40},
                                  {u"DDD", TNqFieldType::ftString, 4},
                                  {u"FONE", TNqFieldType::ftString, 20},
                                  {u"EMAIL", TNqFieldType::ftString, 255},
                                  {u"FRN_CODIGO", TNqFieldType::ftString, 6, 20},
                                  {u"RNTC", TNqFieldType::ftString, 20},
                                  {u"PLACA", TNqFieldType::ftString, 8},
                                  {u"UFPLACA", TNqFieldType::ftString, 2}});
}

void TdmdVtTransportadora::Close() {
  // Clears the operation letter, so that the E of a deletion, for instance, does not outlast the
  // closed query.
  Intencao = u"0";
  qryTRA->Close();
}

void TdmdVtTransportadora::VerificaCadastros() {
  // The checker is made anew for each save, but it works on the look-ups held in
  // fConsultasCadastros, which is why those are a member.
  TCodigosCadastrados codigos(fConsultasCadastros);
  // The municipality entry also names MUN_UFD_SIGLA, because a municipality code is looked up
  // together with its state: code 00123 under SP is not the same as 00123 under RJ. The state
  // comes first, so a wrong state is reported before the municipality that depends on it. UFPLACA
  // is checked against the same state registry, independently of the address.
  codigos.ExigeDaLinha(qryTRA, {{u"MUN_UFD_SIGLA", Cadastros::Estado},
                                {u"MUN_CODIGO", Cadastros::Municipio, TPresenca::Opcional, {}, u"MUN_UFD_SIGLA"},
                                {u"FRN_CODIGO", Cadastros::Fornecedor},
                                {u"UFPLACA", Cadastros::Estado}});
  // The company comes from the carrier's own row, not from the session.
  codigos.Verifica(qryTRA, LeTexto(u"EMP_CODIGO"));
}

void TdmdVtTransportadora::Post() {
  AntesDaUnidade(qryTRA, TRecuperacaoSalvar::rsCancela, [this] {
    // The check precedes the draw, so a carrier refused for an unknown code has not been given a
    // number yet.
    VerificaCadastros();
    TNqField* codigo = Campo(u"CODIGO");
    // A draw needs the field to be null and its text to be empty; a code set by the caller is
    // kept. With 41 as the greatest code of the company, the new carrier gets 42.
    if (codigo->IsNull() && codigo->AsString().empty())
      GeraCodigo(codigo, u"TRA", EmpresaFinanceiro(), codigo->Size(), codigo->Size());
  });
  SalvaComoUmaUnidade(
      qryTRA,
      [this] {
        // The edit must be closed before AplicaEConfirma can send it. The audit comes last, yet
        // within the unit, so the row and its audit entry are stored together or not at all.
        qryTRA->Post();
        AplicaEConfirma({qryTRA});
        // The two lists run in parallel, the first name with the first value and so on; a column
        // added to one needs its partner in the other at the same position.
        TAuditoriaLight::GeraAuditoria(u"TRA", Intencao, GetCODIGO(), ObservacaoAuditoria(Intencao),
                                       {u"EMPRESA", u"CODIGO", u"NOME"},
                                       {Variant(EmpresaDaSessao()), Variant(GetCODIGO()), Variant(GetNOME())});
      },
      TRecuperacaoSalvar::rsCancela);
}

void TdmdVtTransportadora::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryTRA);
  // After the deletion the getters no longer have this row to read, so the code and name for the
  // audit are taken now. Intencao is already E at this point and selects the remark too.
  const String codigo = GetCODIGO();
  const String nome = GetNOME();
  ExcluiComoUmaUnidade(qryTRA, {}, [&] {
    TAuditoriaLight::GeraAuditoria(u"TRA", Intencao, codigo, ObservacaoAuditoria(Intencao),
                                   {u"EMPRESA", u"CODIGO", u"NOME"},
                                   {Variant(EmpresaDaSessao()), Variant(codigo), Variant(nome)});
  });
}

bool TdmdVtTransportadora::Find(const String& Codigo) {
  // The company is part of the condition because carrier codes are numbered per company, so the
  // same code may exist in several. The values travel as parameters, not as part of the condition
  // text.
  return AbreComValores(qryTRA, u"EMP_Codigo=:EMP_Codigo and Codigo=:Codigo",
                        {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", Codigo}});
}

String TdmdVtTransportadora::GetCODIGO() { return LeTexto(u"CODIGO"); }
void TdmdVtTransportadora::SetCODIGO(const String& Value) { GravaTexto(u"CODIGO", Value); }
String TdmdVtTransportadora::GetNOME() { return LeTexto(u"NOME"); }
void TdmdVtTransportadora::SetNOME(const String& Value) { GravaTexto(u"NOME", Value); }
String TdmdVtTransportadora::GetCNPJCPF() { return LeTexto(u"CNPJCPF"); }
void TdmdVtTransportadora::SetCNPJCPF(const String& Value) { GravaTexto(u"CNPJCPF", Value); }
String TdmdVtTransportadora::GetENDERECO() { return LeTexto(u"ENDERECO"); }
void TdmdVtTransportadora::SetENDERECO(const String& Value) { GravaTexto(u"ENDERECO", Value); }
String TdmdVtTransportadora::GetMUN_UFD_SIGLA() { return LeTexto(u"MUN_UFD_SIGLA"); }
// The four columns checked by VerificaCadastros are written with GravaCodigoOuNulo, the others
// with GravaTexto. A new column that refers to a registry needs both the setter of this kind and
// an entry in the check.
void TdmdVtTransportadora::SetMUN_UFD_SIGLA(const String& Value) { GravaCodigoOuNulo(u"MUN_UFD_SIGLA", Value); }
String TdmdVtTransportadora::GetMUN_CODIGO() { return LeTexto(u"MUN_CODIGO"); }
void TdmdVtTransportadora::SetMUN_CODIGO(const String& Value) { GravaCodigoOuNulo(u"MUN_CODIGO", Value); }
String TdmdVtTransportadora::GetIE() { return LeTexto(u"IE"); }
void TdmdVtTransportadora::SetIE(const String& Value) { GravaTexto(u"IE", Value); }
String TdmdVtTransportadora::GetCONTATO() { return LeTexto(u"CONTATO"); }
void TdmdVtTransportadora::SetCONTATO(const String& Value) { GravaTexto(u"CONTATO", Value); }
String TdmdVtTransportadora::GetDDD() { return LeTexto(u"DDD"); }
void TdmdVtTransportadora::SetDDD(const String& Value) { GravaTexto(u"DDD", Value); }
String TdmdVtTransportadora::GetFONE() { return LeTexto(u"FONE"); }
void TdmdVtTransportadora::SetFONE(const String& Value) { GravaTexto(u"FONE", Value); }
String TdmdVtTransportadora::GetEMAIL() { return LeTexto(u"EMAIL"); }
void TdmdVtTransportadora::SetEMAIL(const String& Value) { GravaTexto(u"EMAIL", Value); }
String TdmdVtTransportadora::GetFRN_CODIGO() { return LeTexto(u"FRN_CODIGO"); }
void TdmdVtTransportadora::SetFRN_CODIGO(const String& Value) { GravaCodigoOuNulo(u"FRN_CODIGO", Value); }
String TdmdVtTransportadora::GetRNTC() { return LeTexto(u"RNTC"); }
void TdmdVtTransportadora::SetRNTC(const String& Value) { GravaTexto(u"RNTC", Value); }
String TdmdVtTransportadora::GetPLACA() { return LeTexto(u"PLACA"); }
void TdmdVtTransportadora::SetPLACA(const String& Value) { GravaTexto(u"PLACA", Value); }
String TdmdVtTransportadora::GetUFPLACA() { return LeTexto(u"UFPLACA"); }
// The state of the plate is independent of MUN_UFD_SIGLA: changing one leaves the other as it is.
void TdmdVtTransportadora::SetUFPLACA(const String& Value) { GravaCodigoOuNulo(u"UFPLACA", Value); }
