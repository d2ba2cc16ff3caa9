/*
 * Turns the InfNfse element of an NFS-e document into a filled TNotaDeServico.
 * TNotaDeServico::Associar locates that element, then hands each child to the Associar of the
 * matching part, which copies texts, formats identifiers and converts amounts. Municipality names
 * are looked up from codes read in the same pass. Absent optional amounts, and a customer with
 * neither CNPJ nor CPF, leave the field as it was, so the documented defaults hold only when a
 * fresh object is filled.
 */
#include "documents/invoices/NotaDeServico.h"

#include "documents/invoices/Municipios.h"
#include "documents/invoices/NfseUtils.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/ui/Graphics.h"

namespace {

// An amount with "." read as the decimal separator too.
double Valor(const TFiscalXmlNode& node) {
  String texto = node.Text();
  // With "," as the separator, "1234.56" becomes "1234,56" and converts. "1.234,56" becomes
  // "1,234,56", which has two separators and fails.
  for (Char& c : texto)
    if (c == u'.') c = FormatSettings.DecimalSeparator;
  return StrToFloat(texto);
}

// An amount read only when the element exists and holds exactly one text.
void ValorOpcional(const TFiscalXmlNode& pai, StringView nome, double& valor) {
  const TFiscalXmlNode* node = pai.FindChild(nome);
  // An element without a single text is skipped before Valor runs, so valor keeps what the caller
  // had in it instead of the conversion raising.
  if (node && node->HasSingleText()) valor = Valor(*node);
}

void AssociaEndereco(const TFiscalXmlNode& node, TEndereco& endereco) {
  endereco.Endereco = node.Child(u"Endereco").Text();
  endereco.Numero = node.Child(u"Numero").Text();
  endereco.UF = node.Child(u"Uf").Text();
  endereco.CEP = FormataCEP(node.Child(u"Cep").Text());
  // Cleared rather than left alone, so that a value from an earlier fill can't survive.
  endereco.Complemento.clear();
  endereco.CodigoMunicipio = node.Child(u"CodigoMunicipio").Text();
}

}  // namespace

void TIndetificaoRSP::Associar(const TFiscalXmlNode& ANode) {
  NumeroRSP = ANode.Child(u"Numero").Text();
  Serie = ANode.Child(u"Serie").Text();
  Tipo = ANode.Child(u"Tipo").Text();
}

void TPrestador::Associar(const TFiscalXmlNode& ANode) {
  const TFiscalXmlNode& identificacao = ANode.Child(u"IdentificacaoPrestador");
  InscricaoMunicipal = identificacao.Child(u"InscricaoMunicipal").Text();
  CPFCNPJ = FormataCNPJCPF(identificacao.Child(u"Cnpj").Text());
  RazaoSocial = ANode.Child(u"RazaoSocial").Text();
  AssociaEndereco(ANode.Child(u"Endereco"), Endereco);
  // Has to follow AssociaEndereco, which has just filled the code looked up here.
  NomeDoMunicipio = ::NomeMunicipio(Endereco.CodigoMunicipio);
  Contato.Telefone = FormataTelefone(ANode.Child(u"Contato").Child(u"Telefone").Text());
}

void TTomador::Associar(const TFiscalXmlNode& ANode) {
  const TFiscalXmlNode& identificacao = ANode.Child(u"IdentificacaoTomador");
  InscricaoMunicipal = identificacao.Child(u"InscricaoMunicipal").Text();
  const TFiscalXmlNode& cpfCnpj = identificacao.Child(u"CpfCnpj");
  const String cnpj = cpfCnpj.Child(u"Cnpj").Text();
  // The CNPJ wins when both are present; the CPF is consulted only when the CNPJ text is empty.
  if (!cnpj.empty()) {
    CPFCNPJ = FormataCNPJCPF(cnpj);
  } else {
    const String cpf = cpfCnpj.Child(u"Cpf").Text();
    if (!cpf.empty()) CPFCNPJ = FormataCNPJCPF(cpf);
  }
  RazaoSocial = ANode.Child(u"RazaoSocial").Text();
  AssociaEndereco(ANode.Child(u"Endereco"), Endereco);
  NomeDoMunicipio = ::NomeMunicipio(Endereco.CodigoMunicipio);
  const TFiscalXmlNode& contato = ANode.Child(u"Contato");
  Contato.Email = contato.Child(u"Email").Text();
  Contato.Telefone = FormataTelefone(contato.Child(u"Telefone").Text());
}

