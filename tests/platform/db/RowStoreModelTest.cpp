// The row store against a plain model of what it should show, under long random runs of
// appends, inserts before a row, edits, deletions, reverts, cancels, merges of rows or of some of
// a row's columns (for good or into a journal a rollback restores) and marks gone back to or
// dropped, and over a store emptied and filled again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "DbTestUtil.h"
#include "RowStoreIds.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/db/RowStore.h"

namespace {

using Values = std::vector<int>;  // a label naming the row, an indexed key and a plain value

enum class State { Live, Deleted, Kept, Gone };  // Kept: a deletion merged into a journal

struct ModelRow {
  RowId id = kNoRow;
  State state = State::Live;
  TUpdateStatus status = TUpdateStatus::usUnmodified;
  Values values;
  std::optional<Values> original;
};

// The rows the store holds, or may get back, in natural order: rows out of the orders keep their
// place, for a revert, a restored journal or a mark to bring them back there.
using Model = std::vector<ModelRow>;

struct JournalEntry {
  RowId id;
  TUpdateStatus status;
  std::optional<Values> original;
};

// A mark, or a journal that merges go into while it is the innermost; they nest.
struct Scope {
  bool mark = false;
  RowStore::Mark storeMark;
  Model saved;
  RowStore::MergeJournal journal;
  std::vector<JournalEntry> entries;
};

std::vector<Variant> Cells(const Values& values) {
  return {Variant(values[0]), Variant(values[1]), Variant(values[2])};
}

Values ValuesOf(std::span<const Variant> cells) {
  return {cells[0].ToInt32(), cells[1].ToInt32(), cells[2].ToInt32()};
}

const char* StatusName(TUpdateStatus status) {
  switch (status) {
    case TUpdateStatus::usUnmodified: return "unmodified";
    case TUpdateStatus::usModified: return "modified";
    case TUpdateStatus::usInserted: return "inserted";
    case TUpdateStatus::usDeleted: return "deleted";
  }
  return "?";
}

bool Present(const ModelRow& row) { return row.state == State::Live || row.state == State::Deleted; }

// The first difference between the store and the model; empty when none.
std::string Difference(const RowStore& store, const Model& model, int byKey) {
  std::ostringstream out;
  const auto label = [&store](RowId row) {
    return store.Exists(row) ? std::to_string(store.Value(row, 0).ToInt32()) : std::string("?");
  };
  std::vector<RowId> live, changed;
  for (const ModelRow& row : model) {
    if (row.state == State::Live) live.push_back(row.id);
    if (Present(row) && row.status != TUpdateStatus::usUnmodified) changed.push_back(row.id);
  }
  const RowOrder natural = store.Order(RowStore::kNaturalOrder);
  if (std::vector<RowId>(natural.begin(), natural.end()) != live || store.Count() != static_cast<int>(live.size())) {
    out << "natural order:";
    for (RowId row : natural) out << ' ' << label(row) << (store.IsLive(row) ? "" : "(not live)");
    return out.str();
  }
  std::set<std::int64_t> places;
  for (const ModelRow& row : model) {
    if (!Present(row)) continue;
    if (!places.insert(RowStoreTestAccess::Place(store, row.id)).second)
      return "row " + std::to_string(row.values[0]) + " shares its place";
  }
  for (const ModelRow& row : model) {
    const std::string name = "row " + std::to_string(row.values[0]);
    if (store.Exists(row.id) != Present(row) || store.IsLive(row.id) != (row.state == State::Live))
      return name + " is " + (store.IsLive(row.id) ? "live" : store.Exists(row.id) ? "deleted" : "gone");
    if (!Present(row)) continue;
    if (store.Status(row.id) != row.status) return name + " is " + StatusName(store.Status(row.id));
    if (ValuesOf(store.Values(row.id)) != row.values) return name + " has other values";
    if (ValuesOf(store.OriginalValues(row.id)) != row.original.value_or(row.values))
      return name + " has other original values";
  }
  if (store.ChangedRows() != changed) return "change log in another order";
  std::vector<RowId> byKeyExpected = live;
  std::stable_sort(byKeyExpected.begin(), byKeyExpected.end(),
                   [&store](RowId a, RowId b) { return store.Value(a, 1).ToInt32() < store.Value(b, 1).ToInt32(); });
  const RowOrder keyed = store.Order(byKey);
  if (std::vector<RowId>(keyed.begin(), keyed.end()) != byKeyExpected) return "index order";
  return {};
}

class RandomRun : SeededRun {
 public:
  explicit RandomRun(std::uint32_t seed) : SeededRun(seed), store_(3) {
    byKey_ = store_.AddIndex({{1, false, false}}, false);
    LoadRows();
  }

