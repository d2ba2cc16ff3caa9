#include "RandomSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "EmbeddedDatabase.h"
#include "RunCommand.h"

namespace random_host {

namespace {

bool Digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool KeyLess(const std::string& a, const std::string& b) {
  const bool da = Digits(a), db = Digits(b);
  if (da != db) return da;
  if (da && a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string Show(const Row& r) {
  std::string s = "#" + r.key;
  if (!r.code.empty()) s += " " + r.code;
  if (r.quantity != 0) s += " " + std::to_string(r.quantity) + "x";
  s += " " + std::to_string(r.value);
  if (!r.text.empty()) s += " " + r.text;
  if (r.cancelled) s += " cancelled";
  return s;
}

Rows Sorted(Rows rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return KeyLess(a.key, b.key); });
  return rows;
}

std::string Show(Rows rows) {
  std::string s = "[";
  for (const Row& r : Sorted(rows)) s += (s.size() > 1 ? ", " : "") + Show(r);
  return s + "]";
}

int Whole(double value) { return static_cast<int>(std::lround(value)); }
std::u16string Text(const std::string& s) { return daruz::FromUtf8(s); }

std::string Unregistered(const std::string& registry, const std::string& code) {
  return "raised " + registry + " " + code + " não cadastrado.";
}

// ---- the model's reads

Model::Model(const Family& f) : family(f) {
  const std::size_t masters = f.Kinds().size();
  state.resize(masters);
  db.records.resize(masters);
  for (std::size_t m = 0; m < masters; ++m) state[m].children.resize(f.Kinds()[m].children.size());
}

const Record* Model::Stored(int m, const std::string& code) const {
  const auto found = db.records[m].find(code);
  return found == db.records[m].end() ? nullptr : &found->second;
}

Rows Model::StoredRows(int m, int c, const std::string& code) const {
  const Record* r = Stored(m, code);
  return r == nullptr ? Rows() : r->rows[c];
}

Rows Model::DeletedRows(int m, int c) const {
  Rows rows;
  for (const Row& r : StoredRows(m, c, state[m].code))
    if (state[m].children[c].deleted.count(r.key)) rows.push_back(r);
  return rows;
}

Rows Model::HeldRows(int m, int c) const {
  Rows rows = state[m].children[c].rows;
  const ChildState& s = state[m].children[c];
  if (s.editing) {
    if (s.inserting) {
      rows.push_back(*s.editing);
    } else {
      for (Row& r : rows)
        if (r.key == s.current.value_or(s.editing->key)) r = *s.editing;
    }
  }
  return rows;
}

namespace {

// What the model and the library disagree on, the step that showed it.
class Disagreement : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A step's call met the dropped connection (and named it): the step ends there.
struct Met {};

// Whether the next call meets a dropped connection: it reads or writes the database, does
// neither, or the model does not say which.
enum class Meets { Yes, No, Maybe };

// One seed's sequence on one facade.
class Sequence {
 public:
  // Drop makes the server drop the facade's connection; Other runs SQL over another connection.
  Sequence(const Family& family, daruz::IFinanceiro& facade, std::function<void()> drop,
           std::function<void(const std::string&)> other, std::uint32_t seed)
      : family_(family),
        kinds_(family.Kinds()),
        facade_(facade),
        drop_(std::move(drop)),
        other_(std::move(other)),
        random_(seed),
        model_(family) {
    for (std::size_t m = 0; m < kinds_.size(); ++m) {
      kept_.push_back(family.Module(facade, static_cast<int>(m)));
      read_.push_back(family.Module(facade, static_cast<int>(m)));
    }
  }

  // Runs Steps random steps, then rolls the transaction back and gives up the records in progress.
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) Step();
    if (transaction_) Rollback();
    for (std::size_t m = 0; m < kinds_.size(); ++m) {
      const int mm = static_cast<int>(m);
      for (std::size_t c = 0; c < kinds_[m].children.size(); ++c)
        if (state(mm).children[c].editing) ChildCancel(mm, static_cast<int>(c));
      if (state(mm).state != State::Browse) MasterCancel(mm);
    }
  }

  const std::vector<std::string>& Log() const { return log_; }

