#pragma once
// Index definitions of an in-memory dataset.
#include <memory>
#include <vector>

#include "platform/db/DbTypes.h"

class TIndexDefs;

class TIndexDef {
 public:
  TIndexDef(TIndexDefs* collection, const String& name, const String& fields, TIndexOptions options);

  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  // ";"-separated field names.
  const String& Fields() const { return fields_; }
  void SetFields(const String& fields) { fields_ = fields; }
  // Fields sorted descending; empty with ixDescending means every field.
  const String& DescFields() const { return descFields_; }
  void SetDescFields(const String& fields) { descFields_ = fields; }
  // Fields compared ignoring case; empty with ixCaseInsensitive means every field.
  const String& CaseInsFields() const { return caseInsFields_; }
  void SetCaseInsFields(const String& fields) { caseInsFields_ = fields; }
  TIndexOptions Options() const { return options_; }
  void SetOptions(TIndexOptions options) { options_ = options; }
  // Kept for the definition's owner; in-memory datasets index field lists only.
  const String& Expression() const { return expression_; }
  void SetExpression(const String& expression) { expression_ = expression; }
  const String& Source() const { return source_; }
  void SetSource(const String& source) { source_ = source; }
  int GroupingLevel() const { return groupingLevel_; }
  void SetGroupingLevel(int level) { groupingLevel_ = level; }
  TIndexDefs* Collection() const { return collection_; }

 private:
  TIndexDefs* collection_;
  String name_, fields_, descFields_, caseInsFields_, expression_, source_;
  TIndexOptions options_;
  int groupingLevel_ = 0;
};

class TIndexDefs {
 public:
  TIndexDefs() = default;
  TIndexDefs(const TIndexDefs&) = delete;
  TIndexDefs& operator=(const TIndexDefs&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TIndexDef* Items(int index) const;
  TIndexDef* operator[](int index) const { return Items(index); }
  // A new empty definition.
  TIndexDef* AddIndexDef();
  TIndexDef* Add(const String& name, const String& fields, TIndexOptions options);
  // By name ignoring case; -1 / nullptr when none.
  int IndexOf(StringView name) const;
  TIndexDef* FindIndexDef(StringView name) const;
  // As FindIndexDef, else EDatabaseError "Index '%s' not found".
  TIndexDef* Find(StringView name) const;
  // The first definition whose field list equals fields (ignoring case), nullptr when none.
  TIndexDef* GetIndexForFields(StringView fields) const;
  void Delete(int index);
  void Clear();

 private:
  std::vector<std::unique_ptr<TIndexDef>> items_;
};

// Splits a ";"-separated list of names, dropping blanks around each and empty entries.
std::vector<String> SplitFieldNames(StringView names);