  // Runs `steps` operations, checking the store against the model after each; the first
  // difference ends the run with the operations that led to it.
  void Run(int steps) {
    RunSteps(steps, [this](int) {
      Step();
      // A row gone for good comes back only with a mark's copy of the model.
      std::erase_if(model_, [](const ModelRow& row) { return row.state == State::Gone; });
      return Difference(store_, model_, byKey_);
    });
  }

  // Runs `steps` operations as Run does; every `every`-th of them empties the store instead (its
  // marks and journals end with its rows, and no id of theirs names a row after) and loads rows
  // again, so the rows that come take the places and storage the emptied ones left.
  void RunEmptying(int steps, int every) {
    RunSteps(steps, [this, every](int step) {
      if (step % every != every - 1) {
        Step();
        std::erase_if(model_, [](const ModelRow& row) { return row.state == State::Gone; });
      } else {
        Note("empty and load");
        std::vector<RowId> before;
        for (const ModelRow& row : model_) before.push_back(row.id);
        store_.Empty(true);
        if (store_.Marked()) return std::string("a mark outlived the rows");
        scopes_.clear();
        model_.clear();
        for (const RowId id : before)
          if (store_.Exists(id)) return "an emptied row's id names row " + std::to_string(store_.Value(id, 0).ToInt32());
        LoadRows();
      }
      return Difference(store_, model_, byKey_);
    });
  }

 private:
  void LoadRows() {
    for (int i = 0; i < 12; ++i) {
      const Values values{++label_, static_cast<int>(Draw(8)), 0};
      model_.push_back({store_.Load(Cells(values)), State::Live, TUpdateStatus::usUnmodified, values, {}});
    }
  }

  // A live row (or, with `changed`, a row with a pending change) drawn at random; nullptr when none.
  ModelRow* Pick(bool changed) {
    std::vector<ModelRow*> candidates;
    for (ModelRow& row : model_) {
      const bool fits = changed ? Present(row) && row.status != TUpdateStatus::usUnmodified : row.state == State::Live;
      if (fits) candidates.push_back(&row);
    }
    return candidates.empty() ? nullptr : candidates[Draw(static_cast<std::uint32_t>(candidates.size()))];
  }

  // The model row of an id; nullptr when the model has none (gone, or added after a mark gone back to).
  ModelRow* Find(RowId id) {
    const auto at = std::find_if(model_.begin(), model_.end(), [id](const ModelRow& row) { return row.id == id; });
    return at == model_.end() ? nullptr : &*at;
  }

  static std::string Name(const ModelRow& row) { return "#" + std::to_string(row.values[0]); }


  Scope* InnermostJournal() { return !scopes_.empty() && !scopes_.back().mark ? &scopes_.back() : nullptr; }

