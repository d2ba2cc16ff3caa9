#pragma once
// A named connection on an embedded Firebird test database.
#include <string>

#include "platform/Types.h"

class TComponent;
class TNqServerConnection;

// A connection owned by owner (nullptr: the caller frees it) with that ConnectionName (and that
// component name unless componentName is empty), Firebird kind, user SYSDBA, on the database
// file at databasePath; opened. The first connection a thread creates becomes its current one.
TNqServerConnection* OpenNamedConnection(TComponent* owner, const String& connectionName,
                                         const std::string& databasePath, const String& componentName = {});
