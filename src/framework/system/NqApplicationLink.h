#pragma once
// What the system core asks of the running application. The core knows no control tree: the
// framework's user-interface layer fills the link at start-up (InitializeFramework) and empties
// it at unload. While a member is empty the operation that needs it does only its own part
// (flags, session log) and leaves the application alone.
#include <functional>

struct TNqApplicationLink {
  // Installs or removes the hook that traces and holds back requests to close the application.
  std::function<void()> InstallMessageHook, RemoveMessageHook;
  // Asks the application to terminate (posts the quit message).
  std::function<void()> Terminate;
  // Leaves the application's exception handler unassigned.
  std::function<void()> ClearExceptionHandler;
};

// The link in use; all members empty until SetApplicationLink. Main thread only.
const TNqApplicationLink& ApplicationLink();
// Replaces the link; an empty TNqApplicationLink disconnects the application.
void SetApplicationLink(TNqApplicationLink link);
