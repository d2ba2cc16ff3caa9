/*
 * Ties one dataset to its editors and notify listeners and carries events and values between them.
 * SetDataSet is the hub: it registers with the dataset, whose events then reach the listeners
 * through TriggerEvent, and keeps the inherited platform link in step. RetrieveEditors moves field
 * values into the controls and StoreEditors moves them back. Both lists hold plain pointers that
 * are not owned, so Notification has to drop a control or grid that is being destroyed.
 */
#include "framework/data/NqDataSource.h"

#include <algorithm>

#include "framework/data/NqDataSet.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {
template <class T>
bool AddOnce(std::vector<T*>& list, T* item) {
  if (item == nullptr || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <class T>
void RemoveItem(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

void LogTimed(const TObject* object, StringView step, std::uint32_t start) {
  if (!IsLogEnabled()) return;
  // The unsigned difference stays right when the tick counter wraps once: a start of 4294967290
  // and a reading of 10 give 16 ms.
  WriteLog(ObjectIdentity(object) + u"." + String(step) + u" Time=" + IntToStr(GetTickCount() - start) + u"ms");
}
}  // namespace

TNqDataSource::TNqDataSource(TComponent* owner) : TDataSource(owner) {}

TNqDataSource::~TNqDataSource() { SetDataSet(nullptr); }

void TNqDataSource::SetDataSet(TComponent* value) {
  auto* dataSet = dynamic_cast<TNqDataSet*>(value);
  if (value != nullptr && dataSet == nullptr) {
    // The old binding is dropped before the raise, so a caller that catches the error finds no
    // dataset bound rather than the previous one.
    SetDataSet(nullptr);
    throw Exception(ComponentIdentity(this) + u".DataSet espera um TNqDataSet, " + ComponentIdentity(value) +
                    u" não é compatível");
  }
  if (FDataSet != nullptr) {
    FDataSet->RemoveDataSource(this);
    // Setting the same dataset again keeps its free notification, but the data source still leaves
    // and rejoins the dataset's list and so moves to its end.
    if (FDataSet != dataSet) FDataSet->RemoveFreeNotification(this);
  }
  FDataSet = dataSet;
  if (dataSet != nullptr) dataSet->AddDataSource(this);
  UpdateAncestorDataSet();
}

void TNqDataSource::UpdateAncestorDataSet() {
  // The qualified name reaches the platform's setter; an unqualified call would pick this class's
  // own SetDataSet.
  TDataSource::SetDataSet(FDataSet != nullptr ? FDataSet->GetVCLDataSet() : nullptr);
}

TNqField* TNqDataSource::GetNqField(TFieldLink link) const {
  return FDataSet != nullptr ? FDataSet->GetNqField(link) : nullptr;
}

void TNqDataSource::SetModified(bool value) {
  FModified = value;
  if (value) FireEvent(OnModified, this);
}

// ---- editors and notify listeners

TComponent* TNqDataSource::EditorComponent(TNqDataSourceEditor* editor) { return editor->DataSourceNeedsComponentRef(); }

void TNqDataSource::AddEditor(TNqDataSourceEditor* editor) {
  if (!AddOnce(FEdits, editor)) return;
  if (TComponent* control = EditorComponent(editor)) control->FreeNotification(this);
}

void TNqDataSource::RemoveEditor(TNqDataSourceEditor* editor) { RemoveItem(FEdits, editor); }

TComponent* TNqDataSource::Editors(int index) const {
  if (index < 0 || index >= EditorCount()) throw EListError(u"List index out of bounds (%d)", {index});
  return EditorComponent(FEdits[static_cast<std::size_t>(index)]);
}

void TNqDataSource::AddToNotifyList(TNqDataSourceNotifyListener* listener) {
  if (!AddOnce(FGrids, listener)) return;
  // A listener that is no TComponent gets no free notification and must call RemoveFromNotifyList
  // before it goes away.
  if (auto* grid = dynamic_cast<TComponent*>(listener)) grid->FreeNotification(this);
}

void TNqDataSource::RemoveFromNotifyList(TNqDataSourceNotifyListener* listener) { RemoveItem(FGrids, listener); }

void TNqDataSource::TriggerEvent(TNqDataSetEvent event, TNqDataSet* sender) {
  // The copy keeps the loop valid when a handler changes FGrids; such a change counts from the
  // next event.
  const std::vector<TNqDataSourceNotifyListener*> listeners = FGrids;
  for (TNqDataSourceNotifyListener* listener : listeners) listener->EventTriggered(event, sender);
}

// Every registered adapter must still be alive here, since the sweep over FEdits asks each one for
// its control.
void TNqDataSource::Notification(TComponent* component, TOperation operation) {
  TDataSource::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FDataSet) SetDataSet(nullptr);
  if (auto* listener = dynamic_cast<TNqDataSourceNotifyListener*>(component)) RemoveFromNotifyList(listener);
  // A control going away takes its adapter with it.
  std::erase_if(FEdits, [component](TNqDataSourceEditor* editor) { return EditorComponent(editor) == component; });
}

// ---- retrieve and store

void TNqDataSource::RetrieveEditors() {
  const std::uint32_t start = GetTickCount();
  for (TNqDataSourceEditor* editor : FEdits) editor->RetrieveField();
  FireEvent(OnRetrieve, this);
  // Cleared last, so a Modified that the editors or OnRetrieve set on the way is wiped too.
  FModified = false;
  LogTimed(this, u"RetrieveEditors", start);
}

void TNqDataSource::StoreEditors() {
  const std::uint32_t start = GetTickCount();
  const TDataSetState state = FDataSet != nullptr ? FDataSet->State() : TDataSetState::dsInactive;
  if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
    for (TNqDataSourceEditor* editor : FEdits) editor->StoreField();
  FireEvent(OnStore, this);
  LogTimed(this, u"StoreEditors", start);
}

// ---- field lookups through a data source

bool FindDataSourceField(TNqDataSource* dataSource, const String& fieldName, TNqField*& field) {
  field = nullptr;
  if (dataSource == nullptr || dataSource->DataSet() == nullptr) return false;
  field = dataSource->DataSet()->FindField(fieldName);
  return field != nullptr;
}

TNqField* DataSourceFieldByName(TNqDataSource* dataSource, const String& fieldName) {
  TNqField* field = nullptr;
  // A null data source, an unbound one and an unknown field name all end in this same message.
  if (!FindDataSourceField(dataSource, fieldName, field))
    throw Exception(u"Campo \"" + fieldName + u"\" não encontrado!");
  return field;
}
