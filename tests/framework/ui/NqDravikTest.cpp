// Usage analytics: event keys and counts, the enciphered session file and its document, the
// host's permission, the idle rule with the probe, the upload round on the fake clock against a
// loopback service (what is sent, deleted and kept, and the round's limit on a slow upload), and
// the sender thread end to end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "FakeClock.h"
#include "HttpTestServer.h"
#include "ScratchDir.h"
#include "ScriptedPresenter.h"
#include "Watchdog.h"
#include "framework/system/NqBlowFish.h"
#include "framework/ui/NqDravik.h"
#include "framework/system/NqOnlineServices.h"
#include "framework/system/NqPlatform.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqXMLDocument.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/CommandLine.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

String U(const std::string& s) { return Utf8ToString(s); }
std::string S(const String& s) { return StringToUtf8(s); }

// The collector's default key, held separately so that the tests can encipher and decipher files
// on their own. It is passed as its eight characters, not as the bytes that the digits would
// denote.
const RawByteString kKey = "3F9A61C7";

// Gives each test its own directory, a fixed clock and a recording of the trace lines. The
// collector sees a program named prog in that directory, so its files and those planted by a test
// lie side by side.
class DravikTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCommandLine(dir_ + u"prog", {});
    // The sender thread may trace as well, hence the lock. The handler captures this, so TearDown
    // has to remove it before the fixture goes away.
    SetDravikTrace([this](const String& text) {
      std::lock_guard lock(traceMutex_);
      traces_.push_back(text);
    });
  }
  void TearDown() override {
    SetDravikTrace(nullptr);
    ResetCommandLine();
    // The service settings belong to the process, not to the collector, and would otherwise carry
    // over into the next test.
    ResetOnlineServiceSettings();
  }

  // Returns a copy made under the lock, so the caller can compare it while another thread still
  // traces.
  std::vector<String> Traces() {
    std::lock_guard lock(traceMutex_);
    return traces_;
  }
  std::vector<String> StatsFiles() const {
    std::vector<String> names;
    for (const auto& entry : std::filesystem::directory_iterator(SysPath(dir_)))
      if (entry.path().extension() == ".stats") names.push_back(U(entry.path().filename().string()));
    // Directory iteration has no defined order; sorting lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  // A statistics file of this program and computer dated `date`, holding `text` enciphered.
  String OwnFile(const std::string& date, const std::string& text) {
    // The name is program, computer, day and instance stamp. The stamp is fixed, so two calls with
    // the same date give the same name; a test that needs two files must use two days.
    const String name = u"prog-" + FileNamePartText(GetLocalComputerName()) + u"-" + U(date) + u"-20240101080000123.stats";
    WriteFileBytes(dir_ + name, BlowfishEncrypt(kKey, text));
    return name;
  }
  static void AllowWriting(TNqDravik& dravik) {
    // Setting canSend is what permits writing. The customer name has a non-ASCII letter and an
    // ampersand, so it also tests the character encoding and the XML escaping.
    dravik.OnNeedUserInfo = [](TObject*, bool& canSend, TNqDravikInfo& info) {
      canSend = true;
      info.CustomerName = u"Padaria Pão & Cia";
      info.CustomerCnpj = u"12345678000199";
      info.ProductName = u"DARuz";
      info.ProductVersion = u"6.45";
      info.LastBackupDate = EncodeDate(2024, 3, 1);
      info.QuantityUsers = 3;
    };
  }

  ScopedApplication app_;
  // The clock starts on 15 March 2024 at 10:00. The day in new file names, the instance stamp and
  // the age of planted files follow from it.
  FakeClock clock_{EncodeDateTime(2024, 3, 15, 10, 0, 0, 0), 1000000};
  // Holds a reference to clock_, so it must be declared after it and is destroyed before it.
  ScopedClock scopedClock_{clock_};
  ScratchDir scratch_;
  const String dir_ = scratch_.Path();
  std::mutex traceMutex_;
  std::vector<String> traces_;
};

