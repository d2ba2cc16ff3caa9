// Random sequences of a kept child module's look-ups over a record longer than a packet (61 to 200
// rows, read 60 at a time), with another user's inserts, deletions, key changes and value changes
// over a connection of its own between them and the packets read after them, through the public
// header alone. Beside it a module of the same facade that makes no look-up reads the record, packet
// for packet at the same moments (a plain read).
//
// What the sequence checks:
// - a look-up answers whether the key is stored when it is made;
// - the rows the module lists are the plain read's, each once and in its order, but for rows looked
//   up (one deleted or moved after its look-up may be missing), then the keys looked up that the
//   plain read does not list and that were stored when the module read the end of the rows, each
//   once, as stored then (a key looked up after that may come or not);
// - a partial walk (First, then Next) lists what the plain read's lists at the same moment;
// - a payable's unchanged Edit and Post store the sum of the instalments listed, read with isql-fb
//   once the facade has closed the database.
// A failing seed prints its whole sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "RandomSequence.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;
using random_host::Random;

constexpr daruz::TDateTime kIssued = 45352;  // 01/03/2024
constexpr int kRecords = 3;                  // of each kind per seed
constexpr int kSteps = 14;                   // per record

// A listed row: its key (a payable instalment's days after the issue, a receivable instalment's
// number) and value.
using Listed = std::vector<std::pair<int, int>>;

// One child module as the sequence drives it.
struct Child {
  std::function<bool(int key)> find;
  std::function<void()> first, next;
  std::function<bool()> eof;
  std::function<std::pair<int, int>()> row;
};

template <class M>
Child Drive(IPtr<M> m, std::function<bool(M&, int)> find, std::function<int(M&)> key) {
  return {[m, find](int k) { return find(*m, k); }, [m] { m->First(); }, [m] { m->Next(); },
          [m] { return m->Eof(); }, [m, key] { return std::make_pair(key(*m), static_cast<int>(m->GetValor())); }};
}

// The first Limit rows from First; Ended tells whether the walk met the end of the rows.
Listed Walk(const Child& c, int limit, bool* ended = nullptr) {
  Listed rows;
  for (c.first(); !c.eof() && static_cast<int>(rows.size()) < limit; c.next()) rows.push_back(c.row());
  if (ended) *ended = c.eof();
  return rows;
}

std::string Show(const Listed& rows) {
  std::string text;
  for (const auto& [key, value] : rows) text += " " + std::to_string(key) + "=" + std::to_string(value);
  return text;
}

// A record's kind: its table of rows, the SQL another user writes, and the modules of a facade.
struct Kind {
  std::string name;
  // SQL of the record Code with rows 1..Count (row N keyed Key(N), worth 1).
  std::function<std::string(const std::string& code, int count)> record;
  std::function<int(int row)> key;
  std::function<std::string(const std::string& code, int key, int value)> insert;
  std::function<std::string(const std::string& code, int key)> erase;
  std::function<std::string(const std::string& code, int from, int to)> move;
  std::function<std::string(const std::string& code, int key, int value)> revalue;
  // A kept master found on Facade and its child module; Post runs its unchanged Edit and Post ("" for
  // a kind checked by its listing alone).
  struct Modules {
    Child child;
    std::function<void()> post;
  };
  std::function<Modules(daruz::IFinanceiro& facade, const std::string& code)> open;
};

std::string PayableDate(int days) { return "dateadd(" + std::to_string(days) + " day to timestamp '2024-03-01')"; }

