// The codes of records drawn before their Post (at their first child row's Append), as a host
// meets them through the public header alone: two modules of one facade, and two facades on two
// threads (taking turns, or drawing at once), hold two codes and store both records; a record whose code another connection stored
// meanwhile is stored under a code drawn again, with its child rows and the audit rows they wrote.
// For every master that draws so, with plain draws (company setting UTILIZARMESANO "0") and with
// counter-table draws. Stored rows are read with the test's own attachment while the host holds
// the file, and with isql-fb once it has closed it. A random sequence of records appended, posted
// and given up on kept modules of one facade never meets one code twice.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostDocuments.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "RandomSequence.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IFinanceiro;
using daruz::IPtr;

// Besides the host company's rows: product P1 (allowed below zero), stock centres 01 and 02, the
// supplier and expense class of a payable.
const std::string kRows = std::string(kHostCompanyRows) + kHostSupplierRows +
                          "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', 'P1', 'Papel', 1);"
                          "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Central');"
                          "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Filial');";
const std::string kPlainDraws = "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'UTILIZARMESANO', '0');";

template <class Module>
HostDocument Kept(IPtr<Module> module, std::function<void()> post) {
  return {std::move(post), [module] { module->Cancel(); }, [module] { return module->GetCodigo(); }};
}

// A master that draws its code before its Post: Make appends a record and posts a child row of it
// (the code drawn then), all but the record's Post.
struct Case {
  const char* name;
  // The master's table, and a child table with its column of the master's code.
  std::string table, childTable, childColumn;
  std::function<HostDocument(IFinanceiro&)> make;
  // Whether the child row's Post writes an audit row (a payment term's instalment writes none).
  bool childAudited = true;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"receivable", "CRE", "VDR", "CRE_CODIGO", [](IFinanceiro& f) { return HostReceivableOf(f, {}); }},
      {"sales order", "PEV", "IPV", "PEV_CODIGO",
       [](IFinanceiro& f) { return HostSalesOrder(f, u"000001", u"P1", {}); }},
      {"outgoing invoice", "NFS", "PNF", "NFS_CODIGO",
       [](IFinanceiro& f) { return HostOutgoingInvoice(f, u"000001", u"P1"); }},
      {"requisition", "RIT", "IRE", "RIT_CODIGO", [](IFinanceiro& f) { return HostRequisition(f, u"01", u"P1"); }},
      {"stock entry", "ENT", "IEN", "ENT_CODIGO", [](IFinanceiro& f) { return HostEntry(f, u"01", u"P1"); }},
      {"stock issue", "SIT", "ISI", "SIT_CODIGO", [](IFinanceiro& f) { return HostIssue(f, u"01", u"P1"); }},
      {"stock transfer", "TES", "ITE", "TES_CODIGO", [](IFinanceiro& f) { return HostTransfer(f, u"01", u"P1"); }},
      {"purchase return", "DIF", "IDF", "DIF_CODIGO", [](IFinanceiro& f) { return HostPurchaseReturn(f, u"P1"); }},
      {"sales return", "DIC", "IDI", "DIC_CODIGO", [](IFinanceiro& f) { return HostSalesReturn(f, u"P1"); }},
      {"payment term", "TPP", "PPP", "TPP_CODIGO",
       [](IFinanceiro& f) {
         IPtr<daruz::IPrazoDePagamento> term = f.GetPrazoDepagamento();
         term->Append();
         term->SetNome(u"Trinta dias");
         host_documents::PostChild(term->GetParcelas(), [](daruz::IParcelasDoPrazoDePagamento& p) { p.SetPrazo(30); });
         return Kept(term, [term] { term->Post(); });
       },
       false},
      {"posting", "LAN", "RDL", "LAN_CODIGO",
       [](IFinanceiro& f) {
         IPtr<daruz::ILancamentos> posting = f.GetLancamento();
         posting->Append();
         posting->SetEstabelecimento(u"01");
         posting->SetData(host_documents::kMarch2024);
         posting->SetNatureza(u"E");
         posting->SetValor(100);
         host_documents::PostChild(posting->GetRateioLancamentos(), [](daruz::IRateioLancamentos& a) {
           a.SetEstabelecimento(u"01");
           a.SetCentroResultados(u"01");
           a.SetReceitaDespesa(u"3.02");
           a.SetNatureza(u"E");
           a.SetValor(100);
         });
         return Kept(posting, [posting] { posting->Post(); });
       }},
      {"customer", "CLI", "SCL", "CLI_CODIGO",
       [](IFinanceiro& f) {
         IPtr<daruz::ICliente> customer = f.GetCliente();
         customer->Append();
         customer->SetNome(u"Gráfica Nova");
         customer->SetCNPJCPF(u"11222333000181");
         host_documents::PostChild(customer->GetServicosCliente(), [](daruz::IServicosCliente& s) {
           s.SetServico(u"0001");
           s.SetEstabelecimento(u"01");
           s.SetModalidade(u"01");
         });
         // Every case's customer has that CNPJ.
         return Kept(customer, [customer] { customer->Post(false); });
       }},
      {"payable", "CPG", "VCP", "CPG_CODIGO",
       [](IFinanceiro& f) {
         IPtr<daruz::IContasaPagar> payable = f.GetContasaPagar();
         AppendHostPayable(*payable, u"NF-1");
         host_documents::PostChild(payable->GetVencimentosaPagar(), [](daruz::IVencimentosaPagar& v) {
           v.SetVencimento(45383);  // 01/04/2024
           v.SetValor(100);
         });
         return Kept(payable, [payable] { payable->Post(); });
       }},
  };
  return cases;
}