TEST_F(DravikTest, EventKeysNameTheOwnersUpToTheApplication) {
  auto* form = new TForm(app_.Get());
  form->SetName(u"frmMain");
  // A plain component between form and button, showing that the key lists each owner on the way
  // and not just the form.
  auto* frame = new TComponent(form);
  frame->SetName(u"fraDados");
  auto* ok = new TButton(form);
  ok->SetName(u"btnOk");
  auto* unnamed = new TButton(form);
  auto* inner = new TButton(frame);
  inner->SetName(u"btnSalvar");
  auto* anonymousForm = new TForm(app_.Get());
  auto* lost = new TButton(anonymousForm);
  // Has no owner, so it can live on the stack, and its key is its own name without a prefix.
  TButton orphan(nullptr);
  orphan.SetName(u"btnSolto");

  // The application is not part of a key, and a component without a name is represented by its
  // class name. The slash separates the path from the event.
  const struct {
    TComponent* component;
    const char16_t* event;
    const char16_t* key;
  } cases[] = {
      {ok, u"Click", u"frmMain.btnOk/Click"},
      {unnamed, u"Click", u"frmMain.TButton/Click"},
      {inner, u"Click", u"frmMain.fraDados.btnSalvar/Click"},
      {lost, u"Click", u"TForm.TButton/Click"},
      {form, u"ViewTime", u"frmMain/ViewTime"},
      {&orphan, u"Show", u"btnSolto/Show"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(S(c.key));
    EXPECT_EQ(TNqDravik::EventKey(c.component, c.event), c.key);
  }
}

TEST_F(DravikTest, ForcedWriteCreatesThePrivateEncipheredSessionFile) {
  auto* form = new TForm(app_.Get());
  form->SetName(u"frmMain");
  auto* ok = new TButton(form);
  ok->SetName(u"btnOk");
  TNqDravik dravik;
  AllowWriting(dravik);
  dravik.SetDBMSVersion(u"WI-V3.0.10 Firebird 3.0");
  dravik.AddAnalytics(ok, u"Click", 1);
  dravik.AddAnalytics(ok, u"Click", 1);
  dravik.AddAnalytics(form, u"ViewTime", 42);
  EXPECT_EQ(dravik.EventCount(u"frmMain.btnOk/Click"), 2);
  // Counts the calls, not their amounts: the events add up to 44, but only three changes were
  // made.
  EXPECT_EQ(dravik.ChangesCount(), 3);

  dravik.ForceWriteSession();
  const String machine = FileNamePartText(GetLocalComputerName());
  const String name = u"prog-" + machine + u"-20240315-" + dravik.InstanceId() + u".stats";
  // Year to millisecond of the creation time, 17 digits: 20240315, 100000 and 000.
  EXPECT_EQ(dravik.InstanceId(), u"20240315100000000");
  EXPECT_EQ(dravik.StatsFileName(), dir_ + name);
  ASSERT_EQ(StatsFiles(), std::vector<String>{name});
  struct stat st {};
  ASSERT_EQ(::stat(SysPath(dir_ + name).c_str(), &st), 0);
  // The mask drops the file type bits; what remains allows reading and writing to the owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const RawByteString stored = ReadFileBytes(dir_ + name);
  EXPECT_EQ(stored.find("SessionAnalytics"), RawByteString::npos) << "enciphered";
  EXPECT_EQ(dravik.ChangesCount(), 0);
  // Only the count of pending changes restarts. The totals stay, so a later write again holds the
  // whole session.
  EXPECT_EQ(dravik.EventCount(u"frmMain.btnOk/Click"), 2) << "the counts remain";

  TNqXMLDocument doc(nullptr);
  // The deciphered bytes are Windows-1252, not UTF-8; decoded otherwise, the customer name
  // compared below would not match.
  doc.SetText(Win1252ToString(BlowfishDecrypt(kKey, stored)));
  ASSERT_EQ(doc.Nodes()->Children().Count(), 1);
  TNqXMLNode* root = doc.Nodes()->Children()[0];
  EXPECT_EQ(root->TagName(), u"SessionAnalytics");
  std::vector<String> order;
  for (int i = 0; i < root->Children().Count(); ++i) order.push_back(root->Children()[i]->TagName());
  // The order of the elements is part of the expectation, not just their presence.
  const std::vector<String> expected = {
      u"Filename",       u"SerialHD",       u"MacAddress",       u"CustomerName",      u"CustomerCnpj",
      u"ProductName",    u"ProductVersion", u"WindowsVersion",   u"WindowsUser",       u"MachineName",
      u"MachineTime",    u"ProcessorInfo",  u"Memory",           u"DefaultBrowser",    u"DefaultAntivirus",
      u"CustomerAddress", u"DBMSVersion",   u"LastBackupDate",   u"DatabaseSize",      u"QuantityCompanies",
      u"QuantityUsers",  u"MonitorResolution", u"EventList"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(root->GetChildText(u"Filename"), ChangeFileExt(name, u""));
  EXPECT_EQ(root->GetChildText(u"CustomerName"), u"Padaria Pão & Cia");
  EXPECT_EQ(root->GetChildText(u"MachineTime"), u"2024-03-15 10:00:00");
  EXPECT_EQ(root->GetChildText(u"MachineName"), GetLocalComputerName());
  EXPECT_EQ(root->GetChildText(u"DBMSVersion"), u"WI-V3.0.10 Firebird 3.0");
  EXPECT_EQ(root->GetChildText(u"LastBackupDate"), u"2024-03-01");
  EXPECT_EQ(root->GetChildText(u"QuantityUsers"), u"3");
  EXPECT_EQ(root->GetChildText(u"Memory"), IntToStr(GetTotalPhysicalMemory()));
  EXPECT_EQ(root->GetChildText(u"MonitorResolution"), u"1024x768");
  TNqXMLNode* events = root->FindChild(u"EventList");
  ASSERT_EQ(events->Children().Count(), 2);
  std::vector<std::pair<String, String>> counted;
  for (int i = 0; i < 2; ++i)
    counted.emplace_back(events->Children()[i]->GetChildText(u"Key"), events->Children()[i]->GetChildText(u"Count"));
  // The order of the events in the document is left open, so the pairs are sorted before the
  // comparison.
  std::sort(counted.begin(), counted.end());
  EXPECT_EQ(counted, (std::vector<std::pair<String, String>>{{u"frmMain.btnOk/Click", u"2"}, {u"frmMain/ViewTime", u"42"}}));

  // No changes since: nothing is rewritten.
  std::filesystem::remove(SysPath(dir_ + name));
  // The file was removed first, so a rewrite would show up as a new file.
  dravik.ForceWriteSession();
  EXPECT_TRUE(StatsFiles().empty());
}

TEST_F(DravikTest, NothingIsWrittenWithoutTheHostsPermission) {
  TButton button(nullptr);
  TNqDravik dravik;
  for (int i = 0; i < 50; ++i) dravik.AddAnalytics(&button, u"Click", 1);
  EXPECT_TRUE(StatsFiles().empty()) << "counting alone writes nothing";

  dravik.ForceWriteSession();  // no handler
  EXPECT_TRUE(StatsFiles().empty());
  int asked = 0;
  // Leaves the permission flag untouched, which shows that it starts as a refusal. Being asked is
  // not enough; the handler has to say yes.
  dravik.OnNeedUserInfo = [&](TObject* sender, bool&, TNqDravikInfo& info) {
    EXPECT_EQ(sender, &dravik);
    EXPECT_FALSE(info.MachineTime.empty()) << "the system information is collected first";
    ++asked;
  };
  dravik.ForceWriteSession();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(StatsFiles().empty());
  EXPECT_EQ(dravik.ChangesCount(), 50) << "unwritten changes stay counted";
}

TEST_F(DravikTest, WritesWaitForAnIdleUserAndAnAnsweringMainThread) {
  TButton button(nullptr);
  TForm form(nullptr);
  // The form is there to receive the simulated key press further down.
  form.Show();
  TNqDravik dravik;
  AllowWriting(dravik);
  // One pending change, without which CheckSession would have nothing to write.
  dravik.AddAnalytics(&button, u"Click", 1);

  // A probe answered 40 ms late marks the main thread busy: no idle time.
  dravik.Probe();
  dravik.Probe();  // one probe at a time
  EXPECT_EQ(PostedMessageCount(), 1);
  clock_.Advance(40);
  app_->ProcessMessages();
  // The expected values fit a mean of the previous value and the new delay: (0 + 40) / 2 = 20
  // here, then (20 + 0) / 2 = 10 after the prompt answer below.
  EXPECT_EQ(dravik.LastResponseTime(), 20);
  EXPECT_EQ(dravik.IdleSeconds(), 0);
  dravik.Probe();
  app_->ProcessMessages();
  EXPECT_EQ(dravik.LastResponseTime(), 10);

  // This call matters: it is the first one with the main thread answering again, and the 20 s
  // below are counted from it.
  EXPECT_EQ(dravik.IdleSeconds(), 0);  // idle time starts now
  clock_.Advance(20000);
  EXPECT_EQ(dravik.IdleSeconds(), 20);
  dravik.CheckSession();
  EXPECT_TRUE(StatsFiles().empty()) << "20 s is not more than 20 s";
  // The idle time would now be 25 s, but no CheckSession runs before the key press resets it.
  clock_.Advance(5000);
  form.SimulateKey(VK_SHIFT);
  clock_.Advance(3000);
  EXPECT_EQ(dravik.IdleSeconds(), 3) << "input restarts the idle time";
  // 3 + 18 = 21 s, the first check beyond the limit of 20 s.
  clock_.Advance(18000);
  dravik.CheckSession();
  ASSERT_EQ(StatsFiles().size(), 1u);
  EXPECT_EQ(dravik.ChangesCount(), 0);

  // The next periodic write comes two whole minutes later at the earliest.
  dravik.AddAnalytics(&button, u"Click", 1);
  // The user has been idle far longer than 20 s by now, so only the interval between writes holds
  // this one back. 119 s is too early, and one more second makes the 120.
  clock_.Advance(119000);
  dravik.CheckSession();
  EXPECT_EQ(dravik.ChangesCount(), 1);
  clock_.Advance(1000);
  dravik.CheckSession();
  EXPECT_EQ(dravik.ChangesCount(), 0);
}

TEST_F(DravikTest, UploadRoundSendsEarlierDaysAndDropsOldFiles) {
  // 204 counts as delivered, so the file that was sent may be deleted.
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestResponse::Text(204, ""); });
  SetDravikServiceURL(U(server.BaseURL()));
  const std::string plain = "<SessionAnalytics><Filename>x</Filename></SessionAnalytics>";
  const String yesterday = OwnFile("20240314", plain);
  // Too old to be sent: the single request is for yesterday's file, and this one is deleted
  // without an upload.
  const String old = OwnFile("20240228", "old");  // 16 days before
  // Today's file is neither sent nor deleted, as its session can still be written to.
  const String today = OwnFile("20240315", "today");
  const String other = u"other-" + FileNamePartText(GetLocalComputerName()) + u"-20240314-20240314080000123.stats";
  WriteFileBytes(dir_ + other, BlowfishEncrypt(kKey, "other program"));
  // Has the right program and computer but no valid instance stamp, so it is not taken for a
  // statistics file and stays.
  const String odd = u"prog-" + FileNamePartText(GetLocalComputerName()) + u"-20240314-x.stats";
  WriteFileBytes(dir_ + odd, "not ours");

  TNqDravik dravik;
  int proxyAsked = 0;
  dravik.OnNeedProxyInfo = [&](TObject*, TNqDravikProxyInfo&) { ++proxyAsked; };
  dravik.UploadStatsFiles();

  EXPECT_EQ(proxyAsked, 1);
  ASSERT_EQ(server.RequestCount(), 1) << "only yesterday's file is sent";
  const HttpTestRequest request = server.Requests()[0];
  EXPECT_EQ(request.Method, "POST");
  EXPECT_EQ(request.Target, "/api/Dravik");
  EXPECT_EQ(request.Header("Content-Type"), "application/xml; charset=utf-8");
  EXPECT_EQ(request.Header("Content-Encoding"), "utf-8");
  TNqXMLDocument doc(nullptr);
  doc.SetText(U(request.Body));
  TNqXMLNode* root = doc.Nodes()->FindChild(u"AnalyticsRawData");
  ASSERT_NE(root, nullptr);
  // The service gets the deciphered document in Base64, not the enciphered bytes of the file.
  EXPECT_EQ(root->GetChildText(u"Data"), EncodeBase64(U(plain)));
  EXPECT_EQ(root->GetChildText(u"PartitionKey"), u"prog");
  EXPECT_EQ(root->GetChildText(u"Type"), u"1");
  EXPECT_EQ(StatsFiles(), (std::vector<String>{other, odd, today})) << "sent and old files deleted";
}

