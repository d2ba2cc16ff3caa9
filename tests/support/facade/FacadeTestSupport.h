#pragma once
// A database built from the library's schema scripts, and a facade on it.
#include <functional>
#include <memory>
#include <string>

#include "EmbeddedDatabase.h"
#include "facade/VtFinanceiro.h"
#include "platform/Types.h"

class TNqServerConnection;

// The schema of db/firebird, then `rows` (statements separated by ";"): the fixture's rows.
std::unique_ptr<EmbeddedDatabase> NewFacadeDatabase(const std::string& rows = "");

// A facade without owner, freed with the pointer.
struct FacadeDeleter {
  void operator()(TdmdVtFinanceiro* facade) const;
};
using FacadePtr = std::unique_ptr<TdmdVtFinanceiro, FacadeDeleter>;
FacadePtr NewFacade();

// The embedded database's path as the facade's URL; the user is the embedded engine's SYSDBA.
void OpenFacade(TdmdVtFinanceiro& facade, const EmbeddedDatabase& database);
String UrlOf(const EmbeddedDatabase& database);

// Opens the connection on the embedded database as its SYSDBA: a thread's own attachment.
void OpenConnection(TNqServerConnection& connection, const EmbeddedDatabase& database);
// body(0) and body(1) on two threads at once, each on its own attachment to the database; the
// first failure is raised once both have ended.
void RunOnTwoAttachments(const EmbeddedDatabase& database,
                         const std::function<void(int index, TNqServerConnection& connection)>& body);
