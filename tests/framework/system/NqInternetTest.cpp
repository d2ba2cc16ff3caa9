// The HTTP client, the internet link and the file-box upload against loopback servers:
// requests as sent, redirects and their limits, proxy login, time-outs, refused connections,
// caps on what the server sends, and the file box's parts, answers and log line.
#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <thread>

#include "DrippingPeers.h"
#include "HttpTestServer.h"
#include "ScratchDir.h"
#include "framework/system/NqFileBox.h"
#include "framework/system/NqHttpClient.h"
#include "framework/system/NqInternet.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqOnlineServices.h"
#include "framework/system/NqSocket.h"
#include "framework/system/NqStrUtils.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"
#include "platform/ui/Application.h"
#include "platform/CommandLine.h"

namespace {

String U(const std::string& s) { return Utf8ToString(s); }
std::string S(const String& s) { return StringToUtf8(s); }

// The message of the exception the action raises, with its class.
std::pair<String, String> Raised(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message()};
  }
  return {u"(none)", u""};
}

HttpTestResponse Ok(const std::string& body) { return HttpTestResponse::Text(200, body); }

// ---------------------------------------------------------------- HTTP client

TEST(HttpClientTest, GetSendsOneRequestAndReadsBodiesOfEveryFraming) {
  struct Case {
    const char* name;
    HttpTestResponse response;
  };
  HttpTestResponse chunked = Ok("abcdefghij");
  chunked.Chunked = true;
  HttpTestResponse untilClose;
  // Without a Content-Length or chunked encoding, the end of the connection is the sole mark of
  // where this body ends.
  untilClose.Raw = "HTTP/1.0 200 OK\r\nX-Mark: 1\r\n\r\nread until the end";
  HttpTestResponse interim;
  // The 100 answer is an interim one: the client has to skip its header block and take the status
  // and the two-byte body from the 200 that follows on the same connection.
  interim.Raw = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi";
  const Case cases[] = {
      {"length", Ok("abc\xE7")},
      {"chunked", chunked},
      {"until close", untilClose},
      {"after 100", interim},
  };
  const std::string expected[] = {"abc\xE7", "abcdefghij", "read until the end", "hi"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // A new server for each framing keeps the request count at one, so an unwanted second request
    // would show.
    HttpTestServer server([&](const HttpTestRequest&) { return cases[i].response; });
    THttpClient http;
    TStringStream body;
    // The address mixes an encoded blank, a raw blank and a fragment. The "%20" already there must
    // not be encoded a second time into "%2520", whereas the raw blank in the query has to be,
    // since a blank would end the target in the request line.
    http.Get(U(server.BaseURL() + "/a%20b/c?x=1 2#frag"), body);
    EXPECT_EQ(body.DataString(), expected[i]);
    EXPECT_EQ(http.ResponseCode(), 200);
    ASSERT_EQ(server.RequestCount(), 1);
    const HttpTestRequest request = server.Requests()[0];
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Target, "/a%20b/c?x=1%202") << "blanks encoded, fragment dropped";
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(request.Header("Proxy-Authorization"), "");
    EXPECT_EQ(request.Header("Content-Length"), "") << "a GET has no body";
  }
}

TEST(HttpClientTest, UnusableAddressesAreRefusedBeforeAnyConnection) {
  // The list covers a scheme other than http, a missing scheme, login data before the host, ports
  // outside 1 to 65535, a port that is no number and an empty host. The address with CR LF matters
  // because its second half would otherwise become a header line of its own. Checking the message
  // as well as the class separates a refused address from a failed connection.
  const char16_t* urls[] = {u"https://127.0.0.1/", u"ftp://x/", u"127.0.0.1/x", u"http://user:pw@127.0.0.1/",
                            u"http://127.0.0.1:0/", u"http://127.0.0.1:99999/", u"http://127.0.0.1/a\r\nX: y",
                            u"http:///path", u"http://127.0.0.1:x/"};
  for (const char16_t* url : urls) {
    SCOPED_TRACE(S(url));
    THttpClient http;
    TStringStream body;
    const auto [cls, message] = Raised([&] { http.Get(url, body); });
    EXPECT_EQ(cls, u"EHttpError");
    EXPECT_TRUE(StartsStr(u"Invalid URL", message)) << S(message);
  }
}

