#pragma once
// TRpPrinterWrapper: the report pack's one contact with the printer. It lists the printers
// with their ports, selects one by index or name, writes paper, orientation and duplex into the
// selected printer's device mode, reads the printer's metrics, keeps copies and the odd/even
// choice of the next print, and runs the print job (begin, new page, end, canvas).
//
// The printer state a platform keeps for its applications (the selected printer, copies,
// orientation, the job under way) lives here too; the printers, their device modes and the jobs
// are the backend's (RpPrinterBackend.h).
//
// Single-threaded: one process-wide instance (PrinterWrapper) on the process's backend
// (PrinterBackend), unlocked.
#include <memory>

#include "platform/StringList.h"
#include "reports/engine/RpOutputServices.h"
#include "reports/output/RpPrinterBackend.h"

class TRpPrinterWrapper {
 public:
  // No printer list yet, OddEven odAllPages, no printer selected, one copy, portrait.
  explicit TRpPrinterWrapper(TRpPrinterBackend& backend);
  ~TRpPrinterWrapper();
  TRpPrinterWrapper(const TRpPrinterWrapper&) = delete;
  TRpPrinterWrapper& operator=(const TRpPrinterWrapper&) = delete;

  // One line per printer, "name|port", the port "?" until resolved; loaded on first use.
  TStringList* Printers();
  // Drops the list and reads the printers again, keeping the selection where possible.
  void Refresh();
  String GetPrinterNames(int AIndex);
  String GetPrinterPorts(int AIndex);
  // The name, or name, " ", the locale's "at", " " and the port once the port is resolved and
  // differs from the name; "" for -1.
  String GetPrinterDisplays(int AIndex);

  // The selected printer; reading selects printer 0 when none is selected and there is one.
  // Writing an index outside the list is ignored.
  int PrinterIndex();
  void SetPrinterIndex(int value);
  // "" with no printer selected. Writing selects the first printer whose name before any " on "
  // equals the given one's (itself cut at "|" and " on ") ignoring case; no match changes
  // nothing.
  String PrinterName();
  void SetPrinterName(const String& value);
  // The selected printer's port, resolved on first read (its device mode is reset first): server
  // "\" share for a printer shared from another machine, else its port. "" with no printer.
  // Raises EOSError when the printer cannot be opened.
  String PrinterPort();

  // Stored as given (an empty editor stores 0).
  int Copies() const { return copies_; }
  void SetCopies(int value) { copies_ = value; }
  // The device mode's duplex; False without a device mode.
  bool Duplex();
  void SetDuplex(bool value);
  TRpPrintOddEvenPages OddEven() const { return oddEven_; }
  void SetOddEven(TRpPrintOddEvenPages value) { oddEven_ = value; }
  // Landscape or portrait for the next job and the metrics.
  bool Landscape() const { return landscape_; }
  void SetLandscape(bool value) { landscape_ = value; }
  bool SupportsDuplex();
  bool SetupEnabled() const { return true; }
  // True when the selected printer can be opened (after a Refresh); no settings dialog.
  bool ExecuteSetup();

  // Writes the paper code (DMPAPER_USER with the custom size for paper the table does not
  // know) and, when the device mode carries one, the orientation into the selected printer's
  // device mode; always sets Landscape. A printer without a device mode ends in EAbort.
  // forceEmulation and paperBin change nothing.
  void SetPaperSize(double APaperWidthMM, double APaperHeightMM, bool AOrientationLandscape, bool AForceEmulation,
                    bool ASetPaperBin);
  // The selected printer's metrics; never raises: the metrics of a 300-dpi Letter sheet when
  // there is no printer or no device for it.
  void LoadMetrics(TRpPrinterMetrics& APrinterMetrics);

  // Starts a job on the selected printer; "Nenhuma impressora selecionada." without one. The
  // canvas font's resolution becomes the printer's vertical one.
  void BeginDoc(const String& ATitle);
  void NewPage();
  // Ends the job; the selected printer stays. Nothing without a job.
  void EndDoc();
  bool Printing() const { return job_ != nullptr; }
  // The job's canvas; nullptr without a job.
  TCanvas* Canvas() const;

 private:
  TStringList* NeedPrinters();
  void LoadPrinters();
  bool EnsurePrinterIndex();
  bool SelectedIndexValid();
  const std::vector<String>& SystemPrinters();
  void SelectSystemPrinter(int index);
  String SystemPrinterName() const;
  void ResetPrinterDevMode();
  TRpDeviceSettings* SelectedDeviceMode();

  TRpPrinterBackend& backend_;
  std::unique_ptr<TStringList> FPrinters;
  TRpPrintOddEvenPages oddEven_ = odAllPages;
  // The platform's printer state.
  std::unique_ptr<std::vector<String>> systemPrinters_;
  int systemIndex_ = -1;
  int copies_ = 1;
  bool landscape_ = false;
  std::unique_ptr<TRpPrintJob> job_;
};

// The process's backend: the installed one, else the system's print queues (created on first
// use).
TRpPrinterBackend& PrinterBackend();
// Installs backend (nullptr: back to the system's print queues) and drops the process-wide
// printer wrapper, so that the next one works on the new backend. Returns the previous
// installed backend.
std::unique_ptr<TRpPrinterBackend> InstallPrinterBackend(std::unique_ptr<TRpPrinterBackend> backend);
// Frees the backend and the printer wrapper (library unload).
void FinalizePrinterBackend() noexcept;
// The process-wide wrapper on PrinterBackend(), created on first use.
TRpPrinterWrapper& PrinterWrapper();
// Frees the process-wide wrapper (a new backend, library unload).
void FreePrinterWrapper() noexcept;

// The part of a printer name before the first " on ", or the whole name.
String PrinterBaseName(const String& name);
