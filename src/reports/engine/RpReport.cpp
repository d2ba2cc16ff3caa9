/*
 * Builds a report's pages by walking its data, keeps them in a page storage, and prints, previews,
 * saves or loads that storage. Prepare runs PrepareSteps, which prints details record by record;
 * FindParentSurface makes a page when one is needed, and AfterSurfaceClose hands it over when it
 * is full. Reports can be chained: each prepares the next, while page counters, progress window,
 * cancel flag and finished pages are those of the first report, reached through Master. The state
 * rsAbout means there are no usable pages yet, so printing, previewing and saving prepare first;
 * loading goes straight to rsReady.
 */
#include "reports/engine/RpReport.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/CommandLine.h"
#include "platform/ui/Presenter.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpDBResult.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpUtils.h"

// ---------------------------------------------------------------- option objects

void TRpCompositeOptions::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TRpCompositeOptions*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  ResetPageNumber = other->ResetPageNumber;
}

TRpPreviewOptions::TRpPreviewOptions(TRpCustomReport* report) : report_(report) {
  Form.Caption = LocaleStrings.LS_PreviewStr;
}

void TRpPreviewOptions::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TRpPreviewOptions*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // The link to the owning report is left out on purpose of the copy: report_ keeps naming the
  // report these options were created for.
  Defaults = other->Defaults;
  Form = other->Form;
}

// ---------------------------------------------------------------- the report

TRpCustomReport::TRpCustomReport(TComponent* owner)
    : TRpCustomSkipper(owner),
      pageSetup_(std::make_unique<TRpPageSetup>(this)),
      compositeOptions_(std::make_unique<TRpCompositeOptions>()),
      previewOptions_(std::make_unique<TRpPreviewOptions>(this)) {
  Margins()->SetDefaults(10, 10, 10, 10);
  SetParentFont(false);
  Font()->SetName(u"Arial");
  Font()->SetSize(10);
  Font()->SetStyle(TFontStyles());
  Font()->SetColor(clBlack);
  SetColor(clWhite);
  SetParentColor(false);
  // Held by a plain pointer because the storage lives as long as it has users; Link makes this
  // report one of them, and Notification clears the pointer if the storage goes first.
  pages_ = new TRpGraphicStorage(nullptr);
  pages_->Link(this);
  UpdatePrinterMetrics();
  SetSizeFixed(true);
  TakePageSize();
  CheckPackVersion(this);
}

// Goes through the setters so that others stop pointing here: the parser's callbacks capture this
// report, and the chain neighbours hold pointers to it. The neighbours are not joined to each
// other, so removing B from A, B, C leaves A and C as two separate chains.
TRpCustomReport::~TRpCustomReport() {
  SetExpressionParser(nullptr);
  SetDefaultFilter(nullptr);
  SetNextReport(nullptr);
  SetPriorReport(nullptr);
  pageSurface_.reset();
  // The storage learns of the report's end through its free notification, where it unlinks
  // the report (and goes when no other user is left).
  pages_ = nullptr;
}

// Walks back to the first report of the chain, which may be this one. The walk ends because
// SetNextReport refuses links that would form a circle.
TRpCustomReport* TRpCustomReport::Master() {
  TRpCustomReport* report = this;
  while (report->priorReport_) report = report->priorReport_;
  return report;
}

const TRpCustomReport* TRpCustomReport::Master() const { return const_cast<TRpCustomReport*>(this)->Master(); }

// Read from the first report, so numbering runs on through the whole chain whichever member is
// asked.
int TRpCustomReport::PageIndex() const { return Master()->pageIndex_; }

int TRpCustomReport::PageNumber() const { return Master()->pageNumber_; }

// ---------------------------------------------------------------- size and margins

void TRpCustomReport::TakePageSize() {
  // The page size in pixels follows from the page setup with its orientation applied; the bounds
  // then take that size while the position stays.
  SetFixedSize(Point(MillimetresToPixels(pageSetup_->OrientedWidth()), MillimetresToPixels(pageSetup_->OrientedHeight())));
  SetBounds(Left(), Top(), FixedSize().X, FixedSize().Y);
}

TPoint TRpCustomReport::ComputeSize() {
  SetFixedSize(Point(MillimetresToPixels(pageSetup_->OrientedWidth()), MillimetresToPixels(pageSetup_->OrientedHeight())));
  return FixedSize();
}