TEST(HttpClientTest, RedirectsAreFollowedFiveTimesAtMost) {
  int hops = 0;
  HttpTestServer server([&](const HttpTestRequest& request) {
    if (request.Target == "/end") return Ok("arrived");
    // The counter picks the form of the next location. Hop 1 answers with the rooted "/dir/step1",
    // hop 2 with a full address ending in "/dir/step2", and hop 3 with the bare "step3", which has
    // to resolve against the folder of the previous target to give "/dir/step3".
    ++hops;
    // Alternate absolute, rooted and relative locations.
    const std::string next = "step" + std::to_string(hops);
    if (hops % 3 == 0) return HttpTestResponse::Redirect(302, next);
    if (hops % 3 == 1) return HttpTestResponse::Redirect(301, "/dir/" + next);
    return HttpTestResponse::Redirect(307, "http://127.0.0.1:" + std::to_string(server.Port()) + "/dir/" + next);
  });
  THttpClient http;
  TStringStream body;
  const auto [cls, message] = Raised([&] { http.Get(U(server.BaseURL() + "/start"), body); });
  EXPECT_EQ(cls, u"EHttpError");
  EXPECT_EQ(message, u"Too many redirects (more than 5).");
  // The sixth answer is again a redirect. The client raises on reading it and does not send a
  // seventh request.
  EXPECT_EQ(server.RequestCount(), 6) << "the first request and five redirects";
  const auto requests = server.Requests();
  EXPECT_EQ(requests[1].Target, "/dir/step1");
  EXPECT_EQ(requests[2].Target, "/dir/step2");
  EXPECT_EQ(requests[3].Target, "/dir/step3") << "relative to the folder of the previous request";

  // Five redirects are fine.
  int left = 5;
  HttpTestServer five([&](const HttpTestRequest&) {
    // The value before the decrement is tested, so 5, 4, 3, 2 and 1 redirect and the sixth
    // request, seeing 0, gets the body. This sits exactly on the limit that the first half of the
    // test exceeds.
    return left-- > 0 ? HttpTestResponse::Redirect(302, "/again") : Ok("done");
  });
  TStringStream done;
  http.Get(U(five.BaseURL() + "/"), done);
  EXPECT_EQ(done.DataString(), "done");
}

TEST(HttpClientTest, ABodyIsNeverSentAgainToAnotherHost) {
  // Both servers run on the loopback address, so the port is what makes this one another host. The
  // client has to compare host and port together to notice it.
  HttpTestServer other([](const HttpTestRequest&) { return Ok("other"); });
  const std::string elsewhere = other.BaseURL() + "/target";
  HttpTestServer server([&](const HttpTestRequest& request) {
    if (request.Target == "/307-same") return HttpTestResponse::Redirect(307, "/same");
    if (request.Target == "/307-other") return HttpTestResponse::Redirect(307, elsewhere);
    if (request.Target == "/303-other") return HttpTestResponse::Redirect(303, elsewhere);
    return Ok("same");
  });
  THttpClient http;
  http.ContentType = "text/plain";
  TStringStream same;
  http.Post(U(server.BaseURL() + "/307-same"), RawByteString("payload"), same);
  EXPECT_EQ(same.DataString(), "same");
  ASSERT_EQ(server.RequestCount(), 2);
  EXPECT_EQ(server.Requests()[1].Method, "POST");
  EXPECT_EQ(server.Requests()[1].Body, "payload") << "307 to the same host keeps the body";

  TStringStream refused;
  // A 307 asks for the same method and body at the new address. The client therefore cannot go on
  // without handing the body over, and it raises before it contacts the other server, as the
  // request count of zero confirms.
  const auto [cls, message] = Raised([&] { http.Post(U(server.BaseURL() + "/307-other"), RawByteString("secret"), refused); });
  EXPECT_EQ(cls, u"EHttpError");
  EXPECT_TRUE(StartsStr(u"Redirect to another host refused", message)) << S(message);
  EXPECT_EQ(other.RequestCount(), 0);

  TStringStream viaGet;
  // A 303 turns the POST into a GET without a body, so going to the other server gives nothing
  // away and is allowed. This step has to follow the check that the other server saw no request,
  // because it makes the first one.
  http.Post(U(server.BaseURL() + "/303-other"), RawByteString("secret"), viaGet);
  EXPECT_EQ(viaGet.DataString(), "other");
  ASSERT_EQ(other.RequestCount(), 1);
  EXPECT_EQ(other.Requests()[0].Method, "GET");
  EXPECT_EQ(other.Requests()[0].Body, "");
  EXPECT_EQ(other.Requests()[0].Header("Content-Length"), "");
}

