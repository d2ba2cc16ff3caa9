/*
 * Fills a table of facade services with five creators, each building a payables module for the
 * facade it receives, and registers the table. No module is built during registration; a creator
 * runs only when it is called with a facade.
 */
#include "payables/PayablesModules.h"

#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtNovoModulo.h"
#include "payables/VtBaixaVencimentoaPagar.h"
#include "payables/VtContasaPagar.h"
#include "payables/VtDespesasaPagar.h"
#include "payables/VtDocContasaPagar.h"
#include "payables/VtVencimentosaPagar.h"

void RegisterPayablesModules() {
  // Only the payables entries are set; the others stay as the constructor leaves them.
  TFacadeServices services;
  services.GetContasaPagar = [](TdmdVtFinanceiro& Financeiro) {
    // The module is built with the facade as its owner but returned by interface.
    return IPtr<IContasaPagar>(NovoModulo<TdmdVtContasaPagar>(&Financeiro));
  };
  services.GetVencimentosaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IVencimentosaPagar>(NovoModulo<TdmdVtVencimentosaPagar>(&Financeiro));
  };
  services.GetDespesasaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IDespesasaPagar>(NovoModulo<TdmdVtDespesasaPagar>(&Financeiro));
  };
  services.GetDocContasaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IDocContasaPagar>(NovoModulo<TdmdVtDocContasaPagar>(&Financeiro));
  };
  services.GetBaixaVencimentoaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoaPagar>(NovoModulo<TdmdVtBaixaVencimentoaPagar>(&Financeiro));
  };
  RegisterFacadeServices(services);
}
