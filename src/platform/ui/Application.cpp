/*
 * Runs the user-interface loop over a process-wide message queue. Posting appends under
 * queueMutex; ProcessMessage takes one entry out, lets the retrieving thread's hooks see it, and
 * dispatches it with no lock held, so handlers may post again. Exceptions from dispatch end up in
 * HandleException, which either calls OnException or shows a message box through the current
 * presenter. The hook table has its own mutex, and the tick and beep counters are atomics.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/CommandLine.h"
#include "platform/ui/Forms.h"
#include "platform/DateTime.h"
#include "platform/ui/Presenter.h"
#include "platform/Threads.h"
#include "platform/ui/Timers.h"

namespace {

std::mutex queueMutex;
// A function-local static is built on first use, so code running during static initialisation can
// already post.
std::deque<TMsg>& Queue() {
  static std::deque<TMsg> queue;
  return queue;
}

struct HookEntry {
  THookHandle handle;
  std::thread::id thread;
  TGetMessageHook hook;
};
std::mutex hookMutex;
std::vector<HookEntry>& Hooks() {
  static std::vector<HookEntry> hooks;
  return hooks;
}
THookHandle lastHook = 0;

TApplication* installed = nullptr;

std::atomic<std::uint32_t> lastInputTick{0};

TApplication* OwnApplication() {
  static TApplication* application = new TApplication(nullptr);  // lives as long as the process
  return application;
}

// Runs the hooks of the calling thread on message, the most recent first.
void RunHooks(TMsg& message) {
  // The hooks are copied under the lock and called outside it, so a hook can install or remove
  // hooks without deadlock. One removed by an earlier hook of the same chain still runs for this
  // message.
  std::vector<TGetMessageHook> chain;
  {
    std::lock_guard lock(hookMutex);
    const auto id = std::this_thread::get_id();
    for (auto it = Hooks().rbegin(); it != Hooks().rend(); ++it)
      if (it->thread == id) chain.push_back(it->hook);
  }
  for (const TGetMessageHook& hook : chain)
    if (!hook(message)) break;
}

}  // namespace

std::uint32_t LastInputTick() { return lastInputTick.load(); }

void NoteUserInput() { lastInputTick = GetTickCount(); }

namespace {
std::atomic<int> beeps{0};
}  // namespace

void MessageBeep() { ++beeps; }

int BeepCount() { return beeps.load(); }

TApplication* Application() { return installed ? installed : OwnApplication(); }

TApplication* SetApplication(TApplication* application) {
  TApplication* previous = installed;
  installed = application;
  return previous;
}

void PostMessage(TWinControl* target, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  std::lock_guard lock(queueMutex);
  Queue().push_back(TMsg{target, msg, wParam, lParam});
}

// Quitting is an ordinary queue entry: messages posted earlier are dispatched first, and the exit
// code travels in WParam.
void PostQuitMessage(int exitCode) { PostMessage(nullptr, WM_QUIT, exitCode, 0); }

int PostedMessageCount() {
  std::lock_guard lock(queueMutex);
  return static_cast<int>(Queue().size());
}

void DiscardPostedMessages() {
  std::lock_guard lock(queueMutex);
  Queue().clear();
}

void DiscardPostedMessages(const TWinControl* target) {
  std::lock_guard lock(queueMutex);
  // The target is compared but not dereferenced, so a window may pass itself while being
  // destroyed. A null target drops the thread messages, a waiting WM_QUIT included.
  std::erase_if(Queue(), [target](const TMsg& m) { return m.Target == target; });
}

THookHandle SetGetMessageHook(TGetMessageHook hook) {
  std::lock_guard lock(hookMutex);
  const THookHandle handle = ++lastHook;
  Hooks().push_back(HookEntry{handle, std::this_thread::get_id(), std::move(hook)});
  return handle;
}

bool UnhookGetMessageHook(THookHandle handle) {
  std::lock_guard lock(hookMutex);
  return std::erase_if(Hooks(), [handle](const HookEntry& e) { return e.handle == handle; }) > 0;
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() {
  if (installed == this) installed = nullptr;
}

void TApplication::SetMainForm(TCustomForm* form) {
  if (mainForm_ == form) return;
  // The free notification moves along with the pointer, because Notification relies on it to clear
  // mainForm_ before WndProc could call Close on a freed form.
  if (mainForm_) RemoveFreeNotification(mainForm_);
  mainForm_ = form;
  if (form) FreeNotification(form);
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && static_cast<TComponent*>(mainForm_) == component) mainForm_ = nullptr;
}

String TApplication::ExeName() const { return HostProgramPath(); }

bool TApplication::ProcessMessage() {
  if (CheckSynchronize()) return true;
  TMsg msg;
  {
    std::lock_guard lock(queueMutex);
    if (Queue().empty()) return false;
    msg = Queue().front();
    Queue().pop_front();
  }
  // A false result from a hook merely ends the chain. To hold the message back, a hook has to
  // change it to WM_NULL, which is why the message is examined after the hooks.
  RunHooks(msg);
  if (msg.Message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  if (msg.Message == WM_NULL) return true;
  try {
    TMessage message{msg.Message, msg.WParam, msg.LParam, 0};
    if (msg.Target) msg.Target->WndProc(message);
    else WndProc(message);
  } catch (...) {
    // The target window is reported as the sender, and the message still counts as processed, so
    // one failing handler does not stop the loop.
    HandleCurrentException(msg.Target ? static_cast<TObject*>(msg.Target) : this);
  }
  return true;
}

void TApplication::ProcessMessages() {
  // The loop ends when nothing is left, not when terminated_ is set, so messages queued behind
  // WM_QUIT are still dispatched.
  while (ProcessMessage()) {
  }
  // Timers are polled once per call; one that falls due during the second drain waits for the next
  // call.
  if (FireDueTimers() > 0) {
    while (ProcessMessage()) {
    }
  }
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::WndProc(TMessage& message) {
  if (message.Msg == WM_CLOSE && mainForm_) mainForm_->Close();
}

void TApplication::SetActive(bool value) {
  if (active_ == value) return;
  // The flag changes before the event fires, so a handler that asks Active() gets the new state.
  active_ = value;
  if (value) FireEvent(OnActivate, this);
  else FireEvent(OnDeactivate, this);
}

void TApplication::HandleException(TObject* sender, const std::exception& e) {
  if (OnException) {
    OnException(sender, e);
    return;
  }
  if (dynamic_cast<const EAbort*>(&e)) return;
  ShowException(e);
}

void TApplication::HandleCurrentException(TObject* sender) {
  try {
    // Rethrows the exception in flight to sort it by type; with none in flight, the bare throw
    // would end the process through std::terminate.
    throw;
  } catch (const std::exception& e) {
    HandleException(sender, e);
  } catch (...) {
    HandleException(sender, Exception(u"Unknown exception"));
  }
}

void TApplication::ShowException(const std::exception& e) {
  String message = ExceptionMessage(e);
  // Letters and digits sort after the full stop and get one appended; a text ending in '.', '!' or
  // ')' stays as it is.
  if (!message.empty() && message.back() > u'.') message += u'.';
  String caption = title_;
  if (caption.empty()) caption = ChangeFileExt(ExtractFileName(ExeName()), u"");
  MessageBox(message, caption, MB_OK | MB_ICONHAND);
}

bool TApplication::HelpContext(int context) { return OnHelpContext ? OnHelpContext(context) : false; }

int TApplication::MessageBox(const String& text, const String& caption, unsigned flags) {
  return CurrentPresenter().MessageBox(text, caption, flags);
}
