/*
 * Supplies the text of one NFS-e and a way to alter it, so that a test spells out just the piece
 * it changes. NfseFixture() wraps the compact InfNfse element in the response elements, and
 * Replace() returns a changed copy, so calls can be nested for several changes. Line breaks and
 * indents are in the wrapper alone; a piece inside InfNfse is matched with no blanks between its
 * tags.
 */
#pragma once
// An issued NFS-e of the ABRASF layout for the reader and printout tests. Replace(xml, from, to)
// changes one piece of it (the first occurrence, which must exist).
#include <gtest/gtest.h>

#include "platform/Types.h"

// The InfNfse element of the fixture.
inline String InfNfseFixture() {
  // Several tags repeat: Numero occurs for the invoice, the RPS and both addresses, and
  // CodigoMunicipio comes first in Servico. A piece given to Replace() needs its value or a
  // neighbouring tag to reach the intended one. Some amounts agree: 1234.50 less the five from
  // 1.11 to 5.55 (16.65 together) is the net 1217.85, and ValorIss 61.73 is 5% of 1234.50, not of
  // BaseCalculo.
  return u"<InfNfse Id=\"nfse1\">"
         u"<Numero>201500000000123</Numero>"
         u"<CodigoVerificacao>ABC-123</CodigoVerificacao>"
         u"<DataEmissao>2015-10-21T14:03:27</DataEmissao>"
         u"<IdentificacaoRps><Numero>77</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>"
         u"<Competencia>2015-10-01T00:00:00</Competencia>"
         u"<Servico>"
         u"<Valores>"
         u"<ValorServicos>1234.50</ValorServicos>"
         u"<ValorDeducoes>10.00</ValorDeducoes>"
         u"<ValorPis>1.11</ValorPis><ValorCofins>2.22</ValorCofins><ValorInss>3.33</ValorInss>"
         u"<ValorIr>4.44</ValorIr><ValorCsll>5.55</ValorCsll>"
         u"<IssRetido>2</IssRetido>"
         u"<ValorIss>61.73</ValorIss><OutrasRetencoes>0.50</OutrasRetencoes>"
         u"<BaseCalculo>1224.50</BaseCalculo><Aliquota>0.05</Aliquota>"
         u"<ValorLiquidoNfse>1217.85</ValorLiquidoNfse>"
         u"<DescontoIncondicionado>6.00</DescontoIncondicionado>"
         u"<DescontoCondicionado>7.00</DescontoCondicionado>"
         u"<vTotTrib>99.90</vTotTrib>"
         u"</Valores>"
         u"<ItemListaServico>1.05</ItemListaServico>"
         u"<CodigoTributacaoMunicipio>010500</CodigoTributacaoMunicipio>"
         u"<Discriminacao>Licenciamento de software;;Suporte t\u00E9cnico;;Treinamento</Discriminacao>"
         u"<CodigoMunicipio>5300108</CodigoMunicipio>"
         u"</Servico>"
         u"<ValorCredito>12.5</ValorCredito>"
         u"<PrestadorServico>"
         u"<IdentificacaoPrestador><Cnpj>12345678000195</Cnpj><InscricaoMunicipal>0712345</InscricaoMunicipal>"
         u"</IdentificacaoPrestador>"
         u"<RazaoSocial>SOFTWARE &amp; CIA LTDA</RazaoSocial>"
         u"<Endereco><Endereco>SCS QUADRA 1</Endereco><Numero>100</Numero><Bairro>ASA SUL</Bairro>"
         u"<CodigoMunicipio>5300108</CodigoMunicipio><Uf>DF</Uf><Cep>70300000</Cep></Endereco>"
         u"<Contato><Telefone>6132654321</Telefone><Email>contato@software.com.br</Email></Contato>"
         u"</PrestadorServico>"
         u"<TomadorServico>"
         u"<IdentificacaoTomador><CpfCnpj><Cnpj>98765432000110</Cnpj></CpfCnpj>"
         u"<InscricaoMunicipal>998877</InscricaoMunicipal></IdentificacaoTomador>"
         u"<RazaoSocial>CLIENTE EXEMPLO S/A</RazaoSocial>"
         u"<Endereco><Endereco>AV. BEIRA MAR</Endereco><Numero>2000</Numero>"
         u"<CodigoMunicipio>2304400</CodigoMunicipio><Uf>CE</Uf><Cep>60165121</Cep></Endereco>"
         u"<Contato><Telefone>8532654321</Telefone><Email>fiscal@cliente.com.br</Email></Contato>"
         u"</TomadorServico>"
         u"<OrgaoGerador><CodigoMunicipio>5300108</CodigoMunicipio><UF>DF</UF></OrgaoGerador>"
         u"<ConstrucaoCivil><CodigoObra>OB-9</CodigoObra><Art>ART-3</Art></ConstrucaoCivil>"
         u"</InfNfse>";
}

// The fixture under a ListaNfse response root: ConsultarNfseResposta/ListaNfse/CompNfse/Nfse.
inline String NfseFixture() {
  return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         u"<ConsultarNfseResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">\r\n"
         u"  <ListaNfse>\r\n    <CompNfse>\r\n      <Nfse versao=\"1.00\">\r\n" +
         InfNfseFixture() +
         u"\r\n      </Nfse>\r\n    </CompNfse>\r\n  </ListaNfse>\r\n</ConsultarNfseResposta>\r\n";
}

inline String Replace(String xml, StringView from, StringView to) {
  const std::size_t at = xml.find(from);
  // EXPECT is needed here, since a failing ASSERT returns without a value and so does not compile
  // in a function that returns a String.
  EXPECT_NE(at, String::npos) << "fixture has no such piece";
  // With at equal to npos, replace() would throw std::out_of_range. The text comes back unchanged
  // instead, with the test already marked as failed.
  if (at != String::npos) xml.replace(at, from.size(), to);
  return xml;
}
