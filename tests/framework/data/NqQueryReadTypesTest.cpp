// What a query reads from a real embedded database, column type by column type: the column
// kinds of the Firebird sample database (domains, small and large integers, NUMERIC/DECIMAL up
// to 18 digits, FLOAT and DOUBLE PRECISION, dates, times and time stamps, CHAR and VARCHAR with
// accents, text and binary blobs, arrays, computed columns) with nulls and extremes, over a
// WIN1252 and a UTF8 connection, through the query component (dynamic fields) and through
// packets of the cached result.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "EmbeddedDatabase.h"
#include "NamedConnection.h"
#include "framework/backend/NqDBXFactory.h"
#include "framework/data/NqField.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// Row 1 holds ordinary values with accents, row 2 sets only ID, so it shows nulls and domain
// defaults, and row 3 holds limits and empty texts. The last insert crosses the ten digits three
// times and keeps sums below 130, giving IDs 100 to 229. Digits 7, 2 and 1 make 127: ID 227,
// salary 283.75 and 227 minutes past midnight, 03:47. IDs below 100 are thus free for the
// hand-written rows, and the tests select by that limit.
const char* const kSchema = R"(
create domain EMPNO as smallint;
create domain FIRSTNAME as varchar(15);
create domain DEPTNO as char(3) check (value = '000' or value > '0');
create domain SALARY as numeric(10,2) default 0 check (value >= 0);
create domain BUDGET as decimal(12,2) default 50000;
create table AMOSTRA (
  ID integer not null primary key,
  EMP_NO EMPNO, I integer, BI bigint,
  SALARY SALARY, BUDGET BUDGET, TOTAL decimal(9,2), N184 numeric(18,4), N186 numeric(18,6), N182 numeric(18,2),
  DISCOUNT float, PERCENT_CHANGE double precision,
  DT date, TM time, HIRE_DATE timestamp,
  PAID char(1), DEPT_NO DEPTNO, FIRST_NAME FIRSTNAME, PHONE varchar(40),
  JOB_REQUIREMENT blob sub_type text, PHOTO blob sub_type binary, ACTIVE boolean,
  QUART_HEAD_CNT integer [4], LANGUAGE_REQ varchar(15) [5],
  FULL_NAME computed by (FIRST_NAME || ', ' || DEPT_NO));
create table DIGITOS (D integer);
insert into DIGITOS select 0 from rdb$database union all select 1 from rdb$database union all
  select 2 from rdb$database union all select 3 from rdb$database union all select 4 from rdb$database
  union all select 5 from rdb$database union all select 6 from rdb$database union all
  select 7 from rdb$database union all select 8 from rdb$database union all select 9 from rdb$database;
insert into AMOSTRA (ID, EMP_NO, I, BI, SALARY, BUDGET, TOTAL, N184, N186, N182, DISCOUNT, PERCENT_CHANGE, DT, TM,
  HIRE_DATE, PAID, DEPT_NO, FIRST_NAME, PHONE, JOB_REQUIREMENT, PHOTO, ACTIVE) values (1, 7, 2147483647,
  5000000000, 12345678.90, -1234567890.12, 0.05, 12345678901234.5678, -123456789012.345678, 922337203685477.58,
  0.1, 0.333333333333333, '2024-02-29', '13:45:30.1230', '2024-02-29 13:45:30.1230', 'y', 'Çã', 'Ação € Š ÿ',
  '  espaços  ', 'Memo com acentuação' || ascii_char(13) || ascii_char(10) || 'linha 2', x'00FF10', true);
insert into AMOSTRA (ID) values (2);
insert into AMOSTRA (ID, EMP_NO, I, BI, SALARY, BUDGET, TOTAL, N184, N186, N182, DISCOUNT, PERCENT_CHANGE, DT, TM,
  HIRE_DATE, PAID, DEPT_NO, FIRST_NAME, PHONE, JOB_REQUIREMENT, PHOTO, ACTIVE) values (3, -32768, -2147483648,
  -9223372036854775808, 99999999.99, 0, -9999999.99, -922337203685477.5808, 0.000001, -0.01, -16777216,
  1e308, '0001-01-01', '00:00:00', '9999-12-31 23:59:59.9999', ' ', '000', '', '', '', x'', false);
