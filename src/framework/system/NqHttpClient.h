#pragma once
// A small HTTP/1.1 client over TNqSocket (plain "http" only), with an optional proxy, redirects
// and multipart form bodies. Each request has a connection of its own, closed after the answer,
// unless the client is given a THttpConnections to keep connections open between requests.
//
// Limits on what the server sends: a status or header line of at most 8,192 bytes, at most
// 100 header lines, a body of at most MaxResponseBytes. Every wait for the server is limited
// by ReadTimeout, and the whole request by CallTimeout (by default three times ReadTimeout). A
// client object is used by one thread at a time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Types.h"

class TStream;

// Transport and protocol failures (bad URL, refused or broken connection, time-out, malformed
// or oversized answer, too many redirects). Socket failures arrive as their own classes
// (ENqSocketError and ENqSocketTimeout).
DARUZ_DECLARE_EXCEPTION(EHttpError, Exception);

// An answer with a status of 400 or more; the message is the status line.
class EHttpProtocolError : public EHttpError {
 public:
  EHttpProtocolError(int code, const String& statusLine, RawByteString body)
      : EHttpError(statusLine), fErrorCode(code), fBody(std::move(body)) {}
  String ClassName() const override { return u"EHttpProtocolError"; }
  int ErrorCode() const { return fErrorCode; }
  // The answer's body, as received.
  const RawByteString& Body() const { return fBody; }

 private:
  int fErrorCode;
  RawByteString fBody;
};

// The parts of an "http://host[:port]/path?query" address. Raises EHttpError "Invalid URL:
// ..." for another scheme, user information, a bad port, or control characters; blanks and
// characters above 126 in the path are percent-encoded as UTF-8.
struct THttpURL {
  std::string Host;  // without brackets for an IPv6 address
  int Port = 80;
  std::string PathAndQuery;  // starts with "/"
  static THttpURL Parse(StringView url);
  // "http://host[:port]/path": the form sent to a proxy.
  std::string AbsoluteForm() const;
  // "host" or "host:port" (port 80 left out).
  std::string HostHeader() const;
};

// A multipart/form-data body.
class THttpMultipartForm {
 public:
  // A fresh random boundary.
  THttpMultipartForm();

  // A part with the file's bytes (read now; the file's errors raise) named by the file's name
  // without folder.
  void AddFile(const String& fieldName, const String& fileName, const String& contentType);
  // A text part, sent as UTF-8.
  void AddFormField(const String& fieldName, const String& value);
  int PartCount() const { return static_cast<int>(parts_.size()); }

  // "multipart/form-data; boundary=..."
  RawByteString ContentType() const;
  // Every part, then the closing boundary.
  RawByteString Body() const;

 private:
  RawByteString boundary_;
  std::vector<RawByteString> parts_;  // each from its header block to the end of its data
};

// The content type the system associates with the file's extension; "application/octet-stream"
// for an unknown one.
String GetMIMETypeFromFile(StringView fileName);

// One answer as read from the server. Header names are kept in lower case.
struct THttpAnswer {
  int Code = 0;
  std::string StatusLine;
  std::vector<std::pair<std::string, std::string>> Headers;
  RawByteString Body;
  // The body ran up to the end of the connection (no length, not chunked).
  bool BodyToClose = false;
  // Bytes received after the answer's end.
  std::size_t ExtraBytes = 0;
  // The first header of that name (given in lower case), "" when absent.
  std::string Header(const std::string& lowerName) const;
};

// Hands over what arrived, at most `max` bytes; 0 when the sender closed. May raise (time-out).
using THttpReceiveProc = std::function<std::size_t(char* buffer, std::size_t max)>;

struct THttpBodyProgress {
  std::function<void(std::int64_t expected)> Begin;  // 0 when unknown
  std::function<void(std::int64_t received)> Work;
  std::function<void()> End;
};

// Reads one answer: skips up to 5 interim (1xx) answers, then the status line, the headers and
// the body (none for a HEAD request, 204 or 304; by chunks, by Content-Length or up to the end).
// The limits of THttpClient apply (lines, header count, maxBody). progressFor, when given, is
// asked once the head is read for the callbacks that report this body. Raises EHttpError
// "Invalid HTTP response: ..." or "Response larger than <maxBody> bytes.".
void ReadHttpAnswer(const THttpReceiveProc& receive, bool headRequest, std::int64_t maxBody, THttpAnswer& answer,
                    const std::function<THttpBodyProgress(const THttpAnswer&)>& progressFor = {});

