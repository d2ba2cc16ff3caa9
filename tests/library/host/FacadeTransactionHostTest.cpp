// Two facades whose transactions would run on one connection (the newest facade's), as a host
// sees them through the public header alone: a facade's StartTransaction or save inside another's
// transaction is refused, so a Commit reported done is stored and a Rollback reported done is
// not, whichever facade ends first and on whichever thread, and a save answered outside a
// transaction is stored.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

const std::u16string kRefused =
    u"Outra fachada tem uma transação aberta neste processo; termine-a com Commit ou Rollback antes.";

// One database for the suite (its tests name their customers apart), committing without a flush
// each time: the threads commit many short transactions.
class FacadeTransactionHost : public LoadedLibraryTest {
 protected:
  static void SetUpTestSuite() {
    LoadedLibraryTest::SetUpTestSuite();
    database_ = new EmbeddedDatabase(SchemaScripts() + kHostCompanyRows);
    database_->DisableForcedWrites();
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }

  static inline EmbeddedDatabase* database_ = nullptr;
};

// Whether Write was refused because another facade's transaction is open; any other refusal is
// the test's failure.
bool Refused(const std::function<void()>& write) {
  try {
    write();
    return false;
  } catch (const daruz::EExpected& e) {
    EXPECT_EQ(e.Message().substr(0, e.Message().find(u'|')), kRefused);
    return true;
  }
}

bool StartRefused(daruz::IFinanceiro& facade) {
  return Refused([&] { facade.StartTransaction(); });
}

void SaveCustomer(daruz::ICliente& customers, const std::u16string& name, const std::u16string& document) {
  customers.Append();
  customers.SetNome(name);
  customers.SetCNPJCPF(document);
  customers.Post();
}

void End(daruz::IFinanceiro& facade, bool commit) {
  if (commit)
    facade.Commit();
  else
    facade.Rollback();
}

std::string CountNamed(EmbeddedDatabase& database, const std::string& name) {
  return database.QueryText("select count(*) from CLI where NOME = '" + name + "'");
}

// The starter's transaction is open when the other facade starts: the other is refused, the
// starter saves and ends, and the other, started again, saves and ends the opposite way. Each
// facade's save is stored exactly when its own end was a Commit.
TEST_F(FacadeTransactionHost, AStartInsideAnotherFacadesTransactionIsRefusedAndEachEndCountsForItsOwnWork) {
  struct Case {
    const char* name;
    bool firstStarts;
    bool starterCommits;
  };
  const Case cases[] = {
      {"first facade's transaction, rolled back; the second commits", true, false},
      {"first facade's transaction, committed; the second rolls back", true, true},
      {"second facade's transaction, rolled back; the first commits", false, false},
      {"second facade's transaction, committed; the first rolls back", false, true},
  };
  EmbeddedDatabase& database = *database_;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    daruz::IPtr<daruz::IFinanceiro> first = OpenFacade(database.Path());
    daruz::IPtr<daruz::IFinanceiro> second = OpenFacade(database.Path());
    daruz::IFinanceiro& starter = c.firstStarts ? *first : *second;
    daruz::IFinanceiro& other = c.firstStarts ? *second : *first;
    // Made after both facades: a module made before the newer GetFinanceiro refuses every call.
    daruz::IPtr<daruz::ICliente> startersCustomers = starter.GetCliente();
    daruz::IPtr<daruz::ICliente> othersCustomers = other.GetCliente();
    const std::string starterName = "Starter " + std::to_string(n);
    const std::string otherName = "Other " + std::to_string(n);

    starter.StartTransaction();
    const bool refused = StartRefused(other);
    EXPECT_TRUE(refused) << "the other facade's start joined the open transaction";
    SaveCustomer(*startersCustomers, daruz::FromUtf8(starterName), u"1122233300010" + std::u16string(1, u'0' + n));
    End(starter, c.starterCommits);
    if (refused) other.StartTransaction();
    SaveCustomer(*othersCustomers, daruz::FromUtf8(otherName), u"4455566600010" + std::u16string(1, u'0' + n));
    End(other, !c.starterCommits);

    EXPECT_EQ(CountNamed(database, starterName), c.starterCommits ? "1" : "0");
    EXPECT_EQ(CountNamed(database, otherName), c.starterCommits ? "0" : "1");
  }
}

