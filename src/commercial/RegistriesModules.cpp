#include "commercial/RegistriesModules.h"

#include "commercial/VtItem.h"
#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"

namespace {

// The creator of a module of class M behind interface I, owned by the facade.
template <class I, class M>
TEntityCreator<I> Criador() {
  return [](TdmdVtFinanceiro& Financeiro) { return IPtr<I>(new M(&Financeiro)); };
}

}  // namespace

void AddRegistryFactories(TEntityFactories& Factories) {
  Factories.GetItens = Criador<IItens, TdmdVtItem>();
}
