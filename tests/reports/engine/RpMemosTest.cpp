#include "reports/engine/RpMemos.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RpTextTestSupport.h"
#include "platform/Strings.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

class RpMemosTest : public RpTextControlsTest {
 protected:
  // The text objects a memo records for its caption, in a 100-pixel-wide inner rectangle at (10, 10).
  std::vector<TRpTextObject*> PrintMemo(const String& text, TRpTextAlignment alignment, bool wordWrap) {
    auto* memo = New<TRpMemo>(u"");
    memo->SetAutoSize(false);
    memo->SetBounds(10, 10, 100, 89);
    memo->SetAlignment(alignment);
    memo->SetWordWrap(wordWrap);
    memo->Lines()->SetText(text);
    return TextsPrintedBy(memo);
  }
  // The text objects the memo records on a cleared page.
  std::vector<TRpTextObject*> TextsPrintedBy(TRpMemo* memo) {
    TRpGraphicSurface* page = report->Surface();
    page->Open();
    page->Clear();
    EXPECT_TRUE(memo->CheckPrintable());
    memo->Print();
    std::vector<TRpTextObject*> texts;
    for (int i = 0; i < page->ObjectCount(); ++i)
      if (auto* t = dynamic_cast<TRpTextObject*>(page->Objects(i))) texts.push_back(t);
    return texts;
  }
};

// One NextTextLine call from start: the line it gives, whether it wrapped, the width taken and
// where the next line starts.
struct LineCase {
  const char* text;
  int start;
  int maxWidth;
  const char* line;
  bool wrapped;
  int width;
  int next;
};

void ExpectNextTextLine(const LineCase& c, bool breakWords) {
  SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
  const TRpTextTarget target = TRpTextTarget::Measuring(SharedMeasureBitmap()->Canvas());
  int pos = c.start;
  bool wrapped = !c.wrapped;
  RawByteString line = "?";
  int width = -1;
  NextTextLine(c.text, pos, wrapped, line, c.maxWidth, target, width, breakWords);
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(wrapped, c.wrapped);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(pos, c.next);
}

TEST_F(RpMemosTest, NextTextLine_EndsAtCrAtWrapsAndAtTheEnd) {
  const LineCase cases[] = {
      {"abc def ghi", 1, 70, "abc def ", true, 80, 9},  // the word that does not fit starts the next line
      {"abc def ghi", 9, 70, "ghi", false, 30, 12},
      {"abcdefghij klm", 1, 50, "abcdefghij", true, 100, 12},  // a long first word stays; blanks skipped
      {"ab\r\ncd", 1, 200, "ab", false, 20, 5},
      {"ab\rcd", 1, 200, "ab", false, 20, 4},
      {"ab\ncd", 1, 200, "ab\ncd", false, 40, 6},  // a lone LF belongs to the word
      {"a\tb", 1, 200, "a\tb", false, 100, 4},     // a tab counts eight blanks
      {"", 1, 200, "", false, 0, 1},
      {"  ab", 1, 0, "  ab", false, 40, 5},        // leading blanks stay with the first word
  };
  for (const LineCase& c : cases) ExpectNextTextLine(c, false);
}

// Asked to break words, a word wider than the line is cut after its last character that fits
// and the rest starts the next line; a word that follows others still moves to the next line
// first. Characters are 10 pixels wide.
TEST_F(RpMemosTest, NextTextLine_BreaksAWordWiderThanTheLineWhereAsked) {
  const LineCase cases[] = {
      {"abcdefghij klm", 1, 50, "abcde", true, 50, 6},
      {"abcdefghij klm", 6, 50, "fghij ", true, 60, 12},  // the rest fits: an ordinary line
      {"abcdefghij klm", 1, 45, "abcd", true, 40, 5},     // not by halves of a character
      {"ab cdefghijkl", 1, 50, "ab ", true, 30, 4},       // first to a line of its own
      {"ab cdefghijkl", 4, 50, "cdefg", true, 50, 9},
      {"CAIXA-PAPELAO-ONDULADO", 1, 75, "CAIXA-P", true, 70, 8},  // hyphens are characters
      {"ab", 1, 5, "a", true, 10, 2},                     // one character at least
      {"  abcdef", 1, 50, "  abc", true, 50, 6},          // leading blanks stay with the word
      {"ab\r\ncdefgh", 5, 30, "cde", true, 30, 8},
      {"abcde", 1, 50, "abcde", false, 50, 6},            // a word that fits is left alone
  };
  for (const LineCase& c : cases) ExpectNextTextLine(c, true);
}