TEST(HttpClientTest, WhatTheServerSendsIsCapped) {
  struct Case {
    const char* name;
    std::string raw;
    const char16_t* message;
  };
  std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
  // Together with the Content-Length line below, this makes 102 header lines.
  for (int i = 0; i < 101; ++i) manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
  manyHeaders += "Content-Length: 0\r\n\r\n";
  // Three rows exceed the limit of 1000 bytes in different ways. The announced length of 2000 and
  // the chunk size 7D0, which is 2000 in hexadecimal, must be rejected on the number alone, as no
  // body data follows them. The body without a length has to be counted while it is read. The last
  // row is the opposite case: ten bytes are announced, three arrive, and the short body is an
  // error instead of a shorter result.
  const Case cases[] = {
      {"header count", manyHeaders, u"Invalid HTTP response: too many header lines"},
      {"line length", "HTTP/1.1 200 OK\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", u"Invalid HTTP response: line too long"},
      {"announced body", "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n", u"Response larger than 1000 bytes."},
      {"body until close", "HTTP/1.1 200 OK\r\n\r\n" + std::string(1500, 'b'), u"Response larger than 1000 bytes."},
      {"chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7D0\r\n", u"Response larger than 1000 bytes."},
      {"status line", "SMTP ready\r\n\r\n", u"Invalid HTTP response: bad status line"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", u"Invalid HTTP response: body cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer server([&](const HttpTestRequest&) {
      HttpTestResponse r;
      r.Raw = c.raw;
      return r;
    });
    THttpClient http;
    http.MaxResponseBytes = 1000;
    TStringStream body;
    const auto [cls, message] = Raised([&] { http.Get(U(server.BaseURL() + "/"), body); });
    EXPECT_EQ(cls, u"EHttpError");
    EXPECT_EQ(message, c.message);
  }
}

TEST(HttpClientTest, ErrorStatusesRaiseWithTheStatusLineAndBody) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestResponse::Text(404, "no such page"); });
  THttpClient http;
  TStringStream body;
  // Raised() would reduce the exception to its class and message; here the handler needs the typed
  // object to read the status code and the error page.
  try {
    http.Get(U(server.BaseURL() + "/x"), body);
    FAIL() << "no exception";
  } catch (const EHttpProtocolError& e) {
    EXPECT_EQ(e.ErrorCode(), 404);
    EXPECT_EQ(e.Message(), u"HTTP/1.1 404 Not Found");
    EXPECT_EQ(e.Body(), "no such page");
  }
  // The error page travels in the exception, so the caller's stream holds no bytes that could be
  // mistaken for the requested content.
  EXPECT_EQ(body.Size(), 0);
}

TEST(HttpClientTest, MultipartFieldsCannotBreakOutOfTheirHeaders) {
  ScratchDir scratch;
  const String file = scratch.File(u"a\"b.txt");
  WriteFileBytes(file, "content");
  THttpMultipartForm form;
  form.AddFile(u"File", file, u"text/plain");
  form.AddFormField(u"x\"\r\nInjected: 1", u"value\r\nwith lines");
  // Names and file names are escaped, but a content type with a line break is refused outright.
  // The parts added before the refusal remain usable, as the body built next shows.
  EXPECT_THROW(form.AddFile(u"Other", file, u"text/plain\r\nX: 1"), EHttpError);
  const RawByteString body = form.Body();
  // Inside a quoted header value a double quote becomes %22 and CR LF becomes %0D%0A, so neither
  // can end the value or start another header line.
  EXPECT_NE(body.find("filename=\"a%22b.txt\""), RawByteString::npos);
  EXPECT_NE(body.find("name=\"x%22%0D%0AInjected: 1\""), RawByteString::npos);
  EXPECT_EQ(body.find("\r\nInjected"), RawByteString::npos);
  EXPECT_NE(body.find("value\r\nwith lines"), RawByteString::npos) << "values are data, kept whole";
}