  // The lines isql-fb's dump (Dump) gives for what the model says is stored.
  std::vector<std::string> Expected() const {
    std::vector<std::string> lines;
    for (std::size_t m = 0; m < kinds_.size(); ++m) {
      const MasterKind& kind = kinds_[m];
      for (const auto& [code, record] : model_.db.records[m]) {
        lines.push_back("#" + kind.table + "|" + code + "|" + record.fields.customer + "|" + record.fields.document +
                        "|" + std::to_string(record.fields.value) + "|" + record.fields.extra);
        // Stored totals always agree with the stored rows: a model that says otherwise is wrong.
        if (!family_.Balanced(record, static_cast<int>(m)))
          lines.push_back("#BAD (in the model)|" + kind.table + "|" + code);
        for (std::size_t c = 0; c < kind.children.size(); ++c)
          for (const Row& r : record.rows[c])
            lines.push_back("#" + kind.children[c].table + "|" + code + "|" + r.key + "|" + r.code + "|" +
                            std::to_string(r.quantity) + "|" + std::to_string(r.value) + "|" + r.text + "|" +
                            (r.cancelled ? "X" : ""));
      }
    }
    for (const auto& [key, count] : model_.db.audit)
      if (count > 0) lines.push_back("#AUD|" + key + "|" + std::to_string(count));
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // The SQL whose "#" lines Expected gives, and the "#BAD" lines of totals that disagree.
  static std::string Dump(const Family& family) {
    std::string sql = "set heading off;\n";
    for (const MasterKind& kind : family.Kinds()) {
      sql += "select '#" + kind.table + "|' || CODIGO || '|' || coalesce(" + kind.customer + ", '') || '|' || coalesce(" +
             kind.document + ", '') || '|' || cast(coalesce(" + kind.value + ", 0) as integer) || '|' || coalesce(" +
             kind.extra + ", '') from " + kind.table + " where EMP_CODIGO = '01'" +
             (kind.fixture.empty() ? "" : " and not (" + kind.fixture + ")") + ";\n";
      for (const ChildKind& c : kind.children)
        sql += "select '#" + c.table + "|' || " + c.parent + " || '|' || " + c.key + " || '|' || coalesce(" + c.code +
               ", '') || '|' || cast(coalesce(" + c.quantity + ", 0) as integer) || '|' || cast(coalesce(" + c.value +
               ", 0) as integer) || '|' || coalesce(" + c.text + ", '') || '|' || " +
               (c.cancel.empty() ? std::string("''") : c.cancel) + " from " + c.table + " where EMP_CODIGO = '01';\n";
    }
    sql += "select '#AUD|' || MODULO || '|' || coalesce(CHAVE, '') || '|' || coalesce(OPERACAO, '') || '|' || "
           "count(*) from AUD group by MODULO, CHAVE, OPERACAO;\n";
    return sql + family.TotalsSql();
  }

 private:
  struct Op {
    double weight;
    std::function<void()> run;
  };

  MasterState& state(int m) { return model_.state[m]; }
  const MasterState& state(int m) const { return model_.state[m]; }
  const ChildKind& kind(int m, int c) const { return kinds_[m].children[c]; }

  // ---- answers

  // What Call answered: "done", its result, "unposted <table>" or "pending <table>" for the refusals
  // that name an unposted row or a child's pending changes, "refused" for the database's rules,
  // "lost" for those that name a lost connection (the database's own, the lost transaction's, a
  // Commit's of the work it lost), else "raised" and the message's text for the user.
  std::string Answer(const std::function<std::string()>& call) {
    message_.clear();
    try {
      return call();
    } catch (const daruz::Exception& e) {
      message_ = U8(e.Message());
      std::replace(message_.begin(), message_.end(), '\r', ' ');
      std::replace(message_.begin(), message_.end(), '\n', ' ');
      const std::string m = U8(e.Message());
      if (m.find("connection shutdown") != std::string::npos || m.rfind(kDroppedTransactionRefusal, 0) == 0 ||
          m.rfind("A transação foi desfeita:", 0) == 0)
        return "lost";
      if (m.find("Recusado pela regra do banco") != std::string::npos) return "refused";
      const std::string user = m.substr(0, m.find_first_of("|\r"));
      for (const MasterKind& master : kinds_) {
        if (user == "Há uma linha de " + master.description + " não gravada: grave-a (Post) ou cancele-a (Cancel) antes.")
          return "unposted " + master.table;
        std::string owner = master.description;
        for (const ChildKind& c : master.children) {
          if (user == "Há uma linha de " + c.description + " não gravada: grave-a (Post) ou cancele-a (Cancel) antes.")
            return "unposted " + c.table;
          if (user == "As linhas de " + c.description + " são gravadas pelo Post de " +
                          (c.grandchild ? owner : master.description) + ": grave-o ou cancele-o antes.")
            return "pending " + c.table;
          owner = c.description;
        }
        if (user.find("Post de " + master.description + ": grave-o ou cancele-o antes.") != std::string::npos)
          return "pending " + master.table;
      }
      return "raised " + user;
    }
  }

  std::string Do(const std::function<void()>& call) {
    return Answer([&] {
      call();
      return std::string("done");
    });
  }

  std::string Ask(const std::function<bool()>& call) { return Answer([&] { return Found(call()); }); }

  // Notes the step and its answer, and raises a disagreement when the answer is none of Expected.
  void Expect(const std::string& what, const std::string& answer, std::set<std::string> expected) {
    const std::optional<Meets> meets = meets_;
    meets_.reset();
    if (meets == Meets::Yes) expected = {"lost"};
    if (meets == Meets::Maybe) expected.insert("lost");
    std::string line = std::to_string(log_.size() + 1) + " " + what + " -> " + answer;
    if (!message_.empty() && answer != "done") line += " (" + message_ + ")";
    log_.push_back(line);
    if (expected.count(answer) == 0) {
      std::string wanted;
      for (const std::string& e : expected) wanted += (wanted.empty() ? "" : " | ") + e;
      throw Disagreement("step " + std::to_string(log_.size()) + ": " + what + " answered " + answer +
                         ", the model expects " + wanted);
    }
    if (meets && answer == "lost") throw Met();
  }

  void Require(bool holds, const std::string& what) {
    if (holds) return;
    log_.push_back("   " + what);
    throw Disagreement("after step " + std::to_string(log_.size()) + ": " + what);
  }

  std::string Name(int m, int c = -1) const { return kinds_[m].name + (c < 0 ? "" : " " + kind(m, c).table); }

  // ---- the model's changes

  // The children's model over the stored record Code (none for ""), nothing pending.
  void Follow(int m, const std::string& code) {
    MasterState& s = state(m);
    s.code = code;
    s.refusedPost = false;
    for (std::size_t c = 0; c < s.children.size(); ++c) {
      s.children[c] = ChildState();
      s.children[c].rows = model_.StoredRows(m, static_cast<int>(c), code);
      // Which service's commissions its module reads is the services' affair: known once opened.
      s.children[c].synced = !kind(m, static_cast<int>(c)).grandchild;
    }
  }

  // The rows child C's module lists: a grandchild's, those of Held.
  Rows Visible(int m, int c) const {
    const ChildState& s = state(m).children[c];
    if (!kind(m, c).grandchild && !s.filtered) return s.rows;
    Rows rows;
    for (const Row& r : s.rows)
      if (s.held.count(r.key)) rows.push_back(r);
    return rows;
  }

  // The grandchild under child C, or -1.
  int Grandchild(int m, int c) const {
    return c + 1 < static_cast<int>(kinds_[m].children.size()) && kind(m, c + 1).grandchild ? c + 1 : -1;
  }

  // The key prefix of the grandchild rows under the row Key of their master.
  static std::string Under(const std::string& key) { return key + "/"; }

  bool AnyEditing(int m) const {
    for (const ChildState& c : state(m).children)
      if (c.editing) return true;
    return false;
  }

  std::set<std::string> Unposted(int m) const {
    std::set<std::string> e;
    for (std::size_t c = 0; c < state(m).children.size(); ++c)
      if (state(m).children[c].editing) e.insert("unposted " + kind(m, static_cast<int>(c)).table);
    return e;
  }

  void Audit(const std::string& module, const std::string& key, const std::string& operation) {
    if (!module.empty()) ++model_.db.audit[module + "|" + key + "|" + operation];
  }

  // After a change of a child's rows: pending, or maybe so where they equal the stored ones.
  void Changed(int m, int c) {
    ChildState& s = state(m).children[c];
    const Rows stored = model_.StoredRows(m, c, state(m).code);
    s.pending = Sorted(s.rows) == Sorted(stored) ? Pending::Maybe : Pending::Yes;
  }

  // The keys a new row of child C may not take: those held, and those the record stores.
  std::set<std::string> Reserved(int m, int c) const {
    std::set<std::string> keys;
    for (const Row& r : model_.StoredRows(m, c, state(m).code)) keys.insert(r.key);
    for (const Row& r : model_.HeldRows(m, c)) keys.insert(r.key);
    return keys;
  }

  // ---- what the kept modules show

  // The master's code as the module shows it: a record's, once it has one, stays.
  void ReadCode(int m) {
    MasterState& s = state(m);
    const std::string code = kept_[m].code();
    if (!s.code.empty()) Require(code == s.code, Name(m) + " shows code '" + code + "' for '" + s.code + "'");
    if (s.state == State::Insert && s.code.empty())
      Require(model_.Stored(m, code) == nullptr, Name(m) + " gives its new record the stored code " + code);
    s.code = code;
  }

  // The child's current row as the module shows it, which must be one the model holds.
  void ReadCurrent(int m, int c) {
    ChildState& s = state(m).children[c];
    ChildModule& k = kept_[m].children[c];
    s.current.reset();
    const Rows rows = Visible(m, c);
    if (rows.empty()) {
      if (k.eof) Require(k.eof(), Name(m, c) + " holds no row and is not at its end");
      return;
    }
    const Row shown = k.get();
    const bool held = std::find(rows.begin(), rows.end(), shown) != rows.end();
    Require(held, Name(m, c) + " shows " + Show(shown) + ", not among " + Show(rows));
    s.current = shown.key;
  }

  // The rows a child module lists, walked from the first; a module without moves is asked for
  // each row of Wanted by its key in the record Code.
  static Rows Listed(ChildModule& k, const std::string& code, const Rows& wanted) {
    Rows rows;
    if (k.first) {
      for (k.first(); !k.eof(); k.next()) rows.push_back(k.get());
    } else {
      for (const Row& w : wanted)
        if (k.find(Text(code), w)) rows.push_back(k.get());
    }
    return Sorted(rows);
  }

  // The rows of a grandchild (C, under child C - 1) its module lists for each row of its master,
  // each opened in turn.
  static Rows ListedUnder(MasterModule& k, int c) {
    Rows rows;
    ChildModule& parent = k.children[c - 1];
    for (parent.first(); !parent.eof(); parent.next()) {
      k.children[c].open();
      for (k.children[c].first(); !k.children[c].eof(); k.children[c].next()) rows.push_back(k.children[c].get());
    }
    return Sorted(rows);
  }

  // What the kept master shows: its current record's code and columns, and its children's rows.
  void CheckShown(int m) {
    MasterState& s = state(m);
    ReadCode(m);
    const Fields shown = kept_[m].get();
    if (s.state == State::Browse && !s.code.empty()) {
      const Fields wanted = model_.Stored(m, s.code)->fields;
      Require(shown == wanted, Name(m) + " shows " + ShowFields(shown) + ", stored " + ShowFields(wanted));
    } else if (s.state != State::Browse) {
      Require(shown.customer == s.fields.customer && shown.document == s.fields.document,
              Name(m) + " shows " + ShowFields(shown) + " for " + ShowFields(s.fields));
    }
    for (std::size_t c = 0; c < s.children.size(); ++c) {
      const int cc = static_cast<int>(c);
      if (s.children[c].editing || !s.children[c].synced || s.children[c].closed) continue;
      // A row of its own child unposted refuses its moves.
      const int g = Grandchild(m, cc);
      if (g >= 0 && s.children[g].editing) continue;
      const Rows wanted = Visible(m, cc);
      const Rows listed = Listed(kept_[m].children[c], s.code, wanted);
      Require(listed == Sorted(wanted),
              Name(m, cc) + " of '" + s.code + "' lists " + Show(listed) + ", the model " + Show(wanted));
      ReadCurrent(m, cc);
    }
  }

  static std::string ShowFields(const Fields& f) {
    return "'" + f.customer + "' '" + f.document + "' " + std::to_string(f.value) + " '" + f.extra + "'";
  }

  // What the database holds for the record Code, read through the kept read module.
  void CheckStored(int m, const std::string& code) {
    MasterModule& r = read_[m];
    const Record* stored = model_.Stored(m, code);
    const bool found = r.find(Text(code));
    Require(found == (stored != nullptr),
            Name(m) + " " + code + (found ? " is stored, the model holds none" : " is not stored"));
    if (!found) return;
    const Fields f = r.get();
    Require(f == stored->fields, Name(m) + " " + code + " is stored with " + ShowFields(f) + ", the model " +
                                     ShowFields(stored->fields));
    for (std::size_t c = 0; c < r.children.size(); ++c) {
      const int cc = static_cast<int>(c);
      const Rows rows = kind(m, cc).grandchild ? ListedUnder(r, cc) : Listed(r.children[c], code, stored->rows[c]);
      Require(rows == Sorted(stored->rows[c]),
              Name(m, cc) + " of " + code + " stored " + Show(rows) + ", the model " + Show(stored->rows[c]));
    }
  }

  void Touched(int m, const std::string& code) {
    if (transaction_) touched_.insert({m, code});
  }

  // ---- the steps

  void Step() {
    std::vector<Op> ops;
    for (std::size_t m = 0; m < kinds_.size(); ++m) {
      MasterOps(static_cast<int>(m), ops);
      for (std::size_t c = 0; c < kinds_[m].children.size(); ++c) ChildOps(static_cast<int>(m), static_cast<int>(c), ops);
    }
    HostOps(ops);
    double total = 0;
    for (const Op& op : ops) total += op.weight;
    double r = total * static_cast<double>(random_()) / 4294967296.0;
    for (const Op& op : ops) {
      if (r < op.weight) return op.run();
      r -= op.weight;
    }
    ops.back().run();
  }

  void MasterOps(int m, std::vector<Op>& ops) {
    const MasterState& s = state(m);
    if (s.frozen) return;
    const MasterKind& k = kinds_[m];
    const bool editing = s.state != State::Browse;
    ops.push_back({editing ? 0.3 : 5, [this, m] { MasterAppend(m); }});
    if (k.moves && s.opened)
      ops.push_back({editing ? 0.3 : 1.2, [this, m] { MasterMove(m); }});
    if (s.opened && (s.state == State::Insert || !s.code.empty()))
      for (std::size_t i = 0; i < kept_[m].commands.size(); ++i) {
        const Command& command = kept_[m].commands[i];
        if (!command.onRow || s.children[command.child].current || s.children[command.child].editing)
          ops.push_back({0.3, [this, m, i] { MasterCommand(m, static_cast<int>(i)); }});
      }
    if (!editing) {
      if (!s.code.empty()) {
        ops.push_back({4, [this, m] { MasterEdit(m); }});
        ops.push_back({1.2, [this, m] { MasterDelete(m); }});
      }
      if (!model_.db.records[m].empty()) ops.push_back({2.5, [this, m] { MasterFind(m, true); }});
      ops.push_back({0.5, [this, m] { MasterFind(m, false); }});
      if (k.opens) ops.push_back({0.4, [this, m] { MasterOpen(m); }});
      if (k.moves) ops.push_back({0.4, [this, m] { MasterSelectAll(m); }});
      if (s.opened && Quiet(m)) ops.push_back({1.5, [this, m] { ForeignWrite(m); }});
      // Outside the host's transaction, whose rows the other connection would wait for.
      if (s.opened && Quiet(m) && !transaction_) ops.push_back({0.8, [this, m] { OtherUserWrite(m); }});
      return;
    }
    ops.push_back({AnyEditing(m) ? 1.5 : 5, [this, m] { MasterPost(m); }});
    // A Find of another record gives the record in progress up; with a child row unposted it and
    // an Open are refused.
    if (!model_.db.records[m].empty()) ops.push_back({AnyEditing(m) ? 0.15 : 0.3, [this, m] { MasterFind(m, true); }});
    if (k.opens && AnyEditing(m)) ops.push_back({0.1, [this, m] { MasterOpen(m); }});
    ops.push_back({0.7, [this, m] { MasterCancel(m); }});
    ops.push_back({0.6, [this, m] { MasterSet(m); }});
    // A refused Post may have changed the columns it derives: the Delete's audit row would carry them.
    if (s.state == State::Edit && Unchanged(m) && !s.refusedPost) ops.push_back({0.5, [this, m] { MasterDelete(m); }});
  }

  void ChildOps(int m, int c, std::vector<Op>& ops) {
    const MasterState& s = state(m);
    if (!s.opened || s.frozen) return;
    const ChildKind& k = kind(m, c);
    const ChildState& cs = s.children[c];
    const bool writing = s.state != State::Browse;
    // A grandchild works under its master's current row, once that row is known and posted, and
    // once the model knows which rows its module reads.
    if (k.grandchild) {
      const ChildState& parent = s.children[c - 1];
      const bool under = parent.current && !parent.editing;
      if (under && !cs.editing && (cs.pending == Pending::No || (cs.synced && cs.pending == Pending::Yes)))
        ops.push_back({cs.synced ? 0.6 : 3, [this, m, c] { ChildOpen(m, c); }});
      if (!cs.synced) return;
      if (writing && under) {
        ops.push_back({cs.editing ? 0.4 : 3, [this, m, c] { ChildAppend(m, c); }});
        if (cs.current || cs.editing) ops.push_back({cs.editing ? 0.3 : 1, [this, m, c] { ChildEdit(m, c); }});
        if (cs.current && !cs.editing) ops.push_back({0.6, [this, m, c] { ChildDelete(m, c); }});
      }
      if (cs.editing) {
        ops.push_back({8, [this, m, c] { ChildPost(m, c); }});
        ops.push_back({0.8, [this, m, c] { ChildSet(m, c); }});
        ops.push_back({0.5, [this, m, c] { ChildCancel(m, c); }});
      }
      ops.push_back({0.6, [this, m, c] { ChildMove(m, c); }});
      ops.push_back({0.3, [this, m, c] { ChildList(m, c); }});
      // Its Find names its master's row: kept to the current one (another is another record's).
      if (under) ops.push_back({0.6, [this, m, c] { ChildFind(m, c); }});
      return;
    }
    // A closed child is opened again before anything else.
    if (cs.closed) {
      if (k.opens) ops.push_back({1, [this, m, c] { ChildOpen(m, c); }});
      return;
    }
    ChildModule& module = kept_[m].children[c];
    if (module.cancelDue && cs.current && !CurrentRow(m, c).cancelled)
      ops.push_back({0.5, [this, m, c] { ChildCancelDue(m, c); }});
    if (module.findSet && !cs.rows.empty()) ops.push_back({1, [this, m, c] { ChildFindSet(m, c); }});
    if (module.findByValue) ops.push_back({0.4, [this, m, c] { ChildFindByValue(m, c); }});
    if (module.close) ops.push_back({0.3, [this, m, c] { ChildClose(m, c); }});
    // A row of its grandchild unposted refuses the child's Delete (its other steps are kept away from).
    const int g = Grandchild(m, c);
    if (g >= 0 && s.children[g].editing) {
      if (writing && cs.current && !cs.editing) ops.push_back({0.3, [this, m, c] { ChildDelete(m, c); }});
      return;
    }
    if (writing) {
      ops.push_back({cs.editing ? 0.4 : 3, [this, m, c] { ChildAppend(m, c); }});
      if (!cs.editing) ops.push_back({0.04, [this, m, c] { ChildBulk(m, c); }});
    }
    // From the master's browse state too, over a stored record: a row's change waits for the Post
    // that follows the master's Edit, a deletion written at once goes at once (kept to a child
    // with nothing else pending: its own row's pending edit would not refuse it).
    const bool browse = !writing && !s.code.empty();
    if (browse) {
      ops.push_back({cs.editing ? 0.2 : 0.3, [this, m, c] { ChildAppend(m, c); }});
      if (cs.current || cs.editing) ops.push_back({cs.editing ? 0.2 : 0.3, [this, m, c] { ChildEdit(m, c); }});
      if (cs.current && !cs.editing && (!family_.DeletesAtOnce(model_, m, c) || cs.pending == Pending::No))
        ops.push_back({0.5, [this, m, c] { ChildDelete(m, c); }});
    }
    if (writing) {
      if (cs.current || cs.editing) ops.push_back({cs.editing ? 0.3 : 1.5, [this, m, c] { ChildEdit(m, c); }});
      if (cs.current && !cs.editing)
        ops.push_back({0.8, [this, m, c] { ChildDelete(m, c); }});
    }
    if (cs.editing) {
      ops.push_back({8, [this, m, c] { ChildPost(m, c); }});
      ops.push_back({cs.refused ? 4 : 0.8, [this, m, c] { ChildSet(m, c); }});
      ops.push_back({0.5, [this, m, c] { ChildCancel(m, c); }});
    }
    if (k.navigable) {
      ops.push_back({0.6, [this, m, c] { ChildMove(m, c); }});
      ops.push_back({0.3, [this, m, c] { ChildList(m, c); }});
    }
    if (k.finds) ops.push_back({0.6, [this, m, c] { ChildFind(m, c); }});
    if (k.opens) ops.push_back({0.3, [this, m, c] { ChildOpen(m, c); }});
    if (k.applies) ops.push_back({0.3, [this, m, c] { ChildApply(m, c); }});
  }

  void HostOps(std::vector<Op>& ops) {
    bool quiet = true;
    for (const MasterState& s : model_.state) quiet = quiet && s.state == State::Browse;
    if (!transaction_) ops.push_back({quiet ? 0.8 : 0.4, [this] { Start(); }});
    if (transaction_) ops.push_back({quiet ? 1.2 : 0.4, [this] { Commit(); }});
    if (transaction_) ops.push_back({0.4, [this] { Rollback(); }});
    ops.push_back({0.25, [this] { Drop(); }});
  }

  // ---- the master's steps

  // The record in progress has the stored record's own columns.
  bool Unchanged(int m) const {
    const Record* r = model_.Stored(m, state(m).code);
    return r != nullptr && r->fields.customer == state(m).fields.customer &&
           r->fields.document == state(m).fields.document && r->fields.extra == state(m).fields.extra;
  }

  void MasterAppend(int m) {
    MasterState& s = state(m);
    const Fields f = family_.RandomFields(random_, model_, m, nullptr);
    const std::string before = s.state == State::Insert ? s.before : s.code;
    s.opened = true;
    Expect(Name(m) + " Append " + ShowFields(f), Do([&] {
             kept_[m].append();
             kept_[m].set(f, true);
           }),
           {"done"});
    s.state = State::Insert;
    s.fields = f;
    s.before = before;
    Follow(m, "");
    ReadCode(m);
  }

  void MasterEdit(int m) {
    MasterState& s = state(m);
    Expect(Name(m) + " Edit " + s.code, Do(kept_[m].edit), {"done"});
    s.state = State::Edit;
    s.fields = model_.Stored(m, s.code)->fields;
    if (random_.Chance(40)) MasterSet(m);
  }

  // A change of the record's own columns.
  void MasterSet(int m) {
    MasterState& s = state(m);
    const Fields f = family_.RandomFields(random_, model_, m, &s.fields);
    Expect(Name(m) + " set " + ShowFields(f), Do([&] { kept_[m].set(f, false); }), {"done"});
    s.fields.customer = f.customer;
    s.fields.document = f.document;
    s.fields.extra = f.extra;
    s.fields.value = f.value;
  }

  void MasterPost(int m) {
    MasterState& s = state(m);
    if (const std::optional<Fields> f = family_.BeforePost(random_, model_, m)) {
      Expect(Name(m) + " set " + ShowFields(*f), Do([&] { kept_[m].set(*f, false); }), {"done"});
      s.fields = *f;
    }
    std::set<std::string> expected = Unposted(m);
    if (expected.empty()) expected = family_.PostExpected(model_, m);
    const std::string answer = Do(kept_[m].post);
    Expect(Name(m) + " Post " + (s.state == State::Insert ? "new" : s.code), answer, expected);
    if (answer != "done") {
      if (answer.rfind("unposted ", 0) == 0) return ReadCode(m);
      if (family_.GivesUp(m, answer)) return GaveUp(m);
      family_.Refused(model_, m, answer);
      s.refusedPost = true;
      // Nothing changed: the record and its rows wait to be posted again.
      CheckShown(m);
      return;
    }
    const bool inserting = s.state == State::Insert;
    const std::string code = kept_[m].code();
    if (inserting)
      Require(!code.empty() && model_.Stored(m, code) == nullptr, Name(m) + " stored its new record as '" + code + "'");
    else
      Require(code == s.code, Name(m) + " stored " + s.code + " as " + code);
    s.code = code;
    Record record{family_.Saved(model_, m), {}};
    for (const ChildState& c : s.children) {
      Rows rows = Sorted(c.rows);
      for (Row& r : rows) r.stored = r.key;
      record.rows.push_back(rows);
    }
    model_.db.records[m][code] = record;
    Audit(kinds_[m].audit, code, inserting ? "I" : "A");
    s.state = State::Browse;
    Follow(m, code);
    Touched(m, code);
    CheckStored(m, code);
    CheckShown(m);
  }

  // The record given up: the module holds the record current before, or none.
  void GaveUp(int m) {
    MasterState& s = state(m);
    const std::string before = s.state == State::Insert ? s.before : s.code;
    const std::string current = kept_[m].code();
    Require(current.empty() || current == before,
            Name(m) + " shows '" + current + "' after giving its record up, not '" + before + "' or none");
    s.state = State::Browse;
    Follow(m, current);
    CheckShown(m);
  }

  void MasterCancel(int m) {
    MasterState& s = state(m);
    Expect(Name(m) + " Cancel", Do(kept_[m].cancel), {"done"});
    const std::string current = s.state == State::Insert ? s.before : s.code;
    s.state = State::Browse;
    Follow(m, current);
    CheckShown(m);
  }

  void MasterDelete(int m) {
    MasterState& s = state(m);
    std::set<std::string> expected = Unposted(m);
    if (expected.empty()) expected.insert(family_.DeleteRefused(*model_.Stored(m, s.code), m) ? "refused" : "done");
    const std::string code = s.code;
    const std::string answer = Do(kept_[m].erase);
    Expect(Name(m) + " Delete " + code + (s.state == State::Edit ? " in its edit" : ""), answer, expected);
    if (answer != "done") {
      // The record is current again, its pending rows kept; a Delete from its edit ended the
      // edit (its own columns were unchanged), so a Post needs an Edit first.
      if (s.state == State::Edit && Unposted(m).empty()) s.state = State::Browse;
      for (ChildState& c : s.children) c.current.reset();
      ReadCode(m);
      if (s.state == State::Browse) CheckShown(m);
      return;
    }
    model_.db.records[m].erase(code);
    Audit(kinds_[m].audit, code, "E");
    Touched(m, code);
    s.state = State::Browse;
    const std::string current = kept_[m].code();
    Require(current.empty() || model_.Stored(m, current) != nullptr,
            Name(m) + " shows " + current + " after the deletion");
    Follow(m, current);
    CheckStored(m, code);
    CheckShown(m);
  }

  void MasterFind(int m, bool stored) {
    std::string code = "X0000000001";
    if (stored) {
      auto it = model_.db.records[m].begin();
      std::advance(it, static_cast<long>(random_.Below(model_.db.records[m].size())));
      code = it->first;
    }
    state(m).opened = true;
    const bool midEdit = state(m).state != State::Browse;
    const std::set<std::string> unposted = Unposted(m);
    const std::string answer = Ask([&] { return kept_[m].find(Text(code)); });
    Expect(Name(m) + " Find " + code + (midEdit ? " mid-edit" : ""), answer,
           unposted.empty() ? std::set<std::string>{Found(stored)} : unposted);
    if (!unposted.empty()) return ReadCode(m);
    state(m).state = State::Browse;
    Follow(m, stored ? code : "");
    CheckShown(m);
  }

  void MasterOpen(int m) {
    state(m).opened = true;
    const std::set<std::string> unposted = Unposted(m);
    Expect(Name(m) + " Open", Do(kept_[m].open), unposted.empty() ? std::set<std::string>{"done"} : unposted);
    if (!unposted.empty()) return ReadCode(m);
    state(m).state = State::Browse;
    Follow(m, "");
    CheckShown(m);
  }

  // A selection of every record: the module on one of them (in the database's order).
  void MasterSelectAll(int m) {
    state(m).opened = true;
    // A find of its kin: refused while a child row is unposted.
    const std::set<std::string> unposted = Unposted(m);
    const std::string answer = Ask(kept_[m].selectAll);
    Expect(Name(m) + " select all", answer,
           unposted.empty() ? std::set<std::string>{Found(!model_.db.records[m].empty())} : unposted);
    if (!unposted.empty()) return ReadCode(m);
    Moved(m);
  }

  // A move over the selection: refused while the record is in insert or edit state, as a
  // child's move is while its row is.
  void MasterMove(int m) {
    MasterState& s = state(m);
    MasterModule& k = kept_[m];
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"First", k.first}, {"Last", k.last}, {"Next", k.next}, {"Prior", k.prior}};
    const auto& [name, move] = moves[random_.Below(moves.size())];
    std::set<std::string> expected = {"done"};
    if (s.state != State::Browse) expected = {"unposted " + kinds_[m].table};
    for (const std::string& u : Unposted(m)) expected.insert(u);
    const std::string answer = Do(move);
    Expect(Name(m) + " " + name, answer, expected);
    if (answer == "done") Moved(m);
  }

