#pragma once
// Receivables for the export: TFiltroCRE builds the selects of receivables (CRE), their revenue
// allocations (RRR) and services (SCR); TConsultaDadosCRE reads each receivable into a
// TProvisaoCRE with its accounting codes, allocations, the net value's shares and its services.
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"

class TListaProvisoesCRE;
class TProvisaoCRE;

class TFiltroCRE : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroCRE)
  // Table "CRE", allocations "RRR", date column "DtEmissao".
  TFiltroCRE();

  // The receivables to export: the union of those with a live instalment (in VDR, VHR or VCR)
  // and those with none that a renegotiation names as its origin (any, with
  // ConsiderarTodosVencCancelados); value not null nor 0, not renegotiated. Ordered by code with
  // "CONTACONTABILSER" on. With Codigo set, that receivable alone, its code the parameter
  // :Codigo (see ParametrosCodigo).
  String GetSQLProvisaoCRE() const;
  // The services of the receivable in Codigo (the parameter :Codigo), with their accounts.
  String GetSQLServicosCRE() const;
  // The allocations of the receivable in the parameter :Codigo, detailed and grouped by
  // establishment and cost centre.
  String GetSQLRateiosCRE() const;
  String GetSQLRateiosAgrupadosCRE() const;

 private:
  // The selection shared by the provision select.
  String Selecao() const;
};

class TConsultaDadosCRE : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosCRE)
  TFiltroCRE& FiltroCRE() { return fFiltroCRE; }

  // Appends one provision per receivable of GetSQLProvisaoCRE to Lista (owned by the caller).
  // Database errors pass, provisions appended until then stay. An error while the services are
  // read is swallowed (the receivable keeps the services read until then) unless
  // "CONTACONTABILSER" is on: then the credit legs come from the services alone, and it passes.
  void PopulaListaProvisoesCRE(TListaProvisoesCRE& Lista);

 private:
  void PopulaRateios(TProvisaoCRE& Provisao);
  void PopulaServicos(TProvisaoCRE& Provisao);

  TFiltroCRE fFiltroCRE;
};
