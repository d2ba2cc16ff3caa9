// The stock-balance engine on a real database: which movements a rebuild reads, their order
// within a day, the opening of each rebuilt key, the negative-stock refusal and what it leaves
// behind, whole-company rebuilds and the minimum-stock warnings.
#include <gtest/gtest.h>

#include "SessionLogCapture.h"
#include "StockFixture.h"
#include "commercial/VtReprocessaEstoque.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqQueryUtils.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// The selects of a movement query, one per kind.
std::vector<String> Selects(const String& sql) {
  // The separator includes one space on each side. Further spaces belong to the selects and stay
  // in the pieces, which is why the expected texts begin and end with a space.
  constexpr StringView kUnion = u" union all ";
  std::vector<String> selects;
  std::size_t inicio = 0;
  // Each turn cuts up to the next separator and then jumps past it. The text after the last
  // separator is added below, so a query without a union gives one piece.
  for (std::size_t fim; (fim = sql.find(kUnion, inicio)) != String::npos; inicio = fim + kUnion.size())
    selects.push_back(sql.substr(inicio, fim - inicio));
  selects.push_back(sql.substr(inicio));
  return selects;
}

// Checks the SQL text alone, without a database: the filter's conditions must be repeated in each
// select of the union, under that select's own column names.
TEST(ConsultaMovimentos, EachKindsSelectCarriesTheConditionsOfTheDocument) {
  TFiltroMovimentos filtro;
  // The quote in the code must come out doubled, as 'P''1', or it would end the SQL literal.
  filtro.Produto = u"P'1";
  filtro.Lote = 7;
  filtro.Centro = u"C1";
  filtro.DataInicial = EncodeDateTime(2024, 3, 5, 0, 0, 0, 0);
  filtro.Documento = u"S1";
  const std::vector<String> documento = Selects(MontaConsultaMovimentos(u"01", u"S", &filtro));
  // Asserted because the pieces are then read by position, up to index 6.
  ASSERT_EQ(documento.size(), 7u);
  // The document S1 is an issue, so only the select of issues leaves it out. The date literal puts
  // the month first: 5 March is 03/05/2024.
  EXPECT_EQ(documento[2],
            u" select 'S' as Tipo, SIT.CES_Codigo, ISI.PRO_Codigo, SIT.Data, SIT.Hora, ISI.QTDE as Quantidade, "
            u"Cast(1 as double precision) as FATORCONVERSAO, ISI.LOT_SEQUENCIAL   from SIT inner join ISI on "
            u"SIT.EMP_Codigo = ISI.EMP_Codigo and SIT.Codigo = ISI.SIT_Codigo  where SIT.EMP_Codigo = '01'   and "
            u"ISI.PRO_Codigo = 'P''1'  and ISI.LOT_Sequencial = 7  and SIT.CES_Codigo = 'C1' and SIT.Data >= "
            u"'03/05/2024 00:00:00' and ISI.SIT_Codigo <> 'S1' ");
  // Another kind: its own centre column, no exclusion; the order closes the last select.
  EXPECT_EQ(documento[3],
            u" select 'O' as Tipo, TES.CES_Origem as CES_Codigo, ITE.PRO_Codigo, TES.Data, TES.Hora, "
            u"ITE.Quantidade, Cast(1 as double precision) as FATORCONVERSAO, ITE.LOT_SEQUENCIAL   from TES inner "
            u"join ITE on TES.EMP_Codigo = ITE.EMP_Codigo and TES.Codigo = ITE.TES_Codigo  where TES.EMP_Codigo = "
            u"'01'   and ITE.PRO_Codigo = 'P''1'  and ITE.LOT_Sequencial = 7  and TES.CES_Origem = 'C1' and "
            u"TES.Data >= '03/05/2024 00:00:00' ");
  // The numbers are positions in the select list: product, centre, batch, date and hour. Rows of
  // one balance key therefore come together and in time order, which a running balance needs.
  EXPECT_TRUE(
      EndsStr(u"and IDF.LOT_Sequencial = 7  and DIF.CES_Codigo = 'C1' and DIF.Data >= "
              u"'03/05/2024 00:00:00'  order by 3,2,8,4,5",
              documento[6]));

  // Batch 0 and no centre: those conditions left out; the whole company: none at all.
  filtro.Lote = 0;
  filtro.Centro.clear();
  // The product and date conditions stay, since only the batch and the centre were emptied. Index
  // 1 is the select of entries.
  EXPECT_TRUE(
      EndsStr(u"where ENT.EMP_Codigo = '01'   and IEN.PRO_Codigo = 'P''1' and ENT.Data >= "
              u"'03/05/2024 00:00:00' ",
              Selects(MontaConsultaMovimentos(u"01", u"S", &filtro))[1]));
  // A null filter stands for the whole company, leaving only the company condition.
  EXPECT_TRUE(EndsStr(u"where ENT.EMP_Codigo = '01'  ", Selects(MontaConsultaMovimentos(u"01", u"S", nullptr))[1]));
}

