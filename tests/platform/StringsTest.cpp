/*
 * Checks the platform text functions: conversion between text and numbers, case folding,
 * comparison, one-based substring edits, quoting, line breaks and the escaping of control
 * characters. Many tests walk a table of inputs and expected results, and SCOPED_TRACE names the
 * row when one fails. The tests share no state and can run in any order. They do lean on common
 * functions, though: the escape tests read hexadecimal back through StrToInt, so a change in its
 * "$" form shows up there too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// Traces and failure messages are built from narrow strings, while the texts under test hold
// 16-bit units, hence the conversion.
std::string U8(StringView s) { return StringToUtf8(s); }

// ---- integers

TEST(StrToInt, AcceptsDecimalAndHexadecimal) {
  struct Case {
    String text;
    int value;
  };
  // The sign stands before the hexadecimal prefix, so "-$10" is the negative of 16. The lowest int
  // is written as a subtraction because 2147483648 alone does not fit an int.
  const Case cases[] = {
      {u"0", 0},
      {u"123", 123},
      {u"-123", -123},
      {u"+7", 7},
      {u"  12", 12},  // leading blanks are skipped
      {u"007", 7},
      {u"2147483647", 2147483647},
      {u"-2147483648", -2147483647 - 1},
      {u"$FF", 255},
      {u"$ff", 255},
      {u"0x1F", 31},
      {u"x1A", 26},
      {u"-$10", -16},
      {u"$FFFFFFFF", -1},  // hexadecimal wraps into the signed range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(StrToInt(c.text), c.value);
    int v = 0;
    EXPECT_TRUE(TryStrToInt(c.text, v));
    EXPECT_EQ(v, c.value);
  }
}

TEST(StrToInt, RejectsBadTextAndOverflow) {
  // Each text is one step away from an accepted one. Blanks may lead but not trail, and a tab is
  // no leading blank. A bare sign or prefix has no digits. "$FFFFFFFF" fills 32 bits and wraps,
  // but "$100000000" needs a 33rd bit and is refused, as is decimal 2147483648, one above the
  // maximum.
  const String bad[] = {u"",   u" ",   u"12 ",        u"1.0",         u"1,0",          u"abc", u"1 2", u"-",
                        u"+",  u"$",   u"$G",         u"0x",          u"2147483648",   u"-2147483649",
                        u"$100000000", u"99999999999999999999", u"1e3", u"\t12"};
  for (const auto& s : bad) {
    SCOPED_TRACE(U8(s));
    // A marker no row could yield by partial parsing: storing the 12 of "12 " or a plain 0 before
    // failing would show.
    int v = 77;
    EXPECT_FALSE(TryStrToInt(s, v));
    EXPECT_EQ(v, 77);  // untouched on failure
    EXPECT_THROW(StrToInt(s), EConvertError);
    EXPECT_EQ(StrToIntDef(s, -9), -9);
  }
  // FAIL() is reached only when nothing is thrown. The explicit catch is there to check the
  // message, which quotes the rejected text; EXPECT_THROW above checks the type alone.
  try {
    StrToInt(u"1.0");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'1.0' is not a valid integer value");
  }
}

TEST(StrToInt64, FullRangeAndOverflow) {
  EXPECT_EQ(StrToInt64(u"9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), INT64_MIN);
  // The first value StrToInt refuses is an ordinary one here, while sixteen F digits fill all 64
  // bits and so read as -1.
  EXPECT_EQ(StrToInt64(u"2147483648"), 2147483648LL);
  EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
  EXPECT_THROW(StrToInt64(u"-9223372036854775809"), EConvertError);
  // "x" is a valid prefix and "1" a valid digit, but "y" spoils the whole text: the default comes
  // back, not the 1 read so far.
  EXPECT_EQ(StrToInt64Def(u"x1y", 5), 5);
  std::int64_t v = 0;
  EXPECT_FALSE(TryStrToInt64(u"", v));
}

TEST(IntToText, DecimalAndHex) {
  EXPECT_EQ(IntToStr(0), u"0");
  EXPECT_EQ(IntToStr(-42), u"-42");
  EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
  // The second argument is a minimum width, filled with zeros on the left. Zero still gives one
  // digit when the width is 0.
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  EXPECT_EQ(IntToHex(0xABCDEF, 2), u"ABCDEF");  // never cut
  EXPECT_EQ(IntToHex(0, 0), u"0");
  // The argument's type picks the length of a negative number: 64 bits give sixteen digits, a
  // plain int gives eight. The cast and the braces below are therefore part of the test.
  EXPECT_EQ(IntToHex(static_cast<std::uint64_t>(-1), 1), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFF");  // an int keeps its 32-bit form
  EXPECT_EQ(IntToHex(std::int64_t{-2}, 1), u"FFFFFFFFFFFFFFFE");
}

TEST(Booleans, TextAndBack) {
  EXPECT_EQ(BoolToStr(true), u"-1");
  EXPECT_EQ(BoolToStr(false), u"0");
  EXPECT_EQ(BoolToStr(true, true), u"True");
  EXPECT_EQ(BoolToStr(false, true), u"False");
  struct Case {
    String text;
    bool value;
  };
  // Besides the two words, in either case, a number is accepted and any value but zero is true.
  // "0,5" counts as true because it is not cut to 0 first.
  const Case cases[] = {{u"True", true}, {u"TRUE", true}, {u"false", false}, {u"-1", true},
                        {u"0", false},   {u"2", true},    {u"0,5", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(StrToBool(c.text), c.value);
  }
  bool b = false;
  EXPECT_FALSE(TryStrToBool(u"yes", b));
  EXPECT_FALSE(TryStrToBool(u"", b));
  EXPECT_THROW(StrToBool(u"sim"), EConvertError);
}

// ---- case and comparison

TEST(Case, AsciiAndAnsi) {
  EXPECT_EQ(AnsiUpperCase(u"ação"), u"AÇÃO");
  EXPECT_EQ(AnsiLowerCase(u"AÇÃO É ÚNICA"), u"ação é única");
  // These pairs do not follow the distance of 32 between "a" and "A": ÿ is U+00FF and Ÿ U+0178,
  // while œ and Œ are neighbours. Subtracting 32 from ÿ would give ß.
  EXPECT_EQ(AnsiUpperCase(u"ÿœšž"), u"ŸŒŠŽ");
  EXPECT_EQ(AnsiUpperCase(u"ß×÷µ1"), u"ß×÷µ1");  // no single upper case: unchanged
  EXPECT_EQ(UpperCase(u"ação"), u"AçãO");         // ASCII only
  EXPECT_EQ(LowerCase(u"AÇÃO"), u"aÇÃo");
  EXPECT_EQ(UpCase(u'q'), u'Q');
  EXPECT_EQ(UpCase(u'ç'), u'ç');
}

// Reduces a comparison result to -1, 0 or 1, so the tables rely on its sign and not its size: 5
// gives 1 - 0 = 1, and -5 gives 0 - 1 = -1.
int SignOf(int v) { return (v > 0) - (v < 0); }

TEST(Compare, OrdinalAndCaseInsensitive) {
  struct Case {
    String a, b;
    int str, text;  // signs of CompareStr and CompareText
  };
  // The two columns part where folding changes the order: "B" (0x42) is below "a" (0x61), but
  // above it once "a" becomes "A" (0x41). For "ação" against "AÇÃO" the first letters fold alike,
  // then ç (0xE7) stays above Ç (0xC7).
  const Case cases[] = {
      {u"abc", u"abc", 0, 0},  {u"abc", u"ABC", 1, 0},  {u"a", u"b", -1, -1},  {u"ab", u"abc", -1, -1},
      {u"", u"", 0, 0},        {u"B", u"a", -1, 1},     {u"ação", u"AÇÃO", 1, 1},  // CompareText folds ASCII only
      {u"_", u"a", -1, 1},     // CompareText folds to upper case: "_" sorts after "A"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.a) + " vs " + U8(c.b));
    EXPECT_EQ(SignOf(CompareStr(c.a, c.b)), c.str);
    EXPECT_EQ(SignOf(CompareText(c.a, c.b)), c.text);
    // The equality functions must agree with the ordering ones, so their expected results are
    // derived from the same columns.
    EXPECT_EQ(SameText(c.a, c.b), c.text == 0);
    EXPECT_EQ(SameStr(c.a, c.b), c.str == 0);
  }
}

TEST(Compare, AnsiOrderIsAlphabetic) {
  EXPECT_TRUE(AnsiSameText(u"AÇÃO", u"ação"));
  EXPECT_FALSE(AnsiSameText(u"acao", u"ação"));
  EXPECT_EQ(AnsiCompareText(u"Ação", u"AÇÃO"), 0);
  EXPECT_LT(AnsiCompareText(u"ação", u"AZUL"), 0);  // ç sorts with c, not after z
  EXPECT_LT(AnsiCompareText(u"acao", u"ação"), 0);  // accents are a lesser difference
  EXPECT_LT(AnsiCompareStr(u"a", u"A"), 0);
  EXPECT_LT(AnsiCompareStr(u"A", u"b"), 0);
  EXPECT_LT(AnsiCompareStr(u"1", u"a"), 0);
  EXPECT_EQ(AnsiCompareStr(u"Ação", u"Ação"), 0);
  EXPECT_NE(AnsiCompareStr(u"Ação", u"ação"), 0);

  // By code units the order would be 10, Abacate, Zebra, ação, zebra, água. Here the base letters
  // b, c and g settle the words in "a" first, and case only decides between zebra and Zebra, lower
  // case first.
  std::vector<String> words = {u"Zebra", u"água", u"ação", u"Abacate", u"zebra", u"10"};
  std::sort(words.begin(), words.end(), [](const String& a, const String& b) { return AnsiCompareStr(a, b) < 0; });
  const std::vector<String> expected = {u"10", u"Abacate", u"ação", u"água", u"zebra", u"Zebra"};
  EXPECT_EQ(words, expected);
}

// Callers hash texts that AnsiCompareText must find equal by their AnsiUpperCase form: the two
// must agree on every pair of characters (Latin-1, Latin Extended-A, Greek, Cyrillic and their
// neighbours), accents and the odd cases (ß, ÿ/Ÿ, ×, ÷) included.
TEST(Compare, AnsiCompareTextEqualsExactlyWhenUpperCaseFormsDo) {
  int diferencas = 0;
  // Starts at 1 to leave out NUL and covers 1279 characters, so about 1.6 million pairs are
  // compared. Widening the range makes the time grow with its square.
  for (char16_t a = 1; a < 0x500; ++a) {
    for (char16_t b = 1; b < 0x500; ++b) {
      const String x(1, a), y(1, b);
      // The counter stands after && so that it moves only on a disagreement. The first five are
      // reported by code point and the rest only counted, which keeps a broad failure readable;
      // the total is checked after the loops.
      if ((AnsiCompareText(x, y) == 0) != (AnsiUpperCase(x) == AnsiUpperCase(y)) && ++diferencas <= 5)
        ADD_FAILURE() << "U+" << std::hex << static_cast<int>(a) << " vs U+" << static_cast<int>(b);
    }
  }
  EXPECT_EQ(diferencas, 0);
  EXPECT_EQ(AnsiCompareText(u"4.0a", u"4.0A"), 0);
  EXPECT_NE(AnsiCompareText(u"4.0a", u"4.0á"), 0);
  EXPECT_NE(AnsiCompareText(u"4.0a", u"4.0a "), 0);
}

// ---- trimming

TEST(Trim, RemovesBlanksAndControlCharacters) {
  // The blank between x and y must survive, since trimming stops at the first character above code
  // 32 from each side.
  const String s = u"\t\r\n x y \x01\x1F ";
  EXPECT_EQ(Trim(s), u"x y");
  EXPECT_EQ(TrimLeft(s), u"x y \x01\x1F ");
  EXPECT_EQ(TrimRight(s), u"\t\r\n x y");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(Trim(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");  // only codes up to 32
}

// ---- substrings

TEST(Copy, ClipsToTheText) {
  struct Case {
    std::int64_t index, count;
    String expected;
  };
  // An index below 1 is read as 1 without shortening the count: -5 with count 2 still gives "ab".
  // A count past the end takes what is left. With INT64_MAX as the count, index plus count would
  // overflow, so clipping has to go by the remaining length.
  const Case cases[] = {{2, 3, u"bcd"},  {1, 6, u"abcdef"}, {0, 2, u"ab"},  {-5, 2, u"ab"}, {5, 10, u"ef"},
                        {6, 1, u"f"},    {7, 1, u""},       {2, 0, u""},    {2, -1, u""},  {INT32_MAX, 5, u""},
                        {3, INT64_MAX, u"cdef"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.count));
    EXPECT_EQ(Copy(u"abcdef", c.index, c.count), c.expected);
  }
  EXPECT_EQ(Copy(u"abcdef", 3), u"cdef");
  EXPECT_EQ(Copy(u"", 1, 1), u"");
}

TEST(Pos, FindsFromOffset) {
  struct Case {
    String sub, s;
    int offset, expected;
  };
  // The result counts from the start of the whole text even when the search starts later: "a" in
  // "abca" from 2 is found at 4. Zero means not found, and is also the answer for an empty pattern
  // or an offset outside the text.
  const Case cases[] = {{u"c", u"abc", 1, 3},  {u"", u"abc", 1, 0},     {u"x", u"abc", 1, 0},   {u"a", u"abca", 2, 4},
                        {u"a", u"abca", 0, 0}, {u"a", u"abca", 5, 0},   {u"bc", u"abc", 2, 2},  {u"abcd", u"abc", 1, 0},
                        {u"ç", u"ação", 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.sub) + " in " + U8(c.s) + " from " + std::to_string(c.offset));
    EXPECT_EQ(Pos(c.sub, c.s, c.offset), c.expected);
  }
}

TEST(Delete, RemovesInsideTheTextOnly) {
  struct Case {
    std::int64_t index, count;
    String expected;
  };
  // Unlike Copy, an index below 1 is not raised to 1: 0 with count 2 leaves the text whole. A
  // count past the end removes the tail, even where adding it to the index would overflow.
  const Case cases[] = {{2, 2, u"adef"}, {1, 1, u"bcdef"}, {0, 2, u"abcdef"}, {7, 1, u"abcdef"},
                        {4, 99, u"abc"}, {3, 0, u"abcdef"}, {3, -2, u"abcdef"}, {6, INT64_MAX, u"abcde"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.count));
    String s = u"abcdef";
    Delete(s, c.index, c.count);
    EXPECT_EQ(s, c.expected);
  }
}

TEST(Insert, ClampsThePosition) {
  struct Case {
    std::int64_t index;
    String expected;
  };
  // Position 4 is one past the last character of "abc" and already means append; anything larger
  // does the same, and anything below 1 means the front.
  const Case cases[] = {{1, u"XYabc"}, {0, u"XYabc"}, {-3, u"XYabc"}, {2, u"aXYbc"}, {4, u"abcXY"}, {99, u"abcXY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    String s = u"abc";
    Insert(u"XY", s, c.index);
    EXPECT_EQ(s, c.expected);
  }
}

TEST(Substrings, LeftRightAndFriends) {
  EXPECT_EQ(LeftStr(u"abc", 2), u"ab");
  EXPECT_EQ(LeftStr(u"abc", 9), u"abc");
  EXPECT_EQ(LeftStr(u"abc", -1), u"");
  EXPECT_EQ(RightStr(u"abc", 2), u"bc");
  EXPECT_EQ(RightStr(u"abc", 9), u"abc");
  EXPECT_EQ(RightStr(u"abc", 0), u"");
  EXPECT_EQ(StringOfChar(u'0', 3), u"000");
  EXPECT_EQ(StringOfChar(u'0', -1), u"");
  EXPECT_EQ(ReverseString(u"ação"), u"oãça");
  // The first argument is a set of characters, not a text to find. The backslash is at 3 and the
  // slash at 5, so the later one wins.
  EXPECT_EQ(LastDelimiter(u"\\/", u"c:\\a/b.txt"), 5);
  EXPECT_EQ(LastDelimiter(u".", u"abc"), 0);
}

TEST(StringReplace, HonoursFlags) {
  struct Case {
    String s, oldP, newP;
    unsigned flags;
    String expected;
  };
  // Without rfReplaceAll only the first match changes, and without rfIgnoreCase "X" is passed over
  // for "x". Ignoring case covers accented letters too. An empty pattern matches nothing, so the
  // call returns the text unchanged.
  const Case cases[] = {
      {u"a-b-c", u"-", u"+", 0, u"a+b-c"},
      {u"a-b-c", u"-", u"+", rfReplaceAll, u"a+b+c"},
      {u"aXbxc", u"x", u"_", rfReplaceAll, u"aXb_c"},
      {u"aXbxc", u"x", u"_", rfReplaceAll | rfIgnoreCase, u"a_b_c"},
      {u"aXbxc", u"x", u"_", rfIgnoreCase, u"a_bxc"},
      {u"AÇÃO ação", u"ação", u"x", rfReplaceAll | rfIgnoreCase, u"x x"},
      {u"aaa", u"aa", u"b", rfReplaceAll, u"ba"},  // no overlap, left to right
      {u"abc", u"", u"x", rfReplaceAll, u"abc"},
      {u"abc", u"b", u"", rfReplaceAll, u"ac"},
      {u"aa", u"a", u"aa", rfReplaceAll, u"aaaa"},  // replacement text is not searched again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.s) + " " + U8(c.oldP) + " " + std::to_string(c.flags));
    EXPECT_EQ(StringReplace(c.s, c.oldP, c.newP, c.flags), c.expected);
  }
}

TEST(Affixes, StartsEndsContains) {
  EXPECT_TRUE(StartsStr(u"ab", u"abc"));
  EXPECT_FALSE(StartsStr(u"AB", u"abc"));
  EXPECT_TRUE(StartsStr(u"", u"abc"));
  // An affix longer than the text must give false without reading beyond it; "xação" below is the
  // same case one character over.
  EXPECT_FALSE(StartsStr(u"abcd", u"abc"));
  EXPECT_TRUE(EndsStr(u"bc", u"abc"));
  EXPECT_FALSE(EndsStr(u"abcd", u"abc"));
  EXPECT_TRUE(StartsText(u"AÇ", u"ação"));
  EXPECT_TRUE(EndsText(u"ÇÃO", u"ação"));
  EXPECT_FALSE(EndsText(u"xação", u"ação"));
  EXPECT_TRUE(ContainsStr(u"abc", u"b"));
  EXPECT_FALSE(ContainsStr(u"abc", u"B"));
  EXPECT_TRUE(ContainsText(u"abc", u"B"));
}

// ---- quoting and line breaks

TEST(Quoting, DoublesAndUndoublesQuotes) {
  EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
  EXPECT_EQ(QuotedStr(u""), u"''");
  // Both quotes are doubled to four and the enclosing pair makes six.
  EXPECT_EQ(QuotedStr(u"''"), u"''''''");
  EXPECT_EQ(AnsiQuotedStr(u"a\"b", u'"'), u"\"a\"\"b\"");
  struct Case {
    String s, expected;
  };
  // Only a text that opens with the quote is unquoted. Reading ends at the first single quote, so
  // "cd" is dropped from 'ab'cd, while a doubled quote yields one and reading goes on: 'a'' gives
  // a'.
  const Case cases[] = {
      {u"'it''s'", u"it's"},  {u"''", u""},       {u"abc", u"abc"},    {u"'abc", u"'abc"},  // unterminated: as is
      {u"'ab'cd", u"ab"},     {u"", u""},         {u"'a''", u"a'"},   {u"x'a'", u"x'a'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.s));
    EXPECT_EQ(AnsiDequotedStr(c.s, u'\''), c.expected);
  }
  EXPECT_EQ(AnsiDequotedStr(AnsiQuotedStr(u"\"x\"", u'"'), u'"'), u"\"x\"");
}

TEST(LineBreaks, AdjustToCrLf) {
  // CR LF in that order is one break and stays one, but LF followed by CR is two, hence the empty
  // line between d and e.
  EXPECT_EQ(AdjustLineBreaks(u"a\nb\rc\r\nd\n\re"), u"a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(AdjustLineBreaks(u"\r"), u"\r\n");
  EXPECT_EQ(AdjustLineBreaks(u"abc"), u"abc");
  EXPECT_EQ(sLineBreak, u"\r\n");
}

// ---- a caller's text inside one line

TEST(EscapeControlCharacters, EscapesWhatBreaksMovesOrHidesALineAndTheBackslash) {
  const struct {
    const char* what;
    String text;
    // Characters to escape beyond the built-in ones; the backslash is escaped whether listed or
    // not.
    String also;
    String escaped;
  } cases[] = {
      {"printable text", u"Receita 3.02 é", u"", u"Receita 3.02 é"},
      {"CR, LF and tab", u"a\r\nb\tc", u"", u"a\\r\\nb\\tc"},
      {"NUL and ESC", String(u"\0\x1B", 2), u"", u"\\x00\\x1B"},
      {"the last C0 control and the first printable character", u"\x1F ", u"", u"\\x1F "},
      {"DEL and the first C1 control", u"~\x7F\u0080", u"", u"~\\x7F\\x80"},
      {"the last C1 control and the first Latin-1 character", u"\u009F\u00A0", u"", u"\\x9F\u00A0"},
      {"the backslash", u"C:\\ERP", u"", u"C:\\\\ERP"},
      {"a bar asked for", u"ZZ|X", u"|", u"ZZ\\x7CX"},
      {"a bar not asked for", u"ZZ|X", u"", u"ZZ|X"},
      {"the escape of a bar written out", u"ZZ\\x7CX", u"|", u"ZZ\\\\x7CX"},
      {"line and paragraph separators", u"a\u2028b\u2029c", u"", u"a\\u2028b\\u2029c"},
      {"direction controls", u"\u200E\u200F\u202A\u202E\u2066\u2069\u061C", u"",
       u"\\u200E\\u200F\\u202A\\u202E\\u2066\\u2069\\u061C"},
      {"zero-width characters", u"\u200B\u2060\uFEFF", u"", u"\\u200B\\u2060\\uFEFF"},
      {"beside them, characters shown as they are", u"\u200A\u2027\u202F\u2065\u2070\uFEFE", u"",
       u"\u200A\u2027\u202F\u2065\u2070\uFEFE"},
      {"a whole surrogate pair", u"\U0001F600", u"", u"\U0001F600"},
      {"halves of pairs alone: a low one before a high one, a high one at the end",
       u"a" + String(1, u'\xDE00') + String(1, u'\xD83D') + u"b" + String(1, u'\xD83D'), u"",
       u"a\\uDE00\\uD83Db\\uD83D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EscapeControlCharacters(c.text, c.also), c.escaped);
  }
}

// The escaped text as a reader takes it back: a backslash and what follows it ("\\", "\r", "\n",
// "\t", "\xHH", "\uHHHH"), every other character as it stands. Empty when the text holds an
// escape no text gives.
String ReadBack(StringView escaped) {
  String text;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != u'\\') {
      text += escaped[i];
      continue;
    }
    // Steps from the backslash to the character that names the escape; a backslash at the very end
    // names none.
    if (++i == escaped.size()) return u"";
    const Char kind = escaped[i];
    if (kind == u'\\' || kind == u'r' || kind == u'n' || kind == u't') {
      text += kind == u'\\' ? u'\\' : kind == u'r' ? u'\r' : kind == u'n' ? u'\n' : u'\t';
      continue;
    }
    const std::size_t digits = kind == u'x' ? 2 : kind == u'u' ? 4 : 0;
    // The last digit sits at i + digits and must lie inside the text. For "\x1B" that is 1 + 2 = 3
    // of size 4, which passes; "\x1" has size 3 and is refused.
    if (digits == 0 || i + digits >= escaped.size()) return u"";
    // The "$" makes StrToInt read the digits as hexadecimal, so "1B" gives 27, the ESC character.
    text += static_cast<Char>(StrToInt(u"$" + String(escaped.substr(i + 1, digits))));
    // Stops on the last digit, as the loop's own increment moves past it.
    i += digits;
  }
  return text;
}

TEST(EscapeControlCharacters, IsOneToOne) {
  // Texts that read alike once a character is escaped and one is not.
  const std::vector<String> texts = {
      u"ZZ|X",          u"ZZ\\x7CX",     u"ZZ\\\\x7CX",   u"a\x1B b",      u"a\\x1B b",     u"\\",
      u"\\\\",          u"\\n",          u"\n",           u"\\u2028",      u"\u2028",       u"a\tb",
      u"a\\tb",         u"\\x",          u"end\\",        u"\u0085|\u202E", u"",            u"x\r\ny",
  };
  std::vector<String> escaped;
  for (const String& text : texts) {
    SCOPED_TRACE(U8(text));
    escaped.push_back(EscapeControlCharacters(text, u"|"));
    EXPECT_EQ(ReadBack(escaped.back()), text);
  }
  // adjacent_find sees only neighbours, so equal results have to be sorted together first.
  std::vector<String> sorted = escaped;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two texts escape alike";
}

}  // namespace
