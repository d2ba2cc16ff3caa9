/*
 * Turns usage counts into enciphered session files and posts the finished ones, in rounds driven
 * by a background thread. AddAnalytics raises counters under FLocker. The sender's loop calls
 * CheckSession and then Probe; the probe's answer, caught by a hook on the main thread, feeds
 * IdleSeconds, which decides when a round may write and upload. A write holds sessionMutex_
 * throughout but takes FLocker just for short reads and the final subtraction, so counting goes on
 * meanwhile. Host events and XML building go to the main thread through Synchronize, so that
 * thread must keep serving such calls.
 */
#include "framework/ui/NqDravik.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "framework/system/NqBlowFish.h"
#include "framework/system/NqHardware.h"
#include "framework/system/NqHashList.h"
#include "framework/system/NqHttpClient.h"
#include "framework/system/NqOnlineServices.h"
#include "framework/system/NqPlatform.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqXMLDocument.h"
#include "platform/Component.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/CommandLine.h"
#include "platform/ui/Forms.h"
#include "platform/Threads.h"

namespace {

constexpr int kIdleSecondsBeforeWrite = 20;
constexpr int kBusyResponseMs = 10;
constexpr std::uint32_t kUploadRoundMs = 10000;
constexpr int kDaysKept = 15;
// Statistics files are a few kilobytes; anything far larger is not ours.
constexpr std::int64_t kMaxStatsFileBytes = 16 * 1024 * 1024;

std::mutex traceMutex;
TNqDravikTraceProc& TraceProc() {
  static TNqDravikTraceProc proc;
  return proc;
}

void Trace(const String& text) {
  // The hook is copied under the lock and called after its release, so a hook that itself traces
  // or calls SetDravikTrace does not block on traceMutex.
  TNqDravikTraceProc proc;
  {
    std::lock_guard lock(traceMutex);
    proc = TraceProc();
  }
  if (proc) proc(text);
}

// Rethrows the exception being handled to find its type, so it may be called only from inside a
// catch block; elsewhere the bare throw ends the process.
void TraceCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    Trace(ExceptionMessage(e));
  } catch (...) {
    Trace(u"Unknown exception");
  }
}

// The processor is measured once per process (it takes half a second).
String ProcessorInfoText() {
  static std::once_flag once;
  static String text;
  std::call_once(once, [] {
    TCPUInfo cpu;
    GetCPUInfo(cpu);
    text = Trim(Win1252ToString(cpu.Vendor) + u" " + Win1252ToString(cpu.ProcessorType) + u" " +
                Win1252ToString(cpu.Freq) + u" " + Win1252ToString(cpu.ProcessorID));
  });
  return text;
}

String ProgramPart() { return FileNamePartText(ChangeFileExt(ExtractFileName(HostProgramPath()), u"")); }
String ComputerPart() { return FileNamePartText(GetLocalComputerName()); }

bool AllDigits(StringView s) {
  // True for an empty string as well; IsOwnStatsFile checks the length first.
  return std::all_of(s.begin(), s.end(), [](Char c) { return c >= u'0' && c <= u'9'; });
}

// On the main thread a worker may be waiting in Synchronize while holding the lock: serve it
// until the lock is free.
std::unique_lock<std::mutex> LockServingMainThread(std::mutex& mutex) {
  std::unique_lock lock(mutex, std::defer_lock);
  if (!IsMainThread()) {
    lock.lock();
    return lock;
  }
  while (!lock.try_lock()) {
    CheckSynchronize();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return lock;
}

// Replaces the file at once: a fresh 0600 file beside it, renamed over it.
void WritePrivateFile(const String& fileName, const RawByteString& data) {
  // The temporary file goes into the target's own folder so that the rename stays within one file
  // system, where it can replace the target in a single step.
  const String temp = CreateTempFile(ExtractFilePath(fileName), u"~stats", u".tmp");
  try {
    WriteFileBytes(temp, data);
    std::filesystem::rename(SysPath(temp), SysPath(fileName));
  } catch (...) {
    DeleteFile(temp);
    throw;
  }
}

}  // namespace

