#pragma once
// Generation of the payables of withheld taxes (IRRF, ISS, INSS, PIS/COFINS/CSLL, ICMS), steered
// by the company settings of the session. Tax letters: "I" ICMS, "N" INSS, "P" PIS/COFINS/CSLL,
// "R" IRRF, "S" ISS.
#include <vector>

#include "platform/Types.h"

// One summed amount's class, centre and establishment after the tax's settings were applied.
struct TDestinoTributo {
  String CRD_CODIGO;
  String CRS_CODIGO;
  String EST_CODIGO;
};

class TDataModuleTributosCPG {
 public:
  TDataModuleTributosCPG() = default;
  virtual ~TDataModuleTributosCPG() = default;
  TDataModuleTributosCPG(const TDataModuleTributosCPG&) = delete;
  TDataModuleTributosCPG& operator=(const TDataModuleTributosCPG&) = delete;

  // Each check warns (ShowWarning) and answers false when the tax's supplier (FRN_) or
  // document type (TDC_) setting is empty: the tax is then not generated.
  bool VerificaConfiguracaoIRRF();
  bool VerificaConfiguracaoISS();
  bool VerificaConfiguracaoINSS();
  bool VerificaConfiguracaoPIS();
  bool VerificaConfiguracaoICMS();
  // PERIODICVENCIMICMS and DIAVENCICMS both filled; warns otherwise.
  bool VerificaConfiguracaoDatasICMS();
  // "Documento Origem:" + the payable's document + CRLF + "Fornecedor: " + its supplier's name.
  String GetDocNomeFRNCPGOrigem(const String& CPG_Codigo);

 protected:
  // True when every key's setting is filled; Descricoes lists the labels of the empty ones,
  // joined by ", ".
  bool ConfiguracoesPreenchidas(const std::vector<String>& Chaves, String& Descricoes);
  static String DescricaoConfiguracao(const String& Chave);
  // TRIBUTOSONLINE and NAOAGRCONTPAGTRIB: one tax payable per origin payable.
  bool NaoAgrupaTributos();
  // True when the tax payable is apportioned over the classes and centres of its amounts
  // (CRD_ or CRS_ of the tax empty); false for an unknown letter.
  bool RateiaTributo(const String& Tributo);
  // The history template of the tax's remark ("" for an unknown letter).
  String HistoricoTributo(const String& Tributo);
  // Class, centre and establishment of one summed amount: the tax's CRD_/CRS_/EST_ settings
  // when filled (ISS has no EST_ setting), else the source row's; with RETEMESTCPG the origin
  // payable's establishment (EST_CPG) wins.
  TDestinoTributo ResolveDestino(const String& Tributo, const String& CRD_CODIGO, const String& CRS_CODIGO,
                                 const String& EST_CODIGO, const String& EST_CPG);
  // Due date of an INSS ("N") or ISS ("S") payable for origin date Data: the SLE day
  // (DiaVencINSS / DiaPgtoISS, 0 read as 1) of the following month, moved back for weekends and
  // national holidays. Another letter raises EExpected; a day the month lacks, EConvertError.
  TDateTime EncontraVencimentoCPG(const String& Tributo, TDateTime Data);

  // The tax's name ("ICMS", "INSS", "PIS", "IRRF", "ISS"); Nome is left as it is for another letter.
  static void NomeTributo(const String& Tributo, String& Nome);
  // Texts of the session company's payable CPG_Codigo ("" when it does not exist).
  String ObsContaPagarOrigem(const String& CPG_Codigo);
  String DocumentoContaPagarOrigem(const String& CPG_Codigo);
  // "Fornecedor: " + the name of the payable's supplier.
  String FornecedorContaPagarOrigem(const String& CPG_Codigo);
  // Names of the session company's supplier, establishment and revenue/expense class ("" when
  // not found).
  String NomeFornecedor(const String& Codigo);
  String NomeEstabelecimento(const String& Codigo);
  String NomeDespesa(const String& Codigo);
  // The open tax payable of letter Tributo with a non-cancelled instalment due on Vencimento, of
  // establishment EST (any when empty) and, when Origem is not empty, linked to that origin
  // payable: its code ("" when none) and whether that instalment has an active settlement. Only
  // the first instalment found decides.
  void LocalizaContaPagarTributo(const String& EST, const String& Origem, const String& Tributo,
                                 TDateTime Vencimento, bool& ExisteBaixa, String& Codigo);
  // Deletes the payable's apportionment lines, instalments and row, in that order.
  void ExcluiContaPagarTributo(const String& Codigo);
  // An apportioned payable carries no expense class or result centre of its own.
  void LimpaClassificacaoContaPagar(const String& Codigo);

 private:
  bool VerificaConfiguracao(const String& Sufixo);
};
