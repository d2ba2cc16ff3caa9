// Codes with blanks at their end, as a host saves them through the public header alone: the
// documents store a code without them and move the stock on (the next stock save of the same
// product is answered, never "Key violation."), a code of blanks alone is taken as the empty one,
// rows another program stored with such blanks do not stop the stock balances' rebuild, transfers
// and returns answer a product longer than its column as not registered, and the demo database's
// products are found by the codes a host gives. The stored rows are read with the test's own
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
using Code = const std::u16string&;

// Besides the host company's rows: products P1 (allowed below zero, so that an issue needs no
// stock first) and 0123456789 (as long as a stock document's product may be), stock centres 01
// and 02.
const std::string kRows =
    std::string(kHostCompanyRows) +
    "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 1);"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', '0123456789', 'Tinta', 1);"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Central');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Filial');";

// A code's slot in a document: the document with the code given there and known codes elsewhere,
// and where the code is stored (the row of Table whose Parent column holds the document's code).
struct Slot {
  const char* name;
  std::function<HostDocument(IFinanceiro&, Code)> document;
  std::u16string known;
  std::string table, column, parent;
};

const std::vector<Slot>& Slots() {
  static const std::vector<Slot> slots = {
      {"stock entry, stock centre", [](IFinanceiro& f, Code c) { return HostEntry(f, c, u"P1"); }, u"01", "ENT",
       "CES_CODIGO", "CODIGO"},
      {"stock entry, item's product", [](IFinanceiro& f, Code c) { return HostEntry(f, u"01", c); }, u"P1", "IEN",
       "PRO_CODIGO", "ENT_CODIGO"},
      {"stock issue, stock centre", [](IFinanceiro& f, Code c) { return HostIssue(f, c, u"P1"); }, u"01", "SIT",
       "CES_CODIGO", "CODIGO"},
      {"stock issue, item's product", [](IFinanceiro& f, Code c) { return HostIssue(f, u"01", c); }, u"P1", "ISI",
       "PRO_CODIGO", "SIT_CODIGO"},
      {"stock transfer, origin", [](IFinanceiro& f, Code c) { return HostTransfer(f, c, u"P1"); }, u"01", "TES",
       "CES_ORIGEM", "CODIGO"},
      {"stock transfer, destination", [](IFinanceiro& f, Code c) { return HostTransfer(f, u"01", u"P1", c); }, u"02",
       "TES", "CES_DESTINO", "CODIGO"},
      {"stock transfer, item's product", [](IFinanceiro& f, Code c) { return HostTransfer(f, u"01", c); }, u"P1", "ITE",
       "PRO_CODIGO", "TES_CODIGO"},
      {"purchase return, stock centre", [](IFinanceiro& f, Code c) { return HostPurchaseReturn(f, u"P1", c); }, u"01",
       "DIF", "CES_CODIGO", "CODIGO"},
      {"sales return, stock centre", [](IFinanceiro& f, Code c) { return HostSalesReturn(f, u"P1", c); }, u"01", "DIC",
       "CES_CODIGO", "CODIGO"},
      {"sales order, customer", [](IFinanceiro& f, Code c) { return HostSalesOrder(f, c, u"P1", u"0001"); }, u"000001",
       "PEV", "CLI_CODIGO", "CODIGO"},
      {"sales order, item's product", [](IFinanceiro& f, Code c) { return HostSalesOrder(f, u"000001", c, u"0001"); },
       u"P1", "IPV", "PRO_CODIGO", "PEV_CODIGO"},
      {"sales order, service", [](IFinanceiro& f, Code c) { return HostSalesOrder(f, u"000001", u"P1", c); }, u"0001",
       "SPV", "SER_CODIGO", "PEV_CODIGO"},
      {"outgoing invoice, customer", [](IFinanceiro& f, Code c) { return HostOutgoingInvoice(f, c, u"P1"); }, u"000001",
       "NFS", "CLI_CODIGO", "CODIGO"},
      {"outgoing invoice, line's product", [](IFinanceiro& f, Code c) { return HostOutgoingInvoice(f, u"000001", c); },
       u"P1", "PNF", "PRO_CODIGO", "NFS_CODIGO"},
      {"requisition, stock centre", [](IFinanceiro& f, Code c) { return HostRequisition(f, c, u"P1"); }, u"01", "RIT",
       "CES_CODIGO", "CODIGO"},
      {"requisition, item's product", [](IFinanceiro& f, Code c) { return HostRequisition(f, u"01", c); }, u"P1", "IRE",
       "PRO_CODIGO", "RIT_CODIGO"},
      {"receivable, customer", [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.customer = c}); }, u"000001",
       "CRE", "CLI_CODIGO", "CODIGO"},
      {"receivable, establishment", [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.establishment = c}); },
       u"01", "CRE", "EST_CODIGO", "CODIGO"},
      {"receivable, result centre", [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.centre = c}); }, u"01",
       "CRE", "CRS_CODIGO", "CODIGO"},
      {"receivable, revenue", [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.revenue = c}); }, u"3.02",
       "CRE", "CRD_CODIGO", "CODIGO"},
  };
  return slots;
}

