/*
 * Keeps payment terms and their instalments as a master and its child, each over its own query.
 * The term's Find and Delete reopen the instalments for the term now current, and the term's Post
 * sends the instalment rows that the child's Append and Post leave pending. Deleting an instalment
 * does not wait for that: it goes through ExcluiLinha with an audit row of its own. A new
 * instalment needs the term's code, so the code may be drawn before the term is first saved.
 */
#include "commercial/VtPrazoDePagamento.h"

#include "commercial/VtRegistros.h"
#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqQuery.h"
#include "platform/Strings.h"

// ---- payment term

TdmdVtPrazoDePagamento::TdmdVtPrazoDePagamento(TComponent* AOwner) : TRegistroDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  qryTPP = DeclaraQueryPrincipal(u"TPP", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 4},
                                  {u"NOME", TNqFieldType::ftString, 40},
                                  {u"TIPODATA", TNqFieldType::ftInteger}});
  fParcelas = NovoModulo<TdmdVtParcelasDoPrazoDePagamento>(this);
  fParcelas->SetName(u"fParcelas");
}

bool TdmdVtPrazoDePagamento::Find(const String& Codigo) {
  const bool achou = AbreComValores(qryTPP, u"EMP_Codigo=:EMP_Codigo and Codigo=:Codigo",
                                    {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", Codigo}});
  // Runs also when no term was found, so the instalments of the term selected before do not stay
  // open.
  AbreFilhos();
  return achou;
}

void TdmdVtPrazoDePagamento::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  // A code already present is kept, so Post can call this again after an instalment's Append has
  // drawn one. Both lengths passed below come from the field's declared size, 4, and follow it if
  // it changes.
  if (!codigo->IsNull()) return;
  GeraCodigo(codigo, u"TPP", EmpresaFinanceiro(), codigo->Size(), codigo->Size());
}

void TdmdVtPrazoDePagamento::AbreFilhos() { fParcelas->LeLinhasDoRegistroAtual(); }

void TdmdVtPrazoDePagamento::Post() {
  // The code is settled before the unit starts, because the audit row and the pending instalments
  // both depend on it.
  AntesDaUnidade(qryTPP, TRecuperacaoSalvar::rsCancela, [this] {
    RenovaCodigoTomado();
    SequencialNeeded();
  });
  // A refusal of the database gives up the term and its pending instalment rows (the recovery), or
  // the next term's save would send them again under this term's code; one of the library's own
  // checks keeps them to be corrected.
  SalvaComoUmaUnidade(
      qryTPP,
      [this] {
        MoveAuditoriasDoCodigo();
        qryTPP->Post();
        // The term is listed ahead of its instalments, whose rows refer to it through TPP_CODIGO.
        // The audit row is written inside the same unit, so a failure there takes back the term
        // and the instalments too.
        AplicaEConfirma({qryTPP, fParcelas->qryPPP});
        TAuditoriaLight::GeraAuditoria(u"TPP", Intencao, GetCodigo(), ObservacaoAuditoria(Intencao),
                                       {u"EMPRESA", u"CODIGO", u"NOME"},
                                       {Variant(EmpresaDaSessao()), Variant(GetCodigo()), Variant(GetNome())});
      },
      TRecuperacaoSalvar::rsCancela);
}

void TdmdVtPrazoDePagamento::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryTPP);
  // Code and name are copied now because the audit callback cannot count on the deleted row still
  // being current.
  const String codigo = GetCodigo();
  const String nome = GetNome();
  ExcluiComoUmaUnidade(qryTPP, {}, [&] {
    TAuditoriaLight::GeraAuditoria(u"TPP", u"E", codigo, u"Excluído através da DARuz.dll",
                                   {u"EMPRESA", u"CODIGO", u"NOME"},
                                   {Variant(EmpresaDaSessao()), Variant(codigo), Variant(nome)});
  });
  // Reached only when the deletion did not throw; after a failure the instalments on hand still
  // belong to the current term.
  AbreFilhos();
}

