#pragma once
// A printer backend set up by the test: printers with their ports, device modes and devices,
// and a record of every job (its request, and each sheet's canvas calls).
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ui/Canvas.h"
#include "reports/output/RpPrinterBackend.h"

struct FakePrinter {
  TPrinterInfo info;
  std::optional<TRpDeviceSettings> mode;         // the device mode in use
  std::optional<TRpDeviceSettings> defaultMode;  // what a reset brings back
  std::optional<TRpDeviceCaps> caps;             // none: no device can be made
  bool duplex = false;
  bool canOpen = true;
};

struct FakeJob {
  TRpJobRequest request;
  std::vector<std::vector<TCanvasOp>> sheets;  // finished sheets
  bool ended = false;
};

class FakePrinterBackend : public TRpPrinterBackend {
 public:
  std::vector<FakePrinter> printers;
  int defaultPrinter = -1;
  std::deque<FakeJob> jobs;
  int refreshes = 0;

  // A local printer on port "LPT1:" with an A4 portrait device mode carrying its orientation.
  FakePrinter& Add(const String& name) {
    FakePrinter p;
    p.info.PrinterName = name;
    p.info.PrinterPort = u"LPT1:";
    TRpDeviceSettings mode;
    mode.Fields = DM_ORIENTATION | DM_PAPERSIZE;
    mode.PaperSize = 9;
    p.mode = p.defaultMode = mode;
    printers.push_back(p);
    return printers.back();
  }
  // 600 x 600 dpi, A4 with the printable area's corner at (50, 60).
  static TRpDeviceCaps Caps600() { return TRpDeviceCaps{600, 600, 4961, 7016, 50, 60, 4800, 6850}; }
  int OpenJobs() const {
    int open = 0;
    for (const FakeJob& job : jobs) open += job.ended ? 0 : 1;
    return open;
  }

  std::vector<String> PrinterNames() override {
    std::vector<String> names;
    for (const FakePrinter& p : printers) names.push_back(p.info.PrinterName);
    return names;
  }
  int DefaultPrinter() override { return defaultPrinter; }
  void Refresh() override { ++refreshes; }
  TPrinterInfo PrinterInfo(const String& name) override {
    if (FakePrinter* p = Find(name)) return p->info;
    throw EOSError(u"The printer name is invalid");
  }
  bool CanOpen(const String& name) override {
    FakePrinter* p = Find(name);
    return p && p->canOpen;
  }
  TRpDeviceSettings* DeviceMode(const String& name) override {
    FakePrinter* p = Find(name);
    return p && p->mode ? &*p->mode : nullptr;
  }
  void ResetDeviceMode(const String& name) override {
    if (FakePrinter* p = Find(name)) p->mode = p->defaultMode;
  }
  std::optional<TRpDeviceCaps> Capabilities(const String& name, bool) override {
    FakePrinter* p = Find(name);
    return p ? p->caps : std::nullopt;
  }
  bool SupportsDuplex(const String& name) override {
    FakePrinter* p = Find(name);
    return p && p->duplex;
  }
  std::unique_ptr<TRpPrintJob> StartJob(const TRpJobRequest& request) override {
    jobs.push_back(FakeJob{request, {}, false});
    return std::make_unique<Job>(jobs.back());
  }

 private:
  class Job : public TRpPrintJob {
   public:
    explicit Job(FakeJob& record) : record_(record) {}
    TCanvas* Canvas() override { return &canvas_; }
    void NewPage() override {
      record_.sheets.push_back(canvas_.Operations());
      canvas_.ClearOperations();
    }
    void EndDoc() override {
      NewPage();
      record_.ended = true;
    }

   private:
    FakeJob& record_;
    TCanvas canvas_;
  };

  FakePrinter* Find(const String& name) {
    for (FakePrinter& p : printers)
      if (p.info.PrinterName == name) return &p;
    return nullptr;
  }
};
