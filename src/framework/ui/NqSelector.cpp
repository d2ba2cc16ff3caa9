#include "framework/ui/NqSelector.h"

#include "framework/data/NqDataSet.h"
#include "framework/data/NqDataSource.h"
#include "framework/data/NqField.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLClauses.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "framework/ui/NqLookup.h"

TSelectorHandleProc LoadSelectorHandleProc;
TSelectorHandleProc SaveSelectorHandleProc;

namespace {

// Handles above this restart the registry's numbering.
constexpr int kMaxSelectorHandle = 1073741823;

std::vector<String> SplitNames(const String& names) {
  std::vector<String> result;
  for (const String& name : SplitByChar(names, u';'))
    if (!Trim(name).empty()) result.push_back(Trim(name));
  return result;
}

// Names pasted into the statements must be plain identifiers.
const String& CheckedName(const String& name) {
  if (!IsIdentifierText(name)) throw Exception(u"Nome inválido para SQL: \"" + name + u"\"");
  return name;
}

std::unique_ptr<TNqQuery> Statement(const String& sql) {
  auto query = std::make_unique<TNqQuery>(nullptr);
  query->SetServer(DefaultServerConnection());
  query->SQL()->SetText(sql);
  return query;
}

String UserCode() { return DefaultSystem != nullptr ? DefaultSystem->User()->Code : String(); }

}  // namespace

TNqCustomSelector::TNqCustomSelector(TComponent* owner)
    : TComponent(owner), list_(std::make_unique<TStringList>()) {}

TNqCustomSelector::~TNqCustomSelector() {
  if (lookup_ != nullptr) RemoveFreeNotification(lookup_);
  if (dataSource_ != nullptr) RemoveFreeNotification(dataSource_);
}

void TNqCustomSelector::SetDataSource(TNqDataSource* value) {
  if (value == dataSource_) return;
  if (dataSource_ != nullptr) RemoveFreeNotification(dataSource_);
  dataSource_ = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TNqCustomSelector::SetLookup(TNqLookup* value) {
  if (value == lookup_) return;
  if (lookup_ != nullptr) RemoveFreeNotification(lookup_);
  lookup_ = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TNqCustomSelector::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == dataSource_) dataSource_ = nullptr;
  if (component == lookup_) lookup_ = nullptr;
}

String TNqCustomSelector::CurrentKey() const {
  String key;
  if (dataSource_ == nullptr || dataSource_->DataSet() == nullptr) return key;
  for (const String& name : SplitNames(dataKeyFields_)) {
    const String value = dataSource_->DataSet()->FieldByName(name)->AsString();
    if (value.empty()) continue;
    if (!key.empty()) key += u"|";
    key += value;
  }
  return key;
}

void TNqCustomSelector::Remove(const String& key) {
  const int index = list_->IndexOf(key);
  if (index >= 0) list_->Delete(index);
}

void TNqCustomSelector::SetListOnly(const String& key) {
  list_->Clear();
  list_->Add(key);
}

void TNqCustomSelector::Notify() {
  changed_ = true;
  if (lookup_ != nullptr) lookup_->SelectionChanged();
  FireEvent(OnChange, this);
}

// ---- changes

void TNqCustomSelector::SelectCurrent() {
  const String k = CurrentKey();
  if (ControlState()) {
    switch (state_) {
      case TNqSelectorState::ssAll:
        return;
      case TNqSelectorState::ssNone:
        state_ = TNqSelectorState::ssMany;
        Add(k);
        break;
      case TNqSelectorState::ssAllExcept:
        if (!Listed(k)) return;
        Remove(k);
        if (list_->Count() == 0) state_ = TNqSelectorState::ssAll;
        break;
      case TNqSelectorState::ssMany:
        if (Listed(k)) return;
        Add(k);
        break;
    }
    return Notify();
  }
  if (Listed(k)) return;
  Add(k);
  allCount_ = -1;
  Notify();
}

void TNqCustomSelector::SelectCurrentOnly() {
  const String k = CurrentKey();
  const bool exactly = list_->Count() == 1 && list_->Strings(0) == k;
  if (ControlState()) {
    if (state_ == TNqSelectorState::ssMany && exactly) return;
    state_ = TNqSelectorState::ssMany;
    SetListOnly(k);
    return Notify();
  }
  if (exactly) return;
  SetListOnly(k);
  allCount_ = -1;
  Notify();
}

