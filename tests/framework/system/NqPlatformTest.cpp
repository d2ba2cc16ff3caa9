/*
 * Checks the machine queries, such as network address, system name and memory size. Where a
 * function accepts a path, the tests feed it small imitation system files in a private folder,
 * which makes exact results possible on any machine. The versions that read the real system are
 * held only to a format, a lower bound or a non-empty result.
 */
#include "framework/system/NqPlatform.h"

#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "framework/system/NqException.h"
#include "platform/Types.h"

namespace fs = std::filesystem;

namespace {

// A private folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "daruz-platform-XXXXXX").string();
    // path_ stays empty if the folder cannot be created, and the destructor then has nothing to
    // remove.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  // Writes `text` to the file at `relative`, creating its folders.
  void Write(const fs::path& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative) << text;
  }
  String Text() const { return Utf8ToString(path_.string()); }
  String Text(const fs::path& relative) const { return Utf8ToString((path_ / relative).string()); }

 private:
  fs::path path_;
};

TEST(NqPlatformMachine, MacAddress_FirstNonLoopbackInterfaceByIndex) {
  TempFolder net;
  net.Write("lo/address", "00:00:00:00:00:00\n");
  net.Write("lo/type", "772\n");
  net.Write("lo/ifindex", "1\n");
  net.Write("loop9/address", "02:00:00:00:00:09\n");  // loopback by type, whatever its name
  net.Write("loop9/type", "772\n");
  net.Write("loop9/ifindex", "0\n");
  net.Write("sit0/address", "00:00:00:00\n");  // not a six-byte address
  net.Write("sit0/ifindex", "2\n");
  net.Write("dummy0/address", "00:00:00:00:00:00\n");
  net.Write("dummy0/ifindex", "3\n");
  net.Write("wlan0/address", "aa:bb:cc:dd:ee:0f\n");
  net.Write("wlan0/ifindex", "5\n");
  net.Write("eth0/address", "00:1a:2b:3c:4d:5e\n");
  net.Write("eth0/ifindex", "4\n");
  // After the loopback, malformed and all-zero addresses are passed over, eth0 with index 4 wins
  // over wlan0 with 5. Raising eth0 to 9 below reverses that, so the index decides and not the
  // name.
  EXPECT_EQ(GetMacAddressFrom(net.Text()), u"00-1A-2B-3C-4D-5E");

  net.Write("eth0/ifindex", "9\n");
  EXPECT_EQ(GetMacAddressFrom(net.Text()), u"AA-BB-CC-DD-EE-0F");
}

TEST(NqPlatformMachine, MacAddress_NotFound) {
  TempFolder empty;
  EXPECT_EQ(GetMacAddressFrom(empty.Text()), u"mac not found");
  EXPECT_EQ(GetMacAddressFrom(empty.Text("missing")), u"mac not found");
  TempFolder loopbackOnly;
  loopbackOnly.Write("lo/address", "00:00:00:00:00:00\n");
  EXPECT_EQ(GetMacAddressFrom(loopbackOnly.Text()), u"mac not found");

  const std::string real = StringToUtf8(GetMacAddress());
  EXPECT_TRUE(real == "mac not found" || std::regex_match(real, std::regex("([0-9A-F]{2}-){5}[0-9A-F]{2}")))
      << real;
}

TEST(NqPlatformMachine, ProductText_FromOsRelease) {
  TempFolder etc;
  etc.Write("full", "# comment\nNAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                    "VERSION_ID=\"12\"\nVARIANT='Server Edition'\n");
  etc.Write("plain", "NAME=Fedora\nVARIANT=\"Work \\\"station\\\"\"\n");
  etc.Write("bare", "ID=alpine\n");
  // PRETTY_NAME wins over NAME, which is the fallback in the next case. A readable file with
  // neither name nor variant still yields the slash, while a missing file yields an empty text.
  EXPECT_EQ(GetProductTextFrom(etc.Text("full")), u"Debian GNU/Linux 12 (bookworm)/Server Edition");
  EXPECT_EQ(GetProductTextFrom(etc.Text("plain")), u"Fedora/Work \"station\"");
  EXPECT_EQ(GetProductTextFrom(etc.Text("bare")), u"/");
  EXPECT_EQ(GetProductTextFrom(etc.Text("missing")), u"");

  const String description = GetOSDescription();
  EXPECT_EQ(description, GetWindowsVersionName() + u"|" + GetWindowsProductText());
  EXPECT_EQ(GetWindowsVersionName().rfind(u"Linux ", 0), 0u);
}

TEST(NqPlatformMachine, PhysicalMemory_FromMeminfo) {
  TempFolder proc;
  proc.Write("meminfo", "MemFree:         1000 kB\nMemTotal:       16314444 kB\n");
  proc.Write("bad", "MemTotal: lots\n");
  // The total is found although it is not on the first line, and its kB figure is multiplied by
  // 1024; unreadable numbers and missing files give 0.
  EXPECT_EQ(GetTotalPhysicalMemoryFrom(proc.Text("meminfo")), std::int64_t{16314444} * 1024);
  EXPECT_EQ(GetTotalPhysicalMemoryFrom(proc.Text("bad")), 0);
  EXPECT_EQ(GetTotalPhysicalMemoryFrom(proc.Text("missing")), 0);
  EXPECT_GT(GetTotalPhysicalMemory(), std::int64_t{16} * 1024 * 1024);
}

TEST(NqPlatformMachine, NamesAndSourcesMissingOnThisPlatform) {
  EXPECT_FALSE(GetLocalComputerName().empty());
  EXPECT_FALSE(GetWindowsUserName().empty());
  EXPECT_EQ(GetAntiVirusProducts(), u"[NONE]");
  EXPECT_EQ(GetDefaultBrowser(), u"");
}

}  // namespace
