#pragma once
// Declarations shared by the data and user-interface layers, and the check that a program was
// built for this version of the in-house library.
#include <functional>

#include "platform/Types.h"

class TObject;

enum TNqEditHolding { ehNone, ehLeftSide, ehUpperSide, ehRightSide, ehBottomSide };
enum TNqDataSetEvent { deBeforeClose, deAfterOpen };

using TOnFormatText = std::function<void(TObject* sender, String& text)>;
using TOnGetFormat = std::function<void(TObject* sender, const String& text, String& format)>;
using TOnValidate = std::function<void(TObject* sender)>;
using TNqWarningEvent =
    std::function<void(TObject* sender, const String& message, bool& handled)>;

using TNqDataFieldProperty = String;
using TNqLookupFieldProperty = String;
using TNqEditDefProperty = String;

// Values of the last CheckNqLibVersion call (0, 0 and "" until then).
extern int NqLibVersionMajor;
extern int NqLibVersionMinor;
extern String NqLibVersionRelease;

// Where the version check hands its message (message text, help context). The message-box unit
// points it at its warning box; empty means the message goes nowhere.
using TNqLibMessageProc = std::function<void(const String& message, int helpContext)>;
extern TNqLibMessageProc NqLibMessageProc;

// Reports a version other than 5.210 "V" through NqLibMessageProc; always records the values.
void CheckNqLibVersion(int major, int minor, const String& release);
