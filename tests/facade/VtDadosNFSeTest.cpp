/*
 * Checks how invoice data is read from an embedded test database and shaped for the municipality
 * concerned. The RPS number is tested first as a pure function of number, municipality and date.
 * The same rules are then reached through stored rows, where the note leads to its establishment
 * and customer, and the establishment's state and city decide the formats. A last test loads
 * customer, service and modality records field by field, then loads missing keys into the customer
 * and service records already filled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EntityHelpersFixture.h"
#include "facade/VtDadosNFSe.h"
#include "platform/DateTime.h"

namespace {

TEST(NumeroRps, ByMunicipality) {
  // Only the year of this date shows in the results, and only for 3106200 and for an empty
  // municipality.
  const TDateTime em2015 = EncodeDate(2015, 6, 1);
  struct Case {
    const char16_t* numero;
    const char16_t* municipio;
    const char16_t* expected;
  };
  // The formatted cases drop leading zeros before padding: 3550308 pads to 12 digits and 5208707
  // to 8, so 0123456789 comes out as the nine digits 123456789 there. 3106200 and the empty code
  // put the year before 11 digits: 2015 + 00000000123. 2408102 and 1501402 keep the number as
  // stored, zeros included.
  const Case cases[] = {
      {u"000123", u"3550308", u"000000000123"},
      {u"000123", u"5208707", u"00000123"},
      {u"000123", u"2408102", u"000123"},
      {u"000123", u"1501402", u"000123"},
      {u"000123", u"3106200", u"201500000000123"},
      {u"000123", u"", u"201500000000123"},
      // Padding never cuts a longer number.
      {u"1234567890123", u"3550308", u"1234567890123"},
      {u"0123456789", u"5208707", u"123456789"},
      {u"123456789012", u"3106200", u"2015123456789012"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.numero) + u" " + c.municipio));
    EXPECT_EQ(NumeroRpsPorMunicipio(c.numero, c.municipio, em2015), c.expected);
  }
  EXPECT_EQ(MontaNomeArquivoXml(u"12345678000190", u"1", u"55"), u"12345678000190_1_55.xml");
}

// Adds nothing to the fixture; it gives the database tests a suite name of their own.
class DadosNFSe : public EntityHelpersFixture {};

TEST_F(DadosNFSe, PhoneCnaeAndRpsByTheEstablishmentsMunicipality) {
  // The UFD rows supply the two-digit state code that, put before the five-digit city code, makes
  // the seven-digit municipality: 35 and 50308 give 3550308. The two notes differ in establishment
  // and customer, and both are dated 2015, the year expected in the MG number.
  Script(
      "insert into UFD (SIGLA, CODIGO) values ('BA', '29');"
      "insert into UFD (SIGLA, CODIGO) values ('PI', '22');"
      "insert into UFD (SIGLA, CODIGO) values ('MG', '31');"
      "insert into UFD (SIGLA, CODIGO) values ('RN', '24');"
      "insert into UFD (SIGLA, CODIGO) values ('SP', '35');"
      "insert into CLI (EMP_CODIGO, CODIGO, DDD, FONE) values ('01', 'C1', '71', '3334444');"
      "insert into CLI (EMP_CODIGO, CODIGO, FONE) values ('01', 'C2', '999998888');"
      "insert into NFS (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, NUMERO, DTEMISSAO) values "
      "('01', 'N1', 'E1', 'C1', '000123', '2015-02-03');"
      "insert into NFS (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, NUMERO, DTEMISSAO) values "
      "('01', 'N2', 'E2', 'C2', '000123', '2015-02-03')");
  struct Case {
    const char* uf;
    const char* municipio;
    // Holds the code of the note (NFS), not of a customer; the customer is found through the
    // note's CLI_CODIGO.
    const char16_t* cliente;
    const char16_t* telefone;
    const char16_t* cnae;
    const char16_t* rps;
  };
  // Phones are padded on the left and CNAEs on the right. For BA, 3334444 becomes 03334444 and
  // 620150 becomes 6201500; PI extends the CNAE to nine digits, MG leaves it as stored and SP
  // gives it empty.
  const Case cases[] = {
      {"BA", "10800", u"N1", u"03334444", u"6201500", u"000123"},
      {"PI", "11001", u"N1", u"03334444", u"620150000", u"000123"},
      {"MG", "06200", u"N1", u"3334444", u"620150", u"201500000000123"},
      {"RN", "08102", u"N1", u"3334444", u"6201500", u"000123"},
      {"SP", "50308", u"N1", u"3334444", u"", u"000000000123"},
      // A phone longer than the width stays whole.
      {"BA", "10800", u"N2", u"999998888", u"6201500", u"000123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.uf) + c.municipio);
    // Both establishments are replaced on every pass and share the case's city, so N1 (E1) and N2
    // (E2) fall under the same municipal rules.
    Script(
        "delete from EST;"
        "insert into EST (EMP_CODIGO, CODIGO, CNAE, MUN_UFD_SIGLA, MUN_CODIGO) values ('01', 'E1', '620150', '" +
        std::string(c.uf) + "', '" + c.municipio +
        "');"
        "insert into EST (EMP_CODIGO, CODIGO, CNAE, MUN_UFD_SIGLA, MUN_CODIGO) values ('01', 'E2', '620150', '" +
        c.uf + "', '" + c.municipio + "')");
    TDadosNfDistintosPorUf dados;
    // A marker for a field the call must leave alone: customer C1 does have a DDD, 71, yet the
    // text has to survive.
    dados.Cli_DDD = u"nunca preenchido";
    PreencheDadosNfPorUf(u"01", c.cliente, dados);
    EXPECT_EQ(dados.Cli_Telefone, c.telefone);
    EXPECT_EQ(dados.Est_Cnae, c.cnae);
    EXPECT_EQ(dados.Nfs_NumeroRps, c.rps);
    EXPECT_EQ(dados.Cli_DDD, u"nunca preenchido");
  }
}

TEST_F(DadosNFSe, CustomerServiceAndModalityRecords) {
  Script(
      "insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('SP', '50308', 'São Paulo');"
      "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', 'K1', 'Cobrador');"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, NOMEFANTASIA, CNPJCPF, ENDLOGRADOURO, ENDNUMERO, ENDCOMPLEMENTO, "
      "ENDBAIRRO, ENDCEP, MUN_UFD_SIGLA, MUN_CODIGO, EMAIL, CRD_CODIGO, CRS_CODIGO, COB_CODIGO, ISS, IRRF, EXTERIOR, "
      "PAI_CODIGO, GERANFAUTO, PISDIFERENCIADO, PIS, COFINS, CSLL, OBS) values ('01', 'C1', 'Ana Ltda', 'Ana', "
      "'111', 'Rua A', '10', 'sala 1', 'Centro', '01000-000', 'SP', '50308', 'a@x.br', 'R1', 'S1', 'K1', 1, 1.5, 0, "
      "'1058', 1, 1, 0.65, 3, 1, 'obs');"
      "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS, VALOR, IRRF, PISCOFINSCSLL, INSS, ALIQISS, ICMS, ALIQICMS, "
      "DEDUCAOICMS, ALIQINSS, ALIQIRRF, ALIQPIS, ALIQCOFINS, ALIQCSL) values ('01', 'S1', 'Suporte', 1, 150.25, 1, "
      "0, 1, 2.5, 0, 18, 1, 11, 1.5, 0.65, 3, 1);"
      "insert into MDS (EMP_CODIGO, CODIGO, NOME, DESCNOTA, ISS, IRRF, PISCOFINSCSLL, INSS, GERAFATMES) values "
      "('01', 'M1', 'Mensal', 'Mensalidade', 1, 0, 1, 0, 1)");
  TDadosCliente cliente;
  CarregaDadosCliente(u"01", u"C1", cliente);
  // Joining the fields with a bar lets one comparison cover them all and still shows a value that
  // landed in the wrong field.
  EXPECT_EQ(cliente.RazaoSocial + u"|" + cliente.NomeFantasia + u"|" + cliente.CNPJCPF, u"Ana Ltda|Ana|111");
  EXPECT_EQ(cliente.Logradouro + u"|" + cliente.Numero + u"|" + cliente.ComplementoEndereco + u"|" + cliente.Bairro +
                u"|" + cliente.Cep,
            u"Rua A|10|sala 1|Centro|01000-000");
  // The customer row holds only the state and city code; the name comes from the MUN row with the
  // same pair.
  EXPECT_EQ(cliente.UF + u"|" + cliente.CodigoMunicipio + u"|" + cliente.NomeMunicipio, u"SP|50308|São Paulo");
  EXPECT_EQ(cliente.Email + u"|" + cliente.CRD_Codigo + u"|" + cliente.CRS_Codigo + u"|" + cliente.COB_Codigo + u"|" +
                cliente.PAI_CODIGO + u"|" + cliente.OBS,
            u"a@x.br|R1|S1|K1|1058|obs");
  EXPECT_EQ(cliente.ISS, 1);
  // On the customer IRRF is a fractional number, while on the service it is a 0 or 1 flag with its
  // rate apart in AliqIRRF.
  EXPECT_EQ(cliente.IRRF, 1.5);
  EXPECT_EQ(cliente.EXTERIOR, 0);
  EXPECT_EQ(cliente.GeraNFAuto, 1);
  EXPECT_EQ(cliente.PISDiferenciado, 1);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The doubles are compared exactly, with no tolerance.
  EXPECT_EQ((std::vector<double>{cliente.PIS, cliente.COFINS, cliente.CSLL}), (std::vector<double>{0.65, 3, 1}));

  TDadosServico servico;
  CarregaDadosServico(u"01", u"S1", servico);
  EXPECT_EQ(servico.Codigo + u"|" + servico.Nome, u"S1|Suporte");
  EXPECT_EQ(servico.Valor, 150.25);
  // The flags mix ones and zeros, so some swaps of neighbouring columns would show, such as IRRF
  // with PISCOFINSCSLL.
  EXPECT_EQ((std::vector<int>{servico.ISS, servico.IRRF, servico.PISCOFINSCSLL, servico.INSS, servico.ICMS,
                              servico.DeducaoICMS}),
            (std::vector<int>{1, 1, 0, 1, 0, 1}));
  EXPECT_EQ((std::vector<double>{servico.AliqISS, servico.AliqICMS, servico.AliqINSS, servico.AliqIRRF, servico.AliqPIS,
                                 servico.AliqCOFINS, servico.AliqCSL}),
            (std::vector<double>{2.5, 18, 11, 1.5, 0.65, 3, 1}));

  TDadosModalidade modalidade;
  CarregaDadosModalidade(u"01", u"M1", modalidade);
  EXPECT_EQ(modalidade.Codigo + u"|" + modalidade.Nome + u"|" + modalidade.DESCNOTA, u"M1|Mensal|Mensalidade");
  EXPECT_EQ((std::vector<int>{modalidade.ISS, modalidade.IRRF, modalidade.PISCOFINSCSLL, modalidade.INSS,
                              modalidade.GeraFatMes}),
            (std::vector<int>{1, 0, 1, 0, 1}));

  // No such row: what an empty result gives, over whatever the record held.
  CarregaDadosCliente(u"02", u"C1", cliente);
  // C1 exists under company 01 only, so the empty strings also show that the company is part of
  // the key.
  EXPECT_EQ(cliente.RazaoSocial + cliente.NomeMunicipio + cliente.OBS, u"");
  // The earlier load left 1.5 here, so zero proves that the field was overwritten rather than
  // skipped.
  EXPECT_EQ(cliente.IRRF, 0);
  CarregaDadosServico(u"01", u"S9", servico);
  EXPECT_EQ(servico.Nome, u"");
  EXPECT_EQ(servico.AliqCSL, 0);
}

}  // namespace
