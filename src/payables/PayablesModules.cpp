#include "payables/PayablesModules.h"

#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "payables/VtBaixaVencimentoaPagar.h"
#include "payables/VtContasaPagar.h"
#include "payables/VtDespesasaPagar.h"
#include "payables/VtDocContasaPagar.h"
#include "payables/VtVencimentosaPagar.h"

void RegisterPayablesModules() {
  TFacadeServices services;
  services.GetContasaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IContasaPagar>(new TdmdVtContasaPagar(&Financeiro));
  };
  services.GetVencimentosaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IVencimentosaPagar>(new TdmdVtVencimentosaPagar(&Financeiro));
  };
  services.GetDespesasaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IDespesasaPagar>(new TdmdVtDespesasaPagar(&Financeiro));
  };
  services.GetDocContasaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IDocContasaPagar>(new TdmdVtDocContasaPagar(&Financeiro));
  };
  services.GetBaixaVencimentoaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoaPagar>(new TdmdVtBaixaVencimentoaPagar(&Financeiro));
  };
  RegisterFacadeServices(services);
}
