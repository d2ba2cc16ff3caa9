/*
 * Models a database schema in memory as a tree: a database holds tables, generators and
 * procedures, tables hold their fields, constraints, indexes, triggers, checks and tuples, and
 * procedures hold their parameters. Items are created through their owner's add operations, which
 * give each one a pointer back to that owner. Status changes climb these pointers, and a foreign
 * key finds its target table by name through them. Searches walk the lists from the start, so
 * among items of equal name the first one answers. Tuple values are tied to the table's fields by
 * position alone, so field order matters until a tuple's text has been built.
 */
#include "framework/backend/NqDBSpecs.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// Names ignore the case of A-Z only.
bool SameName(StringView a, StringView b) { return SameText(a, b); }
// Follows the same case rule as SameName, so names that a search treats as equal are also equal to
// a sort and keep their relative order there.
bool NameLess(StringView a, StringView b) { return CompareText(a, b) < 0; }

[[noreturn]] void ListIndexError(int index) {
  throw EListError(u"List index out of bounds (%d)", {index});
}

// Places a new item by the add operations' rule and returns it. The list takes the item only
// when the position is valid; otherwise the item is freed before the error leaves.
template <class T>
T* PlaceItem(TDBObjectList* list, T* item, int position) {
  // Holds the item while the list call can still raise; it is released only after the list has
  // stored the pointer, so there is one owner at each moment.
  std::unique_ptr<T> guard(item);
  // With 3 items, -1 and 4 or more append, 0 to 3 insert (3 lands at the end as well), and -2
  // reaches Insert, which raises the index error.
  if (position == -1 || position > list->Count())
    list->Add(item);
  else
    list->Insert(position, item);
  return guard.release();
}

// Linear search shared by the typed lists. nameOf must return a view into the item's own string,
// not into a temporary, because the view is read after nameOf has returned. The result has the
// list's own item type, and is null when nothing matches.
template <class List, class Name>
auto FindByName(const List* list, StringView name, Name nameOf) -> decltype(list->Items(0)) {
  for (int i = 0; i < list->Count(); ++i)
    if (SameName(nameOf(list->Items(i)), name)) return list->Items(i);
  return nullptr;
}

// Raises the owner's status after a change of one of its items: unless the owner already
// reads removed, added or modified, equal gives equal and removed/added/modified give modified.
template <class Owner>
void RollUp(Owner* owner, TStatus value) {
  // An item may have no owner; its status then stays its own affair.
  if (owner == nullptr) return;
  const TStatus current = owner->Status();
  // These three states are final for a roll-up: an added table stays added when its fields are
  // marked, and an item reported equal later cannot cover up an earlier difference. Items
  // reporting equal, added, equal take the owner to equal, then modified, where it stays.
  if (current == TStatus::sRemoved || current == TStatus::sAdded || current == TStatus::sModified) return;
  switch (value) {
    case TStatus::sEqual:
      owner->SetStatus(TStatus::sEqual);
      break;
    case TStatus::sRemoved:
    case TStatus::sAdded:
    case TStatus::sModified:
      // Whatever happened to the item, its owner still exists and merely differs in content, so a
      // removed field makes its table modified, not removed.
      owner->SetStatus(TStatus::sModified);
      break;
    // Any other status says nothing about the owner and leaves it unchanged.
    default:
      break;
  }
}

// Decides where TDBCheckSpec::FieldName stops reading. Only unaccented letters, digits and the
// underscore count, so a space, a dot, a quote or an operator ends the name.
bool IsIdentChar(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The null mark of a tuple value, kept in the value line's object slot.
TObject* NullMark() {
  // Only the address matters: IsNull compares pointers, so one object serves the null values of
  // all tuples and has to live as long as the program.
  static TObject mark;
  return &mark;
}

}  // namespace

// ---- TDBObjectList

TDBObjectList::~TDBObjectList() { Clear(); }

