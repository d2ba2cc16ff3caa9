#include "framework/backend/DBXClientDataSet.h"

#include <algorithm>

#include "framework/backend/DBXSQLQuery.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/TypedFields.h"

namespace {

// A blob field that asks its client dataset for the record's blobs before its content is
// read. The class name stays the base's: to everyone else it is that field.
template <class Base>
class OnDemandBlobField : public Base {
 public:
  explicit OnDemandBlobField(TComponent* owner) : Base(owner) {}
  Variant AsVariant() const override {
    Fetch();
    return Base::AsVariant();
  }
  String AsString() const override {
    Fetch();
    return Base::AsString();
  }
  TBytes AsBytes() const override {
    Fetch();
    return Base::AsBytes();
  }

 private:
  void Fetch() const {
    // Only a value still at the provider (the placeholder's bytes) asks for anything.
    const Variant* value = this->Data();
    if (value == nullptr || value->Kind() != VarKind::Bytes) return;
    if (auto* client = dynamic_cast<TClientDataSet*>(this->DataSet())) client->FetchFieldBlobs(*this);
  }
};

bool ShowsDefinition(const TFieldDef& def, const TFieldDefs& defs) {
  return def.DataType() != TFieldType::ftUnknown &&
         (!def.Attributes().Contains(TFieldAttribute::faHiddenCol) || defs.HiddenFields());
}

}  // namespace

TClientDataSet::TClientDataSet(TComponent* owner) : TMemDataSet(owner) {}

TClientDataSet::~TClientDataSet() {
  Destroying();
  if (Active()) SetActive(false);
}

