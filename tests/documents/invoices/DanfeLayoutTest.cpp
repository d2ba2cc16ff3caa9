// The DANFE as its pages show it, read back from the PDF's own objects: every text inside its
// clip and clear of the other texts and of the rules, the rotated texts (pictures) inside the
// printable area and clear of the texts, the turned texts' ink clear of the rules and of each
// other, for long descriptions, prices of ten decimals, long additional data and the landscape
// form; every field at the longest the NF-e layout allows inside its cell, a text whole or cut with
// "…", a number or an identifier whole, and every product column on the page; every number and
// identifier from the XML at 60 characters whole inside its cell, its row grown; a word wider than
// its cell broken inside it; the product table's column rules through rows that grow; the
// landscape titles' pictures fine enough and their text large enough on the rendered page; the
// additional data printed whole, over as many pages as it takes; the access key read back from
// the page and from its barcode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "NfeFixture.h"
#include "PdfPageObjects.h"
#include "PdfPictures.h"
#include "PdfText.h"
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
// A description of three lines in portrait.
constexpr const char* kLonga =
    "Papel sulfite A4 75 g/m2 branco alcalino para impressoras laser e jato de tinta, resma de 500 folhas, "
    "caixa com 10";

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

// A turned text of the landscape form, a block's title or a text of the receipt strip: a picture
// more than twice as high as wide, narrower than the titles' column of 21 pixels (the watermark's
// are wider).
bool TituloGirado(const PdfImageObject& im) { return im.Box.Height() > 2 * im.Box.Width() && im.Box.Width() < 15.75; }

// Around a turned text's ink, clear of any rule and of the other turned texts: a pixel of the
// report, less rounding.
constexpr double kFolgaGirado = 0.7;

// The ink of every turned text of the pages, as pdfimages reads their pictures back, clear by
// kFolgaGirado of every rule (the cells' and the frames') and of the other turned texts' ink.
void ConfereGirados(const std::string& pdf, const std::vector<PdfPageObjects>& paginas) {
  const std::string caminho = ScratchTempFolder() + "danfe-layout.pdf";
  bool gravado = false;
  for (std::size_t n = 0; n < paginas.size(); ++n) {
    SCOPED_TRACE("page " + std::to_string(n + 1));
    const PdfPageObjects& p = paginas[n];
    if (std::none_of(p.Images.begin(), p.Images.end(), TituloGirado)) continue;
    if (!gravado) WriteFileBytes(Utf8ToString(caminho), pdf);
    gravado = true;
    const std::vector<PdfPicture> figuras =
        PagePictures(caminho, static_cast<int>(n + 1), ScratchTempFolder() + "danfe-layout");
    ASSERT_EQ(figuras.size(), p.Images.size());
    std::vector<std::pair<std::string, PdfBox>> tintas;  // each turned text's name and ink
    for (std::size_t i = 0; i < p.Images.size(); ++i) {
      const PdfImageObject& im = p.Images[i];
      if (!TituloGirado(im)) continue;
      EXPECT_TRUE(figuras[i].HasInk()) << im.Name << " " << im.Box.Describe();
      tintas.emplace_back(im.Name + " " + im.Box.Describe(), figuras[i].InkBox(im.Box));
    }
    for (std::size_t i = 0; i < tintas.size(); ++i) {
      const auto& [nome, tinta] = tintas[i];
      const PdfBox folga{tinta.Left - kFolgaGirado, tinta.Bottom - kFolgaGirado, tinta.Right + kFolgaGirado,
                         tinta.Top + kFolgaGirado};
      for (const PdfBox& regra : p.ShownFills) {
        if (std::min(regra.Width(), regra.Height()) > 1.5) continue;  // not a rule
        EXPECT_FALSE(folga.Overlaps(regra)) << nome << ", its ink " << tinta.Describe() << " by the rule "
                                            << regra.Describe();
      }
      for (std::size_t j = i + 1; j < tintas.size(); ++j)
        EXPECT_FALSE(folga.Overlaps(tintas[j].second))
            << nome << ", its ink " << tinta.Describe() << " by " << tintas[j].first << ", its ink "
            << tintas[j].second.Describe();
    }
  }
}