// Supplies one product that may not go below zero and two stock centres. Tests that need another
// product or a batch add it themselves.
class Reprocessamento : public StockFixture {
 protected:
  void SetUp() override {
    StockFixture::SetUp();
    Produto("P1", "Papel A4");
    Centro("C1", "Almoxarifado Central");
    Centro("C2", "Filial");
  }
};

// Two lines of 3 and 4 for the same key count as one movement of 7: the opening 10 of 1 March
// becomes 3 on 5 March.
TEST_F(Reprocessamento, LinesOfOneProductAndBatchMoveOnceByTheirSum) {
  SaldoDiario("C1", 0, "P1", "2024-03-01", 10);
  // Stored before the start day: already in the daily balance, not read again.
  Movimento('E', "E0", "C1", "2024-03-01", "08:00", "P1", 0, 10);
  Movimento('S', "S1", "C1", "2024-03-05", "10:00", "P1", 0, 3);
  Movimento('S', "S1", "C1", "2024-03-05", "10:00", "P1", 0, 4);
  Reprocessa("S", "S1");
  EXPECT_EQ(SaldosGravados(), "C1|0|P1|01/03/2024|10.00\nC1|0|P1|05/03/2024|3.00");

  // An entry moves by the first line's factor, a fraction taken as it is.
  Movimento('E', "E1", "C1", "2024-03-06", "09:00", "P1", 0, 2, 2.5);
  Movimento('E', "E1", "C1", "2024-03-06", "09:00", "P1", 0, 1, 4);
  Reprocessa("E", "E1");
  EXPECT_EQ(SaldosGravados(), "C1|0|P1|01/03/2024|10.00\nC1|0|P1|05/03/2024|3.00\nC1|0|P1|06/03/2024|10.50");
}

// Calls the engine directly, not through the fixture's helper, so that the test owns the item
// dataset and can look at its position afterwards.
TEST_F(Reprocessamento, TheItemRowsKeepTheirPositionAndAnEntryWithoutFactorIsRefused) {
  Movimento('S', "S1", "C1", "2024-03-05", "10:00", "P1", 0, 3);
  Movimento('S', "S1", "C1", "2024-03-05", "10:00", "P1", 0, 4);
  SaldoDiario("C1", 0, "P1", "2024-03-01", 10);
  const std::unique_ptr<TNqQuery> cabecalho = OpenSQL(u"select * from SIT where CODIGO = 'S1'");
  const std::unique_ptr<TNqQuery> itens = OpenSQL(u"select * from ISI where SIT_CODIGO = 'S1' order by SEQUENCIAL");
  // Moves to the second item, so that a rebuild which left the dataset at the first or last
  // position it visited could be told from one that restores it, at least for the first.
  itens->Next();
  const auto reprocessa = [&](const String& tipo, TNqField* fator) {
    ReprocessaSaldosLote(
        u"01", true, false, itens.get(), cabecalho->FieldByName(u"DATA"), cabecalho->FieldByName(u"HORA"),
        cabecalho->FieldByName(u"CES_CODIGO"), itens->FieldByName(u"PRO_CODIGO"), itens->FieldByName(u"LOT_SEQUENCIAL"),
        itens->FieldByName(u"QTDE"), cabecalho->FieldByName(u"DATA")->AsDateTime(), tipo, false, 0, fator);
  };
  // An entry's quantity is converted by its factor, so a null factor field is refused before any
  // balance is written.
  EXPECT_EQ(Failure([&] { reprocessa(u"E", nullptr); }),
            u"Processo de reprocessar estoque foi executado da forma incorreta, favor procurar o suporte.");
  EXPECT_EQ(SaldosGravados(), "C1|0|P1|01/03/2024|10.00");

  // An issue needs no factor. Both items are counted, 10 - 7 = 3, even though the dataset stood on
  // the second one when the call began.
  reprocessa(u"S", nullptr);
  EXPECT_EQ(itens->FieldByName(u"SEQUENCIAL")->AsInteger(), 2);
  EXPECT_EQ(SaldosGravados(), "C1|0|P1|01/03/2024|10.00\nC1|0|P1|05/03/2024|3.00");
}

