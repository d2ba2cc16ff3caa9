/*
 * Asks a Firebird server for its version over TCP, speaking just enough of the remote protocol to
 * do so. The public functions unpack the URL, format the result and turn exceptions into false or
 * an empty text, while RunProbe holds the conversation. It makes three exchanges in a fixed order
 * on one ProbeSocket: connect, service attach, service info, with each answer checked before the
 * next request is sent. The DES code serves only the password item of the attach. The one piece of
 * shared mutable state is the atomic timeout, which a probe reads once at its start.
 */
#include "framework/system/NqServerVersionProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "framework/system/NqDatabaseURL.h"
#include "framework/system/NqPlatform.h"
#include "platform/Strings.h"

namespace {

// ---------------------------------------------------------------- legacy DES crypt
// The service attach carries the password in the protocol's legacy encrypted form: the
// classic Unix crypt of the password with salt "9z", without the two salt characters.

const unsigned char kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// Undoes kInitialPermutation: the first entry there moves bit 58 to position 1, and the 58th entry
// here moves it back. The bit tables count from 1, hence the - 1 wherever they are used.
const unsigned char kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// Picks 56 of the 64 key bits. Multiples of 8 do not occur, and those are the positions
// LegacyCrypt leaves at 0.
const unsigned char kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// The first 24 entries lie in 1-28 and select from the first key half; the rest lie in 29-56 and
// select from the second.
const unsigned char kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, the length of a key half, so after 16 rounds both halves are back where
// they started.
const unsigned char kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Widens 32 bits to 48 by repeating the edges of neighbouring groups: the first six end in 4, 5
// and the next six begin with 4, 5.
const unsigned char kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

const unsigned char kPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                        26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                        3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

// Each box is stored as four rows of 16 values; LegacyCrypt computes the flat index from six bits.
const unsigned char kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9,  7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5,  12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6,  8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0,  15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Value 0-63 of a crypt alphabet character ("./0-9A-Za-z").
int CryptCharValue(char c) {
  // Tested from the highest range down, because the letters also satisfy the lower tests. '9'
  // gives 11, 'A' 12, 'a' 38 and 'z' 63, matching the positions in CryptChar's alphabet.
  if (c >= 'a') return c - 'a' + 38;
  if (c >= 'A') return c - 'A' + 12;
  if (c >= '.') return c - '.';
  return 0;
}

char CryptChar(int value) {
  static const char alphabet[] =
      "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  return alphabet[value & 63];
}

// Classic crypt(3): 25 salted DES encryptions of a zero block under the password's first
// eight characters (seven bits each). Gives the 11 characters after the two salt characters.
std::string LegacyCrypt(const std::string& password, const char (&salt)[3]) {
  unsigned char key[64] = {};
  for (std::size_t i = 0; i < 8 && i < password.size() && password[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(password[i]);
    // The seven low bits go in highest first and the eighth place of each group stays 0. 'A' (65)
    // becomes 1,0,0,0,0,0,1,0. Characters a short password lacks stay zero as well.
    for (int j = 0; j < 7; ++j) key[i * 8 + j] = (c >> (6 - j)) & 1;
  }

  unsigned char subkeys[16][48];
  unsigned char c28[28], d28[28];
  for (int i = 0; i < 28; ++i) {
    c28[i] = key[kPermutedChoice1[i] - 1];
    d28[i] = key[kPermutedChoice1[i + 28] - 1];
  }
  for (int round = 0; round < 16; ++round) {
    // The rotations accumulate: each round continues from the halves the previous one left, so the
    // subkeys must be built in round order.
    for (int s = 0; s < kKeyShifts[round]; ++s) {
      std::rotate(c28, c28 + 1, c28 + 28);
      std::rotate(d28, d28 + 1, d28 + 28);
    }
    for (int j = 0; j < 48; ++j) {
      const int bit = kPermutedChoice2[j] - 1;
      subkeys[round][j] = bit < 28 ? c28[bit] : d28[bit - 28];
    }
  }

  // Each salt bit swaps one pair of expansion outputs.
  unsigned char expansion[48];
  // The salt alters this copy, so kExpansion stays intact for the next call.
  std::memcpy(expansion, kExpansion, sizeof expansion);
  for (int i = 0; i < 2; ++i) {
    // Bit j of character i swaps outputs 6 * i + j and 6 * i + j + 24. For '9', 11 is binary
    // 001011, so 0, 1 and 3 change places with 24, 25 and 27; 'z' is 63 and swaps all of 6-11 with
    // 30-35.
    const int value = CryptCharValue(salt[i]);
    for (int j = 0; j < 6; ++j)
      if ((value >> j) & 1) std::swap(expansion[6 * i + j], expansion[6 * i + j + 24]);
  }

  // Two places more than the 64 data bits: the output loop reads 11 times 6 bits, and the last two
  // must be zero. Each pass encrypts the block left by the one before.
  unsigned char block[66] = {};
  for (int pass = 0; pass < 25; ++pass) {
    unsigned char lr[64];
    for (int i = 0; i < 64; ++i) lr[i] = block[kInitialPermutation[i] - 1];
    unsigned char* left = lr;
    unsigned char* right = lr + 32;
    for (int round = 0; round < 16; ++round) {
      unsigned char mixed[48];
      for (int j = 0; j < 48; ++j) mixed[j] = right[expansion[j] - 1] ^ subkeys[round][j];
      unsigned char substituted[32];
      for (int s = 0; s < 8; ++s) {
        const unsigned char* b = mixed + 6 * s;
        // The outer two bits select the row and the inner four the column. Bits 011011 give row 1
        // and column 13, index 29, which is 5 in the first box.
        const int index = (b[0] << 5) | (b[5] << 4) | (b[1] << 3) | (b[2] << 2) | (b[3] << 1) | b[4];
        const int value = kSBoxes[s][index];
        for (int k = 0; k < 4; ++k) substituted[4 * s + k] = (value >> (3 - k)) & 1;
      }
      unsigned char next[32];
      for (int j = 0; j < 32; ++j) next[j] = left[j] ^ substituted[kPermutation[j] - 1];
      // The order matters: next was computed from the old left, and right must be copied to left
      // before next replaces it.
      std::memcpy(left, right, 32);
      std::memcpy(right, next, 32);
    }
    unsigned char preoutput[64];
    // The right half goes first, which cancels the swap made at the end of the last round.
    std::memcpy(preoutput, right, 32);
    std::memcpy(preoutput + 32, left, 32);
    for (int i = 0; i < 64; ++i) block[i] = preoutput[kFinalPermutation[i] - 1];
  }

  std::string out;
  for (int i = 0; i < 11; ++i) {
    int value = 0;
    // Six bits per character, highest first. The eleventh takes bits 60-63 and the two padding
    // zeros.
    for (int j = 0; j < 6; ++j) value = (value << 1) | block[6 * i + j];
    out += CryptChar(value);
  }
  return out;
}

// ---------------------------------------------------------------- probe settings

std::atomic<int> probeTimeoutMs{5000};

// ---------------------------------------------------------------- wire messages
// Firebird remote protocol: 32-bit big-endian numbers; texts as length, bytes and zero
// padding to a multiple of 4.

constexpr std::uint32_t kOpConnect = 1;
constexpr std::uint32_t kOpAccept = 3;
constexpr std::uint32_t kOpResponse = 9;
constexpr std::uint32_t kOpAttach = 19;
constexpr std::uint32_t kOpServiceAttach = 82;
constexpr std::uint32_t kOpServiceInfo = 84;
constexpr std::uint32_t kConnectVersion = 2;
constexpr std::uint32_t kClientArchitecture = 29;
constexpr std::uint32_t kArchGeneric = 1;
constexpr std::uint32_t kStatusArgGds = 1;

constexpr unsigned char kUserIdUser = 1;
constexpr unsigned char kUserIdHost = 4;
constexpr unsigned char kUserIdVerification = 6;

constexpr unsigned char kSpbVersion = 2;
constexpr unsigned char kSpbUserName = 28;
constexpr unsigned char kSpbPasswordEncrypted = 30;
constexpr unsigned char kSpbDummyPacketInterval = 58;

constexpr unsigned char kInfoServiceVersion = 54;
constexpr unsigned char kInfoServerVersion = 55;
constexpr unsigned char kInfoImplementation = 56;
constexpr std::uint32_t kInfoBufferLength = 125;

const char kServiceManager[] = "service_mgr";

void PutInt(std::string& out, std::uint32_t value) {
  // Shifting fixes the byte order whatever the host's own is: 82 is sent as 0, 0, 0, 82.
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void PutText(std::string& out, const std::string& text) {
  PutInt(out, static_cast<std::uint32_t>(text.size()));
  out += text;
  // Adds 0 to 3 zeros that the length does not count. "service_mgr" has 11 characters and gets
  // one; the outer % 4 turns 4 into 0 for lengths that already fit.
  out.append((4 - text.size() % 4) % 4, '\0');
}

// One parameter item: code, one-byte length, bytes (cut to 255).
void PutItem(std::string& out, unsigned char code, const std::string& value) {
  // The length has to fit in one byte, so the cut comes before it is written.
  const std::string cut = value.substr(0, 255);
  out += static_cast<char>(code);
  out += static_cast<char>(cut.size());
  out += cut;
}

std::uint32_t GetInt(const std::string& in, std::size_t offset) {
  // The caller must hold at least offset + 4 bytes; RunProbe ensures this by receiving fixed
  // counts first. Reading as unsigned char prevents sign extension of bytes from 128 up.
  const auto* p = reinterpret_cast<const unsigned char*>(in.data() + offset);
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

std::string ConnectRequest() {
  std::string identification;
  PutItem(identification, kUserIdUser, StringToWin1252(GetWindowsUserName()));
  PutItem(identification, kUserIdHost, StringToWin1252(GetLocalComputerName()));
  PutItem(identification, kUserIdVerification, {});

  std::string out;
  PutInt(out, kOpConnect);
  PutInt(out, kOpAttach);
  PutInt(out, kConnectVersion);
  PutInt(out, kClientArchitecture);
  PutText(out, kServiceManager);
  // Number of protocol entries that follow; it must match the list in the loop below.
  PutInt(out, 2);
  PutText(out, identification);
  // Protocols 8 and 10, generic architecture, remote procedure calls up to batched sends;
  // the higher weight prefers 10.
  for (const auto& [version, weight] : {std::pair{8u, 2u}, std::pair{10u, 4u}}) {
    // Five numbers per entry: version, architecture, lowest and highest transfer type, weight.
    PutInt(out, version);
    PutInt(out, kArchGeneric);
    PutInt(out, 2);
    PutInt(out, 3);
    PutInt(out, weight);
  }
  return out;
}

std::string ServiceAttachRequest(const ProbeCredentials& credentials) {
  std::string parameters;
  // Two bare version bytes open the block, without the length byte that the items after them
  // carry.
  parameters += static_cast<char>(kSpbVersion);
  parameters += static_cast<char>(kSpbVersion);
  PutItem(parameters, kSpbUserName, StringToWin1252(credentials.user));
  PutItem(parameters, kSpbPasswordEncrypted,
          LegacyCrypt(StringToWin1252(credentials.password), "9z"));
  PutItem(parameters, kSpbDummyPacketInterval, std::string(4, '\0'));

  std::string out;
  PutInt(out, kOpServiceAttach);
  PutInt(out, 0);
  PutText(out, kServiceManager);
  PutText(out, parameters);
  return out;
}

std::string ServiceInfoRequest() {
  std::string out;
  PutInt(out, kOpServiceInfo);
  PutInt(out, 0);  // object
  PutInt(out, 0);  // incarnation
  PutText(out, {});
  // RunProbe expects the answers in exactly this order, so a change here needs the same change
  // there.
  PutText(out, {static_cast<char>(kInfoServiceVersion), static_cast<char>(kInfoServerVersion),
                static_cast<char>(kInfoImplementation)});
  PutInt(out, kInfoBufferLength);
  return out;
}

// ---------------------------------------------------------------- socket with deadlines

class ProbeSocket {
 public:
  // The object owns at most one descriptor, and fd_ is -1 while it has none. The timeout applies
  // separately to each connection attempt, Send and Receive, not to the probe as a whole.
  explicit ProbeSocket(int timeoutMs) : timeoutMs_(timeoutMs) {}
  ~ProbeSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would make two destructors close the same descriptor.
  ProbeSocket(const ProbeSocket&) = delete;
  ProbeSocket& operator=(const ProbeSocket&) = delete;

  bool Connect(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
      return false;
    bool connected = false;
    // Addresses are tried in the resolver's order until one connects. Each gets a fresh deadline,
    // so two silent addresses at 5000 ms can take about 10 seconds.
    for (addrinfo* a = found; a && !connected; a = a->ai_next) connected = ConnectTo(*a);
    ::freeaddrinfo(found);
    return connected;
  }

  bool Send(const std::string& bytes) {
    // Fixed once per call, so many small partial sends share one time limit.
    const auto deadline = Deadline();
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      // The kernel may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
      // closed by the peer into an error return instead of a SIGPIPE that could end the process.
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!Wait(POLLOUT, deadline)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  // Exactly `count` bytes, or false (closed early, error, deadline).
  bool Receive(std::size_t count, std::string& bytes) {
    const auto deadline = Deadline();
    // Sized in advance so that recv writes straight into it; after a false return the content is
    // incomplete. A count of 0 succeeds without reading, as an empty info text requires.
    bytes.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = ::recv(fd_, bytes.data() + got, count - got, 0);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!Wait(POLLIN, deadline)) return false;
      } else {
        // Also reached when recv returns 0, meaning the peer has closed the connection.
        return false;
      }
    }
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;

  Clock::time_point Deadline() const { return Clock::now() + std::chrono::milliseconds(timeoutMs_); }

  bool Wait(short events, Clock::time_point deadline) {
    for (;;) {
      // Recomputed on every turn, so a poll interrupted by a signal resumes with the time left
      // instead of the full timeout. Less than a millisecond rounds down to 0 and counts as
      // expired.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, events, 0};
      const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
      if (r > 0) return true;  // readiness or error: the next call tells which
      if (r < 0 && errno != EINTR) return false;
    }
  }

  bool ConnectTo(const addrinfo& address) {
    // A non-blocking socket lets connect return at once with EINPROGRESS, so that Wait can limit
    // the time; SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0) return false;
    int r = ::connect(fd, address.ai_addr, address.ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      // Wait polls fd_, so it borrows the new descriptor here. It goes back to -1 before the
      // failure branch closes fd, otherwise the destructor would close the same number again.
      fd_ = fd;
      int error = 0;
      socklen_t length = sizeof error;
      // Writability only says that the attempt has ended; SO_ERROR tells whether it succeeded.
      if (Wait(POLLOUT, Deadline()) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
          error == 0)
        r = 0;
      fd_ = -1;
    }
    if (r != 0) {
      ::close(fd);
      return false;
    }
    // From here the destructor is responsible for closing the descriptor.
    fd_ = fd;
    return true;
  }

  int timeoutMs_;
  int fd_ = -1;
};

// Little-endian 16-bit length, then that many bytes as ANSI text.
bool ReceiveInfoText(ProbeSocket& socket, String& text) {
  std::string length;
  if (!socket.Receive(2, length)) return false;
  // Bytes 5 and 1 give 5 + 256 = 261. Two bytes limit the length to 65535, which also bounds the
  // buffer allocated below.
  const std::size_t n = static_cast<unsigned char>(length[0]) |
                        (static_cast<std::size_t>(static_cast<unsigned char>(length[1])) << 8);
  std::string bytes;
  if (!socket.Receive(n, bytes)) return false;
  text = Win1252ToString(bytes);
  return true;
}

bool RunProbe(const std::string& host, int port, const ProbeCredentials& credentials, String& version,
              String& implementation) {
  // Declared first, so the connection is closed on every way out, including an exception.
  ProbeSocket socket(FirebirdProbeTimeout());
  if (!socket.Connect(host, port)) return false;

  std::string answer;
  // The accept answer consists of four 32-bit numbers, hence 16 bytes.
  if (!socket.Send(ConnectRequest()) || !socket.Receive(16, answer)) return false;
  if (GetInt(answer, 0) != kOpAccept) return false;

  // Operation, object, blob id, empty data; a granted attach has status code 0 after the
  // gds argument.
  if (!socket.Send(ServiceAttachRequest(credentials)) || !socket.Receive(32, answer)) return false;
  // Operation, object, blob id and data length take 4 + 4 + 8 + 4 bytes, so the status begins at
  // offset 20 with its code at 24; the last four bytes complete the 32.
  if (GetInt(answer, 0) != kOpResponse || GetInt(answer, 20) != kStatusArgGds ||
      GetInt(answer, 24) != 0)
    return false;

  // Response header (20 bytes), service version item (tag and 4 bytes), server version tag.
  if (!socket.Send(ServiceInfoRequest()) || !socket.Receive(26, answer)) return false;
  // The service version tag sits at 20, its value at 21-24 and the next tag at 25. Receiving
  // exactly 26 bytes leaves the text length as the next unread data.
  if (GetInt(answer, 0) != kOpResponse ||
      static_cast<unsigned char>(answer[20]) != kInfoServiceVersion ||
      static_cast<unsigned char>(answer[25]) != kInfoServerVersion)
    return false;
  String serverVersion;
  if (!ReceiveInfoText(socket, serverVersion)) return false;
  // The tag must directly follow the previous text; a different byte means the answer is not laid
  // out as requested.
  if (!socket.Receive(1, answer) || static_cast<unsigned char>(answer[0]) != kInfoImplementation)
    return false;
  String serverImplementation;
  if (!ReceiveInfoText(socket, serverImplementation)) return false;

  // The outputs are assigned only after the whole conversation succeeded, so a failed probe never
  // leaves a version without its implementation.
  version = std::move(serverVersion);
  implementation = std::move(serverImplementation);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- server version

bool QueryServerVersion(StringView host, int port, const ProbeCredentials& credentials, String& version,
                        String& implementation) {
  // Cleared before the port check, so texts from an earlier call do not survive a false return.
  version.clear();
  implementation.clear();
  if (port < 1 || port > 65535) return false;
  try {
    return RunProbe(StringToUtf8(host), port, credentials, version, implementation);
  } catch (...) {
    // An exception during RunProbe ends up as the same false and empty texts as an ordinary
    // failure.
    version.clear();
    implementation.clear();
    return false;
  }
}

String GetServerVersionDescription(StringView host, int port, bool withImplementation,
                                   const ProbeCredentials& credentials) {
  try {
    String version, implementation;
    if (!QueryServerVersion(host, port, credentials, version, implementation)) return {};
    // Version "V" and implementation "I" give "V - I", or just "V" when the caller does not want
    // the implementation.
    return withImplementation ? version + u" - " + implementation : version;
  } catch (...) {
    return {};
  }
}

String GetServerVersionText(StringView url, const ProbeCredentials& credentials) {
  try {
    String host;
    // Port 0 is refused by QueryServerVersion, so a port that GetServerAndPort leaves unset leads
    // to an empty text without a connection attempt.
    int port = 0;
    GetServerAndPort(url, host, port);
    return GetServerVersionDescription(host, port, false, credentials);
  } catch (...) {
    return {};
  }
}

// ---------------------------------------------------------------- probe settings

void SetFirebirdProbeTimeout(int milliseconds) { probeTimeoutMs = std::max(milliseconds, 1); }

// At least 1, since SetFirebirdProbeTimeout raises smaller values. A probe already running keeps
// the value it was started with.
int FirebirdProbeTimeout() { return probeTimeoutMs; }
