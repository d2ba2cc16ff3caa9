#pragma once
// Scripted steps shared by the dialog tests.
#include "ScriptedPresenter.h"
#include "platform/ui/StdCtrls.h"

// Types text into the dialog's editor as the user would: the focus to it, its old text
// selected and deleted (unless clear is false), then the characters.
template <class Dialog>
ScriptedPresenter::Step TypeInto(TEdit* Dialog::*editor, const String& text, bool clear = true) {
  return [editor, text, clear](TCustomForm& form) {
    TEdit* edit = static_cast<Dialog&>(form).*editor;
    edit->SetFocus();
    if (clear) edit->SelectAll();
    if (clear && !edit->Text().empty()) form.SimulateKey(VK_DELETE);
    for (Char c : text) form.SimulateChar(c);
  };
}
