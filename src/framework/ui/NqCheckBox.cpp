/*
 * Shows a data field as a check mark and writes it back. The adapter forwards the data source's
 * retrieve and store calls to the check box, which translates between the field's text and the
 * checked state, with OnRetrieve and OnStore run on the way. Two read-only flags, one for the
 * caller and one for the binding, together decide whether the box is enabled.
 */
#include "framework/ui/NqCheckBox.h"

#include "framework/data/NqField.h"
#include "platform/Strings.h"
#include "framework/ui/NqExitValidation.h"

void TNqCheckBoxDataSourceEditor::RetrieveField() { OwnerCheckBox->RetrieveField(); }
void TNqCheckBoxDataSourceEditor::StoreField() { OwnerCheckBox->StoreField(); }
TComponent* TNqCheckBoxDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerCheckBox; }

TNqCheckBox::TNqCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}

// Unbinds while the adapter and binding members still exist; they are destroyed after this body.
TNqCheckBox::~TNqCheckBox() { SetDataSource(nullptr); }

void TNqCheckBox::SetReadOnly(bool value) {
  readOnly_ = value;
  UpdateEnabled();
}

void TNqCheckBox::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  UpdateEnabled();
}

void TNqCheckBox::RetrieveField() {
  TNqField* field = FindDataField();
  String text = field != nullptr && !field->IsNull() ? field->AsString() : String();
  if (DataSource() != nullptr) SetInternalReadOnly(!binding_.DataSetEditing());
  if (OnRetrieve) OnRetrieve(this, text);
  // Delimited on both sides, so "S;1" never matches the text "S;1x" or "1x".
  SetChecked(!text.empty() &&
             Pos(u";" + AnsiUpperCase(text) + u";", u";" + AnsiUpperCase(valueChecked_) + u";") > 0);
}

void TNqCheckBox::StoreField() {
  TNqField* field = binding_.StorableField();
  if (field == nullptr) return;
  // A list such as "S;1" is written whole, and RetrieveField reads it back as checked because
  // ";S;1;" matches itself.
  String text = Checked() ? valueChecked_ : valueUnchecked_;
  if (OnStore) OnStore(this, text);
  field->SetAsString(text);
}

// Storing precedes the checks, so the field is already written when they fail.
void TNqCheckBox::DoExit() {
  if (binding_.AutoStore()) StoreField();
  if (RunExitValidation(this)) TCustomCheckBox::DoExit();
}

bool TNqCheckBox::WantsKey(std::uint16_t key, TShiftState shift) const {
  return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || TCustomCheckBox::WantsKey(key, shift);
}

void TNqCheckBox::Toggle() {
  if (readOnly_ || internalReadOnly_) return;
  TCustomCheckBox::Toggle();
  binding_.SetModified();
}

void TNqCheckBox::Notification(TComponent* component, TOperation operation) {
  TCustomCheckBox::Notification(component, operation);
  binding_.Notification(component, operation);
}
