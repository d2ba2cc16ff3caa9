/*
 * Settles card and cheque instalments through two facade modules and reads back the settlement
 * (BVC or BVH), its postings (LAN), their links (ORL), the shares of unclassified receivables
 * (RDL) and the instalment's paid mark. One Post writes all of these together or none of them. The
 * two kinds differ when cancelled: a card settlement's row is removed, while a cheque settlement's
 * row stays with its date and reason. With the export in use, postings are sent after Post, and
 * their removal is asked for before a cancellation or deletion changes anything.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AnotherCurrentConnection.h"
#include "AuditRefusal.h"
#include "ContasaReceberFixture.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// Receivables of company 01, establishment 01, worth 100:
// - C1 classified (class 3.02, result centre 02): card instalment 1 of 100, cheque instalment 1
//   of 100;
// - N1 unclassified, apportioned 70 (centre 01, class 3.02) and 30 (centre 02, class 3.03):
//   card instalment 1 of 100.
class BaixaCartaoCheque : public ContasaReceberFixture {
 protected:
  void SetUp() override {
    ContasaReceberFixture::SetUp();
    Script(
        "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR) values "
        "('01', 'C1', '01', '3.02', '02', 100);"
        "insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'C1', 1, 100);"
        "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'C1', 1, 100);"
        "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, VALOR) values ('01', 'N1', '01', 100);"
        "insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'N1', 1, 100);"
        "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
        "('01', 'N1', '01', '01', '3.02', 70);"
        "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
        "('01', 'N1', '01', '02', '3.03', 30)");
    // Account and history belong to the module, not to one settlement: they are set once here and
    // apply to each later Append until a test changes them. The two modules use different
    // accounts, CX and BCO, which shows in the expected postings.
    card_ = facade_->GetBaixaVencimentoCartaoaReceber();
    card_->SetLAN_ContaFinanceira(u"CX");
    card_->SetLAN_Historico(u"Cartão");
    cheque_ = facade_->GetBaixaVencimentoChequeaReceber();
    cheque_->SetLAN_ContaFinanceira(u"BCO");
    cheque_->SetLAN_Historico(u"Cheque");
  }

  void TearDown() override {
    // Both modules are let go before the base fixture's teardown, so none of them is still held
    // while it runs.
    card_ = nullptr;
    cheque_ = nullptr;
    ContasaReceberFixture::TearDown();
  }

  // A card settlement dated 05/03/2024 16:45 (the time of day is kept).
  void SettleCard(const String& receivable, double valor, double taxa) {
    card_->Append();
    card_->SetCRE_Codigo(receivable);
    card_->SetSequencialVencimento(1);
    card_->SetData(EncodeDateTime(2024, 3, 5, 16, 45, 0, 0));
    card_->SetValor(valor);
    card_->SetTaxa(taxa);
    card_->Post();
  }

  // Takes no receivable because only C1 has a cheque instalment. The date carries no time of day,
  // unlike the card's, which matters for the export keys in the last test.
  void SettleCheque(double valor, double desconto, double juros) {
    cheque_->Append();
    cheque_->SetCRE_Codigo(u"C1");
    cheque_->SetSequencialVencimento(1);
    cheque_->SetData(EncodeDate(2024, 3, 5));
    cheque_->SetValor(valor);
    cheque_->SetDesconto(desconto);
    cheque_->SetJuros(juros);
    cheque_->Post();
  }

  // Returns the stored mark of instalment 1 as text, "1" or "0"; the table is VCR for cards and
  // VHR for cheques. It reads committed data, so a mark set in an open transaction would not be
  // seen.
  static String Paid(const char* table, const char* receivable) {
    return Utf8ToString(Committed(std::string("select QUITADO from ") + table + " where CRE_CODIGO = '" + receivable +
                                  "' and SEQUENCIAL = 1"));
  }
  // Null classes and centres are turned into '-', so that a posting without them can be told from
  // one that carries them.
  static String Postings() {
    return Rows(u"LAN",
                u"Codigo, Origem, Natureza, Valor, coalesce(CRD_Codigo, '-') as N_CRD_Codigo, coalesce(CRS_Codigo, "
                u"'-') as N_CRS_Codigo, CON_Codigo, Historico, Sequencial");
  }
  // The first column joins the posting's code and the share's number: 20240300001/0 is the first
  // share of posting 20240300001. Shares of card postings are numbered from 0.
  static String Apportionment() {
    return Rows(u"RDL", u"LAN_Codigo || '/' || Sequencial, EST_Codigo, CRS_Codigo, CRD_Codigo, Natureza, Valor, "
                        u"Historico");
  }

  IPtr<IBaixaVencimentoCartaoaReceber> card_;
  IPtr<IBaixaVencimentoChequeaReceber> cheque_;
};

TEST_F(BaixaCartaoCheque, ACardSettlementPostsTheAmountAndTheFeeOfAClassifiedReceivable) {
  // Only the fee takes this class. The amount keeps the receivable's own 3.02, and both postings
  // keep its centre 02, since no centre is overridden.
  card_->SetLAN_CRD_Taxa(u"4.01");
  SettleCard(u"C1", 100, 3);
  EXPECT_EQ(card_->GetSequencial(), 1);
  EXPECT_EQ(Paid("VCR", "C1"), u"1");
  EXPECT_EQ(Postings(),
            u"20240300001|C|E|100|3.02|02|CX|Cartão|1\n"
            u"20240300002|T|E|3|4.01|02|CX|Cartão|1");
  // A card's links repeat the settlement's date with its time, whereas a cheque's links leave
  // their date empty.
  EXPECT_EQ(Rows(u"ORL", u"LAN_Codigo, LAN_Origem, CRE_Codigo, BVC_VCR_Sequencial, BVC_Sequencial, BVC_Data"),
            u"20240300001|C|C1|1|1|05/03/2024 16:45:00\n20240300002|T|C1|1|1|05/03/2024 16:45:00");
  EXPECT_EQ(Apportionment(), u"");
  EXPECT_EQ(Rows(u"BVC", u"Sequencial, Data, Valor, Taxa, Automatica, ExportaXW"), u"1|05/03/2024 16:45:00|100|3|0|0");
  EXPECT_EQ(Audit(u"SIS_Codigo,Modulo,Operacao,Chave"), u"1|BVCMANUAL|I|C1");
  EXPECT_EQ(AuditText(),
            u"[CHAVE]\r\nEMP_CODIGO=01\r\nVCR_CRE_CODIGO=C1\r\nVCR_SEQUENCIAL=1\r\nSEQUENCIAL=1\r\n"
            u"Editado através da DARuz.dll\r\n");
}

TEST_F(BaixaCartaoCheque, AFeeOfZeroWritesOnlyTheAmountReceived) {
  SettleCard(u"C1", 60, 0);
  EXPECT_EQ(Postings(), u"20240300001|C|E|60|3.02|02|CX|Cartão|1");
  // 60 of 100 leaves 40 open. Adding 40.01 makes 100.01 and is refused; adding 40.004 makes
  // 100.004, which is 100.00 at two decimals, so it is accepted and completes the instalment.
  EXPECT_EQ(Paid("VCR", "C1"), u"0");
  // The rest at two decimals marks it paid; a cent more is refused.
  EXPECT_EQ(Failure([&] { SettleCard(u"C1", 40.01, 0); }), u"Soma das baixas superior ao valor do vencimento.");
  // The refused Post leaves the settlement in insert mode; this drops it before the next one is
  // appended.
  card_->Cancel();
  SettleCard(u"C1", 40.004, 0);
  EXPECT_EQ(Paid("VCR", "C1"), u"1");
  EXPECT_EQ(Committed("select count(*) from BVC"), "2");
}

TEST_F(BaixaCartaoCheque, AnUnclassifiedReceivablesCardPostingsAreSplitInRoundedShares) {
  // Two rows of 33.33 in a receivable of 66.66 weigh one half each, so 50 splits into 25 and 25,
  // and the fee of 1 into 0.50 and 0.50.
  Script("update RRR set VALOR = 33.33 where CRE_CODIGO = 'N1'; update CRE set VALOR = 66.66 where CODIGO = 'N1'");
  card_->SetLAN_CRD_Taxa(u"4.01");
  SettleCard(u"N1", 50, 1);
  EXPECT_EQ(Postings(),
            u"20240300001|C|E|50|-|-|CX|Cartão|1\n"
            u"20240300002|T|E|1|-|-|CX|Cartão|1");
  // Equal shares of 50 over two rows; both carry the fee's class as override.
  EXPECT_EQ(Apportionment(),
            u"20240300001/0|01|01|4.01|E|25|Cartão\n"
            u"20240300001/1|01|02|4.01|E|25|Cartão\n"
            u"20240300002/0|01|01|4.01|E|0,5|Cartão\n"
            u"20240300002/1|01|02|4.01|E|0,5|Cartão");
}

TEST_F(BaixaCartaoCheque, ThreeEqualSharesAddUpToTheSettledAmount) {
  Script(
      "update CRE set VALOR = 90 where CODIGO = 'N1'; update RRR set VALOR = 30 where CRE_CODIGO = 'N1';"
      "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
      "('01', 'N1', '01', '03', '3.04', 30)");
  // Each row weighs 30 of 90, and 100 * 30 / 90 rounds to 33.33. Three of those make only 99.99,
  // so the last share takes the rest: 100 - 66.66 = 33.34. The card instalment itself is still
  // worth 100, which is why 100 may be settled.
  SettleCard(u"N1", 100, 0);
  EXPECT_EQ(Rows(u"RDL", u"Sequencial, Valor"), u"0|33,33\n1|33,33\n2|33,34");
}

TEST_F(BaixaCartaoCheque, CancellingOrDeletingACardSettlementRemovesItWithItsPostings) {
  SettleCard(u"C1", 100, 3);
  card_->CancelarBaixa(EncodeDate(2024, 3, 8), u"Estorno");
  EXPECT_EQ(Committed("select count(*) from BVC"), "0");
  EXPECT_EQ(Postings(), u"");
  EXPECT_EQ(Committed("select count(*) from ORL"), "0");
  EXPECT_EQ(Paid("VCR", "C1"), u"0");
  EXPECT_EQ(Current(u"select Dados from AUD where Modulo = 'CANCELBVC'"),
            u"[CHAVE]\r\nEMP_CODIGO=01\r\nVCR_CRE_CODIGO=C1\r\nVCR_SEQUENCIAL=1\r\nSEQUENCIAL=1\r\n"
            u"OBS do Cancelamento =\r\nCancelado através da DARuz.dll\r\n\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP");

  SettleCard(u"C1", 100, 0);
  // The cancelled card settlement's row is gone, so its number 1 is given out again. A cancelled
  // cheque settlement keeps its row, and the next one there gets 2.
  EXPECT_EQ(card_->GetSequencial(), 1);
  ASSERT_TRUE(card_->Find(u"C1", 1, 1));
  card_->Delete();
  EXPECT_EQ(Committed("select count(*) from BVC"), "0");
  EXPECT_EQ(Committed("select count(*) from LAN"), "0");
  EXPECT_EQ(Paid("VCR", "C1"), u"0");
  // The rows are listed in text order, not in the order they were written: the deletion came last
  // but stands first. What happened was insertion, cancellation, insertion, deletion.
  EXPECT_EQ(Audit(u"Modulo,Operacao"), u"BVCMANUAL|E\nBVCMANUAL|I\nBVCMANUAL|I\nCANCELBVC|C");
  EXPECT_EQ(Failure([&] { card_->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  // No record is selected at this point, yet the answer is not the selection message: Edit is
  // refused before the selection matters.
  EXPECT_EQ(Failure([&] { card_->Edit(); }), u"Method not implemented.");
}

TEST_F(BaixaCartaoCheque, AChequeSettlementPostsAmountAndDiscountAndItsCancellationKeepsTheRow) {
  cheque_->SetLAN_CRD_Desconto(u"4.01");
  // The discount does not reduce the amount posted: 100 is posted in full and 5 apart, with nature
  // S and the class given for discounts. The instalment counts as paid from the 100 alone.
  SettleCheque(100, 5, 0);
  EXPECT_EQ(Paid("VHR", "C1"), u"1");
  EXPECT_EQ(Postings(),
            u"20240300001|H|E|100|3.02|02|BCO|Cheque|1\n"
            u"20240300002|Q|S|5|4.01|02|BCO|Cheque|1");
  EXPECT_EQ(Rows(u"ORL", u"LAN_Codigo, LAN_Origem, CRE_Codigo, BVH_VHR_Sequencial, BVH_Sequencial, "
                         u"coalesce(BVH_Data, '-') as N_BVH_Data"),
            u"20240300001|H|C1|1|1|-\n20240300002|Q|C1|1|1|-");

  cheque_->CancelarBaixa(EncodeDateTime(2024, 3, 8, 9, 0, 0, 0), u"Sem fundos");
  EXPECT_EQ(Postings(), u"");
  EXPECT_EQ(Committed("select count(*) from ORL"), "0");
  EXPECT_EQ(Paid("VHR", "C1"), u"0");
  EXPECT_EQ(Rows(u"BVH", u"Sequencial, DtCancel, ObsCancel"), u"1|08/03/2024 09:00:00|Sem fundos");
  EXPECT_EQ(cheque_->GetMotivoCancel(), u"Sem fundos");
  EXPECT_EQ(Current(u"select Dados from AUD where Modulo = 'CANCELBVH'"),
            u"[CHAVE]\r\nEMP_CODIGO=01\r\nVHR_CRE_CODIGO=C1\r\nVHR_SEQUENCIAL=1\r\nSEQUENCIAL=1\r\n"
            u"OBS do Cancelamento =Sem fundos\r\nEditado através da DARuz.dll\r\n\r\nVERSÃO: 5.3.2\r\n"
            u"SISTEMA: BRUMEL QP");
  // The cancelled settlement no longer counts; the next one is numbered 2.
  SettleCheque(100, 0, 2);
  EXPECT_EQ(cheque_->GetSequencial(), 2);
  // Interest of 2 gets its own posting with origin R; the discount of 0 gets none.
  EXPECT_EQ(Rows(u"LAN", u"Origem, Valor"), u"H|100\nR|2");
  EXPECT_EQ(Failure([&] { cheque_->Edit(); }), u"Method no implemented.");
}

TEST_F(BaixaCartaoCheque, AReturnedChequeNoLongerCountsAndAnUnclassifiedChequePostsNoClasses) {
  Script(
      "insert into BVH (EMP_CODIGO, VHR_CRE_CODIGO, VHR_SEQUENCIAL, SEQUENCIAL, VALOR, DTDEVOLUCAO) values "
      "('01', 'C1', 1, 1, 100, '2024-03-01');"
      "update CRE set CRD_CODIGO = null, CRS_CODIGO = null where CODIGO = 'C1'");
  // The stored settlement of 100 has a return date, so it does not count towards the instalment
  // and a second 100 still fits. It does count for numbering, hence 2 below.
  SettleCheque(100, 0, 0);
  EXPECT_EQ(cheque_->GetSequencial(), 2);
  EXPECT_EQ(Paid("VHR", "C1"), u"1");
  EXPECT_EQ(Rows(u"LAN", u"Origem, coalesce(CRD_Codigo, '-') || coalesce(CRS_Codigo, '-')"), u"H|--");
  ASSERT_TRUE(cheque_->Find(u"C1", 1, 2));
  cheque_->Delete();
  EXPECT_EQ(Rows(u"BVH", u"Sequencial"), u"1");
  EXPECT_EQ(Committed("select count(*) from LAN"), "0");
  // With settlement 2 deleted only the returned one is left, which counts for nothing, so the paid
  // mark is cleared.
  EXPECT_EQ(Paid("VHR", "C1"), u"0");
}

TEST_F(BaixaCartaoCheque, AFailedPostStoresNothingAndMayBePostedAgain) {
  // The database refuses the postings of account BCO.
  const RowRefusal recusa(*Connection(), u"LAN before insert", u"new.CON_CODIGO = 'BCO'");
  card_->SetLAN_ContaFinanceira(u"BCO");
  const String failure = Failure([&] { SettleCard(u"C1", 100, 3); });
  EXPECT_TRUE(failure.starts_with(u"Erro gerando lançamento referente a baixa do contas a receber de cartões.\r\n"))
      << StringToUtf8(failure);
  // The settlement row is checked along with its postings: a refused posting must take back
  // everything the same Post wrote.
  for (const char* table : {"BVC", "LAN", "ORL", "AUD"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Committed(std::string("select count(*) from ") + table), "0");
  }
  EXPECT_EQ(Paid("VCR", "C1"), u"0");
  card_->SetLAN_ContaFinanceira(u"CX");
  // Posts again without a new Append: the values typed before the failure are still there, and
  // only the account was corrected.
  card_->Post();
  EXPECT_EQ(Committed("select count(*) from LAN"), "2");
  EXPECT_EQ(Paid("VCR", "C1"), u"1");
}

TEST_F(BaixaCartaoCheque, ExportSendsAfterPostAndARefusedRemovalStopsCancellingAndDeleting) {
  Setting("ENVIARLANWSCONTABIL", "1");
  std::vector<String> calls;
  std::vector<TNqServerConnection*> handed;
  bool refuse = false;
  TAccountingExport recorder;
  // Joins the key values with "/". The date has slashes of its own, so 01/C1/1/05/03/2024/1 holds
  // five values: company, receivable, instalment, date and number.
  const auto key = [](const std::vector<Variant>& keys) {
    String text;
    for (const Variant& v : keys) text += (text.empty() ? u"" : u"/") + v.ToString();
    return text;
  };
  recorder.Send = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                      const String& establishment, bool) {
    handed.push_back(&connection);
    calls.push_back(u"Send " + key(keys) + u" " + establishment + u" " + IntToStr(origin));
  };
  recorder.Remove = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb origin,
                        const String& establishment) {
    handed.push_back(&connection);
    calls.push_back(u"Remove " + key(keys) + u" " + establishment + u" " + IntToStr(origin));
    // The call is recorded before it is refused, so refused removals appear in the expected list
    // too.
    if (refuse) throw EExpected(u"recusado");
  };
  SetFacadeService(&TFacadeServices::AccountingExport, recorder);
  // With another connection current, a module that passed on the current connection instead of its
  // facade's own would fail the last check.
  const AnotherCurrentConnection another(*Connection());

  SettleCard(u"C1", 100, 3);
  SettleCheque(100, 0, 0);
  refuse = true;
  EXPECT_EQ(Failure([&] { card_->CancelarBaixa(EncodeDate(2024, 3, 8), u""); }), u"recusado");
  EXPECT_EQ(Failure([&] { cheque_->CancelarBaixa(EncodeDate(2024, 3, 8), u""); }), u"recusado");
  EXPECT_EQ(Failure([&] { cheque_->Delete(); }), u"recusado");
  // Two postings of the card settlement, amount and fee, and one of the cheque settlement: the
  // refused removals deleted none.
  EXPECT_EQ(Committed("select count(*) from LAN"), "3");
  EXPECT_EQ(Rows(u"BVH", u"Sequencial, coalesce(DtCancel, '-') as N_DtCancel"), u"1|-");
  EXPECT_EQ(Paid("VCR", "C1"), u"1");
  // Two sends, then one removal for each refused call: the card's cancellation, the cheque's
  // cancellation and the cheque's deletion. The card's keys include the time of day, the cheque's
  // do not.
  const std::vector<String> expected = {
      u"Send 01/C1/1/05/03/2024 16:45:00/1 01 10", u"Send 01/C1/1/05/03/2024/1 01 11",
      u"Remove 01/C1/1/05/03/2024 16:45:00/1 01 10", u"Remove 01/C1/1/05/03/2024/1 01 11",
      u"Remove 01/C1/1/05/03/2024/1 01 11"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(handed, std::vector<TNqServerConnection*>(5, Connection()));
}

}  // namespace
