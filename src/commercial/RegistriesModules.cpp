/*
 * Fills the registries' slots of a service table that the caller owns and registers afterwards.
 * Each slot receives a small function that, when called with a facade, creates the matching module
 * and returns it as an interface pointer.
 */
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
#include "facade/VtNovoModulo.h"

namespace {

// The creator of a module of class M behind interface I, owned by the facade.
template <class I, class M>
TEntityCreator<I> Criador() {
  // The lambda captures nothing, so it can be kept and called at any time; each call makes a new
  // module for the facade it is given.
  return [](TdmdVtFinanceiro& Financeiro) { return IPtr<I>(NovoModulo<M>(&Financeiro)); };
}

}  // namespace

// Assigns only its own slots and leaves the others as the caller set them.
void AddRegistryFactories(TFacadeServices& Services) {
  Services.GetItens = Criador<IItens, TdmdVtItem>();
  Services.GetServicos = Criador<IServicos, TdmdVtServicos>();
  Services.GetCentroDeResultado = Criador<ICentroDeResultado, TdmdVtCentroDeResultado>();
  Services.GetReceitasDespesas = Criador<IReceitasDespesas, TdmdVtReceitasDespesas>();
  Services.GetMunicipio = Criador<IMunicipio, TdmdVtMunicipio>();
  Services.GetFornecedor = Criador<IFornecedor, TdmdVtFornecedor>();
  Services.GetTransportadora = Criador<ITransportadora, TdmdVtTransportadora>();
  Services.GetPrazoDepagamento = Criador<IPrazoDePagamento, TdmdVtPrazoDePagamento>();
  // Instalments have a slot of their own, so they can be opened without going through the payment
  // terms module.
  Services.GetParcelasDoPrazoDePagamento = Criador<IParcelasDoPrazoDePagamento, TdmdVtParcelasDoPrazoDePagamento>();
  Services.GetVendedorRepresentante = Criador<IVendedorRepresentante, TdmdVtVendedorRepresentante>();
  Services.GetAdiantamentoCliente = Criador<IAdiantamentoCliente, TdmdVtAdiantamentoCliente>();
}
