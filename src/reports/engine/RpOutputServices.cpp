/*
 * Answers the engine's printing and preview requests when no output subsystem is installed, and
 * holds the process-wide pointer that selects who answers. The pointer is read on each
 * OutputServices call, so a newly registered object serves from the next call on, while a
 * reference taken earlier still names the old one.
 */
#include "reports/engine/RpOutputServices.h"

namespace {

TRpOutputServices& HeadlessServices() {
  // Built on first use, and keeps its copies and odd/even settings while other services are
  // installed.
  static TRpOutputServices services;
  return services;
}

TRpOutputServices* installed = nullptr;

}  // namespace

void TRpOutputServices::SetPaperSize(double width, double height, bool landscape, bool forceEmulation,
                                     bool paperBin) {
  (void)width, (void)height, (void)landscape, (void)forceEmulation, (void)paperBin;
}

void TRpOutputServices::LoadMetrics(TRpPrinterMetrics& metrics) {
  // A Letter sheet at 300 dots per inch with a quarter inch unprintable on each side.
  metrics.PPIX = 300;
  metrics.PPIY = 300;
  metrics.PhysicalWidth = 2550;
  metrics.PhysicalHeight = 3300;
  metrics.MarginLeft = 75;
  metrics.MarginTop = 75;
  metrics.MarginRight = 75;
  metrics.MarginBottom = 75;
  // The sheet less both margins: 2550 - 2 x 75 = 2400, and 3300 - 2 x 75 = 3150.
  metrics.ClientWidth = 2400;
  metrics.ClientHeight = 3150;
}

bool TRpOutputServices::ExecutePrintDialog(TRpPrintDialogRequest& request) {
  (void)request;
  return false;
}

std::unique_ptr<TRpProgress> TRpOutputServices::CreateProgress(const String& title, int levels) {
  (void)title, (void)levels;
  // A real object, not null, so callers can step it unchecked; it never fires OnCancel.
  return std::make_unique<TRpProgress>();
}

void TRpOutputServices::SetPreviewPages(TComponent* preview, TRpGraphicStorage* pages) { (void)preview, (void)pages; }

void TRpOutputServices::ShowPreviewForm(TRpGraphicStorage* pages, const TRpPreviewFormOptions& options) {
  (void)pages, (void)options;
}

TComponent* TRpOutputServices::FindSaveFilterByExt(const String& fileName) {
  (void)fileName;
  return nullptr;
}

void TRpOutputServices::SetSaveFilterFileName(TComponent* filter, const String& fileName) {
  (void)filter, (void)fileName;
}

void TRpOutputServices::FilterPages(TRpGraphicStorage* pages, TComponent* filter, bool showProgress, int firstPage,
                                    int lastPage, const String& selection, int oddEven) {
  (void)pages, (void)filter, (void)showProgress, (void)firstPage, (void)lastPage, (void)selection, (void)oddEven;
  throw ERpNoOutputFilter(u"No output filter is installed");
}

TRpOutputServices& OutputServices() { return installed ? *installed : HeadlessServices(); }

// Passing the returned pointer back later restores the earlier state, headless included.
TRpOutputServices* RegisterOutputServices(TRpOutputServices* services) {
  TRpOutputServices* previous = installed;
  installed = services;
  return previous;
}