// Without wrapping (the widest width) a line is taken to its CR in one measure; it must be the
// line, width and next position that measuring word by word at a wide width gives.
TEST_F(RpMemosTest, NextTextLine_UnwrappedLinesAsWhenMeasuredWordByWord) {
  TRpTextTarget target = TRpTextTarget::Measuring(SharedMeasureBitmap()->Canvas());
  constexpr int kUnwrapped = 1073741823, kWide = 1000000;
  for (const char* text : {"abc def ghi", "a\tb c\t\td\r\nsecond line\rthird", "  lead\r\n\r\nx", "", "\t"}) {
    SCOPED_TRACE(text);
    const std::string_view all(text);
    int pos = 1, wide = 1;
    do {
      bool wrapped = true, wrappedWide = true;
      RawByteString line, lineWide;
      int width = -1, widthWide = -2;
      NextTextLine(all, pos, wrapped, line, kUnwrapped, target, width);
      NextTextLine(all, wide, wrappedWide, lineWide, kWide, target, widthWide);
      EXPECT_EQ(line, lineWide);
      EXPECT_EQ(width, widthWide);
      EXPECT_FALSE(wrapped);
      EXPECT_EQ(pos, wide);
    } while (pos == wide && pos <= static_cast<int>(all.size()));
  }
}

// With the fonts' own metrics a line is as wide as it prints, not the sum of its bytes' widths
// (an Arial 6 pt digit is 4.45 px but 4 px alone): twenty digits and a blank take 91 px.
TEST_F(RpMemosTest, NextTextLine_WrapsAtTheWidthTheLinePrints) {
  TRpBuiltInTextMetrics fonts;
  TRpTextMetrics* previous = SetTextMetrics(&fonts);
  TCanvas* canvas = SharedMeasureBitmap()->Canvas();
  canvas->Font()->SetName(u"Arial");
  canvas->Font()->SetSize(6);
  const TRpTextTarget target = TRpTextTarget::Measuring(canvas);
  struct Case {
    int maxWidth;
    const char* line;
    bool wrapped;
    int width;
  };
  const Case cases[] = {
      {85, "0000000000 ", true, 47},  // 91 > 85: the second word goes to the next line
      {91, "0000000000 0000000000", false, 91},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxWidth);
    int pos = 1, width = -1;
    bool wrapped = !c.wrapped;
    RawByteString line;
    NextTextLine("0000000000 0000000000", pos, wrapped, line, c.maxWidth, target, width);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(wrapped, c.wrapped);
    EXPECT_EQ(width, c.width);
  }
  SetTextMetrics(previous);
}

// A word wider than the line breaks after its longest part that fits, each part measured whole
// as it prints (with the fonts' own metrics a text is not as wide as the sum of its bytes): on
// the measuring canvas and on a page surface alike, every part of a long word, which spells the
// word whole.
TEST_F(RpMemosTest, NextTextLine_BreaksALongWordAfterItsLongestPartThatFits) {
  TRpBuiltInTextMetrics fonts;
  TRpTextMetrics* previous = SetTextMetrics(&fonts);
  struct Case {
    const char* font;
    int size;
    TFontStyles style;
    int maxWidth;
    std::size_t length;
    std::string before;  // words on the line before the long one
  };
  const Case cases[] = {
      {"Arial", 6, 0, 40, 300, ""},
      {"Arial", 8, fsItalic, 91, 1000, "ab "},
      {"Times New Roman", 7, fsBold, 13, 120, "x y "},
      {"Courier New", 10, 0, 5, 40, ""},  // narrower than any character: one on each line
  };
  const std::string letters = "PRODUTOS/SERVI\xC7OS-IDENTIFICA\xC7\xC3O0123456789iiilW";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.size) + " at " + std::to_string(c.maxWidth));
    std::string word;
    for (std::size_t i = 0; i < c.length; ++i) word += letters[(i * 7) % letters.size()];
    const std::string text = c.before + word + " fim";
    TFont font;
    font.SetName(Win1252ToString(c.font));
    font.SetSize(c.size);
    font.SetStyle(c.style);
    TCanvas* canvas = SharedMeasureBitmap()->Canvas();
    TRpGraphicSurface surface;
    surface.SetFont(font);
    std::vector<std::vector<RawByteString>> byTarget;
    for (bool onSurface : {false, true}) {
      canvas->Font()->Assign(&font);
      const TRpTextTarget target = onSurface ? TRpTextTarget(&surface) : TRpTextTarget::Measuring(canvas);
      std::vector<RawByteString> lines;
      std::string spelled;
      for (int pos = 1; pos <= static_cast<int>(text.size());) {
        const int from = pos;
        bool wrapped = false;
        RawByteString line;
        int width = -1;
        NextTextLine(text, pos, wrapped, line, c.maxWidth, target, width, true);
        ASSERT_GT(pos, from);
        EXPECT_EQ(width, TextWidthOn(target, line)) << line;
        const std::size_t at = static_cast<std::size_t>(from) - 1;
        const bool inWord = at >= c.before.size() && at < c.before.size() + word.size();
        if (inWord && wrapped && static_cast<std::size_t>(pos) - 1 < c.before.size() + word.size()) {
          // Broken inside the word: it fits (or is one character), and one character more does not.
          EXPECT_TRUE(width <= c.maxWidth || line.size() == 1) << line;
          EXPECT_GT(TextWidthOn(target, line + text[static_cast<std::size_t>(pos) - 1]), c.maxWidth) << line;
        }
        spelled += line;
        lines.push_back(line);
      }
      EXPECT_EQ(spelled, text);
      EXPECT_GE(lines.size(), 3u);
      byTarget.push_back(lines);
    }
    EXPECT_EQ(byTarget[0], byTarget[1]);
  }
  SetTextMetrics(previous);
}

