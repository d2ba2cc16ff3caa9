// A plugin of a host: a shared library that links libdaruz.so and makes its own facade with
// GetFinanceiro, held until the plugin is unloaded (the unload releases it). Built twice, as two
// plugins of one host, which share the one library the process loads.
#include <string>

#include "daruz/IntfFinanceiro.h"

namespace {

daruz::IPtr<daruz::IFinanceiro> facade;

}  // namespace

// The plugin's facade, made at the first call and opened then as SYSDBA on the database file at
// Path, working for company 01.
extern "C" DARUZ_PUBLIC daruz::IFinanceiro* PluginFacade(const char* Path) {
  if (!facade) {
    facade = daruz::IPtr<daruz::IFinanceiro>(GetFinanceiro());
    facade->SetUsuarioBanco(u"SYSDBA");
    facade->Open(daruz::FromUtf8(Path));
    facade->SetEmpresa(u"01");
  }
  return facade.get();
}
