#pragma once
// The parts of a Firebird database URL: host, port and database path.
#include "platform/Types.h"

// Splits a Firebird database URL ("server/3051:C:\db\erp.fdb", "server:/opt/db/erp.fdb",
// "C:\db\erp.fdb", "/opt/db/erp.fdb") into host, port or service text and database path. A
// URL without ":", or whose server name is empty or one letter (a drive letter), is a local
// path: host and port empty, the whole URL as path. Otherwise the path is everything after
// the first ":".
void SplitDatabaseURL(StringView url, String& host, String& port, String& path);
// Host (empty: "127.0.0.1") and port of the URL's server. A blank port text gives 3050, a
// decimal number that number, anything else is looked up as a tcp service name. Raises
// EExpected ("Porta \"...\" inválida...|detail") for an unknown service name or a number
// outside 1-65535.
void GetServerAndPort(StringView url, String& host, int& port);