struct Draws {
  const char* name;
  std::string rows;
};
const Draws kDraws[] = {{"plain draws", kRows + kPlainDraws}, {"counter-table draws", kRows}};

std::string Q(const std::u16string& code) { return "'" + U8(code) + "'"; }

class CodeDrawHost : public LoadedLibraryTest {};

// Two kept modules of one facade, each with a record whose code its first child row drew: the
// second module's draw passes over the code the first holds, and both records are stored, the
// later drawn first.
TEST_F(CodeDrawHost, TwoModulesOfOneFacadeHoldTwoCodesAndStoreBothRecords) {
  for (const Draws& draws : kDraws) {
    SCOPED_TRACE(draws.name);
    EmbeddedDatabase database(SchemaScripts() + draws.rows);
    std::vector<HostRow> rows;
    {
      IPtr<IFinanceiro> facade = OpenFacade(database.Path());
      for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        HostDocument first = c.make(*facade);
        HostDocument second = c.make(*facade);
        const std::u16string firstCode = first.code(), secondCode = second.code();
        EXPECT_NE(firstCode, secondCode);
        EXPECT_EQ(Saved(second.post), "saved");
        EXPECT_EQ(Saved(first.post), "saved");
        EXPECT_EQ(first.code(), firstCode);
        const std::string codes = "(" + Q(firstCode) + ", " + Q(secondCode) + ")";
        rows.push_back({std::string(c.name) + ": records", nullptr, "",
                        "select count(*) from " + c.table + " where CODIGO in " + codes, "2"});
        rows.push_back({std::string(c.name) + ": child rows", nullptr, "",
                        "select count(distinct " + c.childColumn + ") from " + c.childTable + " where " +
                            c.childColumn + " in " + codes,
                        "2"});
      }
      facade->Close();
    }
    database.Detach();
    const std::vector<std::string> answers = IsqlAnswers(database.Path(), rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].name);
      EXPECT_EQ(answers[i], rows[i].isqlAnswer);
    }
  }
}

