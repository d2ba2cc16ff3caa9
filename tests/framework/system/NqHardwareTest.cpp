#include "framework/system/NqHardware.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(NqHardware, DiskInfoOfTheRootFileSystem) {
  TDiskInfo info;
  info.TotalNumberOfFreeBytes = 123;
  GetDiskInfo(info);
  EXPECT_FALSE(info.FileSystem.empty());
  if (!info.SerialNumber.empty()) {
    EXPECT_TRUE(std::regex_match(StringToUtf8(info.SerialNumber),
                                 std::regex("[0-9A-F]{4}-[0-9A-F]{4}")))
        << StringToUtf8(info.SerialNumber);
  }
  EXPECT_GT(info.TotalNumberOfCluster, 0u);
  EXPECT_LE(info.NumberOfFreeCluster, info.TotalNumberOfCluster);
  EXPECT_EQ(info.ClusterSize, info.SectorsPerCluster * info.BytesPerSector);
  EXPECT_GT(info.ClusterSize, 0u);
  EXPECT_EQ(info.TotalNumberOfFreeBytes, 0);  // never filled
}

TEST(NqHardware, CPUInfoIsConsistentWithIdentification) {
  TCPUInfo info;
  GetCPUInfo(info);
  EXPECT_GE(info.ProcessorCount, 1);
  EXPECT_TRUE(std::regex_match(info.ProcessorVersion, std::regex("Level [0-9]+  Rev\\. [0-9]+\\.[0-9]+")))
      << info.ProcessorVersion;
  // "%f": two decimals with the process's decimal separator.
  EXPECT_TRUE(std::regex_match(info.Freq, std::regex("[0-9]+,[0-9]{2}"))) << info.Freq;
  EXPECT_EQ(info.CPUID, HasCPUID());
  if (info.CPUID) {
    std::uint32_t regs[4];
    GetCPUIDSignature(regs);
    EXPECT_EQ(info.Stepping, static_cast<int>(regs[0] & 0xF));
    EXPECT_EQ(info.Model, static_cast<int>(regs[0] >> 4 & 0xF));
    EXPECT_EQ(info.Family, static_cast<int>(regs[0] >> 8 & 0xF));
    EXPECT_EQ(info.TypeID, static_cast<int>(regs[0] >> 12 & 0x3));
    EXPECT_EQ(info.Vendor.size(), 12u);
  }
#if defined(__x86_64__)
  EXPECT_EQ(info.ProcessorArchitecture, 9);
  EXPECT_EQ(info.ProcessorType, "Unknown");
  EXPECT_TRUE(info.CPUID);
  EXPECT_GT(std::stod(std::regex_replace(info.Freq, std::regex(","), ".")), 0.0);
#endif
}

}  // namespace