// Two threads, each with a facade of its own, the host locking each call alone (as the header
// allows): a start, or a save outside a transaction, refused while the other thread's transaction
// is open is tried again (the refused record waits in its module), apart from the transactions and
// saves counted. Every customer of a Commit reported done and of a save answered outside a
// transaction is stored, and none of a Rollback reported done.
TEST_F(FacadeTransactionHost, TwoThreadsLockingEachCallStoreEveryCommitAndNoRollback) {
  constexpr int kTransactions = 50;  // per thread, each ended by Commit or Rollback in turn
  EmbeddedDatabase& database = *database_;
  daruz::IPtr<daruz::IFinanceiro> facades[2] = {OpenFacade(database.Path()), OpenFacade(database.Path())};
  std::mutex host;
  // Each call its own lock scope; the yield lets the other thread in between two calls.
  auto call = [&host](auto&& step) {
    {
      std::lock_guard lock(host);
      step();
    }
    std::this_thread::yield();
  };
  int committed[2] = {0, 0};
  int rolledBack[2] = {0, 0};
  int refused[2] = {0, 0};
  int refusedSaves[2] = {0, 0};
  auto work = [&](int t) {
    daruz::IFinanceiro& facade = *facades[t];
    try {
      daruz::IPtr<daruz::ICliente> customers;
      call([&] { customers = facade.GetCliente(); });
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (int i = 0; i < kTransactions; ++i) {
        const std::string number = std::to_string(100 + i);
        const std::string plain = "Plain " + std::to_string(t) + "-" + number;
        call([&] { customers->Append(); });
        call([&] { customers->SetNome(daruz::FromUtf8(plain)); });
        call([&] { customers->SetCNPJCPF(daruz::FromUtf8(std::to_string(t + 3) + "000000000" + number + "0")); });
        for (;;) {
          bool saved = false;
          call([&] { saved = !Refused([&] { customers->Post(); }); });
          if (saved) break;
          ++refusedSaves[t];
          if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "thread " << t << "'s save was refused until the deadline";
            return;
          }
        }
        for (;;) {
          bool started = false;
          call([&] { started = !StartRefused(facade); });
          if (started) break;
          ++refused[t];
          if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "thread " << t << " was refused until the deadline";
            return;
          }
        }
        const bool commit = (i + t) % 2 == 0;
        const std::string name = (commit ? "Commit " : "Rollback ") + std::to_string(t) + "-" + number;
        const std::string document = std::to_string(t + 1) + "000000000" + number + "0";
        call([&] { customers->Append(); });
        call([&] { customers->SetNome(daruz::FromUtf8(name)); });
        call([&] { customers->SetCNPJCPF(daruz::FromUtf8(document)); });
        call([&] { customers->Post(); });
        call([&] { End(facade, commit); });
        ++(commit ? committed[t] : rolledBack[t]);
      }
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << "thread " << t << ": " << daruz::ToUtf8(e.Message());
      call([&] { facade.Rollback(); });  // lets the other thread's starts through
    }
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  first.join();
  second.join();

  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    EXPECT_EQ(committed[t] + rolledBack[t], kTransactions);
    EXPECT_EQ(database.QueryText("select count(*) from CLI where NOME starting with 'Commit " + std::to_string(t) + "-'"),
              std::to_string(committed[t]));
    EXPECT_EQ(database.QueryText("select count(*) from CLI where NOME starting with 'Rollback " + std::to_string(t) +
                                 "-'"),
              "0");
    EXPECT_EQ(database.QueryText("select count(*) from CLI where NOME starting with 'Plain " + std::to_string(t) + "-'"),
              std::to_string(kTransactions));
    RecordProperty("refused_starts_thread_" + std::to_string(t), refused[t]);
    RecordProperty("refused_saves_thread_" + std::to_string(t), refusedSaves[t]);
  }
}

}  // namespace
