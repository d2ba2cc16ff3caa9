/*
 * Holds the expense lines of a payable in the cached query qryDCP, with one look-up for the
 * payable's settlements and one for the nature of an expense class. A line posted here waits in
 * the cache for the master's save, whereas a deletion may run as a unit of its own that also
 * rewrites the master's totals. Settlements block edits and deletions; Post checks the class
 * alone.
 */
#include "payables/VtDespesasaPagar.h"

#include <memory>

#include "facade/VtConsultas.h"
#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "payables/VtContasaPagar.h"
#include "payables/VtTributosCPG.h"
#include "platform/Strings.h"

TdmdVtDespesasaPagar::TdmdVtDespesasaPagar(TComponent* AOwner) : TFilhoDe(AOwner) {
  TabelaDoMestre = u"CPG";
  // The five columns together identify a line, so VALOR and OBS can change without making it
  // another line.
  qryDCP = DeclaraQueryPrincipal(u"DCP", u"EMP_CODIGO;CPG_CODIGO;CRD_CODIGO;EST_CODIGO;CRS_CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CPG_CODIGO", TNqFieldType::ftString, 11},
                                  {u"CRD_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"OBS", TNqFieldType::ftBlob}});
  // Cancelled settlements are left out, so they do not block a change. An aggregate without
  // grouping returns one row even when nothing matches, so there is a row to read.
  qryBVP = DeclaraQuery(u"qryBVP",
                        u"select Sum(BVP.Valor) as SomaBaixas\r\nfrom BVP\r\n"
                        u"where BVP.EMP_Codigo = :EMP_Codigo and BVP.VCP_CPG_Codigo = :CPG_Codigo and\r\n"
                        u"BVP.DtCancel is null");
  qryCRD = DeclaraQuery(u"qryCRD", SqlNaturezaDaClasse);
}

TdmdVtContasaPagar& TdmdVtDespesasaPagar::ContasaPagar() const { return MestreDe<TdmdVtContasaPagar>(*this); }

// Keyed by the current line's own company and payable, so a line must be current. With settlements
// of 100 and 50, the second cancelled, the result is 100 and the callers refuse.
double TdmdVtDespesasaPagar::TotalBaixas() {
  qryBVP->Close();
  qryBVP->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryBVP->ParamByName(u"CPG_Codigo")->SetAsString(LeTexto(u"CPG_CODIGO"));
  qryBVP->Open();
  const double soma = qryBVP->FieldByName(u"SomaBaixas")->AsFloat();
  qryBVP->Close();
  return soma;
}

void TdmdVtDespesasaPagar::Append() { AcrescentaFilho(ContasaPagar(), u"CPG_CODIGO"); }

void TdmdVtDespesasaPagar::VerificaEdicao() {
  if (TotalBaixas() != 0)
    throw Exception(u"Contas a Pagar já possui baixas. Não pode editar o rateio das despesas.");
}

void TdmdVtDespesasaPagar::Post() {
  // Checked before the row is posted, so a refused class leaves the cache untouched. Only "E" and
  // an empty nature are refused; another value passes.
  const String natureza = NaturezaDaClasse(*qryCRD, EmpresaGlobal(), GetDespesa());
  if (natureza == u"E")
    throw Exception(u"Despesa " + EscapeControlCharacters(GetDespesa(), u"|") + u" não possui natureza de saída.");
  if (natureza.empty()) throw Exception(u"Despesa não encontrada.");
  SalvaProtegido(qryDCP, TRecuperacaoSalvar::rsNada, [this] { qryDCP->Post(); });
}

void TdmdVtDespesasaPagar::Delete() {
  Intencao = u"E";
  // Must come before TotalBaixas, which reads its keys from the current row.
  VerificaSelecionado(qryDCP);
  if (TotalBaixas() != 0)
    throw Exception(u"Contas a Pagar já possui baixas. Não pode excluir o rateio das despesas.");
  // Without a master there are no totals to bring up to date through it, so the row goes without
  // the unit below.
  if (!Linhas().PossuiMestre()) {
    Linhas().ExcluiLinha(nullptr);
    return;
  }
  // Frees after the unit, which sends the tax payables it created to the accounting export.
  std::unique_ptr<TDataModuleTributosCPG> tributos;
  try {
    // The callback runs once the row is deleted but before the commit, so its sums see the
    // remaining lines and a refusal undoes the deletion. With no withheld taxes, lines of 60 and
    // 40 against instalments of 100, deleting the 40 leaves 60 against 100 and is refused. The 0
    // says that no instalment's due date is involved.
    Linhas().ExcluiComOMestre(nullptr, [&] { ContasaPagar().GravaTotaisDasLinhas(0, tributos); });
  } catch (...) {
    // The tax payables the runs wrote went with the unit: none of them is exported.
    if (tributos) tributos->DescartaExportacao();
    // Rethrown only after the discard: tributos is freed as the exception leaves the method, and
    // freeing it is what sends the export.
    throw;
  }
}

bool TdmdVtDespesasaPagar::Find(const String& Codigo, const String& Despesa, const String& Estabelecimento,
                                const String& CentroResultados) {
  return Linhas().Acha({{u"CPG_CODIGO", Codigo},
                        {u"EST_CODIGO", Estabelecimento},
                        {u"CRD_CODIGO", Despesa},
                        {u"CRS_CODIGO", CentroResultados}});
}

bool TdmdVtDespesasaPagar::Open() { return Linhas().Abre({{u"CPG_CODIGO", ContasaPagar().GetCodigo()}}); }

bool TdmdVtDespesasaPagar::LeLinhasDoRegistroAtual() {
  // The condition is SQL text without parameters, so the code goes in as a quoted literal.
  return AbreComCondicao(qryDCP, CondicaoEmpresa(EmpresaGlobal()) + u" and CPG_Codigo=" +
                                     StrToSQL(ContasaPagar().GetCodigo()));
}

String TdmdVtDespesasaPagar::GetCodigo() { return LeTexto(u"CPG_CODIGO"); }
String TdmdVtDespesasaPagar::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtDespesasaPagar::SetEstabelecimento(const String& Value) { GravaTexto(u"EST_CODIGO", Value); }
String TdmdVtDespesasaPagar::GetCentroResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtDespesasaPagar::SetCentroResultados(const String& Value) { GravaTexto(u"CRS_CODIGO", Value); }
String TdmdVtDespesasaPagar::GetDespesa() { return LeTexto(u"CRD_CODIGO"); }
void TdmdVtDespesasaPagar::SetDespesa(const String& Value) { GravaTexto(u"CRD_CODIGO", Value); }
double TdmdVtDespesasaPagar::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtDespesasaPagar::SetValor(double Value) { GravaReal(u"VALOR", Value); }
String TdmdVtDespesasaPagar::GetObs() { return LeTexto(u"OBS"); }
void TdmdVtDespesasaPagar::SetObs(const String& Value) { GravaTexto(u"OBS", Value); }
