#pragma once
// The hook through which the framework's controls run the input validation of a control that
// is losing the focus. The validation engine installs itself here; until then every exit passes.
#include <functional>

class TWinControl;

// Answers whether control may be left (false: the control keeps, or takes back, the focus).
using TExitValidationProc = std::function<bool(TWinControl* control)>;
void SetExitValidation(TExitValidationProc proc);
bool RunExitValidation(TWinControl* control);