TRect TRpCustomReport::PrinterMarginsInPixels() const {
  const TRpPrinterMetrics& m = printerMetrics_;
  // Without a resolution there is nothing to scale by, and the divisions below would fail, so the
  // margins are zero. The product is formed in 64 bits so that two large values cannot overflow an
  // int.
  if (static_cast<std::int64_t>(m.PPIX) * m.PPIY == 0) return Rect(0, 0, 0, 0);
  // Converts device dots to pixels at 96 per inch: a margin of 50 dots at 300 dots per inch gives
  // 50 * 96 / 300 = 16.
  const int left = RoundHE(m.MarginLeft * 96.0 / m.PPIX);
  const int top = RoundHE(m.MarginTop * 96.0 / m.PPIY);
  const int right = RoundHE(m.MarginRight * 96.0 / m.PPIX);
  const int bottom = RoundHE(m.MarginBottom * 96.0 / m.PPIY);
  // The metrics describe the upright sheet, so landscape turns them a quarter: the sheet's top
  // edge becomes the left side and its right edge the top. Left 16, top 8, right 24, bottom 40
  // become left 8, top 24, right 40, bottom 16.
  if (pageSetup_->Orientation() == poLandscape) return Rect(top, right, bottom, left);
  return Rect(left, top, right, bottom);
}

TRect TRpCustomReport::PrintableRectInPixels() const {
  const TRect m = PrinterMarginsInPixels();
  // Right and Bottom of the margins are distances from the far edges, not coordinates, hence the
  // subtraction.
  return Rect(m.Left, m.Top, Width() - m.Right, Height() - m.Bottom);
}

TRect TRpCustomReport::MarginsInPixels() const {
  TRect margins = TRpCustomSkipper::MarginsInPixels();
  if (!adjustableMargins_) return margins;
  // Each side takes the larger of the two margins, so the layout never reaches into the strip the
  // printer cannot reach: a left margin of 38 against the printer's 16 stays 38, one of 5 becomes
  // 16.
  const TRect printer = PrinterMarginsInPixels();
  return Rect(std::max(margins.Left, printer.Left), std::max(margins.Top, printer.Top),
              std::max(margins.Right, printer.Right), std::max(margins.Bottom, printer.Bottom));
}

// ---------------------------------------------------------------- options

void TRpCustomReport::SetAdjustableMargins(bool value) {
  if (value == adjustableMargins_) return;
  adjustableMargins_ = value;
  // MarginsInPixels depends on this flag, so the bounds have to be worked out again before
  // repainting.
  AdjustBounds();
  Invalidate();
}

void TRpCustomReport::SetPrintQuality(TRpPrintQuality value) {
  if (value == printQuality_) return;
  printQuality_ = value;
  InvalidateTree();
}

void TRpCustomReport::SetShowDesigners(bool value) {
  if (value == showDesigners_) return;
  showDesigners_ = value;
  InvalidateTree();
}

void TRpCustomReport::SetShowTracks(bool value) {
  if (value == showTracks_) return;
  showTracks_ = value;
  InvalidateTree();
}

void TRpCustomReport::SetShowExplosion(bool value) {
  if (value == showExplosion_) return;
  showExplosion_ = value;
  InvalidateTree();
}

void TRpCustomReport::SetTitle(const String& value) {
  if (value == title_) return;
  // The job title follows the title as long as the two are equal, so this test must come before
  // title_ changes. With both "Sales", a new title "Stock" changes both; a job title "Night run"
  // would stay.
  if (jobTitle_ == title_) jobTitle_ = value;
  title_ = value;
}

void TRpCustomReport::SetJobTitle(const String& value) {
  if (value == jobTitle_) return;
  // An empty job title falls back to the title, and from then on follows it again through
  // SetTitle.
  jobTitle_ = value.empty() ? title_ : value;
}

// The filter belongs to someone else. The free notification lets Notification drop the pointer
// when the filter is destroyed, and it is withdrawn from the old filter before the new one is
// taken.
void TRpCustomReport::SetDefaultFilter(TComponent* value) {
  if (value == defaultFilter_) return;
  if (defaultFilter_) defaultFilter_->RemoveFreeNotification(this);
  defaultFilter_ = value;
  if (value) value->FreeNotification(this);
}

// ---------------------------------------------------------------- the chain

