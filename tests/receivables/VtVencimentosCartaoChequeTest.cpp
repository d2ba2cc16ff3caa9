/*
 * Checks the cheque and card instalments of a receivable, which are saved with it and count in its
 * total beside the plain ones. Most tests start from SaveMixedReceivable and then write
 * settlements or card numbers by SQL, to see how the modules react to what the database holds. An
 * instalment with an active settlement is locked against changes, and a card number reaches the
 * audit masked.
 */
#include <gtest/gtest.h>

#include "ContasaReceberFixture.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtVencimentosCartoesaReceber.h"

namespace {

class VencimentosCartaoCheque : public ContasaReceberFixture {
 protected:
  void SetUp() override {
    ContasaReceberFixture::SetUp();
    // Both handles are taken from receivable_, so the base SetUp has to run first.
    cheques_ = receivable_->GetVencimentosChequesaReceber();
    cards_ = receivable_->GetVencimentosCartoesaReceber();
    Script(
        "insert into BAN (EMP_CODIGO, CODIGO, NUMERO) values ('01', 'BB', '001');"
        "insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', 'VISA', 'Visa')");
  }
  void TearDown() override {
    cheques_ = nullptr;
    cards_ = nullptr;
    ContasaReceberFixture::TearDown();
  }

  // A receivable of 300 paid by a plain instalment of 100, a cheque of 120 (bank 001) and a
  // card instalment of 80 (fee 2).
  void SaveMixedReceivable() {
    // The parts must add up to the service value, 100 + 120 + 80 = 300, or the receivable's Post
    // fails.
    NewReceivable();
    AddService(300, u"S2", u"M0");
    AddInstalment(100);
    cheques_->Append();
    cheques_->SetSequencial(7);  // renumbered
    // The module looks up the bank by this number and stores its code, BB, so the BAN row from
    // SetUp has to exist.
    cheques_->SetBancoNumero(u"001");
    cheques_->SetNumero(u"000123");
    cheques_->SetVencimento(EncodeDateTime(2015, 4, 20, 9, 0, 0, 0));
    cheques_->SetValor(120);
    cheques_->Post();
    cards_->Append();
    cards_->SetAdministradora(u"VISA");
    cards_->SetVencimento(EncodeDate(2015, 4, 30));
    cards_->SetValor(80);
    cards_->SetTAD_Valor(2);
    cards_->Post();
    receivable_->Post();
  }