void TNqCustomSelector::DeselectCurrent() {
  const String k = CurrentKey();
  if (ControlState()) {
    switch (state_) {
      case TNqSelectorState::ssAll:
        state_ = TNqSelectorState::ssAllExcept;
        Add(k);
        break;
      case TNqSelectorState::ssNone:
        return;
      case TNqSelectorState::ssAllExcept:
        if (Listed(k)) return;
        Add(k);
        break;
      case TNqSelectorState::ssMany:
        if (!Listed(k)) return;
        Remove(k);
        break;
    }
    return Notify();
  }
  if (!Listed(k)) return;
  Remove(k);
  allCount_ = -1;
  Notify();
}

void TNqCustomSelector::ToggleCurrent() {
  const String k = CurrentKey();
  if (ControlState()) {
    switch (state_) {
      case TNqSelectorState::ssAll:
        state_ = TNqSelectorState::ssAllExcept;
        Add(k);
        break;
      case TNqSelectorState::ssNone:
        state_ = TNqSelectorState::ssMany;
        Add(k);
        break;
      case TNqSelectorState::ssAllExcept:
      case TNqSelectorState::ssMany:
        Listed(k) ? Remove(k) : Add(k);
        if (list_->Count() == 0) state_ = state_ == TNqSelectorState::ssAllExcept ? TNqSelectorState::ssAll : TNqSelectorState::ssNone;
        break;
    }
  } else {
    Listed(k) ? Remove(k) : Add(k);
    allCount_ = -1;
  }
  Notify();
}

void TNqCustomSelector::SelectAll() {
  if (ControlState()) {
    const bool other = state_ != TNqSelectorState::ssAll;
    list_->Clear();
    state_ = TNqSelectorState::ssAll;
    if (other) Notify();
    return;
  }
  const bool wasEmpty = list_->Count() == 0;
  list_->Clear();
  allCount_ = 0;
  TNqDataSet* dataSet = dataSource_ != nullptr ? dataSource_->DataSet() : nullptr;
  if (dataSet != nullptr && dataSet->Active()) {
    const TBytes start = dataSet->Bookmark();
    dataSet->DisableControls();
    try {
      for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        list_->Add(CurrentKey());
        ++allCount_;
      }
      dataSet->SetBookmark(start);
    } catch (...) {
      dataSet->EnableControls();
      throw;
    }
    dataSet->EnableControls();
  }
  if (!wasEmpty || allCount_ > 0) Notify();
}

void TNqCustomSelector::DeselectAll() {
  if (ControlState()) {
    const bool other = state_ != TNqSelectorState::ssNone;
    list_->Clear();
    state_ = TNqSelectorState::ssNone;
    if (other) Notify();
    return;
  }
  const bool wasEmpty = list_->Count() == 0;
  list_->Clear();
  allCount_ = -1;
  if (!wasEmpty) Notify();
}

void TNqCustomSelector::UserSelectAll() {
  SelectAll();
  userSelectedAll_ = true;
}

void TNqCustomSelector::SetSelectionList(TStrings* value) {
  if (ControlState()) state_ = TNqSelectorState::ssMany;
  list_->Assign(value);
  Notify();
  if (lookup_ != nullptr) lookup_->SelectionReloaded();
  SaveSelection();
}

// ---- queries

bool TNqCustomSelector::IsCurrentSelected() const {
  if (!ControlState()) return Listed(CurrentKey());
  switch (state_) {
    case TNqSelectorState::ssAll:
      return true;
    case TNqSelectorState::ssNone:
      return false;
    case TNqSelectorState::ssAllExcept:
      return !Listed(CurrentKey());
    case TNqSelectorState::ssMany:
      return Listed(CurrentKey());
  }
  return false;
}

bool TNqCustomSelector::IsEmpty() const {
  if (!ControlState()) return list_->Count() == 0;
  switch (state_) {
    case TNqSelectorState::ssAll:
    case TNqSelectorState::ssAllExcept:
      return false;
    case TNqSelectorState::ssNone:
      return true;
    case TNqSelectorState::ssMany:
      return list_->Count() == 0;
  }
  return true;
}

