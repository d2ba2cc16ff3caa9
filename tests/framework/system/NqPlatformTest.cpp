#include "framework/system/NqPlatform.h"

#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "FirebirdResponder.h"
#include "framework/system/NqException.h"
#include "platform/Types.h"

namespace fs = std::filesystem;

namespace {

// A private folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "daruz-platform-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  // Writes `text` to the file at `relative`, creating its folders.
  void Write(const fs::path& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative) << text;
  }
  String Text() const { return Utf8ToString(path_.string()); }
  String Text(const fs::path& relative) const { return Utf8ToString((path_ / relative).string()); }

 private:
  fs::path path_;
};

// ---------------------------------------------------------------- database URLs

struct SplitCase {
  const char16_t* url;
  const char16_t* host;
  const char16_t* port;
  const char16_t* path;
};

TEST(NqPlatformURL, SplitDatabaseURL_HostPortAndPath) {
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
      EXPECT_EQ(e.Message().substr(0, expected.size()), expected) << StringToUtf8(url);
      EXPECT_GT(e.Message().size(), expected.size()) << "technical detail after |";
    }
    EXPECT_EQ(GetServerVersionText(url), u"") << "never raises";
  }
}

// ---------------------------------------------------------------- server-version probe

class NqPlatformProbe : public ::testing::Test {
 protected:
  void SetUp() override { ResetFirebirdProbeCredentials(); }
  void TearDown() override {
    ResetFirebirdProbeCredentials();
    SetFirebirdProbeTimeout(5000);
  }

  // A loopback port with nobody listening.
  static int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
  }

  static String UrlFor(int port) { return u"127.0.0.1/" + Utf8ToString(std::to_string(port)) + u":/db/erp.fdb"; }
};

TEST_F(NqPlatformProbe, AnswersWithCannedVersionAndDefaultCredentials) {
  FirebirdResponder server("LI-V2.5.9.27139 Firebird 2.5", "Firebird/linux AMD64\xE9");
  String version = u"x", implementation = u"x";
  EXPECT_TRUE(QueryServerVersion(u"127.0.0.1", server.Port(), version, implementation));
  EXPECT_EQ(server.Problems(), "");
  EXPECT_EQ(version, u"LI-V2.5.9.27139 Firebird 2.5");
  EXPECT_EQ(implementation, u"Firebird/linux AMD64é") << "ANSI bytes";
  EXPECT_EQ(server.AttachUser(), "sysdba");
  EXPECT_EQ(server.AttachPassword(), "QP3LMZ/MJh.") << "stock password, legacy encrypted form";

  EXPECT_EQ(GetServerVersionDescription(u"localhost", server.Port(), true),
            u"LI-V2.5.9.27139 Firebird 2.5 - Firebird/linux AMD64é");
  EXPECT_EQ(GetServerVersionDescription(u"127.0.0.1", server.Port(), false), u"LI-V2.5.9.27139 Firebird 2.5");
  EXPECT_EQ(GetServerVersionText(UrlFor(server.Port())), u"LI-V2.5.9.27139 Firebird 2.5");
  EXPECT_EQ(server.InfoRequests(), 4);
  EXPECT_EQ(server.Problems(), "");
}

TEST_F(NqPlatformProbe, SendsConfiguredCredentials) {
  FirebirdResponder server("WI-V3.0.10", "");
  SetFirebirdProbeCredentials(u"probe", u"s3cr3t");
  EXPECT_EQ(GetServerVersionText(UrlFor(server.Port())), u"WI-V3.0.10");
  EXPECT_EQ(server.AttachUser(), "probe");
  EXPECT_EQ(server.AttachPassword(), "4w7GHAP6ABI");
  EXPECT_EQ(server.Problems(), "");

  ResetFirebirdProbeCredentials();
  EXPECT_EQ(GetServerVersionText(UrlFor(server.Port())), u"WI-V3.0.10");
  EXPECT_EQ(server.AttachUser(), "sysdba");
}

TEST_F(NqPlatformProbe, FailuresGiveEmptyTexts) {
  SetFirebirdProbeTimeout(200);
  struct Case {
    const char* name;
    FirebirdResponder::Behaviour behaviour;
    int attaches;
  };
  const std::vector<Case> cases = {
      {"closed after connect", FirebirdResponder::Behaviour::CloseAfterConnect, 0},
      {"attach refused", FirebirdResponder::Behaviour::RefuseAttach, 1},
      {"silent server", FirebirdResponder::Behaviour::Silent, 0},
  };
  for (const Case& c : cases) {
    FirebirdResponder server("WI-V2.5", "impl", c.behaviour);
    String version = u"x", implementation = u"x";
    EXPECT_FALSE(QueryServerVersion(u"127.0.0.1", server.Port(), version, implementation)) << c.name;
    EXPECT_EQ(version, u"") << c.name;
    EXPECT_EQ(implementation, u"") << c.name;
    EXPECT_EQ(GetServerVersionDescription(u"127.0.0.1", server.Port(), true), u"") << c.name;
    EXPECT_EQ(server.ConnectRequests(), 2) << c.name;
    EXPECT_EQ(server.AttachRequests(), 2 * c.attaches) << c.name;
    EXPECT_EQ(server.InfoRequests(), 0) << c.name;
    EXPECT_EQ(server.Problems(), "") << c.name;
  }
}

