#pragma once
// The report: the outermost pager, a record loop whose area is one sheet of paper. It owns the
// page setup, the prepared pages and the page being drawn; Prepare turns its records into
// pages, numbers them and chains on into the reports linked after it (one document, one page
// storage: the first report's). The pages then go to a print or save filter, or the preview,
// through the output services (RpOutputServices.h), or are saved and loaded as a page file.
//
// A preparation never raises to its caller: a failure ends it with false and is reported once,
// by the first report of the chain, to the report log when NonInteractiveReports is set, else
// to OnPrepareError, else in a message box. A cancel is silent.
//
// Geometry is report pixels (96 per inch, y downwards); paper sizes are millimetres. Reports
// belong to the main thread.
#include <functional>
#include <memory>

#include "platform/Persistent.h"
#include "reports/engine/RpOutputServices.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpParser.h"

class TRpExpressionParser;
class TRpGraphicStorage;
class TRpGraphicSurface;
class TRpPageSetup;
class TStream;

enum TRpReportState { rsAbout, rsWriting, rsClosing, rsReady };
enum TNextReportState { nrStart, nrNext, nrEnd };
enum TRpPrintQuality { pqFullFeature, pqFixedOnly };
enum TRpPreviewOptionsDefaults { pdUseDefaults, pdIgnoreDefaults };

using TRpPrepareErrorEvent = std::function<void(TObject* sender, Exception& error)>;

// How a report's pages are numbered in a chain.
class TRpCompositeOptions : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpCompositeOptions)
  // Restart the numbering at this report's FirstPageNumber.
  bool ResetPageNumber = false;
  // Count this report's pages.
  bool NumberPages = true;
  // Copies ResetPageNumber only.
  void Assign(TPersistent* source) override;
};

// How the report's preview window shows.
class TRpPreviewOptions : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TRpPreviewOptions)
  explicit TRpPreviewOptions(TRpCustomReport* report);
  TRpCustomReport* ParentReport() const { return report_; }
  // pdUseDefaults: the process-wide preview defaults are shown instead of these values.
  TRpPreviewOptionsDefaults Defaults = pdUseDefaults;
  // The window settings; Caption starts as LS_PreviewStr.
  TRpPreviewFormOptions Form;
  // Copies all nine settings.
  void Assign(TPersistent* source) override;

 private:
  TRpCustomReport* report_;
};

// The pages chosen in the print dialog (1-based) and the selection text.
struct TRpPrintDialogParams {
  int FromPage1 = 1;
  int ToPage1 = 2147483647;
  String Selection;
};

class TRpCustomReport : public TRpCustomSkipper {
 public:
  DARUZ_CLASS_NAME(TRpCustomReport)
  // Margins 10 mm, Arial 10 points black, white, A4 portrait, printer metrics loaded, an empty
  // page storage linked; then the pack's version check.
  explicit TRpCustomReport(TComponent* owner);
  // Leaves the chain; the pages unlink the report (the storage goes when no other user is left).
  ~TRpCustomReport() override;

  // ---- pages
  TRpPageSetup* PageSetup() const { return pageSetup_.get(); }
  // The prepared pages (never nullptr while the report lives).
  TRpGraphicStorage* Pages() const { return pages_; }
  // The index of the page being drawn in the master's storage.
  int PageIndex() const;
  // The current page number of the chain (the master's).
  int PageNumber() const;
  int FirstPageNumber() const { return firstPageNumber_; }
  void SetFirstPageNumber(int value) { firstPageNumber_ = value; }
  TRpCompositeOptions* CompositeOptions() const { return compositeOptions_.get(); }
  TRpPreviewOptions* PreviewOptions() const { return previewOptions_.get(); }

  // ---- the chain; links are mutual and a report never links to itself
  TRpCustomReport* PriorReport() const { return priorReport_; }
  void SetPriorReport(TRpCustomReport* value);
  TRpCustomReport* NextReport() const { return nextReport_; }
  void SetNextReport(TRpCustomReport* value);
  // NextReport steps from the master to this report (0 for the master).
  int GetCompositeIndex() const;
  // "LastPageNumber" for the master, "LastPageNumber_" and the composite index for the others.
  String LastPageNumberMacro() const;

  // ---- state
  TRpReportState ReportState() const { return reportState_; }
  TNextReportState NextReportState() const { return nextReportState_; }
  bool Canceled() const { return canceled_; }

