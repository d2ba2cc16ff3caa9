// Fitting values into the boxes of printed forms, measured with the built-in font tables as the
// PDF measures them: one line shrinks then cuts a text with "…" and breaks a number or an
// identifier in lines (never cutting it), a fixed box wraps and shrinks then keeps the lines that
// fit, a growing memo takes its text's height; the fitter starts every value from the size the
// control was designed at and shows a broken value in the memo over its cell.
#include "reports/engine/RpTextFit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/StringList.h"
#include "platform/Strings.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

constexpr TRpTextAlignment kLeft = TRpTextAlignment::taLeftJustify;
constexpr TRpTextAlignment kRight = TRpTextAlignment::taRightJustify;
constexpr TRpTextAlignment kCentre = TRpTextAlignment::taCenter;

// Arial at a size, where a font is asked for.
class Arial {
 public:
  explicit Arial(int points) {
    font_.SetName(u"Arial");
    font_.SetSize(points);
  }
  operator const TFont&() const { return font_; }

 private:
  TFont font_;
};

int Width(const String& text, int points) {
  return CurrentTextMetrics().TextWidth(Arial(points), StringToWin1252(text));
}
// What a line of text takes at that size in a label of that alignment.
int Taken(const String& text, int points, TRpTextAlignment alignment) {
  return LineLead(alignment, Arial(points)) + Width(text, points);
}

const String kEllipsis = u"\u2026";

// The lines of a text joined by CR LF.
std::vector<String> Lines(const String& text) {
  std::vector<String> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(u"\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == String::npos) return lines;
    start = end + 2;
  }
}

