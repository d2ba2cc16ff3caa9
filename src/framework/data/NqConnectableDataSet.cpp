/*
 * Lets datasets find a server connection, register with it and ask for its state through a shared
 * table of callbacks. NqConnectionHooks() holds that table, and the other functions look up their
 * callback in it on each call. Until a callback is filled in, its function does nothing or returns
 * an empty result.
 */
#include "framework/data/NqConnectableDataSet.h"

TNqConnectionHooks& NqConnectionHooks() {
  // Built on the first call, so code that fills the table during static initialisation finds it
  // ready.
  static TNqConnectionHooks hooks;
  return hooks;
}

TNqServerConnection* NqFindConnection(const String& name) {
  const TNqConnectionHooks& hooks = NqConnectionHooks();
  return hooks.FindConnection ? hooks.FindConnection(name) : nullptr;
}

void NqRegisterDataSet(TNqServerConnection* connection, TNqConnectableDataSet* handle) {
  const TNqConnectionHooks& hooks = NqConnectionHooks();
  if (connection != nullptr && hooks.RegisterDataSet) hooks.RegisterDataSet(connection, handle);
}

void NqUnRegisterDataSet(TNqServerConnection* connection, TNqConnectableDataSet* handle) {
  const TNqConnectionHooks& hooks = NqConnectionHooks();
  if (connection != nullptr && hooks.UnRegisterDataSet) hooks.UnRegisterDataSet(connection, handle);
}

void NqBindBackEnd(TNqServerConnection* connection, IDataSet* backEnd) {
  const TNqConnectionHooks& hooks = NqConnectionHooks();
  if (connection != nullptr && backEnd != nullptr && hooks.BindBackEnd) hooks.BindBackEnd(connection, backEnd);
}

String NqConnectionName(TNqServerConnection* connection) {
  const TNqConnectionHooks& hooks = NqConnectionHooks();
  // A null connection or an unset callback gives an empty name.
  return connection != nullptr && hooks.ConnectionName ? hooks.ConnectionName(connection) : String();
}

bool NqConnectionConnected(TNqServerConnection* connection) {
  const TNqConnectionHooks& hooks = NqConnectionHooks();
  return connection != nullptr && hooks.Connected && hooks.Connected(connection);
}
