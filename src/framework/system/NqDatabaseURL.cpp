/*
 * Turns a Firebird database URL into the host and port to connect to. SplitDatabaseURL cuts the
 * text up, then the port text takes one of three paths: blank, decimal number or tcp service name.
 * The last two end in RaiseInvalidPort when no usable port results; by then host is already
 * written, while port keeps its old value.
 */
#include "framework/system/NqDatabaseURL.h"

#include <netdb.h>

#include <algorithm>

#include "framework/system/NqException.h"
#include "platform/Strings.h"

namespace {

// ---------------------------------------------------------------- port lookup

constexpr int kDefaultFirebirdPort = 3050;
const char16_t kServicesFile[] = u"/etc/services";

[[noreturn]] void RaiseInvalidPort(StringView portText, StringView detail) {
  throw EExpected(u"Porta \"" + String(portText) +
                  u"\" inválida.\r\nVerifique se o caminho do banco está correto \r\n" +
                  u"e que a porta está mapeada no arquivo \"" + kServicesFile + u"\"|" +
                  String(detail));
}

// A sign is not a digit, so "-1" is looked up as a service name instead of being range-checked.
bool IsDecimal(StringView s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](Char c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// ---------------------------------------------------------------- server address

void GetServerAndPort(StringView url, String& host, int& port) {
  String portText, path;
  SplitDatabaseURL(url, host, portText, path);
  if (host.empty()) host = u"127.0.0.1";
  const String name = Trim(portText);
  if (name.empty()) {
    port = kDefaultFirebirdPort;
    return;
  }
  if (IsDecimal(name)) {
    int value = 0;
    // A digit string too long for an int fails the conversion and gets the same error as 70000.
    if (!TryStrToInt(name, value) || value < 1 || value > 65535)
      RaiseInvalidPort(portText, u"Port number out of range (1-65535)");
    port = value;
    return;
  }
  servent entry{};
  servent* result = nullptr;
  // The result's pointers lead into this buffer, so it must live as long as they are used.
  char buffer[4096];
  const std::string serviceName = StringToUtf8(name);
  // An unknown name can return 0 with a null result, hence both tests.
  if (::getservbyname_r(serviceName.c_str(), "tcp", &entry, buffer, sizeof buffer, &result) != 0 ||
      !result)
    RaiseInvalidPort(portText, u"Service \"" + name + u"\" not found for protocol tcp");
  // s_port is in network byte order: without ntohs, 3050 (0x0BEA) would read as 59915 (0xEA0B) on
  // a little-endian machine.
  port = ntohs(static_cast<std::uint16_t>(result->s_port));
}
