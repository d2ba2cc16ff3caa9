#pragma once
// Text and date helpers: widths and trimming, delimited fields, edit masks by length, accents, a
// one-line escaped form of texts, hexadecimal pairs, numbers with "." as decimal separator,
// Base64, period texts (MMYYYY, YYYYMM), month bounds, and the checking and normalising of
// date and time entries typed into masked edits. No state; the format-dependent functions
// read the process's format settings and change only private copies.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/Types.h"

// ---- text

// The first Length(prefix) characters of s equal prefix exactly; an empty prefix gives true.
bool StartsWith(StringView s, StringView prefix);
// s without any blank (code 32).
String RemoveSpaces(StringView s);
// s without leading and trailing blanks (code 32 only; tabs and line breaks stay).
String TrimSpaces(StringView s);
// s without the blanks at its end (code 32 only), as a text column compares it.
String TrimTrailingSpaces(StringView s);
// n blanks; n <= 0 gives "".
String Spaces(int n);
// n copies of c; n <= 0 gives "". Any UTF-16 unit may be used as c.
String RepeatChar(Char c, int n);
// s cut to its first `width` characters when longer, then filled with `fill` up to `width`
// on the left (PadLeft) or the right (PadRight).
String PadLeft(StringView s, int width, Char fill);
String PadRight(StringView s, int width, Char fill);
// s filled with `fill` on the left up to `width` characters; a longer s stays whole. Characters
// as a text column counts them (a surrogate pair is one).
String FillLeft(StringView s, int width, Char fill);
// Decimal text of value with "0" in front until at least `width` long (-5, 3 -> "0-5").
String ZeroPadInt(std::int64_t value, int width);
// x with thousands separators and `digits` decimals in the process's number format.
String FormatNumber(int digits, double x);
// x in the general format (15 significant digits) with "." as decimal separator.
String FloatToStrDot(double x);
// s parsed with "." as decimal separator; bad text raises EConvertError.
double StrToFloatDot(StringView s);
// Every CR, or CR LF, becomes one blank; a lone LF stays.
String RemoveLineBreaks(StringView s);
// Mask by length of s: 7, 8, 9 digits with a hyphen before the last four; else 9 plain digits.
String PhoneEditMask(StringView s);
// Mask by length of s: 11 -> CPF, 14 -> CNPJ, else 14 plain digits.
String CpfCnpjEditMask(StringView s);
bool StrInArray(StringView s, std::initializer_list<StringView> list);
bool StrInArray(StringView s, const std::vector<String>& list);
// s followed by "\" unless s is empty or already ends with one.
String AddTrailingBackslash(StringView s);
// Not empty and only 0-9, A-Z, a-z and "_" (defined with the runtime's string functions).
bool IsIdentifierText(StringView s);
// A part of a file name built from data (a user or product code, a program or computer name):
// accents removed, then only A-Z, a-z, 0-9, "_" and "-" kept.
String FileNamePartText(StringView s);
// Latin-1 accented vowels, C cedilla, "ª" and "º" to their plain letters; all else stays.
String RemoveAccents(StringView s);
// The n-th (1-based) field of s at `delimiter`; "" when there are fewer fields or n < 1.
// A delimiter at the very end adds no field.
String GetToken(StringView s, int n, Char delimiter);
// "" gives no entries; otherwise one entry more than delimiters ("a;b;" -> a, b, "").
std::vector<String> SplitByChar(StringView s, Char delimiter);
// Trimmed fields up to the first one that is empty after trimming ("a; b;;c" -> a, b).
std::vector<String> SplitToStringArray(StringView s, Char delimiter);
// The text from the 1-based `position` up to the next delimiter or the end, trimmed of
// characters of code 32 and below; `position` moves past that delimiter.
String NextField(StringView s, int& position, Char delimiter);
// In place: LF deleted, CR -> "\n", "\" -> "\b" (backslash and letter). DecodeLineBreaks
// undoes it ("\n" gives a lone CR); a backslash before any other character stays.
void EncodeLineBreaks(String& s);
void DecodeLineBreaks(String& s);
// One-line printable form: "#" and "\" get a backslash in front, CR LF becomes "\n",
// codes 32-126 and 128-254 stay, anything else becomes "#" and the hex of its low byte.
String EscapeText(StringView s);
// Undoes EscapeText: "\n" -> CR LF, "\x" -> x, "#" and two characters -> HexPairToByte of
// them. An incomplete escape at the end (a lone "\", "#" with fewer than two characters
// after it) is copied as it stands.
String UnescapeText(StringView s);
// Two upper-case hexadecimal digits.
String ByteToHex(std::uint8_t value);
// The first two characters of `pair`, each as its 1-based position P in "0123456789ABCDEF"
// after upper-casing (0 when absent or missing): (P1*16 + P2 - 17) mod 256.
std::uint8_t HexPairToByte(StringView pair);
// RFC 2045 Base64 without line breaks of the UTF-8 bytes of s.
String EncodeBase64(StringView s);

// ---- dates (days since 1899-12-30, time of day as the fraction)

TDateTime DateOnly(TDateTime d);
TDateTime TimeOnly(TDateTime d);
int YearOfDate(TDateTime d);
int MonthOfDate(TDateTime d);
TDateTime FirstDayOfMonth(TDateTime d);
TDateTime LastDayOfMonth(TDateTime d);
String DateToYearMonthDay(TDateTime d);  // YYYYMMDD
String DateToMonthYear(TDateTime d);     // MMYYYY
String DateToYearMonth(TDateTime d);     // YYYYMM
String MonthYearToYearMonth(StringView monthYear);
String YearMonthToMonthYear(StringView yearMonth);
// "01/MM/YYYY" through SafeStrToDate; 0 when it does not parse.
TDateTime MonthYearToDate(StringView monthYear);
// First and last day of the period's month; 0 when the period does not parse.
TDateTime MonthYearFirstDay(StringView monthYear);
TDateTime MonthYearLastDay(StringView monthYear);
// s without blanks parsed as a date in the process's format; 0 when it does not parse.
TDateTime SafeStrToDate(StringView s);
// d's date written with `format` as the short date format.
String DateToStrFmt(StringView format, TDateTime d);
// d's time written with `format` as both time formats, without AM/PM markers.
String TimeToStrFmt(StringView format, TDateTime d);
// A day/month/year mask entry is a date in the process's format (untouched or blank masks
// are not).
bool IsValidDate(StringView s);
// An hour:minute:second mask entry is a time; missing minutes or seconds count as 00.
bool IsValidTime(StringView s);
// "d/m/y" mask entry as "dd/mm/yyyy"; a year of at most two characters falls in the window
// this year - 80 .. this year + 19 (today from the process clock).
String NormalizeDateText(StringView s);
// "h:m:s" as "hh:mm:ss".
String NormalizeTimeText(StringView s);
