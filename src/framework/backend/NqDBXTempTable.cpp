/*
 * Puts a temporary table on top of an exchangeable in-memory engine: callers see one dataset
 * interface while a TSQLTable or a TKbmTable behind IMemTable holds the rows. SetAccessOfType has
 * to come first, because nearly every other operation goes through Engine(), which raises while no
 * engine is set. Opening drops any range and selects the primary order unless an index was chosen;
 * closing deletes the engine's table. The current range is remembered here as well as in the
 * engine, so code that changes the order or swaps the engine must also forget that copy.
 */
#include "framework/backend/NqDBXTempTable.h"

#include <memory>

#include "framework/backend/NqDBConverters.h"
#include "framework/backend/NqIndexDefs.h"
#include "platform/Collection.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/IndexDefs.h"

namespace {

// Same count, and each value of the same kind and equal to its partner (texts exactly).
bool SameKeyValues(const TKeyValues& a, const TKeyValues& b) {
  if (a.size() != b.size()) return false;
  // The kind is compared before the value, so an integer 1 and a text "1" count as different keys
  // whatever == makes of them.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].Kind() != b[i].Kind() || !(a[i] == b[i])) return false;
  return true;
}

}  // namespace

TDBXTempTable::TDBXTempTable() = default;

TDBXTempTable::~TDBXTempTable() = default;

// The reference is to the engine held now; SetAccessOfType may put another in its place, so do not
// keep it across that call.
IMemTable& TDBXTempTable::Engine() {
  if (!FClientDataSet) RaiseNoDataSet();
  return *FClientDataSet;
}

void TDBXTempTable::RaiseNoDataSet() {
  throw Exception(u"TDBXTempTable: sem engine; chame SetAccessOfType antes.");
}

// ---- engine

IPtr<IMemTable> TDBXTempTable::CreateMemTable(TNqAccessOfType Value) {
  if (Value == TNqAccessOfType::atSQLMemTable) return IPtr<IMemTable>(new TSQLTable);
  return IPtr<IMemTable>(new TKbmTable);
}

void TDBXTempTable::SetAccessOfType(TNqAccessOfType Value) {
  // On an open engine, asking for the current type does nothing and asking for another raises.
  if (FClientDataSet && FClientDataSet->active()) {
    if (Value != fAccessOfType) throw Exception(u"Feche a TempTable antes de alterar o AcccessOfType.");
    // Replacing an open engine would drop its rows while nothing changes.
    return;
  }
  // Created before any member changes: if this throws, the old engine and its type stay in place
  // together.
  IPtr<IMemTable> engine = CreateMemTable(Value);
  fAccessOfType = Value;
  FClientDataSet = engine;
  // The remembered range belonged to the old engine; kept, it could make SetRange return early on
  // an engine that has no range.
  ForgetRange();
  HookDataSetEvents();
  ApplyPersistentFile();
}

TNqAccessOfType TDBXTempTable::GetAccessOfType() { return fAccessOfType; }

// Unlike most operations here, this answers nullptr instead of raising while no engine is set.
TDataSet* TDBXTempTable::GetDataSet() { return FClientDataSet ? FClientDataSet->GetDataSet() : nullptr; }

// ---- opening and closing

void TDBXTempTable::SetActive(bool aValue) {
  IMemTable& engine = Engine();
  // Read before the base call changes the state, so that repeating the current state neither
  // resets the order nor deletes the table.
  const bool wasOpen = engine.active();
  TNqAbstractDataSet::SetActive(aValue);
  if (aValue && !wasOpen) {
    CancelRange();
    InitPrimaryIndex();
  } else if (!aValue && wasOpen) {
    engine.DeleteTable();
  }
}

void TDBXTempTable::SetConnectionName(const String&) {}

// ---- persistent file

void TDBXTempTable::SetPath(const String& Path) {
  FPath = IncludeTrailingPathDelimiter(Path);
  ApplyPersistentFile();
}

