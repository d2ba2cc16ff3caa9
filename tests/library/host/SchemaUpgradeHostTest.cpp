// Databases made before the code draws' indexes, or before the stock items' look-up indexes,
// upgraded as the README tells a host to (each script's isql-fb command, run while no facade has
// the file open): each then has the indexes of a database made from every script up to that one,
// active, reports the script's schema version (or the later one it had), and a draw reads the few
// codes at the top of its index, a stock document's item its one row, where each read every stored
// code or item of the document before. A script runs again on a database that has them all. A
// database whose index of such a name is another index, or that is not of the scripts' schema from
// the version the script upgrades on, is refused with the cause and left as it was, also where it
// holds an exception of the name the script raises. The command's last line says that it ran:
// isql-fb exits with 0 also when it cannot open the file. The reads are the library attachment's
// record reads of the table, from the engine's monitoring tables.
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
const std::string kItemsScript = "129_stock_item_number_indexes_upgrade.sql";
// The scripts after kScript's version: left out of the databases its tests upgrade, as they were
// made before those scripts.
const std::vector<std::string> kLater = {"128_", kItemsScript};
constexpr int kStored = 1000;

// The schema scripts (below 900) but those whose names begin with one of Left.
std::string SchemaWithout(std::vector<std::string> Left, const std::vector<std::string>& AlsoLeft = {}) {
  Left.insert(Left.end(), AlsoLeft.begin(), AlsoLeft.end());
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

// One document of each stock kind coded 00000000001, each with kStored items numbered 1 on.
const std::string kItemRows =
    std::string(kHostCompanyRows) +
    "insert into SIT (EMP_CODIGO, CODIGO, DATA) values ('01', '00000000001', '2024-03-01');"
    "insert into ENT (EMP_CODIGO, CODIGO, DATA) values ('01', '00000000001', '2024-03-01');"
    "insert into TES (EMP_CODIGO, CODIGO, DATA) values ('01', '00000000001', '2024-03-01');"
    "insert into DIC (EMP_CODIGO, CODIGO, DATA) values ('01', '00000000001', '2024-03-01');"
    "insert into DIF (EMP_CODIGO, CODIGO, DATA) values ('01', '00000000001', '2024-03-01');"
    "set term ^ ;"
    "execute block as declare i integer = 1; begin while (i <= " +
    std::to_string(kStored) +
    ") do begin "
    "  insert into ISI (EMP_CODIGO, SIT_CODIGO, PRO_CODIGO, SEQUENCIAL, QTDE) values ('01', '00000000001', 'P1', :i, 1);"
    "  insert into IEN (EMP_CODIGO, ENT_CODIGO, PRO_CODIGO, SEQUENCIAL, QUANTIDADE) "
    "    values ('01', '00000000001', 'P1', :i, 1);"
    "  insert into ITE (EMP_CODIGO, TES_CODIGO, PRO_CODIGO, SEQUENCIAL, QUANTIDADE) "
    "    values ('01', '00000000001', 'P1', :i, 1);"
    "  insert into IDI (EMP_CODIGO, DIC_CODIGO, PRO_CODIGO, SEQUENCIAL, QTDE) values ('01', '00000000001', 'P1', :i, 1);"
    "  insert into IDF (EMP_CODIGO, DIF_CODIGO, PRO_CODIGO, SEQUENCIAL, QTDE) values ('01', '00000000001', 'P1', :i, 1);"
    "  i = i + 1; end end^"
    "set term ; ^";

// The README's command for Script, as one line ("" when the README does not give it).
std::string ReadmeCommand(const std::string& Script = kScript) {
  std::ifstream in(DARUZ_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  std::string readme;
  for (char c : text.str()) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!readme.empty() && readme.back() != ' ')) readme += blank ? ' ' : c;
  }
  const std::string command = "`isql-fb -user SYSDBA -i P/share/daruz/db/firebird/" + Script + " PATH`";
  return readme.find(command) == std::string::npos ? "" : command.substr(1, command.size() - 2);
}

// The lines that the README says end the commands' output once they ran, up to the version.
const std::string kDone = "Done: every index of the code draws stands; schema version ";
const std::string kItemsDone = "Done: every index of the stock items' look-ups stands; schema version ";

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

