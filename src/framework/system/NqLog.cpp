#include "framework/system/NqLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>

#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/FormatSettings.h"
#include "platform/SecretText.h"
#include "platform/Strings.h"
#include "platform/CommandLine.h"

namespace {

std::mutex logMutex;
bool enabled = false;
std::uint32_t previousTick = 0;  // 0 before the first line of a session

// Opens the log for appending. Only a regular file of this user with one link is taken: a
// link planted at the path is not followed, and a FIFO or device there is not waited on
// (opened without blocking, then checked). An existing file is set to mode 0600. On failure
// answers -1 and says why in `problem`.
int OpenLogFile(const std::string& path, std::string& problem) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                      0600);
  if (fd < 0) {
    problem = errno == ELOOP ? "a symbolic link" : std::generic_category().message(errno);
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0)
    problem = std::generic_category().message(errno);
  else if (!S_ISREG(info.st_mode))
    problem = "not a regular file";
  else if (info.st_uid != geteuid())
    problem = "owned by another user";
  else if (info.st_nlink != 1)
    problem = "more than one link";
  else if ((info.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)
    problem = std::generic_category().message(errno);
  else if (const int flags = fcntl(fd, F_GETFL); flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    problem = std::generic_category().message(errno);
  else
    return fd;
  close(fd);
  return -1;
}

// Appends the line; false with the reason in `problem` when it cannot.
bool WriteLine(const String& line, std::string& problem) {
  const int fd = OpenLogFile(SysPath(SessionLogFileName()), problem);
  if (fd < 0) return false;
  const RawByteString bytes = StringToWin1252(line);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      problem = n < 0 ? std::generic_category().message(errno) : "nothing written";
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && problem.empty()) problem = std::generic_category().message(errno);
  return problem.empty();
}

// The log is off from here on; the one notice of it goes to standard error (the log itself
// cannot carry it).
void SwitchOffAfterFailure(const std::string& problem) noexcept {
  enabled = false;
  std::string notice;
  try {
    notice = "Session log switched off: " + StringToUtf8(SessionLogFileName()) + ": " + problem + "\n";
  } catch (...) {
    notice = "Session log switched off\n";  // the path itself could not be formed
  }
  std::size_t done = 0;
  while (done < notice.size()) {
    const ssize_t n = write(STDERR_FILENO, notice.data() + done, notice.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

// Writes one line; the caller holds the lock and has checked that the log is on.
void WriteLocked(const String& text) {
  std::string problem;
  try {
    const std::uint32_t tick = GetTickCount();
    const std::uint32_t interval = previousTick == 0 ? 0 : tick - previousTick;
    previousTick = tick;
    const TDateTime now = Now();
    String stamp = FormatDateTime(FormatSettings.ShortDateFormat, now);
    if (TimeOf(now) != 0) stamp += u" " + FormatDateTime(FormatSettings.LongTimeFormat, now);
    const String line =
        stamp + u" (" + IntToStr(interval) + u"ms): " + EscapeControlCharacters(MaskSecrets(text), u"|") + u"\r\n";
    if (WriteLine(line, problem)) return;
  } catch (const std::exception& e) {
    problem = e.what();
  } catch (...) {
    problem = "unexpected error";
  }
  SwitchOffAfterFailure(problem);
}

}  // namespace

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
