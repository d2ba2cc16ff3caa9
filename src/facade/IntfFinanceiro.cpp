/*
 * Hands the casters of the library's public interfaces to RegisterInterfaceId, keyed by interface
 * id. Each row of a constant table pairs an id with the function that casts an object to that
 * interface. RegisterFinanceiroInterfaces walks the table in order and registers its rows once,
 * however often it is called. An interface without a row is not registered here, so a new one
 * needs its own Entry.
 */
#include "facade/IntfFinanceiro.h"

namespace {

struct PublicInterface {
  TGUID iid;
  TInterfaceCaster caster;
};

// Taking the id and the caster from the same T keeps a row from pairing one interface's id with
// another's caster.
template <class T>
constexpr PublicInterface Entry() {
  return {T::IID, &InterfaceCaster<T>};
}

// IRequisicoes and ICentroEstoque share one id: the table keeps both and answers the one the
// object implements.
const PublicInterface kPublicInterfaces[] = {
    Entry<IFinanceiro>(),
    Entry<IDBEditActions>(),
    Entry<IDBEditAndNavigateActions>(),
    Entry<ISaidas>(),
    Entry<IItensSaida>(),
    Entry<ITransferenciaEstoque>(),
    Entry<IItensTransferenciaEstoque>(),
    Entry<IEntradas>(),
    Entry<IItensEntrada>(),
    Entry<IDevolucoesEntrada>(),
    Entry<IItensDevolucoesEntrada>(),
    Entry<IDevolucoesSaida>(),
    Entry<IItensDevolucoesSaida>(),
    Entry<IRequisicoes>(),
    Entry<IItensRequisicao>(),
    Entry<ICentroEstoque>(),
    Entry<IAdiantamentoCliente>(),
    Entry<IContasaReceber>(),
    Entry<IVencimentosaReceber>(),
    Entry<IVencimentosChequesaReceber>(),
    Entry<IVencimentosCartoesaReceber>(),
    Entry<IComissionadosServicosaReceber>(),
    Entry<IServicosaReceber>(),
    Entry<IItensaReceber>(),
    Entry<IRateiosaReceber>(),
    Entry<IBaixaVencimentoaReceber>(),
    Entry<IBaixaVencimentoChequeaReceber>(),
    Entry<IBaixaVencimentoCartaoaReceber>(),
    Entry<INotasFiscaisEntrada>(),
    Entry<ICliente>(),
    Entry<IServicosCliente>(),
    Entry<IVendedorRepresentante>(),
    Entry<ITransportadora>(),
    Entry<IPrazoDePagamento>(),
    Entry<IParcelasDoPrazoDePagamento>(),
    Entry<IMunicipio>(),
    Entry<IAgenteCobrador>(),
    Entry<IReceitasDespesas>(),
    Entry<IVencimentosaPagar>(),
    Entry<IDespesasaPagar>(),
    Entry<IDocContasaPagar>(),
    Entry<IFornecedor>(),
    Entry<IServicos>(),
    Entry<IItens>(),
    Entry<IContasaPagar>(),
    Entry<IBaixaVencimentoaPagar>(),
    Entry<ILancamentos>(),
    Entry<IRateioLancamentos>(),
    Entry<INotasFiscaisSaida>(),
    Entry<IItensNotaFiscalSaida>(),
    Entry<IPedidoDeVenda>(),
    Entry<IItensPedidoDeVenda>(),
    Entry<IServicosPedidoDeVenda>(),
    Entry<ICentroDeResultado>(),
    Entry<IAlmoxarifado>(),
    Entry<IDanfe>(),
    Entry<IDadosColeta>(),
    Entry<IDadosColetaItem>(),
    Entry<IDadosColetaFornecedor>(),
};

}  // namespace

void RegisterFinanceiroInterfaces() {
  // The initializer of a local static runs once, even when several threads call at the same time;
  // if a registration throws, the static stays unset and the next call starts again at the first
  // row.
  static const bool registered = [] {
    for (const PublicInterface& entry : kPublicInterfaces) RegisterInterfaceId(entry.iid, entry.caster);
    return true;
  }();
  (void)registered;
}
