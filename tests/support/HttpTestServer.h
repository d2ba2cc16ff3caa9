#pragma once
// A scripted HTTP server on 127.0.0.1 for the online-service clients. A thread accepts
// connections on an ephemeral port, one at a time, reads each request (head of at most 64 KiB,
// body by Content-Length of at most 4 MiB, each wait at most 5 s), records it and answers with
// what the handler returns. It serves at most MaxConnections connections and stops with the
// object; a stalled answer waits at most 10 s.
//
// By default each answer says "Connection: close" and ends its connection. With keep-alive on,
// answers (but raw ones) leave the connection open for the next request until the client
// closes it, 5 s pass or another client connects.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpTestRequest {
  std::string Method;
  std::string Target;  // as sent: a path, or an absolute URL through a proxy
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  // The first header of that name (any case), "" when absent.
  std::string Header(const std::string& name) const;
  // The text of the form-data part of that name ("" when absent) and whether it exists.
  bool HasPart(const std::string& name) const;
  std::string Part(const std::string& name) const;
  // The whole header block of that part.
  std::string PartHead(const std::string& name) const;
};

struct HttpTestResponse {
  int Code = 200;
  std::string Reason = "OK";
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  bool Chunked = false;      // the body in two chunks instead of a Content-Length
  bool Stall = false;        // read the request, then send nothing
  bool CloseAtOnce = false;  // close the connection without reading or answering
  bool CloseAfter = false;   // close the connection after the answer without saying so
  int DripMs = 0;            // send the answer one byte at a time, one each DripMs, while the client stays
  std::string Raw;           // when not empty: sent as it stands instead of the above

  static HttpTestResponse Text(int code, const std::string& body);
  static HttpTestResponse Redirect(int code, const std::string& location);
};

class HttpTestServer {
 public:
  using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;

  explicit HttpTestServer(Handler handler, int maxConnections = 20);
  // Stops the thread and closes every socket.
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string BaseURL() const;
  std::vector<HttpTestRequest> Requests() const;
  int RequestCount() const;
  void SetKeepAlive(bool on) { keepAlive_ = on; }
  // Connections accepted so far.
  int ConnectionCount() const;
  // Waits (at most 10 s) until the server has closed `count` connections; false if it has not.
  bool WaitClosed(int count) const;
  // Requests that could not be read (cut short, over a limit), one per line.
  std::string Problems() const;
  // Serves no more: a dripped or stalled answer ends and its connection closes. Safe from any
  // thread; the object still goes as usual.
  void Stop() { stop_ = true; }

 private:
  void Run();
  void Serve(int fd);
  // Reads one request from fd (bytes already received in data); false when there was none.
  bool ReadRequest(int fd, std::string& data, HttpTestRequest& request, bool first);
  // Waits for the next request on a kept connection; false when the connection should end.
  bool WaitNextRequest(int fd) const;

  Handler handler_;
  const int maxConnections_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> keepAlive_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable closedChanged_;
  int connections_ = 0;
  int closed_ = 0;
  std::vector<HttpTestRequest> requests_;
  std::string problems_;
  std::thread thread_;
};

// A loopback port on which nothing listens (bound once, then released).
int UnusedLoopbackPort();
