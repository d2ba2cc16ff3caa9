#include "framework/ui/NqStencils.h"

#include "platform/Strings.h"
#include "platform/ui/Application.h"

int StencilsVersionMajor = 0;
int StencilsVersionMinor = 0;

namespace {
constexpr int kMajor = 6;
constexpr int kMinor = 45;
}  // namespace

void CheckStencilsVersion(int major, int minor) {
  if (major != kMajor || minor != kMinor) {
    try {
      Application()->MessageBox(u"Este sistema não é compatível com a versão atual dos Stencils.\r\r" u"Versão atual " +
                                    IntToStr(kMajor) + u"." + IntToStr(kMinor) + u"\r" + u"Versão do sistema " +
                                    IntToStr(major) + u"." + IntToStr(minor),
                                String(), MB_OK);
    } catch (...) {
      // the check never raises
    }
  }
  StencilsVersionMajor = major;
  StencilsVersionMinor = minor;
}