TEST_F(DravikTest, FailedUploadsKeepTheFileAndTraceTheReason) {
  struct Case {
    int code;
    const char* reason;
    const char16_t* trace;
  };
  // 202 is an HTTP success, yet it counts as a failure here and has its own trace text, which
  // names the file. The text for 500 does not.
  const Case cases[] = {
      {202, "Accepted", u"ERROR UPLOAD: %FILE%. HTTP ERROR: HTTP/1.1 202 Accepted"},
      {500, "Internal Server Error", u"UPLOAD ERROR **** HTTP/1.1 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    HttpTestServer server([&](const HttpTestRequest&) {
      HttpTestResponse r = HttpTestResponse::Text(c.code, "");
      r.Reason = c.reason;
      return r;
    });
    SetDravikServiceURL(U(server.BaseURL()));
    // Five days old, so it is due for sending but not for deletion by age. The second round writes
    // the same name again over the file that the first one kept.
    const String name = OwnFile("20240310", "<x/>");
    TNqDravik dravik;
    {
      std::lock_guard lock(traceMutex_);
      // Cleared after construction because the collector traces its own creation.
      traces_.clear();
    }
    dravik.UploadStatsFiles();
    EXPECT_EQ(StatsFiles(), std::vector<String>{name});
    EXPECT_EQ(Traces(), std::vector<String>{StringReplace(c.trace, u"%FILE%", dir_ + name, 0)});
  }
}

