#pragma once
// Every module and document factory the library registers when a host loads it, for the tests
// that reach the whole library through a facade.
#include "accounting_export/VtDespachoContabil.h"
#include "commercial/CommercialModules.h"
#include "documents/invoices/InvoicePrintout.h"
#include "documents/slips/SlipRequest.h"
#include "payables/PayablesModules.h"
#include "receivables/ReceivablesModules.h"

inline void RegisterEveryModule() {
  RegisterReceivablesModules();
  RegisterPayablesModules();
  RegisterCommercialModules();
  RegistraDespachoContabilWeb();
  RegisterSlipDocuments();
  RegisterInvoiceDocuments();
}
