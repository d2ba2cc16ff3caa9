#pragma once
// Issued cheques for the export: TFiltroECH builds the selects of the cheques (ECH) and of what
// each one pays: payable instalments (RCP), charges to revenue/expense classes (CHA), transfers to
// other financial accounts (SDC), supplier advances (AFC) and the discounts obtained on the
// payables; TConsultaDadosECH reads each cheque into a TProvisaoECH with its children.
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"

class TListaProvisoesECH;

class TFiltroECH : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroECH)
  // Table "ECH", date column "DTEMISSAO".
  TFiltroECH();

  // The cheques issued ("I") or cleared ("C") with at least one child marked for export and
  // issued in the period; the period's dates are compared also when they are 0, so a filter
  // without a period selects nothing.
  String GetSQLProvisaoECH() const;
  // The children of the cheque in the parameter :Codigo (see ParametrosCheque), in the cheque's
  // period and establishments; a child marked for export (unless ConsiderarTodosLancamentos),
  // and with JaExportados "N" one not exported yet, "T" any, any other text (blank too) one
  // exported already.
  String GetSQLFilhosRCP() const;
  String GetSQLFilhosCHA() const;
  String GetSQLFilhosSDC() const;
  String GetSQLFilhosAFC() const;
  // The discounts of the cheque's payable instalments summed by establishment and supplier.
  String GetSQLDescontos() const;
  // :Codigo of the children's selects: Codigo_Pai, the cheque being read.
  TParametrosConsulta ParametrosCheque() const;

 private:
  // The cheque's period and the child's export flag on the cheque under Alias.
  String GetFiltroChequeFilho(const String& Alias, const String& Filho) const;
  // The where clause of a child's select.
  String GetFiltroFilho(const String& Filho) const;
};

class TConsultaDadosECH : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosECH)
  TFiltroECH& FiltroECH() { return fFiltroECH; }
  // Appends one provision per selected cheque with its accounts mapped and its five child
  // lists read and mapped; the filter's Codigo_Pai is left at the last cheque's code.
  void PopulaListaProvisoesECH(TListaProvisoesECH& ListaProvisoesECH);

 private:
  TFiltroECH fFiltroECH;
};
