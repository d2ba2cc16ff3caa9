/*
 * Runs the generators of sequential codes against a real database and compares the codes they
 * give, the counter rows they leave and the errors they raise. In plain mode a code is the
 * greatest stored number plus one; in counter mode a row per company and period is kept too, and
 * the greater of row and data decides. Tests seed tables by script, draw through Receivables or a
 * direct call, then read the counter back as committed data. Many also check that no transaction
 * stays open. Two tests draw from two attachments at once to show that codes do not repeat.
 */
#include "facade/VtSequencial.h"

#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EntityHelpersFixture.h"
#include "facade/VtClasses.h"
#include "framework/data/NqOneShotQueries.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/DateTime.h"

namespace {

// The message of the EGeracaoSequenciais that action raises; nullopt when it raises nothing.
std::optional<String> Falha(const std::function<void()>& action) {
  // Just the generator's own refusal is turned into a value. Another exception, such as a database
  // error, passes through and fails the test that called.
  try {
    action();
  } catch (const EGeracaoSequenciais& e) {
    return e.Message();
  }
  return std::nullopt;
}

// A receivable code through the counter KCRE_Codigo of company 01 (result 11, sequence 5).
struct Receivables {
  // Not owned: the connection must outlive this object and the queries its draws make.
  TNqServerConnection* connection;
  // The period does double duty: it opens the code and is also the AnoMes value of the counter's
  // key.
  String prefix = u"202401";
  // The whole code, period included: 6 characters of period and 5 of sequence make 11. A test that
  // changes one length must change the other to match, as 8 and 2 do.
  int resultLength = 11;
  int sequenceLength = 5;
  // A list of quoted SQL literals separated by commas; a bare code is refused.
  String excluded{};
  // Decides what a full period does: true looks for an unused number inside it, false goes on to a
  // later period.
  bool fillGaps = true;

