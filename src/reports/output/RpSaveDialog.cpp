/*
 * Builds the save dialog in code and moves its choices between properties, controls and the filter
 * framework. Execute runs the steps in a fixed order: LoadFilterList and LoadEditors fill the
 * controls, the modal loop runs, and SaveEditors reads them back only after OK. The format box
 * ties the parts together: each save filter's entry carries its filter as the item's object, while
 * the default entry carries none, so a null object means the engine's page file. FLoading keeps
 * the editors' change handler quiet while the code itself sets their texts.
 */
#include "reports/output/RpSaveDialog.h"

#include "platform/FileUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StdCtrls.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpDialogControls.h"
#include "reports/output/RpFilters.h"

namespace {

// The page file of the report engine, for the default entry.
constexpr char16_t kPageFileLabel[] = u"BrumelReport";
constexpr char16_t kPageFileExt[] = u".rpf";

}  // namespace

// A label "Text" with the extension "txt" or ".txt" gives "Text (*.txt)|*.txt": the part before
// the bar is shown, the part after it is the pattern.
String SaveFilterText(const String& ALabel, const String& AExt) {
  const String ext = DottedExtension(AExt);
  return ALabel + u" (*" + ext + u")|*" + ext;
}

TRpSaveDialog::TRpSaveDialog(TComponent* AOwner) : TForm(AOwner) { CreateControls(); }

void TRpSaveDialog::SetMaxPage(int Value) {
  // Compared before FMaxPage changes, since the test needs the old limit. With the initial 9999
  // for both, SetMaxPage(12) also makes ToPage 12; a ToPage set to 5 beforehand stays 5.
  if (FToPage == FMaxPage) FToPage = Value;
  FMaxPage = Value;
}

