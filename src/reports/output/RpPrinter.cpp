/*
 * Keeps the process's one printer wrapper and the backend it works through, both made on first
 * use. The wrapper holds a printer list and a selected index, and passes settings, capabilities
 * and jobs to the backend under the selected printer's name. Paper size and duplex are written
 * into the backend's device settings before BeginDoc, which puts them in the job request; NewPage,
 * Canvas and EndDoc then act on that job. The backend must outlive the wrapper, which holds a
 * reference to it.
 */
#include "reports/output/RpPrinter.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpPaperSize.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpCupsBackend.h"

namespace {

// Stands in the port field of a list entry until PrinterPort looks the port up.
constexpr char16_t kUnresolvedPort[] = u"?";

std::unique_ptr<TRpPrinterWrapper>& Instance() {
  // Never destroyed: the library's unload step (run by atexit) frees the object, and a
  // function-local static made after that registration would be destroyed before it.
  static auto* const wrapper = new std::unique_ptr<TRpPrinterWrapper>();
  return *wrapper;
}

std::unique_ptr<TRpPrinterBackend>& Installed() {
  // Never destroyed, as the wrapper's slot.
  static auto* const backend = new std::unique_ptr<TRpPrinterBackend>();
  return *backend;
}

}  // namespace

// Cuts at the first " on ": "Laser on srv" gives "Laser". A name without it comes back whole.
String PrinterBaseName(const String& name) {
  const std::size_t at = name.find(u" on ");
  return at == String::npos ? name : name.substr(0, at);
}

TRpPrinterBackend& PrinterBackend() {
  auto& backend = Installed();
  if (!backend) backend = std::make_unique<TRpCupsPrinterBackend>();
  return *backend;
}

// References obtained earlier from PrinterWrapper are dead after this call. The result is null
// when no backend was in place, and installing null makes the next PrinterBackend call create the
// CUPS one.
std::unique_ptr<TRpPrinterBackend> InstallPrinterBackend(std::unique_ptr<TRpPrinterBackend> backend) {
  // The wrapper refers to the backend: it goes first.
  FreePrinterWrapper();
  std::unique_ptr<TRpPrinterBackend> previous = std::move(Installed());
  Installed() = std::move(backend);
  return previous;
}

void FinalizePrinterBackend() noexcept {
  FreePrinterWrapper();
  Installed().reset();
}

TRpPrinterWrapper& PrinterWrapper() {
  auto& wrapper = Instance();
  if (!wrapper) wrapper = std::make_unique<TRpPrinterWrapper>(PrinterBackend());
  return *wrapper;
}

void FreePrinterWrapper() noexcept { Instance().reset(); }

TRpPrinterWrapper::TRpPrinterWrapper(TRpPrinterBackend& backend) : backend_(backend) {}

TRpPrinterWrapper::~TRpPrinterWrapper() = default;

// ---------------------------------------------------------------- the platform's printer state

const std::vector<String>& TRpPrinterWrapper::SystemPrinters() {
  if (!systemPrinters_) systemPrinters_ = std::make_unique<std::vector<String>>(backend_.PrinterNames());
  return *systemPrinters_;
}

// Any index outside the list ends as -1, meaning nothing selected; that includes a default the
// backend reports outside the list.
void TRpPrinterWrapper::SelectSystemPrinter(int index) {
  // -1 stands for the system's default printer.
  if (index == -1) index = backend_.DefaultPrinter();
  const int count = static_cast<int>(SystemPrinters().size());
  systemIndex_ = index >= 0 && index < count ? index : -1;
}

// Reads only the list already loaded, so before the first SystemPrinters call it answers empty, as
// it does with no selection.
String TRpPrinterWrapper::SystemPrinterName() const {
  if (!systemPrinters_ || systemIndex_ < 0 || systemIndex_ >= static_cast<int>(systemPrinters_->size())) return String();
  return (*systemPrinters_)[static_cast<std::size_t>(systemIndex_)];
}

void TRpPrinterWrapper::ResetPrinterDevMode() {
  const String name = SystemPrinterName();
  if (!name.empty()) backend_.ResetDeviceMode(name);
}

// Null when there is no printer. SetDuplex and SetPaperSize write through this pointer, and
// BeginDoc reads the settings back the same way.
TRpDeviceSettings* TRpPrinterWrapper::SelectedDeviceMode() {
  EnsurePrinterIndex();
  const String name = SystemPrinterName();
  return name.empty() ? nullptr : backend_.DeviceMode(name);
}

// ---------------------------------------------------------------- list and selection

TStringList* TRpPrinterWrapper::NeedPrinters() {
  if (!FPrinters) {
    FPrinters = std::make_unique<TStringList>();
    LoadPrinters();
  }
  return FPrinters.get();
}

// Entries have the form "name|port" and keep the order of SystemPrinters, so systemIndex_ is valid
// for both lists.
void TRpPrinterWrapper::LoadPrinters() {
  FPrinters->Clear();
  for (const String& name : SystemPrinters()) FPrinters->Add(name + u"|" + kUnresolvedPort);
}

