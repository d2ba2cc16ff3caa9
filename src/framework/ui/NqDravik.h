#pragma once
// Usage analytics: a process-wide collector counts how the framework's screens and buttons are
// used; a sender thread, started only by StartAnalysis, writes the counts with system, customer
// and product data as an XML session document into an enciphered statistics file beside the
// host program (at most one file per process and day) and uploads the files of earlier days to
// the analytics service (DravikServiceURL + "/api/Dravik").
//
// Nothing is written or sent unless the host's OnNeedUserInfo sets CanSendUserData. No
// failure reaches a caller: each goes to the trace hook (empty by default).
//
// Threads: AddAnalytics, ForceWriteSession and the events' assignment belong to the main
// thread; the events run on the main thread (Synchronize), so the sender thread needs the main
// thread's message loop to turn. The sender thread touches no database connection: the server
// version is handed over as text.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/Object.h"
#include "platform/Types.h"
#include "platform/ui/Application.h"

class TComponent;
class THttpClient;
class TNqHashList;
class TNqSessionSender;

struct TNqDravikInfo {
  String SerialHD;
  String MacAddress;
  String WindowsVersion;
  String WindowsUser;
  String MachineName;
  String CustomerName;    // from the host
  String CustomerCnpj;    // from the host
  String ProductName;     // from the host
  String ProductVersion;  // from the host
  String MachineTime;     // "yyyy-mm-dd hh:nn:ss" when collected
  String ProcessorInfo;   // vendor, type, frequency, identifier
  String Memory;          // bytes, decimal
  String DefaultBrowser;
  String DefaultAntivirus;
  String CustomerAddress;  // from the host
  String DBMSVersion;
  TDateTime LastBackupDate = 0;  // from the host
  int DatabaseSize = 0;          // from the host
  int QuantityCompanies = 0;     // from the host
  int QuantityUsers = 0;         // from the host
  String MonitorResolution;      // "<width>x<height>"
};

struct TNqDravikProxyInfo {
  bool Enabled = false;
  String Address;
  int Port = 0;
  String UserName;
  String Password;
};

// The host fills the customer and product fields and allows writing.
using TNqDravikNeedUserInfo = std::function<void(TObject* Sender, bool& CanSendUserData, TNqDravikInfo& DravikInfo)>;
using TNqDravikNeedProxyInfo = std::function<void(TObject* Sender, TNqDravikProxyInfo& ProxyInfo)>;
// Receives every caught failure (and a few milestones) as text.
using TNqDravikTraceProc = std::function<void(const String& Text)>;

// Installs the trace hook (empty: none). Safe across threads.
void SetDravikTrace(TNqDravikTraceProc proc);

// The message the probe posts to the main thread's queue.
inline constexpr unsigned WM_DRAVIK_PROBE = 2073;

class TNqDravik : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqDravik)
  // The instance id from the current time; hooks the main thread's messages for the probe's
  // answer when created on the main thread. Traces "TNqDravik.Create".
  TNqDravik();
  // Ends the sender thread (waiting for it), then frees the rest.
  ~TNqDravik() override;

  // Adds EventCount to the counter of the component's event key (EventKey). Main thread.
  void AddAnalytics(TComponent* Component, const String& EventName, int EventCount);
  // Hands over the database server's version (read by the caller on its own thread, e.g.
  // DefaultServerConnection()->GetBDVersion()) and starts the sender thread once.
  void StartAnalysis(const String& DBMSVersion = String());
  // The server version written with later sessions.
  void SetDBMSVersion(const String& DBMSVersion);
  // Writes the session now (when there are changes and the host allows it).
  void ForceWriteSession();

  // ---- the steps the sender thread runs (public for the host's own scheduling and tests)
  // When idle for more than 20 s and more than one whole minute after the last periodic write:
  // writes the session, then uploads the files of earlier days.
  void CheckSession();
  // Posts WM_DRAVIK_PROBE with the tick count when no probe is outstanding.
  void Probe();
  // Whole seconds without user input while the main thread answers probes within 10 ms; 0
  // while it is slower.
  int IdleSeconds();
  // Writes the statistics file when there were changes since the last write, the first counter
  // is not 0 and OnNeedUserInfo allows it.
  void WriteSession();
  // Sends the statistics files of this program and computer dated before today and up to 15
  // days ago and deletes each one sent; deletes older ones unsent; stops after 10 s, and no
  // upload outlasts those 10 s.
  void UploadStatsFiles();
  // Posts one file's upload document; true on an answer of 200 or 204.
  bool UploadStatsFile(const String& FileName, THttpClient& Http);

  // "<owner names, outermost first, each followed by '.'><name or class name>/<EventName>":
  // the owners up to (not including) the application object.
  static String EventKey(TComponent* Component, const String& EventName);
  // Today's statistics file of this process: the host program's folder, "<program>-<computer>-
  // <yyyymmdd>-<instance id>.stats" (program and computer names reduced to letters, digits,
  // "_" and "-").
  String StatsFileName() const;
  // Whether a file name (without folder) is a statistics file of this program and computer.
  static bool IsOwnStatsFile(const String& Name);
  const String& InstanceId() const { return FInstanceId; }
  int ChangesCount() const;
  // The counter of an event key (0 when absent).
  int EventCount(const String& Key) const;
  int LastResponseTime() const { return FLastResponseTime.load(); }

  TNqDravikNeedUserInfo OnNeedUserInfo;
  TNqDravikNeedProxyInfo OnNeedProxyInfo;

 private:
  struct EventEntry {
    String Key;
    int Count;
  };
  void CollectSystemInfo();
  String SessionDocument(const std::vector<EventEntry>& events);
  void WriteSessionLocked();

  int FChangesCount = 0;  // under FLocker
  TNqDravikInfo FDravikInfo;  // under sessionMutex_
  std::unique_ptr<TNqHashList> FEventList;  // under FLocker; values are the counts
  std::atomic<int> FLastResponseTime{0};
  TDateTime StartIdleTime = 0;  // sender thread
  std::atomic<bool> FCanSend{true};
  THookHandle FAppEvents = 0;
  TDateTime FLastWriteSessionCall = 0;  // sender thread
  String FInstanceId;
  mutable std::shared_mutex FLocker;
  TNqDravikProxyInfo FProxyInfo;
  bool FCanSendUserData = false;  // under sessionMutex_
  bool processorInfoRead_ = false;  // under sessionMutex_
  std::mutex sessionMutex_;  // one session write at a time
  mutable std::mutex versionMutex_;
  String dbmsVersion_;
  std::unique_ptr<TNqSessionSender> FSessionSender;
};

// The collector, created on first use; FreeNqDravik (also run at process exit) frees it.
TNqDravik* GetNqDravik();
void FreeNqDravik();
