/*
 * Translates text into strings of element codes, one character for each bar or space, and element
 * codes into pixel widths. "0" to "3" are spaces, "5" to "8" full bars and "A" to "D" short bars,
 * each range running through the four width indexes. EncodeBarcode picks the encoder for a
 * symbology; the encoders build on shared helpers that turn pattern tables into alternating
 * elements. Callers clear the invalid flag, prepare the text, then encode it; both steps may set
 * the flag but do not clear it. Widths come separately from BarcodeWidths, so an element string
 * does not depend on module or ratio.
 */
#include "reports/output/RpBarcodeEncoders.h"

#include <vector>

#include "platform/Strings.h"
#include "reports/engine/RpUtils.h"

// Indexed by TRpBarcodeType, so the rows must keep the order of that enumeration. Name is drawn as
// the control's upper text row; DigitsOnly decides whether non-digits are replaced before
// encoding.
const TRpBarcodeTypeInfoRec TRpBarcodeTypeInfo[RpBarcodeTypeCount] = {
    {u"2OF5 Interleaved", true}, {u"2OF5 Industrial", true}, {u"2OF5 Matrix", true},  {u"Code 39", false},
    {u"Code 39 Extended", false}, {u"Code 128A", false},     {u"Code 128B", false},   {u"Code 128C", true},
    {u"Code 93", false},          {u"Code 93 Extended", false}, {u"MSI", true},       {u"PostNet", true},
    {u"CodaBar", false},          {u"EAN8", true},           {u"EAN13", true},        {u"UPC A", true},
    {u"UPC E0", true},            {u"UPC E1", true},         {u"UPC Supp2", true},    {u"UPC Supp5", true},
    {u"EAN 128A", false},         {u"EAN 128B", false},      {u"EAN 128C", true},
};

namespace {

// ---- element helpers: k is a width index 0 .. 3
Char Bar(int k) { return static_cast<Char>(u'5' + k); }
Char Space(int k) { return static_cast<Char>(u'0' + k); }

// Module counts ("1" to "4") as alternating elements, the first a bar or a space.
void AppendModules(String& out, const char* modules, bool bar) {
  // A count of n becomes width index n - 1: "212222" starting with a bar gives "606161". The
  // counts must stay within 1 to 4, or the codes leave their range.
  for (const char* p = modules; *p; ++p, bar = !bar) out += bar ? Bar(*p - '1') : Space(*p - '1');
}

// Narrow ("0") / wide ("1") flags as alternating elements starting with a bar.
void AppendFlags(String& out, const char16_t* flags) {
  bool bar = true;
  // "000110100" gives "505160605". An odd number of flags ends on a bar, which is why callers add
  // the narrow gap between characters themselves.
  for (const char16_t* p = flags; *p; ++p, bar = !bar) out += bar ? Bar(*p == u'1' ? 1 : 0) : Space(*p == u'1' ? 1 : 0);
}

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

// Zeros in front up to length n; a longer text is kept whole.
String ZeroFill(StringView text, std::size_t n) {
  String out(text);
  if (out.size() < n) out.insert(0, n - out.size(), u'0');
  return out;
}

// Indexed by digit. Each row has exactly two wide flags, so all digits take the same length within
// a symbology.
constexpr const char16_t* kTwoOfFive[10] = {u"00110", u"10001", u"01001", u"11000", u"00101",
                                            u"10100", u"01100", u"00011", u"10010", u"01010"};

// ---- 2 of 5

String Interleaved2of5(StringView text) {
  String out = u"5050";
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const char16_t* bars = kTwoOfFive[text[i] - u'0'];
    const char16_t* spaces = kTwoOfFive[text[i + 1] - u'0'];
    // The first digit of a pair sets the five bars, the second the five spaces between them. For
    // "12" the flags 10001 and 01001 interleave to "6051505061".
    for (int k = 0; k < 5; ++k) {
      out += Bar(bars[k] == u'1' ? 1 : 0);
      out += Space(spaces[k] == u'1' ? 1 : 0);
    }
  }
  return out + u"605";
}