// The range check that Delete relies on as well: an index below 0 or at Count and beyond raises
// before the list is touched.
TObject* TDBObjectList::Get(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return items_[static_cast<std::size_t>(index)];
}

int TDBObjectList::Add(TObject* item) {
  items_.push_back(item);
  return Count() - 1;
}

void TDBObjectList::Insert(int index, TObject* item) {
  // Unlike Get, this accepts an index equal to Count, which appends.
  if (index < 0 || index > Count()) ListIndexError(index);
  items_.insert(items_.begin() + index, item);
}

void TDBObjectList::Delete(int index) {
  TObject* item = Get(index);
  // The pointer leaves the list before the object is freed, so the list never holds a dangling
  // entry, not even while the item's destructor runs.
  items_.erase(items_.begin() + index);
  if (ownsObjects_) delete item;
}

void TDBObjectList::Clear() {
  std::vector<TObject*> items;
  // Emptying the member first means that a destructor looking back at this list finds it empty
  // instead of full of half-freed items. It also makes a second Clear, such as the destructor's,
  // harmless.
  items.swap(items_);
  if (ownsObjects_)
    for (TObject* item : items) delete item;
}

// Compares addresses, not names or content; -1 when the object is not in the list.
int TDBObjectList::IndexOf(const TObject* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Only the pointers move, so item pointers held elsewhere stay valid while positions obtained
// earlier do not. The sort is stable, and less must be a strict ordering that answers false for
// equal items.
void TDBObjectList::Sort(const std::function<bool(TObject* a, TObject* b)>& less) {
  std::stable_sort(items_.begin(), items_.end(), less);
}

// ---- lists with searches

TDBTableSpec* TDBTableSpecList::FindTable(StringView tableName) const {
  return FindByName(this, tableName, [](TDBTableSpec* t) -> StringView { return t->TableName; });
}

// For callers that cannot go on without the table: same search as FindTable, but a missing name
// raises instead of giving null.
TDBTableSpec* TDBTableSpecList::TableByName(StringView tableName) const {
  TDBTableSpec* table = FindTable(tableName);
  if (table == nullptr) throw Exception(u"Table " + String(tableName) + u" not found");
  return table;
}

int TDBConstraintFieldList::IndexOfFieldName(StringView fieldName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameName(Items(i)->FieldName, fieldName)) return i;
  return -1;
}

TDBConstraintField* TDBConstraintFieldList::FindByFieldName(StringView fieldName) const {
  const int i = IndexOfFieldName(fieldName);
  return i < 0 ? nullptr : Items(i);
}

TDBConstraintField* TDBConstraintFieldList::FindByReferenceFieldName(StringView referenceFieldName) const {
  return FindByName(this, referenceFieldName,
                    [](TDBConstraintField* f) -> StringView { return f->ReferenceFieldName; });
}

// Gives the names in list order, for example "ID, NAME" for two columns, and an empty string for
// an empty list.
String TDBConstraintFieldList::CommaText() const {
  String text;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) text += u", ";
    text += Items(i)->FieldName;
  }
  return text;
}

// Appends copies and keeps the entries already present; a null source changes nothing. A list of 2
// entries assigned to itself ends with 4.
void TDBConstraintFieldList::Assign(const TDBConstraintFieldList* fields) {
  if (fields == nullptr) return;
  // Counted first, so a list assigned to itself copies the entries it held before.
  const int count = fields->Count();
  for (int i = 0; i < count; ++i) {
    auto copy = std::make_unique<TDBConstraintField>();
    copy->Assign(fields->Items(i));
    Add(copy.release());
  }
}

// ---- TDBDatabaseSpec

TDBDatabaseSpec::TDBDatabaseSpec()
    : tables_(std::make_unique<TDBTableSpecList>()),
      generators_(std::make_unique<TDBGeneratorSpecList>()),
      procedures_(std::make_unique<TDBProcedureSpecList>()) {}

