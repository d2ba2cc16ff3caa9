/*
 * Puts a common dataset face over a back-end IDataSet that DataSet() supplies; the version here
 * returns nullptr, so a descendant has to provide one. The dataset keeps its own field list and
 * ties each field to a back-end field by a link, which must be renewed when the back end rebuilds
 * its fields. SetActive installs this object as listener, settles the fields and then switches the
 * back end; the Do... methods turn the steps into events and data source notifications. The
 * connection is held both as a pointer and as a name, and GetServer can find the pointer again
 * from the name.
 */
#include "framework/data/NqDataSet.h"

#include <algorithm>

#include "framework/data/NqDataSource.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqObserver.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"

// ---- TNqDataSetConnectableDataSet

TComponent* TNqDataSetConnectableDataSet::ConnectionNeedsComponentRef() { return OwnerDataSet; }

void TNqDataSetConnectableDataSet::ConnectionNeedsDataSetClosed() { OwnerDataSet->Close(); }

// Closing comes first, while the back end still has its connection name; SetServer(nullptr) then
// clears the name and unregisters the dataset from the connection.
void TNqDataSetConnectableDataSet::ConnectionNeedsDataSetUnlinked() {
  OwnerDataSet->Close();
  OwnerDataSet->SetServer(nullptr);
}

// ---- life

TNqDataSet::TNqDataSet(TComponent* owner)
    : TComponent(owner),
      fConnectableDataSet(std::make_unique<TNqDataSetConnectableDataSet>(this)),
      FFields(std::make_unique<TNqFields>(this)),
      FNotifierSubject(std::make_unique<TNqNotifierSubject>()) {}

// The order matters: SetServer unregisters with fConnectableDataSet, so that object may go only
// afterwards. Virtual calls made here no longer reach a descendant, so DataSet() gives nullptr and
// no back end is touched. Taking each data source out of the list on every pass is what ends the
// loop.
TNqDataSet::~TNqDataSet() {
  SetServer(nullptr);
  fConnectableDataSet.reset();
  delete FDesigner;
  FFields.reset();
  while (!FDataSources.empty()) {
    TNqDataSource* dataSource = FDataSources.front();
    dataSource->SetDataSet(nullptr);
    // A data source that did not leave by itself is dropped here.
    RemoveDataSource(dataSource);
  }
}

void TNqDataSet::Loaded() {
  TComponent::Loaded();
  PrepareFields();
}

void TNqDataSet::PrepareFields() {
  // Dynamic fields are built from the open back end in DoAfterOpen, so there is nothing to prepare
  // for them beforehand.
  if (FDynamicFields) return;
  UpdateFieldDefs();
  LinkFields();
}

void TNqDataSet::CheckListener() {
  IDataSet* backEnd = DataSet();
  // A listener that is already installed stays, which makes repeated calls harmless to it.
  if (backEnd != nullptr && !backEnd->GetListener()) backEnd->SetListener(IPtr<IDataSetListener>(this));
}

void TNqDataSet::ReleaseListener() {
  IDataSet* backEnd = DataSet();
  // Only this dataset's own registration is removed. The cast gives the address of the interface
  // part, which can differ from that of the whole object.
  if (backEnd != nullptr && backEnd->GetListener().get() == static_cast<IDataSetListener*>(this))
    backEnd->SetListener(nullptr);
}

IDataSet* TNqDataSet::DataSet() const { return nullptr; }

// For calls that cannot work without a back end. Active, State and LinkField use DataSet()
// instead, because they have an answer when there is none.
IDataSet& TNqDataSet::BackEnd() const {
  IDataSet* backEnd = DataSet();
  if (backEnd == nullptr) throw Exception(ComponentIdentity(this) + u": sem DataSet interno");
  return *backEnd;
}

TDataSet* TNqDataSet::GetVCLDataSet() const {
  IDataSet* backEnd = DataSet();
  return backEnd != nullptr ? backEnd->GetDataSet() : nullptr;
}

TDataSet* TNqDataSet::GetInternalDataSet() { return nullptr; }

void TNqDataSet::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // AddDataSource asked for this notice, so a data source being destroyed leaves the list before
  // an event could be sent to it.
  auto it = std::find(FDataSources.begin(), FDataSources.end(), component);
  if (it != FDataSources.end()) FDataSources.erase(it);
}

// ---- opening and closing

bool TNqDataSet::Active() const {
  IDataSet* backEnd = DataSet();
  return backEnd != nullptr && backEnd->GetActive();
}

