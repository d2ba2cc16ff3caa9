#include "framework/ui/NqDBGrid.h"

#include "framework/data/NqDataSet.h"
#include "framework/data/NqField.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"
#include "framework/ui/NqColumnInfo.h"

// ---- TAutoCheck

void TAutoCheck::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed();
}

void TAutoCheck::SetCheckField(const String& value) {
  checkField_ = value;
  Changed();
}

void TAutoCheck::SetKeyFields(const String& value) {
  keyFields_ = value;
  Changed();
}

void TAutoCheck::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TAutoCheck*>(source);
  if (other == nullptr) return TPersistent::Assign(source);
  enabled_ = other->enabled_;
  checkField_ = other->checkField_;
  keyFields_ = other->keyFields_;
  Changed();
}

// ---- checked list

bool TCheckItem::Equals(const TKeyValueArray& keyValues) const {
  if (keyValues.size() != KeyValues.size()) return false;
  for (std::size_t i = 0; i < keyValues.size(); ++i)
    if (!AnsiSameText(KeyValues[i], keyValues[i])) return false;
  return true;
}

int TCheckItemList::Add(const TKeyValueArray& keyValues, const TBookmark& bookmark) {
  items_.push_back(std::make_unique<TCheckItem>(keyValues, bookmark));
  return Count() - 1;
}

void TCheckItemList::Delete(int index) {
  Items(index);
  items_.erase(items_.begin() + index);
}

int TCheckItemList::IndexOfKeyValue(const TKeyValueArray& keyValues) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)]->Equals(keyValues)) return i;
  return -1;
}

// ---- TNqDBGrid

TNqDBGrid::TNqDBGrid(TComponent* owner)
    : TCustomDBGrid(owner),
      autoCheck_(std::make_unique<TAutoCheck>()),
      checkedList_(std::make_unique<TCheckItemList>()) {
  autoCheck_->OnChange = [this](TObject*) { UpdateCalcFieldsObserver(); };
}

TNqDBGrid::~TNqDBGrid() {
  autoCheck_->OnChange = nullptr;
  // Without a data source no observer stays registered.
  TNqDBGrid::SetDataSource(nullptr);
}

TNqDataSource* TNqDBGrid::NqDataSource() const { return dynamic_cast<TNqDataSource*>(DataSource()); }

void TNqDBGrid::SetDataSource(TDataSource* value) {
  if (value == DataSource()) return;
  if (TNqDataSource* old = NqDataSource()) old->RemoveFromNotifyList(this);
  TCustomDBGrid::SetDataSource(value);
  if (TNqDataSource* current = NqDataSource()) current->AddToNotifyList(this);
  UpdateCalcFieldsObserver();
}

TNqDataSet* TNqDBGrid::WantedCalcDataSet() const {
  if (!autoCheck_->Enabled()) return nullptr;
  TNqDataSource* dataSource = NqDataSource();
  return dataSource != nullptr ? dataSource->DataSet() : nullptr;
}

void TNqDBGrid::UpdateCalcFieldsObserver() {
  TNqDataSet* wanted = WantedCalcDataSet();
  if (wanted == calcDataSet_) return;
  if (calcDataSet_ != nullptr) {
    calcDataSet_->NotifierSubject()->RemoveObserver(this);
    RemoveFreeNotification(calcDataSet_);
  }
  calcDataSet_ = wanted;
  if (wanted == nullptr) return;
  wanted->NotifierSubject()->RegisterObserver(
      this, [this](TNqNotification& notification) { CalcFields(notification); }, u"CalculateFields");
  FreeNotification(wanted);
}

void TNqDBGrid::LinkActiveChanged(bool active) {
  TCustomDBGrid::LinkActiveChanged(active);
  // The data source may have been given another dataset meanwhile.
  UpdateCalcFieldsObserver();
}

void TNqDBGrid::Notification(TComponent* component, TOperation operation) {
  TCustomDBGrid::Notification(component, operation);
  // Its notifier subject goes with it.
  if (operation == opRemove && component != nullptr && component == calcDataSet_) calcDataSet_ = nullptr;
}

// ---- column layout across close and open

void TNqDBGrid::EventTriggered(TNqDataSetEvent event, TNqDataSet*) {
  switch (event) {
    case deBeforeClose:
      SaveLayout();
      break;
    case deAfterOpen:
      RestoreLayout();
      break;
  }
  UpdateCalcFieldsObserver();
}

void TNqDBGrid::SaveLayout() {
  if (!savedLayout_) savedLayout_ = std::make_unique<TCdColumnInfoList>(this);
  savedLayout_->GetColumns();
  savedLayout_->SetAsDefault();
}

void TNqDBGrid::RestoreLayout() {
  if (!savedLayout_ || !restoreCols_) return;
  LayoutChanged();
  savedLayout_->RevertToDefault();
  savedLayout_.reset();
  Invalidate();
}

// ---- check marks

TKeyValueArray TNqDBGrid::KeyValues() const {
  TKeyValueArray values;
  TNqDataSource* dataSource = NqDataSource();
  if (dataSource == nullptr || dataSource->DataSet() == nullptr) return values;
  for (const String& name : SplitByChar(autoCheck_->KeyFields(), u';')) {
    if (name.empty()) continue;
    values.push_back(name + u"=" + dataSource->DataSet()->FieldByName(name)->AsString());
  }
  return values;
}

void TNqDBGrid::UpdateCheck() {
  TNqDataSource* dataSource = NqDataSource();
  if (dataSource == nullptr || dataSource->DataSet() == nullptr) return;
  TNqField* checkField = dataSource->DataSet()->FieldByName(autoCheck_->CheckField());
  checkField->SetAsBoolean(checkedList_->IndexOfKeyValue(KeyValues()) >= 0);
}

void TNqDBGrid::CalcFields(TNqNotification& notification) {
  TNqDataSource* dataSource = NqDataSource();
  // A dataset the data source no longer binds is not this grid's concern.
  if (dataSource == nullptr || notification.Sender != dataSource->DataSet()) return;
  UpdateCheck();
}
