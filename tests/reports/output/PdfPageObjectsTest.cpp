// The page-object reader of the layout tests on a small hand-made document: text boxes from the
// font's widths and descriptor, clips intersected through nested q ... Q and restored after
// them, escaped bytes, image placement, and the refusals.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PdfPageObjects.h"

namespace {

// A document of the given page contents, its fonts F1 (widths 500 for "A", 250 for "B", 1000
// for byte 0xC9; capital height 700, descent -200) and F2 (a standard font without widths).
std::string Documento(const std::vector<std::string>& conteudos) {
  std::vector<std::string> objetos;  // object n at index n - 1
  objetos.push_back("<< /Type/Catalog /Pages 2 0 R >>");
  objetos.push_back("");  // the page tree, below
  objetos.push_back("<< /Font << /F1 4 0 R /F2 6 0 R >> /XObject << /Image1 7 0 R >> >>");
  std::string widths;
  for (int c = 65; c <= 201; ++c) widths += c == 65 ? "500 " : c == 66 ? "250 " : c == 201 ? "1000 " : "0 ";
  objetos.push_back("<< /Type/Font/Subtype/TrueType/Name/F1/BaseFont/Arial\r\n/FirstChar 65\r\n/LastChar 201\r\n"
                    "/Widths [\r\n" + widths + "\r\n]\r\n/FontDescriptor 5 0 R >>");
  objetos.push_back("<< /Type/FontDescriptor\r\n/CapHeight 700\r\n/Descent -200\r\n>>");
  objetos.push_back("<< /Type/Font/Subtype/Type1/Name/F2/BaseFont/Helvetica >>");
  objetos.push_back("<< /Type/XObject/Subtype/Image/Width 1/Height 1 >>");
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

void Caixa(const PdfBox& box, double left, double bottom, double right, double top) {
  EXPECT_DOUBLE_EQ(box.Left, left);
  EXPECT_DOUBLE_EQ(box.Bottom, bottom);
  EXPECT_DOUBLE_EQ(box.Right, right);
  EXPECT_DOUBLE_EQ(box.Top, top);
}

TEST(PdfPageObjects, TextsTakeTheirFontsWidthsAndTheClipsAroundThem) {
  const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(Documento({
      "q\r\n10 10 300 300 re\r\nW n\r\nq\r\n0 0 100 500 re\r\nW n\r\nBT\r\n/F1 10 Tf\r\n20 50 Td\r\n(AB\\(\\311) Tj\r\nET\r\n"
      "Q\r\nBT\r\n/F1 20 Tf\r\n5 6 Td\r\n(A) Tj\r\nET\r\nQ\r\nq\r\n1 0 0 1 100 200 cm\r\n30 0 0 40 0 0 cm\r\n"
      "/Image1 Do\r\nQ\r\n",
      "BT\r\n/F1 10 Tf\r\n0 0 Td\r\n(B) Tj\r\nET\r\n"}));
  ASSERT_EQ(paginas.size(), 2u);
  Caixa(paginas[0].Page, 0, 0, 600, 800);
  ASSERT_EQ(paginas[0].Texts.size(), 2u);
  // "A", "B", an escaped parenthesis (no width) and 0xC9 written in octal: 500 + 250 + 0 + 1000
  // thousandths of 10 points.
  const PdfTextObject& primeiro = paginas[0].Texts[0];
  EXPECT_EQ(primeiro.Text, "AB(\xC9");
  EXPECT_EQ(primeiro.Font, "Arial");
  Caixa(primeiro.Box, 20, 48, 37.5, 57);
  Caixa(primeiro.Clip, 10, 10, 100, 310);  // both clips
  const PdfTextObject& segundo = paginas[0].Texts[1];
  Caixa(segundo.Box, 5, 2, 15, 20);
  Caixa(segundo.Clip, 10, 10, 310, 310);  // the inner clip restored away
  ASSERT_EQ(paginas[0].Images.size(), 1u);
  EXPECT_EQ(paginas[0].Images[0].Name, "Image1");
  Caixa(paginas[0].Images[0].Box, 100, 200, 130, 240);
  Caixa(paginas[0].Images[0].Clip, 0, 0, 600, 800);  // the page
  ASSERT_EQ(paginas[1].Texts.size(), 1u);
  Caixa(paginas[1].Texts[0].Box, 0, -2, 2.5, 7);
  EXPECT_TRUE(primeiro.Clip.Contains(primeiro.Box));
  EXPECT_FALSE(primeiro.Clip.Contains(PdfBox{95, 50, 100.5, 55}));
  EXPECT_TRUE(primeiro.Box.Overlaps(PdfBox{37, 56, 40, 60}));
  EXPECT_FALSE(primeiro.Box.Overlaps(PdfBox{37.5, 0, 40, 60}));  // touching is no overlap
}

TEST(PdfPageObjects, WhatItCannotMeasureOrFollowIsRefused) {
  for (const char* conteudo : {"BT\r\n/F2 10 Tf\r\n0 0 Td\r\n(A) Tj\r\nET\r\n", "BT\r\n/F3 10 Tf\r\nET\r\n",
                               "Q\r\n", "BT\r\n(A) Tj\r\nET\r\n", "BT\r\n/F1 10 Tf\r\n[(A)] TJ\r\nET\r\n"}) {
    SCOPED_TRACE(conteudo);
    EXPECT_THROW(ReadPdfPageObjects(Documento({conteudo})), std::runtime_error);
  }
  EXPECT_THROW(ReadPdfPageObjects("%PDF-1.2\r\n"), std::runtime_error);
}

}  // namespace