TEST_F(DravikTest, AnUploadEndsWithinWhatIsLeftOfItsRound) {
  // The first upload takes 9 of the round's 10 s (on the fake clock); the service then drips the
  // second one's answer, each byte within the wait limit, 30 s in all.
  int received = 0;
  // The first answer leaves 10 - 9 = 1 s of the round, the 1000 ms in the expected trace. The
  // second would succeed with its 200 if it could finish, so only the time limit can make it fail.
  HttpTestServer server([&](const HttpTestRequest&) {
    if (++received == 1) {
      clock_.Advance(9000);
      return HttpTestResponse::Text(204, "");
    }
    HttpTestResponse r = HttpTestResponse::Text(200, std::string(300, 'x'));
    r.DripMs = 100;
    return r;
  });
  SetDravikServiceURL(U(server.BaseURL()));
  // The earlier day has to go first: its request uses up the 9 s, and the file of the 14th meets
  // the short remainder.
  OwnFile("20240313", "<x/>");
  const String second = OwnFile("20240314", "<y/>");
  TNqDravik dravik;
  {
    std::lock_guard lock(traceMutex_);
    traces_.clear();
  }
  // Measures real time. If the limit failed, stopping the server would end the upload after 8 s,
  // so the test would report an error instead of waiting for the whole drip.
  Watchdog watchdog(std::chrono::seconds(8), [&server] { server.Stop(); });
  dravik.UploadStatsFiles();
  EXPECT_FALSE(watchdog.Expired()) << "the upload outlived its round; the service was stopped";
  EXPECT_EQ(server.RequestCount(), 2);
  EXPECT_EQ(StatsFiles(), std::vector<String>{second}) << "the first sent and deleted, the second kept";
  EXPECT_EQ(Traces(), std::vector<String>{u"UPLOAD ERROR **** No complete answer from " + U(server.BaseURL()) +
                                          u"/api/Dravik within 1000 ms."});
}

