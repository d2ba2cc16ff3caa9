#pragma once
// A stand-in Firebird server on 127.0.0.1 for the server-version probe. A thread accepts
// connections on an ephemeral port, one at a time, checks every request the probe sends
// (connect, service attach, service information) byte by byte and answers with canned
// packets. Whatever does not match is recorded in Problems() and ends the connection.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class FirebirdResponder {
 public:
  enum class Behaviour {
    Answer,             // accept, grant the attach, answer with the canned version
    CloseAfterConnect,  // close as soon as the connect request has been read
    RefuseAttach,       // answer the service attach with a login error
    Silent,             // read the connect request, then say nothing
  };

  // Starts listening on `port` (0: an ephemeral port); `version` and `implementation` are the
  // texts of the information answer. Raises std::runtime_error when the port is taken.
  FirebirdResponder(std::string version, std::string implementation,
                    Behaviour behaviour = Behaviour::Answer, int port = 0);
  // Stops the thread and closes every socket.
  ~FirebirdResponder();
  FirebirdResponder(const FirebirdResponder&) = delete;
  FirebirdResponder& operator=(const FirebirdResponder&) = delete;

  int Port() const { return port_; }
  // Mismatches found so far, one per line; "" when every request was as expected.
  std::string Problems() const;
  // Requests of each kind read in full so far.
  int ConnectRequests() const { return connects_; }
  // Waits (at most 10 s) until `count` connect requests were read; false if they were not.
  bool WaitConnectRequests(int count) const;
  int AttachRequests() const { return attaches_; }
  int InfoRequests() const { return infos_; }
  // User name and encrypted password items of the last service attach.
  std::string AttachUser() const;
  std::string AttachPassword() const;

 private:
  class Session;

  void Run();
  void Serve(int fd);
  void AddProblem(const std::string& text);

  const std::string version_;
  const std::string implementation_;
  const Behaviour behaviour_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connects_{0};
  std::atomic<int> attaches_{0};
  std::atomic<int> infos_{0};
  mutable std::mutex mutex_;
  std::string problems_;
  std::string attachUser_;
  std::string attachPassword_;
  std::thread thread_;
};
