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
#include "facade/VtColetas.h"
#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"

namespace {

template <class Interface, class Modulo>
IPtr<Interface> Cria(TdmdVtFinanceiro& Financeiro) {
  return IPtr<Interface>(new Modulo(&Financeiro));
}

}  // namespace

void RegisterCommercialModules() {
  TEntityFactories factories;
  factories.GetCentrosEstoque = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<ICentroEstoque>(new TdmdVtCentroEstoque(&Financeiro));
  };
  factories.GetAlmoxarifado = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IAlmoxarifado>(new TAlmoxarifado(Financeiro.GetEmpresa()));
  };
  // Each call a new module owned by the facade; the stand-alone items modules have no document.
  factories.GetSaidas = Cria<ISaidas, TdmdVtSaidas>;
  factories.GetItensSaida = Cria<IItensSaida, TdmdVtItensSaida>;
  factories.GetEntradas = Cria<IEntradas, TdmdVtEntradas>;
  factories.GetItensEntrada = Cria<IItensEntrada, TdmdVtItensEntrada>;
  factories.GetTransferenciaEstoque = Cria<ITransferenciaEstoque, TdmdVtTransferenciaEstoque>;
  factories.GetItensTransferenciaEstoque = Cria<IItensTransferenciaEstoque, TdmdVtItensTransferenciaEstoque>;
  factories.GetDevolucoesEntrada = Cria<IDevolucoesEntrada, TdmdVtDevolucoesEntrada>;
  factories.GetItensDevolucao = Cria<IItensDevolucoesEntrada, TdmdVtItensDevolucao>;
  factories.GetDevolucoesSaida = Cria<IDevolucoesSaida, TdmdVtDevolucoesSaida>;
  factories.GetItensDevolucaoSaida = Cria<IItensDevolucoesSaida, TdmdVtItensDevolucaoSaida>;
  factories.GetRequisicoes = Cria<IRequisicoes, TdmdVtRequisicoes>;
  factories.GetItensRequisicao = Cria<IItensRequisicao, TdmdVtItensRequisicao>;
  factories.GetNotasFiscaisEntrada = Cria<INotasFiscaisEntrada, TdmdVtNotasFiscaisEntrada>;
  factories.GetNotasFiscaisSaida = Cria<INotasFiscaisSaida, TdmdVtNotasFiscaisSaida>;
  factories.GetPedidoDeVenda = Cria<IPedidoDeVenda, TdmdVtPedidoDeVenda>;
  AddRegistryFactories(factories);
  RegisterEntityFactories(factories);
  SetAlmoxarifadoFactory([](const String& Empresa) { return IPtr<IAlmoxarifado>(new TAlmoxarifado(Empresa)); });
}
