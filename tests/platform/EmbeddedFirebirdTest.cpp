// The install path end to end: the embedded engine creates a database file, stores
// Windows-1252 text and gives it back through the client library.
#include <gtest/gtest.h>

#include <filesystem>

#include "EmbeddedDatabase.h"

TEST(EmbeddedFirebird, CreatesWritesAndReadsBackAccentedText) {
  std::string path;
  {
    EmbeddedDatabase db("create table T (ID integer not null primary key, NOME varchar(20));");
    path = db.Path();
    ASSERT_TRUE(std::filesystem::exists(path));
    db.ExecuteScript("insert into T (ID, NOME) values (1, 'Ação');");
    EXPECT_EQ(db.QueryText("select NOME from T where ID = 1"), "Ação");
    EXPECT_EQ(db.QueryText("select char_length(NOME) from T"), "4");
    EXPECT_EQ(db.QueryText("select NOME from T where ID = 2"), "");
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "the fixture removes its file";
}

TEST(EmbeddedFirebird, ReportsServerErrors) {
  EmbeddedDatabase db;
  try {
    db.ExecuteScript("select * from MISSING_TABLE;");
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("MISSING_TABLE"), std::string::npos) << e.what();
  }
}