// A code held for a record given up is held no more: the next record's draw, by another module,
// hands it out again (a plain draw takes the number after the greatest stored; a counter-table draw
// made inside a transaction the host rolls back has its counter taken back). Given up by the
// record's Cancel, and by the host's Rollback of the transaction the record was drawn in, which no
// call of its module follows.
TEST_F(CodeDrawHost, ACodeOfARecordGivenUpIsDrawnAgain) {
  struct GivenUp {
    const char* name;
    std::string rows;
    bool inTransaction;
  };
  const GivenUp ways[] = {
      {"Cancel", kRows + kPlainDraws, false},
      {"Rollback, plain draws", kRows + kPlainDraws, true},
      {"Rollback, counter-table draws", kRows, true},
  };
  for (const GivenUp& way : ways) {
    SCOPED_TRACE(way.name);
    EmbeddedDatabase database(SchemaScripts() + way.rows);
    IPtr<IFinanceiro> facade = OpenFacade(database.Path());
    for (const Case& c : Cases()) {
      SCOPED_TRACE(c.name);
      if (way.inTransaction) facade->StartTransaction();
      HostDocument given = c.make(*facade);
      const std::u16string code = given.code();
      if (way.inTransaction)
        facade->Rollback();
      else
        given.cancel();
      HostDocument next = c.make(*facade);
      EXPECT_EQ(next.code(), code);
      next.cancel();
    }
    facade->Close();
  }
}

// A counter-table draw whose counter another user emptied meanwhile counts on from the stored
// codes, which miss the code a module holds for its record not yet stored: the draw passes over
// it. Both records stored under two codes.
TEST_F(CodeDrawHost, ACounterRebuiltFromTheStoredCodesPassesOverAHeldCode) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  IPtr<IFinanceiro> facade = OpenFacade(database.Path());
  for (const Case& c : Cases()) {
    const std::string counter = "K" + c.table + "_CODIGO";
    if (database.QueryText("select count(*) from rdb$relations where rdb$relation_name = '" + counter + "'") == "0")
      continue;
    SCOPED_TRACE(c.name);
    HostDocument held = c.make(*facade);
    const std::u16string code = held.code();
    database.ExecuteScript("delete from " + counter + ";");
    HostDocument next = c.make(*facade);
    EXPECT_NE(next.code(), code);
    EXPECT_EQ(Saved(next.post), "saved");
    EXPECT_EQ(Saved(held.post), "saved");
    EXPECT_EQ(held.code(), code);
    EXPECT_EQ(database.QueryText("select count(*) from " + c.table + " where CODIGO in (" + Q(code) + ", " +
                                 Q(next.code()) + ")"),
              "2");
  }
  facade->Close();
}

// The columns of Table but CODIGO, joined by ",".
std::string OtherColumns(EmbeddedDatabase& database, const std::string& table) {
  return database.QueryText(
      "select list(trim(r.rdb$field_name), ',') from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = "
      "r.rdb$field_source where r.rdb$relation_name = '" +
      table + "' and r.rdb$field_name <> 'CODIGO' and f.rdb$computed_source is null");
}