  void Moved(int m) {
    const std::string current = kept_[m].code();
    Require(current.empty() || model_.Stored(m, current) != nullptr, Name(m) + " moved to " + current);
    Follow(m, current);
    CheckShown(m);
  }

  // An entry that writes by a statement of its own: refused, writing nothing, while the record
  // holds a row in insert or edit state (its own too) or a change pending; else it writes the
  // stored rows and the modules list what is stored: the master's children (the called child's
  // alone) read again, each on the row it was on while that row is stored.
  void MasterCommand(int m, int i) {
    MasterState& s = state(m);
    const Command& command = kept_[m].commands[i];
    std::set<std::string> expected = Unposted(m);
    if (s.state != State::Browse) expected.insert("unposted " + kinds_[m].table);
    if (expected.empty()) {
      bool certain = false;
      for (std::size_t c = 0; c < s.children.size(); ++c) {
        if (s.children[c].pending == Pending::No) continue;
        expected.insert("pending " + kind(m, static_cast<int>(c)).table);
        certain = certain || s.children[c].pending == Pending::Yes;
      }
      if (!certain) {
        const std::set<std::string> answers = family_.CommandAnswers(model_, m, command.name);
        expected.insert(answers.begin(), answers.end());
      }
    }
    const Row current = command.child >= 0 ? CurrentRow(m, command.child) : Row();
    const std::string answer = Do([&] { command.run(Text(s.code), current); });
    Expect(Name(m, command.child) + " " + command.name + (current.key.empty() ? "" : " " + Show(current)), answer,
           expected);
    if (answer.rfind("unposted ", 0) == 0 || answer.rfind("pending ", 0) == 0) return;
    if (answer == "done") {
      const auto stored = model_.db.records[m].find(s.code);
      if (stored != model_.db.records[m].end()) {
        family_.Commanded(stored->second, m, command.name, current);
        Touched(m, s.code);
      }
    }
    for (std::size_t c = 0; c < s.children.size(); ++c) {
      const int cc = static_cast<int>(c);
      if (command.child >= 0 && cc != command.child) continue;
      ChildState& child = s.children[c];
      const std::optional<std::string> was = child.current;
      const bool closed = child.closed;
      child = ChildState();
      child.rows = model_.StoredRows(m, cc, s.code);
      child.closed = closed;
      child.synced = !kind(m, cc).grandchild;
      if (closed || kind(m, cc).grandchild) continue;
      if (was && std::any_of(child.rows.begin(), child.rows.end(), [&](const Row& r) { return r.key == *was; })) {
        const Row shown = kept_[m].children[c].get();
        Require(shown.key == *was, Name(m, cc) + " is on " + Show(shown) + " after " + command.name + ", not on #" + *was);
      }
    }
    CheckShown(m);
  }

