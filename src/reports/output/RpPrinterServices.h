#pragma once
// The report engine's printing and filter services on the printer wrapper and the output
// filters: paper, metrics, copies and the odd/even choice go to PrinterWrapper; the chosen
// filter, the save filters and the page runs to the filter framework, whose global FilterPages
// falls back on the spool filter; pages for a preview control go to that control; the print
// dialog is the pack's own (RpPrintDialog.h). The other windows keep the engine's headless
// answers.
#include "reports/engine/RpOutputServices.h"

class TRpPrinterOutputServices : public TRpOutputServices {
 public:
  void SetPaperSize(double width, double height, bool landscape, bool forceEmulation, bool paperBin) override;
  void LoadMetrics(TRpPrinterMetrics& metrics) override;
  int Copies() const override;
  void SetCopies(int value) override;
  TRpPrintOddEvenPages OddEven() const override;
  void SetOddEven(TRpPrintOddEvenPages value) override;

  // TRpPrintDialog with the request's help context (and its help button when not 0), page
  // count (when prepared), orientation and copies; on OK the pages chosen go into the request.
  bool ExecutePrintDialog(TRpPrintDialogRequest& request) override;
  // A preview control of the output subsystem shows the pages; anything else is left alone.
  void SetPreviewPages(TComponent* preview, TRpGraphicStorage* pages) override;

  TComponent* SelectedFilter() const override;
  // A filter of the output subsystem becomes ChosenFilter; anything else clears it.
  void SetSelectedFilter(TComponent* filter) override;
  TComponent* FindSaveFilterByExt(const String& fileName) override;
  void SetSaveFilterFileName(TComponent* filter, const String& fileName) override;
  // The given filter (a filter of the output subsystem), else the chosen one, else the spool
  // filter, with its ShowProgress set to showProgress.
  void FilterPages(TRpGraphicStorage* pages, TComponent* filter, bool showProgress, int firstPage, int lastPage,
                   const String& selection, int oddEven) override;
};

// The process's printer services, installed with RegisterOutputServices (library load).
TRpPrinterOutputServices& PrinterOutputServices();
// Installs them / puts the headless services back and frees the spool filter, the printer
// wrapper and its backend (library unload).
void InstallPrinterOutputServices();
void FinalizePrinterOutputServices() noexcept;
