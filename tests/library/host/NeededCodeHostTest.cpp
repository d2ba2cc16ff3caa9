// Codes a record needs, as a host saves them through the public header alone: each left empty,
// or given as blanks alone, is refused at the record's Post as EExpected naming the field, with
// nothing stored (no row, no stock balance, no audit row, no code drawn by the Post); the codes a
// record may leave out are stored empty. A needed code is refused only where the save writes it:
// a record that another program stored without one is saved again in its other columns. The
// stored rows are read with the test's own attachment while the host holds the file, and with
// isql-fb once it has closed it.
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

// Besides the host company's rows: product P1 (allowed below zero, so that an issue needs no
// stock first), stock centres 01 and 02 and CFOP 5102.
const std::string kRows = std::string(kHostCompanyRows) +
                          "insert into CFOP (CODIGO, NOME) values ('5102', 'Venda');"
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 1);"
                          "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Central');"
                          "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Filial');";

using Apportionment = HostApportionment;

struct Slot {
  const char* name;
  // The document with the code given in the slot.
  std::function<HostDocument(IFinanceiro&, Code)> document;
  // Where the code is stored: "TABLE.COLUMN" of the row whose Parent column holds the document's
  // code.
  std::string column, parent;
  // The refusal's message before its "|"; for a code the document may leave out, "stored " and
  // what the column holds then ("[]", or "null").
  std::string answer;
  // The tables the document's rows go to, and its code counter ("" for a code drawn without one).
  std::vector<std::string> tables;
  std::string counter;
};

