#include "framework/system/NqVCLUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "framework/system/NqLog.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommandLine.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/StdCtrls.h"

String StartDir, AppDir, WindowsDir, SystemDir, ProgramFilesDir, CommonFilesDir;
String StartUpDir, StartMenuDir, SendToDir, NetHoodDir, FontsDir, FavoritesDir, DesktopDir,
    AppDataDir, ProgramsDir;
String TempDir;

namespace {

bool canCloseApplication = false;
int heldBackCount = 0;  // close requests held back since load
THookHandle hookHandle = 0;
std::optional<String> hostVersion;

String WithoutTrailingSlash(String path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  return path;
}

String EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? Utf8ToString(value) : String();
}

String ExistingOrEmpty(const String& folder) { return DirectoryExists(folder) ? folder : String(); }

const char16_t* CloseMessageName(unsigned msg) {
  switch (msg) {
    case WM_QUIT: return u"WM_QUIT";
    case WM_CLOSE: return u"WM_CLOSE";
    case WM_ENDSESSION: return u"WM_ENDSESSION";
    case WM_DESTROY: return u"WM_DESTROY";
    default: return nullptr;
  }
}

bool CloseRequestHook(TMsg& msg) {
  const char16_t* name = CloseMessageName(msg.Message);
  if (!name) return true;
  WriteLog(name);
  WriteLog(canCloseApplication ? u"CanCloseApplication = True" : u"CanCloseApplication = False");
  if (canCloseApplication) return true;
  if (++heldBackCount == 1)
    if (TCustomForm* mainForm = Application()->MainForm()) PostMessage(mainForm, WM_NQ_CLOSE_HELD_BACK, 0, 0);
  msg.Message = WM_NULL;
  return false;
}

// ---- focus navigation

bool IsTabSheetShown(const TTabSheet* sheet) {
  TPageControl* pageControl = sheet->PageControl();
  if (!pageControl) return false;
  if (pageControl->ActivePage() == sheet) return true;
  if (auto* nq = dynamic_cast<const TNqCustomPageControl*>(pageControl)) return nq->GetTabSheetStop();
  return sheet->TabVisible();
}

bool IsNotebookPageShown(const TPage* page) {
  TNotebook* notebook = page->Notebook();
  if (!notebook) return false;
  if (notebook->PageIndex() >= 0 && notebook->ActivePage() == page->Caption()) return true;
  if (auto* nq = dynamic_cast<const TNqCustomNotebook*>(notebook)) return nq->PageStop();
  return page->TabStop();
}

// Navigation index; -1 leaves the control out.
int NavigationIndex(const TWinControl* control) {
  if (auto* sheet = dynamic_cast<const TTabSheet*>(control))
    return IsTabSheetShown(sheet) ? sheet->PageIndex() : -1;
  if (auto* page = dynamic_cast<const TPage*>(control))
    return IsNotebookPageShown(page) && page->Notebook() ? page->Notebook()->IndexOfPage(page->Caption()) : -1;
  return control->TabOrder();
}

