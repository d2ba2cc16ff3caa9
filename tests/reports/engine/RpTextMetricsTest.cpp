// Text metrics: the built-in tables at the sizes the PDF writer and the layout use, widths as
// the PDF prints them, the face choice and the fixed metrics for layout tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/ui/Canvas.h"
#include "reports/engine/RpFontTables.h"
#include "reports/engine/RpTextMetrics.h"

namespace {

// A font that measures as the name, size and styles say.
struct FontOf : TFont {
  FontOf(const String& name, int size, TFontStyles styles = 0) {
    SetName(name);
    SetSize(size);
    SetStyle(styles);
  }
};

TEST(TextMetricsTest, EmIsMulDivOfThePointSize) {
  EXPECT_EQ(FontEmPixels(10), 13);
  EXPECT_EQ(FontEmPixels(750), 1000);
  EXPECT_EQ(FontEmPixels(8), 11);  // 10.67
  EXPECT_EQ(FontEmPixels(9), 12);
  EXPECT_EQ(FontEmPixels(-10), -13);
}

TEST(TextMetricsTest, ArialAt750PointsGivesThePdfWidths) {
  TRpBuiltInTextMetrics metrics;
  const FontOf arial(u"Arial", 750);
  EXPECT_EQ(metrics.CharWidth(arial, 'A'), 667);
  EXPECT_EQ(metrics.CharWidth(arial, ' '), 278);
  EXPECT_EQ(metrics.CharWidth(arial, '\t'), 0) << "control bytes advance nothing";
  const TRpOutlineMetrics m = metrics.OutlineMetrics(arial);
  EXPECT_EQ(m.FirstChar, 32);
  EXPECT_EQ(m.LastChar, 255);
  EXPECT_EQ(m.Widths['A'], 667);
  EXPECT_EQ(m.Widths[0xE7], 500) << "c-cedilla";
  EXPECT_EQ(m.Ascent, 905);
  EXPECT_EQ(m.Descent, 212);
  EXPECT_EQ(m.Leading, 905 + 212 - 1000);
  EXPECT_EQ(m.CapHeight, 688);
  EXPECT_EQ(m.ItalicAngle, 0);
  EXPECT_LT(m.BBoxLeft, 0);
  EXPECT_LT(m.BBoxBottom, 0);
  EXPECT_GT(m.BBoxTop, m.Ascent - 100);
  EXPECT_EQ(metrics.OutlineMetrics(FontOf(u"Arial", 750, fsItalic)).ItalicAngle, -12);
}

// A text is as wide as it prints: its bytes' design units at the exact em (10 pt = 13.33 px),
// rounded once for the whole text. Rounding per byte, or a whole-pixel em, loses about a
// pixel every few bytes (a 10 pt digit is 7.42 px).
TEST(TextMetricsTest, WidthIsRoundedOnceAtTheExactEm) {
  TRpBuiltInTextMetrics metrics;
  struct Case {
    const char16_t* name;
    TFontStyles styles;
    int size;
    const char* text;
    int width;
  };
  const Case cases[] = {
      {u"Arial", 0, 10, "1", 7},             // 7.42
      {u"Arial", 0, 10, "0123456789", 74},   // 74.15 (70 byte by byte)
      {u"Arial", fsBold, 10, "00190.00009 01234.567897 01234.567897 9       60000000010000", 397},  // 396.68
      {u"Arial", 0, 6, "00000", 22},         // 22.25 (20 byte by byte)
      {u"Arial", 0, 8, "AA", 14},            // 14.23
      {u"Arial", 0, 8, "Relat\xF3rio de cobran\xE7" "a, p\xE1gina 1", 151},  // 151.21 (154 byte by byte)
      {u"Times New Roman", 0, 11, "Valor Total", 68},   // 68.01 (71 byte by byte)
      {u"Courier New", 0, 9, "iiii MMMM", 65},          // 64.81
      {u"Times New Roman", fsBold, 7, "WWW", 28},       // exactly 28
      {u"Arial", 0, 10, "\t\r\n", 0},                // control bytes advance nothing
      {u"Arial", 0, 10, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FontOf font(c.name, c.size, c.styles);
    EXPECT_EQ(metrics.TextWidth(font, c.text), c.width);
    const std::vector<int> offsets = metrics.Offsets(font, c.text);
    ASSERT_EQ(offsets.size(), std::string_view(c.text).size() + 1);
    EXPECT_EQ(offsets.front(), 0);
    EXPECT_EQ(offsets.back(), c.width) << "the last offset is the whole width";
  }
  EXPECT_EQ(metrics.CharWidth(FontOf(u"Arial", 10), '1'), 7) << "a byte alone is a one-byte text";
  EXPECT_EQ(metrics.TextHeight(FontOf(u"Arial", 10)), 12 + 3);  // ascent 11.77, descent 2.75 at the 13 px em
}

// The PDF prints a text with its font's /Widths (thousandths of an em, the widths at 750 pt)
// at its size: the measured width must be that printed width, rounded, for every face and
// size, also while fonts alternate.
TEST(TextMetricsTest, MeasuredWidthIsThePrintedWidthAcrossFacesAndSizes) {
  TRpBuiltInTextMetrics metrics;
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  const std::string texts[] = {"", "W", "Relat\xF3rio de cobran\xE7" "a", "iiii MMMM\t\x01",
                               "23790.50400 41991.234567 89012.345678 1       95810000123450", allBytes};
  const char16_t* names[] = {u"Arial", u"Times New Roman", u"Courier New", u"Tahoma"};
  const TFontStyles styles[] = {0, fsBold, fsItalic, fsBold | fsItalic};
  const int sizes[] = {5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 750};
  for (const char16_t* name : names)
    for (TFontStyles style : styles) {
      const TRpOutlineMetrics pdf = metrics.OutlineMetrics(FontOf(name, 750, style));
      for (int size : sizes) {
        const FontOf font(name, size, style);
        for (const std::string& text : texts) {
          long long thousandths = 0;
          for (char c : text) thousandths += pdf.Widths[static_cast<std::uint8_t>(c)];
          const double em = size * 96.0 / 72;
          const double printed = static_cast<double>(thousandths) * em / 1000;
          // Rounding once gives half a pixel; each /Widths entry is itself rounded to a thousandth.
          const double slack = 0.5 + static_cast<double>(text.size()) * em / 2000;
          const std::vector<int> offsets = metrics.Offsets(font, text);
          ASSERT_NEAR(metrics.TextWidth(font, text), printed, slack)
              << StringToUtf8(name) << " " << int(style) << " " << size << " length " << text.size();
          ASSERT_EQ(offsets.back(), metrics.TextWidth(font, text));
          ASSERT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
        }
        const TRpOutlineMetrics outline = metrics.OutlineMetrics(font);
        ASSERT_EQ(metrics.TextHeight(font), outline.Ascent + outline.Descent) << StringToUtf8(name) << " " << size;
      }
    }
}

TEST(TextMetricsTest, WidthsOfAbsurdSizesStayWithinInt) {
  TRpBuiltInTextMetrics metrics;
  const FontOf huge(u"Arial", 1000000000);
  const int one = metrics.CharWidth(huge, 'W');
  ASSERT_GT(one, 1000000000);
  EXPECT_EQ(metrics.TextWidth(huge, "WWWW"), std::numeric_limits<int>::max());
  TRpFixedTextMetrics fixed(1500000000);  // through the base class's sum
  EXPECT_EQ(fixed.TextWidth(huge, "ab"), std::numeric_limits<int>::max());
  EXPECT_EQ(metrics.TextHeight(FontOf(u"Arial", -1600000000)), std::numeric_limits<int>::min());
}

TEST(TextMetricsTest, NameAndStylesChooseTheFace) {
  TRpBuiltInTextMetrics metrics;
  struct Case {
    const char16_t* name;
    TFontStyles styles;
    const char* file;
  };
  const Case cases[] = {
      {u"Arial", 0, "LiberationSans-Regular.ttf"},
      {u"ARIAL", fsBold | fsUnderline, "LiberationSans-Bold.ttf"},
      {u"times new roman", fsItalic, "LiberationSerif-Italic.ttf"},
      {u"Courier New", fsBold | fsItalic, "LiberationMono-BoldItalic.ttf"},
      {u"Tahoma", 0, "LiberationSans-Regular.ttf"},
      {u"Helvetica", fsBold, "LiberationSans-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.name));
    EXPECT_STREQ(FaceMetricsOf(c.name, c.styles).FontFile, c.file);
  }
  // Courier New is monospaced; bold Arial is wider than regular.
  const FontOf courier(u"Courier New", 10);
  EXPECT_EQ(metrics.TextWidth(courier, "iiii"), metrics.TextWidth(courier, "MMMM"));
  EXPECT_GT(metrics.TextWidth(FontOf(u"Arial", 10, fsBold), "Total"), metrics.TextWidth(FontOf(u"Arial", 10), "Total") - 1);
}

TEST(TextMetricsTest, UndefinedBytesTakeTheDefaultCharacter) {
  TRpBuiltInTextMetrics metrics;
  const FontOf arial(u"Arial", 750);
  const int defaultWidth = metrics.OutlineMetrics(arial).DefaultWidth;
  EXPECT_GT(defaultWidth, 0);
  for (std::uint8_t b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(metrics.CharWidth(arial, b), defaultWidth) << int(b);
  EXPECT_EQ(metrics.CharWidth(arial, 0x80), 556) << "the euro sign is defined";
}

TEST(TextMetricsTest, InstalledMetricsMeasureTheCanvasesThroughTheMeasurer) {
  TRpFixedTextMetrics fixed(10, 16, 4);
  TRpTextMetrics* previous = SetTextMetrics(&fixed);
  TRpTextMeasurer measurer;
  ITextMeasurer* previousMeasurer = SetTextMeasurer(&measurer);
  TCanvas canvas;
  EXPECT_EQ(canvas.TextWidth(u"Ação"), 40) << "four Windows-1252 bytes";
  EXPECT_EQ(canvas.TextHeight(u"x"), 20);
  EXPECT_EQ(CurrentTextMetrics().TextWidth(*canvas.Font(), std::string("a\r\nb")), 20);
  SetTextMeasurer(previousMeasurer);
  SetTextMetrics(previous);
  EXPECT_EQ(CurrentTextMetrics().CharWidth(FontOf(u"Arial", 10), 'A'), 9) << "the built-in tables are back";
}

}  // namespace
