// Outgoing invoices with their lines: codes, the lines' total against the products' value, the
// columns written, line numbering, the audit rows and the invoice with its lines as one unit.
#include <gtest/gtest.h>

#include <string>

#include "RegistriesFixture.h"
#include "commercial/VtNotasFiscaisSaida.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// One invoice line reduced to what the total check uses: a line counts as quantity times value, so
// {3, 3.33} adds 9.99.
struct Line {
  double quantity;
  double value;
};

// Holds an invoice module and the lines module obtained from it. The two work as a pair: a line's
// Post only puts the line among the pending ones of the current invoice, and the invoice's Post
// writes them to PNF together with its own row. Tests therefore build the lines first and read the
// tables after the invoice is posted.
class NotasFiscaisSaida : public RegistriesFixture {
 protected:
  void SetUp() override {
    RegistriesFixture::SetUp();
    // The customer, establishment, CFOP, tax situations and products the invoices name.
    std::string rows = "insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', '000001', 'Papelaria');"
                       "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Matriz');"
                       "insert into CFOP (CODIGO, NOME) values ('5102', 'Venda');"
                       "insert into STA (CODIGO, NOME) values ('0', 'Nacional');"
                       "insert into STB (CODIGO, NOME) values ('00', 'Tributada');";
    // NewInvoice names its products P1, P2 and so on by position. P1 to P3 exist, so a test with a
    // fourth line in its list needs P4 added here.
    for (const char* product : {"P1", "P2", "P3", "P9", "A", "B", "C", "D", "000001"})
      rows += std::string("insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', '") + product + "', 'Papel');";
    Script(rows);
    // The company's settings outlive a test: numbering without the period unless a test says so.
    Setting("UTILIZARMESANO", "0");
    invoice_ = facade_->GetNotasFiscaisSaida();
    // Taken from this invoice and not from the facade, so that lines appended through it belong to
    // invoice_.
    lines_ = invoice_->GetItensNotaFiscalSaida();
  }
  void TearDown() override {
    // The lines go before the invoice they came from, and both before the base fixture takes the
    // facade down.
    lines_.reset();
    invoice_.reset();
    RegistriesFixture::TearDown();
  }

  // Replaces one setting of company 01. The delete comes first because the row may be there from
  // an earlier test, and the company is selected again once the new value is stored. Key and value
  // are pasted into the SQL text, so they must not contain quotes.
  void Setting(const char* key, const char* value) {
    Script(std::string("delete from CFE where EMP_CODIGO = '01' and CODIGO = '") + key + "';" +
           "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', '" + key + "', '" + value + "')");
    SelectCompany(u"01");
  }

  void AddLine(const String& product, Line line) {
    lines_->Append();
    lines_->SetItem(product);
    lines_->SetQUANTIDADE(line.quantity);
    lines_->SetValor(line.value);
    // Ends the editing of the line only. Nothing reaches PNF until the invoice is posted, and the
    // invoice's Cancel still drops the line.
    lines_->Post();
  }

  // Appends an invoice issued on 5 March 2024 with these lines and products' value.
  void NewInvoice(std::initializer_list<Line> lines, double products) {
    // The invoice is left in insert state: the caller decides whether to post or cancel it, and
    // may change fields before that.
    invoice_->Append();
    invoice_->SetDTEMISSAO(EncodeDate(2024, 3, 5));
    int n = 0;
    for (const Line& line : lines) AddLine(u"P" + IntToStr(++n), line);
    // Compared with the lines only when the invoice is posted, so a test may pass a value that its
    // lines reach later.
    invoice_->SetVALORPRODUTOS(products);
  }

  TdmdVtNotasFiscaisSaida& Module() { return dynamic_cast<TdmdVtNotasFiscaisSaida&>(*invoice_); }
  // The query holding the pending lines, for tests that must write a line number directly.
  TNqQuery& LineQuery() { return *Module().fItensNotaFiscalSaida->qryPNF; }

  IPtr<INotasFiscaisSaida> invoice_;
  IPtr<IItensNotaFiscalSaida> lines_;
};

