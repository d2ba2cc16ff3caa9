/*
 * Checks how a database path is split into server, port and file, and how the port text becomes a
 * number. SplitDatabaseURL only cuts the text apart, while GetServerAndPort fills in defaults and
 * resolves service names through the system's services database. A port that can't be used raises
 * EExpected from GetServerAndPort, but GetServerVersionText answers the same input with empty
 * text.
 */
#include "framework/system/NqDatabaseURL.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <netinet/in.h>

#include <string>
#include <vector>

#include "framework/system/NqException.h"
#include "framework/system/NqServerVersionProbe.h"
#include "platform/Types.h"

namespace {

struct SplitCase {
  const char16_t* url;
  const char16_t* host;
  const char16_t* port;
  const char16_t* path;
};

TEST(NqPlatformURL, SplitDatabaseURL_HostPortAndPath) {
  // A single letter before the colon is a drive, not a server, so "C:\db\erp.fdb" stays whole.
  // Otherwise the first colon ends the server part and later ones belong to the path, as in
  // "/var/db/a:b.fdb". The port follows a slash inside the server part and is passed on as text,
  // number or name.
  const std::vector<SplitCase> cases = {
      {u"C:\\db\\erp.fdb", u"", u"", u"C:\\db\\erp.fdb"},
      {u"server/3051:C:\\db\\erp.fdb", u"server", u"3051", u"C:\\db\\erp.fdb"},
      {u"server:C:\\db\\erp.fdb", u"server", u"", u"C:\\db\\erp.fdb"},
      {u"server:/opt/db/erp.fdb", u"server", u"", u"/opt/db/erp.fdb"},
      {u"server/gds_db:/opt/db/erp.fdb", u"server", u"gds_db", u"/opt/db/erp.fdb"},
      {u"10.0.0.5/3051:/var/db/a:b.fdb", u"10.0.0.5", u"3051", u"/var/db/a:b.fdb"},
      // No server part: a local path, whole.
      {u"/opt/db/erp.fdb", u"", u"", u"/opt/db/erp.fdb"},
      {u"erp.fdb", u"", u"", u"erp.fdb"},
      {u"", u"", u"", u""},
  };
  for (const SplitCase& c : cases) {
    // The outputs start as "x" to prove that each one is written, even when the result is empty.
    String host = u"x", port = u"x", path = u"x";
    SplitDatabaseURL(c.url, host, port, path);
    const std::string where = StringToUtf8(c.url);
    EXPECT_EQ(host, c.host) << where;
    EXPECT_EQ(port, c.port) << where;
    EXPECT_EQ(path, c.path) << where;
  }
}

struct ServerCase {
  const char16_t* url;
  const char16_t* host;
  int port;
};

TEST(NqPlatformURL, GetServerAndPort_DefaultsNumbersAndServiceNames) {
  // A path without a server means the local machine, and a missing or blank port means 3050. 65535
  // is the highest port accepted.
  std::vector<ServerCase> cases = {
      {u"C:\\db\\erp.fdb", u"127.0.0.1", 3050},
      {u"/opt/db/erp.fdb", u"127.0.0.1", 3050},
      {u"server:C:\\db\\erp.fdb", u"server", 3050},
      {u"server/  :/opt/db/erp.fdb", u"server", 3050},
      {u"server/3051:C:\\db\\erp.fdb", u"server", 3051},
      {u"server/65535:/db", u"server", 65535},
  };
  // Names from the services database (gds_db is an alias of gds-db on Debian).
  if (getservbyname("gds_db", "tcp")) cases.push_back({u"server/gds_db:/opt/db/erp.fdb", u"server", 3050});
  // The service's number depends on the machine, so the expected value is read from the same
  // database. It comes in network byte order and needs ntohs.
  if (servent* http = getservbyname("http", "tcp"))
    cases.push_back({u"server/http:/db", u"server", ntohs(static_cast<uint16_t>(http->s_port))});
  for (const ServerCase& c : cases) {
    String host;
    int port = 0;
    GetServerAndPort(c.url, host, port);
    EXPECT_EQ(host, c.host) << StringToUtf8(c.url);
    EXPECT_EQ(port, c.port) << StringToUtf8(c.url);
  }
}

TEST(NqPlatformURL, GetServerAndPort_UnusablePortRaisesPortaMessage) {
  // An unknown name and the numbers just outside the usable range, such as 0, end in the same
  // error. The message repeats the port text as it was written.
  const std::vector<std::pair<const char16_t*, const char16_t*>> cases = {
      {u"server/no_such_service_xyz:/opt/db/erp.fdb", u"no_such_service_xyz"},
      {u"server/70000:/opt/db/erp.fdb", u"70000"},
      {u"server/0:/opt/db/erp.fdb", u"0"},
  };
  for (const auto& [url, portText] : cases) {
    String host;
    int port = 0;
    try {
      GetServerAndPort(url, host, port);
      ADD_FAILURE() << "no exception for " << StringToUtf8(url);
    } catch (const EExpected& e) {
      const String expected = u"Porta \"" + String(portText) +
                              u"\" inválida.\r\nVerifique se o caminho do banco está correto \r\n"
                              u"e que a porta está mapeada no arquivo \"/etc/services\"|";
      // Only the part up to the "|" is fixed. What follows is technical detail, so it is checked
      // for presence and not for wording.
      EXPECT_EQ(e.Message().substr(0, expected.size()), expected) << StringToUtf8(url);
      EXPECT_GT(e.Message().size(), expected.size()) << "technical detail after |";
    }
    EXPECT_EQ(GetServerVersionText(url, {u"sysdba", u"s3cr3t"}), u"") << "never raises";
  }
}

}  // namespace
