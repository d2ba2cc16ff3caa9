// The warehouse object through the facade: balances of a product over batches and centres, the
// lists of a centre's balances, the requesters, and the balances of the collection data.
#include <gtest/gtest.h>

#include <algorithm>

#include "StockFixture.h"
#include "commercial/VtAlmoxarifado.h"
#include "platform/DateTime.h"

namespace {

// Stock with known results at noon on 5 March 2024: in C1, batch 0 holds 10 - 1 = 9 and batch 5
// holds 50 - 2 = 48 of P1; in C2, batch 5 holds 1000 + 3 = 1003 of P1, batch 8 holds 1234.5 of P2
// and batch 9 holds 0 - 1 = -1. The expected values below rest on these rows.
class Almoxarifado : public StockFixture {
 protected:
  void SetUp() override {
    StockFixture::SetUp();
    // Batch 5 is the one batch with a LOT row. Batches 8 and 9 have balances without one, so their
    // name and expiry date come out empty in the lists.
    Lote(5, "L5", "2025-06-30");
    SaldoDiario("C1", 0, "P1", "2024-03-01", 10);
    SaldoDiario("C1", 5, "P1", "2024-03-01", 100);
    SaldoDiario("C2", 5, "P1", "2024-03-01", 1000);
    SaldoDiario("C2", 8, "P2", "2024-03-01", 1234.5);
    SaldoDiario("C2", 9, "P2", "2024-03-01", 0);
    Movimento('S', "S1", "C1", "2024-03-05", "08:00", "P1", 0, 1);
    // Batch 5 beside batch 0 in C1: counted at 07:00, then issued from.
    Movimento('A', "A1", "C1", "2024-03-05", "07:00", "P1", 5, 50);
    // The count of 50 takes the place of the 100 stored on 1 March instead of adding to it, and
    // this issue of 2 leaves 48.
    Movimento('S', "S2", "C1", "2024-03-05", "08:00", "P1", 5, 2);
    Movimento('E', "E1", "C2", "2024-03-05", "08:00", "P1", 5, 3);
    Movimento('S', "S3", "C2", "2024-03-05", "08:00", "P2", 9, 1);
    almoxarifado_ = facade_->GetAlmoxarifado();
  }
  void TearDown() override {
    // The object is released before the base fixture is taken down.
    almoxarifado_ = nullptr;
    StockFixture::TearDown();
  }

  IPtr<IAlmoxarifado> almoxarifado_;
  // Noon comes after every movement of the day, the latest being at 08:00.
  const TDateTime meioDia_ = EncodeDateTime(2024, 3, 5, 12, 0, 0, 0);
};

TEST_F(Almoxarifado, ABalanceOverOneOrEveryBatchAndCentre) {
  struct Case {
    const char16_t* centro;
    std::int32_t lote;
    double saldo;
  };
  // The sums are written by their parts, so that a failure shows which batch or centre is missing.
  // C3 has no rows at all and gives zero, not an error.
  const Case cases[] = {
      {u"C1", 0, 9 + 48},                            // batch 0: every batch, each once
      {u"C1", 5, 48},      {u"", 0, 9 + 48 + 1003},  // no centre: every centre
      {u"", 5, 48 + 1003}, {u"C3", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.centro)) + " " + std::to_string(c.lote));
    EXPECT_DOUBLE_EQ(almoxarifado_->GetSaldoEstoque(c.centro, u"P1", meioDia_, c.lote), c.saldo);
  }
}

TEST_F(Almoxarifado, TheActiveListLeavesOutZeroAndNegativeBalancesThatTheGeneralListShows) {
  // A line is product, centre, batch and quantity, with a dot for thousands and a comma for
  // decimals. Batch 9 shows -1,00 here and is missing from the active list below.
  EXPECT_EQ(almoxarifado_->GetSaldoEstoqueGeral(u"C2", meioDia_),
            (IListaEstoquesPRO_CES_LOTE{u"P1|C2|5|1.003,00", u"P2|C2|8|1.234,50", u"P2|C2|9|-1,00"}));
  EXPECT_EQ(almoxarifado_->GetSaldoEstoqueAtivoComLote(u"C2", meioDia_),
            (IListaEstoqueAtivoComLote{u"P1|C2|5|L5|30/06/2025|1.003,00", u"P2|C2|8|||1.234,50"}));
  // Every centre; a zero balance is listed too.
  EXPECT_EQ(almoxarifado_->GetSaldoEstoqueGeral(u"", EncodeDate(2024, 3, 4)),
            (IListaEstoquesPRO_CES_LOTE{u"P1|C1|0|10,00", u"P1|C1|5|100,00", u"P1|C2|5|1.000,00", u"P2|C2|8|1.234,50",
                                        u"P2|C2|9|0,00"}));
  EXPECT_EQ(almoxarifado_->GetSaldoEstoqueAtivoComLote(u"C3", meioDia_), IListaEstoqueAtivoComLote{});
}

