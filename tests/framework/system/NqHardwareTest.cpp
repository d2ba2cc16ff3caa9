/*
 * Feeds fixed mount-table, disk-id and cpuinfo texts and raw numbers to the parsing helpers, then
 * calls the two functions that read the running machine. The table-driven cases pin exact results,
 * including what malformed input yields: empty or zero values, not exceptions. The machine
 * readings can differ from run to run, so those cases check only shapes and lower bounds. Failing
 * rows are identified by SCOPED_TRACE.
 */
#include "framework/system/NqHardware.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// ---- the system's texts, as given

TEST(NqHardware, RootMountOfAMountTable) {
  struct Case {
    const char* name;
    std::string table;
    bool found;
    unsigned major, minor;
    const char* fileSystem;
  };
  // In a row such as "22 1 8:2 / / rw,relatime shared:1 - ext4", the third field gives the device
  // numbers 8 and 2, and the fifth is the mount point that must equal "/". The type is looked up
  // after the lone dash, because the count of optional fields before it varies from none to
  // several. A row that lacks a needed part counts as not found and leaves zeros and an empty
  // type.
  const Case cases[] = {
      {"disk", "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n", true, 8, 2, "ext4"},
      {"container",
       "612 590 0:51 / / rw,relatime master:1 shared:2 - overlay overlay rw,lowerdir=/l,upperdir=/u\n"
       "613 612 0:53 / /proc rw,nosuid - proc proc rw\n",
       true, 0, 51, "overlay"},
      {"the last mount on / wins",
       "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n30 22 0:40 / / rw - tmpfs none rw\n31 30 8:3 / /home rw - xfs /dev/sda3 rw\n",
       true, 0, 40, "tmpfs"},
      {"no optional fields", "1 0 253:0 / / rw - btrfs /dev/mapper/root rw", true, 253, 0, "btrfs"},
      {"escaped type", "1 0 0:30 / / rw - fuse\\040x dev rw\n", true, 0, 30, "fuse x"},
      {"a blank in a mount point", "1 0 8:1 / /mnt/my\\040disk rw - vfat /dev/sdb1 rw\n", false, 0, 0, ""},
      {"no type after the separator", "1 0 8:1 / / rw -\n", false, 0, 0, ""},
      {"device numbers unreadable", "1 0 x:y / / rw - ext4 /dev/sda1 rw\n", false, 0, 0, ""},
      {"short line", "1 0 8:1 /\n", false, 0, 0, ""},
      {"empty", "", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRootMount root = RootMountOf(c.table);
    EXPECT_EQ(root.Found, c.found);
    EXPECT_EQ(root.Major, c.major);
    EXPECT_EQ(root.Minor, c.minor);
    EXPECT_EQ(root.FileSystem, c.fileSystem);
  }
}

TEST(NqHardware, DiskLabelAndVolumeSerial) {
  const struct {
    const char* entry;
    const char16_t* label;
  } labels[] = {
      {"DADOS", u"DADOS"},
      {"My\\x20Disk", u"My Disk"},
      {"A\\x2fB", u"A/B"},
      {"Dados\\xc3\\xa9", u"Dadosé"},  // the name's bytes are UTF-8
      {"Old\\040Label", u"Old Label"},
      {"bad\\xZZ", u"bad\\xZZ"},      // not an escape: kept
      {"end\\x2", u"end\\x2"},
  };
  for (const auto& c : labels) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(DiskLabelOf(c.entry), c.label);
  }
  // The serial is built from the first eight hexadecimal digits, upper-cased and split four and
  // four, with other characters skipped. "ab-cd-ef-01-23" collects abcdef01 and becomes ABCD-EF01;
  // "1234abc" has seven digits and gives an empty text.
  const struct {
    const char* id;
    const char16_t* serial;
  } serials[] = {
      {"3f2a9c1e-77b0-4c1d-9a8e-0123456789ab", u"3F2A-9C1E"},  // a file-system UUID
      {"1A2B-3C4D", u"1A2B-3C4D"},                             // a FAT volume id
      {"0f8e7d6c5b4a39281706f5e4d3c2b1a0", u"0F8E-7D6C"},      // a machine id
      {"ab-cd-ef-01-23", u"ABCD-EF01"},
      {"zz12-34yy-56g78", u"1234-5678"},                        // only hexadecimal digits count
      {"1234abc", u""},                                         // fewer than eight
      {"", u""},
  };
  for (const auto& c : serials) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(VolumeSerialOf(c.id), c.serial);
  }
}

