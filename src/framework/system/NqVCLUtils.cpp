/*
 * Supplies the framework's link to the machine: standard folders, file copying, versions,
 * command-line parameters, host name, unused component names, and the flag that lets the
 * application close. InitializeVCLUtils has to run first, because the folder variables are empty
 * until it fills them through InitSystemFolders; FinalizeVCLUtils empties them again. The close
 * flag and the declared host version are private to the unit. Termination and the message hook go
 * through ApplicationLink, which keeps this unit from calling the user interface directly.
 */
#include "framework/system/NqVCLUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "framework/system/NqApplicationLink.h"
#include "framework/system/NqLog.h"
#include "platform/CommandLine.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

String StartDir, AppDir, WindowsDir, SystemDir, ProgramFilesDir, CommonFilesDir;
String StartUpDir, StartMenuDir, SendToDir, NetHoodDir, FontsDir, FavoritesDir, DesktopDir,
    AppDataDir, ProgramsDir;
String TempDir;

namespace {

bool canCloseApplication = false;
std::optional<String> hostVersion;

// Keeps a lone "/", so the root folder does not turn into an empty text.
String WithoutTrailingSlash(String path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  return path;
}

String EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? Utf8ToString(value) : String();
}

String ExistingOrEmpty(const String& folder) { return DirectoryExists(folder) ? folder : String(); }

}  // namespace

// ---------------------------------------------------------------- start-up and unload

void InitializeVCLUtils() {
  // The flag outlives FinalizeVCLUtils, so it is cleared here for a second load in the same
  // process.
  canCloseApplication = false;
  InstallMessageHook();
  InitSystemFolders();
  if (!GetParamByPrefix(u"/log").empty()) SetSessionLog(true);
}

void FinalizeVCLUtils() {
  RemoveMessageHook();
  SetSessionLog(false);
  for (String* folder : {&StartDir, &AppDir, &WindowsDir, &SystemDir, &ProgramFilesDir, &CommonFilesDir,
                         &StartUpDir, &StartMenuDir, &SendToDir, &NetHoodDir, &FontsDir, &FavoritesDir,
                         &DesktopDir, &AppDataDir, &ProgramsDir, &TempDir})
    folder->clear();
}

void InitSystemFolders() {
  StartDir = WithoutTrailingSlash(GetCurrentDir());
  AppDir = WithoutTrailingSlash(ExtractFileDir(ExpandFileName(HostProgramPath())));
  WindowsDir = u"/etc";
  SystemDir = u"/usr/lib";
  ProgramFilesDir = GetProgramFilesFolder();
  CommonFilesDir = GetCommonFilesFolder();
  const String home = WithoutTrailingSlash(EnvText("HOME"));
  String config = EnvText("XDG_CONFIG_HOME");
  // HOME is the fallback; with neither variable set, config stays empty and so does AppDataDir.
  // Unlike the font and desktop folders, this one is not tested for existence.
  if (config.empty() && !home.empty()) config = home + u"/.config";
  AppDataDir = WithoutTrailingSlash(config);
  String data = EnvText("XDG_DATA_HOME");
  if (data.empty() && !home.empty()) data = home + u"/.local/share";
  FontsDir = data.empty() ? String() : ExistingOrEmpty(WithoutTrailingSlash(data) + u"/fonts");
  DesktopDir = home.empty() ? String() : ExistingOrEmpty(home + u"/Desktop");
  StartUpDir.clear();
  StartMenuDir.clear();
  SendToDir.clear();
  NetHoodDir.clear();
  FavoritesDir.clear();
  ProgramsDir.clear();
  TempDir = GetTempDir();
}

// ---------------------------------------------------------------- closing

bool CanCloseApplication() { return canCloseApplication; }

void TerminateApplication() {
  // Set before the request goes out, because the hook holds quit messages back while the flag is
  // false.
  canCloseApplication = true;
  if (ApplicationLink().Terminate) ApplicationLink().Terminate();
}

void InstallMessageHook() {
  if (ApplicationLink().InstallMessageHook) ApplicationLink().InstallMessageHook();
}

void RemoveMessageHook() {
  if (ApplicationLink().RemoveMessageHook) ApplicationLink().RemoveMessageHook();
}

// ---------------------------------------------------------------- components

