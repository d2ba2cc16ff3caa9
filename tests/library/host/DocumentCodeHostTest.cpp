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
#include "HostDocuments.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IFinanceiro;
using daruz::IPtr;

// Besides the host company's rows: product P1 (allowed below zero, so that an issue needs no
// stock first) and stock centres 01 and 02.
const std::string kRows = std::string(kHostCompanyRows) +
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 1);"
                          "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Central');"
                          "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Filial');";

struct Case {
  const char* name;
  // The document with the code given in the slot under test.
  std::function<HostDocument(IFinanceiro&, const std::u16string& Code)> document;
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
      {"sales order, customer", [](IFinanceiro& f, Code c) { return HostSalesOrder(f, c, {}, {}); }, u"999999",
       u"000001", u"Cliente 999999 não cadastrado.", {"PEV", "IPV", "SPV"}, "KPEV_CODIGO"},
      {"sales order, item's product", [](IFinanceiro& f, Code c) { return HostSalesOrder(f, u"000001", c, {}); },
       u"999999", u"P1", u"Item 999999 não cadastrado.", {"PEV", "IPV", "SPV"}, "KPEV_CODIGO"},
      {"sales order, service", [](IFinanceiro& f, Code c) { return HostSalesOrder(f, u"000001", {}, c); }, u"9999",
       u"0001", u"Serviço 9999 não cadastrado.", {"PEV", "IPV", "SPV"}, "KPEV_CODIGO"},
      {"requisition, item's product", [](IFinanceiro& f, Code c) { return HostRequisition(f, u"", c); }, u"999999",
       u"P1", u"Item 999999 não cadastrado.", {"RIT", "IRE"}, ""},
      {"stock entry, stock centre", [](IFinanceiro& f, Code c) { return HostEntry(f, c, u"P1"); }, u"999", u"01",
       u"Centro de Estoque 999 não cadastrado.", {"ENT", "IEN"}, "KENT_CODIGO"},
      {"stock entry, item's product", [](IFinanceiro& f, Code c) { return HostEntry(f, u"01", c); }, u"999999", u"P1",
       u"Item 999999 não cadastrado.", {"ENT", "IEN"}, "KENT_CODIGO"},
      {"stock issue, stock centre", [](IFinanceiro& f, Code c) { return HostIssue(f, c, u"P1"); }, u"999", u"01",
       u"Centro de Estoque 999 não cadastrado.", {"SIT", "ISI"}, "KSIT_CODIGO"},
      {"stock issue, item's product", [](IFinanceiro& f, Code c) { return HostIssue(f, u"01", c); }, u"999999", u"P1",
       u"Item 999999 não cadastrado.", {"SIT", "ISI"}, "KSIT_CODIGO"},
      {"outgoing invoice, customer", [](IFinanceiro& f, Code c) { return HostOutgoingInvoice(f, c, u"P1"); }, u"999999",
       u"000001", u"Cliente 999999 não cadastrado.", {"NFS", "PNF"}, ""},
      {"outgoing invoice, line's product",
       [](IFinanceiro& f, Code c) { return HostOutgoingInvoice(f, u"000001", c); }, u"999999", u"P1",
       u"Item 999999 não cadastrado.", {"NFS", "PNF"}, ""},
      {"stock transfer, item's product", [](IFinanceiro& f, Code c) { return HostTransfer(f, u"01", c); }, u"999999",
       u"P1", u"Item 999999 não cadastrado.", {"TES", "ITE"}, "KTES_CODIGO"},
      {"purchase return, item's product", [](IFinanceiro& f, Code c) { return HostPurchaseReturn(f, c); }, u"999999",
       u"P1", u"Item 999999 não cadastrado.", {"DIF", "IDF"}, "KDIF_CODIGO"},
      {"sales return, item's product", [](IFinanceiro& f, Code c) { return HostSalesReturn(f, c); }, u"999999", u"P1",
       u"Item 999999 não cadastrado.", {"DIC", "IDI"}, "KDIC_CODIGO"},
      // Stock centres not registered, or registered without the blank that leads the code given.
      {"stock transfer, origin", [](IFinanceiro& f, Code c) { return HostTransfer(f, c, u"P1"); }, u"999", u"01",
       u"Centro de Estoque 999 não cadastrado.", {"TES", "ITE"}, "KTES_CODIGO"},
      {"stock transfer, origin with a leading blank", [](IFinanceiro& f, Code c) { return HostTransfer(f, c, u"P1"); },
       u" 01", u"01", u"Centro de Estoque  01 não cadastrado.", {"TES", "ITE"}, "KTES_CODIGO"},
      {"stock transfer, destination", [](IFinanceiro& f, Code c) { return HostTransfer(f, u"01", u"P1", c); }, u"9",
       u"02", u"Centro de Estoque 9 não cadastrado.", {"TES", "ITE"}, "KTES_CODIGO"},
      {"stock transfer, destination with a leading blank",
       [](IFinanceiro& f, Code c) { return HostTransfer(f, u"01", u"P1", c); }, u" 02", u"02",
       u"Centro de Estoque  02 não cadastrado.", {"TES", "ITE"}, "KTES_CODIGO"},
      {"purchase return, stock centre", [](IFinanceiro& f, Code c) { return HostPurchaseReturn(f, u"P1", c); }, u"999",
       u"01", u"Centro de Estoque 999 não cadastrado.", {"DIF", "IDF"}, "KDIF_CODIGO"},
      {"purchase return, stock centre with a leading blank",
       [](IFinanceiro& f, Code c) { return HostPurchaseReturn(f, u"P1", c); }, u" 01", u"01",
       u"Centro de Estoque  01 não cadastrado.", {"DIF", "IDF"}, "KDIF_CODIGO"},
      {"sales return, stock centre", [](IFinanceiro& f, Code c) { return HostSalesReturn(f, u"P1", c); }, u"999",
       u"01", u"Centro de Estoque 999 não cadastrado.", {"DIC", "IDI"}, "KDIC_CODIGO"},
      {"sales return, stock centre with a leading blank",
       [](IFinanceiro& f, Code c) { return HostSalesReturn(f, u"P1", c); }, u" 01", u"01",
       u"Centro de Estoque  01 não cadastrado.", {"DIC", "IDI"}, "KDIC_CODIGO"},
      {"requisition, stock centre", [](IFinanceiro& f, Code c) { return HostRequisition(f, c, u"P1"); }, u"999",
       u"01", u"Centro de Estoque 999 não cadastrado.", {"RIT", "IRE"}, ""},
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
    HostDocument refused = c.document(*facade, c.unknown);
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
      {"requisitions", nullptr, "", "select count(*) from RIT", "2"},
      {"stock entries", nullptr, "", "select count(*) from ENT", "2"},
      {"stock issues", nullptr, "", "select count(*) from SIT", "2"},
      {"outgoing invoices", nullptr, "", "select count(*) from NFS", "2"},
      {"stock transfers", nullptr, "", "select count(*) from TES", "5"},
      {"purchase returns", nullptr, "", "select count(*) from DIF", "3"},
      {"sales returns", nullptr, "", "select count(*) from DIC", "3"},
      {"stock balances", nullptr, "", "select count(*) from SDP", "2"},
      WithoutRow("PEV", "CLI_CODIGO", "CLI"),
      WithoutRow("IPV", "PRO_CODIGO", "PRO"),
      WithoutRow("SPV", "SER_CODIGO", "SER"),
      WithoutRow("IRE", "PRO_CODIGO", "PRO"),
      WithoutRow("RIT", "CES_CODIGO", "CES"),
      WithoutRow("ENT", "CES_CODIGO", "CES"),
      WithoutRow("IEN", "PRO_CODIGO", "PRO"),
      WithoutRow("SIT", "CES_CODIGO", "CES"),
      WithoutRow("ISI", "PRO_CODIGO", "PRO"),
      WithoutRow("NFS", "CLI_CODIGO", "CLI"),
      WithoutRow("PNF", "PRO_CODIGO", "PRO"),
      WithoutRow("TES", "CES_ORIGEM", "CES"),
      WithoutRow("TES", "CES_DESTINO", "CES"),
      WithoutRow("ITE", "PRO_CODIGO", "PRO"),
      WithoutRow("DIF", "CES_CODIGO", "CES"),
      WithoutRow("IDF", "PRO_CODIGO", "PRO"),
      WithoutRow("DIC", "CES_CODIGO", "CES"),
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
