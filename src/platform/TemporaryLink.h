#pragma once
// A second name for an existing file that lives only while it is needed.
#include <sys/types.h>

#include "platform/Types.h"

// A hard link to a file, made exclusively under an unpredictable name in a folder of the same
// file system, removed when the object goes. A watcher process started with it removes the link
// when this process dies first (killed, crashed), so no link outlives its use; should a child
// forked without exec meanwhile outlive this process, the link goes when that child ends. Ending
// the object waits on no such child. Paths are String, handed to the system as UTF-8.
class TemporaryHardLink {
 public:
  // Links `target` (followed when it is a symbolic link) as folder/prefix<random>suffix. Raises
  // EInOutError "Cannot create file \"%s\". %s" when the link cannot be made or no watcher can
  // be started; nothing is left behind then.
  TemporaryHardLink(StringView target, StringView folder, StringView prefix, StringView suffix);
  ~TemporaryHardLink();
  TemporaryHardLink(const TemporaryHardLink&) = delete;
  TemporaryHardLink& operator=(const TemporaryHardLink&) = delete;

  // The link's path.
  const String& Path() const noexcept { return path_; }

 private:
  // Tells the watcher which name to remove should this process die ("" for none). False when
  // the watcher no longer listens.
  bool Tell(StringView path) noexcept;
  void StopWatcher() noexcept;

  String path_;
  int watcher_ = -1;  // this process's end of the watcher's socket
  pid_t watcherPid_ = -1;
};