String Industrial2of5(StringView text) {
  String out = u"606050";
  for (Char c : text)
    for (const char16_t* p = kTwoOfFive[c - u'0']; *p; ++p) (out += Bar(*p == u'1' ? 1 : 0)) += u'0';
  return out + u"60506";
}

String Matrix2of5(StringView text) {
  String out = u"705050";
  for (Char c : text) {
    const char16_t* flags = kTwoOfFive[c - u'0'];
    // Here bars and spaces both carry the flags of one digit: "1" gives "60506" and then the
    // narrow space that parts it from the next digit. The "7" in the start and stop patterns is a
    // bar of width index 2.
    for (int k = 0; k < 5; ++k) out += k % 2 == 0 ? Bar(flags[k] == u'1' ? 1 : 0) : Space(flags[k] == u'1' ? 1 : 0);
    out += u'0';
  }
  return out + u"70505";
}

// ---- Code 39

constexpr const char16_t* kCode39Chars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Bar, space, bar ... flags of each character of kCode39Chars, then "*".
constexpr const char16_t* kCode39[44] = {
    u"000110100", u"100100001", u"001100001", u"101100000", u"000110001", u"100110000", u"001110000", u"000100101",
    u"100100100", u"001100100", u"100001001", u"001001001", u"101001000", u"000011001", u"100011000", u"001011000",
    u"000001101", u"100001100", u"001001100", u"000011100", u"100000011", u"001000011", u"101000010", u"000010011",
    u"100010010", u"001010010", u"000000111", u"100000110", u"001000110", u"000010110", u"110000001", u"011000001",
    u"111000000", u"010010001", u"110010000", u"011010000", u"010000101", u"110000100", u"011000100", u"010101000",
    u"010100010", u"010001010", u"000101010", u"010010100"};

// Full-ASCII sequences of the characters 0 .. 127 (Code 39 and, with its shift characters for
// "$", "%", "/" and "+", Code 93).
constexpr const char16_t* kFullAscii[128] = {
    u"%U", u"$A", u"$B", u"$C", u"$D", u"$E", u"$F", u"$G", u"$H", u"$I", u"$J", u"$K", u"$L", u"$M", u"$N", u"$O",
    u"$P", u"$Q", u"$R", u"$S", u"$T", u"$U", u"$V", u"$W", u"$X", u"$Y", u"$Z", u"%A", u"%B", u"%C", u"%D", u"%E",
    u" ",  u"/A", u"/B", u"/C", u"/D", u"/E", u"/F", u"/G", u"/H", u"/I", u"/J", u"/K", u"/L", u"-",  u".",  u"/O",
    u"0",  u"1",  u"2",  u"3",  u"4",  u"5",  u"6",  u"7",  u"8",  u"9",  u"/Z", u"%F", u"%G", u"%H", u"%I", u"%J",
    u"%V", u"A",  u"B",  u"C",  u"D",  u"E",  u"F",  u"G",  u"H",  u"I",  u"J",  u"K",  u"L",  u"M",  u"N",  u"O",
    u"P",  u"Q",  u"R",  u"S",  u"T",  u"U",  u"V",  u"W",  u"X",  u"Y",  u"Z",  u"%K", u"%L", u"%M", u"%N", u"%O",
    u"%W", u"+A", u"+B", u"+C", u"+D", u"+E", u"+F", u"+G", u"+H", u"+I", u"+J", u"+K", u"+L", u"+M", u"+N", u"+O",
    u"+P", u"+Q", u"+R", u"+S", u"+T", u"+U", u"+V", u"+W", u"+X", u"+Y", u"+Z", u"%P", u"%Q", u"%R", u"%S", u"%T"};

int Code39Value(Char c) {
  for (int i = 0; kCode39Chars[i]; ++i)
    if (kCode39Chars[i] == c) return i;
  // The index doubles as the check value, so the order of the characters matters. "*" is not in
  // the list and can't come from the text, since it marks start and stop.
  return -1;
}