struct THttpProxyParams {
  String ProxyServer;  // empty: no proxy
  int ProxyPort = 8080;
  String ProxyUsername;
  String ProxyPassword;
  // Send the user and password with the first request (else only after a 407 answer).
  bool BasicAuthentication = false;
};

class TNqSocket;

// Connections kept open between requests (HTTP/1.1 keep-alive), at most one idle connection per
// server (or proxy) and four in all. A client given this set takes an idle connection to its
// server instead of opening a new one and puts it back after an answer that leaves it open; a
// connection the server closed in the meantime is replaced by a new one. Closes what it holds
// when it goes. Used by one thread at a time.
class THttpConnections {
 public:
  THttpConnections();
  ~THttpConnections();
  THttpConnections(const THttpConnections&) = delete;
  THttpConnections& operator=(const THttpConnections&) = delete;

  int IdleCount() const { return static_cast<int>(idle_.size()); }
  // Closes every idle connection.
  void Clear();

 private:
  friend class THttpClient;
  // The idle connection kept under key, when one is kept and still usable (else none).
  std::unique_ptr<TNqSocket> Take(const std::string& key);
  void Keep(const std::string& key, std::unique_ptr<TNqSocket> socket);

  std::vector<std::pair<std::string, std::unique_ptr<TNqSocket>>> idle_;  // oldest first
};

// The milliseconds a whole call to a peer may take when its caller sets no limit of its own:
// three times the limit of each wait (waitMs; below 1 counts as 1).
int DefaultCallTimeout(int waitMs);

class THttpClient {
 public:
  // ---- settings
  int ReadTimeout = 5000;     // milliseconds for each wait (connect, send, receive)
  // Milliseconds the whole request may take, redirects and proxy logins included; past it the
  // request raises ENqCallTimeout naming the address. 0: DefaultCallTimeout(ReadTimeout).
  int CallTimeout = 0;
  // Where connections stay open between requests (not owned); none: one connection per request.
  // A request that reused a connection the server had closed is sent again on a new one when
  // no byte of it can have reached the server, and also after that for GET and HEAD.
  THttpConnections* Connections = nullptr;
  bool HandleRedirects = true;
  int RedirectMaximum = 5;
  std::int64_t MaxResponseBytes = 16 * 1024 * 1024;
  THttpProxyParams ProxyParams;
  // Request headers; empty ones are not sent. Values must not hold line breaks.
  RawByteString ContentType;
  RawByteString ContentEncoding;
  // Further request headers (name, value), sent in this order with every request.
  std::vector<std::pair<RawByteString, RawByteString>> CustomHeaders;

  // ---- events (run on the calling thread)
  // Receiving a body: its announced size (0 when unknown), the bytes so far, the end.
  std::function<void(std::int64_t expected)> OnWorkBegin;
  std::function<void(std::int64_t received)> OnWork;
  std::function<void()> OnWorkEnd;
  // The proxy asks for credentials (407): fill them and answer true to repeat the request
  // with them; false lets the request fail. Asked at most 3 times per request.
  std::function<bool(String& userName, String& password)> OnProxyAuthorization;

  // ---- requests. The answer's body goes to dest at its position. Redirects (301, 302, 303,
  // 307, 308) are followed up to RedirectMaximum times: a 303, or a 301/302 of a POST, goes on
  // as a GET without body; a body is re-sent (307, 308) only to the same host and port, a
  // redirect that would send it elsewhere raises EHttpError. Proxy credentials go only to the
  // configured proxy. A final status of 400 or more raises EHttpProtocolError; CallTimeout
  // passed, ENqCallTimeout.
  void Get(StringView url, TStream& dest);
  void Post(StringView url, const RawByteString& body, TStream& dest);
  void Post(StringView url, const THttpMultipartForm& form, TStream& dest);

  // ---- the last answer
  int ResponseCode() const { return responseCode_; }
  // The status line ("HTTP/1.1 200 OK").
  const String& ResponseText() const { return responseText_; }
  // The value of the last answer's header of that name (any case), "" when absent.
  String ResponseHeader(StringView name) const;

 private:
  void Request(const std::string& method, StringView url, const RawByteString* body, TStream& dest);
  // The request and the redirects and proxy logins it leads to.
  void Follow(const std::string& firstMethod, THttpURL url, const RawByteString* body, TStream& dest);
  void Exchange(const std::string& method, const THttpURL& target, const RawByteString* body,
                const RawByteString& proxyAuthorization, THttpAnswer& answer);
  // Reads the answer to the request sent on socket; received counts the bytes that came.
  void ReadAnswer(TNqSocket& socket, const std::string& method, THttpAnswer& answer, std::size_t& received);

  int responseCode_ = 0;
  String responseText_;
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};
