// Saves after the server dropped the facade's connection, through the public header alone: each
// names the lost connection (the database's own report, or the refusal of the transaction lost
// with it), never a cause that is not the cause, and stores nothing. The database is checked with
// isql-fb once the facade has closed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

// Beside the host company's rows: order 20240300001 of customer 000001, document "PED-1", with
// 300 items of product P1 (more than one packet of rows fetched at a time).
const std::string kRows = std::string(kHostCompanyRows) +
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');"
                          "insert into PEV (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DATA, DOCUMENTO) "
                          "  values ('01', '20240300001', '01', '000001', '2024-03-01', 'PED-1');"
                          "insert into IPV (EMP_CODIGO, PEV_CODIGO, SEQUENCIAL, PRO_CODIGO, QTDE, VALOR) "
                          "  with recursive R (N) as (select 1 from rdb$database union all "
                          "  select N + 1 from R where N < 300) select '01', '20240300001', N, 'P1', 1, 10 from R;";


// "lost connection" when what Call raised names it (the database's "connection shutdown" or the
// lost transaction's refusal) and nothing else; "done" when it raised nothing; else "raised" and
// the message.
std::string Answer(const std::function<void()>& call) {
  try {
    call();
    return "done";
  } catch (const daruz::Exception& e) {
    const std::string message = U8(e.Message());
    const bool names = message.find("connection shutdown") != std::string::npos ||
                       (e.ClassName() == u"EExpected" && message.rfind(kDroppedTransactionRefusal, 0) == 0);
    const bool misnames = message.find("repetida") != std::string::npos || message.find("natureza") != std::string::npos;
    return names && !misnames ? "lost connection" : "raised " + message;
  }
}

class DroppedConnectionHost : public LoadedLibraryTest {};

TEST_F(DroppedConnectionHost, ASaveAfterTheDropNamesTheLostConnectionAndStoresNothing) {
  struct Case {
    const char* name;
    bool order;  // else a new receivable
    bool hostTransaction;
  };
  const Case cases[] = {
      {"a 300-item order edited, without a transaction", true, false},
      {"a 300-item order edited, inside the host's transaction", true, true},
      {"a new receivable, without a transaction", false, false},
      {"a new receivable, inside the host's transaction", false, true},
  };
  EmbeddedDatabase database(SchemaScripts() + kRows);
  database.DisableForcedWrites();
  daruz::IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    daruz::IPtr<daruz::IPedidoDeVenda> order = facade->GetPedidoDeVenda();
    daruz::IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
    if (c.hostTransaction) facade->StartTransaction();
    if (c.order) {
      // Only the first packet of its items is read yet.
      ASSERT_TRUE(order->Find(u"20240300001"));
      order->Edit();
      order->SetDocumento(u"PED-2");
    } else {
      FillHostReceivable(*receivable, u"0001", u"01", 970);
    }
    database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
    EXPECT_EQ(Answer([&] { c.order ? order->Post() : receivable->Post(); }), "lost connection");
    if (c.hostTransaction) {
      EXPECT_EQ(Answer([&] { facade->Rollback(); }), "done");
    }
    c.order ? order->Cancel() : receivable->Cancel();
  }
  facade->Close();
  database.Detach();
  const std::vector<HostRow> stored = {
      {"the order", nullptr, "", "select DOCUMENTO || ' ' || (select count(*) from IPV) from PEV", "PED-1 300"},
      {"the receivables", nullptr, "", "select count(*) from CRE", "0"},
  };
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), stored);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(stored[i].name);
    EXPECT_EQ(answers[i], stored[i].isqlAnswer);
  }
}

}  // namespace