void TRpCustomReport::SetNextReport(TRpCustomReport* value) {
  if (value == this || value == nextReport_) return;
  // A link that would close a circle is refused like a link to the report itself.
  for (TRpCustomReport* r = value; r; r = r->nextReport_)
    if (r == this) return;
  // Both ends of a link are kept in step: the former follower loses its prior report, and the new
  // one is first taken from the report it followed. With A before B and C before D, giving A the
  // next report D leaves A before D, and B and C on their own.
  if (TRpCustomReport* old = std::exchange(nextReport_, nullptr)) old->priorReport_ = nullptr;
  if (value) {
    if (value->priorReport_) value->priorReport_->nextReport_ = nullptr;
    value->priorReport_ = this;
  }
  nextReport_ = value;
}

void TRpCustomReport::SetPriorReport(TRpCustomReport* value) {
  if (value == this || value == priorReport_) return;
  if (value) {
    // Setting the link from the other end keeps the circle check and the unlinking in one place.
    // Only a null value is dealt with here, by cutting both ends of the existing link.
    value->SetNextReport(this);
    return;
  }
  if (TRpCustomReport* old = std::exchange(priorReport_, nullptr)) old->nextReport_ = nullptr;
}

TRpCustomControl* TRpCustomReport::ReportPrior() const { return priorReport_; }

TRpCustomControl* TRpCustomReport::ReportNext() const { return nextReport_; }

// The number of reports before this one: 0 for the first, 2 for the third.
int TRpCustomReport::GetCompositeIndex() const {
  int index = 0;
  for (const TRpCustomReport* r = this; r->priorReport_; r = r->priorReport_) ++index;
  return index;
}

// Gives each report of the chain its own macro name: LastPageNumber for the first,
// LastPageNumber_1 for the second, LastPageNumber_2 for the third.
String TRpCustomReport::LastPageNumberMacro() const {
  const int index = GetCompositeIndex();
  return index == 0 ? String(u"LastPageNumber") : u"LastPageNumber_" + IntToStr(index);
}

void TRpCustomReport::Notification(TComponent* component, TOperation operation) {
  TRpCustomSkipper::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == defaultFilter_) defaultFilter_ = nullptr;
  if (component == expressionParser_) expressionParser_ = nullptr;
  if (component == pages_) {
    // The storage was freed under the report: an empty one takes its place.
    pages_ = nullptr;
    // A report that is itself being destroyed must not create a new storage; otherwise one is
    // needed, since other methods use pages_ without a null test.
    if (!HasState(csDestroying)) {
      pages_ = new TRpGraphicStorage(nullptr);
      pages_->Link(this);
    }
  }
}

// ---------------------------------------------------------------- preparing

void TRpCustomReport::Clear() {
  // Resets this report's own pages and counters and not the first report's, so a later report
  // preparing itself does not wipe the pages its forerunners have already delivered. A half-built
  // page is dropped.
  pageSurface_.reset();
  pages_->Clear();
  reportState_ = rsAbout;
  canceled_ = false;
  // The counters start one below the first value because BeforeSurfaceOpen raises them before a
  // page is drawn: the first page gets index 0 and the number firstPageNumber_.
  pageIndex_ = -1;
  pageNumber_ = firstPageNumber_ - 1;
}

void TRpCustomReport::StartPageNumbering() {
  // A new numbering run starts at the first report of the chain and at any report with
  // ResetPageNumber; the others count on from the pages before them. The counter is the first
  // report's, but the starting value is this report's own.
  if (compositeOptions_->ResetPageNumber || !priorReport_) Master()->pageNumber_ = firstPageNumber_ - 1;
}

void TRpCustomReport::UpdatePrinterMetrics() { OutputServices().LoadMetrics(printerMetrics_); }

bool TRpCustomReport::Prepare() {
  PushBoundsRect();
  // Runs on success, failure and rethrow alike, so the bounds pushed above are popped exactly
  // once. In a later report of the chain progress_ is empty, so closing it there leaves the first
  // report's window open.
  TRpFinally restore([this] {
    CloseProgressForm();
    PopBoundsRect();
  });
  prepareError_.clear();
  try {
    return PrepareSteps();
  } catch (Exception& error) {
    // Back to rsAbout, so that the next print or save prepares anew. An error in a later report
    // passes through each Prepare before it up to the first. An abort gives false without a
    // message and leaves prepareError_ empty, which tells it from a real error.
    reportState_ = rsAbout;
    if (priorReport_) throw;  // the first report of the chain reports it
    if (dynamic_cast<EAbort*>(&error)) return false;
    prepareError_ = error.Message();
    ReportPrepareError(error);
    return false;
  }
}

