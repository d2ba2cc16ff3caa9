#pragma once
// Commercial documents and receivables as a host fills them through the public header alone, in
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

// A stock transfer of 1 of Product from Origin to Destination.
inline HostDocument HostTransfer(daruz::IFinanceiro& f, const std::u16string& origin, const std::u16string& product,
                                 const std::u16string& destination = u"02") {
  daruz::IPtr<daruz::ITransferenciaEstoque> transfer = f.GetTransferenciaEstoque();
  host_documents::FillStockHeader(*transfer, origin);
  transfer->SetCentroDeEstoqueDestino(destination);
  host_documents::PostChild(transfer->GetItensTransferenciaEstoque(), [&](daruz::IItensTransferenciaEstoque& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return host_documents::Kept(transfer);
}

// A purchase return of 1 of Product out of Centre.
inline HostDocument HostPurchaseReturn(daruz::IFinanceiro& f, const std::u16string& product,
                                       const std::u16string& centre = u"01") {
  daruz::IPtr<daruz::IDevolucoesEntrada> purchaseReturn = f.GetDevolucoesEntrada();
  host_documents::FillStockHeader(*purchaseReturn, centre);
  host_documents::PostChild(purchaseReturn->GetItensDevolucao(), [&](daruz::IItensDevolucoesEntrada& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return host_documents::Kept(purchaseReturn);
}

// A sales return of 1 of Product into Centre.
inline HostDocument HostSalesReturn(daruz::IFinanceiro& f, const std::u16string& product,
                                    const std::u16string& centre = u"01") {
  daruz::IPtr<daruz::IDevolucoesSaida> salesReturn = f.GetDevolucoesSaida();
  host_documents::FillStockHeader(*salesReturn, centre);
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

// An apportionment row of a receivable's whole value: its establishment, result centre and
// revenue.
struct HostApportionment {
  std::u16string establishment = u"01", centre = u"01", revenue = u"3.02";
};

// The codes a receivable of HostReceivableOf names, those of kHostCompanyRows unless changed.
struct HostReceivableCodes {
  std::u16string customer = u"000001";
  std::u16string establishment = u"01";
  std::u16string revenue = u"3.02";
  std::u16string centre = u"01";
  std::u16string service = u"0001";
  std::u16string modality = u"01";
  // An item row of one of it worth 10, when given.
  std::optional<std::u16string> product = std::nullopt;
  // An apportionment row, when given.
  std::optional<HostApportionment> apportionment = std::nullopt;
};

// A receivable of Codes (the customer given by its code), document "NF-1" issued 01/03/2024, with
// a service row worth 1000 and one instalment due 01/04/2024 of the whole value less the 3% ISS
// that customer 000001 withholds on the service.
inline HostDocument HostReceivableOf(daruz::IFinanceiro& f, const HostReceivableCodes& codes) {
  daruz::IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
  receivable->Append();
  receivable->SetCodigoCliente(codes.customer);
  receivable->SetEstabelecimento(codes.establishment);
  receivable->SetReceita(codes.revenue);
  receivable->SetCentroResultados(codes.centre);
  receivable->SetDocumento(u"NF-1");
  receivable->SetEmissao(host_documents::kMarch2024);
  host_documents::PostChild(receivable->GetServicosaReceber(), [&](daruz::IServicosaReceber& s) {
    s.SetServico(codes.service);
    s.SetModalidade(codes.modality);
    s.SetValor(1000);
  });
  const double total = codes.product ? 1010 : 1000;
  if (codes.product)
    host_documents::PostChild(receivable->GetItensaReceber(), [&](daruz::IItensaReceber& i) {
      i.SetItem(*codes.product);
      i.SetQuantidade(1);
      i.SetValor(10);
    });
  if (codes.apportionment)
    host_documents::PostChild(receivable->GetRateiosaReceber(), [&](daruz::IRateiosaReceber& r) {
      r.SetEstabelecimento(codes.apportionment->establishment);
      r.SetCentroDeResultados(codes.apportionment->centre);
      r.SetReceita(codes.apportionment->revenue);
      r.SetValor(total);
    });
  host_documents::PostChild(receivable->GetVencimentosaReceber(), [&](daruz::IVencimentosaReceber& v) {
    v.SetVencimento(45383);  // 01/04/2024
    v.SetValor(total - 30);
  });
  return host_documents::Kept(receivable);
}
