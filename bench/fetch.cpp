// Fetching 100,000 rows of five columns from an embedded Firebird database: a raw libfbclient
// loop against the driver's statement. Both read every value into the same C++ types (int,
// String, double, TDateTime, double) and run each pass in a read-only transaction. The cached
// back-end query opens the same statement and fetches every row into memory (60 a packet).
#include <benchmark/benchmark.h>
#include <ibase.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "EmbeddedDatabase.h"
#include "framework/backend/NqDBXFactory.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/SqlStatement.h"

namespace {

// Four benchmarks read the same table through successively higher layers, so the gaps between
// their row rates show what each layer adds. Database() builds and fills the table on first use,
// and each benchmark then attaches to its path with a connection of its own. Attaching and other
// setup stay outside the timed loop, where one iteration is one pass over the whole table. Three
// of them sum the values of each row, which keeps the conversions from being optimised away; the
// cached query only counts what it loaded.
constexpr int kRows = 100000;
const char* const kQuery = "select ID, NOME, VALOR, DATA, QTD from BENCH";

// The static is initialised by the first caller and then shared, so the table is filled once per
// process even though the library calls a benchmark function several times. An exception during
// the fill leaves it unset, and the next call tries again.
EmbeddedDatabase& Database() {
  static std::unique_ptr<EmbeddedDatabase> db = [] {
    auto created = std::make_unique<EmbeddedDatabase>(
        "create table DIGITOS (D integer);"
        "create table BENCH (ID integer not null primary key, NOME varchar(40), VALOR numeric(15,2),"
        " DATA timestamp, QTD double precision);");
    // The cross join of five digit tables gives each N from 0 to 99999 once: digits 5, 4, 3, 2, 1
    // for a to e make 12345, with VALOR 15431.25 and DATA 03:25:45 on 1 January 2024.
    created->ExecuteScript(
        "insert into DIGITOS select 0 from rdb$database union all select 1 from rdb$database union all "
        "select 2 from rdb$database union all select 3 from rdb$database union all select 4 from rdb$database "
        "union all select 5 from rdb$database union all select 6 from rdb$database union all "
        "select 7 from rdb$database union all select 8 from rdb$database union all select 9 from rdb$database;"
        "insert into BENCH select N, 'Cliente número ' || N, N * 1.25, dateadd(N second to timestamp "
        "'2024-01-01 00:00:00'), N / 7.0 from (select a.D + b.D * 10 + c.D * 100 + d.D * 1000 + e.D * 10000 "
        "as N from DIGITOS a, DIGITOS b, DIGITOS c, DIGITOS d, DIGITOS e);");
    if (created->QueryText("select count(*) from BENCH") != std::to_string(kRows))
      throw std::runtime_error("bench table not filled");
    created->Detach();
    return created;
  }();
  return *db;
}

// A status vector that starts with 1 and then a non-zero code holds an error; after success the
// second element is 0. Only the first message of the vector goes into the exception.
void Check(const ISC_STATUS* status) {
  if (status[0] == 1 && status[1] != 0) {
    char text[512];
    const ISC_STATUS* p = status;
    fb_interpret(text, sizeof text, &p);
    throw std::runtime_error(text);
  }
}

// The client library counts days from 17 November 1858 and TDateTime from 30 December 1899, 15018
// days later. Time comes in ten-thousandths of a second, 864,000,000 a day. So 1 January 2024 at
// noon, day 60310 and 432,000,000, becomes 45292.5.
TDateTime FromIsc(const ISC_TIMESTAMP& ts) {
  return (ts.timestamp_date - 15018) + ts.timestamp_time / 864000000.0;
}

void RawFetch(benchmark::State& state) {
  const std::string path = Database().Path();
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  // After the version byte, each entry is a tag, a length byte and the text. The 6 and the 7 are
  // the lengths of the strings below them and must change with them.
  std::string dpb;
  dpb += static_cast<char>(isc_dpb_version1);
  dpb += static_cast<char>(isc_dpb_user_name);
  dpb += static_cast<char>(6);
  dpb += "SYSDBA";
  dpb += static_cast<char>(isc_dpb_lc_ctype);
  dpb += static_cast<char>(7);
  dpb += "WIN1252";
  isc_attach_database(status, 0, path.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
  Check(status);
  isc_stmt_handle stmt = 0;
  isc_dsql_allocate_statement(status, &db, &stmt);
  Check(status);
  std::vector<char> daMemory(XSQLDA_LENGTH(5));
  auto* out = reinterpret_cast<XSQLDA*>(daMemory.data());
  out->version = SQLDA_VERSION1;
  out->sqln = 5;
  static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_wait};
  isc_tr_handle tr = 0;
  isc_start_transaction(status, &tr, 1, &db, sizeof tpb, tpb);
  Check(status);
  // Length 0 means the query text ends at its null, and 3 is the SQL dialect. The prepared
  // statement outlives this transaction, so every pass can execute it under a new one.
  isc_dsql_prepare(status, &tr, &stmt, 0, kQuery, 3, out);
  Check(status);
  isc_commit_transaction(status, &tr);
  Check(status);
  std::int32_t id;
  // Two bytes of length, then up to 40 characters at one byte each under the WIN1252 connection
  // charset.
  char nome[42];
  ISC_INT64 valor;
  ISC_TIMESTAMP data;
  double qtd;
  short nulls[5];
  // The order and sizes must match the select list, because fetch writes straight through these
  // pointers.
  void* buffers[5] = {&id, nome, &valor, &data, &qtd};
  for (int i = 0; i < 5; ++i) {
    out->sqlvar[i].sqldata = static_cast<char*>(buffers[i]);
    out->sqlvar[i].sqlind = &nulls[i];
    // The low bit marks a column as nullable, which makes fetch fill its indicator. ID is declared
    // not null, so without this nulls[0] would be read without ever being set.
    out->sqlvar[i].sqltype |= 1;
  }
  std::int64_t rows = 0;
  for (auto _ : state) {
    isc_start_transaction(status, &tr, 1, &db, sizeof tpb, tpb);
    Check(status);
    isc_dsql_execute(status, &tr, &stmt, 1, nullptr);
    Check(status);
    double sum = 0;
    while (isc_dsql_fetch(status, &stmt, 1, out) == 0) {
      std::int32_t a = nulls[0] < 0 ? 0 : id;
      unsigned short length;
      std::memcpy(&length, nome, 2);
      String b = nulls[1] < 0 ? String() : Win1252ToString(std::string_view(nome + 2, length));
      // NUMERIC(15,2) arrives as an integer scaled by 100: 1543125 is 15431.25.
      double c = nulls[2] < 0 ? 0 : static_cast<double>(valor) / 100.0;
      TDateTime d = nulls[3] < 0 ? 0 : FromIsc(data);
      double e = nulls[4] < 0 ? 0 : qtd;
      sum += a + static_cast<double>(b.size()) + c + d + e;
      ++rows;
    }
    // DSQL_close ends the cursor but keeps the statement prepared for the next pass; DSQL_drop
    // after the loop releases it.
    isc_dsql_free_statement(status, &stmt, DSQL_close);
    isc_commit_transaction(status, &tr);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
  isc_dsql_free_statement(status, &stmt, DSQL_drop);
  isc_detach_database(status, &db);
}

void DriverFetch(benchmark::State& state) {
  FirebirdConnection connection;
  connection.Params().Add(u"Database=" + Utf8ToString(Database().Path()));
  connection.Params().Add(u"User_Name=SYSDBA");
  connection.Open();
  auto statement = connection.CreateStatement();
  // Prepared once before timing, as in the raw loop. The getters below take zero-based positions
  // in the select list.
  statement->Prepare(Utf8ToString(kQuery));
  std::int64_t rows = 0;
  for (auto _ : state) {
    statement->Execute();
    double sum = 0;
    while (statement->Fetch()) {
      std::int32_t a = statement->GetInt32(0);
      String b = statement->GetString(1);
      double c = statement->GetDouble(2);
      TDateTime d = statement->GetDateTime(3);
      double e = statement->GetDouble(4);
      sum += a + static_cast<double>(b.size()) + c + d + e;
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
}

void CachedQueryFetchAll(benchmark::State& state) {
  TDBXFactory factory;
  IPtr<IDatabase> database = factory.GetDatabase();
  database->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  database->SetUserName(u"SYSDBA");
  database->SetDatabaseURL(Utf8ToString(Database().Path()));
  database->SetConnectionName(u"FETCH_BENCH");
  database->Open();
  IPtr<IQuery> query = factory.GetQuery();
  // The query finds its database through this shared connection name, so both must use the same
  // one.
  query->SetConnectionName(u"FETCH_BENCH");
  query->SetSql(Utf8ToString(kQuery));
  std::int64_t rows = 0;
  for (auto _ : state) {
    query->Open();
    query->FetchAll();
    // The count is taken after FetchAll, when all rows are in memory. No field is read, so this
    // rate leaves out the conversion to C++ values.
    rows += query->GetRecordCount();
    query->Close();
  }
  state.SetItemsProcessed(rows);
}

// The query component (over the factory's cached query) opened and read to the end through its
// typed fields, as business code reads.
void QueryFetch(benchmark::State& state) {
  // Declared before the query that points to it, so the connection is destroyed last.
  std::unique_ptr<TNqServerConnection> connection(new TNqServerConnection(nullptr));
  connection->SetConnectionName(u"BENCH");
  connection->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  connection->SetDatabaseURL(Utf8ToString(Database().Path()));
  connection->SetUserName(u"SYSDBA");
  connection->Open();
  std::unique_ptr<TNqQuery> query(new TNqQuery(nullptr));
  query->SetServer(connection.get());
  query->SQL()->SetText(Utf8ToString(kQuery));
  std::int64_t rows = 0;
  for (auto _ : state) {
    query->Open();
    // Fields are looked up by name once per pass, after Open, so the row loop pays only for the
    // typed reads.
    TNqField* id = query->FieldByName(u"ID");
    TNqField* nome = query->FieldByName(u"NOME");
    TNqField* valor = query->FieldByName(u"VALOR");
    TNqField* data = query->FieldByName(u"DATA");
    TNqField* qtd = query->FieldByName(u"QTD");
    double sum = 0;
    for (; !query->Eof(); query->Next()) {
      std::int32_t a = id->AsInteger();
      String b = nome->AsString();
      double c = valor->AsFloat();
      TDateTime d = data->AsDateTime();
      double e = qtd->AsFloat();
      sum += a + static_cast<double>(b.size()) + c + d + e;
      ++rows;
    }
    query->Close();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
}

BENCHMARK(RawFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(DriverFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(QueryFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(CachedQueryFetchAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
