// Worker threads and calls handed to the main thread: they run when the message loop turns or
// while the main thread waits for the worker, exceptions travel back, Terminate wakes a sleep,
// and user input is stamped with the tick counter.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "FakeClock.h"
#include "ScriptedPresenter.h"
#include "platform/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/Threads.h"

namespace {

class LambdaThread : public TThread {
 public:
  explicit LambdaThread(std::function<void(LambdaThread&)> body) : body_(std::move(body)) {}
  ~LambdaThread() override { TerminateAndWait(); }
  using TThread::SleepUnlessTerminated;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(LambdaThread&)> body_;
};

TEST(ThreadsTest, SynchronizedCallsRunOnTheMainThreadWhenTheLoopTurns) {
  ScopedApplication app;
  std::atomic<int> stage{0};
  std::vector<bool> onMain;
  String raised;
  LambdaThread thread([&](LambdaThread&) {
    Synchronize([&] { onMain.push_back(IsMainThread()); });
    stage = 1;
    try {
      Synchronize([] { throw EConvertError(u"bad value"); });
    } catch (const EConvertError& e) {
      raised = e.Message();
    }
    stage = 2;
  });
  thread.Start();
  for (int i = 0; i < 2000 && stage < 2; ++i) {
    app->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  thread.WaitFor();
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(onMain, std::vector<bool>{true});
  EXPECT_EQ(raised, u"bad value") << "the exception comes back to the worker";
  EXPECT_FALSE(CheckSynchronize()) << "nothing left waiting";
}

TEST(ThreadsTest, OnTheMainThreadSynchronizeRunsAtOnce) {
  int runs = 0;
  Synchronize([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

TEST(ThreadsTest, WaitingForAWorkerRunsItsSynchronizedCalls) {
  ScopedApplication app;
  int ran = 0;
  LambdaThread thread([&](LambdaThread& self) {
    // At least one call, also when the wait begins before the worker does (a loaded machine).
    do Synchronize([&] { ++ran; });
    while (!self.Terminated());
  });
  thread.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  thread.TerminateAndWait();  // no message loop turns: the wait itself serves the worker
  EXPECT_TRUE(thread.Finished());
  EXPECT_GE(ran, 1);
}

TEST(ThreadsTest, TerminateWakesASleepingWorker) {
  std::atomic<bool> slept{true};
  LambdaThread thread([&](LambdaThread& self) { slept = self.SleepUnlessTerminated(std::chrono::hours(1)); });
  thread.Start();
  thread.TerminateAndWait();
  EXPECT_FALSE(slept);
  thread.Start();  // a thread object runs once
  EXPECT_TRUE(thread.Finished());
}

TEST(ThreadsTest, InputIsStampedWithTheTickCounter) {
  ScopedApplication app;
  FakeClock clock(45000.5, 1000);
  ScopedClock scoped(clock);
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  form.Show();
  clock.SetTick(5000);
  form.SimulateKey(VK_TAB);
  EXPECT_EQ(LastInputTick(), 5000u);
  clock.SetTick(7000);
  button->SimulateClick();
  EXPECT_EQ(LastInputTick(), 7000u);
}

}  // namespace
