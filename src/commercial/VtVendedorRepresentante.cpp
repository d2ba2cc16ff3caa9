/*
 * Maintains the sellers and representatives of a company through one query, qryVRP, whose current
 * row backs every accessor. Post works in three stages: registry check and code draw, then the
 * values a seller cannot lack, then the save with its audit as one unit. A refusal in the first
 * two stages stops before anything is stored. Audita writes the audit row for both saves and
 * deletions, and Intencao holds the operation letter between calls.
 */
#include "commercial/VtVendedorRepresentante.h"

#include "commercial/VtRegistros.h"
#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"

TdmdVtVendedorRepresentante::TdmdVtVendedorRepresentante(TComponent* AOwner) : TRegistroDe(AOwner) {
  // Selects the zero state for Intencao when an edit is cancelled, the same value that Close sets.
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  // Accessors, registry check and mandatory-value tests all depend on these names. CODIGO is 4
  // wide, and Post passes that size on when it draws a code. OBS is the one blob, for remarks
  // without a declared length.
  qryVRP = DeclaraQueryPrincipal(u"VRP", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 4},
                                  {u"NOME", TNqFieldType::ftString, 40},
                                  {u"TVE_CODIGO", TNqFieldType::ftString, 4},
                                  {u"TIPOCOMISS", TNqFieldType::ftString, 1},
                                  {u"ENDCEP", TNqFieldType::ftString, 8},
                                  {u"ENDLOGRADOURO", TNqFieldType::ftString, 60},
                                  {u"ENDNUMERO", TNqFieldType::ftString, 10},
                                  {u"ENDCOMPLEMENTO", TNqFieldType::ftString, 20},
                                  {u"ENDBAIRRO", TNqFieldType::ftString, 30},
                                  {u"MUN_UFD_SIGLA", TNqFieldType::ftString, 2},
                                  {u"MUN_CODIGO", TNqFieldType::ftString, 5},
                                  {u"DDD", TNqFieldType::ftString, 4},
                                  {u"FONE", TNqFieldType::ftString, 20},
                                  {u"CELULAR", TNqFieldType::ftString, 20},
                                  {u"FAX", TNqFieldType::ftString, 20},
                                  {u"CONTATO", TNqFieldType::ftString, 30},
                                  {u"OBS", TNqFieldType::ftBlob},
                                  {u"CNPJCPF", TNqFieldType::ftString, 14},
                                  {u"USU_CODIGO", TNqFieldType::ftString, 10},
                                  {u"EMAIL", TNqFieldType::ftString, 80},
                                  {u"FRN_CODIGO", TNqFieldType::ftString, 6},
                                  {u"VENCIMENTO", TNqFieldType::ftInteger},
                                  {u"RETEMIRRF", TNqFieldType::ftInteger},
                                  {u"REFERENCIA", TNqFieldType::ftString, 100}});
}

void TdmdVtVendedorRepresentante::Close() {
  // Returns the operation letter to its resting value, so a later audit does not inherit the one
  // used before the query was closed.
  Intencao = u"0";
  qryVRP->Close();
}

// Takes the code and name as arguments instead of reading the row, because Delete calls it when
// the row is already gone. The operation is used twice: as the letter of the audit row and to
// choose its remark.
void TdmdVtVendedorRepresentante::Audita(const String& Operacao, const String& Codigo, const String& Nome) {
  TAuditoriaLight::GeraAuditoria(u"VRP", Operacao, Codigo, ObservacaoAuditoria(Operacao),
                                 {u"EMPRESA", u"CODIGO", u"NOME"},
                                 {Variant(EmpresaDaSessao()), Variant(Codigo), Variant(Nome)});
}

void TdmdVtVendedorRepresentante::VerificaCadastros() {
  // A short-lived checker over fConsultasCadastros, the member that carries the look-ups from one
  // save to the next.
  TCodigosCadastrados codigos(fConsultasCadastros);
  // The municipality is looked up along with the state in MUN_UFD_SIGLA, since its code alone does
  // not identify it; the state is listed first so that its own error is reported first. TVE_CODIGO
  // is not among these codes: Post only tests that it is filled in.
  codigos.ExigeDaLinha(qryVRP, {{u"MUN_UFD_SIGLA", Cadastros::Estado},
                                {u"MUN_CODIGO", Cadastros::Municipio, TPresenca::Opcional, {}, u"MUN_UFD_SIGLA"},
                                {u"USU_CODIGO", Cadastros::Usuario},
                                {u"FRN_CODIGO", Cadastros::Fornecedor}});
  // Looks the codes up for the company stored in the seller's row, which need not be asked of the
  // session.
  codigos.Verifica(qryVRP, LeTexto(u"EMP_CODIGO"));
}