bool TRpCustomReport::PrepareSteps() {
  // Old pages go first, then BeforePrint has its say, the bands are sorted and the records
  // printed; the last page numbers are stored only once all pages of this report exist. The next
  // report is prepared from in here, so this one becomes rsReady only after all that follow it.
  Clear();
  reportState_ = rsWriting;
  reportDateTime_ = Now();
  StartPageNumbering();
  if (Master()->showProgress_) ShowProgressForm();
  SetProgressPhase(LocaleStrings.LS_PreparingReportStr);
  bool printIt = true;
  DoBeforePrint(printIt);
  if (!printIt) {
    // Idle again, so that a later print or save prepares anew.
    reportState_ = rsAbout;
    return false;
  }
  // Done a second time because DoBeforePrint ran in between: a first page number or reset option
  // changed there still takes effect. The bands and printer metrics are likewise taken up only
  // now.
  StartPageNumbering();
  SortBands();
  UpdatePrinterMetrics();
  BeginDoc();
  DataFirst();
  nextReportState_ = nrStart;
  TRpCustomReport* master = Master();
  while (!DataEof() && !master->Canceled()) {
    SetRecordMoved(false);
    PrintDetails();
    // PrintDetails may have moved the data on itself; moving again would skip a record. The flag
    // is cleared before each round so that it speaks for this round alone.
    if (!RecordMoved()) DataNext();
  }
  // Only the last report of the chain enters the closing state; the others announce that another
  // report follows.
  if (nextReport_) {
    nextReportState_ = nrNext;
  } else {
    reportState_ = rsClosing;
    nextReportState_ = nrEnd;
  }
  PrintEmptyPage();
  EndDoc();
  // A cancel leaves the loop early but still ends the document; the exception then takes the abort
  // path in Prepare and skips DoAfterPrint and the reports that follow.
  if (master->Canceled()) throw EAbort(u"Operation aborted");
  DoAfterPrint();

  // Every report of one numbering run ends with the run's last page number.
  const String last = IntToStr(PageNumber());
  TStringList* macros = master->pages_->Macros();
  macros->SetValues(LastPageNumberMacro(), last);
  // Walks back to the start of the numbering run and overwrites the values set earlier. Three
  // reports of 4, 3 and 2 pages, all numbered from 1 without a reset, end with 9 in all three
  // macros. If the second resets, the first keeps 4 and the other two get 5.
  for (TRpCustomReport* r = this; !r->compositeOptions_->ResetPageNumber && r->priorReport_; r = r->priorReport_)
    macros->SetValues(r->priorReport_->LastPageNumberMacro(), last);

  if (nextReport_ && !nextReport_->Prepare()) return false;
  StoreDocumentInfo();
  reportState_ = rsReady;
  return true;
}

void TRpCustomReport::ReportPrepareError(Exception& error) {
  const String message = Name() + u": " + LocaleStrings.LS_PrepareErrorStr + u"\r" + error.ClassName() + u"(" +
                         error.Message() + u")";
  // Without a user the message goes to the log, even when OnPrepareError is set. With a user the
  // handler replaces the message box.
  if (NonInteractiveReports) {
    WriteReportLog(message);
  } else if (OnPrepareError) {
    OnPrepareError(this, error);
  } else {
    CurrentPresenter().MessageBox(message, String(), MB_OK | MB_ICONHAND);
  }
}

void TRpCustomReport::PrintEmptyPage() {
  // Opening a surface is enough to bring a page into being when no detail was printed.
  if (printEmpty_ && DetailCount() == 0) OpenSurface();
}

void TRpCustomReport::StoreDocumentInfo() {
  pages_->SetFirstPageNumber(firstPageNumber_);
  pages_->SetTitle(title_);
  String jobTitle = jobTitle_;
  // The made-up job title, from program path, owner and report name, goes into the storage only;
  // jobTitle_ itself stays empty.
  if (jobTitle.empty()) {
    jobTitle = Format(LocaleStrings.LS_DefaultJobTitle, {HostProgramPath()}) + u": " +
               (Owner() ? Owner()->Name() : String()) + u"." + Name();
  }
  pages_->SetJobTitle(jobTitle);
  // Orientation is stored as 2 for landscape and 1 for portrait; ReadDocumentInfo reads it back
  // the same way.
  pages_->SetOrientation(pageSetup_->Orientation() == poLandscape ? 2 : 1);
  pages_->SetPaperWidth(pageSetup_->PaperWidth());
  pages_->SetPaperHeight(pageSetup_->PaperHeight());
}