// Every text inside its clip, the printable area, and clear of every other text and of the rules;
// every picture inside the printable area and, unless a watermark lies over the page, clear of
// the texts and of the other pictures; every turned text's ink clear of the rules and of the
// other turned texts.
void ConfereLayout(const std::string& pdf, const std::vector<PdfPageObjects>& paginas, bool marcaDagua) {
  ConfereGirados(pdf, paginas);
  for (std::size_t n = 0; n < paginas.size(); ++n) {
    SCOPED_TRACE("page " + std::to_string(n + 1));
    const PdfPageObjects& p = paginas[n];
    const PdfBox area{p.Page.Left + kMargem, p.Page.Bottom + kMargem, p.Page.Right - kMargem, p.Page.Top - kMargem};
    for (const std::string& s : TextsOutsideTheirClips(p)) ADD_FAILURE() << "sticks out of its clip: " << s;
    for (const std::string& s : OverlappingTexts(p)) ADD_FAILURE() << "texts overlap: " << s;
    for (const std::string& s : TextsOverRules(p)) ADD_FAILURE() << s;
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

const PdfTextObject* Texto(const PdfPageObjects& pagina, const std::string& texto) {
  const auto found =
      std::find_if(pagina.Texts.begin(), pagina.Texts.end(), [&](const PdfTextObject& t) { return t.Text == texto; });
  return found == pagina.Texts.end() ? nullptr : &*found;
}

// The first n characters of text repeated, n characters long, a last blank made an "X" (a value
// does not end in a blank; UTF-8 in and out).
std::string Repete(const std::string& text, std::size_t n) {
  const String unidade = Utf8ToString(text);
  String out;
  while (out.size() < n) out += unidade;
  out.resize(n);
  if (out.back() == u' ') out.back() = u'X';
  return StringToUtf8(out);
}

// Every field of the issuer, the recipient, the transporter, its volumes and the duplicates at the
// 60 characters the NF-e layout allows; n products whose codes take their 60 too.
struct Maximos {
  std::string nome = Repete("INDÚSTRIA E COMÉRCIO DE PAPÉIS E EMBALAGENS DE ARAUCÁRIA LTDA ", 60);
  std::string destinatario = Repete("DISTRIBUIDORA DE MATERIAIS DE ESCRITÓRIO E INFORMÁTICA PARANÁ ", 60);
  std::string rua = Repete("AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA QUADRA 4 ", 60);
  std::string numero = Repete("KM 1234 LOTE 56 GALPÃO 9 ", 60);
  std::string complemento = Repete("BLOCO C SALA 1204 ANDAR 12 ", 60);
  std::string bairro = Repete("JARDIM DAS PALMEIRAS IMPERIAIS DO ALTO DA BOA VISTA ", 60);
  std::string cidade = Repete("VILA BELA DA SANTÍSSIMA TRINDADE DO MATO GROSSO DO SUL ", 60);
  std::string transportador = Repete("TRANSPORTADORA RODOVIÁRIA INTERESTADUAL DE CARGAS PESADAS ", 60);
  std::string especie = Repete("CAIXAS DE PAPELÃO ONDULADO ", 60);
  std::string marca = Repete("PAPÉIS ARAUCÁRIA PREMIUM ", 60);
  std::string numeracao = Repete("1001 A 1060 ", 60);
  std::string duplicata = Repete("DUP-2015-0001-", 60);
  std::string codigo = Repete("CX-PAPELAO-ONDULADO-KRAFT-480X320X290MM-", 60);

  Nfe Nota(int produtos) const {
    Nfe nfe;
    nfe.emit = "<emit><CNPJ>45723174000110</CNPJ><xNome>" + nome + "</xNome><enderEmit><xLgr>" + rua + "</xLgr><nro>" +
               numero + "</nro><xCpl>" + complemento + "</xCpl><xBairro>" + bairro + "</xBairro><xMun>" + cidade +
               "</xMun><UF>SP</UF><CEP>13010050</CEP><fone>19932345678</fone></enderEmit><IE>244123456119</IE>"
               "<IEST>244123456120</IEST><IM>123456789012345</IM></emit>";
    nfe.dest = "<dest><CNPJ>12345678000195</CNPJ><xNome>" + destinatario + "</xNome><enderDest><xLgr>" + rua +
               "</xLgr><nro>" + numero + "</nro><xCpl>" + complemento + "</xCpl><xBairro>" + bairro +
               "</xBairro><xMun>" + cidade + "</xMun><UF>MT</UF><CEP>78245000</CEP><fone>65932345678</fone>"
               "</enderDest><IE>13123456789012</IE></dest>";
    nfe.transp = "<transp><modFrete>0</modFrete><transporta><CNPJ>98765432000110</CNPJ><xNome>" + transportador +
                 "</xNome><IE>13123456789012</IE><xEnder>" + rua + "</xEnder><xMun>" + cidade +
                 "</xMun><UF>PR</UF></transporta><veicTransp><placa>ABC1D23</placa><UF>PR</UF>"
                 "<RNTC>12345678901234567890</RNTC></veicTransp><vol><qVol>123456789012345</qVol><esp>" + especie +
                 "</esp><marca>" + marca + "</marca><nVol>" + numeracao + "</nVol><pesoL>123456789012.345</pesoL><pesoB>123456789012.345</pesoB>"
                 "</vol></transp>";
    nfe.cobr = "<cobr><fat><nFat>1</nFat></fat><dup><nDup>" + duplicata +
               "</nDup><dVenc>2015-04-01</dVenc><vDup>1234567890.12</vDup></dup></cobr>";
    nfe.dets.clear();
    for (int i = 1; i <= produtos; ++i)
      nfe.dets += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + codigo + "</cProd><xProd>" + kLonga +
                  "</xProd><NCM>48025610</NCM><CFOP>5102</CFOP><uCom>CX</uCom><qCom>1234.5678</qCom>"
                  "<vUnCom>12.35</vUnCom><vProd>15241.35</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig>"
                  "<CST>00</CST><vBC>15241.35</vBC><pICMS>18.00</pICMS><vICMS>2743.44</vICMS></ICMS00></ICMS>"
                  "</imposto></det>";
    return nfe;
  }
};

// The value is shown on the page whole, or its start followed by "…".
bool Mostrado(const std::vector<std::string>& textos, const std::string& valorUtf8) {
  const std::string valor = StringToWin1252(Utf8ToString(valorUtf8));
  for (const std::string& t : textos) {
    if (t == valor) return true;
    if (t.size() > 1 && t.back() == '\x85' && valor.compare(0, t.size() - 1, t, 0, t.size() - 1) == 0) return true;
  }
  return false;
}

// The texts of a page joined by one blank, in the order they are shown: the lines of a memo in a row.
std::string Juntos(const PdfPageObjects& pagina) {
  std::string juntos;
  for (const PdfTextObject& t : pagina.Texts) juntos += t.Text + " ";
  return Collapse(juntos);
}

TEST_F(DanfeLayoutTest, EveryFieldAtItsLongestPrintsInsideItsCell) {
  const Maximos m;
  struct Case {
    const char* nome;
    int produtos;
    bool paisagem;
    std::size_t paginas;  // at most
  } cases[] = {{"portrait, one product", 1, false, 1},
               {"landscape, one product", 1, true, 1},
               {"portrait, forty products", 40, false, 5},
               {"landscape, forty products", 40, true, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    const Nfe nfe = m.Nota(c.produtos);
    const std::string pdf = Pdf((c.paisagem ? Paisagem(nfe) : nfe).Xml());
    const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(pdf);
    ASSERT_GE(paginas.size(), 1u);
    EXPECT_LE(paginas.size(), c.paginas);
    ConfereLayout(pdf, paginas, false);
    for (std::size_t n = 0; n < paginas.size(); ++n) {
      SCOPED_TRACE("page " + std::to_string(n + 1));
      // The issuer block prints all its lines: the city and the phone too.
      const std::string juntos = Juntos(paginas[n]);
      EXPECT_NE(juntos.find(StringToWin1252(Utf8ToString(m.cidade)) + "-SP"), std::string::npos);
      EXPECT_NE(juntos.find("Fone: 19932345678"), std::string::npos);
    }
    const std::vector<std::string> textos = Textos({paginas[0]});
    const std::string endereco = m.rua + ", " + m.numero + " " + m.complemento;
    for (const std::string& valor : {m.destinatario, endereco, m.bairro, m.cidade, m.transportador, m.rua, m.especie,
                                     m.marca, m.numeracao})
      EXPECT_TRUE(Mostrado(textos, valor)) << valor;
    // The duplicate number whole, in lines inside its cell.
    EXPECT_GE(TextsSpelling(paginas[0], m.duplicata).size(), 2u);
    for (const char* numero : {"12.345.678/0001-95", "13123456789012", "78245-000", "123.456.789.012,345",
                               "1.234.567.890,12", "12345678901234567890"})
      EXPECT_NE(std::find(textos.begin(), textos.end(), numero), textos.end()) << numero;
    // Every column of every product, the code broken inside its cell left of the NCM value.
    const std::vector<std::string> todos = Textos(paginas);
    for (const char* valor :
         {"48025610", "000", "5102", "CX", "1.234,5678", "12,3500", "15.241,35", "2.743,44", "18,00"})
      EXPECT_GE(std::count(todos.begin(), todos.end(), valor), c.produtos) << valor;
    for (const PdfPageObjects& p : paginas) {
      const PdfTextObject* ncm = Texto(p, "48025610");
      if (!ncm) continue;
      const std::vector<PdfTextObject> codigo = TextsSpelling(p, m.codigo);
      ASSERT_GE(codigo.size(), c.paisagem ? 1u : 2u);
      for (const PdfTextObject& t : codigo) EXPECT_LT(t.Box.Right, ncm->Box.Left) << t.Describe();
      EXPECT_NE(Texto(p, "AL\xCDQUOTAS"), nullptr);
    }
  }
}

// How many times valor prints whole on the page: as one text, or as consecutive texts (the lines it
// broke into) that spell it.
int VezesInteiro(const PdfPageObjects& pagina, const std::string& valor) {
  int vezes = 0;
  for (std::size_t i = 0; i < pagina.Texts.size(); ++i) {
    std::string junto;
    for (std::size_t j = i; j < pagina.Texts.size(); ++j) {
      junto += pagina.Texts[j].Text;
      if (valor.compare(0, junto.size(), junto) != 0) break;
      if (junto.size() == valor.size()) {
        ++vezes;
        i = j;
        break;
      }
    }
  }
  return vezes;
}

// The width in points of the description's column, between the rules at either side of its head
// (the one at its right inside the cell, a pixel short of its width).
double LarguraDescricao(const PdfPageObjects& pagina) {
  const PdfTextObject* cabeca = Texto(pagina, "DESCRI\xC7\xC3O");
  if (!cabeca) return 0;
  double esquerda = pagina.Page.Left, direita = pagina.Page.Right;
  for (const PdfBox& f : pagina.Fills) {
    if (f.Width() > 1.5 || f.Bottom > cabeca->Baseline || f.Top < cabeca->Baseline) continue;
    const double x = (f.Left + f.Right) / 2;
    if (x < cabeca->Box.Left) esquerda = std::max(esquerda, x);
    if (x > cabeca->Box.Right) direita = std::min(direita, x);
  }
  return direita - esquerda;
}

// A value of the digit d, in the XML and as the DANFE shows it: "." between thousands, "," before
// the decimals, padded with "0" to at least impressos decimals (a unit price or a quantity: 4).
struct Valor {
  std::string xml, impresso;
  Valor(int inteiros, char d, int decimais, int impressos = 0) {
    const std::string parte(static_cast<std::size_t>(inteiros), d), fracao(static_cast<std::size_t>(decimais), d);
    xml = parte + "." + fracao;
    for (int i = 0; i < inteiros; ++i) impresso += (i && (inteiros - i) % 3 == 0 ? "." : "") + std::string(1, d);
    impresso += "," + fracao + std::string(static_cast<std::size_t>(std::max(0, impressos - decimais)), '0');
  }
};

// The numbers at the largest the NF-e 4.00 layout allows (rates of 3 integer digits and 4
// decimals, amounts of 13 integer digits and 2 decimals, qCom 11.4, vUnCom 11.10), portrait and
// landscape: every value of every product and every duplicate number prints whole, inside its
// cell (in lines that grow its row where even 5 points do not hold it); no text ends in "…" (every
// one here is a number or an identifier, or short); every column inside the frame, every text
// clear of the rules and of the others; the description at least its design width.
TEST_F(DanfeLayoutTest, NumbersAndIdentifiersAtTheirLargestPrintWholeInsideTheirColumns) {
  struct Case {
    const char* nome;
    std::string aicms, aipi;  // as printed
    int inteiros, decimaisUnitario;
    std::string unidade = "CX", codigo = "7001", duplicatas = {};
  };
  const std::string sessenta = Repete("0021234567890123456789", 60);
  const std::string dups = "<cobr><dup><nDup>" + Repete("0031234567890123456789", 30) +
                           "</nDup><dVenc>2015-04-01</dVenc><vDup>9999999999999.99</vDup></dup><dup><nDup>" +
                           sessenta.substr(0, 59) + "1</nDup><dVenc>2015-05-01</dVenc><vDup>1.00</vDup></dup><dup><nDup>" +
                           sessenta.substr(0, 59) + "2</nDup><dVenc>2015-06-01</dVenc><vDup>1.00</vDup></dup></cobr>";
  const Case cases[] = {
      {"rates 25,0000 and 300,0000", "25,0000", "300,0000", 3, 2},
      {"rates 999,9999", "999,9999", "999,9999", 3, 2},
      {"rates 18,0000", "18,0000", "18,0000", 3, 2},
      {"amounts of 7 integer digits, a unit price of 2 decimals", "18,0000", "5,0000", 7, 2},
      {"amounts of 7 integer digits, a unit price of 10 decimals", "18,0000", "5,0000", 7, 10},
      {"amounts of 10 integer digits, a unit price of 2 decimals", "18,0000", "5,0000", 10, 2},
      {"amounts of 10 integer digits, a unit price of 10 decimals", "18,0000", "5,0000", 10, 10},
      {"amounts of 13 integer digits, a unit price of 2 decimals", "999,9999", "999,9999", 13, 2},
      {"amounts of 13 integer digits, a unit price of 10 decimals", "999,9999", "999,9999", 13, 10},
      {"duplicate numbers of 30 and 60 digits", "18,0000", "5,0000", 3, 2, "CX", "7001", dups},
      {"a unit of 6 characters in a full table", "999,9999", "999,9999", 13, 10, "PACOTE",
       Repete("CX-PAPELAO-ONDULADO-KRAFT-480X320X290MM-", 60), dups},
  };
  for (const Case& c : cases)
    for (bool paisagem : {false, true}) {
      SCOPED_TRACE(std::string(c.nome) + (paisagem ? ", landscape" : ", portrait"));
      // Each column its own digit, so that no value reads as a piece of another.
      const int unitario = std::min(c.inteiros, 11);
      const Valor quant(unitario, '1', 4), valor(unitario, '2', c.decimaisUnitario, 4), total(c.inteiros, '3', 2),
          desconto(c.inteiros, '4', 2), base(c.inteiros, '5', 2), icms(c.inteiros, '6', 2), ipi(c.inteiros, '7', 2);
      auto xml = [](std::string v) {
        std::replace(v.begin(), v.end(), ',', '.');
        return v;
      };
      Nfe nfe;
      nfe.dets.clear();
      constexpr int kProdutos = 3;
      for (int i = 1; i <= kProdutos; ++i)
        nfe.dets += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + c.codigo +
                    "</cProd><xProd>Cigarros de papel</xProd><NCM>24022000</NCM><CFOP>5102</CFOP><uCom>" + c.unidade +
                    "</uCom><qCom>" + quant.xml + "</qCom><vUnCom>" + valor.xml + "</vUnCom><vProd>" + total.xml +
                    "</vProd><vDesc>" + desconto.xml + "</vDesc></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST>"
                    "<vBC>" + base.xml + "</vBC><pICMS>" + xml(c.aicms) + "</pICMS><vICMS>" + icms.xml +
                    "</vICMS></ICMS00></ICMS><IPI><IPITrib><CST>50</CST><vBC>" + base.xml + "</vBC><pIPI>" + xml(c.aipi) +
                    "</pIPI><vIPI>" + ipi.xml + "</vIPI></IPITrib></IPI></imposto></det>";
      if (!c.duplicatas.empty()) nfe.cobr = c.duplicatas;
      const std::string pdf = Pdf((paisagem ? Paisagem(nfe) : nfe).Xml());
      const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(pdf);
      ASSERT_GE(paginas.size(), 1u);
      ConfereLayout(pdf, paginas, false);
      std::map<std::string, int> vezes;
      for (const PdfPageObjects& p : paginas) {
        for (const PdfTextObject& t : p.Texts)
          EXPECT_TRUE(t.Text.empty() || t.Text.back() != '\x85') << "cut: " << t.Describe();
        for (const std::string& v : std::set<std::string>{quant.impresso, valor.impresso, total.impresso,
                                                          desconto.impresso, base.impresso, icms.impresso, ipi.impresso,
                                                          c.unidade, c.codigo, c.aicms, c.aipi})
          vezes[v] += VezesInteiro(p, v);
        if (Texto(p, "DESCRI\xC7\xC3O")) {
          EXPECT_GE(LarguraDescricao(p), ((paisagem ? 382 : 119) - 1) * 0.75 - 0.01);
        }
      }
      // Every value in its column of every product (the two rates may be the same).
      for (const auto& [v, n] : vezes) EXPECT_EQ(n, (v == c.aicms && v == c.aipi ? 2 : 1) * kProdutos) << v;
      if (c.duplicatas.empty()) continue;
      for (const std::string& doc : {Repete("0031234567890123456789", 30), sessenta.substr(0, 59) + "1",
                                     sessenta.substr(0, 59) + "2"})
        EXPECT_EQ(VezesInteiro(paginas[0], doc), 1) << doc;
    }
}

// Every number and identifier the DANFE takes from the XML at 60 characters (the reader caps
// none), portrait and landscape: in the header (the stub's, the DANFE box's and the strip's number
// and series, the entry/exit code, the access key, the protocol, the issuer's registrations and
// CNPJ), in the blocks (the recipient's, the transporter's and the ISSQN identifiers, the amounts,
// the freight mode) and in the duplicates, each prints whole inside its cell, in lines where even
// 5 points do not hold it on its line, its row grown so that every text stays inside its clip and
// clear of the rules and of the other texts.
TEST_F(DanfeLayoutTest, NumbersAndIdentifiersFromTheXmlAtSixtyCharactersPrintWholeInRowsThatGrow) {
  const std::string numero = Repete("1234567890", 60), serie = Repete("9081726354", 60);
  const std::string chave = Repete("35150345723174000110550010000045121000045120", 60);
  const std::string protocolo = Repete("135150000123456", 60), es = Repete("0987654321", 60);
  const std::string ie = Repete("IE-0123456789-", 60), iest = Repete("ST-9876543210-", 60);
  const std::string cnpj = Repete("7766554433", 60), cif = Repete("CIF-7", 60);
  const std::string cpf = Repete("5566778899", 60), cep = Repete("8001", 60), fone = Repete("41-3232-", 60);
  const std::string ieDest = Repete("ID-555666777-", 60), antt = Repete("ANTT-42", 60), placa = Repete("PLACA9", 60);
  const std::string cnpjTra = Repete("3344556677", 60), ieTra = Repete("IT-8080-", 60), qVol = Repete("4455", 60);
  const std::string im = Repete("IM-31415926-", 60), venc = Repete("2015040199", 60);
  const Valor total(57, '8', 2), peso(56, '6', 3), dup(57, '5', 2);
  Nfe nfe;
  Troca(nfe.ide, "<nNF>4512</nNF>", "<nNF>" + numero + "</nNF>");
  Troca(nfe.ide, "<serie>1</serie>", "<serie>" + serie + "</serie>");
  Troca(nfe.ide, "<tpNF>1</tpNF>", "<tpNF>" + es + "</tpNF>");
  Troca(nfe.emit, "<IE>244123456119</IE>", "<IE>" + ie + "</IE><IEST>" + iest + "</IEST>");
  Troca(nfe.emit, "<CNPJ>45723174000110</CNPJ>", "<CNPJ>" + cnpj + "</CNPJ>");
  Troca(nfe.emit, "<IM>12345</IM>", "<IM>" + im + "</IM>");
  Troca(nfe.dest, "<CPF>12345678909</CPF>", "<CPF>" + cpf + "</CPF>");
  Troca(nfe.dest, "<CEP>80010000</CEP>", "<CEP>" + cep + "</CEP><fone>" + fone + "</fone>");
  Troca(nfe.dest, "<IE>ISENTO</IE>", "<IE>" + ieDest + "</IE>");
  Troca(nfe.total, "<vNF>1000.00</vNF>", "<vNF>" + total.xml + "</vNF>");
  Troca(nfe.transp, "<modFrete>0</modFrete>", "<modFrete>" + cif + "</modFrete>");
  Troca(nfe.transp, "<CNPJ>98765432000110</CNPJ>", "<CNPJ>" + cnpjTra + "</CNPJ>");
  Troca(nfe.transp, "<IE>123</IE>", "<IE>" + ieTra + "</IE>");
  Troca(nfe.transp, "<placa>ABC1234</placa>", "<placa>" + placa + "</placa>");
  Troca(nfe.transp, "<RNTC>555</RNTC>", "<RNTC>" + antt + "</RNTC>");
  Troca(nfe.transp, "<qVol>3</qVol>", "<qVol>" + qVol + "</qVol>");
  Troca(nfe.transp, "<pesoB>1250.000</pesoB>", "<pesoB>" + peso.xml + "</pesoB>");
  Troca(nfe.cobr, "<dVenc>2015-04-01</dVenc><vDup>500.00</vDup>",
        "<dVenc>" + venc + "</dVenc><vDup>" + dup.xml + "</vDup>");
  std::string xml = StringToUtf8(nfe.Xml());
  Troca(xml, "Id=\"NFe35150345723174000110550010000045121000045120\"", "Id=\"NFe" + chave + "\"");
  Troca(xml, "<nProt>135150000123456</nProt>", "<nProt>" + protocolo + "</nProt>");
  for (bool paisagem : {false, true}) {
    SCOPED_TRACE(paisagem ? "landscape" : "portrait");
    std::string texto = xml;
    if (paisagem) Troca(texto, "<tpImp>1</tpImp>", "<tpImp>2</tpImp>");
    const std::string pdf = Pdf(Utf8ToString(texto));
    const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(pdf);
    ASSERT_GE(paginas.size(), 1u);
    ConfereLayout(pdf, paginas, false);
    // The header's on every page: the number and the series in the stub or the strip and in the
    // DANFE box; the access key in its groups of four.
    std::string grupos;
    for (std::size_t i = 0; i < chave.size(); i += 4) grupos += (i ? " " : "") + chave.substr(i, 4);
    const std::pair<std::string, int> cabecalho[] = {{numero, 2}, {serie, 2}, {es, 1},   {grupos, 1},
                                                     {protocolo + " 2015-03-02T14:10:00-03:00", 1},
                                                     {ie, 1},     {iest, 1},  {cnpj, 1}};
    for (std::size_t n = 0; n < paginas.size(); ++n)
      for (const auto& [valor, vezes] : cabecalho)
        EXPECT_EQ(VezesInteiro(paginas[n], valor), vezes) << "page " << n + 1 << ": " << valor;
    // The record's blocks and duplicates once.
    for (const std::string& valor : {cpf, cep, fone, ieDest, total.impresso, cif, antt, placa, cnpjTra, ieTra, qVol,
                                     peso.impresso, im, venc, dup.impresso}) {
      int vezes = 0;
      for (const PdfPageObjects& p : paginas) vezes += VezesInteiro(p, valor);
      EXPECT_EQ(vezes, 1) << valor;
    }
  }
}

TEST_F(DanfeLayoutTest, EveryTextStaysInsideItsClipAndClearOfTheOthers) {
  const std::string longa = kLonga;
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
  // An issuer's name of 300 characters (the reader caps none): the receipt text cut with "…" along
  // the strip in landscape, inside its box in portrait.
  Nfe nome300;
  Troca(nome300.emit, "Papelaria Central Ltda", Repete("INDÚSTRIA E COMÉRCIO DE PAPÉIS E EMBALAGENS ", 300));
  cases.push_back({"an issuer's name of 300 characters", nome300, false});
  cases.push_back({"landscape, an issuer's name of 300 characters", Paisagem(nome300), false});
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
    ConfereLayout(pdf, ReadPdfPageObjects(pdf), c.marcaDagua);
  }
}

// A word wider than its cell, in a product's description or in the additional data, breaks inside
// the cell: its lines spell it whole, left of the next column, clear of every other text.
TEST_F(DanfeLayoutTest, AWordWiderThanItsCellBreaksInsideIt) {
  // 120 capitals without vowels: no other text of the page is part of it.
  std::string semVogais;
  for (int i = 0; i < 120; ++i) semVogais += "BCDFGHJKLMNPQRSTVWXZ"[i % 20];
  const std::string codigo =
      "CAIXA-PAPELAO-ONDULADO-PAREDE-DUPLA-KRAFT-REFORCADA-480X320X290MM-COM-TAMPA-TELESCOPICA-E-ALCAS-VAZADAS";
  std::string cento50;
  for (int i = 0; i < 150; ++i) cento50 += "ZYXWVTSRQPNMLKJHGFDCB"[i % 21];
  struct Case {
    const char* nome;
    std::string palavra;
    bool adicionais;  // in infCpl, else in the description
  } cases[] = {{"a 120-character word", semVogais, false},
               {"a long hyphenated code", codigo, false},
               {"a 150-character word in the additional data", cento50, true}};
  for (const Case& c : cases)
    for (bool paisagem : {false, true}) {
      SCOPED_TRACE(std::string(c.nome) + (paisagem ? ", landscape" : ", portrait"));
      Nfe nfe;
      if (c.adicionais) nfe.infAdic = "<infAdic><infCpl>Obs " + c.palavra + " fim</infCpl></infAdic>";
      else nfe.dets = Produtos(1, c.palavra, "12.35");
      const std::string pdf = Pdf((paisagem ? Paisagem(nfe) : nfe).Xml());
      const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(pdf);
      ASSERT_EQ(paginas.size(), 1u);
      ConfereLayout(pdf, paginas, false);
      const std::vector<PdfTextObject> pedacos = TextsSpelling(paginas[0], c.palavra);
      ASSERT_GE(pedacos.size(), 2u) << "the word is not printed whole, in lines";
      // The cell ends where the next one's text starts: the NCM value, or the caption of the
      // cell beside the additional data.
      const PdfTextObject* vizinho = Texto(paginas[0], c.adicionais ? "RESERVADO AO FISCO" : "48025610");
      ASSERT_NE(vizinho, nullptr);
      for (const PdfTextObject& p : pedacos) EXPECT_LT(p.Box.Right, vizinho->Box.Left) << p.Describe();
    }
}

// Every column rule of the product table runs from the column head down past the last product,
// through rows that grow with their description (no product has an observation).
TEST_F(DanfeLayoutTest, ColumnRulesRunThroughRowsThatGrow) {
  for (bool paisagem : {false, true}) {
    SCOPED_TRACE(paisagem ? "landscape" : "portrait");
    Nfe nfe;
    nfe.dets = Produtos(3, kLonga, "12.35");
    const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(Pdf((paisagem ? Paisagem(nfe) : nfe).Xml()));
    ASSERT_EQ(paginas.size(), 1u);
    const PdfPageObjects& p = paginas[0];
    const PdfTextObject* cabeca = Texto(p, "NCM/SH");
    const PdfTextObject* ultimo = Texto(p, "N\xBA Ped / Item: PV-88 / 3");
    ASSERT_NE(cabeca, nullptr);
    ASSERT_NE(ultimo, nullptr);
    std::vector<PdfBox> verticais;
    for (const PdfBox& f : p.Fills)
      if (f.Width() < 1.5 && f.Height() > f.Width()) verticais.push_back(f);
    auto em = [](const PdfBox& f, double x) { return std::abs((f.Left + f.Right) / 2 - x) < 0.5; };
    int colunas = 0;
    for (const PdfBox& cab : verticais) {
      if (cab.Bottom > cabeca->Baseline || cab.Top < cabeca->Baseline) continue;  // a rule of the head row
      const double x = (cab.Left + cab.Right) / 2;
      // Down from the head's bottom, rule after rule, as far as they join.
      double ate = cab.Bottom;
      for (bool desceu = true; desceu;) {
        desceu = false;
        for (const PdfBox& f : verticais)
          if (em(f, x) && f.Top >= ate - 0.1 && f.Bottom < ate - 0.1) {
            ate = f.Bottom;
            desceu = true;
          }
      }
      if (ate > cab.Bottom - 1) continue;  // no rule in the rows: the code column's left edge
      ++colunas;
      EXPECT_LE(ate, ultimo->Box.Bottom) << "the rule at x " << x << " stops at y " << ate;
    }
    EXPECT_GE(colunas, 14);  // the columns after the code
  }
}

// In landscape the titles at the blocks' left and the receipt strip are turned pictures: at least
// 300 dpi, and their text at least 5 points high on the page, as pdftoppm renders it (a capital
// of Arial is 0.716 em high: 3.58 points at 5 points, 2.86 at 4).
TEST_F(DanfeLayoutTest, LandscapeTitlesArePicturesOfThreeHundredDpiWithTextOfFivePoints) {
  const std::string pdf = Pdf(Paisagem(Nfe()).Xml());
  const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(pdf);
  ASSERT_EQ(paginas.size(), 1u);
  std::vector<PdfImageObject> girados;
  for (const PdfImageObject& im : paginas[0].Images)
    if (im.Box.Height() > 2 * im.Box.Width()) girados.push_back(im);
  // Two or three lines for each of the five blocks, three texts in the strip.
  ASSERT_GE(girados.size(), 13u);
  const std::string caminho = Scratch("danfe-titulos.pdf");
  WriteFileBytes(Utf8ToString(caminho), pdf);
  int status = 0;
  constexpr int kDpi = 600;
  RunCommand("pdftoppm -r " + std::to_string(kDpi) + " -gray -singlefile '" + caminho + "' '" + Scratch("danfe-titulos") +
                 "'",
             status);
  ASSERT_EQ(status, 0);
  // The rendered page, one byte per pixel (PGM).
  const std::string pgm = Read(Scratch("danfe-titulos.pgm"));
  int largura = 0, altura = 0, maximo = 0, lidos = 0;
  ASSERT_EQ(std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &largura, &altura, &maximo, &lidos), 3);
  const std::size_t inicio = static_cast<std::size_t>(lidos) + 1;
  ASSERT_EQ(pgm.size(), inicio + static_cast<std::size_t>(largura) * static_cast<std::size_t>(altura));
  const double escala = kDpi / 72.0, topo = paginas[0].Page.Top;
  for (const PdfImageObject& im : girados) {
    SCOPED_TRACE(im.Name + " " + im.Box.Describe());
    EXPECT_GE(im.PixelWidth / (im.Box.Width() / 72), 300);
    EXPECT_GE(im.PixelHeight / (im.Box.Height() / 72), 300);
    // The ink across the turned text: from its first to its last dark column.
    const int x0 = static_cast<int>(im.Box.Left * escala), x1 = static_cast<int>(im.Box.Right * escala) + 1;
    const int y0 = static_cast<int>((topo - im.Box.Top) * escala), y1 = static_cast<int>((topo - im.Box.Bottom) * escala) + 1;
    int esquerda = x1, direita = x0 - 1;
    for (int y = std::max(y0, 0); y < std::min(y1, altura); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, largura); ++x)
        if (static_cast<unsigned char>(pgm[inicio + static_cast<std::size_t>(y) * largura + x]) < 128) {
          esquerda = std::min(esquerda, x);
          direita = std::max(direita, x);
        }
    EXPECT_GE((direita - esquerda + 1) / escala, 3.3);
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
    const std::string pdf = Pdf((c.paisagem ? Paisagem(nfe) : nfe).Xml());
    const std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(pdf);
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
    ConfereLayout(pdf, paginas, false);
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