TEST_F(NotasFiscaisSaida, CodesFollowTheCompanysHighestWithOrWithoutThePeriod) {
  // Another company's invoices do not count.
  Script("insert into NFS (EMP_CODIGO, CODIGO) values ('02', '00000000040')");
  // An invoice without lines passes the total check when its products' value is 0, which keeps
  // this test about codes.
  NewInvoice({}, 0);
  invoice_->Post();
  EXPECT_EQ(invoice_->GetCODIGO(), u"00000000001");
  NewInvoice({}, 0);
  invoice_->Post();
  EXPECT_EQ(invoice_->GetCODIGO(), u"00000000002");
  // Saving again keeps the code.
  ASSERT_TRUE(invoice_->Find(u"00000000001"));
  invoice_->Edit();
  invoice_->SetNUMERO(u"77");
  invoice_->Post();
  EXPECT_EQ(invoice_->GetCODIGO(), u"00000000001");

  // Per year and month of issue: the period's own sequence.
  Setting("UTILIZARMESANO", "1");
  // A code of April, higher than those of March. The invoices below are issued in March 2024, so
  // their codes start with 202403 and count from 00001 regardless of it.
  Script("insert into NFS (EMP_CODIGO, CODIGO) values ('01', '20240400007')");
  NewInvoice({}, 0);
  invoice_->Post();
  EXPECT_EQ(invoice_->GetCODIGO(), u"20240300001");
  NewInvoice({{2, 5}}, 10);
  invoice_->Post();
  EXPECT_EQ(invoice_->GetCODIGO(), u"20240300002");
  // A code the host gives is kept.
  NewInvoice({}, 0);
  // Append has drawn a code by now; the one set here replaces it, and Post does not draw again.
  invoice_->SetCODIGO(u"X1");
  invoice_->Post();
  EXPECT_EQ(Committed("select list(CODIGO, ' ') from (select CODIGO from NFS where EMP_CODIGO = '01' order by 1)"),
            "00000000001 00000000002 20240300001 20240300002 20240400007 X1");
  EXPECT_EQ(Committed("select list(NUMERO) from NFS where CODIGO = '00000000001'"), "77");
}