void TNqDataSet::Open() {
  try {
    SetActive(true);
  } catch (Exception& e) {
    // The context is added here and not in SetActive, so opening through SetActive(true) gives the
    // plain error. The message becomes "<error>\rNo objeto <identity>", followed by "\r\n" and the
    // SQL text when OpenErrorSQL supplies one.
    String context = u"\r" u"No objeto " + ComponentIdentity(this);
    String sqlText;
    if (OpenErrorSQL(sqlText)) context += u"\r\n" + sqlText;
    e.SetMessage(ComContexto(e.Message(), context));
    throw;
  }
}

bool TNqDataSet::OpenErrorSQL(String&) const { return false; }

void TNqDataSet::SetActive(bool value) {
  // Setting the current state again does nothing, so no event fires twice.
  if (value == Active()) return;
  if (value) {
    CheckListener();
    // Decided anew at each opening, before BeforeOpen fires: a dataset with no fields of its own
    // gets them from the back end and loses them on closing. Fields added by a BeforeOpen handler
    // do not change the choice for this opening.
    FDynamicFields = FieldCount() == 0;
    DoBeforeOpen();
    // Fixed fields are matched while the back end is still closed, since UpdateFieldDefs creates
    // their back-end counterparts only then.
    if (!FDynamicFields) UpdateFieldDefs();
    PrepareActivation(true);
    try {
      BackEnd().SetActive(true);
    } catch (...) {
      // A failure after the back end opened (in the after-open step) leaves the dataset closed.
      if (Active()) {
        // The back end is switched off directly, so this path does not itself fire BeforeClose or
        // AfterClose, and the original error goes on to the caller.
        BackEnd().SetActive(false);
        if (FDynamicFields) ClearDynamicFields();
      }
      throw;
    }
    return;
  }
  // During destruction the dataset still closes, but without calling the BeforeClose and
  // AfterClose steps.
  const bool destroying = HasState(csDestroying);
  if (!destroying) DoBeforeClose();
  PrepareActivation(false);
  BackEnd().SetActive(false);
  // Emptying the list brings FieldCount() back to 0, so the next opening chooses dynamic fields
  // again and reads the then current columns.
  if (FDynamicFields) ClearDynamicFields();
  if (!destroying) DoAfterClose();
}

void TNqDataSet::ClearDynamicFields() { FFields->Clear(); }

void TNqDataSet::PrepareActivation(bool) {}

void TNqDataSet::DoBeforeOpen() { FireEvent(BeforeOpen, this); }

void TNqDataSet::DoAfterOpen() {
  // The fields are created and linked before the event, so AfterOpen handlers and data sources
  // already find them.
  if (FDynamicFields) {
    CreateDynamicFields();
    LinkFields();
  }
  FireEvent(AfterOpen, this);
  NotifyDataSources(deAfterOpen);
}

void TNqDataSet::DoBeforeClose() {
  FireEvent(BeforeClose, this);
  NotifyDataSources(deBeforeClose);
}

void TNqDataSet::DoAfterClose() { FireEvent(AfterClose, this); }

// ---- navigation and editing

void TNqDataSet::First() { BackEnd().First(); }
// The plain forwarders go through BackEnd(), so without an inner dataset they raise "sem DataSet
// interno" rather than do nothing.
void TNqDataSet::Prior() { BackEnd().Prior(); }
void TNqDataSet::Next() { BackEnd().Next(); }
void TNqDataSet::Last() { BackEnd().Last(); }
void TNqDataSet::Insert() { BackEnd().Insert(); }
void TNqDataSet::Append() { BackEnd().Append(); }
void TNqDataSet::Delete() { BackEnd().Delete(); }
void TNqDataSet::Edit() { BackEnd().Edit(); }
void TNqDataSet::Post() { BackEnd().Post(); }
void TNqDataSet::Cancel() { BackEnd().Cancel(); }
bool TNqDataSet::Eof() const { return BackEnd().Eof(); }
bool TNqDataSet::Bof() const { return BackEnd().Bof(); }
void TNqDataSet::DisableControls() { BackEnd().DisableControls(); }
void TNqDataSet::EnableControls() { BackEnd().EnableControls(); }
bool TNqDataSet::ControlsDisabled() const { return BackEnd().ControlsDisabled(); }

