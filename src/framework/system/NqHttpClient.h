#pragma once
// A small HTTP/1.1 client over TNqSocket (plain "http" only; one connection per request,
// closed after the answer), with an optional proxy, redirects and multipart form bodies.
//
// Limits on what the server sends: a status or header line of at most 8,192 bytes, at most
// 100 header lines, a body of at most MaxResponseBytes. Every wait for the server is limited
// by ReadTimeout. A client object is used by one thread at a time.
#include <cstdint>
#include <functional>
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

class THttpClient {
 public:
  // ---- settings
  int ReadTimeout = 5000;     // milliseconds for each wait (connect, send, receive)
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
  // configured proxy. A final status of 400 or more raises EHttpProtocolError.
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
  void Exchange(const std::string& method, const THttpURL& target, const RawByteString* body,
                const RawByteString& proxyAuthorization, THttpAnswer& answer);

  int responseCode_ = 0;
  String responseText_;
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
};
