// Databases made before the code draws' indexes, upgraded as the README tells a host to (its
// isql-fb command, run while no facade has the file open): each then has the indexes of a database
// made from every script, active, reports schema version 460 (or the later one it had), and a draw
// reads the few codes at the top of its index where it read every stored code before. The script
// runs again on a database that has them all. A database whose index of such a name is another
// index, or that is not of the scripts' schema from version 459 on, is refused with the cause and
// left as it was, also where it holds an exception of the name the script raises. The command's
// last line says that it ran: isql-fb exits with 0 also when it cannot open the file. The draws'
// reads are the library attachment's record reads of the table, from the engine's monitoring
// tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostDocuments.h"
#include "HostReceivable.h"
#include "LoadedLibrary.h"
#include "RunCommand.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IFinanceiro;
using daruz::IPtr;

const std::string kScript = "127_code_draw_indexes_upgrade.sql";
constexpr int kStored = 1000;

// The schema scripts (below 900) but those whose names begin with one of Left.
std::string SchemaWithout(const std::vector<std::string>& Left) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(DARUZ_SOURCE_DIR "/db/firebird")) {
    const std::string name = entry.path().filename().string();
    const bool left = std::any_of(Left.begin(), Left.end(), [&](const std::string& l) { return name.rfind(l, 0) == 0; });
    if (entry.path().extension() == ".sql" && name < "900" && !left) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::string script;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    script += text.str() + "\n";
  }
  return script;
}

// The host company's rows with product P1 (allowed below zero) and stock centres 01 and 02,
// codes drawn without the period, and kStored transfers and entries coded 00000000001 on.
const std::string kRows =
    std::string(kHostCompanyRows) +
    "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 1);"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Central');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Filial');"
    "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'UTILIZARMESANO', '0');"
    "set term ^ ;"
    "execute block as declare i integer = 1; begin while (i <= " +
    std::to_string(kStored) +
    ") do begin "
    "  insert into TES (EMP_CODIGO, CODIGO, CES_ORIGEM, CES_DESTINO, DATA) "
    "    values ('01', lpad(:i, 11, '0'), '01', '02', '2024-03-01');"
    "  insert into ENT (EMP_CODIGO, CODIGO, CES_CODIGO, DATA) values ('01', lpad(:i, 11, '0'), '01', '2024-03-01');"
    "  i = i + 1; end end^"
    "set term ; ^";

// The README's command for the script, as one line ("" when the README does not give it).
std::string ReadmeCommand() {
  std::ifstream in(DARUZ_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  std::string readme;
  for (char c : text.str()) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!readme.empty() && readme.back() != ' ')) readme += blank ? ' ' : c;
  }
  const std::string command = "`isql-fb -user SYSDBA -i P/share/daruz/db/firebird/" + kScript + " PATH`";
  return readme.find(command) == std::string::npos ? "" : command.substr(1, command.size() - 2);
}

// The line that the README says ends the command's output once it ran, up to the version.
const std::string kDone = "Done: every index of the code draws stands; schema version ";

// The last line of Output that is not blank, without the blanks at its end.
std::string LastLine(const std::string& Output) {
  std::string line;
  std::size_t start = 0;
  while (start < Output.size()) {
    std::size_t end = Output.find('\n', start);
    if (end == std::string::npos) end = Output.size();
    const std::string text = Output.substr(start, end - start);
    const std::size_t last = text.find_last_not_of(" \r\t");
    if (last != std::string::npos) line = text.substr(0, last + 1);
    start = end + 1;
  }
  return line;
}

// Runs the README's command on the database file at Path, the scripts of the source tree standing
// for those installed under P; "" once it ran, else its exit status, last line and output (a command
// that prints nothing and exits with 0 did not run).
std::string Upgrade(const std::string& Path) {
  std::string command = ReadmeCommand();
  if (command.empty()) return "the README gives no command for " + kScript;
  const std::string installed = "P/share/daruz/db/firebird/";
  command.replace(command.find(installed), installed.size(), DARUZ_SOURCE_DIR "/db/firebird/");
  command.replace(command.rfind("PATH"), 4, "'" + Path + "'");
  int status = -1;
  const std::string output = RunCommand(command + " 2>&1", status);
  if (status == 0 && LastLine(output).rfind(kDone, 0) == 0) return "";
  return "exit status " + std::to_string(status) + ", last line \"" + LastLine(output) + "\"; output:\n" + output;
}

