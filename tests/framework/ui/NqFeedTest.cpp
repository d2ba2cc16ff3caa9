/*
 * Checks a progress window whose bar advances by ticks and whose cancel button asks the running
 * work to stop. Ticking also lets waiting messages through, which is how a click gets noticed in a
 * loop that never returns to the message loop. Cancelling just sets a flag that the caller has to
 * poll; the window stays open.
 */
#include <gtest/gtest.h>

#include "ScriptedPresenter.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqFeed.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"

namespace {

TEST(ProgressWindow, TicksWrapPastTheMaximumAndCancelOnlyRaisesTheFlag) {
  ScopedApplication application;
  TfrmFeed feed(u"Reprocessamento de Tributos");
  EXPECT_EQ(feed.Caption(), u"Reprocessamento de Tributos");
  EXPECT_EQ(feed.lblFeed->Caption(), u"");
  EXPECT_FALSE(feed.lblMensagem2->Visible());
  EXPECT_EQ(feed.bbtCancel->Caption(), u"&Cancelar");
  feed.Show();

  feed.Max(3);
  // With a maximum of 3 the fourth tick goes back to 0.
  const int expected[] = {1, 2, 3, 0};
  for (const int position : expected) {
    feed.Tick(u"passo");
    EXPECT_EQ(feed.Position(), position);
  }
  EXPECT_EQ(feed.lblFeed->Caption(), u"passo");

  feed.SetPosition(2);
  // Raising the maximum by an amount keeps the position, while setting it anew starts again from
  // 0.
  feed.MaxAdd(5);
  EXPECT_EQ(feed.Position(), 2);
  feed.Max(10);
  EXPECT_EQ(feed.Position(), 0);

  // A click that reaches the window between two steps is seen at the next poll.
  EXPECT_FALSE(feed.Cancelado());
  const THookHandle hook = SetGetMessageHook([&](TMsg& message) {
    if (message.Message == WM_USER + 1) feed.bbtCancel->Click();
    return true;
  });
  // Posting only queues the message, so the flag is still down until Tick fetches it and the hook
  // clicks the button.
  PostMessage(nullptr, WM_USER + 1);
  EXPECT_FALSE(feed.Cancelado());
  feed.Tick();
  UnhookGetMessageHook(hook);
  EXPECT_TRUE(feed.Cancelado());
  EXPECT_EQ(feed.Position(), 1);
  feed.Close();
}

}  // namespace

namespace {

TEST(ProgressWindow, StartsCentredFromItsResourceWithTheBarAtRest) {
  ScopedApplication application;
  TfrmFeed feed(u"Título");
  EXPECT_EQ(feed.Name(), u"frmFeed");
  // Qualified because the window's own Position is the bar's and hides the form's.
  EXPECT_EQ(feed.TCustomForm::Position(), poScreenCenter);
  EXPECT_EQ(feed.Position(), 0);
  EXPECT_EQ(feed.ClientWidth(), 380);
  EXPECT_EQ(feed.BorderStyle(), bsDialog);
  EXPECT_TRUE(feed.bbtCancel->Cancel());
  EXPECT_FALSE(feed.bbtCancel->AutoDisableInProcess());
  // Escape presses the cancel button: the flag only.
  feed.Show();
  feed.SimulateKey(VK_ESCAPE);
  EXPECT_TRUE(feed.Cancelado());
  EXPECT_TRUE(feed.Visible());
}

}  // namespace
