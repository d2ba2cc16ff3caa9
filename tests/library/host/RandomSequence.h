#pragma once
// Random sequences of a host's calls on kept record modules and the child modules they hand out,
// through the public header alone, checked against a model of what the header promises. A family
// (receivables and sales orders, payables and payment terms, stock documents and requisitions,
// customers, postings and outgoing invoices) names its masters and children, the rows its
// database needs, the triggers that refuse the rows its generator marks, and what each save must
// answer; the sequence (RandomSequence.cpp) is the same for all.
//
// Every family's sequence also meets what the model predicts alike for all: a child's Delete that
// writes at once writes its own stored row alone, and an instalment's CancelarVencimento its own
// row's cancellation (kept with a row not yet stored for the master's Post); a child's whole-key
// Find of another record's row reads that record through the master, refused while anything is
// pending; a Find of a set shows some rows while the master's Post still checks and stores all; a
// child's Close is refused while rows are pending; a master's Find of another record from its edit
// gives the record in progress up; a child row's deletion drops its own pending child rows; a kept
// child's look-up with nothing waiting answers what is stored after another module of the facade,
// or another user, wrote the record's rows at once (the child listing them as last read until
// then); the host's transaction starts and commits with records in progress, those left alone
// inside it staying through its Rollback; and the server drops the facade's connection at random
// steps, met by the next call that reads or writes (see Drop in RandomSequence.cpp).
//
// After every save, deletion, Cancel, Commit and Rollback a separate kept read module of each kind
// compares what the database holds for the records touched, and the kept modules show their
// current record and child rows; at the end isql-fb compares every record, row and audit row, and
// lists every stored master whose totals disagree with its stored rows (none may), once the facade
// has closed the file. A failing seed prints its
// whole sequence.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HostRows.h"
#include "daruz/IntfFinanceiro.h"

namespace random_host {

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024
constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024
constexpr daruz::TDateTime kMay2024 = 45413;    // 01/05/2024

// ---- the model

// A child row: its key and the columns the generator writes (those a kind has not stay empty).
// The key is the number the library gives a new row (empty until its Post) or, for a child keyed
// by its columns, those columns' values.
struct Row {
  std::string key;
  std::string code;  // product, service, centre, seller, due date ...
  int quantity = 0;
  int value = 0;
  std::string text;  // a title, a cheque's number, a remark ...
  // The key the row is stored under ("" for a row not stored), which an edit of a row keyed by
  // its columns may change.
  std::string stored{};
  bool cancelled = false;  // an instalment's CancelarVencimento

  bool SameValues(const Row& o) const {
    return code == o.code && quantity == o.quantity && value == o.value && text == o.text && cancelled == o.cancelled;
  }
  bool operator==(const Row& o) const { return key == o.key && SameValues(o); }
};
using Rows = std::vector<Row>;

// Keys in order: numbers as numbers, then texts.
bool KeyLess(const std::string& a, const std::string& b);
std::string Show(const Row& r);
std::string Show(Rows rows);
Rows Sorted(Rows rows);

// A record's own columns, as each family uses them: its customer (supplier, stock centre, CNPJ),
// its document (name, account, remark), a total the library derives or the host sets, and one
// more column (a class, a destination centre).
struct Fields {
  std::string customer, document;
  int value = 0;
  std::string extra;

