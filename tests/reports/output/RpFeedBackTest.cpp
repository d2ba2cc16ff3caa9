// The progress window: its layout by number of stages, ticks and stages, the cancel button and
// its handler, the finished state and the blink.
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "ScriptedPresenter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timers.h"
#include "reports/engine/RpConsts.h"
#include "reports/output/RpFeedBack.h"

namespace {

// Gives every test an application object for its windows. The windows are locals of the test
// bodies, so they are gone before the application is.
class FeedBackTest : public ::testing::Test {
 protected:
  // The flag is global. Clearing it here works even when a test stops at a failed assertion, so
  // later tests again run as if a user were present.
  ~FeedBackTest() override { NonInteractiveReports = false; }
  ScopedApplication application_;
};

// Counts of 0 and 1 give the small window. From 2 on a stage bar is added, and both the height and
// the button move by the same 19 pixels: 129 to 148 and 65 to 84.
TEST_F(FeedBackTest, StagesMakeTheWindowTallerAndMoveTheButtonDown) {
  struct Case {
    int levels;
    int height, buttonTop;
    bool stageBar;
  } cases[] = {{1, 129, 65, false}, {0, 129, 65, false}, {2, 148, 84, true}, {3, 148, 84, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    TfrmRpFeedBack window(u"Gerando", c.levels);
    EXPECT_EQ(window.Caption(), u"Gerando");
    EXPECT_EQ(window.Width(), 393);
    EXPECT_EQ(window.Height(), c.height);
    EXPECT_EQ(window.BitBtnCancel->Top(), c.buttonTop);
    EXPECT_EQ(window.BitBtnCancel->Caption(), LocaleStrings.LS_CancelStr);
    EXPECT_EQ(window.LabelStepName->Caption(), LocaleStrings.LS_WaitStr);
    EXPECT_EQ(window.ActiveControl(), window.BitBtnCancel);
    // This must be an assertion that ends the test, because the next block uses the pointer.
    ASSERT_EQ(window.ProgressBarStage != nullptr, c.stageBar);
    if (c.stageBar) {
      EXPECT_EQ(window.ProgressBarStage->Top(), 47);
      EXPECT_EQ(window.ProgressBarStage->Max(), c.levels);
    }
    EXPECT_FALSE(window.Canceled);
    EXPECT_FALSE(window.Finished);
  }
}

// Two ticks out of four put the bar at 2; the next stage sets it back to 0 and moves the stage bar
// to 1.
TEST_F(FeedBackTest, TicksAdvanceTheBarAndStagesResetIt) {
  TfrmRpFeedBack window(u"Preparando", 3);
  window.SetMax(4);
  window.Tick();
  window.Tick();
  EXPECT_EQ(window.ProgressBar->Position(), 2);
  window.NextLevel();
  EXPECT_EQ(window.ProgressBar->Position(), 0);
  EXPECT_EQ(window.ProgressBarStage->Position(), 1);
  window.StepCaption(u"Relatório 2");
  EXPECT_EQ(window.LabelStepName->Caption(), u"Relatório 2");
  TfrmRpFeedBack single(u"Salvando", 1);
  single.NextLevel();  // no stage bar: nothing to do
  EXPECT_EQ(single.ProgressBar->Position(), 0);
}

TEST_F(FeedBackTest, TickRunsTheMessageLoopSoTimersAndInputTakeEffect) {
  FakeClock clock;
  // The fake clock is in place before the timer is made, so the timer counts in fake time.
  ScopedClock scoped(clock);
  TfrmRpFeedBack window(u"Salvando", 1);
  bool fired = false;
  TTimer timer(nullptr);
  timer.SetInterval(10);
  timer.SetOnTimer([&](TObject*) { fired = true; });
  // The timer is now due, 20 against an interval of 10, but its handler waits until messages are
  // processed, which Tick does.
  clock.Advance(20);
  window.Tick();
  EXPECT_TRUE(fired);
}

TEST_F(FeedBackTest, CancelIsSetByTheButtonAndMayBeOverruled) {
  TfrmRpFeedBack plain(u"Salvando", 1);
  plain.BitBtnCancel->Click();
  EXPECT_TRUE(plain.Canceled);

  TfrmRpFeedBack overruled(u"Salvando", 1);
  TObject* sender = nullptr;
  bool asked = false;
  // The handler gets the proposed answer by reference, already true, and its change decides
  // whether Canceled is set. The sender is the window, not the button.
  overruled.OnCancel = [&](TObject* s, bool& cancelIt) {
    sender = s;
    asked = cancelIt;
    cancelIt = false;
  };
  overruled.BitBtnCancel->Click();
  EXPECT_TRUE(asked);
  EXPECT_EQ(sender, &overruled);
  EXPECT_FALSE(overruled.Canceled);
}

TEST_F(FeedBackTest, FinishWaitsForTheCloseButtonThroughThePresenter) {
  ScriptedPresenter presenter;
  ScopedPresenter scoped(presenter);
  TfrmRpFeedBack window(u"Salvando", 1);
  window.Show();
  // Cancelling first lets the test show that the closing click in the finished state leaves the
  // flag as it was.
  window.BitBtnCancel->Click();
  // The steps are queued before Finish is called, since Finish returns only after the window has
  // been closed.
  presenter.Do([](TCustomForm& form) {
    auto& w = static_cast<TfrmRpFeedBack&>(form);
    EXPECT_EQ(w.LabelStepName->Caption(), LocaleStrings.LS_FinishedStr);
    EXPECT_TRUE(w.BitBtnCancel->Default());
    EXPECT_TRUE(w.TimerBlink->Enabled());
  });
  presenter.Press(LocaleStrings.LS_CloseStr);
  window.Finish();
  EXPECT_TRUE(window.Finished);
  EXPECT_TRUE(window.Canceled);  // kept from before
  EXPECT_EQ(presenter.Shown().size(), 1u);
  // Both queued steps were used, so the check inside the first one really ran.
  EXPECT_EQ(presenter.PendingSteps(), 0);
}

TEST_F(FeedBackTest, FinishWithoutAUserEndsAtOnce) {
  ScriptedPresenter presenter;
  ScopedPresenter scoped(presenter);
  // No steps are scripted: Finish must return without handing the window to the presenter.
  NonInteractiveReports = true;
  TfrmRpFeedBack window(u"Salvando", 1);
  window.Finish();
  EXPECT_TRUE(window.Finished);
  EXPECT_FALSE(window.Canceled);
  EXPECT_TRUE(presenter.Shown().empty());
}

TEST_F(FeedBackTest, TheBlinkTogglesTheStepLabel) {
  TfrmRpFeedBack window(u"Salvando", 1);
  EXPECT_EQ(window.TimerBlink->Interval(), 300u);
  EXPECT_FALSE(window.TimerBlink->Enabled());
  // Calling the handler directly needs no clock. Only changes against this first value are
  // checked, so two calls must lead back to it.
  const bool visible = window.LabelStepName->Visible();
  window.TimerBlinkTimer(window.TimerBlink);
  EXPECT_NE(window.LabelStepName->Visible(), visible);
  window.TimerBlinkTimer(window.TimerBlink);
  EXPECT_EQ(window.LabelStepName->Visible(), visible);
}

}  // namespace
