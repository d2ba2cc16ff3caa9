#pragma once
// How a server connection and the datasets bound to it see each other.
//
// A connection keeps a TNqConnectableDataSet handle for every dataset bound to it and calls it
// back when the dataset must close or let go of the connection. The datasets reach the
// connection unit only through the hooks below, which that unit fills at start-up; with the
// hooks empty no connection is ever found and registration does nothing.
#include <functional>

#include "platform/Object.h"

class TComponent;
class TNqServerConnection;
class IDataSet;

// The handle by which a connection sees a dataset bound to it.
class TNqConnectableDataSet : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqConnectableDataSet)
  // The component behind the handle.
  virtual TComponent* ConnectionNeedsComponentRef() = 0;
  // Closes the dataset.
  virtual void ConnectionNeedsDataSetClosed() = 0;
  // Closes the dataset and drops its connection (which unregisters the handle).
  virtual void ConnectionNeedsDataSetUnlinked() = 0;
};

// The connection unit's operations that the data components call. The connection pointer is
// never dereferenced outside that unit.
struct TNqConnectionHooks {
  // The live connection bearing that name (the connection list's lookup); nullptr when none.
  std::function<TNqServerConnection*(const String& name)> FindConnection;
  // Adds / removes a dataset handle on the connection (each handle at most once).
  std::function<void(TNqServerConnection* connection, TNqConnectableDataSet* handle)> RegisterDataSet;
  std::function<void(TNqServerConnection* connection, TNqConnectableDataSet* handle)> UnRegisterDataSet;
  // The connection's ConnectionName.
  std::function<String(TNqServerConnection* connection)> ConnectionName;
  // Whether the connection is connected / connects it.
  std::function<bool(TNqServerConnection* connection)> Connected;
  std::function<void(TNqServerConnection* connection)> Open;
  // The calling thread's current connection (DefaultServerConnection); nullptr when none.
  std::function<TNqServerConnection*()> DefaultServerConnection;
  // Binds a back-end dataset to the connection's own database object, so it never reaches
  // another connection that registered the same name first.
  std::function<void(TNqServerConnection* connection, IDataSet* backEnd)> BindBackEnd;
};

// The process-wide hook table (not locked: filled once at start-up).
TNqConnectionHooks& NqConnectionHooks();

// The hooks with an empty one standing for "no connection".
TNqServerConnection* NqFindConnection(const String& name);
void NqRegisterDataSet(TNqServerConnection* connection, TNqConnectableDataSet* handle);
void NqUnRegisterDataSet(TNqServerConnection* connection, TNqConnectableDataSet* handle);
String NqConnectionName(TNqServerConnection* connection);
void NqBindBackEnd(TNqServerConnection* connection, IDataSet* backEnd);
bool NqConnectionConnected(TNqServerConnection* connection);
