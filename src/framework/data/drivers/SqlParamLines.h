#pragma once
// Reading driver parameter lines and listing them without their secrets.
#include "platform/StringList.h"

// True when a line's name marks a secret: it contains PASSWORD, SENHA, TOKEN or PWD, any case.
bool IsSecretParamName(StringView name);
// The lines for logs, messages and diagnostic dumps, one per line joined by line breaks, with
// the value of every secret line replaced by "***".
String ParamLinesForLog(const TStrings& params);
// The value of the first line named `name` (case ignored), blanks trimmed; `def` when there is
// no such line or its value is blank.
String ParamValue(const TStrings& params, StringView name, StringView def = u"");
// "True"/"False" (any case) or a number; `def` when absent. Other text raises EDatabaseError.
bool ParamBool(const TStrings& params, StringView name, bool def);
