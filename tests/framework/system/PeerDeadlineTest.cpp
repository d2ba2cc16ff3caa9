// Calls to a peer that drips its answer, each byte well within the wait limit: the HTTP client,
// the SOAP client and the survey sender end at their whole-call limit, three times the wait
// unless the caller set one of its own. A watchdog stops the peer should a call outlive it.
// And the socket's own waits on a peer that stays silent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "HttpTestServer.h"
#include "LoopbackListener.h"
#include "Watchdog.h"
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
  struct Case {
    const char* name;
    const char* path;
    // Calls the peer at url with each wait limited to 500 ms; answers how the call failed.
    std::function<String(const String& url)> call;
    const char16_t* expected;  // "{url}" stands for the address called, without its query
  };
  const Case cases[] = {
      {"HTTP client", "/slow?ticket=9",
       [](const String& url) {
         THttpClient http;
         http.ReadTimeout = 500;
         TStringStream body;
         return Raised([&] { http.Get(url, body); });
       },
       u"ENqCallTimeout: No complete answer from {url} within 1500 ms."},
      {"SOAP client", "/soap",
       [](const String& url) {
         TSoapClient soap;
         soap.TimeoutMs = 500;
         return Raised([&] { soap.Call(url, u"urn:X#Eco", TSoapRpcRequest(u"urn:X", u"Eco")); });
       },
       u"ENqCallTimeout: No complete answer from {url} within 1500 ms. (Eco)"},
      {"SOAP client with a limit of its own", "/soap",
       [](const String& url) {
         TSoapClient soap;
         soap.TimeoutMs = 500;
         soap.CallTimeoutMs = 1000;
         return Raised([&] { soap.Call(url, u"urn:X#Eco", TSoapRpcRequest(u"urn:X", u"Eco")); });
       },
       u"ENqCallTimeout: No complete answer from {url} within 1000 ms. (Eco)"},
      {"survey sender", "/cgi-bin/VYR.exe/VYRCli",
       [](const String& url) {
         SetVyrServiceURL(url.substr(0, url.find(u"/cgi-bin")));
         TSendVyr send;
         send.IdHTTP().ReadTimeout = 500;
         TStringList remarks;
         remarks.Add(u"bom");
         const bool sent = send.SendDB(u"USER", 5, &remarks);
         ResetOnlineServiceSettings();
         return (sent ? String(u"sent: ") : String(u"MsgFail: ")) + send.MsgFail();
       },
       u"MsgFail: No complete answer from {url} within 1500 ms."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 300 bytes and more at one each 100 ms: every wait is short, the whole answer takes 30 s.
    HttpTestServer server([](const HttpTestRequest&) {
      HttpTestResponse r = HttpTestResponse::Text(200, std::string(300, 'x'));
      r.DripMs = 100;
      return r;
    });
    const std::string path = c.path;
    const String url = U(server.BaseURL() + path);
    Watchdog watchdog(std::chrono::seconds(8), [&server] { server.Stop(); });
    const String failure = c.call(url);
    EXPECT_FALSE(watchdog.Expired()) << "the call outlived its limit; the peer was stopped";
    EXPECT_EQ(failure, StringReplace(c.expected, u"{url}", U(server.BaseURL() + path.substr(0, path.find('?'))),
                                     rfReplaceAll))
        << S(failure);
    EXPECT_EQ(server.RequestCount(), 1);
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
