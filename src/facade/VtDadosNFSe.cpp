/*
 * Collects the data a service invoice needs into the caller's records, and formats the RPS number,
 * phone and CNAE as the issuer's municipality requires. Each loader creates a query holder, opens
 * its statement through Abre and copies the columns by name with Texto, Inteiro and Numero.
 * PreencheDadosNfPorUf builds the municipality code and leaves the choice of number format to
 * NumeroRpsPorMunicipio, which falls back on NumeroRpsComAno.
 */
#include "facade/VtDadosNFSe.h"

#include "facade/VtConversoes.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"

namespace {

// Filled with c on the left (or right) up to width; a longer text stays whole.
String CompletaEsquerda(const String& s, int width, Char c) {
  // The size is cast to compare it with the signed width, and the test keeps the repeat count
  // positive. "123" at width 5 with "0" gives "00123".
  return static_cast<int>(s.size()) >= width ? s : RepeatChar(c, width - static_cast<int>(s.size())) + s;
}
String CompletaDireita(const String& s, int width, Char c) {
  return static_cast<int>(s.size()) >= width ? s : s + RepeatChar(c, width - static_cast<int>(s.size()));
}

// The query of sql opened with its two text parameters.
TNqQuery& Abre(IAutoQuery& holder, const String& sql, const Char* nome1, const String& valor1, const Char* nome2,
               const String& valor2) {
  // The query is reached through the holder, so the returned reference must not outlive it; each
  // caller therefore keeps the holder in a named local.
  TNqQuery& q = *holder.NewQuery(sql);
  q.ParamByName(nome1)->SetAsString(valor1);
  q.ParamByName(nome2)->SetAsString(valor2);
  q.Open();
  return q;
}

String Texto(const TNqQuery& q, const Char* campo) { return q.FieldByName(campo)->AsString(); }
int Inteiro(const TNqQuery& q, const Char* campo) { return q.FieldByName(campo)->AsInteger(); }
double Numero(const TNqQuery& q, const Char* campo) { return q.FieldByName(campo)->AsFloat(); }

}  // namespace

void CarregaDadosCliente(const String& EMP_Codigo, const String& CLI_Codigo, TDadosCliente& Dados) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // The left join keeps a customer whose municipality is not registered. It compares state and
  // code together, because the code alone does not identify a municipality.
  const TNqQuery& q = Abre(
      *holder,
      u"SELECT  \r\n   CLI.NOMEFANTASIA,\r\n   CLI.NOME,\r\n   CLI.ENDCEP,\r\n   CLI.ENDLOGRADOURO,\r\n"
      u"   CLI.ENDNUMERO,\r\n   CLI.ENDCOMPLEMENTO,\r\n   CLI.ENDBAIRRO,\r\n   CLI.MUN_UFD_SIGLA,\r\n"
      u"   CLI.MUN_CODIGO,\r\n   CLI.EMAIL, \r\n   MUN.NOME MUN_NOME,\r\n   CLI.CRD_Codigo,\r\n   CLI.CRS_Codigo,\r\n"
      u"   CLI.COB_Codigo,\r\n   CLI.ISS,\r\n   CLI.IRRF,\r\n   CLI.EXTERIOR,\r\n   CLI.PAI_CODIGO, \r\n"
      u"   CLI.GeraNFAuto, \r\n   CLI.PISDiferenciado, \r\n   CLI.PIS, \r\n   CLI.COFINS, \r\n   CLI.CSLL, \r\n"
      u"   CLI.CNPJCPF, \r\n   CLI.OBS \r\n FROM            \r\n   CLI LEFT JOIN MUN \r\n"
      u"      ON CLI.MUN_UFD_SIGLA = MUN.UFD_SIGLA AND CLI.MUN_CODIGO = MUN.CODIGO \r\n WHERE   \r\n"
      u"   CLI.EMP_CODIGO = :EMP_Codigo\r\n   AND                         \r\n   CLI.CODIGO = :CLI_Codigo",
      u"EMP_Codigo", EMP_Codigo, u"CLI_Codigo", CLI_Codigo);
  Dados.NomeFantasia = Texto(q, u"NOMEFANTASIA");
  Dados.RazaoSocial = Texto(q, u"NOME");
  Dados.Logradouro = Texto(q, u"ENDLOGRADOURO");
  Dados.Cep = Texto(q, u"ENDCEP");
  Dados.Numero = Texto(q, u"ENDNUMERO");
  Dados.ComplementoEndereco = Texto(q, u"ENDCOMPLEMENTO");
  Dados.Bairro = Texto(q, u"ENDBAIRRO");
  Dados.UF = Texto(q, u"MUN_UFD_SIGLA");
  Dados.CodigoMunicipio = Texto(q, u"MUN_CODIGO");
  // The alias in the select keeps this name apart from CLI.NOME, which fills RazaoSocial.
  Dados.NomeMunicipio = Texto(q, u"MUN_NOME");
  Dados.CRD_Codigo = Texto(q, u"CRD_CODIGO");
  Dados.Email = Texto(q, u"EMAIL");
  Dados.ISS = Inteiro(q, u"ISS");
  Dados.CRS_Codigo = Texto(q, u"CRS_CODIGO");
  Dados.COB_Codigo = Texto(q, u"COB_Codigo");
  // Read as a fraction here, while the service and modality loaders read their IRRF column as an
  // integer; the service's rate is in AliqIRRF.
  Dados.IRRF = Numero(q, u"IRRF");
  Dados.EXTERIOR = Inteiro(q, u"EXTERIOR");
  Dados.PAI_CODIGO = Texto(q, u"PAI_CODIGO");
  Dados.GeraNFAuto = Inteiro(q, u"GERANFAUTO");
  Dados.PISDiferenciado = Inteiro(q, u"PISDiferenciado");
  Dados.PIS = Numero(q, u"PIS");
  Dados.COFINS = Numero(q, u"COFINS");
  Dados.CSLL = Numero(q, u"CSLL");
  Dados.CNPJCPF = Texto(q, u"CNPJCPF");
  Dados.OBS = Texto(q, u"OBS");
}

