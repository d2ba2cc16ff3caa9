#pragma once
// The payable settlement routines of the settlement unit (VtBaixas): the settlement row (BVP)
// with its audit row, and the postings that move its amounts (LAN, linked through ORL), split
// over the payable's expense apportionment (DCP) in RDL rows, or charged to the payable's own
// class and result centre when it has none.
//
// Every statement runs at once on the calling thread's current connection, inside the
// transaction open there; nothing here starts, commits or rolls back one: the caller's unit
// takes back the settlement, its audit rows and its postings together. Values are bound.
#include <cstdint>

#include "platform/Types.h"

// The inputs of a settlement. The switches of the single net posting, of one posting per
// apportionment line and of extra settlement items are not offered: GravaBaixaVencimentoPagar
// raises EExpected when one is set.
struct TDadosBaixaPagar {
  String Empresa;
  String ContaPagar;
  // Establishment of the RDL rows not taken from DCP, and of the postings.
  String EstabelecimentoRateio;
  String EstabelecimentoLancamento;
  String ContaFinanceira;
  // Used instead of the payable's result centre when not empty; the second one for postings
  // written without apportionment.
  String CentroResultado;
  String CentroResultado2;
  String ReceitaDespesaDesconto;
  String ReceitaDespesaJuros;
  String ReceitaDespesaMulta;
  String Historico;
  String HistoricoDesconto;
  String HistoricoJuros;
  String HistoricoMulta;
  TDateTime DataVencimento = 0;
  TDateTime DataBaixa = 0;
  std::int32_t SequencialVencimento = 0;
  std::int32_t Sequencial = 0;
  std::int32_t ExportaXW = 0;
  double Valor = 0;
  double Desconto = 0;
  double Juros = 0;
  double Multa = 0;
  // Discount, interest and fine split like the principal.
  bool AdicionaisRateados = true;
  // Posting codes drawn per company and year-month.
  bool UtilizaAnoMes = true;
  // Not offered (EExpected when set).
  bool LancamentoPorParte = false;
  // The given history also on the RDL rows, instead of each DCP line's OBS.
  bool HistoricoDoChamador = true;
  // Not offered (EExpected when set).
  bool LancamentoUnicoLiquido = false;
  bool Automatica = true;
  // Bank-automation records of an automatic settlement; stored as null when 0.
  std::int32_t IAG_Codigo = 0;
  std::int32_t BPA_Codigo = 0;
  std::int32_t PPR_Codigo = 0;
};

// Inserts the settlement row (amounts rounded to cents; discount, interest, fine and the
// automation codes null when 0), its audit row (module "CPGAUTO" when automatic, else
// "CPGMANUAL"; system 1, the session's product alias) and one posting per amount above 0:
// principal "P", discount "G", interest "O", fine "B". CodigoLancamento, when not empty, is the
// code of the first posting and the later ones follow it; it is left as it was when empty, and
// the postings then take the next posting codes in their order (with year-month codes drawn in
// one pass of the counter, ProximoCodigosLAN; a failure afterwards leaves the counter past them
// unless the caller's transaction is taken back). The payable's apportionment is read once.
// Refusals of the postings: EExpected "Será necessário reiniciar o procedimento, pois ele será
// encerrado." (no result centre), the missing class, an unknown nature, a failed RDL row.
void GravaBaixaVencimentoPagar(String& CodigoLancamento, const TDadosBaixaPagar& Dados);

// Posts Valor with origin Origem (10 with InverteNatureza becomes 11). With DCP lines: one
// posting of the whole amount (no class, centre or nature) and one RDL row per line, its share
// (line value ÷ CPG.Valor × Valor, in cents; the last line takes the rounding remainder) with
// the line's establishment, centre and accounting account, the class ReceitaDespesa or the
// line's, the nature Natureza or the class's (reversed with InverteNatureza). Without lines: the
// payable's class, centre and nature unless given, on one posting, or on one RDL row under an
// unclassified posting when the two establishments differ. CodigoLancamento is the posting's
// code when not empty. EExpected 'Natureza da despesa "X" não encontrada.' when a nature to
// reverse is neither "E" nor "S"; EExpected for LancamentoPorParte (not offered).
void GeraLancamentoRateadoDCP(const String& CodigoLancamento, const String& Empresa, const String& ContaPagar,
                              std::uint8_t Origem, const String& CentroResultado, const String& Natureza,
                              const String& ReceitaDespesa, bool HistoricoDoChamador, bool UtilizaAnoMes,
                              bool LancamentoPorParte, bool InverteNatureza, std::int32_t ExportaXW,
                              std::int32_t Sequencial, std::int32_t SequencialVencimento, double Valor,
                              TDateTime DataVencimento, TDateTime DataBaixa, const String& Historico,
                              const String& ContaFinanceira, const String& EstabelecimentoLancamento,
                              const String& EstabelecimentoRateio);

// Inserts one posting of the settlement (CodigoDado, or a new code when empty; returned in
// Codigo), its audit row (module "LAN") and its origin link. Unless SemValidacao, refuses a
// blank result centre, then a blank class (ValidaRateioLancamento, unit "VtBaixas"). Valor is
// stored as given; a blank centre, class or nature as null; Sequencial of the day only on SQL
// Server. Database errors pass to the caller.
void IncluirLAN_CP(const String& CodigoDado, const String& Empresa, const String& CentroResultado, String& Codigo,
                   bool SemValidacao, bool UtilizaAnoMes, const String& Natureza, std::uint8_t Origem,
                   std::int32_t ExportaXW, std::int32_t Sequencial, std::int32_t SequencialVencimento, double Valor,
                   TDateTime DataVencimento, TDateTime DataLancamento, const String& Historico,
                   const String& ContaPagar, const String& ContaFinanceira, const String& Estabelecimento,
                   const String& ReceitaDespesa);

// Sets the paid mark (VCP.Quitado) of the instalment to Quitado.
void AtualizaQuitadoVencimento(const String& Empresa, const String& ContaPagar, std::int32_t SequencialVencimento,
                               TDateTime DataVencimento, std::int32_t Quitado);