void TRpCustomReport::ReadDocumentInfo() {
  firstPageNumber_ = pages_->FirstPageNumber();
  title_ = pages_->Title();
  jobTitle_ = pages_->JobTitle();
  const double width = pages_->PaperWidth();
  const double height = pages_->PaperHeight();
  pageSetup_->SetPaperSize(FindPaperSize(width, height));
  pageSetup_->SetOrientation(pages_->Orientation() == 2 ? poLandscape : poPortrait);
  // Width and height are set last, so the stored measures stand whatever the paper size and
  // orientation set before them.
  pageSetup_->SetPaperWidth(width);
  pageSetup_->SetPaperHeight(height);
}

void TRpCustomReport::EnsurePrepared() {
  // Pages already prepared or loaded are used as they are.
  if (reportState_ == rsAbout) Prepare();
}

// ---------------------------------------------------------------- pages

TRpGraphicSurface* TRpCustomReport::FindParentSurface() {
  // Makes the current page on first demand and returns the same one until AfterSurfaceClose takes
  // it away; the next call then starts a fresh page.
  if (!pageSurface_) {
    auto page = std::make_shared<TRpGraphicSurface>();
    page->SetWidth(Width());
    page->SetHeight(Height());
    page->Open();
    page->SetOrientation(pageSetup_->Orientation() == poLandscape ? 2 : 1);
    page->SetPaperWidth(pageSetup_->PaperWidth());
    page->SetPaperHeight(pageSetup_->PaperHeight());
    pageSurface_ = std::move(page);
  }
  return pageSurface_.get();
}

void TRpCustomReport::BeforeSurfaceOpen() {
  TRpCustomSkipper::BeforeSurfaceOpen();
  TRpCustomReport* master = Master();
  // The index counts every page, the number only those of reports with NumberPages. A one-page
  // cover without numbering has index 0 and leaves the number at 0, so the next report's first
  // page has index 1 and number 1.
  ++master->pageIndex_;
  if (compositeOptions_->NumberPages) ++master->pageNumber_;
}

void TRpCustomReport::SurfaceStart() {
  TRpCustomSkipper::SurfaceStart();
  // The page events lie inside the base class's work: OnPageStarting fires after its start and
  // OnPageEnding before its finish.
  FireEvent(OnPageStarting, this);
}

void TRpCustomReport::SurfaceFinish() {
  FireEvent(OnPageEnding, this);
  TRpCustomSkipper::SurfaceFinish();
}

void TRpCustomReport::AfterSurfaceClose() {
  TRpCustomSkipper::AfterSurfaceClose();
  // Moving the pointer out empties pageSurface_, which is what makes FindParentSurface create the
  // next page. With no page pending there is nothing to store.
  std::shared_ptr<TRpGraphicSurface> page = std::move(pageSurface_);
  if (!page) return;
  // The number is fixed now, while the counter still stands at this page. CompositeIndex is the
  // same index that LastPageNumberMacro puts in its names, so a page can be matched to its
  // report's last page number.
  page->Macros()->SetValues(u"PageNo", IntToStr(PageNumber()));
  page->Macros()->SetValues(u"CompositeIndex", IntToStr(GetCompositeIndex()));
  // Pages from the whole chain are gathered in the first report's storage, in the order they
  // close.
  Master()->pages_->Add(page);
}

// ---------------------------------------------------------------- records and progress

void TRpCustomReport::DataFirst() {
  // Records are counted only when a progress window exists to show them.
  if (Master()->progress_) SetProgressSize(DataCount());
  TRpCustomSkipper::DataFirst();
}

void TRpCustomReport::DataNext() {
  if (Master()->progress_) {
    StepProgress();
    SetProgressPhase(LocaleStrings.LS_PageStr + u" " + IntToStr(PageNumber()));
  }
  TRpCustomSkipper::DataNext();
}

void TRpCustomReport::ShowProgressForm() {
  // Without a user no window is shown.
  if (NonInteractiveReports) return;
  TRpCustomReport* master = Master();
  // The first report owns the window; a later one just moves it to its next level, and does
  // nothing if there is none.
  if (master != this) {
    if (master->progress_) master->progress_->NextLevel();
    return;
  }
  // One level for this report and one for each that follows.
  int levels = 1;
  for (TRpCustomReport* r = nextReport_; r; r = r->nextReport_) ++levels;
  progress_ = OutputServices().CreateProgress(LocaleStrings.LS_PrintingInProgressStr, levels);
  // Cancels the first report, whose flag the record loops of the whole chain test.
  progress_->OnCancel = [this](TObject*, bool&) { Cancel(); };
  progress_->Show();
}

