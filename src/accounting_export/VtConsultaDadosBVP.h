#pragma once
// Payable settlements for the export: TFiltroBVP builds the selects of the settlements (BVP) with
// their financial postings, the payable's expense allocations and the settlement's principal
// postings; TConsultaDadosBVP reads each settlement (or each of its financial postings) into a
// TProvisaoBVP with its posting, its allocations apportioned to the amount paid and whether a
// supplier advance paid it.
//
// The settlement's key (Codigo_Pai, DataVencimento, Sequencial_Vencimento, Sequencial) enters
// the selects as bound parameters (ParametrosChave), so their texts stay the same from
// settlement to settlement.
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"

class TListaProvisoesBVP;
class TProvisaoBVP;

class TFiltroBVP : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroBVP)
  // Parent "CPG", table "BVP", date column "Data".
  TFiltroBVP();

  // One row per settlement with its principal posting, or, with CON_Selector above 0 or
  // "UTILIZARCENTROBAIXA" on, one row per financial posting of the settlement (origins "P",
  // "B", "O", "G" with that setting on, the charges then read as 0). "INTEGRACHEQUES" on leaves
  // out settlements paid by an issued cheque.
  String GetSQLProvisaoBVP() const;
  // The principal postings of the settlement in the key, with their allocations (RDL) when the
  // posting has no class of its own.
  String GetSQLLANBVP() const;
  // The payable's (Codigo_Pai) expense allocations with the value of its instalment due on
  // DataVencimento numbered Sequencial_Vencimento, and the payable's.
  String GetSQLRateiosBVP() const;
  // The key's parameter values; none when Codigo_Pai is blank or Sequencial is 0.
  TParametrosConsulta ParametrosChave() const;

 private:
  // The key condition (parameters), "" when ParametrosChave gives none.
  String GetFiltroChave() const;
};

class TConsultaDadosBVP : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosBVP)
  TFiltroBVP& FiltroBVP() { return fFiltroBVP; }

  // Appends one provision per row of GetSQLProvisaoBVP. The filter's key is left on the last
  // provision's. Database errors pass.
  void PopulaListaProvisoesBVP(TListaProvisoesBVP& Lista);

 private:
  void PopulaLANHist(TProvisaoBVP& Provisao);
  void PopulaRateios(TProvisaoBVP& Provisao);
  void PopulaLancamentos(TProvisaoBVP& Provisao);

  TFiltroBVP fFiltroBVP;
};
