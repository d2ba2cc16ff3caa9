/*
 * Runs a small HTTP/1.1 server on one worker thread, so that client code can be tested over real
 * sockets. The constructor opens the listener and starts Run, which accepts one connection at a
 * time and hands it to Serve; Serve repeats ReadRequest, the handler and the answer until the
 * connection ends. The request log, the problem text and the counters are shared with the test's
 * thread under mutex_, while the stop and keep-alive flags are atomics that the loops read. The
 * helpers at the top split multipart bodies and do the bounded waits and the complete sends.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "LoopbackListener.h"

namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 4 * 1024 * 1024;
constexpr int kReadWaitMs = 5000;
constexpr int kStallMs = 10000;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The parts of a multipart body: (head, data) pairs.
std::vector<std::pair<std::string, std::string>> SplitParts(const HttpTestRequest& request) {
  std::vector<std::pair<std::string, std::string>> parts;
  const std::string type = request.Header("Content-Type");
  const std::size_t at = type.find("boundary=");
  if (at == std::string::npos) return parts;
  // 9 is the length of "boundary="; with boundary=xyz the delimiter becomes --xyz.
  const std::string delimiter = "--" + type.substr(at + 9);
  const std::string& body = request.Body;
  std::size_t pos = body.find(delimiter);
  while (pos != std::string::npos) {
    pos += delimiter.size();
    // The last delimiter carries two more dashes (--xyz--) and ends the list.
    if (body.compare(pos, 2, "--") == 0) break;
    pos += 2;  // CR LF after the delimiter
    const std::size_t headEnd = body.find("\r\n\r\n", pos);
    // The CR LF before the next delimiter belongs to the delimiter, so it is searched with it and
    // stays out of the part's data.
    const std::size_t next = body.find("\r\n" + delimiter, pos);
    // A blank line found only behind the next delimiter belongs to a later part. The parts read
    // before such a break are kept.
    if (headEnd == std::string::npos || next == std::string::npos || headEnd > next) break;
    parts.emplace_back(body.substr(pos, headEnd - pos), body.substr(headEnd + 4, next - headEnd - 4));
    // Steps over the CR LF alone, so pos is on the delimiter, as the top of the loop expects.
    pos = next + 2;
  }
  return parts;
}

// The result points into parts, so the vector must live as long as the pointer is used. The
// closing quote is part of the search: asking for file does not find name="file2".
const std::pair<std::string, std::string>* FindPart(const std::vector<std::pair<std::string, std::string>>& parts,
                                                    const std::string& name) {
  for (const auto& part : parts)
    if (part.first.find("name=\"" + name + "\"") != std::string::npos) return &part;
  return nullptr;
}

// Waits for input until the deadline or the stop flag; false when neither data nor close came.
bool WaitReadable(int fd, const std::atomic<bool>& stop, int timeoutMs) {
  using std::chrono::steady_clock;
  // The steady clock keeps a change of the system time from shortening or stretching the wait.
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (auto now = steady_clock::now(); !stop && now < deadline; now = steady_clock::now()) {
    // Steps of 50 ms at most, to see the stop flag; never past the deadline, so a short wait
    // (a drip's) lasts what it says.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{fd, POLLIN, 0};
    // A quiet wait of 120 ms polls for about 50, 50 and 20 ms. Because left is rounded up, a rest
    // below one millisecond polls for 1 ms instead of spinning with 0.
    const int r = ::poll(&p, 1, static_cast<int>(left < 50 ? left : 50));
    // A close or a socket error counts as readable too; ReadRequest learns which it was from recv.
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

void SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return, where SIGPIPE would by default end the whole test process.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string HttpTestRequest::Header(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const auto& [key, value] : Headers)
    if (Lower(key) == wanted) return value;
  return std::string();
}

bool HttpTestRequest::HasPart(const std::string& name) const { return FindPart(SplitParts(*this), name) != nullptr; }

std::string HttpTestRequest::Part(const std::string& name) const {
  const auto parts = SplitParts(*this);
  const auto* part = FindPart(parts, name);
  return part ? part->second : std::string();
}

std::string HttpTestRequest::PartHead(const std::string& name) const {
  const auto parts = SplitParts(*this);
  const auto* part = FindPart(parts, name);
  return part ? part->first : std::string();
}

HttpTestResponse HttpTestResponse::Text(int code, const std::string& body) {
  HttpTestResponse r;
  r.Code = code;
  // A code without a phrase of its own gets a neutral word: 500 is sent as "500 Status".
  r.Reason = code == 200 ? "OK" : code == 204 ? "No Content" : code == 404 ? "Not Found" : "Status";
  r.Body = body;
  return r;
}

HttpTestResponse HttpTestResponse::Redirect(int code, const std::string& location) {
  HttpTestResponse r;
  r.Code = code;
  r.Reason = "Moved";
  r.Headers.emplace_back("Location", location);
  return r;
}

HttpTestServer::HttpTestServer(Handler handler, int maxConnections)
    : handler_(std::move(handler)), maxConnections_(maxConnections) {
  // The listener is ready before the thread starts, so port_ is set and clients can connect once
  // the constructor returns. If listening fails, the exception leaves before there is a thread to
  // join.
  listener_ = ListenOnLoopback(8, port_, "HttpTestServer");
  thread_ = std::thread([this] { Run(); });
}

HttpTestServer::~HttpTestServer() {
  // The order counts: the flag ends the waiting loops, join lets the thread finish, and only then
  // may the listener go, because the thread polls it until its end.
  stop_ = true;
  thread_.join();
  ::close(listener_);
}

std::string HttpTestServer::BaseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<HttpTestRequest> HttpTestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int HttpTestServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requests_.size());
}

std::string HttpTestServer::Problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}

int HttpTestServer::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool HttpTestServer::WaitClosed(int count) const {
  std::unique_lock lock(mutex_);
  // The predicate is tested before the first wait as well, so connections closed before the call
  // count and no notification can be missed.
  return closedChanged_.wait_for(lock, std::chrono::seconds(10), [&] { return closed_ >= count; });
}

void HttpTestServer::Run() {
  // served grows only with an accepted connection, so quiet polls and failed accepts use up none
  // of maxConnections_.
  for (int served = 0; !stop_ && served < maxConnections_;) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++served;
    {
      std::lock_guard lock(mutex_);
      ++connections_;
    }
    Serve(fd);
    ::close(fd);
    {
      std::lock_guard lock(mutex_);
      ++closed_;
    }
    // Comes after the socket is closed and counted, so a test released by WaitClosed can rely on
    // the close having happened.
    closedChanged_.notify_all();
  }
}

// data lives as long as the connection: what recv brought beyond this request's body stays in it
// for the next call.
bool HttpTestServer::ReadRequest(int fd, std::string& data, HttpTestRequest& request, bool first) {
  // Returns false so that a failure is recorded and returned in one statement. It takes mutex_, so
  // it must not be called with the lock held.
  const auto problem = [this](const std::string& text) {
    std::lock_guard lock(mutex_);
    problems_ += text + "\n";
    return false;
  };
  std::size_t headEnd;
  char chunk[8192];
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHead) return problem("request head too long");
    if (!WaitReadable(fd, stop_, kReadWaitMs)) return problem("request head cut short");
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // A kept connection the client closes between requests is no problem.
    if (n <= 0) return data.empty() && !first ? false : problem("request head cut short");
    data.append(chunk, static_cast<std::size_t>(n));
  }
  const std::string head = data.substr(0, headEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  // In "GET /a HTTP/1.1" the first blank is at 3 and the last at 6, which gives the method GET and
  // the target /a. A line with a single blank makes both equal and is refused.
  const std::size_t sp1 = requestLine.find(' ');
  const std::size_t sp2 = requestLine.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) return problem("bad request line: " + requestLine);
  request.Method = requestLine.substr(0, sp1);
  request.Target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  // lineEnd is the break that ends the previous line; it turns npos with the last header, or at
  // once when the head is only a request line.
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::size_t valueStart = colon + 1;
    while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
    request.Headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
  }
  std::size_t length = 0;
  if (const std::string text = request.Header("Content-Length"); !text.empty()) length = std::stoul(text);
  if (length > kMaxBody) return problem("request body too long");
  // The last recv of the head may have brought part of the body or all of it, so only the head and
  // its blank line are removed.
  data.erase(0, headEnd + 4);
  while (data.size() < length) {
    if (!WaitReadable(fd, stop_, kReadWaitMs)) return problem("request body cut short");
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return problem("request body cut short");
    data.append(chunk, static_cast<std::size_t>(n));
  }
  request.Body = data.substr(0, length);
  data.erase(0, length);
  return true;
}

bool HttpTestServer::WaitNextRequest(int fd) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadWaitMs);
  while (!stop_ && std::chrono::steady_clock::now() < until) {
    // The listener is watched too, because the one thread cannot accept a second client while it
    // waits on an idle first one.
    pollfd p[2] = {{fd, POLLIN, 0}, {listener_, POLLIN, 0}};
    if (::poll(p, 2, 50) <= 0) continue;
    if (p[0].revents != 0) return true;  // the next request, or the client's close
    if (p[1].revents != 0) return false;  // another client waits: this one's idle connection goes
  }
  return false;
}

void HttpTestServer::Serve(int fd) {
  std::string data;
  for (bool first = true;; first = false) {
    if (!first && !WaitNextRequest(fd)) return;
    HttpTestRequest request;
    if (!ReadRequest(fd, data, request, first)) return;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    // Runs on the server's thread after the request was recorded and without mutex_, so a handler
    // may call Requests or RequestCount and finds the current request there.
    const HttpTestResponse response = handler_(request);
    if (response.CloseAtOnce) return;
    if (response.Stall) {
      char chunk[8192];
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStallMs);
      while (!stop_ && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
          // Input is read and dropped, so that the client's close can show up as a result of 0 or
          // less.
          const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
          if (n <= 0) return;  // the client gave up
        }
      }
      return;
    }
    const bool keep = keepAlive_ && !response.CloseAfter && response.Raw.empty();
    std::string out;
    if (!response.Raw.empty()) {
      out = response.Raw;
    } else {
      out = "HTTP/1.1 " + std::to_string(response.Code) + " " + response.Reason + "\r\n";
      for (const auto& [key, value] : response.Headers) out += key + ": " + value + "\r\n";
      if (!keepAlive_) out += "Connection: close\r\n";
      if (response.Chunked) {
        // A body of 5 bytes goes out as chunks of 2 and 3. With 1 byte half is 0 and the first
        // chunk is left out, since a chunk of size 0 would end the body.
        const std::size_t half = response.Body.size() / 2;
        const auto hex = [](std::size_t n) {
          char buffer[32];
          std::snprintf(buffer, sizeof buffer, "%zx", n);
          return std::string(buffer);
        };
        out += "Transfer-Encoding: chunked\r\n\r\n";
        if (half > 0) out += hex(half) + "\r\n" + response.Body.substr(0, half) + "\r\n";
        if (response.Body.size() > half)
          out += hex(response.Body.size() - half) + ";ext=1\r\n" + response.Body.substr(half) + "\r\n";
        out += "0\r\n\r\n";
      } else {
        out += "Content-Length: " + std::to_string(response.Body.size()) + "\r\n\r\n" + response.Body;
      }
    }
    if (response.DripMs > 0) {
      // Each byte goes out when sent, not held back until the last one is acknowledged.
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      for (char c : out) {
        // The wait doubles as the pause between two bytes: false is the normal case here and means
        // that DripMs passed without input.
        if (WaitReadable(fd, stop_, response.DripMs)) return;  // the client closed (or stop)
        if (stop_ || ::send(fd, &c, 1, MSG_NOSIGNAL) != 1) return;
      }
    } else {
      SendAll(fd, out);
    }
    if (!keep) return;
  }
}

int UnusedLoopbackPort() {
  int port = 0;
  ::close(ListenOnLoopback(1, port, "UnusedLoopbackPort"));
  return port;
}