void TdmdVtPrazoDePagamento::SetCodigo(const String& Value) { GravaTexto(u"CODIGO", Value); }
String TdmdVtPrazoDePagamento::GetCodigo() { return LeTexto(u"CODIGO"); }
void TdmdVtPrazoDePagamento::SetNome(const String& Value) { GravaTexto(u"NOME", Value); }
String TdmdVtPrazoDePagamento::GetNome() { return LeTexto(u"NOME"); }
void TdmdVtPrazoDePagamento::SetTipoData(std::int32_t Value) { GravaInteiro(u"TIPODATA", Value); }
std::int32_t TdmdVtPrazoDePagamento::GetTipoData() { return LeInteiro(u"TIPODATA"); }
IPtr<IParcelasDoPrazoDePagamento> TdmdVtPrazoDePagamento::GetParcelas() {
  return IPtr<IParcelasDoPrazoDePagamento>(fParcelas);
}

// ---- instalments

TdmdVtParcelasDoPrazoDePagamento::TdmdVtParcelasDoPrazoDePagamento(TComponent* AOwner) : TRegistroDe(AOwner) {
  TabelaDoMestre = u"TPP";
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  // An instalment is identified by its number of days, without a separate sequence: a term payable
  // in 30, 60 and 90 days is three rows.
  qryPPP = DeclaraQueryPrincipal(u"PPP", u"EMP_CODIGO;TPP_CODIGO;PRAZO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"TPP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"PRAZO", TNqFieldType::ftInteger}});
}

bool TdmdVtParcelasDoPrazoDePagamento::LeLinhasDoRegistroAtual() {
  TdmdVtPrazoDePagamento& prazo = MestreDe<TdmdVtPrazoDePagamento>(*this);
  return AbreComValores(qryPPP, u"EMP_Codigo=:EMP_Codigo and TPP_Codigo=:TPP_Codigo",
                        {{u"EMP_Codigo", EmpresaGlobal()}, {u"TPP_Codigo", prazo.GetCodigo()}});
}

bool TdmdVtParcelasDoPrazoDePagamento::Find(const String& Codigo, std::int32_t Prazo) {
  // The code written unquoted: a bare number compares as a number.
  return Linhas().Acha({{u"TPP_CODIGO", Codigo, TComparacao::CodigoOuNumero}, {u"PRAZO", Prazo}});
}

void TdmdVtParcelasDoPrazoDePagamento::Append() {
  AcrescentaFilho(MestreDe<TdmdVtPrazoDePagamento>(*this), u"TPP_CODIGO");
}

void TdmdVtParcelasDoPrazoDePagamento::Post() { qryPPP->Post(); }

void TdmdVtParcelasDoPrazoDePagamento::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryPPP);
  // Read before ExcluiLinha, since the audit callback describes a row that is being removed.
  const String codigo = GetTPP_Codigo();
  const std::int32_t prazo = GetPrazo();
  Linhas().ExcluiLinha(nullptr, [&] {
    GravaAuditoriaLight(u"PPP", u"E", codigo, u"Excluído através da DARuz.dll", {u"EMPRESA", u"TPP_CODIGO", u"PRAZO"},
                        {Variant(EmpresaDaSessao()), Variant(codigo), Variant(IntToStr(prazo))});
  });
}

void TdmdVtParcelasDoPrazoDePagamento::SetTPP_Codigo(const String& Value) { GravaTexto(u"TPP_CODIGO", Value); }
String TdmdVtParcelasDoPrazoDePagamento::GetTPP_Codigo() { return LeTexto(u"TPP_CODIGO"); }
void TdmdVtParcelasDoPrazoDePagamento::SetPrazo(std::int32_t Value) { GravaInteiro(u"PRAZO", Value); }
std::int32_t TdmdVtParcelasDoPrazoDePagamento::GetPrazo() { return LeInteiro(u"PRAZO"); }