TField* TClientDataSet::NewField(TFieldDef& def, const String& fieldName) {
  TDataSet* dataSet = def.Collection() ? def.Collection()->DataSet() : nullptr;
  TField* field = nullptr;
  switch (def.DataType()) {
    case TFieldType::ftBlob: field = new OnDemandBlobField<TBlobField>(dataSet); break;
    case TFieldType::ftMemo: field = new OnDemandBlobField<TMemoField>(dataSet); break;
    case TFieldType::ftWideMemo: field = new OnDemandBlobField<TWideMemoField>(dataSet); break;
    case TFieldType::ftGraphic: field = new OnDemandBlobField<TGraphicField>(dataSet); break;
    default: {
      TField* created = def.CreateField(dataSet, fieldName);
      // A text too long for its column reaches the database, which refuses it (as the
      // resolver does first), instead of being stored cut.
      if (auto* text = dynamic_cast<TStringField*>(created)) text->SetKeepsLongText(true);
      return created;
    }
  }
  try {
    field->SetFieldName(fieldName.empty() ? def.Name() : fieldName);
    field->SetRequired(def.Required());
    if (def.Attributes().Contains(TFieldAttribute::faReadonly)) field->SetReadOnly(true);
    if (def.InternalCalcField()) field->SetFieldKind(TFieldKind::fkInternalCalc);
    field->SetDataSet(dataSet);
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

TDataSetProvider* TClientDataSet::Provider() {
  TComponent* found = Owner() != nullptr && !providerName_.empty() ? Owner()->FindComponent(providerName_) : nullptr;
  auto* provider = dynamic_cast<TDataSetProvider*>(found);
  if (provider == nullptr) DatabaseError(u"No provider named '" + providerName_ + u"'", this);
  return provider;
}

// ---- opening

void TClientDataSet::InternalInitFieldDefs() {
  if (!providerName_.empty()) {
    TDataSetProvider* provider = Provider();
    provider->OpenSource();
    TFieldDefs& defs = FieldDefs();
    // Internally calculated columns are this dataset's own; the source knows nothing of them.
    struct Own {
      String name;
      TFieldType type;
      int size;
    };
    std::vector<Own> own;
    for (int i = 0; i < defs.Count(); ++i)
      if (defs[i]->InternalCalcField()) own.push_back({defs[i]->Name(), defs[i]->DataType(), defs[i]->Size()});
    defs.Assign(provider->DataSet()->FieldDefs());
    for (const Own& o : own)
      if (defs.IndexOf(o.name) < 0) defs.Add(o.name, o.type, o.size)->SetInternalCalcField(true);
  }
  TMemDataSet::InternalInitFieldDefs();
}

void TClientDataSet::InternalOpen() {
  TDataSetProvider* provider = Provider();
  // A client dataset shows what its source gives now: rows and change log start afresh.
  ClearRows();
  provider->CloseSource();
  FieldDefs().SetUpdated(false);
  moreRows_ = true;
  TMemDataSet::InternalOpen();
  if (packetRecords_ != 0 && moreRows_) FetchMoreRows();
  if (Fields().Count() == 0) {
    TFieldDefs& defs = FieldDefs();
    for (int i = 0; i < defs.Count(); ++i)
      if (ShowsDefinition(*defs[i], defs)) NewField(*defs[i], {});
    ownDefaultFields_ = true;
  }
}

void TClientDataSet::InternalClose() {
  if (ownDefaultFields_) {
    ownDefaultFields_ = false;
    Fields().Clear();
  }
  // Rows still unread at the provider belong to this opening: the source closes with it, so
  // nothing that comes before the next opening (the same statement described again with new
  // parameters) finds it open. A dataset being destroyed uses no other component of its tree.
  if (!HasState(csDestroying)) CloseSource();
  moreRows_ = false;
  // Opening again reads the source afresh, so the rows and their memory go now.
  ClearRows();
  TMemDataSet::InternalClose();
}

void TClientDataSet::CloseSource() {
  if (!providerName_.empty() && Owner() != nullptr)
    if (auto* provider = dynamic_cast<TDataSetProvider*>(Owner()->FindComponent(providerName_)))
      provider->CloseSource();
}

void TClientDataSet::EmptyDataSet() {
  if (Active()) {
    Cancel();
    CloseSource();
  }
  moreRows_ = false;
  TMemDataSet::EmptyDataSet();
}

bool TClientDataSet::FetchMoreRows() {
  // Also called while opening, before the dataset counts as active.
  if (!moreRows_) return false;
  TDataSetProvider* provider = Provider();
  // Rows are read straight into the cells of the store.
  struct StoreSink : TProviderRowSink {
    TClientDataSet& dataSet;
    explicit StoreSink(TClientDataSet& d) : dataSet(d) {}
    std::span<Variant> NewRow() override { return dataSet.Store().PendingCells(); }
    void RowDone() override { dataSet.LoadPendingRow(); }
  } sink(*this);
  lastPacket_ = provider->GetRecords(packetRecords_ > 0 ? packetRecords_ : -1, sink, moreRows_, RowShape());
  return lastPacket_ > 0;
}

TProviderRowShape TClientDataSet::RowShape() const {
  // Rows arrive with their texts already cut.
  TProviderRowShape shape;
  if (!disableStringTrim_) {
    const TFieldDefs& defs = FieldDefs();
    shape.trimRight.resize(static_cast<std::size_t>(defs.Count()));
    for (int i = 0; i < defs.Count(); ++i)
      shape.trimRight[static_cast<std::size_t>(i)] = defs[i]->DataType() == TFieldType::ftString;
  }
  return shape;
}

bool TClientDataSet::RefreshRows(StringView keyFields, const std::vector<Variant>& keyValues, StringView tableKey) {
  CheckNothingPending();
  const std::vector<TField*> given = GetFieldList(keyFields);
  TDataSetProvider* provider = Provider();
  const TProviderRowShape shape = RowShape();
  std::vector<std::vector<Variant>> rows;
  // The fields given alone are compared by the engine over every row of the key's leading columns
  // they name; the whole key of the row held finds it through the index.
  const std::vector<TField*> whole = tableKey.empty() ? std::vector<TField*>() : GetFieldList(tableKey);
  const auto in = [](const std::vector<TField*>& list) {
    return [&list](const TField* field) { return std::find(list.begin(), list.end(), field) != list.end(); };
  };
  const bool shortKey = std::all_of(given.begin(), given.end(), in(whole)) && !std::all_of(whole.begin(), whole.end(), in(given));
  if (shortKey) {
    if (const RowId held = HeldRow(keyFields, keyValues); held != kNoRow) {
      std::vector<String> names;
      std::vector<Variant> values;
      for (const TField* field : whole) {
        names.push_back(field->FieldName());
        values.push_back(Store().Value(held, field->FieldNo() - 1));
      }
      rows = provider->StoredRows(names, values, shape);
    }
  }
  if (rows.empty()) {
    std::vector<String> names;
    for (const TField* field : given) names.push_back(field->FieldName());
    rows = provider->StoredRows(names, keyValues, shape);
  }
  return PutStoredRows(keyFields, keyValues, std::move(rows));
}

std::vector<std::vector<Variant>> TClientDataSet::StoredRowsOf(const std::vector<int>& columns,
                                                               const std::vector<Variant>& values) {
  std::vector<String> names;
  for (const int column : columns) names.push_back(FieldDefs()[column]->Name());
  return Provider()->StoredRows(names, values, RowShape());
}

int TClientDataSet::GetNextPacket() {
  if (!Active()) return 0;
  lastPacket_ = 0;
  FetchMore();
  return lastPacket_;
}

// ---- blobs on demand

void TClientDataSet::FetchFieldBlobs(const TField& field) {
  TRecordBuffer* buffer = ActiveBuffer();
  const int column = field.FieldNo() - 1;
  if (buffer == nullptr || column < 0 || column >= static_cast<int>(buffer->values.size()) ||
      !IsBlobPlaceholder(buffer->values[static_cast<std::size_t>(column)]))
    return;
  const auto row = static_cast<RowId>(buffer->tag);
  if (Store().IsLive(row)) FetchRowBlobs(row);
  auto patch = [&](TRecordBuffer& target) {
    if (target.tag != buffer->tag) return;
    for (std::size_t i = 0; i < target.values.size(); ++i) {
      if (!IsBlobPlaceholder(target.values[i])) continue;
      const bool stored = Store().IsLive(row) && static_cast<int>(i) < Store().ColumnCount();
      target.values[i] = stored && !IsBlobPlaceholder(Store().Value(row, static_cast<int>(i)))
                             ? Store().Value(row, static_cast<int>(i))
                             : Null();
    }
  };
  patch(*buffer);
  if (HasCurrentRecord() && &CurrentBuffer() != buffer) patch(CurrentBuffer());
}

void TClientDataSet::FetchRowBlobs(RowId row) {
  const TFieldDefs& defs = FieldDefs();
  const std::span<const Variant> values = Store().Values(row);
  const std::span<const Variant> original = Store().OriginalValues(row);
  TDeltaDataSet delta;
  delta.UpdateKind = TUpdateKind::ukModify;
  delta.Row = row;
  for (int i = 0; i < defs.Count() && i < static_cast<int>(values.size()); ++i) {
    TDeltaField field;
    field.FieldName = defs[i]->Name();
    field.DataType = defs[i]->DataType();
    field.FieldKind = defs[i]->InternalCalcField() ? TFieldKind::fkInternalCalc : TFieldKind::fkData;
    const Variant& old = original[static_cast<std::size_t>(i)];
    field.OldValue = IsBlobPlaceholder(old) ? Null() : old;
    // The row is found by its values in the database (the old ones); a blob not read yet
    // enters as Null and takes what the request reads, a blob already held keeps its value.
    if (field.IsBlob()) {
      const Variant& current = values[static_cast<std::size_t>(i)];
      field.NewValue = IsBlobPlaceholder(current) ? Null() : current;
      if (field.NewValue.IsEmpty()) field.NewValue = Null();
    }
    delta.Fields.push_back(std::move(field));
  }
  TDataSetProvider* provider = Provider();
  provider->ApplySourceFlags(delta);
  ++blobRequests_;
  provider->RowRequest(delta, TFetchOptions{TFetchOption::foBlobs});

  std::vector<Variant> updated(values.begin(), values.end());
  for (std::size_t i = 0; i < updated.size() && i < delta.Fields.size(); ++i) {
    if (!IsBlobPlaceholder(updated[i])) continue;
    const Variant& fetched = delta.Fields[i].NewValue;
    updated[i] = fetched.IsEmpty() || fetched.IsNull() || IsBlobPlaceholder(fetched)
                     ? Null()
                     : FieldTypeValue(delta.Fields[i].DataType, fetched);
  }
  // Blobs read from the database are no change of the row.
  const bool log = Store().LogChanges();
  Store().SetLogChanges(false);
  try {
    Store().Update(row, std::move(updated));
  } catch (...) {
    Store().SetLogChanges(log);
    throw;
  }
  Store().SetLogChanges(log);
}

// ---- applying

std::vector<int> TClientDataSet::TextSizes() {
  const TFieldDefs& defs = FieldDefs();
  // The characters a text takes: its column's, or its field's where the field is declared
  // narrower (the field's Size is what a write may hold).
  std::vector<int> sizes(static_cast<std::size_t>(defs.Count()), 0);
  for (int i = 0; i < defs.Count(); ++i) {
    const TFieldType type = defs[i]->DataType();
    if (type != TFieldType::ftString && type != TFieldType::ftFixedChar && type != TFieldType::ftWideString) continue;
    int size = defs[i]->Size();
    if (const TField* field = FindField(defs[i]->Name()); field != nullptr && field->Size() > 0 && field->Size() < size)
      size = field->Size();
    sizes[static_cast<std::size_t>(i)] = size;
  }
  return sizes;
}

TDeltaDataSet TClientDataSet::DeltaRecord(RowId row, const std::vector<int>& sizes, std::span<const int> columns) {
  const TFieldDefs& defs = FieldDefs();
  const TUpdateStatus status = Store().Status(row);
  TDeltaDataSet record;
  record.Row = row;
  record.Fields.reserve(static_cast<std::size_t>(defs.Count()));
  record.UpdateKind = status == TUpdateStatus::usInserted  ? TUpdateKind::ukInsert
                      : status == TUpdateStatus::usDeleted ? TUpdateKind::ukDelete
                                                           : TUpdateKind::ukModify;
  const std::span<const Variant> values = Store().Values(row);
  const std::span<const Variant> original = Store().OriginalValues(row);
  for (int i = 0; i < defs.Count() && i < static_cast<int>(values.size()); ++i) {
    const auto at = static_cast<std::size_t>(i);
    TDeltaField field;
    field.FieldName = defs[i]->Name();
    field.DataType = defs[i]->DataType();
    field.Size = sizes[at];
    field.FieldKind = defs[i]->InternalCalcField() ? TFieldKind::fkInternalCalc : TFieldKind::fkData;
    switch (record.UpdateKind) {
      case TUpdateKind::ukInsert:
        field.OldValue = Null();
        field.NewValue = values[at].IsEmpty() ? Null() : values[at];
        break;
      case TUpdateKind::ukModify:
        field.OldValue = original[at];
        if (!(original[at] == values[at]) &&
            (columns.empty() || std::find(columns.begin(), columns.end(), i) != columns.end()))
          field.NewValue = values[at].IsEmpty() ? Null() : values[at];
        break;
      case TUpdateKind::ukDelete: field.OldValue = original[at]; break;
    }
    if (field.OldValue.IsEmpty()) field.OldValue = Null();
    record.Fields.push_back(std::move(field));
  }
  return record;
}

std::vector<TDeltaDataSet> TClientDataSet::BuildDelta() {
  const std::vector<int> sizes = TextSizes();
  std::vector<TDeltaDataSet> delta;
  const std::vector<RowId> changed = Store().ChangedRows();
  delta.reserve(changed.size());
  for (RowId row : changed) delta.push_back(DeltaRecord(row, sizes, {}));
  return delta;
}

TDeltaDataSet TClientDataSet::BuildRowDelta(RowId Row, std::span<const int> Columns) {
  return DeltaRecord(Row, TextSizes(), Columns);
}

int TClientDataSet::ApplyUpdates(int MaxErrors) {
  CheckBrowseMode();
  if (ChangeCount() == 0) return 0;
  std::vector<TDeltaDataSet> delta = BuildDelta();
  TApplyResults results;
  const int errors = Provider()->ApplyUpdates(delta, MaxErrors, results);
  Reconcile(results);
  return errors;
}

bool TClientDataSet::Reconcile(const std::optional<TApplyResults>& results, RowStore::MergeJournal* journal) {
  if (Active()) CheckBrowseMode();
  if (!results) {
    MergeChangeLog(journal);
  } else {
    for (const TApplyResult& result : *results)
      if (result.Applied && Store().Exists(result.Row)) Store().MergeRow(result.Row, journal);
  }
  return ChangeCount() == 0;
}
