// Two threads, each with its own connection, creating, using and freeing it at the same time:
// the connection list, the current-connection slots, the factory, the driver and connection
// registries, the field counter and the session log are shared between them. Built under
// ThreadSanitizer by `make tsan`, which must report nothing.
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "NamedConnection.h"
#include "EmbeddedDatabase.h"
#include "SessionLogCapture.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/db/Field.h"

namespace {

constexpr int kThreads = 2;
constexpr int kRounds = 4;

const char* const kSchema =
    "create table ITEM (THREAD_ID integer not null, NUM integer not null, NOME varchar(40),"
    " primary key (THREAD_ID, NUM))";

// One round of a thread: its own connection (named like the other thread's), a query with a
// parameter, an insert inside a transaction, a cached-update apply; then everything is freed.
// Each round adds two rows of the thread's own.
void RunRound(const std::string& path, int thread, int round) {
  std::unique_ptr<TNqServerConnection> connection(OpenNamedConnection(nullptr, u"FinanceiroBD", path));
  if (DefaultServerConnection() != connection.get()) throw Exception(u"another thread's current connection");
  if (GetDataBaseList()->FindConnection(u"FinanceiroBD") != connection.get())
    throw Exception(u"the name found another thread's connection");

  std::unique_ptr<TNqQuery> count(new TNqQuery(nullptr));
  count->SetConnectionName(u"FinanceiroBD");
  count->SQL()->SetText(u"select count(*) from ITEM where THREAD_ID = :T");
  count->ParamByName(u"T")->SetAsInteger(thread);
  count->Open();
  const int rows = count->Fields()->GetField(0)->AsInteger();
  if (rows != 2 * round) throw Exception(u"round " + IntToStr(round) + u" counted " + IntToStr(rows) + u" rows");
  count->Close();

  connection->StartTransaction();
  std::unique_ptr<TNqQuery> insert(new TNqQuery(nullptr));
  insert->SetServer(connection.get());
  insert->SQL()->SetText(u"insert into ITEM (THREAD_ID, NUM, NOME) values (:T, :N, :NOME)");
  insert->ParamByName(u"T")->SetAsInteger(thread);
  insert->ParamByName(u"N")->SetAsInteger(2 * round);
  insert->ParamByName(u"NOME")->SetAsString(u"inserida");
  insert->ExecSQL();
  connection->Commit();

  std::unique_ptr<TNqQuery> cached(new TNqQuery(nullptr));
  cached->SetServer(connection.get());
  cached->SQL()->SetText(u"select * from ITEM where THREAD_ID = :T order by NUM");
  cached->SetTableName(u"ITEM");
  cached->SetKeyFields(u"THREAD_ID;NUM");
  cached->ParamByName(u"T")->SetAsInteger(thread);
  cached->Open();
  cached->Append();
  cached->FieldByName(u"THREAD_ID")->SetAsInteger(thread);
  cached->FieldByName(u"NUM")->SetAsInteger(2 * round + 1);
  cached->FieldByName(u"NOME")->SetAsString(u"aplicada");
  cached->Post();
  cached->ApplyUpdatesCascade(true, false);

  count->Open();
  if (count->Fields()->GetField(0)->AsInteger() != 2 * round + 2) throw Exception(u"an applied row is missing");

  cached.reset();
  insert.reset();
  count.reset();
  connection->Close();
}

int CountContaining(const std::vector<String>& lines, const String& part) {
  int n = 0;
  for (const String& line : lines) n += ContainsStr(line, part) ? 1 : 0;
  return n;
}

}  // namespace

TEST(ConnectionThreads, TwoThreadsCreateUseAndFreeTheirOwnConnectionsAtOnce) {
  ASSERT_EQ(GetDataBaseList()->Count(), 0);
  for (const bool sameFile : {false, true}) {
    SCOPED_TRACE(sameFile ? "one database file" : "a database file per thread");
    std::vector<std::unique_ptr<EmbeddedDatabase>> databases;
    for (int i = 0; i < (sameFile ? 1 : kThreads); ++i) {
      databases.push_back(std::make_unique<EmbeddedDatabase>(kSchema));
      databases.back()->Detach();
    }
    SessionLogCapture log;
    std::vector<std::string> errors(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      const std::string path = databases[sameFile ? 0 : static_cast<std::size_t>(t)]->Path();
      threads.emplace_back([&, t, path] {
        start.arrive_and_wait();
        try {
          for (int round = 0; round < kRounds; ++round) RunRound(path, t + 1, round);
        } catch (const std::exception& e) {
          errors[static_cast<std::size_t>(t)] = e.what();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(errors[static_cast<std::size_t>(t)], "") << "thread " << t + 1;
    for (int t = 0; t < kThreads; ++t)
      EXPECT_EQ(databases[sameFile ? 0 : static_cast<std::size_t>(t)]->QueryText(
                    "select count(*) from ITEM where THREAD_ID = " + std::to_string(t + 1)),
                std::to_string(2 * kRounds));
    // Every thread's lines reach the log whole: an explicit commit and an apply's per round.
    const std::vector<String> lines = log.Lines();
    EXPECT_EQ(CountContaining(lines, u".Commit Time="), 2 * kThreads * kRounds);
    EXPECT_EQ(CountContaining(lines, u".Open Time="), kThreads * kRounds);
    EXPECT_EQ(GetDataBaseList()->Count(), 0);
    EXPECT_EQ(DefaultServerConnection(), nullptr);
  }
}
