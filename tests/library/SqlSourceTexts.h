#pragma once
// The SQL texts written in C++ sources: every string literal (or run of adjacent literals) that
// opens with a statement's verb, followed through the "+" that joins it to more literals and
// to values computed at run time.
#include <string>
#include <vector>

struct SqlSourceText {
  std::string file;  // path as given
  int line = 0;      // 1-based line of the opening literal
  // The statement with each run-time operand replaced by a value of its kind: a quoted text for
  // the string formatters (StrToSQL, QuotedStr), a number for the numeric ones, a date for the
  // date ones, the company condition for CondicaoEmpresa, NULL for anything else.
  std::string sql;
  // The literal parts alone, joined by blanks: the names the text itself writes.
  std::string literal;
  // Operands that are neither formatter calls nor CondicaoEmpresa: identifiers or clauses
  // computed at run time, so the rendered text may not be the statement the code issues.
  std::vector<std::string> unknownOperands;
};

// Texts of one C++ source (its contents); comments and character literals are skipped, escapes
// of ordinary literals decoded, raw literals taken as written.
std::vector<SqlSourceText> ScanSqlTexts(const std::string& file, const std::string& source);