Kind Payables() {
  Kind k;
  k.name = "payable";
  k.record = [](const std::string& code, int count) {
    return "insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, CRD_CODIGO, CRS_CODIGO, VALOR, VALORBRUTO, "
           "DTEMISSAO, DOCUMENTO, ORIGEMCPG) values ('01', '" + code + "', '01', '000001', '4.01', '01', " +
           std::to_string(count) + ", " + std::to_string(count) + ", '2024-03-01', 'NF-" + code +
           "', 'O');"
           "set term ^ ;execute block as declare i integer = 1; begin while (i <= " + std::to_string(count) +
           ") do begin insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR) values ('01', '" + code +
           "', dateadd(2 * :i day to timestamp '2024-03-01'), 1, 1); i = i + 1; end end^set term ; ^";
  };
  k.key = [](int row) { return 2 * row; };
  k.insert = [](const std::string& code, int key, int value) {
    return "insert into VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL, VALOR) values ('01', '" + code + "', " +
           PayableDate(key) + ", 1, " + std::to_string(value) + ");";
  };
  k.erase = [](const std::string& code, int key) {
    return "delete from VCP where CPG_CODIGO = '" + code + "' and DATA = " + PayableDate(key) + ";";
  };
  k.move = [](const std::string& code, int from, int to) {
    return "update VCP set DATA = " + PayableDate(to) + " where CPG_CODIGO = '" + code + "' and DATA = " +
           PayableDate(from) + ";";
  };
  k.revalue = [](const std::string& code, int key, int value) {
    return "update VCP set VALOR = " + std::to_string(value) + " where CPG_CODIGO = '" + code + "' and DATA = " +
           PayableDate(key) + ";";
  };
  k.open = [](daruz::IFinanceiro& f, const std::string& code) {
    IPtr<daruz::IContasaPagar> payable = f.GetContasaPagar();
    IPtr<daruz::IVencimentosaPagar> instalments = payable->GetVencimentosaPagar();
    const std::u16string codigo = daruz::FromUtf8(code);
    if (!payable->Find(codigo)) throw std::runtime_error("payable " + code + " not found");
    return Kind::Modules{Drive<daruz::IVencimentosaPagar>(
                             instalments,
                             [codigo](daruz::IVencimentosaPagar& m, int key) { return m.Find(codigo, kIssued + key, 1); },
                             [](daruz::IVencimentosaPagar& m) { return static_cast<int>(m.GetVencimento() - kIssued); }),
                         [payable] {
                           payable->Edit();
                           payable->Post();
                         }};
  };
  return k;
}

Kind Receivables() {
  Kind k;
  k.name = "receivable";
  k.record = [](const std::string& code, int count) {
    return "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, VALOR, DTEMISSAO, RENEGOCIADO) values ('01', '" +
           code + "', '01', '000001', " + std::to_string(count) +
           ", '2024-03-01', 0);"
           "set term ^ ;execute block as declare i integer = 1; begin while (i <= " + std::to_string(count) +
           ") do begin insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) values ('01', '" +
           code + "', :i, dateadd(:i day to timestamp '2024-03-01'), 1, 0); i = i + 1; end end^set term ; ^";
  };
  k.key = [](int row) { return row; };
  k.insert = [](const std::string& code, int key, int value) {
    return "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) values ('01', '" + code +
           "', " + std::to_string(key) + ", '2024-09-01', " + std::to_string(value) + ", 0);";
  };
  k.erase = [](const std::string& code, int key) {
    return "delete from VDR where CRE_CODIGO = '" + code + "' and SEQUENCIAL = " + std::to_string(key) + ";";
  };
  k.move = [](const std::string& code, int from, int to) {
    return "update VDR set SEQUENCIAL = " + std::to_string(to) + " where CRE_CODIGO = '" + code +
           "' and SEQUENCIAL = " + std::to_string(from) + ";";
  };
  k.revalue = [](const std::string& code, int key, int value) {
    return "update VDR set VALOR = " + std::to_string(value) + " where CRE_CODIGO = '" + code +
           "' and SEQUENCIAL = " + std::to_string(key) + ";";
  };
  k.open = [](daruz::IFinanceiro& f, const std::string& code) {
    IPtr<daruz::IContasaReceber> receivable = f.GetContasaReceber();
    IPtr<daruz::IVencimentosaReceber> instalments = receivable->GetVencimentosaReceber();
    const std::u16string codigo = daruz::FromUtf8(code);
    if (!receivable->Find(codigo)) throw std::runtime_error("receivable " + code + " not found");
    return Kind::Modules{
        Drive<daruz::IVencimentosaReceber>(
            instalments, [codigo](daruz::IVencimentosaReceber& m, int key) { return m.Find(codigo, key); },
            [](daruz::IVencimentosaReceber& m) { return m.GetSequencial(); }),
        {}};
  };
  return k;
}

