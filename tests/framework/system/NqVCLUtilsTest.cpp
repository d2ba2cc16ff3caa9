// Window utilities: start-up with the log switch, component names and file helpers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/CommandLine.h"

namespace {

// Splits at CR LF pairs. Text after the last pair is left out, so a log line without its ending
// would make the line count fall short.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test must come first, since the subtraction would wrap around for a string shorter
  // than the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives each test its own folder and takes the process state down afterwards. FinalizeVCLUtils
// runs here even when the test already called it or never initialized, so it has to tolerate both.
// It also comes before the folder is removed, because ending a session writes to the log inside
// it.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array is needed, as mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/daruz-vcl-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    FinalizeVCLUtils();
    ResetCommandLine();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  String Path(const std::string& name) const { return Utf8ToString(dir_ + "/" + name); }
  // A missing log reads as empty text, so it shows up as zero lines and not as a read error.
  std::string Log() const { return FileExists(Path("host.log")) ? ReadFileBytes(Path("host.log")) : ""; }
  std::string dir_;
};

// ---------------------------------------------------------------- start-up and the log switch

using StartUpTest = TempDirTest;

TEST_F(StartUpTest, AHostStartedWithTheLogSwitchLogsTheWholeSession) {
  // The switch is matched as a prefix without regard to case, and it is found even though another
  // parameter stands before it.
  for (const char16_t* param : {u"/LOG", u"/log=1", u"/logfile"}) {
    SCOPED_TRACE(StringToUtf8(param));
    // Clears the previous round's log so that the three lines counted below belong to this session
    // alone.
    std::remove((dir_ + "/host.log").c_str());
    SetCommandLine(Path("host"), {u"-x", param});
    EXPECT_EQ(GetParamByPrefix(u"/log"), param);
    InitializeVCLUtils();
    WriteLog(u"trabalho");
    FinalizeVCLUtils();
    const std::vector<std::string> lines = Lines(Log());
    ASSERT_EQ(lines.size(), 3u);
    // The opening line starts the clock and therefore shows 0 ms; the later lines are checked only
    // from "ms" on, because their elapsed time varies.
    EXPECT_TRUE(EndsWith(lines.front(), " (0ms): *** Inicio de sessao ***"));
    EXPECT_TRUE(EndsWith(lines[1], "ms): trabalho"));
    EXPECT_TRUE(EndsWith(lines.back(), "ms): *** Termino de sessao ***"));
  }
}

TEST_F(StartUpTest, WithoutTheSwitchNoLogAppears) {
  // Neither parameter matches: the first is shorter than the prefix and the second lacks the
  // slash.
  SetCommandLine(Path("host"), {u"/lo", u"log"});
  InitializeVCLUtils();
  WriteLog(u"trabalho");
  FinalizeVCLUtils();
  EXPECT_FALSE(FileExists(Path("host.log")));
}

TEST_F(StartUpTest, AnUnwritableLogFolderMakesNoCallFail) {
  // The log would sit beside the program, in a folder that does not exist. Logging must give up
  // quietly and must not create that folder.
  SetCommandLine(Path("missing/host"), {u"/LOG"});
  EXPECT_NO_THROW(InitializeVCLUtils());
  EXPECT_NO_THROW(WriteLog(u"trabalho"));
  EXPECT_NO_THROW(FinalizeVCLUtils());
  EXPECT_FALSE(DirectoryExists(Path("missing")));
}

TEST_F(StartUpTest, FoldersAreRecordedAtStartAndEmptiedAtUnload) {
  SetCommandLine(Path("bin/host"), {});
  InitializeVCLUtils();
  EXPECT_EQ(AppDir, Path("bin"));
  // At the root the slash is the whole path and is kept; elsewhere the trailing slash is dropped.
  // TempDir, in contrast, keeps its slash.
  EXPECT_EQ(StartDir, GetCurrentDir() == u"/" ? String(u"/") : ExcludeTrailingPathDelimiter(GetCurrentDir()));
  EXPECT_EQ(StartupFolder(), StartDir);
  EXPECT_EQ(WindowsDir, u"/etc");
  EXPECT_EQ(TempDir, GetTempDir());
  EXPECT_EQ(TempDir.back(), u'/');
  FinalizeVCLUtils();
  EXPECT_TRUE(StartDir.empty());
  EXPECT_TRUE(TempDir.empty());
}

// The test program run as a host: its real command line carries the switch.
TEST(HostProcess, DISABLED_ChildSession) {
  // Without the variable set by the parent test, a run that includes disabled tests passes here
  // without starting a session.
  if (!std::getenv("DARUZ_LOG_HOST_CHILD")) return;
  InitializeVCLUtils();
  WriteLog(u"trabalho");
  FinalizeVCLUtils();
}

using HostProcessTest = TempDirTest;