void TRpSaveDialog::CreateControls() {
  SetBorderStyle(bsDialog);
  SetClientWidth(391);
  SetClientHeight(224);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  Font()->SetName(u"MS Sans Serif");
  Font()->SetHeight(-11);
  Font()->SetPitch(fpVariable);
  Font()->SetCharset(1);
  Font()->SetColor(clWindowText);
  Font()->SetStyle(0);
  SetCancelWhenUnattended(true);

  CreateDialogControl(this, this, LabelUseFilter)->SetBounds(12, 16, 86, 13);
  CreateDialogControl(this, this, ComboBoxFilters)->SetBounds(108, 12, 269, 21);
  CreateDialogControl(this, this, LabelFileName)->SetBounds(12, 44, 84, 13);
  CreateDialogControl(this, this, EditFileName)->SetBounds(108, 40, 249, 21);
  CreateDialogControl(this, this, SpeedButtonLookup)->SetBounds(356, 40, 21, 21);
  // Created before the buttons and editors of the page range, which take it as their parent. Their
  // bounds count from the box: the first button at 8, 20 lies at 20, 88 in the dialog.
  CreateDialogControl(this, this, GroupBoxPages)->SetBounds(12, 68, 365, 101);
  CreateDialogControl(this, GroupBoxPages, RadioButtonPagesAll)->SetBounds(8, 20, 113, 17);
  CreateDialogControl(this, GroupBoxPages, RadioButtonPagesInterval)->SetBounds(8, 44, 61, 17);
  CreateDialogControl(this, GroupBoxPages, RadioButtonPagesSelect)->SetBounds(8, 68, 73, 17);
  CreateDialogControl(this, GroupBoxPages, LabelFromPage)->SetBounds(68, 45, 15, 13);
  CreateDialogControl(this, GroupBoxPages, EditFromPage)->SetBounds(88, 44, 41, 21);
  CreateDialogControl(this, GroupBoxPages, LabelToPage)->SetBounds(136, 45, 18, 13);
  CreateDialogControl(this, GroupBoxPages, EditToPage)->SetBounds(160, 44, 41, 21);
  CreateDialogControl(this, this, ButtonSave)->SetBounds(220, 184, 75, 25);
  CreateDialogControl(this, this, ButtonCancel)->SetBounds(304, 184, 75, 25);
  TRpComponentFactory::CreateComponent(this, SaveDialog);

  // A pure list without free text, so that ItemIndex identifies the format.
  ComboBoxFilters->SetStyle(csDropDownList);
  ComboBoxFilters->SetItemHeight(13);
  ComboBoxFilters->SetTabOrder(0);
  ComboBoxFilters->OnKeyDown = [this](TObject* sender, std::uint16_t& key, TShiftState shift) {
    ComboBoxFiltersKeyDown(sender, key, shift);
  };
  EditFileName->SetTabOrder(1);
  SpeedButtonLookup->SetCaption(u"...");
  SpeedButtonLookup->OnClick = [this](TObject* sender) { SpeedButtonLookupClick(sender); };
  GroupBoxPages->SetTabOrder(2);
  RadioButtonPagesAll->SetChecked(true);
  RadioButtonPagesAll->SetTabOrder(0);
  RadioButtonPagesAll->SetTabStop(true);
  RadioButtonPagesInterval->SetTabOrder(1);
  RadioButtonPagesSelect->SetTabOrder(2);
  // Set before OnChange is assigned: FLoading is false here, so the handler would move the choice
  // from all pages to the interval.
  EditFromPage->SetText(u"1");
  EditFromPage->SetTabOrder(3);
  EditFromPage->SetTabStop(false);
  EditFromPage->OnChange = [this](TObject* sender) { EditFromPageChange(sender); };
  EditToPage->SetTabOrder(4);
  EditToPage->SetTabStop(false);
  EditToPage->OnChange = [this](TObject* sender) { EditFromPageChange(sender); };
  ButtonSave->SetDefault(true);
  // Execute takes this result, and no other, as the order to store the choices.
  ButtonSave->SetModalResult(mrOk);
  ButtonSave->SetTabOrder(3);
  ButtonCancel->SetCancel(true);
  ButtonCancel->SetModalResult(mrCancel);
  ButtonCancel->SetTabOrder(4);
  SetActiveControl(EditFileName);

  // The captions are read once, at construction; a dialog that already exists does not follow a
  // later change of LocaleStrings.
  SetCaption(LocaleStrings.LS_SaveStr);
  LabelUseFilter->SetCaption(LocaleStrings.LS_UseFilterStr);
  LabelFileName->SetCaption(LocaleStrings.LS_FileNameStr);
  GroupBoxPages->SetCaption(u" " + LocaleStrings.LS_PageRangeStr + u" ");
  RadioButtonPagesAll->SetCaption(LocaleStrings.LS_AllStr);
  RadioButtonPagesInterval->SetCaption(LocaleStrings.LS_PagesStr);
  RadioButtonPagesSelect->SetCaption(LocaleStrings.LS_SelectionStr);
  LabelFromPage->SetCaption(LocaleStrings.LS_RangeFromStr);
  LabelToPage->SetCaption(LocaleStrings.LS_RangeToStr);
  ButtonSave->SetCaption(LocaleStrings.LS_SaveStr);
  ButtonCancel->SetCaption(LocaleStrings.LS_CancelStr);
}

bool TRpSaveDialog::Execute() {
  LoadFilterList();
  LoadEditors();
  SetActiveControl(ComboBoxFilters);
  // After any other result the properties and ChosenFilter stay as they were, and the next Execute
  // overwrites whatever was typed with the properties.
  if (ShowModal() != mrOk) return false;
  SaveEditors();
  return true;
}

void TRpSaveDialog::LoadFilterList() {
  ComboBoxFilters->Items()->Clear();
  // Stays at index 0 and has no object; SaveEditors, ApplyExt and the lookup button recognize the
  // default format by that.
  ComboBoxFilters->Items()->Add(LocaleStrings.LS_DefaultStr);
  // Remains 0 when no filter is chosen or the chosen one is not a save filter and so is not
  // listed.
  int selected = 0;
  for (TRpCustomFilter* filter : FilterRegistry()) {
    auto* saveFilter = dynamic_cast<TRpCustomSaveFilter*>(filter);
    if (!saveFilter) continue;
    const int index = ComboBoxFilters->Items()->AddObject(saveFilter->GetDisplayLabel(), saveFilter);
    if (filter == ChosenFilter()) selected = index;
  }
  ComboBoxFilters->SetItemIndex(selected);
}

