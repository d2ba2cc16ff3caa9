/*
 * Keeps an ordered list of index definitions and splits the ";"-separated field lists they hold.
 * Searches by name or by field list walk the list from the front, ignore case and give the first
 * match. The list owns its definitions one by one on the heap, so a pointer handed out stays good
 * while others are added and ends with Delete or Clear.
 */
#include "platform/db/IndexDefs.h"

#include "platform/Strings.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"

std::vector<String> SplitFieldNames(StringView names) {
  std::vector<String> out;
  std::size_t start = 0;
  // The last pass may start at the very end and yield an empty name, which is dropped: "A; B;"
  // gives "A" and "B".
  while (start <= names.size()) {
    std::size_t end = names.find(u';', start);
    if (end == StringView::npos) end = names.size();
    String name = Trim(names.substr(start, end - start));
    if (!name.empty()) out.push_back(std::move(name));
    start = end + 1;
  }
  return out;
}

TIndexDef::TIndexDef(TIndexDefs* collection, const String& name, const String& fields, TIndexOptions options)
    : collection_(collection), name_(name), fields_(fields), options_(options) {}

TIndexDef* TIndexDefs::Items(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(u"Index out of range");
  return items_[index].get();
}

TIndexDef* TIndexDefs::AddIndexDef() {
  items_.push_back(std::make_unique<TIndexDef>(this, String(), String(), TIndexOptions{}));
  return items_.back().get();
}

TIndexDef* TIndexDefs::Add(const String& name, const String& fields, TIndexOptions options) {
  // An empty name skips the check, so several unnamed definitions can stand side by side.
  if (!name.empty() && IndexOf(name) >= 0) DatabaseErrorFmt(SDuplicateIndexName, {name});
  items_.push_back(std::make_unique<TIndexDef>(this, name, fields, options));
  return items_.back().get();
}

int TIndexDefs::IndexOf(StringView name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(items_[i]->Name(), name)) return i;
  return -1;
}

TIndexDef* TIndexDefs::FindIndexDef(StringView name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : items_[i].get();
}

TIndexDef* TIndexDefs::Find(StringView name) const {
  TIndexDef* def = FindIndexDef(name);
  if (!def) DatabaseErrorFmt(SIndexNotFound, {name});
  return def;
}

TIndexDef* TIndexDefs::GetIndexForFields(StringView fields) const {
  const std::vector<String> wanted = SplitFieldNames(fields);
  for (const auto& def : items_) {
    const std::vector<String> have = SplitFieldNames(def->Fields());
    // Order counts as well: "a; b" equals "A;B", but "B;A" does not.
    if (have.size() != wanted.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < have.size() && same; ++i) same = AnsiSameText(have[i], wanted[i]);
    if (same) return def.get();
  }
  return nullptr;
}

void TIndexDefs::Delete(int index) {
  // Called for its range check alone, which raises before erase can see a bad position.
  Items(index);
  items_.erase(items_.begin() + index);
}

void TIndexDefs::Clear() { items_.clear(); }