TDBDatabaseSpec::~TDBDatabaseSpec() = default;

// Does not look for an existing table of that name; FindTable with canCreate is the way to avoid a
// duplicate. Adding leaves the statuses of the database and its other tables alone.
TDBTableSpec* TDBDatabaseSpec::AddTable(const String& tableName, TObject* data, int position) {
  auto* table = new TDBTableSpec(this);
  table->TableName = tableName;
  table->Data = data;
  return PlaceItem(tables_.get(), table, position);
}

TDBGeneratorSpec* TDBDatabaseSpec::AddGenerator(const String& generatorName, TObject* data, int position) {
  auto* generator = new TDBGeneratorSpec(this);
  generator->GeneratorName = generatorName;
  generator->Data = data;
  return PlaceItem(generators_.get(), generator, position);
}

TDBProcedureSpec* TDBDatabaseSpec::AddProcedure(const String& procedureName, TObject* data, int position) {
  auto* procedure = new TDBProcedureSpec(this);
  procedure->ProcedureName = procedureName;
  procedure->Data = data;
  return PlaceItem(procedures_.get(), procedure, position);
}

// Data is used only for a table created here: one that is found keeps the Data it has. A created
// table goes to the end of the list, and without canCreate a missing name gives null. The
// generator, procedure, parameter and field searches work the same way.
TDBTableSpec* TDBDatabaseSpec::FindTable(const String& name, bool canCreate, TObject* data) {
  if (TDBTableSpec* table = tables_->FindTable(name)) return table;
  return canCreate ? AddTable(name, data, -1) : nullptr;
}

TDBGeneratorSpec* TDBDatabaseSpec::FindGenerator(const String& name, bool canCreate, TObject* data) {
  if (auto* found = FindByName(generators_.get(), name,
                               [](TDBGeneratorSpec* g) -> StringView { return g->GeneratorName; }))
    return found;
  return canCreate ? AddGenerator(name, data, -1) : nullptr;
}

TDBProcedureSpec* TDBDatabaseSpec::FindProcedure(const String& name, bool canCreate, TObject* data) {
  if (auto* found = FindByName(procedures_.get(), name,
                               [](TDBProcedureSpec* p) -> StringView { return p->ProcedureName; }))
    return found;
  return canCreate ? AddProcedure(name, data, -1) : nullptr;
}

// Reorders the whole tree by name, since each table sorts its own lists too. Positions obtained
// before the call no longer hold.
void TDBDatabaseSpec::Sort() {
  tables_->Sort([](TObject* a, TObject* b) {
    return NameLess(static_cast<TDBTableSpec*>(a)->TableName, static_cast<TDBTableSpec*>(b)->TableName);
  });
  for (int i = 0; i < tables_->Count(); ++i) tables_->Items(i)->Sort();
  generators_->Sort([](TObject* a, TObject* b) {
    return NameLess(static_cast<TDBGeneratorSpec*>(a)->GeneratorName,
                    static_cast<TDBGeneratorSpec*>(b)->GeneratorName);
  });
  procedures_->Sort([](TObject* a, TObject* b) {
    return NameLess(static_cast<TDBProcedureSpec*>(a)->ProcedureName,
                    static_cast<TDBProcedureSpec*>(b)->ProcedureName);
  });
}

// ---- statuses

void TDBInDatabaseSpec::SetStatus(TStatus value) {
  status_ = value;
  // The own status is stored first and then offered to the database, which takes it by the rules
  // of RollUp.
  RollUp(inDatabase_, value);
}

void TDBInTableSpec::SetStatus(TStatus value) {
  status_ = value;
  // The table's own SetStatus passes the change on to its database. A modified field in an equal
  // table of an equal database therefore makes both modified, while a table already marked as
  // added stops the climb.
  RollUp(inTable_, value);
}

void TDBParameterSpec::SetStatus(TStatus value) {
  status_ = value;
  RollUp(inProcedure_, value);
}