void SetDravikTrace(TNqDravikTraceProc proc) {
  std::lock_guard lock(traceMutex);
  TraceProc() = std::move(proc);
}

// ---------------------------------------------------------------- sender thread

class TNqSessionSender : public TThread {
 public:
  explicit TNqSessionSender(TNqDravik& collector) : collector_(collector) {}
  // The wait belongs here, not in a base destructor: Execute uses collector_ and must have
  // returned before this part of the object goes.
  ~TNqSessionSender() override { TerminateAndWait(); }

 protected:
  void Execute() override {
    while (!Terminated()) {
      // Catching inside the loop means a failure ends one round and not the thread.
      try {
        collector_.CheckSession();
        collector_.Probe();
      } catch (...) {
        TraceCurrentException();
      }
      SleepUnlessTerminated(std::chrono::milliseconds(100));
    }
  }

 private:
  TNqDravik& collector_;
};

// ---------------------------------------------------------------- collector

TNqDravik::TNqDravik() {
  try {
    FInstanceId = FormatDateTime(u"yyyymmddhhnnsszzz", Now());
    FEventList = std::make_unique<TNqHashList>(false, 256);
    // A collector created on another thread gets no hook; Probe then does nothing and
    // FLastResponseTime stays 0, so the main thread counts as responsive.
    if (IsMainThread()) {
      FAppEvents = SetGetMessageHook([this](TMsg& message) {
        if (message.Message == WM_DRAVIK_PROBE && message.Target == nullptr) {
          // The subtraction is unsigned, so it stays right when the tick counter wraps: posted at
          // 0xFFFFFFF0 and answered at 0x10 gives 32 ms.
          const auto elapsed = static_cast<std::int64_t>(GetTickCount() - static_cast<std::uint32_t>(message.WParam));
          // Half old value, half new: from 0, an answer after 40 ms gives 20, which counts as
          // busy, and a following answer after 0 ms gives 10, which does not.
          FLastResponseTime = static_cast<int>((FLastResponseTime + elapsed) / 2);
          FCanSend = true;
        }
        return true;
      });
    }
    Trace(u"TNqDravik.Create");
  } catch (...) {
    TraceCurrentException();
  }
}

TNqDravik::~TNqDravik() {
  // The thread calls methods of this object and must end before any member goes. The hook is
  // removed next, because its lambda holds this.
  FSessionSender.reset();
  if (FAppEvents) UnhookGetMessageHook(FAppEvents);
}

String TNqDravik::EventKey(TComponent* Component, const String& EventName) {
  const auto nameOf = [](TComponent* c) { return c->Name().empty() ? c->ClassName() : c->Name(); };
  String key = nameOf(Component);
  // Walks outward and puts each owner in front: an unnamed TButton on frmOrder with event Click
  // gives "frmOrder.TButton/Click".
  for (TComponent* owner = Component->Owner(); owner && owner != Application(); owner = owner->Owner())
    key = nameOf(owner) + u"." + key;
  return key + u"/" + EventName;
}

void TNqDravik::AddAnalytics(TComponent* Component, const String& EventName, int EventCount) {
  try {
    const String key = EventKey(Component, EventName);
    std::unique_lock lock(FLocker);
    // The list's object pointer holds the number itself and is never dereferenced here: 3 plus an
    // EventCount of 2 is stored as the pointer value 5. Reading and updating need the one
    // exclusive lock, or a concurrent addition could be lost.
    const auto current = reinterpret_cast<std::intptr_t>(FEventList->Find(key));
    FEventList->Update(key, reinterpret_cast<TObject*>(current + EventCount));
    // Counts calls, not events: an EventCount of 5 still adds 1.
    ++FChangesCount;
  } catch (...) {
    TraceCurrentException();
  }
}

int TNqDravik::ChangesCount() const {
  std::shared_lock lock(FLocker);
  return FChangesCount;
}