std::vector<TWinControl*> NavigationChildren(const TWinControl* container) {
  std::vector<std::pair<int, TWinControl*>> indexed;
  for (int i = 0; i < container->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(container->Controls(i)))
      if (const int index = NavigationIndex(w); index != -1) indexed.emplace_back(index, w);
  std::stable_sort(indexed.begin(), indexed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TWinControl*> children;
  for (auto& [index, w] : indexed) children.push_back(w);
  return children;
}

bool IsNavigable(const TWinControl* c) {
  if (!c->Enabled()) return false;
  if (auto* sheet = dynamic_cast<const TTabSheet*>(c))
    return sheet->TabVisible() || (sheet->PageControl() && sheet->PageControl()->ActivePage() == sheet);
  if (!c->Visible()) return false;
  if (auto* radio = dynamic_cast<const TRadioButton*>(c)) return radio->Checked();
  if (dynamic_cast<const TPage*>(c)) return true;
  return !c->Name().empty();
}

bool IsEntered(const TWinControl* c) {
  if (auto* sheet = dynamic_cast<const TTabSheet*>(c); sheet && !IsTabSheetShown(sheet)) return false;
  if (auto* page = dynamic_cast<const TPage*>(c); page && !IsNotebookPageShown(page)) return false;
  return c->AcceptsControls() || dynamic_cast<const TCustomTabControl*>(c) || dynamic_cast<const TNotebook*>(c);
}

// The next navigation stop after item inside container in direction dir (+1 / -1). With climb,
// the search goes on in the parent past the container's end.
TWinControl* FindStop(TWinControl* container, TWinControl* item, int dir, bool climb) {
  const std::vector<TWinControl*> children = NavigationChildren(container);
  if (children.empty()) return nullptr;
  const int count = static_cast<int>(children.size());
  int pos = dir > 0 ? -1 : count;
  if (item) {
    auto it = std::find(children.begin(), children.end(), item);
    if (it != children.end()) pos = static_cast<int>(it - children.begin());
  }
  for (pos += dir; pos >= 0 && pos < count; pos += dir) {
    TWinControl* c = children[static_cast<std::size_t>(pos)];
    if (!IsNavigable(c)) continue;
    if (c->TabStop()) return c;
    if (IsEntered(c))
      if (TWinControl* inner = FindStop(c, nullptr, dir, false)) return inner;
  }
  if (!climb || !container->Parent()) return nullptr;
  return FindStop(container->Parent(), container, dir, true);
}

// Whether control could take the focus once its tab sheets and notebook pages are shown.
bool CanTakeFocusWhenRevealed(const TWinControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (!form || !form->Visible() || !form->Enabled()) return false;
  for (const TControl* c = control; c && c != form; c = c->Parent()) {
    if (!c->Enabled()) return false;
    const bool revealable = dynamic_cast<const TTabSheet*>(c) || dynamic_cast<const TPage*>(c);
    if (!c->Visible() && !revealable) return false;
  }
  return true;
}

bool FocusStep(TWinControl* control, int dir) {
  if (!control || !control->Parent()) return false;
  TWinControl* target = FindStop(control->Parent(), control, dir, true);
  if (!target) return false;
  target->Show();
  if (CanTakeFocusWhenRevealed(target)) RevealAndFocusControl(target);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- start-up and unload

void InitializeVCLUtils() {
  canCloseApplication = false;
  heldBackCount = 0;
  InstallMessageHook();
  InitSystemFolders();
  SetPresenterLog([](const String& line) { WriteLog(line); });
  if (!GetParamByPrefix(u"/log").empty()) SetSessionLog(true);
}

void FinalizeVCLUtils() {
  RemoveMessageHook();
  SetSessionLog(false);
  SetPresenterLog({});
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
  canCloseApplication = true;
  Application()->Terminate();
}

void InstallMessageHook() {
  if (hookHandle == 0) hookHandle = SetGetMessageHook(CloseRequestHook);
}

void RemoveMessageHook() {
  if (hookHandle != 0) UnhookGetMessageHook(hookHandle);
  hookHandle = 0;
}

// ---------------------------------------------------------------- focus

bool FocusNextControl(TWinControl* control) { return FocusStep(control, +1); }

bool FocusPriorControl(TWinControl* control) { return FocusStep(control, -1); }

void ListControlsInTabOrder(TWinControl* container, std::vector<TWinControl*>& list) {
  if (!container) return;
  for (TWinControl* child : NavigationChildren(container)) {
    list.push_back(child);
    ListControlsInTabOrder(child, list);
  }
}

bool RevealAndFocusControl(TWinControl* control) {
  std::vector<TWinControl*> chain;
  for (TWinControl* c = control; c; c = c->Parent()) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (auto* sheet = dynamic_cast<TTabSheet*>(*it); sheet && sheet->PageControl()) {
      sheet->PageControl()->SetActivePage(sheet);
    } else if (auto* page = dynamic_cast<TPage*>(*it); page && page->Notebook()) {
      TNotebook* notebook = page->Notebook();
      for (int i = 0; i < notebook->PageCount(); ++i)
        if (notebook->Page(i) == page) notebook->SetPageIndex(i);
    }
  }
  SafeSetFocus(control);
  return true;
}

bool SafeSetFocus(TWinControl* control) {
  if (!control || !control->CanFocus()) return true;
  control->SetFocus();
  return control->Focused();
}

// ---------------------------------------------------------------- components

String UniqueComponentName(const TComponent* component) {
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
    if (close(out) != 0) ok = false;
    if (!ok) unlink(to.c_str());
    return ok;
  } catch (...) {
    return false;
  }
}

String GetFileVersionText(StringView fileName) {
  if (!hostVersion) return String();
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
  for (int i = 1; i <= count; ++i) {
    String param = ParamStr(i);
    if (StartsText(prefix, param)) return param;
  }
  return String();
}

String GetComputerNameText() {
  char name[256] = {};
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
