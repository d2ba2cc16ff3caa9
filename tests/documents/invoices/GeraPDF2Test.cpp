#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "FakeClock.h"
#include "NfseFixture.h"
#include "TraceFolderTest.h"
#include "documents/invoices/DANFS.h"
#include "documents/invoices/Municipios.h"
#include "platform/DateTime.h"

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

// Everything up to the report's pages: the document with blanks and a mark before it, a digest
// value and a logo reads through, and the printout stops where the report object is still
// missing.
TEST_F(GeraPDF2Test, AWholeInvoiceReadsUpToThePreparationOfThePages) {
  const String xml = u"\uFEFF \r\n" + Replace(NfseFixture(), u"<Numero>77</Numero>", u"<Numero>77</Numero><digVal>a&b</digVal>");
  const std::int32_t n = GeraPDF2(xml.c_str(), buffer_, sizeof buffer_);
  EXPECT_EQ(Texto(n), u"@ERRO:Operação não disponível nesta versão da biblioteca: DANFS");
}

}  // namespace
