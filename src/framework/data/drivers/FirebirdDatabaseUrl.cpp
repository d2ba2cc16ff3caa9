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
    port = String(rest.substr(0, rest.find(u'/')));
  }
  path = String(url.substr(colon + 1));
}

bool NamesDatabaseServer(StringView url) {
  String host, port, path;
  SplitDatabaseURL(url, host, port, path);
  return !host.empty();
}
