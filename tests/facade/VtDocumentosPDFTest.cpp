/*
 * Checks how the facade hands documents back as text: stored invoice PDFs packed two bytes to a
 * character, and boletos made by a generator registered in the service table. The fixture writes
 * folder settings and invoice rows and then selects the company; a test puts a PDF where those
 * rows lead, asks the facade for it and unpacks the answer. The two families fail differently: the
 * invoice calls return a text starting with "@ERRO:", while the boleto call raises and leaves the
 * caller's text as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EntityHelpersFixture.h"
#include "ScratchDir.h"
#include "facade/VtDocumentosPDF.h"
#include "facade/VtFactories.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"

namespace {

// The packed text has as many characters as the input has bytes, though only half of them, rounded
// up, carry data; zeros fill the rest. "AB" (0x41, 0x42) becomes 0x4241 and one zero, and "ABC"
// becomes 0x4241, 0x0043 and one zero.
TEST(EmpacotaBytes, TwoBytesToACharacterLowHalfFirst) {
  struct Case {
    std::string bytes;
    String expected;
  };
  // The last case gives its length explicitly, because a plain literal would end at the embedded
  // zero byte. Its bytes 0xFF and 0x80 also show that high values must not spread a sign into the
  // upper half.
  const Case cases[] = {
      {"", u""},
      {"A", String{u'A'}},
      {"AB", String{0x4241, 0}},
      {"ABC", String{0x4241, 0x0043, 0}},
      {std::string("\xFF\x00\x80", 3), String{0x00FF, 0x0080, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(EmpacotaBytes(c.bytes), c.expected);
  }
}

// Bytes 0..N-1 with a pattern that tells every position apart.
std::string Pdf(std::size_t n) {
  // The values run 3, 10, 17 and so on. As 7 and 256 share no factor, no value repeats within 256
  // consecutive bytes, so swapped halves or a shifted block show up in a comparison.
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
  return bytes;
}

// The first n bytes of a packed text.
std::string Desempacota(const String& texto, std::size_t n) {
  // Taking the low half first undoes EmpacotaBytes. Each character yields two bytes, so the cut to
  // n drops the padding: three packed bytes come back as six and are cut to three.
  std::string bytes;
  for (Char c : texto) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes.substr(0, n);
}

// Three invoices of company 01 share the issuer E1 and differ in kind: N1 is an NFE, N2 an NFSE
// and N3 an NFCE, the kind that has no stored PDF to return. Their receivables are R1, R2 and R3.
class DocumentosPDF : public EntityHelpersFixture {
 protected:
  void SetUp() override {
    EntityHelpersFixture::SetUp();
    nfe_ = pastas_.File(u"nfe");
    nfse_ = pastas_.File(u"nfse") + u"/";  // a folder setting may end with its separator
    // State code 31 followed by the town's 06200 makes municipality 3106200, on which the name of
    // the NFSE file depends.
    Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'DIRTECSPDXMLNFETRAN', '" + StringToUtf8(nfe_) +
           "');"
           "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'DIRTECSPDPDFNFSE', '" +
           StringToUtf8(nfse_) +
           "');"
           "insert into UFD (SIGLA, CODIGO) values ('MG', '31');"
           "insert into EST (EMP_CODIGO, CODIGO, CNPJCPF, MUN_UFD_SIGLA, MUN_CODIGO) values ('01', 'E1', "
           "'12345678000190', 'MG', '06200');"
           "insert into NFS (EMP_CODIGO, CODIGO, CRE_CODIGO, EST_CODIGO, SERIE, NUMERO, ESPECIE, DTEMISSAO) values "
           "('01', 'N1', 'R1', 'E1', '1', '55', 'NFE', '2015-04-01');"
           "insert into NFS (EMP_CODIGO, CODIGO, CRE_CODIGO, EST_CODIGO, SERIE, NUMERO, ESPECIE, DTEMISSAO) values "
           "('01', 'N2', 'R2', 'E1', 'A', '000123', 'NFSE', '2015-04-01');"
           "insert into NFS (EMP_CODIGO, CODIGO, CRE_CODIGO, EST_CODIGO, SERIE, NUMERO, ESPECIE) values "
           "('01', 'N3', 'R3', 'E1', '1', '56', 'NFCE')");
    SelectCompany(u"01");
  }

  // Company a/b is created by the path test alone; for the other tests its delete matches no row.
  // Invoices go first, then the issuers and the company they refer to.
  void TearDown() override {
    Script("delete from NFS; delete from EST; delete from EMP where CODIGO = 'a/b'");
    EntityHelpersFixture::TearDown();
  }

  // Writes a PDF of n bytes at folder/01/12345678000190/name.
  std::string Coloca(const String& pasta, const String& nome, std::size_t n) {
    // The delimiter is added only where it is missing, so nfe_ without one and nfse_ with one both
    // give a well-formed path.
    const String dir = IncludeTrailingPathDelimiter(pasta) + u"01/12345678000190/";
    ForceDirectories(dir);
    const std::string bytes = Pdf(n);
    WriteFileBytes(dir + nome, bytes);
    return bytes;
  }

  ScratchDir pastas_;
  String nfe_, nfse_;
};

TEST_F(DocumentosPDF, StoredNfePackedWithItsByteCount) {
  const std::string pdf = Coloca(nfe_, u"12345678000190_1_55.pdf", 1000);
  // Both outputs start with a text of their own, which shows that the call replaces their content
  // instead of appending to it.
  String retorno = u"antes", numero = u"antes";
  EXPECT_EQ(facade_->GetNFPDFStream(u"01", u"N1", retorno, numero), 1000);
  EXPECT_EQ(numero, u"55");
  // 1000 bytes fill 500 characters, yet the text is 1000 long, so its length matches the returned
  // byte count.
  ASSERT_EQ(retorno.size(), 1000u);
  EXPECT_EQ(Desempacota(retorno, 1000), pdf);
  EXPECT_EQ(retorno.find_first_not_of(u'\0', 500), String::npos) << "only the first 500 characters carry the document";

  // The receivable's invoice.
  retorno.clear();
  // R1 is the CRE_CODIGO of N1, so this route ends at the same file.
  EXPECT_EQ(facade_->GetNFPDFStreamDeContasAReceber(u"01", u"R1", retorno, numero), 1000);
  EXPECT_EQ(Desempacota(retorno, 1000), pdf);
}

TEST_F(DocumentosPDF, StoredNfseNamedByItsRpsNumber) {
  // Municipality 3106200 numbers its RPS by year: the year and the number padded to 11 digits.
  const std::string pdf = Coloca(nfse_, u"12345678000190_A_201500000000123.pdf", 3);
  // N2 is stored as 000123 and issued in 2015: 2015 followed by 00000000123 gives 201500000000123.
  // The caller receives this composed number, the one in the file name, and not the stored one.
  String retorno, numero;
  EXPECT_EQ(facade_->GetNFPDFStream(u"01", u"N2", retorno, numero), 3);
  EXPECT_EQ(numero, u"201500000000123");
  EXPECT_EQ(Desempacota(retorno, 3), pdf);
}

// A nonzero result does not mean success. The receivable without an invoice returns 52, which is
// the length of its message (6 characters of "@ERRO:" and 46 of text), while the other failures
// return 0. The prefix is what tells a failure from a document.
TEST_F(DocumentosPDF, FailuresComeBackAsText) {
  const String caminho = nfe_ + u"/01/12345678000190/12345678000190_1_55.pdf";
  struct Case {
    const char* name;
    std::function<std::int32_t(String&, String&)> call;
    String retorno;
    std::int32_t result;
  };
  const Case cases[] = {
      {"missing file", [&](String& r, String& n) { return facade_->GetNFPDFStream(u"01", u"N1", r, n); },
       u"@ERRO:Arquivo: " + caminho + u" não encontrado.", 0},
      {"no invoice", [&](String& r, String& n) { return facade_->GetNFPDFStream(u"01", u"N9", r, n); },
       u"@ERRO:Nota Fiscal não encontrada", 0},
      {"another kind", [&](String& r, String& n) { return facade_->GetNFPDFStream(u"01", u"N3", r, n); },
       u"@ERRO:Espécie da Nota Fiscal não NFE ou NFSE", 0},
      {"receivable without invoice",
       [&](String& r, String& n) { return facade_->GetNFPDFStreamDeContasAReceber(u"01", u"R9", r, n); },
       u"@ERRO:Nota Fiscal do contas a receber não encontrada", 52},
      {"receivable's invoice missing",
       [&](String& r, String& n) { return facade_->GetNFPDFStreamDeContasAReceber(u"01", u"R1", r, n); },
       u"@ERRO:Arquivo: " + caminho + u" não encontrado.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old content must go on failure too: the message replaces retorno, and numero ends up
    // empty.
    String retorno = u"antes", numero = u"antes";
    EXPECT_EQ(c.call(retorno, numero), c.result);
    EXPECT_EQ(retorno, c.retorno);
    EXPECT_EQ(numero, u"");
  }
}

TEST_F(DocumentosPDF, PathPartsThatLeaveTheFolderAreRefused) {
  // The file a series of "../x" would reach: nfe/01/x_55.pdf, above the CNPJ folder.
  ForceDirectories(nfe_ + u"/01");
  WriteFileBytes(nfe_ + u"/01/x_55.pdf", "segredo");
  struct Case {
    const char* name;
    const char* update;
    const char16_t* part;  // as the refusal shows it, escaped
  };
  // Each case spoils one part of the path. The refusal escapes what it shows: the stored a\b, with
  // one backslash, appears in the message with two.
  const Case cases[] = {
      {"series", "update NFS set SERIE = '../x' where CODIGO = 'N1'", u"../x"},
      {"number", "update NFS set NUMERO = '..' where CODIGO = 'N1'", u".."},
      {"number with a separator", "update NFS set NUMERO = 'a\\b' where CODIGO = 'N1'", u"a\\\\b"},
      {"CNPJ/CPF", "update EST set CNPJCPF = '/etc' where CODIGO = 'E1'", u"/etc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script(c.update);
    String retorno, numero;
    EXPECT_EQ(facade_->GetNFPDFStream(u"01", u"N1", retorno, numero), 0);
    EXPECT_EQ(retorno, u"@ERRO:Nome inválido no caminho do arquivo da nota fiscal: " + String(c.part));
    // Puts back all three columns, whichever one the case changed, so the next case again has a
    // single bad part.
    Script(
        "update NFS set SERIE = '1', NUMERO = '55' where CODIGO = 'N1';"
        "update EST set CNPJCPF = '12345678000190' where CODIGO = 'E1'");
  }
  // The company code comes from the host.
  Script(
      "insert into EMP (CODIGO, NOME) values ('a/b', 'Barra');"
      "insert into EST (EMP_CODIGO, CODIGO, CNPJCPF) values ('a/b', 'E1', '12345678000190');"
      "insert into NFS (EMP_CODIGO, CODIGO, EST_CODIGO, SERIE, NUMERO, ESPECIE) values ('a/b', 'N1', 'E1', '1', "
      "'55', 'NFE')");
  // Company 01 is still the selected one; the code a/b arrives only as the argument of the call.
  String retorno, numero;
  EXPECT_EQ(facade_->GetNFPDFStream(u"a/b", u"N1", retorno, numero), 0);
  EXPECT_EQ(retorno, u"@ERRO:Nome inválido no caminho do arquivo da nota fiscal: a/b");
}

// A missing setting raises a general Exception, whereas the other boleto refusals raise EExpected.
// The handler for EExpected therefore stands first: after the general one it would not be reached.
TEST_F(DocumentosPDF, BoletosNeedTheRenumberingLock) {
  // The catalogue's default: off.
  String retorno = u"antes";
  try {
    facade_->GetBoletoPDFStream(u"01", 0, 0, 0, 0, {u"R1;1"}, retorno);
    FAIL() << "raises";
  } catch (const EExpected&) {
    FAIL() << "a plain exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              u"Não é permitido usar esta funcionalidade quando o sistema (Brumel QP) não está parametrizado para "
              u"\"Bloquear Renumeração de Boletos\". Isso poderia causar problemas no retorno dos boletos pelo banco. "
              u"Entre em contato com o suporte.");
  }
  EXPECT_EQ(retorno, u"antes");
}

TEST_F(DocumentosPDF, BoletoSelectionsAboveSixtyThousandLinesAreRefused) {
  // The company is selected again after the new setting is stored, the same order as in SetUp.
  Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'BloqRenumBoleto', '1')");
  SelectCompany(u"01");
  // Keeps the arguments of one generator call, with the selection reduced to its line count.
  struct Chamada {
    String emp;
    std::size_t linhas;
    TDateTime inicio, fim;
    double juros, multa;
  };
  std::vector<Chamada> chamadas;
  String retorno = u"antes";

  // Without the slip generator.
  try {
    facade_->GetBoletoPDFStream(u"01", 0, 0, 0, 0, {u"R1;1"}, retorno);
    FAIL() << "raises";
  } catch (const EExpected& e) {
    EXPECT_EQ(e.Message(), u"Operação não disponível nesta versão da biblioteca: GetBoletoPDFStream.");
  }

  // The generator writes to the local chamadas by reference, so it must not stay in the table
  // after this test.
  SetFacadeService(&TFacadeServices::GeradorBoletosPDF, [&](const String& emp, const std::vector<String>& lista,
                                                            String& r, TDateTime inicio, TDateTime fim, double juros,
                                                            double multa) {
    chamadas.push_back({emp, lista.size(), inicio, fim, juros, multa});
    r = u"4:xx";
    return 4;
  });
  // One line above the limit. The refusal has to come before the generator is called, which the
  // empty chamadas confirms below.
  const std::vector<String> demais(60001, u"R1;1");
  try {
    facade_->GetBoletoPDFStream(u"01", 0, 0, 0, 0, demais, retorno);
    FAIL() << "raises";
  } catch (const EExpected& e) {
    EXPECT_EQ(e.Message(),
              u"A quantidade permitida para impressão de boletos\ré de 60.000 unidades. No entanto a solicitação "
              u"foi\rde 60.001 unidades. Escolha um período menor ou\rmodifique as demais opções de filtragem e "
              u"tente\rnovamente.");
  }
  EXPECT_EQ(retorno, u"antes");
  EXPECT_TRUE(chamadas.empty());

  // 60,000 lines and an empty selection (the period's open instalments) reach the generator.
  const TDateTime inicio = EncodeDate(2024, 1, 1), fim = EncodeDate(2024, 1, 31);
  // 60,000 itself is allowed. Interest and fine have different values, as do the two dates, so
  // arguments passed on in the wrong order would be noticed.
  EXPECT_EQ(facade_->GetBoletoPDFStream(u"01", inicio, fim, 1.5, 2, std::vector<String>(60000, u"R1;1"), retorno), 4);
  EXPECT_EQ(retorno, u"4:xx");
  EXPECT_EQ(facade_->GetBoletoPDFStream(u"01", inicio, fim, 0, 0, {}, retorno), 4);
  // Emptied before the ASSERT below, which leaves the test at once on a mismatch and would skip
  // any cleanup placed after it.
  SetFacadeService(&TFacadeServices::GeradorBoletosPDF, nullptr);
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[0].emp, u"01");
  EXPECT_EQ(chamadas[0].linhas, 60000u);
  EXPECT_EQ(chamadas[0].inicio, inicio);
  EXPECT_EQ(chamadas[0].fim, fim);
  EXPECT_EQ(chamadas[0].juros, 1.5);
  EXPECT_EQ(chamadas[0].multa, 2);
  EXPECT_EQ(chamadas[1].linhas, 0u);
}

}  // namespace