TEST_F(RpMemosTest, MeasureWrappedText_LinesOfTheHeightOfA) {
  TFont font;
  struct Case {
    const char* text;
    int width;
    int cx, cy;
  };
  const Case cases[] = {
      {"A\r\nB\r\n", 100, 10, 40},
      {"A\nB", 100, 20, 20},  // no break at LF (which measures nothing)
      {"aaa bbb ccc", 75, 80, 40},
      {"abcdefghijklmnopqrstuvwxyz", 50, 260, 20},  // one word wider than the line: one line
      {"\r\n\r\n\r\n", 50, 0, 60},
      {"", 50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TSize size = MeasureWrappedText(c.text, font, c.width);
    EXPECT_EQ(size.cx, c.cx);
    EXPECT_EQ(size.cy, c.cy);
  }
}

// Letters 10 pixels wide, blanks none.
class TBlanklessMetrics final : public TRpTextMetrics {
 public:
  int CharWidth(const TFont&, std::uint8_t byte) override { return byte == ' ' ? 0 : 10; }
  int TextHeight(const TFont&) override { return 20; }
  TRpOutlineMetrics OutlineMetrics(const TFont&) override { return {}; }
};

TEST_F(RpMemosTest, Layout_EndsWhenLinesCannotGrow) {
  // Justified lines whose blanks measure nothing cannot be widened: each is recorded as it is.
  TBlanklessMetrics blankless;
  TRpTextMetrics* previous = SetTextMetrics(&blankless);
  TRpGraphicSurface surface;
  DrawWrappedText("a b c", TRpTextTarget(&surface), TRpTextAlignment::taJustify, true, Rect(0, 0, 15, 100));
  SetTextMetrics(previous);
  ASSERT_EQ(surface.ObjectCount(), 3);
  EXPECT_EQ(dynamic_cast<TRpTextObject*>(surface.Objects(0))->Text, "a ");
  EXPECT_EQ(dynamic_cast<TRpTextObject*>(surface.Objects(0))->Alignment, MetaAlignJustify);
  // Words wider than the line, justified: one per line, unwidened.
  surface.Clear();
  DrawWrappedText("abcdefghij   klmnopqrst x", TRpTextTarget(&surface), TRpTextAlignment::taJustify, true,
                  Rect(0, 0, 30, 1000));
  ASSERT_EQ(surface.ObjectCount(), 3);
  EXPECT_EQ(dynamic_cast<TRpTextObject*>(surface.Objects(0))->Text, "abcdefghij");
  EXPECT_EQ(dynamic_cast<TRpTextObject*>(surface.Objects(1))->Text, "klmnopqrst");
  // Lines stop once they pass the rectangle's height.
  surface.Clear();
  DrawWrappedText("a\rb\rc\rd\re", TRpTextTarget(&surface), TRpTextAlignment::taLeftJustify, true,
                  Rect(0, 0, 30, 30));
  EXPECT_EQ(surface.ObjectCount(), 2);
}

TEST_F(RpMemosTest, Memo_AutoSizeFollowsTheLines) {
  report->preparing = false;
  auto* memo = New<TRpMemo>(u"memo");
  EXPECT_EQ(memo->BoundsRect().Width(), 185);
  EXPECT_EQ(memo->Behavior(), static_cast<TRpControlBehavior>(beSiteExpander));
  memo->Borders()->SetSides(sdAll);  // one pixel: two more per drawn side
  memo->Lines()->Add(u"A");
  memo->Lines()->Add(u"B");
  EXPECT_EQ(memo->Caption(), u"A\r\nB\r\n");
  EXPECT_EQ(memo->Height(), 2 * SharedMeasureBitmap()->Canvas()->TextHeight(u"A") + 4);
  EXPECT_EQ(memo->Width(), 185);
  // Empty, it still takes one line; so does the name it shows outside a preparation.
  memo->Lines()->Clear();
  EXPECT_EQ(memo->Height(), 24);
  report->preparing = true;
  memo->AdjustBounds();
  EXPECT_EQ(memo->Height(), 24);
  // Narrower: the words wrap and the memo grows.
  memo->SetBounds(0, 0, 44, 10);
  auto lines = std::make_unique<TStringList>();
  lines->SetText(u"aa bb cc");
  memo->SetLines(lines.get());
  EXPECT_EQ(memo->Height(), 3 * 20 + 4);
}

// An auto-sized memo makes room for the lines it prints: it measures its text at the width it
// prints it, inside its left and right borders. Characters 10 pixels wide, lines 20 high.
TEST_F(RpMemosTest, Memo_AutoSizeMeasuresInsideTheSideBorders) {
  struct Case {
    const char* name;
    bool left, top, right, bottom;
    int borderWidth;
    int lines;
    int height;
  };
  const Case cases[] = {
      {"no borders", false, false, false, false, 1, 1, 20},       // "aaa bb" is 60 wide: one line
      {"all four", true, true, true, true, 1, 2, 2 * 20 + 4},      // 58 wide inside: two lines
      {"left only, 3 wide", true, false, false, false, 3, 2, 40},  // 57 wide inside
      {"top and bottom", false, true, false, true, 2, 1, 20 + 6},  // the width stays 60
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* memo = New<TRpMemo>(u"");
    memo->Borders()->SetWidth(c.borderWidth);
    memo->Borders()->SetDrawLeft(c.left);
    memo->Borders()->SetDrawTop(c.top);
    memo->Borders()->SetDrawRight(c.right);
    memo->Borders()->SetDrawBottom(c.bottom);
    memo->SetBounds(10, 10, 60, 5);
    memo->Lines()->SetText(u"aaa bb");
    EXPECT_EQ(memo->Height(), c.height);
    const std::vector<TRpTextObject*> texts = TextsPrintedBy(memo);
    ASSERT_EQ(static_cast<int>(texts.size()), c.lines);
    // Every line printed lies whole inside the memo's height.
    for (const TRpTextObject* t : texts) EXPECT_LE(t->BoundsRect.Top + 20, memo->Top() + memo->Height());
  }
}

TEST_F(RpMemosTest, Memo_PrintsOneTextPerLine) {
  struct Case {
    TRpTextAlignment alignment;
    int x1, x2;
    std::uint8_t code1, code2;  // justified: only the wrapped line
  };
  using A = TRpTextAlignment;
  const Case cases[] = {{A::taLeftJustify, 10, 10, 1, 1},
                        {A::taRightJustify, 10, 40, 2, 2},
                        {A::taCenter, 10, 25, 3, 3},
                        {A::taJustify, 10, 10, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    const std::vector<TRpTextObject*> texts = PrintMemo(u"aaaa bbbb cccc dd", c.alignment, true);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Text.substr(0, 10), "aaaa bbbb ");
    EXPECT_EQ(texts[1]->Text, "cccc dd");
    EXPECT_EQ(texts[0]->BoundsRect, (TRpMetaRect{10, 10, 110, 30}));
    EXPECT_EQ(texts[1]->BoundsRect, (TRpMetaRect{10, 30, 110, 50}));
    EXPECT_EQ(texts[0]->Origin, (TRpMetaPoint{c.x1, 10}));
    EXPECT_EQ(texts[1]->Origin, (TRpMetaPoint{c.x2, 30}));
    EXPECT_EQ(texts[0]->Alignment, c.code1);
    EXPECT_EQ(texts[1]->Alignment, c.code2);
    EXPECT_EQ(texts[0]->Layout, MetaLayoutTop);
    EXPECT_EQ(texts[0]->TextFlags, MetaTextFlagKeepWhole | MetaTextFlagAutoSize);
  }
  // A justified wrapped line with room left widens its gaps; the paragraph's last line does not.
  const std::vector<TRpTextObject*> texts = PrintMemo(u"aa bb cccccc\r\nd e", TRpTextAlignment::taJustify, true);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->Text, "aa    bb ");
  EXPECT_EQ(texts[1]->Text, "cccccc");
  EXPECT_EQ(texts[2]->Text, "d e");
}