TEST(HttpClientTest, AnAnswerDrippedWithinEachWaitEndsAtTheCallDeadline) {
  // Each wait 1.5 s against a byte each 10 ms: no wait runs out, even on a loaded machine.
  constexpr int kWaitMs = 1500;
  // "<class>: <message>" of what the action raises.
  const auto raised = [](const std::function<void()>& action) {
    const auto [cls, message] = Raised(action);
    return cls + u": " + message;
  };
  struct Case {
    const char* name;
    std::function<String(const String& url)> call;
    int limitMs;
    const char16_t* expected;  // "{url}" stands for the address called, without its query
  };
  // The expected classes follow from the method called. Get of the internet link wraps a time-out
  // in ENqInternetException, while Post and the plain client let ENqCallTimeout through. The
  // second row sets no call limit, so it gets three times 1500, that is 4500 ms.
  const Case cases[] = {
      {"HTTP client with a call limit",
       [&](const String& url) {
         THttpClient http;
         http.ReadTimeout = kWaitMs;
         http.CallTimeout = 2000;
         TStringStream body;
         return raised([&] { http.Get(url, body); });
       },
       2000, u"ENqCallTimeout: No complete answer from {url} within 2000 ms."},
      // The internet link allows three times its wait unless told otherwise.
      {"internet link's Get",
       [&](const String& url) {
         TNqInternetLink link(nullptr);
         link.SetTimeOut(kWaitMs);
         return raised([&] { link.Get(url, u""); });
       },
       3 * kWaitMs, u"ENqInternetException: No complete answer from {url} within 4500 ms."},
      {"internet link's Post with a call limit",
       [&](const String& url) {
         TNqInternetLink link(nullptr);
         link.SetTimeOut(kWaitMs);
         link.SetCallTimeOut(2000);
         THttpMultipartForm form;
         form.AddFormField(u"a", u"b");
         return raised([&] { link.Post(url, form, u""); });
       },
       2000, u"ENqCallTimeout: No complete answer from {url} within 2000 ms."},
  };
  // Zero means that no call limit was set, in which case the link derives one from its wait.
  EXPECT_EQ(TNqInternetLink(nullptr).CallTimeOut(), 0);
  // Side by side, each against a peer of its own.
  std::vector<std::function<String(const std::string&)>> calls;
  // The lambdas hold references to the rows, which works because the calls finish before the array
  // goes out of scope. The query "ticket=9" is added so that the comparison below proves it is
  // left out of the error message.
  for (const Case& c : cases) calls.push_back([&c](const std::string& base) { return c.call(U(base + "/slow?ticket=9")); });
  const std::vector<DrippedCall> results = CallDrippingPeers(calls);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const DrippedCall& r = results[i];
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(r.Outlived) << "the call outlived its limit; the peer was stopped";
    // Waits count whole milliseconds: the last may end within one before the limit.
    EXPECT_GE(r.Took, std::chrono::milliseconds(c.limitMs - 1)) << "ended before its limit";
    EXPECT_EQ(r.Outcome, StringReplace(c.expected, u"{url}", U(r.BaseURL + "/slow"), rfReplaceAll)) << S(r.Outcome);
    EXPECT_EQ(r.Requests, 1);
  }
}

