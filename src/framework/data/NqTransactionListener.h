#pragma once
// TNqTransactionListener: what code above the components implements to be told that the open
// database transaction of a connection ended (TNqServerConnection::AddTransactionListener). It is
// the back end's listener (IDatabase::AddTransactionListener), named here so that business code
// reaches it through the components, never through the back end.
#include "framework/backend/NqDBInterfaces.h"

using TNqTransactionListener = TTransactionEndListener;
