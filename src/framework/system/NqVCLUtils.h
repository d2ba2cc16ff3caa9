#pragma once
// Window utilities of the framework: the message hook that traces and holds back requests to
// close the application, the machine's folders recorded at start-up, and file, component-name,
// version, command-line and computer-name helpers. Focus navigation is in
// framework/ui/NqFocusNavigation.h.
//
// Folders on Linux: WindowsDir is "/etc" (the machine's configuration folder, where the
// services database lives), SystemDir "/usr/lib"; TempDir is the temporary folder with its
// trailing "/"; AppDataDir the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config), DesktopDir ~/Desktop and FontsDir the user's font folder when they exist; the
// other shell folders have no equivalent and stay empty.
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/Component.h"

// ---- start-up and unload (called by the library's load and unload, in that order of units)
// InstallMessageHook, InitSystemFolders, and the session log on when the host was started with
// a parameter beginning with "/log" (any case).
void InitializeVCLUtils();
// RemoveMessageHook, the session log off (writing its closing marker), folders emptied.
void FinalizeVCLUtils();

// ---- folders (recorded by InitSystemFolders; empty before and after)
extern String StartDir;         // current folder at load, absolute, no trailing "/"
extern String AppDir;           // folder of the host program, no trailing "/"
extern String WindowsDir;
extern String SystemDir;
extern String ProgramFilesDir;
extern String CommonFilesDir;
extern String StartUpDir, StartMenuDir, SendToDir, NetHoodDir, FontsDir, FavoritesDir, DesktopDir,
    AppDataDir, ProgramsDir;
extern String TempDir;          // with its trailing "/"
void InitSystemFolders();
// StartDir under the name the user-interface units use.
inline const String& StartupFolder() { return StartDir; }

// ---- closing the application
// Posted (both parameters 0) to the main form by the first close request held back.
inline constexpr unsigned WM_NQ_CLOSE_HELD_BACK = 3057;
// Set by TerminateApplication only; while false the hook holds close requests back.
bool CanCloseApplication();
// Sets CanCloseApplication and asks the application to terminate (posts the quit message)
// through the application link (framework/system/NqApplicationLink.h).
void TerminateApplication();
// The hook on the messages the calling thread retrieves: WM_QUIT, WM_CLOSE, WM_ENDSESSION and
// WM_DESTROY are written to the session log by name with "CanCloseApplication = True" or
// "... = False"; while the flag is off they are turned into WM_NULL and the first one held
// back in the process posts WM_NQ_CLOSE_HELD_BACK to the main form. The hook itself belongs
// to the application (framework/ui/NqApplicationHooks.h); these install and remove it through
// the application link, and do nothing while the link is empty.
void InstallMessageHook();
void RemoveMessageHook();

// ---- components
// The first component owned by owner whose class is exactly T (descendants do not count).
template <class T>
T* FindComponentOfClass(const TComponent* owner) {
  if (!owner) return nullptr;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    if (typeid(*c) == typeid(T)) return static_cast<T*>(c);
  }
  return nullptr;
}
// The class name without a leading "T"/"t" followed by one more than the highest number that
// the owner's components whose names begin with that base carry after it.
String UniqueComponentName(const TComponent* component);

// ---- files, versions, command line, machine
// Copies in blocks of 16,384 bytes, creating or overwriting destination. False on any failure
// (a partly written destination is deleted; copying a file onto itself fails and changes
// nothing). Never raises.
bool CopyFileTo(StringView source, StringView destination);
// The four version numbers joined by "." ("5.2.10.1"). Linux programs carry no version
// resource: the host program's version is what the host declared with SetHostFileVersion
// ("" until then); any other file gives "". fileName "" means the host program.
String GetFileVersionText(StringView fileName);
void SetHostFileVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                        std::uint16_t build);
void ClearHostFileVersion();
// The system's name and its version: "Linux 6.1" (kernel name, major.minor).
String GetWindowsVersionText();
// The first parameter of the host program that begins with prefix (any case), whole and as
// written; "" when none.
String GetParamByPrefix(StringView prefix);
// The machine's host name up to its first ".", at most 255 characters.
String GetComputerNameText();
// $ProgramFiles when set and an existing folder, else "/opt"; no trailing "/".
String GetProgramFilesFolder();
// "/usr/share" (shared program data); no trailing "/".
String GetCommonFilesFolder();
