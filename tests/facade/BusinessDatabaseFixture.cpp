/*
 * Gives each test its own connection to a database that the whole process shares, so the schema
 * scripts run once and only rows are reset. SetUp opens the connection under a new module and
 * prepares the rows; TearDown destroys the module, which owns the connection, so connection_ must
 * not be used afterwards.
 */
#include "BusinessDatabaseFixture.h"

namespace {

constexpr const char16_t* kTables[] = {u"CFG", u"CFE", u"EMP", u"CRS", u"LAF", u"FFX", u"FMV", u"SLE"};

}  // namespace

EmbeddedDatabase& BusinessDatabaseFixture::Database() {
  // Removed with its folder when the process ends.
  static EmbeddedDatabase* database = [] {
    static EmbeddedDatabase instance(SchemaScripts());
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
  // The database outlives each test, so rows left by an earlier one are cleared here, before the
  // companies go in.
  for (const char16_t* table : kTables) Execute(String(u"delete from ") + table);
  Execute(u"insert into EMP (CODIGO) values ('01')");
  Execute(u"insert into EMP (CODIGO) values ('02')");
  ASSERT_EQ(DefaultServerConnection(), connection_);
}

void BusinessDatabaseFixture::TearDown() { module_.reset(); }
