// A record in progress at the edges of the host's transaction, through the public header alone:
// an edit or an Append begun before StartTransaction and ended after its Commit or Rollback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

const std::string kCompany =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Cliente', '45723174000110');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');";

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

  EmbeddedDatabase database_{SchemaScripts() + kCompany};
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