TEST(HttpClientTest, KeptConnectionsCarryTheRequestsTheServerLeavesOpen) {
  struct Case {
    const char* name;
    bool serverKeeps;
    bool chunked;
    std::string raw;  // the answer as sent, when not empty
    bool clientKeeps;
    int connections;
  };
  // A connection can carry another request when the client can tell where the body ends and
  // neither side asks to close. A length and chunks both meet this, so three requests share one
  // connection. An HTTP/1.0 answer without keep-alive, or a body that runs to the end of the
  // connection, costs a new connection per request even though the server is set to keep them.
  const Case cases[] = {
      {"server keeps, body by length", true, false, "", true, 1},
      {"server keeps, body in chunks", true, true, "", true, 1},
      {"server says close", false, false, "", true, 3},
      {"HTTP/1.0 answer", true, false, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", true, 3},
      {"body up to the end", true, false, "HTTP/1.1 200 OK\r\n\r\nok", true, 3},
      {"client keeps nothing", true, false, "", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer server([&](const HttpTestRequest& request) {
      HttpTestResponse r = Ok(c.raw.empty() ? request.Method + " " + request.Target : "");
      r.Chunked = c.chunked;
      r.Raw = c.raw;
      return r;
    });
    server.SetKeepAlive(c.serverKeeps);
    // The pool is declared before the client that points to it, so it is destroyed after the
    // client.
    THttpConnections connections;
    THttpClient http;
    if (c.clientKeeps) http.Connections = &connections;
    TStringStream first, second, third;
    http.Get(U(server.BaseURL() + "/a"), first);
    http.Post(U(server.BaseURL() + "/b"), RawByteString("payload"), second);
    http.Get(U(server.BaseURL() + "/c"), third);
    if (c.raw.empty()) {
      EXPECT_EQ(first.DataString(), "GET /a");
      EXPECT_EQ(second.DataString(), "POST /b");
      EXPECT_EQ(third.DataString(), "GET /c");
    }
    EXPECT_EQ(server.RequestCount(), 3);
    EXPECT_EQ(server.ConnectionCount(), c.connections);
    // One idle connection remains just in the rows that reused it; a connection the client cannot
    // use again must not be put back in the pool.
    EXPECT_EQ(connections.IdleCount(), c.connections == 1 ? 1 : 0);
    EXPECT_EQ(server.Requests()[1].Body, "payload");
    EXPECT_EQ(server.Requests()[0].Header("Connection"), c.clientKeeps ? "keep-alive" : "close");
  }
}

TEST(HttpClientTest, AKeptConnectionTheServerClosedIsReplacedWithoutRepeatingAPost) {
  // A server that closed the kept connection while idle gets the next request on a new one. One
  // that closes it once the request arrived may have acted on it: only a GET goes again.
  struct Case {
    const char* name;
    bool closedWhileIdle;  // else closed on the second request, without an answer
    const char* method;
    int requests;
    int connections;
    const char16_t* error;
  };
  // In the first row each request arrives once, the second on a new connection. In the GET row the
  // second request is lost, so the same GET arrives again as the third request over a second
  // connection. The POST row stops after two requests on one connection, and the caller gets the
  // error, because the server may already have acted on the body.
  const Case cases[] = {
      {"closed while idle", true, "POST", 2, 2, u""},
      {"closed on a GET", false, "GET", 3, 2, u""},
      {"closed on a POST", false, "POST", 2, 1, u"Connection closed gracefully."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int received = 0;
    HttpTestServer server([&](const HttpTestRequest& request) {
      HttpTestResponse r = Ok("answer " + request.Target);
      ++received;
      // The counter was raised just before, so 1 is the first request and 2 the second. A repeated
      // GET comes in as 3 and is answered normally.
      r.CloseAfter = c.closedWhileIdle && received == 1;
      r.CloseAtOnce = !c.closedWhileIdle && received == 2;
      return r;
    });
    server.SetKeepAlive(true);
    THttpConnections connections;
    THttpClient http;
    http.Connections = &connections;
    TStringStream first, second;
    http.Get(U(server.BaseURL() + "/1"), first);
    if (c.closedWhileIdle) {
      // Without this wait the second request could leave while the server is still closing, and
      // the row would test the other situation, a connection lost after sending.
      ASSERT_TRUE(server.WaitClosed(1));
    }
    const auto [cls, message] = Raised([&] {
      if (std::string(c.method) == "GET") http.Get(U(server.BaseURL() + "/2"), second);
      else http.Post(U(server.BaseURL() + "/2"), RawByteString("p"), second);
    });
    EXPECT_EQ(message, c.error);
    EXPECT_EQ(second.DataString(), *c.error ? "" : "answer /2");
    EXPECT_EQ(server.RequestCount(), c.requests);
    EXPECT_EQ(server.ConnectionCount(), c.connections);
  }
}

// ---------------------------------------------------------------- internet link

TEST(NqInternetLinkTest, DefaultsAreFiveSecondsAndNoProxy) {
  TNqInternetLink link(nullptr);
  EXPECT_EQ(link.TimeOut(), 5000);
  EXPECT_EQ(link.ProxyServer(), u"");
  EXPECT_EQ(link.ProxyPort(), 8080);
  EXPECT_EQ(link.DefaultPort(), 80);
  EXPECT_EQ(link.SMTPPort(), 25);
  EXPECT_TRUE(link.Active());
  EXPECT_FALSE(link.RequiresSSL());
}

TEST(NqInternetLinkTest, GetReportsTheURLFirstAndProgressThroughTheSession) {
  HttpTestServer server([](const HttpTestRequest&) { return Ok("body text \xE9"); });
  TNqInternetLink link(nullptr);
  std::vector<std::string> events;
  link.OnOpenURL = [&](TNqInternetLink* sender, const String& url) {
    EXPECT_EQ(sender, &link);
    // The number of requests received so far is stored in the event text, so "requests=0" proves
    // that the handler ran before the request reached the server.
    events.push_back("open " + S(url) + " requests=" + std::to_string(server.RequestCount()));
  };
  link.OnProgress = [&](TNqInternetSession* session, TNqInternetDownloadState state, int value) {
    EXPECT_EQ(session->InternetLink(), &link);
    events.push_back(std::to_string(state) + ":" + std::to_string(value) + " " + S(session->Display()));
  };
  const String url = U(server.BaseURL() + "/file");
  EXPECT_EQ(link.Get(url, u""), u"body text \u00E9") << "read as Windows-1252";
  // The shortest sequence is open, start, one progress step and end. A body may arrive in several
  // reads, so the last two events are counted from the back. The 11 is the body's size in bytes:
  // ten for "body text " and one for \xE9.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front(), "open " + S(url) + " requests=0");
  EXPECT_EQ(events[1], "0:11 " + S(url)) << "starting with the expected size; the URL as display";
  EXPECT_EQ(events[events.size() - 2], "1:11 " + S(url));
  EXPECT_EQ(events.back(), "2:0 " + S(url));
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("open", 0) == 0; }), 1);
}