insert into AMOSTRA (ID, FIRST_NAME, SALARY, HIRE_DATE, DEPT_NO)
  select 100 + a.D + b.D * 10 + c.D * 100, 'linha ' || (100 + a.D + b.D * 10 + c.D * 100),
    (100 + a.D + b.D * 10 + c.D * 100) * 1.25,
    dateadd((100 + a.D + b.D * 10 + c.D * 100) minute to timestamp '2024-01-01 00:00:00'), '123'
  from DIGITOS a, DIGITOS b, DIGITOS c where a.D + b.D * 10 + c.D * 100 < 130;
)";

// Every column but DATE and TIME, which have no dynamic field.
const char16_t* const kColumns =
    u"select ID, EMP_NO, I, BI, SALARY, BUDGET, TOTAL, N184, N186, N182, DISCOUNT, PERCENT_CHANGE, HIRE_DATE, PAID,"
    u" DEPT_NO, FIRST_NAME, PHONE, JOB_REQUIREMENT, PHOTO, ACTIVE, QUART_HEAD_CNT, LANGUAGE_REQ, FULL_NAME"
    u" from AMOSTRA where ID < 100 order by ID";

// Bytes as hex digits.
std::string Hex(const TBytes& bytes) {
  std::string text;
  // Two digits and the terminator. Each byte is printed with a leading zero, so 00 FF 10 becomes
  // 00FF10 and its length still shows the byte count.
  char pair[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
  }
  return text;
}

// Control characters as \xNN, so line breaks and NULs show.
std::string Escaped(const String& text) {
  std::string result;
  char code[8];
  for (Char c : text) {
    if (c < 0x20) {
      // The cast matches the unsigned int that %X expects from a variable argument. A carriage
      // return comes out as \x0D.
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
      result += code;
    } else {
      result += StringToUtf8(String(1, c));
    }
  }
  return result;
}

// A field as it reads: class, then "null" or its text, its value's kind and the value (bytes
// in hex, floating numbers and dates to the last bit).
std::string Describe(TNqField* field) {
  std::string text = StringToUtf8(field->ClassName());
  // Null ends the description here, so an empty text, which goes on to show quotes and a kind,
  // can't be mistaken for null.
  if (field->IsNull()) return text + " null";
  text += " '" + Escaped(field->AsString()) + "'";
  const Variant value = field->Value();
  text += " " + StringToUtf8(VarTypeAsText(value.Kind())) + ":";
  // Enough for the longest %.17g result, 24 characters such as -1.7976931348623157e+308, plus the
  // terminator.
  char number[40];
  // Seventeen significant digits identify a double exactly, so a difference in the last bit
  // changes the text. Currency falls to the default branch and prints as decimal text with a
  // comma, for example 12345678,9.
  switch (value.Kind()) {
    case VarKind::Bytes: return text + Hex(value.ToBytes());
    case VarKind::Double:
    case VarKind::Date:
      std::snprintf(number, sizeof number, "%.17g", value.ToDouble());
      return text + number;
    default: return text + Escaped(VarToStr(value));
  }
}

// The expected side is a string in exactly the form Describe builds, so one comparison covers
// class, text, kind and value, and a mismatch prints all four.
struct FieldRead {
  const char* field;
  std::string read;
};