// MoveBy, Locate, IsEmpty and FieldDefIndex work on the platform dataset under the back end, so
// GetDataSet() must return one.
int TNqDataSet::MoveBy(int distance) { return BackEnd().GetDataSet()->MoveBy(distance); }

bool TNqDataSet::Locate(const String& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options) {
  return BackEnd().GetDataSet()->Locate(keyFields, keyValues, options);
}

bool TNqDataSet::Locate(const String& keyField, const Variant& keyValue, TLocateOptions options) {
  return Locate(keyField, std::vector<Variant>{keyValue}, options);
}

bool TNqDataSet::IsEmpty() const { return BackEnd().GetDataSet()->IsEmpty(); }

int TNqDataSet::FieldDefIndex(const String& name) const { return BackEnd().GetDataSet()->FieldDefs().IndexOf(name); }

// ---- fields

int TNqDataSet::FieldCount() const { return FFields->Count(); }

TNqField* TNqDataSet::FindField(const String& name) const { return FFields->FindField(name); }

int TNqDataSet::FieldIndex(const String& name) const { return FFields->FieldIndex(name); }

TNqField* TNqDataSet::FieldByName(const String& name) const {
  TNqField* field = FFields->FindField(name);
  // DatabaseErrorFmt raises, so callers get a field and need no null check; FindField is the
  // variant that answers nullptr.
  if (field == nullptr) DatabaseErrorFmt(SFieldNotFound, {name}, this);
  return field;
}

TNqField* TNqDataSet::GetNqField(TFieldLink link) const {
  for (int i = 0; i < FFields->Count(); ++i) {
    TNqField* field = FFields->GetField(i);
    if (field->FFieldLink == link) return field;
  }
  return nullptr;
}

void TNqDataSet::GetFieldNames(TStrings* list) const {
  list->Clear();
  for (int i = 0; i < FFields->Count(); ++i) list->Add(FFields->GetField(i)->FieldName());
}

TStringList* TNqDataSet::FieldList() {
  // One list is kept and refilled on each call. It belongs to the dataset, and a later call
  // overwrites what an earlier caller still holds.
  if (!FFieldList) FFieldList = std::make_unique<TStringList>();
  GetFieldNames(FFieldList.get());
  return FFieldList.get();
}

// Splits at semicolons and trims each part: "A; B" gives A, then start moves to 2 and " B" gives
// B. A semicolon at the end adds nothing, because start then equals the size. An unknown name
// raises, and fields already found stay in the list. With a null list the call only checks the
// names.
void TNqDataSet::GetFieldList(std::vector<TNqField*>* list, const String& fieldNames) const {
  std::size_t start = 0;
  while (start < fieldNames.size()) {
    std::size_t end = fieldNames.find(u';', start);
    if (end == String::npos) end = fieldNames.size();
    TNqField* field = FieldByName(Trim(StringView(fieldNames).substr(start, end - start)));
    if (list != nullptr) list->push_back(field);
    start = end + 1;
  }
}

TNqFieldInfo TNqDataSet::GetFieldInfo(int index) const {
  const TFieldInfo info = BackEnd().xGetFieldInfo(index);
  return {info.FieldName, FieldInfoTypeToNqFieldType(info.DataType), info.Size, info.Origin};
}

TNqFieldInfo TNqDataSet::GetFieldInfoByName(const String& name) const {
  const TFieldInfo info = BackEnd().xGetFieldInfoByName(name);
  return {info.FieldName, FieldInfoTypeToNqFieldType(info.DataType), info.Size, info.Origin};
}

TNqFieldInfos TNqDataSet::DefaultFields() const {
  TNqFieldInfos result;
  for (const TFieldInfo& info : BackEnd().DefaultFields())
    result.push_back({info.FieldName, FieldInfoTypeToNqFieldType(info.DataType), info.Size, info.Origin});
  return result;
}

// Rebuilds the back end's fields only while it is closed; an open one keeps its fields. In both
// cases the name list is then synchronised and the links are looked up again.
void TNqDataSet::UpdateFieldDefs() {
  PrepareFieldDefs();
  IDataSet& backEnd = BackEnd();
  if (!backEnd.GetActive()) {
    // The back end rebuilds its field objects: the handles the fields hold die with them.
    for (int i = 0; i < FFields->Count(); ++i) FFields->GetField(i)->DropLink();
    backEnd.UpdateFieldDefs();
    for (int i = 0; i < FFields->Count(); ++i) {
      TNqField* field = FFields->GetField(i);
      // Runs after the definitions are updated, so each field of this dataset is declared to the
      // back end with its own kind and type.
      backEnd.CreateField(Name(), field->FieldName(), NkFieldKindToFieldInfoKind(field->FieldKind()),
                          NqFieldTypeToFieldInfoType(field->DataType()));
    }
  }
  TStringList names;
  GetFieldNames(&names);
  backEnd.SincronizeFieldList(&names);
  LinkFields();
  FieldDefsUpdated();
}

