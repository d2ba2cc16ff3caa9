#pragma once
// Helpers of the pack's dialogs: controls made through the component factory, and the page and
// copy editors' numbers.
#include "platform/ui/Controls.h"
#include "reports/engine/RpConsts.h"

// Makes control through the component factory, owned by owner, and puts it into parent.
template <class T>
T* CreateDialogControl(TComponent* owner, TWinControl* parent, T*& control) {
  TRpComponentFactory::CreateComponent(owner, control);
  control->SetParent(parent);
  return control;
}

// A number typed in an editor; 0 when the text is not a whole number.
int DialogEditorNumber(const String& text);
// A number for an editor; 0 shows as an empty field.
String DialogEditorText(int value);
