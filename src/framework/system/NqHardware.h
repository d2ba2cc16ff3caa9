#pragma once
// Facts about the system disk and the processor, read from the operating
// system (/proc, /sys, statvfs) and the processor's identification instruction.
#include <cstdint>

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