// A record whose code, drawn at its first child row's Append, another connection stores meanwhile
// (a copy of a stored record, with an audit row of its own under that code): the record's Post
// stores it under a code drawn again, GetCodigo answers it, its child rows carry it, and the audit
// rows its child rows wrote under the code given up carry it too; the other record and its audit
// row keep theirs.
TEST_F(CodeDrawHost, ACodeAnotherConnectionStoredMeanwhileIsDrawnAgainWithTheChildAndAuditRows) {
  for (const Draws& draws : kDraws) {
    SCOPED_TRACE(draws.name);
    EmbeddedDatabase database(SchemaScripts() + draws.rows);
    std::vector<HostRow> rows;
    {
      IPtr<IFinanceiro> facade = OpenFacade(database.Path());
      for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        HostDocument stored = c.make(*facade);
        stored.post();
        const std::string copied = Q(stored.code());
        // The audit rows written after this moment are this case's record's.
        const std::string since = database.QueryText("select current_timestamp from rdb$database");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        HostDocument record = c.make(*facade);
        const std::u16string taken = record.code();
        const std::string written = database.QueryText("select count(*) from AUD where CHAVE = " + Q(taken) +
                                                       " and DATAHORA > '" + since + "'");
        EXPECT_EQ(written != "0", c.childAudited) << written;
        const std::string columns = OtherColumns(database, c.table);
        database.ExecuteScript("insert into " + c.table + " (CODIGO, " + columns + ") select " + Q(taken) + ", " +
                               columns + " from " + c.table + " where EMP_CODIGO = '01' and CODIGO = " + copied +
                               ";"
                               "insert into AUD (EMP_CODIGO, MODULO, OPERACAO, DADOS, DATAHORA, CHAVE) values ('01', "
                               "'" + c.childTable + "', 'I', 'outro', '2000-01-01', " + Q(taken) + ");");

        EXPECT_EQ(Saved(record.post), "saved");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The audit rows of this case: written between those two moments.
        const std::string during = " and DATAHORA between '" + since + "' and '" +
                                   database.QueryText("select current_timestamp from rdb$database") + "'";
        const std::u16string drawn = record.code();
        EXPECT_NE(drawn, taken);
        const std::string name(c.name);
        const std::string again = Q(drawn), before = Q(taken);
        rows.push_back({name + ": the record under the code drawn again", nullptr, "",
                        "select count(*) from " + c.table + " where CODIGO = " + again, "1"});
        rows.push_back({name + ": the other record under its code", nullptr, "",
                        "select count(*) from " + c.table + " where CODIGO = " + before, "1"});
        rows.push_back({name + ": its child row", nullptr, "",
                        "select count(*) from " + c.childTable + " where " + c.childColumn + " = " + again, "1"});
        rows.push_back({name + ": no child row under the other's code", nullptr, "",
                        "select count(*) from " + c.childTable + " where " + c.childColumn + " = " + before, "0"});
        rows.push_back({name + ": the audit rows of its child rows moved", nullptr, "",
                        "select count(*) from AUD where CHAVE = " + again + " and MODULO <> '" + c.table + "'" +
                            during,
                        written});
        rows.push_back({name + ": none of them under the other's code", nullptr, "",
                        "select count(*) from AUD where CHAVE = " + before + during, "0"});
        rows.push_back({name + ": the other's audit row stays", nullptr, "",
                        "select count(*) from AUD where CHAVE = " + before + " and MODULO = '" + c.childTable +
                            "' and DATAHORA = '2000-01-01'",
                        "1"});
      }
      facade->Close();
    }
    database.Detach();
    const std::vector<std::string> answers = IsqlAnswers(database.Path(), rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].name);
      EXPECT_EQ(answers[i], rows[i].isqlAnswer);
    }
  }
}

// The steps of two threads run in the order given, one at a time: a host serialising its calls.
class Turns {
 public:
  // Waits for turn Turn, runs Step (what it raises is the test's failure), and hands on to the
  // next turn.
  void Run(int turn, const std::function<void()>& step) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return next_ == turn; });
    try {
      step();
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << "turn " << turn << ": " << e.what();
    }
    ++next_;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int next_ = 0;
};

// Two threads, each on a facade of its own (made before either thread's module, as the header
// asks), the host serialising the calls: the first thread's record draws its code; the second
// thread starts a transaction and its record draws its code inside it; the first thread's Post is
// refused while that transaction is open (its record waits in its module), the second's is stored
// and committed, and the first, tried again, is stored under the code it drew. Two codes, both
// records stored.
TEST_F(CodeDrawHost, TwoFacadesOnTwoThreadsHoldTwoCodesAndStoreBothRecords) {
  const std::u16string refused =
      u"Outra fachada tem uma transação aberta neste processo; termine-a com Commit ou Rollback antes.";
  for (const Draws& draws : kDraws) {
    SCOPED_TRACE(draws.name);
    EmbeddedDatabase database(SchemaScripts() + draws.rows);
    IPtr<IFinanceiro> facades[2] = {OpenFacade(database.Path()), OpenFacade(database.Path())};
    for (const Case& c : Cases()) {
      SCOPED_TRACE(c.name);
      Turns turns;
      std::u16string drawn[2], codes[2];
      std::string saved[2];
      std::string firstTry;
      std::thread first([&] {
        HostDocument record;
        turns.Run(0, [&] {
          record = c.make(*facades[0]);
          drawn[0] = record.code();
        });
        turns.Run(2, [&] { firstTry = RefusalLine(record.post); });
        turns.Run(4, [&] {
          saved[0] = Saved(record.post);
          codes[0] = record.code();
        });
      });
      std::thread second([&] {
        HostDocument record;
        turns.Run(1, [&] {
          facades[1]->StartTransaction();
          record = c.make(*facades[1]);
          drawn[1] = record.code();
        });
        turns.Run(3, [&] {
          saved[1] = Saved(record.post);
          codes[1] = record.code();
          facades[1]->Commit();
        });
      });
      first.join();
      second.join();
      EXPECT_EQ(firstTry, U8(refused));
      EXPECT_EQ(saved[0], "saved");
      EXPECT_EQ(saved[1], "saved");
      EXPECT_NE(drawn[0], drawn[1]);
      EXPECT_EQ(codes[0], drawn[0]);
      EXPECT_EQ(codes[1], drawn[1]);
      EXPECT_EQ(database.QueryText("select count(*) from " + c.table + " where CODIGO in (" + Q(codes[0]) + ", " +
                                   Q(codes[1]) + ")"),
                "2");
    }
  }
}

