/*
 * Builds the schema database, opens facades and plain connections on it as SYSDBA, and runs one
 * body on two threads for tests that need separate attachments.
 */
#include "FacadeTestSupport.h"

#include <exception>
#include <thread>

#include "framework/data/NqServerConnection.h"

std::unique_ptr<EmbeddedDatabase> NewFacadeDatabase(const std::string& rows) {
  return std::make_unique<EmbeddedDatabase>(SchemaScripts() + rows);
}

void FacadeDeleter::operator()(TdmdVtFinanceiro* facade) const { delete facade; }

FacadePtr NewFacade() { return FacadePtr(new TdmdVtFinanceiro(nullptr)); }

String UrlOf(const EmbeddedDatabase& database) { return Utf8ToString(database.Path()); }

void OpenFacade(TdmdVtFinanceiro& facade, const EmbeddedDatabase& database) {
  facade.SetUsuarioBanco(u"SYSDBA");
  facade.Open(UrlOf(database));
}

void OpenConnection(TNqServerConnection& connection, const EmbeddedDatabase& database) {
  connection.SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  connection.SetDatabaseURL(UrlOf(database));
  connection.SetUserName(u"SYSDBA");
  connection.Open();
}

void RunOnTwoAttachments(const EmbeddedDatabase& database,
                         const std::function<void(int index, TNqServerConnection& connection)>& body) {
  // Each thread writes just its own slot, and the slots are read after both joins, so no lock is
  // needed.
  std::exception_ptr failures[2];
  const auto run = [&](int index) {
    // An exception leaving a thread function would end the process through std::terminate, so it
    // is carried to the calling thread instead.
    try {
      TNqServerConnection connection(nullptr);
      OpenConnection(connection, database);
      body(index, connection);
    } catch (...) {
      failures[index] = std::current_exception();
    }
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  // Goes by index, not by time: if both bodies fail, the failure of body 0 is raised and that of
  // body 1 is dropped.
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}
