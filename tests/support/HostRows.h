#pragma once
// Tables of host answers checked against isql-fb: each row asks the library something through the
// public header and asks the database the same through isql-fb, once the facade has closed it
// (the embedded engine gives a file to one process). Header-only, for the tests that see the
// library through include/daruz.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EmbeddedDatabase.h"
#include "LoadedLibrary.h"
#include "RunCommand.h"
#include "daruz/IntfFinanceiro.h"

struct HostRow {
  std::string name;
  std::function<std::string(daruz::IFinanceiro&)> host;
  std::string hostAnswer;
  // isql-fb's query of the same (one row, one column), and its answer.
  std::string sql;
  std::string isqlAnswer;
};

// Rows whose isql-fb queries name what the host saves (a code it draws): each query is written by
// its function once the host has run.
struct HostRowTable {
  std::vector<HostRow> rows;
  std::vector<std::function<std::string()>> sql;

  void Add(std::string name, std::function<std::string(daruz::IFinanceiro&)> host, std::string hostAnswer,
           std::function<std::string()> query, std::string isqlAnswer) {
    rows.push_back({std::move(name), std::move(host), std::move(hostAnswer), std::string(), std::move(isqlAnswer)});
    sql.push_back(std::move(query));
  }
  // Each row's query, from what the host saved.
  void WriteQueries() {
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].sql = sql[i]();
  }
};

inline std::string U8(const std::u16string& s) { return daruz::ToUtf8(s); }
inline std::string Found(bool found) { return found ? "1" : "0"; }

// The rows' first fields ("CODIGO|NOME|…"), sorted, joined by ",".
inline std::string FirstFields(std::vector<std::u16string> rows) {
  for (std::u16string& row : rows) row = row.substr(0, row.find(u'|'));
  std::sort(rows.begin(), rows.end());
  std::string joined;
  for (const std::u16string& row : rows) joined += (joined.empty() ? "" : ",") + U8(row);
  return joined;
}

// "refused" when Action raised the refusal of the rules the tests put in the database (exception
// E_RECUSA, "Recusado pela regra do banco"), "unposted" when it named a row left in its insert or
// edit state, "done" when it raised nothing, else "raised " and the message.
inline std::string RefusedByRule(const std::function<void()>& action) {
  try {
    action();
  } catch (const daruz::Exception& e) {
    if (e.Message().find(u"Recusado pela regra do banco") != std::u16string::npos) return "refused";
    // The refusal of an entry that would post a row left in its insert or edit state.
    if (e.Message().rfind(u"Há uma linha de ", 0) == 0) return "unposted";
    return "raised " + U8(e.Message());
  }
  return "done";
}

// "saved" when Save raised nothing, else "raised " and its message.
inline std::string Saved(const std::function<void()>& save) {
  try {
    save();
  } catch (const daruz::Exception& e) {
    return "raised " + U8(e.Message());
  }
  return "saved";
}

// The refusal's text before its first "|" or line break; "saved" when Save raised nothing.
inline std::string RefusalLine(const std::function<void()>& save) {
  try {
    save();
  } catch (const daruz::Exception& e) {
    return U8(e.Message().substr(0, e.Message().find_first_of(u"|\r\n")));
  }
  return "saved";
}

inline std::string Number(double value) { return std::to_string(static_cast<long long>(value)); }

// What a child module lists, row by row, as Value reads each.
template <class Module>
std::string Listed(Module& module, const std::function<std::string(Module&)>& value) {
  std::string listed;
  for (module.First(); !module.Eof(); module.Next()) listed += (listed.empty() ? "" : " ") + value(module);
  return listed;
}

// isql-fb's list, in ascending order, of Expression over the rows of Table whose Parent column
// holds the code of the record of Master whose TagColumn holds Tag.
inline std::string StoredOf(const std::string& table, const std::string& expression, const std::string& parent,
                            const std::string& master, const std::string& tagColumn, const std::string& tag) {
  return "(select coalesce(list(V, ' '), '') from (select " + expression + " as V from " + table + " where " +
         parent + " = (select CODIGO from " + master + " where " + tagColumn + " = '" + tag + "') order by 1))";
}

