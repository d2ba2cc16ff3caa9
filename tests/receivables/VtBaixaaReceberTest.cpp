/*
 * Checks that a cancelled instalment refuses a settlement while the open one beside it accepts it,
 * for plain, cheque and card instalments. The fixture stores the instalments and cancels number 1
 * of each kind. The test describes each kind as a row of table names and lambdas, and one loop
 * takes them through the same steps: try number 1, read what was committed, drop the refused
 * settlement, settle number 2, clear the tables. The clearing at the end lets the next kind start
 * from the same zero counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ContasaReceberFixture.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

const String kCancelado = u"Vencimento cancelado não pode ser baixado.";

// Receivable C1 of company 01 (class 3.02, result centre 02) worth 600: of each kind of
// instalment (plain, cheque, card), number 1 of 100 cancelled through its module and number 2 of
// 100 open.
class BaixaDeVencimentoCancelado : public ContasaReceberFixture {
 protected:
  void SetUp() override {
    ContasaReceberFixture::SetUp();
    std::string script =
        "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR) values "
        "('01', 'C1', '01', '3.02', '02', 600);";
    // The three tables take the same columns here, so one loop builds their rows: 3 tables x 2
    // instalments x 100 gives the 600 of the receivable.
    for (const char* table : {"VDR", "VHR", "VCR"})
      for (const char* sequencial : {"1", "2"})
        script += std::string("insert into ") + table + " (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC) values "
                  "('01', 'C1', " + sequencial + ", 100, '2024-04-05');";
    Script(script);
    cheques_ = receivable_->GetVencimentosChequesaReceber();
    cards_ = receivable_->GetVencimentosCartoesaReceber();
    // A failed ASSERT leaves SetUp at once, so no cancellation runs on an instalment that was not
    // found, and the test body is skipped.
    ASSERT_TRUE(receivable_->Find(u"C1"));
    ASSERT_TRUE(instalments_->Find(u"C1", 1));
    instalments_->CancelarVencimento(EncodeDate(2024, 3, 20), u"Desistência");
    ASSERT_TRUE(cheques_->Find(u"C1", 1));
    cheques_->CancelarVencimento(EncodeDate(2024, 3, 20), u"Desistência");
    ASSERT_TRUE(cards_->Find(u"C1", 1));
    cards_->CancelarVencimento(EncodeDate(2024, 3, 20), u"Desistência");
  }
  void TearDown() override {
    cheques_ = nullptr;
    cards_ = nullptr;
    ContasaReceberFixture::TearDown();
  }

  IPtr<IVencimentosChequesaReceber> cheques_;
  IPtr<IVencimentosCartoesaReceber> cards_;
};

// A cancelled instalment (renegotiated, or given up) still shows its open value, but a
// settlement of it would collect the debt a second time.
TEST_F(BaixaDeVencimentoCancelado, ACancelledInstalmentTakesNoSettlementOfAnyKind) {
  IPtr<IBaixaVencimentoaReceber> money = facade_->GetBaixaVencimentoaReceber();
  IPtr<IBaixaVencimentoChequeaReceber> cheque = facade_->GetBaixaVencimentoChequeaReceber();
  IPtr<IBaixaVencimentoCartaoaReceber> card = facade_->GetBaixaVencimentoCartaoaReceber();
  // Appends and posts a settlement of the whole instalment of 100, with 10 of discount, interest
  // or fee (extra).
  const auto settle = [](auto& module, std::int32_t instalment, const auto& extra) {
    module->Append();
    module->SetCRE_Codigo(u"C1");
    module->SetSequencialVencimento(instalment);
    module->SetData(EncodeDate(2024, 4, 5));
    module->SetValor(100);
    // Runs before Post, so the discount, interest or fee belongs to the same settlement as the
    // 100.
    extra(*module);
    module->Post();
  };
  struct Kind {
    const char* name;
    const char* instalments;  // table
    const char* settlements;  // table
    std::function<double(std::int32_t)> open;
    std::function<void(std::int32_t)> settle;
    std::function<void()> cancel;
  };
  // The lambdas hold the local modules and settle by reference, so this array must not outlive
  // them.
  const Kind kinds[] = {
      {"money", "VDR", "BVD", [&](std::int32_t n) { return instalments_->ValorEmAberto(u"C1", n); },
       [&](std::int32_t n) { settle(money, n, [](IBaixaVencimentoaReceber& m) { m.SetJuros(10); }); },
       [&] { money->Cancel(); }},
      {"cheque", "VHR", "BVH", [&](std::int32_t n) { return cheques_->ValorEmAberto(u"C1", n); },
       [&](std::int32_t n) { settle(cheque, n, [](IBaixaVencimentoChequeaReceber& m) { m.SetDesconto(10); }); },
       [&] { cheque->Cancel(); }},
      {"card", "VCR", "BVC", [&](std::int32_t n) { return cards_->ValorEmAberto(u"C1", n); },
       [&](std::int32_t n) { settle(card, n, [](IBaixaVencimentoCartaoaReceber& m) { m.SetTaxa(10); }); },
       [&] { card->Cancel(); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Left open on purpose: paid completes it twice, with 1 and with 2, and reads "0:1" when just
    // the second is paid off. It names no receivable, so a second one with instalments in the
    // table would give the subquery several rows and make it fail.
    const std::string instalment = std::string("(select QUITADO from ") + kind.instalments + " where SEQUENCIAL = ";
    const std::string paid = "select " + instalment + "1) || ':' || " + instalment + "2) from RDB$DATABASE";
    // Four counts in one text, so "0/0/0/0" proves that the refusal left no partial write. The BV
    // filter keeps audit rows of other modules out of the count.
    const std::string stored = std::string("select (select count(*) from ") + kind.settlements +
                               ") || '/' || (select count(*) from LAN) || '/' || (select count(*) from ORL) || '/' || "
                               "(select count(*) from AUD where MODULO like 'BV%') from RDB$DATABASE";
    EXPECT_EQ(kind.open(1), 100);
    EXPECT_EQ(ExpectedFailure([&] { kind.settle(1); }), kCancelado);
    EXPECT_EQ(Committed(stored), "0/0/0/0");
    EXPECT_EQ(Committed(paid), "0:0");
    // Discards the settlement appended for instalment 1 before the same module appends one for
    // instalment 2.
    kind.cancel();

    // The open instalment beside it settles.
    EXPECT_EQ(Failure([&] { kind.settle(2); }), u"");
    EXPECT_EQ(Committed(paid), "0:1");
    EXPECT_EQ(Committed(std::string("select count(*) from ") + kind.settlements), "1");
    // LAN, ORL and AUD are counted for each kind, so rows left by one would spoil the zeros
    // expected of the next.
    Script(std::string("delete from ORL; delete from LAN; delete from AUD; delete from ") + kind.settlements);
  }
}

}  // namespace
