/*
 * Exercises the session object: access rights, login, change events, ownership of its data
 * objects, and the places of its configuration files. Creating a session also makes it the
 * process-wide DefaultSystem, which other objects consult, so tests have to mind its lifetime.
 * Asking for a configuration file name is not a plain read: it can create folders, merge an old
 * file or seed a new one. The configuration tests therefore work in a scratch folder and save and
 * restore the environment, command line and clock around each test.
 */
#include "framework/system/NqSystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "framework/system/NqTypes.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/IniFiles.h"
#include "platform/Strings.h"
#include "platform/CommandLine.h"

namespace {

// ---------------------------------------------------------------- rights test

struct RightsCase {
  const char16_t* name;
  // The session's own subsystem code, compared without regard to case with the codes asked for;
  // empty means that it has none.
  const char16_t* prefix;
  const char16_t* user;
  std::vector<String> rights;
  const char16_t* module;
  // Codes separated by semicolons, of which one must equal the prefix as a whole: FN does not
  // match FNX. An empty text asks for no subsystem.
  const char16_t* subsystems;
  bool allowed;
  // False where the subsystem gate already refuses, because the event is not raised then and a
  // handler has no chance to overrule that answer.
  bool eventRaised;
};

class RightsTest : public ::testing::Test {
 protected:
  TNqSystem system{nullptr};
};

TEST_F(RightsTest, SubsystemGateRightsListAndUnrestrictedUsers) {
  const std::vector<RightsCase> cases = {
      {u"one of the listed subsystems", u"fn", u"ana", {}, u"", u"CP;FN", true, true},
      {u"a longer code is another subsystem", u"fn", u"ana", {}, u"", u"FNX", false, false},
      {u"prefix alone", u"FN", u"ana", {}, u"", u"fn", true, true},
      {u"no prefix denies a named subsystem", u"", u"ZUZOZU", {}, u"", u"FN", false, false},
      {u"no prefix, no subsystem asked", u"", u"ana", {}, u"", u"", true, true},
      {u"empty rights deny a module", u"", u"ana", {}, u"CAD.CLI", u"", false, true},
      {u"module in the rights, other case", u"", u"ana", {u"cad.cli"}, u"CAD.CLI", u"", true, true},
      {u"module not in the rights", u"", u"ana", {u"cad.cli"}, u"CAD.FOR", u"", false, true},
      {u"rights and gate together", u"FN", u"ana", {u"CAD.CLI"}, u"CAD.CLI", u"CP;FN", true, true},
      {u"rights pass but gate closed", u"FN", u"ana", {u"CAD.CLI"}, u"CAD.CLI", u"CP", false, false},
      {u"ZUZOZU passes any module", u"FN", u"ZUZOZU", {}, u"CAD.CLI", u"FN", true, true},
      {u"ZIZ passes any module", u"", u"ZIZ", {}, u"CAD.CLI", u"", true, true},
      {u"zuzozu is not unrestricted", u"", u"zuzozu", {}, u"CAD.CLI", u"", false, true},
      {u"a part of a code is not unrestricted", u"", u"ZUZ", {}, u"CAD.CLI", u"", false, true},
      {u"empty user code is restricted", u"", u"", {}, u"CAD.CLI", u"", false, true},
  };
  for (const RightsCase& c : cases) {
    SCOPED_TRACE(SysPath(c.name));
    // All rows share one session, so the prefix, user code and rights are set anew for each, and
    // the rights cleared so that none carry over.
    system.Subsystem()->Prefix = c.prefix;
    system.User()->Code = c.user;
    system.User()->Rights()->Clear();
    for (const String& r : c.rights) system.User()->Rights()->Add(r);
    int events = 0;
    // The handler refers to locals of this loop pass; it is replaced in the next pass before
    // UserAllowed runs again.
    system.OnUserAllow = [&](TObject* sender, const String& module, bool& allowed) {
      ++events;
      EXPECT_EQ(sender, &system);
      EXPECT_EQ(module, c.module);
      EXPECT_EQ(allowed, c.allowed) << "the event sees the current answer";
    };
    EXPECT_EQ(system.UserAllowed(c.module, c.subsystems), c.allowed);
    EXPECT_EQ(events, c.eventRaised ? 1 : 0);
  }
}

TEST_F(RightsTest, TheEventHasTheLastWord) {
  system.User()->Code = u"ana";
  // The handler ignores the answer it receives, which shows both directions: it grants EXTRA to a
  // user without rights and then refuses a module that the rights list grants.
  system.OnUserAllow = [](TObject*, const String& module, bool& allowed) { allowed = module == u"EXTRA"; };
  EXPECT_TRUE(system.UserAllowed(u"EXTRA", u""));
  system.User()->Rights()->Add(u"CAD.CLI");
  EXPECT_FALSE(system.UserAllowed(u"CAD.CLI", u""));
}

TEST_F(RightsTest, UnrestrictedUsersComeFromTheHouseSetting) {
  TSettings* house = system.House()->Settings();
  system.User()->Code = u"ZUZOZU";
  EXPECT_TRUE(system.UserAllowed(u"CAD.CLI", u""));
  // The setting replaces the built-in codes instead of adding to them, so ZUZOZU loses its free
  // pass as soon as a list is given.
  house->SetValues(NqUnrestrictedUsersKey, String(u"SUPORTE"));
  EXPECT_FALSE(system.UserAllowed(u"CAD.CLI", u"")) << "the default codes are gone";
  system.User()->Code = u"SUPORTE";
  EXPECT_TRUE(system.UserAllowed(u"CAD.CLI", u""));
  // The stray semicolons produce empty entries. If these counted, a session whose user code is
  // still empty would pass every module.
  house->SetValues(NqUnrestrictedUsersKey, String(u";ZIZ;;"));
  system.User()->Code = u"";
  EXPECT_FALSE(system.UserAllowed(u"CAD.CLI", u"")) << "empty entries name nobody";
  system.User()->Code = u"ZIZ";
  EXPECT_TRUE(system.UserAllowed(u"CAD.CLI", u""));
}

// ---------------------------------------------------------------- login and events

struct LoginTrace {
  std::vector<std::string> events;
  // The handlers keep a pointer to this object, so it must still exist whenever the session raises
  // one of these events.
  void Hook(TNqSystem& system) {
    system.BeforeLogin = [this](TObject*) { events.push_back("before"); };
    system.AfterLogin = [this](TObject*) { events.push_back("after"); };
    system.AfterLogout = [this](TObject*) { events.push_back("logout"); };
  }
};

TEST(NqSystemLogin, WithoutHandlerTheLoginIsAllowed) {
  TNqSystem system(nullptr);
  LoginTrace trace;
  trace.Hook(system);
  EXPECT_EQ(system.Login(), laAllow);
  EXPECT_TRUE(system.LoggedIn());
  EXPECT_EQ(trace.events, (std::vector<std::string>{"after"})) << "BeforeLogin only with a handler";
  // A login during a session first ends the old one, hence the logout entry before the second
  // after.
  EXPECT_EQ(system.Login(), laAllow);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"after", "logout", "after"}));
  system.Logout();
  system.Logout();
  EXPECT_FALSE(system.LoggedIn());
  // Three events from the two logins and one from the first Logout make 4.
  EXPECT_EQ(trace.events.size(), 4u) << "a second Logout raises nothing";
}

