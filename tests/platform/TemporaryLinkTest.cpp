// A temporary hard link: a second name for a file that goes when its use ends, and goes as well
// when the process dies first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "ScratchDir.h"
#include "Watchdog.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/TemporaryLink.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

std::set<std::string> Entries(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(U8(dir.Path())))
    names.insert(entry.path().filename().string());
  return names;
}

ino_t Inode(StringView path) {
  struct stat st {};
  EXPECT_EQ(::lstat(U8(path).c_str(), &st), 0) << U8(path);
  return st.st_ino;
}

TEST(TemporaryHardLink, NamesTheFileItselfUntilItGoes) {
  ScratchDir dir;
  const String file = dir.File(u"ação.fdb");
  WriteFileBytes(file, "dados");
  ASSERT_EQ(::symlink(U8(file).c_str(), U8(dir.File(u"atalho")).c_str()), 0);
  // Given the file or a symbolic link to it, the link is the file's own second name.
  for (const String& target : {file, dir.File(u"atalho")}) {
    SCOPED_TRACE(U8(target));
    String path;
    {
      TemporaryHardLink link(target, dir.Path(), u".pre-", u".suf");
      path = link.Path();
      EXPECT_EQ(ExtractFilePath(path), dir.Path());
      const String name = ExtractFileName(path);
      EXPECT_TRUE(name.starts_with(u".pre-") && name.ends_with(u".suf")) << U8(name);
      EXPECT_EQ(Inode(path), Inode(file));
    }
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"ação.fdb", "atalho"}));
  }
}

TEST(TemporaryHardLink, RefusedWithoutLeavingAnything) {
  ScratchDir dir;
  const String file = dir.File(u"alvo");
  WriteFileBytes(file, "dados");
  struct Case {
    const char* what;
    String target, folder, prefix;
  };
  const Case cases[] = {
      {"missing folder", file, dir.File(u"nada/"), u".pre-"},
      {"missing target", dir.File(u"nada"), dir.Path(), u".pre-"},
      {"separator in the prefix", file, dir.Path(), u"sub/"},
      {"line break in the prefix", file, dir.Path(), u"a\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(TemporaryHardLink(c.target, c.folder, c.prefix, u""), EInOutError);
    EXPECT_EQ(Entries(dir), std::set<std::string>{"alvo"});
  }
}

// A child forked without exec while the link lives (by any thread of the host) inherits the
// host's end of the watcher's input; the link's end waits on neither that child nor the input.
TEST(TemporaryHardLink, ItsEndWaitsOnNoChildForkedMeanwhile) {
  ScratchDir dir;
  const String file = dir.File(u"alvo");
  WriteFileBytes(file, "dados");
  auto link = std::make_unique<TemporaryHardLink>(file, dir.Path(), u".pre-", u"");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    for (;;) ::pause();  // until killed: longer than the bound below
  {
    Watchdog watchdog(std::chrono::seconds(10), [child] { ::kill(child, SIGKILL); });
    link.reset();
    EXPECT_FALSE(watchdog.Expired()) << "the link's end waited for the child";
  }
  EXPECT_EQ(Entries(dir), std::set<std::string>{"alvo"});
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST(TemporaryHardLinkDeathTest, ALinkOfAProcessKilledMidUseIsRemovedAllTheSame) {
  // Killed alone, or with its whole process group, as a terminal signals a foreground job.
  for (const bool group : {false, true}) {
    SCOPED_TRACE(group ? "process group" : "process");
    ScratchDir dir;
    const String file = dir.File(u"alvo");
    WriteFileBytes(file, "dados");
    EXPECT_EXIT(
        {
          if (group) ::setpgid(0, 0);
          TemporaryHardLink link(file, dir.Path(), u".pre-", u"");
          if (!FileExists(link.Path())) std::_Exit(1);
          if (group) ::kill(0, SIGKILL);
          std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The watcher removes it in its own time: wait for it (30 s at most).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Entries(dir).size() > 1 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Entries(dir), std::set<std::string>{"alvo"});
  }
}

}  // namespace
