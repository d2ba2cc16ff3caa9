/*
 * Feeds literal statements to the SQL parser and checks how each select is cut into clause texts
 * on a node, from which Sql() puts the statement together again. Clause texts join their tokens
 * with single spaces, so they can differ from the input in spacing, while entries of the field
 * list keep a tighter form. Filters and field names are tested on a node and a list built
 * directly, without parsing.
 */
#include "framework/backend/VtSQLParser.h"

#include <gtest/gtest.h>

#include "platform/Exceptions.h"

TEST(SQLParser, CutsASelectIntoClausesAndRebuildsIt) {
  TSQLParser parser;
  parser.ParseSql(u"select a, b from T x where y = 1 order by a");
  ASSERT_EQ(parser.SqlCount(), 1);
  TSqlNode* node = parser.GetSqlNode(0);
  // The comma is a token of its own, hence the space before it, and a clause text includes its
  // leading keyword.
  EXPECT_EQ(node->Select(), u"select a , b");
  EXPECT_EQ(node->From(), u"from T x");
  EXPECT_EQ(node->Where(), u"where y = 1");
  EXPECT_EQ(node->Group(), u"");
  EXPECT_EQ(node->Plan(), u"");
  EXPECT_EQ(node->Order(), u"order by a");
  EXPECT_EQ(node->MainTable(), u"T");
  EXPECT_EQ(node->MainTableAlias(), u"x");
  ASSERT_EQ(node->Fields()->Count(), 2);
  EXPECT_EQ(node->Fields()->Get(0), u"a");
  EXPECT_EQ(node->Fields()->Get(1), u"b");
  EXPECT_EQ(node->Parameters()->Count(), 0);
  EXPECT_EQ(parser.Sql(), u"select a , b from T x where y = 1 order by a");
}

TEST(SQLParser, NormalisesSpacingAndGluesOperators) {
  TSQLParser parser;
  // Line breaks count as plain spacing. The characters of "<=" and "<>" stay together as one
  // operator, and the quoted 'x, y' is one token, so its comma and space survive.
  parser.ParseSql(u"select f(x),\r\n  c from T\nwhere a<=1 and b <> 'x, y' group by c plan (T natural)");
  TSqlNode* node = parser.GetSqlNode(0);
  EXPECT_EQ(node->Select(), u"select f ( x ) , c");
  EXPECT_EQ(node->Where(), u"where a <= 1 and b <> 'x, y'");
  EXPECT_EQ(node->Group(), u"group by c");
  EXPECT_EQ(node->Plan(), u"plan ( T natural )");
  ASSERT_EQ(node->Fields()->Count(), 2);
  EXPECT_EQ(node->Fields()->Get(0), u"f(x)");
  EXPECT_EQ(node->Fields()->Get(1), u"c");
}

TEST(SQLParser, UnionAllGivesTwoNodesJoinedByUnion) {
  TSQLParser parser;
  parser.ParseSql(u"select a from T union all select b from U");
  ASSERT_EQ(parser.SqlCount(), 2);
  EXPECT_EQ(parser.GetSqlNode(0)->From(), u"from T");
  EXPECT_EQ(parser.GetSqlNode(1)->Select(), u"select b");
  EXPECT_EQ(parser.GetSqlNode(1)->MainTable(), u"U");
  EXPECT_EQ(parser.Sql(), u"select a from T UNION select b from U");
}

TEST(SQLParser, SubqueryKeywordsAtDepthDoNotSwitchClauses) {
  TSQLParser parser;
  // The inner from and where stand at parenthesis depth 1 and remain part of the outer where;
  // "order by" comes after the closing parenthesis, back at depth 0, and starts its clause.
  parser.ParseSql(u"select a from T where b in (select c from U where d = 1) order by a");
  TSqlNode* node = parser.GetSqlNode(0);
  EXPECT_EQ(node->Where(), u"where b in ( select c from U where d = 1 )");
  EXPECT_EQ(node->Order(), u"order by a");
}

TEST(SQLParser, MainTableRules) {
  // The word after the table is its alias, with or without "as", unless it is a keyword such as
  // LEFT. A derived table gives neither a table nor an alias, even though "x" follows it.
  struct Case {
    const char16_t* sql;
    const char16_t* table;
    const char16_t* alias;
  } cases[] = {
      {u"select * from CRE C", u"CRE", u"C"},
      {u"select * from CRE as C where 1=1", u"CRE", u"C"},
      {u"select * FROM CRE LEFT JOIN CLI on CLI.Codigo = CRE.CLI_Codigo", u"CRE", u""},
      {u"select * from CRE", u"CRE", u""},
      {u"select * from (select a from T) x", u"", u""},
  };
  for (const auto& c : cases) {
    TSQLParser parser;
    parser.ParseSql(c.sql);
    EXPECT_EQ(parser.GetSqlNode(0)->MainTable(), c.table) << StringToUtf8(c.sql);
    EXPECT_EQ(parser.GetSqlNode(0)->MainTableAlias(), c.alias) << StringToUtf8(c.sql);
  }
}

TEST(SQLParser, CommasEndItemsWhateverTheDepth) {
  TSQLParser parser;
  parser.ParseSql(u"select coalesce(a, 0) as z, b from T");
  TFieldList* fields = parser.GetSqlNode(0)->Fields();
  ASSERT_EQ(fields->Count(), 3);
  EXPECT_EQ(fields->Get(0), u"coalesce(a");
  EXPECT_EQ(fields->Get(1), u"0) as z");
  EXPECT_EQ(fields->Get(2), u"b");
}

TEST(SQLParser, AddFilter) {
  TSqlNode node;
  node.AddFilter(u"f1");
  node.AddFilter(u"f2");
  // The first filter on an empty clause brings the WHERE, and the next is joined with AND.
  EXPECT_EQ(node.Where(), u"WHERE f1 AND f2");
}

TEST(SQLParser, GetSqlNodeOutOfRangeRaises) {
  TSQLParser parser;
  // Nothing has been parsed, so even index 0 is out of range.
  EXPECT_THROW(parser.GetSqlNode(0), EListError);
}

TEST(FieldList, NameOwnerAndIndex) {
  // An alias wins as the name, otherwise the part after the dot is used; the owner is the part
  // before the dot. Expressions and numbers without an alias have no name, and the dot in "1.5"
  // makes no owner.
  struct Case {
    const char16_t* item;
    const char16_t* name;
    const char16_t* owner;
  } cases[] = {
      {u"C.CODIGO", u"CODIGO", u"C"},
      {u"C.NOME as CLIENTE", u"CLIENTE", u"C"},
      {u"C.NOME CLIENTE", u"CLIENTE", u"C"},
      {u"A.X + B.Y", u"", u""},
      {u"10", u"", u""},
      {u"NOME", u"NOME", u""},
      {u"count(*)", u"", u""},
      {u"count(*) as N", u"N", u""},
      {u"'abc' as K", u"K", u""},
      {u"1.5", u"", u""},
  };
  TFieldList list;
  for (const auto& c : cases) list.Add(c.item);
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.FieldName(i), cases[i].name) << StringToUtf8(cases[i].item);
    EXPECT_EQ(list.FieldOwner(i), cases[i].owner) << StringToUtf8(cases[i].item);
  }
  // The search ignores case and returns the first match: items 1 and 2 are both named CLIENTE.
  EXPECT_EQ(list.FieldIndex(u"cliente"), 1);
  EXPECT_EQ(list.FieldIndex(u"missing"), -1);
}
