// The ODBC driver's plumbing against the SQLite ODBC driver (no registration needed: the
// connection string names the driver library), and SQL Server when DARUZ_TEST_MSSQL holds an
// ODBC connection string.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "framework/data/drivers/OdbcConnection.h"
#include "framework/data/drivers/OdbcSupport.h"
#include "framework/data/drivers/SqlDrivers.h"
#include "framework/data/drivers/SqlError.h"
#include "framework/data/drivers/SqlStatement.h"
#include "platform/DateTime.h"
#include "platform/DateTimeRange.h"
#include "platform/Strings.h"

namespace {

// Runs OdbcConnection and its statements end to end, first over a throwaway SQLite file and at the
// end over a live SQL Server if the environment names one. The SQLite fixture opens a main
// connection and creates two tables. Tests then send statements through one helper that prepares,
// binds and executes, and count rows through another that opens a second connection, so that only
// committed work is seen. Between the two server groups stand tests that need no server: sorting
// statements by first word, turning dates into ODBC timestamps, the SQL Server date range, and
// building and masking connection strings.
const char16_t* const kSqliteDriver = u"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// A private folder with a SQLite file, removed with the object.
class SqliteFile {
 public:
  // mkdtemp replaces the XXXXXX in place, so the template has to be a writable string, and dir_
  // takes the name only once the folder exists. If it fails, the constructor throws and the
  // destructor does not run, so nothing is removed.
  SqliteFile() {
    std::string base = std::filesystem::temp_directory_path().string() + "/daruz-odbc-XXXXXX";
    if (!mkdtemp(base.data())) throw std::runtime_error("cannot create a temporary folder");
    dir_ = base;
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor, which would
  // end the whole test program.
  ~SqliteFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Each call names the same file, so all connections opened from it share one database.
  String ConnectionString() const {
    return u"DRIVER=" + String(kSqliteDriver) + u";Database=" + Utf8ToString(dir_ + "/test.db") + u";";
  }

 private:
  std::string dir_;
};

// Runs the tests once streaming rows from the driver and once reading every result whole.
class OdbcSqliteTest : public ::testing::TestWithParam<bool> {
 protected:
  // GoogleTest builds a new fixture for each test, so each one starts with its own file and two
  // empty tables. The tables are created outside a transaction and are therefore committed at
  // once, which lets second connections see them.
  void SetUp() override {
    connection_ = Connect();
    Run(u"create table PAI (ID integer not null primary key, NOME varchar(40))");
    Run(u"create table TIPOS (ID integer not null primary key, I integer, BI bigint, N152 numeric(15,2), "
        u"D double, TS timestamp, DT date, VC varchar(40), MEMO text, BIN blob, B bit)");
  }

  // The test parameter chooses between streaming and whole results, and it is set before Open so
  // that the connection works in the mode under test from its first statement. Second connections
  // come through here too and run in the same mode.
  std::unique_ptr<OdbcConnection> Connect() {
    auto connection = std::make_unique<OdbcConnection>();
    connection->SetConnectionString(file_.ConnectionString());
    connection->SetReadWholeResults(GetParam());
    connection->Open();
    return connection;
  }

  // Parameters are bound by name after Prepare, which is what finds the markers in the text. The
  // caller owns the returned statement and must keep it to read rows; when the result is
  // discarded, the statement is destroyed at the end of that line. A null connection pointer means
  // the fixture's main connection, and the pointer is not owned.
  std::unique_ptr<SqlStatement> Run(StringView sql, std::initializer_list<std::pair<const char16_t*, Variant>> params = {},
                                    OdbcConnection* on = nullptr) {
    auto statement = (on ? on : connection_.get())->CreateStatement();
    statement->Prepare(sql);
    for (const auto& [name, value] : params) statement->SetParam(name, value);
    statement->Execute();
    return statement;
  }

  // A count seen through a second connection.
  std::int64_t OtherCount(StringView table) {
    // Declared before the statement so that it is destroyed after it; the statement must not
    // outlive its connection. Because the connection is fresh on each call, the count shows what
    // is committed at that moment.
    auto other = Connect();
    auto statement = Run(u"select count(*) from " + String(table), {}, other.get());
    EXPECT_TRUE(statement->Fetch());
    return statement->GetInt64(0);
  }

