// Saving 10,000 new rows of five columns into an embedded Firebird database in one
// transaction: a raw loop over one prepared INSERT of the driver against the query component
// with cached updates (rows appended through its typed fields, then ApplyUpdates, the commit
// and CommitUpdates). The table is emptied between passes, outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "EmbeddedDatabase.h"
#include "framework/backend/NqDBXFactory.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/SqlStatement.h"
#include "platform/Strings.h"

namespace {

// Both insert loops, the items-per-second figure and CheckCount share this count, so a change here
// keeps them in step.
constexpr int kRows = 10000;

// The first call creates the file and its table; later calls, from either benchmark, get the same
// database. Both benchmarks therefore write to one table.
EmbeddedDatabase& Database() {
  static std::unique_ptr<EmbeddedDatabase> db = [] {
    auto created = std::make_unique<EmbeddedDatabase>(
        "create table BENCH_APPLY (ID integer not null primary key, NOME varchar(40), VALOR numeric(15,2),"
        " DATA timestamp, QTD double precision);");
    created->Detach();
    return created;
  }();
  return *db;
}

// Every pass inserts IDs 0 to 9999 again, so rows left from the pass before would violate the
// primary key.
void EmptyTable() {
  Database().ExecuteScript("delete from BENCH_APPLY");
  Database().Detach();
}

// Compares the count as text, "10000" for the present kRows, and throws on a mismatch. It checks
// how many rows arrived, not their values.
void CheckCount() {
  if (Database().QueryText("select count(*) from BENCH_APPLY") != std::to_string(kRows))
    throw std::runtime_error("rows not saved");
  Database().Detach();
}

String Name(int i) { return u"Cliente número " + IntToStr(i); }
// Multiples of 1.25 need at most two decimals (3 gives 3.75), so they fit numeric(15,2) without
// rounding.
double Valor(int i) { return i * 1.25; }
// Day 45292 is 2024-01-01, and each row adds one second: row 9999 falls at 02:46:39 that day.
TDateTime Data(int i) { return 45292.0 + i / 86400.0; }
double Qtd(int i) { return i / 7.0; }

// Connecting and preparing happen once, ahead of the loop, so the timing covers only the
// transaction, the parameter binding and the executions.
void RawInsert(benchmark::State& state) {
  FirebirdConnection connection;
  connection.Params().Add(u"Database=" + Utf8ToString(Database().Path()));
  connection.Params().Add(u"User_Name=SYSDBA");
  connection.Open();
  auto statement = connection.CreateStatement();
  statement->Prepare(u"insert into BENCH_APPLY (ID, NOME, VALOR, DATA, QTD) values (?, ?, ?, ?, ?)", false);
  for (auto _ : state) {
    state.PauseTiming();
    EmptyTable();
    state.ResumeTiming();
    connection.StartTransaction();
    for (int i = 0; i < kRows; ++i) {
      // Parameter indexes count from 0 and follow the column order of the INSERT.
      statement->SetParam(0, Variant(i));
      statement->SetParam(1, Variant(Name(i)));
      statement->SetParam(2, Variant(Valor(i)));
      statement->SetParam(3, Variant::FromDate(Data(i)));
      statement->SetParam(4, Variant(Qtd(i)));
      statement->Execute();
    }
    connection.Commit();
    state.PauseTiming();
    // Runs after the commit because uncommitted rows are invisible to other Firebird transactions.
    CheckCount();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void QueryApply(benchmark::State& state) {
  // The global factory is kept here and put back after the inner block, once the query and
  // connection made under the replacement are destroyed.
  IPtr<IDBFactory> previous = GlobalDBFactory;
  GlobalDBFactory = IPtr<IDBFactory>(new TDBXFactory);
  {
    std::unique_ptr<TNqServerConnection> connection(new TNqServerConnection(nullptr));
    connection->SetConnectionName(u"APPLY_BENCH");
    connection->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
    connection->SetDatabaseURL(Utf8ToString(Database().Path()));
    connection->SetUserName(u"SYSDBA");
    connection->Open();
    std::unique_ptr<TNqQuery> query(new TNqQuery(nullptr));
    query->SetName(u"qryBench");
    query->SetServer(connection.get());
    // IDs start at 0, so this matches no row: the query opens empty but still supplies the five
    // fields.
    query->SQL()->SetText(u"select ID, NOME, VALOR, DATA, QTD from BENCH_APPLY where ID < 0");
    query->SetTableName(u"BENCH_APPLY");
    query->SetKeyFields(u"ID");
    for (auto _ : state) {
      state.PauseTiming();
      EmptyTable();
      state.ResumeTiming();
      query->Open();
      // Looked up once per pass, after Open, so the row loop does no search by name.
      TNqField* id = query->FieldByName(u"ID");
      TNqField* nome = query->FieldByName(u"NOME");
      TNqField* valor = query->FieldByName(u"VALOR");
      TNqField* data = query->FieldByName(u"DATA");
      TNqField* qtd = query->FieldByName(u"QTD");
      for (int i = 0; i < kRows; ++i) {
        query->Append();
        id->SetAsInteger(i);
        nome->SetAsString(Name(i));
        valor->SetAsFloat(Valor(i));
        data->SetAsDateTime(Data(i));
        qtd->SetAsFloat(Qtd(i));
        query->Post();
      }
      // The transaction starts only now, since the appended rows stay in the query's cache until
      // ApplyUpdates.
      connection->StartTransaction();
      query->ApplyUpdates();
      connection->Commit();
      query->CommitUpdates();
      query->Close();
      state.PauseTiming();
      CheckCount();
      state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
  }
  GlobalDBFactory = previous;
}

BENCHMARK(RawInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(QueryApply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