  // A new query serves each draw, so nothing carries over from one draw to the next but what the
  // database holds. The key columns and their values are two lists split by semicolons and matched
  // by position: EMP_Codigo with 01, AnoMes with 202401.
  String Draw() const {
    TNqQuery query(nullptr);
    query.SetServer(connection);
    String code;
    GeraSequencial(&query, true, prefix, u"KCRE_Codigo", u"CRE", u"Codigo", u"Codigo", u"EMP_Codigo;AnoMes",
                   u"01;" + prefix, u"EMP_Codigo", u"01", resultLength, sequenceLength, 12, excluded, fillGaps, code);
    return code;
  }
  // Quantidade codes from one call.
  std::vector<String> DrawMany(int quantidade) const {
    // Takes the same arguments as Draw so that the two can be compared. The vector may come back
    // shorter than quantidade when the period is close to its end.
    TNqQuery query(nullptr);
    query.SetServer(connection);
    std::vector<String> codes;
    GeraSequenciais(&query, true, prefix, u"KCRE_Codigo", u"CRE", u"Codigo", u"Codigo", u"EMP_Codigo;AnoMes",
                    u"01;" + prefix, u"EMP_Codigo", u"01", resultLength, sequenceLength, 12, excluded, fillGaps,
                    quantidade, codes);
    return codes;
  }
};

class Sequencial : public EntityHelpersFixture {
 protected:
  // Handed out by value, so a test can change lengths or flags on its own copy while the rest keep
  // their defaults.
  Receivables Cre() const { return Receivables{.connection = Connection()}; }
  static void AddReceivables(std::initializer_list<const char*> codes) {
    // The inserts are joined and run as one script. The codes go in unescaped, so they must not
    // contain an apostrophe.
    std::string script;
    for (const char* code : codes)
      script += std::string("insert into CRE (EMP_CODIGO, CODIGO) values ('01', '") + code + "');";
    Script(script);
  }
  // Reads committed data, so a draw inside an open transaction does not show here. A missing row
  // gives an empty text, which differs from a counter at "0".
  static std::string Counter(const std::string& period) {
    return Committed("select CODIGO from KCRE_CODIGO where EMP_CODIGO = '01' and ANOMES = '" + period + "'");
  }
};

TEST_F(Sequencial, WithoutTheFlagTheRegistryMaximumPlusOneIsPaddedAndNoCounterIsTouched) {
  Script("insert into COB (EMP_CODIGO, CODIGO) values ('01', '0041');"
         "insert into COB (EMP_CODIGO, CODIGO) values ('02', '0077')");
  TNqQuery query(nullptr);
  query.SetServer(Connection());
  String code;
  // The counter named here does not even exist: with the flag off it is never read.
  GeraSequencial(&query, false, u"", u"KCOB_Codigo", u"COB", u"Codigo", u"Codigo", u"EMP_Codigo", u"01",
                 u"EMP_Codigo", u"01", 4, 4, 12, u"", true, code);
  // The 0077 of company 02 is greater but belongs to another company, so the result is 41 + 1,
  // padded to four digits.
  EXPECT_EQ(code, u"0042");
  EXPECT_FALSE(Connection()->InTransaction());

  // With no rows left the numbering starts at 1. The counter's name and key are left empty as
  // well, which plain mode accepts.
  Script("delete from COB");
  GeraSequencial(&query, false, u"", u"", u"COB", u"Codigo", u"Codigo", u"", u"", u"EMP_Codigo", u"01", 4, 4, 12,
                 u"", true, code);
  EXPECT_EQ(code, u"0001");

  // A code of size 6.
  Script("insert into CLI (EMP_CODIGO, CODIGO) values ('01', '000041')");
  GeraSequencial(&query, false, u"", u"", u"CLI", u"Codigo", u"Codigo", u"", u"", u"EMP_Codigo", u"01", 6, 6, 12,
                 u"", true, code);
  EXPECT_EQ(code, u"000042");
}

TEST_F(Sequencial, PlainModeRaisesWhenTheNumberOutgrowsTheCode) {
  Script("insert into COB (EMP_CODIGO, CODIGO) values ('01', '999')");
  TNqQuery query(nullptr);
  query.SetServer(Connection());
  // Starts with a value to show that a failed draw empties it, so a caller that swallows the error
  // does not go on with an old code. The next number, 1000, needs four digits where three fit.
  String code = u"old";
  EXPECT_EQ(Falha([&] {
              GeraSequencial(&query, false, u"", u"", u"COB", u"Codigo", u"Codigo", u"", u"", u"EMP_Codigo", u"01", 3,
                             3, 12, u"", true, code);
            }),
            u"Erro na geração do novo sequencial.|Erro na geração de código (máximo atingido).");
  EXPECT_EQ(code, u"");
}

TEST_F(Sequencial, AnEmptyCounterStartsThePeriodAndGetsItsRow) {
  EXPECT_EQ(Cre().Draw(), u"20240100001");
  EXPECT_EQ(Counter("202401"), "1");
  // No CRE row was written after the first draw, so the 2 can come from the counter row alone.
  EXPECT_EQ(Cre().Draw(), u"20240100002");
  EXPECT_EQ(Counter("202401"), "2");
  EXPECT_FALSE(Connection()->InTransaction());
}

TEST_F(Sequencial, TheGreaterOfCounterAndDataWins) {
  Script("insert into KCRE_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values ('01', '202401', 57)");
  AddReceivables({"20240100060", "20240200099"});
  // The data's 60 beats the counter's 57, giving 61. The 99 of 202402 is greater still but belongs
  // to another period.
  EXPECT_EQ(Cre().Draw(), u"20240100061");
  EXPECT_EQ(Counter("202401"), "61");

  // Now the counter is ahead: 80 against the data's 60, so the draw gives 81.
  Script("update KCRE_CODIGO set CODIGO = 80");
  EXPECT_EQ(Cre().Draw(), u"20240100081");
}

// A draw whose counter statement meets a dropped connection raises the database's own error, never
// the draw's own refusal after its passes ("Não foi possível a geração de um novo sequencial.").
TEST_F(Sequencial, ADrawThatMeetsADroppedConnectionRaisesTheDatabasesError) {
  // Every lock of the counter has the engine delete its attachment through another one.
  Script("insert into KCRE_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values ('01', '202401', 5);"
         "set term ^ ;"
         "create trigger KCRE_CAI for KCRE_CODIGO before update as begin "
         "execute statement 'delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ' || current_connection "
         "on external '" + database_->Path() + "' as user 'SYSDBA'; when any do begin end end^"
         "set term ; ^");
  // The trigger fires on an update of a row, which is why the counter row is seeded beforehand.
  // The catch takes the base class, since the class of the error is the very thing checked: the
  // name is kept in front of the message.
  String failure;
  try {
    Cre().Draw();
  } catch (const Exception& e) {
    failure = e.ClassName() + u": " + e.Message();
  }
  // Dropped before the checks, so the trigger is gone whether they pass or not.
  Script("drop trigger KCRE_CAI");
  EXPECT_NE(failure.find(u"connection shutdown"), String::npos) << StringToUtf8(failure);
  EXPECT_FALSE(failure.starts_with(u"EGeracaoSequenciais")) << StringToUtf8(failure);
}

TEST_F(Sequencial, DrawsJoinTheCallersTransaction) {
  facade_->StartTransaction();
  EXPECT_EQ(Cre().Draw(), u"20240100001");
  EXPECT_EQ(Counter("202401"), "");  // not committed yet
  facade_->Rollback();
  // The rollback took the counter row away with the draw, so the same code comes again. A caller
  // that rolls back must therefore discard the codes it drew.
  EXPECT_EQ(Cre().Draw(), u"20240100001");
}

TEST_F(Sequencial, AnOldShortCodeIsLeftOutAndTheNestedDrawIsKept) {
  // As text "2024019" is the greater, because its seventh character is 9 against 0. Taken as the
  // maximum it would mislead the draw, which has to go on from 4.
  AddReceivables({"20240100004", "2024019"});  // "2024019" sorts above the others
  EXPECT_EQ(Cre().Draw(), u"20240100005");
  // The counter of the nested draw survives, so the next draw does not repeat the code.
  EXPECT_EQ(Counter("202401"), "5");
  EXPECT_EQ(Cre().Draw(), u"20240100006");
  EXPECT_FALSE(Connection()->InTransaction());
}

TEST_F(Sequencial, AFullPeriodFillsItsFirstGapOrMovesTwelveMonthsOn) {
  // Sequence part of 2 digits: the period holds 99 codes.
  AddReceivables({"20240101", "20240102", "20240103", "20240104", "20240105", "20240106", "20240108", "20240199"});
  // Only 07 and the numbers from 09 to 98 are free. The greatest is 99, and 100 does not fit two
  // digits, so the draw looks for the first gap and finds 07.
  Receivables cre = Cre();
  cre.resultLength = 8;
  cre.sequenceLength = 2;
  EXPECT_EQ(cre.Draw(), u"20240107");
  // Filling a gap sets the counter to the number given, even though greater codes exist.
  EXPECT_EQ(Counter("202401"), "7");

  // 07 was drawn but not stored, so the gap is still there; with the flag off it is ignored. The
  // period grows by 12 as a plain number, from 202401 to 202413, and its sequence begins at 1 with
  // a counter row of its own.
  cre.fillGaps = false;
  EXPECT_EQ(cre.Draw(), u"20241301");
  EXPECT_EQ(Counter("202413"), "1");
}

TEST_F(Sequencial, ExcludedCodesAreIgnoredByTheDataMaximum) {
  AddReceivables({"20240100007", "20240100030"});
  Receivables cre = Cre();
  // With 30 left out the greatest is 7, so 8 comes next. The second literal holds a doubled
  // apostrophe, to show that the list is read by the quoting rules of SQL and is not cut at the
  // first apostrophe.
  cre.excluded = u"'20240100030', 'x''y'";
  EXPECT_EQ(cre.Draw(), u"20240100008");
  cre.excluded = u"20240100030";  // not a list of literals
  // The refusal must also close whatever transaction the draw began, as the next line checks.
  EXPECT_TRUE(Falha([&] { cre.Draw(); }).has_value());
  EXPECT_FALSE(Connection()->InTransaction());
}

TEST_F(Sequencial, ArgumentErrorsAndUnknownNames) {
  TNqQuery query(nullptr);
  query.SetServer(Connection());
  String code;
  // Varies the arguments that are validated and keeps the others sound, so the message returned
  // belongs to the one fault in the call. A draw that went through would return nullopt and fail
  // the comparison.
  const auto draw = [&](bool flag, const String& counter, const String& data, const String& counterColumn,
                        const String& keys, int resultLength) {
    return Falha([&] {
      GeraSequencial(&query, flag, u"202401", counter, data, counterColumn, u"Codigo", keys, u"01;202401",
                     u"EMP_Codigo", u"01", resultLength, 5, 12, u"", true, code);
    });
  };
  const String prefix = u"Erro na passagem dos parâmetros da geração de código, ";
  // A result of 4 characters cannot hold a sequence of 5.
  EXPECT_EQ(draw(true, u"KCRE_Codigo", u"CRE", u"Codigo", u"EMP_Codigo;AnoMes", 4),
            prefix + u"tamanho de retorno menor que tamanho da parte sequencial.");
  // A code with a period in front needs a counter table, so an empty name is refused while the
  // flag is on.
  EXPECT_EQ(draw(true, u"", u"CRE", u"Codigo", u"EMP_Codigo;AnoMes", 11),
            prefix + u"código composto de mês/ano sem passagem do nome da tabela auxiliar.");
  EXPECT_EQ(draw(true, u"KCRE_Codigo", u"CRE", u"", u"", 11),
            prefix + u"campos chave e campo sequencial da tabela auxiliar para geração de código não informado.");
  EXPECT_EQ(draw(true, u"KXYZ_Codigo", u"CRE", u"Codigo", u"EMP_Codigo;AnoMes", 11),
            u"Parâmetro de tabela inexistente na chamada da função de geração de novo sequencial.");
  // Numero is asked of the counter table, which has no such column. The message differs from that
  // of a missing table.
  EXPECT_EQ(draw(true, u"KCRE_Codigo", u"CRE", u"Numero", u"EMP_Codigo;AnoMes", 11),
            u"Parâmetro de coluna inexistente na chamada da função de geração de novo sequencial.");
  // A name that is no identifier never reaches a statement.
  EXPECT_EQ(draw(true, u"KCRE_Codigo", u"CRE; drop table CRE", u"Codigo", u"EMP_Codigo;AnoMes", 11),
            u"Parâmetro de tabela inexistente na chamada da função de geração de novo sequencial.");
  EXPECT_FALSE(Connection()->InTransaction());
}

// The draws a counter table's lock cannot order are those that find the table without a row
// (the lock takes the rows there are): round after round the first attachment empties the table
// and both start drawing at once.
TEST_F(Sequencial, TwoAttachmentsStartingOnAnEmptyCounterNeverDrawTheSameCode) {
  constexpr std::size_t kRounds = 100;
  constexpr std::size_t kDraws = 3;
  std::vector<std::vector<String>> codes[2];
  // Both threads meet here twice a round: once so the table is not emptied while the other is
  // still drawing, and again so that neither draws before it is empty.
  std::barrier step(2);
  RunOnTwoAttachments(*database_, [&](int index, TNqServerConnection& connection) {
    try {
      for (std::size_t round = 0; round < kRounds; ++round) {
        step.arrive_and_wait();
        if (index == 0) {
          TNqQuery empty(nullptr);
          empty.SetServer(&connection);
          empty.SQL()->SetText(u"delete from KCRE_CODIGO");
          empty.ExecSQL();
        }
        step.arrive_and_wait();
        // Each thread appends to its own element of codes, so no lock is needed.
        codes[index].emplace_back();
        // The codes are not written to CRE, so the counter is what has to keep the two apart.
        for (std::size_t i = 0; i < kDraws; ++i) codes[index].back().push_back(Receivables{.connection = &connection}.Draw());
      }
    } catch (...) {
      // Leaving the barrier lowers the number it waits for; without that the other thread would
      // wait for ever. The error is then thrown on, so it is not lost.
      step.arrive_and_drop();  // the other attachment goes on alone
      throw;
    }
  });
  for (std::size_t round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A set drops repeats: 3 draws from each side must leave 6 different codes, and one shared
    // code would leave 5.
    std::set<String> distinct(codes[0][round].begin(), codes[0][round].end());
    distinct.insert(codes[1][round].begin(), codes[1][round].end());
    ASSERT_EQ(distinct.size(), 2 * kDraws);
  }
  // The table is emptied at the start of a round, so the counter shows the last round's 6 draws
  // and not the total.
  EXPECT_EQ(Counter("202401"), std::to_string(2 * kDraws));
}

TEST_F(Sequencial, TwoAttachmentsNeverDrawTheSameCode) {
  constexpr int kDraws = 200;
  std::vector<String> codes[2];
  RunOnTwoAttachments(*database_, [&](int index, TNqServerConnection& connection) {
    for (int i = 0; i < kDraws; ++i) codes[index].push_back(Receivables{.connection = &connection}.Draw());
  });

  std::set<String> distinct(codes[0].begin(), codes[0].end());
  distinct.insert(codes[1].begin(), codes[1].end());
  // 400 different codes, the smallest ending in 00001 and the greatest in 00400, leave no room for
  // a skipped number. Losing an update would show as a repeat, and wasting one as a greater last
  // code.
  EXPECT_EQ(distinct.size(), 2u * kDraws);
  EXPECT_EQ(*distinct.begin(), u"20240100001");
  EXPECT_EQ(*distinct.rbegin(), u"20240100400");
  EXPECT_EQ(Counter("202401"), "400");
}

// Several codes from one call are the codes as many draws in a row give when each code is
// written before the next draw, and the counter ends where theirs does: a caller writes the codes
// it got and draws the rest one by one. Both ways run in the facade's transaction on the same
// data, the first rolled back.
TEST_F(Sequencial, SeveralCodesAtOnceAreThoseOfDrawsInARow) {
  // Quantity is what the caller asks for and atOnce what a single call may give. Near the end of a
  // period they differ: with 97 stored and 4 wanted, 101 would not fit two digits, so the call
  // gives 98 alone. Single draws then give 99 and, once the period is full, the gaps 02 and 04.
  struct Case {
    const char* name;
    const char* script;  // data and counter before the draws
    int resultLength, sequenceLength;
    bool fillGaps;
    int quantity;
    std::size_t atOnce;  // codes the one call gives
    std::vector<String> codes;
  } cases[] = {
      {"no counter row yet", "", 11, 5, true, 3, 3, {u"20240100001", u"20240100002", u"20240100003"}},
      {"counter above the data",
       "insert into KCRE_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values ('01', '202401', 57);"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240100030')",
       11, 5, true, 2, 2, {u"20240100058", u"20240100059"}},
      {"data above the counter",
       "insert into KCRE_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values ('01', '202401', 5);"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240100060')",
       11, 5, true, 3, 3, {u"20240100061", u"20240100062", u"20240100063"}},
      {"the counter's own code is the greatest",
       "insert into KCRE_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values ('01', '202401', 7);"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240100003');"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240100007')",
       11, 5, true, 2, 2, {u"20240100008", u"20240100009"}},
      {"a code above the counter's own",
       "insert into KCRE_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values ('01', '202401', 7);"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240100007');"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240100012')",
       11, 5, true, 2, 2, {u"20240100013", u"20240100014"}},
      {"an old short code above the counter's own",
       "insert into KCRE_CODIGO (EMP_CODIGO, ANOMES, CODIGO) values ('01', '202401', 4);"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240100004');"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '2024019')",
       11, 5, true, 2, 2, {u"20240100005", u"20240100006"}},
      {"an old short code above the others",
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240100004');"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '2024019')",
       11, 5, true, 2, 2, {u"20240100005", u"20240100006"}},
      {"the last codes of the period, then its gaps",
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240101');"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240103');"
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240197')",
       8, 2, true, 4, 1, {u"20240198", u"20240199", u"20240102", u"20240104"}},
      {"the period is full: the next one",
       "insert into CRE (EMP_CODIGO, CODIGO) values ('01', '20240199')", 8, 2, false, 3, 3,
       {u"20241301", u"20241302", u"20241303"}},
      {"one code", "", 11, 5, true, 1, 1, {u"20240100001"}},
  };
  // Joins the counter rows of all periods into one text such as "202401=3", in order of period, so
  // that a row left in another period shows up as a difference too.
  const String counter =
      u"select list(ANOMES || '=' || CODIGO) from (select ANOMES, CODIGO from KCRE_CODIGO order by 1)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("delete from CRE; delete from KCRE_CODIGO");
    // Some cases start from empty tables and have no script to run.
    if (*c.script) Script(c.script);
    Receivables cre = Cre();
    cre.resultLength = c.resultLength;
    cre.sequenceLength = c.sequenceLength;
    cre.fillGaps = c.fillGaps;
    // Writes through the connection that draws, so the row belongs to the open transaction: the
    // next draw sees it, and the rollback removes it.
    const auto write = [&](const String& code) {
      ExecSQLText(Connection(), u"insert into CRE (EMP_CODIGO, CODIGO) values ('01', '" + code + u"')");
    };

    facade_->StartTransaction();
    std::vector<String> inARow;
    for (int i = 0; i < c.quantity; ++i) {
      inARow.push_back(cre.Draw());
      write(inARow.back());
    }
    // Must be read before the rollback, which wipes out the counter changes.
    const String counterInARow = QueryValueAsString(Connection(), counter);
    facade_->Rollback();
    EXPECT_EQ(inARow, c.codes);

    facade_->StartTransaction();
    std::vector<String> atOnce = cre.DrawMany(c.quantity);
    EXPECT_EQ(atOnce.size(), c.atOnce);
    // The codes of the single call are stored before more are drawn. Otherwise the search for a
    // gap could come upon a number already handed out.
    for (const String& code : atOnce) write(code);
    while (atOnce.size() < static_cast<std::size_t>(c.quantity)) {
      atOnce.push_back(cre.Draw());
      write(atOnce.back());
    }
    // Compared with the first way's codes and not just the expected list, as the two ways agreeing
    // is the point of the test.
    EXPECT_EQ(atOnce, inARow);
    EXPECT_EQ(QueryValueAsString(Connection(), counter), counterInARow);
    facade_->Rollback();
  }
  EXPECT_FALSE(Connection()->InTransaction());
}