void TValores::Associar(const TFiscalXmlNode& ANode) {
  // Pairs an element name with the member it fills, so that one loop can read a whole group of
  // optional amounts. A new optional amount needs just a row in one of the tables.
  struct Opcional {
    const char16_t* Elemento;
    double TValores::*Campo;
  };
  // Read before IssRetido, and kDemais after it. The order decides which conversion error is
  // raised when several elements are bad.
  static const Opcional kRetencoes[] = {
      {u"ValorDeducoes", &TValores::ValorDeducoes}, {u"ValorPis", &TValores::ValorPis},
      {u"ValorCofins", &TValores::ValorCofins},     {u"ValorInss", &TValores::ValorInss},
      {u"ValorIr", &TValores::ValorIr},             {u"ValorCsll", &TValores::ValorCsll},
  };
  static const Opcional kDemais[] = {
      {u"ValorIss", &TValores::ValorIss},
      {u"OutrasRetencoes", &TValores::OutrasRetencoes},
      {u"BaseCalculo", &TValores::BaseCalculo},
      {u"Aliquota", &TValores::Aliquota},
      {u"ValorLiquidoNfse", &TValores::ValorLiquido},
      {u"DescontoIncondicionado", &TValores::DescontoIncondicionado},
      {u"DescontoCondicionado", &TValores::DescontoCondicionado},
      {u"vTotTrib", &TValores::ValorTotalImposto},
  };
  ValorServicos = Valor(ANode.Child(u"ValorServicos"));
  for (const Opcional& o : kRetencoes) ValorOpcional(ANode, o.Elemento, this->*o.Campo);
  // Only the number 1 means withheld; any other number, such as 2, gives false.
  IssRetido = StrToInt(ANode.Child(u"IssRetido").Text()) == 1;
  for (const Opcional& o : kDemais) ValorOpcional(ANode, o.Elemento, this->*o.Campo);
}

void TServico::Associar(const TFiscalXmlNode& ANode) {
  Discriminacao = ANode.Child(u"Discriminacao").Text();
  CodigoTributacaoMunicipio = ANode.Child(u"CodigoTributacaoMunicipio").Text();
  CodigoMunicipio = ANode.Child(u"CodigoMunicipio").Text();
  ItemListaServico = ANode.Child(u"ItemListaServico").Text();
  Valores.Associar(ANode.Child(u"Valores"));
}

void TOrgaoGerador::Associar(const TFiscalXmlNode& ANode) {
  CodigoMunicipio = ANode.Child(u"CodigoMunicipio").Text();
  NomeDoMunicipio = ::NomeMunicipio(CodigoMunicipio);
  UF = ANode.Child(u"UF").Text();
}

void TConstrucao::Associar(const TFiscalXmlNode& ANode) {
  CodigoDaObra = ANode.Child(u"CodigoObra").Text();
  CodigoDaArt = ANode.Child(u"Art").Text();
}

// Defined here and not in the header, where TPicture is only forward-declared: destroying the
// unique_ptr to it needs the complete type.
TNotaDeServico::TNotaDeServico() = default;
TNotaDeServico::~TNotaDeServico() = default;

// Tries the three layouts from the shallowest down, and the first match wins. Child gives an empty
// element for a missing one, so the chains need no null checks; only the last step uses FindChild,
// to tell absence apart. The result points into AXML and must not be used after the document is
// gone.
const TFiscalXmlNode* LocalizaInfNfse(const TFiscalXmlDocument& AXML) {
  const TFiscalXmlNode* root = AXML.DocumentElement();
  if (!root) return nullptr;
  if (const TFiscalXmlNode* inf = root->FindChild(u"InfNfse")) return inf;
  if (const TFiscalXmlNode* inf = root->Child(u"CompNfse").Child(u"Nfse").FindChild(u"InfNfse")) return inf;
  return root->Child(u"ListaNfse").Child(u"CompNfse").Child(u"Nfse").FindChild(u"InfNfse");
}

void TNotaDeServico::Associar(const TFiscalXmlDocument& AXML) {
  const TFiscalXmlNode* inf = LocalizaInfNfse(AXML);
  // Raised before any field is assigned, so the invoice is untouched. A conversion error further
  // down leaves it partly filled.
  if (!inf) throw EXMLDocError(u"Element \"InfNfse\" not found");
  // The "::" is required: inside this class the member NomeMunicipio hides the function of the
  // same name.
  NomeMunicipio = ::NomeMunicipio(inf->Child(u"OrgaoGerador").Child(u"CodigoMunicipio").Text());
  Numero = inf->Child(u"Numero").Text();
  CodigoVerficacao = inf->Child(u"CodigoVerificacao").Text();
  DataEmissao = DataHoraXml(inf->Child(u"DataEmissao").Text());
  Competencia = DataHoraXml(inf->Child(u"Competencia").Text());
  IndetificaoRSP.Associar(inf->Child(u"IdentificacaoRps"));
  Prestador.Associar(inf->Child(u"PrestadorServico"));
  Tomador.Associar(inf->Child(u"TomadorServico"));
  Servicos.Associar(inf->Child(u"Servico"));
  OrgaoGerador.Associar(inf->Child(u"OrgaoGerador"));
  const String credito = inf->Child(u"ValorCredito").Text();
  // Guarded because a missing element reads as "", which Valor can't convert.
  if (!credito.empty()) ValorCredito = Valor(inf->Child(u"ValorCredito"));
  ConstrucaoCivil.Associar(inf->Child(u"ConstrucaoCivil"));
}
