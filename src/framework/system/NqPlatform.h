#pragma once
// Facts about the machine that other units put into texts: network address, operating system,
// user and computer names, memory.
#include <cstdint>

#include "platform/Exceptions.h"
#include "platform/Types.h"

DARUZ_DECLARE_EXCEPTION(ENqPlatform, Exception);

// Address of the first non-loopback network interface with a six-byte hardware address
// (interfaces in index order), as six upper-case hex pairs joined by "-"
// ("00-1A-2B-3C-4D-5E"); "mac not found" when there is none. Never raises.
String GetMacAddress();
// As GetMacAddress over the interface folders below netClassDir (each holding "address",
// optionally "ifindex" and "type"), e.g. "/sys/class/net".
String GetMacAddressFrom(StringView netClassDir);

// GetWindowsVersionName + "|" + GetWindowsProductText.
String GetOSDescription();
// Kernel name and release ("Linux 6.1.0-18-amd64"); "" when they cannot be read.
String GetWindowsVersionName();
// Distribution name, "/", variant from /etc/os-release (or /usr/lib/os-release);
// "" when neither file can be read.
String GetWindowsProductText();
// As GetWindowsProductText over one os-release file: PRETTY_NAME (else NAME), "/", VARIANT.
String GetProductTextFrom(StringView osReleaseFile);

// Login name of the effective user ("" when unknown).
String GetWindowsUserName();
// The machine's host name ("" when unknown).
String GetLocalComputerName();

// Total physical memory in bytes (MemTotal of /proc/meminfo, else the page count times the
// page size); 0 when unknown.
std::int64_t GetTotalPhysicalMemory();
// As GetTotalPhysicalMemory over one meminfo file.
std::int64_t GetTotalPhysicalMemoryFrom(StringView meminfoFile);

// Installed antivirus products joined by "+". No source on this platform: always "[NONE]".
String GetAntiVirusProducts();
// Program of the default web browser. No source on this platform: always "".
String GetDefaultBrowser();