// Two threads, each on a facade of its own, the host taking one process-wide lock around each group
// of calls (a record made up to its draw, its Post, its Cancel) and the threads otherwise running
// free: each appends records whose first child row draws their codes, and posts or gives up each
// one. No code is held by both threads at one time (each record's code is logged after its draw
// and before its Post or Cancel, so the logged spans lie within the holds), every Post stores its
// record, and no two stored records share a code. Run under the thread sanitizer too.
TEST_F(CodeDrawHost, TwoFacadesOnTwoThreadsInterleavingNeverHoldOneCode) {
  constexpr int kRounds = 12;
  const char* const kMasters[] = {"receivable", "sales order", "posting"};
  for (const Draws& draws : kDraws) {
    SCOPED_TRACE(draws.name);
    EmbeddedDatabase database(SchemaScripts() + draws.rows);
    IPtr<IFinanceiro> facades[2] = {OpenFacade(database.Path()), OpenFacade(database.Path())};
    for (const char* master : kMasters) {
      SCOPED_TRACE(master);
      const Case* c = nullptr;
      for (const Case& each : Cases())
        if (std::string(each.name) == master) c = &each;
      ASSERT_NE(c, nullptr);
      // Each record's code and the log's positions after its draw and before its end.
      struct Span {
        std::u16string code;
        int from, to;
        bool posted;
      };
      std::mutex logMutex;
      int clock = 0;
      const auto tick = [&] {
        const std::lock_guard lock(logMutex);
        return clock++;
      };
      std::mutex hostLock;
      std::vector<Span> spans[2];
      std::vector<std::string> failures[2];
      const auto run = [&](int side) {
        for (int round = 0; round < kRounds; ++round) {
          try {
            HostDocument record;
            Span span{{}, 0, 0, round % 3 != 2};
            {
              const std::lock_guard lock(hostLock);
              record = c->make(*facades[side]);
              span.code = record.code();
            }
            span.from = tick();
            std::this_thread::yield();
            span.to = tick();
            const std::lock_guard lock(hostLock);
            if (span.posted) {
              const std::string saved = Saved(record.post);
              if (saved != "saved") failures[side].push_back(saved);
            } else {
              record.cancel();
            }
            // Its references released under the lock too.
            record = HostDocument();
            spans[side].push_back(span);
          } catch (const daruz::Exception& e) {
            failures[side].push_back("raised " + U8(e.Message()));
          }
        }
      };
      std::thread first(run, 0);
      std::thread second(run, 1);
      first.join();
      second.join();
      EXPECT_EQ(failures[0], std::vector<std::string>());
      EXPECT_EQ(failures[1], std::vector<std::string>());
      std::set<std::u16string> stored;
      int posted = 0;
      for (const Span& a : spans[0]) {
        for (const Span& b : spans[1]) {
          if (a.code == b.code) {
            EXPECT_TRUE(a.to < b.from || b.to < a.from) << "both threads held " << U8(a.code);
          }
        }
      }
      std::string inList;
      for (const auto& side : spans) {
        for (const Span& span : side) {
          if (!span.posted) continue;
          ++posted;
          EXPECT_TRUE(stored.insert(span.code).second) << "stored twice: " << U8(span.code);
          inList += (inList.empty() ? "" : ", ") + Q(span.code);
        }
      }
      EXPECT_EQ(posted, 2 * (kRounds - kRounds / 3));
      EXPECT_EQ(database.QueryText("select count(*) from " + c->table + " where CODIGO in (" + inList + ")"),
                std::to_string(posted));
    }
  }
}

