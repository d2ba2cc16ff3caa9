#pragma once
// Facts about the machine and the database server that other units put into texts: network
// address, operating system, user and computer names, memory, and the version of the
// Firebird server behind a database URL, asked over the Firebird remote protocol.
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

// Splits a Firebird database URL ("server/3051:C:\db\erp.fdb", "server:/opt/db/erp.fdb",
// "C:\db\erp.fdb", "/opt/db/erp.fdb") into host, port or service text and database path. A
// URL without ":", or whose server name is empty or one letter (a drive letter), is a local
// path: host and port empty, the whole URL as path. Otherwise the path is everything after
// the first ":".
void SplitDatabaseURL(StringView url, String& host, String& port, String& path);
// Host (empty: "127.0.0.1") and port of the URL's server. A blank port text gives 3050, a
// decimal number that number, anything else is looked up as a tcp service name. Raises
// EExpected ("Porta \"...\" inválida...|detail") for an unknown service name or a number
// outside 1-65535.
void GetServerAndPort(StringView url, String& host, int& port);

// Asks the Firebird server at host:port for its version and implementation texts (connect,
// service attach with the probe credentials, service information). False with both texts
// empty on any failure: refused or silent connection, early close, refused attach,
// unexpected answer. Never raises; each network step waits at most the probe timeout (host
// name resolution excepted).
bool QueryServerVersion(StringView host, int port, String& version, String& implementation);
// The version text, or version + " - " + implementation; "" on failure. Never raises.
String GetServerVersionDescription(StringView host, int port, bool withImplementation);
// GetServerVersionDescription of the URL's host and port, without implementation; "" on
// failure, an unusable port included. Never raises.
String GetServerVersionText(StringView url);

// Credentials the probe sends with the service attach: process-wide, by default the server's
// stock administrator ("sysdba" and its default password). Only the first 8 characters of the
// password count (the protocol's legacy encrypted form). Never written to logs or messages.
// Safe across threads.
void SetFirebirdProbeCredentials(StringView user, StringView password);
// Back to the default credentials.
void ResetFirebirdProbeCredentials();
// How long each network step of the probe (connect, send, receive) may wait, in
// milliseconds; 5000 by default. Values below 1 count as 1.
void SetFirebirdProbeTimeout(int milliseconds);
int FirebirdProbeTimeout();