TEST_F(RpMemosTest, Memo_WithoutWordWrapEachLineStaysWholeAndAligned) {
  const std::vector<TRpTextObject*> texts =
      PrintMemo(u"abcdefghijklmnop qrs\r\nxy", TRpTextAlignment::taRightJustify, false);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->Text, "abcdefghijklmnop qrs");
  // Aligned to the memo's right edge, not to the unwrapped line's.
  EXPECT_EQ(texts[0]->Origin.X, 110 - 200);
  EXPECT_EQ(texts[1]->Origin.X, 110 - 20);
  EXPECT_EQ(texts[1]->BoundsRect.Right, 110);
}

// A memo that breaks long words prints every line inside its 100 pixels (ten characters) and
// grows by the lines the word takes; by default the word stays whole and overflows.
TEST_F(RpMemosTest, Memo_BreakLongWordsKeepsEveryLineInsideTheMemo) {
  const String text = u"aa " + String(25, u'b') + u" c";
  struct Case {
    bool breakWords;
    std::vector<RawByteString> lines;
  } cases[] = {
      {false, {"aa ", std::string(25, 'b'), "c"}},
      {true, {"aa ", std::string(10, 'b'), std::string(10, 'b'), "bbbbb c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breakWords);
    auto* memo = New<TRpMemo>(u"");
    memo->Borders()->SetSides(sdNone);
    memo->SetBounds(10, 10, 100, 20);
    memo->SetBreakLongWords(c.breakWords);
    memo->Lines()->SetText(text);
    EXPECT_EQ(memo->Height(), 20 * static_cast<int>(c.lines.size()));
    TRpGraphicSurface* page = report->Surface();
    page->Open();
    page->Clear();
    ASSERT_TRUE(memo->CheckPrintable());
    memo->Print();
    std::vector<RawByteString> printed;
    for (int i = 0; i < page->ObjectCount(); ++i)
      if (auto* t = dynamic_cast<TRpTextObject*>(page->Objects(i))) printed.push_back(t->Text);
    EXPECT_EQ(printed, c.lines);
  }
}

TEST_F(RpMemosTest, DBMemo_FieldOrFormulaTextWithoutMask) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftMemo, {Variant(u"first\nsecond")});
  auto* memo = New<TRpDBMemo>(u"m");
  memo->Borders()->SetSides(sdNone);
  memo->SetDataSource(NewSource(owner.get(), table));
  memo->SetDataField(u"V");
  ASSERT_TRUE(memo->CheckPrintable());
  EXPECT_EQ(memo->Caption(), u"first\nsecond");
  EXPECT_EQ(memo->Height(), 20);  // LF only: one line
  memo->SetDataFormula(u"1.5 * 2");
  EXPECT_EQ(memo->DataField(), u"");
  ASSERT_TRUE(memo->CheckPrintable());
  EXPECT_EQ(memo->Caption(), u"3");
  table->Close();
  ASSERT_TRUE(memo->CheckPrintable());
  EXPECT_EQ(memo->Caption(), u"");

  report->preparing = false;
  memo->SetDataFormula(u"x");
  EXPECT_EQ(memo->Caption(), u"(x)");
  memo->SetDataField(u"Other");
  EXPECT_EQ(memo->Caption(), u"Other");
  memo->SetDataField(u"");
  EXPECT_EQ(memo->Caption(), u"m");
  delete memo->DataSource();
  EXPECT_EQ(memo->DataSource(), nullptr);
}

}  // namespace
