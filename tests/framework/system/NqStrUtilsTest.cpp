/*
 * Pins down the string, number, mask, token, escape and date helpers, mostly through tables of
 * input and expected output. Many of these helpers answer odd input with a fixed fallback instead
 * of an error, such as an empty text, date 0 or the unchanged input, and the rows record those
 * fallbacks as part of the contract. The fixture supplies Brazilian formats and a fixed clock,
 * since the date parsing depends on the settings and two-digit years depend on the current year.
 * Several tests end by checking that the process settings were left as they were.
 */
#include "framework/system/NqStrUtils.h"

#include <gtest/gtest.h>

#include "BrazilianFormats.h"

#include <string>
#include <vector>

#include "FakeClock.h"
#include "platform/DateTime.h"
#include "platform/EditMask.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"

namespace {

// Failure messages are streamed as narrow text, so the UTF-16 inputs are converted to UTF-8 to be
// readable there.
std::string Narrow(StringView s) { return StringToUtf8(s); }

// Brazilian formats and a clock fixed in 2026 (the year of the window examples); the process
// settings and clock are restored afterwards.
class NqStrUtilsTest : public BrazilianFormatsTest {
 protected:
  // Must be declared before scopedClock_, which is built from it; members are destroyed in reverse
  // order, so the scoped object goes while this clock still exists.
  FakeClock clock_{EncodeDateTime(2026, 6, 15, 10, 30, 0, 0)};
  ScopedClock scopedClock_{clock_};
};

// ---- widths and trimming

TEST_F(NqStrUtilsTest, StartsWithAndBlanks) {
  EXPECT_TRUE(StartsWith(u"abc", u""));
  EXPECT_TRUE(StartsWith(u"abc", u"ab"));
  EXPECT_TRUE(StartsWith(u"abc", u"abc"));
  EXPECT_FALSE(StartsWith(u"abc", u"abcd"));
  EXPECT_FALSE(StartsWith(u"abc", u"AB"));
  EXPECT_FALSE(StartsWith(u"", u"a"));

  // Only the blank character is removed, wherever it stands; the tab stays.
  EXPECT_EQ(RemoveSpaces(u" a b\tc "), u"ab\tc");
  EXPECT_EQ(TrimSpaces(u"  \ta b\r\n  "), u"\ta b\r\n");
  EXPECT_EQ(TrimSpaces(u"    "), u"");
  // Only blanks go: NUL, a tab or U+00A0 at the end stays.
  EXPECT_EQ(TrimTrailingSpaces(u" 1 2  "), u" 1 2");
  // The lengths are given because a literal without one would end at the embedded NUL, and the
  // case would then test only the text 1.
  EXPECT_EQ(TrimTrailingSpaces(String(u"1\0 ", 3)), String(u"1\0", 2));
  EXPECT_EQ(TrimTrailingSpaces(u"1\t \u00A0"), u"1\t \u00A0");
  EXPECT_EQ(TrimTrailingSpaces(u"   "), u"");
  EXPECT_EQ(Spaces(3), u"   ");
  EXPECT_EQ(Spaces(0), u"");
  EXPECT_EQ(Spaces(-2), u"");
  EXPECT_EQ(RepeatChar(u'x', 4), u"xxxx");
  EXPECT_EQ(RepeatChar(u'x', -1), u"");
}

// Both functions keep the first characters when the text is too long, so 12345 at width 3 gives
// 123 on either side; they differ only in where the fill goes. A width of zero or less gives an
// empty text.
TEST_F(NqStrUtilsTest, PadCutsThenFills) {
  const struct {
    const char16_t* s;
    int width;
    const char16_t* left;
    const char16_t* right;
  } cases[] = {
      {u"12345", 3, u"123", u"123"},
      {u"7", 3, u"007", u"700"},
      {u"", 2, u"00", u"00"},
      {u"abc", 3, u"abc", u"abc"},
      {u"abc", 0, u"", u""},
      {u"abc", -1, u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadLeft(c.s, c.width, u'0'), c.left) << Narrow(c.s) << " " << c.width;
    EXPECT_EQ(PadRight(c.s, c.width, u'0'), c.right) << Narrow(c.s) << " " << c.width;
  }
}

// Unlike PadLeft, a text longer than the width comes back whole. Width counts characters, not
// UTF-16 units: ab plus one emoji takes four units but counts as three, so width 4 still adds one
// zero.
TEST_F(NqStrUtilsTest, FillLeftFillsAndNeverCuts) {
  const struct {
    const char16_t* s;
    int width;
    const char16_t* filled;
  } cases[] = {
      {u"12", 6, u"000012"},
      {u"123456", 6, u"123456"},
      {u"1234567", 6, u"1234567"},
      {u"", 3, u"000"},
      {u"ab\U0001F600", 4, u"0ab\U0001F600"},  // a surrogate pair is one character
      {u"abc", 0, u"abc"},
      {u"abc", -1, u"abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(FillLeft(c.s, c.width, u'0'), c.filled) << Narrow(c.s) << " " << c.width;
}

TEST_F(NqStrUtilsTest, ZeroPadInt) {
  EXPECT_EQ(ZeroPadInt(7, 3), u"007");
  EXPECT_EQ(ZeroPadInt(12345, 3), u"12345");  // never cut
  // The minus sign counts towards the width and the zeros go in front of it: -5 is two characters,
  // so one zero is added before the sign.
  EXPECT_EQ(ZeroPadInt(-5, 3), u"0-5");      // stated behaviour
  EXPECT_EQ(ZeroPadInt(0, 0), u"0");
  EXPECT_EQ(ZeroPadInt(2024, 4), u"2024");
}

// ---- numbers

TEST_F(NqStrUtilsTest, NumbersWithDotSeparator) {
  EXPECT_EQ(FloatToStrDot(1234.5), u"1234.5");
  EXPECT_EQ(FloatToStrDot(-0.25), u"-0.25");
  EXPECT_EQ(FloatToStrDot(1.5e20), u"1.5E20");
  EXPECT_DOUBLE_EQ(StrToFloatDot(u"1234.5"), 1234.5);
  EXPECT_DOUBLE_EQ(StrToFloatDot(u"-0.25"), -0.25);
  // The comma is the process's decimal separator here, yet it is refused: this function accepts
  // the dot only, whatever the settings say.
  EXPECT_THROW(StrToFloatDot(u"1,5"), EConvertError);
  EXPECT_THROW(StrToFloatDot(u""), EConvertError);
  EXPECT_THROW(StrToFloatDot(u"abc"), EConvertError);
  EXPECT_EQ(FormatSettings.DecimalSeparator, u',');  // the process settings are untouched
}

TEST_F(NqStrUtilsTest, FormatNumberUsesProcessFormat) {
  EXPECT_EQ(FormatNumber(2, 1234567.891), u"1.234.567,89");
  // Rounding comes before grouping: 999.5 with no decimals becomes 1000, which then needs a
  // thousands separator.
  EXPECT_EQ(FormatNumber(0, 999.5), u"1.000");
  EXPECT_EQ(FormatNumber(3, -0.5), u"-0,500");
}

// ---- line breaks

TEST_F(NqStrUtilsTest, RemoveLineBreaks) {
  // A CR LF pair or a lone CR becomes one blank, while a lone LF stays, so the result can still
  // hold line breaks.
  EXPECT_EQ(RemoveLineBreaks(u"a\r\nb\rc\nd"), u"a b c\nd");
  EXPECT_EQ(RemoveLineBreaks(u"\r\n\r\n"), u"  ");
  EXPECT_EQ(RemoveLineBreaks(u"x\r"), u"x ");
}

TEST_F(NqStrUtilsTest, EncodeAndDecodeLineBreaksInPlace) {
  const struct {
    const char16_t* plain;
    const char16_t* encoded;
    const char16_t* decoded;  // LF is dropped by the encoding
  } cases[] = {
      {u"a\r\nb", u"a\\nb", u"a\rb"},
      {u"c:\\dir\\n", u"c:\\bdir\\bn", u"c:\\dir\\n"},
      {u"\\\\", u"\\b\\b", u"\\\\"},
      {u"\\b", u"\\bb", u"\\b"},
      {u"x\ny", u"xy", u"xy"},
      {u"", u"", u""},
  };
  // Encoding writes a CR as backslash n and a backslash as backslash b, which keeps a typed
  // backslash n apart from a real break. Decoding gives back only the CR, so a text with CR LF
  // does not return to its first form.
  for (const auto& c : cases) {
    String s = c.plain;
    EncodeLineBreaks(s);
    EXPECT_EQ(s, c.encoded) << Narrow(c.plain);
    DecodeLineBreaks(s);
    EXPECT_EQ(s, c.decoded) << Narrow(c.plain);
  }
  String other = u"\\x\\";  // a backslash before anything else, and one at the end, stay
  DecodeLineBreaks(other);
  EXPECT_EQ(other, u"\\x\\");
}

// ---- edit masks

TEST_F(NqStrUtilsTest, EditMasksByLength) {
  EXPECT_EQ(PhoneEditMask(u"1234567"), u"999\\-9999;0; ");
  EXPECT_EQ(PhoneEditMask(u"12345678"), u"9999\\-9999;0; ");
  EXPECT_EQ(PhoneEditMask(u"123456789"), u"99999\\-9999;0; ");
  // Lengths other than 7, 8 and 9 fall back to a mask of nine digits without separators. Note that
  // this mask is shorter than the ten digits given here.
  EXPECT_EQ(PhoneEditMask(u"1234567890"), u"999999999;0; ");
  EXPECT_EQ(PhoneEditMask(u""), u"999999999;0; ");
  EXPECT_EQ(CpfCnpjEditMask(u"11144477735"), u"999\\.999\\.999\\-99;0; ");
  EXPECT_EQ(CpfCnpjEditMask(u"11222333000181"), u"99\\.999\\.999\\/9999\\-99;0; ");
  EXPECT_EQ(CpfCnpjEditMask(u"123"), u"99999999999999;0; ");
  EXPECT_EQ(ApplyEditMask(u"1234567", PhoneEditMask(u"1234567")), u"123-4567");
}

// ---- small predicates

TEST_F(NqStrUtilsTest, StrInArrayAndIdentifiers) {
  EXPECT_TRUE(StrInArray(u"b", {u"a", u"b"}));
  EXPECT_FALSE(StrInArray(u"B", {u"a", u"b"}));
  EXPECT_FALSE(StrInArray(u"", {}));
  const std::vector<String> list{u"CRE", u"CPA"};
  EXPECT_TRUE(StrInArray(u"CPA", list));
  EXPECT_FALSE(StrInArray(u"cpa", list));

  // An empty path stays empty; adding the backslash would turn no folder at all into the root
  // folder.
  EXPECT_EQ(AddTrailingBackslash(u""), u"");
  EXPECT_EQ(AddTrailingBackslash(u"c:\\dir"), u"c:\\dir\\");
  EXPECT_EQ(AddTrailingBackslash(u"c:\\dir\\"), u"c:\\dir\\");

  EXPECT_TRUE(IsIdentifierText(u"EMP_Codigo1"));
  EXPECT_TRUE(IsIdentifierText(u"_"));
  EXPECT_FALSE(IsIdentifierText(u""));
  EXPECT_FALSE(IsIdentifierText(u"a b"));
  // Only ASCII letters, digits and the underscore pass in these cases; accented letters are
  // refused even though they are letters.
  EXPECT_FALSE(IsIdentifierText(u"ação"));
  EXPECT_FALSE(IsIdentifierText(u"x;drop"));
}

TEST_F(NqStrUtilsTest, RemoveAccents) {
  EXPECT_EQ(RemoveAccents(u"ÀÁÂÃÄ Ç ÈÉÊË ÌÍÎÏ ÒÓÔÕ ÙÚÛÜ"), u"AAAAA C EEEE IIII OOOO UUUU");
  EXPECT_EQ(RemoveAccents(u"àáâãä ç èéêë ìíîï òóôõ ùúûü ª º"), u"aaaaa c eeee iiii oooo uuuu a o");
  // Only the accented letters of the two rows above are mapped. Others, even Ñ and Ö, pass through
  // unchanged, so the result is not sure to be ASCII.
  EXPECT_EQ(RemoveAccents(u"ÑñÖöÅåÝÿ"), u"ÑñÖöÅåÝÿ");
  EXPECT_EQ(RemoveAccents(u"Atenção: São Paulo"), u"Atencao: Sao Paulo");
}

// ---- fields

TEST_F(NqStrUtilsTest, GetToken) {
  // Fields are numbered from 1. An empty field and a number outside the range both give an empty
  // text, so a caller cannot tell a missing field from an empty one.
  const struct {
    const char16_t* s;
    int n;
    const char16_t* expected;
  } cases[] = {
      {u"a||c", 1, u"a"}, {u"a||c", 2, u""}, {u"a||c", 3, u"c"}, {u"a||c", 4, u""},
      {u"a||c", 0, u""},  {u"a||c", -1, u""}, {u"a|", 2, u""},   {u"a|", 1, u"a"},
      {u"", 1, u""},      {u"|x", 1, u""},    {u"|x", 2, u"x"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetToken(c.s, c.n, u'|'), c.expected) << Narrow(c.s) << " " << c.n;
}

TEST_F(NqStrUtilsTest, SplitByChar) {
  // An empty text has no fields, but otherwise there is one more field than delimiters: a trailing
  // delimiter adds an empty last field, and a lone one gives two. Blanks are kept.
  const struct {
    const char16_t* s;
    std::vector<String> expected;
  } cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a;b;", {u"a", u"b", u""}},
      {u";", {u"", u""}},
      {u" a ;b", {u" a ", u"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitByChar(c.s, u';'), c.expected) << Narrow(c.s);
}

TEST_F(NqStrUtilsTest, SplitToStringArrayStopsAtFirstEmptyField) {
  // Fields are trimmed, and the first empty one ends the list: in the first row c is never
  // reached, and a leading delimiter gives an empty list. The row of twelve shows that a longer
  // list comes back whole.
  const struct {
    const char16_t* s;
    std::vector<String> expected;
  } cases[] = {
      {u"a; b;;c", {u"a", u"b"}},
      {u"", {}},
      {u" x ;\ty\t", {u"x", u"y"}},
      {u";a", {}},
      {u"1;2;3;4;5;6;7;8;9;10;11;12", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitToStringArray(c.s, u';'), c.expected) << Narrow(c.s);
}

TEST_F(NqStrUtilsTest, NextFieldMovesPastDelimiter) {
  // Positions count from 1. The text has 11 characters with delimiters at 5, 7 and 8, so the calls
  // leave 6, 8 and 9. The last field ends as if a delimiter stood at 12, which gives 13; callers
  // can compare the position with the length to see the end.
  const String s = u" ab ;c;; d ";
  int position = 1;
  EXPECT_EQ(NextField(s, position, u';'), u"ab");
  EXPECT_EQ(position, 6);
  EXPECT_EQ(NextField(s, position, u';'), u"c");
  EXPECT_EQ(position, 8);
  EXPECT_EQ(NextField(s, position, u';'), u"");
  EXPECT_EQ(position, 9);
  EXPECT_EQ(NextField(s, position, u';'), u"d");
  EXPECT_EQ(position, 13);  // past the end
  EXPECT_EQ(NextField(s, position, u';'), u"");
  EXPECT_EQ(position, 13);
  position = 0;  // taken as 1
  EXPECT_EQ(NextField(s, position, u';'), u"ab");
}

// ---- escaped one-line form and hexadecimal pairs

TEST_F(NqStrUtilsTest, EscapeText) {
  // A backslash and a number sign get a backslash in front, because both start an escape. A CR LF
  // pair becomes backslash n, while a CR or LF on its own is written as # with two hexadecimal
  // digits, so the two forms stay distinct.
  const struct {
    String plain;
    String escaped;
  } cases[] = {
      {u"\t", u"#09"},
      {u"a\\b", u"a\\\\b"},
      {u"\r\n", u"\\n"},
      {u"#1", u"\\#1"},
      {u"\r", u"#0D"},
      {u"\n", u"#0A"},
      {u"\n\r", u"#0A#0D"},
      {String(1, u'\x7F'), u"#7F"},
      {u"é\u00FE\u00FF", u"é\u00FE#FF"},
      {String(1, u'\0'), u"#00"},
      {u"€", u"#AC"},  // U+20AC: above 255, only the low byte is kept
      {u"Olá, mundo!", u"Olá, mundo!"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeText(c.plain), c.escaped) << Narrow(c.plain);
  for (const auto& c : cases) {
    // Its escape #AC reads back as U+00AC, another character, so this row is checked in one
    // direction only.
    if (c.plain == u"€") continue;  // not reversible by design
    EXPECT_EQ(UnescapeText(c.escaped), c.plain) << Narrow(c.escaped);
  }
}

TEST_F(NqStrUtilsTest, EscapeTextRoundTripsEveryByte) {
  for (int code = 0; code <= 255; ++code) {
    const String one(1, static_cast<Char>(code));
    const String escaped = EscapeText(one);
    // The escaped form must hold no control characters, nor codes 127 and 255, so it stays on one
    // line.
    for (Char c : escaped) EXPECT_TRUE(c >= 32 && c != 127 && c != 255) << code;
    EXPECT_EQ(UnescapeText(escaped), one) << code;
  }
  String all;
  for (int code = 0; code <= 255; ++code) all += static_cast<Char>(code);
  // In the counted sequence LF comes before CR with two codes between them, so a CR LF pair has to
  // be added to be covered. The backslash and number sign at the end check the escapes at the end
  // of a text.
  all += u"\r\n\\#";
  EXPECT_EQ(UnescapeText(EscapeText(all)), all);
}

TEST_F(NqStrUtilsTest, UnescapeTextOfIncompleteOrOddEscapes) {
  const struct {
    const char16_t* escaped;
    String plain;
  } cases[] = {
      {u"abc\\", u"abc\\"},   // lone backslash at the end
      {u"#", u"#"},
      {u"x#4", u"x#4"},       // "#" with one character after it
      {u"#41", u"A"},
      {u"#4a", u"J"},         // lower-case digits
      {u"#zz", String(1, static_cast<Char>(239))},  // bad digits: (0*16 + 0 - 17) mod 256
      {u"\\q", u"q"},
      {u"\\n\\n", u"\r\n\r\n"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeText(c.escaped), c.plain) << Narrow(c.escaped);
}

TEST_F(NqStrUtilsTest, ByteToHexAndHexPairToByte) {
  EXPECT_EQ(ByteToHex(0), u"00");
  EXPECT_EQ(ByteToHex(0x0A), u"0A");
  EXPECT_EQ(ByteToHex(0xFF), u"FF");
  for (int value = 0; value <= 255; ++value)
    EXPECT_EQ(HexPairToByte(ByteToHex(static_cast<std::uint8_t>(value))), value);
  // Each digit counts by its position from 1 in the list of hexadecimal digits, or 0 if it is
  // missing or unknown. The value is high * 16 + low - 17, modulo 256, where 17 removes the
  // surplus one of both positions. For ff that is 16 * 16 + 16 - 17 = 255; for 0G it is 16 + 0 -
  // 17 = -1, again 255. Characters after the second are ignored.
  const struct {
    const char16_t* pair;
    int expected;
  } cases[] = {
      {u"ff", 255}, {u"7f", 127}, {u"4", 63} /* (5*16 + 0 - 17) */, {u"", 239},
      {u"G0", 240} /* (0 + 1 - 17) mod 256 */, {u"0G", 255}, {u"41xyz", 0x41},
  };
  for (const auto& c : cases) EXPECT_EQ(HexPairToByte(c.pair), c.expected) << Narrow(c.pair);
}

// The text is turned into UTF-8 before encoding: ção has three characters but five bytes, hence
// eight output characters with one padding sign. The long row makes sure that no line break is
// inserted after 76 characters.
TEST_F(NqStrUtilsTest, EncodeBase64) {
  const struct {
    const char16_t* text;
    const char16_t* base64;
  } cases[] = {
      {u"", u""},        {u"f", u"Zg=="},       {u"fo", u"Zm8="},
      {u"foo", u"Zm9v"}, {u"foobar", u"Zm9vYmFy"}, {u"ção", u"w6fDo28="},  // UTF-8 bytes
      {u"usuario:senha com espaço longa o bastante para passar de 76 caracteres sem quebra",
       u"dXN1YXJpbzpzZW5oYSBjb20gZXNwYcOnbyBsb25nYSBvIGJhc3RhbnRlIHBhcmEgcGFzc2FyIGRlIDc2IGNhcmFjdGVyZXMgc2VtIHF1ZWJyYQ=="},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeBase64(c.text), c.base64) << Narrow(c.text);
}

// ---- dates

TEST_F(NqStrUtilsTest, DatePartsAndMonthBounds) {
  const TDateTime d = EncodeDateTime(2024, 3, 5, 18, 5, 9, 250);
  EXPECT_EQ(DateOnly(d), EncodeDate(2024, 3, 5));
  // The time is the fraction of a day left after taking off a large whole number, so some
  // precision is lost and an exact comparison could fail.
  EXPECT_NEAR(TimeOnly(d), EncodeTime(18, 5, 9, 250), 1e-9);
  EXPECT_EQ(YearOfDate(d), 2024);
  EXPECT_EQ(MonthOfDate(d), 3);
  EXPECT_EQ(FirstDayOfMonth(d), EncodeDate(2024, 3, 1));
  EXPECT_EQ(LastDayOfMonth(d), EncodeDate(2024, 3, 31));
  // Adding 0.5 puts the time at noon; the expected result is a whole date, so the time part must
  // be dropped on the way.
  for (int day = 1; day <= 29; ++day)
    EXPECT_EQ(LastDayOfMonth(EncodeDate(2024, 2, day) + 0.5), EncodeDate(2024, 2, 29)) << day;
  EXPECT_EQ(LastDayOfMonth(EncodeDate(2023, 2, 10)), EncodeDate(2023, 2, 28));
  EXPECT_EQ(LastDayOfMonth(EncodeDate(2024, 12, 31)), EncodeDate(2024, 12, 31));
  // Date 0 is 30 December 1899, so its month starts 29 days earlier, at a negative value.
  EXPECT_EQ(FirstDayOfMonth(0), EncodeDate(1899, 12, 1));
}

TEST_F(NqStrUtilsTest, PeriodTexts) {
  const TDateTime d = EncodeDate(2024, 3, 5);
  EXPECT_EQ(DateToYearMonthDay(d), u"20240305");
  EXPECT_EQ(DateToMonthYear(d), u"032024");
  EXPECT_EQ(DateToYearMonth(d), u"202403");
  EXPECT_EQ(MonthYearToYearMonth(u"032024"), u"202403");
  EXPECT_EQ(YearMonthToMonthYear(u"202403"), u"032024");
  EXPECT_EQ(MonthYearToYearMonth(u"03"), u"03");  // short texts give what is there
  EXPECT_EQ(YearMonthToMonthYear(u""), u"");
}

// A period is two digits of month and four of year. A bad one must give 0 from all three
// functions, so the month bounds cannot simply be taken from the failed date: the last day of the
// month of date 0 would be 1, not 0.
TEST_F(NqStrUtilsTest, PeriodToDates) {
  const struct {
    const char16_t* period;
    TDateTime date, first, last;
  } cases[] = {
      {u"032024", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)},
      {u"022024", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
      {u"122023", EncodeDate(2023, 12, 1), EncodeDate(2023, 12, 1), EncodeDate(2023, 12, 31)},
      {u"132024", 0, 0, 0},  // month 13
      {u"002024", 0, 0, 0},
      {u"ab2024", 0, 0, 0},
      {u"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MonthYearToDate(c.period), c.date) << Narrow(c.period);
    EXPECT_EQ(MonthYearFirstDay(c.period), c.first) << Narrow(c.period);
    EXPECT_EQ(MonthYearLastDay(c.period), c.last) << Narrow(c.period);
  }
}

TEST_F(NqStrUtilsTest, SafeStrToDate) {
  // Blanks are removed inside the text too, not just at its ends. Failure gives 0, the same value
  // as 30 December 1899, so callers cannot tell that date from an error.
  EXPECT_EQ(SafeStrToDate(u"15/03/2024"), EncodeDate(2024, 3, 15));
  EXPECT_EQ(SafeStrToDate(u" 15 / 03 / 2024 "), EncodeDate(2024, 3, 15));
  EXPECT_EQ(SafeStrToDate(u"31/02/2024"), 0);
  EXPECT_EQ(SafeStrToDate(u"abc"), 0);
  EXPECT_EQ(SafeStrToDate(u""), 0);
}

TEST_F(NqStrUtilsTest, DateAndTimeWithOwnFormat) {
  const TDateTime d = EncodeDateTime(2024, 3, 15, 18, 5, 9, 0);
  EXPECT_EQ(DateToStrFmt(u"yyyy/mm/dd", d), u"2024/03/15");
  EXPECT_EQ(DateToStrFmt(u"dd/mm/yy", d), u"15/03/24");
  EXPECT_EQ(TimeToStrFmt(u"hh:nn", d), u"18:05");
  EXPECT_EQ(TimeToStrFmt(u"hh:nn:ss", d), u"18:05:09");
  EXPECT_EQ(FormatSettings.ShortDateFormat, u"dd/MM/yyyy");  // private copies only
  EXPECT_EQ(FormatSettings.LongTimeFormat, u"hh:mm:ss");
}

// An edit field left unfilled, with underscores or blanks between the slashes, counts as invalid,
// just like an impossible day such as 29 February 2023.
TEST_F(NqStrUtilsTest, IsValidDate) {
  const struct {
    const char16_t* text;
    bool valid;
  } cases[] = {
      {u"__/__/____", false}, {u"  /  /    ", false}, {u"", false},          {u"   ", false},
      {u"31/02/2024", false}, {u"29/02/2024", true},  {u"29/02/2023", false}, {u"15/03/2024", true},
      {u" 15/03/2024 ", true}, {u"abc", false},        {u"//", false},        {u"32/01/2024", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidDate(c.text), c.valid) << Narrow(c.text);
}

// Minutes and seconds may be left blank, but the hour must be there, and the parts that are filled
// in must be in range.
TEST_F(NqStrUtilsTest, IsValidTime) {
  const struct {
    const char16_t* text;
    bool valid;
  } cases[] = {
      {u"12:30:45", true}, {u"12:  :  ", true}, {u"12:30:  ", true}, {u"23:59:59", true},
      {u"25:00:00", false}, {u"12:61:00", false}, {u"ab:cd:ef", false}, {u"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidTime(c.text), c.valid) << Narrow(c.text);
}

// Two-digit years fall into a window from 80 years back to 19 ahead. In 2026 that is 1946 to 2045,
// so 46 becomes 1946 and 45 becomes 2045. Missing or unreadable parts become zeros, so the result
// has the shape of a date but need not be one, as 00/00/2000 shows; validity has to be checked
// separately.
TEST_F(NqStrUtilsTest, NormalizeDateTextIn2026) {
  const struct {
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"5/3/_", u"05/03/2000"},    {u"1/2/3", u"01/02/2003"},      {u"1/1/46", u"01/01/1946"},
      {u"1/1/45", u"01/01/2045"},   {u"1/1/00", u"01/01/2000"},     {u"1/1/99", u"01/01/1999"},
      {u"15/08/1999", u"15/08/1999"}, {u"_1/_2/2024", u"01/02/2024"}, {u"1 5/0 8/2 4", u"15/08/2024"},
      {u"__/__/____", u"00/00/2000"}, {u"", u"00/00/2000"},          {u"ab/cd/ef", u"00/00/2000"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDateText(c.text), c.expected) << Narrow(c.text);
}

TEST_F(NqStrUtilsTest, NormalizeDateTextWindowFollowsTheClock) {
  // The window is computed from the clock at each call: moving the clock four years on moves both
  // ends by four.
  clock_.SetNow(EncodeDate(2030, 1, 1));  // window 1950 .. 2049
  EXPECT_EQ(NormalizeDateText(u"1/1/49"), u"01/01/2049");
  EXPECT_EQ(NormalizeDateText(u"1/1/50"), u"01/01/1950");
}

// Missing or non-numeric parts become 00, and single digits get a leading zero.
TEST_F(NqStrUtilsTest, NormalizeTimeText) {
  EXPECT_EQ(NormalizeTimeText(u"9:5:"), u"09:05:00");
  EXPECT_EQ(NormalizeTimeText(u"12:30:45"), u"12:30:45");
  EXPECT_EQ(NormalizeTimeText(u""), u"00:00:00");
  EXPECT_EQ(NormalizeTimeText(u"x:1"), u"00:01:00");
}

}  // namespace