// ---- TDBProcedureSpec

TDBProcedureSpec::TDBProcedureSpec(TDBDatabaseSpec* inDatabase)
    : TDBInDatabaseSpec(inDatabase), parameters_(std::make_unique<TDBParameterSpecList>()) {}

TDBProcedureSpec::~TDBProcedureSpec() = default;

TDBParameterSpec* TDBProcedureSpec::AddParameter(const String& parameterName, TObject* data, int position) {
  auto* parameter = new TDBParameterSpec(this);
  parameter->ParameterName = parameterName;
  parameter->Data = data;
  return PlaceItem(parameters_.get(), parameter, position);
}

TDBParameterSpec* TDBProcedureSpec::FindParameter(const String& parameterName, bool canCreate, TObject* data) {
  if (auto* found = FindByName(parameters_.get(), parameterName,
                               [](TDBParameterSpec* p) -> StringView { return p->ParameterName; }))
    return found;
  return canCreate ? AddParameter(parameterName, data, -1) : nullptr;
}

// Copies the description only; Data, the status and the owning procedure of the target stay as
// they were.
void TDBParameterSpec::Assign(const TDBParameterSpec* source) {
  ParameterName = source->ParameterName;
  ParameterType = source->ParameterType;
  TypeDesc = source->TypeDesc;
  SubType = source->SubType;
  Length = source->Length;
}

// ---- TDBTableSpec

TDBTableSpec::TDBTableSpec(TDBDatabaseSpec* inDatabase)
    : TDBInDatabaseSpec(inDatabase),
      Children(std::make_unique<TDBConstraintSpecList>(false)),
      fields_(std::make_unique<TDBFieldSpecList>()),
      constraints_(std::make_unique<TDBConstraintSpecList>()),
      indices_(std::make_unique<TDBIndexSpecList>()),
      triggers_(std::make_unique<TDBTriggerSpecList>()),
      checks_(std::make_unique<TDBCheckSpecList>()),
      tuples_(std::make_unique<TDBTupleSpecList>()) {}

TDBTableSpec::~TDBTableSpec() = default;

TDBFieldSpec* TDBTableSpec::AddField(const String& fieldName, TObject* data, int position) {
  auto* field = new TDBFieldSpec(this);
  field->FieldName = fieldName;
  field->Data = data;
  return PlaceItem(fields_.get(), field, position);
}

TDBConstraintSpec* TDBTableSpec::AddConstraint(const String& constraintName, int position) {
  auto* constraint = new TDBConstraintSpec(this);
  constraint->ConstraintName = constraintName;
  return PlaceItem(constraints_.get(), constraint, position);
}

TDBIndexSpec* TDBTableSpec::AddIndex(const String& indexName, int position) {
  auto* index = new TDBIndexSpec(this);
  index->IndexName = indexName;
  return PlaceItem(indices_.get(), index, position);
}

TDBTriggerSpec* TDBTableSpec::AddTrigger(const String& triggerName, int position) {
  auto* trigger = new TDBTriggerSpec(this);
  trigger->TriggerName = triggerName;
  return PlaceItem(triggers_.get(), trigger, position);
}

TDBCheckSpec* TDBTableSpec::AddCheck(const String& checkName, int position) {
  auto* check = new TDBCheckSpec(this);
  check->CheckName = checkName;
  return PlaceItem(checks_.get(), check, position);
}

TDBTupleSpec* TDBTableSpec::AddTuple(int position) {
  return PlaceItem(tuples_.get(), new TDBTupleSpec(this), position);
}

// The add operations of constraints, indexes, triggers and checks take no Data; a created item
// keeps its Data null, as when added directly.
TDBFieldSpec* TDBTableSpec::FindField(const String& name, bool canCreate, TObject* data) {
  if (auto* found = FindByName(fields_.get(), name, [](TDBFieldSpec* f) -> StringView { return f->FieldName; }))
    return found;
  return canCreate ? AddField(name, data, -1) : nullptr;
}