// One record's sequence on Facade, Other the other user's connection; the trace of every step.
// Returns the sum a payable's Post must have stored (-1 for a kind without a Post).
int RunRecord(const Kind& kind, Random& random, daruz::IFinanceiro& facade, EmbeddedDatabase& other,
              const std::string& code, int count, std::string& trace) {
  std::map<int, int> stored;  // key -> value, as the database holds them
  for (int row = 1; row <= count; ++row) stored[kind.key(row)] = 1;
  // Both read their first packet before anything changes.
  Kind::Modules looking = kind.open(facade, code), plain = kind.open(facade, code);
  looking.child.first();
  plain.child.first();

  std::set<int> lookedUp;
  std::map<int, int> lastLookUp;  // key -> the step of its last look-up
  // Each walk: its step, how far it went, whether it met the end, and what the database held then.
  struct WalkMade {
    int step;
    std::size_t rows;
    bool ended;
    std::map<int, int> stored;
  };
  std::vector<WalkMade> walks;
  const auto storedKey = [&] {
    auto at = stored.begin();
    std::advance(at, static_cast<long>(random.Below(stored.size())));
    return at->first;
  };
  // A key none holds: a payable's odd days (between two rows) or past the last, a receivable's past
  // the last or freed.
  const auto freeKey = [&] {
    const int top = stored.empty() ? 0 : stored.rbegin()->first;
    for (;;) {
      const int key = 1 + static_cast<int>(random.Below(static_cast<std::size_t>(top + 20)));
      if (!stored.count(key)) return key;
    }
  };
  const auto change = [&](const std::string& sql, const std::string& what) {
    trace += "\n  other user: " + what;
    other.ExecuteScript(sql);
  };

  for (int step = 0; step < kSteps; ++step) {
    const int action = static_cast<int>(random.Below(100));
    if (action < 30 && !stored.empty()) {
      const int key = action < 22 ? storedKey() : freeKey();
      const bool expected = stored.count(key) > 0;
      const bool found = looking.child.find(key);
      trace += "\n  look-up " + std::to_string(key) + ": " + Found(found);
      EXPECT_EQ(found, expected) << "look-up of " << key << trace;
      lookedUp.insert(key);
      lastLookUp[key] = step;
    } else if (action < 45) {
      const int key = freeKey(), value = 2 + static_cast<int>(random.Below(8));
      change(kind.insert(code, key, value), "insert " + std::to_string(key) + "=" + std::to_string(value));
      stored[key] = value;
    } else if (action < 60 && !stored.empty()) {
      const int key = storedKey();
      change(kind.erase(code, key), "delete " + std::to_string(key));
      stored.erase(key);
    } else if (action < 78 && !stored.empty()) {
      // Mostly a key a look-up named, so that the rows it found move.
      int from = storedKey();
      for (const int key : lookedUp)
        if (stored.count(key) && random.Chance(50)) from = key;
      const int to = random.Chance(30) && !lookedUp.empty() && !stored.count(*lookedUp.rbegin()) ? *lookedUp.rbegin()
                                                                                                  : freeKey();
      change(kind.move(code, from, to), "move " + std::to_string(from) + " to " + std::to_string(to));
      stored[to] = stored[from];
      stored.erase(from);
    } else if (action < 85 && !stored.empty()) {
      const int key = storedKey(), value = 2 + static_cast<int>(random.Below(8));
      change(kind.revalue(code, key, value), "revalue " + std::to_string(key) + "=" + std::to_string(value));
      stored[key] = value;
    } else {
      // Both modules read on to the same row at the same moment.
      const int limit = 1 + static_cast<int>(random.Below(static_cast<std::size_t>(count + 10)));
      bool ended = false;
      const Listed walked = Walk(looking.child, limit, &ended), plainWalked = Walk(plain.child, limit);
      walks.push_back({step, walked.size(), ended, stored});
      trace += "\n  walk " + std::to_string(limit) + ": " + std::to_string(walked.size()) + " rows";
      if (lookedUp.empty()) {
        EXPECT_EQ(Show(walked), Show(plainWalked)) << trace;
      }
    }
  }

  const Listed listed = Walk(looking.child, 1 << 20), plainListed = Walk(plain.child, 1 << 20);
  trace += "\n  listed:" + Show(listed) + "\n  plain:" + Show(plainListed);

  std::set<int> seen;
  for (const auto& [key, value] : listed) EXPECT_TRUE(seen.insert(key).second) << key << " listed twice" << trace;
  std::set<int> plainKeys;
  for (const auto& [key, value] : plainListed) plainKeys.insert(key);
  // The rows of the plain read, in its order, but for looked-up ones that may be gone.
  Listed inPlace, extras;
  for (const auto& r : listed) (plainKeys.count(r.first) ? inPlace : extras).push_back(r);
  Listed expectedInPlace;
  for (const auto& r : plainListed)
    if (!lookedUp.count(r.first) || seen.count(r.first)) expectedInPlace.push_back(r);
  std::size_t lastInPlace = 0;
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (plainKeys.count(listed[i].first)) lastInPlace = i + 1;
  EXPECT_EQ(lastInPlace, inPlace.size()) << "a row the plain read lists comes after one it does not" << trace;
  // A looked-up row the plain read lists may hold the values its look-up read: compare keys alone.
  std::vector<int> inPlaceKeys, expectedKeys;
  for (const auto& r : inPlace) inPlaceKeys.push_back(r.first);
  for (const auto& r : expectedInPlace) expectedKeys.push_back(r.first);
  EXPECT_EQ(inPlaceKeys, expectedKeys) << trace;
  for (const auto& r : expectedInPlace) {
    if (!lookedUp.count(r.first)) {
      EXPECT_TRUE(std::find(inPlace.begin(), inPlace.end(), r) != inPlace.end())
          << r.first << " listed with another value than the plain read's" << trace;
    }
  }
  // Beyond the plain read: the keys looked up (found or not) that were stored when the module read the
  // end of the rows, each as stored then, and nothing else; a key looked up after that may come.
  // The rows come 60 at a time: a walk that stopped at row R read the packets up to the one holding
  // row R + 1, and read the end when that packet came short. A packet that came full with the last
  // row leaves the moment the end was read unknown, and the rows beyond the plain read unchecked.
  constexpr std::size_t kPacket = 60;
  const std::size_t count = plainListed.size();
  int endStep = kSteps;
  const std::map<int, int>* atEnd = &stored;
  bool known = true;
  for (const WalkMade& w : walks) {
    const std::size_t read = (w.rows / kPacket + 1) * kPacket;
    if (!w.ended && read == count) known = false;
    if (w.ended || read > count) {
      endStep = w.step;
      atEnd = &w.stored;
      break;
    }
  }
  for (const auto& [key, value] : extras) {
    EXPECT_TRUE(lookedUp.count(key)) << key << " listed, never looked up" << trace;
    if (known && lastLookUp[key] < endStep) {
      EXPECT_TRUE(atEnd->count(key) && atEnd->at(key) == value)
          << key << "=" << value << " listed, not stored when the rows were read" << trace;
    }
  }
  for (const int key : lookedUp) {
    if (known && atEnd->count(key) && !plainKeys.count(key) && lastLookUp[key] < endStep) {
      EXPECT_TRUE(seen.count(key)) << key << " looked up and stored, not listed" << trace;
    }
  }

  if (!looking.post) return -1;
  int sum = 0;
  for (const auto& r : listed) sum += r.second;
  trace += "\n  posted";
  looking.post();
  return sum;
}

