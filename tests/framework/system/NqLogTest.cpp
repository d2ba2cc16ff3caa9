// The session log: line format, markers, switching, failures, secrets, forged lines and
// what may stand at the log's path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "FakeClock.h"
#include "framework/system/NqLog.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/CommandLine.h"

namespace {

// Standard error redirected to a file while the object lives.
class StderrCapture {
 public:
  explicit StderrCapture(const std::string& file) : file_(file) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrCapture() { Restore(); }
  // What was written so far; standard error is back to normal from here on.
  std::string Text() {
    Restore();
    return ReadFileBytes(Utf8ToString(file_));
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string file_;
  int saved_ = -1;
};

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class SessionLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/daruz-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SetSessionLog(false);
    SetCommandLine(Utf8ToString(dir_ + "/host"), {});
  }
  void TearDown() override {
    SetSessionLog(false);
    ResetCommandLine();
    std::remove((dir_ + "/host.log").c_str());
    rmdir(dir_.c_str());
  }
  std::string LogPath() const { return dir_ + "/host.log"; }
  // Runs action on another thread. Should it still be waiting after ten seconds (on a FIFO at
  // the log's path), the FIFO gets a reader so the thread can finish; the answer is then false.
  bool FinishesWithoutWaiting(const std::function<void()>& action) const {
    std::packaged_task<void()> task(action);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const int reader = finished ? -1 : open(LogPath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    thread.join();
    if (reader >= 0) close(reader);
    return finished;
  }
  std::string LogBytes() const {
    const String path = Utf8ToString(dir_ + "/host.log");
    return FileExists(path) ? ReadFileBytes(path) : std::string();
  }
  std::string dir_;
  FakeClock clock_{EncodeDateTime(2024, 3, 15, 18, 5, 9, 0), 5000};
  ScopedClock scopedClock_{clock_};
};

TEST_F(SessionLogTest, LinesCarryDateTimeAndTheDelayFromThePreviousLine) {
  SetSessionLog(true);
  SetSessionLog(true);  // no second start marker
  clock_.Advance(250);
  WriteLog(u"Atenção");
  clock_.Advance(1000);
  SetSessionLog(false);
  WriteLog(u"not written");
  EXPECT_EQ(LogBytes(),
            "15/03/2024 18:05:09 (0ms): *** Inicio de sessao ***\r\n"
            "15/03/2024 18:05:09 (250ms): Aten\xE7\xE3o\r\n"
            "15/03/2024 18:05:10 (1000ms): *** Termino de sessao ***\r\n");
  struct stat info {};
  ASSERT_EQ(stat((dir_ + "/host.log").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SessionLogTest, ANewSessionStartsAtZeroAndMidnightShowsTheDateAlone) {
  clock_.SetNow(EncodeDate(2024, 3, 16));
  SetSessionLog(true);
  SetSessionLog(false);
  clock_.Advance(5000);
  SetSessionLog(true);
  const std::string bytes = LogBytes();
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "16/03/2024 (0ms): *** Inicio de sessao ***");
  EXPECT_NE(bytes.find("16/03/2024 00:00:05 (0ms): *** Inicio de sessao ***\r\n"), std::string::npos);
}

TEST_F(SessionLogTest, WithoutTheLogNothingIsCreated) {
  WriteLog(u"text");
  EXPECT_FALSE(IsLogEnabled());
  EXPECT_EQ(LogBytes(), "");
  EXPECT_FALSE(FileExists(Utf8ToString(dir_ + "/host.log")));
}

TEST_F(SessionLogTest, AnUnwritableFolderSwitchesTheLogOffWithoutRaising) {
  SetCommandLine(Utf8ToString(dir_ + "/missing/host"), {});
  EXPECT_NO_THROW(SetSessionLog(true));
  EXPECT_FALSE(IsLogEnabled());
  EXPECT_NO_THROW(WriteLog(u"x"));
  EXPECT_NO_THROW(SetSessionLog(false));
}

TEST_F(SessionLogTest, SecretValuesAreMasked) {
  SetSessionLog(true);
  WriteLog(u"connect Password=masterkey");
  WriteLog(u"odbc UID=sa;PWD=s3cr3t;DATABASE=erp");
  EXPECT_EQ(LogBytes().find("masterkey"), std::string::npos);
  EXPECT_EQ(LogBytes().find("s3cr3t"), std::string::npos);
  EXPECT_NE(LogBytes().find("PWD=***;"), std::string::npos);
}

TEST_F(SessionLogTest, LineBreaksInsideATextCannotStartANewLine) {
  SetSessionLog(true);
  WriteLog(u"NOME=Ana\r\n15/03/2024 18:05:09 (0ms): *** Termino de sessao ***\nX\rY");
  EXPECT_EQ(LogBytes(),
            "15/03/2024 18:05:09 (0ms): *** Inicio de sessao ***\r\n"
            "15/03/2024 18:05:09 (0ms): NOME=Ana\\r\\n15/03/2024 18:05:09 (0ms): *** Termino de sessao ***\\nX\\rY\r\n");
}

// No byte of a caller's text reaches the log as a control (a terminal showing the log would obey
// ESC, BEL or the C1 controls): each is written as an escape; the backslash is escaped too, so no
// caller's text reads as an escape; "|" is written "\x7C", as a refusal shows a caller's text, and
// that escape written out by the caller shows apart from it; other printable characters stay as
// they are.
TEST_F(SessionLogTest, ControlCharactersInsideATextAreWrittenAsEscapes) {
  const struct {
    const char* what;
    String text;
    std::string written;  // Windows-1252
  } cases[] = {
      {"ESC of a terminal sequence", u"a\x1B[2Jb", "a\\x1B[2Jb"},
      {"BEL", u"a\ab", "a\\x07b"},
      {"U+0001", u"a\u0001b", "a\\x01b"},
      {"NUL", String(u"a\0b", 3), "a\\x00b"},
      {"tab", u"a\tb", "a\\tb"},
      {"the last C0 control and the first printable character", u"\x1F ", "\\x1F "},
      {"DEL between the last ASCII character and the first C1 control", u"~\x7F\u0080", "~\\x7F\\x80"},
      {"the last C1 control and the first Latin-1 character", u"\u009F\u00A0é", "\\x9F\xA0\xE9"},
      {"CSI and NEL of C1", u"\u009B2J\u0085", "\\x9B2J\\x85"},
      {"a backslash", u"C:\\ERP\\erp.exe", "C:\\\\ERP\\\\erp.exe"},
      {"a bar", u"ZZ|X", "ZZ\\x7CX"},
      {"the escape of a bar written out", u"ZZ\\x7CX", "ZZ\\\\x7CX"},
      {"the escape of ESC written out", u"a\\x1B[2Jb", "a\\\\x1B[2Jb"},
      {"a line separator and a direction override", u"a\u2028b\u202Ec", "a\\u2028b\\u202Ec"},
  };
  SetSessionLog(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t start = LogBytes().size();
    WriteLog(c.text);
    EXPECT_EQ(LogBytes().substr(start), "15/03/2024 18:05:09 (0ms): " + c.written + "\r\n");
  }
}

TEST_F(SessionLogTest, AnExistingLogIsAppendedToAndMadePrivate) {
  WriteFileBytes(Utf8ToString(LogPath()), "earlier\r\n");
  ASSERT_EQ(chmod(LogPath().c_str(), 0644), 0);
  SetSessionLog(true);
  EXPECT_TRUE(IsLogEnabled());
  EXPECT_EQ(LogBytes(), "earlier\r\n15/03/2024 18:05:09 (0ms): *** Inicio de sessao ***\r\n");
  struct stat info {};
  ASSERT_EQ(stat(LogPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SessionLogTest, OnlyARegularFileOfThisUserWithOneLinkIsWrittenElseTheLogSwitchesOffAndSaysSo) {
  const std::string target = dir_ + "/target";
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::function<void()> remove;
  };
  std::vector<Case> cases = {
      {"FIFO", [&] { ASSERT_EQ(mkfifo(LogPath().c_str(), 0600), 0); }, [&] { std::remove(LogPath().c_str()); }},
      {"symbolic link", [&] { ASSERT_EQ(symlink(target.c_str(), LogPath().c_str()), 0); },
       [&] { std::remove(LogPath().c_str()); }},
      {"second link", [&] { ASSERT_EQ(link(target.c_str(), LogPath().c_str()), 0); },
       [&] { std::remove(LogPath().c_str()); }},
      {"folder", [&] { ASSERT_EQ(mkdir(LogPath().c_str(), 0700), 0); }, [&] { rmdir(LogPath().c_str()); }},
  };
  // Only the superuser can give a file to someone else.
  if (geteuid() == 0)
    cases.push_back({"file of another user",
                     [&] {
                       WriteFileBytes(Utf8ToString(LogPath()), "keep");
                       ASSERT_EQ(chown(LogPath().c_str(), 65534, 65534), 0);
                     },
                     [&] { std::remove(LogPath().c_str()); }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(Utf8ToString(target), "keep");
    c.plant();
    StderrCapture error(dir_ + "/stderr");
    EXPECT_TRUE(FinishesWithoutWaiting([] { SetSessionLog(true); })) << "the log waited on the path";
    EXPECT_FALSE(IsLogEnabled());
    EXPECT_TRUE(FinishesWithoutWaiting([] { WriteLog(u"more"); }));
    const std::string notice = error.Text();
    EXPECT_EQ(Occurrences(notice, "Session log switched off: " + LogPath() + ": "), 1) << notice;
    EXPECT_EQ(ReadFileBytes(Utf8ToString(target)), "keep");
    EXPECT_TRUE(FinishesWithoutWaiting([] { SetSessionLog(false); }));
    c.remove();
    std::remove(target.c_str());
    std::remove((dir_ + "/stderr").c_str());
  }
}

}  // namespace
