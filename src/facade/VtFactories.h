#pragma once
// The facade's factory operations that hand out objects built by the business libraries above
// it (receivables, payables, commercial, documents): one creator slot per operation of
// IFinanceiro. The facade cannot include those libraries, so each fills its slots with
// RegisterEntityFactories from an explicit registration function of its own
// (RegisterReceivablesModules, ...), which the library's load step and the tests call. An
// empty slot makes the facade's operation raise EExpected "Operação não disponível nesta versão
// da biblioteca: <operation>.".
//
// The registry is process-wide and locked: registration and lookups may come from any thread.
// A creator is called on the facade's thread with the facade that is to own the new module.
#include <functional>
#include <mutex>

#include "facade/IntfFinanceiro.h"

class TdmdVtFinanceiro;

// Every factory operation of IFinanceiro: X(interface, operation).
#define DARUZ_ENTITY_FACTORIES(X)                                       \
  X(IContasaReceber, GetContasaReceber)                                 \
  X(IBaixaVencimentoaReceber, GetBaixaVencimentoaReceber)               \
  X(IBaixaVencimentoChequeaReceber, GetBaixaVencimentoChequeaReceber)   \
  X(IBaixaVencimentoCartaoaReceber, GetBaixaVencimentoCartaoaReceber)   \
  X(ICliente, GetCliente)                                               \
  X(ILancamentos, GetLancamento)                                        \
  X(IRateioLancamentos, GetRateioLancamento)                            \
  X(IAgenteCobrador, GetAgenteCobrador)                                 \
  X(IContasaPagar, GetContasaPagar)                                     \
  X(IFornecedor, GetFornecedor)                                         \
  X(IVencimentosaPagar, GetVencimentosaPagar)                           \
  X(IBaixaVencimentoaPagar, GetBaixaVencimentoaPagar)                   \
  X(IDespesasaPagar, GetDespesasaPagar)                                 \
  X(IDocContasaPagar, GetDocContasaPagar)                               \
  X(IReceitasDespesas, GetReceitasDespesas)                             \
  X(INotasFiscaisEntrada, GetNotasFiscaisEntrada)                       \
  X(IVendedorRepresentante, GetVendedorRepresentante)                   \
  X(ITransportadora, GetTransportadora)                                 \
  X(IPrazoDePagamento, GetPrazoDepagamento)                             \
  X(IParcelasDoPrazoDePagamento, GetParcelasDoPrazoDePagamento)         \
  X(IAdiantamentoCliente, GetAdiantamentoCliente)                       \
  X(IMunicipio, GetMunicipio)                                           \
  X(INotasFiscaisSaida, GetNotasFiscaisSaida)                           \
  X(ICentroEstoque, GetCentrosEstoque)                                  \
  X(IItens, GetItens)                                                   \
  X(IAlmoxarifado, GetAlmoxarifado)                                     \
  X(ISaidas, GetSaidas)                                                 \
  X(IItensSaida, GetItensSaida)                                         \
  X(ITransferenciaEstoque, GetTransferenciaEstoque)                     \
  X(IItensTransferenciaEstoque, GetItensTransferenciaEstoque)           \
  X(IDevolucoesEntrada, GetDevolucoesEntrada)                           \
  X(IItensDevolucoesEntrada, GetItensDevolucao)                         \
  X(IDevolucoesSaida, GetDevolucoesSaida)                               \
  X(IItensDevolucoesSaida, GetItensDevolucaoSaida)                      \
  X(IRequisicoes, GetRequisicoes)                                       \
  X(IItensRequisicao, GetItensRequisicao)                               \
  X(IEntradas, GetEntradas)                                             \
  X(IItensEntrada, GetItensEntrada)                                     \
  X(IDanfe, GetDanfe)                                                   \
  X(IPedidoDeVenda, GetPedidoDeVenda)                                   \
  X(IServicos, GetServicos)                                             \
  X(ICentroDeResultado, GetCentroDeResultado)

// Builds the object of one factory operation for the facade that is to own it.
template <class I>
using TEntityCreator = std::function<IPtr<I>(TdmdVtFinanceiro& Financeiro)>;

// One slot per factory operation, named after it; empty = not in this build.
struct TEntityFactories {
#define DARUZ_ENTITY_FACTORY_SLOT(Interface, Operation) TEntityCreator<Interface> Operation;
  DARUZ_ENTITY_FACTORIES(DARUZ_ENTITY_FACTORY_SLOT)
#undef DARUZ_ENTITY_FACTORY_SLOT
};

// "Operação não disponível nesta versão da biblioteca: " + Operation + "."; raised as EExpected.
String NotAvailableText(StringView Operation);
[[noreturn]] void RaiseNotAvailable(StringView Operation);

// Copies the non-empty slots of Factories into the registry (replacing what an earlier
// registration put there); the empty ones leave the registry's as they are.
void RegisterEntityFactories(const TEntityFactories& Factories);
// Empties every slot (the library's unload step).
void ClearEntityFactories();

namespace entity_factories_detail {
std::mutex& Lock();
// Read and written only under Lock().
TEntityFactories& Registry();
}  // namespace entity_factories_detail

// The registered creator of one operation (a copy; empty when none).
template <class I>
TEntityCreator<I> RegisteredFactory(TEntityCreator<I> TEntityFactories::*Slot) {
  std::lock_guard lock(entity_factories_detail::Lock());
  return entity_factories_detail::Registry().*Slot;
}

// The object of one operation built for Financeiro by its registered creator (outside the
// lock); RaiseNotAvailable(Operation) when none is registered.
template <class I>
IPtr<I> CreateRegistered(TEntityCreator<I> TEntityFactories::*Slot, TdmdVtFinanceiro& Financeiro,
                         StringView Operation) {
  const TEntityCreator<I> creator = RegisteredFactory(Slot);
  if (!creator) RaiseNotAvailable(Operation);
  return creator(Financeiro);
}
