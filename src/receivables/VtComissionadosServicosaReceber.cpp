/*
 * Edits the commission rows under one service row of a receivable, taking the parent's code and
 * number from the owning service module, which must stand on the wanted service row first. Append
 * works out the new row's number and fills its parent columns; Post puts that number in and moves
 * the row to the cache, with fProximoSequencial linking the two calls. Delete and
 * DescartaDoServico also act on the cache: the first drops the current row, the second undoes what
 * is pending under one service row. Open and LeLinhasDoRegistroAtual load the rows of the service
 * row in view.
 */
#include "receivables/VtComissionadosServicosaReceber.h"

#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "receivables/VtServicosaReceber.h"

TdmdVtComissionadosServicosaReceber::TdmdVtComissionadosServicosaReceber(TComponent* AOwner)
    : TFilhoDe(AOwner) {
  // VRP_CODIGO is outside the key, so two rows of one service may name the same seller; SEQUENCIAL
  // tells them apart.
  qryCSR = DeclaraQueryPrincipal(u"CSR", u"EMP_CODIGO;CRE_CODIGO;SCR_SEQUENCIAL;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"SCR_SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"VRP_CODIGO", TNqFieldType::ftString, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"PERCENTUAL", TNqFieldType::ftFloat}});
}

TdmdVtServicosaReceber& TdmdVtComissionadosServicosaReceber::Servicos() const {
  return MestreDe<TdmdVtServicosaReceber>(*this);
}

// ---- editing

void TdmdVtComissionadosServicosaReceber::Append() {
  TdmdVtServicosaReceber& servicos = Servicos();
  // Comes before the first change, so a throw here leaves the intention, the kept number and the
  // cache as they were.
  ExigeRegistroDoMestre(servicos);
  Intencao = u"I";
  const String receber = servicos.GetCodigo();
  const std::int32_t servico = servicos.SequencialDoServicoAtual();
  // Worked out before the new row enters the query and kept until Post. With commissions 1 and 3
  // under this service row, the new one gets 4.
  fProximoSequencial = ProximoSequencial({{u"EMP_CODIGO", Variant(EmpresaGlobal())},
                                          {u"CRE_CODIGO", Variant(receber)},
                                          {u"SCR_SEQUENCIAL", Variant(servico)}});
  qryCSR->Append();
  // The parent columns are filled at once, not at Post: DescartaDoServico recognises a row still
  // being inserted by its receivable and service number.
  GravaTexto(u"EMP_CODIGO", EmpresaGlobal());
  GravaTexto(u"CRE_CODIGO", receber);
  GravaInteiro(u"SCR_SEQUENCIAL", servico);
}

void TdmdVtComissionadosServicosaReceber::Post() {
  SalvaProtegido(qryCSR, TRecuperacaoSalvar::rsNada, [this] {
    // An edited row keeps its number, which is part of its key. On a new row this replaces a
    // number given through SetSequencial.
    if (qryCSR->State() == TDataSetState::dsInsert) GravaInteiro(u"SEQUENCIAL", fProximoSequencial);
    qryCSR->Post();
  });
}

void TdmdVtComissionadosServicosaReceber::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryCSR);
  qryCSR->Delete();
}

void TdmdVtComissionadosServicosaReceber::DescartaDoServico(const String& Empresa, const String& Receber,
                                                            std::int32_t Servico) {
  if (!qryCSR->Active()) return;
  const TDataSetState estado = qryCSR->State();
  // Cancel acts on the current row, whichever service it belongs to, so the row's own columns are
  // compared first; an edit under another service stays open.
  if ((estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit) && LeTexto(u"CRE_CODIGO") == Receber &&
      LeInteiro(u"SCR_SEQUENCIAL") == Servico)
    qryCSR->Cancel();
  // Three of the four key columns select the rows: for service 2, its commissions are undone
  // whatever their SEQUENCIAL, and those of service 3 stay pending.
  qryCSR->RevertRows(u"EMP_CODIGO;CRE_CODIGO;SCR_SEQUENCIAL", {Variant(Empresa), Variant(Receber), Variant(Servico)});
}

// ---- navigation and finding

bool TdmdVtComissionadosServicosaReceber::Find(const String& CRE_Codigo, std::int32_t SCR_Sequencial,
                                               const String& VRP_Codigo, std::int32_t Sequencial) {
  return Linhas().Acha({{u"CRE_CODIGO", CRE_Codigo},
                        {u"SCR_SEQUENCIAL", SCR_Sequencial},
                        {u"VRP_CODIGO", VRP_Codigo},
                        {u"SEQUENCIAL", Sequencial}});
}

bool TdmdVtComissionadosServicosaReceber::Open() {
  TdmdVtServicosaReceber& servicos = Servicos();
  return Linhas().Abre({{u"CRE_CODIGO", servicos.GetCodigo()}, {u"SCR_SEQUENCIAL", servicos.GetSequencial()}});
}

bool TdmdVtComissionadosServicosaReceber::LeLinhasDoRegistroAtual() {
  TdmdVtServicosaReceber& servicos = Servicos();
  // Unlike Open, makes no exception for pending commission rows.
  return AbreComCondicao(qryCSR, CondicaoEmpresa(EmpresaGlobal()) + u" and CRE_Codigo=" +
                                     StrToSQL(servicos.GetCodigo()) + u" and SCR_Sequencial=" +
                                     IntToSQL(servicos.GetSequencial()));
}

// ---- columns

String TdmdVtComissionadosServicosaReceber::GetCodigoContasAReceber() { return LeTexto(u"CRE_CODIGO"); }
std::int32_t TdmdVtComissionadosServicosaReceber::GetSequencialServicoContasAReceber() {
  return LeInteiro(u"SCR_SEQUENCIAL");
}
String TdmdVtComissionadosServicosaReceber::GetVendedorRepresentante() { return LeTexto(u"VRP_CODIGO"); }
void TdmdVtComissionadosServicosaReceber::SetVendedorRepresentante(const String& Value) {
  GravaCodigoOuNulo(u"VRP_CODIGO", Value);
}
std::int32_t TdmdVtComissionadosServicosaReceber::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
void TdmdVtComissionadosServicosaReceber::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
double TdmdVtComissionadosServicosaReceber::GetPercentualComissao() { return LeReal(u"PERCENTUAL"); }
void TdmdVtComissionadosServicosaReceber::SetPercentualComissao(double Value) { GravaReal(u"PERCENTUAL", Value); }