void CarregaDadosServico(const String& EMP_Codigo, const String& SER_Codigo, TDadosServico& Dados) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // With "select *" a renamed column shows up only when it is read by name below, not when the
  // statement is opened.
  const TNqQuery& q =
      Abre(*holder, u"SELECT * FROM SER WHERE SER.EMP_CODIGO = :EMP_Codigo  AND SER.CODIGO = :SER_Codigo",
           u"EMP_Codigo", EMP_Codigo, u"SER_Codigo", SER_Codigo);
  Dados.Codigo = Texto(q, u"Codigo");
  Dados.Nome = Texto(q, u"Nome");
  Dados.ISS = Inteiro(q, u"ISS");
  Dados.Valor = Numero(q, u"Valor");
  Dados.IRRF = Inteiro(q, u"IRRF");
  Dados.PISCOFINSCSLL = Inteiro(q, u"PISCOFINSCSLL");
  Dados.INSS = Inteiro(q, u"INSS");
  Dados.AliqISS = Numero(q, u"AliqISS");
  Dados.ICMS = Inteiro(q, u"ICMS");
  Dados.AliqICMS = Numero(q, u"AliqICMS");
  Dados.DeducaoICMS = Inteiro(q, u"DeducaoICMS");
  Dados.AliqINSS = Numero(q, u"AliqINSS");
  Dados.AliqIRRF = Numero(q, u"AliqIRRF");
  Dados.AliqPIS = Numero(q, u"AliqPIS");
  Dados.AliqCOFINS = Numero(q, u"AliqCOFINS");
  Dados.AliqCSL = Numero(q, u"AliqCSL");
}

void CarregaDadosModalidade(const String& EMP_Codigo, const String& MDS_Codigo, TDadosModalidade& Dados) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  const TNqQuery& q =
      Abre(*holder, u"SELECT * FROM MDS WHERE MDS.EMP_CODIGO = :EMP_Codigo  AND MDS.CODIGO = :MDS_Codigo",
           u"EMP_Codigo", EMP_Codigo, u"MDS_Codigo", MDS_Codigo);
  Dados.Codigo = Texto(q, u"Codigo");
  Dados.Nome = Texto(q, u"Nome");
  Dados.DESCNOTA = Texto(q, u"DESCNOTA");
  Dados.ISS = Inteiro(q, u"ISS");
  Dados.IRRF = Inteiro(q, u"IRRF");
  Dados.PISCOFINSCSLL = Inteiro(q, u"PISCOFINSCSLL");
  Dados.INSS = Inteiro(q, u"INSS");
  Dados.GeraFatMes = Inteiro(q, u"GeraFatMes");
}