String Code39(StringView text, bool extended, bool checkSum, bool& invalid) {
  std::vector<int> values;
  for (Char c : text) {
    if (extended) {
      // Guards the 128-entry table. The character is left out and the rest is still encoded, so
      // the code can be drawn anyway when the control asks for that.
      if (c >= 128) {
        invalid = true;
        continue;
      }
      // One character may become two symbols: "a" is "+A", values 41 and 10. The sequences use
      // only characters of kCode39Chars, so the lookup always succeeds.
      for (const char16_t* p = kFullAscii[c]; *p; ++p) values.push_back(Code39Value(*p));
    } else {
      const int v = Code39Value(c);
      if (v < 0) invalid = true;
      else values.push_back(v);
    }
  }
  // The sum runs over the expanded values, shift characters included. "A1" gives 10 + 1 = 11,
  // which adds "B".
  if (checkSum) {
    int sum = 0;
    for (int v : values) sum += v;
    values.push_back(sum % 43);
  }
  String out;
  AppendFlags(out, kCode39[43]);
  out += u'0';
  for (int v : values) {
    AppendFlags(out, kCode39[v]);
    out += u'0';
  }
  AppendFlags(out, kCode39[43]);
  return out;
}

// ---- Code 128 and GS1-128

// Bar, space ... module counts of the values 0 .. 105; the stop has seven elements.
constexpr const char* kCode128[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
constexpr const char* kCode128Stop = "2331112";
constexpr int kFnc1 = 102;

// set: 0 A, 1 B, 2 C.
String Code128(StringView text, int set, bool gs1) {
  // The start symbols of sets A, B and C are the values 103, 104 and 105. The set stays the same
  // for the whole text.
  std::vector<int> values{103 + set};
  if (gs1) values.push_back(kFnc1);
  if (set == 2) {
    // Set C packs two digits into one symbol, so an odd count gets a leading zero: "123" is
    // encoded as 01 and 23.
    const String digits = text.size() % 2 ? u"0" + String(text) : String(text);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
      values.push_back(IsDigit(digits[i]) && IsDigit(digits[i + 1]) ? (digits[i] - u'0') * 10 + (digits[i + 1] - u'0')
                                                                    : 0);
  } else {
    for (Char c : text) {
      int v = 0;  // a character outside the set is the blank
      // Set A puts the control characters after the printable ones: a line feed (10) has value 74,
      // while "A" (65) has value 33 in both A and B.
      if (set == 0 && c < 32) v = c + 64;
      else if (set == 0 && c < 96) v = c - 32;
      else if (set == 1 && c >= 32 && c < 128) v = c - 32;
      values.push_back(v);
    }
  }
  // The start symbol counts once and every later symbol by its position, FNC1 included. "A" in set
  // B gives 104 + 1 x 33 = 137, and 137 mod 103 = 34. The wide type keeps long texts from
  // overflowing.
  long long sum = values[0];
  for (std::size_t i = 1; i < values.size(); ++i) sum += static_cast<long long>(i) * values[i];
  values.push_back(static_cast<int>(sum % 103));
  String out;
  for (int v : values) AppendModules(out, kCode128[v], true);
  // The six elements of a symbol end on a space, so each next one starts with a bar; the seventh
  // element of the stop closes the code with a bar.
  AppendModules(out, kCode128Stop, true);
  return out;
}

// ---- Code 93

constexpr const char16_t* kCode93Chars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Values 0 .. 46 (43 to 46 the shift characters), then the start/stop character.
constexpr const char* kCode93[48] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111", "211113",
    "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112", "132111", "111123",
    "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111", "112122",
    "112221", "122121", "123111", "121131", "311112", "311211", "321111", "112131", "113121", "211131", "121221",
    "312111", "311121", "122211", "111141"};

int Code93Value(Char c) {
  for (int i = 0; kCode93Chars[i]; ++i)
    if (kCode93Chars[i] == c) return i;
  // Found characters give 0 to 42. The shift values 43 to 46 are never returned here; Code93 adds
  // them itself.
  return -1;
}

