#pragma once
// A database built from the library's schema scripts, and a facade on it.
#include <memory>
#include <string>

#include "EmbeddedDatabase.h"
#include "facade/VtFinanceiro.h"
#include "platform/Types.h"

// The schema of db/firebird, then `extra` (statements separated by ";") run as stand-ins:
// a table the schema already has only gains the columns it lacks.
std::unique_ptr<EmbeddedDatabase> NewFacadeDatabase(const std::string& extra = "");

// A facade without owner, freed with the pointer.
struct FacadeDeleter {
  void operator()(TdmdVtFinanceiro* facade) const;
};
using FacadePtr = std::unique_ptr<TdmdVtFinanceiro, FacadeDeleter>;
FacadePtr NewFacade();

// The embedded database's path as the facade's URL; the user is the embedded engine's SYSDBA.
void OpenFacade(TdmdVtFinanceiro& facade, const EmbeddedDatabase& database);
String UrlOf(const EmbeddedDatabase& database);
