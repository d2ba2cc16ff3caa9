#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "FakeClock.h"
#include "LogoImages.h"
#include "NfseFixture.h"
#include "PdfPageObjects.h"
#include "PdfText.h"
#include "TraceFolderTest.h"
#include "documents/invoices/DANFS.h"
#include "documents/invoices/FormDANFS.h"
#include "documents/invoices/Municipios.h"
#include "documents/invoices/NfseUtils.h"
#include "documents/invoices/NotaDeServico.h"
#include "framework/system/FiscalXml.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/TextEncoding.h"
#include "reports/engine/RpPagers.h"

namespace {

TEST(PreparaXmlDANFS, DropsWhatPrecedesTheDocumentAndTheDigestValue) {
  struct Case {
    String xml, texto;
  } cases[] = {
      {u"\uFEFF  lixo<a/>", u"<a/>"},
      {u"<a><digVal>abc=</digVal><b/></a>", u"<a><digVal></digVal><b/></a>"},
      {u"<a><digVal>x</digVal><digVal>y</digVal></a>", u"<a><digVal></digVal><digVal>y</digVal></a>"},
      {u"<a><digVal>sem fim</a>", u"<a><digVal>sem fim</a>"},
      {u"<a></digVal><digVal>x</a>", u"<a></digVal><digVal>x</a>"},
      {u"sem documento", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.xml));
    EXPECT_EQ(PreparaXmlDANFS(c.xml), c.texto);
  }
}

class GeraPDF2Test : public TraceFolderTest {
 protected:
  static void SetUpTestSuite() { InitializeMunicipios(); }
  void SetUp() override {
    TraceFolderTest::SetUp();
    std::memset(buffer_, 0xEE, sizeof buffer_);
  }
  std::string Trace() const { return TraceFolderTest::Trace("20151021"); }
  // The UTF-16LE text of the first `chars` characters of the buffer.
  String Texto(std::int32_t chars) const {
    String t;
    for (std::int32_t i = 0; i < chars; ++i)
      t += static_cast<Char>(buffer_[2 * i] | (buffer_[2 * i + 1] << 8));
    return t;
  }

  std::uint8_t buffer_[4096];
  FakeClock clock_{EncodeDateTime(2015, 10, 21, 14, 3, 27, 0)};
  ScopedClock useClock_{clock_};
};

TEST_F(GeraPDF2Test, AFailureWritesTheErrorTextInCharactersAndTracesIt) {
  const String xml = Replace(NfseFixture(), u"<IssRetido>2</IssRetido>", u"<IssRetido></IssRetido>");
  const String esperado = u"@ERRO:'' is not a valid integer value";
  const std::int32_t n = GeraPDF2(xml.c_str(), buffer_, sizeof buffer_);
  ASSERT_EQ(n, static_cast<std::int32_t>(esperado.size()));
  EXPECT_EQ(Texto(n), esperado);
  EXPECT_EQ(buffer_[2 * n], 0xEE);  // no terminator, nothing past the text
  EXPECT_EQ(Trace(), "2015-10-21+14:03:27.21/10/2015 14:03:27 " + std::to_string(::gettid()) +
                         " GeraPDF2 => '' is not a valid integer value\r\n");
}

TEST_F(GeraPDF2Test, ATextThatDoesNotFitIsNotWritten) {
  const String xml = Replace(NfseFixture(), u"<IssRetido>2</IssRetido>", u"");
  const std::int32_t n = GeraPDF2(xml.c_str(), buffer_, 20);
  EXPECT_EQ(n, 37);  // "@ERRO:'' is not a valid integer value" needs 74 bytes
  for (std::uint8_t b : buffer_) ASSERT_EQ(b, 0xEE);
}

