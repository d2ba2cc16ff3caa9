/*
 * Recombines both flags on each change, so either one alone keeps the memo read-only.
 */
#include "ui/NqMemo.h"

TNqMemo::TNqMemo(TComponent* owner) : TCustomMemo(owner) {}

void TNqMemo::SetReadOnly(bool value) {
  userReadOnly_ = value;
  UpdateReadOnly();
}

void TNqMemo::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  UpdateReadOnly();
}
