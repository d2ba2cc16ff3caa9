#pragma once
// The hook through which the framework's controls run the input validation of a control that
// is losing the focus, and the two ways a refused check answers the user. The validation
// engine installs itself here; until then every exit passes.
#include <functional>

#include "framework/system/NqTypes.h"
#include "platform/Types.h"

class TWinControl;

// Answers whether control runs its platform exit (its OnExit) now. The engine answers true only
// when asked again for the control whose exit it is checking, which it does once the checks
// passed.
using TExitValidationProc = std::function<bool(TWinControl* control)>;
void SetExitValidation(TExitValidationProc proc);
bool RunExitValidation(TWinControl* control);

// A check's message for control: a TNqEdit's or TNqMemo's OnWarning when assigned (with handled
// false); when no handler ran or it left handled false, the warning box "Atenção".
void ShowControlMessage(TWinControl* control, const String& message);
// Every tab sheet above control that is not its page control's active page becomes the active
// page; then control takes the focus when it can (SafeSetFocus).
void FocusControlForCorrection(TWinControl* control);
// Runs a control's validation handler (true when not assigned): a silent abort raised in it
// shows its message (when not empty) through ShowControlMessage, puts the focus back on the
// control (SafeSetFocus) and gives false; other exceptions pass on.
bool RunValidateHandler(TWinControl* control, const TOnValidate& handler);