TDBConstraintSpec* TDBTableSpec::FindConstraint(const String& name, bool canCreate, TObject*) {
  if (auto* found = FindByName(constraints_.get(), name,
                               [](TDBConstraintSpec* c) -> StringView { return c->ConstraintName; }))
    return found;
  return canCreate ? AddConstraint(name, -1) : nullptr;
}

TDBIndexSpec* TDBTableSpec::FindIndex(const String& name, bool canCreate, TObject*) {
  if (auto* found = FindByName(indices_.get(), name, [](TDBIndexSpec* x) -> StringView { return x->IndexName; }))
    return found;
  return canCreate ? AddIndex(name, -1) : nullptr;
}

TDBTriggerSpec* TDBTableSpec::FindTrigger(const String& name, bool canCreate, TObject*) {
  if (auto* found = FindByName(triggers_.get(), name,
                               [](TDBTriggerSpec* t) -> StringView { return t->TriggerName; }))
    return found;
  return canCreate ? AddTrigger(name, -1) : nullptr;
}

TDBCheckSpec* TDBTableSpec::FindCheck(const String& name, bool canCreate, TObject*) {
  if (auto* found = FindByName(checks_.get(), name, [](TDBCheckSpec* c) -> StringView { return c->CheckName; }))
    return found;
  return canCreate ? AddCheck(name, -1) : nullptr;
}

// Indexes, checks and tuples keep their order. Column order inside a constraint is left alone too,
// because the content comparisons depend on it.
void TDBTableSpec::Sort() {
  fields_->Sort([](TObject* a, TObject* b) {
    return NameLess(static_cast<TDBFieldSpec*>(a)->FieldName, static_cast<TDBFieldSpec*>(b)->FieldName);
  });
  constraints_->Sort([](TObject* a, TObject* b) {
    return NameLess(static_cast<TDBConstraintSpec*>(a)->ConstraintName,
                    static_cast<TDBConstraintSpec*>(b)->ConstraintName);
  });
  triggers_->Sort([](TObject* a, TObject* b) {
    return NameLess(static_cast<TDBTriggerSpec*>(a)->TriggerName, static_cast<TDBTriggerSpec*>(b)->TriggerName);
  });
}

// Asks each constraint for its type until one matches, so a constraint with an unknown TypeDesc
// that stands before the primary key makes this raise. Null means the table has no primary key.
TDBConstraintSpec* TDBTableSpec::FindPrimaryKey() const {
  for (int i = 0; i < constraints_->Count(); ++i)
    if (constraints_->Items(i)->ConstraintType() == TConstraintType::ctPrimaryKey) return constraints_->Items(i);
  return nullptr;
}

// Finds the foreign key of this table that points at the given primary key. ReferenceTable raises
// when a foreign key names a table the database does not hold, so the search can fail with an
// exception as well as return null.
TDBConstraintSpec* TDBTableSpec::FindForeignKey(const TDBConstraintSpec* referencedPK) const {
  if (referencedPK == nullptr) return nullptr;
  const TDBConstraintFieldList* pkFields = referencedPK->Fields();
  for (int i = 0; i < constraints_->Count(); ++i) {
    TDBConstraintSpec* fk = constraints_->Items(i);
    if (fk->ConstraintType() != TConstraintType::ctForeignKey) continue;
    // Tables are compared by address, so the given key must belong to the same database tree as
    // this table.
    if (fk->ReferenceTable() != referencedPK->InTable()) continue;
    const TDBConstraintFieldList* fkFields = fk->Fields();
    if (fkFields->Count() != pkFields->Count()) continue;
    bool same = true;
    // Columns are compared pair by pair in order: a foreign key referencing (A, B) matches a
    // primary key on (A, B) but not one on (B, A).
    for (int j = 0; j < fkFields->Count() && same; ++j)
      same = SameName(fkFields->Items(j)->ReferenceFieldName, pkFields->Items(j)->FieldName);
    if (same) return fk;
  }
  return nullptr;
}

