/*
 * Brings the library's services up at load and takes them down at unload, and hands the host its
 * facade through one C function. Loading initialises the shared services first, then lets each
 * module group register itself, and ends with the report engine's settings and hooks. Both
 * sequences are driven by the static object in DaruzLibraryInit.cpp, so a host calls neither and
 * can ask for a facade as soon as the library is loaded.
 */
#include "library/DaruzLibrary.h"

#include "accounting_export/IWSXW.h"
#include "accounting_export/VtDespachoContabil.h"
#include "commercial/CommercialModules.h"
#include "daruz/IntfFinanceiro.h"
#include "documents/invoices/DanfeTrace.h"
#include "documents/invoices/InvoicePrintout.h"
#include "documents/invoices/Municipios.h"
#include "documents/slips/SlipRequest.h"
#include "facade/VtFactories.h"
#include "facade/VtFeriados.h"
#include "facade/VtFinanceiro.h"
#include "framework/system/NqTypes.h"
#include "framework/ui/NkCalculator.h"
#include "framework/ui/NqFramework.h"
#include "framework/ui/NqStencils.h"
#include "payables/PayablesModules.h"
#include "receivables/ReceivablesModules.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpProperties.h"
#include "reports/engine/RpUtils.h"
#include "platform/db/RowStore.h"
#include "platform/ui/ResLoader.h"
#include "reports/output/RpPreviewHook.h"
#include "reports/output/RpPrinterServices.h"
#include "ui/NqValidation.h"

// C linkage keeps the symbol unmangled, so a host can look it up by its plain name.
extern "C" DARUZ_PUBLIC daruz::IFinanceiro* GetFinanceiro() { return CreateFinanceiro(); }

void DaruzLibraryLoad() {
  InitializeResLoader();
  InitializeFramework();
  InstallValidationEngine();
  InitializeVtFinanceiro();
  CheckNqLibVersion(5, 210, u"V");
  CheckStencilsVersion(6, 45);
  InitializeVtFeriados();
  RegisterReceivablesModules();
  RegisterPayablesModules();
  RegisterCommercialModules();
  RegistraDespachoContabilWeb();
  RegisterSlipDocuments();
  RegisterInvoiceDocuments();
  InitializeRpUtils();
  RegisterRpProperties();
  SelectLocaleStrings();
  InitializeMunicipios();
  InstallPrinterOutputServices();
  PreviewFormCreateHook = AddPreviewCalculatorAction;
  // Last, the report engine's switch: a report that fails while it is prepared appends the
  // error to the engine's log file instead of showing it.
  NonInteractiveReports = true;
}

void DaruzLibraryUnload() {
  // Cleared before the other steps, so a preview form created from here on no longer gets the
  // calculator action.
  PreviewFormCreateHook = nullptr;
  FinalizeMunicipios();
  LimpaPassoDanfe();
  FinalizePrinterOutputServices();
  FinalizeRpUtils();
  ClearFacadeServices();
  LiberaProxyIXW();
  FinalizeVtFeriados();
  FinalizeVtFinanceiro();
  FinalizeFramework();
  FinalizeResLoader();
  ReleaseRowStoreChunks();
}
