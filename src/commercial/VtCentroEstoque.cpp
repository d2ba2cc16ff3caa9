/*
 * Keeps the stock centres of a company, a tree in table CES where a child's code begins with its
 * parent's. The getters and setters work on the current row of qryCES, which Open, Find and
 * getListaCES each select anew. A save checks the parent first, then draws a missing code from it,
 * and only then writes the row as one unit.
 */
#include "commercial/VtCentroEstoque.h"

#include <memory>

#include "commercial/VtRegistros.h"
#include "facade/VtConversoes.h"
#include "facade/VtFormat.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLDialect.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

TdmdVtCentroEstoque::TdmdVtCentroEstoque(TComponent* AOwner) : TRegistroDe(AOwner) {
  qryCES = DeclaraQueryPrincipal(u"CES", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"NOME", TNqFieldType::ftString, 40, 60},
                                  {u"CES_CODIGO_MAE", TNqFieldType::ftString, 10, 20}});
}

// EMP_CODIGO is part of the key, so this condition is expected to give an empty selection that
// still has its fields.
void TdmdVtCentroEstoque::Open() { AbreComCondicao(qryCES, u"EMP_Codigo is null"); }

void TdmdVtCentroEstoque::Delete() {
  // Checked before the unit starts, so a refusal leaves nothing to roll back.
  VerificaSelecionado(qryCES);
  ExcluiComoUmaUnidade(qryCES, [this] {
    qryCES->Delete();
    AplicaExclusao(qryCES);
  });
}

void TdmdVtCentroEstoque::VerificaMae() {
  const TNqField* mae = Campo(u"CES_CODIGO_MAE");
  // The parent as read stays unchecked: a stored centre whose parent another program left
  // without its row is still saved in its other columns.
  if (mae->IsNull() || mae->OldValue() == mae->Value()) return;
  TCodigosCadastrados codigos(fConsultasCadastros);
  codigos.ExigeDaLinha(qryCES, {{u"CES_CODIGO_MAE", Cadastros::CentroEstoque}});
  // The parent is sought under the company in the row itself, not the session's.
  codigos.Verifica(qryCES, LeTexto(u"EMP_CODIGO"));
}

void TdmdVtCentroEstoque::Post() {
  // Both steps run ahead of the unit: if either raises, qryCES->Post() is not reached and nothing
  // is written.
  VerificaMae();
  SequencialNeeded();
  SalvaComoUmaUnidade(qryCES, [this] {
    qryCES->Post();
    AplicaEConfirma({qryCES});
  });
}

void TdmdVtCentroEstoque::SequencialNeeded() {
  // A code already present is kept, so saving an edited centre does not renumber it.
  if (!Campo(u"CODIGO")->IsNull()) return;
  const String mae = LeTexto(u"CES_CODIGO_MAE");
  const std::unique_ptr<TNqQuery> temporaria =
      QueryNaConexao(u"select Codigo from CES where EMP_Codigo=:EMP_Codigo \r\n" +
                     String(mae.empty() ? u"and (CES_Codigo_Mae is null or CES_Codigo_Mae = '')"
                                        : u"and CES_Codigo_Mae=:CES_Codigo_Mae") +
                     u" \r\norder by Codigo desc");
  temporaria->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaDaSessao());
  if (!mae.empty()) temporaria->ParamByName(u"CES_Codigo_Mae")->SetAsString(mae);
  temporaria->Open();
  // The greatest sibling whose part after the parent's code is a number (blanks at its end aside);
  // siblings whose part holds anything else are passed over.
  String sufixo;
  // Codes come in descending text order and the first numeric tail ends the search. Under parent
  // "01", with "0117" and "0112" stored, the tail is "17".
  for (; !temporaria->Eof() && sufixo.empty(); temporaria->Next()) {
    const String codigo = temporaria->Fields()->GetField(0)->AsString();
    // Copy counts from 1, so the tail starts just after the parent's characters; without a parent
    // it is the whole code.
    const String parte = TrimTrailingSpaces(Copy(codigo, static_cast<int>(mae.size()) + 1, static_cast<int>(codigo.size())));
    if (!parte.empty() && SomenteDigitos(parte) == parte) sufixo = parte;
  }

  // Stays 1 when no sibling has a numeric tail, as for a parent's first child.
  std::int64_t numero = 1;
  if (!sufixo.empty()) {
    // Tail "17" gives 18, which still fits in two digits; "99" gives 100, one digit too many, and
    // the abort comes before CODIGO is written.
    numero = StrToInt64(sufixo) + 1;
    // One digit more than the greatest sibling's number: the level has no number left.
    if (IntToStr(numero).size() > sufixo.size())
      AbortWithMessage(u"Não há mais seqüencias disponíveis para este grupo de Contas.");
  }
  GravaTexto(u"CODIGO", FormatoCES.Format(mae + IntToStr(numero)));
}

IListaCES TdmdVtCentroEstoque::getListaCES(const String& CES_Mae) {
  // The parent's code matches only itself and the codes it begins: its wildcards are escaped.
  if (CES_Mae.empty())
    AbreComValores(qryCES, u"EMP_Codigo=:EMP_Codigo", {{u"EMP_Codigo", EmpresaFinanceiro()}});
  else
    AbreComValores(qryCES, u"EMP_Codigo=:EMP_Codigo and Codigo like :CES_Mae" + String(kLikeEscape),
                   {{u"EMP_Codigo", EmpresaFinanceiro()},
                    {u"CES_Mae", LikeCodePrefix(CES_Mae, CaracteresDaColuna(*Campo(u"CODIGO")),
                                                DatabaseKindOf(Conexao()))}});
  IListaCES lista;
  // Matching by code prefix brings the parent itself and descendants at every depth. The loop
  // leaves qryCES past its last row, so a centre must be selected again before the getters are
  // used.
  for (qryCES->First(); !qryCES->Eof(); qryCES->Next())
    lista.push_back(FormatoCES.Format(GetCodigo()) + u"|" + GetNome());
  return lista;
}

bool TdmdVtCentroEstoque::Find(const String& Codigo) {
  return AbreComCondicao(qryCES, CondicaoEmpresa(EmpresaFinanceiro()) + u" and Codigo=" + StrToSQL(Codigo));
}

String TdmdVtCentroEstoque::GetCodigo() { return LeTexto(u"CODIGO"); }
void TdmdVtCentroEstoque::SetCodigo(const String& Value) { GravaTexto(u"CODIGO", Value); }
String TdmdVtCentroEstoque::GetCES_Codigo_Mae() { return LeTexto(u"CES_CODIGO_MAE"); }
void TdmdVtCentroEstoque::SetCES_Codigo_Mae(const String& Value) {
  // Blanks at the end would count in the parent's length in SequencialNeeded: "01" with two blanks
  // would start the tail at position 5 instead of 3 and put the blanks inside the new code.
  GravaCodigoOuNulo(u"CES_CODIGO_MAE", TrimTrailingSpaces(Value));
}
String TdmdVtCentroEstoque::GetNome() { return LeTexto(u"NOME"); }
void TdmdVtCentroEstoque::SetNome(const String& Value) { GravaTexto(u"NOME", Value); }