class RandomPacketHost : public LoadedLibraryTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RandomPacketHost, AKeptLookUpListsEveryStoredRowOnceWhateverAnotherUserWritesBesideIt) {
  Random random(GetParam());
  const std::vector<Kind> kinds = {Payables(), Receivables()};
  struct Planned {
    const Kind* kind;
    std::string code;
    int count;
  };
  std::vector<Planned> planned;
  std::string fixture = SchemaScripts() + kHostPlainCompanyRows +
                        "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');";
  for (const Kind& kind : kinds)
    for (int r = 0; r < kRecords; ++r) {
      const std::string code = kind.name.substr(0, 1) + std::to_string(r + 1);
      const int count = 61 + static_cast<int>(random.Below(140));
      planned.push_back({&kind, code, count});
      fixture += kind.record(code, count);
    }
  EmbeddedDatabase database(fixture);

  HostRowTable table;
  std::string trace = "seed " + std::to_string(GetParam());
  {
    IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
    for (const Planned& p : planned) {
      trace += "\n" + p.kind->name + " " + p.code + " of " + std::to_string(p.count) + " rows";
      int sum = -1;
      try {
        sum = RunRecord(*p.kind, random, *facade, database, p.code, p.count, trace);
      } catch (const daruz::Exception& e) {
        ADD_FAILURE() << "raised " << e.what() << trace;
      }
      if (sum >= 0) {
        const std::string code = p.code;
        table.Add(
            code, [](daruz::IFinanceiro&) { return std::string(); }, "",
            [code] { return "(select cast(VALOR as integer) from CPG where CODIGO = '" + code + "')"; },
            std::to_string(sum));
      }
    }
    facade->Close();
  }
  database.Detach();
  table.WriteQueries();
  const std::vector<std::string> stored = IsqlAnswers(database.Path(), table.rows);
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    EXPECT_EQ(stored[i], table.rows[i].isqlAnswer) << "VALOR of " << table.rows[i].name << "\n" << trace;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPacketHost, ::testing::ValuesIn(random_host::Seeds()), random_host::SeedName);

}  // namespace
