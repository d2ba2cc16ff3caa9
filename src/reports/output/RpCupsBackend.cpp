#include "reports/output/RpCupsBackend.h"

#include <cups/cups.h>

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPaperSize.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpPDFFilter.h"
#include "reports/output/RpSurfaceCanvas.h"

namespace {

// A queue's device: its paper at the report's own resolution.
constexpr int kDevicePixelsPerInch = 96;
constexpr int kPaperA4 = 9;

// The authority of a URI ("user:pass@host:631" of "ipp://user:pass@host:631/printers/q") and
// where it starts; npos when the URI has none.
std::size_t AuthorityStart(const std::string& uri) {
  const std::size_t scheme = uri.find("://");
  return scheme == std::string::npos ? std::string::npos : scheme + 3;
}

std::size_t AuthorityEnd(const std::string& uri, std::size_t start) {
  const std::size_t end = uri.find_first_of("/?#", start);
  return end == std::string::npos ? uri.size() : end;
}

// The host of a URI, without user information and port.
std::string UriHost(const std::string& uri) {
  const std::size_t start = AuthorityStart(uri);
  if (start == std::string::npos) return std::string();
  std::string authority = uri.substr(start, AuthorityEnd(uri, start) - start);
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  if (!authority.empty() && authority.front() == '[') {  // an IPv6 literal keeps its colons
    const std::size_t close = authority.find(']');
    return close == std::string::npos ? authority : authority.substr(0, close + 1);
  }
  const std::size_t colon = authority.find(':');
  return colon == std::string::npos ? authority : authority.substr(0, colon);
}

// The last segment of a URI's path ("q" of ".../printers/q").
std::string UriLastSegment(const std::string& uri) {
  const std::size_t start = AuthorityStart(uri);
  const std::size_t from = start == std::string::npos ? 0 : AuthorityEnd(uri, start);
  std::string path = uri.substr(from);
  const std::size_t query = path.find_first_of("?#");
  if (query != std::string::npos) path.erase(query);
  while (!path.empty() && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasTypeBit(const TRpCupsDestination& dest, unsigned bit) {
  const std::string type = dest.Option("printer-type");
  if (type.empty()) return false;
  try {
    return (std::stoul(type) & bit) != 0;
  } catch (const std::exception&) {  // not a number: no such capability
    return false;
  }
}

// One job: each sheet a page surface in a page storage (kept in the storage's temporary file,
// so memory stays flat in the page count), written as a PDF and handed to the queue at the end.
class CupsJob final : public TRpPrintJob {
 public:
  CupsJob(TRpCupsSystem& system, const TRpJobRequest& request, const TRpDeviceCaps& caps)
      : system_(system), request_(request), caps_(caps), holder_(new TComponent(nullptr)),
        pages_(new TRpGraphicStorage(holder_.get())) {
    StartSheet();
  }
  ~CupsJob() override {
    canvas_.SetSurface(nullptr);
    sheet_.reset();
  }

  TCanvas* Canvas() override { return &canvas_; }

  void NewPage() override {
    StoreSheet();
    StartSheet();
  }

  void EndDoc() override {
    StoreSheet();
    if (pages_->PageCount() == 0) return;  // nothing drawn: no sheet of paper spent
    const String file = CreateTempFile(String(), u"daruz-print-", u".pdf");
    struct Remove {
      String file;
      ~Remove() { DeleteFile(file); }
    } remove{file};
    {
      TFileStream out(file, fmOpenWrite);
      auto* pdf = new TRpPDFFilter(nullptr);
      std::unique_ptr<TRpPDFFilter> owned(pdf);
      pdf->SetShowProgress(false);
      pdf->DocumentInfo()->Title = request_.Title;
      pdf->FilterPages(pages_, &out);
    }
    std::string error;
    const int id = system_.PrintFile(StringToUtf8(request_.Printer), StringToUtf8(file), StringToUtf8(request_.Title),
                                     CupsJobOptions(request_), error);
    if (id == 0) throw EInOutError(u"Falha ao imprimir em " + request_.Printer + u"|" + Utf8ToString(error));
  }

 private:
  void StartSheet() {
    sheet_ = std::make_shared<TRpGraphicSurface>();
    sheet_->SetWidth(caps_.PhysicalWidth);
    sheet_->SetHeight(caps_.PhysicalHeight);
    canvas_.SetSurface(sheet_.get());
  }
  void StoreSheet() {
    canvas_.RemoveClip();
    canvas_.SetSurface(nullptr);
    // A sheet nobody drew on (the one a new page opened just before the paper changed) is
    // left out rather than printed blank.
    if (sheet_ && sheet_->ObjectCount() > 0) pages_->Add(sheet_);
    sheet_.reset();
  }

  TRpCupsSystem& system_;
  TRpJobRequest request_;
  TRpDeviceCaps caps_;
  std::unique_ptr<TComponent> holder_;  // the storage's one user: it frees the storage
  TRpGraphicStorage* pages_;
  std::shared_ptr<TRpGraphicSurface> sheet_;
  TRpSurfaceCanvas canvas_;
};

}  // namespace

// ---------------------------------------------------------------- destinations

std::string TRpCupsDestination::Option(const std::string& name) const {
  for (const auto& [key, value] : Options)
    if (key == name) return value;
  return std::string();
}

std::vector<TRpCupsDestination> DestinationsFromCups(int count, const cups_dest_s* dests) {
  std::vector<TRpCupsDestination> result;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    if (dest.instance || !dest.name) continue;
    TRpCupsDestination d;
    d.Name = dest.name;
    d.IsDefault = dest.is_default != 0;
    for (int o = 0; o < dest.num_options; ++o)
      d.Options.emplace_back(dest.options[o].name ? dest.options[o].name : "",
                             dest.options[o].value ? dest.options[o].value : "");
    result.push_back(std::move(d));
  }
  return result;
}

std::vector<TRpCupsDestination> TRpCupsSystem::Destinations() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<TRpCupsDestination> result = DestinationsFromCups(count, dests);
  cupsFreeDests(count, dests);
  return result;
}