int Code93Check(const std::vector<int>& values, int maxWeight) {
  int sum = 0, weight = 1;
  // Weights grow from 1 at the right-most value and start again at 1 after maxWeight. For "A1",
  // values 10 and 1, the sum is 1 x 1 + 10 x 2 = 21.
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += *it * weight;
    weight = weight == maxWeight ? 1 : weight + 1;
  }
  return sum % 47;
}

String Code93(StringView text, bool extended, bool& invalid) {
  std::vector<int> values;
  for (Char c : text) {
    if (!extended) {
      const int v = Code93Value(c);
      if (v < 0) invalid = true;
      else values.push_back(v);
      continue;
    }
    if (c >= 128) {
      invalid = true;
      continue;
    }
    const char16_t* sequence = kFullAscii[c];
    // A one-character sequence stands for itself. Otherwise a shift value goes first: "a" is "+A",
    // values 46 and 10, and "$" is "/D", values 45 and 13, although plain Code 93 encodes "$"
    // directly as 39.
    if (sequence[1] == 0) {
      values.push_back(Code93Value(sequence[0]));
      continue;
    }
    switch (sequence[0]) {
      case u'$': values.push_back(43); break;
      case u'%': values.push_back(44); break;
      case u'/': values.push_back(45); break;
      default: values.push_back(46); break;  // "+"
    }
    values.push_back(Code93Value(sequence[1]));
  }
  // The order matters, because the second check value also covers the first. "A1" gets 21, then 21
  // x 1 + 1 x 2 + 10 x 3 = 53, which leaves 6.
  values.push_back(Code93Check(values, 20));
  values.push_back(Code93Check(values, 15));
  String out;
  AppendModules(out, kCode93[47], true);
  for (int v : values) AppendModules(out, kCode93[v], true);
  AppendModules(out, kCode93[47], true);
  // Code 93 characters end on a space, so one more narrow bar is needed to close the stop
  // character.
  return out + Bar(0);
}

// ---- MSI, POSTNET, Codabar

// The MSI modulo-10 digit: from the rightmost digit weights 2, 1, 2 ..., the digits of each
// product added.
Char MsiDigit(StringView text) {
  int sum = 0;
  bool doubled = true;
  for (auto it = text.rbegin(); it != text.rend(); ++it, doubled = !doubled) {
    int v = (*it - u'0') * (doubled ? 2 : 1);
    sum += v / 10 + v % 10;
  }
  // For "1235" the doubled 5 counts as 1 + 0, then come 3, 4 and 1; the sum 9 gives "1". The outer
  // remainder turns 10 into 0 when the sum is a multiple of ten.
  return static_cast<Char>(u'0' + (10 - sum % 10) % 10);
}

String Msi(StringView text) {
  String out = u"60";
  // The check digit is appended whatever the control's check sum setting, which is not passed in.
  const String digits = String(text) + MsiDigit(text);
  for (Char c : digits)
    for (int bit = 3; bit >= 0; --bit) out += ((c - u'0') >> bit) & 1 ? u"60" : u"51";
  return out + u"515";
}

String PostNet(StringView text) {
  static const char16_t* const kPatterns[10] = {u"11000", u"00011", u"00101", u"00110", u"01001",
                                                u"01010", u"01100", u"10001", u"10010", u"10100"};
  String out = u"5";
  for (Char c : text)
    for (const char16_t* p = kPatterns[c - u'0']; *p; ++p) (out += u'1') += *p == u'1' ? u'5' : u'A';
  return out + u"15";
}

constexpr const char16_t* kCodabarChars = u"0123456789-$:/.+ABCD";
constexpr const char16_t* kCodabar[20] = {
    u"0000011", u"0000110", u"0001001", u"1100000", u"0010010", u"1000010", u"0100001",
    u"0100100", u"0110000", u"1001000", u"0001100", u"0011000", u"1000101", u"1010001",
    u"1010100", u"0010101", u"0011010", u"0101001", u"0001011", u"0001110"};

