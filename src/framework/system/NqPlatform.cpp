/*
 * Collects facts about the machine from sysfs, os-release, /proc/meminfo and POSIX calls. The
 * functions ending in From take a path and do the parsing, while their plain-named partners supply
 * the system path, so the same parsing can run over other folders or files. Input that cannot be
 * read gives a fallback value instead of an error: an empty text, 0 or "mac not found". Nothing is
 * cached, so a repeated call reads its source again.
 */
#include "framework/system/NqPlatform.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Strings.h"

namespace {

// ---------------------------------------------------------------- small file readers

std::string Strip(const std::string& s) {
  const char* blanks = " \t\r\n";
  // Blank text has no first non-blank and returns early; after that e is at least b. For " ab\n",
  // b is 1 and e is 2, so two characters remain.
  const auto b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

bool ReadFirstLine(const std::filesystem::path& file, std::string& line) {
  std::ifstream in(file);
  if (!in) return false;
  // An empty file still counts as read and leaves line empty, so callers check the content
  // themselves.
  std::getline(in, line);
  line = Strip(line);
  return true;
}

// ---------------------------------------------------------------- network interfaces

constexpr int kLoopbackHardwareType = 772;  // ARPHRD_LOOPBACK

// "aa:bb:cc:dd:ee:ff" -> six bytes; false for any other shape.
bool ParseHardwareAddress(const std::string& text, unsigned char (&bytes)[6]) {
  // Six pairs and five colons make 17 characters; longer hardware addresses, such as InfiniBand's,
  // are refused here.
  if (text.size() != 17) return false;
  for (int i = 0; i < 6; ++i) {
    // Pair i starts at character 3 * i: pair 2 covers characters 6 and 7 and needs a colon at 8.
    // The last pair has none after it.
    const char* p = text.c_str() + i * 3;
    if (i < 5 && p[2] != ':') return false;
    // Checked before strtoul, which would also accept a blank or a sign in front of a digit.
    if (!std::isxdigit(static_cast<unsigned char>(p[0])) ||
        !std::isxdigit(static_cast<unsigned char>(p[1])))
      return false;
    bytes[i] = static_cast<unsigned char>(std::strtoul(std::string(p, 2).c_str(), nullptr, 16));
  }
  return true;
}

struct Interface {
  long index;
  std::string name;
  unsigned char address[6];
};

// ---------------------------------------------------------------- os-release

// Value of an os-release assignment: quotes removed, backslash escapes resolved.
std::string OsReleaseValue(const std::string& raw) {
  if (raw.empty() || (raw[0] != '"' && raw[0] != '\'')) return raw;
  const char quote = raw[0];
  std::string out;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] == quote) break;
    // Only double quotes honour escapes. Skipping the backslash appends the next character unseen
    // by the quote test, so "a\"b" gives a"b.
    if (raw[i] == '\\' && quote == '"' && i + 1 < raw.size()) ++i;
    out += raw[i];
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- machine facts

String GetMacAddressFrom(StringView netClassDir) {
  namespace fs = std::filesystem;
  std::vector<Interface> found;
  std::error_code ec;
  // The error_code forms do not throw on file system errors: a missing folder yields no
  // interfaces, and a failure midway keeps those already found.
  for (fs::directory_iterator it(SysPath(netClassDir), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path folder = it->path();
    const std::string name = folder.filename().string();
    std::string line;
    if (name == "lo") continue;
    if (ReadFirstLine(folder / "type", line) && std::atoi(line.c_str()) == kLoopbackHardwareType)
      continue;
    // LONG_MAX sorts an interface without a readable ifindex behind the numbered ones.
    Interface item{LONG_MAX, name, {}};
    if (!ReadFirstLine(folder / "address", line) || !ParseHardwareAddress(line, item.address))
      continue;
    if (std::all_of(std::begin(item.address), std::end(item.address),
                    [](unsigned char b) { return b == 0; }))
      continue;
    if (ReadFirstLine(folder / "ifindex", line) && !line.empty()) item.index = std::atol(line.c_str());
    found.push_back(item);
  }
  if (found.empty()) return u"mac not found";
  // Directory order is unspecified, so the lowest index wins and the name breaks ties, which keeps
  // the result stable between calls.
  const auto first = std::min_element(found.begin(), found.end(), [](const Interface& a, const Interface& b) {
    return a.index != b.index ? a.index < b.index : a.name < b.name;
  });
  String text;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) text += u'-';
    text += IntToHex(first->address[i], 2);
  }
  return text;
}

String GetMacAddress() { return GetMacAddressFrom(u"/sys/class/net"); }

String GetOSDescription() { return GetWindowsVersionName() + u"|" + GetWindowsProductText(); }

String GetWindowsVersionName() {
  utsname names{};
  if (::uname(&names) != 0) return {};
  return Utf8ToString(std::string(names.sysname) + " " + names.release);
}

String GetProductTextFrom(StringView osReleaseFile) {
  std::ifstream in(SysPath(osReleaseFile));
  if (!in) return {};
  std::string prettyName, name, variant, line;
  while (std::getline(in, line)) {
    // Splitting at the first '=' leaves later ones in the value.
    const auto equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    const std::string key = Strip(line.substr(0, equals));
    const std::string value = OsReleaseValue(Strip(line.substr(equals + 1)));
    if (key == "PRETTY_NAME") prettyName = value;
    else if (key == "NAME") name = value;
    else if (key == "VARIANT") variant = value;
  }
  // The slash stays even without a VARIANT, so "Distro 1" alone gives "Distro 1/".
  return Utf8ToString(prettyName.empty() ? name : prettyName) + u"/" + Utf8ToString(variant);
}

String GetWindowsProductText() {
  for (const char16_t* file : {u"/etc/os-release", u"/usr/lib/os-release"})
    if (FileExists(file)) return GetProductTextFrom(file);
  return {};
}

String GetWindowsUserName() {
  passwd entry{};
  passwd* result = nullptr;
  std::vector<char> buffer(16384);
  // getpwuid_r also returns 0 when no entry exists, hence the test of result. The name points into
  // buffer and must be converted before buffer is destroyed.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result)
    return Utf8ToString(result->pw_name);
  return {};
}

String GetLocalComputerName() {
  char name[256] = {};
  // Leaving out the last byte keeps its initial zero as terminator even when the name is cut.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return Utf8ToString(name);
}

std::int64_t GetTotalPhysicalMemoryFrom(StringView meminfoFile) {
  std::ifstream in(SysPath(meminfoFile));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemTotal:", 0) != 0) continue;
    // Nine is the length of "MemTotal:".
    std::istringstream fields(line.substr(9));
    std::int64_t amount = 0;
    std::string unit;
    if (!(fields >> amount)) return 0;
    fields >> unit;
    // The kernel's kB means 1024 bytes: "16384 kB" gives 16777216.
    return unit == "kB" ? amount * 1024 : amount;
  }
  return 0;
}

std::int64_t GetTotalPhysicalMemory() {
  const std::int64_t total = GetTotalPhysicalMemoryFrom(u"/proc/meminfo");
  if (total > 0) return total;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // Widened before multiplying, so the product does not overflow where long has 32 bits.
  return pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize : 0;
}

String GetAntiVirusProducts() { return u"[NONE]"; }

String GetDefaultBrowser() { return {}; }
