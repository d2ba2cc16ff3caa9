/*
 * Collects facts about the root disk and the processor of a Linux machine from /proc, /dev/disk,
 * statvfs and the cpuid instruction. GetDiskInfo finds the root mount and uses its device number
 * to look up the label and serial; GetCPUInfo combines the first block of /proc/cpuinfo with a
 * measured clock rate and cpuid data. The parsing steps work on text passed to them, apart from
 * the file reading. Both entry points reset their structure first, so a source that cannot be read
 * leaves defaults instead of raising an error.
 */
#include "framework/system/NqHardware.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define DARUZ_X86 1
#endif

#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

// Windows-style architecture and processor-type codes, as the callers expect.
constexpr int kArchIntel = 0;
constexpr int kArchArm = 5;
constexpr int kArchAmd64 = 9;
constexpr int kArchArm64 = 12;
constexpr int kArchUnknown = 0xFFFF;

// The casts to unsigned char matter: isspace is undefined for the negative values that bytes above
// 127 can have as plain char.
std::string Strip(const std::string& s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Octal escapes (\040) of /proc/self/mountinfo and hexadecimal ones (\x20)
// of the /dev/disk/by-label names.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Three characters must follow the backslash; a shorter or malformed escape is copied as it
    // stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' &&
               s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      // "\040" gives 0*64 + 4*8 + 0 = 32, a space. Limiting the first digit to 3 keeps the result
      // within a byte (\377 = 255).
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The whole file; nothing when it cannot be read.
std::string ReadWholeFile(const char* path) {
  try {
    return ReadFileBytes(Utf8ToString(path));
  } catch (const Exception&) {
    return {};
  }
}

// Name of the entry of a /dev/disk/by-* folder that is the block device `device`.
std::string FindDiskLink(const char* folder, dev_t device) {
  std::string result;
  DIR* dir = opendir(folder);
  if (!dir) return result;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::string path = std::string(folder) + "/" + entry->d_name;
    struct stat st {};
    // stat follows the link, so st_rdev is the number of the device it points to; a dangling link
    // fails here and is passed over.
    if (stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device) {
      result = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return result;
}

std::string ReadFirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  // A file that cannot be opened leaves the line empty, which callers take as "no value".
  std::getline(in, line);
  return Strip(line);
}

// Saturates at 4294967295, where a plain cast would wrap a huge count to a small one.
std::uint32_t Clamp32(unsigned long long v) {
  return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(v);
}

int ToInt(const std::map<std::string, std::string>& values, const char* key) {
  const auto it = values.find(key);
  if (it == values.end()) return 0;
  // Base 0 accepts both "8" and "0x3", as /proc/cpuinfo uses both forms; text without a leading
  // number gives 0.
  return static_cast<int>(std::strtol(it->second.c_str(), nullptr, 0));
}

// Unaffected by changes to the wall clock; only the difference between two readings has a meaning.
double MonotonicSeconds() {
  timespec ts{};
#ifdef CLOCK_MONOTONIC_RAW
  clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
#else
  clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

// The last mount on "/" in the table is the one in effect.
TRootMount RootMountOf(std::string_view mountinfo) {
  TRootMount root;
  std::istringstream in{std::string(mountinfo)};
  std::string line;
  // Each match overwrites the one before, so the last mount wins. The line "25 1 8:2 / / rw
  // shared:1 - ext4 /dev/sda2 rw" gives Major 8, Minor 2 and FileSystem "ext4".
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, majMin, mountRoot, mountPoint;
    if (!(fields >> id >> parent >> majMin >> mountRoot >> mountPoint)) continue;
    if (Unescape(mountPoint) != "/") continue;
    std::string word;
    // The number of optional fields before "-" varies, so the file system type can only be found
    // by skipping to that mark. A line without it runs out of words and is ignored.
    while (fields >> word && word != "-") {
    }
    std::string fsType;
    if (!(fields >> fsType)) continue;
    unsigned major = 0;
    unsigned minor = 0;
    if (std::sscanf(majMin.c_str(), "%u:%u", &major, &minor) != 2) continue;
    root.Found = true;
    root.Major = major;
    root.Minor = minor;
    root.FileSystem = Unescape(fsType);
  }
  return root;
}

String DiskLabelOf(std::string_view entryName) { return Utf8ToString(Unescape(std::string(entryName))); }

// Takes the first eight hexadecimal digits, skipping other characters: "1a2b3c4d-5e6f" gives
// "1A2B-3C4D". Fewer than eight give an empty text, which GetDiskInfo uses as the sign to try the
// machine id.
String VolumeSerialOf(std::string_view id) {
  std::string digits;
  for (char c : id) {
    if (std::isxdigit(static_cast<unsigned char>(c)))
      digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (digits.size() == 8) break;
  }
  if (digits.size() < 8) return String();
  return Utf8ToString(digits.substr(0, 4) + "-" + digits.substr(4, 4));
}

void SetDiskFigures(TDiskInfo& info, unsigned long fragmentSize, unsigned long long freeFragments,
                    unsigned long long fragments) {
  // A fragment of 4096 bytes becomes 8 sectors of 512; one of 1000 bytes, not a multiple of 512,
  // becomes a single sector of 1000. Either way ClusterSize comes back to the fragment size.
  info.BytesPerSector = fragmentSize % 512 == 0 ? 512 : Clamp32(fragmentSize);
  info.SectorsPerCluster = Clamp32(fragmentSize / info.BytesPerSector);
  info.NumberOfFreeCluster = Clamp32(freeFragments);
  info.TotalNumberOfCluster = Clamp32(fragments);
  info.ClusterSize = info.SectorsPerCluster * info.BytesPerSector;
}

std::map<std::string, std::string> CpuInfoOf(std::string_view cpuinfo) {
  std::map<std::string, std::string> values;
  std::istringstream in{std::string(cpuinfo)};
  std::string line;
  while (std::getline(in, line)) {
    if (Strip(line).empty()) {
      // A blank line ends the first processor's block; blank lines before it are skipped.
      if (!values.empty()) break;
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Only the first colon splits, so a value may contain more of them; emplace keeps the first
    // value of a repeated key.
    values.emplace(Strip(line.substr(0, colon)), Strip(line.substr(colon + 1)));
  }
  return values;
}

// Unpacks the low 14 bits of cpuid leaf 1's EAX: 0x906EA gives stepping 10, model 14, family 6 and
// type 0.
void SetCPUSignature(TCPUInfo& info, std::uint32_t eax) {
  info.Stepping = static_cast<int>(eax & 0xF);
  info.Model = static_cast<int>(eax >> 4 & 0xF);
  info.Family = static_cast<int>(eax >> 8 & 0xF);
  info.TypeID = static_cast<int>(eax >> 12 & 0x3);
}

void SetCPUIdentity(TCPUInfo& info, const std::map<std::string, std::string>& cpu, bool x86) {
  if (x86) {
    info.ProcessorLevel = ToInt(cpu, "cpu family");
    // Model goes in the high byte and stepping in the low one: model 158, stepping 10 gives
    // 0x9E0A, shown below as "Rev. 158.10". The masks keep one part from spilling into the other.
    info.ProcessorRevision = (ToInt(cpu, "model") & 0xFF) << 8 | (ToInt(cpu, "stepping") & 0xFF);
  } else {
    info.ProcessorLevel = ToInt(cpu, "CPU architecture");
    info.ProcessorRevision = (ToInt(cpu, "CPU variant") & 0xFF) << 8 | (ToInt(cpu, "CPU revision") & 0xFF);
  }
  info.ProcessorVersion = StringToWin1252(Format(
      u"Level %d  Rev. %d.%d",
      {info.ProcessorLevel, info.ProcessorRevision >> 8, info.ProcessorRevision & 0xFF}));
  info.ProcessorID.clear();
  // Key names differ between processor families; the first one with a non-empty value wins, and
  // with none ProcessorID stays empty.
  for (const char* key : {"model name", "Processor", "Hardware", "cpu model"}) {
    const auto it = cpu.find(key);
    if (it != cpu.end() && !it->second.empty()) {
      info.ProcessorID = StringToWin1252(Utf8ToString(it->second));
      break;
    }
  }
}

void GetDiskInfo(TDiskInfo& info) {
  info = TDiskInfo();
  const TRootMount root = RootMountOf(ReadWholeFile("/proc/self/mountinfo"));
  if (root.Found) {
    // The device number is what ties the mount table to the links under /dev/disk.
    const dev_t device = makedev(root.Major, root.Minor);
    info.FileSystem = Utf8ToString(root.FileSystem);
    info.VolumeLabel = DiskLabelOf(FindDiskLink("/dev/disk/by-label", device));
    info.SerialNumber = VolumeSerialOf(FindDiskLink("/dev/disk/by-uuid", device));
    // Overlay and network roots have no file-system UUID: the machine id
    // identifies the installation instead.
    if (info.SerialNumber.empty()) info.SerialNumber = VolumeSerialOf(ReadFirstLine("/etc/machine-id"));
  }
  struct statvfs vfs {};
  // Independent of the mount table, so the sizes are filled in even when no root entry was found.
  // f_bavail leaves out blocks reserved for privileged users, and both counts are in f_frsize
  // units.
  if (statvfs("/", &vfs) == 0 && vfs.f_frsize > 0) SetDiskFigures(info, vfs.f_frsize, vfs.f_bavail, vfs.f_blocks);
}

// Result in MHz, 0 when unknown. On x86 the caller is blocked for about half a second while
// time-stamp ticks are counted: 1.5e9 ticks in 0.5 s give 3000.
double GetCPUSpeed() {
#ifdef DARUZ_X86
  const double t0 = MonotonicSeconds();
  const unsigned long long c0 = __rdtsc();
  timespec pause{0, 500'000'000};
  // A signal cuts the sleep short and leaves the remaining time in pause, so the loop sleeps only
  // the rest.
  while (nanosleep(&pause, &pause) != 0) {
  }
  const unsigned long long c1 = __rdtsc();
  const double elapsed = MonotonicSeconds() - t0;
  if (elapsed <= 0) return 0;
  return static_cast<double>(c1 - c0) / elapsed / 1e6;
#else
  const auto values = CpuInfoOf(ReadWholeFile("/proc/cpuinfo"));
  const auto it = values.find("cpu MHz");
  return it == values.end() ? 0.0 : std::strtod(it->second.c_str(), nullptr);
#endif
}

bool HasCPUID() {
#ifdef DARUZ_X86
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

void GetCPUIDSignature(std::uint32_t (&regs)[4]) {
  // Zeroed first, so the registers read 0 where leaf 1 is not available. Order is EAX, EBX, ECX,
  // EDX.
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
#ifdef DARUZ_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
  }
#endif
}

void GetCPUVendor(RawByteString& vendor) {
  vendor.clear();
#ifdef DARUZ_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d)) {
    // The vendor text lies in EBX, EDX, ECX, in that order, low byte first: "Genu", "ineI",
    // "ntel".
    for (unsigned reg : {b, d, c})
      for (int i = 0; i < 4; ++i) vendor += static_cast<char>(reg >> (8 * i));
  }
#endif
}

void GetCPUInfo(TCPUInfo& info) {
  info = TCPUInfo();
  const auto cpu = CpuInfoOf(ReadWholeFile("/proc/cpuinfo"));
  int processorType = 0;
#if defined(__x86_64__)
  info.ProcessorArchitecture = kArchAmd64;
  processorType = 8664;
#elif defined(__i386__)
  info.ProcessorArchitecture = kArchIntel;
#elif defined(__aarch64__)
  info.ProcessorArchitecture = kArchArm64;
#elif defined(__arm__)
  info.ProcessorArchitecture = kArchArm;
#else
  info.ProcessorArchitecture = kArchUnknown;
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 on failure; the count is never below 1.
  info.ProcessorCount = online > 0 ? static_cast<int>(online) : 1;
#ifdef DARUZ_X86
  SetCPUIdentity(info, cpu, true);
#if defined(__i386__)
  // Needs ProcessorLevel, so SetCPUIdentity has to run before it.
  processorType = info.ProcessorLevel <= 3 ? 386 : info.ProcessorLevel == 4 ? 486 : 586;
#endif
#else
  SetCPUIdentity(info, cpu, false);
#endif
  info.ProcessorOEMID = info.ProcessorArchitecture;
  switch (processorType) {
    case 386: info.ProcessorType = "Intel 386"; break;
    case 486: info.ProcessorType = "Intel 486"; break;
    case 586: info.ProcessorType = "Intel Pentium"; break;
    case 4000: info.ProcessorType = "MIPS RISC 4000"; break;
    case 21064: info.ProcessorType = "ALPHA 21064"; break;
    default: info.ProcessorType = "Unknown"; break;
  }
  // On x86 this call accounts for nearly all the time GetCPUInfo takes.
  info.Freq = StringToWin1252(Format(u"%f", {GetCPUSpeed()}));
  info.CPUID = HasCPUID();
  // Without cpuid the signature fields and Vendor keep their reset values.
  if (info.CPUID) {
    std::uint32_t regs[4];
    GetCPUIDSignature(regs);
    SetCPUSignature(info, regs[0]);
    GetCPUVendor(info.Vendor);
  }
}
