#pragma once
// Generation of the payables of withheld taxes (IRRF, ISS, INSS, PIS/COFINS/CSLL, ICMS), steered
// by the company settings of the session. Tax letters: "I" ICMS, "N" INSS, "P" PIS/COFINS/CSLL,
// "R" IRRF, "S" ISS.
//
// Main thread only: the runs show a progress window and message boxes through the presenter.
// All statements run on the current connection (DefaultServerConnection); the accounting export
// of the tax payables is handed the saving module's connection.
#include <memory>
#include <unordered_map>
#include <vector>

#include "facade/VtClasses.h"
#include "platform/Types.h"

class TAjusteVencimento;
class THistoricoLegislacao;
class TInclusaoVIC;
class TNqTempTable;
class TNqQuery;
class TNqServerConnection;
class TfrmFeed;

// One summed amount's class, centre and establishment after the tax's settings were applied.
struct TDestinoTributo {
  String CRD_CODIGO;
  String CRS_CODIGO;
  String EST_CODIGO;
};

// Deletes the session company's unsettled tax payables linked to origin payable CPG_Origem (no
// active settlement in BVP) and every link (VIC) of that origin, also those to settled tax
// payables. Each deleted payable's exported postings are removed from the accounting service
// first, from Conexao (the saving module's); failures there are collected into one warning and do
// not stop the deletion. Runs in the caller's transaction; database errors reach the caller.
void ExcluiImpostosVinculados(TNqServerConnection& Conexao, const String& CPG_Origem);

// One instance serves one RefazImpostos call (or direct Calcula... calls): created without owner,
// called, freed. Freeing it sends the tax payables its runs created to the accounting export
// (after removing the postings of the open tax payables they replaced); failures there are
// collected into one warning each and never undo a payable.
class TDataModuleTributosCPG {
 public:
  // DataModuleCreate: the four work tables open and empty. Conexao (the saving module's, which
  // outlives the instance) is the one the export is handed.
  explicit TDataModuleTributosCPG(TNqServerConnection& Conexao);
  // DataModuleDestroy: the export of the created tax payables, then the work tables close.
  virtual ~TDataModuleTributosCPG();
  TDataModuleTributosCPG(const TDataModuleTributosCPG&) = delete;
  TDataModuleTributosCPG& operator=(const TDataModuleTributosCPG&) = delete;

  // Forgets the export work noted so far: the created tax payables to send and the replaced
  // ones whose postings go. For a caller whose own unit of work, around the runs, was taken
  // back: those tax payables no longer exist and the replaced ones are back.
  void DescartaExportacao();

  // Regenerates the requested taxes when the company setting "RETEMIMPOSTOS" is on: ISS, INSS
  // and ICMS for the month of DtEmissao; IRRF for that month with "IRRFBASEDTEMISSAO" on, else
  // for the month of each date of ArrayVCP in order; PIS/COFINS/CSLL for the month of each date
  // of ArrayVCP unless "PISBASEDTBAIXA" is on. Each run is a unit of its own: a failed or
  // cancelled run is taken back with its message (none with ChamadaTestes) and the next runs
  // still happen. aCPG_Codigo limits the runs to that origin payable when taxes are not grouped.
  // Only errors reading the settings reach the caller, and a run's failure over a dropped
  // connection (or a lost transaction's refusal, RecusaPorTransacaoPerdida), raised as it came
  // after the run was taken back, no later run made.
  void RefazImpostos(bool aISS, bool aINSS, bool aIRRF, bool aPISCOFINSCSL, TDateTime DtEmissao,
                     const TArrayDatas& ArrayVCP, bool ChamadaTestes = false, bool aICMS = false,
                     const String& aCPG_Codigo = String());
  // One tax run over the period aDtInicial..aDtFinal (both at midnight), after the tax's
  // settings check (no run when it fails). Replaces the open tax payables of the period's due
  // dates with new ones. Outside a transaction the run commits its own; inside the caller's it
  // works under a savepoint, so a failure or a cancellation takes back only its own writes.
  // Called directly on a fresh instance, a successful run ends with an information box. A
  // failed run is warned of as RefazImpostos says, but a dropped connection's error or a lost
  // transaction's refusal reaches the caller as it came.
  void CalculaIRRF(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo = String());
  void CalculaISS(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo = String());
  void CalculaINSS(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo = String());
  void CalculaPIS(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo = String());
  void CalculaICMS(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo = String());

