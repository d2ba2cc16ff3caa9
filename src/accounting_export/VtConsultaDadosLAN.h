#pragma once
// Financial postings (LAN with their allocations RDL) and transfers between financial accounts
// (TCF) for the export: filters TFiltroLAN and TFiltroTCF, readers TConsultaDadosLAN and
// TConsultaDadosTCF.
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"

class TListaProvisoesLAN;
class TListaProvisoesTCF;
class TProvisaoLAN;

class TFiltroLAN : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroLAN)
  // Table "LAN", allocations "RDL", date column "Data".
  TFiltroLAN();

  // The postings to export of origin "M", "I" or "A" ("A" is left to the cheque export with
  // "INTEGRACHEQUES" on).
  String GetSQLProvisaoLAN() const;
  // The allocations of the posting in Codigo, largest first; and grouped by establishment, cost
  // centre and nature.
  String GetSQLRateiosLAN() const;
  String GetSQLRateiosAgrupadosLAN() const;
  // Each selected manual or integrated posting without a class with its entry and exit sums.
  // The export does not call it.
  String GetSQLSomaRateiosLAN() const;
};

class TFiltroTCF : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroTCF)
  // Table "TCF", date column "Data".
  TFiltroTCF();

  // The transfers to export, keyed by Data and Sequencial when set; with "INTEGRACHEQUES" on
  // those paid by an issued cheque are left to the cheque export.
  String GetSQLProvisaoTCF() const;
};

class TConsultaDadosLAN : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosLAN)
  TFiltroLAN& FiltroLAN() { return fFiltroLAN; }
  // Appends one provision per posting, its nature and value to post taken from its allocations.
  void PopulaListaProvisoesLAN(TListaProvisoesLAN& Lista);

 private:
  TFiltroLAN fFiltroLAN;
};

class TConsultaDadosTCF : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosTCF)
  TFiltroTCF& FiltroTCF() { return fFiltroTCF; }
  // Appends one provision per transfer, its establishments and accounts replaced by their
  // accounting codes and its cost centre that of "CRSTCFWSXWCONTABIL".
  void PopulaListaProvisoesTCF(TListaProvisoesTCF& Lista);

 private:
  TFiltroTCF fFiltroTCF;
};
