/*
 * Converts dialog editor text to whole numbers and back, pairing zero with empty.
 */
#include "reports/output/RpDialogControls.h"

#include "platform/Strings.h"

int DialogEditorNumber(const String& text) {
  int value = 0;
  return TryStrToInt(text, value) ? value : 0;
}

String DialogEditorText(int value) { return value == 0 ? String() : IntToStr(value); }