String TDBXTempTable::GetPath() { return FPath; }

String TDBXTempTable::GetTableName() { return FTableName; }

void TDBXTempTable::SetTableName(const String& Value) {
  FTableName = Value;
  ApplyPersistentFile();
}

void TDBXTempTable::ApplyPersistentFile() {
  // Does nothing before an engine exists; SetAccessOfType calls it again, so path, table name and
  // engine type can be set in any order.
  if (FClientDataSet) FClientDataSet->PersistentFile(GetPath() + GetTableName());
}

// ---- indexes

void TDBXTempTable::InitPrimaryIndex() {
  if (FIndexFieldNames.empty() && FIndexName.empty()) Engine().InicializarIndicesPrimary();
}

void TDBXTempTable::ChangeIndex(String& stored, const String& Value, bool byName) {
  if (Value == stored || !FClientDataSet) return;
  IMemTable& engine = *FClientDataSet;
  const String previous = stored;
  // Stored before the engine is touched because InitPrimaryIndex reads the stored values: when the
  // field names are cleared, it would still see the old ones and skip the primary order.
  stored = Value;
  try {
    if (engine.active()) {
      // A range belongs to the order it was set on.
      engine.Cancelrange();
      ForgetRange();
    }
    if (!Value.empty()) {
      if (byName)
        engine.IndexNameDef(Value);
      else
        engine.IndexFieldNamesDef(Value);
    } else if (!byName) {
      InitPrimaryIndex();
    }
  } catch (...) {
    // The engine kept its order: so does the stored value, and setting it again is retried.
    stored = previous;
    // A range cancelled above is not brought back; the caller has to set it again.
    throw;
  }
  if (engine.active()) engine.First();
}

void TDBXTempTable::SetIndexFieldNames(const String& Value) { ChangeIndex(FIndexFieldNames, Value, false); }

void TDBXTempTable::SetIndexName(const String& Value) { ChangeIndex(FIndexName, Value, true); }

void TDBXTempTable::UpdateIndexDefs(TOwnedCollection* aIndexDefs) {
  IMemTable& engine = Engine();
  if (engine.active()) throw Exception(u"Feche a TempTable antes de alterar os IndexDefs.");
  const bool hasFields = engine.GetDataSet()->FieldCount() > 0;
  // The old definitions go before the list is looked at, so nullptr or an empty list leaves the
  // engine with none.
  engine.LimparIndexDefs();
  if (aIndexDefs == nullptr) return;
  for (int i = 0; i < aIndexDefs->Count(); ++i) {
    auto* def = aIndexDefs->ItemAs<TNqIndexDef>(i);
    if (def == nullptr) continue;
    TIndexOptions options = NqIndexOptionsToIndexOptions(def->Options());
    // A primary index is made unique even when its definition does not say so.
    if (def->Options().Contains(TNqIndexOption::ixPrimary)) options.Include(TIndexOption::ixUnique);
    // Without fields there is nothing to build an index on yet, so only a definition is filled in.
    if (hasFields) {
      engine.AddIndex(def->Name(), def->Fields(), options, def->DescFields());
    } else {
      TIndexDef* target = engine.AddIndexDefs();
      target->SetName(def->Name());
      target->SetCaseInsFields(def->CaseInsFields());
      target->SetDescFields(def->DescFields());
      target->SetExpression(def->Expression());
      target->SetFields(def->Fields());
      target->SetOptions(options);
      target->SetSource(def->Source());
      target->SetGroupingLevel(def->GroupingLevel());
    }
  }
}

void TDBXTempTable::AddIndex(const String& Name, const String& Fields, TIndexOptions Options,
                             const String& DescFields) {
  IMemTable& engine = Engine();
  engine.AddIndex(Name, Fields, Options, DescFields);
  // An engine may set its order aside while adding, and its range with it.
  if (engine.active()) ForgetRange();
}

// ---- keys and ranges