// What a save of Slot's document with Code answers: "stored [<the stored code>]" ("stored null"
// for null), or the refusal's message before its "|" (the document then given up).
std::string Outcome(EmbeddedDatabase& database, IFinanceiro& f, const Slot& slot, Code code) {
  HostDocument document = slot.document(f, code);
  try {
    document.post();
  } catch (const daruz::Exception& e) {
    document.cancel();
    return U8(e.Message().substr(0, e.Message().find(u'|')));
  }
  return "stored " +
         database.QueryText("select coalesce('[' || " + slot.column + " || ']', 'null') from " + slot.table +
                            " where EMP_CODIGO = '01' and " + slot.parent + " = '" + U8(document.code()) + "'");
}

// A row whose Column has blanks at its end: "0" expected.
HostRow WithoutBlanksAtTheEnd(const std::string& table, const std::string& column) {
  return {table + "." + column + " without blanks at its end", nullptr, "",
          "select count(*) from " + table + " where octet_length(" + column + ") <> octet_length(trim(trailing from " +
              column + "))",
          "0"};
}

void ExpectIsqlAnswers(const std::string& path, const std::vector<HostRow>& rows) {
  const std::vector<std::string> answers = IsqlAnswers(path, rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(answers[i], rows[i].isqlAnswer);
  }
}

class BlankCodeHost : public LoadedLibraryTest {};

TEST_F(BlankCodeHost, ACodeWithBlanksAtItsEndIsStoredWithoutThemAndTheStockMovesOn) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  for (const Slot& slot : Slots()) {
    SCOPED_TRACE(slot.name);
    EXPECT_EQ(Outcome(database, *facade, slot, slot.known + u"   "), "stored [" + U8(slot.known) + "]");
    // The next stock save of that product and centre on that day.
    HostDocument next = HostIssue(*facade, u"01", u"P1");
    EXPECT_EQ(Refusal(next.post, next.cancel), "saved");
  }
  facade->Close();
  database.Detach();

  std::vector<HostRow> rows;
  for (const Slot& slot : Slots()) rows.push_back(WithoutBlanksAtTheEnd(slot.table, slot.column));
  rows.push_back(WithoutBlanksAtTheEnd("SDP", "CES_CODIGO"));
  rows.push_back(WithoutBlanksAtTheEnd("SDP", "PRO_CODIGO"));
  // One daily balance of P1 in centre 01, what its entries, issues, transfers out and returns leave.
  rows.push_back({"the balance of P1 in centre 01", nullptr, "",
                  "select count(*) || ' ' || cast(sum(QUANTIDADE) - (select sum(QUANTIDADE * FATORCONVERSAO) from "
                  "IEN) + (select sum(QTDE) from ISI) + (select sum(QUANTIDADE) from ITE) + (select sum(QTDE) from "
                  "IDF) - (select sum(QTDE) from IDI) as integer) from SDP where CES_CODIGO = '01' and PRO_CODIGO = "
                  "'P1'",
                  "1 0"});
  ExpectIsqlAnswers(database.Path(), rows);
}

TEST_F(BlankCodeHost, ACodeOfBlanksAloneIsTakenAsTheEmptyOne) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  for (const Slot& slot : Slots()) {
    SCOPED_TRACE(slot.name);
    const std::string empty = Outcome(database, *facade, slot, u"");
    EXPECT_EQ(Outcome(database, *facade, slot, std::u16string(6, u' ')), empty);
  }
}

