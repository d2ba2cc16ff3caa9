#include "framework/ui/NqEdit.h"

#include "framework/data/NqField.h"
#include "framework/ui/NqExitValidation.h"

void TNqEditDataSourceEditor::RetrieveField() { OwnerEdit->RetrieveField(); }
void TNqEditDataSourceEditor::StoreField() { OwnerEdit->StoreField(); }
TComponent* TNqEditDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerEdit; }

TNqEdit::TNqEdit(TComponent* owner) : TNqMaskEdit(owner) {}

TNqEdit::~TNqEdit() { SetDataSource(nullptr); }

void TNqEdit::SetReadOnly(bool value) {
  userReadOnly_ = value;
  UpdateReadOnly();
}

void TNqEdit::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  UpdateReadOnly();
}

void TNqEdit::RetrieveField() {
  TNqField* field = FindDataField();
  String text = field != nullptr && !field->IsNull() ? field->AsString() : String();
  if (DataSource() != nullptr) SetInternalReadOnly(!binding_.DataSetEditing());
  if (OnRetrieve) OnRetrieve(this, text);
  SetText(text);
}

void TNqEdit::StoreField() {
  TNqField* field = binding_.StorableField();
  if (field == nullptr) return;
  String text = Text();
  if (OnStore) OnStore(this, text);
  if (!text.empty()) {
    field->SetAsString(text);
  } else if (nullable_) {
    field->Clear();
  } else if (field->DataType() == TNqFieldType::ftInteger) {
    field->SetAsInteger(0);
  } else if (field->DataType() == TNqFieldType::ftFloat) {
    field->SetAsFloat(0);
  } else {
    field->SetAsString(String());
  }
}

void TNqEdit::DoExit() {
  if (binding_.AutoStore()) StoreField();
  if (RunExitValidation(this)) TNqMaskEdit::DoExit();
}

void TNqEdit::Change() {
  TNqMaskEdit::Change();
  binding_.SetModified();
}

void TNqEdit::Notification(TComponent* component, TOperation operation) {
  TNqMaskEdit::Notification(component, operation);
  binding_.Notification(component, operation);
}