  // Members are destroyed in reverse order, so the connection is gone before the folder with its
  // database file is deleted. Swapping these two fields would delete the file under an open
  // connection.
  SqliteFile file_;
  std::unique_ptr<OdbcConnection> connection_;
};

// The lambda gives the two runs readable suffixes, so false shows as Streaming and true as Whole
// in test names instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Modes, OdbcSqliteTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Whole" : "Streaming"; });

TEST_P(OdbcSqliteTest, Connect_OpensAndCloses) {
  EXPECT_TRUE(connection_->Connected());
  // The name belongs to the driver class and not to the server behind it: it is the name the SQL
  // Server test passes to CreateSqlConnection, and it stays the same over SQLite.
  EXPECT_EQ(connection_->DriverName(), u"DevartSQLServer");
  EXPECT_EQ(connection_->ReadsWholeResults(), GetParam());
  const String version = connection_->ServerVersion();
  EXPECT_TRUE(StartsStr(u"SQLite 3.", version)) << StringToUtf8(version);
  connection_->Close();
  EXPECT_FALSE(connection_->Connected());
  // After Close, using the connection has to end in an exception the callers can catch, both for a
  // new statement and for a question to the server.
  EXPECT_THROW(connection_->CreateStatement()->Prepare(u"select 1"), EDatabaseError);
  EXPECT_THROW(connection_->ServerVersion(), EDatabaseError);

  // The library path does not exist, so Open fails before any database is reached. The error must
  // still carry a SQLSTATE, but the password from the connection string must not show up in its
  // message.
  OdbcConnection missing;
  missing.SetConnectionString(u"DRIVER=/nonexistent/libnone.so;Database=x;PWD=segredo123");
  try {
    missing.Open();
    FAIL() << "expected an error";
  } catch (const ESqlError& e) {
    EXPECT_EQ(e.Message().find(u"segredo123"), String::npos) << e.what();
    EXPECT_FALSE(e.SqlState().empty());
  }
}

TEST_P(OdbcSqliteTest, Values_RoundTripWithRepeatedParameterNames) {
  const TDateTime stamp = EncodeDateTime(2024, 2, 29, 13, 45, 30, 123);
  TBytes blob(100000);
  // The cast keeps the value modulo 256, for example 20 * 13 = 260 is stored as 4. As 13 is odd,
  // each run of 256 bytes holds every byte value once, zero included, so a cut at a zero byte or a
  // misplaced chunk would show in the comparison.
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 13);
  // Each repetition adds five characters, so the loop ends at 70000, long enough that the text
  // must survive being moved in pieces. The accented letters take more than one byte in UTF-8, so
  // mixing up byte and character counts would show.
  String memo;
  while (memo.size() < 70000) memo += u"Ação ";
  auto insert = connection_->CreateStatement();
  insert->Prepare(u"insert into TIPOS (ID, I, BI, N152, D, TS, DT, VC, MEMO, BIN, B) "
                  u"values (:ID, :ID * 10, :BI, :N, :D, :TS, :DT, :VC, :MEMO, :BIN, :B)");
  // The statement has eleven markers but ten names, because :ID appears twice and counts as one
  // parameter.
  ASSERT_EQ(insert->ParamCount(), 10);
  insert->SetParam(u"ID", 1);
  insert->SetParam(u"BI", Variant(5000000000LL));
  // Currency keeps four implied decimals, so the raw value 12345600 is 1234.56, the number read
  // back below.
  insert->SetParam(u"N", Variant(Currency::FromRaw(12345600)));
  insert->SetParam(u"D", 2.5);
  insert->SetParam(u"TS", Variant::FromDate(stamp));
  insert->SetParam(u"DT", Variant::FromDate(EncodeDate(2000, 1, 31)));
  insert->SetParam(u"VC", Variant(u"Ação €"));
  insert->SetParam(u"MEMO", Variant(memo), SqlDataType::Memo);
  insert->SetParam(u"BIN", Variant(blob));
  insert->SetParam(u"B", true);
  insert->Execute();
  EXPECT_EQ(insert->RowsAffected(), 1);
  // The same prepared statement is executed again with new values, so nothing of the first row's
  // large blob and text may leak into the second.
  insert->SetParam(u"ID", 2);
  // Parameters are numbered from 0 in order of first appearance, so starting at 1 spares ID and
  // sets the other nine to null.
  for (int i = 1; i < insert->ParamCount(); ++i) insert->SetParam(i, Null());
  // Binds the null again with an explicit type, since a bare null value carries no type of its own
  // to describe a binary column.
  insert->SetParam(u"BIN", Null(), SqlDataType::Blob);
  insert->Execute();