TStringList* TRpPrinterWrapper::Printers() { return NeedPrinters(); }

// With nothing selected it falls back to the first printer; false means the list is empty.
bool TRpPrinterWrapper::EnsurePrinterIndex() {
  if (systemIndex_ == -1 && NeedPrinters()->Count() > 0) SelectSystemPrinter(0);
  return systemIndex_ != -1;
}

bool TRpPrinterWrapper::SelectedIndexValid() {
  if (!EnsurePrinterIndex()) return false;
  return systemIndex_ >= 0 && systemIndex_ < NeedPrinters()->Count();
}

// The selection is kept by position, cut to the new list's end: index 4 with three printers left
// becomes 2. With no earlier selection the minimum is -1, which picks the default printer again.
// Ports already looked up are lost with the old list.
void TRpPrinterWrapper::Refresh() {
  FPrinters.reset();
  const int remembered = systemIndex_;
  systemPrinters_.reset();
  systemIndex_ = -1;
  backend_.Refresh();
  SelectSystemPrinter(-1);
  const int last = static_cast<int>(SystemPrinters().size()) - 1;
  SelectSystemPrinter(std::min(remembered, last));
}

String TRpPrinterWrapper::GetPrinterNames(int AIndex) { return ExtractField(NeedPrinters()->Strings(AIndex), 1, u'|'); }

String TRpPrinterWrapper::GetPrinterPorts(int AIndex) { return ExtractField(NeedPrinters()->Strings(AIndex), 2, u'|'); }

String TRpPrinterWrapper::GetPrinterDisplays(int AIndex) {
  if (AIndex == -1) return String();
  const String entry = NeedPrinters()->Strings(AIndex);
  const String name = ExtractField(entry, 1, u'|');
  const String port = ExtractField(entry, 2, u'|');
  // The port is shown only once it is known and differs from the name.
  if (port != name && port != kUnresolvedPort) return name + u" " + LocaleStrings.LS_AtStr + u" " + port;
  return name;
}

int TRpPrinterWrapper::PrinterIndex() {
  EnsurePrinterIndex();
  return systemIndex_;
}

// An index out of range, -1 included, leaves the selection as it was, unlike SelectSystemPrinter.
void TRpPrinterWrapper::SetPrinterIndex(int value) {
  if (value >= 0 && value < NeedPrinters()->Count()) SelectSystemPrinter(value);
}

String TRpPrinterWrapper::PrinterName() {
  if (!SelectedIndexValid()) return String();
  // FPrinters can be used directly here because SelectedIndexValid has just built it through
  // NeedPrinters.
  return ExtractField(FPrinters->Strings(systemIndex_), 1, u'|');
}

// Both sides lose their port field and any " on " suffix and are compared without regard to case,
// so "laser on srv" selects "Laser". The first match wins; without a match the selection stays.
void TRpPrinterWrapper::SetPrinterName(const String& value) {
  const String key = PrinterBaseName(ExtractField(value, 1, u'|'));
  TStringList* printers = NeedPrinters();
  for (int i = 0; i < printers->Count(); ++i) {
    if (AnsiSameText(PrinterBaseName(ExtractField(printers->Strings(i), 1, u'|')), key)) {
      SetPrinterIndex(i);
      return;
    }
  }
}

String TRpPrinterWrapper::PrinterPort() {
  if (!SelectedIndexValid()) return String();
  const String entry = FPrinters->Strings(systemIndex_);
  const String stored = ExtractField(entry, 2, u'|');
  if (stored != kUnresolvedPort) return stored;
  ResetPrinterDevMode();
  const TPrinterInfo info = backend_.PrinterInfo(SystemPrinterName());
  const String port = info.ServerName.empty() ? info.PrinterPort : info.ServerName + u"\\" + info.ShareName;
  // Stores the port in the entry, so the backend is asked once per printer until Refresh rebuilds
  // the list.
  FPrinters->Put(systemIndex_, ReplaceField(entry, 2, port, u'|'));
  return port;
}

// ---------------------------------------------------------------- settings

bool TRpPrinterWrapper::Duplex() {
  const TRpDeviceSettings* mode = SelectedDeviceMode();
  return mode && mode->Duplex != DMDUP_SIMPLEX;
}

void TRpPrinterWrapper::SetDuplex(bool value) {
  TRpDeviceSettings* mode = SelectedDeviceMode();
  if (!mode) return;
  if (value) {
    mode->Duplex = DMDUP_VERTICAL;
    mode->Fields |= DM_DUPLEX;
  } else {
    mode->Duplex = DMDUP_SIMPLEX;
    mode->Fields &= ~DM_DUPLEX;
  }
}

bool TRpPrinterWrapper::SupportsDuplex() {
  EnsurePrinterIndex();
  const String name = SystemPrinterName();
  return !name.empty() && backend_.SupportsDuplex(name);
}

// Refreshes first, so the check runs against the current printers; the result says whether the
// selected one can be opened.
bool TRpPrinterWrapper::ExecuteSetup() {
  Refresh();
  const String name = PrinterName();
  return !name.empty() && backend_.CanOpen(name);
}

