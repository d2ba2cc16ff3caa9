#include "payables/PayablesModules.h"

#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "payables/VtBaixaVencimentoaPagar.h"
#include "payables/VtContasaPagar.h"
#include "payables/VtDespesasaPagar.h"
#include "payables/VtDocContasaPagar.h"
#include "payables/VtVencimentosaPagar.h"

void RegisterPayablesModules() {
  TEntityFactories factories;
  factories.GetContasaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IContasaPagar>(new TdmdVtContasaPagar(&Financeiro));
  };
  factories.GetVencimentosaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IVencimentosaPagar>(new TdmdVtVencimentosaPagar(&Financeiro));
  };
  factories.GetDespesasaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IDespesasaPagar>(new TdmdVtDespesasaPagar(&Financeiro));
  };
  factories.GetDocContasaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IDocContasaPagar>(new TdmdVtDocContasaPagar(&Financeiro));
  };
  factories.GetBaixaVencimentoaPagar = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoaPagar>(new TdmdVtBaixaVencimentoaPagar(&Financeiro));
  };
  RegisterEntityFactories(factories);
}