  bool operator==(const Fields& o) const {
    return customer == o.customer && document == o.document && value == o.value && extra == o.extra;
  }
};

struct Record {
  Fields fields;
  std::vector<Rows> rows;  // per child module of its master
};

// What the database holds.
struct Database {
  std::vector<std::map<std::string, Record>> records;  // per master, by code
  std::map<std::string, int> audit;                    // "<module>|<key>|<operation>": rows
};

// The model of a child module: the rows it holds for its master's current record.
enum class Pending { No, Yes, Maybe };
struct ChildState {
  Rows rows;
  std::set<std::string> deleted;  // stored keys whose deletion waits for the master's save
  Pending pending = Pending::No;
  std::optional<Row> editing;  // the row in insert (inserting) or edit state
  bool inserting = false;
  std::optional<std::string> current;  // the current row's key, when the model knows it
  bool refused = false;                 // the row in insert state had its Post refused
  // A grandchild's module lists the rows of Held alone, once the model knows them (Synced); so does
  // a child after a Find of a set (Filtered).
  bool synced = true;
  std::set<std::string> held;
  bool filtered = false;
  bool closed = false;  // its Close stood
};

enum class State { Browse, Insert, Edit };

struct MasterState {
  State state = State::Browse;
  std::string code;    // the current record's ("" for none)
  Fields fields;       // of the record in progress
  std::string before;  // the record current before an Append, current again after its Cancel
  // Appended, found or opened once: before, its children's queries are closed and their moves
  // raise the data set's own error, a corner the generator keeps away from.
  bool opened = false;
  bool refusedPost = false;  // a Post of the record in progress was refused
  // In progress when the host's transaction started, and left alone inside it.
  bool frozen = false;
  std::vector<ChildState> children;
};

// ---- the kinds

struct ChildKind {
  std::string table, description;
  // isql-fb's expressions of a row's record code, key, code, quantity, value and text.
  std::string parent, key, code, quantity, value, text;
  // The library numbers a new row (its key); else the key is the row's own columns (KeyOf).
  bool numbered = true;
  // Has First, Last, Prior, Next and Eof; Open; an ApplyUpdates entry.
  bool navigable = true;
  bool opens = true;
  bool applies = false;
  // Its Find of one row by every key (false: a Find that selects a set, kept out).
  bool finds = true;
  // The module code of the audit row its Post and Delete write at once ("" for none).
  std::string audit;
  // The child of the child before it (a receivable service's commissions).
  bool grandchild = false;
  // isql-fb's expression of an instalment's cancellation mark ("X" cancelled; "" for a kind without).
  std::string cancel = "";
  // Its Find names the record (an apportionment's names only its own columns).
  bool namesRecord = true;
};

struct MasterKind {
  std::string name, table, description;
  std::vector<ChildKind> children;
  // isql-fb's expressions of the record's fields.
  std::string customer, document, value, extra;
  // The module code of its audit rows ("" for none).
  std::string audit;
  // A registry: a save the database refuses gives the record up at once.
  bool registry = false;
  // Has Open; moves over a selection of records (FindRequisicoes, First, Last, Prior, Next).
  bool opens = true;
  bool moves = false;
  // isql-fb's condition of the fixture's own records, which the model leaves out.
  std::string fixture = "";
};

// ---- the modules as the host keeps them

struct ChildModule {
  std::function<void()> append, edit, post, cancel, erase, first, last, prior, next, apply, close;
  std::function<bool()> eof, open;
  // An instalment's CancelarVencimento of its current row.
  std::function<void()> cancelDue;
  // A Find of the set of rows whose key is Key ("" for all of them).
  std::function<bool(const std::string& key)> findSet;
  // A Find by the row's code and value (a payable instalment's FindByValue).
  std::function<bool(const Row&)> findByValue;
  // A Find of the row with Key in the record Code.
  std::function<bool(const std::u16string& code, const Row& key)> find;
  std::function<void(const Row&)> set;
  std::function<Row()> get;
};

// An entry that writes stored rows of the master's current record by a statement of its own (a
// cancellation of every open instalment, a payment's authorisation ...), called on the master's
// module or on a child's (Child), given the child's current row (an empty row when it has none).
struct Command {
  std::string name;
  int child = -1;
  std::function<void(const std::u16string& code, const Row& current)> run;
  // Needs a current row of its child.
  bool onRow = false;
};

struct MasterModule {
  std::vector<Command> commands;
  std::function<void()> append, edit, post, cancel, erase, open, first, last, prior, next;
  std::function<bool()> eof, selectAll;
  std::function<bool(const std::u16string&)> find;
  // Writes the record's columns; Appending also those every record gets.
  std::function<void(const Fields&, bool appending)> set;
  std::function<Fields()> get;
  std::function<std::string()> code;
  std::vector<ChildModule> children;
};

int Whole(double value);
std::u16string Text(const std::string& s);

// The child-module part of a module M with First, Next ...: its entries, Set writing a row's
// columns and Get reading them back with its key.
template <class M>
ChildModule Child(daruz::IPtr<M> m, std::function<void(M&, const Row&)> set, std::function<Row(M&)> get,
                  std::function<bool(M&, const std::u16string&, const Row&)> find) {
  ChildModule c;
  c.append = [m] { m->Append(); };
  c.edit = [m] { m->Edit(); };
  c.post = [m] { m->Post(); };
  c.cancel = [m] { m->Cancel(); };
  c.erase = [m] { m->Delete(); };
  if constexpr (requires { m->First(); }) {
    c.first = [m] { m->First(); };
    c.last = [m] { m->Last(); };
    c.prior = [m] { m->Prior(); };
    c.next = [m] { m->Next(); };
    c.eof = [m] { return m->Eof(); };
  }
  if constexpr (requires { m->Open(); }) c.open = [m] { return m->Open(); };
  c.find = [m, find](const std::u16string& code, const Row& key) { return find(*m, code, key); };
  c.set = [m, set](const Row& r) { set(*m, r); };
  c.get = [m, get] { return get(*m); };
  return c;
}

template <class M>
void Master(MasterModule& k, daruz::IPtr<M> m) {
  k.append = [m] { m->Append(); };
  k.edit = [m] { m->Edit(); };
  k.post = [m] { m->Post(); };
  k.cancel = [m] { m->Cancel(); };
  k.erase = [m] { m->Delete(); };
  if constexpr (requires { m->Open(); }) k.open = [m] { m->Open(); };
  k.find = [m](const std::u16string& code) { return m->Find(code); };
}

// ---- randomness

class Random {
 public:
  explicit Random(std::uint32_t seed) : rng_(seed) {}
  std::uint32_t operator()() { return rng_(); }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
  bool Chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }
  template <class T>
  T Pick(const std::vector<std::pair<T, int>>& weighted) {
    int total = 0;
    for (const auto& w : weighted) total += w.second;
    int r = static_cast<int>(rng_() % static_cast<std::uint32_t>(total));
    for (const auto& w : weighted) {
      if (r < w.second) return w.first;
      r -= w.second;
    }
    return weighted.back().first;
  }

