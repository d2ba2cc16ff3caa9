// Local database paths with any character, in the C locale this test process keeps: the client
// library refuses there every name beyond ASCII, even one reached through a symbolic link.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "EmbeddedDatabase.h"
#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/FirebirdDatabaseUrl.h"
#include "framework/data/drivers/SqlError.h"
#include "framework/data/drivers/SqlStatement.h"
#include "platform/Strings.h"

namespace {

const char* Name(FirebirdLocalPath kind) {
  switch (kind) {
    case FirebirdLocalPath::AsGiven:
      return "AsGiven";
    case FirebirdLocalPath::Resolved:
      return "Resolved";
    case FirebirdLocalPath::LinkBeside:
      return "LinkBeside";
    case FirebirdLocalPath::AbsentBeside:
      return "AbsentBeside";
    case FirebirdLocalPath::FolderNotPlain:
      return "FolderNotPlain";
  }
  return "?";
}

TEST(FirebirdLocalPath, APlainNameStandsInWhereverTheClientWouldMeetAnotherCharacter) {
  struct Case {
    const char16_t *path, *real, *folder;
    FirebirdLocalPath kind;
  };
  const Case cases[] = {
      {u"/db/erp.fdb", u"/db/erp.fdb", u"/db", FirebirdLocalPath::AsGiven},
      {u"/db/ação.fdb", u"/db/ação.fdb", u"/db", FirebirdLocalPath::LinkBeside},
      {u"ação.fdb", u"/home/ana/ação.fdb", u"/home/ana", FirebirdLocalPath::LinkBeside},
      // A plain symbolic link to a name beyond ASCII: the client resolves it.
      {u"/db/atalho.fdb", u"/db/中.fdb", u"/db", FirebirdLocalPath::LinkBeside},
      // A name beyond ASCII linked to a plain one: the client refuses it before resolving.
      {u"/db/€.fdb", u"/db/erp.fdb", u"/db", FirebirdLocalPath::Resolved},
      // No plain folder holds the file: only a locale with its characters opens it.
      {u"/dados/joão/erp.fdb", u"/dados/joão/erp.fdb", u"/dados/joão", FirebirdLocalPath::FolderNotPlain},
      {u"/dados/joão/ação.fdb", u"/dados/joão/ação.fdb", u"/dados/joão", FirebirdLocalPath::FolderNotPlain},
      {u"/dados/atalho/erp.fdb", u"/dados/joão/erp.fdb", u"/dados/joão", FirebirdLocalPath::FolderNotPlain},
      // Missing files: the engine reports a plain name missing.
      {u"/db/ação.fdb", u"", u"/db", FirebirdLocalPath::AbsentBeside},
      {u"/db/erp.fdb", u"", u"/db", FirebirdLocalPath::AsGiven},
      {u"/nada/ação.fdb", u"", u"", FirebirdLocalPath::AsGiven},
      {u"/dados/joão/ação.fdb", u"", u"/dados/joão", FirebirdLocalPath::FolderNotPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.path) + " -> " + StringToUtf8(c.real));
    EXPECT_STREQ(Name(ChooseFirebirdLocalPath(c.path, c.real, c.folder)), Name(c.kind));
  }
}

class FirebirdLocalPathFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The point of these tests: the locale of a host that never calls setlocale.
    ASSERT_STREQ(nl_langinfo(CODESET), "ANSI_X3.4-1968");
    folder_ = std::filesystem::path(database_.Path()).parent_path().string();
  }

  std::string In(const std::string& name) const { return folder_ + "/" + name; }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.insert(entry.path().filename().string());
    return names;
  }

  static std::unique_ptr<FirebirdConnection> Connect(const std::string& url) {
    auto connection = std::make_unique<FirebirdConnection>();
    connection->Params().Add(u"Database=" + Utf8ToString(url));
    connection->Params().Add(u"User_Name=SYSDBA");
    connection->Open();
    return connection;
  }

  EmbeddedDatabase database_{SchemaScripts()};
  std::string folder_;
};

TEST_F(FirebirdLocalPathFiles, AFileNamedBeyondAsciiOpensAsItselfAndLeavesNothingBehind) {
  struct Case {
    const char* file;  // the database's name
    const char* link;  // a symbolic link to it, the URL when given
    const char* url;
  };
  const Case cases[] = {
      {"ação.fdb", nullptr, "ação.fdb"},
      {"€.fdb", nullptr, "€.fdb"},
      {"中.fdb", "atalho.fdb", "atalho.fdb"},
      {"erp.fdb", "😀.fdb", "😀.fdb"},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    database_.MoveTo(c.file);
    std::set<std::string> expected{c.file};
    if (c.link) {
      ASSERT_EQ(::symlink(database_.Path().c_str(), In(c.link).c_str()), 0);
      expected.insert(c.link);
    }
    auto connection = Connect(In(c.url));
    auto insert = connection->CreateStatement();
    insert->Prepare(u"insert into EMP (CODIGO, NOME) values ('" + IntToStr(++id) + u"', 'Um')");
    insert->Execute();
    // The fixture's own attachment, made by the file's first name, meets the row.
    EXPECT_EQ(database_.QueryText("select count(*) from EMP where CODIGO = '" + std::to_string(id) + "'"), "1");
    EXPECT_EQ(Entries(), expected);
    connection->Close();
    if (c.link) std::filesystem::remove(In(c.link));
  }
}

TEST_F(FirebirdLocalPathFiles, AFailureToOpenNamesThePathAsGiven) {
  const std::string bad = In("ação-ruim.fdb");
  std::ofstream(bad) << "não é um banco de dados";
  const std::string file = std::filesystem::path(database_.Path()).filename().string();
  struct Case {
    std::string url;
    const char16_t* cause;
  };
  const Case cases[] = {
      {In("ausência.fdb"), u"No such file or directory"},
      {bad, u"File size is less than expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    try {
      Connect(c.url);
      ADD_FAILURE() << "opened";
    } catch (const ESqlError& e) {
      const String message = e.Message();
      EXPECT_NE(message.find(u"for file \"" + Utf8ToString(c.url) + u"\""), String::npos) << e.what();
      EXPECT_NE(message.find(c.cause), String::npos) << e.what();
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{file, "ação-ruim.fdb"}));
  }
}

}  // namespace