// The test parameter is the connection's character set. The database is shared by the whole suite,
// while factory, module and connection are made anew for each test.
class QueryReadTypes : public ::testing::TestWithParam<const char16_t*> {
 protected:
  // Runs once for both character sets. The tests only select from the database, so sharing it
  // can't make one depend on another.
  static void SetUpTestSuite() {
    database_ = new EmbeddedDatabase(kSchema);
    database_->Detach();
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  // The factory goes in before the connection is opened. The unique_ptr holds the connection until
  // Open has succeeded, so a failed Open frees it at once; after release it belongs to the module,
  // and connection_ merely points to it.
  void SetUp() override {
    scoped_ = std::make_unique<ScopedFactory>(IPtr<IDBFactory>(new TDBXFactory));
    module_ = std::make_unique<TComponent>(nullptr);
    module_->SetName(u"dmAmostra");
    auto connection = std::make_unique<TNqServerConnection>(module_.get());
    connection->SetName(u"AmostraBD");
    connection->SetConnectionName(u"AmostraBD");
    connection->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
    connection->SetDatabaseURL(Utf8ToString(database_->Path()));
    connection->SetUserName(u"SYSDBA");
    // The only setting that differs between the two runs. Expected values are the same for both,
    // so any difference in the text points to the character conversion.
    connection->Params()->Add(String(u"ServerCharSet=") + GetParam());
    connection->Open();
    connection_ = connection.release();
  }
  // The module goes first, taking the connection with it while the factory is still in place.
  void TearDown() override {
    module_.reset();
    scoped_.reset();
  }

  // Opens sql; the columns named in dateFields read through declared date-time fields (DATE
  // and TIME columns make no dynamic field).
  TNqQuery* Open(const String& sql, bool keyed, std::initializer_list<const char16_t*> dateFields = {}) {
    // The module is the owner, but the tests hold the result in a unique_ptr and free it
    // themselves, before TearDown frees the connection it uses.
    auto* query = new TNqQuery(module_.get());
    query->SetServer(connection_);
    query->SQL()->SetText(sql);
    // The fields have to be attached before Open, which links them to their columns.
    for (const char16_t* name : dateFields) {
      auto* field = new TNqDateTimeField(module_.get());
      field->SetFieldName(name);
      field->SetDataSet(query);
    }
    if (keyed) {
      // Blobs then come on demand, read by key when a field asks for them.
      query->SetTableName(u"AMOSTRA");
      query->SetKeyFields(u"ID");
    }
    query->Open();
    return query;
  }

  // Static because SetUpTestSuite runs without a test object. The other members live for one test
  // only.
  static EmbeddedDatabase* database_;
  std::unique_ptr<ScopedFactory> scoped_;
  std::unique_ptr<TComponent> module_;
  TNqServerConnection* connection_ = nullptr;
};

EmbeddedDatabase* QueryReadTypes::database_ = nullptr;

// Reads the rows of an open query in order and compares each listed field.
void ExpectRows(TNqQuery* query, const std::vector<std::vector<FieldRead>>& rows) {
  // Reads forward from the current row, so the query must stand on its first row at the call. The
  // final Eof check makes extra rows fail as well as missing ones.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    // ASSERT leaves only this helper, not the calling test, and keeps a short result from being
    // read past its end.
    ASSERT_FALSE(query->Eof());
    for (const FieldRead& expected : rows[r]) {
      SCOPED_TRACE(expected.field);
      EXPECT_EQ(Describe(query->FieldByName(Utf8ToString(expected.field))), expected.read);
    }
    query->Next();
  }
  EXPECT_TRUE(query->Eof());
}