TEST_F(Sequencial, PlainModeGivesTheCodesAfterTheGreatestThatFit) {
  Script("insert into COB (EMP_CODIGO, CODIGO) values ('01', '0041')");
  TNqQuery query(nullptr);
  query.SetServer(Connection());
  std::vector<String> codes;
  // The vector is shared by the calls, so what an earlier call left in it must be replaced, not
  // added to.
  const auto draw = [&](int quantidade) {
    GeraSequenciais(&query, false, u"", u"", u"COB", u"Codigo", u"Codigo", u"", u"", u"EMP_Codigo", u"01", 4, 4, 12,
                    u"", true, quantidade, codes);
  };
  draw(3);
  EXPECT_EQ(codes, (std::vector<String>{u"0042", u"0043", u"0044"}));
  // Asking for none is no error and empties the vector.
  draw(0);
  EXPECT_TRUE(codes.empty());
  Script("update COB set CODIGO = '9997'");
  draw(3);  // 9998 and 9999 fit, 10000 does not: the first alone
  EXPECT_EQ(codes, (std::vector<String>{u"9998"}));
  Script("update COB set CODIGO = '9999'");
  // Here not even the first number, 10000, fits four digits. That raises an error instead of
  // giving a short list.
  EXPECT_EQ(Falha([&] { draw(3); }),
            u"Erro na geração do novo sequencial.|Erro na geração de código (máximo atingido).");
  EXPECT_TRUE(codes.empty());
}

