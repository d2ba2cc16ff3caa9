#include <gtest/gtest.h>

#include "platform/Types.h"

namespace {

std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

TEST(Win1252, AllBytesRoundTrip) {
  const std::string bytes = AllBytes();
  const String text = Win1252ToString(bytes);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(StringToWin1252(text), bytes);
}

TEST(Win1252, MapsHighBytes) {
  struct Case {
    unsigned char byte;
    Char ch;
  };
  const Case cases[] = {
      {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
      {0x93, 0x201C}, {0x96, 0x2013}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE7, 0x00E7},
      {0xE3, 0x00E3}, {0xFF, 0x00FF}, {0x41, u'A'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Win1252ToString(std::string(1, static_cast<char>(c.byte))), String(1, c.ch));
    EXPECT_EQ(StringToWin1252(String(1, c.ch)), std::string(1, static_cast<char>(c.byte)));
  }
}

TEST(Win1252, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(StringToWin1252(u"a\u65E5b"), "a?b");
  EXPECT_EQ(StringToWin1252(u"\u0100"), "?");   // Latin Extended-A outside the code page
  EXPECT_EQ(StringToWin1252(u"\u0085"), "?");   // C1 control that the code page does not keep
  EXPECT_EQ(StringToWin1252(u"x\U0001F600y"), "x?y");  // one "?" per character, not per unit
  EXPECT_EQ(StringToWin1252(u"Ação"), "A\xE7\xE3o");
}

TEST(Utf8, RoundTripsText) {
  const String samples[] = {u"", u"Ação", u"R$ 1.234,56 – “ok”", u"\U0001F600 emoji", u"\u00FF\u0100\u07FF\u0800\uFFFD"};
  for (const auto& s : samples) EXPECT_EQ(Utf8ToString(StringToUtf8(s)), s);
  EXPECT_EQ(StringToUtf8(u"Ação"), "A\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(StringToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToString("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    String text;
  };
  const Case cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                  // cut short at the end
      {"\xC3(", u"\uFFFD("},                  // bad continuation byte is kept
      {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong lead bytes
      {"\xE0\x80\xAF", u"\uFFFD"},            // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},    // above U+10FFFF
      {"\x80x", u"\uFFFDx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Utf8ToString(c.bytes), c.text);
  }
}

TEST(Utf8, LoneSurrogatesAreWrittenAsReplacement) {
  EXPECT_EQ(StringToUtf8(String(1, Char(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(StringToUtf8(String{u'a', Char(0xDC00), u'b'}), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(StringToUtf8(String{Char(0xD83D), u'x'}), "\xEF\xBF\xBDx");
}

// Where a text stops fitting a character set: the first character Windows-1252 has no byte for,
// the first surrogate UTF-8 cannot encode; how many characters a text has, and where its first
// two end.
TEST(Codecs, FirstCharacterASetCannotHoldAndCharacterCount) {
  constexpr std::size_t none = StringView::npos;
  struct Case {
    String text;
    std::size_t nonWin1252;
    std::size_t loneSurrogate;
    std::size_t characters;
    std::size_t afterTwo;
  };
  const Case cases[] = {
      {Win1252ToString(AllBytes()), none, none, 256, 2},
      {u"Câmbio Złoty", 8, none, 12, 2},
      {u"ab\U0001F600", 2, none, 3, 2},
      {u"\U0001F600\U0001F600x", 0, none, 3, 4},
      {u"a\U0001F600", 1, none, 2, 3},
      {String{u'a', Char(0xD83D)}, 1, 1, 2, 2},               // a high half at the end
      {String{Char(0xDE00), u'a', Char(0xD83D)}, 0, 0, 3, 2},  // a low half first
      {u"\u0085", 0, none, 1, 1},
      {u"", none, none, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    EXPECT_EQ(FindNonWin1252(c.text), c.nonWin1252);
    EXPECT_EQ(FindLoneSurrogate(c.text), c.loneSurrogate);
    EXPECT_EQ(CharacterCount(c.text), c.characters);
    EXPECT_EQ(CharacterOffset(c.text, 2), c.afterTwo);
  }
}

// What a comparison with a column of three characters needs of a text: the text itself when
// the column could hold it, else three characters and the first one after them that is not a
// blank (one blank when only blanks follow), a surrogate pair counted as one.
TEST(Codecs, ThePartOfATextAComparisonWithAShorterColumnNeeds) {
  const struct {
    String text;
    String part;
  } cases[] = {
      {u"ab", u"ab"},
      {u"abc ", u"abc "},
      {u"abc   ", u"abc "},
      {u"abc" + String(40000, u' '), u"abc "},
      {u"abcd" + String(40000, u'e'), u"abcd"},
      {u"abc   d  e", u"abcd"},
      {u"😀bc d", u"😀bcd"},
      {u"abc 😀x", u"abc😀"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text.substr(0, 20)));
    EXPECT_EQ(ComparedPart(c.text, 3), c.part);
  }
}

TEST(Bytes, WidenAndNarrowEachByte) {
  const std::string bytes = AllBytes();
  const String wide = BytesToString(bytes);
  ASSERT_EQ(wide.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(wide[static_cast<std::size_t>(i)], Char(i));
  EXPECT_EQ(StringToBytes(wide), bytes);
  EXPECT_EQ(StringToBytes(u"\u0141\u20AC"), std::string("\x41\xAC"));  // low byte kept
}

TEST(Bytes, PackTwoToACharacterLowHalfFirst) {
  struct Case {
    std::string bytes;
    String expected;
  };
  const Case cases[] = {
      {std::string(), String()},
      {"\x7F", String{0x007F}},
      {"%PDF", String{0x5025, 0x4644}},
      {std::string("\x00\xFF\xFE", 3), String{0xFF00, 0x00FE}},
      {std::string("\x80\x00\x00\x01\xC3", 5), String{0x0080, 0x0100, 0x00C3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    String packed(c.expected.size(), u'\xFFFF');  // every character written, none beyond
    packed.push_back(u'\xFFFF');
    PackBytes(c.bytes, packed.data());
    EXPECT_EQ(packed.substr(0, c.expected.size()), c.expected);
    EXPECT_EQ(packed.back(), u'\xFFFF');
  }
}

// Packing in pieces of an even size, one after the other, gives the text of packing at once.
TEST(Bytes, PackInEvenPiecesAsAtOnce) {
  const std::string bytes = AllBytes() + AllBytes().substr(0, 101);
  String whole((bytes.size() + 1) / 2, u'\0');
  PackBytes(bytes, whole.data());
  String pieces((bytes.size() + 1) / 2, u'\0');
  for (std::size_t at = 0; at < bytes.size(); at += 64)
    PackBytes(std::string_view(bytes).substr(at, 64), pieces.data() + at / 2);
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(whole[0], 0x0100);
  EXPECT_EQ(whole.back(), 100);  // the odd last byte alone
}

}  // namespace
