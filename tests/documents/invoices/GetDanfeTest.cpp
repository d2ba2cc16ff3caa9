// The invoice printout entry through the facade's GetDanfe, over a database with XFE and NFS
// rows: the species dispatch, the failures raised before rendering (buffer untouched), the
// archive read in memory, the prefixes removed, the buffer's capacity.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "EntityHelpersFixture.h"
#include "LogoImages.h"
#include "NfeFixture.h"
#include "NfseFixture.h"
#include "RunCommand.h"
#include "TraceFolderTest.h"
#include "daruz/IntfFinanceiro.h"
#include "documents/invoices/InvoicePrintout.h"
#include "documents/invoices/Municipios.h"
#include "facade/VtArquivos.h"
#include "facade/VtFinanceiro.h"
#include "framework/system/NqPkZip.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"

namespace {

// The text as UTF-16LE bytes.
RawByteString Utf16(const String& text) {
  // The low byte goes first whatever the host's own byte order: 'A' (U+0041) becomes 41 00. No
  // byte-order mark is added, so a test that wants one puts U+FEFF at the front of the text.
  RawByteString bytes;
  for (Char c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// A ZIP archive whose only item, named name, holds bytes.
RawByteString Archive(const RawByteString& name, const RawByteString& bytes) {
  const String path = CreateTempFile({}, u"danfe-test-", u".zip");
  {
    // The block destroys the zip and its input before the file is read back, so the bytes returned
    // are those on disk once the writer is gone.
    TNqPkZip zip(path, fmCreate);
    TStringStream input(bytes);
    zip.CompressItem(zip.AddItem(name), &input);
  }
  const RawByteString archive = ReadFileBytes(path);
  DeleteFile(path);
  return archive;
}


// Two such sets taken around a call are equal only if the call added or removed no path below the
// folder. A file whose content alone changed does not show.
std::set<std::string> Files(const std::string& folder) {
  std::set<std::string> names;
  // With an error code the walk does not throw: a folder that cannot be opened gives an empty set,
  // and an error on the way ends the loop with the names gathered so far.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec))
    names.insert(it->path().string());
  return names;
}

class GetDanfeTest : public EntityHelpersFixture {
 protected:
  // This static function hides the base's one of the same name, so the base setup has to be called
  // by hand. GoogleTest runs it once, before the first test of the suite.
  static void SetUpTestSuite() {
    EntityHelpersFixture::SetUpTestSuite();
    InitializeMunicipios();
  }
  void SetUp() override {
    EntityHelpersFixture::SetUp();
    // Several tests insert invoice 00000000001 anew, so both tables are emptied before and after
    // each one; a row left behind would mix into the next test.
    Script("delete from XFE; delete from NFS;");
    RegisterInvoiceDocuments();
    // 0xEE is the filler that Intocado looks for. A test that calls Chama again and then judges
    // the buffer refills it first.
    buffer_.assign(8 * 1024 * 1024, 0xEE);
  }
  void TearDown() override {
    Script("delete from XFE; delete from NFS;");
    EntityHelpersFixture::TearDown();
  }
  // An invoice of company 01 with that species and, when archive is not empty, its XFE row.
  static void Nota(const std::string& codigo, const std::string& especie, const RawByteString& archive) {
    Script("insert into NFS (EMP_CODIGO, CODIGO, ESPECIE) values ('01', '" + codigo + "', '" + especie + "')");
    // The bytes travel as a hexadecimal literal, so zeros and quotes in an archive cannot break
    // the statement. An archive of three blanks is not empty: it makes a row holding 202020.
    if (!archive.empty())
      Script("insert into XFE (EMP_CODIGO, NFS_CODIGO, ARQUIVO) values ('01', '" + codigo + "', x'" + StringToUtf8(Hex(archive)) + "')");
  }
  // A negative capacity stands for the whole buffer. The result counts bytes for a PDF but
  // characters for an error text, so callers pass it to TextoPdf or to Texto accordingly.
  std::int32_t Chama(const String& codigo, std::int32_t capacidade = -1) {
    IPtr<IDanfe> danfe = facade_->GetDanfe();
    return danfe->GetDanfeStream(u"01", codigo, buffer_.data(),
                                 capacidade < 0 ? static_cast<std::int32_t>(buffer_.size()) : capacidade);
  }
  bool Intocado() const {
    for (std::uint8_t b : buffer_)
      if (b != 0xEE) return false;
    return true;
  }
  String Texto(std::int32_t chars) const {
    String t;
    // Puts each character together from two bytes, low one first: 40 00 gives '@'. It reads 2 *
    // chars bytes, so chars may be at most half the buffer's size.
    for (std::int32_t i = 0; i < chars; ++i) t += static_cast<Char>(buffer_[2 * i] | (buffer_[2 * i + 1] << 8));
    return t;
  }
  // The PDF of the buffer written to the scratch folder, checked by qpdf; its text.
  std::string TextoPdf(std::int32_t n) {
    // The count must be positive, as a negative one would turn into a huge length in the cast. The
    // tests assert n > 4 before they come here.
    const std::string pdf(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::size_t>(n));
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    const std::string path = ScratchTempFolder() + "getdanfe.pdf";
    WriteFileBytes(Utf8ToString(path), pdf);
    int status = -1;
    // qpdf's error output is merged into the text returned, so a failed check prints the tool's
    // own complaint.
    const std::string check = RunCommand("qpdf --check '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << check;
    const std::string text = RunCommand("pdftotext -enc UTF-8 '" + path + "' - 2>/dev/null", status);
    std::filesystem::remove(path);
    return text;
  }

  std::vector<std::uint8_t> buffer_;
};

// The snapshots are taken after a first call whose result is dropped, and compared after both
// printouts. TextoPdf deletes its own file in between, so it does not count as a leftover.
TEST_F(GetDanfeTest, EachSpeciesRendersItsPrintoutAndLeavesNoFile) {
  // The byte-order mark is put in front only here; the other NFE archives get none added, so the
  // renderer is shown to take both forms.
  Nota("00000000001", "NFE", Archive("nfe.xml", Utf16(u"\uFEFF" + Nfe().Xml())));
  Nota("00000000002", "NFSE", Archive("nfse.xml", Utf16(NfseFixture())));
  Chama(u"00000000001");  // the report engine's own folder is made once per process
  const std::set<std::string> temporarios = Files(StringToUtf8(GetTempDir()));
  const std::set<std::string> modulo = Files(StringToUtf8(DiretorioModulo()));

  std::int32_t n = Chama(u"00000000001");
  ASSERT_GT(n, 4);
  std::string text = TextoPdf(n);
  // The digits are the 44-digit access key in eleven groups of four, so the search checks the
  // printed spacing as well as the number.
  for (const char* expected : {"DANFE", "3515 0345 7231 7400 0110 5500 1000 0045 1210 0004 5120", "1/1"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
  n = Chama(u"00000000002");
  ASSERT_GT(n, 4);
  text = TextoPdf(n);
  EXPECT_NE(text.find("NOTA FISCAL ELETRÔNICA DE SERVIÇO - NFS-e"), std::string::npos) << text;

  EXPECT_EQ(Files(StringToUtf8(GetTempDir())), temporarios);
  EXPECT_EQ(Files(StringToUtf8(DiretorioModulo())), modulo);
}

// The lower-case species and the one with a trailing blank carry a good archive, so their failure
// can only come from the species, which is compared exactly.
TEST_F(GetDanfeTest, FailuresBeforeRenderingRaiseAndLeaveTheBufferUntouched) {
  const RawByteString nfe = Archive("nfe.xml", Utf16(Nfe().Xml()));
  Nota("00000000001", "NFE", RawByteString());  // no XFE row
  Nota("00000000002", "nfe", nfe);
  Nota("00000000003", "NFE ", nfe);
  Nota("00000000004", "", nfe);
  Nota("00000000005", "NFE", "PK\x03\x04 not an archive");
  Nota("00000000006", "NFE", "   ");  // a blank Arquivo
  struct Case {
    const char16_t* codigo;
    String mensagem;
  } cases[] = {
      {u"00000000001", u"Arquivo XML da nota não encontrado no banco de dados."},
      {u"00000000009", u"Arquivo XML da nota não encontrado no banco de dados."},  // no invoice at all
      {u"00000000006", u"Arquivo XML da nota não encontrado no banco de dados."},
      {u"00000000002", u"A espécie da nota fiscal é inválida."},
      {u"00000000003", u"A espécie da nota fiscal é inválida."},
      {u"00000000004", u"A espécie da nota fiscal é inválida."},
  };
  // No refill is needed between the cases: each must leave the filler whole, so the next one
  // starts from the same buffer.
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.codigo));
    EXPECT_EQ(Failure([&] { Chama(c.codigo); }), c.mensagem);
    EXPECT_TRUE(Intocado());
  }
  // The ZIP reader's own message for an archive it cannot open.
  EXPECT_EQ(Failure([&] { Chama(u"00000000005"); }), u"Arquivo zip está corrompido.");
  EXPECT_TRUE(Intocado());
}

TEST_F(GetDanfeTest, TheEntryIsReadInMemoryWhateverItsName) {
  // An entry named to climb out of any folder: nothing is written under its name.
  Nota("00000000001", "NFE", Archive("../../danfe-escape.xml", Utf16(Nfe().Xml())));
  Chama(u"00000000001");
  // Without this refill the "%PDF" found below could be what the first call left behind.
  buffer_.assign(buffer_.size(), 0xEE);
  const std::set<std::string> temporarios = Files(StringToUtf8(GetTempDir()));
  const std::int32_t n = Chama(u"00000000001");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer_.data()), 4), "%PDF");
  EXPECT_GT(n, 4);
  EXPECT_EQ(Files(StringToUtf8(GetTempDir())), temporarios);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(StringToUtf8(GetTempDir())).parent_path().parent_path() /
                                       "danfe-escape.xml"));
}

