#include "platform/TemporaryLink.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Exceptions.h"
#include "platform/FileUtils.h"

namespace {

// The watcher keeps the last name it was told ("-" forgets it) and, once its input ends (this
// process shut its end down, or died and no child forked without exec holds the end any more),
// removes that name. It runs in a process group of its own, out
// of reach of what is sent to the host's group (a terminal's Ctrl-C, a hang-up), and ignores
// those signals when they come to it alone.
constexpr char kWatcherScript[] =
    "trap '' HUP INT QUIT TERM PIPE\n"
    "n=\n"
    "while IFS= read -r l; do if [ \"$l\" = - ]; then n=; else n=$l; fi; done\n"
    "[ -z \"$n\" ] || exec rm -f -- \"$n\"\n";

String ErrnoText(int err) { return Utf8ToString(std::strerror(err)); }

[[noreturn]] void RaiseCannotCreate(const String& path, int err) {
  throw EInOutError(u"Cannot create file \"%s\". %s", {path, ErrnoText(err)});
}

// Starts the watcher with `input` as its standard input; returns its process id or raises.
pid_t StartWatcher(int input, const String& what) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The host's files (its database's among them) stay the host's: a watcher that outlives the
  // host must not hold them open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(kWatcherScript),
                        nullptr};
  char* const envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) RaiseCannotCreate(what, rc);
  return pid;
}

}  // namespace

TemporaryHardLink::TemporaryHardLink(StringView target, StringView folder, StringView prefix, StringView suffix) {
  const String dir = IncludeTrailingPathDelimiter(folder);
  // The watcher reads one name a line.
  for (StringView part : {folder, prefix, suffix})
    if (part.find_first_of(StringView(u"\n\0", 2)) != StringView::npos)
      throw EInOutError(u"Invalid path \"%s\"", {String(part)});
  for (StringView part : {prefix, suffix})
    if (part.find(u'/') != StringView::npos) throw EInOutError(u"Invalid path \"%s\"", {String(part)});

  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) RaiseCannotCreate(dir + String(prefix), errno);
  try {
    watcherPid_ = StartWatcher(ends[1], dir + String(prefix));
  } catch (...) {
    ::close(ends[0]);
    ::close(ends[1]);
    throw;
  }
  ::close(ends[1]);
  watcher_ = ends[0];

  const std::string from = SysPath(target);
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    String path = dir + String(prefix) + RandomName(16) + String(suffix);
    // Told before the link exists, so that a death in between leaves nothing behind.
    if (!Tell(path)) {
      err = EPIPE;
      break;
    }
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, SysPath(path).c_str(), AT_SYMLINK_FOLLOW) == 0) {
      path_ = std::move(path);
      return;
    }
    err = errno;
    // A name this process did not make is never removed.
    Tell({});
  }
  StopWatcher();
  RaiseCannotCreate(dir + String(prefix), err);
}

TemporaryHardLink::~TemporaryHardLink() {
  ::unlink(SysPath(path_).c_str());
  Tell({});
  StopWatcher();
}

bool TemporaryHardLink::Tell(StringView path) noexcept {
  const std::string line = path.empty() ? std::string("-\n") : SysPath(path) + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    // MSG_NOSIGNAL: a watcher that is gone must not raise SIGPIPE in the host.
    const ssize_t n = ::send(watcher_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void TemporaryHardLink::StopWatcher() noexcept {
  // The end of its input: the watcher has nothing left to remove and exits. Shut down, not only
  // closed: a child forked without exec holds a copy of this end, and the watcher would read on
  // until that child ends; the shutdown reaches the socket whatever holds it.
  ::shutdown(watcher_, SHUT_WR);
  ::close(watcher_);
  watcher_ = -1;
  // Reaped here; ECHILD when the host reaps its children itself or ignores SIGCHLD.
  while (::waitpid(watcherPid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}
