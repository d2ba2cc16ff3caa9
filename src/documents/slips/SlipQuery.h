#pragma once
// What the slip form reads from the database for a slip request: the slip query `dqrMain`
// (one row per open, uncancelled instalment of the current company whose receivable was
// issued in the period, optionally limited to a selection in MVDR) with its calculated fields,
// the numbering pass that draws the numbers the rows still need, the instalment list, the
// readjusted services and the instruction text of a slip.
//
// Queries run on the current connection (DefaultServerConnection) of the calling thread, for
// the session's current company; every value (company, period, selection) is a bound
// parameter. One object serves one request on one thread.
#include <memory>

#include "documents/slips/SlipData.h"
#include "platform/Component.h"
#include "platform/Types.h"

class TNqDataSet;
class TNqQuery;
class TNqTempTable;
class TStrings;

class TSlipQuery : public TComponent {
 public:
  DARUZ_CLASS_NAME(TSlipQuery)
  // Builds the query with its stored and calculated fields, and the in-memory tables; nothing
  // is opened.
  explicit TSlipQuery(TComponent* owner);
  ~TSlipQuery() override;

  // ---- set by the request
  TDateTime DtIni = 0;  // issue period of the receivables, whole days (time of day ignored)
  TDateTime DtFim = 0;
  int FMVDR_Selector = 0;  // MVDR.ID of the request's selection; 0: every qualifying instalment
  bool NaoEhSegundaVia = true;
  bool NaoInformarValor = false;
  bool VencContraApres = false;
  double Taxa_Boleto = 0;  // slip fee added to every amount, reais
  double Juros = 0;        // monthly interest for the instructions, %
  double Multa = 0;        // fine for the instructions, %
  // Print under a correspondent bank's account (the request leaves it off).
  bool CorrespondenteBancario = false;
  TContaCobranca Correspondente;

  // ---- state of the current row, set by the calculated-field pass
  // The account data in effect and the printed number (NumeroBanco, DVBanco, Convenio, ...,
  // Bloquete) of the last row that had a numbering row.
  TDadosCobranca Dados;
  // The collecting agent of the last numbered or calculated row.
  String AgenteCobrador;

  // ---- components (owned)
  TNqQuery* dqrMain;
  // "CRE_CODIGO;SEQUENCIAL" -> NUMEROBOLETO, IDBLOQUETE: one row per slip of the request.
  TNqTempTable* dltNumeraBoletos;
  // Instalments of the request, indexed "CRE_Codigo;DATA;Sequencial" (due-date order).
  TNqTempTable* dltVenc;
  // Readjusted services, indexed "AnoMesReajusteAnterior;CLI_Codigo;IND_Codigo;SER_Codigo;
  // Sequencial"; the request fills it with CarregaServicosReajuste.
  TNqTempTable* dltSCL;
  // A new due date and new interest and fine percentages per instalment ("CRE_CODIGO;
  // SEQUENCIAL"); filled by the request when it has any.
  TNqTempTable* dttDadosExtras;

  // Builds the SQL of dqrMain (the request's period and selection, the company setting
  // "CLI_Identificacao" choosing the trade name "N" or the registered name), opens it and
  // runs the numbering pass: every row that DeveNumerarBoleto (company setting
  // "BloqRenumBoleto", NaoEhSegundaVia, the stored NRBOLETO) says needs a number gets the
  // next number of its agent (ProximoNumeroBoleto, committed per row), and every row gets its
  // numbering row. Rows come in the database's order. Raises the database's error or the
  // numbering's EExpected; numbers drawn before a failure stay.
  void OpenQuery();
  // Refills dltVenc with the instalments the query covers (same period and selection).
  void CarregarVencimentos();
  // Adds to `linhas` one line per readjusted service of the current row's customer in the
  // month the receivable was issued, for a receivable generated automatically (TIPOGERACAO
  // "A"): Serviço(<service>) com indexador "<index>" foi reajustado em <percent ,0.00>%.
  void MontarReajustes(TStrings* linhas);
  // The current row's instruction text: the fixed automatic-debit text for a customer paying by
  // automatic debit, else `Text` with its placeholders filled ([Telefone], [JurosDiario],
  // [JurosMensal], [MultaReais], [Multa], [DescontoPrevisto], [Obs_CRE], [Vencimento],
  // [VencimentoMais1Dia], [VencimentoMais10Dias], [NFe_Numero], [NFe_CodigoVerificador],
  // [DataLimiteConcessaoDesconto], [Numero_Documento_CRE]; any letter case). Amounts carry
  // thousands separators and two decimals. The text is read once from left to right: what a
  // placeholder is replaced by is never read again as a placeholder.
  void MontarInstrucoes(const String& Text, String& Result);
  // Monthly interest := Valor x Juros / 100, daily := monthly / 30, fine := Valor x Multa /
  // 100, each rounded to centavos (reais; Juros and Multa in %).
  static void CalcularJurosMulta(double& JurosDiario, double& JurosMensal, double Juros, double Multa, double Valor,
                                 double& MultaReais);

  // dqrMain's calculated-field event: amount and due date charged, then, when the row has a
  // numbering row, the account data, the printed number and the slip codes. A code that cannot
  // be built (CalculaCodigosBoleto: a wrong slip-number or agreement-code length, a free field
  // that is not 25 digits) raises its EExpected with " Contas a Receber: " + the receivable +
  // " Parcela: " + the instalment appended.
  void dqrMainCalcFields(TNqDataSet* DataSet);

 private:
  // dqrMain's fields that the passes read and write, found by name once: they are the
  // query's persistent fields, kept from one opening to the next.
  struct TCampos;

  TLinhaBoleto LinhaAtual() const;
  bool FBloqRenumBoleto = false;
  std::unique_ptr<TCampos> FCampos;
};
