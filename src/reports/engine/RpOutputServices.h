#pragma once
// What the report engine uses of preview, printing and output: the printer (paper, metrics,
// copies, odd/even pages), the print dialog, the progress window, the preview control and the
// preview window, and the filters that turn prepared pages into print jobs and files.
//
// The output subsystem sits above the engine: it derives from TRpOutputServices and installs
// its services with RegisterOutputServices when the library starts. Until then the base class
// answers headless: no printer (the fallback metrics of a 300-dpi Letter sheet), a print dialog
// that answers Cancel, a progress window that does nothing, no preview, no filters, and
// FilterPages raises ERpNoOutputFilter.
//
// Filters and preview controls are classes of the output subsystem; the engine holds them as
// components and hands them back to these services, which know their classes.
//
// Process-wide and unlocked, like the rest of the engine: one thread prints at a time.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/ui/Forms.h"
#include "reports/engine/RpPaperSize.h"

class TRpGraphicStorage;

// Filtering pages with no filter installed.
DARUZ_DECLARE_EXCEPTION(ERpNoOutputFilter, Exception);

// A printer's resolution and sheet, in its device pixels (resolutions in dots per inch).
struct TRpPrinterMetrics {
  std::int32_t PPIX = 0;
  std::int32_t PPIY = 0;
  std::int32_t PhysicalWidth = 0;
  std::int32_t PhysicalHeight = 0;
  std::int32_t MarginLeft = 0;
  std::int32_t MarginTop = 0;
  std::int32_t MarginRight = 0;
  std::int32_t MarginBottom = 0;
  std::int32_t ClientWidth = 0;
  std::int32_t ClientHeight = 0;
};

enum TRpPrintOddEvenPages { odOddPagesOnly, odEvenPagesOnly, odAllPages };

// The print dialog's settings and, when it answers OK, the pages chosen (1-based).
struct TRpPrintDialogRequest {
  int HelpContext = 0;  // non-zero: the dialog shows its help button
  int MaxPage = 0;      // the page count of prepared pages; 0 when not prepared
  TRpPageOrientation Orientation = poPortrait;
  int Copies = 1;
  int FromPage = 1;
  int ToPage = 2147483647;
};

// The progress window of a preparation: a bar with a phase caption and, with two or more
// levels, a second bar counting the levels. Owned by whoever asked for it.
class TRpProgress {
 public:
  virtual ~TRpProgress() = default;
  virtual void Show() {}
  // The bar's maximum n, its position 0.
  virtual void SetMax(int n) { (void)n; }
  virtual void StepCaption(const String& text) { (void)text; }
  // One step of the bar; pending window input is handled (a cancel click fires OnCancel).
  virtual void Tick() {}
  // One step of the level bar, the main bar back to 0.
  virtual void NextLevel() {}

  // Fired by the window's cancel button.
  std::function<void(TObject* sender, bool& canceled)> OnCancel;
};

// How the preview window shows (its defaults are those of a new report's preview options).
struct TRpPreviewFormOptions {
  bool ShowModal = false;
  TFormStyle FormStyle = fsNormal;
  TPosition Position = poScreenCenter;
  TWindowState WindowState = wsMaximized;
  TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
  String HelpFile;
  int HelpContext = 0;
  String Caption;
};

class TRpOutputServices {
 public:
  virtual ~TRpOutputServices() = default;

  // ---- the printer
  // Selects the printer's paper of that size (millimetres) and orientation.
  virtual void SetPaperSize(double width, double height, bool landscape, bool forceEmulation, bool paperBin);
  // Fills the printer's metrics; never raises. Headless: 300 x 300 dpi, 2550 x 3300, margins of
  // 75 on each side, 2400 x 3150 printable.
  virtual void LoadMetrics(TRpPrinterMetrics& metrics);
  virtual int Copies() const { return copies_; }
  virtual void SetCopies(int value) { copies_ = value; }
  virtual TRpPrintOddEvenPages OddEven() const { return oddEven_; }
  virtual void SetOddEven(TRpPrintOddEvenPages value) { oddEven_ = value; }

  // ---- dialogs and windows
  // Runs the print dialog; true on OK with the pages chosen in request. Headless: false.
  virtual bool ExecutePrintDialog(TRpPrintDialogRequest& request);
  // A new progress window with that title and number of levels. Headless: one that does
  // nothing.
  virtual std::unique_ptr<TRpProgress> CreateProgress(const String& title, int levels);
  // Shows pages in a preview control of the output subsystem. Headless: nothing.
  virtual void SetPreviewPages(TComponent* preview, TRpGraphicStorage* pages);
  // Opens the preview window on pages. Headless: nothing.
  virtual void ShowPreviewForm(TRpGraphicStorage* pages, const TRpPreviewFormOptions& options);
  // The process-wide preview settings used by reports that take the defaults.
  virtual TRpPreviewFormOptions PreviewDefaults() const { return TRpPreviewFormOptions(); }

  // ---- filters
  // The filter chosen for printing, or nullptr. Headless: always nullptr.
  virtual TComponent* SelectedFilter() const { return nullptr; }
  virtual void SetSelectedFilter(TComponent* filter) { (void)filter; }
  // The registered save filter whose default extension is fileName's (ignoring case), or
  // nullptr. Headless: nullptr.
  virtual TComponent* FindSaveFilterByExt(const String& fileName);
  virtual void SetSaveFilterFileName(TComponent* filter, const String& fileName);
  // Runs pages firstPage .. lastPage (1-based; selection "1;3;5-12" when not empty; oddEven 0
  // all, 1 odd only, 2 even only) through filter, else the selected print filter, else the
  // print spool, with the filter's progress window shown when showProgress. Headless: raises
  // ERpNoOutputFilter.
  virtual void FilterPages(TRpGraphicStorage* pages, TComponent* filter, bool showProgress, int firstPage,
                           int lastPage, const String& selection, int oddEven);

 private:
  int copies_ = 1;
  TRpPrintOddEvenPages oddEven_ = odAllPages;
};

// The installed services (the headless ones until RegisterOutputServices).
TRpOutputServices& OutputServices();
// Installs services (nullptr: the headless ones again); the caller keeps ownership and keeps
// them alive while installed. Returns the previous services (nullptr for the headless ones).
TRpOutputServices* RegisterOutputServices(TRpOutputServices* services);