  // Nothing waits for the master's Post: it is in browse state on a stored record, and no row of
  // its children is in insert or edit state or pending.
  bool Quiet(int m) const {
    const MasterState& s = state(m);
    if (s.state != State::Browse || model_.Stored(m, s.code) == nullptr) return false;
    for (const ChildState& c : s.children)
      if (c.editing || c.pending != Pending::No) return false;
    return true;
  }

  // Another module of the facade (the read module) writes at once stored rows of the record the
  // kept master holds, with nothing waiting there: a row's cancellation or deletion written at
  // once, or an entry's statement. The kept children list their rows as last read until their
  // look-up of a row reads that row from the database; the look-ups bring them in line.
  void ForeignWrite(int m) {
    const std::string code = state(m).code;
    MasterModule& other = read_[m];
    struct Write {
      int child;
      Row row;
      bool erase;
      int command;
    };
    std::vector<Write> writes;
    for (std::size_t cc = 0; cc < kinds_[m].children.size(); ++cc) {
      const int c = static_cast<int>(cc);
      if (kind(m, c).grandchild || state(m).children[c].closed) continue;
      for (const Row& r : model_.StoredRows(m, c, code)) {
        if (other.children[c].cancelDue && !r.cancelled) writes.push_back({c, r, false, -1});
        if (family_.DeletesAtOnce(model_, m, c)) writes.push_back({c, r, true, -1});
      }
    }
    for (std::size_t i = 0; i < other.commands.size(); ++i) {
      const Command& command = other.commands[i];
      const Rows rows = command.child >= 0 ? model_.StoredRows(m, command.child, code) : Rows();
      if (!command.onRow)
        writes.push_back({command.child, Row(), false, static_cast<int>(i)});
      else if (!rows.empty())
        writes.push_back({command.child, rows[random_.Below(rows.size())], false, static_cast<int>(i)});
    }
    if (writes.empty()) return;
    const Write w = writes[random_.Below(writes.size())];
    Expect("another " + Name(m) + " Find " + code, Ask([&] { return other.find(Text(code)); }), {"1"});
    if (!w.row.key.empty())
      Expect("another " + Name(m, w.child) + " Find " + code + " " + w.row.key,
             Ask([&] { return other.children[w.child].find(Text(code), w.row); }), {"1"});
    Record& record = model_.db.records[m].at(code);
    const Fields fields = record.fields;
    if (w.command >= 0) {
      const Command& command = other.commands[w.command];
      const std::string answer = Do([&] { command.run(Text(code), w.row); });
      Expect("another " + Name(m, w.child) + " " + command.name + (w.row.key.empty() ? "" : " " + Show(w.row)), answer,
             family_.CommandAnswers(model_, m, command.name));
      if (answer == "done") family_.Commanded(record, m, command.name, w.row);
    } else if (!w.erase) {
      const std::string answer = Do(other.children[w.child].cancelDue);
      Expect("another " + Name(m, w.child) + " CancelarVencimento " + Show(w.row), answer,
             {family_.CancelRefused(m, w.child, w.row) ? "refused" : "done"});
      if (answer == "done") {
        for (Row& r : record.rows[w.child])
          if (r.key == w.row.key) r.cancelled = true;
        Audit("CANCEL" + kind(m, w.child).table, code, "C");
      }
    } else {
      const bool refused = family_.ChildDeleteRefused(m, w.child, w.row) || family_.StoredDeleteRefused(m, w.child, w.row);
      std::set<std::string> expected = {refused ? "refused" : "done"};
      std::set<std::string> library = family_.DeleteAtOnceRefused(model_, m, w.child, w.row);
      if (!library.empty()) {
        if (!library.count("done") && !refused) expected.clear();
        library.erase("done");
        expected.insert(library.begin(), library.end());
      }
      const std::string answer = Do(other.children[w.child].erase);
      Expect("another " + Name(m, w.child) + " Delete " + Show(w.row), answer, expected);
      if (answer == "done") {
        std::erase_if(record.rows[w.child], [&](const Row& r) { return r.key == w.row.key; });
        family_.DeletedAtOnce(record, m);
        Audit(kind(m, w.child).audit, code, "E");
        if (kind(m, w.child).table == "PPP") Audit("PPP", code, "E");
      }
    }
    Touched(m, code);
    LookUpChanged(m);
    // The kept master's own columns (a total the deletion wrote) show as last read: the host finds
    // the record again.
    if (!(model_.Stored(m, code)->fields == fields)) {
      Expect(Name(m) + " Find " + code, Ask([&] { return kept_[m].find(Text(code)); }), {"1"});
      Follow(m, code);
      CheckShown(m);
    }
  }

