// A kept module's look-up of a row it has not read yet (a record of 150 rows, read 60 at a time,
// looked up right after the master's Find), then another user's deletion, key change or insert
// among the record's rows: through the public header alone, the module lists each row once, in the
// order a module that made no look-up lists them when it reads beside it, and the payable's
// unchanged Edit and Post store the sum of the rows listed. Each payable's VALOR and its stored
// instalments are read with isql-fb once the facade has closed the database.
//
// A read of a record's rows under way does not see a row another user stores meanwhile (the
// database's cursor reads the rows stored when it opened, each as stored when it comes): a module
// that made no look-up does not list it, one whose look-up found it, or found nothing with its key,
// lists it after the rows read, while still stored when they are all read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr int kRows = 150;
constexpr daruz::TDateTime kIssued = 45352;  // 01/03/2024

// A payable's row N (1 to 150) is due 2N days after the issue, numbered 1, worth 1; a receivable's
// row N is numbered N and worth 1.
int Due(int row) { return 2 * row; }

// SQL of a date Days after the issue.
std::string DueSql(int days) { return "dateadd(" + std::to_string(days) + " day to timestamp '2024-03-01')"; }

std::string Records(const std::vector<std::string>& payables, const std::vector<std::string>& receivables) {
  std::string sql = kHostPlainCompanyRows + "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');";
  for (const std::string& code : payables)
    sql += "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, VALORBRUTO, "
           "DTEMISSAO, DOCUMENTO, ORIGEMCPG) values ('01', '" + code + "', '01', '000001', '4.01', '01', " +
           std::to_string(kRows) + ", " + std::to_string(kRows) + ", '2024-03-01', 'NF-" + code +
           "', 'O');"
           "set term ^ ;execute block as declare i integer = 1; begin while (i <= " + std::to_string(kRows) +
           ") do begin insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR) values ('01', '" + code +
           "', dateadd(2 * :i day to timestamp '2024-03-01'), 1, 1); i = i + 1; end end^set term ; ^";
  for (const std::string& code : receivables)
    sql += "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, VALOR, DTEMISSAO, RENEGOCIADO) values ('01', '" +
           code + "', '01', '000001', " + std::to_string(kRows) +
           ", '2024-03-01', 0);"
           "set term ^ ;execute block as declare i integer = 1; begin while (i <= " + std::to_string(kRows) +
           ") do begin insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) values ('01', '" +
           code + "', :i, dateadd(:i day to timestamp '2024-03-01'), 1, 0); i = i + 1; end end^set term ; ^";
  return sql;
}

// "listed <count> as the plain read" when the two listings are one, "listed <count>: the plain
// read's, then <rows>" when it lists more after them, else both listings.
std::string Compared(const std::vector<int>& listed, const std::vector<int>& plain) {
  std::string answer = "listed " + std::to_string(listed.size());
  if (listed == plain) return answer + " as the plain read";
  const auto text = [](auto from, auto to) {
    std::string joined;
    for (; from != to; ++from) joined += " " + std::to_string(*from);
    return joined;
  };
  if (listed.size() > plain.size() && std::equal(plain.begin(), plain.end(), listed.begin()))
    return answer + ": the plain read's, then" + text(listed.begin() + static_cast<std::ptrdiff_t>(plain.size()), listed.end());
  return answer + ":" + text(listed.begin(), listed.end()) + " / plain:" + text(plain.begin(), plain.end());
}

// What another user does before the look-up (once the record's rows began to be read), the
// look-up, and what it does after it (SQL; "<code>" names the record).
struct Case {
  const char* name;
  std::string before;
  int key;  // the look-up's due date (days after the issue) or number
  std::string change;
  std::string answer;
  std::string stored;
};

std::string WithCode(std::string sql, const std::string& code) {
  for (std::size_t at = sql.find("<code>"); at != std::string::npos; at = sql.find("<code>", at))
    sql.replace(at, 6, code);
  return sql;
}