TEST(NqInternetLinkTest, GetFailuresBecomeInternetExceptionsAndPostFailuresPassUnchanged) {
  TNqInternetLink link(nullptr);
  link.SetTimeOut(2000);
  const String closed = u"http://127.0.0.1:" + IntToStr(UnusedLoopbackPort()) + u"/";
  const auto [getClass, getMessage] = Raised([&] { link.Get(closed, u""); });
  EXPECT_EQ(getClass, u"ENqInternetException");
  EXPECT_TRUE(ContainsStr(getMessage, u"Connection refused")) << S(getMessage);

  THttpMultipartForm form;
  form.AddFormField(u"a", u"b");
  const auto [postClass, postMessage] = Raised([&] { link.Post(closed, form, u""); });
  EXPECT_EQ(postClass, u"ENqSocketError");
  // The wrapped and the unwrapped failure carry the same text, so Get changes the class of the
  // exception and keeps its message.
  EXPECT_EQ(postMessage, getMessage);

  HttpTestServer missing([](const HttpTestRequest&) { return HttpTestResponse::Text(404, ""); });
  const auto [statusClass, statusMessage] = Raised([&] { link.Get(U(missing.BaseURL() + "/"), u""); });
  EXPECT_EQ(statusClass, u"ENqInternetException");
  EXPECT_EQ(statusMessage, u"HTTP/1.1 404 Not Found");
}

TEST(NqInternetLinkTest, AStalledServerRaisesAfterTheTimeOut) {
  HttpTestServer server([](const HttpTestRequest&) {
    HttpTestResponse r;
    r.Stall = true;
    return r;
  });
  TNqInternetLink link(nullptr);
  // Left to its default, the call limit would be three times this wait, 600 ms.
  link.SetTimeOut(200);
  // A whole-call limit far off: a loaded machine slow to connect and send cannot reach it
  // before the read's wait ends the call.
  link.SetCallTimeOut(60000);
  const auto [cls, message] = Raised([&] { link.Get(U(server.BaseURL() + "/"), u""); });
  EXPECT_EQ(cls, u"ENqInternetException");
  EXPECT_EQ(message, u"Read timed out after 200 ms from 127.0.0.1:" + IntToStr(server.Port()) + u".");
}

TEST(NqInternetLinkTest, ProxyLoginRepeatsTheRequestWithBasicCredentialsForTheProxyOnly) {
  HttpTestServer proxy([](const HttpTestRequest& request) {
    // The proxy checks that credentials are present, not what they are. Their content is verified
    // afterwards from the recorded requests.
    if (request.Header("Proxy-Authorization").empty()) {
      HttpTestResponse r = HttpTestResponse::Text(407, "login first");
      r.Reason = "Proxy Authentication Required";
      r.Headers.emplace_back("Proxy-Authenticate", "Basic realm=\"proxy\"");
      return r;
    }
    return Ok("through the proxy");
  });
  TNqInternetLink link(nullptr);
  link.SetProxyServer(u"127.0.0.1");
  link.SetProxyPort(proxy.Port());
  std::vector<std::string> asked;
  // The handler receives empty credentials and an unset flag, and its answers travel back through
  // the reference parameters. The request is repeated because handled was set to true.
  link.OnLogin = [&](TNqInternetLink* sender, String& user, String& password, bool& handled) {
    EXPECT_EQ(sender, &link);
    asked.push_back("[" + S(user) + "][" + S(password) + "][" + (handled ? "1" : "0") + "]");
    user = u"ana";
    password = u"s3cr\u00E9t";
    handled = true;
  };
  // The host name need not resolve: the connection goes to the proxy, which receives the full
  // address in the request line.
  EXPECT_EQ(link.Get(u"http://service.example:8081/path?q=1", u""), u"through the proxy");
  EXPECT_EQ(asked, std::vector<std::string>{"[][][0]"});
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Target, "http://service.example:8081/path?q=1") << "absolute form to a proxy";
  EXPECT_EQ(requests[0].Header("Host"), "service.example:8081");
  EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "");
  EXPECT_EQ(requests[1].Header("Proxy-Authorization"), "Basic " + S(EncodeBase64(u"ana:s3cr\u00E9t")));

  // Without a handler (or when it does not handle) the 407 is the answer.
  link.OnLogin = [](TNqInternetLink*, String&, String&, bool&) {};
  const auto [cls, message] = Raised([&] { link.Get(u"http://service.example/", u""); });
  // The proxy answers 407 just to requests without credentials, so this result also shows that the
  // login entered for the first call was not kept on the link.
  EXPECT_EQ(message, u"HTTP/1.1 407 Proxy Authentication Required");

  // Credentials set on the link go with the first request, and only to the proxy.
  link.SetUserName(u"bob");
  link.SetPassword(u"pw");
  EXPECT_EQ(link.Get(u"http://service.example/", u""), u"through the proxy");
  EXPECT_EQ(proxy.Requests().back().Header("Proxy-Authorization"), "Basic " + S(EncodeBase64(u"bob:pw")));
  HttpTestServer direct([](const HttpTestRequest&) { return Ok("direct"); });
  // An empty proxy name switches to direct connections. The user name and password are still set
  // at this point, which makes the empty header below meaningful.
  link.SetProxyServer(u"");
  EXPECT_EQ(link.Get(U(direct.BaseURL() + "/"), u""), u"direct");
  EXPECT_EQ(direct.Requests()[0].Header("Proxy-Authorization"), "");
}

