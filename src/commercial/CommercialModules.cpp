#include "commercial/CommercialModules.h"

#include "commercial/VtAlmoxarifado.h"
#include "commercial/VtCentroEstoque.h"
#include "commercial/RegistriesModules.h"
#include "facade/VtColetas.h"
#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"

void RegisterCommercialModules() {
  TEntityFactories factories;
  factories.GetCentrosEstoque = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<ICentroEstoque>(new TdmdVtCentroEstoque(&Financeiro));
  };
  factories.GetAlmoxarifado = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IAlmoxarifado>(new TAlmoxarifado(Financeiro.GetEmpresa()));
  };
  AddRegistryFactories(factories);
  RegisterEntityFactories(factories);
  SetAlmoxarifadoFactory([](const String& Empresa) { return IPtr<IAlmoxarifado>(new TAlmoxarifado(Empresa)); });
}