void TRpPrinterWrapper::SetPaperSize(double APaperWidthMM, double APaperHeightMM, bool AOrientationLandscape,
                                     bool AForceEmulation, bool ASetPaperBin) {
  (void)ASetPaperBin;  // no paper bin is ever selected
  const TRpPaperRequest paper = GetPaperInfo(AOrientationLandscape, APaperWidthMM, APaperHeightMM, AForceEmulation);
  if (EnsurePrinterIndex()) {
    TRpDeviceSettings* mode = SelectedDeviceMode();
    if (!mode) {
      ResetPrinterDevMode();
      mode = SelectedDeviceMode();
    }
    if (!mode) throw EAbort(u"Operation aborted");
    // The flags as they were before this call; they decide below whether the orientation may be
    // written.
    const unsigned found = mode->Fields;
    mode->Fields |= DM_PAPERSIZE;
    mode->PaperSize = paper.Code;
    if (paper.Code == DMPAPER_USER) {
      if (paper.Width != 0) {
        mode->Fields |= DM_PAPERWIDTH;
        // Device settings count in tenths of a millimetre: 210 becomes 2100. A zero dimension
        // leaves the stored value and its flag alone.
        mode->PaperWidth = RoundHE(paper.Width * 10);
      }
      if (paper.Height != 0) {
        mode->Fields |= DM_PAPERLENGTH;
        mode->PaperLength = RoundHE(paper.Height * 10);
      }
    }
    if (found & DM_ORIENTATION) mode->Orientation = paper.Orientation;
  }
  // Set even without a printer, since LoadMetrics and BeginDoc pass it on.
  landscape_ = paper.Orientation != 1;
}

// Does not report failure: an Exception raised in the block, including the two thrown here, leads
// to the fixed metrics in the handler.
void TRpPrinterWrapper::LoadMetrics(TRpPrinterMetrics& APrinterMetrics) {
  try {
    if (!EnsurePrinterIndex()) throw Exception(u"Nenhuma impressora selecionada.");
    std::optional<TRpDeviceCaps> caps = backend_.Capabilities(SystemPrinterName(), landscape_);
    if (!caps) {
      ResetPrinterDevMode();
      caps = backend_.Capabilities(SystemPrinterName(), landscape_);
    }
    if (!caps) throw Exception(u"Handle não disponível.");
    TRpPrinterMetrics& m = APrinterMetrics;
    m.PPIX = caps->LogPixelsX;
    m.PPIY = caps->LogPixelsY;
    m.PhysicalWidth = caps->PhysicalWidth;
    m.PhysicalHeight = caps->PhysicalHeight;
    m.MarginLeft = caps->PhysicalOffsetX;
    m.MarginTop = caps->PhysicalOffsetY;
    m.ClientWidth = caps->HorzRes;
    m.ClientHeight = caps->VertRes;
    // What remains after the left margin and the printable width: 2550 - 75 - 2400 = 75.
    m.MarginRight = m.PhysicalWidth - m.MarginLeft - m.ClientWidth;
    m.MarginBottom = m.PhysicalHeight - m.MarginTop - m.ClientHeight;
  } catch (const Exception&) {
    // A Letter sheet at 300 dots per inch with a quarter inch unprintable on each side.
    APrinterMetrics = TRpPrinterMetrics{300, 300, 2550, 3300, 75, 75, 75, 75, 2400, 3150};
  }
}

// ---------------------------------------------------------------- the job

void TRpPrinterWrapper::BeginDoc(const String& ATitle) {
  // One job at a time: EndDoc must come before the next BeginDoc.
  if (job_) throw Exception(u"Impressão já em andamento.");
  if (!EnsurePrinterIndex()) throw Exception(u"Nenhuma impressora selecionada.");
  TRpJobRequest request;
  request.Printer = SystemPrinterName();
  request.Title = ATitle;
  request.Copies = copies_;
  request.Landscape = landscape_;
  if (const TRpDeviceSettings* mode = SelectedDeviceMode()) request.Settings = *mode;
  job_ = backend_.StartJob(request);
  // Gives the canvas font the printer's vertical resolution, so that point sizes come out right on
  // paper; skipped when the capabilities can't be had.
  if (const std::optional<TRpDeviceCaps> caps = backend_.Capabilities(request.Printer, landscape_))
    job_->Canvas()->Font()->SetPixelsPerInch(caps->LogPixelsY);
}

void TRpPrinterWrapper::NewPage() {
  if (job_) job_->NewPage();
}

void TRpPrinterWrapper::EndDoc() {
  if (!job_) return;
  const int selected = systemIndex_;
  // Taken out of job_ first, so the wrapper is ready for a new job even if ending this one throws.
  // The job is destroyed on return.
  const std::unique_ptr<TRpPrintJob> job = std::move(job_);
  job->EndDoc();
  systemIndex_ = selected;
}

// Null outside BeginDoc and EndDoc, and the pointer is not to be kept beyond the job.
TCanvas* TRpPrinterWrapper::Canvas() const { return job_ ? job_->Canvas() : nullptr; }
