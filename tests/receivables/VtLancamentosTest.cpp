/*
 * Exercises the functions that write, number, unlink and delete postings in LAN, their
 * apportionment rows in RDL and their origin links in ORL. Several tests first call Posting and
 * use the code it returns as the key for what follows, since the database refuses a row whose
 * posting does not exist. IncluirRDL writes a single row, TInclusaoRDL writes a run of rows for
 * one posting, and GeraRateiosBaixaCartao derives the rows from a receivable's own apportionment.
 * Refusals are checked by their exact text or its beginning, and the tables are read again
 * afterwards to show what was left behind.
 */
#include <gtest/gtest.h>

#include "ContasaReceberFixture.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtLancamentos.h"

namespace {

class Lancamentos : public ContasaReceberFixture {
 protected:
  // The unlinking test lists the whole ACL table, so rows left there from elsewhere would spoil
  // its result.
  void SetUp() override {
    ContasaReceberFixture::SetUp();
    Script("delete from ACL");
  }

  // Inserts a posting of 100 for company 01, establishment 01, on the date, numbered Sequencial.
  static String Posting(TDateTime Data = EncodeDate(2024, 3, 5), std::int32_t Sequencial = 1) {
    String codigo;
    // The new code comes back through the last argument. With the flag before it false, codes are
    // plain counters such as 00000000001, without the year and month.
    IncluirLAN(u"01", u"01", u"CX", u"02", u"3.02", u"Recebimento", u"D", Data, Sequencial, 0, 100, u"E", false,
               codigo);
    return codigo;
  }
};

TEST_F(Lancamentos, OriginLettersByNumber) {
  String letras;
  for (int origem = 0; origem <= 16; ++origem) letras += LetraOrigemLAN(static_cast<std::uint8_t>(origem));
  // The position in the string is the number: 2 gives D, 9 gives M and 14 gives T. These are the
  // letters that IncluirORL stores as LAN_Origem.
  EXPECT_EQ(letras, u"ACDSULHQRMPGOBTIV");
  // Numbers past 16 give the null character, up to the largest value the parameter can hold.
  EXPECT_EQ(LetraOrigemLAN(17), u'\0');
  EXPECT_EQ(LetraOrigemLAN(255), u'\0');
}

TEST_F(Lancamentos, APostingGetsANewCodeRoundedAmountAndNullsForBlankClassification) {
  String primeiro, segundo;
  // 10.006 is stored as 10.01. The blank centre, class and nature become null, and coalesce in the
  // query below makes that visible as the word null.
  IncluirLAN(u"01", u"01", u"CX", u"", u"", u"Hist", u"M", EncodeDate(2024, 3, 5), 7, 1, 10.006, u"", false, primeiro);
  IncluirLAN(u"01", u"01", u"CX", u"02", u"3.02", u"", u"D", EncodeDate(2024, 3, 5), 8, 0, 20, u"E", false, segundo);
  EXPECT_EQ(primeiro, u"00000000001");
  EXPECT_EQ(segundo, u"00000000002");
  EXPECT_EQ(Rows(u"LAN",
                 u"Codigo, EST_Codigo, CON_Codigo, Data, Sequencial, coalesce(CRS_Codigo, 'null') as N_CRS_Codigo, "
                 u"coalesce(CRD_Codigo, 'null') as N_CRD_Codigo, Valor, Origem, Historico, ExportaXW, "
                 u"coalesce(Natureza, 'null') as N_Natureza"),
            u"00000000001|01|CX|05/03/2024|7|null|null|10,01|M|Hist|1|null\n"
            u"00000000002|01|CX|05/03/2024|8|02|3.02|20|D||0|E");
}

TEST_F(Lancamentos, WithThePeriodFlagCodesComeFromTheCounterAndAFailedInsertConsumesItsCode) {
  String codigo;
  // With the flag true the code is the year and month of the date plus a five-digit counter.
  IncluirLAN(u"01", u"01", u"CX", u"", u"", u"", u"M", EncodeDate(2024, 3, 5), 1, 0, 1, u"E", true, codigo);
  EXPECT_EQ(codigo, u"20240300001");
  // An establishment too long for its column: the code is drawn, the insert fails.
  EXPECT_NE(Failure([&] {
              IncluirLAN(u"01", String(30, u'9'), u"CX", u"", u"", u"", u"M", EncodeDate(2024, 3, 5), 1, 0, 1, u"E",
                         true, codigo);
            }),
            u"");
  // The counter belongs to the month and not to the day, so 9 March goes on from 5 March. Number 2
  // went to the failed insert, which leaves 3 for this one.
  IncluirLAN(u"01", u"01", u"CX", u"", u"", u"", u"M", EncodeDate(2024, 3, 9), 1, 0, 1, u"E", true, codigo);
  EXPECT_EQ(codigo, u"20240300003");
  // The counter row holds the last number given out, not the next one.
  EXPECT_EQ(Committed("select CODIGO from KLAN_CODIGO where EMP_CODIGO = '01' and ANOMES = '202403'"), "3");
}

TEST_F(Lancamentos, DeletingAPostingTakesItsApportionmentRowsButLeavesItsLink) {
  const String codigo = Posting();
  IncluirRDL(u"01", codigo, u"01", u"02", u"3.02", u"", 100, u"E", u"");
  IncluirORL(u"01", codigo, 2, u"R1", 1, 1, 0, 0);
  // The rows in RDL go with the posting, but the ORL link written above stays with a code that no
  // longer exists in LAN. A caller that wants the link gone has to remove it separately.
  ExcluirLAN(u"01", codigo);
  EXPECT_EQ(Rows(u"LAN", u"Codigo"), u"");
  EXPECT_EQ(Rows(u"RDL", u"LAN_Codigo"), u"");
  EXPECT_EQ(Rows(u"ORL", u"LAN_Codigo"), codigo);
}

TEST_F(Lancamentos, UnlinkingClearsTheRecordsPostingOnlyInTheKnownTables) {
  Script(
      "insert into ACL (EMP_CODIGO, CODIGO, LAN_CODIGO) values ('01', 'A1', 'L1');"
      "insert into ACL (EMP_CODIGO, CODIGO, LAN_CODIGO) values ('01', 'A2', 'L2')");
  // The second argument is the code of the record in the named table, not the code of the posting.
  // A2 therefore keeps its L2.
  DesvinculaLAN(u"01", u"A1", u"ACL");
  EXPECT_EQ(Rows(u"ACL", u"Codigo, coalesce(LAN_Codigo, 'null') as N_LAN_Codigo"), u"A1|null\nA2|L2");
  // The table named shows escaped: "|" as "\x7C", so the text before the first "|" is the sentence.
  const struct {
    // CRE is a table that exists and is refused all the same, so the check goes by a list of known
    // names and not by whether the table exists. The third case shows that SQL following a known
    // name is refused as well, because the whole text has to match.
    String tabela, mostrada;
  } casos[] = {{u"CRE", u"CRE"},
               {u"ACL set LAN_Codigo = null; --", u"ACL set LAN_Codigo = null; --"},
               {u"", u""},
               {u"ACL|CRE\r\n", u"ACL\\x7CCRE\\r\\n"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(StringToUtf8(c.tabela));
    EXPECT_EQ(Failure([&] { DesvinculaLAN(u"01", u"A2", c.tabela); }),
              u"Tabela sem vínculo com lançamentos: " + c.mostrada + u".");
  }
  // The refused calls named A2, and its posting is still there.
  EXPECT_EQ(Rows(u"ACL", u"Codigo, coalesce(LAN_Codigo, 'null') as N_LAN_Codigo"), u"A1|null\nA2|L2");
}

TEST_F(Lancamentos, PostingNumbersPerDayAndEstablishment) {
  EXPECT_EQ(ProximoSequencialLAN(u"01", u"01", EncodeDate(2024, 3, 5)), 1);
  // Number 4 is stored with nothing before it, so the 5 expected below shows that the next number
  // is the greatest plus one and not a count of postings. The 9 on the following day plays no
  // part, and another establishment or company starts at 1 again.
  Posting(EncodeDate(2024, 3, 5), 4);
  Posting(EncodeDate(2024, 3, 6), 9);
  EXPECT_EQ(ProximoSequencialLAN(u"01", u"01", EncodeDate(2024, 3, 5)), 5);
  EXPECT_EQ(ProximoSequencialLAN(u"01", u"02", EncodeDate(2024, 3, 5)), 1);
  EXPECT_EQ(ProximoSequencialLAN(u"02", u"01", EncodeDate(2024, 3, 5)), 1);
}

TEST_F(Lancamentos, ApportionmentRowsAreNumberedFromZeroAndRounded) {
  const String codigo = Posting();
  EXPECT_EQ(ProximoSequencialRDL(u"01", codigo), 0);
  // Rounding is done row by row: 33.335 becomes 33.34 and 66.665 becomes 66.67, together 100.01
  // for a posting of 100. A caller that splits an amount has to settle the remainder itself before
  // writing the rows.
  IncluirRDL(u"01", codigo, u"01", u"02", u"3.02", u"Parte A", 33.335, u"", u"1.1.01");
  IncluirRDL(u"01", codigo, u"01", u"01.01", u"3.02", u"", 66.665, u"S", u"");
  EXPECT_EQ(ProximoSequencialRDL(u"01", codigo), 2);
  EXPECT_EQ(Rows(u"RDL",
                 u"Sequencial, EST_Codigo, CRS_Codigo, CRD_Codigo, Valor, Historico, "
                 u"coalesce(Natureza, 'null') as N_Natureza, ContaContabil"),
            u"0|01|02|3.02|33,34|Parte A|null|1.1.01\n1|01|01.01|3.02|66,67||S|");
}

TEST_F(Lancamentos, RowsWrittenTogetherGoOnFromThePostingsGreatestAndARefusedRowTakesNoNumber) {
  const String codigo = Posting();
  IncluirRDL(u"01", codigo, u"01", u"02", u"3.02", u"antes", 10, u"E", u"");
  IncluirRDL(u"01", codigo, u"01", u"02", u"3.03", u"antes", 10, u"E", u"");
  // The posting already holds rows 0 and 1, so the run begins at 2.
  TInclusaoRDL linhas(u"01", codigo);
  linhas.Inclui(u"01", u"02", u"3.04", u"A", 1, u"E", u"");
  EXPECT_TRUE(Failure([&] { linhas.Inclui(u"01", u"", u"3.05", u"B", 2, u"E", u""); })
                  .starts_with(u"Erro na inclusão no rateio do lançamento.|\r"));
  // An establishment too long for its column: refused by the database.
  EXPECT_TRUE(Failure([&] { linhas.Inclui(String(30, u'9'), u"02", u"3.04", u"C", 3, u"E", u""); })
                  .starts_with(u"Erro na inclusão no rateio do lançamento.|\r"));
  // Neither refusal moved the count, so this row gets 3 and the numbers stay without a gap.
  // Posting codes drawn from the month's counter behave differently: there a failed insert uses up
  // its number.
  linhas.Inclui(u"01", u"02", u"3.06", u"D", 4.5, u"S", u"1.1");
  EXPECT_EQ(Rows(u"RDL", u"Sequencial, CRD_Codigo, Historico, Valor"),
            u"0|3.02|antes|10\n1|3.03|antes|10\n2|3.04|A|1\n3|3.06|D|4,5");
}

TEST_F(Lancamentos, AnApportionmentRowWithoutCentreOrClassIsRefusedWrapped) {
  const String codigo = Posting();
  // A centre made of one space counts as blank. When both are blank the centre's message comes
  // out, so the centre is checked before the class.
  const struct {
    const char* name;
    String crs, crd, cause;
  } cases[] = {
      {"blank centre", u" ", u"3.02", u"Será necessário reiniciar o procedimento, pois ele será encerrado."},
      {"blank class", u"02", u"", u"Erro: Receita/Despesa não encontrada. Unidade: VtLancamentos Metodo: IncluirRDL"},
      {"both blank: the centre first", u"", u"", u"Será necessário reiniciar o procedimento, pois ele será encerrado."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Caught by type, because a refusal has to be an EExpected; another exception would leave the
    // block and fail the test.
    try {
      IncluirRDL(u"01", codigo, u"01", c.crs, c.crd, u"", 10, u"E", u"");
      ADD_FAILURE() << "no error";
    } catch (const EExpected& e) {
      // The wrapper's sentence comes first, then "|" and a carriage return, then the cause.
      EXPECT_EQ(e.Message(), u"Erro na inclusão no rateio do lançamento.|\r" + c.cause);
    }
  }
  // A database failure is wrapped the same way: a row for a posting that does not exist.
  EXPECT_TRUE(Failure([] {
                IncluirRDL(u"01", u"NONE", u"01", u"02", u"3.02", u"", 10, u"E", u"");
              }).starts_with(u"Erro na inclusão no rateio do lançamento.|\r"));
  EXPECT_EQ(Rows(u"RDL", u"Sequencial"), u"");
}

// A row whose writing meets a dropped connection raises the database's own error, never the
// wrapper's, whose text names another cause.
TEST_F(Lancamentos, AnApportionmentRowThatMeetsADroppedConnectionRaisesTheDatabasesError) {
  // Written while the connection still works, so that the later failure can come from the row
  // alone.
  const String codigo = Posting();
  // Firebird ends a connection when its row is deleted from MON$ATTACHMENTS. The id is that of the
  // current connection, the one the row is about to be written through.
  Script("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " +
         StringToUtf8(Current(u"select current_connection from rdb$database")));
  const String failure = Failure([&] { IncluirRDL(u"01", codigo, u"01", u"02", u"3.02", u"", 10, u"E", u""); });
  EXPECT_NE(failure.find(u"connection shutdown"), String::npos) << StringToUtf8(failure);
  EXPECT_FALSE(failure.starts_with(u"Erro na inclusão no rateio do lançamento.")) << StringToUtf8(failure);
}

TEST_F(Lancamentos, OriginLinksFillTheColumnGroupOfTheirOrigin) {
  const TDateTime baixa = EncodeDate(2024, 3, 5), parcela = EncodeDate(2024, 4, 1);
  // A zero number or date is stored as null. For letter D the date baixa is not kept at all, while
  // H and T keep it in the date column of their own group.
  IncluirORL(u"01", u"L-D", 2, u"R1", 3, 0, baixa, 0);
  // The second date lands in BVP_VCP_Data even for letter S, whose other BVP columns stay null.
  IncluirORL(u"01", u"L-S", 3, u"R1", 3, 2, baixa, parcela);
  IncluirORL(u"01", u"L-H", 6, u"R2", 1, 4, baixa, 0);
  IncluirORL(u"01", u"L-T", 14, u"R3", 2, 5, baixa, 0);
  // For letter P the code goes to CPG_Codigo, and CRE_Codigo stays null.
  IncluirORL(u"01", u"L-P", 10, u"P1", 1, 6, baixa, parcela);
  // The cast gives numbers, dates and nulls one textual form to compare. The %s occurs twice, as
  // column and as alias, so the replacement must cover both.
  const String nulo = u"coalesce(cast(%s as varchar(30)), 'null') as N_%s";
  String colunas = u"LAN_Codigo, LAN_Origem";
  for (const char16_t* coluna : {u"CRE_Codigo", u"BVD_VDR_Sequencial", u"BVD_Sequencial", u"BVH_VHR_Sequencial",
                                 u"BVH_Data", u"BVH_Sequencial", u"BVC_VCR_Sequencial", u"BVC_Data", u"BVC_Sequencial",
                                 u"CPG_Codigo", u"BVP_VCP_Sequencial", u"BVP_Sequencial", u"BVP_VCP_Data"})
    colunas += u", " + StringReplace(nulo, u"%s", coluna, rfReplaceAll);
  EXPECT_EQ(Rows(u"ORL", colunas),
            u"L-D|D|R1|3|null|null|null|null|null|null|null|null|null|null|null\n"
            u"L-H|H|R2|null|null|1|2024-03-05 00:00:00.0000|4|null|null|null|null|null|null|null\n"
            u"L-P|P|null|null|null|null|null|null|null|null|null|P1|1|6|2024-04-01 00:00:00.0000\n"
            u"L-S|S|R1|3|2|null|null|null|null|null|null|null|null|null|2024-04-01 00:00:00.0000\n"
            u"L-T|T|R3|null|null|null|null|null|2|2024-03-05 00:00:00.0000|5|null|null|null|null");
  // Manual postings and unknown origins have no link group: nothing is written.
  for (std::uint8_t origem : {std::uint8_t{0}, std::uint8_t{9}, std::uint8_t{17}}) {
    SCOPED_TRACE(origem);
    EXPECT_NE(Failure([&] { IncluirORL(u"01", u"L-X", origem, u"R1", 1, 1, baixa, 0); }), u"");
  }
  // These are the five links written above; the refused origins added none.
  EXPECT_EQ(Committed("select count(*) from ORL"), "5");
}

TEST_F(Lancamentos, AnAmountIsSplitOverTheReceivablesApportionmentWithTheRemainderLast) {
  // Four receivables: R100 split 30/30/40, R90 split in three equal parts over two establishments,
  // R|0 with rows but no value, and RSEM with a value but no rows.
  Script(
      "insert into CRE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'R100', 100);"
      "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
      "('01', 'R100', '01', 'A', '3.02', 30);"
      "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
      "('01', 'R100', '01', 'B', '3.02', 30);"
      "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
      "('01', 'R100', '01', 'C', '3.03', 40);"
      "insert into CRE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'R90', 90);"
      "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
      "('01', 'R90', '01', 'A', '3.02', 30);"
      "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
      "('01', 'R90', '01', 'B', '3.02', 30);"
      "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
      "('01', 'R90', '02', 'C', '3.02', 30);"
      "insert into CRE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'R|0', 0);"
      "insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values "
      "('01', 'R|0', '01', 'A', '3.02', 30);"
      "insert into CRE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'RSEM', 50)");
  // The codes rise in this order, and the expected listing, which goes by LAN_Codigo, relies on
  // it.
  const String a = Posting(), b = Posting(), c = Posting(), d = Posting();
  // The amount equals the receivable's value, so the shares repeat its rows: 30, 30 and 40. The
  // blank nature is stored as E.
  GeraRateiosBaixaCartao(u"01", a, u"R100", 100, u"", u"", u"", u"", u"1.1", u"H");
  // Each share is 100 * 30 / 90, rounded to 33.33, and the last takes what is left: 100 - 66.66 =
  // 33.34. Class 4.01 and establishment 09 replace those of the receivable's rows, while the blank
  // centre leaves A, B and C in place.
  GeraRateiosBaixaCartao(u"01", b, u"R90", 100, u"4.01", u" ", u"09", u"S", u"", u"");
  // A receivable without apportionment rows is no error: posting c simply gets none, as the
  // listing below shows.
  GeraRateiosBaixaCartao(u"01", c, u"RSEM", 100, u"", u"", u"", u"", u"", u"");
  EXPECT_EQ(Rows(u"RDL",
                 u"LAN_Codigo || '|' || Sequencial, EST_Codigo, CRS_Codigo, CRD_Codigo, Valor, Natureza, "
                 u"Historico, ContaContabil"),
            a + u"|0|01|A|3.02|30|E|H|1.1\n" + a + u"|1|01|B|3.02|30|E|H|1.1\n" + a + u"|2|01|C|3.03|40|E|H|1.1\n" + b +
                u"|0|09|A|4.01|33,33|S||\n" + b + u"|1|09|B|4.01|33,33|S||\n" + b + u"|2|09|C|4.01|33,34|S||");
  // A receivable without value gives no shares; the refusal shows its code escaped.
  EXPECT_EQ(Failure([&] { GeraRateiosBaixaCartao(u"01", d, u"R|0", 100, u"", u"", u"", u"", u"", u""); }),
            u"Contas a Receber R\\x7C0 sem valor para ratear o lançamento.");
  EXPECT_EQ(Committed("select count(*) from RDL where LAN_CODIGO = '" + StringToUtf8(d) + "'"), "0");
}

}  // namespace