  IPtr<IVencimentosChequesaReceber> cheques_;
  IPtr<IVencimentosCartoesaReceber> cards_;
};

TEST_F(VencimentosCartaoCheque, TheReceivableSavesItsChequeAndCardInstalments) {
  SaveMixedReceivable();
  // The 7 set by the host has become 1. Cheques and cards are numbered separately, so the card
  // below is 1 as well.
  EXPECT_EQ(Rows(u"VHR", u"Sequencial, BAN_Codigo, Numero, DtVenc, Valor"), u"1|BB|000123|20/04/2015|120");
  EXPECT_EQ(Rows(u"VCR", u"Sequencial, ADC_Codigo, DtVenc, Valor, TAD_Valor"), u"1|VISA|30/04/2015|80|2");
  EXPECT_EQ(cheques_->GetBancoNumero(), u"001");
  // A bank already set is not replaced by a number.
  ASSERT_TRUE(cheques_->Find(receivable_->GetCodigo(), 1));
  cheques_->Edit();
  cheques_->SetBancoNumero(u"999");
  EXPECT_EQ(cheques_->GetBanco(), u"BB");
  // Leaves the edit without posting, so the cheque goes unchanged into the next step.
  cheques_->Cancel();

  // Instalments that do not add up to the value are refused, cheques and cards included.
  receivable_->Edit();
  cards_->Open();
  cards_->Edit();
  // The row's own Post accepts 81. The receivable's Post finds the difference: 100 + 120 + 81 =
  // 301 against 300.
  cards_->SetValor(81);
  cards_->Post();
  EXPECT_TRUE(Failure([&] { receivable_->Post(); }).starts_with(u"Soma dos serviços/itens difere"));
}

TEST_F(VencimentosCartaoCheque, ASettledInstalmentIsNeitherEditedDeletedNorCancelled) {
  SaveMixedReceivable();
  const std::string codigo = StringToUtf8(receivable_->GetCodigo());
  Script("insert into BVH (EMP_CODIGO, VHR_CRE_CODIGO, VHR_SEQUENCIAL, SEQUENCIAL, VALOR) values ('01', '" + codigo +
         "', 1, 1, 50);"
         "insert into BVC (EMP_CODIGO, VCR_CRE_CODIGO, VCR_SEQUENCIAL, SEQUENCIAL, VALOR) values ('01', '" +
         codigo + "', 1, 1, 30)");
  // Open amounts are the value less the settlements: 120 - 50 = 70 for the cheque, 80 - 30 = 50
  // for the card. An unknown receivable gives 0.
  EXPECT_EQ(cheques_->ValorEmAberto(receivable_->GetCodigo(), 1), 70);
  EXPECT_EQ(cards_->ValorEmAberto(receivable_->GetCodigo(), 1), 50);
  EXPECT_EQ(cards_->ValorEmAberto(u"nenhum", 1), 0);
  for (const char* kind : {"cheque", "card"}) {
    SCOPED_TRACE(kind);
    // Edit and Delete are reached through the interface both kinds share, so one loop body serves
    // the two. The casts give both branches of the conditional the same type.
    IDBEditAndNavigateActions& rows = std::string(kind) == "card"
                                          ? static_cast<IDBEditAndNavigateActions&>(*cards_)
                                          : static_cast<IDBEditAndNavigateActions&>(*cheques_);
    EXPECT_EQ(Failure([&] { rows.Edit(); }), u"Vencimento já possui baixas. Não pode ser editado.");
    EXPECT_EQ(Failure([&] { rows.Delete(); }), u"Vencimento já possui baixas. Não pode ser excluído.");
  }
  EXPECT_EQ(Failure([&] { cards_->CancelarVencimento(EncodeDate(2015, 5, 1), u"x"); }),
            u"Vencimento já possui baixas. Não pode ser cancelado.");

  // A returned cheque no longer counts: the cheque may be cancelled.
  Script("update BVH set DTDEVOLUCAO = '2015-04-25'");
  // With the settlement of 50 returned, the full 120 is open again.
  EXPECT_EQ(cheques_->ValorEmAberto(receivable_->GetCodigo(), 1), 120);
  cheques_->CancelarVencimento(EncodeDate(2015, 5, 1), u"Devolvido");
  // Stored although the receivable was not posted after the cancellation.
  EXPECT_EQ(Rows(u"VHR", u"DtCancel, MotCancel"), u"01/05/2015|Devolvido");
  EXPECT_EQ(Current(u"select Dados from AUD where Modulo = 'CANCELVHR'"),
            u"[DADOS]\r\nEMPRESA=01\r\nVENCIMENTO=20042015\r\nBANCO=BB\r\nVALOR=120,00\r\n"
            u"Cancelado através da DARuz.dll;\r\n\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP");
}

TEST_F(VencimentosCartaoCheque, TheAuditOfACardInstalmentMasksTheCardNumber) {
  // The first six and last four digits stay: 16 digits leave 16 - 6 - 4 = 6 stars, 11 digits leave
  // one. With 10 digits those ends would meet and show the whole number, so the first six are
  // starred instead. Four digits and an empty text come back unchanged.
  const struct {
    const char* number;
    const char* masked;
  } cases[] = {
      {"4111111111111111", "411111******1111"},
      {"12345678901", "123456*8901"},
      {"1234567890", "******7890"},
      {"1234", "1234"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(MascaraCartao(Utf8ToString(c.number)), Utf8ToString(c.masked));
  }

  SaveMixedReceivable();
  Script("update VCR set NUMERO = '5500000000000004'");
  // The number was written by SQL, behind the module's back, so the rows are read again before the
  // edit.
  ASSERT_TRUE(cards_->Open());
  // Removes the entries made while saving, so that AuditText returns just the edit.
  Script("delete from AUD");
  cards_->Edit();
  // The same value as before: posting the edit is audited even so.
  cards_->SetValor(80);
  cards_->Post();
  EXPECT_EQ(AuditText(),
            u"[DADOS]\r\nEMPRESA=01\r\nNUMERO=550000******0004\r\nSEQUENCIAL=1\r\nDTVENC=30042015\r\nVALOR=80,00\r\n"
            u"Editado através da DARuz.dll\r\n");
}

}  // namespace