TEST_F(NqPlatformProbe, ClosedPortGivesEmpty) {
  const int port = ClosedPort();
  String version = u"x", implementation = u"x";
  EXPECT_FALSE(QueryServerVersion(u"127.0.0.1", port, version, implementation));
  EXPECT_EQ(version, u"");
  EXPECT_EQ(implementation, u"");
  EXPECT_EQ(GetServerVersionText(UrlFor(port)), u"");
  EXPECT_EQ(GetServerVersionDescription(u"127.0.0.1", 0, true), u"");
}

// ---------------------------------------------------------------- machine facts

TEST(NqPlatformMachine, MacAddress_FirstNonLoopbackInterfaceByIndex) {
  TempFolder net;
  net.Write("lo/address", "00:00:00:00:00:00\n");
  net.Write("lo/type", "772\n");
  net.Write("lo/ifindex", "1\n");
  net.Write("loop9/address", "02:00:00:00:00:09\n");  // loopback by type, whatever its name
  net.Write("loop9/type", "772\n");
  net.Write("loop9/ifindex", "0\n");
  net.Write("sit0/address", "00:00:00:00\n");  // not a six-byte address
  net.Write("sit0/ifindex", "2\n");
  net.Write("dummy0/address", "00:00:00:00:00:00\n");
  net.Write("dummy0/ifindex", "3\n");
  net.Write("wlan0/address", "aa:bb:cc:dd:ee:0f\n");
  net.Write("wlan0/ifindex", "5\n");
  net.Write("eth0/address", "00:1a:2b:3c:4d:5e\n");
  net.Write("eth0/ifindex", "4\n");
  EXPECT_EQ(GetMacAddressFrom(net.Text()), u"00-1A-2B-3C-4D-5E");

  net.Write("eth0/ifindex", "9\n");
  EXPECT_EQ(GetMacAddressFrom(net.Text()), u"AA-BB-CC-DD-EE-0F");
}

TEST(NqPlatformMachine, MacAddress_NotFound) {
  TempFolder empty;
  EXPECT_EQ(GetMacAddressFrom(empty.Text()), u"mac not found");
  EXPECT_EQ(GetMacAddressFrom(empty.Text("missing")), u"mac not found");
  TempFolder loopbackOnly;
  loopbackOnly.Write("lo/address", "00:00:00:00:00:00\n");
  EXPECT_EQ(GetMacAddressFrom(loopbackOnly.Text()), u"mac not found");

  const std::string real = StringToUtf8(GetMacAddress());
  EXPECT_TRUE(real == "mac not found" || std::regex_match(real, std::regex("([0-9A-F]{2}-){5}[0-9A-F]{2}")))
      << real;
}

TEST(NqPlatformMachine, ProductText_FromOsRelease) {
  TempFolder etc;
  etc.Write("full", "# comment\nNAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                    "VERSION_ID=\"12\"\nVARIANT='Server Edition'\n");
  etc.Write("plain", "NAME=Fedora\nVARIANT=\"Work \\\"station\\\"\"\n");
  etc.Write("bare", "ID=alpine\n");
  EXPECT_EQ(GetProductTextFrom(etc.Text("full")), u"Debian GNU/Linux 12 (bookworm)/Server Edition");
  EXPECT_EQ(GetProductTextFrom(etc.Text("plain")), u"Fedora/Work \"station\"");
  EXPECT_EQ(GetProductTextFrom(etc.Text("bare")), u"/");
  EXPECT_EQ(GetProductTextFrom(etc.Text("missing")), u"");

  const String description = GetOSDescription();
  EXPECT_EQ(description, GetWindowsVersionName() + u"|" + GetWindowsProductText());
  EXPECT_EQ(GetWindowsVersionName().rfind(u"Linux ", 0), 0u);
}

TEST(NqPlatformMachine, PhysicalMemory_FromMeminfo) {
  TempFolder proc;
  proc.Write("meminfo", "MemFree:         1000 kB\nMemTotal:       16314444 kB\n");
  proc.Write("bad", "MemTotal: lots\n");
  EXPECT_EQ(GetTotalPhysicalMemoryFrom(proc.Text("meminfo")), std::int64_t{16314444} * 1024);
  EXPECT_EQ(GetTotalPhysicalMemoryFrom(proc.Text("bad")), 0);
  EXPECT_EQ(GetTotalPhysicalMemoryFrom(proc.Text("missing")), 0);
  EXPECT_GT(GetTotalPhysicalMemory(), std::int64_t{16} * 1024 * 1024);
}

TEST(NqPlatformMachine, NamesAndSourcesMissingOnThisPlatform) {
  EXPECT_FALSE(GetLocalComputerName().empty());
  EXPECT_FALSE(GetWindowsUserName().empty());
  EXPECT_EQ(GetAntiVirusProducts(), u"[NONE]");
  EXPECT_EQ(GetDefaultBrowser(), u"");
}

}  // namespace