void TNqDataSet::PrepareFieldDefs() {}

void TNqDataSet::FieldDefsUpdated() {}

void TNqDataSet::LinkFields() {
  for (int i = 0; i < FFields->Count(); ++i) LinkField(FFields->GetField(i));
}

void TNqDataSet::LinkField(TNqField* field) {
  IDataSet* backEnd = DataSet();
  if (backEnd == nullptr) return;
  // A name the back end does not know drops the old link, so the field does not keep a handle to
  // something else.
  if (TFieldLink link = backEnd->FindField(field->FieldName()))
    field->SetFieldLink(link);
  else
    field->DropLink();
}

void TNqDataSet::CreateDynamicFields() {
  const int count = BackEnd().GetFieldCount();
  for (int i = 0; i < count; ++i) {
    const TNqFieldInfo info = GetFieldInfo(i);
    TNqField* field = FieldClass(info.DataType)(this);
    // Name and size are set before SetDataSet, so the field is already described when it is
    // attached.
    field->SetFieldName(info.FieldName);
    field->SetSize(info.Size);
    field->SetDataSet(this);
  }
}

// Values are matched to fields by position. The count is checked before Append, so four values for
// three fields raise "List index out of bounds (3)" with no record begun. Fewer values leave the
// remaining fields as Append set them.
void TNqDataSet::InsertRecord(const std::vector<TNqVarRec>& values) {
  if (static_cast<int>(values.size()) > FieldCount())
    throw EListError(u"List index out of bounds (%d)", {FieldCount()});
  Append();
  for (std::size_t i = 0; i < values.size(); ++i) FFields->GetField(static_cast<int>(i))->AssignValue(values[i]);
  Post();
}

void TNqDataSet::ClearFields() {
  // Without a back end State() is dsInactive, so this error comes before BackEnd() could raise its
  // own.
  const TDataSetState state = State();
  if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
    throw Exception(u"NqLib2: ClearFields - DataSet not in Edit or Insert mode");
  BackEnd().GetDataSet()->ClearFields();
}

// ---- state, filter, bookmark

TDataSetState TNqDataSet::State() const {
  // The state is read from the platform dataset; FState, which SetState stores, plays no part in
  // it.
  TDataSet* dataSet = GetVCLDataSet();
  return dataSet != nullptr ? dataSet->State() : TDataSetState::dsInactive;
}

// Stores the value and sends a notification; it neither opens nor closes the back end.
void TNqDataSet::SetState(TDataSetState value) {
  FState = value;
  NotifyDataEvent(TDataEvent::deUpdateState, 0);
}

void TNqDataSet::NotifyDataEvent(TDataEvent, std::intptr_t) {}

bool TNqDataSet::Filtered() const { return BackEnd().GetFiltered(); }
void TNqDataSet::SetFiltered(bool value) { BackEnd().SetFiltered(value); }
String TNqDataSet::Filter() const { return BackEnd().GetFilter(); }
void TNqDataSet::SetFilter(const String& value) { BackEnd().SetFilter(value); }
TNqFilterOptions TNqDataSet::FilterOptions() const { return BackEnd().GetFilterOptions(); }
void TNqDataSet::SetFilterOptions(TNqFilterOptions value) { BackEnd().SetFilterOptions(value); }
TBytes TNqDataSet::Bookmark() const { return BackEnd().GetBookmark(); }

void TNqDataSet::SetBookmark(const TBytes& value) {
  try {
    BackEnd().SetBookmark(value);
  } catch (Exception& e) {
    e.SetMessage(Name() + u".SetBookmark: " + e.Message());
    throw;
  }
}

// The base has no way to count, so a call that reaches this version raises.
int TNqDataSet::GetRecordCount() { throw Exception(u"TNqDataSet.GetRecordCount"); }

// ---- connection

