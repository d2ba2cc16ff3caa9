/*
 * Builds the text of an NF-e out of replaceable string members, so a test can swap one group and
 * leave the others as they are. Xml() reads the members when it is called and joins them in a
 * fixed order from ide to infAdic. It checks nothing on the way, so an emptied member simply drops
 * its group. The proc flag chooses between the authorised document with its protocol and the bare
 * NFe.
 */
#pragma once
// An authorised NF-e of layout 3.10 for the reader and DANFE tests: each group is a member that a
// test can replace before Xml() puts the document together.
#include <string>

#include "platform/Strings.h"
#include "platform/Types.h"

// The groups of an NF-e, each replaceable by a test.
struct Nfe {
  // False leaves out both the nfeProc wrapper and protNFe, so the text then has no protocol number
  // or receipt time.
  bool proc = true;
  // Goes into infNFe and, when proc is set, into nfeProc as well, so the two versions cannot
  // differ.
  std::string versao = "3.10";
  std::string ide =
      "<ide><natOp>Venda</natOp><serie>1</serie><nNF>4512</nNF><dhEmi>2015-03-02T14:05:33-03:00</dhEmi>"
      "<dhSaiEnt>2015-03-03T08:00:00-03:00</dhSaiEnt><tpNF>1</tpNF><tpImp>1</tpImp><tpEmis>1</tpEmis>"
      "<tpAmb>1</tpAmb><verProc>DaRuz 1.0</verProc></ide>";
  std::string emit =
      "<emit><CNPJ>45723174000110</CNPJ><xNome>Papelaria Central Ltda</xNome><enderEmit><xLgr>Rua das Flores</xLgr>"
      "<nro>120</nro><xCpl>Sala 2</xCpl><xBairro>Centro</xBairro><xMun>Campinas</xMun><UF>SP</UF>"
      "<CEP>13010050</CEP><fone>1932345678</fone></enderEmit><IE>244123456119</IE><IM>12345</IM></emit>";
  std::string dest =
      "<dest><CPF>12345678909</CPF><xNome>Maria Souza</xNome><enderDest><xLgr>Av. Brasil</xLgr><nro>5</nro>"
      "<xCpl>Apto 3</xCpl><xBairro>Jardim</xBairro><xMun>Curitiba</xMun><UF>PR</UF><CEP>80010000</CEP>"
      "</enderDest><IE>ISENTO</IE></dest>";
  std::string dets =
      "<det nItem=\"1\"><prod><cProd>000123</cProd><xProd>Papel A4</xProd><NCM>48025610</NCM><CFOP>5102</CFOP>"
      "<uCom>CX</uCom><qCom>2</qCom><vUnCom>1234.5</vUnCom><vProd>2469.00</vProd><xPed>P-9</xPed>"
      "<nItemPed>3</nItemPed></prod><imposto><vTotTrib>150.00</vTotTrib><ICMS><ICMSSN102><orig>0</orig>"
      "<CSOSN>102</CSOSN></ICMSSN102></ICMS><IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC>"
      "<pIPI>5.00</pIPI><vIPI>5.00</vIPI></IPITrib></IPI></imposto><infAdProd>Lote 7</infAdProd></det>";
  // The amounts do not balance across the groups: vNF is 1000.00, vProd is 2469.00 (2 x 1234.5 in
  // dets) and the two dup values in cobr add up to 2000.00. Take an expected value from its own
  // field, not from a sum.
  std::string total =
      "<total><ICMSTot><vBC>1000.00</vBC><vICMS>180.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST>"
      "<vProd>2469.00</vProd><vFrete>10.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vIPI>5.00</vIPI>"
      "<vOutro>0.00</vOutro><vNF>1000.00</vNF><vTotTrib>150.00</vTotTrib></ICMSTot></total>";
  std::string transp =
      "<transp><modFrete>0</modFrete><transporta><CNPJ>98765432000110</CNPJ><xNome>Transportes Sul</xNome>"
      "<IE>123</IE><xEnder>Rod. BR 116</xEnder><xMun>Curitiba</xMun><UF>PR</UF></transporta>"
      "<veicTransp><placa>ABC1234</placa><UF>PR</UF><RNTC>555</RNTC></veicTransp><vol><qVol>3</qVol>"
      "<esp>CAIXA</esp><marca>DR</marca><nVol>1</nVol><pesoL>1200.500</pesoL><pesoB>1250.000</pesoB></vol>"
      "<vol><qVol>9</qVol></vol></transp>";
  std::string cobr =
      "<cobr><fat><nFat>1</nFat></fat><dup><nDup>001</nDup><dVenc>2015-04-01</dVenc><vDup>500.00</vDup></dup>"
      "<dup><nDup>002</nDup><dVenc>2015-05-01</dVenc><vDup>1500.00</vDup></dup></cobr>";
  std::string infAdic = "<infAdic><infCpl>Linha 1;;Linha 2</infCpl></infAdic>";

  String Xml() const {
    // The Id is a literal that embeds the CNPJ of emit and the number 4512 of ide, so replacing
    // those groups does not change it. The bare < in digVal is not well-formed XML: a strict
    // parser stops there unless the Signature is left out first.
    const std::string nfe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"" + versao +
                            "\" Id=\"NFe35150345723174000110550010000045121000045120\">" + ide + emit + dest + dets +
                            total + transp + cobr + infAdic + "</infNFe><Signature><SignedInfo><digVal>a<b</digVal>"
                            "</SignedInfo></Signature></NFe>";
    if (!proc) return Utf8ToString("\xEF\xBB\xBF<?xml version=\"1.0\"?>" + nfe);
    return Utf8ToString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"" + versao + "\">" + nfe +
                        "<protNFe><infProt><nProt>135150000123456</nProt><dhRecbto>2015-03-02T14:10:00-03:00"
                        "</dhRecbto></infProt></protNFe></nfeProc>");
  }
};