int TNqCustomSelector::SelCount() const {
  if (!ControlState()) return list_->Count();
  switch (state_) {
    case TNqSelectorState::ssNone:
      return 0;
    case TNqSelectorState::ssMany:
      return list_->Count();
    case TNqSelectorState::ssAll:
    case TNqSelectorState::ssAllExcept:
      return selectedCount_;
  }
  return 0;
}

bool TNqCustomSelector::IsSingleSelection() const {
  return (!ControlState() || state_ == TNqSelectorState::ssMany) && list_->Count() == 1;
}

bool TNqCustomSelector::IsMultipleSelection() const {
  if (ControlState() && state_ != TNqSelectorState::ssMany) return true;
  return SelCount() > 1;
}

String TNqCustomSelector::SelectionCaption() const {
  if (ControlState()) {
    switch (state_) {
      case TNqSelectorState::ssAll:
        return u"(Todos)";
      case TNqSelectorState::ssNone:
        return u"(Nenhum)";
      case TNqSelectorState::ssAllExcept:
        return u"(Todos exceto alguns)";
      case TNqSelectorState::ssMany:
        return u"(Diversos)";
    }
  }
  return list_->Count() == 0 || SelCount() == allCount_ ? u"(Todos)" : u"(Diversos)";
}

String TNqCustomSelector::SelFieldValue(const String& fieldName) const {
  if (list_->Count() == 0) return String();
  const std::vector<String> names = SplitNames(dataKeyFields_);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], fieldName)) return GetToken(list_->Strings(0), static_cast<int>(i) + 1, u'|');
  return String();
}

int TNqCustomSelector::ActiveSelectorHandle() const {
  return list_->Count() > 0 || ControlState() ? selectorHandle_ : 0;
}

// ---- persistence

String TNqCustomSelector::SelectorName() const { return Owner()->Name() + u"." + Name(); }

namespace {

void CheckPersistenceNames(const TNqSelectorPersistence& settings) {
  CheckedName(settings.RegistryTable);
  CheckedName(settings.SelectionTable);
  CheckedName(settings.HandleColumn);
  for (const String& column : SplitNames(settings.KeyColumns)) CheckedName(column);
}

// The registry's handle of (selection table, user, selector name); 0 without row.
int RegistryHandle(const TNqSelectorPersistence& settings, const String& selectorName) {
  auto query = Statement(u"SELECT SELECTORHANDLE FROM " + settings.RegistryTable +
                         u" WHERE TABELA=:TABELA AND USU_CODIGO=:USU_CODIGO AND SELECTORNAME=:SELECTORNAME");
  query->ParamByName(u"TABELA")->SetAsString(settings.SelectionTable);
  query->ParamByName(u"USU_CODIGO")->SetAsString(UserCode());
  query->ParamByName(u"SELECTORNAME")->SetAsString(selectorName);
  query->Open();
  if (query->Eof()) return 0;
  TNqField* field = query->Fields()->GetField(0);
  return field->IsNull() ? 0 : field->AsInteger();
}

}  // namespace

void TNqCustomSelector::DefaultLoadHandle() {
  const TNqSelectorPersistence* settings = Persistence();
  if (settings == nullptr || Owner() == nullptr || settings->RegistryTable.empty()) return;
  CheckPersistenceNames(*settings);
  const int handle = RegistryHandle(*settings, SelectorName());
  if (handle <= 0) return;
  hasPersistentSelection_ = true;
  selectorHandle_ = handle;
  selectionLoaded_ = false;
  if (lookup_ != nullptr) {
    lookup_->LoadSelectionWhenNeeded();
    lookup_->DisplayCurrent(false);
  }
}

