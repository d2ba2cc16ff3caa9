// The landscape DANFE's turned texts (the receipt strip and the blocks' titles) are pictures that
// hold their whole text: read back from the PDF's own image objects, none has ink on its edge,
// so no cedilla, accent, slash or last letter is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "NfeFixture.h"
#include "PdfPageObjects.h"
#include "RunCommand.h"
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

// A picture as pdfimages writes it (PPM or PGM), one grey level per pixel.
struct Imagem {
  int largura = 0, altura = 0;
  std::vector<unsigned char> cinza;
  bool Tinta(int x, int y) const { return cinza[static_cast<std::size_t>(y) * largura + x] < 128; }
};

bool LeImagem(const std::string& bytes, Imagem& imagem) {
  char tipo[3] = {};
  int maximo = 0, lidos = 0;
  if (std::sscanf(bytes.c_str(), "%2s %d %d %d%n", tipo, &imagem.largura, &imagem.altura, &maximo, &lidos) != 4) return false;
  const std::size_t canais = std::string(tipo) == "P6" ? 3 : std::string(tipo) == "P5" ? 1 : 0;
  const std::size_t inicio = static_cast<std::size_t>(lidos) + 1;
  const std::size_t pixels = static_cast<std::size_t>(imagem.largura) * imagem.altura;
  if (canais == 0 || maximo != 255 || bytes.size() < inicio + pixels * canais) return false;
  imagem.cinza.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    unsigned soma = 0;
    for (std::size_t c = 0; c < canais; ++c) soma += static_cast<unsigned char>(bytes[inicio + i * canais + c]);
    imagem.cinza[i] = static_cast<unsigned char>(soma / canais);
  }
  return true;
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
    const std::string caminho = Scratch("danfe-girados.pdf"), prefixo = Scratch("danfe-girado");
    WriteFileBytes(Utf8ToString(caminho), pdf);
    int status = 0;
    RunCommand("rm -f '" + prefixo + "'-*; pdfimages '" + caminho + "' '" + prefixo + "'", status);
    ASSERT_EQ(status, 0);
    // pdfimages numbers the pictures in the order the page shows them.
    const std::vector<PdfImageObject>& imagens = paginas[0].Images;
    int girados = 0;
    for (std::size_t i = 0; i < imagens.size(); ++i) {
      const PdfImageObject& im = imagens[i];
      if (im.Box.Height() <= 2 * im.Box.Width()) continue;  // not a turned text
      ++girados;
      SCOPED_TRACE(im.Name + " " + im.Box.Describe());
      char numero[8];
      std::snprintf(numero, sizeof numero, "%03zu", i);
      std::string bytes = Read(prefixo + "-" + numero + ".ppm");
      if (bytes.empty()) bytes = Read(prefixo + "-" + numero + ".pgm");
      Imagem imagem;
      ASSERT_TRUE(LeImagem(bytes, imagem));
      ASSERT_EQ(imagem.largura, im.PixelWidth);
      ASSERT_EQ(imagem.altura, im.PixelHeight);
      int tinta = 0, naBorda = 0;
      for (int y = 0; y < imagem.altura; ++y)
        for (int x = 0; x < imagem.largura; ++x) {
          if (!imagem.Tinta(x, y)) continue;
          ++tinta;
          if (x == 0 || y == 0 || x == imagem.largura - 1 || y == imagem.altura - 1) ++naBorda;
        }
      EXPECT_GT(tinta, 0);
      EXPECT_EQ(naBorda, 0) << "pixels of ink on the picture's edge";
    }
    // Two or three lines for each of the five blocks, three texts in the strip.
    EXPECT_GE(girados, 13);
  }
}

}  // namespace
