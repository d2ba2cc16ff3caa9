// Commercial documents naming a code that has no registry row, as a host saves them through the
// public header alone: each Post is refused as EExpected naming the code, with nothing stored (no
// document, no line, no stock balance, no code drawn by the Post) and nothing left by Cancel; with
// the code in place the same document saves. The stored rows are read with the test's own
// attachment while the host holds the file, and with isql-fb once it has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostInvoice.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IFinanceiro;
using daruz::IPtr;

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024
constexpr daruz::TDateTime kNoon = 0.5;

// Besides the host company's rows: product P1 (allowed below zero, so that an issue needs no
// stock first) and stock centres 01 and 02.
const std::string kRows = std::string(kHostCompanyRows) +
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 1);"
                          "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Central');"
                          "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Filial');";

// A document appended and filled, to be posted or given up.
struct Document {
  std::function<void()> post, cancel;
};

template <class Module>
Document Kept(IPtr<Module> module) {
  return {[module] { module->Post(); }, [module] { module->Cancel(); }};
}

// Appends a child row of Items, fills it and posts it.
template <class Items, class Fill>
void PostChild(IPtr<Items> items, Fill fill) {
  items->Append();
  fill(*items);
  items->Post();
}

// The documents, each with Code in the slot its case tests and known codes elsewhere.
Document SalesOrder(IFinanceiro& f, const std::u16string& customer, const std::u16string& product,
                    const std::u16string& service) {
  IPtr<daruz::IPedidoDeVenda> order = f.GetPedidoDeVenda();
  order->Append();
  order->SetEST_Codigo(u"01");
  order->SetCLI_Codigo(customer);
  order->SetData(kMarch2024);
  if (!product.empty())
    PostChild(order->GetItensPedidoDeVenda(), [&](daruz::IItensPedidoDeVenda& i) {
      i.SetPRO_Codigo(product);
      i.SetQTDE(1);
      i.SetValor(10);
    });
  if (!service.empty())
    PostChild(order->GetServicosPedidoDeVenda(), [&](daruz::IServicosPedidoDeVenda& s) {
      s.SetSER_Codigo(service);
      s.SetMDS_Codigo(u"01");
      s.SetValor(10);
    });
  return Kept(order);
}

