// Batch balances at a moment: the in-memory list's rules, and the balance of a product computed
// from the stored daily balances, the day's adjustments and the day's movements.
#include <gtest/gtest.h>

#include "StockFixture.h"
#include "commercial/VtSaldosLotes.h"
#include "framework/data/NqTempTable.h"
#include "platform/DateTime.h"

namespace {

constexpr double kSegundo = 1.0 / 86400;

TEST(SaldosLotes, ModifySaldoActsOnlyOnMovementsAfterTheRecordsLastReplacement) {
  TSaldosLotes lista;
  EXPECT_EQ(lista.Sum(), 0);
  // A batch not yet in the list starts from the movement, negative for a decrease.
  EXPECT_EQ(lista.ModifySaldo(u"C1", 1, 4, 100, 0, TSaldoOperation::soDec), -4);
  EXPECT_EQ(lista.ModifySaldo(u"C1", 2, 10, 100.5, 100.5, TSaldoOperation::soReplace), 10);
  EXPECT_EQ(lista.ModifySaldo(u"C2", 2, 7, 100.5, 0, TSaldoOperation::soInc), 7);
  ASSERT_EQ(lista.Count(), 3);

  // At the moment of the replacement: ignored; a second later: counted.
  EXPECT_EQ(lista.ModifySaldo(u"C1", 2, 3, 100.5, 0, TSaldoOperation::soInc), 10);
  EXPECT_EQ(lista.ModifySaldo(u"C1", 2, 3, 100.5 + kSegundo, 0, TSaldoOperation::soInc), 13);
  EXPECT_EQ(lista.ModifySaldo(u"C1", 2, 1, 100.5 + kSegundo, 0, TSaldoOperation::soDec), 12);

  // A replacement moves its own record's moment only.
  EXPECT_EQ(lista.ModifySaldo(u"C1", 2, 20, 101, 0, TSaldoOperation::soReplace), 20);
  EXPECT_EQ(lista.Items(1).DataHoraUltimoAjuste, 101);
  EXPECT_EQ(lista.Items(0).DataHoraUltimoAjuste, 0);
  EXPECT_EQ(lista.Items(2).DataHoraUltimoAjuste, 0);
  EXPECT_EQ(lista.ModifySaldo(u"C1", 1, 1, 100.9, 0, TSaldoOperation::soInc), -3);
  EXPECT_EQ(lista.ModifySaldo(u"C1", 2, 1, 100.9, 0, TSaldoOperation::soInc), 20);

  EXPECT_EQ(lista.Sum(), -3 + 20 + 7);
  EXPECT_EQ(lista.Items(2).CES_Codigo, u"C2");
  EXPECT_THROW(lista.Items(3), EListError);
  EXPECT_THROW(lista.Items(-1), EListError);
}

class SaldoNoMomento : public StockFixture {
 protected:
  void SetUp() override {
    StockFixture::SetUp();
    SaldoDiario("C1", 0, "P1", "2024-03-01", 10);
    // The 5th: an adjustment at 10:00 between movements.
    Movimento('E', "E1", "C1", "2024-03-05", "09:00", "P1", 0, 5);
    Movimento('E', "E2", "C1", "2024-03-05", "10:00", "P1", 0, 1);
    Movimento('A', "A1", "C1", "2024-03-05", "10:00", "P1", 0, 40);
    Movimento('S', "S1", "C1", "2024-03-05", "11:00", "P1", 0, 3);
    // The 7th: movements only, one at 00:00.
    Movimento('E', "E3", "C1", "2024-03-07", "00:00", "P1", 0, 2);
    Movimento('E', "E4", "C1", "2024-03-07", "09:00", "P1", 0, 5);
    // The 8th: two adjustments, and an entry at 00:00.
    Movimento('A', "A2", "C1", "2024-03-08", "08:00", "P1", 0, 30);
    Movimento('A', "A3", "C1", "2024-03-08", "15:00", "P1", 0, 40);
    Movimento('E', "E5", "C1", "2024-03-08", "00:00", "P1", 0, 2);
    // Entries of the centre's stock, times their factor.
    Movimento('E', "E6", "C1", "2024-03-09", "09:00", "P1", 0, 2, 2.5);
  }
  static double Saldo(TDateTime momento, const String& produto = u"P1") {
    double saldo = -1;
    CalculaSaldosLotes(u"01", u"C1", produto, momento, 0, saldo);
    return saldo;
  }
};

TEST_F(SaldoNoMomento, FromTheLastDailyBalanceTheDaysAdjustmentAndMovementsUpToTheHour) {
  struct Case {
    const char* momento;
    TDateTime valor;
    double saldo;
  };
  const Case cases[] = {
      {"05/03 09:30", EncodeDateTime(2024, 3, 5, 9, 30, 0, 0), 15},
      // The adjustment of 10:00 ignores the movements up to 10:00, counts those after.
      {"05/03 10:00", EncodeDateTime(2024, 3, 5, 10, 0, 0, 0), 40},
      {"05/03 12:00", EncodeDateTime(2024, 3, 5, 12, 0, 0, 0), 37},
      // At 00:00: the day's last adjustment, whatever its hour, and movements of 00:00 only.
      {"05/03 00:00", EncodeDate(2024, 3, 5), 40},
      {"07/03 00:00", EncodeDate(2024, 3, 7), 12},
      {"07/03 23:00", EncodeDateTime(2024, 3, 7, 23, 0, 0, 0), 17},
      {"08/03 00:00", EncodeDate(2024, 3, 8), 40},
      {"08/03 09:00", EncodeDateTime(2024, 3, 8, 9, 0, 0, 0), 30},
      {"09/03 10:00", EncodeDateTime(2024, 3, 9, 10, 0, 0, 0), 15},
      // No daily balance before the day: only the day counts.
      {"01/03 12:00", EncodeDateTime(2024, 3, 1, 12, 0, 0, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.momento);
    EXPECT_DOUBLE_EQ(Saldo(c.valor), c.saldo);
  }
}

TEST_F(SaldoNoMomento, AProductWithoutDailyBalancesHasNone) {
  Movimento('E', "E9", "C1", "2024-03-05", "09:00", "P2", 0, 5);
  EXPECT_EQ(Saldo(EncodeDateTime(2024, 3, 5, 12, 0, 0, 0), u"P2"), 0);
}

class TabelaSaldosLote : public StockFixture {};

TEST_F(TabelaSaldosLote, OneRowPerCentreBatchAndProductAtTheMoment) {
  Lote(5, "L5", "2025-06-30");
  SaldoDiario("C1", 5, "P1", "2024-03-01", 10);
  SaldoDiario("C1", 5, "P1", "2024-02-01", 99);  // older: the latest before the day counts
  SaldoDiario("C1", 6, "P1", "2024-03-01", 1);
  SaldoDiario("C2", 7, "P2", "2024-03-02", 3);
  Movimento('E', "E1", "C1", "2024-03-05", "09:00", "P1", 5, 5);  // before the adjustment
  Movimento('A', "A1", "C1", "2024-03-05", "10:00", "P1", 5, 40);
  Movimento('A', "A0", "C1", "2024-03-05", "08:00", "P1", 5, 70);  // not the latest
  Movimento('E', "E2", "C1", "2024-03-05", "11:00", "P1", 5, 1, 3);
  Movimento('S', "S1", "C1", "2024-03-05", "09:00", "P1", 6, 3);
  Movimento('S', "S2", "C2", "2024-03-05", "09:00", "P3", 0, 2);  // no balance before: from 0
  Movimento('S', "S3", "C1", "2024-03-06", "09:00", "P1", 6, 1);  // another day

  const auto linhas = [](const String& centro, TDateTime momento) {
    std::unique_ptr<TNqTempTable> tabela;
    CarregaSaldosAjusteLote(u"01", centro, momento, tabela);
    String texto;
    for (tabela->First(); !tabela->Eof(); tabela->Next()) {
      for (const Char* campo : {u"EMP_Codigo", u"CES_Codigo", u"LOT_Sequencial", u"PRO_Codigo", u"Quantidade",
                                u"LOT_DESCRICAO", u"LOT_DATAVALIDADE"})
        texto += tabela->FieldByName(campo)->AsString() + u"|";
      texto += u"\n";
    }
    EXPECT_EQ(tabela->IndexFieldNames(), String(IndiceSaldosLote));
    return texto;
  };
  EXPECT_EQ(linhas(u"", EncodeDateTime(2024, 3, 5, 12, 0, 0, 0)),
            u"01|C1|5|P1|43|L5|30/06/2025|\n01|C1|6|P1|-2|||\n01|C2|0|P3|-2|||\n01|C2|7|P2|3|||\n");
  // Up to 10:30 the later entry is left out; one centre only.
  EXPECT_EQ(linhas(u"C1", EncodeDateTime(2024, 3, 5, 10, 30, 0, 0)),
            u"01|C1|5|P1|40|L5|30/06/2025|\n01|C1|6|P1|-2|||\n");
  // Hour 00:00: every adjustment and movement of the day.
  EXPECT_EQ(linhas(u"C1", EncodeDate(2024, 3, 5)), u"01|C1|5|P1|43|L5|30/06/2025|\n01|C1|6|P1|-2|||\n");

  // A table handed in is emptied and refilled in the primary order, then keeps its own.
  std::unique_ptr<TNqTempTable> tabela = CriaTabelaSaldosLote();
  tabela->SetIndexFieldNames(u"EMP_Codigo;PRO_Codigo");
  TNqTempTable* mesma = tabela.get();
  CarregaSaldosAjusteLote(u"01", u"C2", EncodeDate(2024, 3, 5), tabela);
  CarregaSaldosAjusteLote(u"01", u"C2", EncodeDate(2024, 3, 5), tabela);
  EXPECT_EQ(tabela.get(), mesma);
  EXPECT_EQ(tabela->RecordCount(), 2);
  EXPECT_EQ(tabela->IndexFieldNames(), u"EMP_Codigo;PRO_Codigo");
}

}  // namespace