// The database's own indexes (those Where selects): "table.index(columns)" (" desc" when
// descending, " inactive" when so), in name order.
std::string Indexes(EmbeddedDatabase& database, const std::string& where = "1 = 1") {
  return database.QueryText(
      "select list(trim(i.RDB$RELATION_NAME) || '.' || trim(i.RDB$INDEX_NAME) || '(' || "
      "  (select list(trim(s.RDB$FIELD_NAME)) from (select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS "
      "    where RDB$INDEX_NAME = i.RDB$INDEX_NAME order by RDB$FIELD_POSITION) s) || ')' || "
      "  iif(i.RDB$INDEX_TYPE = 1, cast(' desc' as varchar(5)), '') || "
      "  iif(coalesce(i.RDB$INDEX_INACTIVE, 0) <> 0, cast(' inactive' as varchar(9)), ''), ' ') "
      "from (select * from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and " + where + " order by RDB$INDEX_NAME) i");
}

// What the script could change: "<n> indexes; <the draws' indexes as Indexes shows them>; INFO:
// <system=version ..., or none>; exceptions: <name=message ...>".
std::string Schema(EmbeddedDatabase& database) {
  return database.QueryText("select count(*) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0") +
         " indexes; " + Indexes(database, "trim(RDB$INDEX_NAME) like 'IX\\_%\\_CODIGO\\_DESC' escape '\\'") + "; INFO: " +
         database.QueryText(
             "select coalesce(list(trim(SISTEMA) || '=' || coalesce(VERSAOBD, 'null'), ' '), 'none') from INFO") +
         "; exceptions: " +
         database.QueryText("select coalesce(list(trim(RDB$EXCEPTION_NAME) || '=' || RDB$MESSAGE, ' '), 'none') "
                            "from RDB$EXCEPTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
}

// The records of Table that the other attachments (the library's) have read so far.
long long RecordsRead(EmbeddedDatabase& database, const std::string& table) {
  return std::stoll(database.QueryText(
      "select coalesce(sum(r.MON$RECORD_IDX_READS + r.MON$RECORD_SEQ_READS), 0) from MON$TABLE_STATS t "
      "join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
      "join MON$ATTACHMENTS a on a.MON$STAT_ID = t.MON$STAT_ID "
      "where t.MON$STAT_GROUP = 1 and t.MON$TABLE_NAME = '" + table + "' and a.MON$ATTACHMENT_ID <> current_connection"));
}

// "every" when Save read as many records of Table as it stores, "few" when under one in twenty
// of them, else the count.
std::string Reads(EmbeddedDatabase& database, const std::string& table, const std::function<void()>& save) {
  const long long before = RecordsRead(database, table);
  save();
  const long long read = RecordsRead(database, table) - before;
  return read >= kStored ? "every" : read < kStored / 20 ? "few" : std::to_string(read);
}

class SchemaUpgradeHost : public LoadedLibraryTest {
 protected:
  // "<version> TES:<reads> ENT:<reads>": the schema version the facade answers, and what a new
  // transfer's and a new entry's saves read of their tables.
  static std::string Draws(EmbeddedDatabase& database) {
    IPtr<IFinanceiro> facade = OpenFacade(database.Path());
    std::string answer = std::to_string(facade->GetVersionDB());
    answer += " TES:" + Reads(database, "TES", [&] { HostTransfer(*facade, u"01", u"P1").post(); });
    answer += " ENT:" + Reads(database, "ENT", [&] { HostEntry(*facade, u"01", u"P1").post(); });
    facade->Close();
    database.Detach();
    return answer;
  }
};

TEST_F(SchemaUpgradeHost, TheReadmesCommandGivesAnyDatabaseTheDrawsIndexesAndVersion460) {
  ASSERT_NE(ReadmeCommand(), "");
  const struct {
    const char* name;
    std::vector<std::string> left;  // the schema scripts the database was made without
    std::string fixture;            // run on it after its rows
    std::string before;             // Draws before the upgrade
    std::string after;              // and after it
  } cases[] = {
      // First: its indexes are those every database should have.
      {"made with every script", {}, "", "460 TES:few ENT:few", "460 TES:few ENT:few"},
      {"made before the draws' indexes, version 459", {"126_", kScript}, "", "459 TES:every ENT:every",
       "460 TES:few ENT:few"},
      {"made with the indexes but transfers'", {kScript}, "", "459 TES:every ENT:few", "460 TES:few ENT:few"},
      // The library's own index, as a restore without indexes leaves it: made active again.
      {"with the entries' index inactive", {kScript}, "alter index IX_ENT_CODIGO_DESC inactive;",
       "459 TES:every ENT:every", "460 TES:few ENT:few"},
      {"of a later version, 470, which stays", {}, "update INFO set VERSAOBD = 470;", "470 TES:few ENT:few",
       "470 TES:few ENT:few"},
  };
  std::string indexes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmbeddedDatabase database;
    // Made without waiting for the disk at each statement.
    database.DisableForcedWrites();
    database.ExecuteScript(SchemaWithout(c.left) + kRows + c.fixture);
    if (indexes.empty()) indexes = Indexes(database);
    database.Detach();
    EXPECT_EQ(Draws(database), c.before);
    ASSERT_EQ(Upgrade(database.Path()), "");
    EXPECT_EQ(Indexes(database), indexes);
    EXPECT_EQ(Draws(database), c.after);
  }
}

