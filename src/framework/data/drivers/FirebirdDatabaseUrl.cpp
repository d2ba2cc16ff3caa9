/*
 * Splits a Firebird URL into server and path by its text alone, and picks the form in which a
 * local path is handed to the client. Nothing here touches the disk: the caller passes in the
 * resolved path and folder.
 */
#include "framework/data/drivers/FirebirdDatabaseUrl.h"

void SplitDatabaseURL(StringView url, String& host, String& port, String& path) {
  host.clear();
  port.clear();
  path = String(url);
  const auto colon = url.find(u':');
  if (colon == StringView::npos) return;
  const StringView server = url.substr(0, colon);
  const auto slash = server.find(u'/');
  const StringView serverHost = server.substr(0, slash);
  if (serverHost.size() <= 1) return;  // a drive letter or no server: a local path
  host = String(serverHost);
  if (slash != StringView::npos) {
    const StringView rest = server.substr(slash + 1);
    // Text after a second slash is dropped: "srv/3051/x:db" gives the port "3051".
    port = String(rest.substr(0, rest.find(u'/')));
  }
  path = String(url.substr(colon + 1));
}

bool NamesDatabaseServer(StringView url) {
  String host, port, path;
  SplitDatabaseURL(url, host, port, path);
  return !host.empty();
}

namespace {

bool IsPlain(StringView path) {
  for (Char c : path)
    if (c < u' ' || c > u'~') return false;
  return true;
}

}  // namespace

FirebirdLocalPath ChooseFirebirdLocalPath(StringView path, StringView realPath, StringView realFolder) {
  const bool folderPlain = !realFolder.empty() && IsPlain(realFolder);
  // The answer when no plain name can be made. With no folder there is nowhere to put one, so the
  // path goes as given.
  const FirebirdLocalPath noPlainName =
      realFolder.empty() ? FirebirdLocalPath::AsGiven : FirebirdLocalPath::FolderNotPlain;
  if (realPath.empty()) {
    if (IsPlain(path)) return FirebirdLocalPath::AsGiven;
    return folderPlain ? FirebirdLocalPath::AbsentBeside : noPlainName;
  }
  // A name beyond ASCII in the given path is refused before the client resolves anything.
  if (IsPlain(realPath)) return IsPlain(path) ? FirebirdLocalPath::AsGiven : FirebirdLocalPath::Resolved;
  return folderPlain ? FirebirdLocalPath::LinkBeside : noPlainName;
}