TEST_F(GetDanfeTest, PrefixesGoInAnyCaseAndAUtf8EntryFailsInsideTheRenderer) {
  // The opening tag gets NS3 and the closing one ns4, which match as a pair only once both
  // prefixes are gone. The third change puts a prefix into plain text, where it is dropped too.
  String prefixada = Nfe().Xml();
  prefixada = StringReplace(prefixada, u"<infNFe", u"<NS3:infNFe", rfReplaceAll);
  prefixada = StringReplace(prefixada, u"</infNFe>", u"</ns4:infNFe>", rfReplaceAll);
  prefixada = StringReplace(prefixada, u"<natOp>Venda", u"<natOp>Venda ns3:", rfReplaceAll);
  Nota("00000000001", "NFE", Archive("nfe.xml", Utf16(prefixada)));
  std::int32_t n = Chama(u"00000000001");
  ASSERT_GT(n, 4);
  EXPECT_NE(TextoPdf(n).find("Venda"), std::string::npos);

  // UTF-8 bytes read two at a time: no XML; the parser's message, the result in characters.
  const std::string utf8 = StringToUtf8(Nfe().Xml());
  // Taken in pairs, bytes such as 3C 61 ("<a") become the single character U+613C.
  Nota("00000000002", "NFE", Archive("nfe.xml", utf8));
  buffer_.assign(buffer_.size(), 0xEE);
  n = Chama(u"00000000002");
  const String texto = Texto(n);
  EXPECT_TRUE(StartsStr(u"@ERRO:", texto)) << StringToUtf8(texto);
  // "@ERRO:" is six characters long, so a longer text means that a message follows it.
  EXPECT_GT(texto.size(), 6u);
  // This is the first byte after n characters. The filler still standing there shows that n counts
  // characters, not bytes, and that no terminator is written.
  EXPECT_EQ(buffer_[2 * n], 0xEE);
}