// Runs the README's command for Script on the database file at Path, the scripts of the source tree
// standing for those installed under P; "" once it ran (its last line begins with Done), else its
// exit status, last line and output (a command that prints nothing and exits with 0 did not run).
std::string Upgrade(const std::string& Path, const std::string& Script = kScript, const std::string& Done = kDone) {
  std::string command = ReadmeCommand(Script);
  if (command.empty()) return "the README gives no command for " + Script;
  const std::string installed = "P/share/daruz/db/firebird/";
  command.replace(command.find(installed), installed.size(), DARUZ_SOURCE_DIR "/db/firebird/");
  command.replace(command.rfind("PATH"), 4, "'" + Path + "'");
  int status = -1;
  const std::string output = RunCommand(command + " 2>&1", status);
  if (status == 0 && LastLine(output).rfind(Done, 0) == 0) return "";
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

// What a script could change: "<n> indexes; <the indexes of Names (a LIKE pattern) as Indexes shows
// them>; INFO: <system=version ..., or none>; exceptions: <name=message ...>".
std::string Schema(EmbeddedDatabase& database, const std::string& Names = "IX\\_%\\_CODIGO\\_DESC") {
  return database.QueryText("select count(*) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0") +
         " indexes; " + Indexes(database, "trim(RDB$INDEX_NAME) like '" + Names + "' escape '\\'") + "; INFO: " +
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

// " <Table>:<reads>": what the look-up of the last item of document 00000000001 through Items, the
// child of Document, read of Table, once Document found it (which reads its first items).
template <class D, class I>
std::string ItemReads(EmbeddedDatabase& database, const char* Table, IPtr<D> Document, IPtr<I> Items) {
  const std::u16string code = u"00000000001";
  EXPECT_TRUE(Document->Find(code)) << Table;
  bool found = false;
  const std::string reads = Reads(database, Table, [&] { found = Items->Find(code, kStored); });
  EXPECT_TRUE(found) << Table;
  return std::string(" ") + Table + ":" + reads;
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

  // "<version> ISI:<reads> IEN:… ITE:… IDI:… IDF:…": the schema version the facade answers, and what
  // the look-up of a stock document's last item read of its items' table, for each kind.
  static std::string LookUps(EmbeddedDatabase& database) {
    IPtr<IFinanceiro> facade = OpenFacade(database.Path());
    std::string answer = std::to_string(facade->GetVersionDB());
    IPtr<daruz::ISaidas> issue = facade->GetSaidas();
    answer += ItemReads(database, "ISI", issue, issue->GetItensSaida());
    IPtr<daruz::IEntradas> entry = facade->GetEntradas();
    answer += ItemReads(database, "IEN", entry, entry->GetItensEntrada());
    IPtr<daruz::ITransferenciaEstoque> transfer = facade->GetTransferenciaEstoque();
    answer += ItemReads(database, "ITE", transfer, transfer->GetItensTransferenciaEstoque());
    IPtr<daruz::IDevolucoesSaida> salesReturn = facade->GetDevolucoesSaida();
    answer += ItemReads(database, "IDI", salesReturn, salesReturn->GetItensDevolucoesSaida());
    IPtr<daruz::IDevolucoesEntrada> purchaseReturn = facade->GetDevolucoesEntrada();
    answer += ItemReads(database, "IDF", purchaseReturn, purchaseReturn->GetItensDevolucao());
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
      // First: its indexes are those every database of version 460 should have.
      {"made with every script up to version 460", {}, "", "460 TES:few ENT:few", "460 TES:few ENT:few"},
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
    database.ExecuteScript(SchemaWithout(c.left, kLater) + kRows + c.fixture);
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
  const std::string schema = SchemaWithout({"126_", kScript}, kLater);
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

TEST_F(SchemaUpgradeHost, TheReadmesCommandGivesAnyDatabaseTheItemLookUpsIndexesAndVersion461) {
  ASSERT_NE(ReadmeCommand(kItemsScript), "");
  const struct {
    const char* name;
    std::vector<std::string> left;  // the schema scripts the database was made without
    std::string fixture;            // run on it after its rows
    std::string before;             // LookUps before the upgrade
    std::string after;              // and after it
  } cases[] = {
      // First: its indexes are those every database should have.
      {"made with every script", {}, "", "461 ISI:few IEN:few ITE:few IDI:few IDF:few",
       "461 ISI:few IEN:few ITE:few IDI:few IDF:few"},
      {"made before the items' indexes, version 460", {"128_", kItemsScript}, "",
       "460 ISI:every IEN:every ITE:every IDI:every IDF:every", "461 ISI:few IEN:few ITE:few IDI:few IDF:few"},
      // The library's own index, as a restore without indexes leaves it: made active again.
      {"with the transfer items' index inactive", {kItemsScript}, "alter index IX_ITE_SEQUENCIAL inactive;",
       "460 ISI:few IEN:few ITE:every IDI:few IDF:few", "461 ISI:few IEN:few ITE:few IDI:few IDF:few"},
      {"of a later version, 470, which stays", {}, "update INFO set VERSAOBD = 470;",
       "470 ISI:few IEN:few ITE:few IDI:few IDF:few", "470 ISI:few IEN:few ITE:few IDI:few IDF:few"},
  };
  std::string indexes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmbeddedDatabase database;
    database.DisableForcedWrites();
    database.ExecuteScript(SchemaWithout(c.left) + kItemRows + c.fixture);
    if (indexes.empty()) indexes = Indexes(database);
    database.Detach();
    EXPECT_EQ(LookUps(database), c.before);
    ASSERT_EQ(Upgrade(database.Path(), kItemsScript, kItemsDone), "");
    EXPECT_EQ(Indexes(database), indexes);
    EXPECT_EQ(LookUps(database), c.after);
  }
}

TEST_F(SchemaUpgradeHost, ADatabaseTheItemLookUpsUpgradeCannotTakeIsRefusedWithTheCauseAndLeftAsItWas) {
  // Each made before the items' indexes, so that an upgrade would make them all.
  const std::string schema = SchemaWithout({"128_", kItemsScript});
  const std::string wanted = ", where the item look-ups read one ascending and not unique on ";
  const struct {
    const char* name;
    std::string fixture;
    std::string cause;  // part of the script's refusal
  } cases[] = {
      {"an index of the name on other columns",
       "create index IX_ISI_SEQUENCIAL on ISI (EMP_CODIGO, SEQUENCIAL, SIT_CODIGO);",
       "index IX_ISI_SEQUENCIAL is ascending on ISI (EMP_CODIGO, SEQUENCIAL, SIT_CODIGO)" + wanted +
           "ISI (EMP_CODIGO, SIT_CODIGO, SEQUENCIAL)"},
      {"an index of the name on fewer columns", "create index IX_IDF_SEQUENCIAL on IDF (EMP_CODIGO, DIF_CODIGO);",
       "index IX_IDF_SEQUENCIAL is ascending on IDF (EMP_CODIGO, DIF_CODIGO)" + wanted},
      {"an index of the name descending",
       "create descending index IX_IEN_SEQUENCIAL on IEN (EMP_CODIGO, ENT_CODIGO, SEQUENCIAL);",
       "index IX_IEN_SEQUENCIAL is descending on IEN (EMP_CODIGO, ENT_CODIGO, SEQUENCIAL)"},
      // Two lines of a document may share a number.
      {"an index of the name unique",
       "create unique index IX_IDI_SEQUENCIAL on IDI (EMP_CODIGO, DIC_CODIGO, SEQUENCIAL);",
       "index IX_IDI_SEQUENCIAL is unique ascending on IDI (EMP_CODIGO, DIC_CODIGO, SEQUENCIAL)"},
      {"an index of the name on another table",
       "create index IX_ITE_SEQUENCIAL on IDI (EMP_CODIGO, DIC_CODIGO, SEQUENCIAL);",
       "index IX_ITE_SEQUENCIAL is ascending on IDI (EMP_CODIGO, DIC_CODIGO, SEQUENCIAL)" + wanted +
           "ITE (EMP_CODIGO, TES_CODIGO, SEQUENCIAL)"},
      {"an index of the name on other columns, beside an exception of the name the script raises",
       "create index IX_ISI_SEQUENCIAL on ISI (EMP_CODIGO, PRO_CODIGO, SEQUENCIAL);"
       "create exception STOCK_ITEM_INDEXES_REFUSED 'Another program''s';",
       "index IX_ISI_SEQUENCIAL is ascending on ISI (EMP_CODIGO, PRO_CODIGO, SEQUENCIAL)"},
      {"no INFO row", "delete from INFO;", "The database has no INFO row"},
      // The code draws' upgrade not yet run.
      {"version 459", "update INFO set VERSAOBD = 459;",
       "schema version of the database (INFO.VERSAOBD) is 459, below 460, the first this script upgrades: run "
       "127_code_draw_indexes_upgrade.sql first"},
      {"no version", "update INFO set VERSAOBD = null;", "(INFO.VERSAOBD) is empty, below 460"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmbeddedDatabase database;
    database.DisableForcedWrites();
    database.ExecuteScript(schema + c.fixture);
    const std::string before = Schema(database, "IX\\_%\\_SEQUENCIAL");
    database.Detach();
    const std::string refusal = Upgrade(database.Path(), kItemsScript, kItemsDone);
    EXPECT_NE(refusal.find(c.cause), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Nothing was changed"), std::string::npos) << refusal;
    EXPECT_EQ(LastLine(refusal).find(kItemsDone), std::string::npos) << refusal;
    EXPECT_EQ(Schema(database, "IX\\_%\\_SEQUENCIAL"), before);
  }
}

// Where isql-fb cannot open the file it exits with 0 all the same: only the command's last line,
// which the README names, tells that nothing ran.
TEST_F(SchemaUpgradeHost, TheReadmeSaysHowToSeeThatItsCommandsRan) {
  std::ifstream in(DARUZ_SOURCE_DIR "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const struct {
    std::string script, done, version;
  } cases[] = {{kScript, kDone, "460"}, {kItemsScript, kItemsDone, "461"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_NE(readme.str().find("`" + c.done + c.version + ".`"), std::string::npos);
    ASSERT_NE(ReadmeCommand(c.script), "");
    const std::string missing = ::testing::TempDir() + "no-such-folder/erp.fdb";
    std::string command = ReadmeCommand(c.script);
    command.replace(command.find("P/share/daruz/db/firebird/"), 26, DARUZ_SOURCE_DIR "/db/firebird/");
    command.replace(command.rfind("PATH"), 4, "'" + missing + "'");
    int status = -1;
    const std::string output = RunCommand(command + " 2>&1", status);
    EXPECT_EQ(LastLine(output).find(c.done), std::string::npos) << output;
  }
}

}  // namespace