Document Requisition(IFinanceiro& f, const std::u16string& product) {
  IPtr<daruz::IRequisicoes> requisition = f.GetRequisicoes();
  requisition->Append();
  requisition->SetData(kMarch2024);
  PostChild(requisition->GetItensRequisicao(), [&](daruz::IItensRequisicao& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return Kept(requisition);
}

Document Entry(IFinanceiro& f, const std::u16string& centre, const std::u16string& product) {
  IPtr<daruz::IEntradas> entry = f.GetEntradas();
  entry->Append();
  entry->SetEstabelecimento(u"01");
  entry->SetCentroDeEstoque(centre);
  entry->SetData(kMarch2024);
  entry->SetHora(kNoon);
  PostChild(entry->GetItensEntrada(), [&](daruz::IItensEntrada& i) {
    i.SetItem(product);
    i.SetQuantidade(2);
    i.SetFatorConversao(1);
  });
  return Kept(entry);
}

Document Issue(IFinanceiro& f, const std::u16string& centre, const std::u16string& product) {
  IPtr<daruz::ISaidas> issue = f.GetSaidas();
  issue->Append();
  issue->SetEstabelecimento(u"01");
  issue->SetCentroDeEstoque(centre);
  issue->SetData(kMarch2024);
  issue->SetHora(kNoon);
  PostChild(issue->GetItensSaida(), [&](daruz::IItensSaida& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return Kept(issue);
}

Document Invoice(IFinanceiro& f, const std::u16string& customer, const std::u16string& product) {
  IPtr<daruz::INotasFiscaisSaida> invoice = f.GetNotasFiscaisSaida();
  invoice->Append();
  FillHostInvoice(*invoice, 10);
  invoice->SetCLI_CODIGO(customer);
  PostChild(invoice->GetItensNotaFiscalSaida(), [&](daruz::IItensNotaFiscalSaida& i) {
    i.SetItem(product);
    i.SetQUANTIDADE(1);
    i.SetValor(10);
  });
  return Kept(invoice);
}

Document Transfer(IFinanceiro& f, const std::u16string& product) {
  IPtr<daruz::ITransferenciaEstoque> transfer = f.GetTransferenciaEstoque();
  transfer->Append();
  transfer->SetEstabelecimento(u"01");
  transfer->SetCentroDeEstoqueOrigem(u"01");
  transfer->SetCentroDeEstoqueDestino(u"02");
  transfer->SetData(kMarch2024);
  transfer->SetHora(kNoon);
  PostChild(transfer->GetItensTransferenciaEstoque(), [&](daruz::IItensTransferenciaEstoque& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return Kept(transfer);
}

Document PurchaseReturn(IFinanceiro& f, const std::u16string& product) {
  IPtr<daruz::IDevolucoesEntrada> purchaseReturn = f.GetDevolucoesEntrada();
  purchaseReturn->Append();
  purchaseReturn->SetEstabelecimento(u"01");
  purchaseReturn->SetCentroDeEstoque(u"01");
  purchaseReturn->SetData(kMarch2024);
  purchaseReturn->SetHora(kNoon);
  PostChild(purchaseReturn->GetItensDevolucao(), [&](daruz::IItensDevolucoesEntrada& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return Kept(purchaseReturn);
}

Document SalesReturn(IFinanceiro& f, const std::u16string& product) {
  IPtr<daruz::IDevolucoesSaida> salesReturn = f.GetDevolucoesSaida();
  salesReturn->Append();
  salesReturn->SetEstabelecimento(u"01");
  salesReturn->SetCentroDeEstoque(u"01");
  salesReturn->SetData(kMarch2024);
  salesReturn->SetHora(kNoon);
  PostChild(salesReturn->GetItensDevolucoesSaida(), [&](daruz::IItensDevolucoesSaida& i) {
    i.SetItem(product);
    i.SetQuantidade(1);
  });
  return Kept(salesReturn);
}

struct Case {
  const char* name;
  // The document with the code given in the slot under test.
  std::function<Document(IFinanceiro&, const std::u16string& Code)> document;
  std::u16string unknown, known;
  std::u16string message;  // before the "|"
  // The tables the document's rows go to, and its code counter ("" for a code drawn without one).
  std::vector<std::string> tables;
  std::string counter;
};

const std::vector<Case>& Cases() {
  using Code = const std::u16string&;
  static const std::vector<Case> cases = {
      // No child row: nothing has drawn the order's code before its Post.
      {"sales order, customer", [](IFinanceiro& f, Code c) { return SalesOrder(f, c, {}, {}); }, u"999999",
       u"000001", u"Cliente 999999 não cadastrado.", {"PEV", "IPV", "SPV"}, "KPEV_CODIGO"},
      {"sales order, item's product", [](IFinanceiro& f, Code c) { return SalesOrder(f, u"000001", c, {}); },
       u"999999", u"P1", u"Item 999999 não cadastrado.", {"PEV", "IPV", "SPV"}, "KPEV_CODIGO"},
      {"sales order, service", [](IFinanceiro& f, Code c) { return SalesOrder(f, u"000001", {}, c); }, u"9999",
       u"0001", u"Serviço 9999 não cadastrado.", {"PEV", "IPV", "SPV"}, "KPEV_CODIGO"},
      {"requisition, item's product", [](IFinanceiro& f, Code c) { return Requisition(f, c); }, u"999999", u"P1",
       u"Item 999999 não cadastrado.", {"RIT", "IRE"}, ""},
      {"stock entry, stock centre", [](IFinanceiro& f, Code c) { return Entry(f, c, u"P1"); }, u"999", u"01",
       u"Centro de Estoque 999 não cadastrado.", {"ENT", "IEN"}, "KENT_CODIGO"},
      {"stock entry, item's product", [](IFinanceiro& f, Code c) { return Entry(f, u"01", c); }, u"999999", u"P1",
       u"Item 999999 não cadastrado.", {"ENT", "IEN"}, "KENT_CODIGO"},
      {"stock issue, stock centre", [](IFinanceiro& f, Code c) { return Issue(f, c, u"P1"); }, u"999", u"01",
       u"Centro de Estoque 999 não cadastrado.", {"SIT", "ISI"}, "KSIT_CODIGO"},
      {"stock issue, item's product", [](IFinanceiro& f, Code c) { return Issue(f, u"01", c); }, u"999999", u"P1",
       u"Item 999999 não cadastrado.", {"SIT", "ISI"}, "KSIT_CODIGO"},
      {"outgoing invoice, customer", [](IFinanceiro& f, Code c) { return Invoice(f, c, u"P1"); }, u"999999",
       u"000001", u"Cliente 999999 não cadastrado.", {"NFS", "PNF"}, ""},
      {"outgoing invoice, line's product", [](IFinanceiro& f, Code c) { return Invoice(f, u"000001", c); }, u"999999",
       u"P1", u"Item 999999 não cadastrado.", {"NFS", "PNF"}, ""},
      // Refused by the rebuild of the stock balances, which finds no product row.
      {"stock transfer, item's product", [](IFinanceiro& f, Code c) { return Transfer(f, c); }, u"999999", u"P1",
       u"Item 999999 não cadastrado.", {"TES", "ITE"}, "KTES_CODIGO"},
      {"purchase return, item's product", [](IFinanceiro& f, Code c) { return PurchaseReturn(f, c); }, u"999999",
       u"P1", u"Item 999999 não cadastrado.", {"DIF", "IDF"}, "KDIF_CODIGO"},
      {"sales return, item's product", [](IFinanceiro& f, Code c) { return SalesReturn(f, c); }, u"999999", u"P1",
       u"Item 999999 não cadastrado.", {"DIC", "IDI"}, "KDIC_CODIGO"},
  };
  return cases;
}

// A row of Table whose Column names no row of Registry: "0" expected.
HostRow WithoutRow(const std::string& table, const std::string& column, const std::string& registry) {
  return {table + "." + column + " without its " + registry + " row", nullptr, "",
          "select count(*) from " + table + " t where t." + column + " is not null and not exists (select 1 from " +
              registry + " r where r.EMP_CODIGO = t.EMP_CODIGO and r.CODIGO = t." + column + ")",
          "0"};
}

class DocumentCodeHost : public LoadedLibraryTest {};

TEST_F(DocumentCodeHost, ADocumentNamingACodeWithoutItsRowIsRefusedWithNothingStored) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  // What each case's Post may change: its tables, the stock balances, its code counter.
  const auto stored = [&](const Case& c) {
    std::string answer;
    for (const std::string& table : c.tables)
      answer += table + ":" + database.QueryText("select count(*) from " + table) + " ";
    answer += "SDP:" + database.QueryText("select count(*) from SDP");
    if (!c.counter.empty())
      answer += " " + c.counter + ":" +
                database.QueryText("select list(EMP_CODIGO || '/' || ANOMES || ':' || CODIGO) from " + c.counter);
    return answer;
  };
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Document refused = c.document(*facade, c.unknown);
    const std::string before = stored(c);
    try {
      refused.post();
      ADD_FAILURE() << "saved";
    } catch (const daruz::EExpected& e) {
      const std::u16string message = e.Message();
      EXPECT_EQ(e.ClassName(), u"EExpected");
      EXPECT_EQ(message.substr(0, message.find(u'|')), c.message) << e.what();
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
    }
    EXPECT_EQ(stored(c), before);
    refused.cancel();
    EXPECT_EQ(stored(c), before);

    c.document(*facade, c.known).post();
  }
  facade->Close();
  database.Detach();

  // Each case's document saved once with its known code, and no row naming a code without its row.
  std::vector<HostRow> rows = {
      {"sales orders", nullptr, "", "select count(*) from PEV", "3"},
      {"requisitions", nullptr, "", "select count(*) from RIT", "1"},
      {"stock entries", nullptr, "", "select count(*) from ENT", "2"},
      {"stock issues", nullptr, "", "select count(*) from SIT", "2"},
      {"outgoing invoices", nullptr, "", "select count(*) from NFS", "2"},
      {"stock transfers", nullptr, "", "select count(*) from TES", "1"},
      {"purchase returns", nullptr, "", "select count(*) from DIF", "1"},
      {"sales returns", nullptr, "", "select count(*) from DIC", "1"},
      {"stock balances", nullptr, "", "select count(*) from SDP", "2"},
      WithoutRow("PEV", "CLI_CODIGO", "CLI"),
      WithoutRow("IPV", "PRO_CODIGO", "PRO"),
      WithoutRow("SPV", "SER_CODIGO", "SER"),
      WithoutRow("IRE", "PRO_CODIGO", "PRO"),
      WithoutRow("ENT", "CES_CODIGO", "CES"),
      WithoutRow("IEN", "PRO_CODIGO", "PRO"),
      WithoutRow("SIT", "CES_CODIGO", "CES"),
      WithoutRow("ISI", "PRO_CODIGO", "PRO"),
      WithoutRow("NFS", "CLI_CODIGO", "CLI"),
      WithoutRow("PNF", "PRO_CODIGO", "PRO"),
      WithoutRow("ITE", "PRO_CODIGO", "PRO"),
      WithoutRow("IDF", "PRO_CODIGO", "PRO"),
      WithoutRow("IDI", "PRO_CODIGO", "PRO"),
      WithoutRow("SDP", "CES_CODIGO", "CES"),
      WithoutRow("SDP", "PRO_CODIGO", "PRO"),
  };
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(answers[i], rows[i].isqlAnswer);
  }
}

}  // namespace