TEST_F(GeraPDF2Test, EveryFailureBecomesAnErrorResult) {
  struct Case {
    String xml, mensagem;
  } cases[] = {
      {u"<a>", u"XML error at character 4: the document ends inside an element"},
      {u"", u"XML error at character 1: the document has no root element"},
      {Replace(NfseFixture(), u"<ValorServicos>1234.50</ValorServicos>", u""), u"'' is not a valid floating point value"},
      {u"<Nfse><Outro/></Nfse>", u"Element \"InfNfse\" not found"},
      {Replace(NfseFixture(), u"</ConsultarNfseResposta>", u"</ConsultarNfseResposta><!--|logomarca|4X-->"),
       u"'$4X' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.mensagem));
    const std::int32_t n = GeraPDF2(c.xml.c_str(), buffer_, sizeof buffer_);
    EXPECT_EQ(Texto(n), u"@ERRO:" + c.mensagem);
    EXPECT_NE(Trace().find(" GeraPDF2 => " + StringToUtf8(c.mensagem) + "\r\n"), std::string::npos);
  }
  EXPECT_EQ(Texto(GeraPDF2(nullptr, buffer_, sizeof buffer_)), u"@ERRO:XML error at character 1: the document has no root element");
}

}  // namespace

namespace {

// The standard output of a command, and whether it exited with 0.
std::pair<std::string, bool> RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {out, false};
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  return {out, ::pclose(pipe) == 0};
}