class PacketLookupHost : public LoadedLibraryTest {
 protected:
  // Runs each row on one facade (the database's own attachment open beside it as the other user),
  // then checks the library's answers and isql-fb's once the facade and that attachment have
  // closed the database.
  void ExpectRows(EmbeddedDatabase& database, HostRowTable& table) {
    const std::vector<std::string> answers = HostAnswers(database.Path(), table.rows);
    database.Detach();
    table.WriteQueries();
    ExpectRowAnswers(table.rows, answers, IsqlAnswers(database.Path(), table.rows));
  }
};

TEST_F(PacketLookupHost, APayablesInstalmentLookedUpBeforeItsPacketIsListedOnceInItsPlace) {
  const std::string row100 = DueSql(Due(100)), row121 = DueSql(Due(121)), row130 = DueSql(Due(130)),
                    row145 = DueSql(Due(145)), between = DueSql(Due(141) + 1);
  const std::string insertBetween = "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR) values ('01', "
                                    "'<code>', " + between + ", 1, 7);";
  const std::vector<Case> cases = {
      {"row 100, nothing changed", "", Due(100), "", "found 1, listed 150 as the plain read, posted", "150:150:150"},
      {"row 130, then deleted", "", Due(130), "delete from VCP where CPG_CODIGO = '<code>' and DATA = " + row130 + ";",
       "found 1, listed 149 as the plain read, posted", "149:149:149"},
      {"row 121, then moved a day later", "", Due(121),
       "update VCP set DATA = DATA + 1 where CPG_CODIGO = '<code>' and DATA = " + row121 + ";",
       "found 1, listed 150 as the plain read, posted", "150:150:150"},
      {"row 121, then moved a day later and worth 5", "", Due(121),
       "update VCP set DATA = DATA + 1, VALOR = 5 where CPG_CODIGO = '<code>' and DATA = " + row121 + ";",
       "found 1, listed 150 as the plain read, posted", "154:154:150"},
      {"a date between rows 141 and 142, then row 145 moved to it", "", Due(141) + 1,
       "update VCP set DATA = " + between + " where CPG_CODIGO = '<code>' and DATA = " + row145 + ";",
       "found 0, listed 150 as the plain read, posted", "150:150:150"},
      {"a date between rows 141 and 142, then row 145 moved to it and row 100 deleted", "", Due(141) + 1,
       "update VCP set DATA = " + between + " where CPG_CODIGO = '<code>' and DATA = " + row145 +
           ";delete from VCP where CPG_CODIGO = '<code>' and DATA = " + row100 + ";",
       "found 0, listed 149 as the plain read, posted", "149:149:149"},
      // Stored once the reads were under way, which no read under way brings: the key looked up
      // is read again once the rows are read, and the row is listed after them.
      {"a date between rows 141 and 142, then an instalment of 7 stored due then", "", Due(141) + 1, insertBetween,
       "found 0, listed 151: the plain read's, then 283, posted", "157:157:151"},
      // Found by the look-up: listed after the rows read, and in the Post's sum.
      {"an instalment of 7 stored between rows 141 and 142, then looked up", insertBetween, Due(141) + 1, "",
       "found 1, listed 151: the plain read's, then 283, posted", "157:157:151"},
      {"an instalment of 7 stored between rows 141 and 142, looked up, then deleted", insertBetween, Due(141) + 1,
       "delete from VCP where CPG_CODIGO = '<code>' and DATA = " + between + ";",
       "found 1, listed 150 as the plain read, posted", "150:150:150"},
  };

  std::vector<std::string> codes;
  for (std::size_t i = 0; i < cases.size(); ++i) codes.push_back("P" + std::to_string(i + 1));
  EmbeddedDatabase database(SchemaScripts() + Records(codes, {}));
  EmbeddedDatabase* other = &database;
  HostRowTable table;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string code = codes[i];
    table.Add(
        c.name,
        [&c, code, other](daruz::IFinanceiro& f) {
          const std::u16string codigo = daruz::FromUtf8(code);
          // A fresh module, and one beside it that makes no look-up.
          IPtr<daruz::IContasaPagar> payable = f.GetContasaPagar(), plain = f.GetContasaPagar();
          IPtr<daruz::IVencimentosaPagar> instalments = payable->GetVencimentosaPagar();
          IPtr<daruz::IVencimentosaPagar> plainInstalments = plain->GetVencimentosaPagar();
          if (!payable->Find(codigo) || !plain->Find(codigo)) return std::string("no payable");
          plainInstalments->First();
          if (!c.before.empty()) other->ExecuteScript(WithCode(c.before, code));
          std::string answer = "found " + Found(instalments->Find(codigo, kIssued + c.key, 1));
          if (!c.change.empty()) other->ExecuteScript(WithCode(c.change, code));
          const auto listing = [](daruz::IVencimentosaPagar& m) {
            std::vector<int> days;
            for (m.First(); !m.Eof(); m.Next()) days.push_back(static_cast<int>(m.GetVencimento() - kIssued));
            return days;
          };
          answer += ", " + Compared(listing(*instalments), listing(*plainInstalments));
          const std::string saved = Saved([&] {
            payable->Edit();
            payable->Post();
          });
          return answer + ", " + (saved == "saved" ? std::string("posted") : saved);
        },
        c.answer,
        [code] {
          return "(select cast(VALOR as integer) || ':' || (select cast(sum(VALOR) as integer) || ':' || count(*) "
                 "from VCP where CPG_CODIGO = '" + code + "') from CPG where CODIGO = '" + code + "')";
        },
        c.stored);
  }
  ExpectRows(database, table);
}

