#pragma once
// A TCP client socket with a time limit on every step: connecting, sending and each wait for
// incoming bytes, and optionally a deadline that every step together must keep. Non-blocking
// underneath; one object is used by one thread at a time.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/Types.h"

// Failures of the socket; the message names the step and the system's reason.
DARUZ_DECLARE_EXCEPTION(ENqSocketError, Exception);
// A wait that ran out of time: "Connect timed out. (<host>:<port>)", "Read timed out after
// <n> ms from <address>:<port>." and "Write timed out after <n> ms to <address>:<port>." (the
// numeric address of the peer, an IPv6 one in brackets).
DARUZ_DECLARE_EXCEPTION(ENqSocketTimeout, ENqSocketError);
// The deadline of a whole call passed ("Call timed out."); the layers above name the call.
DARUZ_DECLARE_EXCEPTION(ENqCallTimeout, ENqSocketTimeout);

class TNqSocket {
 public:
  using Clock = std::chrono::steady_clock;

  TNqSocket() = default;
  // Closes the connection.
  ~TNqSocket();
  TNqSocket(const TNqSocket&) = delete;
  TNqSocket& operator=(const TNqSocket&) = delete;

  // From now on every wait also ends at Deadline (Clock::time_point::max(): none), raising
  // ENqCallTimeout once it passed. Name resolution is not limited by it.
  void SetDeadline(Clock::time_point Deadline) { deadline_ = Deadline; }

  // Resolves host (a name or a numeric address) and connects to the first of its addresses
  // that accepts within timeoutMs each. Raises ENqSocketError "Host not found: <host>" or
  // "Could not connect to <host>:<port>: <reason>", ENqSocketTimeout for a silent host.
  void Connect(const std::string& host, int port, int timeoutMs);
  bool Connected() const { return fd_ >= 0; }
  void Close();

  // Sends every byte; raises ENqSocketError on a broken connection and ENqSocketTimeout "Write
  // timed out after ..." when the peer takes nothing for timeoutMs.
  void SendAll(std::string_view bytes, int timeoutMs);
  // Reads what has arrived, at most `max` bytes, waiting at most timeoutMs for the first one;
  // 0 when the peer closed the connection. Raises ENqSocketTimeout "Read timed out after ..." and
  // ENqSocketError on a failed read.
  std::size_t Receive(char* buffer, std::size_t max, int timeoutMs);
  // Whether an idle connection can carry another request: still connected, nothing unread and
  // not closed or reset by the peer. Does not wait.
  bool Reusable() const;

 private:
  // Waits for the events until timeoutMs passed; false on time-out. Raises ENqCallTimeout when
  // the deadline ended the wait.
  bool Wait(short events, int timeoutMs) const;
  // "<step> timed out after <n> ms <direction> <peer>."
  String TimeoutText(StringView step, int timeoutMs, StringView direction) const;

  int fd_ = -1;
  String peer_;  // numeric address and port of the connected peer
  Clock::time_point deadline_ = Clock::time_point::max();
};
