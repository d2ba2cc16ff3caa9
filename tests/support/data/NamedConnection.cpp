/*
 * Gives a new connection its names, Firebird database and user, then opens it and hands it over.
 */
#include "NamedConnection.h"

#include <memory>

#include "framework/data/NqServerConnection.h"
#include "platform/Types.h"

TNqServerConnection* OpenNamedConnection(TComponent* owner, const String& connectionName,
                                         const std::string& databasePath, const String& componentName) {
  // Held by the unique_ptr until the end, so an exception from a setter or from Open frees it
  // instead of leaking it.
  auto connection = std::make_unique<TNqServerConnection>(owner);
  if (!componentName.empty()) connection->SetName(componentName);
  connection->SetConnectionName(connectionName);
  connection->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  connection->SetDatabaseURL(Utf8ToString(databasePath));
  connection->SetUserName(u"SYSDBA");
  connection->Open();
  return connection.release();
}