  // Another user changes a stored row of the record the kept master holds, nothing waiting there.
  void OtherUserWrite(int m) {
    const std::string code = state(m).code;
    Record& record = model_.db.records[m].at(code);
    std::vector<std::pair<int, std::size_t>> rows;
    for (std::size_t c = 0; c < record.rows.size(); ++c)
      if (!state(m).children[c].closed)
        for (std::size_t i = 0; i < record.rows[c].size(); ++i) rows.push_back({static_cast<int>(c), i});
    if (rows.empty()) return;
    const auto [c, i] = rows[random_.Below(rows.size())];
    Row row = record.rows[c][i];
    const std::string sql = family_.OtherUserEdit(m, c, code, row);
    if (sql.empty()) return;
    log_.push_back("   another user: " + sql);
    other_(sql);
    record.rows[c][i] = row;
    LookUpChanged(m);
  }

  // Each kept child's rows differ from the stored ones only where another write changed them: its
  // listing shows them as last read, and its look-up of each such row (a row stored or no longer
  // stored) answers what is stored, the rows held taking it in.
  void LookUpChanged(int m) {
    const std::string code = state(m).code;
    for (std::size_t cc = 0; cc < kinds_[m].children.size(); ++cc) {
      const int c = static_cast<int>(cc);
      ChildState& s = state(m).children[c];
      if (kind(m, c).grandchild || s.closed) continue;
      const Rows stored = model_.StoredRows(m, c, code);
      std::vector<std::string> changed;
      for (const Row& r : s.rows)
        if (std::find(stored.begin(), stored.end(), r) == stored.end()) changed.push_back(r.key);
      if (changed.empty()) continue;
      if (kind(m, c).navigable && random_.Chance(50)) ChildList(m, c);
      for (const std::string& key : changed) {
        const auto held = std::find_if(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.key == key; });
        const Row sought = *held;
        const auto it = std::find_if(stored.begin(), stored.end(), [&](const Row& r) { return r.key == key; });
        const std::string answer = Ask([&] { return kept_[m].children[c].find(Text(code), sought); });
        Expect(Name(m, c) + " Find " + code + " " + key + " (changed by another)", answer, {Found(it != stored.end())});
        s.rows.erase(held);
        s.filtered = false;
        s.current.reset();
        if (it == stored.end()) continue;
        const Row shown = kept_[m].children[c].get();
        Require(shown == *it, Name(m, c) + " found " + Show(shown) + ", stored " + Show(*it));
        s.rows.push_back(*it);
        s.current = key;
      }
      Require(Sorted(s.rows) == Sorted(stored), Name(m, c) + " holds " + Show(s.rows) + ", stored " + Show(stored));
    }
  }

  // ---- a child's steps

  void ChildAppend(int m, int c) {
    ChildState& s = state(m).children[c];
    const std::optional<Row> row = family_.RandomRow(random_, model_, m, c, false, Reserved(m, c), nullptr);
    if (!row) return;
    const std::string answer = Do([&] {
      kept_[m].children[c].append();
      kept_[m].children[c].set(*row);
    });
    Expect(Name(m, c) + " Append " + Show(*row), answer, {s.editing ? "unposted " + kind(m, c).table : "done"});
    if (answer != "done") return;
    s.editing = row;
    s.inserting = true;
    s.current.reset();
    ReadCode(m);
  }

  void ChildSet(int m, int c) {
    ChildState& s = state(m).children[c];
    std::set<std::string> reserved = Reserved(m, c);
    reserved.erase(s.editing->key);
    // An edited row keeps its key columns; a new row takes any.
    const Row* old = nullptr;
    if (!s.inserting) old = &*std::find_if(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.key == *s.current; });
    std::optional<Row> row = family_.RandomRow(random_, model_, m, c, false, reserved, old);
    if (!row) return;
    if (kind(m, c).numbered) row->key = s.editing->key;
    row->stored = s.editing->stored;
    row->cancelled = s.editing->cancelled;
    Expect(Name(m, c) + " set " + Show(*row), Do([&] { kept_[m].children[c].set(*row); }), {"done"});
    s.editing = row;
  }

  void ChildEdit(int m, int c) {
    ChildState& s = state(m).children[c];
    if (s.editing) {
      Expect(Name(m, c) + " Edit", Do(kept_[m].children[c].edit), {"unposted " + kind(m, c).table});
      return;
    }
    const auto old = std::find_if(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.key == *s.current; });
    std::set<std::string> reserved = Reserved(m, c);
    reserved.erase(old->key);
    std::optional<Row> row;
    for (int i = 0; i < 20 && (!row || row->SameValues(*old)); ++i) {
      row = family_.RandomRow(random_, model_, m, c, false, reserved, &*old);
      // An edit keeps the row's cancellation.
      if (row) row->cancelled = old->cancelled;
    }
    if (!row || row->SameValues(*old)) return;
    if (kind(m, c).numbered) row->key = old->key;
    row->stored = old->stored;
    Expect(Name(m, c) + " Edit " + Show(*old) + " to " + Show(*row), Do([&] {
             kept_[m].children[c].edit();
             kept_[m].children[c].set(*row);
           }),
           {"done"});
    s.editing = row;
    s.inserting = false;
  }

  // The child's Post of its row: refused at its audit row when the row carries a marker.
  void ChildPost(int m, int c) {
    ChildState& s = state(m).children[c];
    const ChildKind& k = kind(m, c);
    Row row = *s.editing;
    const bool refused = family_.ChildPostRefused(m, c, row);
    const std::string answer = Do(kept_[m].children[c].post);
    Expect(Name(m, c) + " Post " + Show(row), answer, {refused ? "refused" : "done"});
    if (answer != "done") {
      s.refused = s.inserting;
      return;
    }
    s.refused = false;
    const Row shown = kept_[m].children[c].get();
    if (s.inserting) {
      if (k.numbered) {
        row.key = shown.key;
        const bool fresh = std::none_of(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.key == row.key; });
        Require(!row.key.empty() && fresh && (!family_.NumbersPastDeleted(m, c) || s.deleted.count(row.key) == 0),
                Name(m, c) + " numbered its new row " + row.key + " beside " + Show(s.rows));
      }
      if (k.grandchild) {
        const std::string under = Under(*state(m).children[c - 1].current);
        Require(row.key.rfind(under, 0) == 0, Name(m, c) + " put its new row " + row.key + " under another row than " + under);
      }
      // Listed beside the rows a set Find shows, until the next Find or Open.
      if (k.grandchild || s.filtered) s.held.insert(row.key);
      s.rows.push_back(row);
    } else {
      *std::find_if(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.key == *s.current; }) = row;
    }
    Require(shown == row, Name(m, c) + " shows " + Show(shown) + " after posting " + Show(row));
    ReadCode(m);
    Audit(k.audit, state(m).code, s.inserting ? "I" : "A");
    s.editing.reset();
    s.current = row.key;
    Changed(m, c);
  }

  void ChildCancel(int m, int c) {
    ChildState& s = state(m).children[c];
    Expect(Name(m, c) + " Cancel", Do(kept_[m].children[c].cancel), {"done"});
    if (s.inserting)
      s.current.reset();
    s.editing.reset();
    s.refused = false;
  }

  // The current row of child C.
  Row CurrentRow(int m, int c) const {
    const ChildState& s = state(m).children[c];
    for (const Row& r : s.rows)
      if (s.current && r.key == *s.current) return r;
    return Row();
  }

  // The stored record's row Key, changed by Change (its deletion when Change is empty), as a write
  // of one row at once does.
  void WriteRow(int m, int c, const std::string& key, const std::function<void(Row&)>& change) {
    const auto stored = model_.db.records[m].find(state(m).code);
    if (stored == model_.db.records[m].end()) return;
    Rows& rows = stored->second.rows[c];
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.key == key; });
    if (it == rows.end()) return;
    if (change)
      change(*it);
    else
      rows.erase(it);
    Touched(m, state(m).code);
  }

  // The child's Delete of its current row: refused at its audit row for a marked row, the row
  // then current again. A child that writes at once writes its own stored row's deletion (a row not
  // stored goes without a write) with what the family says goes with it, which neither its
  // master's Cancel brings back nor its Post writes again.
  void ChildDelete(int m, int c) {
    ChildState& s = state(m).children[c];
    const auto it = std::find_if(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.key == *s.current; });
    const Row row = *it;
    const int g = Grandchild(m, c);
    const bool atOnce = family_.DeletesAtOnce(model_, m, c);
    bool refused = family_.ChildDeleteRefused(m, c, row);
    std::set<std::string> library;
    if (atOnce) {
      // The database's rule meets the row as stored, whatever its pending edit changed.
      const Rows stored = model_.StoredRows(m, c, state(m).code);
      const auto was = std::find_if(stored.begin(), stored.end(), [&](const Row& r) { return r.key == row.stored; });
      refused = was != stored.end() && (refused || family_.StoredDeleteRefused(m, c, *was));
      if (was != stored.end()) library = family_.DeleteAtOnceRefused(model_, m, c, *was);
    }
    std::set<std::string> expected = {refused ? "refused" : "done"};
    // A pending change refuses first; where the library's sums and the database both refuse, which
    // meets the deletion first is the library's affair.
    if (!library.empty()) {
      const bool pendingOnly = library.size() == 1 && library.begin()->rfind("pending ", 0) == 0;
      if (!library.count("done") && (!refused || pendingOnly)) expected.clear();
      library.erase("done");
      expected.insert(library.begin(), library.end());
    }
    if (g >= 0 && state(m).children[g].editing) expected = {"unposted " + kind(m, g).table};
    const std::string answer = Do(kept_[m].children[c].erase);
    Expect(Name(m, c) + " Delete " + Show(row), answer, expected);
    if (answer != "done") {
      const Row shown = kept_[m].children[c].get();
      Require(shown == row, Name(m, c) + " shows " + Show(shown) + " after its refused deletion");
      return;
    }
    s.rows.erase(it);
    if (atOnce) {
      if (!row.stored.empty()) {
        WriteRow(m, c, row.stored, nullptr);
        const auto record = model_.db.records[m].find(state(m).code);
        if (record != model_.db.records[m].end()) family_.DeletedAtOnce(record->second, m);
        Audit(kind(m, c).audit, state(m).code, "E");
        if (kind(m, c).table == "PPP") Audit("PPP", state(m).code, "E");
      }
    } else {
      if (!row.stored.empty()) s.deleted.insert(row.stored);
      Audit(kind(m, c).audit, state(m).code, "E");
    }
    s.current.reset();
    s.held.erase(row.key);
    Changed(m, c);
    if (g < 0) return;
    ChildState& under = state(m).children[g];
    // The row's deletion drops the grandchild rows pending under it, and the schema takes the
    // stored ones with it.
    const auto below = [&](const std::string& key) { return key.rfind(Under(row.key), 0) == 0; };
    std::erase_if(under.rows, [&](const Row& r) { return below(r.key) || (!r.stored.empty() && below(r.stored)); });
    std::erase_if(under.deleted, below);
    Rows stored = model_.StoredRows(m, g, state(m).code);
    std::erase_if(stored, [&](const Row& r) { return below(r.key); });
    under.pending = Sorted(under.rows) == Sorted(stored) && under.deleted.empty() ? Pending::No : Pending::Yes;
    // Which rows the grandchild's module lists is known again at its Open.
    under.synced = false;
    under.current.reset();
  }

  // An instalment's CancelarVencimento of its current row: the cancellation of a stored row written
  // at once, alone (its other pending changes wait for the master's Post); of a row not stored,
  // kept with the row for the master's Post; its audit row at once. Refused while a row of the
  // child is unposted, and at its audit row for a marked row, nothing changed then.
  void ChildCancelDue(int m, int c) {
    ChildState& s = state(m).children[c];
    const Row row = CurrentRow(m, c);
    std::set<std::string> expected = {family_.CancelRefused(m, c, row) ? "refused" : "done"};
    if (s.editing) expected = {"unposted " + kind(m, c).table};
    const std::string answer = Do(kept_[m].children[c].cancelDue);
    Expect(Name(m, c) + " CancelarVencimento " + Show(row), answer, expected);
    if (answer != "done") return;
    for (Row& r : s.rows)
      if (r.key == row.key) r.cancelled = true;
    if (!row.stored.empty()) WriteRow(m, c, row.stored, [](Row& r) { r.cancelled = true; });
    ReadCode(m);
    Audit("CANCEL" + kind(m, c).table, state(m).code, "C");
    Changed(m, c);
    ReadCurrent(m, c);
  }

  // A child entry that reads its rows again answers `answer`, or is refused while a row of the
  // child is unposted or pending for its master's Post (either, when it may be pending).
  std::set<std::string> UnlessUnpostedOrPending(int m, int c, const std::string& answer) {
    const ChildState& s = state(m).children[c];
    if (s.editing) return {"unposted " + kind(m, c).table};
    if (s.pending == Pending::Yes) return {"pending " + kind(m, c).table};
    if (s.pending == Pending::Maybe) return {answer, "pending " + kind(m, c).table};
    return {answer};
  }

  // A Find of a set of the child's rows (an apportionment's with a code left empty): refused while
  // rows are pending; else the child still holds every row of the record and shows those the Find
  // selects, which its master's Post still checks and stores whole.
  void ChildFindSet(int m, int c) {
    ChildState& s = state(m).children[c];
    std::vector<std::string> keys = {""};
    for (const Row& r : model_.StoredRows(m, c, state(m).code)) keys.push_back(r.key);
    keys.push_back("02");
    const std::string key = keys[random_.Below(keys.size())];
    std::set<std::string> selected;
    for (const Row& r : s.rows)
      if (key.empty() || r.key == key) selected.insert(r.key);
    const std::set<std::string> expected = UnlessUnpostedOrPending(m, c, Found(!selected.empty()));
    const std::string answer = Ask([&] { return kept_[m].children[c].findSet(key); });
    Expect(Name(m, c) + " Find set '" + key + "'", answer, expected);
    if (answer.rfind("unposted", 0) == 0 || answer.rfind("pending", 0) == 0) return;
    s.pending = Pending::No;
    s.held = selected;
    s.filtered = true;
    ReadCurrent(m, c);
  }

  // A Find by a row's code and value (a payable instalment's FindByValue): refused while rows are
  // pending; else it answers whether the master's current record stores such a row, and lists its
  // rows again.
  void ChildFindByValue(int m, int c) {
    ChildState& s = state(m).children[c];
    Row sought;
    sought.code = "A";
    sought.value = 99;
    const Rows stored = model_.StoredRows(m, c, state(m).code);
    if (!stored.empty() && random_.Chance(60)) sought = stored[random_.Below(stored.size())];
    // Another record's row, which no answer for this one counts.
    for (const auto& [key, record] : model_.db.records[m])
      if (key != state(m).code && !record.rows[c].empty() && random_.Chance(20)) sought = record.rows[c].front();
    const bool found = std::any_of(stored.begin(), stored.end(),
                                   [&](const Row& r) { return r.code == sought.code && r.value == sought.value; });
    const std::set<std::string> expected = UnlessUnpostedOrPending(m, c, Found(found));
    const std::string answer = Ask([&] { return kept_[m].children[c].findByValue(sought); });
    Expect(Name(m, c) + " FindByValue " + sought.code + " " + std::to_string(sought.value), answer, expected);
    if (answer.rfind("unposted", 0) == 0 || answer.rfind("pending", 0) == 0) return;
    s.pending = Pending::No;
    s.filtered = false;
    ReadCurrent(m, c);
  }

  // The child's Close: refused while a row is unposted or pending; else closed until its Open or its
  // master's next read, the master's Post counting the stored rows.
  void ChildClose(int m, int c) {
    ChildState& s = state(m).children[c];
    const std::set<std::string> expected = UnlessUnpostedOrPending(m, c, "done");
    const std::string answer = Do(kept_[m].children[c].close);
    Expect(Name(m, c) + " Close", answer, expected);
    if (answer != "done") return;
    s.pending = Pending::No;
    s.closed = true;
    s.current.reset();
  }

  // A run of plain rows appended and posted: records of many rows.
  void ChildBulk(int m, int c) {
    const int n = 5 + static_cast<int>(random_.Below(36));
    log_.push_back("   " + Name(m, c) + " " + std::to_string(n) + " rows:");
    for (int i = 0; i < n; ++i) {
      ChildState& s = state(m).children[c];
      const std::optional<Row> row = family_.RandomRow(random_, model_, m, c, true, Reserved(m, c), nullptr);
      if (!row) return;
      Expect(Name(m, c) + " Append " + Show(*row), Do([&] {
               kept_[m].children[c].append();
               kept_[m].children[c].set(*row);
             }),
             {"done"});
      s.editing = row;
      s.inserting = true;
      ReadCode(m);
      ChildPost(m, c);
    }
  }

  void ChildMove(int m, int c) {
    ChildState& s = state(m).children[c];
    ChildModule& k = kept_[m].children[c];
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"First", k.first}, {"Last", k.last}, {"Next", k.next}, {"Prior", k.prior}};
    const auto& [name, move] = moves[random_.Below(moves.size())];
    const std::string answer = Do(move);
    Expect(Name(m, c) + " " + name, answer, {s.editing ? "unposted " + kind(m, c).table : "done"});
    if (answer == "done") ReadCurrent(m, c);
  }

  void ChildList(int m, int c) {
    ChildState& s = state(m).children[c];
    if (s.editing) {
      Expect(Name(m, c) + " First", Do(kept_[m].children[c].first), {"unposted " + kind(m, c).table});
      return;
    }
    const Rows listed = Listed(kept_[m].children[c], state(m).code, Visible(m, c));
    Expect(Name(m, c) + " list", Show(listed), {Show(Visible(m, c))});
    ReadCurrent(m, c);
  }

  // The child's Find of one of its rows, of a key it does not hold (a deleted row's, when there
  // is one), or of another stored record's row.
  void ChildFind(int m, int c) {
    ChildState& s = state(m).children[c];
    const std::string unposted = "unposted " + kind(m, c).table;
    std::string code = state(m).code;
    std::optional<Row> row;
    Row sought;
    int way = static_cast<int>(random_.Below(3));
    if (way == 2 && (!kind(m, c).namesRecord || kind(m, c).grandchild)) way = 1;
    const Rows visible = Visible(m, c);
    bool other = false;
    // A set Find hides rows that a Find of every key still finds.
    const Rows findable = s.filtered && !kind(m, c).grandchild ? s.rows : visible;
    if (way == 0 && !findable.empty()) {
      row = findable[random_.Below(findable.size())];
      sought = *row;
    } else if (way == 1 || way == 0) {
      const std::optional<Row> missing = family_.RandomRow(random_, model_, m, c, true, Reserved(m, c), nullptr);
      // A grandchild's key starts with its master's current row.
      const std::string under = kind(m, c).grandchild ? Under(*state(m).children[c - 1].current) : "";
      const auto deleted = std::find_if(s.deleted.begin(), s.deleted.end(),
                                        [&](const std::string& key) { return key.rfind(under, 0) == 0; });
      if (deleted != s.deleted.end()) {
        for (const Row& r : model_.StoredRows(m, c, code))
          if (r.key == *deleted) sought = r;
        // A new row may have taken the deleted row's number.
        for (const Row& r : findable)
          if (r.key == sought.key) row = r;
      } else if (missing && !kind(m, c).numbered) {
        sought = *missing;
      } else {
        sought.key = under + "9999";
        sought.code = "A";
      }
    } else {
      for (const auto& [key, record] : model_.db.records[m]) {
        if (key == state(m).code || record.rows[c].empty()) continue;
        code = key;
        sought = record.rows[c].front();
        other = true;
        if (random_.Chance(30)) break;
      }
      if (!other) sought.key = "9999", sought.code = "A";
    }
    std::set<std::string> expected = {s.editing ? unposted : Found(row.has_value())};
    // A row of another record: read through the master with nothing pending in it or its children,
    // refused naming the master otherwise.
    const bool through = other && !s.editing;
    if (through) {
      bool pending = state(m).state != State::Browse, maybe = false;
      for (const ChildState& cs : state(m).children) {
        pending = pending || cs.editing || cs.pending == Pending::Yes;
        maybe = maybe || cs.pending == Pending::Maybe;
      }
      expected.clear();
      if (pending || maybe) expected = {"pending " + kind(m, c).table, "pending " + kinds_[m].table};
      if (!pending) expected.insert("1");
    }
    const std::string answer = Ask([&] { return kept_[m].children[c].find(Text(code), sought); });
    try {
      Expect(Name(m, c) + " Find " + code + " " + sought.key, answer, expected);
    } catch (const Met&) {
      // The master's find of that record met the drop: it holds no record, its children no rows.
      if (through) Follow(m, "");
      throw;
    }
    if (s.editing || answer.rfind("pending", 0) == 0) return;
    if (through) {
      Follow(m, code);
      const Row shown = kept_[m].children[c].get();
      Require(shown == sought, Name(m, c) + " found " + Show(shown) + " for " + Show(sought));
      state(m).children[c].current = sought.key;
      return;
    }
    s.filtered = false;
    s.current.reset();
    if (row) {
      const Row shown = kept_[m].children[c].get();
      Require(shown == *row, Name(m, c) + " found " + Show(shown) + " for " + Show(*row));
      s.current = row->key;
    }
  }

  // Open: reads the rows again while none is pending; a grandchild's, those under its master's
  // current row.
  void ChildOpen(int m, int c) {
    ChildState& s = state(m).children[c];
    if (kind(m, c).grandchild && !s.editing && s.pending == Pending::No) {
      const std::string under = Under(*state(m).children[c - 1].current);
      s.held.clear();
      for (const Row& r : s.rows)
        if (r.key.rfind(under, 0) == 0) s.held.insert(r.key);
      s.synced = true;
    }
    const int g = Grandchild(m, c);
    if (g >= 0 && !s.editing && state(m).children[g].pending == Pending::No) state(m).children[g].synced = false;
    if (!s.editing) {
      s.filtered = false;
      s.closed = false;
    }
    // Keeping its rows, a grandchild answers whether it holds one under its master's current row.
    bool holds = !Visible(m, c).empty();
    if (kind(m, c).grandchild && s.synced) {
      const std::string under = Under(*state(m).children[c - 1].current);
      holds = std::any_of(s.held.begin(), s.held.end(), [&](const std::string& k) { return k.rfind(under, 0) == 0; });
    }
    const std::string answer = Ask(kept_[m].children[c].open);
    Expect(Name(m, c) + " Open", answer, {s.editing ? "unposted " + kind(m, c).table : Found(holds)});
    if (!s.editing) ReadCurrent(m, c);
  }

  void ChildApply(int m, int c) {
    ChildState& s = state(m).children[c];
    const std::string table = kind(m, c).table;
    std::set<std::string> expected = {"done"};
    // A child's confirmation covers its grandchild's rows too.
    const int g = Grandchild(m, c);
    const ChildState* under = g >= 0 ? &state(m).children[g] : nullptr;
    const Pending pending = under != nullptr && under->pending == Pending::Yes ? Pending::Yes
                            : under != nullptr && under->pending == Pending::Maybe && s.pending == Pending::No
                                ? Pending::Maybe
                                : s.pending;
    if (under != nullptr && under->editing)
      expected = {"unposted " + kind(m, g).table};
    else if (s.editing)
      expected = {"unposted " + table};
    else if (pending == Pending::Yes)
      expected = {"pending " + table};
    else if (pending == Pending::Maybe)
      expected.insert("pending " + table);
    const std::string answer = Do(kept_[m].children[c].apply);
    Expect(Name(m, c) + " ApplyUpdates", answer, expected);
    if (answer == "done") {
      s.pending = Pending::No;
      if (under != nullptr) state(m).children[g].pending = Pending::No;
    }
  }

  // ---- the host's transaction

  // Ends the records in progress, as a host finishing its work before a transaction's edge does:
  // each posted where nothing refuses it, else given up.
  void Settle() {
    for (std::size_t mm = 0; mm < kinds_.size(); ++mm) {
      const int m = static_cast<int>(mm);
      if (state(m).state == State::Browse) continue;
      state(m).frozen = false;
      for (std::size_t c = 0; c < kinds_[mm].children.size(); ++c)
        if (state(m).children[c].editing) ChildCancel(m, static_cast<int>(c));
      if (Postable(m) && random_.Chance(60))
        MasterPost(m);
      if (state(m).state != State::Browse) MasterCancel(m);
    }
  }

  // A record in progress: in insert or edit state, or a row of its children unposted or pending.
  bool InProgress(int m) const {
    if (state(m).state != State::Browse) return true;
    for (const ChildState& c : state(m).children)
      if (c.editing || c.pending != Pending::No) return true;
    return false;
  }

  // Starts the host's transaction, sometimes with records in progress, which the host then leaves
  // alone until the transaction ends: its Rollback takes none of them (see TakenBack).
  void Start() {
    if (random_.Chance(50)) Settle();
    Expect("StartTransaction", Do([&] { facade_.StartTransaction(); }), {"done"});
    transaction_ = true;
    snapshot_ = model_.db;
    touched_.clear();
    for (std::size_t m = 0; m < kinds_.size(); ++m) {
      state(static_cast<int>(m)).frozen = InProgress(static_cast<int>(m));
      if (state(static_cast<int>(m)).frozen) log_.push_back("   " + Name(static_cast<int>(m)) + " left in progress");
    }
  }

  // Commits, sometimes with records in progress, which stay so, to be posted after it.
  void Commit() {
    if (random_.Chance(50)) Settle();
    Expect("Commit", Do([&] { facade_.Commit(); }), {"done"});
    transaction_ = false;
    for (MasterState& s : model_.state) s.frozen = false;
    for (const auto& [m, code] : touched_) CheckStored(m, code);
  }

  // Takes back the transaction's saves: each kept master shows a stored record or none, as stored.
  void Rollback() {
    Expect("Rollback", Do([&] { facade_.Rollback(); }), {"done"});
    TakenBack();
  }

  // The transaction's saves taken back (its Rollback, or the end of a lost one).
  void TakenBack() {
    transaction_ = false;
    model_.db = snapshot_;
    for (std::size_t mm = 0; mm < kinds_.size(); ++mm) {
      const int m = static_cast<int>(mm);
      MasterState& s = state(m);
      // A record in progress since before the transaction, whose module worked not inside it,
      // stays as it was.
      if (s.frozen) {
        s.frozen = false;
        CheckShown(m);
        continue;
      }
      s.state = State::Browse;
      const std::string current = kept_[m].code();
      Require(current.empty() || model_.Stored(m, current) != nullptr,
              Name(m) + " shows " + current + ", which the rollback took back");
      Follow(m, current);
      if (!s.opened) continue;
      CheckShown(m);
    }
    for (const auto& [m, code] : touched_) CheckStored(m, code);
  }

  // ---- a dropped connection

  // The server drops the facade's connection, and one call meets the drop: a master's Post of its
  // record in progress, its Delete, its Find, a child's entry (a row's Post or Delete, an
  // instalment's cancellation, a Find, an Open, a move), an entry that writes by statement, the
  // host's StartTransaction or its Commit (with records in progress or after the host ended
  // them). A call that reads or writes names the lost connection; one that does neither answers
  // as ever, and the host's next StartTransaction or Commit meets the drop. Outside a transaction
  // nothing else changed, and the next call reads the database again; a child whose read met the
  // drop lists its rows again at its next move. Inside one the transaction is lost: nothing of it
  // stays stored, a save and StartTransaction are refused naming the loss, and its Commit (which
  // raises) or Rollback ends it as a Rollback does.
  void Drop() {
    std::vector<int> posts, finds;
    for (std::size_t mm = 0; mm < kinds_.size(); ++mm) {
      const int m = static_cast<int>(mm);
      if (state(m).frozen) continue;
      if (state(m).state == State::Browse && Unposted(m).empty())
        finds.push_back(m);
      else if (Postable(m))
        posts.push_back(m);
    }
    std::vector<std::function<void()>> entries = ChildDrops();
    const std::size_t way = random_.Below(5);
    if (way == 2 && transaction_ && random_.Chance(50)) Settle();
    drop_();
    log_.push_back("   the connection drops");
    bool met = true;
    try {
      if (way == 0 && !posts.empty()) {
        DroppedPost(posts[random_.Below(posts.size())]);
      } else if (way == 1 && !finds.empty()) {
        DroppedFind(finds[random_.Below(finds.size())]);
      } else if (way >= 3 && !entries.empty()) {
        entries[random_.Below(entries.size())]();
        met = false;
      } else if (transaction_) {
        Expect("Commit", Do([&] { facade_.Commit(); }), {"lost"});
        return TakenBack();
      } else {
        Expect("StartTransaction", Do([&] { facade_.StartTransaction(); }), {"lost"});
      }
    } catch (const Met&) {
      met = true;
    }
    if (!met) {
      log_.push_back("   (the call met no drop)");
      if (transaction_) {
        Expect("Commit", Do([&] { facade_.Commit(); }), {"lost"});
        return TakenBack();
      }
      Expect("StartTransaction", Do([&] { facade_.StartTransaction(); }), {"lost"});
    }
    if (transaction_) {
      reread_.reset();
      return LostTransaction();
    }
    if (reread_) {
      const auto [m, c] = *reread_;
      reread_.reset();
      if (kind(m, c).navigable) ChildList(m, c);
    }
    Reconnected();
  }

  // The child entries a drop may meet, each as the step it is drawn as, knowing whether it meets
  // the drop: those that write at once (a row's audit row, its own row, a statement) and the
  // reads of a record with nothing waiting meet it; moves among the rows held do not.
  std::vector<std::function<void()>> ChildDrops() {
    std::vector<std::function<void()>> entries;
    for (std::size_t mm = 0; mm < kinds_.size(); ++mm) {
      const int m = static_cast<int>(mm);
      const MasterState& s = state(m);
      if (!s.opened || s.frozen) continue;
      const bool writing = s.state != State::Browse;
      const bool quiet = Quiet(m);
      if (quiet)
        for (std::size_t i = 0; i < kept_[m].commands.size(); ++i) {
          const Command& command = kept_[m].commands[i];
          if (!command.onRow || s.children[command.child].current)
            entries.push_back([this, m, i] { Meeting(Meets::Yes, [&] { MasterCommand(m, static_cast<int>(i)); }); });
        }
      if (!writing && !s.code.empty() && Unposted(m).empty())
        entries.push_back([this, m] { Meeting(Meets::Yes, [&] { MasterDelete(m); }); });
      for (std::size_t cc = 0; cc < s.children.size(); ++cc) {
        const int c = static_cast<int>(cc);
        const ChildState& cs = s.children[c];
        const ChildKind& k = kind(m, c);
        if (k.grandchild || cs.closed || cs.filtered) continue;
        const int g = Grandchild(m, c);
        if (g >= 0 && s.children[g].editing) continue;
        if (cs.editing) {
          // A row's Post with an audit row writes it; one without may read its codes.
          entries.push_back([this, m, c] {
            Meeting(kind(m, c).audit.empty() ? Meets::Maybe : Meets::Yes, [&] { ChildPost(m, c); });
          });
          continue;
        }
        if (cs.current) {
          const bool atOnce = family_.DeletesAtOnce(model_, m, c);
          if (writing || (atOnce && !s.code.empty() && cs.pending == Pending::No))
            entries.push_back([this, m, c, atOnce] {
              const bool stored = !CurrentRow(m, c).stored.empty();
              // Else it may read (a settlement's sum, the rows below it) before the deletion waits.
              Meeting(!kind(m, c).audit.empty() || (atOnce && stored) ? Meets::Yes : Meets::Maybe,
                      [&] { ChildDelete(m, c); });
            });
          if (kept_[m].children[c].cancelDue && !CurrentRow(m, c).cancelled)
            entries.push_back([this, m, c] { Meeting(Meets::Yes, [&] { ChildCancelDue(m, c); }); });
        }
        if (k.navigable) entries.push_back([this, m, c] { Meeting(Meets::No, [&] { ChildMove(m, c); }); });
        // A look-up or an Open with nothing waiting reads the database.
        if (quiet) {
          if (k.finds)
            entries.push_back([this, m, c] {
              reread_ = {m, c};
              Meeting(Meets::Maybe, [&] { ChildFind(m, c); });
            });
          if (k.opens)
            entries.push_back([this, m, c] {
              reread_ = {m, c};
              Meeting(Meets::Yes, [&] { ChildOpen(m, c); });
            });
        }
      }
    }
    return entries;
  }

  // Runs Step with its first call meeting the drop as Meets says; a read that met it leaves the
  // child's current row unknown until it lists its rows again.
  void Meeting(Meets meets, const std::function<void()>& step) {
    meets_ = meets;
    try {
      step();
    } catch (const Met&) {
      if (reread_) state(reread_->first).children[reread_->second].current.reset();
      throw;
    }
    meets_.reset();
    reread_.reset();
  }

  // The record in progress would be stored: nothing unposted, nothing its checks refuse.
  bool Postable(int m) const {
    return Unposted(m).empty() && family_.PostExpected(model_, m) == std::set<std::string>{"done"};
  }

  // Outside a transaction the record waits in its module to be posted again (a new one's code
  // drawn again by the next save), but a registry's, given up as at a refusal; inside one, the end
  // of the lost transaction takes it out.
  void DroppedPost(int m) {
    MasterState& s = state(m);
    Expect(Name(m) + " Post " + (s.state == State::Insert ? "new" : s.code), Do(kept_[m].post), {"lost"});
    if (transaction_) return;
    // A registry gives the record up, as at a refusal.
    if (kinds_[m].registry) return GaveUp(m);
    if (s.state == State::Insert) s.code.clear();
    ReadCode(m);
    s.refusedPost = true;
  }

  // After the call that met the drop outside a transaction, the next read finds what is stored
  // (and connects the facade again, for the next drop to meet).
  void Reconnected() {
    // Sometimes a kept child's look-up is that read: its rows, held over the connection lost,
    // are read again over the new one.
    for (std::size_t mm = 0; mm < kinds_.size() && random_.Chance(50); ++mm) {
      const int m = static_cast<int>(mm);
      if (!state(m).opened || !Quiet(m)) continue;
      for (std::size_t cc = 0; cc < kinds_[m].children.size(); ++cc) {
        const int c = static_cast<int>(cc);
        ChildState& s = state(m).children[c];
        if (!kind(m, c).finds || kind(m, c).grandchild || s.closed || s.filtered || s.rows.empty()) continue;
        const Row row = s.rows[random_.Below(s.rows.size())];
        Expect(Name(m, c) + " Find " + state(m).code + " " + row.key,
               Ask([&] { return kept_[m].children[c].find(Text(state(m).code), row); }), {"1"});
        const Row shown = kept_[m].children[c].get();
        Require(shown == row, Name(m, c) + " found " + Show(shown) + " for " + Show(row));
        s.current = row.key;
        return;
      }
    }
    for (std::size_t mm = 0; mm < kinds_.size(); ++mm)
      if (!model_.db.records[mm].empty() && random_.Chance(50))
        return CheckStored(static_cast<int>(mm), model_.db.records[mm].begin()->first);
    CheckStored(0, "X0000000001");
  }

  // The module holds no record; outside a transaction the host's next Find finds a stored record.
  void DroppedFind(int m) {
    std::string code = "X0000000001";
    const bool stored = !model_.db.records[m].empty() && random_.Chance(80);
    if (stored) {
      auto it = model_.db.records[m].begin();
      std::advance(it, static_cast<long>(random_.Below(model_.db.records[m].size())));
      code = it->first;
    }
    state(m).opened = true;
    Expect(Name(m) + " Find " + code, Ask([&] { return kept_[m].find(Text(code)); }), {"lost"});
    // The module holds no record then, nor its children any rows.
    Follow(m, "");
    if (!transaction_) CheckShown(m);
    if (transaction_) return;
    Expect(Name(m) + " Find " + code, Ask([&] { return kept_[m].find(Text(code)); }), {Found(stored)});
    Follow(m, stored ? code : "");
    CheckShown(m);
  }

  // A save of the lost transaction and a start are refused; the host ends it.
  void LostTransaction() {
    for (std::size_t mm = 0; mm < kinds_.size(); ++mm) {
      const int m = static_cast<int>(mm);
      if (state(m).state == State::Browse || state(m).frozen || kinds_[m].registry || !Postable(m) ||
          !random_.Chance(50))
        continue;
      Expect(Name(m) + " Post " + (state(m).state == State::Insert ? "new" : state(m).code), Do(kept_[m].post),
             {"lost"});
    }
    Expect("StartTransaction", Do([&] { facade_.StartTransaction(); }), {"lost"});
    if (random_.Chance(50)) {
      Expect("Commit", Do([&] { facade_.Commit(); }), {"lost"});
      TakenBack();
    } else {
      Rollback();
    }
  }

  const Family& family_;
  const std::vector<MasterKind>& kinds_;
  daruz::IFinanceiro& facade_;
  std::function<void()> drop_;
  std::function<void(const std::string&)> other_;
  Random random_;
  Model model_;
  std::vector<MasterModule> kept_, read_;
  Database snapshot_;
  bool transaction_ = false;
  std::set<std::pair<int, std::string>> touched_;
  std::vector<std::string> log_;
  std::string message_;
  // Set while a drop waits for the next call (see Meeting), and the child whose read it is.
  std::optional<Meets> meets_;
  std::optional<std::pair<int, int>> reread_;
};

