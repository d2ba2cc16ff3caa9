// The Firebird driver on a real embedded database.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EmbeddedDatabase.h"
#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/FirebirdSupport.h"
#include "framework/data/drivers/SqlDrivers.h"
#include "framework/data/drivers/SqlError.h"
#include "framework/data/drivers/SqlParamLines.h"
#include "framework/data/drivers/SqlStatement.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

// FILHO refers to PAI so that a foreign key can fail. TIPOS has a nullable column for each type
// the value tests bind, EXATOS holds scales on both sides of the four decimals that Currency
// keeps, and FIXOS puts a CHAR with a character set of its own beside one in the database's
// default set.
const char* const kSchema = R"(
create table PAI (ID integer not null primary key, NOME varchar(40));
create table FILHO (ID integer not null primary key, PAI_ID integer,
  constraint FK_FILHO_PAI foreign key (PAI_ID) references PAI (ID));
create table TIPOS (ID integer not null primary key, SI smallint, I integer, BI bigint,
  N152 numeric(15,2), N42 numeric(4,2), D double precision, F float, TS timestamp, DT date,
  TM time, CH char(5), VC varchar(40), MEMO blob sub_type text, BIN blob sub_type binary,
  B boolean);
create table LINHAS (ID integer not null primary key, NOME varchar(20), DADOS blob sub_type binary);
create table EXATOS (ID integer not null primary key, N92 numeric(9,2), N182 numeric(18,2),
  N186 numeric(18,6), F float);
create table FIXOS (ID integer not null primary key, U4 char(4) character set UTF8, W4 char(4));
)";

// Runs `action`, which must raise EExpected with `message`, or pass when `message` is nullptr.
void ExpectRefusal(const std::function<void()>& action, const char16_t* message) {
  // An exception that is not an EExpected is not caught here and fails the test by itself. Texts
  // are compared as UTF-8, so a mismatch prints readably.
  try {
    action();
    EXPECT_EQ(message, nullptr) << "not refused";
  } catch (const daruz::EExpected& e) {
    // Must come before the comparison, since a null message cannot be converted. ASSERT leaves
    // just this helper; the calling test goes on with its next check.
    ASSERT_NE(message, nullptr) << e.what();
    EXPECT_EQ(StringToUtf8(e.Message()), StringToUtf8(message));
  }
}

// Inputs of five characters of the database's WIN1252: one stored, one echoed as a row.
const char16_t* const kProcedures[] = {
    u"create procedure GRAVA_NOME (NOME varchar(5)) as begin insert into PAI (ID, NOME) values (90, :NOME); end",
    u"create procedure ECOA (TEXTO varchar(5)) returns (R varchar(5)) as begin R = TEXTO; suspend; end",
};

// One database serves the whole suite, while each test starts with empty tables and a connection
// of its own. connection_ is the driver under test; database_ has a separate attachment, so what
// Other() reads is what was really committed and not what the tested connection believes.
class FirebirdDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database_ = new EmbeddedDatabase(kSchema);
    // Procedure bodies hold ";", where the fixture's scripts split.
    auto connection = Connect();
    for (const char16_t* ddl : kProcedures) {
      auto statement = connection->CreateStatement();
      // Parsing is off because the bodies contain :NOME, a variable of the procedure that would
      // otherwise be taken for a statement parameter.
      statement->Prepare(ddl, false);
      statement->Execute();
    }
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }

  void SetUp() override {
    // FILHO is emptied before PAI, whose rows it refers to. Clearing at the start of a test, not
    // at its end, means that rows left by a test that stopped halfway do no harm.
    database_->ExecuteScript(
        "delete from FILHO; delete from PAI; delete from TIPOS; delete from LINHAS; delete from EXATOS; "
        "delete from FIXOS;");
    // A new attachment for each test: several of them close, kill or destroy theirs.
    connection_ = Connect();
  }

  // Opens a connection from Name=Value lines alone. SetUpTestSuite uses it before any test object
  // exists, hence static, and tests call it again when they need a second attachment or another
  // character set.
  static std::unique_ptr<FirebirdConnection> Connect(StringView charset = u"") {
    auto connection = std::make_unique<FirebirdConnection>();
    connection->Params().Add(u"Database=" + Utf8ToString(database_->Path()));
    connection->Params().Add(u"User_Name=SYSDBA");
    connection->Params().Add(u"Password=masterkey");
    connection->Params().Add(u"RoleName=RoleName");
    connection->Params().Add(u"LibraryName=dbxfb.dll");
    // Without this line the driver picks the set itself; the first test finds that to be WIN1252.
    if (!charset.empty()) connection->Params().Add(u"ServerCharSet=" + String(charset));
    connection->Open();
    return connection;
  }

  // Prepares with parsing, binds by name and executes on the fixture's connection, inside its
  // transaction if one is active and committing by itself if not. The statement is returned so
  // that rows or counts can be read; when the caller drops the result it is freed at the end of
  // that line, together with any cursor.
  std::unique_ptr<SqlStatement> Run(StringView sql, std::initializer_list<std::pair<const char16_t*, Variant>> params = {}) {
    auto statement = connection_->CreateStatement();
    statement->Prepare(sql);
    for (const auto& [name, value] : params) statement->SetParam(name, value);
    statement->Execute();
    return statement;
  }

  // The other attachment's view (the fixture's own connection).
  static std::string Other(const std::string& sql) { return database_->QueryText(sql); }

  static EmbeddedDatabase* database_;
  std::unique_ptr<FirebirdConnection> connection_;
};

EmbeddedDatabase* FirebirdDriverTest::database_ = nullptr;

TEST_F(FirebirdDriverTest, Connect_OpensFromParameterLinesAndCloses) {
  EXPECT_TRUE(connection_->Connected());
  EXPECT_EQ(connection_->DriverName(), u"Firebird");
  // The server is asked which set this attachment uses, so the check does not rest on what the
  // driver says about itself. current_connection picks the row of the connection that runs the
  // query.
  auto statement = Run(
      u"select current_user, c.RDB$CHARACTER_SET_NAME from MON$ATTACHMENTS a join RDB$CHARACTER_SETS c "
      u"on c.RDB$CHARACTER_SET_ID = a.MON$CHARACTER_SET_ID where a.MON$ATTACHMENT_ID = current_connection");
  ASSERT_TRUE(statement->Fetch());
  EXPECT_EQ(Trim(statement->GetString(0)), u"SYSDBA");
  // The system tables keep names as blank-padded CHAR, hence the Trim.
  EXPECT_EQ(Trim(statement->GetString(1)), u"WIN1252") << "WIN1252 is the default connection set";
  // The engine names its own version on the attachment.
  auto engine = Run(u"select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database");
  ASSERT_TRUE(engine->Fetch());
  // The version text is the driver's own wording. It has to contain the number the engine reports
  // and the product's name, but the rest of it is left open.
  const String version = connection_->ServerVersion();
  EXPECT_NE(version.find(Trim(engine->GetString(0))), String::npos) << StringToUtf8(version);
  EXPECT_NE(version.find(u"Firebird"), String::npos) << StringToUtf8(version);
  connection_->Close();
  EXPECT_FALSE(connection_->Connected());
  // After Close these calls must raise the driver's error instead of going to an attachment that
  // no longer exists.
  EXPECT_THROW(connection_->StartTransaction(), EDatabaseError);
  EXPECT_THROW(connection_->ServerVersion(), EDatabaseError);
}

TEST_F(FirebirdDriverTest, Connect_FailuresCarryTheServerMessage) {
  FirebirdConnection missing;
  missing.Params().Add(u"Database=/nonexistent/folder/none.fdb");
  missing.Params().Add(u"User_Name=SYSDBA");
  missing.Params().Add(u"Password=segredo123");
  try {
    missing.Open();
    FAIL() << "expected an error";
  } catch (const ESqlError& e) {
    EXPECT_NE(e.Message().find(u"none.fdb"), String::npos) << e.what();
    EXPECT_EQ(e.Message().find(u"segredo123"), String::npos) << "no password in messages";
    // A nonzero native code shows that the failure came with the engine's own status and was not
    // made up by the driver.
    EXPECT_NE(e.NativeCode(), 0);
  }
  EXPECT_FALSE(missing.Connected());

  FirebirdConnection badSet;
  // The path is that of the suite's working database, so a missing file cannot be what makes this
  // Open fail.
  badSet.Params().Add(u"Database=" + Utf8ToString(database_->Path()));
  badSet.Params().Add(u"ServerCharSet=KOI8R");
  EXPECT_THROW(badSet.Open(), EDatabaseError);
}

TEST_F(FirebirdDriverTest, ParamLinesForLog_HidesPasswords) {
  // The list keeps the line's name and replaces its value with asterisks, so a log still shows
  // that a password was given.
  String listed = ParamLinesForLog(connection_->Params());
  EXPECT_EQ(listed.find(u"masterkey"), String::npos);
  EXPECT_NE(listed.find(u"Password=***"), String::npos);
  EXPECT_NE(listed.find(u"LibraryName=dbxfb.dll"), String::npos) << "loader lines are kept and listed";
}

