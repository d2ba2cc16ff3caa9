#pragma once
// The parts of a Firebird database URL, as the client library reads them.
#include "platform/Types.h"

// Splits a Firebird database URL ("server/3051:C:\db\erp.fdb", "server:/opt/db/erp.fdb",
// "C:\db\erp.fdb", "/opt/db/erp.fdb") into host, port or service text and database path. A
// URL without ":", or whose server name is empty or one letter (a drive letter), is a local
// path: host and port empty, the whole URL as path. Otherwise the path is everything after
// the first ":".
void SplitDatabaseURL(StringView url, String& host, String& port, String& path);
// True when the URL names a server (a host before the path), which is reached over the network;
// otherwise the URL is a local path, opened by the embedded engine in this process.
bool NamesDatabaseServer(StringView url);
