// The landscape DANFE's turned texts (the receipt strip and the blocks' titles) are pictures that
// hold their whole text: read back from the PDF's own image objects, none has ink on its edge,
// so no cedilla, accent, slash or last letter is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NfeFixture.h"
#include "PdfPageObjects.h"
#include "PdfPictures.h"
#include "TraceFolderTest.h"
#include "documents/invoices/DANFE.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"

namespace {

void Troca(std::string& texto, const std::string& de, const std::string& para) {
  const std::size_t at = texto.find(de);
  ASSERT_NE(at, std::string::npos) << de;
  texto.replace(at, de.size(), para);
}

class DanfeTurnedTextTest : public TraceFolderTest {};

TEST_F(DanfeTurnedTextTest, LandscapePicturesKeepEveryGlyphWhole) {
  Nfe padrao;
  Troca(padrao.ide, "<tpImp>1</tpImp>", "<tpImp>2</tpImp>");
  Nfe nomes = padrao;  // the longest names the layout allows, with accents and cedillas
  Troca(nomes.emit, "Papelaria Central Ltda", "INDÚSTRIA E COMÉRCIO DE PAPÉIS E EMBALAGENS DE ARAUCÁRIA LTD");
  Troca(nomes.dest, "Maria Souza", "DISTRIBUIDORA DE MATERIAIS DE ESCRITÓRIO E INFORMÁTICA PARAN");
  struct Case {
    const char* nome;
    Nfe nfe;
  } cases[] = {{"landscape", padrao}, {"landscape, long names", nomes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    std::vector<std::uint8_t> buffer(16 * 1024 * 1024);
    const std::int32_t n = danfe::GeraPDF2(c.nfe.Xml().c_str(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    ASSERT_GT(n, 0);
    const std::string pdf(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
    const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(pdf);
    ASSERT_EQ(paginas.size(), 1u);
    const std::string caminho = Scratch("danfe-girados.pdf");
    WriteFileBytes(Utf8ToString(caminho), pdf);
    const std::vector<PdfImageObject>& imagens = paginas[0].Images;
    const std::vector<PdfPicture> figuras = PagePictures(caminho, 1, Scratch("danfe-girado"));
    ASSERT_EQ(figuras.size(), imagens.size());
    int girados = 0;
    for (std::size_t i = 0; i < imagens.size(); ++i) {
      const PdfImageObject& im = imagens[i];
      if (im.Box.Height() <= 2 * im.Box.Width()) continue;  // not a turned text
      ++girados;
      SCOPED_TRACE(im.Name + " " + im.Box.Describe());
      const PdfPicture& imagem = figuras[i];
      ASSERT_EQ(imagem.Width, im.PixelWidth);
      ASSERT_EQ(imagem.Height, im.PixelHeight);
      int tinta = 0, naBorda = 0;
      for (int y = 0; y < imagem.Height; ++y)
        for (int x = 0; x < imagem.Width; ++x) {
          if (!imagem.Ink(x, y)) continue;
          ++tinta;
          if (x == 0 || y == 0 || x == imagem.Width - 1 || y == imagem.Height - 1) ++naBorda;
        }
      EXPECT_GT(tinta, 0);
      EXPECT_EQ(naBorda, 0) << "pixels of ink on the picture's edge";
    }
    // Two or three lines for each of the five blocks, three texts in the strip.
    EXPECT_GE(girados, 13);
  }
}

}  // namespace
