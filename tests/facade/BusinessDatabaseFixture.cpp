#include "BusinessDatabaseFixture.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadScript(const std::string& relativePath) {
  std::ifstream file(std::string(DARUZ_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  if (!file) throw std::runtime_error("missing script " + relativePath);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Only the columns the business core reads.
constexpr const char* kStandIns = R"(
create table CFG (CODIGO varchar(30) not null, VALOR varchar(1000),
  constraint PK_CFG primary key (CODIGO));
create table CFE (EMP_CODIGO varchar(4) not null, CODIGO varchar(30) not null, VALOR varchar(1000),
  constraint PK_CFE primary key (EMP_CODIGO, CODIGO));
create table EMP (CODIGO varchar(4) not null, BRUMEL integer,
  constraint PK_EMP primary key (CODIGO));
create table CRS (EMP_CODIGO varchar(4) not null, CODIGO varchar(20) not null, INATIVO smallint,
  constraint PK_CRS primary key (EMP_CODIGO, CODIGO));
create table LAF (EMP_CODIGO varchar(4) not null, APF_SEQUENCIAL integer not null,
  CODIGO varchar(20) not null,
  constraint PK_LAF primary key (EMP_CODIGO, APF_SEQUENCIAL, CODIGO));
)";

constexpr const char16_t* kTables[] = {u"CFG", u"CFE", u"EMP", u"CRS", u"LAF", u"FFX", u"FMV", u"SLE"};

}  // namespace

EmbeddedDatabase& BusinessDatabaseFixture::Database() {
  // Removed with its folder when the process ends.
  static EmbeddedDatabase* database = [] {
    static EmbeddedDatabase instance(ReadScript("db/firebird/020_business_core.sql") + kStandIns);
    instance.Detach();
    return &instance;
  }();
  return *database;
}

void BusinessDatabaseFixture::SetUp() {
  module_ = std::make_unique<TComponent>(nullptr);
  module_->SetName(u"dmFinanceiro");
  connection_ = new TNqServerConnection(module_.get());
  connection_->SetName(u"dtbMain");
  connection_->SetConnectionName(u"FinanceiroBD");
  connection_->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  connection_->SetDatabaseURL(Utf8ToString(Database().Path()));
  connection_->SetUserName(u"SYSDBA");
  connection_->Open();
  for (const char16_t* table : kTables) Execute(String(u"delete from ") + table);
  ASSERT_EQ(DefaultServerConnection(), connection_);
}

void BusinessDatabaseFixture::TearDown() { module_.reset(); }
