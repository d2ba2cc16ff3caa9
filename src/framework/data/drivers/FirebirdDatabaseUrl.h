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

// How the client library is given a local database path. It resolves the path (current folder,
// symbolic links) and turns the result into the character set of the process's locale, refusing
// a name it cannot convert: in the C locale, which a host that never calls setlocale keeps, every
// name beyond ASCII. A plain name (U+0020 to U+007E) passes in every locale unchanged.
enum class FirebirdLocalPath {
  AsGiven,         // the path itself: plain through and through, or its folder is missing
  Resolved,        // the resolved path, plain where the given one is not
  LinkBeside,      // a temporary hard link with a plain name in the file's own (plain) folder
  AbsentBeside,    // a plain name in the (plain) folder that names nothing either, for a missing
                   // file: the engine then reports the file missing, not a name it cannot convert
  FolderNotPlain,  // the path itself, which resolves into a folder named beyond ASCII: no plain
                   // name reaches the file, and only a locale holding those characters passes it
};
// Chooses for `path`, given its resolved path ("" when the file does not exist) and the resolved
// folder that holds or would hold it ("" when that does not exist).
FirebirdLocalPath ChooseFirebirdLocalPath(StringView path, StringView realPath, StringView realFolder);