TEST_F(Sequencial, ProximoCodigoAnoMesWithAndWithoutThePeriod) {
  const TDateTime march = EncodeDate(2024, 3, 15);
  String code;
  // The period comes from the date, 202403, and five digits of sequence follow it. An empty table
  // starts at 1.
  ProximoCodigoAnoMes(u"NFS", u"Codigo", u"01", code, true, march);
  EXPECT_EQ(code, u"20240300001");
  Script("insert into NFS (EMP_CODIGO, CODIGO) values ('01', '20240300041');"
         "insert into NFS (EMP_CODIGO, CODIGO) values ('01', '20240200077');"
         "insert into NFS (EMP_CODIGO, CODIGO) values ('02', '20240300500')");
  // The 77 of February and the 500 of company 02 are passed over, leaving 41 + 1.
  ProximoCodigoAnoMes(u"NFS", u"Codigo", u"01", code, true, march);
  EXPECT_EQ(code, u"20240300042");
  // Without the period the whole code counts as one number. 20240300041 is the company's greatest,
  // so adding one happens to give the same code.
  ProximoCodigoAnoMes(u"NFS", u"Codigo", u"01", code, false, march);
  EXPECT_EQ(code, u"20240300042");

  Script("delete from NFS; insert into NFS (EMP_CODIGO, CODIGO) values ('01', '00000000041')");
  // The date has no say here: the result is 41 + 1 padded to 11 digits, with no 202403 in front.
  ProximoCodigoAnoMes(u"NFS", u"Codigo", u"01", code, false, march);
  EXPECT_EQ(code, u"00000000042");
}