 private:
  std::mt19937 rng_;
};

// ---- a family

class Model;

class Family {
 public:
  virtual ~Family() = default;
  virtual std::string Name() const = 0;
  // The rows and triggers its database needs beside the schema.
  virtual std::string Fixture() const = 0;
  virtual const std::vector<MasterKind>& Kinds() const = 0;
  virtual MasterModule Module(daruz::IFinanceiro& facade, int m) const = 0;

  // The values of a new row of child C of master M, or of the row Editing changed: mostly plain,
  // sometimes a marker (never when Plain). A row keyed by its columns takes a key none of Reserved
  // holds (or, edited, keeps its own); nullopt when none is left.
  virtual std::optional<Row> RandomRow(Random& random, const Model& model, int m, int c, bool plain,
                                       const std::set<std::string>& reserved, const Row* editing) const = 0;
  // A new record's fields (Appending), or the fields an edit of Current sets.
  virtual Fields RandomFields(Random& random, const Model& model, int m, const Fields* current) const = 0;

  // The fields a host sets just before the master's Post, if any.
  virtual std::optional<Fields> BeforePost(Random&, const Model&, int) const { return std::nullopt; }

  // A new row of child C takes a number past those of the stored rows whose deletion waits for
  // the master's Post (false: it may take such a number, the Post writing that deletion first).
  virtual bool NumbersPastDeleted(int, int) const { return true; }
  // The database refuses the child row's own Post, at its audit row.
  virtual bool ChildPostRefused(int m, int c, const Row& row) const = 0;
  // The database refuses the child row's Delete, at its audit row.
  virtual bool ChildDeleteRefused(int m, int c, const Row& row) const = 0;
  // The database refuses the deletion of the stored row, which a child that writes its own row at
  // once meets at its Delete.
  virtual bool StoredDeleteRefused(int, int, const Row&) const { return false; }
  // The database refuses the row's cancellation, at its audit row.
  virtual bool CancelRefused(int, int, const Row&) const { return false; }
  // What the master's Post answers with nothing unposted: "done", "refused" (the database's
  // rules), or "raised <message>" of the library's own rules; several where several apply.
  virtual std::set<std::string> PostExpected(const Model& model, int m) const = 0;
  // The record in progress is given up by a Post that answered Answer: a registry's that the
  // database refused, and those a family names.
  virtual bool GivesUp(int m, const std::string& answer) const { return Kinds()[m].registry && answer == "refused"; }
  // What command Name of master M answers when nothing refuses it ("done", or "raised <message>"
  // of its own rules), and what it stores in the stored record Code (Current: its child's current
  // row).
  virtual std::set<std::string> CommandAnswers(const Model&, int, const std::string&) const { return {"done"}; }
  virtual void Commanded(Record&, int, const std::string&, const Row&) const {}
  // The database refuses the stored record's deletion.
  virtual bool DeleteRefused(const Record& record, int m) const = 0;
  // Child C's Delete writes the deletion of its stored row at once (else it waits for the master's
  // Post), with the master in its current state.
  virtual bool DeletesAtOnce(const Model&, int, int) const { return false; }
  // What such a deletion of the stored Row answers by the library's own rules ("raised <message>",
  // "pending <table>"; "done" where it may stand beside them), none when it stands; and the stored
  // record's fields it writes with it.
  virtual std::set<std::string> DeleteAtOnceRefused(const Model&, int, int, const Row&) const { return {}; }
  virtual void DeletedAtOnce(Record&, int) const {}
  // The record's fields after its Post answered Answer, neither "done" nor "unposted": what the
  // Post changed before it was refused.
  virtual void Refused(Model&, int, const std::string&) const {}
  // The fields a Post stores (its totals derived from the rows).
  virtual Fields Saved(const Model& model, int m) const = 0;
  // isql-fb's query of "#BAD|<table>|<code>" lines: the stored masters whose totals disagree with
  // their stored rows ("" for none); and the model's side of it.
  virtual std::string TotalsSql() const { return ""; }
  virtual bool Balanced(const Record&, int) const { return true; }
  // Another user's change of the stored Row of child C of the record Code over a connection of its
  // own: its SQL, Row changed as the SQL writes it ("" for none).
  virtual std::string OtherUserEdit(int, int, const std::string&, Row&) const { return ""; }
  // Steps of a seed by default.
  virtual int DefaultSteps() const { return 1500; }
};

// The state a family's rules read.
class Model {
 public:
  const Family& family;
  std::vector<MasterState> state;
  Database db;

  explicit Model(const Family& f);
  const Record* Stored(int m, const std::string& code) const;
  Rows StoredRows(int m, int c, const std::string& code) const;
  // The rows of child C of master M pending deletion that are stored.
  Rows DeletedRows(int m, int c) const;
  // Every row of child C (current record), the one in progress included.
  Rows HeldRows(int m, int c) const;
};

// The seeds of a test run: 1 to 4, and those DARUZ_RANDOM_SEEDS ("11,12,...") adds for a longer
// run by hand; the name of a seed's case.
std::vector<std::uint32_t> Seeds();
std::string SeedName(const ::testing::TestParamInfo<std::uint32_t>& seed);

// Runs the family's sequence of Seed with DARUZ_RANDOM_STEPS steps (else its default) on a fresh
// database, the facade made by Open on it, failing the test with the sequence when it disagrees.
void RunFamily(const Family& family, const std::function<daruz::IPtr<daruz::IFinanceiro>(const std::string&)>& open,
               std::uint32_t seed);

// "<master code> <key>" refusal helpers for the families.
std::string Unregistered(const std::string& registry, const std::string& code);

}  // namespace random_host
