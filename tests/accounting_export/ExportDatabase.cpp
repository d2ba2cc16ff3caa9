/*
 * Keeps one embedded database and one open facade for the whole test process and puts them in a
 * known state before each test. The global environment creates the database first, then opens the
 * facade on its path; the fixture's SetUp and static helpers reach both through the environment
 * pointer. Sql goes through the session's current connection, while Committed asks the database
 * object, so a test can tell written data from committed data.
 */
#include "ExportDatabase.h"

#include <filesystem>
#include <memory>

#include "facade/VtConst.h"
#include "facade/VtFinanceiro.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "framework/data/NqQueryUtils.h"
#include "framework/system/NqClasse.h"
#include "framework/system/NqSystem.h"
#include "platform/FileUtils.h"

namespace {

// Children before their parents.
constexpr const char16_t* kTables[] = {u"BVD", u"BVC", u"BVH", u"ACC", u"ACH", u"ADC", u"CRR",    u"RRR",    u"SCR",     u"VDR",    u"VHR",  u"VCR",
                                       u"ORL",    u"RDL",    u"LAN",     u"ACD",    u"VBA",  u"RCP",    u"BVP",    u"VCP",  u"DCP",
                                       u"ACP",    u"ENT",    u"CPG",     u"ORT",    u"TCF",  u"DAC",
                                       u"DAF",    u"AFR",    u"ACL",     u"HIS",    u"TDC",  u"SER",
                                       u"CRD",    u"CON",    u"CLI",     u"FRN",    u"EST",  u"CRS",
                                       u"CRE",    u"MCCCRD", u"MCCCON",  u"MCCCLI", u"MCCFRN",
                                       u"LCT_CRE", u"LCT_CPG", u"LCT_LAN", u"LCT_TCF", u"LCT_AFR", u"LCT_DAF",
                                       u"LCT_ACL", u"LCT_DAC", u"LCT_BVP", u"LCT_BVD", u"LCT_BVC", u"LCT_BVH",
                                       u"MCRCCRS", u"MCCCRS", u"MEST",   u"MTDC",   u"MCON", u"CFE"};

class ExportEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    database = std::make_unique<EmbeddedDatabase>(SchemaScripts() +
                                                  "insert into EMP (CODIGO, NOME, BRUMEL) values ('01', 'Empresa', 0);"
                                                  "insert into EMP (CODIGO, NOME, BRUMEL) values ('02', 'Outra', 0);");
    database->Detach();
    facade.reset(new TdmdVtFinanceiro(nullptr));
    facade->SetUsuarioBanco(u"SYSDBA");
    facade->Open(Utf8ToString(database->Path()));
  }
  void TearDown() override {
    // The facade goes first because it is connected to the file that the database object owns.
    facade.reset();
    database.reset();
    // The company selection writes the user's configuration file beside the test program.
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::filesystem::remove_all(SysPath(HostProgramFolder() + u"Usuarios"), ignored);
  }

  std::unique_ptr<EmbeddedDatabase> database;
  std::unique_ptr<TdmdVtFinanceiro> facade;
};

// GoogleTest owns the registered object and deletes it, so this pointer must not be freed.
// Registration happens during static initialization, before the tests run.
ExportEnvironment* const environment =
    static_cast<ExportEnvironment*>(::testing::AddGlobalTestEnvironment(new ExportEnvironment));

}  // namespace

void ExportDatabaseTest::SetUp() {
  // Runs in array order, so child rows go before the rows they refer to. EMP is not listed, which
  // keeps both companies for the selection below.
  for (const char16_t* table : kTables) Sql(String(u"delete from ") + table);
  environment->facade->SetEmpresa(u"01");
  ErrosIntegracaoXW().Limpar();
}

void ExportDatabaseTest::Sql(const String& statement) { ExecSQLText(statement); }

std::string ExportDatabaseTest::Committed(const std::string& sql) { return environment->database->QueryText(sql); }

void ExportDatabaseTest::ResetSettings() { GlobalNqSystem()->Enterprise()->Settings()->ResetValues(); }

void ExportDatabaseTest::SetSetting(StringView key, const Variant& value) {
  TSetting* setting = GlobalNqSystem()->Enterprise()->Settings()->ItemByName(key);
  // A failed assertion leaves only this function; the calling test carries on.
  ASSERT_NE(setting, nullptr) << StringToUtf8(key);
  setting->LoadValue(value);
}

String ExportDatabaseTest::Url() { return Utf8ToString(environment->database->Path()); }
