// The DANFE as its pages show it, read back from the PDF's own objects: every text inside its
// clip and clear of the other texts, the rotated texts (pictures) inside the printable area and
// clear of the texts, for long descriptions, prices of ten decimals, long additional data and
// the landscape form; the additional data printed whole, over as many pages as it takes; the
// access key read back from the page and from its barcode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NfeFixture.h"
#include "PdfPageObjects.h"
#include "RunCommand.h"
#include "TraceFolderTest.h"
#include "documents/invoices/DANFE.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"

namespace {

constexpr const char* kChave = "35150345723174000110550010000045121000045120";
constexpr const char* kChaveFmt = "3515 0345 7231 7400 0110 5500 1000 0045 1210 0004 5120";
// 10 mm of margin, in points, less a rounding allowance.
constexpr double kMargem = 28.3;

void Troca(std::string& texto, const std::string& de, const std::string& para) {
  const std::size_t at = texto.find(de);
  ASSERT_NE(at, std::string::npos) << de;
  texto.replace(at, de.size(), para);
}

Nfe Paisagem(Nfe nfe) {
  Troca(nfe.ide, "<tpImp>1</tpImp>", "<tpImp>2</tpImp>");
  return nfe;
}

// n products; each description and unit price as given, with an observation when obs is set.
std::string Produtos(int n, const std::string& descricao, const std::string& unitario, bool obs = false) {
  std::string dets;
  for (int i = 1; i <= n; ++i)
    dets += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(7000 + i) + "</cProd><xProd>" +
            descricao + "</xProd><NCM>48025610</NCM><CFOP>5102</CFOP><uCom>CX</uCom><qCom>1234.5678</qCom><vUnCom>" +
            unitario + "</vUnCom><vProd>15241.35</vProd><xPed>PV-88</xPed><nItemPed>" + std::to_string(i) +
            "</nItemPed></prod><imposto><vTotTrib>2286.20</vTotTrib><ICMS><ICMS00><orig>0</orig><CST>00</CST>"
            "<vBC>15241.35</vBC><pICMS>18.00</pICMS><vICMS>2743.44</vICMS></ICMS00></ICMS></imposto>" +
            (obs ? "<infAdProd>Lote 2024-03 validade indeterminada</infAdProd>" : "") + "</det>";
  return dets;
}

// Additional data of n lines, each ending in its number.
std::string Adicionais(int n) {
  std::string cpl;
  for (int i = 1; i <= n; ++i) cpl += (i > 1 ? ";;" : "") + std::string("Documento emitido por ME ou EPP, linha ") + std::to_string(i);
  return "<infAdic><infCpl>" + cpl + "</infCpl></infAdic>";
}

class DanfeLayoutTest : public TraceFolderTest {
 protected:
  // The DANFE of xml as a PDF ("" when the printout failed).
  static std::string Pdf(const String& xml) {
    std::vector<std::uint8_t> buffer(16 * 1024 * 1024);
    const std::int32_t n = danfe::GeraPDF2(xml.c_str(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    const std::string pdf(reinterpret_cast<const char*>(buffer.data()), n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    return pdf;
  }
  // The texts of every page, in order, Windows-1252.
  static std::vector<std::string> Textos(const std::vector<PdfPageObjects>& paginas) {
    std::vector<std::string> textos;
    for (const PdfPageObjects& p : paginas)
      for (const PdfTextObject& t : p.Texts) textos.push_back(t.Text);
    return textos;
  }
};

// Every text inside its clip, the printable area, and clear of every other text; every picture
// inside the printable area and, unless a watermark lies over the page, clear of the texts and
// of the other pictures.
void ConfereLayout(const std::vector<PdfPageObjects>& paginas, bool marcaDagua) {
  for (std::size_t n = 0; n < paginas.size(); ++n) {
    SCOPED_TRACE("page " + std::to_string(n + 1));
    const PdfPageObjects& p = paginas[n];
    const PdfBox area{p.Page.Left + kMargem, p.Page.Bottom + kMargem, p.Page.Right - kMargem, p.Page.Top - kMargem};
    for (const std::string& s : TextsOutsideTheirClips(p)) ADD_FAILURE() << "sticks out of its clip: " << s;
    for (const std::string& s : OverlappingTexts(p)) ADD_FAILURE() << "texts overlap: " << s;
    for (const PdfTextObject& t : p.Texts)
      EXPECT_TRUE(!t.HasInk || area.Contains(t.Box)) << "outside the printable area: " << t.Describe();
    for (std::size_t i = 0; i < p.Images.size(); ++i) {
      const PdfImageObject& im = p.Images[i];
      EXPECT_TRUE(area.Contains(im.Box)) << im.Name << " outside the printable area: " << im.Box.Describe();
      EXPECT_TRUE(im.Clip.Contains(im.Box)) << im.Name << " sticks out of its clip: " << im.Box.Describe();
      if (marcaDagua) continue;
      for (const PdfTextObject& t : p.Texts)
        EXPECT_FALSE(t.HasInk && im.Box.Overlaps(t.Box.Intersect(t.Clip)))
            << im.Name << " " << im.Box.Describe() << " over " << t.Describe();
      for (std::size_t j = i + 1; j < p.Images.size(); ++j)
        EXPECT_FALSE(im.Box.Overlaps(p.Images[j].Box)) << im.Name << " over " << p.Images[j].Name;
    }
  }
}

TEST_F(DanfeLayoutTest, EveryTextStaysInsideItsClipAndClearOfTheOthers) {
  const std::string longa =
      "Papel sulfite A4 75 g/m2 branco alcalino para impressoras laser e jato de tinta, resma de 500 folhas, "
      "caixa com 10";
  struct Case {
    const char* nome;
    Nfe nfe;
    bool marcaDagua;
  };
  std::vector<Case> cases;
  Nfe descricoes;
  descricoes.dets = Produtos(12, longa, "12.35", true);
  cases.push_back({"long descriptions", descricoes, false});
  Nfe decimais;
  decimais.dets = Produtos(3, "Papel A4", "12.3456789012");
  cases.push_back({"ten decimals", decimais, false});
  Nfe adicionais;
  adicionais.infAdic = Adicionais(40);
  cases.push_back({"forty lines of additional data", adicionais, false});
  Nfe paginas;
  paginas.dets = Produtos(30, longa, "12.3456789012");
  paginas.infAdic = Adicionais(150);
  cases.push_back({"pages of products and additional data", paginas, false});
  cases.push_back({"landscape", Paisagem(descricoes), false});
  cases.push_back({"landscape, forty lines", Paisagem(adicionais), false});
  // The longest names the layout allows (60 characters).
  Nfe nomes;
  Troca(nomes.emit, "Papelaria Central Ltda", "INDÚSTRIA E COMÉRCIO DE PAPÉIS E EMBALAGENS DE ARAUCÁRIA LTD");
  Troca(nomes.dest, "Maria Souza", "DISTRIBUIDORA DE MATERIAIS DE ESCRITÓRIO E INFORMÁTICA PARAN");
  cases.push_back({"long names", nomes, false});
  cases.push_back({"landscape, long names", Paisagem(nomes), false});
  Nfe teste = Paisagem(decimais);
  Troca(teste.ide, "<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>");
  cases.push_back({"landscape test printout", teste, true});
  Nfe contingencia = decimais;
  Troca(contingencia.ide, "<tpEmis>1</tpEmis>", "<tpEmis>4</tpEmis>");
  cases.push_back({"portrait contingency", contingencia, true});
  cases.push_back({"landscape contingency", Paisagem(contingencia), true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    const std::string pdf = Pdf(c.nfe.Xml());
    ASSERT_FALSE(pdf.empty());
    ConfereLayout(ReadPdfPageObjects(pdf), c.marcaDagua);
  }
}

TEST_F(DanfeLayoutTest, TheAdditionalDataPrintsWholeOverAsManyPagesAsItTakes) {
  struct Case {
    int linhas;
    bool paisagem;
    std::size_t minimo, maximo;  // pages
  } cases[] = {{40, false, 1, 1}, {40, true, 1, 2}, {150, false, 2, 3}, {300, true, 4, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.linhas) + (c.paisagem ? " landscape" : " portrait"));
    Nfe nfe;
    nfe.infAdic = Adicionais(c.linhas);
    const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(Pdf((c.paisagem ? Paisagem(nfe) : nfe).Xml()));
    EXPECT_GE(paginas.size(), c.minimo);
    EXPECT_LE(paginas.size(), c.maximo);
    const std::vector<std::string> textos = Textos(paginas);
    for (int i = 1; i <= c.linhas; ++i) {
      const std::string linha = "Documento emitido por ME ou EPP, linha " + std::to_string(i);
      EXPECT_EQ(std::count(textos.begin(), textos.end(), linha), 1) << linha;
    }
    // The tax estimate closes the data, on the last page.
    EXPECT_EQ(std::count(textos.begin(), textos.end(), "Valor aproximado dos tributos: R$150,00(15,00%) Fonte: IBPT"), 1);
    const std::vector<PdfTextObject>& ultima = paginas.back().Texts;
    EXPECT_TRUE(std::any_of(ultima.begin(), ultima.end(), [](const PdfTextObject& t) { return t.Text.find("Fonte: IBPT") != std::string::npos; }));
    // Each page carries its header and counts the record's pages.
    for (std::size_t p = 0; p < paginas.size(); ++p) {
      const std::string folha = std::to_string(p + 1) + "/" + std::to_string(paginas.size());
      EXPECT_EQ(std::count_if(paginas[p].Texts.begin(), paginas[p].Texts.end(),
                              [&](const PdfTextObject& t) { return t.Text == folha; }),
                1)
          << folha;
    }
    ConfereLayout(paginas, false);
  }
}

TEST_F(DanfeLayoutTest, TheAccessKeyReadsBackFromThePageAndFromItsBarcode) {
  for (bool paisagem : {false, true}) {
    SCOPED_TRACE(paisagem ? "landscape" : "portrait");
    const std::string pdf = Pdf((paisagem ? Paisagem(Nfe()) : Nfe()).Xml());
    const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(pdf);
    ASSERT_EQ(paginas.size(), 1u);
    const auto& textos = paginas[0].Texts;
    const auto chave = std::find_if(textos.begin(), textos.end(), [](const PdfTextObject& t) { return t.Text == kChaveFmt; });
    ASSERT_NE(chave, textos.end());
    EXPECT_TRUE(chave->Clip.Contains(chave->Box)) << chave->Describe();
    const std::string path = Scratch("danfe-chave.pdf");
    WriteFileBytes(Utf8ToString(path), pdf);
    int status = 0;
    RunCommand("pdftoppm -r 600 -png -singlefile '" + path + "' '" + Scratch("danfe-chave") + "'", status);
    const std::string codes = RunCommand("zbarimg --quiet --raw '" + Scratch("danfe-chave") + ".png' 2>/dev/null", status);
    EXPECT_EQ(codes, std::string(kChave) + "\n");
  }
}

}  // namespace
