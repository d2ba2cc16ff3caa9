// A record in progress at the edges of the host's transaction, through the public header alone:
// an edit or an Append begun before StartTransaction and ended after its Commit or Rollback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostInvoice.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

const std::string kCompany =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Cliente', '45723174000110');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');";

// While a product RECUSA is registered, the audit row of an invoice line or an order item, which
// their Post writes, is refused.
const std::string kRefusedChildRow =
    "create exception E_RECUSA 'Recusado pela regra do banco';"
    "set term ^ ;"
    "create trigger AUD_RECUSA for AUD before insert as begin "
    "  if (new.MODULO in ('PNF', 'IPV') and exists (select 1 from PRO where CODIGO = 'RECUSA')) then "
    "    exception E_RECUSA; end^"
    "set term ; ^";

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

class TransactionEdgeHost : public LoadedLibraryTest {
 protected:
  void SetUp() override { facade_ = OpenFacade(database_.Path()); }

  // Appends an order of customer 000001 documented Document, with one item of 10.
  static void Fill(daruz::IPedidoDeVenda& order, const std::u16string& document) {
    order.SetEST_Codigo(u"01");
    order.SetCLI_Codigo(u"000001");
    order.SetData(kMarch2024);
    order.SetDocumento(document);
    daruz::IPtr<daruz::IItensPedidoDeVenda> items = order.GetItensPedidoDeVenda();
    items->Append();
    items->SetPRO_Codigo(u"P1");
    items->SetQTDE(1);
    items->SetValor(10);
    items->Post();
  }

  EmbeddedDatabase database_{SchemaScripts() + kCompany + kRefusedChildRow};
  daruz::IPtr<daruz::IFinanceiro> facade_;
};

std::string Answer(const std::function<void()>& call) {
  try {
    call();
    return "done";
  } catch (const daruz::Exception& e) {
    const std::string m = U8(e.Message());
    return "raised " + m.substr(0, m.find('|'));
  }
}

// A master got from the facade and its child, as the Rollback test below drives them.
struct MasterWithRows {
  daruz::IPtr<daruz::IDBEditActions> master;
  daruz::IPtr<daruz::IDBEditAndNavigateActions> child;
  // Stores a record with one child row; appends another (its header alone).
  std::function<void()> store, append;
  // Appends a child row of product P1 and fills the rest of it.
  std::function<void()> childRow;
  std::function<std::u16string()> code;
};

int Rows(daruz::IDBEditAndNavigateActions& child) {
  int rows = 0;
  for (child.First(); !child.Eof(); child.Next()) ++rows;
  return rows;
}

