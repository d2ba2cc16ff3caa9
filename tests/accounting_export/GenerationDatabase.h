#pragma once
// The registries the posting-generation tests share (company "01"): establishments E1 ("0001")
// and E2 ("0002"), customer K1 (1.1.2.01), supplier F1 (2.1.1.01) and the tax supplier FT
// (2.1.3.01), classes R1 (3.1.1) and R2 (3.1.2, stock account 1.1.5), cost centres S1 (CR01,
// account 4.1.1) and S2 (CR02, 4.1.2), financial accounts C1 (1.1.1.01) and C2 (1.1.1.02), and
// helpers that write receivables, payables and their children with explicit column lists.
#include <initializer_list>
#include <utility>
#include <vector>

#include "ExportDatabase.h"
#include "accounting_export/VtClassesExpXW.h"

class GenerationDatabaseTest : public ExportDatabaseTest {
 protected:
  void SetUp() override;

  // A receivable of value Valor (an SQL literal: "100", "null") issued 10/03/2024 on E1 to K1,
  // class R1, marked for export, not renegotiated; Extra adds "column", "value" pairs.
  static void Receivable(const String& Codigo, const String& Valor,
                         std::initializer_list<std::pair<String, String>> Extra = {});
  // An instalment of the receivable in VDR, VHR or VCR; cancelled when asked.
  static void Instalment(const String& Tabela, const String& Codigo, int Sequencial, bool Cancelada = false,
                         const String& Desconto = u"0");
  // An allocation row of RRR.
  static void RevenueAllocation(const String& Codigo, const String& Est, const String& Crs, const String& Crd,
                                const String& Valor);
  // A payable of value Valor issued 10/03/2024 on E1 to F1, marked for export; Extra as above.
  static void Payable(const String& Codigo, const String& Valor,
                      std::initializer_list<std::pair<String, String>> Extra = {});
  // An instalment of the payable (due 10/04/2024).
  static void PayableInstalment(const String& Codigo, int Sequencial, bool Cancelada = false, bool Quitada = false);
  static void ExpenseAllocation(const String& Codigo, const String& Est, const String& Crs, const String& Crd,
                                const String& Valor);

  // "D 1.1.2.01 0001 CR01 100,00" for each leg of the posting, joined by "; ".
  static std::string Legs(const TLancamento& Lancamento);
};