String Codabar(StringView text, bool& invalid) {
  String out;
  // Start and stop are fixed as the table's entries 16 and 17, so the text needs no start or stop
  // letters of its own.
  AppendFlags(out, kCodabar[16]);  // "A"
  out += u'0';
  for (Char c : text) {
    int v = -1;
    for (int i = 0; kCodabarChars[i]; ++i)
      if (kCodabarChars[i] == c) v = i;
    if (v < 0) {
      invalid = true;
      continue;
    }
    AppendFlags(out, kCodabar[v]);
    out += u'0';
  }
  AppendFlags(out, kCodabar[17]);  // "B"
  return out;
}

// ---- EAN and UPC

// Space, bar, space, bar module counts of the odd (L) set; the right-hand (R) set has the same
// counts starting with a bar; the even (G) set is the L counts reversed.
constexpr const char* kEanL[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};
// Left-half parity of EAN-13 by its first digit ("O" odd / L, "E" even / G).
constexpr const char* kEan13Parity[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                          "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};
// UPC-E number system 0 by the check digit; system 1 takes the inverse.
constexpr const char* kUpcEParity[10] = {"EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
                                         "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE"};
constexpr const char* kSupp5Parity[10] = {"EEOOO", "EOEOO", "EOOEO", "EOOOE", "OEEOO",
                                          "OOEEO", "OOOEE", "OEOEO", "OEOOE", "OOEOE"};

// Adds the four elements of one digit, always seven modules. For "0" the counts 3211 give "2605"
// in the odd set, "0517" in the even set and "7150" in the right-hand set. Left digits start with
// a space and right digits with a bar, so they alternate correctly with the guards around them.
void AppendEanDigit(String& out, Char digit, char set) {
  const char* counts = kEanL[digit - u'0'];
  if (set == 'R') {
    AppendModules(out, counts, true);
  } else if (set == 'E') {
    const char reversed[5] = {counts[3], counts[2], counts[1], counts[0], 0};
    AppendModules(out, reversed, false);
  } else {
    AppendModules(out, counts, false);
  }
}

// Start guard, left digits by parity, centre guard, right digits, end guard.
String EanHalves(StringView left, const char* parity, StringView right) {
  String out = u"505";
  // A parity string needs one letter for each left digit; a null one means the odd set throughout,
  // as EAN-8 and UPC-A use it.
  for (std::size_t i = 0; i < left.size(); ++i) AppendEanDigit(out, left[i], parity ? parity[i] : 'O');
  out += u"05050";
  for (Char c : right) AppendEanDigit(out, c, 'R');
  return out + u"505";
}

String UpcE(StringView text, bool check, bool system1) {
  const String padded = ZeroFill(text, 7);
  const String data = padded.substr(0, 6);
  // Only the first six digits get bars. The seventh just selects the parity row: without a
  // computed check, "1234567" draws 123456 with row 7, "EOEOEO".
  const Char digit = check ? BarcodeModulo10Digit(data) : padded[6];
  String out = u"505";
  for (std::size_t i = 0; i < 6; ++i) {
    const char parity = IsDigit(digit) ? kUpcEParity[digit - u'0'][i] : 'O';
    // Number system 0 follows the row as it stands. For system 1 the comparison flips it, so an
    // "E" in the row draws the odd set and an "O" the even set.
    AppendEanDigit(out, data[i], system1 == (parity == 'E') ? 'O' : 'E');
  }
  return out + u"050505";
}

String Supplement(StringView text, std::size_t length) {
  const String digits = ZeroFill(text, length);
  const char* parity = nullptr;
  char two[3] = {0, 0, 0};
  if (length == 2) {
    const int value = (digits[0] - u'0') * 10 + (digits[1] - u'0');
    // The remainder by 4 picks the pair: 0 is OO, 1 is OE, 2 is EO and 3 is EE. "53" leaves 1, so
    // 5 is drawn odd and 3 even.
    two[0] = value % 4 < 2 ? 'O' : 'E';
    two[1] = value % 2 == 0 ? 'O' : 'E';
    parity = two;
  } else {
    int sum = 0;
    // The weights alternate 3 and 9 from the left. "52495" gives 15 + 18 + 12 + 81 + 15 = 141, so
    // row 1, "EOEOO", applies.
    for (std::size_t i = 0; i < 5 && i < digits.size(); ++i) sum += (digits[i] - u'0') * (i % 2 == 0 ? 3 : 9);
    parity = kSupp5Parity[sum % 10];
  }
  String out = u"506";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A narrow space and bar part the digits; there is none before the first, which follows the
    // start guard, and no guard closes the code.
    if (i > 0) out += u"05";
    AppendEanDigit(out, digits[i], i < length ? parity[i] : 'O');
  }
  return out;
}

}  // namespace

