#pragma once
// The framework's base form. A descendant builds its controls in its constructor (as its form
// resource declares them) and may live without ever being shown; its creation handler runs at
// the end of its constructor and its destruction handler at the start of its destructor, which
// every descendant calls explicitly (a base constructor cannot reach a descendant's handler).
#include "platform/ui/Forms.h"

class TNqForm : public TForm {
 public:
  DARUZ_CLASS_NAME(TNqForm)
  explicit TNqForm(TComponent* owner) : TForm(owner) {}
};
