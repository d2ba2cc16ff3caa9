#pragma once
// Reading driver parameter lines and listing them without their secrets.
#include "platform/StringList.h"

// The lines for logs, messages and diagnostic dumps, one per line joined by line breaks, with
// the value of every line whose name marks a secret (IsSecretName of platform/SecretText.h)
// replaced by "***".
String ParamLinesForLog(const TStrings& params);
// The value of the first line named `name` (case ignored), blanks trimmed; `def` when there is
// no such line or its value is blank.
String ParamValue(const TStrings& params, StringView name, StringView def = u"");
// "True"/"False" (any case) or a number; `def` when absent. Other text raises EDatabaseError.
bool ParamBool(const TStrings& params, StringView name, bool def);
