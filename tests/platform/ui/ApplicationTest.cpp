// Message queue and hooks, timers on the fake clock, exception handling, modal forms and the
// presenters.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "FakeClock.h"
#include "ScriptedPresenter.h"
#include "platform/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timers.h"

namespace {

// Each message number is stored before the base class handles it, so the vector shows delivery
// order. The tests compare the whole vector, so an unexpected extra message to the form fails them
// as well as a missing one.
class RecordingForm : public TForm {
 public:
  using TForm::TForm;
  std::vector<unsigned> received;
  void WndProc(TMessage& message) override {
    received.push_back(message.Msg);
    TForm::WndProc(message);
  }
};

class ApplicationTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts with its own application. Locals
  // of a test body, such as timers, clocks and presenter scopes, are destroyed before it.
  ScopedApplication app;
};

TEST_F(ApplicationTest, QueuedMessagesReachTheirWindowsInOrderAndQuitTerminates) {
  auto* form = new RecordingForm(app.Get());
  PostMessage(form, WM_USER + 1);
  PostMessage(form, WM_USER + 2);
  // The quit request sits between two ordinary messages on purpose: one ProcessMessages call must
  // still deliver the message posted after it, and Terminated must be true afterwards.
  PostQuitMessage();
  PostMessage(form, WM_USER + 3);
  app->ProcessMessages();
  EXPECT_EQ(form->received, (std::vector<unsigned>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_TRUE(app->Terminated());
}

TEST_F(ApplicationTest, HooksRunNewestFirstAndMayHoldMessagesBack) {
  auto* form = new RecordingForm(app.Get());
  std::vector<int> order;
  // Returning true passes the message on to the next older hook. For WM_USER + 1 the newer hook
  // adds 2 and the older adds 1. For WM_USER + 9 only the 2 is added, which gives 2, 1, 2.
  const THookHandle older = SetGetMessageHook([&](TMsg&) { order.push_back(1); return true; });
  const THookHandle newer = SetGetMessageHook([&](TMsg& m) {
    order.push_back(2);
    if (m.Message != WM_USER + 9) return true;
    m.Message = WM_NULL;  // held back: the next hook is not called and nothing is delivered
    return false;
  });
  PostMessage(form, WM_USER + 1);
  PostMessage(form, WM_USER + 9);
  app->ProcessMessages();
  EXPECT_EQ(order, (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(form->received, (std::vector<unsigned>{WM_USER + 1}));
  // Both hooks capture the local vector by reference, so they must be removed before the test body
  // ends. A handle works once: removing it again returns false.
  EXPECT_TRUE(UnhookGetMessageHook(newer));
  EXPECT_TRUE(UnhookGetMessageHook(older));
  EXPECT_FALSE(UnhookGetMessageHook(older));
}

TEST_F(ApplicationTest, HooksOfAnotherThreadDoNotSeeThisThreadsMessages) {
  int calls = 0;
  THookHandle handle = 0;
  // The join makes sure the hook is installed, and the handle written, before this thread posts or
  // reads anything.
  std::thread([&] { handle = SetGetMessageHook([&](TMsg&) { ++calls; return true; }); }).join();
  PostMessage(nullptr, WM_USER);
  app->ProcessMessages();
  EXPECT_EQ(calls, 0);
  UnhookGetMessageHook(handle);
}

TEST_F(ApplicationTest, ExceptionsOfHandlersGoToOnExceptionAndAbortsAreSilent) {
  ScriptedPresenter scripted;
  ScopedPresenter scope(scripted);
  auto* form = new TForm(app.Get());
  auto* button = new TButton(form);
  button->SetParent(form);
  int step = 0;
  button->OnClick = [&](TObject*) {
    // The first tick throws the silent abort, each later one the conversion error. The exception
    // leaves through Click and the timer handler while ProcessMessages is running.
    if (step++ == 0) throw EAbort(u"silent");
    throw EConvertError(u"bad value");
  };
  TTimer timer(nullptr);
  FakeClock clock(45000, 1000);
  ScopedClock scopedClock(clock);
  timer.SetInterval(10);
  timer.SetOnTimer([&](TObject*) { button->Click(); });
  clock.Advance(10);
  app->ProcessMessages();  // the abort: nothing shown
  EXPECT_TRUE(scripted.Shown().empty());
  // The answer has to be queued before the tick, because the message box opens inside
  // ProcessMessages.
  scripted.AnswerMessageBox(IDOK);
  clock.Advance(10);
  app->ProcessMessages();
  ASSERT_EQ(scripted.Shown().size(), 1u);
  // The box text gains a closing full stop, while the OnException handler further down gets the
  // same message without it.
  EXPECT_EQ(scripted.Last().Message, u"bad value.");
  EXPECT_EQ(scripted.Last().Flags, MB_OK | MB_ICONHAND);
  String handled;
  app->OnException = [&](TObject*, const std::exception& e) { handled = ExceptionMessage(e); };
  clock.Advance(10);
  app->ProcessMessages();
  EXPECT_EQ(handled, u"bad value");
}

TEST_F(ApplicationTest, TimersFireOnTheClockTickOncePerLoop) {
  // The start value is 256 ticks before the wrap, so the 500 ms timer falls due at tick 244.
  // Comparing absolute ticks would go wrong here; elapsed time has to be taken as an unsigned
  // difference.
  FakeClock clock(45000, 0xFFFFFF00u);  // the tick counter wraps during the test
  ScopedClock scopedClock(clock);
  TTimer timer(nullptr);
  int fired = 0;
  timer.SetInterval(500);
  timer.SetOnTimer([&](TObject*) { ++fired; });
  EXPECT_TRUE(timer.Running());
  clock.Advance(499);
  app->ProcessMessages();
  EXPECT_EQ(fired, 0);
  clock.Advance(1);
  app->ProcessMessages();
  EXPECT_EQ(fired, 1);
  clock.Advance(5000);
  app->ProcessMessages();
  EXPECT_EQ(fired, 2) << "a late timer fires once, not once per missed interval";
  timer.SetEnabled(false);
  clock.Advance(500);
  app->ProcessMessages();
  EXPECT_EQ(fired, 2);
  timer.SetEnabled(true);
  // The timer is enabled again first, so the missing handler alone accounts for Running being
  // false.
  timer.SetOnTimer(nullptr);
  EXPECT_FALSE(timer.Running()) << "no handler, no timer";
}

TEST_F(ApplicationTest, ClosingTheMainFormTerminatesAndReleasedFormsGoWithTheQueue) {
  auto* main = new TForm(app.Get());
  app->SetMainForm(main);
  auto* other = new TForm(app.Get());
  other->SetName(u"Other");
  other->Show();
  other->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  other->Close();
  // The form is looked up by name because the pointer dangles once the queue has freed it. Close
  // itself only requests the release, so code still running in the form can finish.
  EXPECT_NE(app->FindComponent(u"Other"), nullptr) << "freed only when the queue gets there";
  app->ProcessMessages();
  EXPECT_EQ(app->FindComponent(u"Other"), nullptr);
  main->Show();
  main->Close();
  app->ProcessMessages();
  EXPECT_TRUE(app->Terminated());
  delete main;
  EXPECT_EQ(app->MainForm(), nullptr);
}

// A small dialog: an edit and OK / Cancel buttons.
struct Dialog {
  TForm* form;
  TEdit* edit;
  TButton* ok;
  TButton* cancel;
  // The form owns all three controls, so deleting it frees them too. The struct has no destructor:
  // a caller either deletes the form or leaves it to the owner.
  explicit Dialog(TComponent* owner) {
    form = new TForm(owner);
    form->SetCaption(u"Dialog");
    edit = new TEdit(form);
    edit->SetName(u"Edit");
    edit->SetParent(form);
    ok = new TButton(form);
    ok->SetName(u"Ok");
    ok->SetCaption(u"&Ok");
    ok->SetParent(form);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    cancel = new TButton(form);
    cancel->SetName(u"Cancel");
    cancel->SetCaption(u"&Cancelar");
    cancel->SetParent(form);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
  }
};

TEST_F(ApplicationTest, ScriptedAnswersDriveAModalForm) {
  struct Case {
    const char* what;
    std::function<void(ScriptedPresenter&)> script;
    TModalResult expected;
  };
  // Captions are matched without the ampersand. In the last case the plain x is ordinary typing,
  // and Alt+O then reaches the button whose caption marks the O.
  const std::vector<Case> cases = {
      {"button by caption", [](ScriptedPresenter& p) { p.Press(u"Cancelar"); }, mrCancel},
      {"Enter presses the default", [](ScriptedPresenter& p) { p.PressKey(VK_RETURN); }, mrOk},
      {"Escape presses cancel", [](ScriptedPresenter& p) { p.PressKey(VK_ESCAPE); }, mrCancel},
      {"close box", [](ScriptedPresenter& p) { p.CloseBox(); }, mrCancel},
      {"typing, then accelerator", [](ScriptedPresenter& p) { p.TypeChar(u'x').TypeChar(u'o', ssAlt); }, mrOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPresenter presenter;
    ScopedPresenter scope(presenter);
    // The steps are queued first, since ShowModal returns only when the dialog has a result.
    c.script(presenter);
    Dialog d(app.Get());
    EXPECT_EQ(d.form->ShowModal(), c.expected);
    EXPECT_FALSE(d.form->Visible());
    // No steps may be left over: a dialog that closed too early would otherwise pass with the
    // right result.
    EXPECT_EQ(presenter.PendingSteps(), 0);
    ASSERT_EQ(presenter.Shown().size(), 1u);
    EXPECT_EQ(presenter.Last().Focused, u"Edit");
    EXPECT_EQ(presenter.Last().Buttons.size(), 2u);
    EXPECT_EQ(presenter.Last().Result, c.expected);
    delete d.form;
  }
}

TEST_F(ApplicationTest, DefaultPresenterAnswersAtOnceAndLogsTheAnswer) {
  std::vector<String> log;
  // The log function refers to a local vector, so it is replaced by an empty one before the test
  // ends.
  SetPresenterLog([&](const String& line) { log.push_back(line); });
  Dialog d(app.Get());
  EXPECT_EQ(d.form->ShowModal(), mrOk) << "the default button";
  // Each change removes or overrides the previous choice, which shows the ranking: focused button,
  // then default, then cancel.
  d.ok->SetDefault(false);
  EXPECT_EQ(d.form->ShowModal(), mrCancel) << "else the cancel button";
  d.form->SetActiveControl(d.ok);  // gets the focus at the next show
  EXPECT_EQ(d.form->ShowModal(), mrOk) << "a focused button first";
  EXPECT_EQ(CurrentPresenter().MessageBox(u"Apagar?", u"Confirma", MB_YESNO | MB_DEFBUTTON2), IDNO);
  SetPresenterLog({});
  // Three modal runs and one message box make four lines. A line reads caption, text, answer; the
  // form has no text, hence the two spaces in the first.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], u"Dialog:  => Ok");
  EXPECT_EQ(log[3], u"Confirma: Apagar? => No");
  // A form that is already visible cannot be shown modally, so this call must throw instead of
  // waiting for an answer.
  d.form->Show();
  EXPECT_THROW(d.form->ShowModal(), EInvalidOperation);
}

}  // namespace
