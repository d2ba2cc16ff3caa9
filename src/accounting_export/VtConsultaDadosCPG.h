#pragma once
// Payables for the export: TFiltroCPG builds the selects of payables (CPG), their expense
// allocations (DCP) and their withheld taxes; TConsultaDadosCPG reads each payable into a
// TProvisaoCPG with its tax allocations split over the expense allocations, or, for the per-tax
// reading, one provision per withheld tax.
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"

class TListaProvisoesCPG;
class TProvisaoCPG;

class TFiltroCPG : public TFiltroProvisoes {
 public:
  DARUZ_CLASS_NAME(TFiltroCPG)
  // Table "CPG", allocations "DCP", date column "DtEmissao".
  TFiltroCPG();

  // The payables to export: with a live instalment (any, with ConsiderarTodosVencCancelados) or
  // the origin of a payable link (ACP), never the destination of one; of origin "O" or "F" only
  // with "COMPOSICAOIMPOSTOS" on; "NAOEXPORTARAVISTA" on leaves out those whose live instalments
  // are all paid and those with a settlement dated after the issue. With Codigo set, that payable
  // alone, its code the parameter :Codigo (see ParametrosCodigo).
  String GetSQLProvisaoCPG() const;
  // The allocations of the payable in the parameter :Codigo, detailed and grouped.
  String GetSQLRateiosCPG() const;
  String GetSQLRateiosAgrupadosCPG() const;
  // One tax of the payable in Codigo (letter "N", "S", "R", "P" or "I") by cost centre: the whole
  // tax of a payable without allocations, else its share per allocation.
  String GetSQLImpostosRateados(const String& Imposto) const;
  // Index 1 to 5: INSS, ISS, IRRF, PIS, ICMS with its letter, supplier setting and value
  // expression over the payable's columns; false (outputs untouched) for any other index.
  static bool RetornaDadosTipoImposto(int Indice, String& Imposto, String& ConfiguracaoFornecedor,
                                      String& ExpressaoValor);
  // The per-tax reading: every tax of every selected payable, by tax and payable.
  String GetSQLProvisaoImpostosCPG() const;
};

class TConsultaDadosCPG : public TConsultaDados {
 public:
  DARUZ_CLASS_NAME(TConsultaDadosCPG)
  TFiltroCPG& FiltroCPG() { return fFiltroCPG; }

  // Appends one provision per payable of GetSQLProvisaoCPG. With "COMPOSICAOIMPOSTOS" on and
  // "COMPIMPLANALAN" off its withheld taxes become tax allocations and are spread over the
  // expense allocations' values to post. Database errors pass.
  void PopulaListaProvisoesCPG(TListaProvisoesCPG& Lista);
  // With "COMPOSICAOIMPOSTOS" and "COMPIMPLANALAN" on: one provision per tax (and per payable
  // without allocations), each allocation a share of the tax. The export does not call it.
  void PopulaListaProvisoesCPGImpostos(TListaProvisoesCPG& Lista);

 private:
  void PopulaImpostos(TProvisaoCPG& Provisao);
  void PopulaRateios(TProvisaoCPG& Provisao);

  TFiltroCPG fFiltroCPG;
};
