#include "framework/ui/NqEdit.h"

#include "framework/data/NqField.h"
#include "framework/ui/NqEditDefs.h"
#include "framework/ui/NqExitValidation.h"

void TNqEditDataSourceEditor::RetrieveField() { OwnerEdit->RetrieveField(); }
void TNqEditDataSourceEditor::StoreField() { OwnerEdit->StoreField(); }
TComponent* TNqEditDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerEdit; }

TNqEdit::TNqEdit(TComponent* owner) : TNqMaskEdit(owner) {}

TNqEdit::~TNqEdit() { SetDataSource(nullptr); }

void TNqEdit::SetNullable(bool value) {
  if (value && validation_.Contains(vcPrimary)) return;
  nullable_ = value;
}

void TNqEdit::SetValidation(TValidateConstants value) {
  validation_ = value;
  if (value.Contains(vcPrimary)) nullable_ = false;
}

TNqEditDefItem* TNqEdit::EditDefObject() const { return FindEditDef(editDef_); }

void TNqEdit::SetReadOnly(bool value) {
  userReadOnly_ = value;
  UpdateReadOnly();
}

void TNqEdit::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  UpdateReadOnly();
}

void TNqEdit::UpdateReadOnly() {
  TNqMaskEdit::SetReadOnly(userReadOnly_ || internalReadOnly_);
  colors_.Update(ReadOnly() || !Enabled());
}

void TNqEdit::SetDisabledColor(TColor value) {
  if (colors_.SetDisabledColor(value)) colors_.Update(ReadOnly() || !Enabled());
}

void TNqEdit::RetrieveField() {
  TNqField* field = FindDataField();
  String text = field != nullptr && !field->IsNull() ? field->AsString() : String();
  if (DataSource() != nullptr) {
    SetInternalReadOnly(!binding_.DataSetEditing() ||
                        (binding_.DataSetState() == TDataSetState::dsEdit && validation_.Contains(vcPrimary)));
  }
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
  } else if (nullable_ && !validation_.Contains(vcPrimary)) {
    field->Clear();
  } else if (field->DataType() == TNqFieldType::ftInteger) {
    field->SetAsInteger(0);
  } else if (field->DataType() == TNqFieldType::ftFloat) {
    field->SetAsFloat(0);
  } else {
    field->SetAsString(String());
  }
}

bool TNqEdit::ValidateText() {
  if (TNqEditDefItem* def = EditDefObject(); def && !def->ValidateText(this)) return false;
  return RunValidateHandler(this, OnValidate);
}

void TNqEdit::DoEnter() {
  TNqMaskEdit::DoEnter();
  colors_.Enter(ReadOnly());
}

void TNqEdit::DoExit() {
  colors_.Exit();
  if (binding_.AutoStore()) StoreField();
  if (RunExitValidation(this)) TNqMaskEdit::DoExit();
}

void TNqEdit::Change() {
  TNqMaskEdit::Change();
  if (!validation_.Contains(vcPrimary)) binding_.SetModified();
}

void TNqEdit::Notification(TComponent* component, TOperation operation) {
  TNqMaskEdit::Notification(component, operation);
  binding_.Notification(component, operation);
}

void TNqEdit::EnabledChanged() {
  TNqMaskEdit::EnabledChanged();
  colors_.Update(ReadOnly() || !Enabled());
}

void TNqEdit::ColorChanged() {
  TNqMaskEdit::ColorChanged();
  colors_.ColorChanged();
}
