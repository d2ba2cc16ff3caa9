/*
 * Passes the engine's output requests on to the process-wide printer wrapper, the filter framework
 * and the pack's own dialog and preview control. The printer calls look up PrinterWrapper() anew
 * instead of keeping a reference, so they still work after a change of backend has freed the
 * wrapper. Components arrive as plain TComponent pointers and are narrowed with dynamic_cast,
 * which turns a null or foreign one into nullptr. InstallPrinterOutputServices makes the object
 * the engine's service, and FinalizePrinterOutputServices undoes that before it frees what the
 * services use.
 */
#include "reports/output/RpPrinterServices.h"

#include "reports/output/RpFilters.h"
#include "reports/output/RpPrintDialog.h"
#include "reports/output/RpPrinter.h"
#include "reports/output/RpPreview.h"
#include "reports/output/RpSpoolFilter.h"

void TRpPrinterOutputServices::SetPaperSize(double width, double height, bool landscape, bool forceEmulation,
                                            bool paperBin) {
  PrinterWrapper().SetPaperSize(width, height, landscape, forceEmulation, paperBin);
}

void TRpPrinterOutputServices::LoadMetrics(TRpPrinterMetrics& metrics) { PrinterWrapper().LoadMetrics(metrics); }

int TRpPrinterOutputServices::Copies() const { return PrinterWrapper().Copies(); }

void TRpPrinterOutputServices::SetCopies(int value) { PrinterWrapper().SetCopies(value); }

TRpPrintOddEvenPages TRpPrinterOutputServices::OddEven() const { return PrinterWrapper().OddEven(); }

void TRpPrinterOutputServices::SetOddEven(TRpPrintOddEvenPages value) { PrinterWrapper().SetOddEven(value); }

bool TRpPrinterOutputServices::ExecutePrintDialog(TRpPrintDialogRequest& request) {
  TRpPrintDialog dialog;
  dialog.SetHelpContext(request.HelpContext);
  if (request.HelpContext != 0) dialog.SetOptions(dialog.Options() | rpoHelp);
  // A count of 0 means the pages are not prepared yet; the dialog then keeps its own upper limit.
  if (request.MaxPage > 0) dialog.SetMaxPage(request.MaxPage);
  dialog.SetOrientation(request.Orientation);
  dialog.SetCopies(request.Copies);
  // Cancel leaves the request as it came.
  if (!dialog.Execute()) return false;
  request.FromPage = dialog.FromPage();
  request.ToPage = dialog.ToPage();
  return true;
}

void TRpPrinterOutputServices::SetPreviewPages(TComponent* preview, TRpGraphicStorage* pages) {
  if (auto* control = dynamic_cast<TRpPreview*>(preview)) control->SetPages(pages);
}

TComponent* TRpPrinterOutputServices::SelectedFilter() const { return ChosenFilter(); }

void TRpPrinterOutputServices::SetSelectedFilter(TComponent* filter) {
  SetChosenFilter(dynamic_cast<TRpCustomFilter*>(filter));
}

TComponent* TRpPrinterOutputServices::FindSaveFilterByExt(const String& fileName) {
  // The :: is needed: without it the name would find this method and recurse.
  return ::FindSaveFilterByExt(fileName);
}

void TRpPrinterOutputServices::SetSaveFilterFileName(TComponent* filter, const String& fileName) {
  if (auto* save = dynamic_cast<TRpCustomSaveFilter*>(filter)) save->SetFileName(fileName);
}

void TRpPrinterOutputServices::FilterPages(TRpGraphicStorage* pages, TComponent* filter, bool showProgress,
                                           int firstPage, int lastPage, const String& selection, int oddEven) {
  // The fallback is resolved here, not left to the global FilterPages, because ShowProgress has to
  // be set on the very filter that will run.
  TRpCustomFilter* used = dynamic_cast<TRpCustomFilter*>(filter);
  if (!used) used = ChosenFilter();
  if (!used) used = SpoolFilter();
  used->SetShowProgress(showProgress);
  ::FilterPages(pages, used, firstPage, lastPage, selection, oddEven);
}

TRpPrinterOutputServices& PrinterOutputServices() {
  static TRpPrinterOutputServices services;
  return services;
}

void InstallPrinterOutputServices() { RegisterOutputServices(&PrinterOutputServices()); }

void FinalizePrinterOutputServices() noexcept {
  // Services that someone else has registered since then stay in place.
  if (&OutputServices() == &PrinterOutputServices()) RegisterOutputServices(nullptr);
  FreeSpoolFilter();
  FinalizePrinterBackend();
}
