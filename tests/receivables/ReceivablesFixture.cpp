/*
 * Readies the receivables' modules for a test and turns the audit table into text to compare.
 */
#include "ReceivablesFixture.h"

#include <memory>

#include "framework/data/NqQuery.h"
#include "framework/data/NqQueryUtils.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/Strings.h"
#include "receivables/ReceivablesModules.h"

void ReceivablesFixture::SetUpTestSuite() {
  EntityHelpersFixture::SetUpTestSuite();
  RegisterReceivablesModules();
}

void ReceivablesFixture::SetUp() {
  EntityHelpersFixture::SetUp();
  // AuditText strips a literal "5.3.2", so the two must change together.
  SetHostFileVersion(5, 3, 2, 100);
}

void ReceivablesFixture::TearDown() {
  ClearHostFileVersion();
  EntityHelpersFixture::TearDown();
}

// Each comma becomes an SQL concatenation, "A,B" turning into "A || '|' || B", so a column
// expression must not contain commas of its own.
String ReceivablesFixture::Audit(const String& columns) {
  const std::unique_ptr<TNqQuery> query =
      OpenSQL(u"select " + StringReplace(columns, u",", u" || '|' || ", rfReplaceAll) + u" from AUD order by Modulo, Chave, Operacao");
  String rows;
  for (; !query->Eof(); query->Next()) rows += (rows.empty() ? u"" : u"\n") + query->Fields()->GetField(0)->AsString();
  return rows;
}

String ReceivablesFixture::AuditText() {
  return StringReplace(Audit(u"Dados"), u"\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP", u"", rfReplaceAll);
}