TEST_F(NotasFiscaisSaida, TheLinesMustAddUpToTheProductsValue) {
  const String differ = u"Valor total dos itens difere do somatório dos valores dos itens.";
  const String zero = u"Existem itens, porém o valor total dos itens está zerado.";
  // An empty failure text means that the save must succeed. The sums: 3 x 3.33 + 0.01 = 10.00
  // matches to the cent, and 3 x 0.3333 = 0.9999 is rounded to 1.00 before comparing. When there
  // are lines but they add up to 0, the zero message comes whatever the products' value is, as the
  // case with value 3 shows. Without lines only a difference is reported.
  const struct {
    const char* name;
    std::initializer_list<Line> lines;
    double products;
    String failure;
  } cases[] = {
      {"3 x 3.33 + 1 x 0.01 is 10.00", {{3, 3.33}, {1, 0.01}}, 10.00, u""},
      {"a cent more than the lines", {{3, 3.33}, {1, 0.01}}, 10.01, differ},
      {"the sum rounded to cents", {{3, 0.3333}}, 1.00, u""},
      {"lines of quantity or value 0", {{0, 5}, {2, 0}}, 0, zero},
      {"lines adding up to 0 against a value", {{0, 5}}, 3, zero},
      {"no line and no value", {}, 0, u""},
      {"no line against a value", {}, 5, differ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // PNF is not cleared by name: the line counts below hold only because the lines go with their
    // invoice. With NFS empty, the code drawn is 00000000001 in each case.
    Script("delete from NFS; delete from AUD");
    // Reads the invoices again, since the script removed rows the module may still have loaded.
    invoice_->Open();
    NewInvoice(c.lines, c.products);
    EXPECT_EQ(Failure([&] { invoice_->Post(); }), c.failure);
    if (c.failure.empty()) {
      EXPECT_EQ(Committed("select count(*) from NFS"), "1");
      EXPECT_EQ(Committed("select count(*) from PNF"), std::to_string(c.lines.size()));
      continue;
    }
    // Refused before anything is posted: the invoice keeps its state and the code drawn for it.
    EXPECT_EQ(Module().qryNFS->State(), TDataSetState::dsInsert);
    EXPECT_EQ(invoice_->GetCODIGO(), u"00000000001");
    EXPECT_EQ(Committed("select count(*) from NFS"), "0");
    EXPECT_EQ(Committed("select count(*) from AUD where MODULO = 'NFS'"), "0");
    // Drops the refused invoice and its lines, so the next case does not start with them pending.
    invoice_->Cancel();
  }
}

TEST_F(NotasFiscaisSaida, EveryAccessorWritesItsColumnAndDatesLoseTheirTime) {
  invoice_->Append();
  invoice_->SetEST_CODIGO(u"01");
  invoice_->SetCLI_CODIGO(u"000001");
  invoice_->SetFORMULARIO(u"F1");
  invoice_->SetNUMERO(u"4512");
  invoice_->SetSERIE(u"A");
  invoice_->SetSUBSERIE(u"B");
  invoice_->SetAIDF(u"AI");
  invoice_->SetAMIDF(u"AM");
  invoice_->SetDTEMISSAO(EncodeDateTime(2024, 3, 5, 14, 3, 27, 500));
  // One millisecond before midnight: the time must be cut off, not rounded up to 7 March.
  invoice_->SetDTSAIDA(EncodeDateTime(2024, 3, 6, 23, 59, 59, 999));
  invoice_->SetCFOP_CODIGO(u"5102");
  invoice_->SetCANCELADA(1);
  invoice_->SetVALORFRETE(1.5);
  invoice_->SetVALORSEGURO(2.5);
  invoice_->SetVALOROUTRASDESPESAS(3.5);
  invoice_->SetVALORIPI(4.5);
  invoice_->SetBASEICMS(5.5);
  invoice_->SetVALORICMS(6.5);
  // There are no lines yet, so another value here would make the save fail the total check.
  invoice_->SetVALORPRODUTOS(0);
  // Also the source of VALORBRUTO, which has no setter call here: the select expects 123.45 in
  // both columns.
  invoice_->SetVALORTOTAL(123.45);
  invoice_->SetOBSERVACAO(u"Entrega à tarde");
  invoice_->SetOBSCORPONF(u"Corpo");
  invoice_->SetICMSSOBREIPI(1);
  invoice_->SetSELONUMERO(u"S1");
  invoice_->SetSELOSERIE(u"S2");
  invoice_->SetESPECIE(u"NFE");
  invoice_->SetBASEICMSSUBST(7.5);
  invoice_->SetVALORICMSSUBST(8.5);
  invoice_->Post();
  // All columns are joined in one text, and a null in any of them would turn it into null, so a
  // setter that wrote nothing cannot go unnoticed.
  EXPECT_EQ(Committed("select EST_CODIGO || CLI_CODIGO || FORMULARIO || NUMERO || SERIE || SUBSERIE || AIDF || AMIDF "
                      "|| ' ' || DTEMISSAO || ' ' || DTSAIDA || ' ' || CFOP_CODIGO || CANCELADA || ' ' || VALORFRETE "
                      "|| ' ' || VALORSEGURO || ' ' || VALOROUTRASDESPESAS || ' ' || VALORIPI || ' ' || BASEICMS || ' ' "
                      "|| VALORICMS || ' ' || VALORPRODUTOS || ' ' || VALORTOTAL || ' ' || VALORBRUTO || ' ' || "
                      "OBSERVACAO || '/' || OBSCORPONF || ' ' || ICMSSOBREIPI || SELONUMERO || SELOSERIE || ESPECIE || "
                      "' ' || BASEICMSSUBST || ' ' || VALORICMSSUBST from NFS"),
            "01000001F14512ABAIAM 2024-03-05 00:00:00.0000 2024-03-06 00:00:00.0000 51021 1.50 2.50 3.50 4.50 "
            "5.50 6.50 0.00 123.45 123.45 Entrega à tarde/Corpo 1S1S2NFE 7.50 8.50");
  // An edit copies the new total as well.
  ASSERT_TRUE(invoice_->Find(u"00000000001"));
  EXPECT_EQ(invoice_->GetDTEMISSAO(), EncodeDate(2024, 3, 5));
  EXPECT_EQ(invoice_->GetOBSERVACAO(), u"Entrega à tarde");
  invoice_->Edit();
  invoice_->SetVALORTOTAL(99.9);
  invoice_->Post();
  EXPECT_EQ(Committed("select VALORTOTAL || ' ' || VALORBRUTO from NFS"), "99.90 99.90");

  // Appended while the invoice is not being edited. The line waits until the Edit and Post of the
  // invoice below carry it into PNF.
  lines_->Append();
  lines_->SetItem(u"000001");
  lines_->SetCFOP_CODIGO(u"5102");
  lines_->SetSTA_CODIGO(u"0");
  lines_->SetSTB_CODIGO(u"00");
  lines_->SetALIQUOTAICMS(18);
  lines_->SetALIQUOTAIPI(5);
  lines_->SetUNIDADE(u"RES");
  lines_->SetQUANTIDADE(2);
  lines_->SetValor(12.5);
  lines_->Post();
  invoice_->Edit();
  // The new line is worth 2 x 12.5 = 25, and the invoice must state the same amount to be saved.
  invoice_->SetVALORPRODUTOS(25);
  invoice_->Post();
  EXPECT_EQ(Committed("select EMP_CODIGO || NFS_CODIGO || ' ' || SEQUENCIAL || PRO_CODIGO || CFOP_CODIGO || STA_CODIGO "
                      "|| STB_CODIGO || ' ' || ALIQUOTAICMS || ' ' || ALIQUOTAIPI || UNIDADE || ' ' || QUANTIDADE || "
                      "' ' || VALOR from PNF"),
            "0100000000001 10000015102000 18.0000 5.0000RES 2.0000 12.5000");
}

TEST_F(NotasFiscaisSaida, NewLinesFollowTheHighestAndAnEditedZeroTakesTheNext) {
  // Three lines of 10 follow; 30 also fits later, when one line is deleted and another of 10 takes
  // its place.
  NewInvoice({}, 30);
  lines_->Append();
  lines_->SetSequencial(7);  // the host's number is not kept
  lines_->SetItem(u"A");
  lines_->SetQUANTIDADE(1);
  lines_->SetValor(10);
  lines_->Post();
  EXPECT_EQ(lines_->GetSequencial(), 1);
  AddLine(u"B", {1, 10});
  AddLine(u"C", {1, 10});
  invoice_->Post();
  EXPECT_EQ(Committed("select list(SEQUENCIAL || PRO_CODIGO, ' ') from (select * from PNF order by SEQUENCIAL)"),
            "1A 2B 3C");

  // Deleting the first line and adding one must not repeat the number of the last.
  ASSERT_TRUE(invoice_->Find(u"00000000001"));
  lines_->First();
  lines_->Delete();
  AddLine(u"D", {1, 10});
  EXPECT_EQ(lines_->GetSequencial(), 4);

  // An edited line with SEQUENCIAL 0 gets the invoice's highest plus one.
  lines_->First();
  ASSERT_EQ(lines_->GetItem(), u"B");
  lines_->Edit();
  // Zero asks for a new number. The highest is D's 4, so B moves from 2 to 5 and comes last in the
  // final list.
  lines_->SetSequencial(0);
  lines_->Post();
  EXPECT_EQ(lines_->GetSequencial(), 5);
  // The invoice itself has no change, but its Edit and Post are what stores the changes made to
  // the lines.
  invoice_->Edit();
  invoice_->Post();
  EXPECT_EQ(Committed("select list(SEQUENCIAL || PRO_CODIGO, ' ') from (select * from PNF order by SEQUENCIAL)"),
            "3C 4D 5B");
}

TEST_F(NotasFiscaisSaida, LinesAreFoundByTheCodeBoundAsText) {
  NewInvoice({{1, 4}, {1, 6}}, 10);
  invoice_->Post();
  // The same code in another company, without lines, so the search must keep to company 01.
  Script("insert into NFS (EMP_CODIGO, CODIGO) values ('02', '00000000001')");
  // The code is compared as text and whole: 1 is not padded to 00000000001, unlike a product code.
  // One pair of enclosing quotes is accepted, a quote inside simply matches nothing, and a text of
  // 300 characters gives false instead of an error.
  const struct {
    const char* name;
    String code;
    std::int32_t line;
    bool found;
  } cases[] = {
      {"the code", u"00000000001", 2, true},
      {"the code as an SQL literal", u"'00000000001'", 1, true},
      {"another line number", u"00000000001", 3, false},
      {"the code as a number", u"1", 1, false},
      {"a quote inside", u"00000000001' or '1'='1", 1, false},
      {"longer than any code", String(300, u'1'), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines_->Find(c.code, c.line), c.found);
    // The selection is checked only after a hit; what is selected after a miss is left open here.
    if (c.found) {
      EXPECT_EQ(lines_->GetSequencial(), c.line);
      EXPECT_EQ(lines_->GetNFS_Codigo(), u"00000000001");
    }
  }
}

TEST_F(NotasFiscaisSaida, SavesAndDeletionsAreAudited) {
  // No invoice or line is selected yet, so the lines module refuses on its own account.
  EXPECT_EQ(Failure([&] { lines_->Edit(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  EXPECT_EQ(Failure([&] { lines_->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  invoice_->Append();
  invoice_->SetNUMERO(u"4512");
  AddLine(u"000001", {1234.5, 1});
  invoice_->SetVALORPRODUTOS(1234.5);
  invoice_->Post();
  ASSERT_TRUE(invoice_->Find(u"00000000001"));
  lines_->Delete();
  invoice_->Edit();
  // With its only line deleted the invoice has nothing to add up, so the old 1234.5 would be
  // refused as a difference.
  invoice_->SetVALORPRODUTOS(0);
  invoice_->Post();
  EXPECT_EQ(Committed("select count(*) from PNF"), "0");
  invoice_->Delete();
  EXPECT_EQ(Committed("select count(*) from NFS"), "0");

  // Sorted by module and operation, not by time. The line's rows carry system 1 and the invoice's
  // carry 6, and both use the invoice's code as key; the line's own number appears only in the
  // audit text.
  EXPECT_EQ(Audit(u"SIS_Codigo || Modulo || Operacao || '[' || Chave || ']'"),
            u"6NFSA[00000000001]\n6NFSE[00000000001]\n6NFSI[00000000001]\n1PNFE[00000000001]\n1PNFI[00000000001]");
  // Amounts are written with a point for thousands and a comma for decimals, so 1234.5 becomes
  // 1.234,50 and 1 becomes 1,00.
  const String line = u"[CHAVE]\r\nEMP_CODIGO=01\r\nNFS_CODIGO=00000000001\r\nSEQUENCIAL=1\r\n[DADOS]\r\n"
                      u"PRO_CODIGO=000001\r\nQUANTIDADE=1.234,50\r\nVALOR=1,00\r\n";
  const String invoice = u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=00000000001\r\nCRE_CODIGO=\r\nNUMERO=4512\r\n---\r\n";
  EXPECT_EQ(AuditText(), invoice + u"Inclusão/Edição de Nota Fiscal a partir da DARuz.dll\r\n\n" + invoice +
                             u"Exclusão de Nota Fiscal a partir da DARuz.dll\r\n\n" + invoice +
                             u"Inclusão/Edição de Nota Fiscal a partir da DARuz.dll\r\n\n" + line +
                             u"Excluído através da DARuz.dll\r\n\n" + line + u"Editado através da DARuz.dll\r\n")
      << StringToUtf8(AuditText());
}

// A line whose number repeats another's: its insert fails after the invoice's own row was
// written.
void RepeatLastLineNumber(TNqQuery& lines, std::int32_t number) {
  lines.Last();
  lines.Edit();
  // Set on the query, past the lines module. The number survives the save, since an edited line is
  // renumbered only when it holds 0.
  lines.FieldByName(u"SEQUENCIAL")->SetAsInteger(number);
  lines.Post();
}

TEST_F(NotasFiscaisSaida, TheInvoiceAndItsLinesAreOneUnit) {
  NewInvoice({{1, 4}, {1, 6}}, 10);
  // The lines were numbered 1 and 2 and now both hold 1. Their sum is still 4 + 6 = 10, so the
  // total check passes and the failure comes from the database.
  RepeatLastLineNumber(LineQuery(), 1);
  const String failure = Failure([&] { invoice_->Post(); });
  EXPECT_NE(failure.find(u"não pode se repetir"), String::npos) << StringToUtf8(failure);
  // The invoice's row had been written before the line failed, so a count of 0 shows that it was
  // rolled back along with the lines.
  EXPECT_EQ(Committed("select count(*) from NFS"), "0");
  EXPECT_EQ(Committed("select count(*) from AUD where MODULO = 'NFS'"), "0");
  // Back to editing with the lines pending: corrected, the same save goes through.
  EXPECT_EQ(Module().qryNFS->State(), TDataSetState::dsEdit);
  // Gives the last line its own number back, so the same pending invoice and lines can be posted
  // again without being entered anew.
  RepeatLastLineNumber(LineQuery(), 2);
  invoice_->Post();
  EXPECT_EQ(Committed("select list(CODIGO || '/' || SEQUENCIAL) from NFS join PNF on NFS_CODIGO = CODIGO"),
            "00000000001/1,00000000001/2");

  // An edit fails the same way and leaves the stored invoice as it was.
  ASSERT_TRUE(invoice_->Find(u"00000000001"));
  invoice_->Edit();
  invoice_->SetNUMERO(u"99");
  // Quantity and value 0 leave the sum at 10, so the total check still passes. The line is drawn
  // as 3 and then set to 2, which is taken.
  AddLine(u"P3", {0, 0});
  RepeatLastLineNumber(LineQuery(), 2);
  EXPECT_NE(Failure([&] { invoice_->Post(); }), u"");
  // NUMERO was not set on the first save, so null here means that the 99 was undone too, and the
  // two stored lines are untouched.
  EXPECT_EQ(Committed("select coalesce(NUMERO, '<null>') || ' ' || (select count(*) from PNF) from NFS"), "<null> 2");

  // Inside the host's transaction the host decides: its rollback undoes a save that went through.
  invoice_->Cancel();
  Connection()->StartTransaction();
  NewInvoice({{1, 5}}, 5);
  invoice_->Post();
  // Current sees the rows inside the open transaction: the two stored lines and the new one. After
  // the rollback the committed counts are back to one invoice and two lines.
  EXPECT_EQ(Current(u"select count(*) from PNF"), u"3");
  Connection()->Rollback();
  EXPECT_EQ(Committed("select count(*) from NFS"), "1");
  EXPECT_EQ(Committed("select count(*) from PNF"), "2");
}

// A line's Cancel gives up that line alone; the invoice's Cancel gives up the invoice with every
// line still pending, which the next invoice, drawing the same code, would otherwise count.
TEST_F(NotasFiscaisSaida, CancellingALineKeepsTheOthersAndCancellingTheInvoiceDropsThemAll) {
  // The value of 10 is not reached by this line of 4 alone. It fits once P3 adds 6, and Post is
  // the first to compare.
  NewInvoice({{1, 4}}, 10);
  lines_->Append();
  lines_->SetItem(u"P2");
  lines_->Cancel();
  AddLine(u"P3", {1, 6});
  invoice_->Post();
  EXPECT_EQ(Committed("select list(PRO_CODIGO) from (select PRO_CODIGO from PNF order by 1)"), "P1,P3");

  NewInvoice({{1, 5}}, 5);
  EXPECT_EQ(invoice_->GetCODIGO(), u"00000000002");
  invoice_->Cancel();
  // Draws the code 00000000002 again, as the cancelled invoice was never stored. Had its line of 5
  // stayed pending, the sum would be 15 against 10 and the save would be refused.
  NewInvoice({{2, 5}}, 10);
  invoice_->Post();
  EXPECT_EQ(Committed("select list(NFS_CODIGO || '/' || QUANTIDADE) from PNF where NFS_CODIGO = '00000000002'"),
            "00000000002/2.0000");
}

TEST_F(NotasFiscaisSaida, DeletingTheInvoiceTakesItsLinesAndDropsTheirPendingChanges) {
  NewInvoice({{1, 4}, {1, 6}}, 10);
  invoice_->Post();
  NewInvoice({{2, 5}}, 10);
  invoice_->Post();
  ASSERT_TRUE(invoice_->Find(u"00000000001"));
  // Pending only: the invoice is not posted afterwards, so P9 must never appear in PNF.
  AddLine(u"P9", {1, 1});
  // A deletion the database refuses (a transmitted file refers to the invoice) leaves the
  // invoice current, its line change pending and no audit row.
  Script("delete from AUD; insert into XFE (EMP_CODIGO, NFS_CODIGO) values ('01', '00000000001')");
  EXPECT_NE(Failure([&] { invoice_->Delete(); }), u"");
  Script("delete from XFE");
  EXPECT_EQ(invoice_->GetCODIGO(), u"00000000001");
  EXPECT_EQ(lines_->GetItem(), u"P9");
  EXPECT_EQ(Committed("select count(*) from AUD"), "0");
  // Two lines of the first invoice and one of the second; the pending P9 is not among them.
  EXPECT_EQ(Committed("select count(*) from PNF"), "3");
  invoice_->Delete();
  // False because no line is left to open for the deleted invoice, the pending P9 included.
  EXPECT_FALSE(lines_->Open());
  EXPECT_EQ(Committed("select list(NFS_CODIGO || '/' || SEQUENCIAL) from PNF"), "00000000002/1");
  // Nothing of the deleted invoice goes with the next save.
  ASSERT_TRUE(invoice_->Find(u"00000000002"));
  // A save without changes of its own: it would carry along whatever line changes were still
  // pending from the deleted invoice.
  invoice_->Edit();
  invoice_->Post();
  EXPECT_EQ(Committed("select list(NFS_CODIGO || '/' || SEQUENCIAL) from PNF"), "00000000002/1");
  // The next invoice takes the highest code plus one: the deleted one's code is free again.
  NewInvoice({}, 0);
  invoice_->Post();
  // The highest code left is 00000000002, so the next is 3; the gap at 1 is not filled.
  EXPECT_EQ(invoice_->GetCODIGO(), u"00000000003");
}

}  // namespace