void TRpCustomReport::CloseProgressForm() noexcept { progress_.reset(); }

// This and the two methods below do nothing when no window is shown, so callers need not ask.
void TRpCustomReport::SetProgressSize(int max) {
  if (TRpProgress* progress = Master()->progress_.get()) progress->SetMax(max);
}

void TRpCustomReport::SetProgressPhase(const String& phase) {
  if (TRpProgress* progress = Master()->progress_.get()) progress->StepCaption(phase);
}

void TRpCustomReport::StepProgress() {
  if (TRpProgress* progress = Master()->progress_.get()) progress->Tick();
}

// ---------------------------------------------------------------- output

void TRpCustomReport::DoPrint() {
  TRpOutputServices& services = OutputServices();
  services.SetPaperSize(pageSetup_->PaperWidth(), pageSetup_->PaperHeight(), pageSetup_->Orientation() == poLandscape,
                        pageSetup_->ForceEmulation(), true);
  if (defaultFilter_) services.SetSelectedFilter(defaultFilter_);
  // Page range, parity and copies are reset before the dialog, so that choices from an earlier
  // print do not carry over.
  dialogParams_ = TRpPrintDialogParams();
  services.SetOddEven(odAllPages);
  services.SetCopies(1);
  // Refusing the dialog marks the report as canceled and aborts before any page is prepared.
  if (printDialog_ && !ShowPrintDialog()) {
    canceled_ = true;
    throw EAbort(u"Operation aborted");
  }
  if (reportState_ == rsAbout && !Prepare()) return;
  // The range is cut to the pages that exist, which is known only after preparing: 0 to 99 on a
  // 12-page report becomes 1 to 12.
  dialogParams_.FromPage1 = std::max(dialogParams_.FromPage1, 1);
  dialogParams_.ToPage1 = std::min(dialogParams_.ToPage1, pages_->PageCount());
  const TRpPrintOddEvenPages parity = services.OddEven();
  // The filter takes parity as a number: 1 for odd pages, 2 for even, 0 for all.
  const int oddEven = parity == odOddPagesOnly ? 1 : parity == odEvenPagesOnly ? 2 : 0;
  services.FilterPages(pages_, services.SelectedFilter(), showProgress_, dialogParams_.FromPage1,
                       dialogParams_.ToPage1, dialogParams_.Selection, oddEven);
}

bool TRpCustomReport::ShowPrintDialog() {
  // With nobody to answer, the dialog counts as refused, so DoPrint aborts when the print dialog
  // is switched on.
  if (NonInteractiveReports) return false;
  TRpPrintDialogRequest request;
  request.HelpContext = HelpContext();
  // The page count is known only for a prepared report; otherwise the request keeps its default.
  if (reportState_ == rsReady) request.MaxPage = pages_->PageCount();
  request.Orientation = pageSetup_->Orientation();
  request.Copies = 1;
  if (!OutputServices().ExecutePrintDialog(request)) return false;
  dialogParams_.FromPage1 = request.FromPage;
  dialogParams_.ToPage1 = request.ToPage;
  return true;
}

namespace {

TRpPreviewFormOptions PreviewFormOptionsOf(const TRpPreviewOptions& options, bool modal) {
  TRpPreviewFormOptions form =
      options.Defaults == pdIgnoreDefaults ? options.Form : OutputServices().PreviewDefaults();
  // Modal can only be switched on here: a plain Preview still opens modally if the chosen options
  // ask for it.
  if (modal) form.ShowModal = true;
  return form;
}

}  // namespace

bool TRpCustomReport::Preview(TComponent* preview) {
  // Clear sets the state back to rsAbout, which forces the preparation below even when finished
  // pages exist.
  if (IsDesigning() || forcePrepare_) Clear();
  if (defaultFilter_) OutputServices().SetSelectedFilter(defaultFilter_);
  if (reportState_ == rsAbout && !Prepare()) return false;
  if (preview) {
    OutputServices().SetPreviewPages(preview, pages_);
    return true;
  }
  // Without a user no window opens, yet the result is true because the pages are ready.
  if (!NonInteractiveReports) OutputServices().ShowPreviewForm(pages_, PreviewFormOptionsOf(*previewOptions_, false));
  return true;
}

