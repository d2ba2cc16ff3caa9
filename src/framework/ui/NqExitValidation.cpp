#include "framework/ui/NqExitValidation.h"

namespace {
TExitValidationProc& Proc() {
  static TExitValidationProc proc;
  return proc;
}
}  // namespace

void SetExitValidation(TExitValidationProc proc) { Proc() = std::move(proc); }

bool RunExitValidation(TWinControl* control) { return Proc() ? Proc()(control) : true; }