// Codes as long as their columns (20 characters) are listed whole, and two that begin alike stay
// apart.
TEST_F(Almoxarifado, CodesAsLongAsTheirColumnsAreListedWholeAndApart) {
  // The two product codes differ in their twentieth character alone: cut at 19 they would be
  // equal. Product A has 7 stored and product B has 5 + 2 = 7, so a row that mixed them would show
  // another quantity.
  const std::string centro = "C234567890123456789Z";
  const std::string produtoA = "P234567890123456789A";
  const std::string produtoB = "P234567890123456789B";
  SaldoDiario(centro, 0, produtoA, "2024-03-01", 7);
  SaldoDiario(centro, 0, produtoB, "2024-03-01", 5);
  Movimento('E', "E9", centro, "2024-03-05", "08:00", produtoB, 0, 2);
  const String c = Utf8ToString(centro);
  EXPECT_EQ(almoxarifado_->GetSaldoEstoqueGeral(c, meioDia_),
            (IListaEstoquesPRO_CES_LOTE{Utf8ToString(produtoA) + u"|" + c + u"|0|7,00",
                                        Utf8ToString(produtoB) + u"|" + c + u"|0|7,00"}));
  EXPECT_EQ(almoxarifado_->GetSaldoEstoqueAtivoComLote(c, meioDia_),
            (IListaEstoqueAtivoComLote{Utf8ToString(produtoA) + u"|" + c + u"|0|||7,00",
                                       Utf8ToString(produtoB) + u"|" + c + u"|0|||7,00"}));
  EXPECT_DOUBLE_EQ(almoxarifado_->GetSaldoEstoque(c, Utf8ToString(produtoB), meioDia_, 0), 7);
}

TEST_F(Almoxarifado, RequestersOfTheCompanyTheObjectWasMadeFor) {
  Script(
      "insert into REQ (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Bruno');"
      "insert into REQ (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Ana');"
      "insert into REQ (EMP_CODIGO, CODIGO, NOME) values ('02', '01', 'Outra empresa')");
  // An empty filter asks for no order, so the result is sorted before it is compared.
  IListaRequisitantes todos = almoxarifado_->GetListaRequisitantes(u"");
  std::sort(todos.begin(), todos.end());
  EXPECT_EQ(todos, (IListaRequisitantes{u"01|Ana", u"02|Bruno"}));
  // The argument is a piece of SQL that continues the condition on the company, which is why it
  // begins with "and" and may end with an order.
  EXPECT_EQ(almoxarifado_->GetListaRequisitantes(u" and REQ.Codigo <> '02' order by Nome"),
            IListaRequisitantes{u"01|Ana"});

  // Selecting another company later changes nothing for this object; a new one follows it.
  SelectCompany(u"02");
  EXPECT_EQ(almoxarifado_->GetListaRequisitantes(u" order by Codigo"), (IListaRequisitantes{u"01|Ana", u"02|Bruno"}));
  // The code 01 exists in both companies, so the name is what shows whose row was read.
  EXPECT_EQ(facade_->GetAlmoxarifado()->GetListaRequisitantes(u""), IListaRequisitantes{u"01|Outra empresa"});
}

TEST_F(Almoxarifado, TheObjectFreesItselfWithItsLastReference) {
  // A plain pointer takes no reference, so the count stays at 1 until the second IPtr is made.
  auto* objeto = dynamic_cast<TAlmoxarifado*>(almoxarifado_.get());
  ASSERT_NE(objeto, nullptr);
  EXPECT_EQ(objeto->RefCount(), 1);
  IPtr<IAlmoxarifado> outra = almoxarifado_;
  EXPECT_EQ(objeto->RefCount(), 2);
}

TEST_F(Almoxarifado, TheCollectionDataTakesTheBalanceOfEveryBatchInItsCentreToday) {
  // The collection names centre C1, so the 1000 of P1 in C2 must stay out although its batch 5 is
  // also found in C1. The item's own quantity of 3 plays no part in the balance.
  Script(
      "insert into CLT (EMP_CODIGO, CODIGO, CES_CODIGO, DATA) values ('01', 'Q1', 'C1', '2024-03-10');"
      "insert into ICL (EMP_CODIGO, CLT_CODIGO, PRO_CODIGO, QUANTIDADE) values ('01', 'Q1', 'P1', 3)");
  const TArrayDadosColeta coletas = facade_->GetColetas(u"01", u"", 0, 0, u"", u"", u"", u"");
  ASSERT_EQ(coletas.size(), 1u);
  const TArrayDadosColetaItem itens = coletas[0]->GetArrayDadosColetaItem();
  ASSERT_EQ(itens.size(), 1u);
  // Today: the last daily balances of both batches (the movements of March were never rebuilt).
  EXPECT_DOUBLE_EQ(itens[0]->GetSaldo(), 10 + 100);
}

}  // namespace