// Recognises a constraint by its type text and its columns in order, whatever its name, so it can
// match one from another database tree that is named differently there.
TDBConstraintSpec* TDBTableSpec::ConstraintByContent(const TDBConstraintSpec* constraint) const {
  if (constraint == nullptr) return nullptr;
  const TDBConstraintFieldList* wanted = constraint->Fields();
  for (int i = 0; i < constraints_->Count(); ++i) {
    TDBConstraintSpec* c = constraints_->Items(i);
    if (!SameName(c->TypeDesc, constraint->TypeDesc) || c->Fields()->Count() != wanted->Count()) continue;
    bool same = true;
    for (int j = 0; j < wanted->Count() && same; ++j)
      same = SameName(c->Fields()->Items(j)->FieldName, wanted->Items(j)->FieldName);
    if (same) return c;
  }
  return nullptr;
}

// Matches on uniqueness, type, source text and the fields in order. The index name and the Active
// flag take no part, so an index that differs only in these is still found.
TDBIndexSpec* TDBTableSpec::IndexByContent(const TDBIndexSpec* index) const {
  if (index == nullptr) return nullptr;
  const TStringList* wanted = index->Fields();
  for (int i = 0; i < indices_->Count(); ++i) {
    TDBIndexSpec* x = indices_->Items(i);
    if (x->Unique != index->Unique || x->IndexType != index->IndexType || !SameName(x->Source, index->Source) ||
        x->Fields()->Count() != wanted->Count())
      continue;
    bool same = true;
    for (int j = 0; j < wanted->Count() && same; ++j) same = SameName(x->Fields()->At(j), wanted->At(j));
    if (same) return x;
  }
  return nullptr;
}

TDBCheckSpec* TDBTableSpec::FindCheckForField(StringView fieldName) const {
  for (int i = 0; i < checks_->Count(); ++i)
    if (SameName(checks_->Items(i)->FieldName(), fieldName)) return checks_->Items(i);
  return nullptr;
}

// Raises the priority of this table and of every table reachable through Children, where each
// entry is a constraint and the table holding it is the child. Outside callers pass null for
// visited; the recursion passes the shared list on.
void TDBTableSpec::IncPriority(std::int32_t value, std::vector<TDBTableSpec*>* visited) {
  std::vector<TDBTableSpec*> ownList;
  // The outermost call supplies the list. A table already in it is skipped, which ends reference
  // cycles and self-references and applies the value once per table: if A has children B and C and
  // both have child D, IncPriority(10) on A adds 10 to D, not 20.
  if (visited == nullptr)
    visited = &ownList;
  else if (std::find(visited->begin(), visited->end(), this) != visited->end())
    return;
  FPriority += value;
  // Must come before the loop over the children, or a cycle leading back here would recurse
  // without end.
  visited->push_back(this);
  for (int i = 0; i < Children->Count(); ++i)
    if (TDBTableSpec* child = Children->Items(i)->InTable()) child->IncPriority(value, visited);
}

// ---- TDBFieldSpec

void TDBFieldSpec::Assign(const TDBFieldSpec* source) {
  Nullable = source->Nullable;
  Length = source->Length;
  TypeDesc = source->TypeDesc;
  TypeDescStr = source->TypeDescStr;
  SubType = source->SubType;
  FieldName = source->FieldName;
  Default = source->Default;
}

// ---- constraints

void TDBConstraintField::Assign(const TDBConstraintField* source) {
  FieldName = source->FieldName;
  ReferenceFieldName = source->ReferenceFieldName;
}

TDBConstraintSpec::TDBConstraintSpec(TDBTableSpec* inTable)
    : TDBInTableSpec(inTable), fields_(std::make_unique<TDBConstraintFieldList>()) {}

