#include "framework/ui/NqMemo.h"

#include "framework/data/NqField.h"
#include "framework/ui/NqExitValidation.h"

void TNqMemoDataSourceEditor::RetrieveField() { OwnerMemo->RetrieveField(); }
void TNqMemoDataSourceEditor::StoreField() { OwnerMemo->StoreField(); }
TComponent* TNqMemoDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerMemo; }

TNqMemo::TNqMemo(TComponent* owner) : TCustomMemo(owner) {}

TNqMemo::~TNqMemo() { SetDataSource(nullptr); }

void TNqMemo::SetReadOnly(bool value) {
  userReadOnly_ = value;
  UpdateReadOnly();
}

void TNqMemo::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  UpdateReadOnly();
}

void TNqMemo::RetrieveField() {
  TNqField* field = FindDataField();
  String text = field != nullptr && !field->IsNull() ? field->AsString() : String();
  if (DataSource() != nullptr) SetInternalReadOnly(!binding_.DataSetEditing());
  if (OnRetrieve) OnRetrieve(this, text);
  Lines()->SetText(text);
}

void TNqMemo::StoreField() {
  TNqField* field = binding_.StorableField();
  if (field == nullptr) return;
  String text = Text();
  if (OnStore) OnStore(this, text);
  field->SetAsString(text);
}

void TNqMemo::DoExit() {
  if (binding_.AutoStore()) StoreField();
  if (RunExitValidation(this)) TCustomMemo::DoExit();
}

void TNqMemo::Change() {
  TCustomMemo::Change();
  binding_.SetModified();
}

void TNqMemo::Notification(TComponent* component, TOperation operation) {
  TCustomMemo::Notification(component, operation);
  binding_.Notification(component, operation);
}