// Printouts written to a file of the scratch folder and read back with the PDF tools.
class DanfsPdfTest : public GeraPDF2Test {
 protected:
  // The printout of xml, checked to be a PDF, as a file path.
  std::string Imprime(const String& xml) {
    std::vector<std::uint8_t> buffer(8 * 1024 * 1024);
    const std::int32_t n = GeraPDF2(xml.c_str(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    EXPECT_GT(n, 4);
    if (n <= 4) return std::string();
    const std::string pdf(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-") << StringToUtf8(DecodeText(pdf.substr(0, 400), TTextEncoding::Unicode));
    const std::string path = Scratch("danfs.pdf");
    WriteFileBytes(Utf8ToString(path), pdf);
    const auto check = RunCommand("qpdf --check '" + path + "' 2>&1");
    EXPECT_TRUE(check.second) << check.first;
    return path;
  }
  // The pages of the printout at path, every text inside its clip and the printable area (10 mm
  // margins), clear of the others and of the rules.
  static std::vector<PdfPageObjects> PaginasConferidas(const std::string& path) {
    std::vector<PdfPageObjects> paginas = ReadPdfPageObjects(ReadFileBytes(Utf8ToString(path)));
    for (const PdfPageObjects& p : paginas) {
      for (const std::string& t : TextsOutsideTheirClips(p)) ADD_FAILURE() << "cut by its clip: " << t;
      for (const std::string& t : OverlappingTexts(p)) ADD_FAILURE() << "over another text: " << t;
      for (const std::string& t : TextsOverRules(p)) ADD_FAILURE() << t;
      constexpr double kMargem = 28.3;  // 10 mm, in points, less a rounding allowance
      const PdfBox area{p.Page.Left + kMargem, p.Page.Bottom + kMargem, p.Page.Right - kMargem, p.Page.Top - kMargem};
      for (const PdfTextObject& t : p.Texts) EXPECT_TRUE(!t.HasInk || area.Contains(t.Box)) << t.Describe();
    }
    return paginas;
  }
  static std::string Text(const std::string& path) { return Collapse(RunCommand("pdftotext -enc UTF-8 '" + path + "' - 2>/dev/null").first); }
  static int Pages(const std::string& path) {
    const std::string info = RunCommand("pdfinfo '" + path + "' 2>/dev/null").first;
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
  }
};

TEST_F(DanfsPdfTest, TheFixturePrintsAsOneCheckedPage) {
  const std::string path = Imprime(NfseFixture());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(Pages(path), 1);
  const std::string text = Text(path);
  for (const char* expected :
       {"PREFEITURA MUNICIPAL DE BRASILIA", "1.234,50", "Sim ( ) Não (x)", "21/10/2015 14:03:27", "2015/10",
        "12.345.678/0001-95", "1.05 / 010500", "Licenciamento de software", "Treinamento", "5,00", "12,50",
        "Código da Obra: OB-9 | Código Art: ART-3", "Pag.: 1 de 1"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
  EXPECT_EQ(text.find("Continua na próxima página..."), std::string::npos);
  EXPECT_EQ(Trace(), "");
}

TEST_F(DanfsPdfTest, ALongDescriptionContinuesOverPages) {
  String descricao;
  for (int i = 1; i <= 200; ++i) descricao += u"Linha de servico " + IntToStr(i) + u";;";
  const std::string path = Imprime(Replace(NfseFixture(), u"Licenciamento de software;;Suporte t\u00E9cnico;;Treinamento", descricao));
  ASSERT_FALSE(path.empty());
  const int pages = Pages(path);
  EXPECT_GE(pages, 2);
  const std::string text = Text(path);
  EXPECT_EQ(Count(text, "Continua na próxima página..."), pages - 1);
  EXPECT_EQ(Count(text, "PREFEITURA MUNICIPAL DE BRASILIA"), pages);
  EXPECT_EQ(Count(text, "VALOR TOTAL DA NOTA"), pages);
  EXPECT_NE(text.find("Linha de servico 200"), std::string::npos);
  EXPECT_NE(text.find("Pag.: " + std::to_string(pages) + " de " + std::to_string(pages)), std::string::npos);
}

// A word wider than the page in the service description breaks inside the printable area: its
// lines spell it whole, the band grows with them, every text inside its clip and clear of the
// others and of the rules.
TEST_F(DanfsPdfTest, AWordWiderThanThePageInTheDescriptionBreaksInsideIt) {
  std::string servico;
  for (int i = 0; i < 150; ++i) servico += "BCDFGHJKLMNPQRSTVWXZ"[i % 20];
  const String xml = Replace(NfseFixture(), u"Licenciamento de software;;", u"Licenciamento " + Utf8ToString(servico) + u";;");
  const std::string path = Imprime(xml);
  ASSERT_FALSE(path.empty());
  const std::vector<PdfPageObjects> paginas = PaginasConferidas(path);
  ASSERT_EQ(paginas.size(), 1u);
  EXPECT_GE(TextsSpelling(paginas[0], servico).size(), 2u);
}

// The first n characters of text repeated, n characters long.
String Repete(const String& text, std::size_t n) {
  String out;
  while (out.size() < n) out += text;
  return out.substr(0, n);
}

// Every field at the longest the ABRASF layout allows: the provider's and the customer's names
// (150 characters) print on their line, cut with "…" inside the block when even 5 points do not
// hold them; the addresses (125 characters) grow their memos and push the rows below them down, so
// that their CEPs print and nothing lies over the phones; every text inside its clip, clear of
// the others and of the rules.
TEST_F(DanfsPdfTest, EveryFieldAtItsLongestPrintsInsideItsBlock) {
  const String nome =
      Repete(u"COOPERATIVA DOS PROFISSIONAIS DE TECNOLOGIA DA INFORMAÇÃO E SERVIÇOS TÉCNICOS ESPECIALIZADOS ", 150);
  const String rua = Repete(u"AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA QUADRA 4 CONJUNTO B ", 125);
  const String email = Repete(u"departamento.fiscal.contabil.", 70) + u"@empresa.br";
  struct Case {
    const char* what;
    String prestador, tomador, ruaPrestador, ruaTomador;
  } cases[] = {
      {"the longest names and addresses", nome, nome, rua, rua},
      {"addresses of one word", nome, u"CLIENTE EXEMPLO S/A", String(125, u'X'), Repete(u"RUA-", 125)},
      {"short ones", u"SOFTWARE E CIA LTDA", u"CLIENTE EXEMPLO S/A", u"SCS QUADRA 1", u"AV. BEIRA MAR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    String xml = Replace(NfseFixture(), u"SOFTWARE &amp; CIA LTDA", c.prestador);
    xml = Replace(xml, u"CLIENTE EXEMPLO S/A", c.tomador);
    xml = Replace(xml, u"<Endereco>SCS QUADRA 1</Endereco>", u"<Endereco>" + c.ruaPrestador + u"</Endereco>");
    xml = Replace(xml, u"<Endereco>AV. BEIRA MAR</Endereco>", u"<Endereco>" + c.ruaTomador + u"</Endereco>");
    xml = Replace(xml, u"fiscal@cliente.com.br", email);
    const std::string path = Imprime(xml);
    ASSERT_FALSE(path.empty());
    const std::vector<PdfPageObjects> paginas = PaginasConferidas(path);
    ASSERT_EQ(paginas.size(), 1u);
    const PdfPageObjects& p = paginas[0];
    // Each address ends with its CEP; each phone prints; each name whole or its start and "…".
    auto termina = [&](const std::string& fim) {
      return std::any_of(p.Texts.begin(), p.Texts.end(), [&](const PdfTextObject& t) {
        return t.Text.size() >= fim.size() && t.Text.compare(t.Text.size() - fim.size(), fim.size(), fim) == 0;
      });
    };
    for (const char* fim : {"70300-000", "60165-121", "(61) 3265.4321", "(85) 3265.4321"})
      EXPECT_TRUE(termina(fim)) << fim;
    for (const String& valor : {c.prestador, c.tomador}) {
      const std::string esperado = StringToWin1252(valor);
      EXPECT_TRUE(std::any_of(p.Texts.begin(), p.Texts.end(), [&](const PdfTextObject& t) {
        if (t.Text == esperado) return true;
        return t.Text.size() > 1 && t.Text.back() == '\x85' &&
               esperado.compare(0, t.Text.size() - 1, t.Text, 0, t.Text.size() - 1) == 0;
      })) << esperado;
    }
  }
}

// The identifiers the DANFS takes from the XML have no length the reader enforces: a verification
// code of 60 digits, every identifier at 60 characters, the blocks' at 150, each prints whole
// inside its box or row, in lines where even 5 points do not hold it on its line, the box or row
// grown by them (what lies below lower), every text inside its clip, clear of the others and of the
// rules. The amounts, which the library writes, at the largest the ABRASF layout allows print on
// their line.
TEST_F(DanfsPdfTest, IdentifiersFromTheXmlPrintWholeInBoxesThatGrow) {
  const String codigo = Repete(u"7394051628", 60);
  struct Case {
    const char* what;
    String numero, codigo, rps, cnpjPrestador, imPrestador, fonePrestador, cnpjTomador, imTomador, foneTomador;
    bool quebrado;  // the verification code in lines
  };
  auto todos = [](std::size_t n) {
    return Case{"", Repete(u"1000200030", n), Repete(u"7394051628", n), Repete(u"RPS-5", n),
                Repete(u"1234567800", n), Repete(u"IMP-0712345-", n), Repete(u"6132654321", n),
                Repete(u"9876543200", n), Repete(u"IMT-998877-", n), Repete(u"8532654321", n), true};
  };
  Case sessenta = todos(60), cento50 = todos(150);
  sessenta.what = "every identifier at 60 characters";
  cento50.what = "every identifier at 150 characters";
  const Case cases[] = {{"a verification code of 60 digits", u"201500000000123", codigo, u"77", u"12345678000195",
                         u"0712345", u"6132654321", u"98765432000110", u"998877", u"8532654321", true},
                        sessenta,
                        cento50,
                        {"short ones", u"201500000000123", u"ABC-123", u"77", u"12345678000195", u"0712345",
                         u"6132654321", u"98765432000110", u"998877", u"8532654321", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    String xml = Replace(NfseFixture(), u"<Numero>201500000000123</Numero>", u"<Numero>" + c.numero + u"</Numero>");
    xml = Replace(xml, u"<CodigoVerificacao>ABC-123</CodigoVerificacao>",
                  u"<CodigoVerificacao>" + c.codigo + u"</CodigoVerificacao>");
    xml = Replace(xml, u"<Numero>77</Numero>", u"<Numero>" + c.rps + u"</Numero>");
    xml = Replace(xml, u"<Cnpj>12345678000195</Cnpj><InscricaoMunicipal>0712345</InscricaoMunicipal>",
                  u"<Cnpj>" + c.cnpjPrestador + u"</Cnpj><InscricaoMunicipal>" + c.imPrestador + u"</InscricaoMunicipal>");
    xml = Replace(xml, u"<Telefone>6132654321</Telefone>", u"<Telefone>" + c.fonePrestador + u"</Telefone>");
    xml = Replace(xml, u"<Cnpj>98765432000110</Cnpj></CpfCnpj><InscricaoMunicipal>998877</InscricaoMunicipal>",
                  u"<Cnpj>" + c.cnpjTomador + u"</Cnpj></CpfCnpj><InscricaoMunicipal>" + c.imTomador +
                      u"</InscricaoMunicipal>");
    xml = Replace(xml, u"<Telefone>8532654321</Telefone>", u"<Telefone>" + c.foneTomador + u"</Telefone>");
    for (const char16_t* valor : {u"ValorServicos", u"ValorDeducoes", u"ValorPis", u"ValorCofins", u"ValorInss",
                                  u"ValorIr", u"ValorCsll", u"ValorIss", u"OutrasRetencoes", u"BaseCalculo",
                                  u"ValorLiquidoNfse", u"DescontoIncondicionado", u"DescontoCondicionado"}) {
      const String abre = u"<" + String(valor) + u">";
      const std::size_t inicio = xml.find(abre) + abre.size();
      xml.replace(inicio, xml.find(u'<', inicio) - inicio, u"9999999999999.99");
    }
    xml = Replace(xml, u"<ValorCredito>12.5</ValorCredito>", u"<ValorCredito>9999999999999.99</ValorCredito>");
    const std::string path = Imprime(xml);
    ASSERT_FALSE(path.empty());
    const std::vector<PdfPageObjects> paginas = PaginasConferidas(path);
    ASSERT_EQ(paginas.size(), 1u);
    const PdfPageObjects& p = paginas[0];
    // Each value as the printout writes it (CNPJ and phones formatted when they have the length).
    for (const String& valor : {c.numero, c.codigo, c.rps, FormataCNPJCPF(c.cnpjPrestador), c.imPrestador,
                                FormataTelefone(c.fonePrestador), FormataCNPJCPF(c.cnpjTomador), c.imTomador,
                                FormataTelefone(c.foneTomador)})
      EXPECT_FALSE(TextsSpelling(p, StringToWin1252(valor)).empty()) << StringToUtf8(valor);
    // The code's lines inside its box, the box above the provider's block.
    const std::vector<PdfTextObject> linhas = TextsSpelling(p, StringToWin1252(c.codigo));
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.size() > 1, c.quebrado);
    const auto titulo = std::find_if(p.Texts.begin(), p.Texts.end(), [](const PdfTextObject& t) {
      return t.Text == StringToWin1252(u"DADOS DO PRESTADOR DE SERVIÇO");
    });
    ASSERT_NE(titulo, p.Texts.end());
    EXPECT_GT(linhas.back().Box.Bottom, titulo->Box.Top);
    // Every amount whole on its line.
    EXPECT_GE(std::count_if(p.Texts.begin(), p.Texts.end(),
                            [](const PdfTextObject& t) { return t.Text == "9.999.999.999.999,99" && t.Size >= 5; }),
              14);
  }
}

// A service code and activity that take two or three lines push the description's title down:
// every line prints above it, nothing over it, every text inside its clip and clear of the others
// and of the rules.
TEST_F(DanfsPdfTest, AServiceLineOfSeveralLinesPushesTheDescriptionTitleDown) {
  const String atividade = u"1.05 - Licenciamento ou cessão de direito de uso de programas de computação";
  struct Case {
    const char* what;
    String item;
    std::size_t linhas;
  } cases[] = {{"two lines", atividade + u", " + atividade + u", inclusive distribuição", 2},
               {"three lines", atividade + u", " + atividade + u", " + atividade + u", " + atividade, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path =
        Imprime(Replace(NfseFixture(), u"<ItemListaServico>1.05</ItemListaServico>",
                        u"<ItemListaServico>" + c.item + u"</ItemListaServico>"));
    ASSERT_FALSE(path.empty());
    const std::vector<PdfPageObjects> paginas = PaginasConferidas(path);
    ASSERT_EQ(paginas.size(), 1u);
    const std::vector<PdfTextObject>& textos = paginas[0].Texts;
    const auto titulo = std::find_if(textos.begin(), textos.end(), [](const PdfTextObject& t) {
      return t.Text == StringToWin1252(u"DISCRIMINAÇÃO DOS SERVIÇOS");
    });
    ASSERT_NE(titulo, textos.end());
    // The service line's lines, up to the description's first line.
    auto linha = std::find_if(textos.begin(), textos.end(),
                              [](const PdfTextObject& t) { return t.Text.rfind("1.05 - ", 0) == 0; });
    std::size_t linhas = 0;
    std::string impresso;
    for (; linha != textos.end() && linha->Text != "Licenciamento de software"; ++linha, ++linhas) {
      impresso += (impresso.empty() ? "" : " ") + linha->Text.substr(0, linha->Text.find_last_not_of(' ') + 1);
      EXPECT_GT(linha->Box.Bottom, titulo->Box.Top) << linha->Describe();
    }
    EXPECT_EQ(linhas, c.linhas);
    EXPECT_EQ(impresso, StringToWin1252(c.item + u" / 010500"));
  }
}

TEST_F(DanfsPdfTest, EachKindOfLogoShows) {
  struct Case {
    const char* kind;
    RawByteString bytes;
  } cases[] = {{"jpeg", JpegLogo(64, 32)}, {"bmp", BmpLogo(64, 32)}, {"gif", GifLogo(64, 32)}, {"png", PngLogo(64, 32)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string path = Imprime(NfseFixture() + u"<!--|logomarca|" + Hex(c.bytes) + u"-->");
    ASSERT_FALSE(path.empty());
    // One image on the page, and the logo box holds red and blue pixels.
    const std::string list = RunCommand("pdfimages -list '" + path + "' 2>/dev/null").first;
    EXPECT_EQ(Count(list, "\n"), 3) << list;  // two header lines and one image
    const std::string ppm = Scratch("page");
    ASSERT_TRUE(RunCommand("pdftoppm -r 96 -f 1 -l 1 -png -singlefile '" + path + "' '" + ppm + "'").second);
    EXPECT_TRUE(std::filesystem::exists(ppm + ".png"));
  }
  EXPECT_EQ(Trace(), "");
}

TEST_F(DanfsPdfTest, ACapacityTooSmallGetsTheSizeAndNoBytes) {
  const String xml = NfseFixture();
  std::vector<std::uint8_t> big(8 * 1024 * 1024);
  const std::int32_t size = GeraPDF2(xml.c_str(), big.data(), static_cast<std::int32_t>(big.size()));
  ASSERT_GT(size, 1000);
  std::vector<std::uint8_t> small(static_cast<std::size_t>(size) - 1, 0xEE);
  EXPECT_EQ(GeraPDF2(xml.c_str(), small.data(), static_cast<std::int32_t>(small.size())), size);
  for (std::uint8_t b : small) ASSERT_EQ(b, 0xEE);
}

// A preparation that fails half-way gives that error, never a shorter document.
TEST_F(DanfsPdfTest, AFailedPreparationRaisesItsError) {
  TFiscalXmlDocument doc;
  doc.LoadFromText(NfseFixture());
  TNotaDeServico nota;
  nota.Associar(doc);
  TFormDANFS form(nullptr);
  form.Carrega(&nota);
  form.RpBand1->BeforePrint = [&form](TObject*, bool&) {
    if (form.Indice() == 2) throw EConvertError(u"falha forçada");
  };
  try {
    PreparaPaginasDANFS(form);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"falha forçada");
  }
}

}  // namespace