  auto read = Run(u"select ID, I, BI, N152, D, TS, DT, VC, MEMO, BIN, B from TIPOS order by ID");
  ASSERT_TRUE(read->Fetch());
  EXPECT_EQ(read->GetInt32(0), 1);
  EXPECT_EQ(read->GetInt32(1), 10) << "one value bound to both markers";
  EXPECT_EQ(read->GetInt64(2), 5000000000LL);
  // SQLite keeps NUMERIC as a double and its ODBC driver describes it so.
  EXPECT_EQ(read->Column(3).type, SqlDataType::Double);
  EXPECT_EQ(read->GetDouble(3), 1234.56);
  EXPECT_EQ(read->GetDouble(4), 2.5);
  EXPECT_EQ(read->GetDateTime(5), stamp);
  EXPECT_EQ(read->GetDateTime(6), EncodeDate(2000, 1, 31));
  EXPECT_EQ(read->GetString(7), u"Ação €");
  EXPECT_EQ(read->GetString(8), memo);
  EXPECT_EQ(read->GetBytes(9), blob);
  EXPECT_TRUE(read->GetBoolean(10));
  ASSERT_TRUE(read->Fetch());
  EXPECT_EQ(read->GetInt32(0), 2);
  EXPECT_EQ(read->GetInt32(1), 20);
  // Columns 0 and 1 are both computed from ID, here 2 and 20, so the nulls begin at column 2.
  for (int i = 2; i < read->ColumnCount(); ++i) {
    EXPECT_TRUE(read->IsNull(i)) << i;
    EXPECT_TRUE(read->GetValue(i).IsNull()) << i;
  }
  EXPECT_FALSE(read->Fetch());
  // The Fetch that finds no further row also closes the cursor, without a separate call by the
  // reader.
  EXPECT_FALSE(read->CursorOpen());
}

TEST_P(OdbcSqliteTest, Prepare_DescribesWithoutExecuting) {
  auto insert = connection_->CreateStatement();
  insert->Prepare(u"insert into PAI (ID, NOME) values (:ID, :NOME)");
  EXPECT_EQ(insert->ParamCount(), 2);
  // The count stays at zero after Prepare, which shows that describing an insert does not run it.
  EXPECT_EQ(OtherCount(u"PAI"), 0);
  auto query = connection_->CreateStatement();
  query->Prepare(u"select ID, NOME as APELIDO from PAI where ID > :ID");
  // Column names, types and sizes are known after Prepare alone, while no cursor is open and :ID
  // has no value yet. The alias replaces the column's own name, and the size is the 40 of
  // varchar(40).
  EXPECT_FALSE(query->CursorOpen());
  ASSERT_EQ(query->ColumnCount(), 2);
  EXPECT_EQ(query->Column(0).type, SqlDataType::Integer);
  EXPECT_EQ(query->Column(1).name, u"APELIDO");
  EXPECT_EQ(query->Column(1).type, SqlDataType::VarChar);
  EXPECT_EQ(query->Column(1).size, 40);
}

TEST_P(OdbcSqliteTest, Execute_ReportsRowsAffected) {
  auto insert = connection_->CreateStatement();
  insert->Prepare(u"insert into PAI (ID, NOME) values (:ID, 'x')");
  for (int id = 1; id <= 3; ++id) {
    // Binds by position and runs one prepared statement three times; the count must be that of the
    // latest run, 1 each time, and not a running total.
    insert->SetParam(0, id);
    insert->Execute();
    EXPECT_EQ(insert->RowsAffected(), 1);
  }
  EXPECT_EQ(Run(u"update PAI set NOME = 'y' where ID >= 2")->RowsAffected(), 2);
  // A delete that matches no row reports 0 and is not an error.
  EXPECT_EQ(Run(u"delete from PAI where ID = 99")->RowsAffected(), 0);
  EXPECT_EQ(Run(u"delete from PAI")->RowsAffected(), 3);
}

TEST_P(OdbcSqliteTest, Transaction_CommitRollbackAndCursorReadBeforeTheEnd) {
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  EXPECT_EQ(OtherCount(u"PAI"), 1) << "auto-commit";
  connection_->StartTransaction();
  EXPECT_TRUE(connection_->InTransaction());
  // Transactions do not nest: a second start is refused, and the first one goes on, as the inserts
  // and the commit below rely on.
  EXPECT_THROW(connection_->StartTransaction(), EDatabaseError);
  for (int id = 2; id <= 100; ++id) Run(u"insert into PAI (ID, NOME) values (:ID, 'n')", {{u"ID", id}});
  auto cursor = Run(u"select ID from PAI order by ID");
  // Reads 10 of the 100 rows and stops, so that 90 are still waiting in the cursor when the
  // transaction ends.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(cursor->Fetch());
  connection_->Commit();
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(OtherCount(u"PAI"), 100);
  // The commit must leave the cursor on its current row, 10, and the loop below must then deliver
  // 11 to 100 without a gap or a repeat. Streaming rows are the hard case, as the end of a
  // transaction can close an open cursor.
  EXPECT_EQ(cursor->GetInt32(0), 10);
  int rows = 10;
  while (cursor->Fetch()) EXPECT_EQ(cursor->GetInt32(0), ++rows);
  EXPECT_EQ(rows, 100);

  connection_->StartTransaction();
  Run(u"delete from PAI");
  connection_->Rollback();
  EXPECT_EQ(OtherCount(u"PAI"), 100);
  connection_->Rollback();  // without a transaction: nothing

  connection_->StartTransaction();
  Run(u"delete from PAI");
  // Closes with the delete still uncommitted. The count afterwards uses its own connection, so it
  // works although the main one is closed.
  connection_->Close();
  EXPECT_EQ(OtherCount(u"PAI"), 100) << "closing rolls back";
}

TEST_P(OdbcSqliteTest, Savepoint_UndoesOnlyTheWorkSinceItInTheStandardDialect) {
  EXPECT_EQ(connection_->SavepointDialect(), SqlSavepointDialect::Standard) << "SQLite is no SQL Server";
  EXPECT_THROW(connection_->SetSavepoint(u"SP1"), EDatabaseError) << "no transaction";
  connection_->StartTransaction();
  Run(u"insert into PAI (ID, NOME) values (1, 'antes')");
  connection_->SetSavepoint(u"SP1");
  Run(u"insert into PAI (ID, NOME) values (2, 'depois')");
  // The duplicate key fails only its own statement; the transaction and the savepoint must stay
  // usable, because the next line goes back to SP1.
  EXPECT_THROW(Run(u"insert into PAI (ID, NOME) values (1, 'repetido')"), ESqlError);
  // Undoes row 2 but keeps the savepoint itself, which is why it can still be released after row 3
  // is inserted.
  connection_->RollbackToSavepoint(u"SP1");
  Run(u"insert into PAI (ID, NOME) values (3, 'refeito')");
  connection_->ReleaseSavepoint(u"SP1");
  // Once released, the name is unknown and the refusal arrives as an ESqlError, yet the
  // transaction must stay open, as the next check shows.
  EXPECT_THROW(connection_->RollbackToSavepoint(u"SP1"), ESqlError) << "released";
  EXPECT_TRUE(connection_->InTransaction());
  EXPECT_EQ(OtherCount(u"PAI"), 0) << "nothing committed yet";
  connection_->Commit();
  // Joins the surviving keys into one text: row 1 came before the savepoint, row 2 was undone and
  // row 3 came after the rollback, hence "1,3".
  auto rows = Run(u"select group_concat(ID) from (select ID from PAI order by ID)");
  ASSERT_TRUE(rows->Fetch());
  EXPECT_EQ(rows->GetString(0), u"1,3");
}

TEST_P(OdbcSqliteTest, Errors_CarryTheDriverTextWithoutVendorPrefixes) {
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  try {
    Run(u"insert into PAI (ID, NOME) values (:ID, 'de novo')", {{u"ID", 1}});
    FAIL() << "expected an error";
  } catch (const ESqlError& e) {
    EXPECT_NE(e.Message().find(u"PAI.ID"), String::npos) << e.what();
    // ODBC drivers put bracketed component names before their messages, so a message starting with
    // a bracket would mean the prefixes were left in.
    EXPECT_NE(e.Message().front(), u'[') << e.what();
    // ODBC defines SQLSTATE as a code of five characters.
    EXPECT_EQ(e.SqlState().size(), 5u);
  }
  // A missing table is reported by Prepare already, with no need to execute.
  EXPECT_THROW(connection_->CreateStatement()->Prepare(u"select * from NADA"), ESqlError);
  EXPECT_EQ(OtherCount(u"PAI"), 1);
}

// SQLite describes every parameter as a long text of no size: nothing is refused before the
// server, whatever the declared column, in writes and look-ups alike.
TEST_P(OdbcSqliteTest, Values_TextsWithoutADescribedSizeReachTheServer) {
  // The text is 305 characters long, far over the 40 declared for NOME, and it contains a letter
  // outside the Latin-1 range.
  const String name = String(300, u'N') + u"Złoty";
  Run(u"insert into PAI (ID, NOME) values (1, :NOME)", {{u"NOME", Variant(name)}});
  Run(u"update PAI set NOME = :NOME where ID = 1", {{u"NOME", Variant(name + u"!")}});
  // The look-up compares all 306 characters, so it finds the row only if neither the stored text
  // nor the bound one was shortened.
  auto read = Run(u"select ID from PAI where NOME = :NOME", {{u"NOME", Variant(name + u"!")}});
  ASSERT_TRUE(read->Fetch());
  EXPECT_EQ(read->GetInt32(0), 1);
}

// No statement's text carries NUL, nor any bound text: the SQLite driver cuts a text at NUL, so
// a write would store "a" for "a" NUL "b" and a look-up by "um" NUL would find "um". Each
// statement runs with the same value without the NUL.
TEST_P(OdbcSqliteTest, Values_NoStatementCarriesNul) {
  // Built from a count and a character, since a string made from a literal pointer would end at
  // the NUL and come out empty.
  const String nul(1, u'\0');
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  const struct {
    const char* name;
    const char16_t* sql;
    String refused;
    int at;  // the NUL's position from 1
    const char16_t* accepted;
  } cases[] = {
      {"insert", u"insert into PAI (ID, NOME) values (2, :V)", u"a" + nul + u"b", 2, u"dois"},
      {"insert after a with", u"with X as (select 1 as A) insert into PAI (ID, NOME) select 4, :V from X",
       u"a" + nul + u"b", 2, u"quatro"},
      {"replace", u"replace into PAI (ID, NOME) values (5, :V)", u"a" + nul + u"b", 2, u"cinco"},
      {"look-up", u"select ID from PAI where NOME = :V", u"um" + nul, 3, u"um"},
      {"update of the row found", u"update PAI set NOME = 'UM' where NOME = :V", u"um" + nul + u"x", 3, u"um"},
      {"delete", u"delete from PAI where NOME = :V", u"dois" + nul, 5, u"nada"},
  };
  // The order of the cases matters because they share the table: the look-up expects row 1 to
  // still hold "um", and the update after it turns that into "UM". The accepted delete looks for
  // "nada" and so removes nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Run(c.sql, {{u"V", Variant(c.refused)}});
      ADD_FAILURE() << "ran";
      // If the refused value ran after all, the failure is recorded and the accepted run is
      // skipped, as the table is no longer in the expected state.
      continue;
    } catch (const daruz::EExpected& e) {
      // The message holds the Portuguese and the English text, parted by a bar. The position
      // counts from 1, so the NUL after "um" is reported at 3.
      EXPECT_EQ(e.Message(), u"O parâmetro V contém o caractere de controle U+0000.|Parameter V: the text holds the "
                             u"control character U+0000 at position " +
                                 IntToStr(c.at));
    }
    auto statement = Run(c.sql, {{u"V", Variant(String(c.accepted))}});
    // Only the look-up returns rows and leaves a cursor open; it has to find row 1. The writes are
    // judged by the table's contents after the loop.
    if (statement->CursorOpen()) {
      ASSERT_TRUE(statement->Fetch());
      EXPECT_EQ(statement->GetInt32(0), 1);
    }
  }
  auto other = Connect();
  auto rows = Run(u"select group_concat(ID || '|' || NOME, ',') from (select ID, NOME from PAI order by ID)", {},
                  other.get());
  ASSERT_TRUE(rows->Fetch());
  // Row 1 was changed by the accepted update, and rows 2, 4 and 5 hold the accepted texts; a
  // refused text that had been stored would appear here.
  EXPECT_EQ(rows->GetString(0), u"1|UM,2|dois,4|quatro,5|cinco");
  // The text before the NUL is 33 characters long, opening quote included, so the NUL is at
  // position 34. This check covers the statement's own text and fires at Prepare, before any
  // parameter exists.
  const String text = u"select ID from PAI where NOME = '" + nul + u"'";
  try {
    connection_->CreateStatement()->Prepare(text);
    ADD_FAILURE() << "prepared";
  } catch (const daruz::EExpected& e) {
    EXPECT_EQ(e.Message(), u"O texto do comando SQL contém o caractere de controle U+0000.|Statement text: the text "
                           u"holds the control character U+0000 at position 34");
  }
}

