/*
 * Queries a scripted Firebird server on a loopback port and compares the returned texts with what
 * that server recorded. The responder plays the server side in one of several behaviours, so a
 * test can check both ends: the outputs of the probe, and the user, password and request counts
 * that reached the server. The probe's wait time lives outside the fixture and outlasts a test,
 * which is why the fixture resets it. On failure the expected result is false or an empty text,
 * not an exception.
 */
#include "framework/system/NqServerVersionProbe.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "FirebirdResponder.h"
#include "platform/Types.h"

namespace {

class NqPlatformProbe : public ::testing::Test {
 protected:
  // One test lowers this wait to 200 ms; without the reset, later tests in the same process would
  // run with it and could fail on a slow machine.
  void TearDown() override { SetFirebirdProbeTimeout(5000); }

  // A loopback port with nobody listening.
  static int ClosedPort() {
    // Binding with port 0, left by the zeroed address, lets the kernel pick a free port, which
    // getsockname then reads back. The socket never listens and is closed before the return, so a
    // connect to that port is expected to be refused.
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

  const ProbeCredentials stock_{u"sysdba", u"masterkey"};
};

TEST_F(NqPlatformProbe, AnswersWithCannedVersionAndTheGivenCredentials) {
  FirebirdResponder server("LI-V2.5.9.27139 Firebird 2.5", "Firebird/linux AMD64\xE9");
  String version = u"x", implementation = u"x";
  EXPECT_TRUE(QueryServerVersion(u"127.0.0.1", server.Port(), stock_, version, implementation));
  EXPECT_EQ(server.Problems(), "");
  EXPECT_EQ(version, u"LI-V2.5.9.27139 Firebird 2.5");
  EXPECT_EQ(implementation, u"Firebird/linux AMD64é") << "ANSI bytes";
  EXPECT_EQ(server.AttachUser(), "sysdba");
  EXPECT_EQ(server.AttachPassword(), "QP3LMZ/MJh.") << "stock password, legacy encrypted form";

  EXPECT_EQ(GetServerVersionDescription(u"localhost", server.Port(), true, stock_),
            u"LI-V2.5.9.27139 Firebird 2.5 - Firebird/linux AMD64é");
  EXPECT_EQ(GetServerVersionDescription(u"127.0.0.1", server.Port(), false, stock_), u"LI-V2.5.9.27139 Firebird 2.5");
  EXPECT_EQ(GetServerVersionText(UrlFor(server.Port()), stock_), u"LI-V2.5.9.27139 Firebird 2.5");
  // One request per call above: QueryServerVersion, two descriptions and one text make 4, so no
  // call reuses an earlier answer.
  EXPECT_EQ(server.InfoRequests(), 4);
  EXPECT_EQ(server.Problems(), "");
}

// Each call signs in with its own arguments; nothing is kept from an earlier call.
TEST_F(NqPlatformProbe, SendsEachCallsOwnCredentials) {
  FirebirdResponder server("WI-V3.0.10", "");
  EXPECT_EQ(GetServerVersionText(UrlFor(server.Port()), {u"probe", u"s3cr3t"}), u"WI-V3.0.10");
  EXPECT_EQ(server.AttachUser(), "probe");
  EXPECT_EQ(server.AttachPassword(), "4w7GHAP6ABI");
  EXPECT_EQ(server.Problems(), "");

  EXPECT_EQ(GetServerVersionText(UrlFor(server.Port()), stock_), u"WI-V3.0.10");
  EXPECT_EQ(server.AttachUser(), "sysdba");
}

TEST_F(NqPlatformProbe, FailuresGiveEmptyTexts) {
  struct Case {
    const char* name;
    FirebirdResponder::Behaviour behaviour;
    int attaches;
    int waitMs;  // each wait of the probe
  };
  // Only the silent server's calls end by a wait, a short one; the others are answered within
  // waits that a loaded machine cannot run out.
  const std::vector<Case> cases = {
      {"closed after connect", FirebirdResponder::Behaviour::CloseAfterConnect, 0, 5000},
      {"attach refused", FirebirdResponder::Behaviour::RefuseAttach, 1, 5000},
      {"silent server", FirebirdResponder::Behaviour::Silent, 0, 200},
  };
  for (const Case& c : cases) {
    SetFirebirdProbeTimeout(c.waitMs);
    FirebirdResponder server("WI-V2.5", "impl", c.behaviour);
    // The outputs start as x so that a failing call which leaves them untouched cannot pass for
    // one that clears them.
    String version = u"x", implementation = u"x";
    EXPECT_FALSE(QueryServerVersion(u"127.0.0.1", server.Port(), stock_, version, implementation)) << c.name;
    EXPECT_EQ(version, u"") << c.name;
    EXPECT_EQ(implementation, u"") << c.name;
    EXPECT_EQ(GetServerVersionDescription(u"127.0.0.1", server.Port(), true, stock_), u"") << c.name;
    // A silent server may read a request after the probe gave up on it.
    EXPECT_TRUE(server.WaitConnectRequests(2)) << c.name;
    EXPECT_EQ(server.ConnectRequests(), 2) << c.name;
    // Each case makes two calls, so the refusing server sees 2 * 1 attaches and the other two 2 *
    // 0.
    EXPECT_EQ(server.AttachRequests(), 2 * c.attaches) << c.name;
    EXPECT_EQ(server.InfoRequests(), 0) << c.name;
    EXPECT_EQ(server.Problems(), "") << c.name;
  }
}

TEST_F(NqPlatformProbe, ClosedPortGivesEmpty) {
  const int port = ClosedPort();
  String version = u"x", implementation = u"x";
  EXPECT_FALSE(QueryServerVersion(u"127.0.0.1", port, stock_, version, implementation));
  EXPECT_EQ(version, u"");
  EXPECT_EQ(implementation, u"");
  EXPECT_EQ(GetServerVersionText(UrlFor(port), stock_), u"");
  EXPECT_EQ(GetServerVersionDescription(u"127.0.0.1", 0, true, stock_), u"");
}

}  // namespace