int TNqDravik::EventCount(const String& Key) const {
  std::shared_lock lock(FLocker);
  return static_cast<int>(reinterpret_cast<std::intptr_t>(FEventList->Find(Key)));
}

void TNqDravik::SetDBMSVersion(const String& DBMSVersion) {
  std::lock_guard lock(versionMutex_);
  dbmsVersion_ = DBMSVersion;
}

void TNqDravik::StartAnalysis(const String& DBMSVersion) {
  try {
    // Comes before the check for a running thread, so a later call can still hand over a version;
    // an empty one leaves the earlier value.
    if (!DBMSVersion.empty()) SetDBMSVersion(DBMSVersion);
    if (FSessionSender) return;
    FSessionSender = std::make_unique<TNqSessionSender>(*this);
    FSessionSender->Start();
  } catch (...) {
    TraceCurrentException();
  }
}

void TNqDravik::ForceWriteSession() { WriteSession(); }

void TNqDravik::Probe() {
  if (!FAppEvents) return;  // nobody would answer
  bool idle = true;
  // Claims the single probe slot atomically, and the hook frees it on the answer. A blocked main
  // thread thus has at most one of this collector's probes in its queue.
  if (FCanSend.compare_exchange_strong(idle, false)) PostMessage(nullptr, WM_DRAVIK_PROBE, GetTickCount());
}

int TNqDravik::IdleSeconds() {
  if (FLastResponseTime > kBusyResponseMs) {
    // 0 means no idle period has begun, so a slow spell makes the count start over once the
    // answers are quick again.
    StartIdleTime = 0;
    return 0;
  }
  const TDateTime now = Now();
  if (StartIdleTime == 0) StartIdleTime = now;
  const TDateTime lastInput = now - static_cast<double>(GetTickCount() - LastInputTick()) / MSecsPerDay;
  // Counts from the later of the last input and the start of the responsive period: input 60 s ago
  // but quick answers for just 5 s gives 5.
  return static_cast<int>(SecondsBetween(now, std::max(lastInput, StartIdleTime)));
}

void TNqDravik::CheckSession() {
  try {
    // MinutesBetween yields whole minutes, so 119 s count as 1 and fail while 120 s pass. The
    // initial 0 is a date far in the past, so the first idle spell qualifies.
    if (IdleSeconds() > kIdleSecondsBeforeWrite && MinutesBetween(Now(), FLastWriteSessionCall) > 1) {
      // Set before the work, so a write that fails also waits out the interval instead of being
      // repeated every 100 ms.
      FLastWriteSessionCall = Now();
      WriteSession();
      UploadStatsFiles();
    }
  } catch (...) {
    TraceCurrentException();
  }
}

String TNqDravik::StatsFileName() const {
  return HostProgramFolder() + ProgramPart() + u"-" + ComputerPart() + u"-" + FormatDateTime(u"yyyymmdd", Now()) +
         u"-" + FInstanceId + u".stats";
}

bool TNqDravik::IsOwnStatsFile(const String& Name) {
  const String prefix = ProgramPart() + u"-" + ComputerPart() + u"-";
  const StringView suffix = u".stats";
  if (!StartsWith(Name, prefix) || !EndsStr(suffix, Name)) return false;
  // The prefix holds no '.', since both names are reduced to letters, digits, "_" and "-", so it
  // cannot overlap the suffix and the length cannot fall below zero.
  const StringView rest = StringView(Name).substr(prefix.size(), Name.size() - prefix.size() - suffix.size());
  // Eight digits for yyyymmdd, a dash, and the 17 digits of an instance id made as
  // yyyymmddhhnnsszzz (8 for the date, 6 for the time, 3 for milliseconds).
  return rest.size() == 8 + 1 + 17 && AllDigits(rest.substr(0, 8)) && rest[8] == u'-' && AllDigits(rest.substr(9));
}