  void Step() {
    std::uint32_t kind = Draw(100);
    // Past 60 live rows, rows go instead of coming: the store stays small and dense.
    const auto live = std::count_if(model_.begin(), model_.end(), [](const ModelRow& r) { return r.state == State::Live; });
    if (kind < 28 && live > 60) kind += 28;
    if (kind < 12) {
      const Values values{++label_, static_cast<int>(Draw(8)), 0};
      Note("append #" + std::to_string(values[0]) + " key " + std::to_string(values[1]));
      model_.push_back({store_.Append(Cells(values)), State::Live, TUpdateStatus::usInserted, values, {}});
    } else if (kind < 28) {
      // Now and then a run of rows, each before the one added last, until the numbers between
      // two rows run out.
      const ModelRow* before = Pick(false);
      const int count = Draw(8) == 0 ? 17 : 1;
      for (int i = 0; i < count && before != nullptr; ++i) {
        const Values values{++label_, static_cast<int>(Draw(8)), 0};
        Note("insert #" + std::to_string(values[0]) + " before " + Name(*before));
        const RowId id = store_.InsertBefore(before->id, Cells(values));
        const auto at = model_.insert(model_.begin() + (before - model_.data()),
                                      {id, State::Live, TUpdateStatus::usInserted, values, {}});
        before = &*at;
      }
    } else if (kind < 40) {
      ModelRow* row = Pick(false);
      if (row == nullptr) return;
      // The key, or now and then the plain value.
      const int column = Draw(3) == 0 ? 2 : 1;
      const int value = static_cast<int>(Draw(8));
      Note("edit " + Name(*row) + (column == 1 ? " key " : " value ") + std::to_string(value));
      Values values = row->values;
      values[static_cast<std::size_t>(column)] = value;
      store_.Update(row->id, Cells(values));
      if (row->status == TUpdateStatus::usUnmodified) {
        row->original = row->values;
        row->status = TUpdateStatus::usModified;
      }
      row->values = values;
    } else if (kind < 56) {
      ModelRow* row = Pick(false);
      if (row == nullptr) return;
      Note("delete " + Name(*row));
      store_.Delete(row->id);
      if (row->status == TUpdateStatus::usInserted) {
        Forget(*row);
      } else {
        row->state = State::Deleted;
        row->status = TUpdateStatus::usDeleted;
      }
    } else if (kind < 62) {
      ModelRow* row = Pick(true);
      if (row == nullptr) return;
      Note("revert " + Name(*row));
      store_.RevertRow(row->id);
      Revert(*row);
    } else if (kind < 64) {
      Note("cancel changes");
      store_.CancelChanges();
      for (ModelRow& row : model_)
        if (Present(row) && row.status != TUpdateStatus::usUnmodified) Revert(row);
    } else if (kind < 68) {
      Scope* journal = InnermostJournal();
      Note(journal ? "merge into the journal" : "merge");
      store_.MergeChanges(journal ? &journal->journal : nullptr);
      for (ModelRow& row : model_)
        if (Present(row) && row.status != TUpdateStatus::usUnmodified) Merge(row, journal);
    } else if (kind < 72) {
      ModelRow* row = Pick(true);
      if (row == nullptr) return;
      Scope* journal = InnermostJournal();
      Note("merge " + Name(*row) + (journal ? " into the journal" : ""));
      store_.MergeRow(row->id, journal ? &journal->journal : nullptr);
      Merge(*row, journal);
    } else if (kind < 75) {
      ModelRow* row = Pick(true);
      if (row == nullptr) return;
      // The key, the plain value or both.
      const std::uint32_t which = Draw(3);
      const std::vector<int> columns = which == 0 ? std::vector<int>{1} : which == 1 ? std::vector<int>{2}
                                                                                      : std::vector<int>{2, 1};
      Scope* journal = InnermostJournal();
      Note("merge " + std::string(which == 0 ? "the key" : which == 1 ? "the value" : "both columns") + " of " +
           Name(*row) + (journal ? " into the journal" : ""));
      store_.MergeColumns(row->id, columns, journal ? &journal->journal : nullptr);
      MergeColumns(*row, columns, journal);
    } else if (kind < 78) {
      if (scopes_.size() >= 6) return;
      Scope& scope = scopes_.emplace_back();
      scope.mark = true;
      scope.storeMark = store_.SetMark();
      scope.saved = model_;
      Note("set mark " + std::to_string(scopes_.size()));
    } else if (kind < 86) {
      // A mark, the innermost one most of the time; the scopes set after it end with it.
      std::vector<std::size_t> marks;
      for (std::size_t i = 0; i < scopes_.size(); ++i)
        if (scopes_[i].mark) marks.push_back(i);
      if (marks.empty()) return;
      const std::size_t at = Draw(3) == 0 ? marks[Draw(static_cast<std::uint32_t>(marks.size()))] : marks.back();
      const bool back = Draw(2) == 0;
      Note((back ? "back to mark " : "drop mark ") + std::to_string(at + 1));
      if (back) {
        store_.BackToMark(scopes_[at].storeMark);
        model_ = scopes_[at].saved;
      } else {
        store_.DropMark(scopes_[at].storeMark);
      }
      scopes_.erase(scopes_.begin() + static_cast<std::ptrdiff_t>(at), scopes_.end());
    } else if (kind < 92) {
      if (scopes_.size() >= 6) return;
      scopes_.emplace_back();
      Note("journal " + std::to_string(scopes_.size()));
    } else {
      Scope* journal = InnermostJournal();
      if (journal == nullptr) return;
      const bool restore = Draw(2) == 0;
      Note(restore ? "restore the journal" : "keep the journal's merges");
      if (restore) {
        store_.RestoreMerged(journal->journal);
        for (auto entry = journal->entries.rbegin(); entry != journal->entries.rend(); ++entry) Restore(*entry);
      }
      scopes_.pop_back();
    }
  }

