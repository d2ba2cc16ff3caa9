#pragma once
// Settlements of receivable instalments by money (BVD): TFiltroBVD builds the select,
// TConsultaDadosBVD reads each settlement into a TProvisaoBVD (customer advance, tax share,
// discount analysis, accounts, financial posting, revenue allocations apportioned), and
// TGeradorBVD turns each provision into one posting of origin tolBVD.
//
// The settlement's key (Codigo_Pai, Sequencial_Vencimento, Sequencial) and the values of the
// per-settlement selects enter as bound parameters, so each text is prepared once per
// generation.
#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"
#include "accounting_export/VtGeradorPadrao.h"
#include "accounting_export/VtProvisoesExpXW.h"

// Revenue allocation of the receivable apportioned to a settlement. ValorRateado is the share of
// the principal; HIS_Codigo stays empty.
class TRateioBVD : public TRateio {
 public:
  DARUZ_CLASS_NAME(TRateioBVD)
  double RRR_Valor = 0;        // the allocation's amount
  double VDR_Valor = 0;        // the instalment's value
  double ValorRateadoCON = 0;  // share of the money received
  double ValorRateadoCRR = 0;  // share of the renegotiated credit
};

class TListaRateiosBVD : public TListaTipada<TRateioBVD> {
 public:
  DARUZ_CLASS_NAME(TListaRateiosBVD)
};

class TProvisaoBVD : public TProvisaoBaixasCRE {
 public:
  DARUZ_CLASS_NAME(TProvisaoBVD)
  TProvisaoBVD() { Origem = tpbBVD; }

  String TDC_Nome;        // the instalment's document type (the base's stays empty)
  String TipoMovimento;   // discount analysis: "D", "C", "N"; "" when it did not run
  double Multa = 0;
  double VDR_Desconto = 0;     // the instalment's expected discount
  double TotVDR_Desconto = 0;  // expected discounts of the live instalments with this number
  double CRE_Desconto = 0;     // expected discounts of all live instalments
  double ValorDescBaixa = 0;   // the settlement's whole discount (analysis)
  double ValorDesconto = 0;    // its difference to the expected share (analysis)
  TListaRateiosBVD ListaRateios;

  // Under tax composition: the base apportionment, then ValorLancamento = the renegotiated
  // discount (when renegotiated) + ValorLiquidoCRE + Juros + Multa.
  void AtualizaValoresImpostos();
  // Without tax composition: compares the discount given (with the renegotiated one) to the
  // expected share of the instalment's discount, sets TipoMovimento, ValorDesconto,
  // ValorDescBaixa and ValorLancamento.
  void AtualizaValoresDescontos();
  // Apportions principal, money received and renegotiated credit over the allocations by
  // RRR_Valor / CRE_Valor; all but the last at cents, the last takes the remainder.
  void RateiaValores();
};

class TListaProvisoesBVD : public TListaTipada<TProvisaoBVD> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesBVD)
};

class TFiltroBVD : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroBVD)
  // Parent "CRE", table "BVD", date column "Data", instalments "VDR".
  TFiltroBVD();

  // The live settlements of non-zero value with their receivable, customer, instalment, taxes,
  // expected discounts and renegotiated charges, ordered by receivable, instalment, number.
  String GetSQLProvisaoBVD() const;
  // The key's parameter values; none when Codigo_Pai is blank or Sequencial is 0.
  TParametrosConsulta ParametrosChave() const;
};

class TConsultaDadosBVD : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosBVD)
  TFiltroBVD& FiltroBVD() { return fFiltroBVD; }

  // Appends one provision per settlement row. The filter's receivable and instalment are left on
  // the last provision's. Database errors pass.
  void PopulaListaProvisoesBVD(TListaProvisoesBVD& Lista);

 private:
  static void VerificaAdiantamento(TProvisaoBVD& Provisao);
  void PopulaLANHist(TProvisaoBVD& Provisao);
  void PopulaRateios(TProvisaoBVD& Provisao);

  TFiltroBVD fFiltroBVD;
};

class TGeradorBVD : public TGeradorPadrao {
 public:
  DARUZ_CLASS_NAME(TGeradorBVD)
  TFiltroBVD& Filtro() { return fConsultaDados.FiltroBVD(); }
  TListaProvisoesBVD& ListaProvisoes() { return fListaProvisoes; }

  // Reads the settlements into its list (without emptying it) and appends one posting per
  // provision of the list to aListaLancamentos. Errors pass.
  void PopulaListaLancamentos(TListaLancamentos& aListaLancamentos);

 private:
  void Lancamento(TProvisaoBVD& p, TLancamento& lan);

  TListaProvisoesBVD fListaProvisoes;
  TConsultaDadosBVD fConsultaDados;
};