double ClampBarcodeRatio(TRpBarcodeType type, double ratio) {
  switch (type) {
    case bcCode2OF5Matrix: return ratio < 2.25 ? 2.25 : ratio > 3.0 ? 3.0 : ratio;
    case bcCode2OF5Interleaved:
    case bcCode2OF5Industry:
    case bcCode39:
    case bcCode39Extended:
    case bcCodaBar:
    case bcEAN8:
    case bcEAN13:
    case bcUPC_A:
    case bcUPC_E0:
    case bcUPC_E1:
    case bcUPC_Supp2:
    case bcUPC_Supp5: return ratio < 2.0 ? 2.0 : ratio > 3.0 ? 3.0 : ratio;
    // The remaining symbologies keep the ratio exactly as set.
    default: return ratio;
  }
}

TRpBarcodeWidths BarcodeWidths(int module, double ratio) {
  const int w1 = RoundHE(module * ratio);
  // At ratio 2.0 the four widths are exactly 1, 2, 3 and 4 modules, which the tables of module
  // counts assume. Other ratios are rounded: module 2 at 2.25 gives 4.5, rounded to 4, and so 2,
  // 4, 6 and 8.
  return TRpBarcodeWidths{{module, w1, w1 * 3 / 2, 2 * w1}};
}

int BarcodeElementWidth(Char code, const TRpBarcodeWidths& widths) {
  if (code >= u'0' && code <= u'3') return widths.W[code - u'0'];
  if (code >= u'5' && code <= u'8') return widths.W[code - u'5'];
  // Short bars have the widths of full bars; only the drawing treats them differently. An unknown
  // code counts as narrow.
  if (code >= u'A' && code <= u'D') return widths.W[code - u'A'];
  return widths.W[0];
}

int BarcodeLength(StringView elements, const TRpBarcodeWidths& widths) {
  int length = 0;
  for (Char c : elements) length += BarcodeElementWidth(c, widths);
  return length;
}

// Weights 3 and 1 alternate from the right-most digit. "123456" gives 18 + 5 + 12 + 3 + 6 + 1 = 45
// and so "5"; a sum of 60 gives "0". StrToInt raises EConvertError for a character that is no
// digit, which the EAN 128 A and B texts may contain.
Char BarcodeModulo10Digit(StringView digits) {
  int sum = 0;
  bool three = true;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, three = !three)
    sum += StrToInt(String(1, *it)) * (three ? 3 : 1);
  return static_cast<Char>(u'0' + (10 - sum % 10) % 10);
}

// Gives other units the shared table. There is no range check, so digit must be 0 to 9.
const char16_t* TwoOfFivePattern(int digit) { return kTwoOfFive[digit]; }

String PrepareBarcodeText(TRpBarcodeType type, StringView text, bool& invalid) {
  if (!TRpBarcodeTypeInfo[type].DigitsOnly) return String(text);
  String digits = Trim(text);
  for (Char& c : digits)
    if (!IsDigit(c)) {
      // Replacing instead of dropping keeps the length: "12-4" becomes "1204" and is marked
      // invalid. Texts of other symbologies were returned above untouched, blanks included.
      c = u'0';
      invalid = true;
    }
  return digits;
}

