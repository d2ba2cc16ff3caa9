/*
 * Runs a TCP connection on a non-blocking descriptor, with poll supplying the time limits. Sending
 * and receiving try the system call first and wait only when it would block; connecting waits for
 * the pending attempt to finish. All waits go through one function that applies the step's time
 * limit or the call's deadline, whichever ends sooner. A failed send or read does not close the
 * descriptor, so the caller decides when to close.
 */
#include "framework/system/NqSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/Strings.h"

namespace {

String SystemReason(int error) { return Utf8ToString(std::strerror(error)); }

// A wait lasts at least a millisecond.
int WaitMs(int timeoutMs) { return timeoutMs < 1 ? 1 : timeoutMs; }

// "127.0.0.1:47811", "[::1]:47811": the numeric address and port.
String NumericAddress(const sockaddr* address, socklen_t length) {
  // The result is used in messages, so an address that cannot be formatted gives "?" instead of an
  // error. Brackets keep the colons of an IPv6 address apart from the port.
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  if (::getnameinfo(address, length, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return u"?";
  const std::string text = address->sa_family == AF_INET6 ? "[" + std::string(host) + "]" : std::string(host);
  return Utf8ToString(text + ":" + port);
}

// Lets a unique_ptr free the resolver's list on every way out of Connect, exceptions from Wait
// included.
struct AddressListDeleter {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

}  // namespace

TNqSocket::~TNqSocket() { Close(); }

void TNqSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  peer_.clear();
}

// The end is fixed once, so interrupted polls do not extend it. With a 5000 ms limit and a
// deadline 2000 ms away, the wait ends after 2000 ms by raising; with the deadline further off it
// returns false after 5000 ms.
bool TNqSocket::Wait(short events, int timeoutMs) const {
  const auto waitEnd = Clock::now() + std::chrono::milliseconds(WaitMs(timeoutMs));
  const bool deadlineFirst = deadline_ < waitEnd;
  const auto end = deadlineFirst ? deadline_ : waitEnd;
  for (;;) {
    // Rounded down to whole milliseconds. The check below keeps zero and negative values from
    // poll, where a negative timeout means waiting forever.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) {
      if (deadlineFirst) throw ENqCallTimeout(u"Call timed out.");
      return false;
    }
    pollfd p{fd_, events, 0};
    // poll takes an int, so a longer wait is cut to INT_MAX and continued by the next round of the
    // loop.
    const int r = ::poll(&p, 1, static_cast<int>(left > INT_MAX ? INT_MAX : left));
    if (r > 0) return true;  // ready, or an error the next call reports
    if (r < 0 && errno != EINTR) return true;
  }
}

String TNqSocket::TimeoutText(StringView step, int timeoutMs, StringView direction) const {
  return String(step) + u" timed out after " + IntToStr(WaitMs(timeoutMs)) + u" ms " +
         String(direction) + u" " + peer_ + u".";
}

bool TNqSocket::Reusable() const {
  if (fd_ < 0) return false;
  // poll reports hang-ups and errors even though only POLLIN is requested.
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) == 0) return true;
  // Readable while idle: the peer closed or reset it, or sent bytes nobody asked for.
  return false;
}

void TNqSocket::Connect(const std::string& host, int port, int timeoutMs) {
  Close();
  const String where = Utf8ToString(host) + u":" + Utf8ToString(std::to_string(port));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
    throw ENqSocketError(u"Host not found: " + Utf8ToString(host));
  std::unique_ptr<addrinfo, AddressListDeleter> list(found);

  String reason;
  bool timedOut = false;
  // Each address gets the full timeoutMs, so two silent ones at 5000 ms can take 10 seconds unless
  // the deadline ends it. The reason reported is that of the last address tried.
  for (const addrinfo* a = list.get(); a; a = a->ai_next) {
    fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd_ < 0) {
      reason = SystemReason(errno);
      continue;
    }
    int error = 0;
    if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        // A pending connect reports its end by becoming writable, whether it worked or not;
        // SO_ERROR then holds the outcome, 0 meaning connected.
        if (!Wait(POLLOUT, timeoutMs)) {
          timedOut = true;
          error = ETIMEDOUT;
        } else {
          socklen_t length = sizeof error;
          if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        }
      }
    }
    if (error == 0) {
      peer_ = NumericAddress(a->ai_addr, a->ai_addrlen);
      return;
    }
    reason = SystemReason(error);
    Close();
  }
  // One silent address is enough to report a time-out, even if a later address refused the
  // connection.
  if (timedOut) throw ENqSocketTimeout(u"Connect timed out. (" + where + u")");
  throw ENqSocketError(u"Could not connect to " + where + u": " + reason);
}

void TNqSocket::SendAll(std::string_view bytes, int timeoutMs) {
  if (fd_ < 0) throw ENqSocketError(u"Not connected.");
  // Data that fits the system's send buffer never reaches Wait, so the deadline is tested here
  // too.
  if (Clock::now() >= deadline_) throw ENqCallTimeout(u"Call timed out.");
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a broken connection return EPIPE instead of raising SIGPIPE, which by
    // default ends the process. A partial send advances `sent`, and the loop offers the rest.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Wait(POLLOUT, timeoutMs)) throw ENqSocketTimeout(TimeoutText(u"Write", timeoutMs, u"to"));
    } else {
      throw ENqSocketError(u"Write failed: " + SystemReason(n < 0 ? errno : EPIPE));
    }
  }
}

// Pass max above 0: a zero-length read also returns 0, which callers take for a closed connection.
std::size_t TNqSocket::Receive(char* buffer, std::size_t max, int timeoutMs) {
  if (fd_ < 0) throw ENqSocketError(u"Not connected.");
  // A peer that always has a byte ready never makes a wait run out.
  if (Clock::now() >= deadline_) throw ENqCallTimeout(u"Call timed out.");
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, max, 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) throw ENqSocketError(u"Read failed: " + SystemReason(errno));
    if (!Wait(POLLIN, timeoutMs)) throw ENqSocketTimeout(TimeoutText(u"Read", timeoutMs, u"from"));
  }
}