String UniqueComponentName(const TComponent* component) {
  // With Button1 and Button7 under the same owner, a TButton gets "Button8": gaps are not filled.
  // "ButtonBar2" does not count, because what follows the base must be digits throughout. Without
  // an owner the number is 1.
  String base = component->ClassName();
  if (!base.empty() && (base[0] == u'T' || base[0] == u't')) base.erase(0, 1);
  const TComponent* owner = component->Owner();
  std::int64_t highest = 0;
  if (owner) {
    for (int i = 0; i < owner->ComponentCount(); ++i) {
      const String& name = owner->Components(i)->Name();
      if (name.size() < base.size() || !StartsText(base, name)) continue;
      const String rest = name.substr(base.size());
      std::int64_t n = 0;
      const bool digits = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](Char c) { return c >= u'0' && c <= u'9'; });
      // Up to 18 digits fit in 64 bits; a longer run leaves n at 0 and has no effect on the
      // highest number.
      if (digits && rest.size() <= 18) n = StrToInt64(rest);
      highest = std::max(highest, n);
    }
  }
  return base + IntToStr(highest + 1);
}

// ---------------------------------------------------------------- files and machine

bool CopyFileTo(StringView source, StringView destination) {
  try {
    const std::string from = SysPath(source);
    const std::string to = SysPath(destination);
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // Opened without O_TRUNC, because the destination may be the source under another name or
    // link, and its content must survive until device and inode have been compared below.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (out < 0) {
      close(in);
      return false;
    }
    struct stat a {}, b {};
    if (fstat(in, &a) != 0 || fstat(out, &b) != 0 || (a.st_dev == b.st_dev && a.st_ino == b.st_ino)) {
      close(in);
      close(out);
      return false;  // the same file: truncating it would lose the source
    }
    bool ok = ftruncate(out, 0) == 0;
    char buffer[16384];
    // A read of 0 bytes is the end of the file and leaves ok true; an interrupted read is
    // repeated, and other errors end the copy with ok false.
    while (ok) {
      const ssize_t n = read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      ssize_t written;
      do written = write(out, buffer, static_cast<std::size_t>(n));
      while (written < 0 && errno == EINTR);
      if (written != n) ok = false;  // a block not written whole ends the copy
    }
    close(in);
    // close can report a write error that surfaced late, so its result counts too.
    if (close(out) != 0) ok = false;
    if (!ok) unlink(to.c_str());
    return ok;
  } catch (...) {
    return false;
  }
}

String GetFileVersionText(StringView fileName) {
  if (!hostVersion) return String();
  // Both names are expanded first, so a relative path to the host program matches as well.
  if (fileName.empty() || ExpandFileName(fileName) == ExpandFileName(HostProgramPath())) return *hostVersion;
  return String();
}

void SetHostFileVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t release, std::uint16_t build) {
  hostVersion = IntToStr(major) + u"." + IntToStr(minor) + u"." + IntToStr(release) + u"." + IntToStr(build);
}

void ClearHostFileVersion() { hostVersion.reset(); }

String GetWindowsVersionText() {
  struct utsname info {};
  if (uname(&info) != 0) return String();
  int major = 0, minor = 0;
  // Reads the leading numbers of the kernel release: "6.1.0-13-amd64" gives 6 and 1. A missing
  // number counts as 0.
  const char* p = info.release;
  while (*p >= '0' && *p <= '9') major = major * 10 + (*p++ - '0');
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') minor = minor * 10 + (*p++ - '0');
  }
  return Format(u"%s %d.%d", {Utf8ToString(info.sysname), major, minor});
}

String GetParamByPrefix(StringView prefix) {
  const int count = ParamCount();
  // Starts at 1 because parameter 0 is the program itself.
  for (int i = 1; i <= count; ++i) {
    String param = ParamStr(i);
    if (StartsText(prefix, param)) return param;
  }
  return String();
}

String GetComputerNameText() {
  char name[256] = {};
  // One byte less than the buffer is offered, so the zero-filled last byte ends the text even when
  // a long name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return String();
  String text = Utf8ToString(name);
  if (const auto dot = text.find(u'.'); dot != String::npos) text.resize(dot);
  return text;
}

String GetProgramFilesFolder() {
  const String env = WithoutTrailingSlash(EnvText("ProgramFiles"));
  if (!env.empty() && DirectoryExists(env)) return env;
  return u"/opt";
}

String GetCommonFilesFolder() { return u"/usr/share"; }
