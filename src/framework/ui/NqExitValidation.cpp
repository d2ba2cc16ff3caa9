/*
 * Holds the replaceable exit check and the shared answers to a refused one. RunValidateHandler
 * turns a silent abort into a message, a focus request and false. ShowControlMessage offers the
 * message to the control's own handler before falling back to the warning box.
 */
#include "framework/ui/NqExitValidation.h"

#include "framework/ui/NqEdit.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqFocusNavigation.h"
#include "framework/ui/NqMemo.h"
#include "framework/ui/NqMessageBox.h"
#include "platform/Exceptions.h"

namespace {
TExitValidationProc& Proc() {
  static auto* const proc = new TExitValidationProc();  // lives until the library unloads
  return *proc;
}
}  // namespace

void SetExitValidation(TExitValidationProc proc) { Proc() = std::move(proc); }

bool RunExitValidation(TWinControl* control) { return Proc() ? Proc()(control) : true; }

void ShowControlMessage(TWinControl* control, const String& message) {
  bool handled = false;
  if (auto* edit = dynamic_cast<TNqEdit*>(control); edit && edit->OnWarning) {
    edit->OnWarning(edit, message, handled);
  } else if (auto* memo = dynamic_cast<TNqMemo*>(control); memo && memo->OnWarning) {
    memo->OnWarning(memo, message, handled);
  }
  if (!handled) ShowWarning(message);
}

void FocusControlForCorrection(TWinControl* control) {
  // The climb begins at the parent, so a tab sheet passed as control is not itself activated.
  for (TWinControl* c = control ? control->Parent() : nullptr; c; c = c->Parent()) {
    auto* sheet = dynamic_cast<TNqTabSheet*>(c);
    if (sheet && sheet->PageControl() && sheet->PageControl()->ActivePage() != sheet)
      sheet->PageControl()->SetActivePage(sheet);
  }
  SafeSetFocus(control);
}

bool RunValidateHandler(TWinControl* control, const TOnValidate& handler) {
  if (!handler) return true;
  try {
    handler(control);
  } catch (const EAbort& e) {
    if (!e.Message().empty()) ShowControlMessage(control, e.Message());
    // The focus is asked for after the message, so that a warning box closing last does not decide
    // where it ends up.
    SafeSetFocus(control);
    return false;
  }
  return true;
}
