// Text metrics: the built-in tables at the sizes the PDF writer and the layout use, the
// whole-equals-sum rule, the face choice and the fixed metrics for layout tests.
#include <gtest/gtest.h>

#include <limits>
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

TEST(TextMetricsTest, WholeTextIsTheSumOfItsBytes) {
  TRpBuiltInTextMetrics metrics;
  const FontOf arial(u"Arial", 10);
  EXPECT_EQ(metrics.CharWidth(arial, 'A'), 9);  // 1366 * 13 / 2048 = 8.67
  EXPECT_EQ(metrics.TextWidth(arial, "AA"), 2 * metrics.CharWidth(arial, 'A'));
  const std::string text = "Relat\xF3rio de cobran\xE7" "a, p\xE1gina 1";
  int sum = 0;
  for (char c : text) sum += metrics.CharWidth(arial, static_cast<std::uint8_t>(c));
  EXPECT_EQ(metrics.TextWidth(arial, text), sum);
  EXPECT_EQ(metrics.TextWidth(arial, text), metrics.TextWidth(arial, text.substr(0, 9)) + metrics.TextWidth(arial, text.substr(9)));
  EXPECT_EQ(metrics.TextHeight(arial), 12 + 3);  // ascent 11.77, descent 2.75
}

// Whole texts and line heights are measured from per-face tables; each must give the
// byte-by-byte sum and the outline's ascent + descent for its own face and size, also while
// fonts alternate and more of them are in use than are kept.
TEST(TextMetricsTest, WholeTextsMatchTheByteSumsAcrossFacesAndSizes) {
  TRpBuiltInTextMetrics metrics;
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  const std::string texts[] = {"", "W", "Relat\xF3rio de cobran\xE7" "a", "iiii MMMM\t\x01", allBytes};
  const char16_t* names[] = {u"Arial", u"Times New Roman", u"Courier New", u"Tahoma"};
  const TFontStyles styles[] = {0, fsBold, fsItalic, fsBold | fsItalic};
  const int sizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 18, 750, -10, 0};
  struct Face {
    const char16_t* name;
    TFontStyles style;
  };
  std::vector<Face> faces;
  for (const char16_t* name : names)
    for (TFontStyles style : styles) faces.push_back({name, style});
  auto check = [&](const Face& face, int size) {
    const FontOf font(face.name, size, face.style);
    for (const std::string& text : texts) {
      long long sum = 0;
      for (char c : text) sum += metrics.CharWidth(font, static_cast<std::uint8_t>(c));
      ASSERT_EQ(metrics.TextWidth(font, text), sum)
          << StringToUtf8(face.name) << " " << int(face.style) << " " << size << " length " << text.size();
    }
    const TRpOutlineMetrics outline = metrics.OutlineMetrics(font);
    ASSERT_EQ(metrics.TextHeight(font), outline.Ascent + outline.Descent) << StringToUtf8(face.name) << " " << size;
  };
  // Every face at one size in turn, then every size of one face in turn.
  for (int size : sizes)
    for (const Face& face : faces) check(face, size);
  for (const Face& face : faces)
    for (int size : sizes) check(face, size);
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
