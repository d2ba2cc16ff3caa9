#pragma once
// The services the facade takes from the libraries above it (receivables, payables, commercial,
// accounting export, documents): one typed table with a slot per service. The facade cannot
// include those libraries, so each fills its slots with RegisterFacadeServices from an explicit
// registration function of its own (RegisterReceivablesModules, ...), which the library's load
// step and the tests call. An empty slot makes the facade's operation behave as the slot's
// comment says (most raise EExpected "Operação não disponível nesta versão da biblioteca:
// <operation>.").
//
// The table is process-wide and locked: registration and lookups may come from any thread. A
// service is called outside the lock, on the caller's thread; an entity creator on the facade's
// thread with the facade that is to own the new module.
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtConst.h"
#include "platform/Variant.h"

class TNqServerConnection;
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

// The export of postings to the accounting service (VtAccountingExport.h). Its two operations
// take their arguments in the dispatch's own order (the connection whose database holds the
// record, key values, origin, establishment[, raise flag]).
struct TAccountingExport {
  // Rebuilds and sends the record's postings. With CriarExcecao false a failure is shown as a
  // warning and swallowed; with it true it is raised as EExpected.
  std::function<void(TNqServerConnection& Conexao, const std::vector<Variant>& ValoresChave, TOrigemLancamentoWeb Tipo,
                     const String& EST_Codigo, bool CriarExcecao)>
      Send;
  // Removes the record's exported postings; failures reach the caller.
  std::function<void(TNqServerConnection& Conexao, const std::vector<Variant>& ValoresChave, TOrigemLancamentoWeb Tipo,
                     const String& EST_Codigo)>
      Remove;

  // Installed when either operation is.
  explicit operator bool() const { return Send || Remove; }
};

// The renegotiation of receivable instalments behind RenegociarCRE, called with the host's
// arguments.
using TRenegociacaoCRE =
    std::function<String(const String& EMP_Codigo, const String& CRE_Codigo, TDateTime DataVencimento,
                         std::int32_t SequencialVencimento, double Juros, double Multa, double Desconto)>;

// The stock object of a company (used for the balances of quotation items).
using TAlmoxarifadoFactory = std::function<IPtr<IAlmoxarifado>(const String& Empresa)>;

// The slip generator behind GetBoletoPDFStream: builds the slip selection of ListaBOL (or, for
// an empty list, of the issue-date range's open instalments), raises EExpected for an oversized
// or empty selection, renders the slips and answers Retorno := the decimal byte count N, ":",
// the N packed characters, result N; or, when rendering fails, Retorno := "@ERRO:" and the
// message, result its length.
using TGeradorBoletosPDF =
    std::function<std::int32_t(const String& EMP, const std::vector<String>& ListaBOL, String& Retorno,
                               TDateTime DtInicialEmi, TDateTime DtFinalEmi, double Juros, double Multa)>;

// One slot per service; empty = not in this build.
struct TFacadeServices {
  // One creator per factory operation, named after it; empty: the operation raises
  // NotAvailableText(<operation>).
#define DARUZ_ENTITY_FACTORY_SLOT(Interface, Operation) TEntityCreator<Interface> Operation;
  DARUZ_ENTITY_FACTORIES(DARUZ_ENTITY_FACTORY_SLOT)
#undef DARUZ_ENTITY_FACTORY_SLOT
  // Empty: see SendPostingsToAccounting and RemovePostingsFromAccounting.
  TAccountingExport AccountingExport;
  // Empty: RenegociarCRE raises NotAvailableText("RenegociarCRE").
  TRenegociacaoCRE RenegociacaoCRE;
  // Empty: the balance of a quotation item raises NotAvailableText("GetSaldoEstoque").
  TAlmoxarifadoFactory Almoxarifado;
  // Empty: GetBoletoPDFStream raises NotAvailableText("GetBoletoPDFStream") after its own checks.
  TGeradorBoletosPDF GeradorBoletosPDF;
};

// "Operação não disponível nesta versão da biblioteca: " + Operation + "."; raised as EExpected.
String NotAvailableText(StringView Operation);
[[noreturn]] void RaiseNotAvailable(StringView Operation);

// Copies the non-empty slots of Services into the table (replacing what an earlier registration
// put there); the empty ones leave the table's as they are.
void RegisterFacadeServices(const TFacadeServices& Services);
// Empties every slot (the library's unload step).
void ClearFacadeServices();

namespace facade_services_detail {
std::mutex& Lock();
// Read and written only under Lock().
TFacadeServices& Table();
}  // namespace facade_services_detail

// Replaces one slot, an empty value included (which uninstalls the service).
template <class T>
void SetFacadeService(T TFacadeServices::*Slot, std::type_identity_t<T> Service) {
  std::lock_guard lock(facade_services_detail::Lock());
  facade_services_detail::Table().*Slot = std::move(Service);
}

// The registered service of one slot (a copy; empty when none).
template <class T>
T FacadeService(T TFacadeServices::*Slot) {
  std::lock_guard lock(facade_services_detail::Lock());
  return facade_services_detail::Table().*Slot;
}

// The object of one factory operation built for Financeiro by its registered creator (outside
// the lock); RaiseNotAvailable(Operation) when none is registered.
template <class I>
IPtr<I> CreateRegistered(TEntityCreator<I> TFacadeServices::*Slot, TdmdVtFinanceiro& Financeiro,
                         StringView Operation) {
  const TEntityCreator<I> creator = FacadeService(Slot);
  if (!creator) RaiseNotAvailable(Operation);
  return creator(Financeiro);
}