TDBConstraintSpec::~TDBConstraintSpec() = default;

// Derived from TypeDesc on each call, ignoring case. Any other text raises, so TypeDesc has to be
// set before a search by type reaches this constraint.
TConstraintType TDBConstraintSpec::ConstraintType() const {
  if (SameName(TypeDesc, u"primary key")) return TConstraintType::ctPrimaryKey;
  if (SameName(TypeDesc, u"foreign key")) return TConstraintType::ctForeignKey;
  if (SameName(TypeDesc, u"unique")) return TConstraintType::ctUniqueKey;
  throw Exception(u"ConstraintType: " + TypeDesc + u" desconhecido.");
}

// Looks the name up afresh on each call, so it follows tables added or renamed since. A constraint
// without a table, or a table without a database, ends in the same exception as an unknown name.
TDBTableSpec* TDBConstraintSpec::ReferenceTable() const {
  TDBTableSpec* owner = InTable();
  TDBDatabaseSpec* database = owner != nullptr ? owner->InDatabase() : nullptr;
  TDBTableSpec* table = database != nullptr ? database->Tables()->FindTable(Reference) : nullptr;
  if (table == nullptr)
    throw Exception(u"ReferenceTable \"" + Reference + u"\" não encontrada para \"" +
                    (owner != nullptr ? owner->TableName : String()) + u"\"");
  return table;
}

// Finds the constraint of the referenced table whose columns are, in order, the reference columns
// of this one. The type of the candidate is not examined, so a unique key can answer as well as a
// primary key. Null when no column list fits; an unknown table raises.
TDBConstraintSpec* TDBConstraintSpec::ReferencedConstraint() const {
  const TDBConstraintSpecList* candidates = ReferenceTable()->Constraints();
  for (int i = 0; i < candidates->Count(); ++i) {
    TDBConstraintSpec* c = candidates->Items(i);
    if (c->Fields()->Count() != fields_->Count()) continue;
    bool same = true;
    for (int j = 0; j < fields_->Count() && same; ++j)
      same = SameName(c->Fields()->Items(j)->FieldName, fields_->Items(j)->ReferenceFieldName);
    if (same) return c;
  }
  return nullptr;
}

void TDBConstraintSpec::AddField(const String& fieldName, const String& referenceField) {
  fields_->Add(new TDBConstraintField(fieldName, referenceField));
}

void TDBConstraintSpec::Assign(const TDBConstraintSpec* source) {
  ConstraintName = source->ConstraintName;
  TypeDesc = source->TypeDesc;
  Reference = source->Reference;
  OnUpdate = source->OnUpdate;
  OnDelete = source->OnDelete;
  // The columns are appended to those already held, so a constraint meant to equal the source must
  // start without columns.
  fields_->Assign(source->Fields());
}

// ---- TDBIndexSpec

TDBIndexSpec::TDBIndexSpec(TDBTableSpec* inTable)
    : TDBInTableSpec(inTable), fields_(std::make_unique<TStringList>()) {}

TDBIndexSpec::~TDBIndexSpec() = default;

void TDBIndexSpec::AddField(const String& fieldName) { fields_->Add(fieldName); }

void TDBIndexSpec::Assign(const TDBIndexSpec* source) {
  IndexName = source->IndexName;
  Unique = source->Unique;
  Description = source->Description;
  Active = source->Active;
  IndexType = source->IndexType;
  ForeignKey = source->ForeignKey;
  Source = source->Source;
  // Clearing first makes the target's fields equal the source's, but on self-assignment it would
  // wipe the very list about to be copied.
  if (source != this) {
    fields_->Clear();
    fields_->AddStrings(source->Fields());
  }
}

// ---- TDBCheckSpec

