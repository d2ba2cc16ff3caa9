#pragma once
// Facts about the system disk and the processor, read from the operating
// system (/proc, /sys, statvfs) and the processor's identification instruction.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/Types.h"

struct TDiskInfo {
  String VolumeLabel;
  String FileSystem;
  // The volume id as "XXXX-XXXX" (high and low 16 bits, upper-case hex).
  String SerialNumber;
  std::uint32_t SectorsPerCluster = 0;
  std::uint32_t BytesPerSector = 0;
  std::uint32_t NumberOfFreeCluster = 0;
  std::uint32_t TotalNumberOfCluster = 0;
  std::int64_t TotalNumberOfFreeBytes = 0;  // never filled
  std::uint32_t ClusterSize = 0;
};

struct TCPUInfo {
  int ProcessorArchitecture = 0;
  int ProcessorCount = 0;
  int ProcessorLevel = 0;
  RawByteString ProcessorType;
  RawByteString ProcessorVersion;
  int ProcessorRevision = 0;
  int ProcessorOEMID = 0;
  RawByteString Freq;
  bool CPUID = false;
  RawByteString Vendor;
  int Family = 0;
  int Stepping = 0;
  int Model = 0;
  int TypeID = 0;
  RawByteString ProcessorID;
};

// The root file system: label, type and volume id (its file-system UUID, or
// the machine id when it has none), with the free-space figures. When the
// root cannot be identified the three texts stay empty; when its space cannot
// be read the figures stay 0.
void GetDiskInfo(TDiskInfo& info);
// Processor clock in MHz, measured over about half a second of monotonic
// time; the process's priority is left alone.
double GetCPUSpeed();
// Whether the processor has the identification instruction.
bool HasCPUID();
// EAX, EBX, ECX, EDX of identification leaf 1 (zeros without the instruction).
void GetCPUIDSignature(std::uint32_t (&regs)[4]);
// The 12-character vendor text of leaf 0 (empty without the instruction).
void GetCPUVendor(RawByteString& vendor);
void GetCPUInfo(TCPUInfo& info);

// ---- the steps of the readings above that take the system's texts and numbers as given

// The mount in effect on "/" in a table written as /proc/self/mountinfo: the last line that
// mounts "/", with its device numbers and file-system type (octal escapes such as "\040"
// decoded). Found is false when no line mounts "/".
struct TRootMount {
  bool Found = false;
  unsigned Major = 0;
  unsigned Minor = 0;
  std::string FileSystem;
};
TRootMount RootMountOf(std::string_view mountinfo);
// The label a /dev/disk/by-label entry names, its escapes ("\x20") decoded.
String DiskLabelOf(std::string_view entryName);
// "XXXX-XXXX" from the first eight hexadecimal digits of an id, upper-cased; "" when it has fewer.
String VolumeSerialOf(std::string_view id);
// The cluster figures of a file system with that fragment size (bytes, above 0) and those
// counts of fragments (statvfs): 512-byte sectors when the fragment is a multiple of 512,
// else one sector of the fragment's size; counts beyond 32 bits are cut to the largest.
void SetDiskFigures(TDiskInfo& info, unsigned long fragmentSize, unsigned long long freeFragments,
                    unsigned long long fragments);
// The "key: value" lines of the first processor in a text written as /proc/cpuinfo, trimmed.
std::map<std::string, std::string> CpuInfoOf(std::string_view cpuinfo);
// Stepping, Model, Family and TypeID from EAX of identification leaf 1.
void SetCPUSignature(TCPUInfo& info, std::uint32_t eax);
// ProcessorLevel, ProcessorRevision (model or variant in the high byte, stepping or revision in
// the low one), ProcessorVersion and ProcessorID from the first processor's /proc/cpuinfo
// values: "cpu family", "model" and "stepping" when x86 is true, else "CPU architecture",
// "CPU variant" and "CPU revision"; the id is the first of "model name", "Processor",
// "Hardware" and "cpu model" that is not empty.
void SetCPUIdentity(TCPUInfo& info, const std::map<std::string, std::string>& cpu, bool x86);