namespace {

// A connection pointer that names no live connection is ignored rather than followed.
TNqServerConnection* Live(TNqServerConnection* connection) {
  return connection != nullptr && GetDataBaseList()->Contains(connection) ? connection : nullptr;
}

// Binds a back-end query to the connection's own database object, so it never reaches another
// connection that registered the same name first.
void BindBackEnd(TNqServerConnection* connection, IDataSet* backEnd) {
  if (Live(connection) == nullptr || connection->DataBase() == nullptr || backEnd == nullptr) return;
  // Only a back end that is also an IQuery can be bound to the database object; others are left
  // with the connection name alone.
  if (auto* query = dynamic_cast<IQuery*>(backEnd)) query->BindDatabase(connection->DataBase());
}

}  // namespace

void TNqDataSet::SetServer(TNqServerConnection* value) {
  // Unregistering must happen before FServer is overwritten. The old pointer goes through Live
  // because that connection may have been destroyed already.
  if (TNqServerConnection* old = Live(FServer)) old->UnRegisterDataSet(fConnectableDataSet.get());
  FServer = value;
  IDataSet* backEnd = DataSet();
  if (value != nullptr) {
    TNqServerConnection* live = Live(value);
    if (live != nullptr) live->RegisterDataSet(fConnectableDataSet.get());
    // The name always follows the connection given, and is empty for one that is not in the list.
    FConnectionName = live != nullptr ? live->ConnectionName() : String();
    if (backEnd != nullptr) {
      backEnd->SetConnectionName(FConnectionName);
      // Binding follows the name, so the back end ends up on this very connection even if another
      // has the same name.
      BindBackEnd(value, backEnd);
    }
  } else {
    FConnectionName.clear();
    if (backEnd != nullptr) backEnd->SetConnectionName(FConnectionName);
  }
}

// Looks the connection up by name when no pointer is held, which lets a dataset be named before
// its connection exists. Name and binding are passed on at each call, so a back end or database
// object that appeared since the last one is covered too.
TNqServerConnection* TNqDataSet::GetServer() {
  if (FServer == nullptr) {
    if (TNqServerConnection* found = GetDataBaseList()->FindConnection(FConnectionName)) SetServer(found);
  }
  if (IDataSet* backEnd = DataSet()) {
    backEnd->SetConnectionName(FConnectionName);
    BindBackEnd(FServer, backEnd);
  }
  return FServer;
}

void TNqDataSet::SetConnectionName(const String& value) {
  SetServer(GetDataBaseList()->FindConnection(value));
  // SetServer overwrites the name, so it is stored afterwards. If "MAIN" is not registered yet,
  // SetServer(nullptr) clears the name, this line puts "MAIN" back, and a later GetServer can find
  // the connection.
  FConnectionName = value;
}

bool TNqDataSet::ServerConnected() {
  TNqServerConnection* server = Live(GetServer());
  return server != nullptr && server->Connected();
}

// Marks errors that come with a lost connection, meaning one that is live but no longer connected:
// "X" becomes "X|" plus the context. A message that already has a "|" gets no second one, and in
// other cases the context follows directly.
String TNqDataSet::ComContexto(const String& Mensagem, const String& Contexto) {
  const bool perdida = Live(GetServer()) != nullptr && !ServerConnected();
  return perdida && Mensagem.find(u'|') == String::npos ? Mensagem + u"|" + Contexto : Mensagem + Contexto;
}

// ---- data sources

void TNqDataSet::AddDataSource(TNqDataSource* dataSource) {
  if (dataSource == nullptr) return;
  // A data source listed twice would get each event twice.
  if (std::find(FDataSources.begin(), FDataSources.end(), dataSource) != FDataSources.end()) return;
  FDataSources.push_back(dataSource);
  dataSource->FreeNotification(this);
}

void TNqDataSet::RemoveDataSource(TNqDataSource* dataSource) {
  // A source that is not listed is ignored, which the destructor needs when SetDataSet(nullptr)
  // has already removed it.
  auto it = std::find(FDataSources.begin(), FDataSources.end(), dataSource);
  if (it != FDataSources.end()) FDataSources.erase(it);
}

TNqDataSource* TNqDataSet::FirstDataSource() const { return FDataSources.empty() ? nullptr : FDataSources.front(); }

void TNqDataSet::NotifyDataSources(TNqDataSetEvent event) {
  // A listener may unbind a data source meanwhile: walk a copy.
  const std::vector<TNqDataSource*> dataSources = FDataSources;
  for (TNqDataSource* dataSource : dataSources) dataSource->TriggerEvent(event, this);
}

