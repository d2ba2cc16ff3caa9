/*
 * Reads settings from name=value lines, with defaults for missing ones, and lists the lines with
 * secret values masked.
 */
#include "framework/data/drivers/SqlParamLines.h"

#include "platform/Exceptions.h"
#include "platform/SecretText.h"
#include "platform/Strings.h"

String ParamLinesForLog(const TStrings& params) {
  String out;
  for (int i = 0; i < params.Count(); ++i) {
    if (i > 0) out += sLineBreak;
    String name = params.Names(i);
    // A masked line keeps its name, so the log still shows that the setting was present.
    if (!name.empty() && IsSecretName(name)) {
      out += name + u"=***";
    } else {
      out += params.Get(i);
    }
  }
  return out;
}

String ParamValue(const TStrings& params, StringView name, StringView def) {
  int index = params.IndexOfName(name);
  if (index < 0) return String(def);
  String value = Trim(params.ValueFromIndex(index));
  // A value of blanks only is empty after Trim and counts as missing, so ParamBool also gives its
  // default for it.
  return value.empty() ? String(def) : value;
}

bool ParamBool(const TStrings& params, StringView name, bool def) {
  String text = ParamValue(params, name);
  if (text.empty()) return def;
  bool value;
  if (!TryStrToBool(text, value)) throw EDatabaseError(String(name) + u": invalid Boolean value");
  return value;
}