void TdmdVtVendedorRepresentante::Post() {
  AntesDaUnidade(qryVRP, TRecuperacaoSalvar::rsCancela, [this] {
    // Runs ahead of the draw, so an unknown registry code is refused while the seller still has no
    // number.
    VerificaCadastros();
    TNqField* codigo = Campo(u"CODIGO");
    // Only a field that is null and reads as empty gets a code; one typed by the caller stays. If
    // the company's greatest code is 7, the new seller gets 8. After a refusal by the tests below,
    // the field is no longer null, so the next Post keeps the code already drawn.
    if (codigo->IsNull() && codigo->AsString().empty())
      GeraCodigo(codigo, u"VRP", EmpresaFinanceiro(), codigo->Size(), codigo->Size());
  });
  // The values a seller needs, after its code is drawn: a refusal keeps the record to be corrected.
  if (GetTVE_Codigo().empty())
    throw Exception(u"É necessário informar o código da tabela de vendas do vendedor/representante.");
  // Negative stands for not informed, so -1 is refused while 0 and 1 pass. The tests run one at a
  // time and the first failure ends Post: a seller lacking everything is told only about the sales
  // table, and the next message appears once that is corrected.
  if (GetRetemIRRF() < 0) throw Exception(u"É necessário informar a retenção de IRRF.");
  if (GetTipoComiss().empty()) throw Exception(u"É necessário informar o tipo de comissão do vendedor/representante.");
  // The last test before the unit. All four stand outside SalvaComoUmaUnidade, so a refusal here
  // does not go through its rsCancela recovery, which would drop the pending edit.
  if (GetNome().empty()) throw Exception(u"É necessário informar o nome do vendedor/representante.");
  SalvaComoUmaUnidade(
      qryVRP,
      [this] {
        // Post ends the edit, AplicaEConfirma sends it, and the audit follows with the code and
        // name just saved. Moving the audit out of the lambda would let a seller be stored without
        // its audit row.
        qryVRP->Post();
        AplicaEConfirma({qryVRP});
        Audita(Intencao, GetCodigo(), GetNome());
      },
      TRecuperacaoSalvar::rsCancela);
}

void TdmdVtVendedorRepresentante::Delete() {
  Intencao = u"E";
  // Must come before the getters, which need a selected seller to read from.
  VerificaSelecionado(qryVRP);
  // Copies that outlive the row: the audit is written in the course of the deletion, when
  // GetCodigo and GetNome can no longer supply them. The lambda refers to these locals, so it may
  // not be kept beyond this call.
  const String codigo = GetCodigo();
  const String nome = GetNome();
  ExcluiComoUmaUnidade(qryVRP, {}, [&] { Audita(u"E", codigo, nome); });
}

