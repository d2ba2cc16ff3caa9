#pragma once
// TRpSpoolFilter: the default print filter. It sends the pages of a page storage to the
// selected printer through the printer wrapper, one job per run of pages with the same paper
// and orientation, replaying each page's objects onto the printer canvas scaled from page
// pixels (96 per inch) to printer pixels.
//
// Single-threaded: one process-wide instance (SpoolFilter), like the wrapper it prints on.
#include "platform/ui/Geometry.h"
#include "reports/output/RpFilters.h"

class TRpSpoolFilter : public TRpCustomPrintFilter {
 public:
  DARUZ_CLASS_NAME(TRpSpoolFilter)
  using TRpCustomPrintFilter::TRpCustomPrintFilter;

  // The whole sheet of the open job in printer canvas pixels (left and top at minus the
  // printable area's offset).
  const TRect& PrinterRect() const { return FPrinterRect; }
  bool DocStarted() const { return FDocStarted; }

 protected:
  // Always a new job, on the storage's paper.
  void DoBeginDoc() override;
  // Ends the open job.
  void DoEndDoc() override;
  void DoNewPage() override;
  // A page on other paper ends the open job and starts the next with the same title.
  void DoDrawPage(TRpGraphicSurface* APage) override;

 private:
  void SetPaper(int AOrientation, double AWidth, double AHeight);

  TRect FPrinterRect;
  bool FDocStarted = false;
  double FPaperWidth = 0;   // millimetres, portrait sense
  double FPaperHeight = 0;
  int FOrientation = 1;     // 1 portrait, 2 landscape
};

// The process-wide spool filter, created without owner on first use.
TRpSpoolFilter* SpoolFilter();
// Frees it (library unload).
void FreeSpoolFilter() noexcept;

// Runs the pages through AFilter, else ChosenFilter, else the spool filter, with the other
// arguments unchanged.
void FilterPages(TRpGraphicStorage* APages, TRpCustomFilter* AFilter, int AFirstPage, int ALastPage,
                 StringView APageSelection, int AOddPages);