const std::vector<Slot>& Slots() {
  const std::vector<std::string> receivable = {"CRE", "SCR", "ICR", "RRR", "VDR"};
  static const std::vector<Slot> slots = {
      {"stock entry, stock centre", [](IFinanceiro& f, Code c) { return HostEntry(f, c, u"P1"); }, "ENT.CES_CODIGO",
       "CODIGO", "O campo Centro de Estoque é obrigatório.", {"ENT", "IEN"}, "KENT_CODIGO"},
      {"stock entry, item's product", [](IFinanceiro& f, Code c) { return HostEntry(f, u"01", c); }, "IEN.PRO_CODIGO",
       "ENT_CODIGO", "O campo Item é obrigatório.", {"ENT", "IEN"}, "KENT_CODIGO"},
      {"stock issue, stock centre", [](IFinanceiro& f, Code c) { return HostIssue(f, c, u"P1"); }, "SIT.CES_CODIGO",
       "CODIGO", "O campo Centro de Estoque é obrigatório.", {"SIT", "ISI"}, "KSIT_CODIGO"},
      {"stock issue, item's product", [](IFinanceiro& f, Code c) { return HostIssue(f, u"01", c); }, "ISI.PRO_CODIGO",
       "SIT_CODIGO", "O campo Item é obrigatório.", {"SIT", "ISI"}, "KSIT_CODIGO"},
      {"stock transfer, origin", [](IFinanceiro& f, Code c) { return HostTransfer(f, c, u"P1"); }, "TES.CES_ORIGEM",
       "CODIGO", "O campo Centro de Estoque de origem é obrigatório.", {"TES", "ITE"}, "KTES_CODIGO"},
      {"stock transfer, destination", [](IFinanceiro& f, Code c) { return HostTransfer(f, u"01", u"P1", c); },
       "TES.CES_DESTINO", "CODIGO", "O campo Centro de Estoque de destino é obrigatório.", {"TES", "ITE"},
       "KTES_CODIGO"},
      {"stock transfer, item's product", [](IFinanceiro& f, Code c) { return HostTransfer(f, u"01", c); },
       "ITE.PRO_CODIGO", "TES_CODIGO", "O campo Item é obrigatório.", {"TES", "ITE"}, "KTES_CODIGO"},
      {"purchase return, stock centre", [](IFinanceiro& f, Code c) { return HostPurchaseReturn(f, u"P1", c); },
       "DIF.CES_CODIGO", "CODIGO", "O campo Centro de Estoque é obrigatório.", {"DIF", "IDF"}, "KDIF_CODIGO"},
      {"purchase return, item's product", [](IFinanceiro& f, Code c) { return HostPurchaseReturn(f, c); },
       "IDF.PRO_CODIGO", "DIF_CODIGO", "O campo Item é obrigatório.", {"DIF", "IDF"}, "KDIF_CODIGO"},
      {"sales return, stock centre", [](IFinanceiro& f, Code c) { return HostSalesReturn(f, u"P1", c); },
       "DIC.CES_CODIGO", "CODIGO", "O campo Centro de Estoque é obrigatório.", {"DIC", "IDI"}, "KDIC_CODIGO"},
      {"sales return, item's product", [](IFinanceiro& f, Code c) { return HostSalesReturn(f, c); }, "IDI.PRO_CODIGO",
       "DIC_CODIGO", "O campo Item é obrigatório.", {"DIC", "IDI"}, "KDIC_CODIGO"},
      {"requisition, item's product", [](IFinanceiro& f, Code c) { return HostRequisition(f, u"01", c); },
       "IRE.PRO_CODIGO", "RIT_CODIGO", "O campo Item é obrigatório.", {"RIT", "IRE"}, ""},
      {"requisition, stock centre", [](IFinanceiro& f, Code c) { return HostRequisition(f, c, u"P1"); },
       "RIT.CES_CODIGO", "CODIGO", "stored null", {"RIT", "IRE"}, ""},
      {"sales order, item's product", [](IFinanceiro& f, Code c) { return HostSalesOrder(f, u"000001", c, {}); },
       "IPV.PRO_CODIGO", "PEV_CODIGO", "O campo Item é obrigatório.", {"PEV", "IPV", "SPV"}, "KPEV_CODIGO"},
      {"sales order, service", [](IFinanceiro& f, Code c) { return HostSalesOrder(f, u"000001", {}, c); },
       "SPV.SER_CODIGO", "PEV_CODIGO", "O campo Serviço é obrigatório.", {"PEV", "IPV", "SPV"}, "KPEV_CODIGO"},
      {"sales order, customer", [](IFinanceiro& f, Code c) { return HostSalesOrder(f, c, u"P1", {}); },
       "PEV.CLI_CODIGO", "CODIGO", "stored null", {"PEV", "IPV", "SPV"}, "KPEV_CODIGO"},
      {"outgoing invoice, line's product", [](IFinanceiro& f, Code c) { return HostOutgoingInvoice(f, u"000001", c); },
       "PNF.PRO_CODIGO", "NFS_CODIGO", "O campo Item é obrigatório.", {"NFS", "PNF"}, ""},
      {"outgoing invoice, customer", [](IFinanceiro& f, Code c) { return HostOutgoingInvoice(f, c, u"P1"); },
       "NFS.CLI_CODIGO", "CODIGO", "stored null", {"NFS", "PNF"}, ""},
      {"receivable, customer", [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.customer = c}); },
       "CRE.CLI_CODIGO", "CODIGO", "O campo Cliente é obrigatório.", receivable, "KCRE_CODIGO"},
      {"receivable, establishment", [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.establishment = c}); },
       "CRE.EST_CODIGO", "CODIGO", "O campo Estabelecimento é obrigatório.", receivable, "KCRE_CODIGO"},
      {"receivable, service", [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.service = c}); },
       "SCR.SER_CODIGO", "CRE_CODIGO", "O campo Serviço é obrigatório.", receivable, "KCRE_CODIGO"},
      {"receivable, service's modality", [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.modality = c}); },
       "SCR.MDS_CODIGO", "CRE_CODIGO", "O campo Modalidade é obrigatório.", receivable, "KCRE_CODIGO"},
      {"receivable, item's product", [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.product = c}); },
       "ICR.PRO_CODIGO", "CRE_CODIGO", "O campo Item é obrigatório.", receivable, "KCRE_CODIGO"},
      {"receivable, apportionment's establishment",
       [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.apportionment = Apportionment{.establishment = c}}); },
       "RRR.EST_CODIGO", "CRE_CODIGO", "O campo Estabelecimento do rateio é obrigatório.", receivable, "KCRE_CODIGO"},
      {"receivable, apportionment's result centre",
       [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.apportionment = Apportionment{.centre = c}}); },
       "RRR.CRS_CODIGO", "CRE_CODIGO", "O campo Centro de Resultados do rateio é obrigatório.", receivable,
       "KCRE_CODIGO"},
      {"receivable, apportionment's revenue",
       [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.apportionment = Apportionment{.revenue = c}}); },
       "RRR.CRD_CODIGO", "CRE_CODIGO", "O campo Receita do rateio é obrigatório.", receivable, "KCRE_CODIGO"},
      // With apportionment rows the receivable's own revenue and result centre are cleared.
      {"apportioned receivable, revenue",
       [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.revenue = c, .apportionment = Apportionment{}}); },
       "CRE.CRD_CODIGO", "CODIGO", "stored null", receivable, "KCRE_CODIGO"},
      {"apportioned receivable, result centre",
       [](IFinanceiro& f, Code c) { return HostReceivableOf(f, {.centre = c, .apportionment = Apportionment{}}); },
       "CRE.CRS_CODIGO", "CODIGO", "stored null", receivable, "KCRE_CODIGO"},
  };
  return slots;
}

