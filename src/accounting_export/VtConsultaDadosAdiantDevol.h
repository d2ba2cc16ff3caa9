#pragma once
// Supplier and customer advances and their returns for the export. One filter and reader serve
// the four tables; the switches EhDevolucao and EhCliente choose it: AFR (neither), DAF (return),
// ACL (customer), DAC (both).
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"

class TListaProvisoesAdiantDevol;

class TFiltroAdiantDevol : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroAdiantDevol)
  // Date column "DATA"; the table is set by GetSQLProvisaoAdiantDevol.
  TFiltroAdiantDevol();

  // Sets the table from the switches and returns the select of that kind: a return is selected
  // by its own code and its advance's code together.
  String GetSQLProvisaoAdiantDevol();
};

class TConsultaDadosAdiantDevol : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosAdiantDevol)
  TFiltroAdiantDevol& FiltroAdiantDevol() { return fFiltroAdiantDevol; }
  // Appends one provision per record of the kind the switches choose; a record without cost
  // centre takes "CRS_PADRAO".
  void PopulaListaProvisoesAdiantDevol(TListaProvisoesAdiantDevol& Lista);

 private:
  TFiltroAdiantDevol fFiltroAdiantDevol;
};
