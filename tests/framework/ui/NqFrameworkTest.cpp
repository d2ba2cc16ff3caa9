/*
 * Runs the framework's start and shutdown once in a scratch directory and checks what each leaves
 * behind: the back-end factory, the warning box and the session log. The command line is global,
 * so it is reset before the test ends.
 */
#include "framework/ui/NqFramework.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScriptedPresenter.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqTypes.h"
#include "platform/FileUtils.h"
#include "platform/CommandLine.h"

TEST(NqFramework, InitializeStartsEveryStepAndFinalizeUndoesThem) {
  char pattern[] = "/tmp/daruz-framework-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // The log takes its directory and base name from this program path: dir/host writes to
  // dir/host.log.
  SetCommandLine(Utf8ToString(dir + "/host"), {u"/LOG"});
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);

  InitializeFramework();
  EXPECT_NE(GlobalDBFactory.get(), nullptr) << "the back-end factory";
  presenter.PressKey(VK_RETURN);
  CheckNqLibVersion(5, 209, u"V");
  EXPECT_EQ(presenter.Shown().size(), 1u) << "version warnings through the warning box";
  WriteLog(u"durante");
  FinalizeFramework();
  WriteLog(u"depois");
  EXPECT_EQ(GlobalDBFactory.get(), nullptr) << "the factory released";

  NqLibMessageProc = nullptr;
  CheckNqLibVersion(5, 210, u"V");
  ResetCommandLine();
  const std::string log = ReadFileBytes(Utf8ToString(dir + "/host.log"));
  // The log is already in memory, so the directory can go before the checks.
  std::system(("rm -rf '" + dir + "'").c_str());
  EXPECT_NE(log.find("ms): durante\r\n"), std::string::npos) << "the session log switched on by /LOG: " << log;
  EXPECT_EQ(log.find("depois"), std::string::npos) << "and off at unload";
}
