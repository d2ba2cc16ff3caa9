/*
 * Compares a version passed by the caller with the one compiled in here and records it for later
 * checks. A mismatch is reported through NqLibMessageProc, or passes silently when none is set; it
 * does not stop the caller.
 */
#include "framework/system/NqTypes.h"

#include "platform/Strings.h"

int NqLibVersionMajor = 0;
int NqLibVersionMinor = 0;
String NqLibVersionRelease;
TNqLibMessageProc NqLibMessageProc;

namespace {
constexpr int kMajor = 5;
constexpr int kMinor = 210;
constexpr StringView kRelease = u"V";
}  // namespace

void CheckNqLibVersion(int major, int minor, const String& release) {
  if (major != kMajor || minor != kMinor || release != kRelease) {
    String message = u"Este sistema não é compatível com a versão atual da NqLib.";
    message += u"\r\r";
    message += u"Versão atual " + IntToStr(kMajor) + u"." + IntToStr(kMinor) + u" (" +
               String(kRelease) + u")" + u"s" + u"\r";
    message += u"Versão do sistema " + IntToStr(major) + u"." + IntToStr(minor) + u" (" +
               release + u")";
    if (NqLibMessageProc) NqLibMessageProc(message, 0);
  }
  // Recorded even after a mismatch, so a later TNqSystem repeats the report.
  NqLibVersionMajor = major;
  NqLibVersionMinor = minor;
  NqLibVersionRelease = release;
}