// A stored code not made of digits, or of another width, neither stops a draw nor makes it give a
// stored code: the greatest number among the codes of digits (blanks at their end aside) plus one,
// the others passed over. Codes are SQL expressions (another program may store NUL); each drawn
// code is written before the next draw (a code already held would break the key).
TEST_F(Sequencial, PlainModePassesOverCodesThatAreNoNumbers) {
  // Codes count by their numeric value and not by their order as text. "9" sorts above "000050"
  // but is only 9, so 51 follows; "0099" is short, yet its 99 beats 50 and gives 000100.
  struct Case {
    const char* name;
    std::vector<std::string> stored;
    std::vector<String> draws;
  } cases[] = {
      {"letters above the numbers", {"'000041'", "'000ABC'"}, {u"000042", u"000043"}},
      {"NUL001 alone", {"ascii_char(0) || '001'"}, {u"000001", u"000002"}},
      {"NUL inside a code above the numbers", {"'000041'", "'9' || ascii_char(0) || '0001'"}, {u"000042", u"000043"}},
      {"letters alone", {"'ABC'", "'000XYZ'"}, {u"000001", u"000002"}},
      {"a blank at the end", {"'000011'", "'00012 '"}, {u"000013", u"000014"}},
      {"a shorter number above", {"'000050'", "'9'"}, {u"000051", u"000052"}},
      {"a shorter code holding the greatest number", {"'000050'", "'0099'"}, {u"000100", u"000101"}},
  };
  TNqQuery query(nullptr);
  query.SetServer(Connection());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("delete from CLI");
    for (const std::string& code : c.stored)
      Script("insert into CLI (EMP_CODIGO, CODIGO) values ('01', " + code + ")");
    std::vector<String> draws;
    // Drawing more than once shows that the code just stored is counted, so the odd rows do not
    // hold the numbering at one value.
    for (std::size_t i = 0; i < c.draws.size(); ++i) {
      String code;
      EXPECT_EQ(Falha([&] {
                  GeraSequencial(&query, false, u"", u"", u"CLI", u"Codigo", u"Codigo", u"", u"", u"EMP_Codigo", u"01",
                                 6, 6, 12, u"", true, code);
                }),
                std::nullopt);
      draws.push_back(code);
      // After a failed draw the code is empty. Skipping the insert keeps an empty code out of the
      // table, where it would blur the next result.
      if (!code.empty()) Script("insert into CLI (EMP_CODIGO, CODIGO) values ('01', '" + StringToUtf8(code) + "')");
    }
    EXPECT_EQ(draws, c.draws);
  }
}