  static void Forget(ModelRow& row) {
    row.state = State::Gone;
    row.status = TUpdateStatus::usUnmodified;
    row.original.reset();
  }

  static void Revert(ModelRow& row) {
    switch (row.status) {
      case TUpdateStatus::usUnmodified:
        return;
      case TUpdateStatus::usInserted:
        Forget(row);
        return;
      case TUpdateStatus::usModified:
      case TUpdateStatus::usDeleted:
        if (row.original) row.values = *row.original;
        row.original.reset();
        row.state = State::Live;
        row.status = TUpdateStatus::usUnmodified;
        return;
    }
  }

  static void Merge(ModelRow& row, Scope* journal) {
    if (row.status == TUpdateStatus::usUnmodified) return;
    if (journal) journal->entries.push_back({row.id, row.status, row.original});
    if (row.status == TUpdateStatus::usDeleted) {
      if (journal) {
        row.state = State::Kept;
        row.status = TUpdateStatus::usUnmodified;
        row.original.reset();
      } else {
        Forget(row);
      }
      return;
    }
    row.status = TUpdateStatus::usUnmodified;
    row.original.reset();
  }

  // Only a modified row takes its columns' values as its originals; it has no change left when
  // they are all its originals.
  static void MergeColumns(ModelRow& row, const std::vector<int>& columns, Scope* journal) {
    if (row.status != TUpdateStatus::usModified) return;
    if (journal) journal->entries.push_back({row.id, row.status, row.original});
    for (const int column : columns)
      (*row.original)[static_cast<std::size_t>(column)] = row.values[static_cast<std::size_t>(column)];
    if (*row.original == row.values) {
      row.status = TUpdateStatus::usUnmodified;
      row.original.reset();
    }
  }

  // What a restored journal entry makes of its row: inserted again (forgotten when deleted
  // since), modified again against its first originals (deleted since: deleted against them),
  // deleted again.
  void Restore(const JournalEntry& entry) {
    ModelRow* found = Find(entry.id);
    if (found == nullptr || found->state == State::Gone) return;
    ModelRow& row = *found;
    if (row.state == State::Kept) {
      if (entry.status != TUpdateStatus::usDeleted) return;
      row.state = State::Deleted;
      row.status = TUpdateStatus::usDeleted;
      row.original = entry.original;
      return;
    }
    if (entry.status == TUpdateStatus::usInserted) {
      if (row.state != State::Live) {
        Forget(row);
        return;
      }
      row.original.reset();
      row.status = TUpdateStatus::usInserted;
    } else if (entry.status == TUpdateStatus::usModified) {
      row.original = entry.original;
      if (row.status != TUpdateStatus::usDeleted) row.status = TUpdateStatus::usModified;
    }
  }

  RowStore store_;
  int byKey_ = 0;
  Model model_;
  std::vector<Scope> scopes_;
  int label_ = 0;
};

}  // namespace

// Thousands of random operations per seed: after each, the natural order holds the live rows in
// the model's order (an undone deletion back at its place, a new row just before the row it was
// inserted before, behind rows deleted there), no two rows the store holds share a place, and
// every row shows its state, values, original values, change-log order and index order.
TEST(RowStoreModelTest, RandomOperationsKeepTheStoreAsTheModel) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
    SCOPED_TRACE(seed);
    RandomRun(seed).Run(4000);
  }
}

// The same runs with the store emptied every so often: rows that come after take the places, ids
// and cells the emptied rows left, and show as the model's.
TEST(RowStoreModelTest, RandomOperationsOverAnEmptiedStoreKeepItAsTheModel) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 5u}) {
    SCOPED_TRACE(seed);
    RandomRun(seed).RunEmptying(4000, 150);
  }
}
