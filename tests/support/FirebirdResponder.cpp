/*
 * Plays the server side of a scripted Firebird exchange on a background thread. Run polls the
 * listener and hands one accepted socket at a time to Serve, which reads and checks through a
 * Session. Serve ends by returning or by a SessionEnd thrown from a read, a check or a send; Run
 * catches it, records its text if there is one, and closes the socket. Counters and stop_ are
 * atomics, while the recorded strings are shared with the test's thread under mutex_.
 */
#include "FirebirdResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "LoopbackListener.h"

namespace {

constexpr std::uint32_t kIscLogin = 335544472;  // "Your user name and password are not defined..."

// Most significant byte first, as ReadInt expects: 10 becomes 00 00 00 0A.
void PutInt(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

void PutText(std::string& out, const std::string& text) {
  PutInt(out, static_cast<std::uint32_t>(text.size()));
  out += text;
  // Pads to a multiple of 4. A text of 11 bytes gets 4 - 3 = 1 zero; one of 12 gives 4, which the
  // outer remainder turns into 0.
  out.append((4 - text.size() % 4) % 4, '\0');
}

// Low byte first, unlike PutInt: 300 becomes 2C 01. Only the low 16 bits are kept, so a length
// must stay below 65536.
void PutShortLE(std::string& out, std::size_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// op_response: object, blob id, data, status vector (gds argument, code, end).
std::string Response(const std::string& data, std::uint32_t code) {
  std::string out;
  PutInt(out, 9);
  PutInt(out, 0);
  out.append(8, '\0');
  PutText(out, data);
  PutInt(out, 1);
  // With code 0 the vector reads 1, 0, 0, which a Firebird client takes as success.
  PutInt(out, code);
  PutInt(out, 0);
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would index before the start of digits.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Raised inside a session to end the connection; the text (if any) is a problem to record.
struct SessionEnd {
  // Empty for an ordinary end, such as a hang-up or a stop, which Run does not record.
  std::string problem;
};

}  // namespace

// One accepted connection: exact reads that give up when the peer closes or the responder
// stops, and checks that raise SessionEnd on the first mismatch.
class FirebirdResponder::Session {
 public:
  Session(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}

  std::string Read(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    // With a count of 0 the loop never polls, so an empty text or absent padding returns at once
    // instead of waiting for bytes that will not come.
    while (got < count) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms timeout bounds how long a silent peer can delay the look at stop_, and so the
      // destructor's join.
      const int r = ::poll(&p, 1, 50);
      if (stop_) throw SessionEnd{};
      if (r == 0 || (r < 0 && errno == EINTR)) continue;
      if (r < 0) throw SessionEnd{};
      const ssize_t n = ::recv(fd_, bytes.data() + got, count - got, 0);
      // 0 means the peer closed. This ends the session without a problem, even part way through a
      // request.
      if (n <= 0) throw SessionEnd{};
      got += static_cast<std::size_t>(n);
    }
    return bytes;
  }

  std::uint32_t ReadInt() {
    const std::string b = Read(4);
    // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over the
    // higher ones.
    return (std::uint32_t{static_cast<unsigned char>(b[0])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(b[1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(b[2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(b[3])};
  }

  std::string ReadText(const char* what) {
    const std::uint32_t length = ReadInt();
    // Checked before Read allocates the buffer, since a stream read out of step could yield a
    // length of up to 4 GB.
    if (length > 4096) throw SessionEnd{std::string(what) + ": text length " + std::to_string(length)};
    std::string text = Read(length);
    const std::string pad = Read((4 - length % 4) % 4);
    if (pad.find_first_not_of('\0') != std::string::npos)
      throw SessionEnd{std::string(what) + ": padding not zero"};
    return text;
  }

  void ExpectInt(std::uint32_t expected, const char* what) {
    const std::uint32_t got = ReadInt();
    if (got != expected)
      throw SessionEnd{std::string(what) + ": expected " + std::to_string(expected) + ", got " +
                       std::to_string(got)};
  }

  void ExpectText(const std::string& expected, const char* what) {
    const std::string got = ReadText(what);
    if (got != expected)
      throw SessionEnd{std::string(what) + ": expected [" + Hex(expected) + "], got [" + Hex(got) + "]"};
  }

  void Send(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could
    // kill the whole test process. A partial send also ends the session.
    if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
      throw SessionEnd{};
  }

 private:
  int fd_;
  const std::atomic<bool>& stop_;
};

namespace {

// Items of a parameter block: code, one-byte length, bytes. Fails on a truncated item.
struct Item {
  unsigned char code;
  std::string value;
};

// Starts at offset from, so that a caller can skip leading version bytes. The bytes 1C 03 61 62 63
// give one item, code 28 with value "abc", and i lands on 5, the block's end. An empty block gives
// no items.
std::vector<Item> ParseItems(const std::string& block, std::size_t from, const char* what) {
  std::vector<Item> items;
  std::size_t i = from;
  while (i < block.size()) {
    if (i + 2 > block.size()) throw SessionEnd{std::string(what) + ": truncated item"};
    const auto code = static_cast<unsigned char>(block[i]);
    const auto length = static_cast<unsigned char>(block[i + 1]);
    if (i + 2 + length > block.size()) throw SessionEnd{std::string(what) + ": truncated item"};
    items.push_back({code, block.substr(i + 2, length)});
    i += 2 + length;
  }
  return items;
}

}  // namespace

FirebirdResponder::FirebirdResponder(std::string version, std::string implementation,
                                     Behaviour behaviour, int port)
    : version_(std::move(version)), implementation_(std::move(implementation)), behaviour_(behaviour) {
  // The listener must be set before the thread starts, as Run polls it straight away.
  listener_ = ListenOnLoopback(4, port_, "FirebirdResponder", port);
  thread_ = std::thread([this] { Run(); });
}

FirebirdResponder::~FirebirdResponder() {
  // The order matters: Run sees stop_ and leaves, join waits for it, and only then is the listener
  // closed, so the thread never polls a closed or reused descriptor.
  stop_ = true;
  thread_.join();
  ::close(listener_);
}

std::string FirebirdResponder::Problems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problems_;
}

std::string FirebirdResponder::AttachUser() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return attachUser_;
}

std::string FirebirdResponder::AttachPassword() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return attachPassword_;
}

bool FirebirdResponder::WaitConnectRequests(int count) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The count is tested before the deadline, so one already reached returns true without sleeping.
  while (connects_ < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void FirebirdResponder::AddProblem(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  problems_ += text + "\n";
}

void FirebirdResponder::Run() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // A timeout or an error goes back to the loop condition, where stop_ is looked at.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    try {
      Serve(fd);
    } catch (const SessionEnd& end) {
      if (!end.problem.empty()) AddProblem(end.problem);
    }
    ::close(fd);
  }
}

void FirebirdResponder::Serve(int fd) {
  Session s(fd, stop_);

  // Connect: attach to the service manager offering protocols 8 and 10.
  s.ExpectInt(1, "connect operation");
  s.ExpectInt(19, "connect requested operation");
  s.ExpectInt(2, "connect version");
  s.ExpectInt(29, "connect client architecture");
  s.ExpectText("service_mgr", "connect file name");
  s.ExpectInt(2, "connect protocol count");
  const std::vector<Item> identification = ParseItems(s.ReadText("identification"), 0, "identification");
  // The size is tested first, so the indexing after it stays within the vector.
  if (identification.size() != 3 || identification[0].code != 1 || identification[1].code != 4 ||
      identification[2].code != 6 || !identification[2].value.empty())
    throw SessionEnd{"identification: expected user (1), host (4), empty verification (6)"};
  const std::uint32_t protocols[2][5] = {{8, 1, 2, 3, 2}, {10, 1, 2, 3, 4}};
  for (const auto& protocol : protocols)
    for (std::uint32_t value : protocol) s.ExpectInt(value, "connect protocol");
  // Counted once the whole request has matched and before the behaviours part, so
  // CloseAfterConnect and Silent count too.
  ++connects_;

  if (behaviour_ == Behaviour::CloseAfterConnect) return;
  if (behaviour_ == Behaviour::Silent) {
    // Bytes are discarded; only the SessionEnd thrown by Read leaves this loop.
    for (;;) s.Read(1);  // until the probe gives up or the responder stops
  }
  std::string accept;
  PutInt(accept, 3);   // op_accept
  PutInt(accept, 10);  // protocol version
  PutInt(accept, 1);   // architecture
  PutInt(accept, 3);   // type
  s.Send(accept);

  // Service attach with user, encrypted password and dummy packet interval 0.
  s.ExpectInt(82, "attach operation");
  s.ExpectInt(0, "attach object");
  s.ExpectText("service_mgr", "attach service name");
  const std::string parameters = s.ReadText("attach parameters");
  if (parameters.size() < 2 || parameters[0] != 2 || parameters[1] != 2)
    throw SessionEnd{"attach parameters: expected version bytes 2 2, got [" + Hex(parameters) + "]"};
  const std::vector<Item> items = ParseItems(parameters, 2, "attach parameters");
  if (items.size() != 3 || items[0].code != 28 || items[1].code != 30 || items[1].value.size() != 11 ||
      items[2].code != 58 || items[2].value != std::string(4, '\0'))
    throw SessionEnd{"attach parameters: unexpected items [" + Hex(parameters) + "]"};
  {
    // The block releases the lock before anything is sent, so a slow peer cannot hold up the
    // accessors.
    std::lock_guard<std::mutex> lock(mutex_);
    attachUser_ = items[0].value;
    attachPassword_ = items[1].value;
  }
  // Raised after both strings are stored, so a test that sees the new count finds this attach's
  // values.
  ++attaches_;
  if (behaviour_ == Behaviour::RefuseAttach) {
    s.Send(Response({}, kIscLogin));
    // A hang-up throws out of Read without a problem; the next line is reached only if another
    // byte arrives.
    s.Read(1);  // the probe must hang up now
    throw SessionEnd{"request sent after a refused attach"};
  }
  s.Send(Response({}, 0));

  // Service information: service version, server version, implementation.
  s.ExpectInt(84, "info operation");
  s.ExpectInt(0, "info object");
  s.ExpectInt(0, "info incarnation");
  s.ExpectText("", "info items sent");
  s.ExpectText("\x36\x37\x38", "info items asked");
  s.ExpectInt(125, "info buffer length");
  ++infos_;
  std::string data;
  data += '\x36';
  // The explicit length is needed because the literal holds zero bytes, at which a plain append
  // would stop.
  data.append("\x02\x00\x00\x00", 4);  // service version 2, little-endian
  data += '\x37';
  PutShortLE(data, version_.size());
  data += version_;
  data += '\x38';
  PutShortLE(data, implementation_.size());
  data += implementation_;
  data += '\x01';  // end of information
  s.Send(Response(data, 0));
  // Keeps the connection open so that the probe is the one to close it; anything more it sends is
  // dropped unrecorded.
  for (;;) s.Read(1);  // until the probe hangs up
}
