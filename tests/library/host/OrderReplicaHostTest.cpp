// A sales order's replicas through the public header alone: copies of the order as stored, never of
// the row the module holds. While the order is in insert or edit state, or a change of it is
// pending, the replica is refused as the statement entries are, nothing written; an order another
// user changed since the host read it is copied as stored, and one another user deleted is not
// copied. The database is checked with isql-fb once the facade has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

// Company 01 with establishment 01, customers 000001 and 000002, product P1, service 0001 and
// modality 01; orders 20240300001 to 20240300005 of customer 000001 for establishment 01, dated
// 01/03/2024, payment "30 dias", documents A to E, each with an item of P1 worth 10 and a service
// worth 100.
const std::string kRows = [] {
  std::string rows =
      "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
      "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Um', '45723174000110');"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000002', 'Dois', '11222333000181');"
      "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');"
      "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Impressao');"
      "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');";
  for (const char document : {'A', 'B', 'C', 'D', 'E'}) {
    const std::string code = std::string("'2024030000") + static_cast<char>('1' + (document - 'A')) + "'";
    rows += "insert into PEV (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DATA, CONDICAOPAGAMENTO, DOCUMENTO) "
            "  values ('01', " + code + ", '01', '000001', '2024-03-01', '30 dias', '" + document + "');"
            "insert into IPV (EMP_CODIGO, PEV_CODIGO, SEQUENCIAL, PRO_CODIGO, QTDE, VALOR) values ('01', " + code +
            ", 1, 'P1', 1, 10);"
            "insert into SPV (EMP_CODIGO, PEV_CODIGO, SEQUENCIAL, SER_CODIGO, MDS_CODIGO, VALOR, QTDSERVICOS) "
            "  values ('01', " + code + ", 1, '0001', '01', 100, 1);";
  }
  return rows;
}();

// The refusals, before their "|".
std::string Unposted(const std::string& table) {
  return "EExpected Há uma linha de " + table + " não gravada: grave-a (Post) ou cancele-a (Cancel) antes.";
}
std::string PendingRows(const std::string& table, const std::string& master) {
  return "EExpected As linhas de " + table + " são gravadas pelo Post de " + master + ": grave-o ou cancele-o antes.";
}

// isql-fb's "customer:payment:month:items:services" of each order of Document, by code.
std::string StoredOrders(char document) {
  return std::string("(select coalesce(list(V, ' '), '') from (select CLI_CODIGO || ':' || CONDICAOPAGAMENTO || ':' || "
                     "extract(month from DATA) || ':' || (select count(*) from IPV where IPV.PEV_CODIGO = PEV.CODIGO) "
                     "|| ':' || (select count(*) from SPV where SPV.PEV_CODIGO = PEV.CODIGO) as V from PEV "
                     "where DOCUMENTO = '") +
         document + "' order by CODIGO))";
}

class OrderReplicaHost : public LoadedLibraryTest {};

// One replica a month later of each order, asked for as the host holds it; where it is refused, the
// host's Cancel and the replica again.
TEST_F(OrderReplicaHost, AReplicaCopiesTheStoredOrderAndNeverOneInProgress) {
  struct Case {
    const char* name;
    // The host's steps before the replica, beside Other, another user's connection.
    std::function<void(daruz::IPedidoDeVenda&, EmbeddedDatabase& other)> before;
    // The replica's answer, and after a refusal the Cancel's and the replica's again.
    std::string answer;
    char document;
    std::string stored;
  };
  const Case cases[] = {
      {"from its edit, a customer and a payment set",
       [](daruz::IPedidoDeVenda& o, EmbeddedDatabase&) {
         o.Find(u"20240300001");
         o.Edit();
         o.SetCLI_Codigo(u"000002");
         o.SetCONDICAOPAGAMENTO(u"nao gravada");
       },
       Unposted("Pedido de Venda") + "; done", 'A', "000001:30 dias:3:1:1 000001:30 dias:4:1:1"},
      {"from the insert of a new order with a service, after the stored one",
       [](daruz::IPedidoDeVenda& o, EmbeddedDatabase&) {
         o.Find(u"20240300002");
         o.Append();
         o.SetEST_Codigo(u"01");
         o.SetCLI_Codigo(u"000002");
         o.SetData(kMarch2024);
         o.SetDocumento(u"B");
         IPtr<daruz::IServicosPedidoDeVenda> services = o.GetServicosPedidoDeVenda();
         services->Append();
         services->SetSER_Codigo(u"0001");
         services->SetMDS_Codigo(u"01");
         services->SetQTDSERVICOS(1);
         services->SetValor(100);
         services->Post();
       },
       Unposted("Pedido de Venda") + "; done", 'B', "000001:30 dias:3:1:1 000001:30 dias:4:1:1"},
      {"with an item posted to the cache, not stored",
       [](daruz::IPedidoDeVenda& o, EmbeddedDatabase&) {
         o.Find(u"20240300003");
         IPtr<daruz::IItensPedidoDeVenda> items = o.GetItensPedidoDeVenda();
         items->Append();
         items->SetPRO_Codigo(u"P1");
         items->SetQTDE(2);
         items->SetValor(20);
         items->Post();
       },
       PendingRows("Itens do Pedido de Venda", "Pedido de Venda") + "; done", 'C',
       "000001:30 dias:3:1:1 000001:30 dias:4:1:1"},
      {"changed by another user since the host read it",
       [](daruz::IPedidoDeVenda& o, EmbeddedDatabase& other) {
         o.Find(u"20240300004");
         other.ExecuteScript("update PEV set CONDICAOPAGAMENTO = '60 dias' where CODIGO = '20240300004'");
       },
       "done", 'D', "000001:60 dias:3:1:1 000001:60 dias:4:1:1"},
      {"deleted by another user since the host read it",
       [](daruz::IPedidoDeVenda& o, EmbeddedDatabase& other) {
         o.Find(u"20240300005");
         other.ExecuteScript(
             "delete from IPV where PEV_CODIGO = '20240300005'; delete from SPV where PEV_CODIGO = '20240300005';"
             "delete from PEV where CODIGO = '20240300005'");
       },
       "EExpected Não há pedido de venda gravado com este código para replicar.", 'E', ""},
  };
  EmbeddedDatabase database(SchemaScripts() + kRows);
  database.DisableForcedWrites();
  IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
  IPtr<daruz::IPedidoDeVenda> order = facade->GetPedidoDeVenda();
  std::vector<HostRow> stored;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before(*order, database);
    const auto replicate = [&] { order->ReplicaPedidoDeVenda(1, 1, u"m", 0, 0); };
    std::string answer = ClassAndMessage(replicate);
    if (answer.rfind("EExpected Há uma linha", 0) == 0 || answer.rfind("EExpected As linhas", 0) == 0) {
      order->Cancel();
      answer += "; " + ClassAndMessage(replicate);
    }
    EXPECT_EQ(answer, c.answer);
    order->Cancel();
    stored.push_back({c.name, nullptr, "", StoredOrders(c.document), c.stored});
  }
  facade->Close();
  database.Detach();
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), stored);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(stored[i].name);
    EXPECT_EQ(answers[i], stored[i].isqlAnswer);
  }
}

}  // namespace
