// The DANFE printout end to end: NF-e XML to PDF, read back with the PDF tools (text per page,
// page size, the key barcode decoded from a 600 dpi raster), its failures and trace entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "FakeClock.h"
#include "LogoImages.h"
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

constexpr const char* kChave = "35150345723174000110550010000045121000045120";

std::string Sh(const std::string& command) {
  int status = 0;
  return RunCommand(command, status);
}

// Runs of blanks as one blank.
std::string Collapse(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    if (blank && !out.empty() && out.back() == ' ') continue;
    out += blank ? ' ' : c;
  }
  return out;
}

class DanfePdfTest : public TraceFolderTest {
 protected:
  std::string Trace() const { return TraceFolderTest::Read(Folder() + "/DANFE-20150302.log"); }
  // The printout of xml, checked by qpdf, as a file path ("" when it is no PDF).
  std::string Imprime(const String& xml, const std::string& nome = "danfe.pdf") {
    std::vector<std::uint8_t> buffer(8 * 1024 * 1024);
    const std::int32_t n = danfe::GeraPDF2(xml.c_str(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    const std::string pdf(reinterpret_cast<const char*>(buffer.data()), n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-") << StringToUtf8(DecodeText(pdf.substr(0, 400), TTextEncoding::Unicode));
    if (pdf.substr(0, 5) != "%PDF-") return std::string();
    const std::string path = Scratch(nome);
    WriteFileBytes(Utf8ToString(path), pdf);
    int status = -1;
    const std::string check = RunCommand("qpdf --check '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << check;
    return path;
  }
  static std::string Text(const std::string& path, int page = 0) {
    const std::string pages = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return Collapse(Sh("pdftotext -enc UTF-8" + pages + " '" + path + "' - 2>/dev/null"));
  }
  static std::string Info(const std::string& path, const std::string& key) {
    const std::string info = Sh("pdfinfo '" + path + "' 2>/dev/null");
    const std::size_t at = info.find(key + ":");
    if (at == std::string::npos) return std::string();
    const std::size_t start = info.find_first_not_of(' ', at + key.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
  }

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
  Sh("pdftoppm -r 600 -png -singlefile '" + path + "' '" + png + "'");
  const std::string codes = Sh("zbarimg --quiet --raw '" + png + ".png' 2>/dev/null");
  EXPECT_NE(codes.find(kChave), std::string::npos) << codes;
  EXPECT_EQ(Trace(), "");
}

}  // namespace