// Runs the same three expected rows four times per character set: with and without a key, and for
// each of these on the first opening and on a reopening.
TEST_P(QueryReadTypes, EveryColumnKindReadsAsStoredWithNullsAndExtremes) {
  // Decimals of up to four places arrive as Currency, but N186 has six and arrives as Double: its
  // text stops at 15 digits (,346) while the value keeps .34567. DISCOUNT must be the double
  // nearest 0.1, not a widened single, which would be 0.10000000149011612. In row 2 only the
  // domain defaults 0 and 50000 are filled, and FULL_NAME is null because one part is. In row 3
  // the time stamp lies 0.1 ms before midnight, so its text rounds up to 01/01/10000 while the
  // value stays in day 2958465.
  const std::vector<std::vector<FieldRead>> rows = {
      {
          {"ID", "TNqIntegerField '1' Integer:1"},
          {"EMP_NO", "TNqIntegerField '7' Integer:7"},
          {"I", "TNqIntegerField '2147483647' Integer:2147483647"},
          {"BI", "TNqLargeIntField '5000000000' Int64:5000000000"},
          {"SALARY", "TNqFloatField '12345678,9' Currency:12345678,9"},
          {"BUDGET", "TNqFloatField '-1234567890,12' Currency:-1234567890,12"},
          {"TOTAL", "TNqFloatField '0,05' Currency:0,05"},
          {"N184", "TNqFloatField '12345678901234,5678' Currency:12345678901234,5678"},
          {"N186", "TNqFloatField '-123456789012,346' Double:-123456789012.34567"},
          {"N182", "TNqFloatField '922337203685477,58' Currency:922337203685477,58"},
          {"DISCOUNT", "TNqFloatField '0,1' Double:0.10000000000000001"},
          {"PERCENT_CHANGE", "TNqFloatField '0,333333333333333' Double:0.33333333333333298"},
          {"HIRE_DATE", "TNqDateTimeField '29/02/2024 13:45:30' Date:45351.573265312501"},
          {"PAID", "TNqStringField 'y' String:y"},
          {"DEPT_NO", "TNqStringField 'Çã ' String:Çã "},
          {"FIRST_NAME", "TNqStringField 'Ação € Š ÿ' String:Ação € Š ÿ"},
          {"PHONE", "TNqStringField '  espaços  ' String:  espaços  "},
          {"JOB_REQUIREMENT", "TNqBlobField 'Memo com acentuação\\x0D\\x0Alinha 2' String:Memo com acentuação\\x0D\\x0Alinha 2"},
          {"PHOTO", "TNqBlobField '\\x00ÿ\\x10' Array Byte:00FF10"},
          {"ACTIVE", "TNqBooleanField 'True' Boolean:True"},
          {"FULL_NAME", "TNqStringField 'Ação € Š ÿ, Çã ' String:Ação € Š ÿ, Çã "},
      },
      {
          {"ID", "TNqIntegerField '2' Integer:2"},
          {"EMP_NO", "TNqIntegerField null"},
          {"I", "TNqIntegerField null"},
          {"BI", "TNqLargeIntField null"},
          {"SALARY", "TNqFloatField '0' Currency:0"},
          {"BUDGET", "TNqFloatField '50000' Currency:50000"},
          {"TOTAL", "TNqFloatField null"},
          {"N184", "TNqFloatField null"},
          {"N186", "TNqFloatField null"},
          {"N182", "TNqFloatField null"},
          {"DISCOUNT", "TNqFloatField null"},
          {"PERCENT_CHANGE", "TNqFloatField null"},
          {"HIRE_DATE", "TNqDateTimeField null"},
          {"PAID", "TNqStringField null"},
          {"DEPT_NO", "TNqStringField null"},
          {"FIRST_NAME", "TNqStringField null"},
          {"PHONE", "TNqStringField null"},
          {"JOB_REQUIREMENT", "TNqBlobField null"},
          {"PHOTO", "TNqBlobField null"},
          {"ACTIVE", "TNqBooleanField null"},
          {"FULL_NAME", "TNqStringField null"},
      },
      {
          {"ID", "TNqIntegerField '3' Integer:3"},
          {"EMP_NO", "TNqIntegerField '-32768' Integer:-32768"},
          {"I", "TNqIntegerField '-2147483648' Integer:-2147483648"},
          {"BI", "TNqLargeIntField '-9223372036854775808' Int64:-9223372036854775808"},
          {"SALARY", "TNqFloatField '99999999,99' Currency:99999999,99"},
          {"BUDGET", "TNqFloatField '0' Currency:0"},
          {"TOTAL", "TNqFloatField '-9999999,99' Currency:-9999999,99"},
          {"N184", "TNqFloatField '-922337203685477,5808' Currency:-922337203685477,5808"},
          {"N186", "TNqFloatField '1E-6' Double:9.9999999999999995e-07"},
          {"N182", "TNqFloatField '-0,01' Currency:-0,01"},
          {"DISCOUNT", "TNqFloatField '-16777216' Double:-16777216"},
          {"PERCENT_CHANGE", "TNqFloatField '1E308' Double:1e+308"},
          {"HIRE_DATE", "TNqDateTimeField '01/01/10000' Date:2958465.9999999991"},
          {"PAID", "TNqStringField ' ' String: "},
          {"DEPT_NO", "TNqStringField '000' String:000"},
          {"FIRST_NAME", "TNqStringField '' String:"},
          {"PHONE", "TNqStringField '' String:"},
          {"JOB_REQUIREMENT", "TNqBlobField '' String:"},
          {"PHOTO", "TNqBlobField '' Array Byte:"},
          {"ACTIVE", "TNqBooleanField 'False' Boolean:False"},
          {"FULL_NAME", "TNqStringField ', 000' String:, 000"},
      },
  };
  // The expected rows don't change with the key: fetching a blob later must give the same bytes,
  // the same nulls and the same empty values as fetching it with its row.
  for (bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "blobs on demand" : "blobs with the rows");
    std::unique_ptr<TNqQuery> query(Open(kColumns, keyed));
    // Array columns are in the select list on purpose: they must be left out without stopping the
    // query or shifting the columns after them.
    EXPECT_EQ(query->FindField(u"QUART_HEAD_CNT"), nullptr) << "arrays make no field";
    EXPECT_EQ(query->FindField(u"LANGUAGE_REQ"), nullptr);
    ExpectRows(query.get(), rows);
    // Closed and opened again: the same rows from a new execution.
    query->Close();
    // The first pass left the query at its end. Opening again must put it back on the first row,
    // as ExpectRows requires.
    query->Open();
    ExpectRows(query.get(), rows);
  }
}

