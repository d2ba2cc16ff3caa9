#include "framework/backend/NqDBXMemTables.h"

#include <vector>

#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/Field.h"
#include "platform/db/IndexDefs.h"
#include "platform/db/MemDataSet.h"

// ---- what both personalities share

TMemTableEngine::TMemTableEngine() : table_(std::make_unique<TMemDataSet>(nullptr)) {}

TMemTableEngine::~TMemTableEngine() = default;

bool TMemTableEngine::active() { return table_->Active(); }

bool TMemTableEngine::FindKey(const TKeyValues& KeyValues) { return table_->FindKey(KeyValues); }

TDataSet* TMemTableEngine::GetDataSet() { return table_.get(); }

void TMemTableEngine::DeleteTable() {
  table_->Close();
  table_->EmptyDataSet();
}

void TMemTableEngine::InicializarIndicesPrimary() {
  const TIndexDefs& defs = table_->IndexDefs();
  const TIndexDef* primary = nullptr;
  for (int i = 0; i < defs.Count(); ++i)
    if (defs[i]->Options().Contains(TIndexOption::ixPrimary)) primary = defs[i];
  if (primary != nullptr) table_->SetIndexFieldNames(primary->Fields());
}

void TMemTableEngine::Cancelrange() {
  // A closed table has no range: opening starts without one.
  if (table_->Active()) table_->CancelRange();
}

void TMemTableEngine::First() { table_->First(); }

void TMemTableEngine::IndexFieldNamesDef(const String& FIndexFieldNames) {
  table_->SetIndexFieldNames(FIndexFieldNames);
}

void TMemTableEngine::IndexNameDef(const String& FIndexName) { table_->SetIndexName(FIndexName); }

// The indexes of the row store are built from the definitions at every opening, so clearing
// the definitions is the whole restructuring.
void TMemTableEngine::LimparIndexDefs() { table_->IndexDefs().Clear(); }

TIndexDef* TMemTableEngine::AddIndexDefs() { return table_->IndexDefs().AddIndexDef(); }

void TMemTableEngine::LimparFieldDefs() { table_->FieldDefs().Clear(); }

void TMemTableEngine::LimparFields() { table_->Fields().Clear(); }

void TMemTableEngine::SetRange(const TKeyValues& StartValues, const TKeyValues& EndValues) {
  table_->SetRange(StartValues, EndValues);
}

void TMemTableEngine::EmptyTable() { table_->EmptyDataSet(); }

TUpdateStatus TMemTableEngine::UpdateStatus() { return table_->UpdateStatus(); }

int TMemTableEngine::RecordCount() { return table_->RecordCount(); }

void TMemTableEngine::SincronizeFieldList(TStringList* aList) {
  if (aList == nullptr || aList->Count() == 0) return;
  std::vector<TField*> unlisted;
  for (TField* field : table_->Fields())
    if (aList->IndexOf(field->FieldName()) < 0) unlisted.push_back(field);
  for (TField* field : unlisted) delete field;
}

TBytes TMemTableEngine::Bookmark() { return table_->Bookmark(); }

void TMemTableEngine::Last() { table_->Last(); }

void TMemTableEngine::SetBookmark(const TBytes& sBookmark) {
  if (!sBookmark.empty()) table_->GotoBookmark(sBookmark);
}

void TMemTableEngine::FindNearest(const TKeyValues& KeyValues) { table_->FindNearest(KeyValues); }

void TMemTableEngine::Refresh() { table_->Refresh(); }

void TMemTableEngine::AddIndex(const String& Name, const String& Fields, TIndexOptions Options,
                               const String& DescFields) {
  table_->AddIndex(Name, Fields, Options, DescFields);
}

void TMemTableEngine::PersistentFile(const String&) {}

// ---- kbmMemTable personality

// The row store already counts auto-increment values from 1, logs changes, sorts Null keys
// first and keeps the cursor on a posted row.
TKbmTable::TKbmTable() = default;

void TKbmTable::PersistentFile(const String& PathTableName) { persistentFile_ = PathTableName; }

// ---- SQLMemTable personality

TSQLTable::TSQLTable() = default;

void TSQLTable::IndexFieldNamesDef(const String& FIndexFieldNames) {
  const String wanted = AnsiUpperCase(FIndexFieldNames);
  const TIndexDefs& defs = table_->IndexDefs();
  for (int i = 0; i < defs.Count(); ++i) {
    const TIndexDef* def = defs[i];
    if (AnsiUpperCase(def->Fields()) != wanted) continue;
    // A field list alone cannot order descending: take the definition itself.
    if (!def->DescFields().empty()) {
      table_->SetIndexName(def->Name());
      return;
    }
    break;
  }
  table_->SetIndexFieldNames(FIndexFieldNames);
}

void TSQLTable::AddIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields) {
  // The order by field names is set aside while the index is added and restored afterwards,
  // also on failure. An order by index name is left alone (clearing an empty field list
  // would drop it).
  const String saved = table_->IndexFieldNames();
  if (!saved.empty()) table_->SetIndexFieldNames(String());
  try {
    table_->AddIndex(Name, Fields, Options, DescFields);
  } catch (...) {
    if (!saved.empty()) table_->SetIndexFieldNames(saved);
    throw;
  }
  if (!saved.empty()) table_->SetIndexFieldNames(saved);
}
