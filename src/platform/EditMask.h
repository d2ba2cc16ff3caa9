#pragma once
// Edit masks "body;save-literals;blank", as the masked edits and the display masks of fields
// and report labels use them.
#include <vector>

#include "platform/Types.h"

// s formatted through the edit mask "body;save-literals;blank" when mask is not empty, else s.
// Body: "0" and "9" take the next character of s, "\" makes the next mask character a literal,
// anything else is a literal. With save-literals "0" the literals are inserted; otherwise s
// carries them and each literal skips one character of s. Positions left over get the blank
// character; characters of s beyond the mask are dropped.
String ApplyEditMask(StringView s, StringView mask);
// One position of an edit mask's body: a literal character, or an input position ("0", "9").
struct TEditMaskItem {
  bool Literal = false;
  Char C = 0;
};
// An edit mask taken apart: its positions, the save-literals flag (default on) and the blank
// character (default "_"). ApplyEditMask produces exactly one character per position.
struct TParsedEditMask {
  std::vector<TEditMaskItem> Items;
  bool SaveLiterals = true;
  Char Blank = u'_';
};
TParsedEditMask ParseEditMask(StringView mask);
