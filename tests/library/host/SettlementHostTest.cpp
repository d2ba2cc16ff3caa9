// Settlements and renegotiation as a host drives them, through the public header alone: a
// debt is collected once, on the receivable that owes it.
#include <gtest/gtest.h>

#include <string>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

constexpr daruz::TDateTime kApril15 = 45397;  // 15/04/2024
constexpr daruz::TDateTime kMay2 = 45414;     // 02/05/2024

class SettlementHost : public LoadedLibraryTest {
 protected:
  void SetUp() override {
    facade_ = OpenFacade(database_.Path());
    settlement_ = facade_->GetBaixaVencimentoaReceber();
  }

  // Appends and posts a money settlement of the instalment on 15/04/2024.
  void Settle(const std::u16string& receivable, std::int32_t instalment, double value) {
    settlement_->Append();
    settlement_->SetCRE_Codigo(receivable);
    settlement_->SetSequencialVencimento(instalment);
    settlement_->SetData(kApril15);
    settlement_->SetValor(value);
    settlement_->Post();
  }

  // "instalment:value:paid:cancelled" of the receivable's plain instalments, as stored.
  std::string Instalments(const std::u16string& receivable) {
    return database_.QueryText(
        "select list(SEQUENCIAL || ':' || cast(VALOR as numeric(15, 2)) || ':' || QUITADO || ':' || "
        "iif(DTCANCEL is null, 0, 1), ' ') from (select * from VDR where CRE_CODIGO = '" +
        daruz::ToUtf8(receivable) + "' order by SEQUENCIAL)");
  }

  // Renegotiation carries the receivable's services over (COBRATEARSER).
  EmbeddedDatabase database_{SchemaScripts() + kHostCompanyRows +
                             "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'COBRATEARSER', '1');"};
  daruz::IPtr<daruz::IFinanceiro> facade_;
  daruz::IPtr<daruz::IBaixaVencimentoaReceber> settlement_;
};

// An instalment partly settled and renegotiated: its remainder is cancelled and owed by the new
// receivable, with the interest. The remainder still shows its open value, but neither a
// settlement nor a second renegotiation takes it; the new receivable's instalment settles.
TEST_F(SettlementHost, ARenegotiatedRemainderIsCollectedOnlyOnTheNewReceivable) {
  daruz::IPtr<daruz::IContasaReceber> receivable = facade_->GetContasaReceber();
  FillHostReceivable(*receivable, u"0001", u"01", 970);  // 1000 less ISS of 30
  receivable->Post();
  const std::u16string code = receivable->GetCodigo();
  Settle(code, 1, 820);
  const std::u16string renegotiated = facade_->RenegociarCRE(u"01", code, kMay2, 1, 15, 0, 0);
  ASSERT_EQ(renegotiated.size(), 11u) << daruz::ToUtf8(renegotiated);
  EXPECT_EQ(Instalments(code), "1:820.00:1:0 2:150.00:0:1");
  EXPECT_EQ(Instalments(renegotiated), "1:165.00:0:0");

  daruz::IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();
  EXPECT_DOUBLE_EQ(instalments->ValorEmAberto(code, 2), 150);
  try {
    Settle(code, 2, 150);
    ADD_FAILURE() << "the cancelled remainder was settled";
  } catch (const daruz::EExpected& e) {
    EXPECT_EQ(e.Message(), u"Vencimento cancelado não pode ser baixado.");
  } catch (const daruz::Exception& e) {
    ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
  }
  settlement_->Cancel();
  EXPECT_EQ(database_.QueryText("select list(VDR_CRE_CODIGO || '/' || VDR_SEQUENCIAL) from BVD"), daruz::ToUtf8(code) + "/1");
  EXPECT_EQ(Instalments(code), "1:820.00:1:0 2:150.00:0:1");

  Settle(renegotiated, 1, 165);
  EXPECT_EQ(Instalments(renegotiated), "1:165.00:1:0");
  EXPECT_EQ(facade_->RenegociarCRE(u"01", code, kMay2, 2, 0, 0, 0),
            u"Vencimento cancelado não pode ser renegociado. CRE: " + code + u"\r\n");
  EXPECT_EQ(database_.QueryText("select count(*) from CRE"), "2");
}

}  // namespace