// Expects the caller to hold sessionMutex_, which guards FDravikInfo; versionMutex_ covers just
// the version text, which other threads may set.
void TNqDravik::CollectSystemInfo() {
  TDiskInfo disk;
  GetDiskInfo(disk);
  FDravikInfo.SerialHD = disk.SerialNumber;
  FDravikInfo.MacAddress = GetMacAddress();
  FDravikInfo.WindowsVersion = GetOSDescription();
  FDravikInfo.WindowsUser = GetWindowsUserName();
  FDravikInfo.MachineName = GetLocalComputerName();
  FDravikInfo.MachineTime = FormatDateTime(u"yyyy-mm-dd hh:nn:ss", Now());
  FDravikInfo.ProcessorInfo = ProcessorInfoText();
  FDravikInfo.Memory = IntToStr(GetTotalPhysicalMemory());
  FDravikInfo.DefaultBrowser = GetDefaultBrowser();
  FDravikInfo.DefaultAntivirus = GetAntiVirusProducts();
  std::lock_guard lock(versionMutex_);
  if (!dbmsVersion_.empty()) FDravikInfo.DBMSVersion = dbmsVersion_;
}

// Runs on the main thread while the writing thread waits in Synchronize with sessionMutex_ held,
// so FDravikInfo does not change under it.
String TNqDravik::SessionDocument(const std::vector<EventEntry>& events) {
  TNqXMLDocument doc(nullptr);
  doc.SetVersion(u"1.0");
  doc.SetEncoding(u"utf-8");
  TNqXMLNode* root = doc.Nodes()->NewChild(u"SessionAnalytics");
  const TNqDravikInfo& i = FDravikInfo;
  const std::pair<const char16_t*, String> fields[] = {
      {u"Filename", ChangeFileExt(ExtractFileName(StatsFileName()), u"")},
      {u"SerialHD", i.SerialHD},
      {u"MacAddress", i.MacAddress},
      {u"CustomerName", i.CustomerName},
      {u"CustomerCnpj", i.CustomerCnpj},
      {u"ProductName", i.ProductName},
      {u"ProductVersion", i.ProductVersion},
      {u"WindowsVersion", i.WindowsVersion},
      {u"WindowsUser", i.WindowsUser},
      {u"MachineName", i.MachineName},
      {u"MachineTime", i.MachineTime},
      {u"ProcessorInfo", i.ProcessorInfo},
      {u"Memory", i.Memory},
      {u"DefaultBrowser", i.DefaultBrowser},
      {u"DefaultAntivirus", i.DefaultAntivirus},
      {u"CustomerAddress", i.CustomerAddress},
      {u"DBMSVersion", i.DBMSVersion},
      {u"LastBackupDate", FormatDateTime(u"yyyy-mm-dd", i.LastBackupDate)},
      {u"DatabaseSize", IntToStr(i.DatabaseSize)},
      {u"QuantityCompanies", IntToStr(i.QuantityCompanies)},
      {u"QuantityUsers", IntToStr(i.QuantityUsers)},
      {u"MonitorResolution", i.MonitorResolution},
  };
  for (const auto& [name, value] : fields) root->NewChild(name)->SetText(value);
  TNqXMLNode* list = root->NewChild(u"EventList");
  for (const EventEntry& e : events) {
    TNqXMLNode* event = list->NewChild(u"Event");
    event->NewChild(u"Key")->SetText(e.Key);
    event->NewChild(u"Count")->SetText(IntToStr(e.Count));
  }
  return doc.Text();
}

void TNqDravik::WriteSession() {
  try {
    // The sender thread and ForceWriteSession can both arrive here. Without the lock they could
    // fill FDravikInfo together and subtract the same changes twice.
    std::unique_lock session = LockServingMainThread(sessionMutex_);
    WriteSessionLocked();
  } catch (...) {
    TraceCurrentException();
  }
}