bool TRpCustomReport::PreviewModal() {
  if (IsDesigning() || forcePrepare_) Clear();
  if (defaultFilter_) OutputServices().SetSelectedFilter(defaultFilter_);
  if (reportState_ == rsAbout && !Prepare()) return false;
  if (!NonInteractiveReports) OutputServices().ShowPreviewForm(pages_, PreviewFormOptionsOf(*previewOptions_, true));
  return true;
}

void TRpCustomReport::SaveToStream(TStream* stream) {
  EnsurePrepared();
  pages_->SaveToStream(stream);
}

void TRpCustomReport::SaveToFile(const String& fileName) {
  EnsurePrepared();
  TRpOutputServices& services = OutputServices();
  // A filter that claims the file's extension writes the file, with all pages, no selection and no
  // parity; any other name gets the storage's own format.
  if (TComponent* filter = services.FindSaveFilterByExt(fileName)) {
    services.SetSaveFilterFileName(filter, fileName);
    services.FilterPages(pages_, filter, showProgress_, 1, INT_MAX, String(), 0);
    return;
  }
  pages_->SaveToFile(fileName);
}

void TRpCustomReport::LoadFromStream(TStream* stream) {
  // Clearing first means that a load that throws leaves the report in rsAbout. The state rsReady
  // at the end keeps later printing or saving from preparing over the loaded pages.
  Clear();
  pages_->LoadFromStream(stream);
  ReadDocumentInfo();
  reportState_ = rsReady;
}

void TRpCustomReport::LoadFromFile(const String& fileName) {
  Clear();
  pages_->LoadFromFile(fileName);
  ReadDocumentInfo();
  reportState_ = rsReady;
}

// ---------------------------------------------------------------- formulas

Variant TRpCustomReport::Parse(TComponent* sender, const String& expression) {
  if (!expressionParser_) return Variant();
  // Remembers which control asks, since ParserResource looks up names from there. The former one
  // is put back even on an exception, so an evaluation started within another does not change the
  // outer one's starting point.
  TComponent* previous = std::exchange(parseInvoker_, sender);
  TRpFinally restore([this, previous] { parseInvoker_ = previous; });
  return expressionParser_->Evaluate(expression);
}

void TRpCustomReport::ReportFilterText(TRpCustomControl* control, String& text, bool& printIt) {
  FireEvent(OnFilterText, control, text, printIt);
}

void TRpCustomReport::SetExpressionParser(TRpExpressionParser* value) {
  if (value == expressionParser_) return;
  // The old parser's callbacks are removed before the new one is connected, so at most one parser
  // calls into this report.
  if (expressionParser_) DetachParser(expressionParser_);
  expressionParser_ = value;
  if (value) AttachParser(value);
}

void TRpCustomReport::AttachParser(TRpExpressionParser* parser) {
  // The callbacks capture this report by pointer, so DetachParser must clear them before the
  // report goes; the destructor does so through SetExpressionParser.
  parser->ResourceProc = [this](TObject*, const String& identifier, const TRpParserArgs& params, Variant& result) {
    ParserResource(identifier, params, result);
  };
  parser->TokenProc = [](TObject*, String&, TRpParserTokenKind&) {};
  parser->FindAgregateProc = [this](TObject*, TObject* owner, const String& name, TObject*& agregate) {
    ParserFindAgregate(owner, name, agregate);
  };
  parser->SetAttributeProc = [this](TObject*, TObject* owner, const String& name, const Variant& value,
                                    bool& handled) { ParserSetAttribute(owner, name, value, handled); };
  parser->GetAttributeProc = [this](TObject*, TObject* owner, const String& name, Variant& value) {
    ParserGetAttribute(owner, name, value);
  };
  parser->FreeNotification(this);
}

void TRpCustomReport::DetachParser(TRpExpressionParser* parser) {
  parser->ResourceProc = nullptr;
  parser->TokenProc = nullptr;
  parser->FindAgregateProc = nullptr;
  parser->SetAttributeProc = nullptr;
  parser->GetAttributeProc = nullptr;
  parser->RemoveFreeNotification(this);
}

namespace {

// The data set of a data-bound text or memo control, or of a skipper; nullptr otherwise.
TDataSet* BoundDataSet(TControl* control) {
  if (auto* text = dynamic_cast<TRpCustomDBText*>(control)) return text->DataSet();
  if (auto* memo = dynamic_cast<TRpCustomDBMemo*>(control)) return memo->DataSet();
  if (auto* skipper = dynamic_cast<TRpCustomSkipper*>(control)) return skipper->DataSet();
  return nullptr;
}

}  // namespace

