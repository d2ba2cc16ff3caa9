#pragma once
// Stock-account postings for the export: financial postings of origin "X" or "Y" whose
// allocations go to revenue/expense classes with a stock account (CRD.ContaContabilEstoque).
// TFiltroSITDIC builds the selects, TConsultaDadosSITDIC reads each posting into a
// TProvisaoSITDIC with its allocations on such classes (TRateioSITDIC).
#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"

// An allocation of the posting on a class with a stock account.
class TRateioSITDIC : public TRateio {
 public:
  DARUZ_CLASS_NAME(TRateioSITDIC)
  String Codigo;                // the posting
  String Natureza;              // "E" entry, "S" exit
  String Historico;             // the allocation's history text
  String ContaContabilEstoque;  // the class's stock account
  TDateTime DtEmissao = 0;      // the posting's date
};

class TListaRateiosSITDIC : public TListaTipada<TRateioSITDIC> {
 public:
  DARUZ_CLASS_NAME(TListaRateiosSITDIC)
};

// A posting with its value the sum of its entry allocations on classes with a stock account.
class TProvisaoSITDIC : public TProvisao {
 public:
  DARUZ_CLASS_NAME(TProvisaoSITDIC)
  String CRD_Codigo, CRS_Codigo, Natureza;
  std::int32_t Sequencial = 0;
  TListaRateiosSITDIC ListaRateios;
};

class TListaProvisoesSITDIC : public TListaTipada<TProvisaoSITDIC> {
 public:
  DARUZ_CLASS_NAME(TListaProvisoesSITDIC)
};

// Sets no table codes: its selects name their tables.
class TFiltroSITDIC : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroSITDIC)

  // The company's postings of origin "X" or "Y" in the period (LAN.Data), of the selected
  // establishments (their own or one of an allocation) and financial accounts, marked for export
  // unless ConsiderarTodosLancamentos; ordered by code.
  String GetSQLProvisaoSITDIC() const;
  // The allocations on classes with a stock account of the posting in the parameter :Codigo (see
  // ParametrosRateios), when the posting has no class of its own, under the same conditions.
  String GetSQLRateios() const;
  // :Codigo of GetSQLRateios: Codigo_Pai.
  TParametrosConsulta ParametrosRateios() const;
  // With EST_Selector > 0, the allocations' establishment or one of another allocation of the
  // same posting among the selected ones; else "". Not used by the reader.
  String GetFiltroRDL() const;

 private:
  // The period, establishment and origin conditions of both selects, each beginning " and ".
  String GetFiltroPeriodoSITDIC() const;
  String GetFiltroEstabelecimentoSITDIC() const;
  String GetFiltroOrigemSITDIC() const;
};

class TConsultaDadosSITDIC : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosSITDIC)
  TFiltroSITDIC& FiltroSITDIC() { return fFiltroSITDIC; }
  // Appends one provision per selected posting, with its allocations mapped (the class's stock
  // account among them); the provision itself is not mapped. Codigo_Pai is left at the last
  // posting's code.
  void PopulaListaProvisoesSITDIC(TListaProvisoesSITDIC& Lista);

 private:
  TFiltroSITDIC fFiltroSITDIC;
};
