/*
 * Keeps the session's data objects, works out the configuration paths, runs login and logout and
 * answers the rights test. The newest session is reachable through DefaultSystem, which
 * WinUserConfigFile uses to find a file to seed from. Both path functions check the product alias
 * before they touch a file or folder. The rights test reads the subsystem, house and user objects
 * at each call and does not look at the login state.
 */
#include "framework/system/NqSystem.h"

#include <cstdlib>

#include "framework/system/NqApplicationLink.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqTypes.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/CommandLine.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/IniFiles.h"
#include "platform/Strings.h"

TNqSystem* DefaultSystem = nullptr;

// ---------------------------------------------------------------- paths

String HostProgramFolder() {
  return IncludeTrailingPathDelimiter(ExtractFilePath(ExpandFileName(HostProgramPath())));
}

// Returns its argument by reference, so the string passed in must outlive the result.
const String& CheckConfigPathPart(const String& name) {
  if (!name.empty() && !IsSafeFileName(name)) throw EInOutError(u"Invalid path \"%s\"", {name});
  return name;
}

bool ConfigSeedingActive() { return Now() < EncodeDate(2010, 7, 1); }

namespace {

String EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? FromSysPath(value) : String();
}

// The user's configuration folder with a trailing "/".
String AppDataFolder() {
  String folder = EnvText("XDG_CONFIG_HOME");
  // EnvText gives "" for an unset variable too, so an empty XDG_CONFIG_HOME also falls back to
  // HOME: "/home/u" gives "/home/u/.config/".
  if (folder.empty()) {
    const String home = EnvText("HOME");
    if (home.empty()) throw EInOutError(u"Cannot find the user's application data folder");
    folder = IncludeTrailingPathDelimiter(home) + u".config";
  }
  return IncludeTrailingPathDelimiter(folder);
}

// Moves an old configuration file of the Windows-era folder under `target`: the old file takes
// every key of the current one, is saved as `target` and renamed to ".bkp" where it was.
void MergeOldConfigFile(const String& old, const String& target) {
  // Starts from the old file and writes the current values over it, so keys found only in the old
  // file survive: old A=1, B=2 and current B=3 give A=1, B=3.
  TMemIniFile merged(old);
  {
    TMemIniFile current(target);
    TStringList sections, keys;
    current.ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) {
      const String section = sections[i];
      keys.Clear();
      current.ReadSection(section, &keys);
      for (int k = 0; k < keys.Count(); ++k)
        merged.WriteString(section, keys[k], current.ReadString(section, keys[k], u""));
    }
  }
  merged.Rename(target, false);
  merged.UpdateFile();
  // The old file is renamed after the merged one is saved, so an exception before this point
  // leaves it in place for another try. Once renamed, ConfigFile no longer finds it and the merge
  // is not repeated. An earlier backup is deleted to free the name.
  const String backup = ChangeFileExt(old, u".bkp");
  DeleteFile(backup);
  RenameFile(old, backup);
}

}  // namespace

String TNqSystem::ConfigFile() const {
  const String& alias = CheckConfigPathPart(fProduct->Alias);
  const String result = HostProgramFolder() + alias + u".ini";
  if (!WindowsDir.empty()) {
    try {
      const String old = IncludeTrailingPathDelimiter(WindowsDir) + alias + u".ini";
      // Same folder: there is nothing to move, and renaming would take the file away.
      if (FileExists(old) && ExpandFileName(old) != ExpandFileName(result)) MergeOldConfigFile(old, result);
    } catch (...) {
    }
  }
  return result;
}

String TNqSystem::WinUserConfigFile() const {
  const String base = AppDataFolder();
  const String& alias = CheckConfigPathPart(fProduct->Alias);
  const String folder = base + u"Brumel/" + alias;
  if (!DirectoryExists(folder)) ForceDirectories(folder);
  const String result = IncludeTrailingPathDelimiter(folder) + alias + u".ini";
  // An existing file is not overwritten. The source is named after DefaultSystem's alias, which
  // may differ from this object's, and asking for it can itself trigger the merge of an old file.
  if (ConfigSeedingActive() && !FileExists(result) && DefaultSystem) {
    const String source = DefaultSystem->ConfigFile();
    if (FileExists(source)) CopyFileTo(source, result);
  }
  return result;
}

// ---------------------------------------------------------------- life