int TRpCupsSystem::PrintFile(const std::string& queue, const std::string& file, const std::string& title,
                             const TRpCupsOptions& options, std::string& error) {
  cups_option_t* list = nullptr;
  int count = 0;
  for (const auto& [name, value] : options) count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
  const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), file.c_str(), title.c_str(), count, list);
  cupsFreeOptions(count, list);
  if (id == 0) error = cupsLastErrorString() ? cupsLastErrorString() : "";
  return id;
}

// ---------------------------------------------------------------- helpers

std::string UriWithoutCredentials(const std::string& uri) {
  const std::size_t start = AuthorityStart(uri);
  if (start == std::string::npos) return uri;
  const std::size_t end = AuthorityEnd(uri, start);
  const std::size_t at = uri.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start) return uri;
  return uri.substr(0, start) + uri.substr(at + 1);
}

void DevicePaperSize(const TRpDeviceSettings& settings, double& width, double& height) {
  width = height = 0;
  if (settings.PaperSize == DMPAPER_USER) {
    width = settings.PaperWidth / 10.0;
    height = settings.PaperLength / 10.0;
    return;
  }
  for (const TRpPaperInfo& row : PaperInfo) {
    if (!row.Emulated && row.SystemCode == settings.PaperSize && row.SystemCode != DMPAPER_USER) {
      width = row.Width;
      height = row.Height;
      return;
    }
  }
}

TRpCupsOptions CupsJobOptions(const TRpJobRequest& request) {
  TRpCupsOptions options;
  options.emplace_back("copies", std::to_string(std::max(request.Copies, 1)));
  options.emplace_back("sides", request.Settings.Duplex == DMDUP_SIMPLEX
                                    ? "one-sided"
                                    : (request.Landscape ? "two-sided-short-edge" : "two-sided-long-edge"));
  double width = 0, height = 0;
  DevicePaperSize(request.Settings, width, height);
  if (width > 0 && height > 0) {
    const int w = RoundHE(width * 100), h = RoundHE(height * 100);  // hundredths of a millimetre
    // A size of no standard paper gets a self-describing custom name.
    const pwg_media_t* media = pwgMediaForSize(w, h);
    if (media && media->pwg) options.emplace_back("media", media->pwg);
  }
  return options;
}

// ---------------------------------------------------------------- the backend

TRpCupsPrinterBackend::TRpCupsPrinterBackend() : TRpCupsPrinterBackend(std::make_unique<TRpCupsSystem>()) {}

TRpCupsPrinterBackend::TRpCupsPrinterBackend(std::unique_ptr<TRpCupsSystem> system) : system_(std::move(system)) {}

TRpCupsPrinterBackend::~TRpCupsPrinterBackend() = default;

const std::vector<TRpCupsDestination>& TRpCupsPrinterBackend::Dests() {
  if (!dests_) dests_ = std::make_unique<std::vector<TRpCupsDestination>>(system_->Destinations());
  return *dests_;
}

const TRpCupsDestination* TRpCupsPrinterBackend::Find(const String& name) {
  const std::string key = StringToUtf8(name);
  for (const TRpCupsDestination& dest : Dests())
    if (dest.Name == key) return &dest;
  return nullptr;
}

