// The DANFE printout end to end: NF-e XML to PDF, read back with the PDF tools (text per page,
// page size, the key barcode decoded from a 600 dpi raster), its failures and trace entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "FakeClock.h"
#include "LogoImages.h"
#include "PdfText.h"
#include "NfeFixture.h"
#include "RunCommand.h"
#include "TraceFolderTest.h"
#include "documents/invoices/DANFE.h"
#include "documents/invoices/DanfeTrace.h"
#include "documents/invoices/FormDANFE.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/TextEncoding.h"
#include "reports/engine/RpLabels.h"

namespace {

// The tests share one path: the Nfe fixture gives the XML, GeraPDF2 prints it into a memory
// buffer, and Imprime saves the bytes to a scratch file that Text, Info and the image tools read
// back. A test can change fields of the fixture before calling Xml(), so it states just what
// differs from the default invoice. The clock is fixed, which makes the trace file's name and
// stamps predictable. The command-line programs qpdf, pdftotext, pdfinfo, pdftoppm, pdfimages and
// zbarimg must be installed for the checks to pass.
constexpr const char* kChave = "35150345723174000110550010000045121000045120";

// The exit status is dropped here, so a tool that fails shows up as missing text in the caller's
// expectation. Imprime calls RunCommand itself because it needs the status.
std::string Sh(const std::string& command) {
  int status = 0;
  return RunCommand(command, status);
}


class DanfePdfTest : public TraceFolderTest {
 protected:
  // The date in the name is that of clock_ below; both must change together.
  std::string Trace() const { return TraceFolderTest::Read(Folder() + "/DANFE-20150302.log"); }
  // The printout of xml, checked by qpdf, as a file path ("" when it is no PDF).
  std::string Imprime(const String& xml, const std::string& nome = "danfe.pdf") {
    std::vector<std::uint8_t> buffer(8 * 1024 * 1024);
    const std::int32_t n = danfe::GeraPDF2(xml.c_str(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    // A zero or negative result becomes an empty string; cast directly, a negative count would
    // turn into a huge size.
    const std::string pdf(reinterpret_cast<const char*>(buffer.data()), n > 0 ? static_cast<std::size_t>(n) : 0);
    // An error comes back as UTF-16 text instead of a PDF, so the start of the buffer is decoded
    // to make the failure message readable.
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-") << StringToUtf8(DecodeText(pdf.substr(0, 400), TTextEncoding::Unicode));
    // The empty path lets the caller's ASSERT_FALSE stop the test before the tools run on a file
    // that was not written.
    if (pdf.substr(0, 5) != "%PDF-") return std::string();
    const std::string path = Scratch(nome);
    WriteFileBytes(Utf8ToString(path), pdf);
    // Starting at -1 keeps an unset status from passing as success; 2>&1 below brings qpdf's
    // complaints into the message.
    int status = -1;
    const std::string check = RunCommand("qpdf --check '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << check;
    return path;
  }
  static std::string Text(const std::string& path, int page = 0) {
    // Page 0 means the whole document; page 2 adds " -f 2 -l 2", which makes it both first and
    // last page.
    const std::string pages = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return Collapse(Sh("pdftotext -enc UTF-8" + pages + " '" + path + "' - 2>/dev/null"));
  }
  static std::string Info(const std::string& path, const std::string& key) {
    const std::string info = Sh("pdfinfo '" + path + "' 2>/dev/null");
    // Takes the value from a "Key:   value" line: the colon ends the key, the blanks after it are
    // skipped and the line's end closes the value. "Pages:    3" gives "3"; a missing key gives
    // "".
    const std::size_t at = info.find(key + ":");
    if (at == std::string::npos) return std::string();
    const std::size_t start = info.find_first_not_of(' ', at + key.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
  }

  // Must stay declared before useClock_: members are built in this order and destroyed in reverse,
  // so the clock exists for as long as the scope that uses it.
  FakeClock clock_{EncodeDateTime(2015, 3, 2, 14, 5, 33, 0)};
  ScopedClock useClock_{clock_};
};

TEST_F(DanfePdfTest, AnAuthorisedNfePrintsAsOneCheckedPageWithItsKeyBarcode) {
  const std::string path = Imprime(Nfe().Xml());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(Info(path, "Pages"), "1");
  const std::string text = Text(path);
  for (const char* expected : {"DANFE", "3515 0345 7231 7400 0110 5500 1000 0045 1210 0004 5120", "1/1",
                               "PROTOCOLO DE AUTORIZAÇÃO DE USO", "135150000123456", "Papelaria Central Ltda",
                               "Maria Souza", "Papel A4", "Nº Ped / Item: P-9 / 3", "Lote 7", "2.469,00",
                               "Linha 1", "RECEBEMOS DE PAPELARIA CENTRAL LTDA OS PRODUTOS", "DaRuz 1.0",
                               "FATURA / DUPLICATA", "01/05/2015"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
  const std::string png = Scratch("danfe-key");
  // With -singlefile, pdftoppm adds just ".png" to the given name and no page number, hence the
  // suffix in the next command.
  Sh("pdftoppm -r 600 -png -singlefile '" + path + "' '" + png + "'");
  const std::string codes = Sh("zbarimg --quiet --raw '" + png + ".png' 2>/dev/null");
  // A search and not an equality, since the output has a line end after each code.
  EXPECT_NE(codes.find(kChave), std::string::npos) << codes;
  EXPECT_EQ(Trace(), "");
}



// Enough products for three portrait pages (the first holds the record's blocks too).
constexpr int kProdutosTresPaginas = 85;
// n products without observation.
std::string Produtos(int n) {
  std::string dets;
  // Numbers start at 1, so product 85 has code 1085 and the text "Item 85". The tax agrees with
  // its base: 18% of 10.00 is 1.80.
  for (int i = 1; i <= n; ++i)
    dets += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(1000 + i) +
            "</cProd><xProd>Item " + std::to_string(i) + "</xProd><NCM>48025610</NCM><CFOP>5102</CFOP><uCom>UN</uCom>"
            "<qCom>1</qCom><vUnCom>10.00</vUnCom><vProd>10.00</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig>"
            "<CST>00</CST><vBC>10.00</vBC><pICMS>18.00</pICMS><vICMS>1.80</vICMS></ICMS00></ICMS></imposto></det>";
  return dets;
}


TEST_F(DanfePdfTest, ProductsOverThreePagesCountTheirPages) {
  Nfe nfe;
  nfe.dets = Produtos(kProdutosTresPaginas);
  const std::string path = Imprime(nfe.Xml());
  ASSERT_FALSE(path.empty());
  // Asserted, not just expected: the loop below reads pages 1 to 3 one at a time and means nothing
  // with another count.
  ASSERT_EQ(Info(path, "Pages"), "3");
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const std::string text = Text(path, page);
    EXPECT_NE(text.find("FL.: " + std::to_string(page) + "/3"), std::string::npos) << text;
    EXPECT_NE(text.find("DANFE"), std::string::npos);
  }
  const std::string all = Text(path);
  // The last product must be there, so none was lost at a page break; the blank after the number
  // makes it match as a whole.
  EXPECT_NE(all.find("Item " + std::to_string(kProdutosTresPaginas) + " "), std::string::npos);
  // One occurrence in the whole text, and that one on page 3, proves that the additional data is
  // printed once, after the products.
  EXPECT_EQ(Count(all, "DADOS ADICIONAIS"), 1);
  EXPECT_NE(Text(path, 3).find("DADOS ADICIONAIS"), std::string::npos);
}

TEST_F(DanfePdfTest, WithoutProtocolTheCellReadsDadosDaNfeAndTheNoteIsGone) {
  Nfe nfe;
  // Without the protocol, the two texts tied to it must be absent, not just left blank.
  nfe.proc = false;
  const std::string path = Imprime(nfe.Xml());
  ASSERT_FALSE(path.empty());
  const std::string text = Text(path);
  EXPECT_NE(text.find("DADOS DA NF-E"), std::string::npos) << text;
  EXPECT_EQ(text.find("PROTOCOLO DE AUTORIZAÇÃO DE USO"), std::string::npos);
  EXPECT_EQ(text.find("Consulta de autenticidade"), std::string::npos);
}

TEST_F(DanfePdfTest, PrintTypeTwoGivesALandscapePageWithTheReceiptStrip) {
  Nfe nfe;
  // The fixture holds UTF-8 while StringReplace works on String, so the text is converted there
  // and back.
  nfe.ide = StringToUtf8(StringReplace(Utf8ToString(nfe.ide), u"<tpImp>1</tpImp>", u"<tpImp>2</tpImp>", rfReplaceAll));
  const std::string path = Imprime(nfe.Xml());
  ASSERT_FALSE(path.empty());
  // "W x H pts (A4)": wider than high.
  const std::string size = Info(path, "Page size");
  // atof stops at the first character that is not part of a number, so "841.89 x 595.28 pts" is
  // read as 841.89 from the start and as 595.28 from behind the "x".
  EXPECT_GT(std::atof(size.c_str()), std::atof(size.c_str() + size.find('x') + 1)) << size;
  EXPECT_EQ(Info(path, "Pages"), "1");
  const std::string text = Text(path);
  for (const char* expected : {"NOTA FISCAL", "DANFE", "FL.: 1/1", "Maria Souza", "INFORMAÇÕES COMPLEMENTARES"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
}

TEST_F(DanfePdfTest, LogosOfKnownKindsShowAndOthersAreDroppedWithoutTrace) {
  RawByteString exif = JpegLogo(32, 16);
  exif[3] = '\xE1';  // FF D8 FF E1: no JFIF header
  // Two ways to lose a logo are kept apart: a kind that is not recognised goes silently, while a
  // known kind that cannot be decoded leaves a trace entry. In both cases the page still prints,
  // with the barcode as its one image.
  struct Case {
    const char* kind;
    String comment;
    int images;  // the key barcode is one
    bool traced;
  } cases[] = {
      {"jpeg", u"<!--|logomarca|" + Hex(JpegLogo(32, 16)) + u"-->", 2, false},
      {"png after an ordinary comment", u"<!-- nota --><!--| LogoMarca |" + Hex(PngLogo(32, 16)) + u"-->", 2, false},
      {"exif", u"<!--|logomarca|" + Hex(exif) + u"-->", 1, false},
      {"broken png", u"<!--|logomarca|89504E470D0A1A0A0000-->", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // All cases share one trace file because the clock stands still; without this, an entry of one
    // case could be read by the next.
    std::filesystem::remove_all(Folder());
    const std::string path = Imprime(Nfe().Xml() + c.comment);
    ASSERT_FALSE(path.empty());
    const std::string list = Sh("pdfimages -list '" + path + "' 2>/dev/null");
    // pdfimages prints two heading lines and then one line per image, so a logo beside the barcode
    // makes four.
    EXPECT_EQ(Count(list, "\n"), 2 + c.images) << list;
    if (c.traced)
      EXPECT_NE(Trace().find(" DetectaDanfe => "), std::string::npos) << Trace();
    else
      EXPECT_EQ(Trace(), "");
  }
}

TEST_F(DanfePdfTest, AFailureWritesTheErrorAndTracesItsStep) {
  Nfe nfe;
  // Month 13 cannot be converted to a date, which makes the reading of the duplicate fail.
  nfe.cobr = "<cobr><dup><nDup>001</nDup><dVenc>2015-13-45</dVenc><vDup>1.00</vDup></dup></cobr>";
  std::uint8_t buffer[4096];
  // The filler value shows afterwards which bytes were written.
  std::memset(buffer, 0xEE, sizeof buffer);
  const String xml = nfe.Xml();
  const std::int32_t n = danfe::GeraPDF2(xml.c_str(), buffer, sizeof buffer);
  String texto;
  // For an error the result counts characters, not bytes: each takes two bytes, the low one first,
  // so the text ends at byte 2 * n.
  for (std::int32_t i = 0; i < n; ++i) texto += static_cast<Char>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
  ASSERT_TRUE(StartsStr(u"@ERRO:", texto)) << StringToUtf8(texto);
  // The byte behind the text keeps its filler: no terminator is written.
  EXPECT_EQ(buffer[2 * n], 0xEE);
  const std::string mensagem = StringToUtf8(texto.substr(6));
  // The entry names the step that was running on a line of its own, then the stamps, the thread id
  // and the same message the buffer holds, without the six characters of "@ERRO:".
  EXPECT_EQ(Trace(), "RecriaDanfeXml: Dup\r\n2015-03-02+14:05:33.02/03/2015 14:05:33 " + std::to_string(::gettid()) +
                         " GeraPDF2 => " + mensagem + "\r\n");
  // After the failed call the current step no longer names the duplicate; that is found in the
  // trace.
  EXPECT_EQ(PassoAtualDanfe(), u"GeraPDF2 ok");
  // A second failure appends.
  danfe::GeraPDF2(xml.c_str(), buffer, sizeof buffer);
  EXPECT_EQ(Count(Trace(), "GeraPDF2 => "), 2);
}

}  // namespace
