/*
 * Carries one field's text between a data source and a multi-line edit. The binding reaches the
 * memo through editor_, whose calls go to RetrieveField and StoreField. Both read-only flags meet
 * in UpdateReadOnly, which also sets the colour.
 */
#include "framework/ui/NqMemo.h"

#include "framework/data/NqField.h"
#include "framework/ui/NqExitValidation.h"

void TNqMemoDataSourceEditor::RetrieveField() { OwnerMemo->RetrieveField(); }
void TNqMemoDataSourceEditor::StoreField() { OwnerMemo->StoreField(); }
TComponent* TNqMemoDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerMemo; }

TNqMemo::TNqMemo(TComponent* owner) : TCustomMemo(owner) {}

// Detaches while editor_ and binding_ still exist.
TNqMemo::~TNqMemo() { SetDataSource(nullptr); }

void TNqMemo::SetReadOnly(bool value) {
  userReadOnly_ = value;
  UpdateReadOnly();
}

void TNqMemo::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  UpdateReadOnly();
}

void TNqMemo::UpdateReadOnly() {
  TCustomMemo::SetReadOnly(userReadOnly_ || internalReadOnly_);
  colors_.Update(ReadOnly() || !Enabled());
}

void TNqMemo::RetrieveField() {
  TNqField* field = FindDataField();
  String text = field != nullptr && !field->IsNull() ? field->AsString() : String();
  if (DataSource() != nullptr) {
    // A dataset that is only browsing locks the memo. With vcPrimary, inserting leaves it open but
    // editing locks it, so the value can be given to a new record and not changed in an existing
    // one.
    SetInternalReadOnly(!binding_.DataSetEditing() ||
                        (binding_.DataSetState() == TDataSetState::dsEdit && validation_.Contains(vcPrimary)));
  }
  // Runs before the lines are set, so the handler sees the text before it is shown.
  if (OnRetrieve) OnRetrieve(this, text);
  Lines()->SetText(text);
}

void TNqMemo::StoreField() {
  TNqField* field = binding_.StorableField();
  // No storable field means there is nothing to write, and OnStore is not called.
  if (field == nullptr) return;
  String text = Text();
  if (OnStore) OnStore(this, text);
  field->SetAsString(text);
}

bool TNqMemo::ValidateText() {
  return RunValidateHandler(this, OnValidate);
}

void TNqMemo::DoEnter() {
  TCustomMemo::DoEnter();
  colors_.Enter(ReadOnly());
}

void TNqMemo::DoExit() {
  colors_.Exit();
  // Stores before the exit checks, so a text that fails them has already reached the field.
  if (binding_.AutoStore()) StoreField();
  if (RunExitValidation(this)) TCustomMemo::DoExit();
}

void TNqMemo::Change() {
  TCustomMemo::Change();
  if (!validation_.Contains(vcPrimary)) binding_.SetModified();
}

void TNqMemo::EnabledChanged() {
  TCustomMemo::EnabledChanged();
  colors_.Update(ReadOnly() || !Enabled());
}

void TNqMemo::ColorChanged() {
  TCustomMemo::ColorChanged();
  colors_.ColorChanged();
}

void TNqMemo::Notification(TComponent* component, TOperation operation) {
  TCustomMemo::Notification(component, operation);
  binding_.Notification(component, operation);
}