TEST(NqHardware, DiskFiguresOfAFragmentSize) {
  struct Case {
    unsigned long fragment;
    unsigned long long free, total;
    std::uint32_t bytesPerSector, sectorsPerCluster, cluster, freeClusters, totalClusters;
  };
  // Sectors per cluster is the fragment divided by 512, so 4096 gives 8 and 65536 gives 128.
  // Cluster counts that do not fit 32 bits stop at 0xFFFFFFFF; plain truncation of the last row
  // would report 0 free and 5 total clusters.
  const Case cases[] = {
      {4096, 10, 100, 512, 8, 4096, 10, 100},
      {512, 0, 1, 512, 1, 512, 0, 1},
      {65536, 7, 9, 512, 128, 65536, 7, 9},
      {1000, 3, 4, 1000, 1, 1000, 3, 4},  // not a multiple of 512: one sector of its own size
      {4096, 1ull << 33, (1ull << 33) + 5, 512, 8, 4096, 0xFFFFFFFFu, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    TDiskInfo info;
    SetDiskFigures(info, c.fragment, c.free, c.total);
    EXPECT_EQ(info.BytesPerSector, c.bytesPerSector);
    EXPECT_EQ(info.SectorsPerCluster, c.sectorsPerCluster);
    EXPECT_EQ(info.ClusterSize, c.cluster);
    EXPECT_EQ(info.NumberOfFreeCluster, c.freeClusters);
    EXPECT_EQ(info.TotalNumberOfCluster, c.totalClusters);
  }
}

TEST(NqHardware, CpuInfoOfTheFirstProcessor) {
  const std::string text =
      "\n"
      "processor\t: 0\n"
      "vendor_id\t: GenuineIntel\n"
      "cpu family\t: 6\n"
      "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
      "flags\t\t: fpu vme de\n"
      "no colon on this line\n"
      "bogomips\t: \n"
      "\n"
      "processor\t: 1\n"
      "cpu family\t: 7\n";
  // The first blank line after some entries ends the block, so "cpu family" stays 6 although the
  // second processor says 7. The blank line at the very top does not end it. Tabs around the colon
  // are trimmed, a line without a colon is skipped, and a key with nothing after the colon is kept
  // with an empty value.
  const std::map<std::string, std::string> expected = {
      {"processor", "0"},
      {"vendor_id", "GenuineIntel"},
      {"cpu family", "6"},
      {"model name", "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"},
      {"flags", "fpu vme de"},
      {"bogomips", ""},
  };
  EXPECT_EQ(CpuInfoOf(text), expected);
  EXPECT_TRUE(CpuInfoOf("").empty());
}

// Leaf-1 signatures of known processors.
TEST(NqHardware, CPUSignatureFields) {
  struct Case {
    const char* name;
    std::uint32_t eax;
    int stepping, model, family, type;
  };
  // Taking 0x000906EA from the right, the lowest digit A is stepping 10, E is model 14 and 6 is
  // the family. The type sits in bits 12 and 13, which is why 0x1532 gives 1. Higher bits are not
  // merged in: the Ryzen row keeps family 15 and model 1.
  const Case cases[] = {
      {"Core i7-8700", 0x000906EA, 10, 14, 6, 0},
      {"Ryzen 5 5600X", 0x00A20F10, 0, 1, 15, 0},
      {"Pentium III", 0x00000683, 3, 8, 6, 0},
      {"OverDrive processor", 0x00001532, 2, 3, 5, 1},
      {"no instruction", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCPUInfo info;
    SetCPUSignature(info, c.eax);
    EXPECT_EQ(info.Stepping, c.stepping);
    EXPECT_EQ(info.Model, c.model);
    EXPECT_EQ(info.Family, c.family);
    EXPECT_EQ(info.TypeID, c.type);
  }
}

TEST(NqHardware, CPUIdentityFromCpuInfo) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> cpu;
    bool x86;
    int level, revision;
    const char* version;
    const char* id;
  };
  // The revision packs two numbers, the high one shifted by eight bits: model 158 and stepping 10
  // give 158 * 256 + 10 = 40458. The model is first cut to a byte, so 289 becomes 33. On ARM the
  // variant and revision take these places and may be written in hexadecimal, as 0xd for 13. An
  // empty "model name" counts as absent and the next key supplies the id.
  const Case cases[] = {
      {"x86",
       {{"cpu family", "6"}, {"model", "158"}, {"stepping", "10"},
        {"model name", "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"}},
       true, 6, 158 << 8 | 10, "Level 6  Rev. 158.10", "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"},
      {"x86, model beyond a byte", {{"cpu family", "25"}, {"model", "289"}, {"stepping", "1"}}, true, 25,
       33 << 8 | 1, "Level 25  Rev. 33.1", ""},
      {"arm",
       {{"CPU architecture", "7"}, {"CPU variant", "0x0"}, {"CPU revision", "4"},
        {"model name", "ARMv7 Processor rev 4 (v7l)"}, {"Hardware", "BCM2835"}},
       false, 7, 4, "Level 7  Rev. 0.4", "ARMv7 Processor rev 4 (v7l)"},
      {"arm, hexadecimal variant, no model name",
       {{"CPU architecture", "8"}, {"CPU variant", "0x1"}, {"CPU revision", "0xd"}, {"model name", ""},
        {"Hardware", "Qualcomm"}},
       false, 8, 1 << 8 | 13, "Level 8  Rev. 1.13", "Qualcomm"},
      {"x86 keys on arm", {{"cpu family", "6"}, {"cpu model", "R4000"}}, false, 0, 0, "Level 0  Rev. 0.0", "R4000"},
      {"nothing known", {}, true, 0, 0, "Level 0  Rev. 0.0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCPUInfo info;
    SetCPUIdentity(info, c.cpu, c.x86);
    EXPECT_EQ(info.ProcessorLevel, c.level);
    EXPECT_EQ(info.ProcessorRevision, c.revision);
    EXPECT_EQ(info.ProcessorVersion, c.version);
    EXPECT_EQ(info.ProcessorID, c.id);
  }
}

// ---- the readings of this machine: each step reached

TEST(NqHardware, DiskInfoOfThisMachine) {
  TDiskInfo info;
  // Starting from a non-zero value tells a field that is reset from one that is left untouched.
  info.TotalNumberOfFreeBytes = 123;
  GetDiskInfo(info);
  EXPECT_FALSE(info.FileSystem.empty());
  EXPECT_GT(info.ClusterSize, 0u);
  EXPECT_GT(info.TotalNumberOfCluster, 0u);
  EXPECT_EQ(info.TotalNumberOfFreeBytes, 0);  // never filled
  if (!info.SerialNumber.empty()) {
    EXPECT_TRUE(std::regex_match(U8(info.SerialNumber), std::regex("[0-9A-F]{4}-[0-9A-F]{4}"))) << U8(info.SerialNumber);
  }
}

TEST(NqHardware, CPUInfoOfThisMachine) {
  TCPUInfo info;
  GetCPUInfo(info);
  EXPECT_GE(info.ProcessorCount, 1);
  EXPECT_TRUE(std::regex_match(info.ProcessorVersion, std::regex("Level [0-9]+  Rev\\. [0-9]+\\.[0-9]+")))
      << info.ProcessorVersion;
  // "%f": two decimals with the process's decimal separator.
  EXPECT_TRUE(std::regex_match(info.Freq, std::regex("[0-9]+,[0-9]{2}"))) << info.Freq;
#if defined(__x86_64__)
  EXPECT_EQ(info.ProcessorArchitecture, 9);
  EXPECT_EQ(info.ProcessorType, "Unknown");
  EXPECT_TRUE(info.CPUID);
  // The CPUID instruction returns the vendor name in three registers of four bytes, hence twelve
  // characters.
  EXPECT_EQ(info.Vendor.size(), 12u);
  EXPECT_GT(info.Family, 0);
  EXPECT_FALSE(info.ProcessorID.empty());
#endif
}

}  // namespace
