#pragma once
// Settlements of receivable cheque instalments (BVH): TFiltroBVH builds the select (returned and
// cancelled cheques left out), TConsultaDadosBVH reads each settlement into a TProvisaoBVH
// (customer advance, tax share, accounts, financial posting), and TGeradorBVH turns each
// provision into one posting of origin tolBVH: the customer, the money received, the interest,
// fine and discount, and the tax legs.
//
// The discount, interest and fine a renegotiation carried into the instalment are the sums of its
// CRR rows, so a cheque settlement is one provision however many rows point at the instalment.
// The settlement's key enters as bound parameters, so each text is prepared once per generation.
#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"
#include "accounting_export/VtGeradorPadrao.h"
#include "accounting_export/VtProvisoesExpXW.h"

class TProvisaoBVH : public TProvisaoBaixasCRE {
 public:
  DARUZ_CLASS_NAME(TProvisaoBVH)
  TProvisaoBVH() { Origem = tpbBVH; }

  // Under tax composition: the base apportionment, then ValorLancamento = the renegotiated
  // discount (when renegotiated) + ValorLiquidoCRE + Juros.
  void AtualizaValoresImpostos();
};

class TListaProvisoesBVH : public TListaTipada<TProvisaoBVH> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesBVH)
};

class TFiltroBVH : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroBVH)
  // Parent "CRE", table "BVH", date column "DATA", instalments "VHR".
  TFiltroBVH();

  // The cheque settlements neither cancelled nor returned, with their receivable, customer,
  // cheque number as Titulo, renegotiated charges and taxes; unordered.
  String GetSQLProvisaoBVH() const;
};

class TConsultaDadosBVH : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosBVH)
  TFiltroBVH& FiltroBVH() { return fFiltroBVH; }

  // Appends one provision per settlement row. Database errors pass.
  void PopulaListaProvisoesBVH(TListaProvisoesBVH& Lista);

 private:
  TFiltroBVH fFiltroBVH;
};

class TGeradorBVH : public TGeradorPadrao {
 public:
  DARUZ_CLASS_NAME(TGeradorBVH)
  TFiltroBVH& Filtro() { return fConsultaDados.FiltroBVH(); }
  TListaProvisoesBVH& ListaProvisoes() { return fListaProvisoes; }

  // Reads the settlements into its list (without emptying it) and appends one posting per
  // provision of the list to aListaLancamentos. Errors pass.
  void PopulaListaLancamentos(TListaLancamentos& aListaLancamentos);

 private:
  static void Lancamento(TProvisaoBVH& p, TLancamento& lan);

  TListaProvisoesBVH fListaProvisoes;
  TConsultaDadosBVH fConsultaDados;
};
