#pragma once
// The system's print queues as a printer backend, over libcups. Each queue is a printer: its
// device URI (without any user name or password in it) is the port, and a queue shared from
// another server has that server as host and its name there as share. A queue's device is its
// paper at 96 pixels per inch without margins: a job records each sheet as a page surface, and
// EndDoc writes the sheets drawn on as one PDF into a temporary file (created exclusively, mode
// 0600) that it hands to the queue with the title, copies, sides and media, then removes. A job
// with nothing drawn is not handed over.
//
// No server or no queue: no printer. Single-threaded, like the wrapper.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reports/output/RpPrinterBackend.h"

struct cups_dest_s;

// One destination as the print system lists it.
struct TRpCupsDestination {
  std::string Name;  // UTF-8
  bool IsDefault = false;
  std::vector<std::pair<std::string, std::string>> Options;  // name, value (UTF-8)
  // The value of an option; "" when absent.
  std::string Option(const std::string& name) const;
};

// The destinations of a libcups list; instances (name/instance) are left out.
std::vector<TRpCupsDestination> DestinationsFromCups(int count, const cups_dest_s* dests);

using TRpCupsOptions = std::vector<std::pair<std::string, std::string>>;

// What the backend asks of the print system; tests replace it.
class TRpCupsSystem {
 public:
  virtual ~TRpCupsSystem() = default;
  // The destinations of the default server; none when it cannot be reached.
  virtual std::vector<TRpCupsDestination> Destinations();
  // Hands file to queue; returns the job id, 0 on failure with the reason in error.
  virtual int PrintFile(const std::string& queue, const std::string& file, const std::string& title,
                        const TRpCupsOptions& options, std::string& error);
};

class TRpCupsPrinterBackend : public TRpPrinterBackend {
 public:
  // The default print server.
  TRpCupsPrinterBackend();
  explicit TRpCupsPrinterBackend(std::unique_ptr<TRpCupsSystem> system);
  ~TRpCupsPrinterBackend() override;

  std::vector<String> PrinterNames() override;
  int DefaultPrinter() override;
  void Refresh() override;
  TPrinterInfo PrinterInfo(const String& name) override;
  bool CanOpen(const String& name) override;
  TRpDeviceSettings* DeviceMode(const String& name) override;
  void ResetDeviceMode(const String& name) override;
  std::optional<TRpDeviceCaps> Capabilities(const String& name, bool landscape) override;
  bool SupportsDuplex(const String& name) override;
  std::unique_ptr<TRpPrintJob> StartJob(const TRpJobRequest& request) override;

  TRpCupsSystem& System() const { return *system_; }

 private:
  const std::vector<TRpCupsDestination>& Dests();
  const TRpCupsDestination* Find(const String& name);
  static TRpDeviceSettings DefaultSettings(const TRpCupsDestination& dest);

  std::unique_ptr<TRpCupsSystem> system_;
  std::unique_ptr<std::vector<TRpCupsDestination>> dests_;
  std::map<String, TRpDeviceSettings> modes_;
};

// The paper of a device mode in millimetres (portrait sense); 0 x 0 for an unknown code.
void DevicePaperSize(const TRpDeviceSettings& settings, double& width, double& height);
// The options a job hands over: "copies" (at least 1), "sides" and "media" (the PWG name of the
// paper).
TRpCupsOptions CupsJobOptions(const TRpJobRequest& request);
// A device URI without user name and password.
std::string UriWithoutCredentials(const std::string& uri);