// Which statements store their parameters' texts, by their first word.
TEST(OdbcStatements, StoreParamTextsByTheirFirstWord) {
  // The first word is found after blanks, comments and an opening brace, in either letter case. It
  // must match as a whole, so "inserted" does not count as insert. An empty text or a comment
  // without an end has no first word and gives false.
  const struct {
    const char16_t* sql;
    bool stores;
  } cases[] = {
      {u"insert into T (A) values (?)", true},
      {u"  UPDATE T set A = ?", true},
      {u"merge into T using S on T.ID = S.ID when matched then update set A = ?", true},
      {u"exec GRAVA ?", true},
      {u"EXECUTE GRAVA @A = ?", true},
      {u"{call GRAVA(?)}", true},
      {u"/* comment */ -- line\n insert into T values (?)", true},
      {u"(select A from T where B = ?)", false},
      {u"with X as (select 1 as A) select * from X where A = ?", false},
      {u"delete from T where A = ?", false},
      {u"inserted", false},
      {u"/* never closed", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.sql));
    EXPECT_EQ(StoresParamTexts(c.sql), c.stores);
  }
}

// A date as ODBC binds it: every day of 01/01/0001 to 31/12/9999 to the millisecond, before
// 1899-12-30 too (the fraction a time taken from the day); a value that names no such day, a day
// count far beyond the year's 16 bits among them, is refused, never bound as another date.
TEST(OdbcTimestamps, ADateBindsAsItsDayOrIsRefused) {
  const double lastMs = 86399999.0 / 86400000.0;  // 23:59:59.999
  // Days count from 1899-12-30, and the fraction is a time of day that always runs forward, even
  // for negative days: -1.25 is day -1, 29/12/1899, at 0.25 of a day, 06:00. That is why the early
  // cases subtract lastMs instead of adding it. The 2^32 case would come out as 01/07/2024 if the
  // day count were cut to 32 bits, so it must be refused before any narrowing.
  const struct {
    const char* name;
    TDateTime value;
    const char* bound;  // year-month-day hour:minute:second.millisecond, or "refused"
  } cases[] = {
      {"01/01/0001", -693593, "1-1-1 0:0:0.0"},
      {"01/01/0001 23:59:59.999", -693593 - lastMs, "1-1-1 23:59:59.999"},
      {"31/12/0000", -693594, "refused"},
      {"31/12/0000 23:59:59.999", -693594 - lastMs, "refused"},
      {"29/12/1899 06:00", -1.25, "1899-12-29 6:0:0.0"},
      {"29/02/2024 13:45:30.123", EncodeDateTime(2024, 2, 29, 13, 45, 30, 123), "2024-2-29 13:45:30.123"},
      {"31/12/9999 23:59:59.999", 2958465 + lastMs, "9999-12-31 23:59:59.999"},
      {"31/12/9999 23:59:59.9996, 10000 once rounded", 2958465 + 86399999.6 / 86400000.0, "refused"},
      {"01/01/10000", 2958466, "refused"},
      {"2^32 days after 01/07/2024", 45474 + 4294967296.0, "refused"},
      {"1e15 days", 1e15, "refused"},
      {"1e19", 1e19, "refused"},
      {"-1e300", -1e300, "refused"},
      {"NaN", std::nan(""), "refused"},
      {"infinity", HUGE_VAL, "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bound;
    try {
      const SQL_TIMESTAMP_STRUCT ts = ToTimestamp(c.value);
      // The fraction field counts nanoseconds, so dividing by 1000000 gives milliseconds, for
      // example 123000000 gives 123.
      bound = std::to_string(ts.year) + "-" + std::to_string(ts.month) + "-" + std::to_string(ts.day) + " " +
              std::to_string(ts.hour) + ":" + std::to_string(ts.minute) + ":" + std::to_string(ts.second) + "." +
              std::to_string(ts.fraction / 1000000);
    } catch (const EConvertError& e) {
      // rfind with position 0 can match only at the start, which makes this a test for the prefix.
      EXPECT_EQ(StringToUtf8(e.Message()).rfind("Date out of range: ", 0), 0u) << StringToUtf8(e.Message());
      bound = "refused";
    }
    EXPECT_EQ(bound, c.bound);
  }
}

// The dates a SQL Server connection checks before binding: its datetime's, 01/01/1753 to
// 31/12/9999 23:59:59.998, the last millisecond the server does not round into the next day.
TEST(OdbcTimestamps, SqlServerHoldsTheDatesOfItsDatetime) {
  // The connection is never opened, so the range is known without asking a server.
  const TDateTimeRange range = OdbcConnection().DateRange();
  EXPECT_TRUE(range.Holds(-53688));                              // 01/01/1753
  // On days before 1899-12-30 a later time is a smaller number, so the first permitted day
  // stretches down from -53688 towards -53689. A plain comparison with -53688 as the lower limit
  // would refuse all times of that day after midnight.
  EXPECT_TRUE(range.Holds(-53688 - 86399998.0 / 86400000.0));    // 01/01/1753 23:59:59.998
  EXPECT_FALSE(range.Holds(-53688 - 86399999.0 / 86400000.0));   // 01/01/1753 23:59:59.999
  EXPECT_FALSE(range.Holds(-53689));                             // 31/12/1752
  EXPECT_TRUE(range.Holds(2958465 + 86399998.0 / 86400000.0));   // 31/12/9999 23:59:59.998
  EXPECT_FALSE(range.Holds(2958465 + 86399999.0 / 86400000.0));  // 23:59:59.999, 10000 at the server
  // The highest value must convert to exactly 998 milliseconds, with no rounding up to 999 on the
  // way through the double.
  EXPECT_EQ(ToTimestamp(range.Highest).fraction, 998000000u);
  // NaN compares false with every number, so a check that only looks for values outside the limits
  // would let it through.
  EXPECT_FALSE(range.Holds(std::nan("")));
}

TEST(OdbcConnectionString, BuildsTheSqlServerStringFromTheParameterLines) {
  TStringList params;
  params.Add(u"HostName=srv01\\SQLEXPRESS");
  params.Add(u"Database=Financeiro");
  params.Add(u"User_Name=sa");
  // The password holds both characters that are special in a connection string. It is enclosed in
  // braces because of the semicolon, and its closing brace is doubled, so a;b}c becomes {a;b}}c}.
  params.Add(u"Password=a;b}c");
  params.Add(u"VendorLib=sqloledb.dll");
  EXPECT_EQ(BuildSqlServerConnectionString(params),
            u"DRIVER={FreeTDS};SERVER=srv01\\SQLEXPRESS;DATABASE=Financeiro;UID=sa;PWD={a;b}}c};");
  // Masking has to read the braced value to its real end. Stopping at the first semicolon would
  // leave the rest of the password, b}}c}, in the text.
  EXPECT_EQ(MaskConnectionString(BuildSqlServerConnectionString(params)),
            u"DRIVER={FreeTDS};SERVER=srv01\\SQLEXPRESS;DATABASE=Financeiro;UID=sa;PWD=***;");
  params.Clear();
  // A port written after a comma moves to its own PORT entry, and OS authentication takes the
  // place of the user and password entries.
  params.Add(u"HostName=10.0.0.5,1433");
  params.Add(u"OS Authentication=True");
  EXPECT_EQ(BuildSqlServerConnectionString(params), u"DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;Trusted_Connection=Yes;");
  params.Clear();
  // An empty list is refused with an exception instead of giving a string without a server.
  EXPECT_THROW(BuildSqlServerConnectionString(params), EDatabaseError);
  EXPECT_EQ(MaskConnectionString(u"Driver=x;Password=abc;Database=y"), u"Driver=x;Password=***;Database=y");
}

// SQL Server itself, only when a server is named.
TEST(OdbcSqlServer, RoundTripAndForeignKeyText) {
  const char* connectionString = std::getenv("DARUZ_TEST_MSSQL");
  // A variable that is set but empty counts as no server, the same as one that is not set.
  if (!connectionString || !*connectionString) GTEST_SKIP() << "DARUZ_TEST_MSSQL names no SQL Server";
  auto connection = CreateSqlConnection(u"DevartSQLServer");
  // The factory returns the general connection type, while SetConnectionString and
  // SavepointDialect are reached here through OdbcConnection.
  auto* odbc = dynamic_cast<OdbcConnection*>(connection.get());
  ASSERT_NE(odbc, nullptr);
  odbc->SetConnectionString(Utf8ToString(connectionString));
  connection->Open();
  auto run = [&](StringView sql) {
    auto statement = connection->CreateStatement();
    statement->Prepare(sql);
    statement->Execute();
    return statement;
  };
  // Real tables: SQL Server enforces no foreign key on temporary ones.
  auto dropTables = [&] {
    // The child table goes first, because SQL Server will not drop a table that a foreign key
    // still refers to.
    run(u"if object_id('DARUZ_TESTE_FILHO') is not null drop table DARUZ_TESTE_FILHO");
    run(u"if object_id('DARUZ_TESTE_PAI') is not null drop table DARUZ_TESTE_PAI");
  };
  // Clears what an earlier run may have left: a failed ASSERT returns from the test at once and
  // skips the drop at its end.
  dropTables();
  run(u"create table DARUZ_TESTE_PAI (ID int not null primary key, NOME nvarchar(40), VALOR numeric(15,2), "
      u"DADOS varbinary(max), GRANDE numeric(18,2), FINO numeric(18,6), SIMPLES real)");
  run(u"create table DARUZ_TESTE_FILHO (ID int not null primary key, PAI_ID int "
      u"constraint FK_DARUZ_TESTE foreign key references DARUZ_TESTE_PAI (ID))");
  auto insert = connection->CreateStatement();
  insert->Prepare(u"insert into DARUZ_TESTE_PAI (ID, NOME, VALOR, DADOS) values (:ID, :NOME, :VALOR, :DADOS)");
  insert->SetParam(u"ID", 1);
  insert->SetParam(u"NOME", Variant(u"Ação"));
  // The value is passed as a double but typed as Decimal, and must arrive with exactly its two
  // decimals.
  insert->SetParam(u"VALOR", 1234567890123.45, SqlDataType::Decimal);
  insert->SetParam(u"DADOS", Variant(TBytes(70000, 7)));
  insert->Execute();
  EXPECT_EQ(insert->RowsAffected(), 1);
  connection->StartTransaction();
  auto read = run(u"select ID, NOME, VALOR, DADOS from DARUZ_TESTE_PAI");
  // Commits between executing and fetching, so the row, with its 70000 bytes, must still be
  // readable after the transaction has ended.
  connection->Commit();
  ASSERT_TRUE(read->Fetch());
  EXPECT_EQ(read->GetString(1), u"Ação");
  EXPECT_EQ(read->GetDecimal(2).ToString(), u"1234567890123.45");
  EXPECT_EQ(read->GetBytes(3), TBytes(70000, 7));
  EXPECT_FALSE(read->Fetch());
  // Decimals from their exact text, a real as the number written.
  run(u"update DARUZ_TESTE_PAI set GRANDE = 123456789012345.67, FINO = 228609274853.509999, SIMPLES = 0.1");
  auto exact = run(u"select GRANDE, FINO, SIMPLES from DARUZ_TESTE_PAI");
  ASSERT_TRUE(exact->Fetch());
  EXPECT_EQ(exact->GetString(0), u"123456789012345.67");
  EXPECT_EQ(exact->GetValue(0).Kind(), VarKind::Currency);
  // With four implied decimals, 123456789012345.67 is 1234567890123456700 in raw form. That is
  // beyond the integers a double holds exactly, so a detour through a double could change the last
  // digits.
  EXPECT_EQ(exact->GetValue(0).ToCurrency().Raw(), 1234567890123456700);
  // Six decimals are more than Currency keeps, so the exact digits are checked in the text and the
  // Variant is checked as a double.
  EXPECT_EQ(exact->GetString(1), u"228609274853.509999");
  EXPECT_EQ(exact->GetValue(1).ToDouble(), 228609274853.509999);
  // A real widened directly would read as about 0.100000001; the number written, 0.1, is expected
  // instead.
  EXPECT_EQ(exact->GetDouble(2), 0.1);
  try {
    run(u"insert into DARUZ_TESTE_FILHO (ID, PAI_ID) values (1, 99)");
    ADD_FAILURE() << "expected a foreign-key refusal";
  } catch (const ESqlError& e) {
    // The server words its messages in the language of the login, so either the English or the
    // Portuguese text is accepted.
    EXPECT_TRUE(ContainsText(e.Message(), u"conflicted with the FOREIGN KEY constraint") ||
                ContainsText(e.Message(), u"conflitou com a restri"))
        << e.what();
  }
  // Savepoints in SQL Server's words.
  EXPECT_EQ(odbc->SavepointDialect(), SqlSavepointDialect::TransactSql);
  connection->StartTransaction();
  connection->SetSavepoint(u"SP1");
  run(u"delete from DARUZ_TESTE_PAI");
  connection->RollbackToSavepoint(u"SP1");
  // Transact-SQL has no statement that releases a savepoint, so this checks that the call is still
  // accepted there and leaves the transaction fit to commit.
  connection->ReleaseSavepoint(u"SP1");
  connection->Commit();
  auto kept = run(u"select count(*) from DARUZ_TESTE_PAI");
  ASSERT_TRUE(kept->Fetch());
  // The one row inserted at the start is still there, so the delete was undone by going back to
  // the savepoint and not carried out by the commit.
  EXPECT_EQ(kept->GetInt32(0), 1);
  dropTables();
}

// On SQL Server every write refuses a text longer than its column or parameter, and a character
// the code page of a CHAR or VARCHAR column lacks (the server would store "?"); an NVARCHAR
// column holds it. A look-up with a text longer than its column finds nothing.
TEST(OdbcSqlServer, TextsTheirColumnsCannotTakeAreRefusedOnWrites) {
  const char* connectionString = std::getenv("DARUZ_TEST_MSSQL");
  if (!connectionString || !*connectionString) GTEST_SKIP() << "DARUZ_TEST_MSSQL names no SQL Server";
  OdbcConnection connection;
  connection.SetConnectionString(Utf8ToString(connectionString));
  connection.Open();
  auto run = [&](StringView sql, std::initializer_list<Variant> values = {}) {
    auto statement = connection.CreateStatement();
    // The flag is true only for texts that contain a colon, so statements without markers are
    // prepared with it off. Values are then bound by position, in the order given.
    statement->Prepare(sql, sql.find(u':') != StringView::npos);
    int i = 0;
    for (const Variant& value : values) statement->SetParam(i++, value);
    statement->Execute();
    return statement;
  };
  auto drop = [&] { run(u"if object_id('DARUZ_TESTE_TEXTOS') is not null drop table DARUZ_TESTE_TEXTOS"); };
  drop();
  // The explicit collation fixes the code page of NOME to 1252 whatever the server's default is;
  // the case with the missing letter depends on it.
  run(u"create table DARUZ_TESTE_TEXTOS (ID int not null primary key, NOME varchar(20) collate Latin1_General_CI_AS, "
      u"UNI nvarchar(20))");
  run(u"insert into DARUZ_TESTE_TEXTOS (ID, NOME, UNI) values (1, 'um', 'um')");
  const struct {
    const char* name;
    const char16_t* sql;
    String text;
    const char16_t* message;  // nullptr: stored
  } cases[] = {
      {"insert, one character too many", u"insert into DARUZ_TESTE_TEXTOS (ID, NOME) values (2, :NOME)",
       String(21, u'x'),
       u"O parâmetro NOME aceita até 20 caracteres; o texto tem 21.|Parameter NOME: the text has 21 characters, more "
       u"than the 20 it takes"},
      {"update, a letter the code page lacks", u"update DARUZ_TESTE_TEXTOS set NOME = :NOME where ID = 1", u"Złoty",
       u"O parâmetro NOME contém o caractere \"ł\" (U+0142), que o banco de dados (WIN1252) não aceita.|Parameter "
       u"NOME: the text holds \"ł\" (U+0142), which the database's character set WIN1252 cannot hold"},
      {"insert, at the limit", u"insert into DARUZ_TESTE_TEXTOS (ID, NOME) values (3, :NOME)", String(20, u'x'),
       nullptr},
      {"update, NVARCHAR holds the letter", u"update DARUZ_TESTE_TEXTOS set UNI = :UNI where ID = 1", u"Złoty",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      run(c.sql, {Variant(c.text)});
      // Reached only when the statement ran, which is right only for cases without an expected
      // message.
      EXPECT_EQ(c.message, nullptr) << "stored";
    } catch (const daruz::EExpected& e) {
      // Must stop the test here, since the next line would otherwise build a string from a null
      // pointer.
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_EQ(StringToUtf8(e.Message()), StringToUtf8(c.message));
    }
  }
  auto rows = run(u"select count(*) from DARUZ_TESTE_TEXTOS");
  ASSERT_TRUE(rows->Fetch());
  // Row 1 and the 20-character row 3 are there; the refused insert of row 2 left nothing behind.
  EXPECT_EQ(rows->GetInt32(0), 2);
  auto name = run(u"select NOME, UNI from DARUZ_TESTE_TEXTOS where ID = 1");
  ASSERT_TRUE(name->Fetch());
  // The refused update left the old text whole, with no "?" in it, while the NVARCHAR column took
  // the same letter unchanged.
  EXPECT_EQ(name->GetString(0), u"um");
  EXPECT_EQ(name->GetString(1), u"Złoty");
  auto none = run(u"select ID from DARUZ_TESTE_TEXTOS where NOME = :NOME", {Variant(String(300, u'u'))});
  EXPECT_FALSE(none->Fetch());
  drop();
}

}  // namespace
