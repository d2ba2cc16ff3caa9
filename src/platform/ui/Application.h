#pragma once
// The application object and the message queue of the headless window system.
//
// One message queue serves the process (the user-interface thread's queue): any thread may post
// to it; ProcessMessages retrieves and dispatches. Each retrieved message first passes the
// message hooks installed by the retrieving thread (the most recent first), which may change it
// or hold it back; a WM_QUIT that comes through marks the application terminated; WM_NULL is
// dropped; other messages go to their window's WndProc, thread messages to the application's.
// Due timers fire when the queue is empty.
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

#include "platform/Threads.h"
#include "platform/ui/Controls.h"

class TCustomForm;

using TExceptionEvent = std::function<void(TObject* sender, const std::exception& e)>;
// Answers a help request for a help context; true when help was shown.
using THelpContextEvent = std::function<bool(int context)>;

// Message box flags and answers.
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_OKCANCEL = 0x0001;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr unsigned MB_YESNOCANCEL = 0x0003;
inline constexpr unsigned MB_YESNO = 0x0004;
inline constexpr unsigned MB_RETRYCANCEL = 0x0005;
inline constexpr unsigned MB_ICONHAND = 0x0010;
inline constexpr unsigned MB_ICONQUESTION = 0x0020;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
inline constexpr unsigned MB_ICONASTERISK = 0x0040;
inline constexpr unsigned MB_DEFBUTTON2 = 0x0100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x0200;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class TApplication : public TComponent {
 public:
  DARUZ_CLASS_NAME(TApplication)
  explicit TApplication(TComponent* owner = nullptr);
  ~TApplication() override;

  // The main form (nullptr when none); cleared when that form is freed.
  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* form);
  // The host program's full path.
  String ExeName() const;
  const String& Title() const { return title_; }
  void SetTitle(const String& value) { title_ = value; }
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode value) { biDiMode_ = value; }

  // ---- message loop
  // Retrieves and dispatches every queued message, then fires the due timers (each at most
  // once), and repeats while that posted new messages. Exceptions of handlers go to
  // HandleException.
  void ProcessMessages();
  // Runs the calls waiting for the main thread (Synchronize), if any; else retrieves and
  // dispatches one message. False when there was nothing to do.
  bool ProcessMessage();
  // Posts WM_QUIT; the application is terminated when the loop retrieves it.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // ---- activation (the host's windows coming to or leaving the foreground)
  bool Active() const { return active_; }
  void SetActive(bool value);
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  // ---- exceptions: OnException when assigned; else silent aborts are dropped and anything
  // else is shown in a message box.
  void HandleException(TObject* sender, const std::exception& e);
  // Handles the exception being caught (call inside a catch block).
  void HandleCurrentException(TObject* sender);
  void ShowException(const std::exception& e);
  TExceptionEvent OnException;

  // ---- help and message boxes
  // Asks for the help of a context through OnHelpContext; false without a help system.
  bool HelpContext(int context);
  THelpContextEvent OnHelpContext;
  // A system message box shown through the installed presenter; returns IDOK, IDCANCEL, ...
  int MessageBox(const String& text, const String& caption, unsigned flags);

 protected:
  // Thread messages (posted to no window).
  virtual void WndProc(TMessage& message);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TCustomForm* mainForm_ = nullptr;
  String title_;
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool terminated_ = false;
  bool active_ = true;
};

// The installed application object (one is created on first use).
TApplication* Application();
// Installs an application object (nullptr: back to the process's own); the caller keeps
// ownership. Returns the previous one.
TApplication* SetApplication(TApplication* application);

// ---- the message queue
// Queues a message for target (nullptr: for the thread). Safe from any thread.
void PostMessage(TWinControl* target, unsigned msg, std::intptr_t wParam = 0,
                 std::intptr_t lParam = 0);
void PostQuitMessage(int exitCode = 0);
int PostedMessageCount();
// Drops every queued message (all of them, or those for target).
void DiscardPostedMessages();
void DiscardPostedMessages(const TWinControl* target);

// ---- message hooks on the messages a thread retrieves
// Returns true to pass the message on to the next hook, false to end the chain.
using TGetMessageHook = std::function<bool(TMsg& message)>;
using THookHandle = unsigned;
// Installs a hook for the calling thread; returns its handle (never 0).
THookHandle SetGetMessageHook(TGetMessageHook hook);
// False when the handle names no installed hook.
bool UnhookGetMessageHook(THookHandle handle);

// ---- user input: the tick count (GetTickCount) of the last keyboard or mouse input that a
// control received (0 before any). Safe from any thread.
std::uint32_t LastInputTick();
// Called by the input paths of controls and forms.
void NoteUserInput();

// ---- the system beep: counted instead of sounded. Safe from any thread.
void MessageBeep();
// Beeps since the process started.
int BeepCount();
