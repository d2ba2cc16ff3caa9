#pragma once
// One issued NFS-e (service invoice, ABRASF layout) as plain objects, and the readers
// (Associar) that fill them from its XML document. Every object starts empty (texts "",
// numbers 0, flags false); amounts and rates are reais and percent as the XML gives them, dates
// days since 1899-12-30.
//
// Reading: a missing child element reads as an empty one; an element's text follows the
// single-text rule of TFiscalXmlNode::Text. Amounts accept "." or "," as the decimal point
// (FormatSettings); a thousands separator fails. Municipality names come from the municipality
// table; CNPJ/CPF numbers, CEPs and telephones are put into their display form. The readers
// raise the first conversion error (EConvertError, EXMLDocError) and keep no reference to the
// document.
#include <memory>

#include "framework/system/FiscalXml.h"
#include "platform/Types.h"

class TPicture;

class TIndetificaoRSP {
 public:
  String NumeroRSP;
  String Serie;
  String Tipo;
  // From IdentificacaoRps.
  void Associar(const TFiscalXmlNode& ANode);
};

class TContato {
 public:
  String Email;
  String Telefone;
};

class TEndereco {
 public:
  String Bairro;  // never read
  String UF;
  String CEP;
  String Numero;
  String Complemento;  // always empty when read
  String CodigoMunicipio;
  String Endereco;  // the street
};

class TPrestador {
 public:
  String Fantasia;  // never read
  String InscricaoMunicipal;
  String CPFCNPJ;
  String RazaoSocial;
  TContato Contato;
  TEndereco Endereco;
  String CodigoMunicipio;  // never read
  String NomeDoMunicipio;
  // From PrestadorServico.
  void Associar(const TFiscalXmlNode& ANode);
};

class TTomador {
 public:
  String InscricaoMunicipal;
  String CPFCNPJ;
  String RazaoSocial;
  TContato Contato;
  TEndereco Endereco;
  String NomeDoMunicipio;
  // From TomadorServico.
  void Associar(const TFiscalXmlNode& ANode);
};

class TValores {
 public:
  double ValorServicos = 0;
  double DescontoCondicionado = 0;
  double ValorCsll = 0;
  double DescontoIncondicionado = 0;
  double Aliquota = 0;
  double ValorIss = 0;
  double ValorPis = 0;
  double ValorCofins = 0;
  double ValorInss = 0;
  double OutrasRetencoes = 0;
  double ValorDeducoes = 0;
  double ValorIr = 0;
  bool IssRetido = false;  // ISS withheld by the customer
  double ValorLiquido = 0;
  double BaseCalculo = 0;
  double ValorTotalImposto = 0;
  // From Valores: ValorServicos and IssRetido are required (an empty or missing element fails
  // the conversion), the others read only when their element holds one text.
  void Associar(const TFiscalXmlNode& ANode);
};

class TServico {
 public:
  TValores Valores;
  String CodigoCnae;  // never read
  String Discriminacao;
  String CodigoTributacaoMunicipio;
  String CodigoMunicipio;
  String ItemListaServico;
  // From Servico.
  void Associar(const TFiscalXmlNode& ANode);
};

class TIntermediarioServico {
 public:
  String InscricaoMunicipal;
  String CPFCNPJ;
  String RazaoSocial;
};

class TOrgaoGerador {
 public:
  String UF;
  String CodigoMunicipio;
  String NomeDoMunicipio;
  // From OrgaoGerador.
  void Associar(const TFiscalXmlNode& ANode);
};

class TConstrucao {
 public:
  String CodigoDaObra;
  String CodigoDaArt;
  // From ConstrucaoCivil.
  void Associar(const TFiscalXmlNode& ANode);
};

class TNotaDeServico {
 public:
  TNotaDeServico();
  ~TNotaDeServico();

  TServico Servicos;
  TPrestador Prestador;
  TTomador Tomador;
  TIntermediarioServico IntermediarioServico;  // never read
  TIndetificaoRSP IndetificaoRSP;
  TOrgaoGerador OrgaoGerador;
  TConstrucao ConstrucaoCivil;
  String Numero;
  TDateTime DataEmissao = 0;
  String CodigoVerficacao;
  TDateTime Competencia = 0;
  double ValorCredito = 0;
  // The issuer's logo, owned; nullptr when there is none.
  std::unique_ptr<TPicture> Logomarca;
  String NomeMunicipio;  // of the issuing body

  // Fills the invoice from InfNfse, found as a child of the root, or under the root's
  // CompNfse/Nfse, or under its ListaNfse/CompNfse/Nfse. A document without it raises
  // EXMLDocError "Element "InfNfse" not found".
  void Associar(const TFiscalXmlDocument& AXML);
};

// The InfNfse element of the document (see TNotaDeServico::Associar), or nullptr.
const TFiscalXmlNode* LocalizaInfNfse(const TFiscalXmlDocument& AXML);