void TNqDravik::WriteSessionLocked() {
  {
    std::shared_lock lock(FLocker);
    if (FChangesCount <= 0) return;
    // A null item is a counter of 0. Returning here leaves FChangesCount as it is, so the changes
    // remain pending.
    if (FEventList->Count() > 0 && FEventList->GetItems(0) == nullptr) return;
  }
  // Runs without FLocker, so slow queries such as the processor measurement do not hold up
  // AddAnalytics.
  CollectSystemInfo();
  bool allowed = false;
  Synchronize([&] {
    FDravikInfo.MonitorResolution = IntToStr(Screen()->Width()) + u"x" + IntToStr(Screen()->Height());
    // FCanSendUserData keeps the host's last answer between sessions and starts as false, so with
    // no event assigned nothing is written.
    if (OnNeedUserInfo) OnNeedUserInfo(this, FCanSendUserData, FDravikInfo);
    allowed = FCanSendUserData;
  });
  if (!allowed) return;

  std::vector<EventEntry> events;
  int written = 0;
  {
    // Entries and change count are read under one lock so that they belong together. The counters
    // are not reset afterwards: a document holds the totals since the process began and can
    // therefore replace the same day's earlier file.
    std::shared_lock lock(FLocker);
    FEventList->EnumEntries(
        [&events](const RawByteString& key, TObject* value, int) {
          events.push_back(EventEntry{Win1252ToString(key), static_cast<int>(reinterpret_cast<std::intptr_t>(value))});
        },
        0);
    written = FChangesCount;
  }
  String text;
  Synchronize([&] { text = SessionDocument(events); });  // the XML string space is the main thread's
  const RawByteString key = StringToBytes(DravikCipherKey());
  // The subtraction comes after the write, so if encrypting or writing throws, the changes stay
  // pending for a later session. With 12 changes in the snapshot and 3 more during the write, 3
  // remain.
  WritePrivateFile(StatsFileName(), BlowfishEncrypt(key, StringToWin1252(text)));
  std::unique_lock lock(FLocker);
  FChangesCount -= written;  // events counted meanwhile stay for the next write
}