// The "#" lines of isql-fb's answer to Sql on the database at Path, trimmed and sorted; the whole
// output when there is none.
std::vector<std::string> IsqlLines(const std::string& path, const std::string& sql) {
  int status = 0;
  const std::string out =
      RunCommand("isql-fb -q -ch UTF8 -user SYSDBA '" + path + "' 2>&1 <<'EOF'\n" + sql + "EOF\n", status);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t mark = line.find_first_not_of(' ');
    if (mark == std::string::npos || line[mark] != '#') continue;
    line = line.substr(mark);
    lines.push_back(line.substr(0, line.find_last_not_of(" \r") + 1));
  }
  if (lines.empty()) lines.push_back(out);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines of A not in B, one per line.
std::string Missing(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> missing;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(missing));
  std::string text;
  for (const std::string& line : missing) text += "  " + line + "\n";
  return text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

std::vector<std::uint32_t> Seeds() {
  std::vector<std::uint32_t> seeds = {1, 2, 3, 4};
  if (const char* extra = std::getenv("DARUZ_RANDOM_SEEDS")) {
    std::istringstream in(extra);
    for (std::string seed; std::getline(in, seed, ',');)
      if (!seed.empty()) seeds.push_back(static_cast<std::uint32_t>(std::stoul(seed)));
  }
  return seeds;
}