TNqSystem::TNqSystem(TComponent* aOwner)
    : TComponent(aOwner),
      fCustomer(std::make_unique<TNqCustomerData>()),
      fHouse(std::make_unique<TNqHouseData>()),
      fProduct(std::make_unique<TNqProductData>()),
      fSubsystem(std::make_unique<TNqSubsystemData>()) {
  const bool designing = aOwner && aOwner->HasState(csDesigning);
  if (!designing) fProduct->Version = GetFileVersionText(u"");
  fUser = std::make_unique<TNqUserData>();
  // The callback reads the alias when called, so later changes of the product are seen. It holds
  // this object's address; the destructor frees fUser before fProduct, so the callback does not
  // outlive the product it reads.
  fUser->OnProductAlias = [this] { return fProduct->Alias; };
  fEnterprise = std::make_unique<TNqEnterpriseData>();
  fSettings = std::make_unique<TSettings>();
  fLocalSettings = std::make_unique<TSettings>();
  DefaultSystem = this;
  if (aOwner && !designing) CheckNqLibVersion(NqLibVersionMajor, NqLibVersionMinor, NqLibVersionRelease);
}

TNqSystem::~TNqSystem() {
  if (ApplicationLink().ClearExceptionHandler) ApplicationLink().ClearExceptionHandler();
  fLocalSettings.reset();
  fSettings.reset();
  fEnterprise.reset();
  fUser.reset();
  fProduct.reset();
  fSubsystem.reset();
  fHouse.reset();
  fCustomer.reset();
  // A newer session stays the default when an older one is destroyed. Destroying the newest leaves
  // nullptr, even if an older one still exists.
  if (DefaultSystem == this) DefaultSystem = nullptr;
}

// ---------------------------------------------------------------- events and login

void TNqSystem::CustomerChanged() {
  if (OnCustomerChange) OnCustomerChange(this);
}
void TNqSystem::UserChanged() {
  if (OnUserChange) OnUserChange(this);
}
void TNqSystem::EnterpriseChanged() {
  if (OnEnterpriseChange) OnEnterpriseChange(this);
}
void TNqSystem::SubsystemChanged() {
  if (OnSubsystemChange) OnSubsystemChange(this);
}

TNqSystemLoginAction TNqSystem::Login() {
  // Ends the previous session first, so its AfterLogout comes before BeforeLogin, and a refused
  // login leaves nobody logged in. LoggedIn() is still false while OnLogin runs. Without OnLogin
  // the answer stays laAllow and AfterLogin is raised, but BeforeLogin is not.
  Logout();
  TNqSystemLoginAction result = laAllow;
  if (OnLogin) {
    if (BeforeLogin) BeforeLogin(this);
    OnLogin(this, result);
    if (result == laAbort) TerminateApplication();
  }
  fLoggedIn = result == laAllow;
  if (fLoggedIn && AfterLogin) AfterLogin(this);
  return result;
}

void TNqSystem::Logout() {
  if (!fLoggedIn) return;
  // Cleared before the event, so a Logout called from AfterLogout returns at once.
  fLoggedIn = false;
  if (AfterLogout) AfterLogout(this);
}

// ---------------------------------------------------------------- rights

bool TNqSystem::IsUnrestrictedUser() const {
  const String codes = VarToStr(fHouse->Settings()->Values(NqUnrestrictedUsersKey));
  const String& user = fUser->Code;
  std::size_t start = 0;
  // Compares whole entries, case-sensitively and without trimming: "A1; B2" matches "A1" but not
  // "B2". Empty entries are skipped, so an empty user code is not unrestricted. After the last
  // entry start becomes size + 1, which ends the loop.
  while (start <= codes.size()) {
    std::size_t end = codes.find(u';', start);
    if (end == String::npos) end = codes.size();
    const StringView entry = StringView(codes).substr(start, end - start);
    if (!entry.empty() && entry == user) return true;
    start = end + 1;
  }
  return false;
}

bool TNqSystem::UserAllowed(const String& aModule, const String& aSubsystem) {
  if (!aSubsystem.empty()) {
    if (fSubsystem->Prefix.empty()) return false;
    // The added ";" on both sides make the search match whole codes: "FIN;EST" becomes
    // ";fin;est;", which contains ";fin;" but not ";fi;". A refusal here returns before
    // OnUserAllow, so the handler cannot overturn it.
    const String wanted = u";" + AnsiLowerCase(fSubsystem->Prefix) + u";";
    if ((u";" + AnsiLowerCase(aSubsystem) + u";").find(wanted) == String::npos) return false;
  }
  bool allowed = true;
  if (!aModule.empty() && !IsUnrestrictedUser()) {
    allowed = false;
    const TStringList* rights = fUser->Rights();
    for (int i = 0; i < rights->Count() && !allowed; ++i) allowed = AnsiSameText(rights->At(i), aModule);
  }
  if (OnUserAllow) OnUserAllow(this, aModule, allowed);
  return allowed;
}

// UserAllowed(TComponent*) and ScanRights act on controls: framework/ui/NqSystemRights.cpp.
