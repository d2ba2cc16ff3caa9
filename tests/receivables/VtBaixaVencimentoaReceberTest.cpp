/*
 * Settles instalments of three differently classified receivables and checks what one Post writes:
 * the settlement (BVD), up to four postings (LAN) with their links (ORL), shares (RDL) where a
 * posting is split, an audit row and the instalment's paid mark. Settle appends and posts, and the
 * static readers then fetch the stored rows as text to compare. Cancelling keeps the settlement's
 * row, deleting removes it, and both take the postings away and work out the paid mark anew. The
 * failure tests check that a refused step leaves all of this as it was.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "AnotherCurrentConnection.h"
#include "AuditRefusal.h"
#include "ContasaReceberFixture.h"
#include "DBXTestSupport.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtBaixaVencimentoaReceber.h"

namespace {

// Receivables of company 01, establishment 01, worth 100:
// - C1 classified (class 3.02, result centre 02), instalments 1 of 40 and 2 of 60;
// - N1 unclassified, apportioned 70 (centre 01, class 3.02) and 30 (centre 02, class 3.03), one
//   instalment of 100;
// - P1 with class 3.02 but no result centre, apportioned as N1, one instalment of 100.
class BaixaVencimentoaReceber : public ContasaReceberFixture {
 protected:
  // The extra table is created once for the whole suite and stays empty except in the one test
  // that fills it. While a row in it names a posting, the database refuses to delete that posting.
  static void SetUpTestSuite() {
    ContasaReceberFixture::SetUpTestSuite();
    // A record that points at a posting and keeps it from being deleted.
    database_->ExecuteScript(
        "create table LANTRAVA (EMP_CODIGO varchar(4) not null, LAN_CODIGO varchar(11) not null, "
        "constraint FK_LANTRAVA_LAN foreign key (EMP_CODIGO, LAN_CODIGO) references LAN (EMP_CODIGO, CODIGO))");
  }

  void SetUp() override {
    // Runs before the base fixture's set-up: a row left here by a test that stopped early would
    // keep its posting from being deleted.
    Script("delete from LANTRAVA");
    ContasaReceberFixture::SetUp();
    std::string script =
        "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR) values "
        "('01', 'C1', '01', '3.02', '02', 100);"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'C1', 1, 40);"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'C1', 2, 60);"
        "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, VALOR) values ('01', 'N1', '01', 100);"
        "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, VALOR) values ('01', 'P1', '01', '3.02', 100);";
    // N1 and P1 get the same instalment and the same 70/30 apportionment. They differ only in
    // their CRE row, so differing results come from P1's class.
    for (const char* cre : {"N1", "P1"})
      script += std::string("insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', '") + cre +
                "', 1, 100);"
                "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values ('01', '" +
                cre +
                "', '01', '01', '3.02', 70);"
                "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values ('01', '" +
                cre + "', '01', '02', '3.03', 30);";
    Script(script);
    settlement_ = facade_->GetBaixaVencimentoaReceber();
    settlement_->SetLAN_ContaFinanceira(u"CX");
    settlement_->SetLAN_Historico(u"Baixa");
  }

  void TearDown() override {
    settlement_ = nullptr;
    // The locking rows must go before the base fixture's teardown, for the same reason as in
    // SetUp.
    Script("delete from LANTRAVA");
    ContasaReceberFixture::TearDown();
  }

  // Appends and posts a settlement dated 05/03/2024 (the time of day is dropped).
  void Settle(const String& receivable, std::int32_t instalment, double valor, double desconto = 0, double juros = 0,
              double multa = 0) {
    settlement_->Append();
    settlement_->SetCRE_Codigo(receivable);
    settlement_->SetSequencialVencimento(instalment);
    settlement_->SetData(EncodeDateTime(2024, 3, 5, 16, 45, 0, 0));
    settlement_->SetValor(valor);
    // Discount, interest and fine are zero unless a test gives them, and a zero one gets no
    // posting. A principal of zero does get one.
    settlement_->SetDesconto(desconto);
    settlement_->SetJuros(juros);
    settlement_->SetMulta(multa);
    settlement_->Post();
  }

  static String Paid(const char* receivable, int instalment) {
    return Utf8ToString(Committed(std::string("select QUITADO from VDR where CRE_CODIGO = '") + receivable +
                                  "' and SEQUENCIAL = " + std::to_string(instalment)));
  }

  // Lists the postings with '-' for an empty class or centre. The origin letter tells the parts of
  // a settlement apart: D principal, S discount, U interest, L fine.
  static String Postings() {
    return Rows(u"LAN",
                u"Codigo, Origem, Natureza, Valor, coalesce(CRD_Codigo, '-') as N_CRD_Codigo, coalesce(CRS_Codigo, "
                u"'-') as N_CRS_Codigo");
  }
  static String Links() {
    return Rows(u"ORL", u"LAN_Codigo, LAN_Origem, CRE_Codigo, BVD_VDR_Sequencial, BVD_Sequencial");
  }
  // The first column is posting code and share number, as in 20240300001/1. Shares here are
  // numbered from 1, while those of card postings start at 0.
  static String Apportionment() {
    return Rows(u"RDL", u"LAN_Codigo || '/' || Sequencial, EST_Codigo, CRS_Codigo, CRD_Codigo, Natureza, Valor");
  }

  IPtr<IBaixaVencimentoaReceber> settlement_;
};

TEST_F(BaixaVencimentoaReceber, ASettlementMayBringTheInstalmentExactlyToItsValueAtTwoDecimals) {
  const struct {
    const char* name;
    double instalment;
    // Split at its first space, and both halves go into the insert as they stand. The second half
    // must therefore be an SQL literal: null, or a date with its own quotes. An empty string
    // stores no earlier settlement.
    const char* before;  // settlements already stored: "valor dtcancel", ";"-separated
    double valor;
    bool accepted;
    const char* paid;
  } cases[] = {
      {"the whole value", 40, "", 40, true, "1"},
      {"a cent above", 40, "", 40.01, false, "0"},
      {"equal at two decimals", 40, "", 40.004, true, "1"},
      {"part of it", 40, "", 30, true, "0"},
      {"the rest after 60", 100, "60 null", 40, true, "1"},
      {"a cent above the rest", 100, "60 null", 40.01, false, "0"},
      {"a cancelled settlement does not count", 100, "60 '2024-03-01'", 100, true, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Links and shares are deleted before the postings and settlements they refer to. Resetting
    // the paid mark and the value lets each case start alike, whatever the one before it did.
    Script(
        "delete from ORL; delete from RDL; delete from LAN; delete from BVD;"
        "update VDR set QUITADO = 0, VALOR = " +
        std::to_string(c.instalment) + " where CRE_CODIGO = 'C1' and SEQUENCIAL = 1");
    if (*c.before) {
      const std::string before = c.before;
      Script(
          "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, SEQUENCIAL, VALOR, DTCANCEL) values "
          "('01', 'C1', 1, 1, " +
          before.substr(0, before.find(' ')) + ", " + before.substr(before.find(' ') + 1) + ")");
    }
    // Sums are compared at two decimals: with 60 stored, 40.01 makes 100.01 and exceeds 100, while
    // 40.004 against 40 counts as 40.00 and fits.
    const String failure = Failure([&] { Settle(u"C1", 1, c.valor); });
    EXPECT_EQ(failure, c.accepted ? u"" : u"Soma das baixas superior ao valor do vencimento.");
    // A refused Post leaves the module inserting; this drops that settlement before the next case.
    if (!c.accepted) settlement_->Cancel();
    EXPECT_EQ(Paid("C1", 1), Utf8ToString(c.paid));
    // An accepted case writes just one posting, because discount, interest and fine are zero.
    EXPECT_EQ(Committed("select count(*) from LAN"), c.accepted ? "1" : "0");
  }
  // The other instalment was never touched.
  EXPECT_EQ(Paid("C1", 2), u"0");
}

TEST_F(BaixaVencimentoaReceber, AnInstalmentThatDoesNotExistTakesNoSettlement) {
  // A missing instalment and a missing receivable are not reported as such: with no instalment
  // value to settle against, 10 is already too much.
  EXPECT_EQ(Failure([&] { Settle(u"C1", 9, 10); }), u"Soma das baixas superior ao valor do vencimento.");
  EXPECT_EQ(Failure([&] { Settle(u"XX", 1, 10); }), u"Soma das baixas superior ao valor do vencimento.");
  EXPECT_EQ(Committed("select count(*) from BVD"), "0");
}

TEST_F(BaixaVencimentoaReceber, AClassifiedReceivablesPostingsCarryItsClassOrTheOverrides) {
  // The overrides differ on purpose: interest gets class and centre, the fine only a centre, the
  // discount nothing. Whatever is not overridden falls back to the receivable, so the fine is
  // posted with class 3.02 and centre 01.
  settlement_->SetLAN_CRD_Juros(u"3.09");
  settlement_->SetLAN_CRS_Juros(u"01.01");
  settlement_->SetLAN_CRS_Multa(u"01");
  settlement_->Append();
  // This mark is stored with the settlement and repeated on each of its postings, as the two row
  // checks below show.
  settlement_->SetExportaXW(1);
  settlement_->SetCRE_Codigo(u"C1");
  settlement_->SetSequencialVencimento(2);
  settlement_->SetData(EncodeDate(2024, 3, 5));
  settlement_->SetValor(30);
  settlement_->SetDesconto(2);
  settlement_->SetJuros(3);
  settlement_->SetMulta(1.5);
  settlement_->Post();
  EXPECT_EQ(settlement_->GetSequencial(), 1);
  EXPECT_EQ(Postings(),
            u"20240300001|D|E|30|3.02|02\n"
            u"20240300002|S|S|2|3.02|02\n"
            u"20240300003|U|E|3|3.09|01.01\n"
            u"20240300004|L|E|1,5|3.02|01");
  EXPECT_EQ(Rows(u"LAN", u"EST_Codigo, CON_Codigo, Data, Sequencial, Historico, ExportaXW"),
            u"01|CX|05/03/2024|1|Baixa|1\n01|CX|05/03/2024|1|Baixa|1\n01|CX|05/03/2024|1|Baixa|1\n"
            u"01|CX|05/03/2024|1|Baixa|1");
  EXPECT_EQ(Links(), u"20240300001|D|C1|2|1\n20240300002|S|C1|2|1\n20240300003|U|C1|2|1\n20240300004|L|C1|2|1");
  EXPECT_EQ(Apportionment(), u"");
  EXPECT_EQ(Rows(u"BVD",
                 u"VDR_CRE_Codigo, VDR_Sequencial, Sequencial, Data, Valor, Desconto, Juros, Multa, "
                 u"ExportaXW"),
            u"C1|2|1|05/03/2024|30|2|3|1,5|1");
  // Posting the stored settlement again writes nothing more.
  settlement_->Post();
  EXPECT_EQ(Committed("select count(*) from LAN"), "4");
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"), u"1|BVDMANUAL|I|C1");
  EXPECT_EQ(AuditText(),
            u"[DADOS]\r\nEMPRESA=01\r\nVDR_CRE_CODIGO=C1\r\nVDR_SEQUENCIAL=2\r\nVALOR=30,00\r\n"
            u"DATA=05032024\r\nSEQUENCIAL=1\r\nIncluído através da DARuz.dll\r\n");
}

TEST_F(BaixaVencimentoaReceber, AnUnclassifiedReceivablesPostingsAreSplitOverItsApportionment) {
  settlement_->SetLAN_CRD_Juros(u"3.09");
  settlement_->SetLAN_CRD_Multa(u"3.10");
  settlement_->SetLAN_CRS_Multa(u"01.01");
  // Shares follow 70 and 30 of 100: the discount of 10 gives 7 and 3, the interest of 5 gives 3.50
  // and 1.50. The interest class 3.09 replaces the class of both rows, while each share keeps the
  // centre of its row.
  Settle(u"N1", 1, 100, 10, 5, 2);
  EXPECT_EQ(Paid("N1", 1), u"1");
  // Neither class nor centre on the postings; the fine is not split (its centre is given).
  EXPECT_EQ(Postings(),
            u"20240300001|D|E|100|-|-\n"
            u"20240300002|S|S|10|-|-\n"
            u"20240300003|U|E|5|-|-\n"
            u"20240300004|L|E|2|-|-");
  EXPECT_EQ(Apportionment(),
            u"20240300001/1|01|01|3.02|E|70\n"
            u"20240300001/2|01|02|3.03|E|30\n"
            u"20240300002/1|01|01|3.02|S|7\n"
            u"20240300002/2|01|02|3.03|S|3\n"
            u"20240300003/1|01|01|3.09|E|3,5\n"
            u"20240300003/2|01|02|3.09|E|1,5");
  // The fine is linked like the others: a posting gets its link whether or not it is split.
  EXPECT_EQ(Links(), u"20240300001|D|N1|1|1\n20240300002|S|N1|1|1\n20240300003|U|N1|1|1\n20240300004|L|N1|1|1");
}

TEST_F(BaixaVencimentoaReceber, AReceivableWithAClassButNoCentreSplitsOnlyThePrincipal) {
  settlement_->SetLAN_CRS_Desconto(u"02");
  // The arguments after the instalment are a principal of 0, a discount of 4 and interest of 5.
  Settle(u"P1", 1, 0, 4, 5);
  // A principal of 0 is posted too; the discount is not split because the receivable has a class.
  EXPECT_EQ(Postings(), u"20240300001|D|E|0|-|-\n20240300002|S|S|4|-|-\n20240300003|U|E|5|-|-");
  // The zero principal still gets one share per row, each of 0. Interest has no override here, so
  // its shares of 3.50 and 1.50 carry the classes of the rows, 3.02 and 3.03.
  EXPECT_EQ(Apportionment(),
            u"20240300001/1|01|01|3.02|E|0\n"
            u"20240300001/2|01|02|3.03|E|0\n"
            u"20240300003/1|01|01|3.02|E|3,5\n"
            u"20240300003/2|01|02|3.03|E|1,5");
}

TEST_F(BaixaVencimentoaReceber, CancellingRemovesThePostingsAndTheCancelledNumberIsNotReused) {
  Settle(u"N1", 1, 100, 10);
  settlement_->CancelarBaixa(EncodeDateTime(2024, 3, 8, 10, 30, 0, 0), u"Cheque devolvido");
  EXPECT_EQ(Postings(), u"");
  EXPECT_EQ(Apportionment(), u"");
  EXPECT_EQ(Links(), u"");
  EXPECT_EQ(Paid("N1", 1), u"0");
  // The module's current record already shows the cancellation, without another Find.
  EXPECT_EQ(settlement_->GetDtCancel(), EncodeDateTime(2024, 3, 8, 10, 30, 0, 0));
  EXPECT_EQ(settlement_->GetMotivoCancel(), u"Cheque devolvido");
  EXPECT_EQ(Rows(u"BVD", u"Sequencial, DtCancel, ObsCancel"), u"1|08/03/2024 10:30:00|Cheque devolvido");
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"), u"1|BVDMANUAL|I|N1\n1|CANCELBVD|C|N1");
  EXPECT_EQ(Current(u"select Dados from AUD where Modulo = 'CANCELBVD'"),
            u"[DADOS]\r\nEMPRESA=01\r\nVDR_CRE_CODIGO=N1\r\nDATA=05/03/2024\r\nSEQUENCIAL=1\r\nVALOR=100,00\r\n"
            u"OBS do Cancelamento=Cheque devolvido\r\nCancelado através da DARuz.dll;\r\n\r\nVERSÃO: 5.3.2\r\n"
            u"SISTEMA: BRUMEL QP");

  // The whole value again: the cancelled settlement no longer counts; the next number is 2.
  Settle(u"N1", 1, 100);
  // The cancelled row stays in BVD and keeps number 1 taken, although its value no longer counts.
  EXPECT_EQ(settlement_->GetSequencial(), 2);
  EXPECT_EQ(Paid("N1", 1), u"1");
  // Posting codes are not reused either: the removed postings had 00001 and 00002, so this one
  // gets 00003 although LAN was empty.
  EXPECT_EQ(Links(), u"20240300003|D|N1|1|2");
}

TEST_F(BaixaVencimentoaReceber, AfterCancellingOrDeletingThePaidMarkFollowsTheActiveSettlementsLeft) {
  Settle(u"C1", 2, 20);
  Settle(u"C1", 2, 40);
  // The instalment is already full at 20 + 40 = 60. A settlement of value 0 adds nothing to that
  // sum, so it is still accepted, and its interest is posted.
  Settle(u"C1", 2, 0, 0, 5);  // interest only
  EXPECT_EQ(Paid("C1", 2), u"1");
  ASSERT_TRUE(settlement_->Find(u"C1", 2, 3));
  settlement_->CancelarBaixa(EncodeDate(2024, 3, 8), u"");
  EXPECT_EQ(Paid("C1", 2), u"1");  // 20 + 40 still reach 60
  ASSERT_TRUE(settlement_->Find(u"C1", 2, 1));
  settlement_->Delete();
  // Deleting the 20 leaves 40 of 60, so the mark is cleared.
  EXPECT_EQ(Paid("C1", 2), u"0");
  // Settlement 1 was deleted and is gone; settlement 3 was cancelled and keeps its row. The date
  // has the database's own text form because coalesce with '-' turns it into text.
  EXPECT_EQ(Rows(u"BVD", u"Sequencial, Valor, coalesce(DtCancel, '-') as N_DtCancel"),
            u"2|40|-\n3|0|2024-03-08 00:00:00.0000");
  EXPECT_EQ(Postings(), u"20240300002|D|E|40|3.02|02");
  EXPECT_EQ(Links(), u"20240300002|D|C1|2|2");

  // The deletion left no usable selection, so the next settlement has to be found before it can be
  // deleted.
  ASSERT_TRUE(settlement_->Find(u"C1", 2, 2));
  Script("delete from AUD");
  settlement_->Delete();
  EXPECT_EQ(Rows(u"BVD", u"Sequencial"), u"3");
  EXPECT_EQ(Postings(), u"");
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"), u"1|BVDMANUAL|E|C1");
  EXPECT_EQ(AuditText(),
            u"[DADOS]\r\nEMPRESA=01\r\nVDR_CRE_CODIGO=C1\r\nVDR_SEQUENCIAL=2\r\nSEQUENCIAL=2\r\n"
            u"Excluído através da DARuz.dll\r\n");
}

TEST_F(BaixaVencimentoaReceber, AFailingPostingRemovalLeavesTheSettlementActiveAndRaises) {
  Settle(u"N1", 1, 100, 10);
  // Locks the second of two postings. The first could be deleted before the refusal comes, so
  // finding both afterwards shows that the removal is undone as a whole.
  Script("insert into LANTRAVA (EMP_CODIGO, LAN_CODIGO) values ('01', '20240300002')");  // the discount's
  for (const char* operation : {"CancelarBaixa", "Delete"}) {
    SCOPED_TRACE(operation);
    // Selects the settlement again on each pass, so that the second operation does not depend on
    // what the first one's failure left in the module.
    ASSERT_TRUE(settlement_->Find(u"N1", 1, 1));
    const String failure = Failure([&] {
      if (std::string(operation) == "Delete")
        settlement_->Delete();
      else
        settlement_->CancelarBaixa(EncodeDate(2024, 3, 8), u"x");
    });
    EXPECT_NE(failure.find(u"FOREIGN KEY"), String::npos) << StringToUtf8(failure);
    // The module's own record must not keep a cancellation date that the database never stored.
    EXPECT_EQ(settlement_->GetDtCancel(), 0);
    EXPECT_EQ(Rows(u"BVD", u"Sequencial, coalesce(DtCancel, '-') as N_DtCancel"), u"1|-");
    EXPECT_EQ(Rows(u"LAN", u"Codigo"), u"20240300001\n20240300002");
    // Two postings, principal and discount, with two shares each.
    EXPECT_EQ(Committed("select count(*) from RDL"), "4");
    EXPECT_EQ(Committed("select count(*) from ORL"), "2");
    EXPECT_EQ(Paid("N1", 1), u"1");
    EXPECT_EQ(Audit(u"Modulo,Operacao"), u"BVDMANUAL|I");
  }
}

TEST_F(BaixaVencimentoaReceber, AFailedPostStoresNothingAndMayBePostedAgain) {
  // The database refuses the postings of account BCO.
  const RowRefusal recusa(*Connection(), u"LAN before insert", u"new.CON_CODIGO = 'BCO'");
  settlement_->SetLAN_ContaFinanceira(u"BCO");
  const String failure = Failure([&] { Settle(u"C1", 1, 40, 1); });
  // Only the heading is compared; the text after the line break comes from the failure itself.
  EXPECT_TRUE(failure.starts_with(u"Erro gerando lançamento referente a baixa do contas a receber.\r\n"))
      << StringToUtf8(failure);
  for (const char* table : {"BVD", "LAN", "ORL", "AUD"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Committed(std::string("select count(*) from ") + table), "0");
  }
  EXPECT_EQ(Paid("C1", 1), u"0");
  // Still being inserted: corrected and posted again.
  settlement_->SetLAN_ContaFinanceira(u"CX");
  settlement_->Post();
  // The failed attempt used up no number: the repeated Post still stores settlement 1.
  EXPECT_EQ(Rows(u"BVD", u"Sequencial, Valor"), u"1|40");
  EXPECT_EQ(Committed("select count(*) from LAN"), "2");
  EXPECT_EQ(Paid("C1", 1), u"1");
}

// A settlement whose posting meets a dropped connection raises the database's own error, never the
// postings' wrapper, whose text names another cause; nothing is stored.
TEST_F(BaixaVencimentoaReceber, APostingThatMeetsTheDropRaisesTheDatabasesError) {
  // A facade made now connects through the logging driver, which runs a step before each statement.
  const LoggingDrivers drivers;
  // All module references are let go before the facade they came from is destroyed, the base
  // fixture's own included. The new facade is then opened and given its company before a module is
  // taken from it.
  settlement_ = nullptr;
  apportionments_ = nullptr;
  items_ = nullptr;
  services_ = nullptr;
  instalments_ = nullptr;
  receivable_ = nullptr;
  facade_.reset();
  facade_ = NewFacade();
  OpenFacade(*facade_, *database_);
  facade_->SetEmpresa(u"01");
  settlement_ = facade_->GetBaixaVencimentoaReceber();
  settlement_->SetLAN_ContaFinanceira(u"CX");
  settlement_->SetLAN_Historico(u"Baixa");
  // Read before the hook is set, so that the hook can end exactly the facade's connection and no
  // other.
  const std::string attachment = StringToUtf8(Current(u"select current_connection from rdb$database"));
  TheDriverLog().beforeExecute = [&](const String& sql) {
    // Waiting for the first insert into LAN cuts the connection in the middle of Post, when the
    // settlement has been accepted and its postings are being written.
    if (sql.find(u"insert into LAN") != String::npos)
      Script("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + attachment);
  };
  const String failure = Failure([&] { Settle(u"C1", 1, 40); });
  // The driver log outlives this test and the hook refers to local variables, so it must be
  // cleared before they go.
  TheDriverLog().beforeExecute = nullptr;
  EXPECT_NE(failure.find(u"connection shutdown"), String::npos) << StringToUtf8(failure);
  EXPECT_FALSE(failure.starts_with(u"Erro gerando lançamento")) << StringToUtf8(failure);
  for (const char* table : {"BVD", "LAN"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Committed(std::string("select count(*) from ") + table), "0");
  }
}

TEST_F(BaixaVencimentoaReceber, InsideTheHostsTransactionTheHostDecides) {
  facade_->StartTransaction();
  Settle(u"C1", 1, 40);
  EXPECT_EQ(Committed("select count(*) from BVD"), "0");
  facade_->Rollback();
  for (const char* table : {"BVD", "LAN", "ORL"})
    EXPECT_EQ(Committed(std::string("select count(*) from ") + table), "0");
  // Settling 40 of 40 would have marked the instalment as paid; the rollback takes that mark back
  // with the rows.
  EXPECT_EQ(Paid("C1", 1), u"0");
}

TEST_F(BaixaVencimentoaReceber, FindEditAndTheSelectionGuard) {
  EXPECT_EQ(Failure([&] { settlement_->CancelarBaixa(EncodeDate(2024, 3, 8), u""); }),
            u"Nenhum registro selecionado para alteração/exclusão.");
  Settle(u"C1", 1, 10);
  // Settle had left settlement 1 current. The miss takes that selection away, so the Delete below
  // is refused instead of hitting the earlier record.
  EXPECT_FALSE(settlement_->Find(u"C1", 1, 2));
  EXPECT_EQ(Failure([&] { settlement_->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  ASSERT_TRUE(settlement_->Find(u"C1", 1, 1));
  EXPECT_EQ(settlement_->GetValor(), 10);
  EXPECT_EQ(settlement_->GetData(), EncodeDate(2024, 3, 5));
  // Here a record is selected and Edit is still refused: a stored settlement can be cancelled or
  // deleted, not changed.
  EXPECT_EQ(Failure([&] { settlement_->Edit(); }), u"Method not implemented.");
  // Another company's facade selection does not find it.
  SelectCompany(u"02");
  // The module was made while company 01 was selected, yet Find looks in company 02: it follows
  // the facade's present selection.
  EXPECT_FALSE(settlement_->Find(u"C1", 1, 1));
}

TEST_F(BaixaVencimentoaReceber, PostExportsThePostingsAndCancellingOrDeletingRemovesThemFirst) {
  Setting("ENVIARLANWSCONTABIL", "1");
  std::vector<String> calls;
  std::vector<TNqServerConnection*> handed;
  bool refuse = false;
  TAccountingExport recorder;
  // Joins the key values with "/". Here they are company, receivable, instalment and number,
  // without the date that the card and cheque keys have.
  const auto key = [](const std::vector<Variant>& keys) {
    String text;
    for (const Variant& v : keys) text += (text.empty() ? u"" : u"/") + v.ToString();
    return text;
  };
  recorder.Send = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                      const String& establishment, bool raise) {
    handed.push_back(&connection);
    // Records the flag as well, because Post is expected to hand over false, written here as
    // "warn".
    calls.push_back(u"Send " + key(keys) + (raise ? u" raise " : u" warn ") + establishment + u" " + IntToStr(origin));
  };
  recorder.Remove = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                        const String& establishment) {
    handed.push_back(&connection);
    calls.push_back(u"Remove " + key(keys) + u" " + establishment + u" " + IntToStr(origin));
    // Thrown after the call was recorded, so a refused removal still counts in the expected list.
    if (refuse) throw EExpected(u"recusado");
  };
  SetFacadeService(&TFacadeServices::AccountingExport, recorder);
  // Optional, so that the other connection can be taken away while a new module is made and put
  // back afterwards.
  std::optional<AnotherCurrentConnection> another(*Connection());

  Settle(u"C1", 2, 10);
  Settle(u"C1", 2, 20);
  // A new module, made on the facade's connection: the establishment comes from the settlement's
  // own receivable.
  another.reset();
  // This module has settled nothing itself, so no establishment can be left over in it from an
  // earlier Append.
  settlement_ = facade_->GetBaixaVencimentoaReceber();
  another.emplace(*Connection());
  ASSERT_TRUE(settlement_->Find(u"C1", 2, 1));
  refuse = true;
  EXPECT_EQ(Failure([&] { settlement_->CancelarBaixa(EncodeDate(2024, 3, 8), u""); }), u"recusado");
  EXPECT_EQ(Failure([&] { settlement_->Delete(); }), u"recusado");
  // Both refusals came before anything was changed: the removal from the export is asked for
  // first, and its failure stops the operation.
  EXPECT_EQ(Rows(u"BVD", u"Sequencial, coalesce(DtCancel, '-') as N_DtCancel"), u"1|-\n2|-");
  EXPECT_EQ(Committed("select count(*) from LAN"), "2");
  refuse = false;
  // Needs no new Find: settlement 1 is still current after the refused cancellation and deletion.
  settlement_->CancelarBaixa(EncodeDate(2024, 3, 8), u"");
  ASSERT_TRUE(settlement_->Find(u"C1", 2, 2));
  settlement_->Delete();
  // Two sends, the two refused removals of settlement 1, then its real cancellation and the
  // deletion of settlement 2. A refused removal is asked for again in full on the next try.
  const std::vector<String> expected = {u"Send 01/C1/2/1 warn 01 9", u"Send 01/C1/2/2 warn 01 9",
                                        u"Remove 01/C1/2/1 01 9",    u"Remove 01/C1/2/1 01 9",
                                        u"Remove 01/C1/2/1 01 9",    u"Remove 01/C1/2/2 01 9"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(handed, std::vector<TNqServerConnection*>(6, Connection()));
}

}  // namespace