// A stored record with one child row, deleted inside the host's transaction, then a new one
// appended there with a child row (left unposted, posted, or refused and cancelled; the child's
// Append draws the new record's code, which may be the deleted one's): the Rollback gives the new
// record up and brings the deleted one back, and the child lists its stored row, or the module
// holds no record and the child no row; never the record without its rows.
TEST_F(TransactionEdgeHost, ADeletionTakenBackShowsTheRecordWithItsStoredRows) {
  struct Case {
    const char* module;
    std::string table, childTable;
    std::function<MasterWithRows(daruz::IFinanceiro&)> get;
  };
  const std::vector<Case> cases = {
      {"invoice", "NFS", "PNF",
       [](daruz::IFinanceiro& f) {
         daruz::IPtr<daruz::INotasFiscaisSaida> invoice = f.GetNotasFiscaisSaida();
         daruz::IPtr<daruz::IItensNotaFiscalSaida> lines = invoice->GetItensNotaFiscalSaida();
         return MasterWithRows{invoice, lines,
                               [=] {
                                 invoice->Append();
                                 FillHostInvoice(*invoice, 10);
                                 PostHostInvoiceLine(*lines);
                                 invoice->Post();
                               },
                               [=] {
                                 invoice->Append();
                                 FillHostInvoice(*invoice);
                               },
                               [=] {
                                 lines->Append();
                                 lines->SetItem(u"P1");
                                 lines->SetQUANTIDADE(1);
                                 lines->SetValor(10);
                               },
                               [=] { return invoice->GetCODIGO(); }};
       }},
      {"sales order", "PEV", "IPV",
       [](daruz::IFinanceiro& f) {
         daruz::IPtr<daruz::IPedidoDeVenda> order = f.GetPedidoDeVenda();
         daruz::IPtr<daruz::IItensPedidoDeVenda> items = order->GetItensPedidoDeVenda();
         return MasterWithRows{order, items,
                               [=] {
                                 order->Append();
                                 Fill(*order, u"Pedido");
                                 order->Post();
                               },
                               [=] {
                                 order->Append();
                                 order->SetEST_Codigo(u"01");
                                 order->SetCLI_Codigo(u"000001");
                                 order->SetData(kMarch2024);
                               },
                               [=] {
                                 items->Append();
                                 items->SetPRO_Codigo(u"P1");
                                 items->SetQTDE(1);
                                 items->SetValor(10);
                               },
                               [=] { return order->GetPEV_Codigo(); }};
       }},
  };
  for (const Case& c : cases) {
    for (const std::string childRow : {"unposted", "posted", "refused and cancelled"}) {
      SCOPED_TRACE(std::string(c.module) + ", child row " + childRow);
      database_.ExecuteScript("delete from " + c.childTable + "; delete from " + c.table + ";");
      const MasterWithRows m = c.get(*facade_);
      m.store();
      const std::u16string stored = m.code();
      const bool refused = childRow == "refused and cancelled";
      if (refused) database_.ExecuteScript("insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'RECUSA', 'X');");
      facade_->StartTransaction();
      m.master->Delete();
      m.append();
      m.childRow();
      if (childRow == "posted") m.child->Post();
      if (refused) {
        EXPECT_NE(Answer([&] { m.child->Post(); }).find("Recusado pela regra do banco"), std::string::npos);
        m.child->Cancel();
      }
      facade_->Rollback();
      if (refused) database_.ExecuteScript("delete from PRO where CODIGO = 'RECUSA';");
      const std::u16string shown = m.code();
      EXPECT_TRUE(shown == stored || shown.empty()) << "shown: " << U8(shown) << ", stored: " << U8(stored);
      EXPECT_EQ(Rows(*m.child), shown.empty() ? 0 : 1) << "rows the child lists for the record shown";
      EXPECT_EQ(database_.QueryText("select count(*) from " + c.table), "1");
      EXPECT_EQ(database_.QueryText("select count(*) from " + c.childTable), "1");
    }
  }
}

// An order edited (its document "Antes") before StartTransaction: what the module holds after the
// transaction ends, what its next Post answers and what is stored then. A setter inside reads and
// writes nothing, so the edit stays through the Rollback; an item posted inside (its audit row
// written there) makes the edit the transaction's, given up with it and kept by its Commit.
TEST_F(TransactionEdgeHost, AnEditBegunBeforeTheTransactionStaysThroughItsEndUnlessItsRowsChangedInside) {
  struct Case {
    const char* inside;
    bool commit;
    std::string shown, post, stored;
  };
  const std::string refused = "raised Não há registro em inclusão ou alteração para gravar.";
  const std::vector<Case> cases = {
      {"nothing", false, "Antes", "done", "Antes 10"},
      {"a column", false, "Dentro", "done", "Dentro 10"},
      {"an item", false, "Guardado", refused, "Guardado 10"},
      {"an item", true, "Antes", "done", "Antes 11"},
  };
  daruz::IPtr<daruz::IPedidoDeVenda> order = facade_->GetPedidoDeVenda();
  daruz::IPtr<daruz::IItensPedidoDeVenda> items = order->GetItensPedidoDeVenda();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inside) + (c.commit ? ", Commit" : ", Rollback"));
    database_.ExecuteScript("delete from IPV; delete from PEV;");
    order->Append();
    Fill(*order, u"Guardado");
    order->Post();
    order->Edit();
    order->SetDocumento(u"Antes");
    facade_->StartTransaction();
    if (std::string(c.inside) == "a column") order->SetDocumento(u"Dentro");
    if (std::string(c.inside) == "an item") {
      items->First();
      items->Edit();
      items->SetValor(11);
      items->Post();
    }
    c.commit ? facade_->Commit() : facade_->Rollback();
    EXPECT_EQ(U8(order->GetDocumento()), c.shown);
    EXPECT_EQ(Answer([&] { order->Post(); }), c.post);
    EXPECT_EQ(database_.QueryText("select DOCUMENTO || ' ' || cast((select sum(VALOR) from IPV) as integer) from PEV"),
              c.stored);
    Answer([&] { order->Cancel(); });
  }
}

}  // namespace