// The counter mode takes the greatest code of the period made of digits, passing over the others,
// and so does its search for a gap in a full period.
TEST_F(Sequencial, CounterModePassesOverCodesThatAreNoNumbers) {
  // The counter is checked beside the code, because passing over odd codes must also leave the
  // right number in the row for the next draw.
  struct Case {
    const char* name;
    std::vector<std::string> stored;
    int resultLength, sequenceLength;
    String code;
    std::string counter;
  } cases[] = {
      {"letters above the numbers", {"'20240100041'", "'202401ABCDE'"}, 11, 5, u"20240100042", "42"},
      {"NUL inside a code above the numbers", {"'20240100041'", "'2024019' || ascii_char(0) || '999'"}, 11, 5,
       u"20240100042", "42"},
      {"letters alone", {"'202401ABCDE'"}, 11, 5, u"20240100001", "1"},
      // Sorted: 01 to 09, 0X, 10, 99; the period is full, and 11 is its first gap.
      {"letters among the codes of a full period",
       {"'20240101'", "'20240102'", "'20240103'", "'20240104'", "'20240105'", "'20240106'", "'20240107'",
        "'20240108'", "'20240109'", "'2024010X'", "'20240110'", "'20240199'"},
       8, 2, u"20240111", "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("delete from CRE; delete from KCRE_CODIGO");
    for (const std::string& code : c.stored)
      Script("insert into CRE (EMP_CODIGO, CODIGO) values ('01', " + code + ")");
    Receivables cre = Cre();
    cre.resultLength = c.resultLength;
    cre.sequenceLength = c.sequenceLength;
    String code;
    // If the draw is refused the code stays empty, so the comparison below fails as well and the
    // loop goes on to the next case.
    EXPECT_EQ(Falha([&] { code = cre.Draw(); }), std::nullopt);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Counter("202401"), c.counter);
  }
  EXPECT_FALSE(Connection()->InTransaction());
}