TEST(RpTextFit, ALineKeepsItsSizeShrinksOrIsCutInsideItsRoom) {
  const String name = u"DISTRIBUIDORA DE MATERIAIS DE ESCRITÓRIO E INFORMÁTICA PARAN";
  const String amount = u"1.234.567.890,12";
  struct Case {
    const char* what;
    String text;
    int room;
    TRpTextAlignment alignment;
    TRpFitKind kind;
    bool shrunk, tooWide;  // too wide at 5 points: a text cut, a number or an identifier broken
  } cases[] = {
      {"a name that fits", name, Taken(name, 8, kLeft), kLeft, TRpFitKind::fkText, false, false},
      {"a name a pixel too wide", name, Taken(name, 8, kLeft) - 1, kLeft, TRpFitKind::fkText, true, false},
      {"a name that fits at 6 points", name, Taken(name, 6, kLeft), kLeft, TRpFitKind::fkText, true, false},
      {"a name too wide at 5 points", name, Taken(name, 5, kLeft) - 1, kLeft, TRpFitKind::fkText, true, true},
      {"a name in a third of its room", name, Taken(name, 5, kLeft) / 3, kLeft, TRpFitKind::fkText, true, true},
      {"right-aligned, cut", name, Taken(name, 5, kRight) / 2, kRight, TRpFitKind::fkText, true, true},
      {"centred, cut", name, Taken(name, 5, kCentre) / 2, kCentre, TRpFitKind::fkText, true, true},
      {"an amount that fits", amount, Taken(amount, 8, kRight), kRight, TRpFitKind::fkNumber, false, false},
      {"an amount that fits smaller", amount, Taken(amount, 7, kRight), kRight, TRpFitKind::fkNumber, true, false},
      {"an amount too wide at 5 points", amount, Taken(amount, 5, kRight) / 2, kRight, TRpFitKind::fkNumber, true,
       true},
      {"a key too wide at 5 points", u"35150345723174000110550010000045121000045120", Taken(u"3515034572", 5, kLeft), kLeft,
       TRpFitKind::fkIdentifier, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TRpFittedText fitted = FitLine(c.text, Arial(8), 8, c.room, c.alignment, c.kind);
    const bool text = c.kind == TRpFitKind::fkText;
    EXPECT_EQ(fitted.Cut, text && c.tooWide);
    EXPECT_EQ(fitted.Broken, !text && c.tooWide);
    EXPECT_EQ(fitted.Points < 8, c.shrunk);
    EXPECT_GE(fitted.Points, 5);
    if (!text) {
      // Never cut: whole on its line, or in lines at 5 points, each inside the room.
      String joined;
      for (const String& line : Lines(fitted.Text)) {
        joined += line;
        EXPECT_LE(Taken(line, fitted.Points, c.alignment), c.room) << StringToUtf8(line);
      }
      EXPECT_EQ(joined, c.text);
      if (fitted.Broken) {
        EXPECT_EQ(fitted.Points, 5);
        EXPECT_GT(Taken(c.text, 5, c.alignment), c.room);
      }
      continue;
    }
    // Whatever it prints stays inside the room; a shrunk value is at the largest size that fits.
    EXPECT_LE(Taken(fitted.Text, fitted.Points, c.alignment), c.room);
    if (fitted.Points < 8 && !c.tooWide) {
      EXPECT_GT(Taken(c.text, fitted.Points + 1, c.alignment), c.room);
    }
    if (!c.tooWide) {
      EXPECT_EQ(fitted.Text, c.text);
      continue;
    }
    // Cut at 5 points: the longest start that fits with "…" after it.
    EXPECT_EQ(fitted.Points, 5);
    ASSERT_GE(fitted.Text.size(), 1u);
    EXPECT_EQ(fitted.Text.substr(fitted.Text.size() - 1), kEllipsis);
    const String start = fitted.Text.substr(0, fitted.Text.size() - 1);
    EXPECT_EQ(c.text.rfind(start, 0), 0u);
    EXPECT_NE(start.back(), u' ');
    String longer = c.text.substr(0, start.size() + 1);
    while (!longer.empty() && longer.back() == u' ') longer = c.text.substr(0, longer.size() + 1);
    EXPECT_GT(Taken(longer + kEllipsis, 5, c.alignment), c.room) << StringToUtf8(longer);
  }
}

// The room a line needs besides its text, as the PDF places it: half a blank before a left-aligned
// text, a "1" after a right-aligned one, nothing around a centred one.
TEST(RpTextFit, TheLeadFollowsTheAlignment) {
  const String text = u"28/02/2015";
  const int exact = Width(text, 8);
  EXPECT_EQ(FitLine(text, Arial(8), 8, exact, kCentre, TRpFitKind::fkNumber).Points, 8);
  EXPECT_LT(FitLine(text, Arial(8), 8, exact, kLeft, TRpFitKind::fkNumber).Points, 8);
  EXPECT_LT(FitLine(text, Arial(8), 8, exact, kRight, TRpFitKind::fkNumber).Points, 8);
  const Arial font(8);
  EXPECT_EQ(LineLead(kLeft, font), Width(u" ", 8) / 2);
  EXPECT_EQ(LineLead(kRight, font), Width(u"1", 8));
  EXPECT_EQ(LineLead(kCentre, font), 0);
}

TEST(RpTextFit, AValueDesignedBelowFivePointsKeepsItsSize) {
  const TRpFittedText fitted = FitLine(u"RESERVADO AO FISCO", Arial(4), 4, 10, kLeft, TRpFitKind::fkText);
  EXPECT_EQ(fitted.Points, 4);
  EXPECT_TRUE(fitted.Cut);
}

// Lines of a text wrapped in a box, as the memo lays them out.
std::vector<RawByteString> LinesOf(const String& text, int points, int width) {
  TCanvas* canvas = SharedMeasureBitmap()->Canvas();
  const Arial arial(points);
  const TFont& font = arial;
  canvas->Font()->Assign(const_cast<TFont*>(&font));
  const TRpTextTarget target = TRpTextTarget::Measuring(canvas);
  const RawByteString bytes = StringToWin1252(text);
  std::vector<RawByteString> lines;
  for (int pos = 1; static_cast<std::size_t>(pos) <= bytes.size();) {
    bool wrapped = false;
    RawByteString line;
    int w = 0;
    NextTextLine(bytes, pos, wrapped, line, width, target, w, true);
    lines.push_back(line);
  }
  return lines;
}

int LineHeight(int points) { return CurrentTextMetrics().TextHeight(Arial(points)); }

TEST(RpTextFit, ABoxWrapsAndShrinksItsTextThenKeepsTheLinesThatFit) {
  String note;
  for (int i = 1; note.size() < 900; ++i) note += u"Parcela referente ao contrato " + IntToStr(i) + u", ";
  String word(300, u'X');
  struct Case {
    const char* what;
    String text;
    TSize box;
    bool shrunk, cut;
  } cases[] = {
      {"two lines that fit", u"PABX: (11) 3234-5678\r\nCobrar multa de 2 %.", TSize{300, 40}, false, false},
      {"a note that fits at a smaller size", note, TSize{496, 101}, true, false},
      {"a note in a box too small at 5 points", note, TSize{200, 40}, true, true},
      {"a word wider than the box", word, TSize{120, 30}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TRpFittedText fitted = FitBox(c.text, Arial(8), 8, c.box, true);
    EXPECT_EQ(fitted.Points < 8, c.shrunk);
    EXPECT_EQ(fitted.Cut, c.cut);
    const std::vector<RawByteString> lines = LinesOf(fitted.Text, fitted.Points, c.box.cx);
    EXPECT_LE(static_cast<int>(lines.size()) * LineHeight(fitted.Points), c.box.cy);
    for (const RawByteString& line : lines)
      EXPECT_LE(CurrentTextMetrics().TextWidth(Arial(fitted.Points), line), c.box.cx) << line;
    if (!c.cut) {
      EXPECT_EQ(fitted.Text, c.text);
      if (c.shrunk) {
        EXPECT_GT(static_cast<int>(LinesOf(c.text, fitted.Points + 1, c.box.cx).size()) * LineHeight(fitted.Points + 1),
                  c.box.cy);
      }
      continue;
    }
    // At 5 points, as many lines as the box holds; the last one ends in "…".
    EXPECT_EQ(fitted.Points, 5);
    EXPECT_EQ(static_cast<int>(lines.size()), c.box.cy / LineHeight(5));
    EXPECT_EQ(Win1252ToString(lines.back()).back(), kEllipsis[0]);
  }
}

class RpTextFitterTest : public ::testing::Test {
 protected:
  template <class T>
  T* New(int width, int height, int points) {
    auto* c = new T(owner_.get());
    c->SetAutoSize(false);
    c->SetBounds(0, 0, width, height);
    c->Font()->SetName(u"Arial");
    c->Font()->SetSize(points);
    return c;
  }
  // All four sides drawn whatever report the control is in.
  static void Frame(TRpCustomControl* c) {
    c->Borders()->SetFixedLeft(true);
    c->Borders()->SetFixedTop(true);
    c->Borders()->SetFixedRight(true);
    c->Borders()->SetFixedBottom(true);
  }
  std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);
};

// Each value starts from the size the label was designed at, or was given since by a layout.
TEST_F(RpTextFitterTest, EachValueStartsFromTheDesignedSize) {
  auto* label = New<TRpLabel>(120, 14, 8);
  TRpTextFitter fitter;
  const String longo = u"INDÚSTRIA E COMÉRCIO DE PAPÉIS E EMBALAGENS DE ARAUCÁRIA LTDA";
  const String printed = fitter.Line(*label, longo, TRpFitKind::fkText);
  EXPECT_EQ(label->Font()->Size(), 5);
  EXPECT_EQ(printed.back(), kEllipsis[0]);
  EXPECT_EQ(fitter.Line(*label, u"Maria", TRpFitKind::fkText), u"Maria");
  EXPECT_EQ(label->Font()->Size(), 8);
  fitter.Line(*label, longo, TRpFitKind::fkText);
  label->Font()->SetSize(10);  // a layout's size
  fitter.Line(*label, u"Maria", TRpFitKind::fkText);
  EXPECT_EQ(label->Font()->Size(), 10);
  // The borders are not room for the text.
  auto* framed = New<TRpLabel>(Taken(u"Maria", 8, kLeft) + 2, 14, 8);
  Frame(framed);
  EXPECT_TRUE(LineFits(*framed, u"Maria"));
  framed->SetWidth(framed->Width() - 1);
  EXPECT_FALSE(LineFits(*framed, u"Maria"));
  fitter.Line(*framed, u"Maria", TRpFitKind::fkText);
  EXPECT_LT(framed->Font()->Size(), 8);
}

TEST_F(RpTextFitterTest, AFixedMemoFitsItsTextToItsBounds) {
  auto* memo = New<TRpMemo>(194, 88, 7);
  memo->SetBreakLongWords(true);
  TRpTextFitter fitter;
  // The issuer block of a DANFE whose name, street, number, complement, district and city take the
  // 60 characters the NF-e allows each.
  const String issuer = u"INDÚSTRIA E COMÉRCIO DE PAPÉIS E EMBALAGENS DE ARAUCÁRIA LTD\r\n\r\n"
                        u"AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA QUADRA 4, KM 1234 LOTE 56 GALPÃO 9 "
                        u"KM 1234 LOTE 56 GALPÃO 9 KM 1234 BLOCO C SALA 1204 ANDAR 12 BLOCO C SALA 1204 ANDAR 12 "
                        u"BLOCO C JARDIM DAS PALMEIRAS IMPERIAIS DO ALTO DA BOA VISTA JARDIM CEP:13010-050\r\n"
                        u"VILA BELA DA SANTÍSSIMA TRINDADE DO MATO GROSSO DO SUL VILA BE-SP\r\nFone: 19932345678";
  EXPECT_EQ(fitter.Box(*memo, issuer), issuer);
  EXPECT_LT(memo->Font()->Size(), 7);
  EXPECT_GE(memo->Font()->Size(), 5);
  EXPECT_EQ(fitter.Box(*memo, u"Papelaria Central Ltda"), u"Papelaria Central Ltda");
  EXPECT_EQ(memo->Font()->Size(), 7);
}

TEST_F(RpTextFitterTest, AGrowingMemoTakesItsTextsHeightAtItsDrawnWidth) {
  auto* memo = New<TRpMemo>(200, 12, 6);
  const int line = LineHeight(6);
  String address;
  for (int i = 0; i < 25; ++i) address += u"RUA ";
  EXPECT_EQ(GrownHeight(*memo, u"RUA A 10", 12), 12);
  const int lines = static_cast<int>(LinesOf(address, 6, 200).size());
  ASSERT_GE(lines, 2);
  EXPECT_EQ(GrownHeight(*memo, address, 12), lines * line);
  // Side borders narrow the lines; top and bottom borders add their allowance.
  Frame(memo);
  const int framed = static_cast<int>(LinesOf(address, 6, 198).size());
  EXPECT_EQ(GrownHeight(*memo, address, 12), framed * line + 4);
}

// A number breaks at a thousands separator, else at its decimal comma, else between two digits;
// an identifier between any two characters; each line the longest that fits the room.
TEST(RpTextFit, NumbersAndIdentifiersBreakWhereTheirKindAllows) {
  const Arial font(5);
  auto width = [&](const String& text) { return CurrentTextMetrics().TextWidth(font, StringToWin1252(text)); };
  struct Case {
    const char* what;
    String text;
    TRpFitKind kind;
    int room;
    std::vector<String> lines;
  } cases[] = {
      {"an amount at its thousands separators", u"9.999.999.999.999,99", TRpFitKind::fkNumber, width(u"999.999."),
       {u"9.999.", u"999.999.", u"999,99"}},
      {"a price at its decimal comma, then between digits", u"999,9999999999", TRpFitKind::fkNumber,
       width(u"9999999"), {u"999,", u"9999999", u"999"}},
      {"a rate of three integer digits", u"300,0000", TRpFitKind::fkNumber, width(u"300,00"), {u"300,", u"0000"}},
      {"digits alone", u"123456789012", TRpFitKind::fkNumber, width(u"12345"), {u"12345", u"67890", u"12"}},
      {"an identifier anywhere, past its separators", u"12.345.678/0001-95", TRpFitKind::fkIdentifier,
       width(u"12.345.678/"), {u"12.345.678/", u"0001-95"}},
      {"a duplicate number of digits", u"0021234567890", TRpFitKind::fkIdentifier, width(u"0021234"),
       {u"0021234", u"567890"}},
      {"a value that fits", u"18,0000", TRpFitKind::fkNumber, width(u"18,0000"), {u"18,0000"}},
      {"characters wider than the room, a line each", u"1,5", TRpFitKind::fkNumber, 1, {u"1", u",", u"5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Lines(BreakInLines(c.text, font, c.room, c.kind)), c.lines);
  }
}

// A cell shows its value on the label's line, or, a number too wide even at 5 points, in lines in
// the memo laid over it; the next value that fits takes the label again at its designed size.
TEST_F(RpTextFitterTest, ACellShowsABrokenValueInItsMemo) {
  auto* label = New<TRpLabel>(40, 12, 8);
  label->SetAlignment(kRight);
  auto* memo = New<TRpMemo>(40, 12, 8);
  memo->SetVisible(false);
  TRpTextFitter fitter;
  EXPECT_FALSE(fitter.Cell(*label, *memo, u"18,00", TRpFitKind::fkNumber));
  EXPECT_TRUE(label->Visible());
  EXPECT_EQ(label->Caption(), u"18,00");

  EXPECT_TRUE(fitter.Cell(*label, *memo, u"9.999.999.999.999,99", TRpFitKind::fkNumber));
  EXPECT_FALSE(label->Visible());
  EXPECT_TRUE(memo->Visible());
  EXPECT_EQ(memo->Font()->Size(), 5);
  EXPECT_EQ(memo->Alignment(), kRight);
  String joined;
  for (int i = 0; i < memo->Lines()->Count(); ++i) joined += memo->Lines()->Get(i);
  EXPECT_EQ(joined, u"9.999.999.999.999,99");
  EXPECT_GE(memo->Lines()->Count(), 2);

  EXPECT_FALSE(fitter.Cell(*label, *memo, u"5,00", TRpFitKind::fkNumber));
  EXPECT_TRUE(label->Visible());
  EXPECT_FALSE(memo->Visible());
  EXPECT_EQ(label->Font()->Size(), 8);
}

}  // namespace