TEST(NqSystemLogin, HandlerDecides) {
  // laAbort is left out here because it ends the application; it has its own test in a child
  // process.
  for (TNqSystemLoginAction answer : {laRetry, laAllow}) {
    TNqSystem system(nullptr);
    LoginTrace trace;
    trace.Hook(system);
    system.OnLogin = [&](TObject* sender, TNqSystemLoginAction& action) {
      EXPECT_EQ(sender, &system);
      // The action arrives preset to laAllow, so a handler that does nothing lets the user in.
      EXPECT_EQ(action, laAllow);
      trace.events.push_back("login");
      action = answer;
    };
    EXPECT_EQ(system.Login(), answer);
    EXPECT_EQ(system.LoggedIn(), answer == laAllow);
    std::vector<std::string> expected{"before", "login"};
    if (answer == laAllow) expected.push_back("after");
    EXPECT_EQ(trace.events, expected);
  }
}

// All conditions are folded into the exit code, since expectations that fail in the child would
// not be counted in the parent. AfterLogin must not run, and the application must be marked as
// free to close.
TEST(NqSystemLoginDeathTest, AbortTerminatesTheApplication) {
  // In a child process: terminating sets a process-wide flag that other tests rely on.
  EXPECT_EXIT(
      {
        TNqSystem system(nullptr);
        bool after = false;
        system.AfterLogin = [&](TObject*) { after = true; };
        system.OnLogin = [](TObject*, TNqSystemLoginAction& action) { action = laAbort; };
        const bool ok = system.Login() == laAbort && !system.LoggedIn() && !after && CanCloseApplication();
        // _Exit: the forked child must not run the parent's exit handlers.
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(NqSystemEvents, ChangeNotificationsRaiseTheirOwnEvent) {
  TNqSystem system(nullptr);
  std::vector<std::string> raised;
  // Builds one handler per event that records its name. The name is kept as a pointer, which is
  // fine for the string literals passed here.
  auto hook = [&](const char* name) {
    return [&raised, name, &system](TObject* sender) {
      EXPECT_EQ(sender, &system);
      raised.push_back(name);
    };
  };
  system.CustomerChanged();  // no handlers: nothing
  system.OnCustomerChange = hook("customer");
  system.OnUserChange = hook("user");
  system.OnEnterpriseChange = hook("enterprise");
  system.OnSubsystemChange = hook("subsystem");
  system.User()->Code = u"01";  // writing data raises nothing
  // The calls run in another order than the assignments above, so a notification wired to the
  // wrong event would show up in the list.
  system.SubsystemChanged();
  system.EnterpriseChanged();
  system.UserChanged();
  system.CustomerChanged();
  EXPECT_EQ(raised, (std::vector<std::string>{"subsystem", "enterprise", "user", "customer"}));
}

// ---------------------------------------------------------------- life

TEST(NqSystemLife, DefaultSystemIsTheLastCreatedAndIsResetWhenItGoes) {
  auto* first = new TNqSystem(nullptr);
  EXPECT_EQ(DefaultSystem, first);
  auto* second = new TNqSystem(nullptr);
  EXPECT_EQ(DefaultSystem, second);
  // Deleting a session that is no longer the default must leave DefaultSystem alone; only the
  // current default may clear it.
  delete first;
  EXPECT_EQ(DefaultSystem, second);
  delete second;
  EXPECT_EQ(DefaultSystem, nullptr);
}

TEST(NqSystemLife, DataPropertiesCopyIntoTheOwnedObjects) {
  TNqSystem system(nullptr);
  TNqEnterpriseData* owned = system.Enterprise();
  // The same setting is defined on both sides with different values, so the later true can only
  // have come from the copy.
  owned->Settings()->DefineValue(u"UTILIZARMESANO", stBoolean, false);
  TNqEnterpriseData other;
  other.Code = u"02";
  other.Address()->City = u"Natal";
  other.Settings()->DefineValue(u"UTILIZARMESANO", stBoolean, true);
  other.More()->Add(u"mais");
  // The contents are copied into the object the session already owns; the pointer is not taken
  // over. That is why a local object can be passed, and why pointers obtained earlier from
  // Enterprise remain usable.
  system.SetEnterprise(&other);
  EXPECT_EQ(system.Enterprise(), owned) << "the reference held by callers stays valid";
  EXPECT_EQ(owned->Code, u"02");
  EXPECT_EQ(owned->Address()->City, u"Natal");
  EXPECT_EQ(owned->Settings()->Values(u"UTILIZARMESANO"), Variant(true));
  EXPECT_EQ(owned->More()->Text(), u"mais\r\n");

  TNqUserData user;
  user.Code = u"07";
  user.Password = u"x";
  TNqUserData* ownedUser = system.User();
  system.SetUser(&user);
  EXPECT_EQ(system.User(), ownedUser);
  EXPECT_EQ(ownedUser->Code, u"07");
  system.Product()->Alias = u"DARUZ";
  // The alias is set on the product after the user data was copied, so the user object must look
  // it up at the session's product and not hold a copy.
  EXPECT_EQ(ownedUser->ProductAlias(), u"DARUZ") << "the user's alias is the product's";
}

TEST(NqSystemLife, ProductVersionIsTheHostProgramsFileVersion) {
  SetHostFileVersion(5, 2, 10, 1);
  {
    TNqSystem system(nullptr);
    EXPECT_EQ(system.Product()->Version, u"5.2.10.1");
  }
  // The host version is process-wide; it is cleared both to test the empty case and to leave
  // nothing behind for other tests.
  ClearHostFileVersion();
  TNqSystem system(nullptr);
  EXPECT_EQ(system.Product()->Version, u"");
}

TEST(NqSystemLife, AnOwnedSessionRepeatsTheLibraryVersionCheck) {
  std::vector<String> messages;
  // Messages are collected instead of shown, so a failed version check can be counted.
  NqLibMessageProc = [&](const String& m, int) { messages.push_back(m); };
  CheckNqLibVersion(4, 1, u"V");
  ASSERT_EQ(messages.size(), 1u);
  { TNqSystem unowned(nullptr); }
  EXPECT_EQ(messages.size(), 1u) << "no owner, no check";
  {
    TComponent owner(nullptr);
    // The owner deletes this session at the end of the block, so the bare new does not leak.
    new TNqSystem(&owner);
  }
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], messages[0]) << "with the recorded values";
  // The handler refers to the local list and must go before the test returns. The check after it
  // replaces the recorded 4 and 1, which later sessions with an owner would otherwise check again.
  NqLibMessageProc = nullptr;
  CheckNqLibVersion(5, 210, u"V");
}

// ---------------------------------------------------------------- configuration files

class ConfigPathsTest : public ::testing::Test {
 protected:
  // The order matters: root_ must be known before Path is used, and the command line, folders and
  // environment must be in place before the session is created. WindowsDir is cleared so that a
  // test meets the old-file merge only if it sets that folder itself.
  void SetUp() override {
    char pattern[] = "/tmp/daruz-nqsystem-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    SetCommandLine(Path("apps/DARUZ"), {});
    ForceDirectories(Path("apps"));
    savedWindowsDir_ = WindowsDir;
    WindowsDir.clear();
    SaveEnv("XDG_CONFIG_HOME", savedXdg_);
    SaveEnv("HOME", savedHome_);
    setenv("XDG_CONFIG_HOME", (root_ + "/cfg").c_str(), 1);
    system_ = new TNqSystem(nullptr);
    system_->Product()->Alias = u"DARUZ";
  }
  void TearDown() override {
    // The session goes first, while the command line and folders it was created with are still in
    // place.
    delete system_;
    ResetCommandLine();
    WindowsDir = savedWindowsDir_;
    RestoreEnv("XDG_CONFIG_HOME", savedXdg_);
    RestoreEnv("HOME", savedHome_);
    // With an error code, remove_all reports a failure there and does not throw out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  String Path(const std::string& relative) const { return FromSysPath(root_ + "/" + relative); }
  static void SaveEnv(const char* name, std::optional<std::string>& saved) {
    // Nothing is stored for a variable that is not set; RestoreEnv takes the empty optional as the
    // sign to remove it.
    if (const char* v = std::getenv(name)) saved = v;
  }
  static void RestoreEnv(const char* name, const std::optional<std::string>& saved) {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Each entry is a section, a key and a value. TMemIniFile works in memory, so nothing reaches
  // the disk before UpdateFile.
  static void WriteIni(const String& file, const std::vector<std::vector<String>>& entries) {
    TMemIniFile ini(file);
    for (const auto& e : entries) ini.WriteString(e[0], e[1], e[2]);
    ini.UpdateFile();
  }

  // A date after July 2010 keeps the seeding of files from older ones switched off, unless a test
  // moves the clock.
  FakeClock clock_{EncodeDate(2024, 5, 2)};
  ScopedClock scopedClock_{clock_};
  std::string root_;
  String savedWindowsDir_;
  std::optional<std::string> savedXdg_, savedHome_;
  TNqSystem* system_ = nullptr;
};

TEST_F(ConfigPathsTest, ProgramAndUserFiles) {
  EXPECT_EQ(system_->ConfigFile(), Path("apps/DARUZ.ini"));
  system_->User()->Code = u"01";
  EXPECT_FALSE(DirectoryExists(Path("apps/Usuarios/01")));
  // Asking for the name creates the user's folder as a side effect but not the file, so callers
  // can write to the path at once.
  EXPECT_EQ(system_->User()->ConfigFile(), Path("apps/Usuarios/01/DARUZ.ini"));
  EXPECT_TRUE(DirectoryExists(Path("apps/Usuarios/01"))) << "the user's folder is created";
  EXPECT_FALSE(FileExists(Path("apps/Usuarios/01/DARUZ.ini")));
}

TEST_F(ConfigPathsTest, UserFileIsNamedByTheSessionsUser) {
  system_->User()->Code = u"02";
  TNqUserData other;
  other.Code = u"99";
  other.OnProductAlias = [] { return String(u"OUTRO"); };
  // The folder comes from the user of the default session, 02, and not from this object's own code
  // 99; only the file name comes from this object's alias.
  EXPECT_EQ(other.ConfigFile(), Path("apps/Usuarios/02/OUTRO.ini"));
}

TEST_F(ConfigPathsTest, ProductAliasWithoutHandlerIsTheProgramName) {
  TNqUserData user;
  // The text .exe is removed wherever it occurs and in any case, not just as a final extension:
  // a.exe.Exe loses both, and f.exec turns into fc.
  const std::vector<std::pair<std::string, String>> cases = {
      {"apps/DARUZ", u"DARUZ"}, {"apps/Daruz.EXE", u"Daruz"}, {"apps/a.exe.Exe", u"a"}, {"apps/f.exec", u"fc"}};
  for (const auto& [program, alias] : cases) {
    SetCommandLine(Path(program), {});
    EXPECT_EQ(user.ProductAlias(), alias) << program;
  }
}

// The user code becomes a folder name and the alias a file name, so separators and dots that could
// lead out of the program's folder must be refused. The check has to come before the folder is
// created, which is why the folder is looked for after each refusal.
TEST_F(ConfigPathsTest, UnsafeUserCodesAndAliasesAreRefusedBeforeAnyFolderIsMade) {
  system_->User()->Password = u"s3nh4-secreta";
  for (const char16_t* code : {u"../x", u"..", u"a/b", u"a\\b", u".", u"/abs", u"a..b"}) {
    SCOPED_TRACE(SysPath(code));
    system_->User()->Code = code;
    try {
      system_->User()->ConfigFile();
      ADD_FAILURE() << "accepted";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message().find(u"s3nh4"), String::npos) << "the password is never in a message";
      // The message must name the refused code so that the bad record can be found.
      EXPECT_NE(e.Message().find(code), String::npos);
    }
    EXPECT_FALSE(DirectoryExists(Path("apps/Usuarios")));
  }
  system_->User()->Code = u"";
  // An empty code is accepted and gives the common folder itself, without a level for the user.
  EXPECT_EQ(system_->User()->ConfigFile(), Path("apps/Usuarios/DARUZ.ini"));

  system_->User()->Code = u"01";
  system_->Product()->Alias = u"../DARUZ";
  EXPECT_THROW(system_->ConfigFile(), EInOutError);
  EXPECT_THROW(system_->WinUserConfigFile(), EInOutError);
  EXPECT_THROW(system_->User()->ConfigFile(), EInOutError);
  EXPECT_FALSE(DirectoryExists(Path("cfg/Brumel")));
}

TEST_F(ConfigPathsTest, WindowsUserFileLiesInTheConfigurationFolder) {
  EXPECT_EQ(system_->WinUserConfigFile(), Path("cfg/Brumel/DARUZ/DARUZ.ini"));
  EXPECT_TRUE(DirectoryExists(Path("cfg/Brumel/DARUZ")));

  // Without XDG_CONFIG_HOME the place is .config under HOME. With neither variable there is no
  // place to put the file, and the call raises an error instead of guessing one.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", (root_ + "/home").c_str(), 1);
  EXPECT_EQ(system_->WinUserConfigFile(), Path("home/.config/Brumel/DARUZ/DARUZ.ini"));
  unsetenv("HOME");
  EXPECT_THROW(system_->WinUserConfigFile(), EInOutError);
}

TEST_F(ConfigPathsTest, OldWindowsFolderFileIsMergedAndKeptAsBackup) {
  WindowsDir = Path("win");
  ForceDirectories(WindowsDir);
  WriteIni(Path("win/DARUZ.ini"), {{u"A", u"k", u"old"}, {u"A", u"x", u"1"}});
  // This older backup shares no section with the file being moved, so any trace of Z afterwards
  // would mean that backups are merged and not replaced.
  WriteIni(Path("win/DARUZ.bkp"), {{u"Z", u"z", u"older"}});
  WriteIni(Path("apps/DARUZ.ini"), {{u"A", u"k", u"new"}, {u"B", u"y", u"2"}});

  // The call itself does the merge. Keys found only in the old file are added, a key in both keeps
  // the current value, and the old file is then renamed to .bkp, so the next call finds nothing to
  // merge.
  EXPECT_EQ(system_->ConfigFile(), Path("apps/DARUZ.ini"));
  TMemIniFile merged(Path("apps/DARUZ.ini"));
  EXPECT_EQ(merged.ReadString(u"A", u"k", u""), u"new") << "the current file wins";
  EXPECT_EQ(merged.ReadString(u"A", u"x", u""), u"1");
  EXPECT_EQ(merged.ReadString(u"B", u"y", u""), u"2");
  EXPECT_FALSE(FileExists(Path("win/DARUZ.ini")));
  TMemIniFile backup(Path("win/DARUZ.bkp"));
  EXPECT_EQ(backup.ReadString(u"A", u"k", u""), u"old") << "the older backup was replaced";
  EXPECT_FALSE(backup.SectionExists(u"Z"));
}

TEST_F(ConfigPathsTest, FailedMoveIsIgnored) {
  WindowsDir = Path("win");
  ForceDirectories(WindowsDir);
  WriteIni(Path("win/DARUZ.ini"), {{u"A", u"k", u"old"}});
  // The program folder does not exist, so the merged file cannot be written. The caller still gets
  // the path, and the old file must stay, since renaming it without a merge would lose its
  // settings from use.
  SetCommandLine(Path("missing/DARUZ"), {});
  EXPECT_EQ(system_->ConfigFile(), Path("missing/DARUZ.ini"));
  EXPECT_TRUE(FileExists(Path("win/DARUZ.ini"))) << "nothing moved";
}

TEST_F(ConfigPathsTest, WindowsFolderThatIsTheProgramFolderIsLeftAlone) {
  // Source and target are now the same file. Treating it as an old one would rename the live
  // configuration to a backup.
  WindowsDir = Path("apps");
  WriteIni(Path("apps/DARUZ.ini"), {{u"A", u"k", u"v"}});
  EXPECT_EQ(system_->ConfigFile(), Path("apps/DARUZ.ini"));
  EXPECT_TRUE(FileExists(Path("apps/DARUZ.ini")));
  EXPECT_FALSE(FileExists(Path("apps/DARUZ.bkp")));
}

TEST_F(ConfigPathsTest, FilesAreSeededFromOlderOnesOnlyBeforeJuly2010) {
  WriteIni(Path("apps/DARUZ.ini"), {{u"LocalSettings", u"IMPMATRIC", u"1"}});
  system_->User()->Code = u"01";

  // The limit is exclusive: from the start of 1 July 2010 names are returned but no files are
  // created.
  clock_.SetNow(EncodeDate(2010, 7, 1));
  EXPECT_FALSE(FileExists(system_->User()->ConfigFile()));
  EXPECT_FALSE(FileExists(system_->WinUserConfigFile()));

  // Noon of the last day still counts. One call fills two levels: the program's file is copied to
  // the Windows-user file, and that one to the user's file, so the value 1 arrives through both.
  clock_.SetNow(EncodeDate(2010, 6, 30) + 0.5);
  const String userFile = system_->User()->ConfigFile();
  ASSERT_TRUE(FileExists(userFile)) << "seeded from the Windows-user file, itself seeded from the program's";
  EXPECT_TRUE(FileExists(Path("cfg/Brumel/DARUZ/DARUZ.ini")));
  EXPECT_EQ(TMemIniFile(userFile).ReadString(u"LocalSettings", u"IMPMATRIC", u""), u"1");

  // A new user is needed because user 01 already has a file. The middle file now says 0 and the
  // program's still says 1, so reading 0 proves that the seed came from the middle one and that it
  // was not overwritten first.
  system_->User()->Code = u"02";
  WriteIni(Path("cfg/Brumel/DARUZ/DARUZ.ini"), {{u"LocalSettings", u"IMPMATRIC", u"0"}});
  EXPECT_EQ(TMemIniFile(system_->User()->ConfigFile()).ReadString(u"LocalSettings", u"IMPMATRIC", u""), u"0")
      << "an existing Windows-user file is not replaced";
}

}  // namespace
