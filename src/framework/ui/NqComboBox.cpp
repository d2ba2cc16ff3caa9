#include "framework/ui/NqComboBox.h"

#include "framework/data/NqField.h"
#include "platform/Strings.h"
#include "framework/ui/NqExitValidation.h"

void TNqComboBoxDataSourceEditor::RetrieveField() { OwnerComboBox->RetrieveField(); }
void TNqComboBoxDataSourceEditor::StoreField() { OwnerComboBox->StoreField(); }
TComponent* TNqComboBoxDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerComboBox; }

TNqComboBox::TNqComboBox(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TStringList>()) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
}

TNqComboBox::~TNqComboBox() { SetDataSource(nullptr); }

// ---- items

String TNqComboBox::ItemCaption(const String& item) {
  const std::size_t bar = item.find(u'|');
  return bar == String::npos ? item : item.substr(0, bar);
}

String TNqComboBox::ItemValue(const String& item) {
  const std::size_t bar = item.find(u'|');
  if (bar == String::npos) return item;
  const std::size_t next = item.find(u'|', bar + 1);
  return item.substr(bar + 1, next == String::npos ? String::npos : next - bar - 1);
}

int TNqComboBox::ItemIndex() const { return itemIndex_ < items_->Count() ? itemIndex_ : -1; }

void TNqComboBox::SetItemIndex(int value) {
  itemIndex_ = value >= 0 && value < items_->Count() ? value : -1;
  SetText(itemIndex_ >= 0 ? items_->Get(itemIndex_) : String());
}

String TNqComboBox::Value() const {
  if (Editable()) return ItemValue(Text());
  const int index = ItemIndex();
  return index >= 0 ? ItemValue(items_->Get(index)) : String();
}

void TNqComboBox::SetValue(const String& value) {
  for (int i = 0; i < items_->Count(); ++i) {
    if (AnsiSameText(ItemValue(items_->Get(i)), value)) {
      SetItemIndex(i);
      return;
    }
  }
}

String TNqComboBox::ValueFromKey(const String& key) const {
  for (int i = 0; i < items_->Count(); ++i)
    if (AnsiSameText(ItemValue(items_->Get(i)), key)) return ItemCaption(items_->Get(i));
  return {};
}

// ---- data binding

void TNqComboBox::RetrieveField() {
  SetItemIndex(-1);
  TNqField* field = FindDataField();
  String text = field != nullptr && !field->IsNull() ? field->AsString() : String();
  if (DataSource() != nullptr) {
    const bool editing = binding_.DataSetEditing();
    SetEnabled(editing);
    SetColor(editing ? clWindow : clBtnFace);
  }
  if (OnRetrieve) OnRetrieve(this, text);
  SetValue(text);
}

void TNqComboBox::StoreField() {
  TNqField* field = binding_.StorableField();
  if (field == nullptr) return;
  String text = Value();
  if (OnStore) OnStore(this, text);
  field->SetAsString(text);
}

void TNqComboBox::SetReadOnly(bool value) {
  userReadOnly_ = value;
  colors_.Update(ReadOnly() || !Enabled());
}

void TNqComboBox::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  colors_.Update(ReadOnly() || !Enabled());
}

void TNqComboBox::EnabledChanged() {
  TWinControl::EnabledChanged();
  colors_.Update(ReadOnly() || !Enabled());
}

void TNqComboBox::ColorChanged() {
  TWinControl::ColorChanged();
  colors_.ColorChanged();
}

void TNqComboBox::DoEnter() {
  TWinControl::DoEnter();
  colors_.Enter(ReadOnly());
}

void TNqComboBox::DoExit() {
  colors_.Exit();
  if (binding_.AutoStore()) StoreField();
  if (RunExitValidation(this)) TWinControl::DoExit();
}

// ---- user input

void TNqComboBox::Change() {
  FireEvent(OnChange, this);
  binding_.SetModified();
}

void TNqComboBox::SimulateSelect(int index) {
  if (ReadOnly() || !Enabled()) return;
  SetItemIndex(index);
  Change();
}

void TNqComboBox::KeyPress(Char& key) {
  TWinControl::KeyPress(key);
  if (key == 0) return;
  if (ReadOnly() || !Editable()) {
    key = 0;
    return;
  }
  if (key == u'\b') {
    if (Text().empty()) return;
    SetText(Text().substr(0, Text().size() - 1));
  } else if (key >= u' ') {
    SetText(Text() + key);
  } else {
    return;
  }
  itemIndex_ = -1;
  Change();
}

void TNqComboBox::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  binding_.Notification(component, operation);
}
