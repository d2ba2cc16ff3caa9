#pragma once
// The printing system under the printer wrapper: the installed printers, each printer's device
// settings (its paper, orientation and duplex, kept by the backend as the printer's own and
// written in place by the wrapper), its device capabilities for those settings, and print jobs
// that draw on a canvas sheet by sheet.
//
// The process uses one backend (PrinterBackend, RpPrinter.h), the system's print queues
// (RpCupsBackend.h) unless another is installed; tests install their own. Backends serve one
// thread at a time, like the wrapper.
#include <memory>
#include <optional>
#include <vector>

#include "platform/Types.h"

class TCanvas;

// Where a printer is reached.
struct TPrinterInfo {
  String PrinterName;
  String PrinterPort;
  String ServerName;  // not empty for a printer shared from another machine
  String ShareName;   // the printer's name on that machine
};

// Flags of TRpDeviceSettings::Fields: which settings the device mode carries.
inline constexpr unsigned DM_ORIENTATION = 0x0001;
inline constexpr unsigned DM_PAPERSIZE = 0x0002;
inline constexpr unsigned DM_PAPERLENGTH = 0x0004;
inline constexpr unsigned DM_PAPERWIDTH = 0x0008;
inline constexpr unsigned DM_DUPLEX = 0x1000;

inline constexpr int DMPAPER_USER = 256;
inline constexpr int DMDUP_SIMPLEX = 1;
inline constexpr int DMDUP_VERTICAL = 2;

// A printer's device mode.
struct TRpDeviceSettings {
  unsigned Fields = 0;
  int PaperSize = 0;    // paper code of the paper-size table; DMPAPER_USER for a custom size
  int PaperWidth = 0;   // custom size, tenths of a millimetre
  int PaperLength = 0;
  int Orientation = 1;  // 1 portrait, 2 landscape
  int Duplex = DMDUP_SIMPLEX;
};

// A printer's device for given settings, in its pixels (resolutions in dots per inch).
struct TRpDeviceCaps {
  int LogPixelsX = 0;
  int LogPixelsY = 0;
  int PhysicalWidth = 0;  // the whole sheet
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0;  // the printable area's corner from the sheet's
  int PhysicalOffsetY = 0;
  int HorzRes = 0;  // the printable area
  int VertRes = 0;
};

// What a job prints with, fixed when it begins.
struct TRpJobRequest {
  String Printer;
  String Title;
  int Copies = 1;       // as the caller set it, unchecked
  bool Landscape = false;
  TRpDeviceSettings Settings;
};

// One print job. The canvas draws on the current sheet, origin at the printable area's corner.
class TRpPrintJob {
 public:
  virtual ~TRpPrintJob() = default;
  virtual TCanvas* Canvas() = 0;
  // Ends the current sheet and starts the next.
  virtual void NewPage() = 0;
  // Ends the last sheet and hands the job to the printer; the job is over even when it raises.
  virtual void EndDoc() = 0;
};

class TRpPrinterBackend {
 public:
  virtual ~TRpPrinterBackend() = default;
  // The printers' names in the system's order, read when first asked and kept until Refresh.
  virtual std::vector<String> PrinterNames() = 0;
  // The index of the system's default printer in PrinterNames; -1 when there is none.
  virtual int DefaultPrinter() = 0;
  // Reads the installed printers again.
  virtual void Refresh() = 0;
  // Where printer name is reached. Raises EOSError when the printer cannot be opened.
  virtual TPrinterInfo PrinterInfo(const String& name) = 0;
  // Whether printer name can be opened.
  virtual bool CanOpen(const String& name) = 0;
  // The printer's device mode, owned by the backend and written in place by the caller; nullptr
  // when the printer has none (or is unknown).
  virtual TRpDeviceSettings* DeviceMode(const String& name) = 0;
  // Replaces the printer's device mode with the driver's default one.
  virtual void ResetDeviceMode(const String& name) = 0;
  // The device of the printer for its device mode in that orientation; none when no device
  // can be made for it.
  virtual std::optional<TRpDeviceCaps> Capabilities(const String& name, bool landscape) = 0;
  virtual bool SupportsDuplex(const String& name) = 0;
  // Starts a job on request.Printer with the first sheet open. Raises when it cannot start.
  virtual std::unique_ptr<TRpPrintJob> StartJob(const TRpJobRequest& request) = 0;
};
