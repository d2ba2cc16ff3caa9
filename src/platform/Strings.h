#pragma once
// Text functions. Positions and lengths are 1-based UTF-16 units where the
// platform counts so (Copy, Pos, Delete, Insert).
#include <cstdint>
#include <initializer_list>

#include "platform/Types.h"

// ---- integers <-> text
String IntToStr(std::int64_t value);
// Upper-case hexadecimal, at least `digits` wide. 32-bit values use their 32-bit form
// (IntToHex(-1, 2) is "FFFFFFFF"), 64-bit values their 64-bit form.
String IntToHex(std::uint64_t value, int digits);
String IntToHex(std::int64_t value, int digits);
String IntToHex(std::uint32_t value, int digits);
String IntToHex(int value, int digits);
// Strict decimal (optional sign, optional leading/trailing blanks as the platform allows,
// "$"/"0x" hexadecimal prefixes accepted as the platform does). Bad text or overflow raises
// EConvertError "'<text>' is not a valid integer value".
int StrToInt(StringView s);
std::int64_t StrToInt64(StringView s);
int StrToIntDef(StringView s, int def);
std::int64_t StrToInt64Def(StringView s, std::int64_t def);
bool TryStrToInt(StringView s, int& value);
bool TryStrToInt64(StringView s, std::int64_t& value);
// "True"/"False" (BoolToStr(b, true)) or "-1"/"0".
String BoolToStr(bool b, bool useBoolStrs = false);
// Accepts "True"/"False" in any case and numbers (non-zero is True); else EConvertError.
bool StrToBool(StringView s);
bool TryStrToBool(StringView s, bool& value);

// ---- case and comparison (Upper/LowerCase: ASCII only; Ansi*: every letter)
String UpperCase(StringView s);
String LowerCase(StringView s);
String AnsiUpperCase(StringView s);
String AnsiLowerCase(StringView s);
Char UpCase(Char c);  // ASCII only
int CompareStr(StringView a, StringView b);
int CompareText(StringView a, StringView b);  // ASCII case-insensitive
bool SameText(StringView a, StringView b);
int AnsiCompareStr(StringView a, StringView b);
int AnsiCompareText(StringView a, StringView b);
bool AnsiSameText(StringView a, StringView b);
bool SameStr(StringView a, StringView b);

// ---- trimming (characters of code 32 and below)
String Trim(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);

// ---- 1-based substring operations
// Characters index..index+count-1; index < 1 is taken as 1; out-of-range parts are dropped.
String Copy(StringView s, std::int64_t index, std::int64_t count = INT32_MAX);
// Position of the first occurrence of sub in s at or after offset; 0 when absent or sub empty.
int Pos(StringView sub, StringView s, int offset = 1);
void Delete(String& s, std::int64_t index, std::int64_t count);
void Insert(StringView sub, String& s, std::int64_t index);
String LeftStr(StringView s, std::int64_t count);
String RightStr(StringView s, std::int64_t count);
String StringOfChar(Char c, std::int64_t count);
String ReverseString(StringView s);
// Position (1-based) of the last character of s that is one of delimiters; 0 when none.
int LastDelimiter(StringView delimiters, StringView s);

enum ReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
String StringReplace(StringView s, StringView oldPattern, StringView newPattern, unsigned flags);

bool StartsStr(StringView prefix, StringView s);
bool EndsStr(StringView suffix, StringView s);
bool StartsText(StringView prefix, StringView s);
bool EndsText(StringView suffix, StringView s);
bool ContainsStr(StringView s, StringView sub);
bool ContainsText(StringView s, StringView sub);
// Not empty and only 0-9, A-Z, a-z and "_" (the names this system pastes into SQL).
bool IsIdentifierText(StringView s);

// ---- quoting
// 'text' with every inner quote doubled.
String QuotedStr(StringView s);
String AnsiQuotedStr(StringView s, Char quote);
// Removes the surrounding quotes and undoubles inner ones; text not starting with quote is returned as is.
String AnsiDequotedStr(StringView s, Char quote);

// ---- line breaks
inline constexpr StringView sLineBreak = u"\r\n";
// Every CR, LF or CR LF becomes CR LF.
String AdjustLineBreaks(StringView s);

// ---- a caller's text inside one line
// A caller's text as it may stand inside one line, a log line or a message's user part, read back
// one-to-one: the backslash becomes "\\"; CR, LF and tab "\r", "\n" and "\t"; each other control
// character (U+0000-U+001F, U+007F, U+0080-U+009F) "\x" and two upper-case hexadecimal digits
// ("\x1B"), and so does each character of `also` (U+00FF or below: "|" becomes "\x7C"); each
// character that moves or hides text where it is shown (the line and paragraph separators U+2028
// and U+2029, the zero-width and direction controls U+200B-U+200F, U+202A-U+202E, U+2060-U+2064,
// U+2066-U+206F, U+061C, U+180E, U+FEFF and U+FFF9-U+FFFB) and each half of a surrogate pair
// standing alone "\u" and four such digits ("\u2028"). Every other character stays.
String EscapeControlCharacters(StringView s, StringView also = {});