void PreencheDadosNfPorUf(const String& EMP_Codigo, const String& NFS_Codigo, TDadosNfDistintosPorUf& Dados) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  const TNqQuery& q = Abre(
      *holder,
      u" SELECT NFS.SERIE, NFS.ESPECIE, NFS.NUMERO, NFS.DTEMISSAO, EST.CNPJCPF, EST.CNAE AS EST_CNAE, CLI.DDD, "
      u"CLI.FONE AS CLI_FONE, UFD.CODIGO AS UFD_CODIGO, EST.MUN_CODIGO  FROM NFS  LEFT JOIN CLI ON CLI.EMP_CODIGO = "
      u"NFS.EMP_CODIGO AND CLI.CODIGO = NFS.CLI_CODIGO  LEFT JOIN EST ON EST.EMP_CODIGO = NFS.EMP_CODIGO AND "
      u"EST.CODIGO = NFS.EST_CODIGO  LEFT JOIN UFD ON UFD.SIGLA = EST.MUN_UFD_SIGLA  WHERE NFS.EMP_CODIGO = "
      u":EMP_CODIGO AND NFS.CODIGO = :NFS_CODIGO",
      u"EMP_CODIGO", EMP_Codigo, u"NFS_CODIGO", NFS_Codigo);
  // Both parts come from the EST row, not from the customer: "31" and "06200" give "3106200". The
  // second part must keep its leading zeros as text, or none of the seven-digit codes below would
  // match.
  const String municipio = Texto(q, u"UFD_CODIGO") + Texto(q, u"MUN_CODIGO");
  Dados.Nfs_NumeroRps =
      NumeroRpsPorMunicipio(Texto(q, u"NUMERO"), municipio, q.FieldByName(u"DTEMISSAO")->AsDateTime());

  const String fone = Texto(q, u"CLI_FONE");
  const String cnae = Texto(q, u"EST_CNAE");
  // The municipality decides the padding of both values. The phone is filled on the left and the
  // CNAE on the right.
  if (municipio == u"3106200") {
    Dados.Cli_Telefone = fone;
    Dados.Est_Cnae = cnae;
  } else if (StrInArray(municipio, {u"2408102", u"2611606"})) {
    Dados.Cli_Telefone = fone;
    // "62015" becomes "6201500"; a code of 7 or more characters stays whole.
    Dados.Est_Cnae = CompletaDireita(cnae, 7, u'0');
  } else if (StrInArray(municipio, {u"2910800", u"2800308"})) {
    // "5551234" becomes "05551234", while a phone of 9 digits is not cut.
    Dados.Cli_Telefone = CompletaEsquerda(fone, 8, u'0');
    Dados.Est_Cnae = CompletaDireita(cnae, 7, u'0');
  } else if (StrInArray(municipio, {u"2211001", u"2111300", u"1501402", u"5208707"})) {
    Dados.Cli_Telefone = CompletaEsquerda(fone, 8, u'0');
    // Differs from the branch above only in the CNAE width: "6201501" becomes "620150100".
    Dados.Est_Cnae = CompletaDireita(cnae, 9, u'0');
  } else {
    Dados.Cli_Telefone = fone;
    // Cleared explicitly, so a record reused for several invoices does not keep the CNAE of an
    // earlier one.
    Dados.Est_Cnae.clear();
  }
}

String NumeroRpsPorMunicipio(const String& Numero, const String& CodigoMunicipio, TDateTime DataEmissao) {
  // These municipalities take the number exactly as stored, with neither padding nor year.
  if (StrInArray(CodigoMunicipio, {u"2408102", u"2910800", u"2800308", u"2211001", u"2111300", u"1501402"}))
    return Numero;
  // The zeros are removed first because the padding never shortens: "000000000000123" would
  // otherwise stay at 15 characters instead of becoming "000000000123".
  if (CodigoMunicipio == u"3550308") return CompletaEsquerda(RemoveZerosEsquerda(Numero), 12, u'0');
  if (CodigoMunicipio == u"5208707") return CompletaEsquerda(RemoveZerosEsquerda(Numero), 8, u'0');
  // Every other municipality gets the form with the year, including "3106200" and "2611606", which
  // have branches of their own for phone and CNAE.
  return NumeroRpsComAno(Numero, DataEmissao);
}

String NumeroRpsComAno(const String& Numero, TDateTime DataEmissao) {
  // Four digits of year and eleven of number: "123" issued in 2024 gives "202400000000123". A
  // number above 11 characters makes the result longer than 15.
  return FormatDateTime(u"yyyy", DataEmissao) + CompletaEsquerda(Numero, 11, u'0');
}

String MontaNomeArquivoXml(const String& a, const String& b, const String& c) {
  // The parts are joined unchecked, and an empty one keeps its underscore: "", "x" and "y" give
  // "_x_y.xml". No folder is added.
  return a + u"_" + b + u"_" + c + u".xml";
}