TEST_F(DravikTest, UploadsGoThroughTheHostsProxyWithItsCredentials) {
  HttpTestServer proxy([](const HttpTestRequest&) { return HttpTestResponse::Text(200, "ok"); });
  // This host is never contacted. The request goes to the local server acting as proxy, which is
  // why its target is the full URL and not just the path.
  SetDravikServiceURL(u"http://dravik.example:8090");
  OwnFile("20240314", "<x/>");
  TNqDravik dravik;
  dravik.OnNeedProxyInfo = [&](TObject*, TNqDravikProxyInfo& info) {
    info.Enabled = true;
    info.Address = u"127.0.0.1";
    info.Port = proxy.Port();
    info.UserName = u"ana";
    info.Password = u"pw";
  };
  dravik.UploadStatsFiles();
  ASSERT_EQ(proxy.RequestCount(), 1);
  EXPECT_EQ(proxy.Requests()[0].Target, "http://dravik.example:8090/api/Dravik");
  // Basic authentication: user name and password joined by a colon, in Base64.
  EXPECT_EQ(proxy.Requests()[0].Header("Proxy-Authorization"), "Basic " + S(EncodeBase64(u"ana:pw")));
  EXPECT_TRUE(StatsFiles().empty());
}

TEST_F(DravikTest, TheSenderThreadWritesAndUploadsOnceTheUserIsIdle) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestResponse::Text(204, ""); });
  SetDravikServiceURL(U(server.BaseURL()));
  const String yesterday = OwnFile("20240314", "<x/>");
  TButton button(nullptr);
  auto dravik = std::make_unique<TNqDravik>();
  AllowWriting(*dravik);
  std::vector<bool> handlersOnMain;
  // Records the thread it runs on. The sender thread needs the answer, but the host's handlers
  // must run on the main thread, where they may touch the user interface.
  dravik->OnNeedUserInfo = [&](TObject*, bool& canSend, TNqDravikInfo&) {
    handlersOnMain.push_back(IsMainThread());
    canSend = true;
  };
  dravik->OnNeedProxyInfo = [&](TObject*, TNqDravikProxyInfo&) { handlersOnMain.push_back(IsMainThread()); };
  dravik->AddAnalytics(&button, u"Click", 1);
  dravik->StartAnalysis(u"WI-V3.0.10");
  dravik->StartAnalysis();  // one thread only

  // Fetched now because the collector is gone by the time the name is checked.
  const String todayFile = dravik->StatsFileName();
  // The main thread has to keep processing messages, since the probe and both handlers depend on
  // it. The loop ends once the request has arrived and today's file exists; the cap of 2000 steps
  // keeps a failing run from hanging.
  for (int i = 0; i < 2000 && (server.RequestCount() == 0 || !FileExists(todayFile)); ++i) {
    app_->ProcessMessages();
    clock_.Advance(100);  // 2000 steps of 100 ms: the idle time passes 20 s on the way
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The checks must wait for this: the request can be counted before the sender has deleted
  // yesterday's file.
  dravik.reset();  // ends and waits for the thread
  EXPECT_TRUE(FileExists(todayFile));
  EXPECT_FALSE(FileExists(dir_ + yesterday));
  EXPECT_EQ(server.RequestCount(), 1);
  EXPECT_EQ(handlersOnMain, (std::vector<bool>{true, true}));
  const std::vector<String> traces = Traces();
  EXPECT_EQ(std::count(traces.begin(), traces.end(), u"TNqDravik.Create"), 1);
}

