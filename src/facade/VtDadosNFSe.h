#pragma once
// What a service invoice (NFS-e) and its receivable need to know: the customer's registration
// and tax data, a service's tax flags and rates, a service modality, and the per-municipality
// particulars of an issued invoice (above all the RPS number under which the transmission
// software filed its documents). The loaders run on the current connection
// (DefaultServerConnection); database errors propagate. A missing row leaves the record with
// what the fields of an empty result give ("" and 0).
#include "platform/Types.h"

struct TDadosCliente {
  String NomeFantasia, RazaoSocial, Logradouro, Cep, Numero, ComplementoEndereco, Bairro, UF, CodigoMunicipio,
      NomeMunicipio, CRD_Codigo, Email;
  int ISS = 0;
  String CRS_Codigo, COB_Codigo, CNPJCPF;
  double IRRF = 0;
  int EXTERIOR = 0;
  String PAI_CODIGO;
  int GeraNFAuto = 0, PISDiferenciado = 0;
  double PIS = 0, COFINS = 0, CSLL = 0;
  String OBS;
};

struct TDadosServico {
  String Codigo, Nome;
  int ISS = 0;
  double Valor = 0;
  int IRRF = 0, PISCOFINSCSLL = 0, INSS = 0;
  double AliqISS = 0;
  int ICMS = 0;
  double AliqICMS = 0;
  int DeducaoICMS = 0;
  double AliqINSS = 0, AliqIRRF = 0, AliqPIS = 0, AliqCOFINS = 0, AliqCSL = 0;
};

struct TDadosModalidade {
  String Codigo, Nome, DESCNOTA;
  int ISS = 0, IRRF = 0, PISCOFINSCSLL = 0, INSS = 0, GeraFatMes = 0;
};

// Cli_DDD is never filled.
struct TDadosNfDistintosPorUf {
  String Cli_DDD, Cli_Telefone, Est_Cnae, Nfs_NumeroRps;
};

// The customer (CLI, with the municipality's name from MUN).
void CarregaDadosCliente(const String& EMP_Codigo, const String& CLI_Codigo, TDadosCliente& Dados);
// The service (SER).
void CarregaDadosServico(const String& EMP_Codigo, const String& SER_Codigo, TDadosServico& Dados);
// The service modality (MDS).
void CarregaDadosModalidade(const String& EMP_Codigo, const String& MDS_Codigo, TDadosModalidade& Dados);

// Fills the RPS number, the customer's phone and the establishment's CNAE of invoice
// NFS_Codigo by the establishment's 7-digit municipality code (state code followed by the
// municipality's 5 digits). Phones and CNAEs are padded with "0" to the width the municipality
// expects, never cut.
void PreencheDadosNfPorUf(const String& EMP_Codigo, const String& NFS_Codigo, TDadosNfDistintosPorUf& Dados);
// The RPS number of an invoice number as the municipality numbers it: the number as stored,
// without leading zeros padded to 12 (3550308) or 8 (5208707) digits, or NumeroRpsComAno.
// Padding never cuts a longer number.
String NumeroRpsPorMunicipio(const String& Numero, const String& CodigoMunicipio, TDateTime DataEmissao);
// The issue year ("yyyy") followed by the number padded with "0" on the left to 11 digits.
String NumeroRpsComAno(const String& Numero, TDateTime DataEmissao);
// a + "_" + b + "_" + c + ".xml".
String MontaNomeArquivoXml(const String& a, const String& b, const String& c);