  // Deletes the session company's unsettled tax payables of letter TipoImposto, with an issue
  // date in aDtEmissaoIni..aDtEmissaoFim unless either is 0 or less, and, when taxes are not
  // grouped and aCPG_Codigo is not blank, only those linked to that origin payable. Their
  // exported postings are removed first; failures there are collected into one warning.
  // Database errors reach the caller.
  void DeletaCPGsImpostosEmAberto(TDateTime aDtEmissaoIni, TDateTime aDtEmissaoFim, Char TipoImposto,
                                  const String& aCPG_Codigo);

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

  // ---- the work tables (owned), emptied after each tax run except dltXWOnline:
  // dltCPG: one row per tax payable to write (DtVencimento, EST_Codigo, ORIGEM, CRS_Codigo,
  //   CRD_Codigo, DtEmissao, FRN_Codigo, Valor);
  // dltDCP: its apportionment lines (ID, CPG_DtVencimento, EST_Codigo, CRD_Codigo, CRS_Codigo,
  //   CPG_Origem, Valor);
  // dltXWOnline: the tax payables created by the instance (EMP_CODIGO, CPG_CODIGO, EST_CODIGO).
  std::unique_ptr<TNqTempTable> dltCPG, dltDCP, dltXWOnline;
  // The links origin payable -> tax payable of the run, in the order the source gave them:
  // one per origin payable (or instalment), emptied with the work tables. Origem and EST are
  // cut to the work tables' widths (11 and 4), so they compare as dltCPG's columns do.
  struct TLigacao {
    String Origem;
    int Sequencial = 0;  // 0 without instalments
    TDateTime DtVencimentoTributo = 0;
    String EST;
    TDateTime Data = 0;  // the instalment's date; 0 without instalments
  };
  std::vector<TLigacao> fLigacoes;
  TDateTime fDtInicial = 0;
  TDateTime fDtFinal = 0;
  // Not empty: the runs read only this origin payable.
  String fCPG_Codigo;
  // The cancel and error boxes of a run are not shown.
  bool EhChamadaTestes = false;
  // A successful run ends with its information box.
  bool EhTransacaoInterna = true;
  // "NAOAGRCONTPAGTRIB" as the run in progress read it: one tax payable per origin payable.
  bool fSeparaPorOrigem = false;

  // ---- summing (one source row at a time)
  // The run sums in memory and writes the sums to dltCPG and dltDCP once its source is read
  // (EscreveAcumulados), in the order their rows were opened. A sum is found as the work
  // table's key search on its index fields would find its row: keys compare, case counting, as
  // the tables store texts (trailing blanks dropped, cut to the column's width), and a text the
  // table would store otherwise finds nothing.
  struct TAcumuladoTributo {  // a dltCPG row
    TDateTime DtVencimento = 0;
    String EST, ORIGEM, CRS, CRD;
    TDateTime DtEmissao = 0;
    double Valor = 0;
  };
  struct TAcumuladoRateio {  // a dltDCP line
    TDateTime DtVencimento = 0;
    String EST, CRD, CRS, Origem;
    double Valor = 0;
  };
  // Search keys: stored texts; Origem stays empty where the search leaves it out. A line's
  // texts are kept in upper case (AnsiUpperCase): its work table's indexes ignore case, and two
  // codes compare equal there exactly when their upper-case forms are equal. The keys are only
  // looked up, never walked: the sums are written in the order they were opened.
  struct TChaveTributo {
    TDateTime DtVencimento;
    String EST, Origem;
    bool operator==(const TChaveTributo& o) const = default;
  };
  struct TChaveRateio {
    TDateTime DtVencimento;
    String EST, CRD, CRS, Origem;
    bool operator==(const TChaveRateio& o) const = default;
  };
  struct THashChave {
    std::size_t operator()(const TChaveTributo& Chave) const noexcept;
    std::size_t operator()(const TChaveRateio& Chave) const noexcept;
  };
  std::vector<TAcumuladoTributo> fAcumulados;
  std::vector<TAcumuladoRateio> fRateios;
  // The sum each key finds (for grouped taxes the one of the lowest stored ORIGEM, as the
  // primary index orders them; for lines the first opened).
  std::unordered_map<TChaveTributo, std::size_t, THashChave> fChavesAcumulados;
  std::unordered_map<TChaveRateio, std::size_t, THashChave> fChavesRateios;
  // The sum the last search found.
  std::size_t fAcumuladoAtual = 0;
  std::size_t fRateioAtual = 0;
  // Finds the sum of the due date and establishment (and origin payable, when taxes are not
  // grouped) and makes it the current one; false when there is none.
  bool LocalizaAcumuladoTributo(const String& EST, const String& Origem, TDateTime DtVencimento);
  // Finds the line of the due date, establishment, class and centre (and origin payable, when
  // taxes are not grouped) and makes it the current one; false when there is none.
  bool LocalizaAcumuladoRateio(const String& EST, const String& CRD, const String& Origem, const String& CRS,
                               TDateTime DtVencimento);
  // Opens a sum or a line with its first row's values and makes it the current one.
  void NovoAcumuladoTributo(TAcumuladoTributo Acumulado);
  void NovoAcumuladoRateio(TAcumuladoRateio Rateio);
  // Appends the sums and lines to dltCPG and dltDCP (FRN_Codigo: Fornecedor) in the order they
  // were opened.
  void EscreveAcumulados(const String& Fornecedor);