TEST_F(Sequencial, ProximoCodigoAnoMesPassesOverCodesThatAreNoNumbers) {
  // With the period, width matters: "2024030009" has 10 characters, and counting its last digits
  // as 9 would give 10. It is passed over, so the draw gives 5 + 1.
  struct Case {
    const char* name;
    std::vector<std::string> stored;
    bool period;
    String code;
  } cases[] = {
      {"letters above the period's numbers", {"'20240300041'", "'202403ABCDE'"}, true, u"20240300042"},
      {"a shorter code above the period's numbers", {"'20240300041'", "'2024039'"}, true, u"20240300042"},
      {"a code of the period one character short", {"'20240300005'", "'2024030009'"}, true, u"20240300006"},
      {"NUL inside a code of the period", {"'20240300041'", "'2024039' || ascii_char(0) || '999'"}, true,
       u"20240300042"},
      {"letters above the numbers", {"'00000000041'", "'0000000ABCD'"}, false, u"00000000042"},
      {"NUL001 alone", {"ascii_char(0) || '001'"}, false, u"00000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("delete from NFS");
    for (const std::string& code : c.stored)
      Script("insert into NFS (EMP_CODIGO, CODIGO) values ('01', " + code + ")");
    String code;
    // Unlike Falha, this also reports exceptions of other classes, such as a failed conversion of
    // letters to a number, and lets the remaining cases run.
    EXPECT_NO_THROW(ProximoCodigoAnoMes(u"NFS", u"Codigo", u"01", code, c.period, EncodeDate(2024, 3, 15)));
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(Sequencial, ProximoCodigoAnoMesRefusesToRepeatAFullPeriod) {
  Script("insert into NFS (EMP_CODIGO, CODIGO) values ('01', '20240399999');"
         "insert into NFS (EMP_CODIGO, CODIGO) values ('02', '99999999999')");
  String code = u"antes";
  // 99999 + 1 needs six digits where the period leaves five. The call for company 02 reaches the
  // same limit over the full 11 digits.
  EXPECT_EQ(Falha([&] { ProximoCodigoAnoMes(u"NFS", u"Codigo", u"01", code, true, EncodeDate(2024, 3, 1)); }),
            u"Erro na geração de código (máximo atingido).");
  EXPECT_EQ(Falha([&] { ProximoCodigoAnoMes(u"NFS", u"Codigo", u"02", code, false, 0); }),
            u"Erro na geração de código (máximo atingido).");
  // Both refusals leave the caller's value untouched, unlike GeraSequencial, which empties it when
  // it fails.
  EXPECT_EQ(code, u"antes");
}

}  // namespace
