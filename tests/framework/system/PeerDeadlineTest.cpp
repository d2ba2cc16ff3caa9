// Calls to a peer that drips its answer, each byte far within the wait limit: the HTTP client,
// the SOAP client and the survey sender end at their whole-call limit, three times the wait
// unless the caller set one of its own; not before it, and long before the peer would end.
// And the socket's own waits on a peer that stays silent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "DrippingPeers.h"
#include "LoopbackListener.h"
#include "framework/system/NqHttpClient.h"
#include "framework/system/NqOnlineServices.h"
#include "framework/system/NqSoapClient.h"
#include "framework/system/NqSocket.h"
#include "framework/system/VyrSend.h"
#include "platform/StringList.h"
#include "platform/Streams.h"
#include "platform/Strings.h"

namespace {

String U(const std::string& s) { return Utf8ToString(s); }
std::string S(const String& s) { return StringToUtf8(s); }

// "<class>: <message>" of what the action raises.
String Raised(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.ClassName() + u": " + e.Message();
  }
  return u"nothing raised";
}

TEST(PeerDeadlineTest, ADrippingPeerEndsEachCallAtItsWholeCallLimit) {
  // Each wait 1.5 s against a byte each 10 ms: no wait runs out, even on a loaded machine; the
  // whole-call limit, passed before the call ends, is what ends it.
  constexpr int kWaitMs = 1500;
  struct Case {
    const char* name;
    const char* path;
    // Calls the peer at url, each wait limited to kWaitMs; answers how the call failed.
    std::function<String(const String& url)> call;
    int limitMs;
    const char16_t* expected;  // "{url}" stands for the address called, without its query
  };
  const Case cases[] = {
      {"HTTP client", "/slow?ticket=9",
       [](const String& url) {
         THttpClient http;
         http.ReadTimeout = kWaitMs;
         TStringStream body;
         return Raised([&] { http.Get(url, body); });
       },
       3 * kWaitMs, u"ENqCallTimeout: No complete answer from {url} within 4500 ms."},
      {"SOAP client", "/soap",
       [](const String& url) {
         TSoapClient soap;
         soap.TimeoutMs = kWaitMs;
         return Raised([&] { soap.Call(url, u"urn:X#Eco", TSoapRpcRequest(u"urn:X", u"Eco")); });
       },
       3 * kWaitMs, u"ENqCallTimeout: No complete answer from {url} within 4500 ms. (Eco)"},
      {"SOAP client with a limit of its own", "/soap",
       [](const String& url) {
         TSoapClient soap;
         soap.TimeoutMs = kWaitMs;
         soap.CallTimeoutMs = 2000;
         return Raised([&] { soap.Call(url, u"urn:X#Eco", TSoapRpcRequest(u"urn:X", u"Eco")); });
       },
       2000, u"ENqCallTimeout: No complete answer from {url} within 2000 ms. (Eco)"},
      {"survey sender", "/cgi-bin/VYR.exe/VYRCli",
       [](const String& url) {
         SetVyrServiceURL(url.substr(0, url.find(u"/cgi-bin")));
         TSendVyr send;
         send.IdHTTP().ReadTimeout = kWaitMs;
         TStringList remarks;
         remarks.Add(u"bom");
         const bool sent = send.SendDB(u"USER", 5, &remarks);
         ResetOnlineServiceSettings();
         return (sent ? String(u"sent: ") : String(u"MsgFail: ")) + send.MsgFail();
       },
       3 * kWaitMs, u"MsgFail: No complete answer from {url} within 4500 ms."},
  };
  // Side by side, each against a peer of its own; only the survey sender reads the service
  // address it sets.
  std::vector<std::function<String(const std::string&)>> calls;
  for (const Case& c : cases) calls.push_back([&c](const std::string& base) { return c.call(U(base + c.path)); });
  const std::vector<DrippedCall> results = CallDrippingPeers(calls);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const DrippedCall& r = results[i];
    SCOPED_TRACE(c.name);
    const std::string path = c.path;
    EXPECT_FALSE(r.Outlived) << "the call outlived its limit; the peer was stopped";
    // Waits count whole milliseconds: the last may end within one before the limit.
    EXPECT_GE(r.Took, std::chrono::milliseconds(c.limitMs - 1)) << "ended before its limit";
    EXPECT_EQ(r.Outcome,
              StringReplace(c.expected, u"{url}", U(r.BaseURL + path.substr(0, path.find('?'))), rfReplaceAll))
        << S(r.Outcome);
    EXPECT_EQ(r.Requests, 1);
  }
}

// A silent peer: one that accepts the connection (the system does, from its backlog) and then
// never reads nor answers.
TEST(PeerDeadlineTest, TheWaitsOfASilentPeerNameTheWaitAndTheAddress) {
  struct Case {
    const char* name;
    const char* host;
    std::function<void(TNqSocket&)> step;
    const char16_t* expected;  // "{port}" stands for the listener's port
  };
  const auto read = [](TNqSocket& socket) {
    char buffer[16];
    socket.Receive(buffer, sizeof buffer, 200);
  };
  const Case cases[] = {
      {"read", "127.0.0.1", read,
       u"ENqSocketTimeout: Read timed out after 200 ms from 127.0.0.1:{port}."},
      // More than the peer's receive buffer and our send buffer hold together.
      {"write", "127.0.0.1", [](TNqSocket& socket) { socket.SendAll(std::string(64 << 20, 'x'), 300); },
       u"ENqSocketTimeout: Write timed out after 300 ms to 127.0.0.1:{port}."},
      // A name is reported as the address it was connected at.
      {"read from a name", "localhost", read,
       u"ENqSocketTimeout: Read timed out after 200 ms from 127.0.0.1:{port}."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int port = 0;
    const int listener = ListenOnLoopback(4, port, "silent peer");
    TNqSocket socket;
    socket.Connect(c.host, port, 2000);
    EXPECT_EQ(Raised([&] { c.step(socket); }), StringReplace(c.expected, u"{port}", IntToStr(port), rfReplaceAll));
    ::close(listener);
  }
}

}  // namespace
