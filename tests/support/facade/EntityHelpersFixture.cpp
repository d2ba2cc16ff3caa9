#include "EntityHelpersFixture.h"

#include "framework/data/NqQueryUtils.h"
#include "framework/data/NqServerConnection.h"

namespace {

// Registries that other scripts own: only the columns read here.
constexpr const char* kStandIns = R"(
create table EST (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, OPTANTESIMPLES smallint,
  ISS numeric(15,4), constraint PK_EST primary key (EMP_CODIGO, CODIGO));
create table SER (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, NOME varchar(60),
  ALIQISS numeric(15,4), ISS smallint, constraint PK_SER primary key (EMP_CODIGO, CODIGO));
create table AES (EMP_CODIGO varchar(4) not null, EST_CODIGO varchar(20) not null, MDS_CODIGO varchar(20) not null,
  ALIQISS numeric(15,4), constraint PK_AES primary key (EMP_CODIGO, EST_CODIGO, MDS_CODIGO));
create table TAS (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, EST_CODIGO varchar(20),
  constraint PK_TAS primary key (EMP_CODIGO, CODIGO));
create table VAS (EMP_CODIGO varchar(4) not null, TAS_CODIGO varchar(20) not null, DATA timestamp not null,
  ALIQUOTA numeric(15,4), constraint PK_VAS primary key (EMP_CODIGO, TAS_CODIGO, DATA));
create table PRO (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, NOME varchar(60), UNIDADE varchar(6),
  constraint PK_PRO primary key (EMP_CODIGO, CODIGO));
create table BAN (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, NUMERO varchar(5),
  constraint PK_BAN primary key (EMP_CODIGO, CODIGO));
create table FRN (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, BAN_CODIGO varchar(20),
  AGENCIA varchar(10), DVAG varchar(2), CC varchar(20), DVCONTA varchar(2),
  constraint PK_FRN primary key (EMP_CODIGO, CODIGO));
create table IND (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, NOME varchar(60),
  constraint PK_IND primary key (EMP_CODIGO, CODIGO));
create table AQI (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, PERCENTUAL numeric(15,4),
  ANOMESREAJUSTEANTERIOR varchar(6), constraint PK_AQI primary key (EMP_CODIGO, CODIGO));
create table NFS (EMP_CODIGO varchar(4) not null, CODIGO varchar(11) not null,
  constraint PK_NFS primary key (EMP_CODIGO, CODIGO));
create table CRD (EMP_CODIGO varchar(4) not null, CODIGO varchar(10) not null, CONTACONTABIL varchar(15),
  constraint PK_CRD primary key (EMP_CODIGO, CODIGO));
create table CMR (EMP_CODIGO varchar(4) not null, CLI_CODIGO varchar(6) not null, EST_CODIGO varchar(4),
  constraint PK_CMR primary key (EMP_CODIGO, CLI_CODIGO));
insert into EMP (CODIGO, NOME) values ('01', 'Um');
insert into EMP (CODIGO, NOME) values ('02', 'Dois');
)";

// Children before their parents.
constexpr const char* kTables[] = {
    "AUD", "KCRE_CODIGO", "KNBL_CODIGO", "BVD", "BVH", "BVC", "VDR", "VHR", "VCR", "CSR", "SCR", "CIR", "ICR",
    "RRR", "CRR", "CRE", "VCP", "DCP", "VIC", "NBL", "VID", "SCL", "CLI", "EST", "SER", "AES", "TAS", "VAS", "PRO",
    "BAN", "FRN", "IND", "AQI", "NFS", "COB", "CRD", "CMR", "FFX", "FMV", "CFE"};

}  // namespace

EmbeddedDatabase* EntityHelpersFixture::database_ = nullptr;

void EntityHelpersFixture::SetUpTestSuite() {
  // One database for every suite of the process, removed with its folder when the process ends.
  static EmbeddedDatabase* database = [] {
    static std::unique_ptr<EmbeddedDatabase> instance = NewFacadeDatabase(kStandIns);
    instance->Detach();
    return instance.get();
  }();
  database_ = database;
}

void EntityHelpersFixture::SetUp() {
  std::string script;
  for (const char* table : kTables) script += std::string("delete from ") + table + ";";
  Script(script);
  facade_ = NewFacade();
  OpenFacade(*facade_, *database_);
  facade_->SetEmpresa(u"01");
  ASSERT_EQ(DefaultServerConnection(), Connection());
}

void EntityHelpersFixture::TearDown() { facade_.reset(); }

String EntityHelpersFixture::Current(const String& sql) { return QueryValueAsString(sql); }

void EntityHelpersFixture::SelectCompany(const String& company) { facade_->SetEmpresa(company); }

TNqServerConnection* EntityHelpersFixture::Connection() const {
  return GetDataBaseList()->FindConnection(u"FinanceiroBD");
}
