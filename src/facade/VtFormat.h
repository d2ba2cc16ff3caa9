#pragma once
// Code display masks of the hierarchical registries (result centres, revenue and expense
// accounts, stock centres, appropriations). A code is a bare string of characters; a layout
// such as "9.99.999.9999" gives its levels: each maximal run of "9" is one level as wide as the
// run, every other character is a separator that only the display shows.
//
// Positions and lengths are in UTF-16 units. All operations are pure functions of the two
// layouts and their arguments.
#include "platform/Object.h"
#include "platform/Types.h"

class TCodeFormat : public TObject {
 public:
  DARUZ_CLASS_NAME(TCodeFormat)
  // Both layouts empty.
  TCodeFormat() = default;
  // Both layouts aLayout.
  explicit TCodeFormat(StringView aLayout) : DisplayFormat(aLayout), GroupFormat(aLayout) {}

  // Number of "9" characters in aMask.
  static int CountCorings(StringView aMask);
  // Edit mask of the whole display layout: "9" for each "9", every other character escaped
  // with "\", then ";0; ".
  String DisplayMask() const;
  // As DisplayMask, but only as far as aCode reaches (no separator after the code's last
  // character).
  String DisplayMaskOf(StringView aCode) const;
  // aCode with the display layout's separators; stops when the layout or the code is used up.
  String DisplayOf(StringView aCode) const;
  // "9" for each "9" of the group layout, then ";0; " (no separators).
  String EditMask() const;
  // The normalised code: each level the code reaches, read as an integer and zero-padded to
  // the level's width ("1012" under 9.99.999.9999 gives "101002"); the characters past the
  // layout's last level follow unchanged.
  String Format(StringView aCode) const;
  // Number of levels the code reaches (a level started counts).
  int LevelCount(StringView aCode) const;
  // The leading characters of the code that fill its first aCount levels.
  String Levels(StringView aCode, int aCount) const;
  // Number of levels / of "9" characters of the group layout.
  int MaxLevels() const;
  int MaxDigits() const;
  // The parent code ("" for a first-level or empty code).
  String MotherOf(StringView aCode) const;
  // The code has no more characters than MaxDigits.
  bool IsValid(StringView aCode) const;
  // aCodePai is aCodeSon itself or one of its ancestors.
  bool IsParent(StringView aCodePai, StringView aCodeSon) const;
  // Every character of the mask, leading and trailing blanks removed, is one of "9Xx.-/".
  static bool ValidMask(StringView aMask);
  // Indentation of the code in a list: 3 blanks per level below the first ("" for "").
  String Edentation(StringView aCode) const;

  // Layout used to show a code: each "9" one character of the code, the rest literal.
  String DisplayFormat;
  // Layout that defines the levels: each maximal run of "9" is one level.
  String GroupFormat;
};

// The four process-wide masks, in this order of creation. Until a company is selected they
// hold their initial layouts (both fields alike): "9.99.999.9999", except FormatoCRS
// "999.999.99.99". Company selection overwrites them (AtualizaMascarasCodigo) on the host's
// calling thread; they carry no lock.
extern TCodeFormat FormatoCES;  // stock centres
extern TCodeFormat FormatoCRD;  // revenue and expense accounts
extern TCodeFormat FormatoCRS;  // result centres
extern TCodeFormat FormatoAPU;  // appropriations
