#pragma once
// Commercial documents as a host fills them through the public header alone, each of one row, in
// company 01 of kHostCompanyRows (HostReceivable.h), establishment 01, dated 01/03/2024 at noon:
// appended and filled, to be posted or given up. Header-only, for the tests that see the library
// through include/daruz.
#include <functional>
#include <optional>
#include <string>

#include "HostInvoice.h"
#include "daruz/IntfFinanceiro.h"

// A document appended and filled: post() saves it, cancel() gives it up, code() reads its code.
struct HostDocument {
  std::function<void()> post, cancel;
  std::function<std::u16string()> code;
};

namespace host_documents {

inline constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024
inline constexpr daruz::TDateTime kNoon = 0.5;

// Appends a child row of Items, fills it and posts it.
template <class Items, class Fill>
void PostChild(daruz::IPtr<Items> items, Fill fill) {
  items->Append();
  fill(*items);
  items->Post();
}

template <class Module>
HostDocument Kept(daruz::IPtr<Module> module) {
  return {[module] { module->Post(); }, [module] { module->Cancel(); }, [module] { return module->GetCodigo(); }};
}

// The header of a stock document in stock centre Centre (Centre is the origin of a transfer).
template <class Header>
void FillStockHeader(Header& header, const std::u16string& centre) {
  header.Append();
  header.SetEstabelecimento(u"01");
  if constexpr (requires { header.SetCentroDeEstoqueOrigem(centre); })
    header.SetCentroDeEstoqueOrigem(centre);
  else
    header.SetCentroDeEstoque(centre);
  header.SetData(kMarch2024);
  header.SetHora(kNoon);
}

}  // namespace host_documents

// A stock entry of 2 of Product (factor 1) into Centre.
inline HostDocument HostEntry(daruz::IFinanceiro& f, const std::u16string& centre, const std::u16string& product) {
  daruz::IPtr<daruz::IEntradas> entry = f.GetEntradas();
  host_documents::FillStockHeader(*entry, centre);
  host_documents::PostChild(entry->GetItensEntrada(), [&](daruz::IItensEntrada& i) {
    i.SetItem(product);
    i.SetQuantidade(2);
    i.SetFatorConversao(1);
  });
  return host_documents::Kept(entry);
}

// A stock issue of 1 of Product out of Centre.
inline HostDocument HostIssue(daruz::IFinanceiro& f, const std::u16string& centre, const std::u16string& product) {
  daruz::IPtr<daruz::ISaidas> issue = f.GetSaidas();
  host_documents::FillStockHeader(*issue, centre);
  host_documents::PostChild(issue->GetItensSaida(), [&](daruz::IItensSaida& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return host_documents::Kept(issue);
}

// A stock transfer of 1 of Product from Origin to stock centre 02.
inline HostDocument HostTransfer(daruz::IFinanceiro& f, const std::u16string& origin, const std::u16string& product) {
  daruz::IPtr<daruz::ITransferenciaEstoque> transfer = f.GetTransferenciaEstoque();
  host_documents::FillStockHeader(*transfer, origin);
  transfer->SetCentroDeEstoqueDestino(u"02");
  host_documents::PostChild(transfer->GetItensTransferenciaEstoque(), [&](daruz::IItensTransferenciaEstoque& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return host_documents::Kept(transfer);
}

// A purchase return of 1 of Product out of stock centre 01.
inline HostDocument HostPurchaseReturn(daruz::IFinanceiro& f, const std::u16string& product) {
  daruz::IPtr<daruz::IDevolucoesEntrada> purchaseReturn = f.GetDevolucoesEntrada();
  host_documents::FillStockHeader(*purchaseReturn, u"01");
  host_documents::PostChild(purchaseReturn->GetItensDevolucao(), [&](daruz::IItensDevolucoesEntrada& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return host_documents::Kept(purchaseReturn);
}

// A sales return of 1 of Product into stock centre 01.
inline HostDocument HostSalesReturn(daruz::IFinanceiro& f, const std::u16string& product) {
  daruz::IPtr<daruz::IDevolucoesSaida> salesReturn = f.GetDevolucoesSaida();
  host_documents::FillStockHeader(*salesReturn, u"01");
  host_documents::PostChild(salesReturn->GetItensDevolucoesSaida(), [&](daruz::IItensDevolucoesSaida& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return host_documents::Kept(salesReturn);
}

// A sales order of Customer with an item of Product and a service of Service in modality 01,
// each worth 10, when given.
inline HostDocument HostSalesOrder(daruz::IFinanceiro& f, const std::u16string& customer,
                                   const std::optional<std::u16string>& product,
                                   const std::optional<std::u16string>& service) {
  daruz::IPtr<daruz::IPedidoDeVenda> order = f.GetPedidoDeVenda();
  order->Append();
  order->SetEST_Codigo(u"01");
  order->SetCLI_Codigo(customer);
  order->SetData(host_documents::kMarch2024);
  if (product)
    host_documents::PostChild(order->GetItensPedidoDeVenda(), [&](daruz::IItensPedidoDeVenda& i) {
      i.SetPRO_Codigo(*product);
      i.SetQTDE(1);
      i.SetValor(10);
    });
  if (service)
    host_documents::PostChild(order->GetServicosPedidoDeVenda(), [&](daruz::IServicosPedidoDeVenda& s) {
      s.SetSER_Codigo(*service);
      s.SetMDS_Codigo(u"01");
      s.SetValor(10);
    });
  return {[order] { order->Post(); }, [order] { order->Cancel(); }, [order] { return order->GetPEV_Codigo(); }};
}

// An outgoing invoice (FillHostInvoice) of Customer with one line of Product worth 10.
inline HostDocument HostOutgoingInvoice(daruz::IFinanceiro& f, const std::u16string& customer,
                                        const std::u16string& product) {
  daruz::IPtr<daruz::INotasFiscaisSaida> invoice = f.GetNotasFiscaisSaida();
  invoice->Append();
  FillHostInvoice(*invoice, 10);
  invoice->SetCLI_CODIGO(customer);
  host_documents::PostChild(invoice->GetItensNotaFiscalSaida(), [&](daruz::IItensNotaFiscalSaida& i) {
    i.SetItem(product);
    i.SetQUANTIDADE(1);
    i.SetValor(10);
  });
  return {[invoice] { invoice->Post(); }, [invoice] { invoice->Cancel(); }, [invoice] { return invoice->GetCODIGO(); }};
}

// A requisition from Centre (none when empty) of 1 of Product.
inline HostDocument HostRequisition(daruz::IFinanceiro& f, const std::u16string& centre,
                                    const std::u16string& product) {
  daruz::IPtr<daruz::IRequisicoes> requisition = f.GetRequisicoes();
  requisition->Append();
  requisition->SetCentroDeEstoque(centre);
  requisition->SetData(host_documents::kMarch2024);
  host_documents::PostChild(requisition->GetItensRequisicao(), [&](daruz::IItensRequisicao& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return host_documents::Kept(requisition);
}