// The call reports the size needed instead of a partial PDF, so a caller can learn n and try again
// with more room. The comparison also needs the same invoice to give the same length twice.
TEST_F(GetDanfeTest, ABufferOneByteShortStaysUntouched) {
  Nota("00000000001", "NFE", Archive("nfe.xml", Utf16(Nfe().Xml())));
  const std::int32_t n = Chama(u"00000000001");
  ASSERT_GT(n, 4);
  buffer_.assign(buffer_.size(), 0xEE);
  EXPECT_EQ(Chama(u"00000000001", n - 1), n);
  EXPECT_TRUE(Intocado());
}

// Runs without the fixture, since the conversion needs no database. A prefix goes only with its
// colon and only for ns3 and ns4, in text as well as in tags, so "ns5:ns3" comes back whole.
TEST(TextoXmlDanfe, ReadsUtf16AndDropsThePrefixes) {
  struct Case {
    RawByteString bytes;
    String texto;
  } cases[] = {
      {Utf16(u"<ns3:a>x</NS4:a>"), u"<a>x</a>"},
      {Utf16(u"<Ns3:a>ns3:b nS4:</a>"), u"<a>b </a>"},
      {Utf16(u"<a/>") + "x", u"<a/>"},  // a trailing odd byte is dropped
      {Utf16(u"ns5:ns3"), u"ns5:ns3"},
      {RawByteString(), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.texto));
    EXPECT_EQ(TextoXmlDanfe(c.bytes), c.texto);
  }
}

}  // namespace
