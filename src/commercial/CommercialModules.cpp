/*
 * Builds the table of creator functions through which the facade hands out commercial modules, and
 * registers it in one step. Most slots use one template that makes a module for the calling facade
 * and returns it behind its interface, while the warehouse object is made directly from a company
 * code. Nothing is created during registration; each creator runs when its operation is called.
 */
#include "commercial/CommercialModules.h"

#include "commercial/RegistriesModules.h"
#include "commercial/VtAlmoxarifado.h"
#include "commercial/VtCentroEstoque.h"
#include "commercial/VtDevolucoesEntrada.h"
#include "commercial/VtDevolucoesSaida.h"
#include "commercial/VtEntradas.h"
#include "commercial/VtNotasFiscaisEntrada.h"
#include "commercial/VtNotasFiscaisSaida.h"
#include "commercial/VtPedidoDeVenda.h"
#include "commercial/VtRequisicoes.h"
#include "commercial/VtSaidas.h"
#include "commercial/VtTransferenciaEstoque.h"
#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtNovoModulo.h"

namespace {

// Modulo has to implement Interface, otherwise the instantiation does not compile. Each
// instantiation has the plain function signature that the slots accept.
template <class Interface, class Modulo>
IPtr<Interface> Cria(TdmdVtFinanceiro& Financeiro) {
  return IPtr<Interface>(NovoModulo<Modulo>(&Financeiro));
}

}  // namespace

void RegisterCommercialModules() {
  TFacadeServices services;
  services.GetCentrosEstoque = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<ICentroEstoque>(NovoModulo<TdmdVtCentroEstoque>(&Financeiro));
  };
  // The warehouse receives only the company code, read from the facade when the creator runs, and
  // no owner is passed to it.
  services.GetAlmoxarifado = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IAlmoxarifado>(new TAlmoxarifado(Financeiro.GetEmpresa()));
  };
  // Each call a new module owned by the facade; the stand-alone items modules have no document.
  services.GetSaidas = Cria<ISaidas, TdmdVtSaidas>;
  services.GetItensSaida = Cria<IItensSaida, TdmdVtItensSaida>;
  services.GetEntradas = Cria<IEntradas, TdmdVtEntradas>;
  services.GetItensEntrada = Cria<IItensEntrada, TdmdVtItensEntrada>;
  services.GetTransferenciaEstoque = Cria<ITransferenciaEstoque, TdmdVtTransferenciaEstoque>;
  services.GetItensTransferenciaEstoque = Cria<IItensTransferenciaEstoque, TdmdVtItensTransferenciaEstoque>;
  services.GetDevolucoesEntrada = Cria<IDevolucoesEntrada, TdmdVtDevolucoesEntrada>;
  services.GetItensDevolucao = Cria<IItensDevolucoesEntrada, TdmdVtItensDevolucao>;
  services.GetDevolucoesSaida = Cria<IDevolucoesSaida, TdmdVtDevolucoesSaida>;
  services.GetItensDevolucaoSaida = Cria<IItensDevolucoesSaida, TdmdVtItensDevolucaoSaida>;
  services.GetRequisicoes = Cria<IRequisicoes, TdmdVtRequisicoes>;
  services.GetItensRequisicao = Cria<IItensRequisicao, TdmdVtItensRequisicao>;
  services.GetNotasFiscaisEntrada = Cria<INotasFiscaisEntrada, TdmdVtNotasFiscaisEntrada>;
  services.GetNotasFiscaisSaida = Cria<INotasFiscaisSaida, TdmdVtNotasFiscaisSaida>;
  services.GetPedidoDeVenda = Cria<IPedidoDeVenda, TdmdVtPedidoDeVenda>;
  // Has to come before RegisterFacadeServices: the table is a local variable, and the registries'
  // slots must be filled when it is handed over.
  AddRegistryFactories(services);
  // This slot takes the company directly, for callers that have no facade at hand.
  services.Almoxarifado = [](const String& Empresa) { return IPtr<IAlmoxarifado>(new TAlmoxarifado(Empresa)); };
  RegisterFacadeServices(services);
}