  // ---- options
  bool PrintDialog() const { return printDialog_; }
  void SetPrintDialog(bool value) { printDialog_ = value; }
  bool PrintEmpty() const { return printEmpty_; }
  void SetPrintEmpty(bool value) { printEmpty_ = value; }
  bool ShowProgress() const { return showProgress_; }
  void SetShowProgress(bool value) { showProgress_ = value; }
  bool ForcePrepare() const { return forcePrepare_; }
  void SetForcePrepare(bool value) { forcePrepare_ = value; }
  // Each margin at least the printer's unprintable margin on that side.
  bool AdjustableMargins() const { return adjustableMargins_; }
  void SetAdjustableMargins(bool value);
  TRpPrintQuality PrintQuality() const { return printQuality_; }
  void SetPrintQuality(TRpPrintQuality value);
  bool ShowDesigners() const { return showDesigners_; }
  void SetShowDesigners(bool value);
  bool ShowTracks() const { return showTracks_; }
  void SetShowTracks(bool value);
  bool ShowExplosion() const { return showExplosion_; }
  void SetShowExplosion(bool value);
  const String& Title() const { return title_; }
  // A new title carries JobTitle along when JobTitle equalled the old one.
  void SetTitle(const String& value);
  const String& JobTitle() const { return jobTitle_; }
  // An empty value stores Title.
  void SetJobTitle(const String& value);
  // The filter used to print (a print filter of the output subsystem; not owned).
  TComponent* DefaultFilter() const { return defaultFilter_; }
  void SetDefaultFilter(TComponent* value);
  // The parser of the report's formulas (not owned); the report attaches its callbacks.
  TRpExpressionParser* ExpressionParser() const { return expressionParser_; }
  void SetExpressionParser(TRpExpressionParser* value);
  const TRpPrinterMetrics& PrinterMetrics() const { return printerMetrics_; }
  const TRpPrintDialogParams& PrintDialogParams() const { return dialogParams_; }

  // ---- operations
  // Runs the report and the reports chained after it into pages; true on success. Never
  // raises an Exception (see above).
  bool Prepare();
  // The message of the error that ended the last preparation of this report (the first of its
  // chain); "" after a success, a cancel or a report that did not print.
  const String& PrepareErrorMessage() const { return prepareError_; }
  // Frees the page being drawn, empties the pages, rsAbout, not canceled.
  void Clear();
  // The loops stop at their next test.
  void Cancel() { canceled_ = true; }
  // Prepares (always with ForcePrepare, else from rsAbout) and shows the pages in preview, or
  // in the preview window when preview is nullptr; false when the preparation fails.
  bool Preview(TComponent* preview);
  bool PreviewModal();
  void ClosePreview() { previewClosed_ = true; }
  bool PreviewClosed() const { return previewClosed_; }
  // The print dialog with the pages chosen into PrintDialogParams; false on Cancel. Without a
  // user (NonInteractiveReports) no dialog is shown and the answer is false.
  bool ShowPrintDialog();
  // Prepares from rsAbout, then writes the page set (RpGraphicStorage.h).
  void SaveToStream(TStream* stream);
  // Prepares from rsAbout; a save filter registered for the file's extension writes the file,
  // otherwise the page set is written.
  void SaveToFile(const String& fileName);
  // Loaded pages are ready: rsReady, page setup and titles from the page set.
  void LoadFromStream(TStream* stream);
  void LoadFromFile(const String& fileName);
  // The formula's value with sender as the asking control; Empty without a parser. The
  // parser's errors pass on.
  Variant Parse(TComponent* sender, const String& expression);
  // The progress window of the master (nothing without one).
  void SetProgressSize(int max);
  void SetProgressPhase(const String& phase);
  void StepProgress();
  // The printer's unprintable margins in report pixels (turned for landscape).
  TRect PrinterMarginsInPixels() const;
  // The page less the printer's margins.
  TRect PrintableRectInPixels() const;
  // The margins in pixels; with AdjustableMargins raised to the printer's.
  TRect MarginsInPixels() const override;
  // The page being drawn, created and opened on demand.
  TRpGraphicSurface* FindParentSurface() override;
  // The page size, whatever is asked.
  TPoint ComputeSize() override;
  void DataFirst() override;
  void DataNext() override;