std::string SeedName(const ::testing::TestParamInfo<std::uint32_t>& seed) { return std::to_string(seed.param); }

void RunFamily(const Family& family, const std::function<daruz::IPtr<daruz::IFinanceiro>(const std::string&)>& open,
               std::uint32_t seed) {
  const char* steps = std::getenv("DARUZ_RANDOM_STEPS");
  const int n = steps != nullptr ? std::atoi(steps) : family.DefaultSteps();
  EmbeddedDatabase database(SchemaScripts() + family.Fixture());
  database.DisableForcedWrites();
  daruz::IPtr<daruz::IFinanceiro> facade = open(database.Path());
  Sequence sequence(
      family, *facade,
      [&database] { database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection"); },
      [&database](const std::string& sql) { database.ExecuteScript(sql); }, seed);
  const std::string which = "The sequence (" + family.Name() + ", seed " + std::to_string(seed) + "):\n";
  bool agreed = true;
  try {
    sequence.Run(n);
  } catch (const Disagreement& e) {
    agreed = false;
    ADD_FAILURE() << e.what() << "\n" << which << Joined(sequence.Log());
  } catch (const daruz::Exception& e) {
    agreed = false;
    ADD_FAILURE() << "raised " << e.what() << "\n" << which << Joined(sequence.Log());
  }
  facade->Close();
  database.Detach();
  ::testing::Test::RecordProperty("calls", static_cast<int>(sequence.Log().size()));
  ::testing::Test::RecordProperty(
      "drops", static_cast<int>(std::count(sequence.Log().begin(), sequence.Log().end(), "   the connection drops")));
  if (!agreed) return;
  const std::vector<std::string> stored = IsqlLines(database.Path(), Sequence::Dump(family));
  const std::vector<std::string> expected = sequence.Expected();
  EXPECT_EQ(stored, expected) << "stored, not in the model:\n"
                              << Missing(stored, expected) << "in the model, not stored:\n"
                              << Missing(expected, stored) << which << Joined(sequence.Log());
}

}  // namespace random_host
