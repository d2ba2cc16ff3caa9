#pragma once
// An outgoing invoice as a host fills it through the public header alone. Header-only, for the
// tests that see the library through include/daruz.
#include <string>

#include "daruz/IntfFinanceiro.h"

// The current invoice's header: establishment 01, customer 000001, issued 01/03/2024, and, when
// Total is given, products and total worth it.
inline void FillHostInvoice(daruz::INotasFiscaisSaida& invoice, double total = 0) {
  invoice.SetEST_CODIGO(u"01");
  invoice.SetCLI_CODIGO(u"000001");
  invoice.SetDTEMISSAO(45352);  // 01/03/2024
  if (total == 0) return;
  invoice.SetVALORPRODUTOS(total);
  invoice.SetVALORTOTAL(total);
}

// Appends and posts a line of one product (P1 unless given) worth 10.
inline void PostHostInvoiceLine(daruz::IItensNotaFiscalSaida& lines, const std::u16string& product = u"P1") {
  lines.Append();
  lines.SetItem(product);
  lines.SetQUANTIDADE(1);
  lines.SetValor(10);
  lines.Post();
}