void TRpCustomReport::ParserResource(const String& identifier, const TRpParserArgs& params, Variant& result) {
  // Resolves a bare name in an expression. If an aggregate is asking, its built-in functions come
  // first, so they win over a field of the same name; then fields are searched. If nothing
  // matches, result stays as it came in.
  auto* aggregate = dynamic_cast<TRpCustomDBResult*>(parseInvoker_);
  if (aggregate) {
    Variant builtIn;
    if (aggregate->BuiltInFunction(identifier, params, expressionParser_->IdentifierId(), builtIn)) {
      result = builtIn;
      return;
    }
  }
  // Searches from the asking control outwards through its parents, and the first data set that has
  // the field wins. For a text bound to A inside a skipper bound to B, a name missing in A is
  // still found in B.
  for (TControl* control = dynamic_cast<TControl*>(parseInvoker_); control; control = control->Parent()) {
    TDataSet* dataSet = BoundDataSet(control);
    if (!dataSet) continue;
    TField* field = dataSet->FindField(identifier);
    if (!field) continue;
    // An aggregate that counts nulls gets the field type's default in place of null; other callers
    // see the null. Either way the search ends at this field.
    if (field->IsNull() && aggregate && aggregate->ComputeNulls()) result = DefaultFieldValue(field);
    else result = field->AsVariant();
    return;
  }
}

void TRpCustomReport::ParserFindAgregate(TObject* owner, const String& name, TObject*& agregate) {
  auto* component = dynamic_cast<TComponent*>(owner);
  if (!component) return;
  // Looks at directly owned components only, matching the name or a control's friendly name
  // without regard to case; the first match wins.
  for (int i = 0; i < component->ComponentCount(); ++i) {
    TComponent* owned = component->Components(i);
    auto* control = dynamic_cast<TRpCustomControl*>(owned);
    if (SameText(owned->Name(), name) || (control && SameText(control->FriendlyName(), name))) {
      agregate = owned;
      return;
    }
  }
}

void TRpCustomReport::ParserGetAttribute(TObject* owner, const String& name, Variant& value) {
  // A data source stands for its data set, so both give the named field's value. An unknown field
  // or another kind of object leaves value unchanged.
  if (auto* source = dynamic_cast<TDataSource*>(owner)) owner = source->DataSet();
  if (auto* dataSet = dynamic_cast<TDataSet*>(owner)) {
    if (TField* field = dataSet->FindField(name)) value = field->AsVariant();
  } else if (auto* control = dynamic_cast<TRpCustomControl*>(owner)) {
    value = control->ValueForExpression(name);
  } else if (auto* font = dynamic_cast<TFont*>(owner)) {
    // A font ignores the attribute name and yields its name and size, such as "Arial 10".
    value = Variant(font->Name() + u" " + IntToStr(font->Size()));
  }
}

void TRpCustomReport::ParserSetAttribute(TObject* owner, const String& name, const Variant& value, bool& handled) {
  // For objects that are not report controls, handled keeps the caller's value.
  if (auto* control = dynamic_cast<TRpCustomControl*>(owner)) handled = control->AssignFromExpression(name, value);
}

// ---------------------------------------------------------------- design time

void TRpCustomReport::PaintScreenBackground(const TRect& rect) {
  // The base background is drawn first, then the strips outside the printable area are painted
  // over it. A side without a strip is skipped; the strips overlap in the corners, which does not
  // show because they share one solid colour.
  TRpCustomSkipper::PaintScreenBackground(rect);
  const TRect printable = PrintableRectInPixels();
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(static_cast<TColor>(0xF4F4F4));
  if (printable.Left > rect.Left) canvas->FillRect(Rect(rect.Left, rect.Top, printable.Left, rect.Bottom));
  if (printable.Right < rect.Right) canvas->FillRect(Rect(printable.Right, rect.Top, rect.Right, rect.Bottom));
  if (printable.Top > rect.Top) canvas->FillRect(Rect(rect.Left, rect.Top, rect.Right, printable.Top));
  if (printable.Bottom < rect.Bottom) canvas->FillRect(Rect(rect.Left, printable.Bottom, rect.Right, rect.Bottom));
}

void TRpCustomReport::Paint() {
  TRpCustomSkipper::Paint();
  // Drawn after the base class, so the label lies on top of the page.
  if (showDesigners_) PaintDesignLabel(u"Report " + Name(), true);
}