TEST_F(HostProcessTest, TheSwitchIsReadFromTheProcessCommandLine) {
  // The running test program is copied into the temporary folder so that its log, host.log, is
  // written there too.
  ASSERT_TRUE(CopyFileTo(u"/proc/self/exe", Path("host")));
  ASSERT_EQ(chmod((dir_ + "/host").c_str(), 0700), 0);
  // Runs the copy as a child process and returns its exit code, or -1 if it did not exit normally.
  // The variable is set after the fork, so the parent's environment stays unchanged.
  auto run = [&](bool withSwitch) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("DARUZ_LOG_HOST_CHILD", "1", 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string host = dir_ + "/host";
      if (withSwitch)
        execl(host.c_str(), host.c_str(), "--gtest_filter=HostProcess.DISABLED_ChildSession",
              "--gtest_also_run_disabled_tests", "/LOG", static_cast<char*>(nullptr));
      else
        execl(host.c_str(), host.c_str(), "--gtest_filter=HostProcess.DISABLED_ChildSession",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit ends the child without running the exit handlers or
      // flushing the buffers inherited from the parent, and 127 makes the caller's assertion fail.
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The run without the switch goes first, while no log exists yet; after the other run its
  // absence could not be checked.
  ASSERT_EQ(run(false), 0);
  EXPECT_FALSE(FileExists(Path("host.log")));
  ASSERT_EQ(run(true), 0);
  const std::vector<std::string> lines = Lines(Log());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(EndsWith(lines.front(), " (0ms): *** Inicio de sessao ***"));
  EXPECT_TRUE(EndsWith(lines.back(), "ms): *** Termino de sessao ***"));
}

// ---------------------------------------------------------------- components

class TNqQuery : public TComponent {
 public:
  DARUZ_CLASS_NAME(TNqQuery)
  using TComponent::TComponent;
};
class TNqQueryChild : public TNqQuery {
 public:
  DARUZ_CLASS_NAME(TNqQueryChild)
  using TNqQuery::TNqQuery;
};
class tLower : public TComponent {
 public:
  DARUZ_CLASS_NAME(tLower)
  using TComponent::TComponent;
};
class XPlain : public TComponent {
 public:
  DARUZ_CLASS_NAME(XPlain)
  using TComponent::TComponent;
};

TEST(ComponentNamesTest, UniqueNamesCountPastTheHighestNumber) {
  TComponent owner(nullptr);
  // The class name without its T is the base, compared without regard to case. Numbers 1 and 3 are
  // taken, so the result is 4 and the gap at 2 is not filled; NqQueryX has no number and Other9
  // has another base.
  for (const char16_t* name : {u"NqQuery1", u"nqquery3", u"NqQueryX", u"Other9"}) {
    auto* c = new TComponent(&owner);
    c->SetName(name);
  }
  auto* query = new TNqQuery(&owner);
  EXPECT_EQ(UniqueComponentName(query), u"NqQuery4");
  TNqQuery lonely(nullptr);
  EXPECT_EQ(UniqueComponentName(&lonely), u"NqQuery1");
  // A lowercase t is dropped as well, while any other first letter, as in XPlain, stays part of
  // the name.
  tLower lower(nullptr);
  EXPECT_EQ(UniqueComponentName(&lower), u"Lower1");
  XPlain plain(nullptr);
  EXPECT_EQ(UniqueComponentName(&plain), u"XPlain1");
}

TEST(ComponentNamesTest, FindComponentOfClassWantsTheExactClass) {
  TComponent owner(nullptr);
  auto* child = new TNqQueryChild(&owner);
  // The owner holds only a derived object at this point, and that does not count as a match for
  // its base class.
  EXPECT_EQ(FindComponentOfClass<TNqQuery>(&owner), nullptr);
  auto* query = new TNqQuery(&owner);
  EXPECT_EQ(FindComponentOfClass<TNqQuery>(&owner), query);
  EXPECT_EQ(FindComponentOfClass<TNqQueryChild>(&owner), child);
  EXPECT_EQ(FindComponentOfClass<TNqQuery>(nullptr), nullptr);
}

// ---------------------------------------------------------------- files, versions

using CopyFileTest = TempDirTest;

TEST_F(CopyFileTest, CopiesInBlocksAndLeavesNothingBehindOnFailure) {
  std::string content;
  // Since 7 is odd, each run of 256 bytes holds every byte value once, zero and line ends
  // included. A copy that stopped at a zero or converted line ends would differ.
  for (int i = 0; i < 40000; ++i) content.push_back(static_cast<char>(i * 7));
  WriteFileBytes(Path("source"), content);
  WriteFileBytes(Path("target"), "old and longer than nothing");
  EXPECT_TRUE(CopyFileTo(Path("source"), Path("target")));
  EXPECT_EQ(ReadFileBytes(Path("target")), content);
  EXPECT_FALSE(CopyFileTo(Path("source"), Path("missing/target")));
  EXPECT_FALSE(FileExists(Path("missing/target")));
  EXPECT_FALSE(CopyFileTo(Path("nothing"), Path("other")));
  EXPECT_FALSE(FileExists(Path("other")));
  // Opening the target for writing could empty the source here, so the call has to refuse and
  // leave the content alone.
  EXPECT_FALSE(CopyFileTo(Path("source"), Path("source")));
  EXPECT_EQ(ReadFileBytes(Path("source")), content) << "copying onto itself changes nothing";
}

TEST(VersionTest, OnlyTheHostProgramHasTheVersionItDeclared) {
  EXPECT_EQ(GetFileVersionText(u""), u"");
  // The declared version is process-wide, and an empty file name stands for the host program. It
  // is cleared at the end so that it does not reach other tests.
  SetHostFileVersion(5, 2, 10, 1);
  EXPECT_EQ(GetFileVersionText(u""), u"5.2.10.1");
  EXPECT_EQ(GetFileVersionText(HostProgramPath()), u"5.2.10.1");
  EXPECT_EQ(GetFileVersionText(u"/bin/sh"), u"");
  ClearHostFileVersion();
  EXPECT_EQ(GetFileVersionText(u""), u"");
  EXPECT_TRUE(StartsStr(u"Linux ", GetWindowsVersionText()));
  EXPECT_EQ(GetComputerNameText().find(u'.'), String::npos);
}

}  // namespace
