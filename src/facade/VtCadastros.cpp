/*
 * Answers two questions about a code in a company's registry table: whether other codes begin with
 * it, and what its Inativo column holds. Both functions check the table name, paste it into the
 * SQL, bind the company and the code, and look no further than the first row.
 */
#include "facade/VtCadastros.h"

#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLDialect.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// The table name is pasted into the statement: only plain identifiers pass.
const String& CheckTableName(const String& table) {
  if (!IsIdentifierText(table))
    throw Exception(u"Nome de tabela inválido: \"" + EscapeControlCharacters(table, u"|") + u"\"");
  return table;
}

}  // namespace

bool PossuiFilhos(const String& aEmpresa, const String& aCodigo, const String& aTabela, int aSequencial) {
  // Blanks alone are no code.
  if (IsBlank(aCodigo)) return false;
  String sql = u"select Codigo from " + CheckTableName(aTabela) + u" where EMP_Codigo = :EMP_Codigo";
  // The comparison is exact, so "laf" in lower case does not get this condition; for other tables
  // aSequencial has no effect.
  if (aTabela == u"LAF") sql += u" and APF_Sequencial = " + IntToStr(aSequencial);
  // The prefix pattern matches the code itself too, hence the second condition: for "1.01", a row
  // "1.01.001" counts and the row "1.01" does not.
  sql += u" and Codigo like :CodigoInicio" + String(kLikeEscape) + u" and Codigo <> :Codigo";

  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(sql);
  // The column's width, as the statement describes it without running, bounds the pattern.
  query->UpdateFieldDefs();
  const int coluna = query->GetFieldInfoByName(u"CODIGO").Size;
  query->ParamByName(u"EMP_Codigo")->SetAsString(aEmpresa);
  query->ParamByName(u"CodigoInicio")->SetAsString(LikeCodePrefix(aCodigo, coluna, CurrentDatabaseKind()));
  query->ParamByName(u"Codigo")->SetAsString(aCodigo);
  query->Open();
  // One matching row settles the answer, so nothing is counted or fetched further.
  return !query->Eof();
}

int RegistroInativo(const String& aEmpresa, const String& aCodigo, const String& aTabela) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u"select Inativo from " + CheckTableName(aTabela) +
                                     u" where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(aEmpresa);
  query->ParamByName(u"Codigo")->SetAsString(aCodigo);
  query->Open();
  return query->Eof() ? 0 : query->Fields()->GetField(0)->AsInteger();
}