std::vector<String> TRpCupsPrinterBackend::PrinterNames() {
  std::vector<String> names;
  for (const TRpCupsDestination& dest : Dests()) names.push_back(Utf8ToString(dest.Name));
  return names;
}

int TRpCupsPrinterBackend::DefaultPrinter() {
  const auto& dests = Dests();
  for (std::size_t i = 0; i < dests.size(); ++i)
    if (dests[i].IsDefault) return static_cast<int>(i);
  return -1;
}

void TRpCupsPrinterBackend::Refresh() { dests_.reset(); }

TPrinterInfo TRpCupsPrinterBackend::PrinterInfo(const String& name) {
  const TRpCupsDestination* dest = Find(name);
  if (!dest) throw EOSError(u"The printer name is invalid|" + name);
  TPrinterInfo info;
  info.PrinterName = name;
  info.PrinterPort = Utf8ToString(UriWithoutCredentials(dest->Option("device-uri")));
  if (HasTypeBit(*dest, CUPS_PRINTER_REMOTE)) {
    const std::string uri = dest->Option("printer-uri-supported");
    info.ServerName = Utf8ToString(UriHost(uri));
    info.ShareName = Utf8ToString(UriLastSegment(uri));
  }
  return info;
}

bool TRpCupsPrinterBackend::CanOpen(const String& name) { return Find(name) != nullptr; }

TRpDeviceSettings TRpCupsPrinterBackend::DefaultSettings(const TRpCupsDestination& dest) {
  TRpDeviceSettings settings;
  settings.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_DUPLEX;
  settings.PaperSize = kPaperA4;
  const std::string media = dest.Option("media");
  const pwg_media_t* size = nullptr;
  if (!media.empty()) {
    size = pwgMediaForPWG(media.c_str());
    if (!size) size = pwgMediaForLegacy(media.c_str());
    if (!size) size = pwgMediaForPPD(media.c_str());
  }
  if (size && size->width > 0 && size->length > 0) {
    const TRpPaperSize row = FindPaperSize(size->width / 100.0, size->length / 100.0);
    if (row != fpCustom && !PaperInfo[row].Emulated) {
      settings.PaperSize = PaperInfo[row].SystemCode;
    } else {
      settings.PaperSize = DMPAPER_USER;
      settings.Fields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
      settings.PaperWidth = RoundHE(size->width / 10.0);
      settings.PaperLength = RoundHE(size->length / 10.0);
    }
  }
  const std::string sides = dest.Option("sides");
  settings.Duplex = sides.rfind("two-sided", 0) == 0 ? DMDUP_VERTICAL : DMDUP_SIMPLEX;
  return settings;
}

TRpDeviceSettings* TRpCupsPrinterBackend::DeviceMode(const String& name) {
  const auto found = modes_.find(name);
  if (found != modes_.end()) return &found->second;
  const TRpCupsDestination* dest = Find(name);
  if (!dest) return nullptr;
  return &modes_.emplace(name, DefaultSettings(*dest)).first->second;
}

void TRpCupsPrinterBackend::ResetDeviceMode(const String& name) { modes_.erase(name); }

std::optional<TRpDeviceCaps> TRpCupsPrinterBackend::Capabilities(const String& name, bool landscape) {
  const TRpDeviceSettings* mode = DeviceMode(name);
  if (!mode) return std::nullopt;
  double width = 0, height = 0;
  DevicePaperSize(*mode, width, height);
  if (width <= 0 || height <= 0) return std::nullopt;
  if (landscape) std::swap(width, height);
  TRpDeviceCaps caps;
  caps.LogPixelsX = caps.LogPixelsY = kDevicePixelsPerInch;
  caps.PhysicalWidth = caps.HorzRes = RoundHE(width * kDevicePixelsPerInch / 25.4);
  caps.PhysicalHeight = caps.VertRes = RoundHE(height * kDevicePixelsPerInch / 25.4);
  return caps;
}

bool TRpCupsPrinterBackend::SupportsDuplex(const String& name) {
  const TRpCupsDestination* dest = Find(name);
  return dest && HasTypeBit(*dest, CUPS_PRINTER_DUPLEX);
}

std::unique_ptr<TRpPrintJob> TRpCupsPrinterBackend::StartJob(const TRpJobRequest& request) {
  if (!Find(request.Printer)) throw EOSError(u"The printer name is invalid|" + request.Printer);
  const std::optional<TRpDeviceCaps> caps = Capabilities(request.Printer, request.Landscape);
  if (!caps) throw Exception(u"Handle não disponível.");
  return std::make_unique<CupsJob>(*system_, request, *caps);
}
