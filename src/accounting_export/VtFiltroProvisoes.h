#pragma once
// TFiltroProvisoes: the selection of one origin of the export (company, record key, options) and
// the SQL clauses built from it. Each origin's filter derives from it, sets its table codes in
// its constructor and adds its own selects.
//
// Values enter the texts only through the quoting formatters (texts quoted with inner quotes
// doubled, dates as 'mm/dd/yyyy', integers in decimal); table and column codes come from the
// origin filters' constants. Each builder returns "" when its condition does not apply.
#include "accounting_export/VtConsultasPreparadas.h"
#include "platform/Object.h"
#include "platform/Types.h"

class TFiltroProvisoes : public TObject {
 public:
  DARUZ_CLASS_NAME(TFiltroProvisoes)

  // ---- clause builders (T is NomeTabela)

  // T.EMP_Codigo = 'company'
  String GetFiltroEmpresa() const;
  // " (select est_codigo from mest where id = N and emp_codigo = 'company') "
  String GetSubSelectEstabelecimentos() const;
  // With EST_Selector > 0: T.EST_Codigo in (the subselect).
  String GetFiltroEstabelecimento() const;
  // The same on NomeTabelaPai.
  String GetFiltroEstabelecimentoPai() const;
  // With both period dates non-zero: T.<CampoData> between 'from' and 'to'.
  String GetFiltroPeriodo() const;
  // "" with ConsiderarTodosLancamentos, else T.ExportaXW = 1.
  String GetFiltroExportacao() const;
  // JaExportados blank or "T": ""; "N": T.JaExportado = 0; any other text: T.JaExportado = 1.
  String GetFiltroJaExportado() const;
  // Codigo blank: ""; T equal to TabelaCodigo (ignoring case): T.Codigo = 'code'; otherwise
  // T.<TabelaCodigo>_Codigo = 'code'.
  String GetFiltroCodigo(const String& TabelaCodigo) const;
  // Codigo blank: ""; otherwise T.<TabelaCodigo>_Codigo = 'Codigo_Pai' (a return of an advance is
  // selected by its own code and its advance's code together).
  String GetFiltroCodigoPai(const String& TabelaCodigo) const;
  // The allocation table's rows of the record: R.EMP_Codigo = 'company' and R.<T>_Codigo = 'code'.
  String GetFiltroRateios() const;
  // With CON_Selector > 0: the financial account (CON_Origem for TCF, else CON_Codigo) among the
  // selector's MCON rows.
  String GetFiltroConta() const;
  // ---- the record's key as a bound parameter, for the readers' own selects: their text stays
  // the same from record to record, so a kept statement serves them all

  // Codigo blank: ""; otherwise as GetFiltroCodigo with the marker :Codigo for the value.
  String GetParametroCodigo(const String& TabelaCodigo) const;
  // As GetFiltroRateios with the marker :Codigo for the record's code.
  String GetParametroRateios() const;
  // The value of :Codigo: none when Codigo is blank.
  TParametrosConsulta ParametrosCodigo() const;

  // Appends a clause that is not blank: the clause alone to an empty Where, else " and " + clause.
  static void AdicionaFiltro(String& Where, const String& Clausula);

  // ---- clauses and selects of the settlement origins

  // " LAN.EMP_Codigo = 'company'"
  String GetFiltroEmpresaLAN() const;
  // With both period dates above 0: " LAN.Data between 'from' and 'to'".
  String GetFiltroPeriodoLAN() const;
  // The company clause and, through AdicionaFiltro, the period clause.
  String GetFiltroLancamentosBaixa() const;
  // " and LAN.CON_Codigo in (...MCON.Id = selector and MCON.EMP_Codigo = 'session company') ",
  // whatever the selector holds; callers append it only for a selector above 0.
  String GetFiltroContaLAN() const;
  // The receivable's observation as text: ", cast(CRE.OBS as varchar(max)) " on SQL Server, else
  // ", CRE.OBS ", then " as CRE_OBS ".
  static String GetCampoOBSCRE();
  // The financial postings of one settlement with their origin links (ORL); Extra (beginning
  // with " and ") goes after the settlement clauses unchanged, then the origin letter when not
  // blank. Extra holds the settlement's key on ORL, so ORL drives the join through its index.
  String GetSQLLancamentosBaixa(const String& Origem, const String& Extra) const;
  // The receivable's (Codigo_Pai) revenue allocations grouped for instalment
  // Sequencial_Vencimento of TabelaVenc.
  String GetSQLRateiosVencimento() const;
  // The same select with the markers :Sequencial_Vencimento and :Codigo_Pai for the two values.
  String GetParametroRateiosVencimento() const;
  // Key of a card or cheque settlement (instalments in TabelaVenc), with the markers
  // :Codigo_Pai, :Sequencial_Vencimento, :Data and :Sequencial; "" unless Codigo_Pai is not
  // blank and Data and Sequencial are not 0.
  String GetParametroChaveBaixaData() const;
  // The values of those markers; none when the key does not apply.
  TParametrosConsulta ParametrosChaveBaixaData() const;

  // ---- selection, as the generator copies it from its master filter

  String EMP_Codigo;
  String JaExportados;  // blank or "T" all, "N" not yet exported, other text only exported
  String Codigo;        // the selected record
  String Codigo_Pai;    // its parent (advance of a return; payable or receivable of a settlement)
  String OrigemCPG;     // held only
  String OrigemLAN;     // held only
  TDateTime DataInicial = 0, DataFinal = 0;  // the period; used only when both are non-zero
  TDateTime Data = 0;             // date key (transfers; card and cheque settlements)
  TDateTime DataVencimento = 0;   // instalment date of a payable settlement
  std::int32_t EST_Selector = 0;  // MEST id; 0 or less: every establishment
  std::int32_t TDC_Selector = 0;  // MTDC id
  std::int32_t CON_Selector = 0;  // MCON id
  std::int32_t Sequencial = 0;
  std::int32_t Sequencial_Vencimento = 0;
  bool ConsiderarTodosLancamentos = false;       // do not require the export flag
  bool ConsiderarTodosVencCancelados = false;    // also records whose instalments are all cancelled
  bool UtilizarContaContabilServicos = false;    // held and copied only
  bool ExportarComoUnicoLancamentoPendente = false;  // held only
  bool UtilizarQuartaFormula = false;
  bool EhDevolucao = false;  // advance origin: a return
  bool EhCliente = false;    // advance origin: the customer side

 protected:
  String MontaSQLRateiosVencimento(const String& Vencimento, const String& Receber) const;

  // Set by the origin filter.
  String NomeTabela;     // main table
  String TabelaRateios;  // allocation table
  String NomeTabelaPai;  // parent table of a settlement origin
  String CampoData;      // date column of the period clause
  String TabelaVenc;     // instalment table of a receivable settlement origin
};