// A date is a whole number of days from 30 December 1899, so 0001-01-01 is -693593, and a time is
// a fraction of a day: 13:45:30.123 is 49530.123 of 86400 seconds, about 0.573265. Midnight is
// therefore the value 0 and must not be taken for null.
TEST_P(QueryReadTypes, DatesAndTimesReadThroughDeclaredFields) {
  const std::vector<std::vector<FieldRead>> rows = {
      {{"DT", "TNqDateTimeField '29/02/2024' Date:45351"}, {"TM", "TNqDateTimeField '13:45:30' Date:0.57326531250000001"}},
      {{"DT", "TNqDateTimeField null"}, {"TM", "TNqDateTimeField null"}},
      {{"DT", "TNqDateTimeField '01/01/0001' Date:-693593"}, {"TM", "TNqDateTimeField '00:00:00' Date:0"}},
  };
  // Rows are matched by position, so the order by is required. ID is selected for the ordering and
  // is not compared.
  std::unique_ptr<TNqQuery> query(Open(u"select ID, DT, TM from AMOSTRA where ID < 100 order by ID", false, {u"DT", u"TM"}));
  ExpectRows(query.get(), rows);
}

// 130 rows: three packets of the cached result, each row read in order with its own values.
TEST_P(QueryReadTypes, RowsOfEveryPacketKeepTheirOrderAndValues) {
  for (bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "keyed" : "not keyed");
    std::unique_ptr<TNqQuery> query(
        Open(u"select ID, FIRST_NAME, SALARY, HIRE_DATE, DEPT_NO from AMOSTRA where ID >= 100 order by ID", keyed));
    // Counts along with the rows, so a row that is skipped, repeated or out of order at a packet
    // boundary breaks every comparison from there on.
    int expectedId = 100;
    for (; !query->Eof(); query->Next(), ++expectedId) {
      SCOPED_TRACE(expectedId);
      EXPECT_EQ(query->FieldByName(u"ID")->AsInteger(), expectedId);
      EXPECT_EQ(query->FieldByName(u"FIRST_NAME")->AsString(), u"linha " + IntToStr(expectedId));
      // A quarter step has an exact binary form and at most two decimals, so neither the
      // NUMERIC(10,2) column nor the double rounds it: 101 gives 126.25 on both sides.
      EXPECT_EQ(query->FieldByName(u"SALARY")->AsFloat(), expectedId * 1.25);
      // The minutes are split as the schema added them: ID 229 is 3 hours and 49 minutes. The two
      // sides reach the date by different arithmetic, hence the comparison that allows a few
      // last-bit steps.
      EXPECT_DOUBLE_EQ(query->FieldByName(u"HIRE_DATE")->AsDateTime(),
                       EncodeDateTime(2024, 1, 1, expectedId / 60, expectedId % 60, 0, 0));
      EXPECT_EQ(query->FieldByName(u"DEPT_NO")->AsString(), u"123");
    }
    // The loop leaves the counter one past the last ID, 229, so 230 confirms that all 130 rows
    // were visited. RecordCount is asked only now, after the cursor has passed through every
    // packet.
    EXPECT_EQ(expectedId, 230);
    EXPECT_EQ(query->RecordCount(), 130);
  }
}

// The character set becomes the test's name suffix. Both values consist of letters and digits
// only, as GoogleTest requires of such names; a set written with a hyphen would have to be changed
// first.
INSTANTIATE_TEST_SUITE_P(Charsets, QueryReadTypes, ::testing::Values(u"WIN1252", u"UTF8"),
                         [](const auto& info) { return StringToUtf8(info.param); });

}  // namespace
