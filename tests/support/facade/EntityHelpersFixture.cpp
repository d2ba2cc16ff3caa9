/*
 * Gives every test a newly opened facade on one database that the whole process shares.
 * SetUpTestSuite builds the database on first use, SetUp empties the tables, opens the facade and
 * selects company 01, and TearDown frees the facade. Script and Committed work on the database's
 * own attachment, while Current goes through the facade's connection.
 */
#include "EntityHelpersFixture.h"

#include "framework/data/NqQueryUtils.h"
#include "framework/data/NqServerConnection.h"

namespace {

// The companies every test works in.
constexpr const char* kRows = R"(
insert into EMP (CODIGO, NOME) values ('01', 'Um');
insert into EMP (CODIGO, NOME) values ('02', 'Dois');
)";

// Children before their parents.
constexpr const char* kTables[] = {
    "AUD", "ACL", "KCRE_CODIGO", "KNBL_CODIGO", "KLAN_CODIGO", "ORL", "RDL", "LAN", "BVD", "BVH", "BVC", "VDR", "VHR", "VCR", "CSR", "SCR", "CIR", "ICR",
    "RRR", "CRR", "CRE", "BVP", "APG", "ACE", "CPD", "VCP", "DCP", "VIC", "CPG", "KCPG_CODIGO", "NBL", "VID", "SCL", "CCL", "CMR", "CLI", "EST", "SER", "AES", "TAS",
    "VAS", "PRO", "BAN", "FRN", "IND", "AQI", "NFS", "COB", "CRD", "CFE", "CRS", "MDS", "ADC", "GCL", "TCC", "MUN",
    "HIS",
    "UFD", "CFOP", "STA", "STB", "STBSN", "FIC", "ICL", "IRE", "RIT", "CLT", "MAR", "CES", "FFX", "FMV", "VRP", "TDC", "CON"};

}  // namespace

EmbeddedDatabase* EntityHelpersFixture::database_ = nullptr;

void EntityHelpersFixture::SetUpTestSuite() {
  // One database for every suite of the process, removed with its folder when the process ends.
  static EmbeddedDatabase* database = [] {
    static std::unique_ptr<EmbeddedDatabase> instance = NewFacadeDatabase(kRows);
    instance->Detach();
    return instance.get();
  }();
  database_ = database;
}

void EntityHelpersFixture::SetUp() {
  std::string script;
  // Builds "delete from AUD;delete from ACL;..." in the order of kTables, so a table added there
  // belongs ahead of the tables it refers to.
  for (const char* table : kTables) script += std::string("delete from ") + table + ";";
  Script(script);
  facade_ = NewFacade();
  OpenFacade(*facade_, *database_);
  facade_->SetEmpresa(u"01");
  ASSERT_EQ(DefaultServerConnection(), Connection());
}

void EntityHelpersFixture::TearDown() { facade_.reset(); }

// No connection is passed: the query runs on the current one, which SetUp has checked to be the
// facade's.
String EntityHelpersFixture::Current(const String& sql) { return QueryValueAsString(sql); }

void EntityHelpersFixture::SelectCompany(const String& company) { facade_->SetEmpresa(company); }

TNqServerConnection* EntityHelpersFixture::Connection() const {
  return GetDataBaseList()->FindConnection(u"FinanceiroBD");
}