std::string TableOf(const std::string& column) { return column.substr(0, column.find('.')); }
std::string ColumnOf(const std::string& column) { return column.substr(column.find('.') + 1); }

class NeededCodeHost : public LoadedLibraryTest {};

TEST_F(NeededCodeHost, AnEmptyCodeTheRecordNeedsIsRefusedNamingTheFieldWithNothingStored) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  // What a slot's Post may change: its tables, the stock balances, the audit rows, its counter.
  const auto stored = [&](const Slot& s) {
    std::string answer;
    for (const std::string& table : s.tables)
      answer += table + ":" + database.QueryText("select count(*) from " + table) + " ";
    answer += "SDP:" + database.QueryText("select count(*) from SDP");
    answer += " AUD:" + database.QueryText("select count(*) from AUD");
    if (!s.counter.empty())
      answer += " " + s.counter + ":" +
                database.QueryText("select list(EMP_CODIGO || '/' || ANOMES || ':' || CODIGO) from " + s.counter);
    return answer;
  };
  for (const Slot& s : Slots()) {
    for (const std::u16string& code : {std::u16string(), std::u16string(6, u' ')}) {
      SCOPED_TRACE(std::string(s.name) + " of " + std::to_string(code.size()) + " blanks");
      HostDocument document = s.document(*facade, code);
      const std::string before = stored(s);
      std::string answer;
      try {
        document.post();
        answer = "stored " + database.QueryText("select coalesce('[' || " + ColumnOf(s.column) +
                                                " || ']', 'null') from " + TableOf(s.column) +
                                                " where EMP_CODIGO = '01' and " + s.parent + " = '" +
                                                U8(document.code()) + "'");
      } catch (const daruz::EExpected& e) {
        const std::u16string message = e.Message();
        answer = U8(message.substr(0, message.find(u'|')));
        EXPECT_NE(message.find(u": " + daruz::FromUtf8(s.column) + u" is empty"), std::u16string::npos) << e.what();
        EXPECT_EQ(stored(s), before);
        document.cancel();
        EXPECT_EQ(stored(s), before);
      } catch (const daruz::Exception& e) {
        answer = daruz::ToUtf8(e.ClassName()) + ": " + e.what();
        document.cancel();
      }
      EXPECT_EQ(answer, s.answer);
    }
  }
  facade->Close();
  database.Detach();

  // No row without a code it needs, and none of the codes that may be left out stored as blanks.
  std::vector<HostRow> rows;
  for (const Slot& s : Slots()) {
    const std::string column = ColumnOf(s.column);
    const bool needed = s.answer.starts_with("O campo");
    rows.push_back({s.column + (needed ? " blank" : " of blanks"), nullptr, "",
                    "select count(*) from " + TableOf(s.column) + " where " +
                        (needed ? "coalesce(trim(" + column + "), '') = ''"
                                : "trim(" + column + ") = '' and char_length(" + column + ") > 0"),
                    "0"});
  }
  rows.push_back({"SDP.CES_CODIGO blank", nullptr, "", "select count(*) from SDP where trim(CES_CODIGO) = ''", "0"});
  // The documents that may leave a code out, each saved twice.
  rows.push_back({"requisitions, orders, invoices, receivables", nullptr, "",
                  "select (select count(*) from RIT) || ' ' || (select count(*) from PEV) || ' ' || (select count(*) "
                  "from NFS) || ' ' || (select count(*) from CRE) from rdb$database",
                  "2 2 2 4"});
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(answers[i], rows[i].isqlAnswer);
  }
}

