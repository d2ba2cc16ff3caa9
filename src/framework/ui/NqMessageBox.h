#pragma once
// The two message boxes the system shows: the warning box ("Atenção!") and the information
// box ("Informação"). Text after the first "|" is technical detail shown on request. Both run
// modally through the dialog presenter; main thread only.
#include <vector>

#include "framework/ui/NkDialog.h"

// OK (and "A&juda" when helpCtx is not 0), then the caller's buttons; OK is the default and
// the cancel button. Returns 1 for OK, a custom button's Tag, 2 when closed with the close box.
int ShowWarning(const String& msg, int helpCtx = 0);
int ShowWarning(const String& msg, int helpCtx, const std::vector<TCustomButton>& customButtons);
int ShowInformation(const String& msg, int helpCtx = 0);
int ShowInformation(const String& msg, int helpCtx, const std::vector<TCustomButton>& customButtons);

// Start-up of the message boxes: points NqLibMessageProc (the library-version check's report)
// at ShowWarning.
void InitializeMessageBoxes();
