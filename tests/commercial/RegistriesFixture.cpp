/*
 * Gives each test empty registry tables and a fixed host version, and reads the audit table back
 * as one string that a test can compare whole. The base fixture is set up first and taken down
 * last, since the steps here run on top of it.
 */
#include "RegistriesFixture.h"

#include "commercial/CommercialModules.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/Strings.h"

namespace {

// Children before their parents.
constexpr const char* kTables[] = {"PPP", "TPP", "TRA", "VRP", "EPR", "KACL_CODIGO", "NFE"};

}  // namespace

void RegistriesFixture::SetUpTestSuite() {
  EntityHelpersFixture::SetUpTestSuite();
  RegisterCommercialModules();
}

void RegistriesFixture::SetUp() {
  EntityHelpersFixture::SetUp();
  std::string script;
  for (const char* table : kTables) script += std::string("delete from ") + table + ";";
  Script(script);
  SetHostFileVersion(5, 3, 2, 100);
}

void RegistriesFixture::TearDown() {
  ClearHostFileVersion();
  EntityHelpersFixture::TearDown();
}

String RegistriesFixture::Audit(const String& columns) {
  return Current(u"select list(c, ascii_char(10)) from (select " + columns +
                 u" as c from AUD order by Modulo, Chave, Operacao)");
}

String RegistriesFixture::AuditText() {
  // The text removed has to agree with the version given in SetUp: 5, 3, 2, 100 is written as
  // 5.3.2, without its last part. Change both together.
  return StringReplace(Audit(u"Dados"), u"\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP", u"", rfReplaceAll);
}