TEST_F(SchemaUpgradeHost, ADatabaseItCannotUpgradeIsRefusedWithTheCauseAndLeftAsItWas) {
  // Each made before the draws' indexes, so that an upgrade would make them all.
  const std::string schema = SchemaWithout({"126_", kScript});
  const struct {
    const char* name;
    std::string fixture;
    std::string cause;  // part of the script's refusal
  } cases[] = {
      {"an index of the name on other columns",
       "create descending index IX_CLI_CODIGO_DESC on CLI (CODIGO, EMP_CODIGO);",
       "index IX_CLI_CODIGO_DESC is descending on CLI (CODIGO, EMP_CODIGO), where the code draws read one "
       "descending on CLI (EMP_CODIGO, CODIGO)"},
      {"an index of the name ascending", "create index IX_CLI_CODIGO_DESC on CLI (EMP_CODIGO, CODIGO);",
       "index IX_CLI_CODIGO_DESC is ascending on CLI (EMP_CODIGO, CODIGO)"},
      {"an index of the name on another table",
       "create descending index IX_TES_CODIGO_DESC on ENT (EMP_CODIGO, CODIGO);",
       "index IX_TES_CODIGO_DESC is descending on ENT (EMP_CODIGO, CODIGO), where the code draws read one "
       "descending on TES"},
      {"an index of the name ascending, beside an exception of the name the script raises",
       "create index IX_CRE_CODIGO_DESC on CRE (EMP_CODIGO, CODIGO);"
       "create exception CODE_DRAW_INDEXES_REFUSED 'Another program''s';",
       "index IX_CRE_CODIGO_DESC is ascending on CRE (EMP_CODIGO, CODIGO)"},
      {"no INFO row", "delete from INFO;", "The database has no INFO row"},
      {"version 458", "update INFO set VERSAOBD = 458;", "schema version of the database (INFO.VERSAOBD) is 458, below 459"},
      {"no version", "update INFO set VERSAOBD = null;", "(INFO.VERSAOBD) is empty, below 459"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmbeddedDatabase database;
    database.DisableForcedWrites();
    database.ExecuteScript(schema + c.fixture);
    const std::string before = Schema(database);
    database.Detach();
    const std::string refusal = Upgrade(database.Path());
    EXPECT_NE(refusal.find(c.cause), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Nothing was changed"), std::string::npos) << refusal;
    EXPECT_EQ(LastLine(refusal).find(kDone), std::string::npos) << refusal;
    EXPECT_EQ(Schema(database), before);
  }
}

// Where isql-fb cannot open the file it exits with 0 all the same: only the command's last line,
// which the README names, tells that nothing ran.
TEST_F(SchemaUpgradeHost, TheReadmeSaysHowToSeeThatItsCommandRan) {
  std::ifstream in(DARUZ_SOURCE_DIR "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  EXPECT_NE(readme.str().find("`" + kDone + "460.`"), std::string::npos);
  ASSERT_NE(ReadmeCommand(), "");
  const std::string missing = ::testing::TempDir() + "no-such-folder/erp.fdb";
  std::string command = ReadmeCommand();
  command.replace(command.find("P/share/daruz/db/firebird/"), 26, DARUZ_SOURCE_DIR "/db/firebird/");
  command.replace(command.rfind("PATH"), 4, "'" + missing + "'");
  int status = -1;
  const std::string output = RunCommand(command + " 2>&1", status);
  EXPECT_EQ(LastLine(output).find(kDone), std::string::npos) << output;
}

}  // namespace