String TDBCheckSpec::FieldName() const {
  // Takes the identifier right after the first parenthesis, or at the start of the text when there
  // is none. In "CHECK (AGE > 0)" the parenthesis is at 6, so start is 7, end stops at 10 and the
  // result is "AGE". If no identifier character stands there, the result is empty.
  const std::size_t paren = Source.find(u'(');
  std::size_t start = paren == String::npos ? 0 : paren + 1;
  std::size_t end = start;
  while (end < Source.size() && IsIdentChar(Source[end])) ++end;
  return Source.substr(start, end - start);
}

// ---- TDBTupleSpec

TDBTupleSpec::TDBTupleSpec(TDBTableSpec* inTable)
    : TDBInTableSpec(inTable), fieldValues_(std::make_unique<TStringList>()) {}

TDBTupleSpec::~TDBTupleSpec() = default;

void TDBTupleSpec::AddValue(const String& s) { fieldValues_->Add(s); }

// The mark makes the value null, not the text: a string "@null" added by AddValue is an ordinary
// value, though both read the same in Content.
void TDBTupleSpec::AddNull() { fieldValues_->AddObject(u"@null", NullMark()); }

String TDBTupleSpec::FieldValue(int i) const { return fieldValues_->Get(i); }

bool TDBTupleSpec::IsNull(int i) const { return fieldValues_->GetObject(i) == NullMark(); }

// Builds a one-line text of the tuple, key values first in braces. With fields ID (primary key),
// NAME, PHOTO (blob) and CITY and the values 7, Ana, Rio it gives "{7}, Ana, Rio"; without a
// primary key, "7, Ana, Rio".
String TDBTupleSpec::Content() {
  // Once built, the text is kept and later changes to the values or fields do not alter it, so add
  // all values before the first call.
  if (!content_.empty() || fieldValues_->Count() == 0) return content_;
  TDBTableSpec* table = InTable();
  if (table == nullptr) return content_;
  const TDBConstraintSpec* key = table->FindPrimaryKey();
  const TDBFieldSpecList* fields = table->Fields();
  auto inKey = [key](const TDBFieldSpec* field) {
    return key != nullptr && key->Fields()->IndexOfFieldName(field->FieldName) >= 0;
  };
  // Blob and memo fields have no entry among the tuple's values, so they must not advance the
  // value counter.
  auto hasValue = [](const TDBFieldSpec* field) {
    return field->TypeDesc != TTypeDesc::tdBlob && field->TypeDesc != TTypeDesc::tdMemo;
  };

  String content;
  // Counts values, not fields. In the example CITY is field 3 but value 2, because PHOTO is
  // skipped. The fields must still be in the order in which the values were added, with one value
  // for each field counted.
  int value = 0;
  for (int i = 0; i < fields->Count(); ++i) {
    const TDBFieldSpec* field = fields->Items(i);
    if (!hasValue(field)) continue;
    if (inKey(field)) content += (content.empty() ? u"{" : u", ") + FieldValue(value);
    ++value;
  }
  if (!content.empty()) content += u"}";
  // The second pass restarts the count and steps over key values too, so that both passes pair the
  // same value with the same field.
  value = 0;
  for (int i = 0; i < fields->Count(); ++i) {
    const TDBFieldSpec* field = fields->Items(i);
    if (!hasValue(field)) continue;
    if (!inKey(field)) {
      if (!content.empty()) content += u", ";
      content += FieldValue(value);
    }
    ++value;
  }
  // Stored only when complete, so an exception on the way leaves no partial text behind to be
  // returned by the next call.
  content_ = content;
  return content_;
}

namespace {
// Owns the shared database object until the program ends. It must be defined before the pointer
// below, since objects within one source file are initialised in order; start-up code of other
// source files cannot count on either being ready.
const std::unique_ptr<TDBDatabaseSpec> globalDatabaseSpecHolder = std::make_unique<TDBDatabaseSpec>();
}  // namespace

TDBDatabaseSpec* const GlobalDatabaseSpec = globalDatabaseSpecHolder.get();