void TNqDataSet::UpdateDataSources() {
  // This walks the list itself, not a copy, so UpdateAncestorDataSet must not add or remove data
  // sources of this dataset.
  for (TNqDataSource* dataSource : FDataSources) dataSource->UpdateAncestorDataSet();
}

// ---- IDataSetListener

void TNqDataSet::DoCalcFields() {
  // The handler runs before the observers are told, so they are notified once it has calculated
  // its values.
  FireEvent(OnCalcFields, this);
  FNotifierSubject->NotifyObservers(TNqNotification{this, 0}, u"CalculateFields");
}

void TNqDataSet::DoFilterRecord(bool& Accept) {
  // Accept keeps the caller's value when there is no handler or no field yet, as with dynamic
  // fields before DoAfterOpen has created them.
  if (OnFilterRecord && FieldCount() > 0) OnFilterRecord(this, Accept);
}

void TNqDataSet::DoBeforeInsert() { FireEvent(BeforeInsert, this); }
void TNqDataSet::DoAfterInsert() { FireEvent(AfterInsert, this); }
void TNqDataSet::DoBeforeEdit() { FireEvent(BeforeEdit, this); }
void TNqDataSet::DoAfterEdit() { FireEvent(AfterEdit, this); }
void TNqDataSet::DoBeforePost() { FireEvent(BeforePost, this); }
void TNqDataSet::DoAfterPost() { FireEvent(AfterPost, this); }
void TNqDataSet::DoBeforeCancel() { FireEvent(BeforeCancel, this); }
void TNqDataSet::DoAfterCancel() { FireEvent(AfterCancel, this); }
void TNqDataSet::DoBeforeDelete() { FireEvent(BeforeDelete, this); }
void TNqDataSet::DoAfterDelete() { FireEvent(AfterDelete, this); }
void TNqDataSet::DoBeforeScroll() { FireEvent(BeforeScroll, this); }
void TNqDataSet::DoAfterScroll() { FireEvent(AfterScroll, this); }
void TNqDataSet::DoBeforeRefresh() { FireEvent(BeforeRefresh, this); }
void TNqDataSet::DoAfterRefresh() { FireEvent(AfterRefresh, this); }

void TNqDataSet::DoUpdateRecord(TUpdateKind UpdateKind, TUpdateAction& UpdateAction) {
  // Without a handler UpdateAction stays as the caller set it.
  if (OnUpdateRecord) OnUpdateRecord(this, UpdateKind, UpdateAction);
}

void TNqDataSet::DoNewRecord() { FireEvent(OnNewRecord, this); }

void TNqDataSet::DoGenerateBlobFieldsSql(String&) {}

void TNqDataSet::GetFieldInfoKind(const String& FieldName, TFieldInfoKind& Kind) {
  // An unknown name raises in FieldByName, and Kind is then left unchanged.
  Kind = NkFieldKindToFieldInfoKind(FieldByName(FieldName)->FieldKind());
}

// ---- TNqDataSetDesigner

TNqDataSetDesigner::TNqDataSetDesigner(TNqDataSet* dataSet) : FDataSet(dataSet) {
  // A dataset has one designer at most: the previous one is deleted, and its destructor clears
  // FDesigner before the new one is entered. The dataset also deletes its designer when it goes,
  // so designers must be created with new.
  delete FDataSet->FDesigner;
  FDataSet->FDesigner = this;
}

TNqDataSetDesigner::~TNqDataSetDesigner() {
  if (FDataSet->FDesigner == this) FDataSet->FDesigner = nullptr;
}

// Must be paired with EndDesign, which enables the controls again. An open dataset is only
// reported as inactive meanwhile; its back end stays open.
void TNqDataSetDesigner::BeginDesign() {
  FDataSet->DisableControls();
  FSaveActive = FDataSet->Active();
  if (FSaveActive) FDataSet->SetState(TDataSetState::dsInactive);
}

void TNqDataSetDesigner::EndDesign() {
  if (FSaveActive) {
    try {
      FDataSet->SetState(TDataSetState::dsBrowse);
    } catch (...) {
      // The controls are enabled on the error path too, so that a failure does not leave them
      // disabled.
      FDataSet->EnableControls();
      FDataSet->SetState(TDataSetState::dsInactive);
      throw;
    }
  }
  FSaveActive = false;
  FDataSet->EnableControls();
}

void TNqDataSetDesigner::DataEvent(TDataEvent, std::intptr_t) {}
