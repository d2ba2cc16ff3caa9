// The page-object reader of the layout tests on a small hand-made document: text inks from the
// font's widths and descriptor, clips intersected through nested q ... Q and restored after
// them, text, images (with their pixel size) and filled rules under the transformation in
// force, escaped bytes, the clip and overlap checks, the lines that spell a broken word, and the
// refusals.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PdfPageObjects.h"

namespace {

// A document of the given page contents, its fonts F1 (every byte 500 thousandths wide but the
// blank, 250, and 0xC9, 1000; capital height 700, descent -200) and F2 (a standard
// font without widths).
std::string Documento(const std::vector<std::string>& conteudos) {
  std::vector<std::string> objetos;  // object n at index n - 1
  objetos.push_back("<< /Type/Catalog /Pages 2 0 R >>");
  objetos.push_back("");  // the page tree, below
  objetos.push_back("<< /Font << /F1 4 0 R /F2 6 0 R >> /XObject << /Image1 7 0 R >> >>");
  std::string widths;
  for (int c = 32; c <= 255; ++c) widths += c == 32 ? "250 " : c == 0xC9 ? "1000 " : "500 ";
  objetos.push_back("<< /Type/Font/Subtype/TrueType/Name/F1/BaseFont/Arial\r\n/FirstChar 32\r\n/LastChar 255\r\n"
                    "/Widths [\r\n" + widths + "\r\n]\r\n/FontDescriptor 5 0 R >>");
  objetos.push_back("<< /Type/FontDescriptor\r\n/CapHeight 700\r\n/Descent -200\r\n>>");
  objetos.push_back("<< /Type/Font/Subtype/Type1/Name/F2/BaseFont/Helvetica >>");
  objetos.push_back("<< /Type/XObject/Subtype/Image/Width 3/Height 4 >>");
  std::string kids;
  for (const std::string& conteudo : conteudos) {
    const int pagina = static_cast<int>(objetos.size()) + 1;
    kids += std::to_string(pagina) + " 0 R ";
    objetos.push_back("<< /Type/Page /Parent 2 0 R /Resources 3 0 R /MediaBox [ 0 0 600 800 ] /Contents " +
                      std::to_string(pagina + 1) + " 0 R >>");
    objetos.push_back("<< /Length " + std::to_string(conteudo.size()) + " >>\r\nstream\r\n" + conteudo +
                      "\r\nendstream");
  }
  objetos[1] = "<< /Type/Pages /Kids [ " + kids + "] /Count " + std::to_string(conteudos.size()) + " >>";
  std::string pdf = "%PDF-1.2\r\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objetos.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\r\n" + objetos[i] + "\r\nendobj\r\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\r\n0 " + std::to_string(objetos.size() + 1) + "\r\n0000000000 65535 f\r\n";
  for (std::size_t offset : offsets) {
    const std::string digits = std::to_string(offset);
    pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n\r\n";
  }
  return pdf + "trailer\r\n<< /Size " + std::to_string(objetos.size() + 1) + " /Root 1 0 R >>\r\nstartxref\r\n" +
         std::to_string(xref) + "\r\n%%EOF\r\n";
}

// A text of F1 at 10 points with its baseline starting at x, y, clipped to clip when given.
std::string Texto(const std::string& texto, double x, double y, const std::string& clip = "") {
  std::string out = "q\r\n";
  if (!clip.empty()) out += clip + " re\r\nW n\r\n";
  return out + "BT\r\n/F1 10 Tf\r\n" + std::to_string(x) + " " + std::to_string(y) + " Td\r\n(" + texto +
         ") Tj\r\nET\r\nQ\r\n";
}

void Caixa(const PdfBox& box, double left, double bottom, double right, double top) {
  EXPECT_DOUBLE_EQ(box.Left, left);
  EXPECT_DOUBLE_EQ(box.Bottom, bottom);
  EXPECT_DOUBLE_EQ(box.Right, right);
  EXPECT_DOUBLE_EQ(box.Top, top);
}

TEST(PdfPageObjects, TextsAndImagesTakeTheTransformationAndTheClipsAroundThem) {
  const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(Documento({
      "q\r\n10 10 300 300 re\r\nW n\r\nq\r\n0 0 100 500 re\r\nW n\r\n"
      "BT\r\n/F1 10 Tf\r\n20 50 Td\r\n(AB\\(\\311) Tj\r\nET\r\nQ\r\n"
      "BT\r\n/F1 20 Tf\r\n5 6 Td\r\n2 3 Td\r\n(A) Tj\r\nET\r\nQ\r\n"
      "q\r\n1 0 0 1 100 200 cm\r\n30 0 0 -40 0 0 cm\r\n/Image1 Do\r\nQ\r\n"
      "0 0 0 rg\r\n10 20 30 0.75 re\r\nf\r\n5 5 10 10 re\r\nS\r\n",
      "q\r\n2 0 0 2 10 20 cm\r\n0 0 50 50 re\r\nW n\r\nBT\r\n/F1 10 Tf\r\n1 2 Td\r\n(A) Tj\r\nET\r\n"
      "0 0 4 -1 re\r\nf\r\nQ\r\n"}));
  ASSERT_EQ(paginas.size(), 2u);
  Caixa(paginas[0].Page, 0, 0, 600, 800);
  ASSERT_EQ(paginas[0].Texts.size(), 2u);
  // "A", "B", an escaped parenthesis and 0xC9 written in octal: 500 + 500 + 500 + 1000 thousandths
  // of 10 points; the parenthesis reaches down to the descent.
  const PdfTextObject& primeiro = paginas[0].Texts[0];
  EXPECT_EQ(primeiro.Text, "AB(\xC9");
  EXPECT_EQ(primeiro.Font, "Arial");
  EXPECT_EQ(primeiro.Size, 10);
  Caixa(primeiro.Box, 20, 48, 45, 57);
  EXPECT_TRUE(primeiro.Clipped);
  Caixa(primeiro.Clip, 10, 10, 100, 310);  // both clips
  // Two moves of one text object add up.
  const PdfTextObject& segundo = paginas[0].Texts[1];
  EXPECT_DOUBLE_EQ(segundo.X, 7);
  EXPECT_DOUBLE_EQ(segundo.Baseline, 9);
  Caixa(segundo.Box, 7, 9, 17, 23);
  Caixa(segundo.Clip, 10, 10, 310, 310);  // the inner clip restored away
  // The image's unit square, its height drawn downwards, outside any clip.
  ASSERT_EQ(paginas[0].Images.size(), 1u);
  EXPECT_EQ(paginas[0].Images[0].Name, "Image1");
  EXPECT_EQ(paginas[0].Images[0].PixelWidth, 3);
  EXPECT_EQ(paginas[0].Images[0].PixelHeight, 4);
  Caixa(paginas[0].Images[0].Box, 100, 160, 130, 200);
  EXPECT_FALSE(paginas[0].Images[0].Clipped);
  Caixa(paginas[0].Images[0].Clip, 0, 0, 600, 800);  // the page
  // A filled rule; neither the clip's path nor a stroked frame is one.
  ASSERT_EQ(paginas[0].Fills.size(), 1u);
  Caixa(paginas[0].Fills[0], 10, 20, 40, 20.75);
  // Text, clip and fill under a scaling: a 10-point text drawn twice as large; a rectangle
  // drawn downwards.
  ASSERT_EQ(paginas[1].Texts.size(), 1u);
  Caixa(paginas[1].Texts[0].Box, 12, 24, 22, 38);
  Caixa(paginas[1].Texts[0].Clip, 10, 20, 110, 120);
  ASSERT_EQ(paginas[1].Fills.size(), 1u);
  Caixa(paginas[1].Fills[0], 10, 18, 18, 20);
  // As the pages show them: the rule of the first page outside any clip whole, the second page's
  // below its clip not at all.
  ASSERT_EQ(paginas[0].ShownFills.size(), 1u);
  Caixa(paginas[0].ShownFills[0], 10, 20, 40, 20.75);
  EXPECT_TRUE(paginas[1].ShownFills.empty());
}

TEST(PdfPageObjects, TheInkLeavesOutBlanksAndReachesBelowTheBaselineOnlyForTheGlyphsThatDo) {
  struct Case {
    const char* texto;
    bool tinta;
    double left, bottom, right, top;  // the text starts at 100, 100
  } cases[] = {
      {"AB", true, 100, 100, 110, 107},
      {"  AB ", true, 105, 100, 115, 107},  // blanks lead and trail
      {"A B", true, 100, 100, 112.5, 107},  // a blank inside
      {"Ag", true, 100, 98, 110, 107},
      {"A,", true, 100, 98, 110, 107},
      {"A\xE7", true, 100, 98, 110, 107},  // c with cedilla
      {"\xC9\xE9", true, 100, 100, 115, 107},  // E and e with acute accents
      {"\xC7\xC3O", true, 100, 98, 115, 107},
      {"   ", false, 107.5, 100, 107.5, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texto);
    const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(Documento({Texto(c.texto, 100, 100)}));
    ASSERT_EQ(paginas.at(0).Texts.size(), 1u);
    const PdfTextObject& t = paginas[0].Texts[0];
    EXPECT_EQ(t.HasInk, c.tinta);
    Caixa(t.Box, c.left, c.bottom, c.right, c.top);
  }
}

TEST(PdfPageObjects, TextsCutByTheirClipsOrOverEachOtherAreNamed) {
  struct Case {
    const char* nome;
    std::string conteudo;
    std::size_t cortados, sobrepostos;
  } cases[] = {
      {"inside its clip", Texto("AB", 100, 100, "100 98 10 9"), 0, 0},
      {"a glyph past the clip's right", Texto("AB", 100, 100, "100 98 9.9 9"), 1, 0},
      {"a trailing blank past the clip's right", Texto("AB ", 100, 100, "100 98 10 9"), 0, 0},
      {"the descent below the clip", Texto("Ag", 100, 100, "90 99 30 20"), 1, 0},
      {"no clip but the page", Texto("AB", 595, 100), 1, 0},
      {"side by side, touching", Texto("AB", 100, 100) + Texto("AB", 110, 100), 0, 0},
      {"side by side, overlapping", Texto("AB", 100, 100) + Texto("AB", 109.9, 100), 0, 1},
      {"a line under one without descent", Texto("AB", 100, 100) + Texto("AB", 100, 93), 0, 0},
      {"a line under one with a descent", Texto("Ag", 100, 100) + Texto("AB", 100, 93), 0, 1},
      {"over each other only where a clip hides one",
       Texto("AB", 100, 100, "100 98 5 9") + Texto("AB", 106, 100, "106 98 10 9"), 1, 0},
      {"cut and still over another",
       Texto("AB", 100, 100, "100 98 8 9") + Texto("AB", 107, 100, "107 98 10 9"), 1, 1},
      {"blanks over a text", Texto("AB", 100, 100) + Texto("   ", 100, 100), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(Documento({c.conteudo}));
    EXPECT_EQ(TextsOutsideTheirClips(paginas.at(0)).size(), c.cortados);
    EXPECT_EQ(OverlappingTexts(paginas[0]).size(), c.sobrepostos);
  }
}

TEST(PdfPageObjects, TheTextsThatSpellAWordAreItsLinesInTheirOrder) {
  const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(Documento(
      {Texto("ABC", 10, 100) + Texto("ABCDE", 10, 90) + Texto("FGH", 10, 80) + Texto("IJ fim", 10, 70)}));
  ASSERT_EQ(paginas.size(), 1u);
  struct Case {
    const char* palavra;
    std::vector<std::string> linhas;
  } cases[] = {
      {"ABCDEFGHIJ", {"ABCDE", "FGH", "IJ fim"}},  // the first "ABC" starts no run that spells it
      {"ABCDEFGH", {"ABCDE", "FGH"}},
      {"ABCDEFGHI", {}},                           // "IJ fim" goes on without a blank
      {"ABCDEFGHIJK", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.palavra);
    std::vector<std::string> linhas;
    for (const PdfTextObject& t : TextsSpelling(paginas[0], c.palavra)) linhas.push_back(t.Text);
    EXPECT_EQ(linhas, c.linhas);
  }
}

TEST(PdfPageObjects, WhatItCannotMeasureOrFollowIsRefused) {
  for (const char* conteudo : {"BT\r\n/F2 10 Tf\r\n0 0 Td\r\n(A) Tj\r\nET\r\n", "BT\r\n/F3 10 Tf\r\nET\r\n",
                               "Q\r\n", "BT\r\n(A) Tj\r\nET\r\n", "BT\r\n/F1 10 Tf\r\n[(A)] TJ\r\nET\r\n",
                               "BT\r\n/F1 10 Tf\r\n2 Tc\r\n(A) Tj\r\nET\r\n",
                               "BT\r\n/F1 10 Tf\r\n1 0 0 1 5 5 Tm\r\n(A) Tj\r\nET\r\n",
                               "q\r\n0 0 m\r\n10 0 l\r\n0 10 l\r\nh\r\nW n\r\nQ\r\n",
                               "q\r\n0 0 10 10 re\r\n20 20 10 10 re\r\nW n\r\nQ\r\n",
                               "q\r\n0.6 0.8 -0.8 0.6 0 0 cm\r\n0 0 10 10 re\r\nW n\r\nQ\r\n"}) {
    SCOPED_TRACE(conteudo);
    EXPECT_THROW(ReadPdfPageObjects(Documento({conteudo})), std::runtime_error);
  }
  EXPECT_THROW(ReadPdfPageObjects("%PDF-1.2\r\n"), std::runtime_error);
}

}  // namespace