// Random sequences of records drawn on kept modules of one facade: at each step a new module
// appends a record whose first child row draws its code (at most three in progress), or a record
// in progress is posted or given up, for masters picked at random. No two records in progress
// hold one code, none holds a stored record's code, every Post stores its record under the code
// its draw gave, and once the facade has closed the file isql-fb finds the records posted, and no
// other, under those codes.
class RandomCodeDrawHost : public LoadedLibraryTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RandomCodeDrawHost, ModulesOfOneFacadeAppendingAtRandomNeverShareACode) {
  random_host::Random random(GetParam());
  const Draws& draws = kDraws[GetParam() % 2];
  EmbeddedDatabase database(SchemaScripts() + draws.rows);
  struct InProgress {
    const Case* kind;
    HostDocument document;
    std::u16string code;
  };
  std::map<std::string, std::set<std::u16string>> posted;  // table -> codes
  std::string trace = std::string("seed ") + std::to_string(GetParam()) + ", " + draws.name;
  {
    IPtr<IFinanceiro> facade = OpenFacade(database.Path());
    std::vector<InProgress> open;
    for (int step = 0; step < 40; ++step) {
      const bool append = open.empty() || (open.size() < 3 && random.Chance(50));
      if (append) {
        const Case& c = Cases()[random.Below(Cases().size())];
        InProgress record{&c, c.make(*facade), {}};
        record.code = record.document.code();
        trace += "\n  " + std::string(c.name) + " drew " + U8(record.code);
        for (const InProgress& other : open)
          EXPECT_FALSE(other.kind->table == c.table && other.code == record.code) << "one code held twice" << trace;
        EXPECT_FALSE(posted[c.table].count(record.code)) << "a stored record's code drawn" << trace;
        open.push_back(std::move(record));
        continue;
      }
      const std::size_t at = random.Below(open.size());
      InProgress record = std::move(open[at]);
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(at));
      if (random.Chance(75)) {
        trace += "\n  " + std::string(record.kind->name) + " " + U8(record.code) + " posted";
        EXPECT_EQ(Saved(record.document.post), "saved") << trace;
        EXPECT_EQ(record.document.code(), record.code) << trace;
        posted[record.kind->table].insert(record.code);
      } else {
        trace += "\n  " + std::string(record.kind->name) + " " + U8(record.code) + " given up";
        record.document.cancel();
      }
    }
    for (InProgress& record : open) record.document.cancel();
    facade->Close();
  }
  database.Detach();
  std::vector<HostRow> rows;
  for (const Case& c : Cases()) {
    std::string codes;
    for (const std::u16string& code : posted[c.table]) codes += (codes.empty() ? "" : ", ") + Q(code);
    const std::string fixture = c.table == "CLI" ? " and CNPJCPF = '11222333000181'" : "";
    rows.push_back({c.name, nullptr, "",
                    "select count(*) || ':' || coalesce(sum(iif(CODIGO in (" + (codes.empty() ? "''" : codes) +
                        "), 1, 0)), 0) from " + c.table + " where EMP_CODIGO = '01'" + fixture,
                    std::to_string(posted[c.table].size()) + ":" + std::to_string(posted[c.table].size())});
  }
  const std::vector<std::string> answers = IsqlAnswers(database.Path(), rows);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(answers[i], rows[i].isqlAnswer) << rows[i].name << "\n" << trace;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomCodeDrawHost, ::testing::ValuesIn(random_host::Seeds()), random_host::SeedName);

}  // namespace
