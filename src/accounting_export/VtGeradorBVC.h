#pragma once
// Settlements of receivable card instalments (BVC): TFiltroBVC builds the select, TConsultaDadosBVC
// reads each settlement into a TProvisaoBVC (customer advance, tax share, accounts, financial
// posting), and TGeradorBVC turns each provision into one posting of origin tolBVC: the customer,
// the money received less the administrator's fee, the fee, and the tax legs.
//
// The settlement's key enters as bound parameters, so each text is prepared once per generation.
#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"
#include "accounting_export/VtGeradorPadrao.h"
#include "accounting_export/VtProvisoesExpXW.h"

class TProvisaoBVC : public TProvisaoBaixasCRE {
 public:
  DARUZ_CLASS_NAME(TProvisaoBVC)
  TProvisaoBVC() { Origem = tpbBVC; }

  double Taxa = 0;  // the card administrator's fee

  // Under tax composition: the base apportionment, then ValorLancamento = ValorLiquidoCRE.
  void AtualizaValoresImpostos();
};

class TListaProvisoesBVC : public TListaTipada<TProvisaoBVC> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesBVC)
};

class TFiltroBVC : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroBVC)
  // Parent "CRE", table "BVC", date column "DATA", instalments "VCR".
  TFiltroBVC();

  // The live card settlements with their receivable, customer, administrator's name as Titulo,
  // fee and taxes; unordered.
  String GetSQLProvisaoBVC() const;
};

class TConsultaDadosBVC : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosBVC)
  TFiltroBVC& FiltroBVC() { return fFiltroBVC; }

  // Appends one provision per settlement row. Database errors pass.
  void PopulaListaProvisoesBVC(TListaProvisoesBVC& Lista);

 private:
  TFiltroBVC fFiltroBVC;
};

class TGeradorBVC : public TGeradorPadrao {
 public:
  DARUZ_CLASS_NAME(TGeradorBVC)
  TFiltroBVC& Filtro() { return fConsultaDados.FiltroBVC(); }
  TListaProvisoesBVC& ListaProvisoes() { return fListaProvisoes; }

  // Reads the settlements into its list (without emptying it) and appends one posting per
  // provision of the list to aListaLancamentos. Errors pass.
  void PopulaListaLancamentos(TListaLancamentos& aListaLancamentos);

 private:
  static void Lancamento(TProvisaoBVC& p, TLancamento& lan);

  TListaProvisoesBVC fListaProvisoes;
  TConsultaDadosBVC fConsultaDados;
};