// The same of Column as an integer.
inline std::string StoredList(const std::string& table, const std::string& column, const std::string& parent,
                              const std::string& master, const std::string& tagColumn, const std::string& tag) {
  return StoredOf(table, "cast(" + column + " as integer)", parent, master, tagColumn, tag);
}

// The user part of the refusal of every write of a facade whose transaction a dropped connection
// took (until its Commit or Rollback).
inline const std::string kDroppedTransactionRefusal =
    "A transação desta fachada foi desfeita porque a conexão com o banco de dados foi perdida; nada é gravado "
    "até o seu Commit ou Rollback.";

// What Call raised: "EExpected <message before its |>", "Exception <the same>", or "done".
inline std::string ClassAndMessage(const std::function<void()>& call) {
  try {
    call();
    return "done";
  } catch (const daruz::EExpected& e) {
    return "EExpected " + U8(e.Message().substr(0, e.Message().find(u'|')));
  } catch (const daruz::Exception& e) {
    return "Exception " + U8(e.Message().substr(0, e.Message().find(u'|')));
  }
}

// The message of the refusal of Save (before its "|"), then Cancel; "saved" when nothing refused.
inline std::string Refusal(const std::function<void()>& save, const std::function<void()>& cancel) {
  std::string answer = "saved";
  try {
    save();
  } catch (const daruz::Exception& e) {
    answer = U8(e.Message().substr(0, e.Message().find(u'|')));
  }
  cancel();
  return answer;
}

// isql-fb's answer to each row's query on the database at Path, trimmed: one session for them all,
// each answer on a line of its own marked by "#". The whole output when the answers cannot be told.
inline std::vector<std::string> IsqlAnswers(const std::string& path, const std::vector<HostRow>& rows) {
  std::string script = "set heading off;\n";
  for (const HostRow& row : rows) script += "select '#' || (" + row.sql + ") from rdb$database;\n";
  int status = 0;
  const std::string out =
      RunCommand("isql-fb -q -ch UTF8 -user SYSDBA '" + path + "' 2>&1 <<'EOF'\n" + script + "EOF\n", status);
  std::vector<std::string> answers;
  for (std::size_t start = 0; start < out.size();) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    start = end + 1;
    const std::size_t mark = line.find_first_not_of(' ');
    if (mark == std::string::npos || line[mark] != '#') continue;
    line = line.substr(mark + 1);
    answers.push_back(line.substr(0, line.find_last_not_of(" \r") + 1));
  }
  if (answers.size() != rows.size()) answers.assign(rows.size(), out);
  return answers;
}

// Each row's answers as it expects them: the library's (HostAnswers) and isql-fb's (IsqlAnswers).
inline void ExpectRowAnswers(const std::vector<HostRow>& rows, const std::vector<std::string>& hostAnswers,
                             const std::vector<std::string>& isqlAnswers) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(hostAnswers[i], rows[i].hostAnswer);
    EXPECT_EQ(isqlAnswers[i], rows[i].isqlAnswer);
  }
}

// A suite of host-row tables, each run on a fresh database of its own.
class HostRowsTest : public LoadedLibraryTest {
 protected:
  // Runs Rows on one facade open on a fresh database of the schema and Fixture, then checks each
  // row's answers: the library's, and isql-fb's once the facade has closed the database.
  static void ExpectRows(const std::string& fixture, const std::vector<HostRow>& rows) {
    ExpectRows(fixture, rows, [] {});
  }
  // The same for a table whose queries are written from what the host saved.
  static void ExpectRows(const std::string& fixture, HostRowTable& table) {
    ExpectRows(fixture, table.rows, [&table] { table.WriteQueries(); });
  }

 private:
  // HostDone runs once the host has closed the database, before isql-fb is asked.
  static void ExpectRows(const std::string& fixture, const std::vector<HostRow>& rows,
                         const std::function<void()>& hostDone) {
    EmbeddedDatabase database(SchemaScripts() + fixture);
    const std::vector<std::string> answers = HostAnswers(database.Path(), rows);
    database.Detach();
    hostDone();
    ExpectRowAnswers(rows, answers, IsqlAnswers(database.Path(), rows));
  }
};
