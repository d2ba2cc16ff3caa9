#include "platform/ui/Dialogs.h"

#include "platform/ui/StdCtrls.h"

TCommonDialogForm::TCommonDialogForm(TCommonDialog* dialog) : TForm(nullptr), Dialog(dialog) {
  SetCaption(dialog->Title());
  SetBounds(0, 0, 400, 120);
  dialog->BuildControls(*this);
  auto* cancel = new TButton(this);
  cancel->SetName(u"btnCancel");
  cancel->SetCaption(u"Cancelar");
  cancel->SetParent(this);
  cancel->SetBounds(310, 80, 75, 25);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  auto* ok = new TButton(this);
  ok->SetName(u"btnOk");
  ok->SetCaption(u"OK");
  ok->SetParent(this);
  ok->SetBounds(230, 80, 75, 25);
  ok->SetModalResult(mrOk);
  SetActiveControl(edtFileName != nullptr ? static_cast<TWinControl*>(edtFileName) : cancel);
}

bool TCommonDialog::Execute() {
  TCommonDialogForm form(this);
  KeepValues();
  if (form.ShowModal() != mrOk) {
    RestoreValues();
    return false;
  }
  TakeValues(form);
  return true;
}

void TOpenDialog::BuildControls(TCommonDialogForm& form) {
  form.edtFileName = new TEdit(&form);
  form.edtFileName->SetName(u"edtFileName");
  form.edtFileName->SetParent(&form);
  form.edtFileName->SetBounds(10, 10, 375, 21);
  form.edtFileName->SetText(fileName_);
}

void TOpenDialog::TakeValues(TCommonDialogForm& form) { fileName_ = form.edtFileName->Text(); }

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), font_(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

void TFontDialog::KeepValues() {
  kept_ = std::make_unique<TFont>();
  kept_->Assign(font_.get());
}

void TFontDialog::RestoreValues() {
  if (kept_) font_->Assign(kept_.get());
}
