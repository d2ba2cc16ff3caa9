#pragma once
// The application's side of the system core's application link
// (framework/system/NqApplicationLink.h): the close-request message hook of the window
// utilities, termination, the exception handler, and the default dialog presenter's log
// pointed at the session log.
//
// InitializeFramework calls LinkApplication before the core's start-up and UnlinkApplication
// after its unload; a test that runs the window utilities' start-up alone links them itself.

// Fills the link and points the presenter's log at the session log. Also starts the count of
// held-back close requests again (only the first one held back is reported to the main form).
void LinkApplication();
// Empties the link (removing the message hook when it is still installed) and the presenter's
// log.
void UnlinkApplication();