void TNqDravik::UploadStatsFiles() {
  try {
    const TDateTime now = Now();
    const String today = FormatDateTime(u"yyyymmdd", now);
    const String cutOff = FormatDateTime(u"yyyymmdd", IncDay(now, -kDaysKept));
    const String folder = HostProgramFolder();
    std::vector<String> names;
    std::error_code ec;
    // The error-code forms end the loop on an unreadable folder instead of throwing; names found
    // up to then are still handled.
    for (std::filesystem::directory_iterator it(SysPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
      const String name = FromSysPath(it->path().filename().string());
      if (it->is_regular_file(ec) && IsOwnStatsFile(name)) names.push_back(name);
    }
    if (names.empty()) return;
    // The names share the same prefix, so sorting puts the oldest dates first and a round cut
    // short has dealt with those.
    std::sort(names.begin(), names.end());

    THttpClient http;
    Synchronize([&] {
      if (OnNeedProxyInfo) OnNeedProxyInfo(this, FProxyInfo);
    });
    if (FProxyInfo.Enabled) {
      http.ProxyParams.ProxyServer = FProxyInfo.Address;
      http.ProxyParams.ProxyPort = FProxyInfo.Port;
      http.ProxyParams.ProxyUsername = FProxyInfo.UserName;
      http.ProxyParams.ProxyPassword = FProxyInfo.Password;
      http.ProxyParams.BasicAuthentication = true;
    }
    const std::uint32_t start = GetTickCount();
    for (const String& name : names) {
      const std::vector<String> parts = SplitByChar(ChangeFileExt(name, u""), u'-');
      // Counted from the end, because program and computer names may contain dashes:
      // "shop-pc-2-<date>-<id>" splits into 5 parts and the date is part 3, counting from 0.
      const String& date = parts[parts.size() - 2];
      const String fileName = folder + name;
      // Dates as yyyymmdd compare correctly as text. Today's file is left alone since its process
      // may still replace it.
      if (date < today) {
        // A file past the cut-off counts as done without being sent and goes straight to deletion;
        // one exactly 15 days old is still uploaded.
        bool done = date < cutOff;
        if (!done) {
          // A call ends with the round: within what is left of it, or sooner by its own limit.
          const std::uint32_t used = GetTickCount() - start;
          // Leaving here also keeps the remainder above 0: after 7000 ms a call gets at most 3000.
          if (used >= kUploadRoundMs) break;
          http.CallTimeout = static_cast<int>(
              std::min<std::uint32_t>(kUploadRoundMs - used, DefaultCallTimeout(http.ReadTimeout)));
          done = UploadStatsFile(fileName, http);
        }
        if (done && !DeleteFile(fileName)) Trace(u"Error deleting file: " + fileName);
      }
      // Also ends a round whose time went on deleting old files, where the check before an upload
      // is not reached.
      if (GetTickCount() - start > kUploadRoundMs) break;
    }
  } catch (...) {
    TraceCurrentException();
  }
}

// A standard exception is traced and becomes false, so the file stays for a later round and the
// caller goes on with the next one.
bool TNqDravik::UploadStatsFile(const String& FileName, THttpClient& Http) {
  try {
    // Checked before reading, so an oversized file is not loaded into memory.
    if (FileSize(FileName) > kMaxStatsFileBytes) throw EInOutError(u"Statistics file too large: " + FileName);
    const String plain = Win1252ToString(BlowfishDecrypt(StringToBytes(DravikCipherKey()), ReadFileBytes(FileName)));
    const String name = ExtractFileName(FileName);
    String text;
    // Just the document is built on the main thread; the post below runs on the calling thread, so
    // a slow server does not hold up the user interface.
    Synchronize([&] {
      TNqXMLDocument doc(nullptr);
      doc.SetVersion(u"1.0");
      doc.SetEncoding(u"utf-8");
      TNqXMLNode* root = doc.Nodes()->NewChild(u"AnalyticsRawData");
      root->NewChild(u"Data")->SetText(EncodeBase64(plain));
      // Takes the text before the first dash: "shop" for "shop-pc-2-<date>-<id>".
      root->NewChild(u"PartitionKey")->SetText(name.substr(0, name.find(u'-')));
      root->NewChild(u"Type")->SetText(u"1");
      text = doc.Text();
    });
    Http.ContentType = "application/xml; charset=utf-8";
    Http.ContentEncoding = "utf-8";
    TStringStream response;
    Http.Post(DravikServiceURL() + u"/api/Dravik", StringToUtf8(text), response);
    if (Http.ResponseCode() == 200 || Http.ResponseCode() == 204) return true;
    Trace(u"ERROR UPLOAD: " + FileName + u". HTTP ERROR: " + EscapeText(Http.ResponseText()));
  } catch (const std::exception& e) {
    Trace(u"UPLOAD ERROR **** " + EscapeText(ExceptionMessage(e)));
  }
  return false;
}

// ---------------------------------------------------------------- singleton

namespace {

std::mutex singletonMutex;
// The collector goes at process exit, after everything its thread may still use has been made:
// statics are destroyed in the reverse order of their making, so those are made first.
std::unique_ptr<TNqDravik>& TheSingleton() {
  static const bool madeFirst = [] {
    (void)PostedMessageCount();
    UnhookGetMessageHook(0);
    CheckSynchronize();
    std::lock_guard lock(traceMutex);
    (void)TraceProc();
    return true;
  }();
  (void)madeFirst;
  static std::unique_ptr<TNqDravik> collector;
  return collector;
}

}  // namespace

TNqDravik* GetNqDravik() {
  std::lock_guard lock(singletonMutex);
  auto& collector = TheSingleton();
  // Also true after FreeNqDravik has moved the collector out, so a later call creates a new one
  // with a new instance id and empty counters.
  if (!collector) collector = std::make_unique<TNqDravik>();
  return collector.get();
}

void FreeNqDravik() {
  // Declared outside the locked block so that the destructor runs after singletonMutex is
  // released. It waits for the sender thread, which may itself be waiting for a host event, and
  // such an event may call GetNqDravik.
  std::unique_ptr<TNqDravik> collector;
  {
    std::lock_guard lock(singletonMutex);
    collector = std::move(TheSingleton());
  }
}
