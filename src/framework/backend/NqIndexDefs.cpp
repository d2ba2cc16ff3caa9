/*
 * Holds index definitions as collection items and translates their options into the platform's
 * set. The setters here compare first and call Changed only on a difference; the collection then
 * fires OnUpdate from Update. Field list and expression share one stored text, and ixExpression
 * decides which of the two it is, so the order in which text and options are set matters.
 */
#include "framework/backend/NqIndexDefs.h"

#include "framework/system/NqStrUtils.h"
#include "platform/Exceptions.h"

// Maps by name instead of casting, so the result does not depend on both enumerations keeping the
// same order. A value outside the enumeration matches no case and reaches the throw.
TIndexOption NqIndexOptionToIndexOption(TNqIndexOption option) {
  switch (option) {
    case TNqIndexOption::ixPrimary: return TIndexOption::ixPrimary;
    case TNqIndexOption::ixUnique: return TIndexOption::ixUnique;
    case TNqIndexOption::ixDescending: return TIndexOption::ixDescending;
    case TNqIndexOption::ixCaseInsensitive: return TIndexOption::ixCaseInsensitive;
    case TNqIndexOption::ixExpression: return TIndexOption::ixExpression;
    case TNqIndexOption::ixNonMaintained: return TIndexOption::ixNonMaintained;
  }
  throw Exception(u"IndexOption inválido");
}

TIndexOptions NqIndexOptionsToIndexOptions(TNqIndexOptions options) {
  TIndexOptions result;
  // A member left out of this list would be dropped silently, without the exception, so a new
  // option belongs here as well as in the switch.
  for (TNqIndexOption option : {TNqIndexOption::ixPrimary, TNqIndexOption::ixUnique, TNqIndexOption::ixDescending,
                                TNqIndexOption::ixCaseInsensitive, TNqIndexOption::ixExpression,
                                TNqIndexOption::ixNonMaintained})
    if (options.Contains(option)) result.Include(NqIndexOptionToIndexOption(option));
  return result;
}

// ---- TNqIndexDef

TNqIndexDef::TNqIndexDef(TCollection* collection) : TCollectionItem(collection) {}

TNqIndexDef::TNqIndexDef(TNqIndexDefs* owner, const String& name, const String& fields, TNqIndexOptions options)
    : TCollectionItem(owner), name_(name), fieldExpression_(fields), options_(options) {}

void TNqIndexDef::SetName(const String& value) {
  if (value == name_) return;
  name_ = value;
  Changed(false);
}

String TNqIndexDef::DisplayName() const {
  if (name_.empty() && options_.Contains(TNqIndexOption::ixPrimary)) return u"<Primary>";
  return name_;
}

// Replaces the whole set. Switching ixExpression here reinterprets the stored text without
// altering it: with "A;B" stored, setting the flag moves it from Fields() to Expression().
void TNqIndexDef::SetOptions(TNqIndexOptions value) {
  if (value == options_) return;
  options_ = value;
  Changed(false);
}

void TNqIndexDef::SetSource(const String& value) {
  if (value == source_) return;
  source_ = value;
  Changed(false);
}

String TNqIndexDef::Expression() const {
  return options_.Contains(TNqIndexOption::ixExpression) ? fieldExpression_ : String();
}

void TNqIndexDef::SetExpression(const String& value) {
  const String text = RemoveSpaces(value);
  // Equal text is still a change when the flag is off, because until now it was a field list. An
  // empty text over an empty one leaves the flag alone.
  if (text == fieldExpression_ && (text.empty() || options_.Contains(TNqIndexOption::ixExpression))) return;
  options_.Include(TNqIndexOption::ixExpression);
  fieldExpression_ = text;
  Changed(false);
}

String TNqIndexDef::Fields() const {
  return options_.Contains(TNqIndexOption::ixExpression) ? String() : fieldExpression_;
}

void TNqIndexDef::SetFields(const String& value) {
  const String text = RemoveSpaces(value);
  if (text == fieldExpression_ && !options_.Contains(TNqIndexOption::ixExpression)) return;
  options_.Exclude(TNqIndexOption::ixExpression);
  fieldExpression_ = text;
  Changed(false);
}

void TNqIndexDef::SetDescFields(const String& value) {
  const String text = RemoveSpaces(value);
  // An unchanged list returns before the options are touched, so writing "A" again does not bring
  // ixDescending back after SetOptions removed it.
  if (text == descFields_) return;
  if (!text.empty()) options_.Include(TNqIndexOption::ixDescending);
  descFields_ = text;
  Changed(false);
}

void TNqIndexDef::SetCaseInsFields(const String& value) {
  const String text = RemoveSpaces(value);
  if (text == caseInsFields_) return;
  if (!text.empty()) options_.Include(TNqIndexOption::ixCaseInsensitive);
  caseInsFields_ = text;
  Changed(false);
}

void TNqIndexDef::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TNqIndexDef*>(source);
  if (other == nullptr) {
    TCollectionItem::Assign(source);
    return;
  }
  if (other == this) return;
  TCollection* collection = Collection();
  if (collection != nullptr) collection->BeginUpdate();
  try {
    SetOptions(other->Options());
    SetName(other->Name());
    SetSource(other->Source());
    SetExpression(other->Expression());
    SetFields(other->Fields());
    SetGroupingLevel(other->GroupingLevel());
  } catch (...) {
    // BeginUpdate must be balanced on failure too, or the collection would go on holding back its
    // notifications.
    if (collection != nullptr) collection->EndUpdate();
    throw;
  }
  if (collection != nullptr) collection->EndUpdate();
}

// ---- TNqIndexDefs

TNqIndexDefs::TNqIndexDefs(TPersistent* owner)
    : TOwnedCollection(owner, [](TCollection* collection) { return new TNqIndexDef(collection); }) {}

TNqIndexDef* TNqIndexDefs::AddIndexDef() { return static_cast<TNqIndexDef*>(TCollection::Add()); }

TNqIndexDef* TNqIndexDefs::Add(const String& name, const String& fields, TNqIndexOptions options) {
  BeginUpdate();
  try {
    TNqIndexDef* def = AddIndexDef();
    def->SetName(name);
    def->SetFields(fields);
    // Options go last because SetFields clears ixExpression: "A+B" with ixExpression ends up as an
    // expression, while the reverse order would leave it a field list.
    def->SetOptions(options);
    EndUpdate();
    return def;
  } catch (...) {
    EndUpdate();
    throw;
  }
}

void TNqIndexDefs::Update(TCollectionItem* item) {
  TOwnedCollection::Update(item);
  FireEvent(OnUpdate, this);
}