void TNqCustomSelector::DefaultSaveHandle() {
  const TNqSelectorPersistence* settings = Persistence();
  if (settings == nullptr || Owner() == nullptr || settings->RegistryTable.empty()) return;
  CheckPersistenceNames(*settings);
  const String& registry = settings->RegistryTable;
  int handle = RegistryHandle(*settings, SelectorName());
  const int active = ActiveSelectorHandle();
  if (active == 0) {
    auto remove = Statement(u"DELETE FROM " + registry + u" WHERE SELECTORHANDLE = :SELECTORHANDLE");
    remove->ParamByName(u"SELECTORHANDLE")->SetAsInteger(handle);
    remove->ExecSQL();
    return;
  }
  if (handle == 0) {
    auto last = Statement(u"SELECT MAX(SELECTORHANDLE) FROM " + registry);
    last->Open();
    TNqField* field = last->Fields()->GetField(0);
    handle = (last->Eof() || field->IsNull() ? 0 : field->AsInteger()) + 1;
    if (handle <= 0) handle = 1;
    if (handle > kMaxSelectorHandle) {
      Statement(u"DELETE FROM " + registry)->ExecSQL();
      handle = 1;
    }
    auto insert = Statement(u"INSERT INTO " + registry +
                            u"(TABELA,USU_CODIGO,SELECTORNAME,SELECTORHANDLE) "
                            u"VALUES(:TABELA,:USU_CODIGO,:SELECTORNAME,:SELECTORHANDLE)");
    insert->ParamByName(u"TABELA")->SetAsString(settings->SelectionTable);
    insert->ParamByName(u"USU_CODIGO")->SetAsString(UserCode());
    insert->ParamByName(u"SELECTORNAME")->SetAsString(SelectorName());
    insert->ParamByName(u"SELECTORHANDLE")->SetAsInteger(handle);
    insert->ExecSQL();
  }
  if (handle == active) return;
  auto clear = Statement(u"DELETE FROM " + settings->SelectionTable + u" WHERE " + settings->HandleColumn + u" = :H");
  clear->ParamByName(u"H")->SetAsInteger(handle);
  clear->ExecSQL();
  auto move = Statement(u"UPDATE " + settings->SelectionTable + u" SET " + settings->HandleColumn + u"=:H WHERE " +
                        settings->HandleColumn + u"=:A");
  move->ParamByName(u"H")->SetAsInteger(handle);
  move->ParamByName(u"A")->SetAsInteger(active);
  move->ExecSQL();
}

String TNqCustomSelector::ExistsCondition(TNqDataSource* lookupSource, const String& lookupKeyFields) const {
  const TNqSelectorPersistence* settings = Persistence();
  const int active = ActiveSelectorHandle();
  if (settings == nullptr || active == 0) return String();
  const std::vector<String> columns = SplitNames(settings->KeyColumns);
  const std::vector<String> keys = SplitNames(lookupKeyFields);
  if (columns.size() != keys.size()) return String();
  String condition = u"exists (select * from " + CheckedName(settings->SelectionTable) + u" where " +
                     CheckedName(settings->HandleColumn) + u" = " + IntToStr(active);
  for (std::size_t i = 0; i < columns.size(); ++i)
    condition += u" and " + CheckedName(columns[i]) + u" = " + GetDataSourceFieldSQLName(lookupSource, keys[i]);
  return condition + u")";
}

// ---- routines

namespace {

void RunHandleRoutine(TComponent* component, const TSelectorHandleProc& hook, const String& hookName,
                      const String& defaultName, void (TNqCustomSelector::*defaultRoutine)()) {
  const bool hooked = static_cast<bool>(hook);
  try {
    if (hooked) {
      hook(component);
    } else if (auto* selector = dynamic_cast<TNqCustomSelector*>(component)) {
      const TNqSelectorPersistence* settings = selector->Persistence();
      if (settings != nullptr && settings->Enabled) (selector->*defaultRoutine)();
    }
  } catch (...) {
    // Persistence is a convenience: the selection in memory stays as it is.
    WriteLog(ObjectIdentity(component) + u" Exception na chamada de " + (hooked ? hookName : defaultName));
  }
}

}  // namespace

void LoadSelectorHandle(TComponent* component) {
  RunHandleRoutine(component, LoadSelectorHandleProc, u"LoadSelectorHandleProc", u"LoadSelectorHandle",
                   &TNqCustomSelector::DefaultLoadHandle);
}

void SaveSelectorHandle(TComponent* component) {
  RunHandleRoutine(component, SaveSelectorHandleProc, u"SaveSelectorHandleProc", u"SaveSelectorHandle",
                   &TNqCustomSelector::DefaultSaveHandle);
}
