#include "framework/ui/NqLookup.h"

#include "framework/data/NqField.h"
#include "framework/ui/NqExitValidation.h"

void TNqLookupDataSourceEditor::RetrieveField() { OwnerLookup->RetrieveField(); }
void TNqLookupDataSourceEditor::StoreField() { OwnerLookup->StoreField(); }
TComponent* TNqLookupDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerLookup; }

TNqLookup::TNqLookup(TComponent* owner) : TCustomControl(owner) {
  SetColor(clWindow);
  SetBounds(0, 0, 166, 21);
  SetTabStop(false);
}

TNqLookup::~TNqLookup() { SetDataSource(nullptr); }

void TNqLookup::SetValue(const String& value) {
  value_ = value;
  FireEvent(OnChange, this);
}

void TNqLookup::RetrieveField() {
  TNqField* field = FindDataField();
  if (field == nullptr) return;
  SetValue(field->IsNull() ? String() : field->Text());
}

void TNqLookup::StoreField() {
  TNqField* field = binding_.StorableField();
  if (field == nullptr) return;
  if (value_.empty()) {
    field->Clear();
  } else {
    field->SetText(value_);
  }
}

void TNqLookup::DoExit() {
  StoreField();
  if (RunExitValidation(this)) TCustomControl::DoExit();
}

void TNqLookup::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  binding_.Notification(component, operation);
}