// An adjustment sets the balance instead of adding to it, which makes the order within the day
// visible. An issue of 5 before it is lost: 20 - 5 = 15, set to 50, plus 7 is 57. After it the
// issue counts: 50 - 5 + 7 = 52.
TEST_F(Reprocessamento, TheDocumentPrecedesStoredMovementsOfItsDayAndHourAndFollowsEarlierHours) {
  // An adjustment at 10:00 counts 50; an entry at 12:00 adds 7.
  struct Case {
    const char* hora;
    const char* dia;
  };
  const Case cases[] = {
      {"09:00", "C1|0|P1|05/03/2024|57.00"},  // before the adjustment: overwritten
      {"10:00", "C1|0|P1|05/03/2024|57.00"},  // same hour: the document first
      {"10:30", "C1|0|P1|05/03/2024|52.00"},  // after the adjustment, before the entry
      {"12:00", "C1|0|P1|05/03/2024|52.00"},  // same hour as the entry: the document first
      {"13:00", "C1|0|P1|05/03/2024|52.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hora);
    // The cases share one database, so movements and balances are removed before each. Items go
    // before their headers.
    Script(
        "delete from ISI; delete from SIT; delete from IAE; delete from AET; delete from IEN; delete from ENT;"
        "delete from SDP");
    SaldoDiario("C1", 0, "P1", "2024-03-01", 20);
    Movimento('A', "A1", "C1", "2024-03-05", "10:00", "P1", 0, 50);
    Movimento('E', "E1", "C1", "2024-03-05", "12:00", "P1", 0, 7);
    Movimento('S', "S1", "C1", "2024-03-05", c.hora, "P1", 0, 5);
    Reprocessa("S", "S1");
    EXPECT_EQ(SaldosGravados(), std::string("C1|0|P1|01/03/2024|20.00\n") + c.dia);
  }
}

// All three movements share the first instant of the day, where the document's own row and the
// stored ones could be confused. Counted once each they give 20 + 5 - 2 - 1 = 22; S1 taken twice
// would give 21.
TEST_F(Reprocessamento, AnIssueStampedAtMidnightBesideOtherMidnightMovementsCountsEachOnce) {
  SaldoDiario("C1", 0, "P1", "2024-03-01", 20);
  Movimento('E', "E1", "C1", "2024-03-05", "00:00", "P1", 0, 5);
  Movimento('S', "S0", "C1", "2024-03-05", "00:00", "P1", 0, 2);
  Movimento('S', "S1", "C1", "2024-03-05", "00:00", "P1", 0, 1);
  Reprocessa("S", "S1");
  EXPECT_EQ(SaldosGravados(), "C1|0|P1|01/03/2024|20.00\nC1|0|P1|05/03/2024|22.00");
}

// Each combination of centre, batch and product carries its own running balance. A batch-0 line
// widens what is read to other batches, but their quantities are never mixed with its own.
TEST_F(Reprocessamento, EachRebuiltBatchOpensFromItsOwnBalanceAndIsReadOnce) {
  SaldoDiario("C1", 0, "P1", "2024-03-01", 10);
  SaldoDiario("C1", 5, "P1", "2024-03-01", 100);
  SaldoDiario("C2", 5, "P1", "2024-03-01", 1000);
  Movimento('S', "S0", "C1", "2024-03-05", "08:00", "P1", 5, 1);
  // A batch-0 line reads every batch of the product in the centre.
  Movimento('S', "S1", "C1", "2024-03-05", "09:00", "P1", 0, 2);
  // Batch 0 goes from 10 to 8. Batch 5 in C1 is rebuilt too and takes S0 from its own opening: 100
  // - 1 = 99. Batch 5 in C2 gets no new row.
  Reprocessa("S", "S1");
  EXPECT_EQ(SaldosGravados(),
            "C1|0|P1|01/03/2024|10.00\nC1|0|P1|05/03/2024|8.00\nC1|5|P1|01/03/2024|100.00\n"
            "C1|5|P1|05/03/2024|99.00\nC2|5|P1|01/03/2024|1000.00");

  // A batch-0 line beside a batched line of the same product: batch 5's later movement counts
  // once.
  Movimento('S', "S3", "C1", "2024-03-07", "09:00", "P1", 5, 1);
  Movimento('S', "S2", "C1", "2024-03-06", "09:00", "P1", 0, 1);
  Movimento('S', "S2", "C1", "2024-03-06", "09:00", "P1", 5, 3);
  // Batch 5 is reached twice, by the batch-0 line and by its own. It must still run 99 - 3 = 96 on
  // the 6th and 96 - 1 = 95 on the 7th; S3 read twice would give 94.
  Reprocessa("S", "S2");
  EXPECT_EQ(SaldosGravados(),
            "C1|0|P1|01/03/2024|10.00\nC1|0|P1|05/03/2024|8.00\nC1|0|P1|06/03/2024|7.00\n"
            "C1|5|P1|01/03/2024|100.00\nC1|5|P1|05/03/2024|99.00\nC1|5|P1|06/03/2024|96.00\n"
            "C1|5|P1|07/03/2024|95.00\nC2|5|P1|01/03/2024|1000.00");
}

// A transfer is rebuilt in two calls, O for the centre it leaves and D for the one it enters.
// Within one centre the 4 taken out come back, so the day is stored with the unchanged 10.
TEST_F(Reprocessamento, ATransferWithinOneCentreLeavesItsBalancesAsTheyWere) {
  SaldoDiario("C1", 0, "P1", "2024-03-01", 10);
  Movimento('O', "T1", "C1", "2024-03-05", "09:00", "P1", 0, 4);
  Reprocessa("O", "T1");
  Reprocessa("D", "T1");
  EXPECT_EQ(SaldosGravados(), "C1|0|P1|01/03/2024|10.00\nC1|0|P1|05/03/2024|10.00");

  // Between two centres: out of the origin, into the destination.
  Movimento('O', "T2", "C1", "2024-03-06", "09:00", "P1", 0, 3, 1, "C2");
  Reprocessa("O", "T2");
  Reprocessa("D", "T2");
  // C2 has no earlier balance for this key, so it opens from zero and ends at 3, while C1 falls
  // from 10 to 7.
  EXPECT_EQ(SaldosGravados(),
            "C1|0|P1|01/03/2024|10.00\nC1|0|P1|05/03/2024|10.00\nC1|0|P1|06/03/2024|7.00\nC2|0|P1|06/03/2024|3.00");
}

// The new issue is covered on its own day, 10 - 5 = 5. The refusal comes from the stored issue of
// 10 March, 5 - 8 = -3, so a rebuild must check every later day and not just the document's.
TEST_F(Reprocessamento, ABackDatedIssueTurningALaterIssueNegativeIsRefusedAndLeavesTheBalances) {
  Lote(7, "L-2024-07");
  SaldoDiario("C1", 7, "P1", "2024-03-01", 10);
  Movimento('S', "S0", "C1", "2024-03-10", "08:00", "P1", 7, 8);
  SaldoDiario("C1", 7, "P1", "2024-03-10", 2);
  const std::string antes = SaldosGravados();
  Movimento('S', "S1", "C1", "2024-03-05", "15:00", "P1", 7, 5);

  // The message names the later day and movement that fail, with product, batch and centre by name
  // instead of code. Its lines are parted by a carriage return alone, and its numbers use a
  // decimal comma.
  const String esperado =
      u"Esta movimentação tornará o saldo negativo nas seguintes condições:\r  Produto: Papel A4\r"
      u"  Lote: L-2024-07\r"
      u"  Centro de Estoque: Almoxarifado Central\r  Data: 10/03/2024\r  Saldo Anterior: 5,00\r"
      u"  Quantidade Movimentada: 8,00\r  Saldo Final: -3,00";
  // Caught by type here, because the refusal must be an EExpected and not just carry the right
  // text.
  try {
    Reprocessa("S", "S1");
    ADD_FAILURE() << "no refusal";
  } catch (const EExpected& e) {
    EXPECT_EQ(e.Message(), esperado);
  }
  // Without a host transaction: nothing deleted, nothing left open.
  EXPECT_EQ(SaldosGravados(), antes);
  EXPECT_FALSE(Connection()->InTransaction());

  // Inside the host's transaction only the engine's work is taken back; the host's stays.
  facade_->StartTransaction();
  // With S1's five units out of the way, S2 leads to the same figures: 10 - 5 = 5, then 5 - 8 =
  // -3. Otherwise the balance before 10 March would be 0 and the message would differ.
  Script("delete from ISI where SIT_CODIGO = 'S1'");
  // An unrelated row stands for the host's own work, to tell a partial undo from a rollback of
  // everything.
  ExecSQLText(u"insert into GIT (EMP_CODIGO, CODIGO, NOME) values ('01', 'G1', 'Papéis')");
  Movimento('S', "S2", "C1", "2024-03-06", "15:00", "P1", 7, 5);
  EXPECT_EQ(Failure([&] { Reprocessa("S", "S2"); }), esperado);
  EXPECT_TRUE(Connection()->InTransaction());
  EXPECT_EQ(StringToUtf8(Saldos()), antes);
  EXPECT_EQ(Current(u"select count(*) from GIT"), u"1");
  facade_->Rollback();
  // After the host's rollback the row is gone, which proves that the engine did not commit the
  // host's transaction along the way.
  EXPECT_EQ(Committed("select count(*) from GIT"), "0");
}

// A product without its PRO row has no negative-stock flag to read: every kind refuses it by its
// code and leaves the balances as they were.
TEST_F(Reprocessamento, AProductWithoutItsRowIsRefusedByItsCodeForEveryKind) {
  SaldoDiario("C1", 0, "P1", "2024-03-01", 10);
  const std::string antes = SaldosGravados();
  for (const char tipo : {'S', 'E', 'O', 'D', 'C', 'F'}) {
    const std::string documento = std::string("X") + tipo;
    SCOPED_TRACE(documento);
    // Each kind gets its own document code, such as XS or XE, because the documents of earlier
    // turns stay stored. Product P9 was never created.
    Movimento(tipo, documento, "C1", "2024-03-05", "10:00", "P9", 0, 1);
    // The part before the bar is the message, and the part after it gives the column, the code and
    // the company.
    EXPECT_EQ(ExpectedFailure([&] { Reprocessa(std::string(1, tipo), documento); }),
              u"Item P9 não cadastrado.|PRO_CODIGO: PRO has no row with the code P9 in company 01");
    EXPECT_EQ(SaldosGravados(), antes);
    EXPECT_FALSE(Connection()->InTransaction());
  }
}

// The third argument of Produto allows a negative balance, so 1 - 4 = -3 is stored where P1 would
// be refused.
TEST_F(Reprocessamento, AProductAllowedBelowZeroIsStoredNegative) {
  Produto("P2", "Tinta", true);
  SaldoDiario("C1", 0, "P2", "2024-03-01", 1);
  Movimento('S', "S1", "C1", "2024-03-05", "10:00", "P2", 0, 4);
  Reprocessa("S", "S1");
  EXPECT_EQ(SaldosGravados(), "C1|0|P2|01/03/2024|1.00\nC1|0|P2|05/03/2024|-3.00");
}

// The rebuild starts from the movements alone and ignores stored balances. P1 reaches 10 - 15 = -5
// without a refusal although it may not go negative, and P2 is set to 40 and falls to 39.
TEST_F(Reprocessamento, AZeroDateRebuildsTheWholeCompanyUnchecked) {
  Produto("P2", "Tinta");
  Movimento('E', "E1", "C1", "2024-03-01", "08:00", "P1", 0, 10);
  Movimento('S', "S1", "C1", "2024-03-02", "08:00", "P1", 0, 15);
  Movimento('A', "A1", "C2", "2024-03-03", "08:00", "P2", 3, 40);
  Movimento('S', "S2", "C2", "2024-03-03", "09:00", "P2", 3, 1);
  // Stale rows of the company go; another company's stay.
  SaldoDiario("C1", 0, "P1", "2024-02-01", 99);
  SaldoDiario("C2", 3, "P2", "2024-03-03", 99);
  Script(
      "insert into SDP (EMP_CODIGO, CES_CODIGO, LOT_SEQUENCIAL, PRO_CODIGO, DATA, QUANTIDADE) "
      "values ('02', 'C1', 0, 'P1', '2024-02-01', 5)");
  // The zero in the date argument selects the whole company. The document still passed here does
  // not narrow it, as the rows of P2 in C2 show.
  Reprocessa("S", "S1", 0);
  EXPECT_EQ(SaldosGravados(),
            "C1|0|P1|01/03/2024|10.00\nC1|0|P1|02/03/2024|-5.00\nC2|3|P2|03/03/2024|39.00\n"
            "C1|0|P1|01/02/2024|5.00");  // company 02's
}

// Only a header is stored, without any item to say which key to rebuild. The call must return
// quietly, with no new daily row and no transaction left open. The hour is written on 30 December
// 1899, day zero of TDateTime.
TEST_F(Reprocessamento, ADocumentWithoutItemsChangesNothing) {
  SaldoDiario("C1", 0, "P1", "2024-03-01", 10);
  Script(
      "insert into SIT (EMP_CODIGO, CODIGO, CES_CODIGO, DATA, HORA) values ('01', 'S1', 'C1', '2024-03-01', "
      "'1899-12-30 08:00:00')");
  Reprocessa("S", "S1");
  EXPECT_EQ(SaldosGravados(), "C1|0|P1|01/03/2024|10.00");
  EXPECT_FALSE(Connection()->InTransaction());
}

// Replaces the delivery of warnings with a collector. Two addresses belong to operation 34 and one
// to 35, which must not receive these warnings. C2's minimum of 50 would make nearly every balance
// warn if the centre were ignored.
class AvisoEstoqueMinimo : public Reprocessamento {
 protected:
  void SetUp() override {
    Reprocessamento::SetUp();
    Script(
        "insert into DAE (EMP_CODIGO, AEM_OPERACAO, EMAIL) values ('01', 34, 'compras@papel.com.br');"
        "insert into DAE (EMP_CODIGO, AEM_OPERACAO, EMAIL) values ('01', 34, 'estoque@papel.com.br');"
        "insert into DAE (EMP_CODIGO, AEM_OPERACAO, EMAIL) values ('01', 35, 'outro@papel.com.br');"
        "insert into EPR (EMP_CODIGO, PRO_CODIGO, CES_CODIGO, ESTOQUEMINIMO) values ('01', 'P1', 'C1', 5);"
        "insert into EPR (EMP_CODIGO, PRO_CODIGO, CES_CODIGO, ESTOQUEMINIMO) values ('01', 'P1', 'C2', 50)");
    SaldoDiario("C1", 0, "P1", "2024-03-01", 10);
    SetNotificadorEstoqueMinimo([this](const TAvisoEstoqueMinimo& aviso) { avisos_.push_back(aviso); });
  }
  std::vector<TAvisoEstoqueMinimo> avisos_;
};

TEST_F(AvisoEstoqueMinimo, EveryDailyBalanceBelowTheMinimumWarnsTheRecipients) {
  // The balance falls from 10 to exactly 5. The comparison is strict, so reaching the minimum
  // gives no warning.
  Movimento('S', "S1", "C1", "2024-03-05", "10:00", "P1", 0, 5);  // 5: the minimum itself
  Reprocessa("S", "S1");
  EXPECT_TRUE(avisos_.empty());

  // S0 is only stored, not rebuilt by itself. The rebuild of S2 then reaches it: 5 - 2 = 3 on the
  // 6th and 3 - 1 = 2 on the 7th, one warning for each day.
  Movimento('S', "S0", "C1", "2024-03-07", "10:00", "P1", 0, 1);
  Movimento('S', "S2", "C1", "2024-03-06", "10:00", "P1", 0, 2);
  Reprocessa("S", "S2");  // 3 on the 6th, 2 on the 7th
  ASSERT_EQ(avisos_.size(), 2u);
  EXPECT_EQ(avisos_[0].Destinatarios, (std::vector<String>{u"compras@papel.com.br", u"estoque@papel.com.br"}));
  ASSERT_EQ(avisos_[0].Linhas.size(), 6u);
  EXPECT_EQ(avisos_[0].Linhas[0], u"Usuário - DARUZ");
  // Only the label is compared, as the rest of the line is not fixed by the test.
  EXPECT_TRUE(StartsStr(u"Data - ", avisos_[0].Linhas[1]));
  EXPECT_EQ(std::vector<String>(avisos_[0].Linhas.begin() + 2, avisos_[0].Linhas.end()),
            (std::vector<String>{u"Centro de Estoque - C1", u"Item - P1", u"Saldo - 3", u"Estoque Minimo - 5"}));
  EXPECT_EQ(avisos_[1].Linhas[4], u"Saldo - 2");

  // Entries never warn, however low the balance.
  avisos_.clear();
  // The entry brings the balance to 2 + 1 = 3, still under the minimum of 5, so it is the kind of
  // movement that keeps the warning away.
  Movimento('E', "E1", "C1", "2024-03-08", "10:00", "P1", 0, 1);
  Reprocessa("E", "E1");
  EXPECT_TRUE(avisos_.empty());
}

// P2 has no minimum row, so zero is its limit: 1 - 1 = 0 stays silent and 0 - 1 = -1 warns. It has
// to be allowed below zero, or the rebuild would be refused before any warning.
TEST_F(AvisoEstoqueMinimo, AProductWithoutMinimumWarnsOnlyBelowZeroAndAFailedDeliveryIsLogged) {
  Produto("P2", "Tinta", true);
  SaldoDiario("C1", 0, "P2", "2024-03-01", 1);
  Movimento('S', "S1", "C1", "2024-03-05", "10:00", "P2", 0, 1);
  Reprocessa("S", "S1");
  EXPECT_TRUE(avisos_.empty());
  Movimento('S', "S2", "C1", "2024-03-06", "10:00", "P2", 0, 1);
  Reprocessa("S", "S2");
  ASSERT_EQ(avisos_.size(), 1u);
  EXPECT_EQ(avisos_[0].Linhas[4], u"Saldo - -1");

  SessionLogCapture log;
  // A delivery that throws must not undo the rebuild: the balance -1 - 1 = -2 is still stored, and
  // the failure goes to the session log with centre, product and cause.
  SetNotificadorEstoqueMinimo([](const TAvisoEstoqueMinimo&) { throw Exception(u"servidor de e-mail fora do ar"); });
  Movimento('S', "S3", "C1", "2024-03-07", "10:00", "P2", 0, 1);
  Reprocessa("S", "S3");
  EXPECT_NE(SaldosGravados().find("C1|0|P2|07/03/2024|-2.00"), std::string::npos);
  bool logged = false;
  for (const String& line : log.Lines())
    logged = logged || line == u"Falha ao enviar o aviso de estoque mínimo (C1, P2): servidor de e-mail fora do ar";
  EXPECT_TRUE(logged);
}

TEST_F(AvisoEstoqueMinimo, TheDefaultDeliveryWritesTheWarningToTheSessionLog) {
  // A null notifier brings back the built-in delivery, replacing the collector set by the fixture.
  SetNotificadorEstoqueMinimo(nullptr);
  SessionLogCapture log;
  // 10 - 6 = 4 lies below the minimum of 5. The built-in delivery writes a single text with all
  // recipients joined by semicolons.
  Movimento('S', "S1", "C1", "2024-03-05", "10:00", "P1", 0, 6);
  Reprocessa("S", "S1");
  const String text = log.Text();
  EXPECT_NE(text.find(u"Aviso de estoque mínimo para compras@papel.com.br; estoque@papel.com.br"), String::npos);
  EXPECT_NE(text.find(u"Saldo - 4"), String::npos);
}

}  // namespace
