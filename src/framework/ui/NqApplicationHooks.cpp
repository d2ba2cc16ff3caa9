/*
 * Links the application object to the system core and keeps the program open while it may not
 * close. LinkApplication hands the core callbacks for setting and removing the message hook,
 * terminating and clearing the exception handler, and routes the presenter's log to the session
 * log. Once the core sets the hook, close messages pass through CloseRequestHook, which consults
 * CanCloseApplication. UnlinkApplication takes everything back.
 */
#include "framework/ui/NqApplicationHooks.h"

#include "framework/system/NqApplicationLink.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Presenter.h"

namespace {

int heldBackCount = 0;  // close requests held back since the link was made
THookHandle hookHandle = 0;

const char16_t* CloseMessageName(unsigned msg) {
  switch (msg) {
    case WM_QUIT: return u"WM_QUIT";
    case WM_CLOSE: return u"WM_CLOSE";
    case WM_ENDSESSION: return u"WM_ENDSESSION";
    case WM_DESTROY: return u"WM_DESTROY";
    default: return nullptr;
  }
}

// Messages without a name in CloseMessageName pass unlogged. A refused close request is turned
// into WM_NULL, which does nothing when dispatched.
bool CloseRequestHook(TMsg& msg) {
  const char16_t* name = CloseMessageName(msg.Message);
  if (!name) return true;
  const bool canClose = CanCloseApplication();
  WriteLog(name);
  WriteLog(canClose ? u"CanCloseApplication = True" : u"CanCloseApplication = False");
  if (canClose) return true;
  // Only the step from 0 to 1 posts; a second refusal makes the count 2 and stays silent until
  // LinkApplication resets it.
  if (++heldBackCount == 1)
    if (TCustomForm* mainForm = Application()->MainForm()) PostMessage(mainForm, WM_NQ_CLOSE_HELD_BACK, 0, 0);
  msg.Message = WM_NULL;
  return false;
}

void InstallCloseRequestHook() {
  if (hookHandle == 0) hookHandle = SetGetMessageHook(CloseRequestHook);
}

void RemoveCloseRequestHook() {
  if (hookHandle != 0) UnhookGetMessageHook(hookHandle);
  hookHandle = 0;
}

}  // namespace

void LinkApplication() {
  heldBackCount = 0;
  TNqApplicationLink link;
  link.InstallMessageHook = InstallCloseRequestHook;
  link.RemoveMessageHook = RemoveCloseRequestHook;
  link.Terminate = [] { Application()->Terminate(); };
  link.ClearExceptionHandler = [] { Application()->OnException = nullptr; };
  SetApplicationLink(std::move(link));
  SetPresenterLog([](const String& line) { WriteLog(line); });
}

void UnlinkApplication() {
  // Harmless if the core has already removed the hook, because the handle is then 0.
  RemoveCloseRequestHook();
  SetApplicationLink({});
  SetPresenterLog({});
}