// A local path is opened by the embedded engine alone, never tried at a server on this machine;
// a URL naming a server is reached over the network alone.
TEST(FirebirdProviders, LocalPathsGoToTheEngineAloneAndServersToTheNetworkAlone) {
  struct Case {
    const char16_t* url;
    const char* providers;
  };
  // A colon alone does not make a path remote. In C:\db\erp.fdb it follows a single drive letter
  // and in /var/db/a:b.fdb it comes after a slash, so both are local. In server:C:\db\erp.fdb the
  // first colon ends a host name, and the drive letter after it changes nothing.
  const Case cases[] = {
      {u"/var/db/erp.fdb", "Providers=Engine12,Engine13"},
      {u"erp.fdb", "Providers=Engine12,Engine13"},
      {u"C:\\db\\erp.fdb", "Providers=Engine12,Engine13"},
      {u"/var/db/a:b.fdb", "Providers=Engine12,Engine13"},
      {u"localhost:/var/db/erp.fdb", "Providers=Remote"},
      {u"10.0.0.5/3051:/var/db/erp.fdb", "Providers=Remote"},
      {u"server:C:\\db\\erp.fdb", "Providers=Remote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.url));
    EXPECT_STREQ(ProvidersConfig(c.url), c.providers);
  }
}

TEST_F(FirebirdDriverTest, Registry_CreatesDriversByName) {
  // The lookup ignores case. The cast then shows that the name led to this driver and not merely
  // to some connection.
  auto connection = CreateSqlConnection(u"firebird");
  EXPECT_NE(dynamic_cast<FirebirdConnection*>(connection.get()), nullptr);
  EXPECT_EQ(CreateSqlConnection(u"DevartSQLServer")->DriverName(), u"DevartSQLServer");
  // A name nobody registered raises; a caller never gets a null connection to check for.
  EXPECT_THROW(CreateSqlConnection(u"Oracle"), EDatabaseError);
}

TEST_F(FirebirdDriverTest, Prepare_RepeatedNameIsOneParameterBoundEverywhere) {
  Run(u"insert into PAI (ID, NOME) values (:ID, :NOME)", {{u"ID", 1}, {u"NOME", Variant(u"um")}});
  Run(u"insert into PAI (ID, NOME) values (:ID, :NOME)", {{u"ID", 2}, {u"NOME", Variant(u"dois")}});
  auto statement = connection_->CreateStatement();
  // :K and :k are one parameter with two places in the statement, while ':K' inside quotes is
  // plain text. The engine therefore gets two markers and one value bound to both. With 2, the
  // first condition finds ID 2 and the second finds ID 1, since 1 + 1 = 2.
  statement->Prepare(u"select NOME from PAI where ID = :K or ID + 1 = :k or NOME = ':K'");
  ASSERT_EQ(statement->ParamCount(), 1);
  // The name keeps the spelling of its first appearance. The type is the engine's description of
  // the column it is compared with, known before a value is set.
  EXPECT_EQ(statement->Param(0).name, u"K");
  EXPECT_EQ(statement->Param(0).type, SqlDataType::Integer);
  EXPECT_EQ(statement->NativeSql(), u"select NOME from PAI where ID = ? or ID + 1 = ? or NOME = ':K'");
  statement->SetParam(u"k", 2);
  statement->Execute();
  std::vector<String> names;
  while (statement->Fetch()) names.push_back(statement->GetString(0));
  EXPECT_EQ(names, (std::vector<String>{u"um", u"dois"}));
  EXPECT_THROW(statement->SetParam(u"MISSING", 1), EDatabaseError);
}

TEST_F(FirebirdDriverTest, Prepare_AccentedAndQuotedNamesAreWholeParameters) {
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  Run(u"insert into PAI (ID, NOME) values (2, 'Ação')");
  auto statement = connection_->CreateStatement();
  // Names match without regard to case for accented letters too, so :AÇÃO and :ação are one
  // parameter. Quotes allow a blank inside a name. That leaves two parameters: the text finds ID 2
  // and the number finds ID 1.
  statement->Prepare(u"select ID from PAI where NOME = :AÇÃO or NOME = :ação or ID = :\"Código Pai\" order by ID");
  ASSERT_EQ(statement->ParamCount(), 2);
  EXPECT_EQ(statement->Param(0).name, u"AÇÃO");
  EXPECT_EQ(statement->Param(1).name, u"Código Pai");
  statement->SetParam(u"Ação", Variant(u"Ação"));
  statement->SetParam(u"CÓDIGO PAI", 1);
  statement->Execute();
  std::vector<int> ids;
  while (statement->Fetch()) ids.push_back(statement->GetInt32(0));
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST_F(FirebirdDriverTest, Prepare_DescribesWithoutExecuting) {
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  auto remove = connection_->CreateStatement();
  remove->Prepare(u"delete from PAI where ID = :ID");
  // Setting a value does not run the statement either: the other attachment still counts the row.
  remove->SetParam(0, 1);
  EXPECT_EQ(Other("select count(*) from PAI"), "1") << "preparing runs nothing";

  auto query = connection_->CreateStatement();
  // Four kinds of column in one description: a key, a column under an alias, a decimal and an
  // expression.
  query->Prepare(u"select ID, VC as APELIDO, N152, ID * 2 from TIPOS where CH = :CH and N152 > :N");
  EXPECT_FALSE(query->CursorOpen());
  ASSERT_EQ(query->ColumnCount(), 4);
  const SqlColumn& id = query->Column(0);
  EXPECT_EQ(id.name, u"ID");
  EXPECT_EQ(id.type, SqlDataType::Integer);
  EXPECT_FALSE(id.nullable);
  const SqlColumn& alias = query->Column(1);
  // The alias is what callers see as the name, while table and field still lead to the real
  // column, as code that builds updates from a query needs.
  EXPECT_EQ(alias.name, u"APELIDO");
  EXPECT_EQ(alias.table, u"TIPOS");
  EXPECT_EQ(alias.field, u"VC");
  EXPECT_EQ(alias.type, SqlDataType::VarChar);
  EXPECT_EQ(alias.size, 40);
  EXPECT_TRUE(alias.nullable);
  EXPECT_EQ(query->Column(2).type, SqlDataType::Decimal);
  // numeric(15,2) is stored in a 64-bit integer, and the precision described is the 18 digits that
  // type holds, not the 15 declared. Code must not take it for the declared limit.
  EXPECT_EQ(query->Column(2).precision, 18);
  EXPECT_EQ(query->Column(2).scale, 2);
  // An expression belongs to no table, so the name is empty. An INTEGER times an INTEGER is
  // described as BIGINT, which is why ID * 2 is wider than ID.
  EXPECT_EQ(query->Column(3).table, u"");
  EXPECT_EQ(query->Column(3).type, SqlDataType::BigInt);
  ASSERT_EQ(query->ParamCount(), 2);
  // A parameter takes type and size from what it is compared with: CH is a CHAR(5), so its
  // parameter is a fixed text of 5.
  EXPECT_EQ(query->Param(0).type, SqlDataType::FixedChar);
  EXPECT_EQ(query->Param(0).size, 5);
  EXPECT_EQ(query->Param(1).type, SqlDataType::Decimal);
  EXPECT_EQ(query->Param(1).scale, 2);
  EXPECT_EQ(query->ColumnIndex(u"apelido"), 1);
}

TEST_F(FirebirdDriverTest, Prepare_ErrorsLeaveTheStatementUnprepared) {
  auto statement = connection_->CreateStatement();
  try {
    statement->Prepare(u"select * from TABELA_QUE_NAO_EXISTE");
    FAIL() << "expected an error";
  } catch (const ESqlError& e) {
    EXPECT_NE(e.Message().find(u"TABELA_QUE_NAO_EXISTE"), String::npos) << e.what();
    EXPECT_EQ(e.SqlCode(), -204);
  }
  // A failed Prepare must not leave the object looking usable: Execute then raises the driver's
  // own error and sends nothing.
  EXPECT_FALSE(statement->Prepared());
  EXPECT_THROW(statement->Execute(), EDatabaseError);
}

TEST_F(FirebirdDriverTest, Prepare_UnparsedTextKeepsColonsAndNativeMarkers) {
  auto statement = connection_->CreateStatement();
  // With parsing off, the question mark is the sole parameter, while :V and :P stay in the text as
  // the block's own variable and input. Parsed, they would have become parameters. With 21 bound,
  // the block returns 2 * 21 = 42.
  statement->Prepare(
      u"execute block (P integer = ?) returns (R integer) as declare variable V integer = 2; "
      u"begin R = :V * :P; suspend; end",
      false);
  ASSERT_EQ(statement->ParamCount(), 1);
  // A bare marker has no name, so it can be set by its index alone.
  EXPECT_EQ(statement->Param(0).name, u"");
  statement->SetParam(0, 21);
  statement->Execute();
  ASSERT_TRUE(statement->Fetch());
  EXPECT_EQ(statement->GetInt32(0), 42);
}

// ---- values

TBytes Pattern(std::size_t size) {
  TBytes bytes(size);
  // Seven times 256 is a multiple of 256, so i * 7 alone would repeat the same block every 256
  // bytes. Adding i / 256 shifts each block: byte 0 is 0 and byte 256 is 1. A lost, doubled or
  // swapped piece of a long blob then shows up. The whole pattern repeats after 65,536 bytes.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// Adds five characters at a time until at least the asked size is reached, so the result may be up
// to four longer. The sizes used here divide by five. The accents make sure that character
// conversion is part of a long text's trip.
String LongText(std::size_t size) {
  String text;
  while (text.size() < size) text += u"Ação ";
  return text;
}

// The two values differ where the column itself changes what it stores: a CHAR pads, a numeric
// rounds to its scale and a DATE drops the time.
struct RoundTrip {
  const char16_t* column;
  Variant in;
  Variant out;  // what GetValue gives back
};

TEST_F(FirebirdDriverTest, Values_RoundTripEveryType) {
  const TDateTime stamp = EncodeDateTime(2024, 2, 29, 13, 45, 30, 123);
  // Lies before 30/12/1899, day zero of TDateTime, so the day count is negative while its fraction
  // still means a time after midnight. Arithmetic that treats the number as one signed quantity
  // would give a wrong day or hour.
  const TDateTime old = EncodeDateTime(1850, 1, 1, 6, 0, 0, 0);
  const std::vector<RoundTrip> cases = {
      {u"SI", Variant(-32768), Variant(-32768)},
      {u"I", Variant(2147483647), Variant(2147483647)},
      {u"BI", Variant(9223372036854775807LL), Variant(9223372036854775807LL)},
      {u"N152", Variant(1234567890123.45), Variant(1234567890123.45)},
      {u"N152", Variant(0.1 + 0.2), Variant(0.3)},
      {u"N152", Variant(u"0.285"), Variant(0.29)},
      {u"N152", Variant(u"-7,5"), Variant(-7.5)},
      {u"N152", Variant(Currency::FromRaw(123455)), Variant(12.35)},
      {u"N42", Variant(-12.34), Variant(-12.34)},
      {u"D", Variant(1.0 / 3), Variant(1.0 / 3)},
      {u"F", Variant(0.5), Variant(0.5)},
      {u"TS", Variant::FromDate(stamp), Variant::FromDate(stamp)},
      {u"TS", Variant::FromDate(old), Variant::FromDate(old)},
      {u"DT", Variant::FromDate(stamp), Variant::FromDate(EncodeDate(2024, 2, 29))},
      {u"TM", Variant::FromDate(EncodeTime(23, 59, 59, 999)), Variant::FromDate(EncodeTime(23, 59, 59, 999))},
      {u"CH", Variant(u"ab"), Variant(u"ab   ")},
      {u"CH", Variant(u"Ação"), Variant(u"Ação ")},
      {u"VC", Variant(u"Ação € Š ÿ"), Variant(u"Ação € Š ÿ")},
      {u"VC", Variant(u""), Variant(u"")},
      {u"MEMO", Variant(LongText(100000)), Variant(LongText(100000))},
      {u"BIN", Variant(Pattern(200000)), Variant(Pattern(200000))},
      {u"BIN", Variant(TBytes()), Variant(TBytes())},
      {u"B", Variant(true), Variant(true)},
      {u"B", Variant(false), Variant(false)},
  };
  // The columns of TIPOS apart from ID, used for the null parameters further down. A column added
  // to the table has to be added here and to the check after them.
  const std::vector<const char16_t*> columns = {u"SI", u"I",  u"BI", u"N152", u"N42", u"D",    u"F",   u"TS",
                                                u"DT", u"TM", u"CH", u"VC",   u"MEMO", u"BIN", u"B"};
  int id = 0;
  for (const RoundTrip& c : cases) {
    ++id;
    String column = c.column;
    // A column name cannot be a parameter, so it is joined into the text; the value itself is
    // bound, which is the path under test.
    Run(u"insert into TIPOS (ID, " + column + u") values (:ID, :V)", {{u"ID", id}, {u"V", c.in}});
    auto read = Run(u"select " + column + u" from TIPOS where ID = :ID", {{u"ID", id}});
    ASSERT_TRUE(read->Fetch()) << StringToUtf8(column);
    Variant got = read->GetValue(0);
    EXPECT_TRUE(got == c.out) << StringToUtf8(column) << " " << id << ": got " << StringToUtf8(VarToStr(got));
    EXPECT_FALSE(read->Fetch());
  }
  // Nulls in every column.
  Run(u"insert into TIPOS (ID) values (1000)");
  auto nulls = Run(u"select * from TIPOS where ID = 1000");
  ASSERT_TRUE(nulls->Fetch());
  // Starts at 1 to skip ID, which is not null. The typed getters answer zero and an empty text for
  // a null instead of raising, so a caller that must tell null from zero has to ask IsNull.
  for (int i = 1; i < nulls->ColumnCount(); ++i) {
    EXPECT_TRUE(nulls->IsNull(i)) << i;
    EXPECT_TRUE(nulls->GetValue(i).IsNull()) << i;
    EXPECT_EQ(nulls->GetInt32(i), 0);
    EXPECT_EQ(nulls->GetString(i), u"");
  }
  // Null parameters of every kind.
  auto insert = connection_->CreateStatement();
  String list;
  String values;
  for (const char16_t* column : columns) {
    list += String(u", ") + column;
    values += String(u", :") + column;
  }
  insert->Prepare(u"insert into TIPOS (ID" + list + u") values (1001" + values + u")");
  // Alternates the two empty kinds, a Variant holding null and one never assigned; both must be
  // stored as NULL in a column of any type.
  for (int i = 0; i < insert->ParamCount(); ++i) insert->SetParam(i, i % 2 ? Null() : Variant());
  insert->Execute();
  EXPECT_EQ(Other("select count(*) from TIPOS where ID = 1001 and coalesce(SI, I, BI, N152, N42, D, F, TS, DT, TM) "
                  "is null and CH is null and VC is null and MEMO is null and BIN is null and B is null"),
            "1");
}

TEST_F(FirebirdDriverTest, Values_TypedGettersReadWithoutVariants) {
  // The values are written as SQL literals, so the engine builds the row and just the reading side
  // of the driver is tried.
  Run(u"insert into TIPOS (ID, SI, BI, N152, D, TS, CH, VC, MEMO, BIN, B) values "
      u"(1, 7, 5000000000, 1234567890123.45, 2.5, '2024-02-29 13:45:30.1230', 'ab', 'Ação', 'memo Ação', "
      u"x'00FF10', true)");
  auto read = Run(u"select ID, SI, BI, N152, D, TS, CH, VC, MEMO, BIN, B from TIPOS");
  ASSERT_TRUE(read->Fetch());
  EXPECT_EQ(read->GetInt32(0), 1);
  EXPECT_EQ(read->GetInt64(1), 7);
  EXPECT_EQ(read->GetInt64(2), 5000000000LL);
  // 5,000,000,000 is beyond the 32-bit maximum of 2,147,483,647. The getter raises instead of
  // returning the low bits as a plausible number.
  EXPECT_THROW(read->GetInt32(2), EVariantOverflowError);
  SqlDecimal decimal = read->GetDecimal(3);
  EXPECT_EQ(decimal.unscaled, 123456789012345LL);
  EXPECT_EQ(decimal.scale, 2);
  EXPECT_EQ(decimal.ToString(), u"1234567890123.45");
  EXPECT_DOUBLE_EQ(read->GetDouble(3), 1234567890123.45);
  EXPECT_EQ(read->GetInt32(4), 2) << "Variant rule: round half to even";
  // The literal's fraction counts ten-thousandths of a second, so .1230 is 123 milliseconds.
  EXPECT_EQ(read->GetDateTime(5), EncodeDateTime(2024, 2, 29, 13, 45, 30, 123));
  EXPECT_EQ(read->GetString(6), u"ab   ");
  EXPECT_EQ(read->GetString(7), u"Ação");
  EXPECT_EQ(read->GetBytes(7), (TBytes{'A', 0xE7, 0xE3, 'o'})) << "texts as Windows-1252 bytes";
  EXPECT_EQ(read->GetString(8), u"memo Ação");
  EXPECT_EQ(read->GetBytes(9), (TBytes{0x00, 0xFF, 0x10}));
  EXPECT_TRUE(read->GetBoolean(10));
  EXPECT_EQ(read->GetString(0), u"1");
  // The query has 11 columns, 0 to 10; an index past the last one raises.
  EXPECT_THROW(read->GetInt32(11), EDatabaseError);
  EXPECT_FALSE(read->Fetch());
  EXPECT_THROW(read->GetInt32(0), EDatabaseError) << "no current row";
}

// Decimals read from the exact scaled integer, single floats as the number written.
TEST_F(FirebirdDriverTest, Values_DecimalsAndFloatsReadAsStored) {
  struct Case {
    const char16_t* column;
    const char16_t* literal;  // as written in the insert
    String text;              // GetString
    Variant value;            // GetValue, kind included
    double number;            // GetDouble
  };
  // Currency counts ten-thousandths in 64 bits, so -0.05 is raw -500 and 7 is raw 70000. The F
  // rows turn on the single float: 16777217 is 2^24 + 1, which it cannot hold, so 16777216 comes
  // back, while 0.1 must not come back with the extra digits that widening a float to a double
  // brings out.
  const std::vector<Case> cases = {
      {u"N182", u"123456789012345.67", u"123456789012345.67", Variant(Currency::FromRaw(1234567890123456700)),
       123456789012345.67},
      {u"N182", u"-0.05", u"-0.05", Variant(Currency::FromRaw(-500)), -0.05},
      {u"N92", u"7", u"7.00", Variant(Currency::FromRaw(70000)), 7},
      // Beyond Currency's range, and more than 4 decimals: the nearest double.
      {u"N182", u"92233720368547758.07", u"92233720368547758.07", Variant(92233720368547758.07),
       92233720368547758.07},
      {u"N186", u"228609274853.509999", u"228609274853.509999", Variant(228609274853.509999), 228609274853.509999},
      {u"F", u"0.1", FloatToStr(0.1), Variant(0.1), 0.1},
      {u"F", u"123.456", FloatToStr(123.456), Variant(123.456), 123.456},
      {u"F", u"16777217", u"16777216", Variant(16777216.0), 16777216},
  };
  int id = 0;
  for (const Case& c : cases) {
    const String column = c.column;
    SCOPED_TRACE(StringToUtf8(column + u" " + c.literal));
    ++id;
    // The number is part of the SQL text, so the engine converts it and the driver's binding
    // cannot hide a fault in its reading.
    Run(u"insert into EXATOS (ID, " + column + u") values (" + IntToStr(id) + u", " + c.literal + u")");
    auto read = Run(u"select " + column + u" from EXATOS where ID = :ID", {{u"ID", id}});
    ASSERT_TRUE(read->Fetch());
    EXPECT_EQ(StringToUtf8(read->GetString(0)), StringToUtf8(c.text));
    const Variant value = read->GetValue(0);
    // Checked apart from the value, so that a Currency returned as a double fails even if the
    // numbers agree.
    EXPECT_EQ(value.Kind(), c.value.Kind());
    EXPECT_TRUE(value == c.value) << StringToUtf8(VarToStr(value));
    // An exact comparison: a double that passed through another rounding on the way would differ
    // in its last bit.
    EXPECT_EQ(read->GetDouble(0), c.number);
  }
}

TEST_F(FirebirdDriverTest, Values_TextThatIsNoNumberGoesToTheServer) {
  // The driver passes these texts on and lets the engine convert them to the column's type, so the
  // formats accepted are the engine's.
  Run(u"insert into TIPOS (ID, TS, N152) values (1, :TS, :N)",
      {{u"TS", Variant(u"2024-03-01 10:00:00")}, {u"N", Variant(u"12.5")}});
  EXPECT_EQ(Other("select TS from TIPOS"), "01-MAR-2024 10:00:00.0000");
  EXPECT_EQ(Other("select N152 from TIPOS"), "12.50");
  // For the same reason the refusal is an ESqlError, the server's answer, and not a conversion
  // error raised by the driver.
  EXPECT_THROW(Run(u"insert into TIPOS (ID, I) values (2, :V)", {{u"V", Variant(u"doze")}}), ESqlError);
}

// Dates and timestamps bound at and beyond the engine's range, 01/01/0001 to 31/12/9999 to the
// 1/10,000 second: those it holds are stored as given, before 1899-12-30 too; any other value is
// refused before the engine sees it, nothing stored: its day count would wrap to another date.
TEST_F(FirebirdDriverTest, Values_ADateTheEngineCannotHoldIsRefusedNotWrapped) {
  // The engine counts time in ten-thousandths of a second, 86,400 * 10,000 = 864,000,000 a day.
  // The last one is therefore 863,999,999 of them after midnight.
  const double lastTick = 863999999.0 / 864000000.0;  // 23:59:59.9999
  // Before day zero the fraction is subtracted, so the last moment of 01/01/0001 is -693593 -
  // lastTick, while -693594 is already a day too early. Adding 2^32 days to 45474 would land on
  // that same date in a 32-bit day count, which is the wrap being guarded against. For a DATE the
  // half day in 2958465.5 is dropped before the range matters.
  const struct {
    const char* name;
    const char16_t* column;
    TDateTime value;
    const char* stored;  // as the other attachment reads it, or "refused"
  } cases[] = {
      {"01/01/0001", u"TS", -693593, "0001-01-01 00:00:00.0000"},
      {"01/01/0001 23:59:59.9999", u"TS", -693593 - lastTick, "0001-01-01 23:59:59.9999"},
      {"31/12/0000", u"TS", -693594, "refused"},
      {"31/12/9999 23:59:59.9999", u"TS", 2958465 + lastTick, "9999-12-31 23:59:59.9999"},
      {"01/01/10000", u"TS", 2958466, "refused"},
      {"2^32 days after 01/07/2024", u"TS", 45474 + 4294967296.0, "refused"},
      {"1e15 days", u"TS", 1e15, "refused"},
      {"1e19", u"TS", 1e19, "refused"},
      {"NaN", u"TS", std::nan(""), "refused"},
      {"31/12/9999 12:00 as a date", u"DT", 2958465.5, "9999-12-31"},
      {"01/01/10000 as a date", u"DT", 2958466, "refused"},
      {"-1e300 as a date", u"DT", -1e300, "refused"},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    const String column = c.column;
    // Ends up as the stored text, "refused" or "raised ..." with a message, so a single comparison
    // at the end covers the three outcomes.
    std::string stored;
    try {
      Run(u"insert into TIPOS (ID, " + column + u") values (:ID, :V)", {{u"ID", id}, {u"V", Variant::FromDate(c.value)}});
      stored = Other("select cast(" + StringToUtf8(column) + " as varchar(30)) from TIPOS where ID = " +
                     std::to_string(id));
    } catch (const EConvertError& e) {
      // Just the beginning is fixed, because the message goes on after it. rfind from position 0
      // tests for a prefix.
      EXPECT_EQ(StringToUtf8(e.Message()).rfind("Date out of range: ", 0), 0u) << StringToUtf8(e.Message());
      stored = "refused";
      EXPECT_EQ(Other("select count(*) from TIPOS where ID = " + std::to_string(id)), "0");
    } catch (const Exception& e) {
      // An unexpected error becomes text as well: the comparison fails showing it, and the
      // remaining cases still run.
      stored = "raised " + StringToUtf8(e.Message());
    }
    EXPECT_EQ(stored, c.stored);
  }
}

TEST_F(FirebirdDriverTest, Values_Utf8ConnectionConvertsTextsAndKeepsCharLength) {
  // The database stays in WIN1252, so the engine converts between the two sets in both directions.
  auto utf8 = Connect(u"UTF8");
  auto insert = utf8->CreateStatement();
  insert->Prepare(u"insert into TIPOS (ID, CH, VC, MEMO) values (1, :CH, :VC, :MEMO)");
  insert->SetParam(u"CH", Variant(u"ção"));
  insert->SetParam(u"VC", Variant(u"Ação €"));
  insert->SetParam(u"MEMO", Variant(u"Memo ação"));
  insert->Execute();
  EXPECT_EQ(Other("select VC from TIPOS"), "Ação €") << "stored as WIN1252 text";
  EXPECT_EQ(Other("select MEMO from TIPOS"), "Memo ação");
  auto read = utf8->CreateStatement();
  read->Prepare(u"select CH, VC, MEMO from TIPOS");
  // The engine describes a CHAR(5) over UTF-8 by its byte length, up to four bytes a character.
  // The driver must divide that back, or the column would seem to be 20 wide.
  EXPECT_EQ(read->Column(0).size, 5);
  read->Execute();
  ASSERT_TRUE(read->Fetch());
  EXPECT_EQ(read->GetString(0), u"ção  ");
  EXPECT_EQ(read->GetString(1), u"Ação €");
  EXPECT_EQ(read->GetString(2), u"Memo ação");
}

// A CHAR(n) value comes back blank-padded to n characters, however many bytes or UTF-16 units
// its characters take: over UTF-8 the server pads to the byte length, and a character outside
// the Basic Multilingual Plane is two UTF-16 units.
TEST_F(FirebirdDriverTest, Values_CharIsPaddedToItsLengthInCharacters) {
  struct Case {
    const char* name;
    const char16_t* charset;
    const char16_t* column;  // U4: char(4) character set UTF8; W4: char(4) of the WIN1252 default
    String stored;
    String read;
  };
  // The lengths that must be told apart: one emoji takes four UTF-8 bytes and two UTF-16 units but
  // counts as one character. Read alone from a CHAR(4) it therefore brings three blanks, five
  // units in all. Padding by units would give two blanks, and padding to the 16 bytes would give
  // twelve.
  const Case cases[] = {
      {"emoji last", u"UTF8", u"U4", u"abc\U0001F600", u"abc\U0001F600"},
      {"emoji alone", u"UTF8", u"U4", u"\U0001F600", u"\U0001F600   "},
      {"emoji only", u"UTF8", u"U4", u"\U0001F600\U0001F600\U0001F600\U0001F600",
       u"\U0001F600\U0001F600\U0001F600\U0001F600"},
      {"emoji and accent", u"UTF8", u"U4", u"é\U0001F600", u"é\U0001F600  "},
      {"accents", u"UTF8", u"U4", u"ção", u"ção "},
      {"blanks only", u"UTF8", u"U4", u"", u"    "},
      {"WIN1252 column over UTF-8", u"UTF8", u"W4", u"Aço€", u"Aço€"},
      {"accent over WIN1252", u"", u"U4", u"é", u"é   "},
      {"WIN1252 column over WIN1252", u"", u"W4", u"ção", u"ção "},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened per case, because the character set belongs to the connection and cannot be changed
    // on an open one here.
    auto connection = Connect(c.charset);
    const String column(c.column);
    auto insert = connection->CreateStatement();
    insert->Prepare(u"insert into FIXOS (ID, " + column + u") values (:ID, :V)");
    // The key moves on with each case, and the same value reads the row back, so rows of earlier
    // cases can stay in the table.
    insert->SetParam(u"ID", ++id);
    insert->SetParam(u"V", Variant(c.stored));
    insert->Execute();
    auto read = connection->CreateStatement();
    read->Prepare(u"select " + column + u" from FIXOS where ID = :ID");
    EXPECT_EQ(read->Column(0).size, 4);
    read->SetParam(u"ID", id);
    read->Execute();
    ASSERT_TRUE(read->Fetch());
    EXPECT_EQ(StringToUtf8(read->GetString(0)), StringToUtf8(c.read));
    // GetText, GetString and GetValue must agree on the padding, as callers may read the same
    // column through any of the three.
    TextArena arena;
    EXPECT_EQ(StringToUtf8(read->GetText(0, arena).ToString()), StringToUtf8(c.read));
    EXPECT_EQ(StringToUtf8(read->GetValue(0).ToString()), StringToUtf8(c.read));
  }
}

// Text the connection's character set cannot hold is refused as an expected error, naming the
// parameter and the character in Portuguese before the "|" and in the detail after it, instead
// of being stored changed ("?"); over a UTF-8 connection, text the column's WIN1252 cannot hold
// is refused the same way, naming the database's set. Nothing is stored either way.
TEST_F(FirebirdDriverTest, Values_TextTheConnectionCannotHoldIsRefusedNotChanged) {
  struct Case {
    const char* name;
    const char16_t* charset;
    const char16_t* sql;
    String text;
    const char16_t* message;
  };
  // The rows differ in who refuses. Over WIN1252 the connection itself cannot carry the letter;
  // over UTF-8 it can, and the message names the database instead. A marker without a name is
  // called by its number, counted from 1. Half of a surrogate pair is no character that could be
  // shown, so just its code is given.
  const Case cases[] = {
      {"emoji", u"", u"insert into TIPOS (ID, VC) values (1, :VC)", u"Padaria \U0001F600",
       u"O parâmetro VC contém o caractere \"\U0001F600\" (U+1F600), que a conexão com o banco de dados (WIN1252) "
       u"não aceita.|Parameter VC: the text holds \"\U0001F600\" (U+1F600), which the connection's character set "
       u"WIN1252 cannot hold"},
      {"Polish letter", u"", u"insert into TIPOS (ID, VC) values (1, :VC)", u"Câmbio Złoty",
       u"O parâmetro VC contém o caractere \"ł\" (U+0142), que a conexão com o banco de dados (WIN1252) não "
       u"aceita.|Parameter VC: the text holds \"ł\" (U+0142), which the connection's character set WIN1252 cannot "
       u"hold"},
      {"text blob", u"", u"insert into TIPOS (ID, MEMO) values (1, :MEMO)", u"Nota \U0001F600",
       u"O parâmetro MEMO contém o caractere \"\U0001F600\" (U+1F600), que a conexão com o banco de dados "
       u"(WIN1252) não aceita.|Parameter MEMO: the text holds \"\U0001F600\" (U+1F600), which the connection's "
       u"character set WIN1252 cannot hold"},
      {"unnamed marker", u"", u"insert into TIPOS (ID, VC) values (1, ?)", u"Złoty",
       u"O parâmetro 1 contém o caractere \"ł\" (U+0142), que a conexão com o banco de dados (WIN1252) não "
       u"aceita.|Parameter 1: the text holds \"ł\" (U+0142), which the connection's character set WIN1252 cannot "
       u"hold"},
      {"lone surrogate over UTF-8", u"UTF8", u"insert into TIPOS (ID, VC) values (1, :VC)",
       String{u'a', Char(0xD83D)},
       u"O parâmetro VC contém um caractere incompleto (U+D83D), que a conexão com o banco de dados (UTF8) não "
       u"aceita.|Parameter VC: the text holds (U+D83D), which the connection's character set UTF8 cannot hold"},
      {"Polish letter over UTF-8", u"UTF8", u"insert into TIPOS (ID, VC) values (1, :VC)", u"Câmbio Złoty",
       u"O parâmetro VC contém o caractere \"ł\" (U+0142), que o banco de dados (WIN1252) não aceita.|Parameter VC: "
       u"the text holds \"ł\" (U+0142), which the database's character set WIN1252 cannot hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = Connect(c.charset);
    auto insert = connection->CreateStatement();
    // Parsing is turned on when the text has no question mark. With one, the text goes to the
    // engine as it stands and the parameter stays nameless.
    insert->Prepare(c.sql, String(c.sql).find(u'?') == String::npos);
    insert->SetParam(0, Variant(c.text));
    ExpectRefusal([&] { insert->Execute(); }, c.message);
    // TIPOS is cleared in SetUp and not between the cases, so a row that slipped in would also
    // show in the cases that follow.
    EXPECT_EQ(Other("select count(*) from TIPOS"), "0");
  }
  // The statement's own text is held to the same rule.
  auto statement = connection_->CreateStatement();
  // The text has to be converted as soon as it is prepared, so the refusal comes from Prepare and
  // not from Execute.
  try {
    statement->Prepare(u"select ID from TIPOS where VC = 'Złoty'");
    ADD_FAILURE() << "prepared";
  } catch (const daruz::EExpected& e) {
    EXPECT_EQ(StringToUtf8(e.Message()),
              "O texto do comando SQL contém o caractere \"ł\" (U+0142), que a conexão com o banco de dados "
              "(WIN1252) não aceita.|Statement text: the text holds \"ł\" (U+0142), which the connection's "
              "character set WIN1252 cannot hold");
  }
  // The same object can be prepared again after a refusal. This text passes because WIN1252 does
  // have the accents and the euro sign.
  statement->Prepare(u"select ID from TIPOS where VC = 'Ação €'");
}

// Every write refuses a text its column or parameter cannot take, before the server sees it, as
// an expected error naming the parameter and its limit; blanks past the limit are no characters
// (the engine drops them), and a character outside the Basic Multilingual Plane is one. Over a
// UTF-8 connection the limit is still in characters, and a character the database's WIN1252
// cannot hold is refused the same way. Nothing is stored or changed by a refused write.
TEST_F(FirebirdDriverTest, Values_TextItsColumnOrParameterCannotTakeIsRefusedOnEveryWrite) {
  struct Case {
    const char* name;
    const char16_t* charset;
    const char16_t* sql;  // with "?": not parsed
    String text;
    const char16_t* message;  // nullptr: stored
    const char* check;        // what the other attachment then reads
    std::string expected;
  };
  // One character more than PAI.NOME takes, against atLimit, which just fits. Forty ç are 80 bytes
  // in UTF-8, so accents passes only when the limit is counted in characters and not in bytes.
  const String over(41, u'x');
  const String atLimit(40, u'x');
  const String accents(40, u'ç');
  const std::string kept = "um";
  // The limit is that of the place the text goes to first: GRAVA_NOME declares five characters, so
  // six are refused although PAI.NOME would take forty. In the emoji row, four letters and one
  // emoji are five characters but six UTF-16 units, and the message must say 5. The last row
  // stores four characters in five bytes.
  const Case cases[] = {
      {"insert, one character too many", u"", u"insert into PAI (ID, NOME) values (2, :NOME)", over,
       u"O parâmetro NOME aceita até 40 caracteres; o texto tem 41.|Parameter NOME: the text has 41 characters, more "
       u"than the 40 it takes",
       "select count(*) from PAI", "1"},
      {"insert, at the limit", u"", u"insert into PAI (ID, NOME) values (2, :NOME)", atLimit, nullptr,
       "select char_length(NOME) from PAI where ID = 2", "40"},
      {"insert, blanks past the limit", u"", u"insert into PAI (ID, NOME) values (2, :NOME)", atLimit + u"   ",
       nullptr, "select char_length(NOME) from PAI where ID = 2", "40"},
      {"insert into a CHAR", u"", u"insert into TIPOS (ID, CH) values (1, :CH)", u"abcdef",
       u"O parâmetro CH aceita até 5 caracteres; o texto tem 6.|Parameter CH: the text has 6 characters, more than "
       u"the 5 it takes",
       "select count(*) from TIPOS", "0"},
      {"update", u"", u"update PAI set NOME = :NOME where ID = 1", over,
       u"O parâmetro NOME aceita até 40 caracteres; o texto tem 41.|Parameter NOME: the text has 41 characters, more "
       u"than the 40 it takes",
       "select NOME from PAI where ID = 1", kept},
      {"update, unnamed marker", u"", u"update PAI set NOME = ? where ID = 1", over,
       u"O parâmetro 1 aceita até 40 caracteres; o texto tem 41.|Parameter 1: the text has 41 characters, more than "
       u"the 40 it takes",
       "select NOME from PAI where ID = 1", kept},
      {"procedure call", u"", u"execute procedure GRAVA_NOME :TEXTO", u"abcdef",
       u"O parâmetro TEXTO aceita até 5 caracteres; o texto tem 6.|Parameter TEXTO: the text has 6 characters, more "
       u"than the 5 it takes",
       "select count(*) from PAI", "1"},
      {"procedure call, at the limit", u"", u"execute procedure GRAVA_NOME :TEXTO", u"abcde", nullptr,
       "select NOME from PAI where ID = 90", "abcde"},
      {"execute block", u"",
       u"execute block (T varchar(5) = ?) as begin insert into PAI (ID, NOME) values (91, :T); end", u"abcdef",
       u"O parâmetro 1 aceita até 5 caracteres; o texto tem 6.|Parameter 1: the text has 6 characters, more than the "
       u"5 it takes",
       "select count(*) from PAI", "1"},
      {"UTF-8, one character too many", u"UTF8", u"insert into PAI (ID, NOME) values (2, :NOME)", accents + u"ç",
       u"O parâmetro NOME aceita até 40 caracteres; o texto tem 41.|Parameter NOME: the text has 41 characters, more "
       u"than the 40 it takes",
       "select count(*) from PAI", "1"},
      {"UTF-8, accents at the limit", u"UTF8", u"insert into PAI (ID, NOME) values (2, :NOME)", accents, nullptr,
       "select NOME from PAI where ID = 2", StringToUtf8(accents)},
      {"UTF-8, an emoji is one character", u"UTF8", u"insert into FIXOS (ID, U4) values (1, :U)",
       u"abcd\U0001F600",
       u"O parâmetro U aceita até 4 caracteres; o texto tem 5.|Parameter U: the text has 5 characters, more than the "
       u"4 it takes",
       "select count(*) from FIXOS", "0"},
      {"UTF-8 update, a letter WIN1252 lacks", u"UTF8", u"update PAI set NOME = :NOME where ID = 1", u"Złoty",
       u"O parâmetro NOME contém o caractere \"ł\" (U+0142), que o banco de dados (WIN1252) não aceita.|Parameter "
       u"NOME: the text holds \"ł\" (U+0142), which the database's character set WIN1252 cannot hold",
       "select NOME from PAI where ID = 1", kept},
      {"UTF-8 procedure call, a letter WIN1252 lacks", u"UTF8", u"execute procedure GRAVA_NOME :TEXTO", u"Złot",
       u"O parâmetro TEXTO contém o caractere \"ł\" (U+0142), que o banco de dados (WIN1252) não aceita.|Parameter "
       u"TEXTO: the text holds \"ł\" (U+0142), which the database's character set WIN1252 cannot hold",
       "select count(*) from PAI", "1"},
      {"UTF-8, a letter its UTF-8 column holds", u"UTF8", u"insert into FIXOS (ID, U4) values (1, :U)", u"Złot",
       nullptr, "select octet_length(U4) from FIXOS", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 1 is put back for each case, since some of them update it. An answer of 1 row, or of
    // "um", therefore means that the refused write changed nothing.
    database_->ExecuteScript("delete from PAI; delete from TIPOS; delete from FIXOS; "
                             "insert into PAI (ID, NOME) values (1, 'um');");
    auto connection = Connect(c.charset);
    auto statement = connection->CreateStatement();
    statement->Prepare(c.sql, String(c.sql).find(u'?') == String::npos);
    statement->SetParam(0, Variant(c.text));
    ExpectRefusal([&] { statement->Execute(); }, c.message);
    // Read in both outcomes: after a refusal to see the old state, and after a success to see that
    // the text arrived whole.
    EXPECT_EQ(Other(c.check), c.expected);
  }
}

// No statement carries NUL: a statement's text holding it is refused before the server sees it
// (the client would run the text up to it), and so is a text a write stores or passes holding it,
// naming the parameter and where the NUL stands. Values after the statement's own WHERE only find
// rows: there a NUL finds what another program stored with it, as a query's or a delete's does.
TEST_F(FirebirdDriverTest, Values_NoStatementCarriesNul) {
  struct Case {
    const char* name;
    const char16_t* sql;  // with "?": not parsed
    std::vector<Variant> values;
    const char16_t* message;  // nullptr: runs
    const char* check;        // what the other attachment then reads
    std::string expected;
  };
  // Built from a count and a character, because a literal passed as a plain pointer would end at
  // its own NUL and give an empty text.
  const String nul(1, u'\0');
  const Variant stored(u"a" + nul + u"b");
  // Positions count from 1: in "a", NUL, "b" it is 2, and after "nota" it is 5. What decides is
  // the use of the parameter and not the kind of statement. An update may look up its row by such
  // a text but not store it, and V, which does both in one statement, is refused.
  const Case cases[] = {
      {"insert, NUL in the middle", u"insert into PAI (ID, NOME) values (2, :NOME)", {stored},
       u"O parâmetro NOME contém o caractere de controle U+0000.|Parameter NOME: the text holds the control "
       u"character U+0000 at position 2",
       "select count(*) from PAI", "2"},
      {"insert, NUL first", u"insert into PAI (ID, NOME) values (2, ?)", {Variant(nul + u"b")},
       u"O parâmetro 1 contém o caractere de controle U+0000.|Parameter 1: the text holds the control character "
       u"U+0000 at position 1",
       "select count(*) from PAI", "2"},
      {"insert into a text blob, NUL last", u"insert into TIPOS (ID, MEMO) values (1, :MEMO)",
       {Variant(u"nota" + nul)},
       u"O parâmetro MEMO contém o caractere de controle U+0000.|Parameter MEMO: the text holds the control "
       u"character U+0000 at position 5",
       "select count(*) from TIPOS", "0"},
      {"update", u"update PAI set NOME = :NOME where ID = 1", {stored},
       u"O parâmetro NOME contém o caractere de controle U+0000.|Parameter NOME: the text holds the control "
       u"character U+0000 at position 2",
       "select NOME from PAI where ID = 1", "um"},
      {"procedure call", u"execute procedure GRAVA_NOME :TEXTO", {stored},
       u"O parâmetro TEXTO contém o caractere de controle U+0000.|Parameter TEXTO: the text holds the control "
       u"character U+0000 at position 2",
       "select count(*) from PAI", "2"},
      {"execute block", u"execute block (T varchar(5) = ?) as begin insert into PAI (ID, NOME) values (91, :T); end",
       {stored},
       u"O parâmetro 1 contém o caractere de controle U+0000.|Parameter 1: the text holds the control character "
       u"U+0000 at position 2",
       "select count(*) from PAI", "2"},
      {"one parameter set and compared", u"update PAI set NOME = :V where NOME = :V", {stored},
       u"O parâmetro V contém o caractere de controle U+0000.|Parameter V: the text holds the control character "
       u"U+0000 at position 2",
       "select NOME from PAI where ID = 1", "um"},
      {"update of a row stored with NUL, found by it", u"update PAI set NOME = 'x' where NOME = :OLD", {stored},
       nullptr, "select ID from PAI where NOME = 'x'", "3"},
      {"update by a key, the stored NUL found in a subquery",
       u"update PAI set NOME = :N where ID = (select ID from PAI where NOME = :OLD)", {Variant(u"x"), stored},
       nullptr, "select ID from PAI where NOME = 'x'", "3"},
      {"delete of a row stored with NUL", u"delete from PAI where NOME = :OLD", {stored}, nullptr,
       "select count(*) from PAI", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 3 gets its NUL from ascii_char on the server, since no statement sent by a client can
    // carry one. A count of 2 therefore means that nothing was added to rows 1 and 3.
    database_->ExecuteScript("delete from PAI; delete from TIPOS; insert into PAI (ID, NOME) values (1, 'um');"
                             "insert into PAI (ID, NOME) values (3, 'a' || ascii_char(0) || 'b');");
    auto statement = connection_->CreateStatement();
    statement->Prepare(c.sql, String(c.sql).find(u'?') == String::npos);
    // Parameters are set by their order in the text; in the subquery case that is the new value
    // first and the looked-up one second.
    for (std::size_t i = 0; i < c.values.size(); ++i) statement->SetParam(static_cast<int>(i), c.values[i]);
    ExpectRefusal([&] { statement->Execute(); }, c.message);
    EXPECT_EQ(Other(c.check), c.expected);
  }

  // A query finds the row by the value it holds; its text cannot hold NUL.
  database_->ExecuteScript("insert into PAI (ID, NOME) values (4, 'a' || ascii_char(0) || 'b');");
  auto query = Run(u"select ID from PAI where NOME = :V", {{u"V", stored}});
  ASSERT_TRUE(query->Fetch());
  EXPECT_EQ(query->GetInt32(0), 4);
  auto statement = connection_->CreateStatement();
  // Again counted from 1: 34 characters stand before the NUL, the last of them the letter a after
  // the opening quote.
  ExpectRefusal([&] { statement->Prepare(u"select ID from PAI where NOME = 'a" + nul + u"b'"); },
                u"O texto do comando SQL contém o caractere de controle U+0000.|Statement text: the text holds the "
                u"control character U+0000 at position 35");
  EXPECT_FALSE(statement->Prepared());
}

// A text longer than the column it is compared with, at any length, equals no stored value: a query or a delete
// answers as for any text it cannot find instead of failing, and every other comparison gets
// the engine's own answer (a LIKE pattern may be longer than what it matches). A selectable
// procedure's input takes no more than it is declared with. The statement then runs as
// described again with a text that fits.
TEST_F(FirebirdDriverTest, Values_ALookedUpTextLongerThanItsColumnIsComparedWhole) {
  struct Case {
    const char* name;
    const char16_t* charset;
    const char16_t* sql;  // with "?": not parsed
    std::vector<Variant> values;
    std::string answer;        // the first column of every row joined by ","; "affected N" without columns
    const char16_t* message;   // a refusal instead of an answer
  };
  // Fills NOME to its last character and becomes row 2. One more letter makes a text that no row
  // can equal, but that would match row 2 if it were cut to the column's length.
  const String stored(40, u'a');
  const Variant longer(stored + u"b");
  // Forty wildcards and a c: 41 characters, yet a valid pattern that matches "abc" in row 1. Cut
  // to forty it would match both rows.
  const String wildcards = String(40, u'%') + u"c";
  // Cutting the text would change several answers. In the ordered case, row 2 is smaller than the
  // value thanks to the letters after the blank; cut at 40 the two would be equal and the row
  // lost. The stored value followed by 40,000 blanks still equals row 2, because an equality
  // ignores blanks at the end. ECOA's input is a declared parameter and not a comparison, so there
  // the length is refused.
  const Case cases[] = {
      {"equal", u"", u"select ID from PAI where NOME = :V", {longer}, "", nullptr},
      {"equal, unnamed marker", u"", u"select ID from PAI where NOME = ?", {longer}, "", nullptr},
      {"equal, 40,000 characters", u"", u"select ID from PAI where NOME = :V", {Variant(String(40000, u'a'))}, "",
       nullptr},
      {"equal, the stored value and 40,000 blanks", u"", u"select ID from PAI where NOME = :V",
       {Variant(stored + String(40000, u' '))}, "2", nullptr},
      {"ordered, a blank after the column's length and more after it", u"",
       u"select ID from PAI where NOME < :V order by ID", {Variant(stored + u" b" + String(2000, u'a'))}, "2",
       nullptr},
      {"equal over UTF-8", u"UTF8", u"select ID from PAI where NOME = :V", {longer}, "", nullptr},
      {"counted", u"", u"select count(*) from PAI where NOME = :V", {longer}, "0", nullptr},
      {"not equal", u"", u"select ID from PAI where NOME <> :V order by ID", {longer}, "1,2", nullptr},
      {"in a list", u"", u"select ID from PAI where NOME in (:V, :W)", {longer, Variant(u"abc")}, "1", nullptr},
      {"like, wildcards longer than the column", u"", u"select ID from PAI where NOME like :V", {Variant(wildcards)},
       "1", nullptr},
      {"starting with", u"", u"select ID from PAI where NOME starting with :V", {longer}, "", nullptr},
      {"containing", u"", u"select ID from PAI where NOME containing :V", {longer}, "", nullptr},
      {"both upper", u"", u"select ID from PAI where upper(NOME) = upper(:V)", {Variant(u"ABC" + stored)}, "",
       nullptr},
      {"delete", u"", u"delete from PAI where NOME = :V", {longer}, "affected 0", nullptr},
      {"selectable procedure", u"", u"select R from ECOA(:V)", {Variant(u"abcdef")}, "",
       u"O parâmetro V aceita até 5 caracteres; o texto tem 6.|Parameter V: the text has 6 characters, more than the "
       u"5 it takes"},
      {"UTF-8, a letter WIN1252 lacks", u"UTF8", u"select ID from PAI where NOME = :V", {Variant(u"Złoty")}, "",
       u"O parâmetro V contém o caractere \"ł\" (U+0142), que o banco de dados (WIN1252) não aceita.|Parameter V: "
       u"the text holds \"ł\" (U+0142), which the database's character set WIN1252 cannot hold"},
  };
  database_->ExecuteScript("insert into PAI (ID, NOME) values (1, 'abc'); insert into PAI (ID, NOME) values (2, '" +
                           StringToUtf8(stored) + "');");
  // Gives queries and other statements one comparable text. Without columns there is nothing to
  // fetch, so the affected count is used instead.
  auto answer = [](SqlStatement& statement) {
    if (statement.ColumnCount() == 0) return "affected " + std::to_string(statement.RowsAffected());
    std::string rows;
    while (statement.Fetch()) rows += (rows.empty() ? "" : ",") + StringToUtf8(statement.GetString(0));
    return rows;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = Connect(c.charset);
    auto statement = connection->CreateStatement();
    statement->Prepare(c.sql, String(c.sql).find(u'?') == String::npos);
    for (std::size_t i = 0; i < c.values.size(); ++i) statement->SetParam(static_cast<int>(i), c.values[i]);
    // The answer is compared inside the action, so it is skipped when Execute raises as expected.
    // With a null message, reading the rows must not raise either.
    ExpectRefusal(
        [&] {
          statement->Execute();
          EXPECT_EQ(answer(*statement), c.answer);
        },
        c.message);
    // No case may add or remove a row, the delete included, because all of them share the two rows
    // inserted once before the loop.
    EXPECT_EQ(Other("select count(*) from PAI"), "2");
  }

  // One statement, in a transaction: too long, fitting, too long again.
  connection_->StartTransaction();
  auto query = connection_->CreateStatement();
  query->Prepare(u"select ID, NOME from PAI where NOME = :V");
  // Going from too long to fitting and back shows that whatever was arranged for the long text
  // does not stick to the statement.
  for (const auto& [value, rows] : {std::pair{longer, ""}, {Variant(u"abc"), "1"}, {longer, ""}}) {
    query->SetParam(0, value);
    query->Execute();
    EXPECT_EQ(answer(*query), rows);
    EXPECT_EQ(query->Column(1).size, 40);
    // The description stays that of the column, 40, even right after 41 characters were bound;
    // code that reads sizes from it must not see them move.
    EXPECT_EQ(query->Param(0).size, 40);
  }
  connection_->Commit();
}

// Blanks at the end of a pattern (LIKE, SIMILAR TO, STARTING WITH, CONTAINING) are part of it, also
// past the length of the column it is matched with: a text one blank longer than every stored
// value matches none. An equality drops them, as the engine does.
TEST_F(FirebirdDriverTest, Values_APatternKeepsItsBlanksPastItsColumn) {
  struct Case {
    const char* name;
    const char16_t* sql;
    String value;
    std::string answer;  // the IDs found, joined by ","
  };
  const String stored(40, u'a');
  // Stored holds exactly 40 characters, so one blank more makes 41, and a pattern that lost it
  // would match row 2 by mistake. For the same reason NOT LIKE must return both rows. The last two
  // cases are the counterparts: an equality ignores the blanks, and the pattern without one finds
  // its row.
  const Case cases[] = {
      {"like", u"select ID from PAI where NOME like :V order by ID", stored + u" ", ""},
      {"like, a short value and blanks", u"select ID from PAI where NOME like :V order by ID",
       u"abc" + String(40, u' '), ""},
      {"not like", u"select ID from PAI where NOME not like :V order by ID", stored + u"  ", "1,2"},
      {"similar to", u"select ID from PAI where NOME similar to :V order by ID", stored + u" ", ""},
      {"starting with", u"select ID from PAI where NOME starting with :V order by ID", stored + u" ", ""},
      {"starting, no with", u"select ID from PAI where NOME starting :V order by ID", stored + u" ", ""},
      {"containing", u"select ID from PAI where NOME containing :V order by ID", stored + u"   ", ""},
      {"containing, lower case", u"select ID from PAI where NOME CONTAINING :V order by ID", stored + u" ", ""},
      {"equal", u"select ID from PAI where NOME = :V order by ID", stored + u"   ", "2"},
      {"like, the stored value", u"select ID from PAI where NOME like :V order by ID", stored, "2"},
  };
  database_->ExecuteScript("insert into PAI (ID, NOME) values (1, 'abc'); insert into PAI (ID, NOME) values (2, '" +
                           StringToUtf8(stored) + "');");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto statement = connection_->CreateStatement();
    statement->Prepare(c.sql);
    statement->SetParam(0, Variant(c.value));
    statement->Execute();
    std::string rows;
    while (statement->Fetch()) rows += (rows.empty() ? "" : ",") + StringToUtf8(statement->GetString(0));
    EXPECT_EQ(rows, c.answer);
  }
}

// ---- execution and transactions

TEST_F(FirebirdDriverTest, Execute_ReportsRowsAffected) {
  // Prepared once and executed three times; the count must be that of the latest execution and not
  // a running total.
  auto insert = connection_->CreateStatement();
  insert->Prepare(u"insert into PAI (ID, NOME) values (:ID, 'x')");
  for (int id = 1; id <= 3; ++id) {
    insert->SetParam(0, id);
    insert->Execute();
    EXPECT_EQ(insert->RowsAffected(), 1);
  }
  EXPECT_EQ(Run(u"update PAI set NOME = 'y' where ID >= 2")->RowsAffected(), 2);
  EXPECT_EQ(Run(u"delete from PAI where ID = 99")->RowsAffected(), 0);
  EXPECT_EQ(Run(u"delete from PAI")->RowsAffected(), 3);
  // Rows returned by a query are not rows affected, so the count is 0 whatever the table holds.
  EXPECT_EQ(Run(u"select * from PAI")->RowsAffected(), 0);
}

TEST_F(FirebirdDriverTest, Execute_ReturningGivesItsRow) {
  // The engine returns this row as the result of the insert itself, and the driver offers it like
  // a cursor with a single row: one Fetch succeeds and the next one ends. The commit must not wait
  // for that reading.
  auto statement = Run(u"insert into PAI (ID, NOME) values (5, 'cinco') returning ID, NOME");
  EXPECT_EQ(statement->RowsAffected(), 1);
  ASSERT_TRUE(statement->Fetch());
  EXPECT_EQ(statement->GetInt32(0), 5);
  EXPECT_EQ(statement->GetString(1), u"cinco");
  EXPECT_FALSE(statement->Fetch());
  EXPECT_EQ(Other("select NOME from PAI where ID = 5"), "cinco") << "committed on its own";
}

TEST_F(FirebirdDriverTest, AutoCommit_EachExecutionIsVisibleToAnotherAttachment) {
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  EXPECT_EQ(Other("select NOME from PAI where ID = 1"), "um");
  EXPECT_FALSE(connection_->InTransaction());

  connection_->StartTransaction();
  EXPECT_TRUE(connection_->InTransaction());
  // Transactions do not nest. The refused second start leaves the first one active, as the insert
  // after it relies on.
  EXPECT_THROW(connection_->StartTransaction(), EDatabaseError);
  Run(u"insert into PAI (ID, NOME) values (2, 'dois')");
  EXPECT_EQ(Other("select count(*) from PAI"), "1") << "not yet committed";
  // A query on the same connection runs in the explicit transaction, whereas Other() reads on an
  // attachment that sees committed work alone.
  auto inside = Run(u"select count(*) from PAI");
  ASSERT_TRUE(inside->Fetch());
  EXPECT_EQ(inside->GetInt32(0), 2) << "the transaction's own cursor sees its work";
  connection_->Commit();
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Other("select count(*) from PAI"), "2");

  connection_->StartTransaction();
  Run(u"delete from PAI");
  connection_->Rollback();
  EXPECT_EQ(Other("select count(*) from PAI"), "2");
  // Without a transaction Commit does nothing and raises nothing, like the Rollback after it. That
  // differs from a transaction lost with its connection, whose Commit does raise.
  connection_->Commit();
  connection_->Rollback();  // without a transaction: nothing
}

TEST_F(FirebirdDriverTest, AutoCommit_CursorTransactionEndsWhenExhausted) {
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  Run(u"insert into PAI (ID, NOME) values (2, 'dois')");
  auto me = Run(u"select current_connection from rdb$database");
  ASSERT_TRUE(me->Fetch());
  std::string attachment = std::to_string(me->GetInt64(0));
  // Ends the transaction this query reads in. Left open, it would be counted by the check for zero
  // below.
  me->CloseCursor();
  // Counted from the other attachment, because a query on the tested connection would itself start
  // a transaction and change the number.
  const std::string transactions = "select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = " + attachment;
  EXPECT_EQ(Other(transactions), "0");
  auto cursor = Run(u"select NOME from PAI order by ID");
  ASSERT_TRUE(cursor->Fetch());
  EXPECT_EQ(Other(transactions), "1") << "the cursor reads in a transaction of its own";
  EXPECT_EQ(Other("select MON$READ_ONLY from MON$TRANSACTIONS where MON$ATTACHMENT_ID = " + attachment), "1");
  ASSERT_TRUE(cursor->Fetch());
  // Fetching the last row does not end the cursor; it takes the Fetch that finds nothing, here the
  // third on two rows, to close it and its transaction.
  EXPECT_FALSE(cursor->Fetch());
  EXPECT_FALSE(cursor->CursorOpen());
  EXPECT_EQ(Other(transactions), "0") << "exhausted: its transaction ended";
  auto closed = Run(u"select NOME from PAI");
  ASSERT_TRUE(closed->Fetch());
  closed->CloseCursor();
  EXPECT_EQ(Other(transactions), "0") << "closed: its transaction ended";
}

TEST_F(FirebirdDriverTest, Transaction_OpenCursorIsReadToTheEndBeforeCommit) {
  connection_->StartTransaction();
  auto insert = connection_->CreateStatement();
  insert->Prepare(u"insert into LINHAS (ID, NOME, DADOS) values (:ID, :NOME, :DADOS)");
  // Each row's blob has ten bytes per ID, so a blob delivered with the wrong row shows by its
  // length alone.
  for (int id = 1; id <= 150; ++id) {
    insert->SetParam(u"ID", id);
    insert->SetParam(u"NOME", Variant(u"linha " + IntToStr(id)));
    insert->SetParam(u"DADOS", Variant(Pattern(static_cast<std::size_t>(id) * 10)));
    insert->Execute();
  }
  connection_->Commit();
  connection_->StartTransaction();
  // Leaves DADOS null; the reading loop below expects empty bytes for this row.
  Run(u"insert into LINHAS (ID, NOME) values (151, 'nova')");
  auto cursor = Run(u"select ID, NOME, DADOS from LINHAS order by ID");
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(cursor->Fetch());
  EXPECT_EQ(cursor->GetInt32(0), 60);
  // The commit ends the transaction the cursor reads in, so the 91 rows not yet fetched, with
  // their blobs, have to be brought over before it. Blobs are separate reads on the server and
  // could not be opened afterwards.
  connection_->Commit();
  EXPECT_EQ(Other("select count(*) from LINHAS"), "151");
  EXPECT_TRUE(cursor->CursorOpen());
  EXPECT_EQ(cursor->GetInt32(0), 60) << "the current row stays";
  EXPECT_EQ(cursor->GetBytes(2), Pattern(600)) << "and its blob";
  int rows = 60;
  while (cursor->Fetch()) {
    ++rows;
    EXPECT_EQ(cursor->GetInt32(0), rows);
    TBytes expected = rows <= 150 ? Pattern(static_cast<std::size_t>(rows) * 10) : TBytes();
    EXPECT_EQ(cursor->GetBytes(2), expected) << rows;
  }
  EXPECT_EQ(rows, 151);

  // The same on rollback: the rows read so far and the rest stay readable.
  connection_->StartTransaction();
  auto again = Run(u"select ID from LINHAS order by ID");
  ASSERT_TRUE(again->Fetch());
  // Just one row was fetched before the rollback, so the loop must still find the other 150.
  connection_->Rollback();
  int count = 1;
  while (again->Fetch()) ++count;
  EXPECT_EQ(count, 151);
}

TEST_F(FirebirdDriverTest, Errors_ForeignKeyViolationCarriesTheServerText) {
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  try {
    Run(u"insert into FILHO (ID, PAI_ID) values (1, :P)", {{u"P", 99}});
    FAIL() << "expected an error";
  } catch (const ESqlError& e) {
    const String& message = e.Message();
    EXPECT_TRUE(StartsStr(u"violation of FOREIGN KEY constraint \"FK_FILHO_PAI\" on table \"FILHO\"", message))
        << e.what();
    // The engine reports one failure as several status lines; they are kept together in the
    // message, with the constraint named first.
    EXPECT_NE(message.find(sLineBreak), String::npos) << "status lines joined by line breaks";
    // One failure carries three codes: the SQLCODE, the engine's own number and the five-character
    // SQLSTATE. Callers may test any of them, so each has to be filled in.
    EXPECT_EQ(e.SqlCode(), -530);
    EXPECT_EQ(e.NativeCode(), 335544466);
    EXPECT_EQ(e.SqlState(), u"23000");
    EXPECT_EQ(e.ClassName(), u"ESqlError");
  }
  EXPECT_EQ(Other("select count(*) from FILHO"), "0") << "the failed execution was rolled back";
  // Inside a transaction the error leaves the transaction usable.
  connection_->StartTransaction();
  // The engine undoes the failed statement alone. The transaction stays active, and the next
  // insert, whose parent exists, is committed with it.
  EXPECT_THROW(Run(u"insert into FILHO (ID, PAI_ID) values (1, 99)"), EDatabaseError);
  Run(u"insert into FILHO (ID, PAI_ID) values (2, 1)");
  connection_->Commit();
  EXPECT_EQ(Other("select count(*) from FILHO"), "1");
}

TEST_F(FirebirdDriverTest, Errors_ARowChangedByAConcurrentTransactionIsALockConflict) {
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  connection_->StartTransaction();
  Run(u"update PAI set NOME = 'dois' where ID = 1");
  // The second attachment waits for the row until the first commits, then conflicts.
  auto other = Connect();
  other->StartTransaction();
  // Runs on its own thread because the update blocks until the row is released. Nobody else
  // touches this connection until get() returns. The error comes back as a value, so the checks
  // are made on the test's thread.
  auto waiting = std::async(std::launch::async, [&other]() -> std::optional<ESqlError> {
    try {
      auto statement = other->CreateStatement();
      statement->Prepare(u"update PAI set NOME = 'tres' where ID = 1");
      statement->Execute();
    } catch (const ESqlError& e) {
      return e;
    }
    return std::nullopt;
  });
  // The first commits only once the other's update waits for the row, however late it came.
  EXPECT_TRUE(database_->WaitForRunningStatement("update PAI set NOME = 'tres'"));
  // A wait of zero just asks whether the task has finished; a timeout means that it is still
  // blocked.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "the update did not wait";
  // Releases the row. The waiting update then finds a version committed after its own transaction
  // began, which it may not overwrite, and fails.
  connection_->Commit();
  const std::optional<ESqlError> conflict = waiting.get();
  ASSERT_TRUE(conflict.has_value());
  EXPECT_TRUE(conflict->IsLockConflict()) << conflict->what() << " " << conflict->NativeCode();
  // The failed statement left the transaction open. It has to end before a new one can start, and
  // only a new one sees the committed row.
  other->Rollback();
  // A new transaction gets the row.
  other->StartTransaction();
  auto retry = other->CreateStatement();
  retry->Prepare(u"update PAI set NOME = 'tres' where ID = 1");
  retry->Execute();
  other->Commit();
  EXPECT_EQ(Other("select NOME from PAI where ID = 1"), "tres");

  // Other failures are not.
  try {
    // A duplicate key also fails on an existing row, but trying again would not help, so it must
    // not count as a conflict.
    Run(u"insert into PAI (ID, NOME) values (1, 'repetido')");
    FAIL() << "expected an error";
  } catch (const ESqlError& e) {
    EXPECT_FALSE(e.IsLockConflict()) << e.what();
  }
  struct Case {
    std::int64_t native;
    const char16_t* state;
    bool conflict;
  };
  // Either mark is enough for a conflict: 1205 counts with an empty state, and 40001 counts with a
  // native code of 0. State 23000 stays a plain failure whether the number is 2627 or the foreign
  // key's.
  for (const Case& c : {Case{1205, u"", true}, Case{1222, u"HYT00", true}, Case{0, u"40001", true},
                        Case{2627, u"23000", false}, Case{335544466, u"23000", false}}) {
    SCOPED_TRACE(c.native);
    EXPECT_EQ(ESqlError(u"x", 0, c.native, c.state).IsLockConflict(), c.conflict);
  }
}

TEST_F(FirebirdDriverTest, Savepoint_UndoesOnlyTheWorkSinceItAndTheTransactionGoesOn) {
  EXPECT_THROW(connection_->SetSavepoint(u"SP1"), EDatabaseError) << "no transaction";
  connection_->StartTransaction();
  Run(u"insert into PAI (ID, NOME) values (1, 'antes')");
  connection_->SetSavepoint(u"SP1");
  Run(u"insert into PAI (ID, NOME) values (2, 'depois')");
  connection_->SetSavepoint(u"SP2");
  Run(u"insert into PAI (ID, NOME) values (3, 'mais')");
  // A failed insert leaves both the transaction and its savepoints in place.
  EXPECT_THROW(Run(u"insert into PAI (ID, NOME) values (1, 'repetido')"), ESqlError);
  // Takes rows 2 and 3 away together with SP2, which was set later. SP1 itself survives, so row 4
  // can be undone by the second rollback to it. Rows 1 and 5 are what the commit stores.
  connection_->RollbackToSavepoint(u"SP1");
  EXPECT_THROW(connection_->RollbackToSavepoint(u"SP2"), ESqlError) << "undone with the work after SP1";
  Run(u"insert into PAI (ID, NOME) values (4, 'refeito')");
  connection_->RollbackToSavepoint(u"SP1");  // still set: undone again
  Run(u"insert into PAI (ID, NOME) values (5, 'final')");
  connection_->ReleaseSavepoint(u"SP1");
  EXPECT_THROW(connection_->RollbackToSavepoint(u"SP1"), ESqlError) << "released";
  // A savepoint's name becomes part of the SQL text, so the driver checks it first. That is why
  // the type here is EDatabaseError and not the server's ESqlError.
  EXPECT_THROW(connection_->SetSavepoint(u"SP1; delete from PAI"), EDatabaseError) << "never reaches the server";
  EXPECT_TRUE(connection_->InTransaction());
  connection_->Commit();
  EXPECT_EQ(Other("select list(ID) from (select ID from PAI order by ID)"), "1,5");
}

TEST_F(FirebirdDriverTest, Close_RollsBackAndStatementsPrepareAgainAfterReconnect) {
  // This one statement is kept through the whole test. Its handle on the server dies with each
  // attachment, so it has to prepare itself again from its own text.
  auto insert = connection_->CreateStatement();
  insert->Prepare(u"insert into PAI (ID, NOME) values (:ID, 'x')");
  connection_->StartTransaction();
  insert->SetParam(0, 1);
  insert->Execute();
  auto cursor = Run(u"select ID from PAI");
  ASSERT_TRUE(cursor->Fetch());
  connection_->Open();  // reconnecting closes first
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_FALSE(cursor->CursorOpen()) << "rows of a closed connection are gone";
  EXPECT_EQ(Other("select count(*) from PAI"), "0") << "rolled back";
  insert->SetParam(0, 2);
  insert->Execute();
  EXPECT_EQ(Other("select count(*) from PAI"), "1");

  connection_->StartTransaction();
  insert->SetParam(0, 3);
  insert->Execute();
  connection_->Close();
  // Row 3 was inserted in a transaction that Close rolled back, so the one row left is row 2.
  EXPECT_EQ(Other("select count(*) from PAI"), "1");
  EXPECT_THROW(insert->Execute(), EDatabaseError);

  // Destroys the connection while the statement still exists. Statements may be freed later than
  // their connection, so Execute must notice that it is gone and raise.
  connection_.reset();
  EXPECT_THROW(insert->Execute(), EDatabaseError) << "the statement outlived its connection";
}

// The server drops the attachment (killed from another one) inside a transaction: the failure
// says so, the connection counts as closed, the transaction's Commit raises instead of reporting
// success, nothing is stored, and Open attaches afresh.
TEST_F(FirebirdDriverTest, Dropped_AKilledAttachmentIsClosedAndItsTransactionLost) {
  auto self = Run(u"select current_connection from rdb$database");
  ASSERT_TRUE(self->Fetch());
  const std::int64_t attachment = self->GetInt64(0);
  // Ends the query's own transaction, leaving the attachment idle before the explicit one starts.
  self->CloseCursor();
  auto insert = connection_->CreateStatement();
  insert->Prepare(u"insert into PAI (ID, NOME) values (:ID, 'x')");
  connection_->StartTransaction();
  insert->SetParam(0, 1);
  insert->Execute();

  // Deleting its row from the monitoring table is how Firebird ends another attachment. The tested
  // connection is not told: it finds out at its next call to the server, the insert below.
  database_->ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + std::to_string(attachment));
  insert->SetParam(0, 2);
  try {
    insert->Execute();
    FAIL() << "the insert ran on a killed attachment";
  } catch (const ESqlError& e) {
    EXPECT_TRUE(e.IsConnectionLost()) << e.what();
  }
  // Nobody called Close; the failure itself must have changed the connection's state, and the
  // statement's error alone has to be enough for that.
  EXPECT_FALSE(connection_->Connected());
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_THROW(connection_->StartTransaction(), EDatabaseError);
  try {
    connection_->Commit();
    FAIL() << "the commit of lost work reported success";
  } catch (const EDatabaseError& e) {
    // Compares the beginning of the message, which says that the transaction was undone.
    EXPECT_EQ(e.Message().rfind(u"A transação foi desfeita", 0), 0u) << e.what();
  }
  connection_->Commit();  // reported once: no transaction is left
  EXPECT_EQ(Other("select count(*) from PAI"), "0");

  connection_->Open();
  // The statement prepared before the drop works again on the new attachment. ID 3 alone is found,
  // so neither earlier insert was stored.
  insert->SetParam(0, 3);
  insert->Execute();
  EXPECT_EQ(Other("select list(ID) from PAI"), "3");
}

// A statement kept across a reconnect prepares again at its next Execute. When the connection is
// dropped again before that, the failed preparation leaves it described as it was, so a reader
// that takes its columns before executing it on the next connection reads its rows.
TEST_F(FirebirdDriverTest, Dropped_APreparationThatMeetsTheDropKeepsTheStatementsDescription) {
  database_->ExecuteScript("insert into PAI (ID, NOME) values (1, 'um')");
  auto select = connection_->CreateStatement();
  select->Prepare(u"select ID, NOME from PAI where ID = :ID");
  connection_->Open();  // the statement's handles go with the old attachment
  // Reads the identity of the new attachment: the Open above changed it.
  auto self = Run(u"select current_connection from rdb$database");
  ASSERT_TRUE(self->Fetch());
  const std::int64_t attachment = self->GetInt64(0);
  database_->ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + std::to_string(attachment));
  select->SetParam(0, 1);
  try {
    // Execute first has to prepare again, and it is that step that meets the dead attachment, not
    // the query.
    select->Execute();
    FAIL() << "the query ran on a killed attachment";
  } catch (const ESqlError& e) {
    EXPECT_TRUE(e.IsConnectionLost()) << e.what();
  }
  EXPECT_TRUE(select->Prepared());
  ASSERT_EQ(select->ColumnCount(), 2) << "the failed preparation dropped the description";
  EXPECT_EQ(select->Column(1).name, u"NOME");

  connection_->Open();
  // Neither Prepare nor SetParam is called again: the text and the value 1 set before the failure
  // are still there.
  select->Execute();
  ASSERT_TRUE(select->Fetch());
  EXPECT_EQ(select->GetString(1), u"um");
}

// Savepoints of a transaction the drop ended: nothing is left to roll back to, and a savepoint set
// or kept there says that the transaction was lost, never "No transaction active" (a save's
// rollback to its savepoint would hide the drop it met).
TEST_F(FirebirdDriverTest, Dropped_SavepointsOfALostTransactionNameTheLoss) {
  auto self = Run(u"select current_connection from rdb$database");
  ASSERT_TRUE(self->Fetch());
  const std::int64_t attachment = self->GetInt64(0);
  self->CloseCursor();
  connection_->StartTransaction();
  connection_->SetSavepoint(u"S1");
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  database_->ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + std::to_string(attachment));
  // The first call after the kill, and so the one that discovers the loss; from here on the
  // connection holds the lost state that the checks below go through.
  EXPECT_THROW(Run(u"insert into PAI (ID, NOME) values (2, 'dois')"), ESqlError);
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_TRUE(connection_->TransactionLost());

  // Turns an action's outcome into text, "(nothing)" if it returns, so silence and the exact
  // message can be compared alike.
  const auto raised = [](const std::function<void()>& action) {
    try {
      action();
      return std::string("(nothing)");
    } catch (const EDatabaseError& e) {
      return StringToUtf8(e.Message());
    }
  };
  const std::string lost = "A transação foi desfeita: a conexão com o banco de dados foi fechada ou perdida antes do "
                           "Commit, e nada do que ela continha foi gravado.";
  // Rolling back asks for what has already happened, so it passes quietly. Releasing or setting a
  // savepoint assumes that the work is still there, so both raise.
  EXPECT_EQ(raised([&] { connection_->RollbackToSavepoint(u"S1"); }), "(nothing)");
  EXPECT_EQ(raised([&] { connection_->ReleaseSavepoint(u"S1"); }), lost);
  EXPECT_EQ(raised([&] { connection_->SetSavepoint(u"S2"); }), lost);
  // The caller's Rollback settles the loss and clears the mark. The next savepoint call then gets
  // the ordinary message for having no transaction.
  EXPECT_EQ(raised([&] { connection_->Rollback(); }), "(nothing)");
  EXPECT_FALSE(connection_->TransactionLost());
  EXPECT_EQ(raised([&] { connection_->RollbackToSavepoint(u"S1"); }), "No transaction active");
  EXPECT_EQ(Other("select count(*) from PAI"), "0");
}

// A schema change on the connection: statements kept prepared do not stop it, prepare again by
// the new schema (none reads by the old one), a statement with rows pending keeps them, and the
// schema version moves (values of one sequence, never shared by two connections).
TEST_F(FirebirdDriverTest, SchemaChange_KeptStatementsPrepareAgainByTheNewSchema) {
  // Made here and not in the suite's schema, because the test alters and finally drops it.
  Run(u"create table MUDA (ID integer, TEXTO varchar(5), VELHA varchar(5))");
  Run(u"insert into MUDA values (1, 'abc', 'velha')");
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  Run(u"insert into PAI (ID, NOME) values (2, 'dois')");
  auto todas = connection_->CreateStatement();
  todas->Prepare(u"select * from MUDA where ID = :ID");
  auto texto = connection_->CreateStatement();
  texto->Prepare(u"select TEXTO from MUDA where ID = :ID");
  auto velha = connection_->CreateStatement();
  velha->Prepare(u"select VELHA from MUDA");
  // Each is run once and its cursor closed, which leaves it prepared on the server against the
  // table about to change.
  for (SqlStatement* s : {todas.get(), texto.get()}) {
    s->SetParam(u"ID", 1);
    s->Execute();
    ASSERT_TRUE(s->Fetch());
    s->CloseCursor();
  }
  velha->Execute();
  auto pendente = Run(u"select NOME from PAI order by ID");
  ASSERT_TRUE(pendente->Fetch());
  // Taken after the table was made, as the value to compare with. A second connection must differ
  // from it although nothing changed in between, so that a version can never be mistaken for
  // another connection's.
  const std::uint64_t antes = connection_->SchemaVersion();
  auto outra = Connect();
  EXPECT_NE(outra->SchemaVersion(), antes);
  velha->CloseCursor();

  Run(u"alter table MUDA drop VELHA");
  Run(u"alter table MUDA alter TEXTO type varchar(40)");
  const std::uint64_t depois = connection_->SchemaVersion();
  EXPECT_NE(depois, antes);
  // 23 characters, more than the five that TEXTO took before, so a statement still reading by the
  // old description could not return the text whole.
  Run(u"update MUDA set TEXTO = 'um texto bem mais longo' where ID = 1");
  // ID is not set again: the value survives the new preparation, and SELECT * now yields ID and
  // TEXTO, so index 1 is TEXTO.
  todas->Execute();
  ASSERT_TRUE(todas->Fetch());
  EXPECT_EQ(todas->ColumnCount(), 2) << "the dropped column is gone";
  EXPECT_EQ(StringToUtf8(todas->GetString(1)), "um texto bem mais longo");
  texto->Execute();
  ASSERT_TRUE(texto->Fetch());
  EXPECT_EQ(StringToUtf8(texto->GetString(0)), "um texto bem mais longo");
  texto->CloseCursor();
  EXPECT_THROW(velha->Execute(), ESqlError) << "a dropped column is not read from the old record";
  ASSERT_TRUE(pendente->Fetch()) << "an open cursor keeps its rows";
  EXPECT_EQ(StringToUtf8(pendente->GetString(0)), "dois");

  // The cursor over MUDA is closed before the table is dropped, as an open one would still be
  // using it.
  todas->CloseCursor();
  Run(u"drop table MUDA");
  EXPECT_THROW(todas->Execute(), ESqlError);
  EXPECT_EQ(connection_->SchemaVersion() == depois, false);
  const std::uint64_t aberta = connection_->SchemaVersion();
  connection_->Close();
  EXPECT_NE(connection_->SchemaVersion(), aberta) << "a reconnect may see another schema";
}

// Statements handed back to their connection within the explicit transaction: taken again by
// the same text and parsing, with the cursor closed and the values forgotten; none is kept
// outside a transaction, past its end, past a schema change, or when its connection is gone.
TEST_F(FirebirdDriverTest, KeptStatements_TakenAgainByTextAndParsingWithinTheTransaction) {
  Run(u"insert into PAI (ID, NOME) values (1, 'um')");
  Run(u"insert into PAI (ID, NOME) values (2, 'dois')");
  const String byId = u"select NOME from PAI where ID = :ID";
  // Static: the statement alone is passed, given up with its ownership, and it has to know its
  // connection itself. With no transaction active it is freed at once.
  SqlConnection::KeepStatement(connection_->TakeStatement(byId));
  EXPECT_EQ(connection_->KeptStatementCount(), 0u) << "outside a transaction";

  connection_->StartTransaction();
  std::unique_ptr<SqlStatement> statement = connection_->TakeStatement(byId);
  // Just compared by address and never used to reach the statement. While the kept one stays
  // alive, no other statement can have its address.
  SqlStatement* const first = statement.get();
  statement->SetParam(u"ID", 1);
  statement->Execute();
  ASSERT_TRUE(statement->Fetch());
  // Handed back on purpose with its cursor open on a row and its value set, so that the next take
  // has something to clean.
  SqlConnection::KeepStatement(std::move(statement));
  EXPECT_EQ(connection_->KeptStatementCount(), 1u);

  struct Take {
    String sql;
    bool parse;
    bool same;
  };
  // The key is the text letter by letter plus the parsing flag, so :id and :ID differ here
  // although they name the same parameter. The matching take comes last, since the two others must
  // leave the kept statement where it is.
  const std::vector<Take> takes = {
      {u"select NOME from PAI where ID = :id", true, false},  // another text
      {byId, false, false},                                     // the same text, not parsed
      {byId, true, true},
  };
  for (const Take& take : takes) {
    SCOPED_TRACE(StringToUtf8(take.sql) + (take.parse ? " parsed" : " unparsed"));
    std::unique_ptr<SqlStatement> taken;
    try {
      taken = connection_->TakeStatement(take.sql, take.parse);
    } catch (const ESqlError&) {
      // Unparsed, the colon reaches the server, which refuses the text. That too shows that the
      // parsed statement was not handed out.
      ASSERT_FALSE(take.parse) << "only the unparsed colon is refused by the server";
      continue;
    }
    EXPECT_EQ(taken.get() == first, take.same);
    if (!take.same) continue;
    EXPECT_FALSE(taken->CursorOpen());
    EXPECT_TRUE(taken->ParamValue(0).IsNull()) << "values are forgotten";
    taken->SetParam(u"ID", 2);
    taken->Execute();
    ASSERT_TRUE(taken->Fetch());
    EXPECT_EQ(taken->GetString(0), u"dois");
    // Carried out of the loop so that it can be handed back once more below.
    statement = std::move(taken);
  }

  SqlConnection::KeepStatement(std::move(statement));
  EXPECT_EQ(connection_->KeptStatementCount(), 1u);
  connection_->Commit();
  EXPECT_EQ(connection_->KeptStatementCount(), 0u) << "the transaction's end frees them";

  // Prepared before a schema change: freed, not kept.
  connection_->StartTransaction();
  statement = connection_->TakeStatement(byId);
  // Runs between the take and the return, so the statement's description belongs to an older
  // schema than the connection's when it comes back.
  Run(u"create table KEPT_SCHEMA (ID integer)");
  SqlConnection::KeepStatement(std::move(statement));
  EXPECT_EQ(connection_->KeptStatementCount(), 0u);

  statement = connection_->TakeStatement(byId);
  // Destroys the connection in the middle of a transaction, with one of its statements still in
  // the test's hands.
  connection_.reset();
  SqlConnection::KeepStatement(std::move(statement));  // its connection is gone: simply freed
}

// Two threads, each with its own connection, while each also registers and removes a driver of
// its own: the registry is shared, the connections are not.
TEST_F(FirebirdDriverTest, Threads_OwnConnectionsWorkAtOnceWhileDriversComeAndGo) {
  constexpr int kThreads = 2;
  constexpr int kRounds = 10;
  const String path = Utf8ToString(database_->Path());
  // Holds both threads until the second arrives, so that their calls to the registry really
  // overlap.
  std::latch start(kThreads);
  // One slot per thread in a vector that is not resized, so no lock is needed; they are read after
  // the joins.
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const String driver = u"Firebird" + IntToStr(t);
      start.arrive_and_wait();
      try {
        for (int round = 0; round < kRounds; ++round) {
          RegisterSqlDriver(driver, [] { return std::unique_ptr<SqlConnection>(new FirebirdConnection()); });
          // Even rounds ask for the thread's own name and odd ones for the shared name, which is
          // looked up while the other thread changes the registry.
          std::unique_ptr<SqlConnection> connection = CreateSqlConnection(round % 2 == 0 ? StringView(driver) : u"Firebird");
          // Removed before the connection is opened: a connection must not need its registry entry
          // once it has been created.
          RegisterSqlDriver(driver, nullptr);
          connection->Params().Add(u"Database=" + path);
          connection->Params().Add(u"User_Name=SYSDBA");
          connection->Open();
          connection->StartTransaction();
          auto insert = connection->CreateStatement();
          insert->Prepare(u"insert into PAI (ID, NOME) values (:ID, :NOME)");
          // Keys run from 0 to 9 in one thread and from 100 to 109 in the other, so the inserts
          // cannot collide.
          insert->SetParam(u"ID", 100 * t + round);
          insert->SetParam(u"NOME", Variant(driver));
          insert->Execute();
          connection->Commit();
          connection->Close();
        }
      } catch (const std::exception& e) {
        // An exception that left the thread's function would end the whole program, so its text is
        // stored and checked after the join.
        errors[static_cast<std::size_t>(t)] = e.what();
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(errors[static_cast<std::size_t>(t)], "") << "thread " << t;
  EXPECT_EQ(database_->QueryText("select count(*) from PAI"), std::to_string(kThreads * kRounds));
}

}  // namespace