TEST_F(DravikTest, TheCipherKeyIsASettingOfEightHexDigits) {
  EXPECT_EQ(DravikCipherKey(), u"3F9A61C7");
  // Seven digits are rejected, and so is a G among eight characters; lower-case digits are
  // accepted below.
  EXPECT_THROW(SetDravikCipherKey(u"3F9A61C"), EConvertError);
  EXPECT_THROW(SetDravikCipherKey(u"3F9A61CG"), EConvertError);
  SetDravikCipherKey(u"00aabb11");
  TButton button(nullptr);
  TNqDravik dravik;
  AllowWriting(dravik);
  dravik.AddAnalytics(&button, u"Click", 1);
  dravik.ForceWriteSession();
  const RawByteString stored = ReadFileBytes(dravik.StatsFileName());
  EXPECT_NE(BlowfishDecrypt("00aabb11", stored).find("<SessionAnalytics>"), RawByteString::npos);
  // A wrong key must raise an exception instead of returning garbage.
  EXPECT_THROW(BlowfishDecrypt(kKey, stored), Exception);
}

// Runs without the fixture, on the global collector. The second free in a row must do nothing, a
// later get creates a new collector, and the last free leaves none behind for other tests.
TEST(DravikSingletonTest, TheCollectorIsCreatedOnceAndFreedOnRequest) {
  TNqDravik* first = GetNqDravik();
  EXPECT_EQ(GetNqDravik(), first);
  FreeNqDravik();
  FreeNqDravik();
  EXPECT_NE(GetNqDravik(), nullptr);
  FreeNqDravik();
}

}  // namespace