void TRpSaveDialog::LoadEditors() {
  // Setting the editors' texts below can fire EditFromPageChange, which would check the interval
  // and undo the range just selected.
  FLoading = true;
  switch (FSaveRange) {
    case rprAllPages: RadioButtonPagesAll->SetChecked(true); break;
    case rprSelection: RadioButtonPagesSelect->SetChecked(true); break;
    case rprPageNums: RadioButtonPagesInterval->SetChecked(true); break;
  }
  EditFileName->SetText(FFileName);
  EditFromPage->SetText(DialogEditorText(FFromPage));
  EditToPage->SetText(DialogEditorText(FToPage));
  FLoading = false;
  RadioButtonPagesInterval->SetEnabled(true);
  for (TEdit* editor : {EditFromPage, EditToPage}) {
    editor->SetEnabled(true);
    editor->SetColor(clWindow);
  }
  // A selection can be shown but not chosen.
  RadioButtonPagesSelect->SetEnabled(false);
}

void TRpSaveDialog::SaveEditors() {
  FFileName = EditFileName->Text();
  // If no button is checked, FSaveRange keeps its previous value.
  if (RadioButtonPagesAll->Checked()) FSaveRange = rprAllPages;
  else if (RadioButtonPagesSelect->Checked()) FSaveRange = rprSelection;
  else if (RadioButtonPagesInterval->Checked()) FSaveRange = rprPageNums;
  switch (FSaveRange) {
    case rprAllPages:
      // All pages means the dialog's limits, whatever the editors show: with MinPage 1 and MaxPage
      // 12 the result is 1 to 12.
      FFromPage = FMinPage;
      FToPage = FMaxPage;
      break;
    case rprSelection:
      // Both ends come from the first editor, so a 7 there gives 7 to 7.
      FFromPage = FToPage = DialogEditorNumber(EditFromPage->Text());
      break;
    case rprPageNums:
      FFromPage = DialogEditorNumber(EditFromPage->Text());
      FToPage = DialogEditorNumber(EditToPage->Text());
      break;
  }
  // The default entry has no object, so choosing it clears ChosenFilter. With nothing selected,
  // ChosenFilter is left alone.
  if (const int index = ComboBoxFilters->ItemIndex(); index >= 0)
    SetChosenFilter(dynamic_cast<TRpCustomFilter*>(ComboBoxFilters->Items()->Objects(index)));
}

// Goes by the entry selected in the format box, not by ChosenFilter, so the list must have been
// loaded and the dialog must still exist. With the default entry, "sales.txt" becomes "sales.rpf",
// and so does "sales".
void TRpSaveDialog::ApplyExt(String& AFileName) const {
  const int index = ComboBoxFilters->ItemIndex();
  auto* filter = index >= 0 ? dynamic_cast<TRpCustomSaveFilter*>(ComboBoxFilters->Items()->Objects(index)) : nullptr;
  AFileName = ChangeFileExt(AFileName, filter ? DottedExtension(filter->DefaultExt()) : String(kPageFileExt));
}

void TRpSaveDialog::EditFromPageChange(TObject*) {
  // A user who types a page number while all pages is checked means the interval; without the
  // switch SaveEditors would replace the number with the dialog's limits.
  if (!FLoading && !RadioButtonPagesInterval->Checked()) RadioButtonPagesInterval->SetChecked(true);
}

void TRpSaveDialog::SpeedButtonLookupClick(TObject*) {
  const int index = ComboBoxFilters->ItemIndex();
  // Null for the default entry as well as for no selection; both offer the page file below.
  auto* filter = index >= 0 ? dynamic_cast<TRpCustomSaveFilter*>(ComboBoxFilters->Items()->Objects(index)) : nullptr;
  if (filter) {
    SaveDialog->SetFilter(SaveFilterText(filter->GetDisplayLabel(), filter->DefaultExt()));
    SaveDialog->SetDefaultExt(filter->DefaultExt());
  } else {
    SaveDialog->SetFilter(SaveFilterText(kPageFileLabel, kPageFileExt));
    SaveDialog->SetDefaultExt(kPageFileExt);
  }
  SaveDialog->SetFileName(EditFileName->Text());
  // Cancelling the system dialog leaves the typed name unchanged.
  if (SaveDialog->Execute()) EditFileName->SetText(SaveDialog->FileName());
}

void TRpSaveDialog::ComboBoxFiltersKeyDown(TObject*, std::uint16_t& Key, TShiftState) {
  if (Key != VK_NEXT) return;
  // A zero key counts as handled, so the box does not act on it. It is cleared before the test, so
  // Page Down is also swallowed while the list is open.
  Key = 0;
  if (!ComboBoxFilters->DroppedDown()) ComboBoxFilters->SetDroppedDown(true);
}