// Records stored with known codes, then changed by another program's SQL: one that lacks a code
// it needs is saved again through the library in another column (a child row too), while a save
// that empties a needed code is refused.
TEST_F(NeededCodeHost, ARecordStoredWithoutANeededCodeIsSavedAgainInItsOtherColumns) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  const auto entry = [](IFinanceiro& f, Code code, const std::function<void(daruz::IEntradas&)>& change) {
    IPtr<daruz::IEntradas> m = f.GetEntradas();
    m->Find(code);
    m->Edit();
    change(*m);
    return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
  };
  const auto receivable = [](IFinanceiro& f, Code code, const std::function<void(daruz::IContasaReceber&)>& change) {
    IPtr<daruz::IContasaReceber> m = f.GetContasaReceber();
    m->Find(code);
    m->Edit();
    change(*m);
    return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
  };
  // ":c" in the SQL texts stands for the record's code.
  struct Case {
    const char* name;
    // The record saved with known codes, what another program then stores ("": nothing), and
    // what the host changes before saving it again.
    std::function<HostDocument(IFinanceiro&)> document;
    std::string sql;
    std::function<std::string(IFinanceiro&, const std::u16string&)> save;
    std::string answer;
    // isql-fb's query of what the record holds after, and its answer.
    std::string check, stored;
  };
  const Case cases[] = {
      {"stock entry without its centre, saved with another document number",
       [](IFinanceiro& f) { return HostEntry(f, u"01", u"P1"); }, "update ENT set CES_CODIGO = '' where CODIGO = :c",
       [&](IFinanceiro& f, Code c) { return entry(f, c, [](daruz::IEntradas& m) { m.SetDocumento(u"NF-2"); }); },
       "saved", "select coalesce(DOCUMENTO, '') || '[' || CES_CODIGO || ']' from ENT where CODIGO = :c",
       "NF-2[]"},
      {"stock entry whose centre the host empties", [](IFinanceiro& f) { return HostEntry(f, u"01", u"P1"); }, "",
       [&](IFinanceiro& f, Code c) { return entry(f, c, [](daruz::IEntradas& m) { m.SetCentroDeEstoque(u""); }); },
       "O campo Centro de Estoque é obrigatório.",
       "select coalesce(DOCUMENTO, '') || '[' || CES_CODIGO || ']' from ENT where CODIGO = :c", "[01]"},
      {"receivable without its customer, saved with another document number",
       [](IFinanceiro& f) { return HostReceivableOf(f, {}); }, "update CRE set CLI_CODIGO = '' where CODIGO = :c",
       [&](IFinanceiro& f, Code c) {
         return receivable(f, c, [](daruz::IContasaReceber& m) { m.SetDocumento(u"NF-2"); });
       },
       "saved", "select coalesce(DOCUMENTO, '') || '[' || CLI_CODIGO || ']' from CRE where CODIGO = :c",
       "NF-2[]"},
      {"receivable whose customer the host sets to blanks", [](IFinanceiro& f) { return HostReceivableOf(f, {}); }, "",
       [&](IFinanceiro& f, Code c) {
         return receivable(f, c, [](daruz::IContasaReceber& m) { m.SetCodigoCliente(u"   "); });
       },
       "O campo Cliente é obrigatório.",
       "select coalesce(DOCUMENTO, '') || '[' || CLI_CODIGO || ']' from CRE where CODIGO = :c", "NF-1[000001]"},
      {"receivable whose item lacks its product, the item saved with another CFOP",
       [](IFinanceiro& f) { return HostReceivableOf(f, {.product = u"P1"}); },
       "update ICR set PRO_CODIGO = '' where CRE_CODIGO = :c",
       [&](IFinanceiro& f, Code c) {
         return receivable(f, c, [](daruz::IContasaReceber& m) {
           IPtr<daruz::IItensaReceber> items = m.GetItensaReceber();
           items->Edit();
           items->SetCFOP_Codigo(u"5102");
           items->Post();
         });
       },
       "saved", "select coalesce(CFOP_CODIGO, '') || '[' || PRO_CODIGO || ']' from ICR where CRE_CODIGO = :c",
       "5102[]"},
      {"receivable whose item's product the host empties",
       [](IFinanceiro& f) { return HostReceivableOf(f, {.product = u"P1"}); }, "",
       [&](IFinanceiro& f, Code c) {
         return receivable(f, c, [](daruz::IContasaReceber& m) {
           IPtr<daruz::IItensaReceber> items = m.GetItensaReceber();
           items->Edit();
           items->SetItem(u"");
           items->Post();
         });
       },
       "O campo Item é obrigatório.",
       "select coalesce(CFOP_CODIGO, '') || '[' || PRO_CODIGO || ']' from ICR where CRE_CODIGO = :c", "[P1]"},
  };
  const auto withCode = [](std::string sql, const std::u16string& code) {
    sql.replace(sql.find(":c"), 2, "'" + U8(code) + "'");
    return sql;
  };
  std::vector<HostRow> rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostDocument document = c.document(*facade);
    document.post();
    const std::u16string code = document.code();
    if (!c.sql.empty()) database.ExecuteScript(withCode(c.sql, code));
    EXPECT_EQ(c.save(*facade, code), c.answer);
    rows.push_back({c.name, nullptr, "", withCode(c.check, code), c.stored});
  }
  facade->Close();
  database.Detach();

  const std::vector<std::string> answers = IsqlAnswers(database.Path(), rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(answers[i], rows[i].isqlAnswer);
  }
}

}  // namespace