TEST_F(PacketLookupHost, AReceivablesInstalmentLookedUpBeforeItsPacketIsListedOnceInItsPlace) {
  const std::string insert160 = "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) values "
                                "('01', '<code>', 160, '2024-09-01', 7, 0);";
  const std::vector<Case> cases = {
      {"row 100, nothing changed", "", 100, "", "found 1, listed 150 as the plain read", "150"},
      {"the last row, nothing changed", "", 150, "", "found 1, listed 150 as the plain read", "150"},
      {"row 130, then deleted", "", 130, "delete from VDR where CRE_CODIGO = '<code>' and SEQUENCIAL = 130;",
       "found 1, listed 149 as the plain read", "149"},
      {"row 121, then renumbered 151", "", 121,
       "update VDR set SEQUENCIAL = 151 where CRE_CODIGO = '<code>' and SEQUENCIAL = 121;",
       "found 1, listed 150 as the plain read", "150"},
      {"number 160, then row 145 renumbered 160", "", 160,
       "update VDR set SEQUENCIAL = 160 where CRE_CODIGO = '<code>' and SEQUENCIAL = 145;",
       "found 0, listed 150 as the plain read", "150"},
      {"number 160, then an instalment stored with it", "", 160, insert160,
       "found 0, listed 151: the plain read's, then 160", "151"},
      {"an instalment stored with number 160, then looked up", insert160, 160, "",
       "found 1, listed 151: the plain read's, then 160", "151"},
  };

  std::vector<std::string> codes;
  for (std::size_t i = 0; i < cases.size(); ++i) codes.push_back("R" + std::to_string(i + 1));
  EmbeddedDatabase database(SchemaScripts() + Records({}, codes));
  EmbeddedDatabase* other = &database;
  HostRowTable table;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string code = codes[i];
    table.Add(
        c.name,
        [&c, code, other](daruz::IFinanceiro& f) {
          const std::u16string codigo = daruz::FromUtf8(code);
          IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber(), plain = f.GetContasaReceber();
          IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();
          IPtr<daruz::IVencimentosaReceber> plainInstalments = plain->GetVencimentosaReceber();
          if (!receivable->Find(codigo) || !plain->Find(codigo)) return std::string("no receivable");
          plainInstalments->First();
          if (!c.before.empty()) other->ExecuteScript(WithCode(c.before, code));
          std::string answer = "found " + Found(instalments->Find(codigo, c.key));
          if (!c.change.empty()) other->ExecuteScript(WithCode(c.change, code));
          const auto listing = [](daruz::IVencimentosaReceber& m) {
            std::vector<int> numbers;
            for (m.First(); !m.Eof(); m.Next()) numbers.push_back(m.GetSequencial());
            return numbers;
          };
          return answer + ", " + Compared(listing(*instalments), listing(*plainInstalments));
        },
        c.answer, [code] { return "(select count(*) from VDR where CRE_CODIGO = '" + code + "')"; }, c.stored);
  }
  ExpectRows(database, table);
}

}  // namespace
