// ":NAME" markers become "?" outside literals and comments; repeated names are one parameter.
#include <gtest/gtest.h>

#include "framework/data/drivers/SqlParamMarkers.h"

namespace {

struct MarkerCase {
  const char16_t* sql;
  const char16_t* native;
  std::vector<String> names;
  std::vector<int> markers;
};

TEST(SqlParamMarkers, ReplacesMarkersOutsideQuotesAndComments) {
  const std::vector<MarkerCase> cases = {
      {u"select * from T where A = :A and B = :b", u"select * from T where A = ? and B = ?", {u"A", u"b"}, {0, 1}},
      {u"update T set X = :V where Y = :v or Z = :W", u"update T set X = ? where Y = ? or Z = ?", {u"V", u"W"}, {0, 0, 1}},
      {u"select ':A', \"x:B\" from T where C = :C", u"select ':A', \"x:B\" from T where C = ?", {u"C"}, {0}},
      {u"select 'it''s :A' from T where C=:C_1$", u"select 'it''s :A' from T where C=?", {u"C_1$"}, {0}},
      {u"select 1 -- :A\nfrom T /* :B */ where X = :X", u"select 1 -- :A\nfrom T /* :B */ where X = ?", {u"X"}, {0}},
      {u"select q'{:A '}' from T where X = :X", u"select q'{:A '}' from T where X = ?", {u"X"}, {0}},
      {u"select a::int, ? , :P, ? from T", u"select a::int, ? , ?, ? from T", {u"", u"P", u""}, {0, 1, 2}},
      {u"select 'unterminated :A", u"select 'unterminated :A", {}, {}},
      {u"select : A from T", u"select : A from T", {}, {}},
  };
  for (const MarkerCase& c : cases) {
    SqlParamMarkers parsed = ParseParamMarkers(c.sql);
    EXPECT_EQ(parsed.nativeSql, c.native) << StringToUtf8(c.sql);
    EXPECT_EQ(parsed.names, c.names) << StringToUtf8(c.sql);
    EXPECT_EQ(parsed.markers, c.markers) << StringToUtf8(c.sql);
  }
}

}  // namespace