  // ---- writing
  // Writes every row of dltCPG as a tax payable of letter Tributo, replacing the open one of its
  // due date and establishment (and origin) unless that one has an active settlement.
  void GeraContasPagarTributos(const String& TDC, const String& CON, const String& Tributo);
  // One tax payable: the CPG row, and, when Valor rounds above 0, its instalment and the links
  // of the run that belong to it.
  void IncluiContaPagarTributo(const String& Empresa, const String& Codigo, const String& Tributo, int ExportaXW,
                               double Valor, TDateTime DtVencimento, TDateTime DtEmissao, const String& Origem,
                               const String& CON, const String& CRD, const String& CRS, const String& TDC,
                               const String& FRN, const String& EST);
  // Notes a created tax payable for the export when the instance is freed.
  void RegistraExportacaoTributo(const String& Empresa, const String& Codigo, const String& EST);
  // Sends the noted tax payables to the accounting export; failures become one warning.
  void EnviaTributosContabilidade();

 private:
  struct TFonte;
  bool VerificaConfiguracao(const String& Sufixo);
  // The six sources: one tax run each over fDtInicial..fDtFinal.
  void ProcessaIRRFPorEmissao();
  void ProcessaIRRFPorVencimento();
  void ProcessaISS();
  void ProcessaINSS();
  void ProcessaPIS();
  void ProcessaICMS();
  // The frame of one run: progress window, unit of work, summing, writing, messages.
  void ExecutaTributo(const TFonte& Fonte);
  // Calculation operation: the check passed, the period set, the run, the tables emptied.
  void Calcula(TDateTime aDtInicial, TDateTime aDtFinal, const String& aCPG_Codigo,
               void (TDataModuleTributosCPG::*Processa)());
  void EsvaziaTabelas();

  // Replaced open tax payables whose exported postings go when the instance is freed.
  struct TRemocao {
    String Empresa, Codigo, EST;
  };
  std::vector<TRemocao> fRemocoes;
  // The legislation rows of the run in progress (read at its first due date that needs them);
  // null outside a run, where each due date reads its row.
  std::unique_ptr<THistoricoLegislacao> fLegislacao;
  // The holiday step of the run in progress, each date looked up once; null outside a run.
  std::unique_ptr<TAjusteVencimento> fAjuste;
  // The links' statement, prepared once per writing of a run.
  std::unique_ptr<TInclusaoVIC> fInclusaoVIC;
  // Removes the postings of the replaced tax payables; failures become one warning.
  void RemoveSubstituidosContabilidade();
  TNqServerConnection& fConexao;
};
