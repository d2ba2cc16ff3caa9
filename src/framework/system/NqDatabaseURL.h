#pragma once
// The parts of a Firebird database URL: host, port and database path (SplitDatabaseURL, shared
// with the driver), and the server's address.
#include "framework/data/drivers/FirebirdDatabaseUrl.h"
#include "platform/Types.h"

// Host (empty: "127.0.0.1") and port of the URL's server. A blank port text gives 3050, a
// decimal number that number, anything else is looked up as a tcp service name. Raises
// EExpected ("Porta \"...\" inválida...|detail") for an unknown service name or a number
// outside 1-65535.
void GetServerAndPort(StringView url, String& host, int& port);
