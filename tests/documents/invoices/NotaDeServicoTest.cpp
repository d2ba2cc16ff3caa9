/*
 * Checks that TNotaDeServico::Associar() fills an invoice object from NFS-e XML, with its
 * punctuation, municipality names, defaults and error messages. Most tests take the text of
 * NfseFixture(), change one piece with Replace() and pass it to Le() for the values or to Falha()
 * for the message. The Brazilian formats of the base class and the municipality table must be in
 * place before a document is read. The last test takes its XML from the zip archive stored in the
 * demo database script instead.
 */
#include "documents/invoices/NotaDeServico.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "BrazilianFormats.h"
#include "NfseFixture.h"
#include "ScratchDir.h"
#include "documents/invoices/Municipios.h"
#include "framework/system/NqPkZip.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/TextEncoding.h"

namespace {

class NotaDeServicoTest : public BrazilianFormatsTest {
 protected:
  // Runs once before the tests of this suite. NomeMunicipio and the NomeDoMunicipio fields are
  // looked up by code in this table.
  static void SetUpTestSuite() { InitializeMunicipios(); }

  // The document dies when this returns, so whatever the tests read from the invoice must be its
  // own copy and not a reference into the XML.
  static std::unique_ptr<TNotaDeServico> Le(const String& xml) {
    TFiscalXmlDocument doc;
    doc.LoadFromText(xml);
    auto nota = std::make_unique<TNotaDeServico>();
    nota->Associar(doc);
    return nota;
  }
  // The message of the failure that reading xml raises.
  static String Falha(const String& xml) {
    try {
      Le(xml);
    } catch (const Exception& e) {
      return e.Message();
    }
    // A text that no expected message equals, so a read that wrongly succeeds shows up as a
    // mismatch in the caller's comparison.
    return u"(no failure)";
  }
};

TEST_F(NotaDeServicoTest, Associar_FillsEveryPartFromTheFixture) {
  const auto nota = Le(NfseFixture());
  EXPECT_EQ(nota->NomeMunicipio, u"BRASILIA");
  EXPECT_EQ(nota->Numero, u"201500000000123");
  EXPECT_EQ(nota->CodigoVerficacao, u"ABC-123");
  EXPECT_DOUBLE_EQ(nota->DataEmissao, EncodeDateTime(2015, 10, 21, 14, 3, 27, 0));
  EXPECT_DOUBLE_EQ(nota->Competencia, EncodeDate(2015, 10, 1));
  EXPECT_EQ(nota->IndetificaoRSP.NumeroRSP, u"77");
  EXPECT_EQ(nota->IndetificaoRSP.Serie, u"A1");
  EXPECT_EQ(nota->IndetificaoRSP.Tipo, u"1");
  EXPECT_DOUBLE_EQ(nota->ValorCredito, 12.5);

  const TPrestador& p = nota->Prestador;
  EXPECT_EQ(p.CPFCNPJ, u"12.345.678/0001-95");
  EXPECT_EQ(p.InscricaoMunicipal, u"0712345");
  EXPECT_EQ(p.RazaoSocial, u"SOFTWARE & CIA LTDA");
  EXPECT_EQ(p.Endereco.Endereco, u"SCS QUADRA 1");
  EXPECT_EQ(p.Endereco.Numero, u"100");
  EXPECT_EQ(p.Endereco.UF, u"DF");
  EXPECT_EQ(p.Endereco.CEP, u"70300-000");
  EXPECT_EQ(p.Endereco.Bairro, u"");  // never read
  EXPECT_EQ(p.Endereco.CodigoMunicipio, u"5300108");
  EXPECT_EQ(p.NomeDoMunicipio, u"BRASILIA");
  EXPECT_EQ(p.Contato.Telefone, u"(61) 3265.4321");
  EXPECT_EQ(p.Contato.Email, u"");  // the provider's e-mail is not read
  // The provider's code is kept in Endereco.CodigoMunicipio; this field of the party itself stays
  // empty after a read.
  EXPECT_EQ(p.CodigoMunicipio, u"");

  const TTomador& t = nota->Tomador;
  EXPECT_EQ(t.CPFCNPJ, u"98.765.432/0001-10");
  EXPECT_EQ(t.InscricaoMunicipal, u"998877");
  EXPECT_EQ(t.RazaoSocial, u"CLIENTE EXEMPLO S/A");
  EXPECT_EQ(t.Endereco.CEP, u"60165-121");
  EXPECT_EQ(t.NomeDoMunicipio, u"FORTALEZA");
  EXPECT_EQ(t.Contato.Email, u"fiscal@cliente.com.br");
  EXPECT_EQ(t.Contato.Telefone, u"(85) 3265.4321");

  const TServico& s = nota->Servicos;
  EXPECT_EQ(s.Discriminacao, u"Licenciamento de software;;Suporte t\u00E9cnico;;Treinamento");
  EXPECT_EQ(s.ItemListaServico, u"1.05");
  EXPECT_EQ(s.CodigoTributacaoMunicipio, u"010500");
  EXPECT_EQ(s.CodigoMunicipio, u"5300108");
  // The fixture has no such element, and its absence is no error.
  EXPECT_EQ(s.CodigoCnae, u"");
  const TValores& v = s.Valores;
  // This list and the next one are matched by position, and the loop takes its bound from this
  // one. Add an amount to both at the same place, or the loop compares the wrong pair or runs past
  // the end of the shorter list.
  const double esperados[] = {1234.50, 10.00, 1.11, 2.22, 3.33, 4.44, 5.55, 61.73, 0.50, 1224.50, 0.05, 1217.85, 6.00, 7.00, 99.90};
  const double lidos[] = {v.ValorServicos, v.ValorDeducoes, v.ValorPis, v.ValorCofins, v.ValorInss,
                          v.ValorIr, v.ValorCsll, v.ValorIss, v.OutrasRetencoes, v.BaseCalculo,
                          v.Aliquota, v.ValorLiquido, v.DescontoIncondicionado, v.DescontoCondicionado, v.ValorTotalImposto};
  for (std::size_t i = 0; i < std::size(esperados); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(lidos[i], esperados[i]);
  }
  // The fixture holds 2, which means not withheld; the code 1 gives true.
  EXPECT_FALSE(v.IssRetido);

  EXPECT_EQ(nota->OrgaoGerador.CodigoMunicipio, u"5300108");
  EXPECT_EQ(nota->OrgaoGerador.NomeDoMunicipio, u"BRASILIA");
  EXPECT_EQ(nota->OrgaoGerador.UF, u"DF");
  EXPECT_EQ(nota->ConstrucaoCivil.CodigoDaObra, u"OB-9");
  EXPECT_EQ(nota->ConstrucaoCivil.CodigoDaArt, u"ART-3");
  EXPECT_EQ(nota->Logomarca, nullptr);
}

// The same InfNfse is read as a bare Nfse, under ListaNfse and under the full response, and must
// give the same values. An Nfse that holds some other element fails with a message naming InfNfse.
TEST_F(NotaDeServicoTest, Associar_FindsTheInvoiceUnderEachOfTheThreeRoots) {
  const String inf = InfNfseFixture();
  const String roots[] = {
      u"<Nfse>" + inf + u"</Nfse>",
      u"<ListaNfse><CompNfse><Nfse>" + inf + u"</Nfse></CompNfse></ListaNfse>",
      NfseFixture(),
  };
  for (const String& xml : roots) {
    SCOPED_TRACE(StringToUtf8(xml.substr(0, 40)));
    const auto nota = Le(xml);
    EXPECT_EQ(nota->Numero, u"201500000000123");
    EXPECT_DOUBLE_EQ(nota->Servicos.Valores.ValorServicos, 1234.5);
    EXPECT_EQ(nota->Tomador.NomeDoMunicipio, u"FORTALEZA");
  }
  EXPECT_EQ(Falha(u"<CompNfse><Nfse><Outro/></Nfse></CompNfse>"), u"Element \"InfNfse\" not found");
}

// An optional amount falls back to 0 even when its element holds a child element, whereas the
// mandatory ones fail, as the next test shows. Where both are present, the CNPJ wins over the CPF,
// and two empty elements give an empty text.
TEST_F(NotaDeServicoTest, Associar_ReadsTheEdgesOfValuesAndParties) {
  const String xml = NfseFixture();
  // Optional amounts missing, empty or holding an element stay 0.
  for (const String& to : {String(), String(u"<ValorIss></ValorIss>"), String(u"<ValorIss><x/></ValorIss>")}) {
    SCOPED_TRACE(StringToUtf8(to));
    EXPECT_DOUBLE_EQ(Le(Replace(xml, u"<ValorIss>61.73</ValorIss>", to))->Servicos.Valores.ValorIss, 0);
  }
  // A dot is a decimal mark and not a thousands separator here: 1500.00 must give 1500, not
  // 150000. The next line shows that a comma does the same job.
  EXPECT_DOUBLE_EQ(Le(Replace(xml, u"<ValorServicos>1234.50", u"<ValorServicos>1500.00"))->Servicos.Valores.ValorServicos, 1500);
  EXPECT_DOUBLE_EQ(Le(Replace(xml, u"<ValorServicos>1234.50", u"<ValorServicos>1234,56"))->Servicos.Valores.ValorServicos, 1234.56);
  EXPECT_TRUE(Le(Replace(xml, u"<IssRetido>2", u"<IssRetido>1"))->Servicos.Valores.IssRetido);
  EXPECT_DOUBLE_EQ(Le(Replace(xml, u"<ValorCredito>12.5</ValorCredito>", u""))->ValorCredito, 0);

  // A customer with a CPF alone, with both, with neither.
  const String cnpj = u"<CpfCnpj><Cnpj>98765432000110</Cnpj></CpfCnpj>";
  EXPECT_EQ(Le(Replace(xml, cnpj, u"<CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>"))->Tomador.CPFCNPJ, u"123.456.789-09");
  EXPECT_EQ(Le(Replace(xml, cnpj, u"<CpfCnpj><Cnpj>98765432000110</Cnpj><Cpf>12345678909</Cpf></CpfCnpj>"))->Tomador.CPFCNPJ,
            u"98.765.432/0001-10");
  EXPECT_EQ(Le(Replace(xml, cnpj, u"<CpfCnpj><Cnpj/><Cpf/></CpfCnpj>"))->Tomador.CPFCNPJ, u"");

  // A municipality missing from the table has no name and is no failure.
  const auto semNome = Le(Replace(xml, u"<CodigoMunicipio>5300108</CodigoMunicipio><Uf>DF",
                                  u"<CodigoMunicipio>9999999</CodigoMunicipio><Uf>DF"));
  // The piece replaced above includes the Uf tag because the code alone occurs first in Servico,
  // and the provider's address would have stayed as it was.
  EXPECT_EQ(semNome->Prestador.NomeDoMunicipio, u"");
  EXPECT_EQ(semNome->Prestador.Endereco.CodigoMunicipio, u"9999999");
}

// The messages show the text as it was converted. Dots become commas before parsing, so 1.234,50
// is reported as 1,234,50, which has two decimal marks. ValorServicos and IssRetido are mandatory:
// a missing element is converted as an empty text and fails. An optional amount such as ValorPis
// may be absent, but it fails when it holds something that is no number.
TEST_F(NotaDeServicoTest, Associar_FailsWithTheConversionMessages) {
  const String xml = NfseFixture();
  struct Case {
    String from, to, mensagem;
  } cases[] = {
      {u"<ValorServicos>1234.50</ValorServicos>", u"", u"'' is not a valid floating point value"},
      {u"<ValorServicos>1234.50", u"<ValorServicos>1.234,50", u"'1,234,50' is not a valid floating point value"},
      {u"<ValorPis>1.11", u"<ValorPis>abc", u"'abc' is not a valid floating point value"},
      {u"<IssRetido>2</IssRetido>", u"<IssRetido></IssRetido>", u"'' is not a valid integer value"},
      {u"<IssRetido>2</IssRetido>", u"", u"'' is not a valid integer value"},
      {u"<DataEmissao>2015-10-21T14:03:27", u"<DataEmissao>2015-10-21T14:03:27-03:00",
       u"'27-03' is not a valid integer value"},
      {u"<Competencia>2015-10-01T00:00:00", u"<Competencia>2015-13-01", u"Invalid argument to date encode"},
      {u"<Numero>201500000000123</Numero>", u"<Numero><a/></Numero>",
       u"Element \"Numero\" does not contain a single text node"},
      {u"<ValorCredito>12.5", u"<ValorCredito>x", u"'x' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.to));
    EXPECT_EQ(Falha(Replace(xml, c.from, c.to)), c.mensagem);
  }
}

// The demo database's stored NFS-e: its archive's first entry is a UTF-16LE document that reads.
TEST_F(NotaDeServicoTest, TheDemoInvoiceReads) {
  // DARUZ_SOURCE_DIR is joined to the path at compile time. If the script cannot be opened, sql
  // stays empty and the ASSERT on start stops the test.
  std::ifstream script(DARUZ_SOURCE_DIR "/db/firebird/910_demo_invoices.sql");
  std::stringstream all;
  all << script.rdbuf();
  const std::string sql = all.str();
  const std::size_t start = sql.find("x'");
  ASSERT_NE(start, std::string::npos);
  // Takes what lies between the quotes of the first hex literal. For x'504B' at position 0 the
  // closing quote is at 6, so the length is 6 - 0 - 2 = 4.
  const std::string hex = sql.substr(start + 2, sql.find('\'', start + 2) - start - 2);
  RawByteString zip;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) zip.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  ScratchDir dir;
  WriteFileBytes(dir.File(u"XML.ZIP"), zip);
  TStringStream xml;
  {
    // The archive is opened by file name, hence the scratch file. The inner block closes it before
    // the text is used and before the scratch folder goes away; xml is declared outside so that
    // the entry outlives the archive.
    TNqPkZip archive(dir.File(u"XML.ZIP"), fmOpenRead | fmShareDenyNone);
    ASSERT_GE(archive.Items().Count(), 1);
    archive.DecompressItem(archive.Items().GetFiles(0), &xml);
  }
  const RawByteString bytes = xml.DataString();
  // Guards the substr(2) below, which throws when there are fewer than two bytes.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), RawByteString("\xFF\xFE"));
  // The byte order mark is cut off first, so that it cannot end up as a character in front of the
  // XML.
  const auto nota = Le(DecodeText(bytes.substr(2), TTextEncoding::Unicode));
  EXPECT_EQ(nota->NomeMunicipio, u"SAO PAULO");
  EXPECT_EQ(nota->Prestador.RazaoSocial, u"Comércio de Papéis Araújo Ltda");
  EXPECT_DOUBLE_EQ(nota->Servicos.Valores.ValorServicos, 1234.5);
}

}  // namespace