  // ---- roles
  TRpCustomReport* AsReportControl() override { return this; }
  bool ReportPreparing() const override { return reportState_ == rsWriting || reportState_ == rsClosing; }
  bool ReportFullFeature() const override { return printQuality_ == pqFullFeature; }
  void ReportFilterText(TRpCustomControl* control, String& text, bool& printIt) override;
  TRpCustomControl* ReportPrior() const override;
  TRpCustomControl* ReportNext() const override;
  Variant ReportParse(TComponent* invoker, const String& expression) override { return Parse(invoker, expression); }
  bool ReportCanceled() const override { return Canceled(); }
  // The moment the last preparation started (days since 1899-12-30).
  TDateTime ReportDateTime() const override { return reportDateTime_; }
  int ReportPageNumber() const override { return PageNumber(); }
  String ReportTitle() const override { return title_; }
  String ReportLastPageNumberMacro() const override { return LastPageNumberMacro(); }
  bool ReportAtStart() const override { return nextReportState_ == nrStart; }
  bool ReportClosing() const override { return reportState_ == rsClosing; }
  bool ReportShowsDesigners() const override { return showDesigners_; }
  bool ReportShowsTracks() const override { return showTracks_; }

  TNotifyEvent OnPageStarting;
  TNotifyEvent OnPageEnding;
  TRpBeforeTextEvent OnFilterText;
  TRpPrepareErrorEvent OnPrepareError;

 protected:
  // Prints the prepared pages through the selected print filter (preparing from rsAbout).
  void DoPrint() override;
  void BeforeSurfaceOpen() override;
  void SurfaceStart() override;
  void SurfaceFinish() override;
  // The page gets its macros and goes to the master's storage.
  void AfterSurfaceClose() override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void PaintScreenBackground(const TRect& rect) override;

 private:
  // The preparation proper; raises.
  bool PrepareSteps();
  // Reports a preparation failure (see above); a report with a PriorReport raises it on.
  void ReportPrepareError(Exception& error);
  void UpdatePrinterMetrics();
  void ShowProgressForm();
  void CloseProgressForm() noexcept;
  void PrintEmptyPage();
  void StoreDocumentInfo();
  void ReadDocumentInfo();
  void EnsurePrepared();
  void StartPageNumbering();
  // The master report (this one when it has no prior).
  TRpCustomReport* Master();
  const TRpCustomReport* Master() const;
  void TakePageSize();
  void AttachParser(TRpExpressionParser* parser);
  void DetachParser(TRpExpressionParser* parser);
  // The parser's hooks.
  void ParserResource(const String& identifier, const TRpParserArgs& params, Variant& result);
  void ParserFindAgregate(TObject* owner, const String& name, TObject*& agregate);
  void ParserGetAttribute(TObject* owner, const String& name, Variant& value);
  void ParserSetAttribute(TObject* owner, const String& name, const Variant& value, bool& handled);

  std::unique_ptr<TRpPageSetup> pageSetup_;
  std::unique_ptr<TRpCompositeOptions> compositeOptions_;
  std::unique_ptr<TRpPreviewOptions> previewOptions_;
  TRpGraphicStorage* pages_ = nullptr;               // linked user, not owned
  std::shared_ptr<TRpGraphicSurface> pageSurface_;  // the page being drawn
  TRpCustomReport* priorReport_ = nullptr;
  TRpCustomReport* nextReport_ = nullptr;
  int firstPageNumber_ = 1;
  int pageNumber_ = 0;  // the chain's current number, kept by the master
  int pageIndex_ = 0;   // kept by the master
  TRpReportState reportState_ = rsAbout;
  TNextReportState nextReportState_ = nrStart;
  bool canceled_ = false;
  TDateTime reportDateTime_ = 0;
  bool printDialog_ = true;
  bool printEmpty_ = true;
  bool showProgress_ = true;
  bool forcePrepare_ = true;
  bool adjustableMargins_ = false;
  TRpPrintQuality printQuality_ = pqFullFeature;
  bool showDesigners_ = true;
  bool showTracks_ = true;
  bool showExplosion_ = false;
  String title_;
  String jobTitle_;
  TComponent* defaultFilter_ = nullptr;
  TRpExpressionParser* expressionParser_ = nullptr;
  TRpPrinterMetrics printerMetrics_;
  TRpPrintDialogParams dialogParams_;
  std::unique_ptr<TRpProgress> progress_;  // the master's, during a preparation
  TComponent* parseInvoker_ = nullptr;
  bool previewClosed_ = false;
  String prepareError_;
};

class TRpReport : public TRpCustomReport {
 public:
  DARUZ_CLASS_NAME(TRpReport)
  using TRpCustomReport::TRpCustomReport;
  using TRpCustomControl::BeforePrint;
};
