#include "framework/system/NqLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/FormatSettings.h"
#include "platform/Strings.h"
#include "platform/ui/CommandLine.h"

namespace {

std::mutex logMutex;
bool enabled = false;
std::uint32_t previousTick = 0;  // 0 before the first line of a session

bool IsKeyChar(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// End of the value starting at i: a quoted value to its closing quote (doubled or
// backslash-escaped quotes inside), else up to a separator.
std::size_t ValueEnd(StringView text, std::size_t i) {
  if (i >= text.size()) return i;
  const Char quote = text[i];
  if (quote == u'\'' || quote == u'"') {
    std::size_t j = i + 1;
    while (j < text.size()) {
      if (quote == u'"' && text[j] == u'\\' && j + 1 < text.size()) {
        j += 2;
        continue;
      }
      if (text[j] == quote) {
        if (quote == u'\'' && j + 1 < text.size() && text[j + 1] == u'\'') {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return j;
  }
  std::size_t j = i;
  while (j < text.size()) {
    const Char c = text[j];
    if (c == u' ' || c == u';' || c == u',' || c == u')' || c == u'}' || c == u'&' || c == u'\r' ||
        c == u'\n' || c == u'\t')
      break;
    ++j;
  }
  return j;
}

bool WriteLine(const String& line) {
  const std::string path = SysPath(SessionLogFileName());
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const RawByteString bytes = StringToWin1252(line);
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) ok = false;
  return ok;
}

// Writes one line; the caller holds the lock and has checked that the log is on.
void WriteLocked(const String& text) {
  try {
    const std::uint32_t tick = GetTickCount();
    const std::uint32_t interval = previousTick == 0 ? 0 : tick - previousTick;
    previousTick = tick;
    const TDateTime now = Now();
    String stamp = FormatDateTime(FormatSettings.ShortDateFormat, now);
    if (TimeOf(now) != 0) stamp += u" " + FormatDateTime(FormatSettings.LongTimeFormat, now);
    const String line = stamp + u" (" + IntToStr(interval) + u"ms): " + MaskSecrets(text) + u"\r\n";
    if (!WriteLine(line)) enabled = false;
  } catch (...) {
    enabled = false;
  }
}

}  // namespace

bool IsSecretKey(StringView key) {
  const String upper = UpperCase(key);
  return upper.find(u"SENHA") != String::npos || upper.find(u"PASSWORD") != String::npos ||
         upper.find(u"TOKEN") != String::npos;
}

String MaskSecrets(StringView text) {
  String out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsKeyChar(text[i]) || (i > 0 && IsKeyChar(text[i - 1]))) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsKeyChar(text[end])) ++end;
    const StringView key = text.substr(i, end - i);
    out.append(key);
    i = end;
    if (!IsSecretKey(key)) continue;
    // An optional closing quote of a quoted key, blanks, then "=" or ":".
    std::size_t j = i;
    if (j < text.size() && (text[j] == u'"' || text[j] == u'\'')) ++j;
    while (j < text.size() && text[j] == u' ') ++j;
    if (j >= text.size() || (text[j] != u'=' && text[j] != u':')) continue;
    ++j;
    while (j < text.size() && text[j] == u' ') ++j;
    const std::size_t valueEnd = ValueEnd(text, j);
    if (valueEnd == j) continue;
    out.append(text.substr(i, j - i));
    out.append(u"***");
    i = valueEnd;
  }
  return out;
}

String SessionLogFileName() { return ChangeFileExt(HostProgramPath(), u".log"); }

bool IsLogEnabled() {
  std::lock_guard lock(logMutex);
  return enabled;
}

void SetSessionLog(bool on) {
  std::lock_guard lock(logMutex);
  if (enabled == on) return;
  if (enabled) WriteLocked(u"*** Termino de sessao ***");
  enabled = on;
  if (on) {
    previousTick = 0;
    WriteLocked(u"*** Inicio de sessao ***");
  }
}

void WriteLog(const String& text) {
  std::lock_guard lock(logMutex);
  if (enabled) WriteLocked(text);
}
