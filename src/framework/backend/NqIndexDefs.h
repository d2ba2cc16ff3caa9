#pragma once
// Index definitions of a temporary table: TNqIndexDefs, an owned collection of TNqIndexDef.
// The temporary-table component keeps one collection; business code that builds temporary
// tables fills it.
#include <cstdint>

#include "platform/Collection.h"
#include "platform/Events.h"
#include "platform/db/DbTypes.h"

// Same members in the same order as the platform's TIndexOption.
enum class TNqIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
using TNqIndexOptions = TEnumSet<TNqIndexOption>;

// Member by member; a value outside the enumeration raises Exception "IndexOption inválido".
TIndexOption NqIndexOptionToIndexOption(TNqIndexOption option);
TIndexOptions NqIndexOptionsToIndexOptions(TNqIndexOptions options);

class TNqIndexDefs;

// One index. Its name is the index name. One stored text serves both as the field list and,
// with ixExpression, as the expression. Every property write that changes something reports
// the change to the collection.
class TNqIndexDef : public TCollectionItem {
 public:
  DARUZ_CLASS_NAME(TNqIndexDef)
  explicit TNqIndexDef(TCollection* collection);
  // Joins owner (when not null) and takes name, fields and options as they are given
  // (stored directly, without the property rules below).
  TNqIndexDef(TNqIndexDefs* owner, const String& name, const String& fields, TNqIndexOptions options);

  const String& Name() const { return name_; }
  void SetName(const String& value);
  // The name; "<Primary>" for an unnamed primary index.
  String DisplayName() const override;

  TNqIndexOptions Options() const { return options_; }
  void SetOptions(TNqIndexOptions value);
  const String& Source() const { return source_; }
  // Exact comparison.
  void SetSource(const String& value);
  // The stored text when ixExpression is set, else "".
  String Expression() const;
  // Blanks removed; when the text differs, or is not empty while ixExpression is off,
  // ixExpression is set and the text stored.
  void SetExpression(const String& value);
  // "" when ixExpression is set, else the stored text.
  String Fields() const;
  // Blanks removed; when the text differs, or ixExpression is on, ixExpression is cleared and
  // the text stored.
  void SetFields(const String& value);
  const String& DescFields() const { return descFields_; }
  // Blanks removed; when it differs, a non-empty list sets ixDescending (an empty one clears
  // nothing) and is stored.
  void SetDescFields(const String& value);
  const String& CaseInsFields() const { return caseInsFields_; }
  // As SetDescFields, with ixCaseInsensitive.
  void SetCaseInsFields(const String& value);
  std::int32_t GroupingLevel() const { return groupingLevel_; }
  void SetGroupingLevel(std::int32_t value) { groupingLevel_ = value; }

  // From another TNqIndexDef, in one update of the collection: Options, name, Source,
  // Expression, Fields, GroupingLevel (not DescFields nor CaseInsFields). Anything else: the
  // platform's assignment.
  void Assign(TPersistent* source) override;

 private:
  String name_;
  String source_;
  String fieldExpression_;
  String descFields_;
  String caseInsFields_;
  TNqIndexOptions options_;
  std::int32_t groupingLevel_ = 0;
};

class TNqIndexDefs : public TOwnedCollection {
 public:
  DARUZ_CLASS_NAME(TNqIndexDefs)
  explicit TNqIndexDefs(TPersistent* owner);

  TNqIndexDef* Items(int index) const { return static_cast<TNqIndexDef*>(TCollection::Items(index)); }
  // A new definition at the end.
  TNqIndexDef* AddIndexDef();
  // A new definition with its name, then Fields, then Options set, in one update.
  TNqIndexDef* Add(const String& name, const String& fields, TNqIndexOptions options);

  // Fired (sender: the collection) after every change of an item and after adding or removing
  // items; inside BeginUpdate/EndUpdate once, at the end.
  TNotifyEvent OnUpdate;

 protected:
  void Update(TCollectionItem* item) override;
};