String EncodeBarcode(TRpBarcodeType type, StringView text, bool checkSum, TRpBarcodeCheckSumMethod method,
                     bool& invalid) {
  // The method matters only as cmNone or not; every other value leads to the same calculation in
  // the encoders.
  const bool check = checkSum && method != cmNone;
  // The digit tables index by digit: a text that skipped PrepareBarcodeText is made safe here.
  String digits;
  if (TRpBarcodeTypeInfo[type].DigitsOnly) {
    digits.assign(text);
    for (Char& c : digits)
      if (!IsDigit(c)) {
        c = u'0';
        invalid = true;
      }
    // text now views digits, which is therefore declared outside this block and lives until the
    // function returns.
    text = digits;
  }
  switch (type) {
    case bcCode2OF5Interleaved: return Interleaved2of5(text);
    case bcCode2OF5Industry: return Industrial2of5(text);
    case bcCode2OF5Matrix: return Matrix2of5(text);
    case bcCode39: return Code39(text, false, check, invalid);
    case bcCode39Extended: return Code39(text, true, check, invalid);
    case bcCode128A: return Code128(text, 0, false);
    case bcCode128B: return Code128(text, 1, false);
    case bcCode128C: return Code128(text, 2, false);
    case bcEAN128A:
    case bcEAN128B:
    case bcEAN128C: {
      const String data = check ? String(text) + BarcodeModulo10Digit(text) : String(text);
      // The difference yields set 0, 1 or 2, so the three EAN 128 types must stay consecutive, in
      // the order A, B, C.
      return Code128(data, type - bcEAN128A, true);
    }
    case bcCode93: return Code93(text, false, invalid);
    case bcCode93Extended: return Code93(text, true, invalid);
    case bcMSI: return Msi(text);
    case bcPostNet: return PostNet(text);
    case bcCodaBar: return Codabar(text, invalid);
    case bcEAN8: {
      String digits = ZeroFill(text, check ? 7 : 8);
      if (check) {
        // With a check digit only the last seven digits of a longer text count. "12345" is filled
        // to "0012345", whose sum 33 adds "7". Without one, more than eight digits are refused
        // below.
        digits = digits.substr(digits.size() - 7);
        digits += BarcodeModulo10Digit(digits);
      }
      if (digits.size() != 8) break;
      return EanHalves(StringView(digits).substr(0, 4), nullptr, StringView(digits).substr(4));
    }
    case bcEAN13: {
      String digits = ZeroFill(text, check ? 12 : 13);
      if (check) digits += BarcodeModulo10Digit(digits);
      if (digits.size() != 13) break;
      // The first digit gets no bars of its own; it is carried by the parity pattern of the six
      // digits after it.
      return EanHalves(StringView(digits).substr(1, 6), kEan13Parity[digits[0] - u'0'], StringView(digits).substr(7));
    }
    case bcUPC_A: {
      String digits = ZeroFill(text, 12);
      // The twelfth digit is replaced, not appended to: "123456789010" becomes "123456789012", as
      // the first eleven sum to 98. This also cuts a longer text to size, while without a check
      // digit it is refused.
      if (check) digits = digits.substr(0, 11) + BarcodeModulo10Digit(StringView(digits).substr(0, 11));
      if (digits.size() != 12) break;
      return EanHalves(StringView(digits).substr(0, 6), nullptr, StringView(digits).substr(6));
    }
    case bcUPC_E0: return UpcE(text, check, false);
    case bcUPC_E1: return UpcE(text, check, true);
    case bcUPC_Supp2: return Supplement(text, 2);
    case bcUPC_Supp5: return Supplement(text, 5);
  }
  // Reached when an EAN-8, EAN-13 or UPC-A text has the wrong length; no elements are returned, so
  // the code has length 0.
  invalid = true;
  return String();
}
