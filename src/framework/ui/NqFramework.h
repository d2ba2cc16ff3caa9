#pragma once
// Start-up and unload of the framework core, each step in its order. The library's load and
// unload call them once, before the facade's own steps and after them; a test that needs the
// framework as the library sets it up calls them too.

// The back-end factory, the application link of the system core (framework/ui/
// NqApplicationHooks.h), the window utilities (message hook, machine folders, the session log
// when the host was started with "/log"), and the framework's version warnings shown through
// the warning box.
void InitializeFramework();
// The window utilities' unload (message hook removed, session log off, folders emptied), the
// application link emptied, then the back-end factory and the connection list released. Frees
// no connection.
void FinalizeFramework();
