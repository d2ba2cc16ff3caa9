#include "AnotherCurrentConnection.h"

#include <array>

#include "ConnectionTestSupport.h"
#include "framework/data/NqServerConnection.h"

namespace {

// The database object of another connection, shared: the transactions, their listeners and the
// state go to it; settings, connecting and closing stay with that connection.
class SharedDatabase : public ForwardingDatabase {
 public:
  using ForwardingDatabase::ForwardingDatabase;
  void SetFetchAll(bool) override {}
  void SetConnected(bool) override {}
  void SetConnectionName(const String&) override {}
  void SetParams(TStrings*) override {}
  void Close() override {}
  void Open() override {}
  void SetLoginPrompt(bool) override {}
  void SetDatabaseURL(const String&) override {}
  void SetDatabaseKind(TNqDatabaseKind) override {}
  void SetUserName(const String&) override {}
  void SetPassword(const String&) override {}
};

// Hands out one shared database object; every other object comes from the factory it stands in for.
class SharingFactory : public TInterfacedObject, public IDBFactory {
 public:
  SharingFactory(IDBFactory& factory, IDatabase* shared) : factory_(&factory), shared_(shared) {}
  IPtr<IDatabase> GetDatabase() override { return IPtr<IDatabase>(new SharedDatabase(IPtr<IDatabase>(shared_))); }
  IPtr<IQuery> GetQuery() override { return factory_->GetQuery(); }
  IPtr<IQuery> GetQueryUnidirectional() override { return factory_->GetQueryUnidirectional(); }
  IPtr<ITempTable> GetTempTable(TNqAccessOfType type) override { return factory_->GetTempTable(type); }

 private:
  IPtr<IDBFactory> factory_;
  IDatabase* shared_;
};

}  // namespace

AnotherCurrentConnection::AnotherCurrentConnection(TNqServerConnection& Of) : of_(Of) {
  IPtr<IDBFactory> previous(&DBFactory());
  GlobalDBFactory = IPtr<IDBFactory>(new SharingFactory(*previous, Of.DataBase()));
  try {
    other_ = std::make_unique<TNqServerConnection>(nullptr);
  } catch (...) {
    GlobalDBFactory = previous;
    throw;
  }
  GlobalDBFactory = previous;
  // Its queries reach the back end by the name, as the facade's connection registered it.
  other_->SetConnectionName(Of.ConnectionName());
  other_->SetDatabaseKind(Of.DatabaseKind());
  MakeCurrentConnection(other_.get(), {});
}

AnotherCurrentConnection::~AnotherCurrentConnection() { MakeCurrentConnection(&of_, std::array{other_.get()}); }
