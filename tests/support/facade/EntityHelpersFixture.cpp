#include "EntityHelpersFixture.h"

#include "framework/data/NqQueryUtils.h"
#include "framework/data/NqServerConnection.h"

namespace {

// Stand-ins of the tables and columns the helpers and the facade's lists read: a table the schema
// scripts already create only gains the columns it lacks.
constexpr const char* kStandIns = R"(
create table CLI (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, ALIQISS numeric(15,4),
  NOME varchar(60), NOMEFANTASIA varchar(60), CNPJCPF varchar(20), IM varchar(20), ENDLOGRADOURO varchar(60),
  ENDCOMPLEMENTO varchar(40), ENDNUMERO varchar(10), ENDBAIRRO varchar(40), ENDCEP varchar(9),
  MUN_UFD_SIGLA varchar(2), MUN_CODIGO varchar(5), DDD varchar(4), FONE varchar(15), EMAIL varchar(100),
  CRD_CODIGO varchar(20), CRS_CODIGO varchar(20), COB_CODIGO varchar(6), ISS smallint, IRRF numeric(15,4),
  EXTERIOR smallint, PAI_CODIGO varchar(20), GERANFAUTO smallint, PISDIFERENCIADO smallint, PIS numeric(15,4),
  COFINS numeric(15,4), CSLL numeric(15,4), OBS blob sub_type text,
  constraint PK_CLI primary key (EMP_CODIGO, CODIGO));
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
create table IND (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, NOME varchar(60),
  constraint PK_IND primary key (EMP_CODIGO, CODIGO));
create table AQI (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, PERCENTUAL numeric(15,4),
  ANOMESREAJUSTEANTERIOR varchar(6), constraint PK_AQI primary key (EMP_CODIGO, CODIGO));
create table SCL (EMP_CODIGO varchar(4) not null, CLI_CODIGO varchar(20) not null, SEQUENCIAL integer not null,
  SER_CODIGO varchar(20), IND_CODIGO varchar(20), AQI_CODIGO varchar(20), MDS_CODIGO varchar(20),
  AQUISICAO timestamp, DTCANCEL timestamp, DTSUSPENDFIM timestamp,
  constraint PK_SCL primary key (EMP_CODIGO, CLI_CODIGO, SEQUENCIAL));
create table COB (EMP_CODIGO varchar(4) not null, CODIGO varchar(6) not null, NOME varchar(60),
  constraint PK_COB primary key (EMP_CODIGO, CODIGO));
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
    "AUD", "ACL", "KCRE_CODIGO", "KNBL_CODIGO", "KLAN_CODIGO", "ORL", "RDL", "LAN", "BVD", "BVH", "BVC", "VDR", "VHR", "VCR", "CSR", "SCR", "CIR", "ICR",
    "RRR", "CRR", "CRE", "BVP", "APG", "ACE", "CPD", "VCP", "DCP", "VIC", "CPG", "KCPG_CODIGO", "NBL", "VID", "SCL", "CCL", "CMR", "CLI", "EST", "SER", "AES", "TAS",
    "VAS", "PRO", "BAN", "FRN", "IND", "AQI", "NFS", "COB", "CRD", "CFE", "CRS", "MDS", "ADC", "GCL", "TCC", "MUN",
    "UFD", "CFOP", "STA", "STB", "STBSN", "FIC", "ICL", "IRE", "RIT", "CLT", "MAR", "CES", "FFX", "FMV"};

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
