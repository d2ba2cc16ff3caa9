/*
 * Runs HTTP/1.1 requests over plain sockets, directly or through a proxy, and collects each answer
 * in memory. Request checks the headers, parses the address and sets one deadline; Follow then
 * repeats Exchange for proxy logins and redirects until an answer is final. Exchange builds the
 * request text, takes a kept connection or opens a new one, and has ReadAnswer pass the socket's
 * bytes to ReadHttpAnswer, which parses the head and the body. The caller's stream is written only
 * once a complete answer with a code below 400 is there.
 */
#include "framework/system/NqHttpClient.h"

#include <algorithm>
#include <climits>
#include <random>

#include "framework/system/NqSocket.h"
#include "framework/system/NqStrUtils.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"

namespace {

constexpr std::size_t kMaxLineBytes = 8192;
constexpr int kMaxHeaderLines = 100;
constexpr int kMaxInterimAnswers = 5;  // "100 Continue" and kin before the real answer
constexpr int kMaxProxyLogins = 3;

[[noreturn]] void InvalidURL(StringView url, StringView why) {
  throw EHttpError(u"Invalid URL: " + String(why) + u" (" + String(url) + u")");
}

[[noreturn]] void BadAnswer(StringView why) { throw EHttpError(u"Invalid HTTP response: " + String(why)); }

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string TrimAscii(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

const char kHex[] = "0123456789ABCDEF";

// Blanks and bytes outside printable ASCII as %XX of their UTF-8 bytes.
std::string EncodePath(StringView path) {
  std::string out;
  for (unsigned char b : StringToUtf8(path)) {
    // A '%' passes through unchanged, so an address that is already escaped is not escaped twice:
    // "a b%20c" becomes "a%20b%20c".
    if (b <= 0x20 || b >= 0x7F) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// A header value of ours: no line breaks or NUL may reach the request.
void CheckHeaderValue(const RawByteString& value) {
  // The length 3 is given explicitly because the view would otherwise end at the NUL and not
  // search for it.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != RawByteString::npos)
    throw EHttpError(u"Invalid header value");
}

// Names and file names inside a quoted header parameter.
std::string QuoteSafe(StringView text) {
  std::string out;
  for (char c : StringToUtf8(text)) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

// Buffered reading of the answer.
class AnswerReader {
 public:
  explicit AnswerReader(const THttpReceiveProc& receive) : receive_(receive) {}

  // A line without its CR LF (or LF). Raises for an over-long line or a closed connection.
  std::string ReadLine() {
    for (;;) {
      const std::size_t lf = buffer_.find('\n', pos_);
      if (lf != std::string::npos) {
        // The limit is tested in two places: here for a line whose end has arrived, and below for
        // one that keeps growing without an LF, which would otherwise fill memory.
        if (lf - pos_ > kMaxLineBytes) BadAnswer(u"line too long");
        std::string line = buffer_.substr(pos_, lf - pos_);
        pos_ = lf + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      if (buffer_.size() - pos_ > kMaxLineBytes) BadAnswer(u"line too long");
      if (!Fill()) throw EHttpError(u"Connection closed gracefully.");
    }
  }

  // Bytes received and not read yet.
  std::size_t Unread() const { return buffer_.size() - pos_; }

  // Appends up to `count` bytes to out; false when the connection closed first.
  bool Read(std::size_t count, std::string& out, const std::function<void()>& progress) {
    while (count > 0) {
      // What came in together with the head is used up first; the connection is asked for more
      // only when the buffer is empty. On a false return, out keeps the bytes that did arrive.
      if (pos_ == buffer_.size() && !Fill()) return false;
      const std::size_t n = std::min(count, buffer_.size() - pos_);
      out.append(buffer_, pos_, n);
      pos_ += n;
      count -= n;
      progress();
    }
    return true;
  }

 private:
  bool Fill() {
    char chunk[16384];
    const std::size_t n = receive_(chunk, sizeof chunk);
    if (n == 0) return false;
    // Dropping the bytes already read before appending keeps the buffer down to what is unread
    // plus one chunk, and lets pos_ restart at 0.
    buffer_.erase(0, pos_);
    pos_ = 0;
    buffer_.append(chunk, n);
    return true;
  }

  // Only a reference is held, so the receive function must outlive the reader.
  const THttpReceiveProc& receive_;
  std::string buffer_;
  std::size_t pos_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsRedirect(int code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

// Whether the comma-separated header value holds the token (any case).
bool HasToken(const std::string& value, const std::string& token) {
  // The token must be given in lower case, since only the value's parts are lowered. "Keep-Alive,
  // Close" is compared as "keep-alive" and then "close". Without a further comma the part ends at
  // the end of the value, and the next start lies beyond it, which ends the loop.
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    if (LowerAscii(TrimAscii(std::string_view(value).substr(start, comma - start))) == token) return true;
    start = comma + 1;
  }
  return false;
}

// Whether the server leaves the connection open after this answer, and its end was found
// without reading to the end of the connection.
bool LeavesConnectionOpen(const THttpAnswer& answer) {
  // Surplus bytes after the answer would be taken for the start of the next one, so such a
  // connection cannot be used again.
  if (answer.BodyToClose || answer.ExtraBytes > 0) return false;
  const std::string connection = answer.Header("connection");
  if (HasToken(connection, "close")) return false;
  // HTTP/1.1 keeps connections open unless told otherwise, while an HTTP/1.0 server has to say
  // "keep-alive".
  return answer.StatusLine.compare(0, 8, "HTTP/1.0") != 0 || HasToken(connection, "keep-alive");
}

constexpr std::size_t kMaxIdleConnections = 4;

}  // namespace

// ---------------------------------------------------------------- URL

THttpURL THttpURL::Parse(StringView url) {
  for (Char c : url)
    if (c < 0x20 || c == 0x7F) InvalidURL(url, u"control character");
  const StringView scheme = u"http://";
  if (url.size() < scheme.size() || !SameText(url.substr(0, scheme.size()), scheme))
    InvalidURL(url, u"only http is supported");
  StringView rest = url.substr(scheme.size());
  const std::size_t end = rest.find_first_of(u"/?#");
  const StringView authority = rest.substr(0, end);
  StringView tail = end == StringView::npos ? StringView() : rest.substr(end);
  if (authority.find(u'@') != StringView::npos) InvalidURL(url, u"user information");

  THttpURL result;
  StringView host = authority, port;
  // An IPv6 address is full of colons, so it stands in brackets and the port is looked for only
  // behind them: "[::1]:8080" gives host "::1" and port "8080". Host is stored without brackets;
  // HostHeader puts them back.
  if (!authority.empty() && authority[0] == u'[') {
    const std::size_t close = authority.find(u']');
    if (close == StringView::npos) InvalidURL(url, u"bad host");
    host = authority.substr(1, close - 1);
    const StringView after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != u':') InvalidURL(url, u"bad host");
      port = after.substr(1);
    }
  } else if (const std::size_t colon = authority.find(u':'); colon != StringView::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) InvalidURL(url, u"no host");
  for (Char c : host) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                    c == u'-' || c == u'.' || c == u'_' || c == u':';
    if (!ok) InvalidURL(url, u"bad host");
  }
  result.Host = LowerAscii(StringToUtf8(host));
  if (!port.empty()) {
    int value = 0;
    for (Char c : port) {
      // Testing the value before it is multiplied keeps the int from overflowing however many
      // digits follow: it can reach 655359 at most before the next digit or the check below
      // rejects it.
      if (c < u'0' || c > u'9' || value > 65535) InvalidURL(url, u"bad port");
      value = value * 10 + (c - u'0');
    }
    if (value < 1 || value > 65535) InvalidURL(url, u"bad port");
    result.Port = value;
  } else if (authority.find(u':') != StringView::npos && authority[0] != u'[') {
    // Reached for "host:", where a colon is present but no digits follow. A bracketed authority is
    // left out because its colons may belong to the address.
    InvalidURL(url, u"bad port");
  }
  // The fragment is meant for the client alone and is never sent: "/a?b=1#c" requests "/a?b=1".
  if (const std::size_t hash = tail.find(u'#'); hash != StringView::npos) tail = tail.substr(0, hash);
  String path(tail);
  // A request line needs a path, so an empty tail becomes "/" and "?x=1" becomes "/?x=1".
  if (path.empty() || path[0] == u'?') path.insert(0, u"/");
  result.PathAndQuery = EncodePath(path);
  return result;
}

std::string THttpURL::HostHeader() const {
  const std::string host = Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
  return Port == 80 ? host : host + ":" + std::to_string(Port);
}

std::string THttpURL::AbsoluteForm() const { return "http://" + HostHeader() + PathAndQuery; }

// The address a Location header names, seen from the request's address: absolute ("http://",
// "//host"), rooted ("/path") or relative to the request's folder.
static THttpURL ResolveLocation(const THttpURL& from, const String& location) {
  if (location.find(u"://") != String::npos) return THttpURL::Parse(location);
  if (StartsStr(u"//", location)) return THttpURL::Parse(u"http:" + location);
  THttpURL next = from;
  std::string folder;
  if (!StartsStr(u"/", location)) {
    // The query is cut off before the last slash is searched, because a query may contain slashes
    // too. From "/a/b?x=1/2" the folder is "/a/", and the location "c" leads to "/a/c".
    folder = from.PathAndQuery.substr(0, from.PathAndQuery.find('?'));
    folder.resize(folder.rfind('/') + 1);
  }
  const String path = location.substr(0, location.find(u'#'));
  next.PathAndQuery = folder + EncodePath(path);
  return next;
}

// ---------------------------------------------------------------- multipart form

THttpMultipartForm::THttpMultipartForm() {
  std::random_device random;
  boundary_ = "--------DARuzFormBoundary";
  // Sixteen random hexadecimal digits make it very unlikely that the boundary occurs inside a
  // file's data. It is fixed for the life of the form because the parts already added contain it,
  // so ContentType and Body must come from the same form.
  for (int i = 0; i < 16; ++i) boundary_ += kHex[random() & 15];
}

void THttpMultipartForm::AddFile(const String& fieldName, const String& fileName, const String& contentType) {
  const RawByteString data = ReadFileBytes(fileName);
  // A part starts with its own delimiter line and ends with CR LF, so Body can simply join the
  // parts and add the closing delimiter with its trailing "--".
  RawByteString part = "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + QuoteSafe(fieldName) +
                       "\"; filename=\"" + QuoteSafe(ExtractFileName(fileName)) + "\"\r\n";
  const RawByteString type = StringToUtf8(contentType);
  CheckHeaderValue(type);
  if (!type.empty()) part += "Content-Type: " + type + "\r\n";
  part += "\r\n" + data + "\r\n";
  parts_.push_back(std::move(part));
}

void THttpMultipartForm::AddFormField(const String& fieldName, const String& value) {
  parts_.push_back("--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + QuoteSafe(fieldName) +
                   "\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + StringToUtf8(value) + "\r\n");
}

RawByteString THttpMultipartForm::ContentType() const { return "multipart/form-data; boundary=" + boundary_; }

RawByteString THttpMultipartForm::Body() const {
  RawByteString body;
  for (const RawByteString& part : parts_) body += part;
  return body + "--" + boundary_ + "--\r\n";
}

String GetMIMETypeFromFile(StringView fileName) {
  static const struct {
    const char16_t* ext;
    const char16_t* type;
  } table[] = {
      {u".txt", u"text/plain"},         {u".htm", u"text/html"},        {u".html", u"text/html"},
      {u".xml", u"text/xml"},           {u".csv", u"text/csv"},         {u".json", u"application/json"},
      {u".pdf", u"application/pdf"},    {u".zip", u"application/x-zip-compressed"},
      {u".gz", u"application/x-gzip"},  {u".jpg", u"image/jpeg"},       {u".jpeg", u"image/jpeg"},
      {u".png", u"image/png"},          {u".gif", u"image/gif"},        {u".bmp", u"image/bmp"},
  };
  const String ext = ExtractFileExt(fileName);
  for (const auto& entry : table)
    if (SameText(ext, entry.ext)) return entry.type;
  return u"application/octet-stream";
}

// ---------------------------------------------------------------- kept connections

THttpConnections::THttpConnections() = default;
THttpConnections::~THttpConnections() = default;

void THttpConnections::Clear() { idle_.clear(); }

std::unique_ptr<TNqSocket> THttpConnections::Take(const std::string& key) {
  for (auto it = idle_.begin(); it != idle_.end(); ++it) {
    if (it->first != key) continue;
    std::unique_ptr<TNqSocket> socket = std::move(it->second);
    // The entry leaves the list before the socket is tested, so a connection that can no longer be
    // used is closed here and the caller opens a new one. A socket handed out is owned by the
    // caller until Keep gives it back.
    idle_.erase(it);
    if (socket->Reusable()) return socket;
    return nullptr;
  }
  return nullptr;
}

void THttpConnections::Keep(const std::string& key, std::unique_ptr<TNqSocket> socket) {
  // The deadline belonged to the call that has just ended; Exchange sets a new one when the
  // connection is taken again.
  socket->SetDeadline(TNqSocket::Clock::time_point::max());
  for (auto it = idle_.begin(); it != idle_.end(); ++it)
    if (it->first == key) {
      idle_.erase(it);
      break;
    }
  // Keep appends at the end, so the front entry is the one kept longest ago and gives way to the
  // new one. A connection with the same key was removed above, leaving at most one for each key.
  if (idle_.size() >= kMaxIdleConnections) idle_.erase(idle_.begin());
  idle_.emplace_back(key, std::move(socket));
}

// ---------------------------------------------------------------- client

int DefaultCallTimeout(int waitMs) {
  // The product is formed in 64 bits and cut to INT_MAX, so a large wait cannot overflow. A wait
  // of 30000 gives 90000 ms; 0 or a negative wait counts as 1 and gives 3 ms.
  return static_cast<int>(std::min<std::int64_t>(3 * static_cast<std::int64_t>(std::max(waitMs, 1)), INT_MAX));
}

std::string THttpAnswer::Header(const std::string& lowerName) const {
  for (const auto& [name, value] : Headers)
    if (name == lowerName) return value;
  return std::string();
}

String THttpClient::ResponseHeader(StringView name) const {
  const std::string wanted = LowerAscii(StringToUtf8(name));
  // The names were stored in lower case by ReadHttpAnswer, hence the lowered name to compare with.
  // When a header occurs more than once, the first one counts.
  for (const auto& [headerName, value] : responseHeaders_)
    if (headerName == wanted) return Utf8ToString(value);
  return String();
}

void THttpClient::Get(StringView url, TStream& dest) { Request("GET", url, nullptr, dest); }

void THttpClient::Post(StringView url, const RawByteString& body, TStream& dest) {
  Request("POST", url, &body, dest);
}

void THttpClient::Post(StringView url, const THttpMultipartForm& form, TStream& dest) {
  // Request takes the content type from the public field, so the form's type is put there for this
  // one call and the caller's value is restored on success and on failure alike.
  const RawByteString saved = ContentType;
  ContentType = form.ContentType();
  try {
    const RawByteString body = form.Body();
    Request("POST", url, &body, dest);
  } catch (...) {
    ContentType = saved;
    throw;
  }
  ContentType = saved;
}

void THttpClient::Request(const std::string& firstMethod, StringView urlText, const RawByteString* body,
                          TStream& dest) {
  // All header texts are checked before a connection is opened, since a line break in one of them
  // would start a new header line in the request.
  CheckHeaderValue(ContentType);
  CheckHeaderValue(ContentEncoding);
  for (const auto& [name, value] : CustomHeaders) {
    CheckHeaderValue(name);
    CheckHeaderValue(value);
    if (name.empty() || name.find(':') != RawByteString::npos) throw EHttpError(u"Invalid header name");
  }
  THttpURL url = THttpURL::Parse(urlText);
  const int callTimeout = CallTimeout > 0 ? CallTimeout : DefaultCallTimeout(ReadTimeout);
  // One point in time covers the whole call, with its redirects, proxy logins and repeated
  // sending; ReadTimeout limits the single socket steps within it.
  deadline_ = TNqSocket::Clock::now() + std::chrono::milliseconds(callTimeout);
  try {
    Follow(firstMethod, url, body, dest);
  } catch (const ENqCallTimeout&) {
    // The message names the address first asked for, as Follow works on its own copy, and leaves
    // out the query, which may hold private values.
    const std::string path = url.PathAndQuery.substr(0, url.PathAndQuery.find('?'));
    throw ENqCallTimeout(u"No complete answer from http://" + Utf8ToString(url.HostHeader() + path) + u" within " +
                         IntToStr(callTimeout) + u" ms.");
  }
}

// Each turn of the loop makes one exchange, then either changes the credentials or the address and
// goes on, or ends with an exception or the delivered body. The response fields are cleared first,
// so a call that fails early does not show the previous call's answer.
void THttpClient::Follow(const std::string& firstMethod, THttpURL url, const RawByteString* body, TStream& dest) {
  std::string method = firstMethod;
  const bool viaProxy = !ProxyParams.ProxyServer.empty();
  String proxyUser = ProxyParams.ProxyUsername;
  String proxyPassword = ProxyParams.ProxyPassword;
  bool sendCredentials = viaProxy && ProxyParams.BasicAuthentication && !proxyUser.empty();
  int redirects = 0;
  int logins = 0;
  responseCode_ = 0;
  responseText_.clear();
  responseHeaders_.clear();

  for (;;) {
    RawByteString authorization;
    if (sendCredentials) authorization = "Basic " + StringToUtf8(EncodeBase64(proxyUser + u":" + proxyPassword));
    THttpAnswer answer;
    Exchange(method, url, body, authorization, answer);
    responseCode_ = answer.Code;
    responseText_ = Win1252ToString(answer.StatusLine);
    responseHeaders_ = answer.Headers;

    // Once the handler declines or kMaxProxyLogins logins have been tried, the 407 falls through
    // to the error check below and is raised like other codes from 400 up.
    if (answer.Code == 407 && viaProxy && OnProxyAuthorization && logins < kMaxProxyLogins) {
      String user, password;
      if (OnProxyAuthorization(user, password)) {
        proxyUser = user;
        proxyPassword = password;
        sendCredentials = true;
        ++logins;
        continue;
      }
    }
    if (HandleRedirects && IsRedirect(answer.Code)) {
      const std::string location = answer.Header("location");
      if (!location.empty()) {
        // The count is raised before the comparison, so with a maximum of 5 the sixth redirect
        // raises.
        if (++redirects > RedirectMaximum)
          throw EHttpError(u"Too many redirects (more than " + IntToStr(RedirectMaximum) + u").");
        const THttpURL next = ResolveLocation(url, Utf8ToString(location));
        // After a 303, or a 301 or 302 to a POST, the new address is fetched with a plain GET and
        // no body. In the other cases, such as 307 and 308, method and body stay, and the body may
        // then only go to the same host and port.
        if (answer.Code == 303 || ((answer.Code == 301 || answer.Code == 302) && method == "POST")) {
          method = "GET";
          body = nullptr;
        } else if (body && (next.Host != url.Host || next.Port != url.Port)) {
          throw EHttpError(u"Redirect to another host refused: the request body would be sent there (" +
                           Utf8ToString(location) + u").");
        }
        url = next;
        continue;
      }
    }
    // An error answer writes nothing to dest; its body travels in the exception. A redirect code
    // without a location, or with HandleRedirects off, is below 400 and is delivered like a normal
    // answer.
    if (answer.Code >= 400) throw EHttpProtocolError(answer.Code, responseText_, std::move(answer.Body));
    if (!answer.Body.empty()) dest.WriteBuffer(answer.Body.data(), static_cast<std::int64_t>(answer.Body.size()));
    return;
  }
}

void THttpClient::Exchange(const std::string& method, const THttpURL& target, const RawByteString* body,
                           const RawByteString& proxyAuthorization, THttpAnswer& answer) {
  const bool viaProxy = !ProxyParams.ProxyServer.empty();
  const std::string host = viaProxy ? StringToUtf8(ProxyParams.ProxyServer) : target.Host;
  const int port = viaProxy ? ProxyParams.ProxyPort : target.Port;
  // Through a proxy the key names the proxy and not the target, so one kept connection serves
  // requests to different hosts. The prefix keeps it apart from a direct connection to the same
  // host and port.
  const std::string key = (viaProxy ? "proxy " : "") + host + " " + std::to_string(port);

  // A proxy needs the full address to know where to forward the request; a server asked directly
  // gets only path and query, with its name in the Host line.
  std::string request = method + " " + (viaProxy ? target.AbsoluteForm() : target.PathAndQuery) + " HTTP/1.1\r\n";
  request += "Host: " + target.HostHeader() + "\r\n";
  request += "User-Agent: DARuz\r\nAccept: */*\r\n";
  request += Connections ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  if (body) {
    if (!ContentType.empty()) request += "Content-Type: " + ContentType + "\r\n";
    if (!ContentEncoding.empty()) request += "Content-Encoding: " + ContentEncoding + "\r\n";
    request += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  }
  for (const auto& [name, value] : CustomHeaders) request += name + ": " + value + "\r\n";
  if (viaProxy && !proxyAuthorization.empty()) request += "Proxy-Authorization: " + proxyAuthorization + "\r\n";
  request += "\r\n";
  if (body) request += *body;

  // A kept connection the server closed just before is replaced: the request did not reach the
  // server when sending failed or nothing was sent; once it was sent, only a request that may be
  // repeated goes again.
  const bool repeatable = method == "GET" || method == "HEAD";
  // Runs at most twice. Only the first turn may take a kept connection; the second uses a new
  // socket, for which reused is false, so a failure there is passed on.
  for (bool first = true;; first = false) {
    std::unique_ptr<TNqSocket> socket = first && Connections ? Connections->Take(key) : nullptr;
    const bool reused = socket != nullptr;
    if (!reused) socket = std::make_unique<TNqSocket>();
    // Set before connecting, so the time spent on the connection counts against the call as well.
    socket->SetDeadline(deadline_);
    if (!reused) socket->Connect(host, port, ReadTimeout);
    std::size_t received = 0;
    bool sent = false;
    try {
      socket->SendAll(request, ReadTimeout);
      sent = true;
      ReadAnswer(*socket, method, answer, received);
    } catch (const ENqSocketTimeout&) {
      // A timeout is not tried again: the server may still be working on the request, and the
      // waiting time is already spent.
      throw;
    } catch (const Exception&) {
      // For a POST on a kept connection, a failure while sending leads to a second try, but a
      // failure after sending is raised, since the server may have acted on it. A GET is sent
      // again in both cases, unless a part of the answer had already arrived.
      if (!reused || received > 0 || (sent && !repeatable)) throw;
      continue;
    }
    // A socket that is not kept is closed when its pointer goes out of scope.
    if (Connections && LeavesConnectionOpen(answer)) Connections->Keep(key, std::move(socket));
    return;
  }
}

void THttpClient::ReadAnswer(TNqSocket& socket, const std::string& method, THttpAnswer& answer,
                             std::size_t& received) {
  const bool viaProxy = !ProxyParams.ProxyServer.empty();
  const auto receive = [&socket, &received, this](char* buffer, std::size_t max) {
    const std::size_t n = socket.Receive(buffer, max, ReadTimeout);
    // Counts the raw bytes as they arrive, so that even when parsing raises, Exchange can tell
    // whether an answer had begun.
    received += n;
    return n;
  };
  // Progress is reported only for the answer that reaches the caller.
  const auto progressFor = [this, viaProxy](const THttpAnswer& head) {
    const bool passedOn = !(HandleRedirects && IsRedirect(head.Code) && !head.Header("location").empty()) &&
                          !(head.Code == 407 && viaProxy && OnProxyAuthorization);
    return passedOn ? THttpBodyProgress{OnWorkBegin, OnWork, OnWorkEnd} : THttpBodyProgress{};
  };
  ReadHttpAnswer(receive, method == "HEAD", MaxResponseBytes, answer, progressFor);
}

void ReadHttpAnswer(const THttpReceiveProc& receive, bool headRequest, std::int64_t maxBody, THttpAnswer& answer,
                    const std::function<THttpBodyProgress(const THttpAnswer&)>& progressFor) {
  AnswerReader reader(receive);
  for (int interim = 0;; ++interim) {
    answer.StatusLine = reader.ReadLine();
    const std::string& line = answer.StatusLine;
    // In "HTTP/1.1 200" the blank is at position 8 and the code at 9 to 11, so 12 characters are
    // the least a valid line has. The digit check also means the conversion below cannot fail.
    if (line.size() < 12 || line.compare(0, 5, "HTTP/") != 0 || line[8] != ' ' ||
        !std::all_of(line.begin() + 9, line.begin() + 12, IsDigit))
      BadAnswer(u"bad status line");
    answer.Code = std::stoi(line.substr(9, 3));
    // An interim answer's headers must not mix with those of the real one.
    answer.Headers.clear();
    for (int count = 0;; ++count) {
      const std::string header = reader.ReadLine();
      if (header.empty()) break;
      if (count >= kMaxHeaderLines) BadAnswer(u"too many header lines");
      const std::size_t colon = header.find(':');
      if (colon == std::string::npos || colon == 0) BadAnswer(u"bad header line");
      answer.Headers.emplace_back(LowerAscii(header.substr(0, colon)), TrimAscii(std::string_view(header).substr(colon + 1)));
    }
    // Up to five interim answers are skipped; if the sixth head still has a code below 200, the
    // check below raises.
    if (answer.Code >= 200 || interim >= kMaxInterimAnswers) break;
  }
  if (answer.Code < 200) BadAnswer(u"no final status");
  answer.Body.clear();
  answer.BodyToClose = false;
  answer.ExtraBytes = 0;
  if (headRequest || answer.Code == 204 || answer.Code == 304) {
    // These answers have no body, even when a Content-Length header gives a size, so reading on
    // would wait for bytes that do not come.
    answer.ExtraBytes = reader.Unread();
    return;
  }

  const THttpBodyProgress progress = progressFor ? progressFor(answer) : THttpBodyProgress{};
  const auto worked = [&] {
    if (progress.Work) progress.Work(static_cast<std::int64_t>(answer.Body.size()));
  };
  // Called with the announced size before a chunk or a body of known length is read, so an
  // oversized answer is refused without taking it into memory.
  const auto tooLarge = [maxBody](std::uint64_t size) {
    if (size > static_cast<std::uint64_t>(maxBody))
      throw EHttpError(u"Response larger than " + IntToStr(maxBody) + u" bytes.");
  };

  const std::string transfer = LowerAscii(answer.Header("transfer-encoding"));
  const std::string lengthText = answer.Header("content-length");
  // Chunked coding goes before Content-Length, as HTTP requires when both are present. Begin gets
  // 0 here because the total is not known in advance.
  if (transfer.find("chunked") != std::string::npos) {
    if (progress.Begin) progress.Begin(0);
    for (;;) {
      std::string sizeLine = reader.ReadLine();
      // Extensions after ';' are dropped: "1A;x=1" announces 26 bytes. At most 15 hexadecimal
      // digits are accepted, which is 60 bits, so neither the conversion nor the sum with the size
      // so far can overflow.
      sizeLine = TrimAscii(sizeLine.substr(0, sizeLine.find(';')));
      if (sizeLine.empty() || sizeLine.size() > 15 || !std::all_of(sizeLine.begin(), sizeLine.end(), IsHexDigit))
        BadAnswer(u"bad chunk size");
      const std::uint64_t size = std::stoull(sizeLine, nullptr, 16);
      if (size == 0) break;
      tooLarge(answer.Body.size() + size);
      if (!reader.Read(static_cast<std::size_t>(size), answer.Body, worked)) BadAnswer(u"body cut short");
      // The CR LF behind a chunk's data is not part of its size; read as a line it must be empty,
      // otherwise size and data do not match.
      if (!reader.ReadLine().empty()) BadAnswer(u"bad chunk end");
    }
    // The trailer lines are read up to the blank line and dropped; left in place, they would count
    // as extra bytes and the connection could not be kept.
    for (int count = 0; !reader.ReadLine().empty(); ++count)
      if (count >= kMaxHeaderLines) BadAnswer(u"too many trailer lines");
  } else if (!lengthText.empty()) {
    // Up to 18 digits fit into a signed 64-bit number, so the conversion and the cast for Begin
    // keep the value. Signs and blanks are refused by the digit check.
    if (lengthText.size() > 18 || !std::all_of(lengthText.begin(), lengthText.end(), IsDigit))
      BadAnswer(u"bad content length");
    const std::uint64_t length = std::stoull(lengthText);
    tooLarge(length);
    if (progress.Begin) progress.Begin(static_cast<std::int64_t>(length));
    if (!reader.Read(static_cast<std::size_t>(length), answer.Body, worked)) BadAnswer(u"body cut short");
  } else {
    // With neither header, only the end of the connection marks the end of the body, so a close is
    // the normal finish here and the connection cannot be kept.
    answer.BodyToClose = true;
    if (progress.Begin) progress.Begin(0);
    while (reader.Read(kMaxLineBytes, answer.Body, worked)) tooLarge(answer.Body.size());
    // The last Read returns false but may have added a final piece, which the loop did not
    // measure.
    tooLarge(answer.Body.size());
  }
  answer.ExtraBytes = reader.Unread();
  if (progress.End) progress.End();
}