TEST(NqInternetLinkTest, AHandlerThatAlwaysHandlesIsAskedThreeTimes) {
  HttpTestServer proxy([](const HttpTestRequest&) { return HttpTestResponse::Text(407, ""); });
  TNqInternetLink link(nullptr);
  link.SetProxyServer(u"127.0.0.1");
  link.SetProxyPort(proxy.Port());
  int asked = 0;
  link.OnLogin = [&](TNqInternetLink*, String& user, String&, bool& handled) {
    ++asked;
    user = u"wrong";
    handled = true;
  };
  EXPECT_THROW(link.Get(u"http://service.example/", u""), ENqInternetException);
  // The first request goes out without a login, and each of the three logins repeats it once,
  // giving four requests. The fourth 407 becomes the exception; without the cap, a handler that
  // keeps repeating a wrong login would hold the call in a loop.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(proxy.RequestCount(), 4);
}

TEST(NqInternetLinkTest, EventsOfATransferOnAWorkerThreadRunOnTheMainThread) {
  HttpTestServer server([](const HttpTestRequest&) { return Ok("x"); });
  TNqInternetLink link(nullptr);
  std::vector<bool> onMain;
  link.OnOpenURL = [&](TNqInternetLink*, const String&) { onMain.push_back(IsMainThread()); };
  link.OnProgress = [&](TNqInternetSession*, TNqInternetDownloadState, int) { onMain.push_back(IsMainThread()); };
  std::atomic<bool> done{false};
  String answer;
  std::thread worker([&] {
    answer = link.Get(U(server.BaseURL() + "/"), u"");
    done = true;
  });
  // Events raised on the worker are run by the main thread, so it has to process messages while
  // the transfer is going on. The loop gives up after 1000 rounds of 5 ms, about five seconds, if
  // the worker does not report its end.
  for (int i = 0; i < 1000 && !done; ++i) {
    Application()->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The answer is written by the worker and may be read after the join, not before.
  worker.join();
  EXPECT_EQ(answer, u"x");
  ASSERT_FALSE(onMain.empty());
  EXPECT_EQ(std::count(onMain.begin(), onMain.end(), true), static_cast<long>(onMain.size()));
}

// ---------------------------------------------------------------- file box

class FileBoxTest : public ::testing::Test {
 protected:
  // The order matters. The log is switched off, the command line then names a program called
  // "host" in the scratch folder, and the log started afterwards writes to host.log there, where
  // LogText() reads it.
  void SetUp() override {
    SetSessionLog(false);
    SetCommandLine(dir_ + u"host", {});
    SetSessionLog(true);
  }
  // The log is stopped before the command line it was named after is reset. The service settings
  // outlive a single test, so the address of a finished test server must not remain for the next
  // one.
  void TearDown() override {
    SetSessionLog(false);
    ResetCommandLine();
    ResetOnlineServiceSettings();
  }
  String LogText() const { return DecodeText(ReadFileBytes(dir_ + u"host.log"), TTextEncoding::Ansi); }
  ScratchDir scratch_;
  // Members are initialised in the order of declaration, so scratch_ has to stand before this one,
  // which takes its path from it.
  const String dir_ = scratch_.Path();
};

TEST_F(FileBoxTest, UploadSendsTheNamedPartsAndTheAnswerDecides) {
  // The server captures this text by reference, so assigning to it later changes the next answer
  // without a new server.
  std::string answer = "+OK";
  HttpTestServer server([&](const HttpTestRequest&) { return Ok(answer); });
  SetFileBoxServiceURL(U(server.BaseURL()));
  const String file = dir_ + u"VYR_Prod_20240315_1030.vyr";
  // The explicit length of 16 keeps the zero byte and the 0xFF after it; without it the string
  // would end at the zero and the test would miss an upload cut off there.
  const std::string content("PK\x03\x04 zip bytes\0\xFF", 16);
  WriteFileBytes(file, content);
  TNqInternetLink link(nullptr);
  std::vector<String> displays;
  link.OnProgress = [&](TNqInternetSession* s, TNqInternetDownloadState, int) { displays.push_back(s->Display()); };

  EXPECT_TRUE(SendToFileBox(file, u"Cliente - USER", u"", u"", &link));
  EXPECT_EQ(LastFileBoxError(), u"");
  ASSERT_EQ(server.RequestCount(), 1);
  HttpTestRequest request = server.Requests()[0];
  EXPECT_EQ(request.Method, "POST");
  EXPECT_EQ(request.Target, "/cgi-bin/filebox/send");
  EXPECT_EQ(request.Header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_EQ(request.Part("File"), content);
  EXPECT_NE(request.PartHead("File").find("filename=\"VYR_Prod_20240315_1030.vyr\""), std::string::npos);
  EXPECT_NE(request.PartHead("File").find("Content-Type: application/octet-stream"), std::string::npos);
  EXPECT_EQ(request.Part("FileName"), "VYR_Prod_20240315_1030.vyr");
  EXPECT_EQ(request.Part("Description"), "Cliente - USER");
  EXPECT_TRUE(request.HasPart("Att"));
  EXPECT_TRUE(request.HasPart("ReplyTo"));
  EXPECT_FALSE(request.HasPart("Options")) << "no empty Options part";
  ASSERT_FALSE(displays.empty());
  EXPECT_EQ(displays[0], u"Enviando arquivo: \"" + file + u"\"");

  // UploadToFileBox returns the server's answer as text, whereas SendToFileBox reduces it to a
  // result and an error text. A non-empty last argument adds the Options part that was missing
  // from the first upload.
  EXPECT_EQ(UploadToFileBox(file, u"d", u"a@b", u"r@b", &link, u"opt=1"), u"+OK");
  request = server.Requests()[1];
  EXPECT_EQ(request.Part("Options"), "opt=1");
  EXPECT_EQ(request.Part("Att"), "a@b");

  answer = "ERR disk full\r\nline two";
  EXPECT_FALSE(SendToFileBox(file, u"d", u"", u"", &link));
  EXPECT_EQ(LastFileBoxError(), u"ERR disk full\r\nline two");
  // The answer's escape ("\n" for CR LF), its backslash escaped in turn by the log.
  EXPECT_TRUE(ContainsStr(LogText(), u"ms): FileBox Error:ERR disk full\\\\nline two\r\n")) << S(LogText());
  // A lone plus sign is accepted just as "+OK" is. This upload follows a failed one, so the empty
  // error text afterwards shows that success clears the previous error.
  answer = "+";
  EXPECT_TRUE(SendToFileBox(file, u"d", u"", u"", &link));
  EXPECT_EQ(LastFileBoxError(), u"");
}

TEST_F(FileBoxTest, TransferFailuresReachTheCaller) {
  SetFileBoxServiceURL(u"http://127.0.0.1:" + IntToStr(UnusedLoopbackPort()));
  const String file = dir_ + u"a.txt";
  WriteFileBytes(file, "x");
  TNqInternetLink link(nullptr);
  // The upload is a POST, whose failures the link passes on unwrapped, so the caller sees the
  // socket's own exception instead of a false result.
  EXPECT_THROW(SendToFileBox(file, u"d", u"", u"", &link), ENqSocketError);
  // Nothing listens on the port here either, so a connection attempt would have raised
  // ENqSocketError. Getting EFOpenError shows that the file is opened first.
  EXPECT_THROW(SendToFileBox(dir_ + u"missing.txt", u"d", u"", u"", &link), EFOpenError);
}

}  // namespace
