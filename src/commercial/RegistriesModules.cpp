#include "commercial/RegistriesModules.h"

#include "commercial/VtAdiantamentoCliente.h"
#include "commercial/VtCentroDeResultado.h"
#include "commercial/VtFornecedor.h"
#include "commercial/VtItem.h"
#include "commercial/VtPrazoDePagamento.h"
#include "commercial/VtServicos.h"
#include "commercial/VtTransportadora.h"
#include "commercial/VtVendedorRepresentante.h"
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
  Factories.GetServicos = Criador<IServicos, TdmdVtServicos>();
  Factories.GetCentroDeResultado = Criador<ICentroDeResultado, TdmdVtCentroDeResultado>();
  Factories.GetReceitasDespesas = Criador<IReceitasDespesas, TdmdVtReceitasDespesas>();
  Factories.GetMunicipio = Criador<IMunicipio, TdmdVtMunicipio>();
  Factories.GetFornecedor = Criador<IFornecedor, TdmdVtFornecedor>();
  Factories.GetTransportadora = Criador<ITransportadora, TdmdVtTransportadora>();
  Factories.GetPrazoDepagamento = Criador<IPrazoDePagamento, TdmdVtPrazoDePagamento>();
  Factories.GetParcelasDoPrazoDePagamento = Criador<IParcelasDoPrazoDePagamento, TdmdVtParcelasDoPrazoDePagamento>();
  Factories.GetVendedorRepresentante = Criador<IVendedorRepresentante, TdmdVtVendedorRepresentante>();
  Factories.GetAdiantamentoCliente = Criador<IAdiantamentoCliente, TdmdVtAdiantamentoCliente>();
}