bool TDBXTempTable::FindKey(const TKeyValues& KeyValues) { return Engine().FindKey(KeyValues); }

void TDBXTempTable::FindNearest(const TKeyValues& KeyValues) { Engine().FindNearest(KeyValues); }

// Clears only the copy kept here; lifting the engine's own range is up to the caller.
void TDBXTempTable::ForgetRange() {
  CurrentRangeSet = false;
  CurrentRangeStartValues.clear();
  CurrentRangeEndValues.clear();
}

void TDBXTempTable::SetRange(const TKeyValues& StartValues, const TKeyValues& EndValues) {
  IMemTable& engine = Engine();
  if (!engine.active()) return;
  // Setting the same range twice, say {5} to {5}, leaves the engine untouched the second time.
  if (CurrentRangeSet && SameKeyValues(StartValues, CurrentRangeStartValues) &&
      SameKeyValues(EndValues, CurrentRangeEndValues))
    return;
  // Forgotten first: a failed SetRange leaves no range the engine does not have.
  ForgetRange();
  engine.Cancelrange();
  engine.SetRange(StartValues, EndValues);
  // Recorded only once the engine has accepted the range.
  CurrentRangeStartValues = StartValues;
  CurrentRangeEndValues = EndValues;
  CurrentRangeSet = true;
}

void TDBXTempTable::CancelRange() {
  Engine().Cancelrange();
  ForgetRange();
}

// ---- rows

void TDBXTempTable::EmptyTable() { Engine().EmptyTable(); }

void TDBXTempTable::Refresh() { Engine().Refresh(); }

TUpdateStatus TDBXTempTable::GetUpdateStatus() { return Engine().UpdateStatus(); }

int TDBXTempTable::GetRecordCount() { return Engine().RecordCount(); }

void TDBXTempTable::FetchAll() {
  IMemTable& engine = Engine();
  // Going to the last row makes the engine read to the end; the bookmark then puts the cursor
  // back.
  const TBytes bookmark = engine.Bookmark();
  engine.Last();
  engine.SetBookmark(bookmark);
}

// ---- fields

void TDBXTempTable::SetFieldValueAsString(TFieldLink aField, const String& aValue) {
  // Trailing blanks are dropped: "AB  " is stored as "AB".
  FieldOf(aField)->SetText(TrimRight(aValue));
}

void TDBXTempTable::CreateField(const String& NamePrefix, const String& FieldName, TFieldInfoKind FieldKind,
                                TFieldInfoType DataType) {
  if (FieldKind != TFieldInfoKind::fikData && FieldKind != TFieldInfoKind::fikCalculated &&
      FieldKind != TFieldInfoKind::fikLookup)
    throw Exception(u"TDBXTempTable.CreateField: FieldKind não suportado.");
  TDataSet* dataSet = Engine().GetDataSet();
  // Owned by the dataset; deleted here when it cannot join it.
  std::unique_ptr<TField> field(FieldInfoTypeToFieldClass(DataType)(dataSet));
  field->SetFieldKind(FieldInfoKindToFieldKind(FieldKind));
  field->SetFieldName(FieldName);
  field->SetDataSet(dataSet);
  if (FieldKind == TFieldInfoKind::fikLookup) {
    // A lookup value comes from another dataset, so it must neither be written nor help locate the
    // row.
    field->SetProviderFlags(field->ProviderFlags() -
                            TProviderFlags{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere});
    field->SetLookup(true);
  } else {
    // The component name joins both parts: "Q1" and "CODE" give "Q1CODE".
    field->SetName(NamePrefix + FieldName);
  }
  // The dataset owns the field from here; without the release it would be deleted on return.
  field.release();
}

void TDBXTempTable::ClearFieldDefs() { Engine().LimparFieldDefs(); }

void TDBXTempTable::ClearFields() { Engine().LimparFields(); }

void TDBXTempTable::SincronizeFieldList(TStringList* aList) { Engine().SincronizeFieldList(aList); }
