// The application's side of the system core's link: the close-request hook, termination and
// the exception handler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "ScriptedPresenter.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqVCLUtils.h"
#include "framework/ui/NqApplicationHooks.h"
#include "platform/CommandLine.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace {

// Splits at each CRLF and leaves the break out of the results. Text after the last break is
// dropped, so "a\r\nb" gives just "a", and empty input gives an empty vector.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

// TearDown undoes the process-wide setup even when a test stops early. A test may finalize and
// unlink by itself first, so both calls must stand being made twice.
class CloseHookTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FinalizeVCLUtils();
    UnlinkApplication();
    ResetCommandLine();
  }
  // A missing log reads as empty text, so the caller's comparison fails instead of the file read.
  std::string Log() const {
    return FileExists(dir_.File(u"host.log")) ? ReadFileBytes(dir_.File(u"host.log")) : "";
  }
  ScratchDir dir_;
};

// ---------------------------------------------------------------- the close-request hook

class RecordingForm : public TForm {
 public:
  using TForm::TForm;
  int held = 0;
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_NQ_CLOSE_HELD_BACK) ++held;
    TForm::WndProc(message);
  }
};

TEST_F(CloseHookTest, CloseRequestsWaitForTerminateApplication) {
  ScopedApplication app;
  auto* main = new RecordingForm(app.Get());
  app->SetMainForm(main);
  SetCommandLine(dir_.File(u"host"), {u"/LOG"});
  LinkApplication();
  InitializeVCLUtils();
  PostQuitMessage();
  PostQuitMessage();
  // The three queued requests are refused in the first pass, each leaving a "False" line in the
  // log. The fourth, which comes from TerminateApplication, gets "True".
  PostMessage(main, WM_CLOSE);
  app->ProcessMessages();
  EXPECT_FALSE(app->Terminated());
  EXPECT_EQ(main->held, 1) << "only the first request held back is reported";
  EXPECT_FALSE(CanCloseApplication());
  TerminateApplication();
  app->ProcessMessages();
  EXPECT_TRUE(app->Terminated());
  // Finalizing must come before the log is read, as the expected trace ends with the session's
  // closing line.
  FinalizeVCLUtils();
  UnlinkApplication();

  std::vector<std::string> traced;
  // Keeps what follows the five characters "ms): ", so the changing time values stay out of the
  // comparison.
  for (const std::string& line : Lines(Log())) traced.push_back(line.substr(line.find("ms): ") + 5));
  EXPECT_EQ(traced, (std::vector<std::string>{
                        "*** Inicio de sessao ***", "WM_QUIT", "CanCloseApplication = False", "WM_QUIT",
                        "CanCloseApplication = False", "WM_CLOSE", "CanCloseApplication = False", "WM_QUIT",
                        "CanCloseApplication = True", "*** Termino de sessao ***"}));
}

TEST(NqSystemLife, DestroyingRemovesTheApplicationsExceptionHandler) {
  LinkApplication();
  // The handler does nothing; it is set so that an empty OnException afterwards proves the
  // removal.
  Application()->OnException = [](TObject*, const std::exception&) {};
  { TNqSystem system(nullptr); }
  EXPECT_FALSE(static_cast<bool>(Application()->OnException));
  UnlinkApplication();
}

// The laAbort answer must lead to termination once messages are processed. The child exits with 0
// only if the application is terminated and may close, otherwise with 1.
TEST(NqSystemLoginDeathTest, AnAbandonedLoginTerminatesTheLinkedApplication) {
  // In a child process: terminating sets a process-wide flag that other tests rely on.
  EXPECT_EXIT(
      {
        ScopedApplication app;
        LinkApplication();
        TNqSystem system(nullptr);
        system.OnLogin = [](TObject*, TNqSystemLoginAction& action) { action = laAbort; };
        system.Login();
        app->ProcessMessages();
        // _Exit: the forked child must not run the exit handlers, which would shut down the
        // embedded database engine that it shares with the parent.
        std::_Exit(app->Terminated() && CanCloseApplication() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