bool TdmdVtVendedorRepresentante::Find(const String& Codigo) {
  // Codes are drawn per company, so the code alone could match sellers of several companies.
  // Opening replaces the current row, and the accessors then refer to the seller found.
  return AbreComValores(qryVRP, u"EMP_Codigo=:EMP_Codigo and Codigo=:Codigo",
                        {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", Codigo}});
}

String TdmdVtVendedorRepresentante::GetCodigo() { return LeTexto(u"CODIGO"); }
void TdmdVtVendedorRepresentante::SetCodigo(const String& Value) { GravaTexto(u"CODIGO", Value); }
String TdmdVtVendedorRepresentante::GetNome() { return LeTexto(u"NOME"); }
void TdmdVtVendedorRepresentante::SetNome(const String& Value) { GravaTexto(u"NOME", Value); }
String TdmdVtVendedorRepresentante::GetTVE_Codigo() { return LeTexto(u"TVE_CODIGO"); }
// Written as ordinary text, unlike the codes VerificaCadastros looks up. Leaving it empty makes
// Post refuse the seller.
void TdmdVtVendedorRepresentante::SetTVE_Codigo(const String& Value) { GravaTexto(u"TVE_CODIGO", Value); }
String TdmdVtVendedorRepresentante::GetTipoComiss() { return LeTexto(u"TIPOCOMISS"); }
// The column holds a single character, and Post requires it to be filled in.
void TdmdVtVendedorRepresentante::SetTipoComiss(const String& Value) { GravaTexto(u"TIPOCOMISS", Value); }
String TdmdVtVendedorRepresentante::GetEndCEP() { return LeTexto(u"ENDCEP"); }
void TdmdVtVendedorRepresentante::SetEndCEP(const String& Value) { GravaTexto(u"ENDCEP", Value); }
String TdmdVtVendedorRepresentante::GetEndLogradouro() { return LeTexto(u"ENDLOGRADOURO"); }
void TdmdVtVendedorRepresentante::SetEndLogradouro(const String& Value) { GravaTexto(u"ENDLOGRADOURO", Value); }
String TdmdVtVendedorRepresentante::GetEndNumero() { return LeTexto(u"ENDNUMERO"); }
void TdmdVtVendedorRepresentante::SetEndNumero(const String& Value) { GravaTexto(u"ENDNUMERO", Value); }
String TdmdVtVendedorRepresentante::GetEndComplemento() { return LeTexto(u"ENDCOMPLEMENTO"); }
void TdmdVtVendedorRepresentante::SetEndComplemento(const String& Value) { GravaTexto(u"ENDCOMPLEMENTO", Value); }
String TdmdVtVendedorRepresentante::GetEndBairro() { return LeTexto(u"ENDBAIRRO"); }
void TdmdVtVendedorRepresentante::SetEndBairro(const String& Value) { GravaTexto(u"ENDBAIRRO", Value); }
String TdmdVtVendedorRepresentante::GetMUN_UFD_Sigla() { return LeTexto(u"MUN_UFD_SIGLA"); }
// State, municipality, user and supplier are the four codes written with GravaCodigoOuNulo,
// matching the four entries of VerificaCadastros; keep both in step when adding one.
void TdmdVtVendedorRepresentante::SetMUN_UFD_Sigla(const String& Value) { GravaCodigoOuNulo(u"MUN_UFD_SIGLA", Value); }
String TdmdVtVendedorRepresentante::GetMUN_Codigo() { return LeTexto(u"MUN_CODIGO"); }
// Checked together with the state at the next Post, so a change of state normally calls for a new
// municipality as well.
void TdmdVtVendedorRepresentante::SetMUN_Codigo(const String& Value) { GravaCodigoOuNulo(u"MUN_CODIGO", Value); }
String TdmdVtVendedorRepresentante::GetDDD() { return LeTexto(u"DDD"); }
void TdmdVtVendedorRepresentante::SetDDD(const String& Value) { GravaTexto(u"DDD", Value); }
String TdmdVtVendedorRepresentante::GetFone() { return LeTexto(u"FONE"); }
void TdmdVtVendedorRepresentante::SetFone(const String& Value) { GravaTexto(u"FONE", Value); }
String TdmdVtVendedorRepresentante::GetCelular() { return LeTexto(u"CELULAR"); }
void TdmdVtVendedorRepresentante::SetCelular(const String& Value) { GravaTexto(u"CELULAR", Value); }
String TdmdVtVendedorRepresentante::GetFax() { return LeTexto(u"FAX"); }
void TdmdVtVendedorRepresentante::SetFax(const String& Value) { GravaTexto(u"FAX", Value); }
String TdmdVtVendedorRepresentante::GetContato() { return LeTexto(u"CONTATO"); }
void TdmdVtVendedorRepresentante::SetContato(const String& Value) { GravaTexto(u"CONTATO", Value); }
String TdmdVtVendedorRepresentante::GetOBS() { return LeTexto(u"OBS"); }
// The column is a blob, yet it goes through the same text helpers as the sized columns.
void TdmdVtVendedorRepresentante::SetOBS(const String& Value) { GravaTexto(u"OBS", Value); }
String TdmdVtVendedorRepresentante::GetCNPJCPF() { return LeTexto(u"CNPJCPF"); }
void TdmdVtVendedorRepresentante::SetCNPJCPF(const String& Value) { GravaTexto(u"CNPJCPF", Value); }
String TdmdVtVendedorRepresentante::GetUSU_Codigo() { return LeTexto(u"USU_CODIGO"); }
void TdmdVtVendedorRepresentante::SetUSU_Codigo(const String& Value) { GravaCodigoOuNulo(u"USU_CODIGO", Value); }
String TdmdVtVendedorRepresentante::GetEmail() { return LeTexto(u"EMAIL"); }
void TdmdVtVendedorRepresentante::SetEmail(const String& Value) { GravaTexto(u"EMAIL", Value); }
String TdmdVtVendedorRepresentante::GetFRN_Codigo() { return LeTexto(u"FRN_CODIGO"); }
void TdmdVtVendedorRepresentante::SetFRN_Codigo(const String& Value) { GravaCodigoOuNulo(u"FRN_CODIGO", Value); }
std::int32_t TdmdVtVendedorRepresentante::GetVencimento() { return LeInteiro(u"VENCIMENTO"); }
// Post makes no demand on this value, in contrast to RETEMIRRF.
void TdmdVtVendedorRepresentante::SetVencimento(std::int32_t Value) { GravaInteiro(u"VENCIMENTO", Value); }
std::int32_t TdmdVtVendedorRepresentante::GetRetemIRRF() { return LeInteiro(u"RETEMIRRF"); }
// Nothing is tested at this point: a negative value is accepted here and refused only by Post.
void TdmdVtVendedorRepresentante::SetRetemIRRF(std::int32_t Value) { GravaInteiro(u"RETEMIRRF", Value); }
String TdmdVtVendedorRepresentante::GetReferencia() { return LeTexto(u"REFERENCIA"); }
void TdmdVtVendedorRepresentante::SetReferencia(const String& Value) { GravaTexto(u"REFERENCIA", Value); }