// Another program stored movements and a daily balance of P1 in centre 01 with blanks at the
// codes' end: the database takes them for P1 and 01, and so does the rebuild of the balances.
TEST_F(BlankCodeHost, StoredRowsWithBlanksAtTheirEndDoNotStopTheBalancesRebuild) {
  EmbeddedDatabase database(
      SchemaScripts() + kRows +
      "insert into ENT (EMP_CODIGO, CODIGO, CES_CODIGO, DATA, HORA) "
      "  values ('01', 'E1', '01 ', '2024-03-01', '1899-12-30 08:00:00');"
      "insert into IEN (EMP_CODIGO, ENT_CODIGO, PRO_CODIGO, SEQUENCIAL, LOT_SEQUENCIAL, QUANTIDADE, FATORCONVERSAO) "
      "  values ('01', 'E1', 'P1 ', 1, 0, 5, 1);"
      "insert into SIT (EMP_CODIGO, CODIGO, CES_CODIGO, DATA, HORA) "
      "  values ('01', 'S1', '01', '2024-03-01', '1899-12-30 09:00:00');"
      "insert into ISI (EMP_CODIGO, SIT_CODIGO, PRO_CODIGO, SEQUENCIAL, LOT_SEQUENCIAL, QTDE) "
      "  values ('01', 'S1', 'P1  ', 1, 0, 1);"
      "insert into SDP (EMP_CODIGO, CES_CODIGO, LOT_SEQUENCIAL, PRO_CODIGO, DATA, QUANTIDADE) "
      "  values ('01', '01 ', 0, 'P1 ', '2024-03-01', 4);");
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  HostDocument issue = HostIssue(*facade, u"01", u"P1");
  EXPECT_EQ(Refusal(issue.post, issue.cancel), "saved");
  HostDocument entry = HostEntry(*facade, u"01", u"P1");
  EXPECT_EQ(Refusal(entry.post, entry.cancel), "saved");
  facade->Close();
  database.Detach();

  ExpectIsqlAnswers(database.Path(),
                    {{"the day's balance", nullptr, "",
                      "select list('[' || CES_CODIGO || '|' || PRO_CODIGO || ']' || cast(QUANTIDADE as integer)) "
                      "from SDP",
                      "[01|P1]5"}});
}

TEST_F(BlankCodeHost, TransfersAndReturnsAnswerAProductLongerThanItsColumnAsNotRegistered) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  struct Case {
    const char* name;
    std::function<HostDocument(IFinanceiro&, Code)> document;
  };
  const Case documents[] = {
      {"stock transfer", [](IFinanceiro& f, Code c) { return HostTransfer(f, u"01", c); }},
      {"purchase return", [](IFinanceiro& f, Code c) { return HostPurchaseReturn(f, c); }},
      {"sales return", [](IFinanceiro& f, Code c) { return HostSalesReturn(f, c); }},
  };
  // The products' column of a stock document's items takes 10 characters.
  const struct {
    std::u16string product;
    std::string answer;
  } products[] = {
      {u"01234567891", "Item 0123456789… não cadastrado."},
      {u"9876543210", "Item 9876543210 não cadastrado."},
      {u"0123456789", "saved"},
  };
  for (const Case& c : documents) {
    for (const auto& p : products) {
      SCOPED_TRACE(std::string(c.name) + " of " + U8(p.product));
      HostDocument document = c.document(*facade, p.product);
      EXPECT_EQ(Refusal(document.post, document.cancel), p.answer);
    }
  }
}

// The demo's products are stored as the library fills a product's code, so a host finds them by
// the codes it gives; every demo row that names a product names a stored one.
TEST_F(BlankCodeHost, TheDemoDatabasesProductsAreFoundByTheCodesAHostGives) {
  EmbeddedDatabase database(SchemaScripts() + DemoScripts());
  database.Detach();
  const auto product = [](const std::u16string& code) {
    return [code](IFinanceiro& f) {
      IPtr<daruz::IItens> items = f.GetItens();
      return items->FindCodigo(code) ? U8(items->GetCodigo()) + " " + U8(items->GetNome()) : std::string("none");
    };
  };
  const auto named = [](const std::string& table, const std::string& column) {
    return "select count(*) from " + table + " t where t." + column +
           " is not null and not exists (select 1 from PRO p where p.EMP_CODIGO = t.EMP_CODIGO and p.CODIGO = t." +
           column + ")";
  };
  const std::vector<HostRow> rows = {
      {"the ream of paper", product(u"000001"), "0000000001 Papel A4 75g",
       "select coalesce(max(NOME), 'none') from PRO where CODIGO = '0000000001'", "Papel A4 75g"},
      // Every product stored as SetCodigo fills a code.
      {"the ink by its shortest code", product(u"2 "), "0000000002 Tinta preta",
       "select count(*) from PRO where char_length(CODIGO) <> 10", "0"},
      {"batches", nullptr, "", named("LOT", "PRO_CODIGO"), "0"},
      {"daily balances", nullptr, "", named("SDP", "PRO_CODIGO"), "0"},
      {"inventory adjustments", nullptr, "", named("IAE", "PRO_CODIGO"), "0"},
      {"stock issues", nullptr, "", named("ISI", "PRO_CODIGO"), "0"},
      {"the renegotiation's product", nullptr, "",
       "select count(*) from CFE c where c.CODIGO = 'PRO_RENEG' and not exists (select 1 from PRO p where "
       "p.EMP_CODIGO = c.EMP_CODIGO and p.CODIGO = c.VALOR)",
       "0"},
  };
  std::vector<HostRow> asked;
  for (const HostRow& row : rows)
    if (row.host) asked.push_back(row);
  const std::vector<std::string> answers = HostAnswers(database.Path(), asked);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    SCOPED_TRACE(asked[i].name);
    EXPECT_EQ(answers[i], asked[i].hostAnswer);
  }
  ExpectIsqlAnswers(database.Path(), rows);
}

}  // namespace
