#pragma once
// One table of SQL texts with their parameter markers, run through the marker scanner and through
// each of its callers (row-set parameters, drivers), so that all of them agree on every case.
#include <vector>

#include "platform/Types.h"

struct SqlParamCase {
  const char16_t* sql;
  // The text with every marker (":NAME", ":"name"", bare "?") replaced by "?"; "::" kept.
  const char16_t* marked;
  // Each marker's name in order of appearance; "" for a bare "?".
  std::vector<String> marks;
  // The named parameters: one per name, case ignored, spelt as first written.
  std::vector<String> params;
};

inline const std::vector<SqlParamCase>& SqlParamCases() {
  static const std::vector<SqlParamCase> cases = {
      {u"select * from T where A = :A and B = :b", u"select * from T where A = ? and B = ?", {u"A", u"b"},
       {u"A", u"b"}},
      {u"update T set X = :V where Y = :v or Z = :W", u"update T set X = ? where Y = ? or Z = ?",
       {u"V", u"v", u"W"}, {u"V", u"W"}},
      {u"where NOME = :AÇÃO or APELIDO = :ação", u"where NOME = ? or APELIDO = ?", {u"AÇÃO", u"ação"},
       {u"AÇÃO"}},
      {u"where A = :Nº and B = :x×y and C = :Ÿž", u"where A = ? and B = ?×y and C = ?", {u"Nº", u"x", u"Ÿž"},
       {u"Nº", u"x", u"Ÿž"}},
      {u"where C=:C_1$ and D = :DATA_INICIO)", u"where C=? and D = ?)", {u"C_1$", u"DATA_INICIO"},
       {u"C_1$", u"DATA_INICIO"}},
      {u"select ':A', \"x:B\", 'it''s :C' from T where C = :C", u"select ':A', \"x:B\", 'it''s :C' from T where C = ?",
       {u"C"}, {u"C"}},
      {u"select 1 -- :A\r\nfrom T /* :B */ where X = :X /* :D", u"select 1 -- :A\r\nfrom T /* :B */ where X = ? /* :D",
       {u"X"}, {u"X"}},
      {u"select q'{:A '}', Q'!:B!' from T where X = :X", u"select q'{:A '}', Q'!:B!' from T where X = ?", {u"X"},
       {u"X"}},
      {u"select CAST('10:30' AS TIME), X::INT, :P from T", u"select CAST('10:30' AS TIME), X::INT, ? from T", {u"P"},
       {u"P"}},
      {u"select a::int, ? , :P, '?', ? from T", u"select a::int, ? , ?, '?', ? from T", {u"", u"P", u""}, {u"P"}},
      {u"A = :\"Nome Composto\" and B = :\"x\"\"y\" and C = :\"nome composto\"", u"A = ? and B = ? and C = ?",
       {u"Nome Composto", u"x\"y", u"nome composto"}, {u"Nome Composto", u"x\"y"}},
      {u"A = : X, B = :@x, C = :#y, D = :\"\", E = :", u"A = : X, B = :@x, C = :#y, D = :\"\", E = :", {}, {}},
      {u"select 'unterminated :A", u"select 'unterminated :A", {}, {}},
      {u"where A = :\"unterminated", u"where A = :\"unterminated", {}, {}},
  };
  return cases;
}
