/*
 * Gives each test the same two rows in one table of a Firebird database that the process shares.
 * SetUp installs the back-end factory, then builds a module that owns the connection, and refills
 * the table. NewQuery draws on both the factory and the connection, and TearDown releases the
 * module before the factory.
 */
#include "ValuesDatabaseFixture.h"

#include "NamedConnection.h"
#include "framework/backend/NqDBXFactory.h"
#include "platform/StringList.h"

EmbeddedDatabase& ValuesDatabaseFixture::Database() {
  // Removed with its folder when the process ends.
  static EmbeddedDatabase* database = [] {
    static EmbeddedDatabase instance(
        "create table VALORES (ID integer not null primary key, TXT varchar(40), NUM integer,"
        " FLT double precision, DT timestamp, MEMO blob sub_type 1, BIN blob sub_type 0, BIG bigint)");
    instance.Detach();
    return &instance;
  }();
  return *database;
}

void ValuesDatabaseFixture::SetUp() {
  scoped_ = std::make_unique<ScopedFactory>(IPtr<IDBFactory>(new TDBXFactory));
  module_ = std::make_unique<TComponent>(nullptr);
  module_->SetName(u"dmValores");
  connection_ = OpenNamedConnection(module_.get(), u"ValoresBD", Database().Path(), u"ValoresBD");
  connection_->Execute(u"delete from VALORES");
  // BIG 5000000000 lies above the 32-bit limit of 4294967295, so code that narrows it reads a
  // wrong value.
  connection_->Execute(
      u"insert into VALORES (ID, TXT, NUM, FLT, DT, MEMO, BIG)"
      u" values (1, 'Ana', 10, 2.5, '2024-03-15 10:00:00', 'nota', 5000000000)");
  connection_->Execute(u"insert into VALORES (ID) values (2)");
  ASSERT_EQ(DefaultServerConnection(), connection_);
}

void ValuesDatabaseFixture::TearDown() {
  module_.reset();
  scoped_.reset();
}

TNqCustomQuery* ValuesDatabaseFixture::NewQuery(const String& sql) {
  // Owned by the module, so TearDown frees it; a test must neither delete it nor keep it.
  auto* query = new TNqCustomQuery(module_.get(), DBFactory().GetQuery());
  query->SetServer(connection_);
  query->SQL()->SetText(sql);
  return query;
}

std::string ValuesDatabaseFixture::Scalar(const std::string& sql) { return Database().QueryText(sql); }
