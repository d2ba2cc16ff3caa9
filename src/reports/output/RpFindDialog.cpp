/*
 * Builds the find dialog's controls in code and turns their state into a set of option bits and
 * back. Init creates everything once. After that SetOptions and SetTextToFind load the controls,
 * and Options and TextToFind read them, so the controls themselves hold the settings. A click on
 * the find button passes that state to OnFind and waits for its found flag; without a match it
 * shows a message and then closes the dialog if it is active.
 */
#include "reports/output/RpFindDialog.h"

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StdCtrls.h"
#include "reports/engine/RpConsts.h"
#include "reports/output/RpDialogControls.h"

TfrmRpFindDialog::TfrmRpFindDialog(TComponent* AOwner) : TForm(AOwner) {
  OnFind = nullptr;
  Init();
}

void TfrmRpFindDialog::Init() {
  CreateDialogControl(this, this, LabelTextToFind)->SetBounds(8, 16, 30, 13);
  LabelTextToFind->SetCaption(u"Te&xto:");
  CreateDialogControl(this, this, EditTextToFind)->SetBounds(48, 12, 229, 21);
  EditTextToFind->SetTabOrder(0);
  CreateDialogControl(this, this, BitBtnFindNext)->SetBounds(284, 12, 75, 21);
  BitBtnFindNext->SetCaption(u"&Próxima");
  BitBtnFindNext->SetDefault(true);
  BitBtnFindNext->SetTabOrder(1);
  BitBtnFindNext->OnClick = [this](TObject* sender) { BitBtnFindNextClick(sender); };
  CreateDialogControl(this, this, BitBtnCancel)->SetBounds(284, 36, 75, 21);
  BitBtnCancel->SetCancel(true);
  BitBtnCancel->SetCaption(u"&Cancelar");
  BitBtnCancel->SetTabOrder(2);
  BitBtnCancel->OnClick = [this](TObject* sender) { BitBtnCancelClick(sender); };
  CreateDialogControl(this, this, CheckBoxWholeWords)->SetBounds(8, 44, 133, 17);
  CheckBoxWholeWords->SetCaption(u"Palavras &inteiras");
  CheckBoxWholeWords->SetTabOrder(3);
  CreateDialogControl(this, this, CheckBoxMatchCase)->SetBounds(8, 64, 193, 17);
  CheckBoxMatchCase->SetCaption(u"Diferenciar &maiúsculas e minúsculas");
  CheckBoxMatchCase->SetTabOrder(4);
  CreateDialogControl(this, this, RadioGroupDirection)->SetBounds(204, 36, 73, 49);
  RadioGroupDirection->SetCaption(u" Direção ");
  RadioGroupDirection->SetTabOrder(5);
  RadioGroupDirection->Items()->Add(u"Acima");
  RadioGroupDirection->Items()->Add(u"Abaixo");

  SetBorderIcons(biSystemMenu);
  SetBorderStyle(bsDialog);
  SetCaption(u"Procurar");
  SetClientWidth(367);
  SetClientHeight(94);
  SetColor(clBtnFace);
  SetPosition(poScreenCenter);
  OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };

  // From here on the locale strings replace the fixed captions given above, so a change to a
  // visible text belongs in this block.
  SetCaption(LocaleStrings.LS_FindCaptionStr);
  LabelTextToFind->SetCaption(LocaleStrings.LS_TextToFindStr + u":");
  EditTextToFind->SetText(String());
  BitBtnFindNext->SetCaption(LocaleStrings.LS_FindNextStr);
  BitBtnCancel->SetCaption(LocaleStrings.LS_CancelStr);
  CheckBoxWholeWords->SetCaption(LocaleStrings.LS_WholeWordsStr);
  CheckBoxMatchCase->SetCaption(LocaleStrings.LS_MatchCaseStr);
  RadioGroupDirection->SetCaption(u" " + LocaleStrings.LS_DirectionCaptionStr + u" ");
  // The list is emptied first, or it would hold four entries. The order matters: Options and
  // SetOptions take index 0 as up and 1 as down.
  GetDirectionItems()->Clear();
  GetDirectionItems()->Add(LocaleStrings.LS_DirectionUpStr);
  GetDirectionItems()->Add(LocaleStrings.LS_DirectionDownStr);
  SetDirectionIndex(1);
}

const String& TfrmRpFindDialog::TextToFind() const { return EditTextToFind->Text(); }

void TfrmRpFindDialog::SetTextToFind(const String& value) { EditTextToFind->SetText(value); }

int TfrmRpFindDialog::GetDirectionIndex() const { return RadioGroupDirection->ItemIndex(); }

void TfrmRpFindDialog::SetDirectionIndex(int value) { RadioGroupDirection->SetItemIndex(value); }

TStrings* TfrmRpFindDialog::GetDirectionItems() const { return RadioGroupDirection->Items(); }

TRpFindOptions TfrmRpFindDialog::Options() const {
  TRpFindOptions options = 0;
  if (CheckBoxWholeWords->Checked()) options |= foWholeWords;
  if (CheckBoxMatchCase->Checked()) options |= foMatchCase;
  // Only index 0 searches backward; 1, or no selection, searches forward. Whole words plus up
  // gives 1 | 4 = 5.
  if (GetDirectionIndex() == 0) options |= foFindBackward;
  return options;
}

void TfrmRpFindDialog::SetOptions(TRpFindOptions value) {
  CheckBoxWholeWords->SetChecked((value & foWholeWords) != 0);
  CheckBoxMatchCase->SetChecked((value & foMatchCase) != 0);
  // Bits other than the three known ones are ignored. A value of 0 clears both boxes and selects
  // down.
  SetDirectionIndex((value & foFindBackward) != 0 ? 0 : 1);
}

void TfrmRpFindDialog::BitBtnFindNextClick(TObject*) {
  // Stays false when no handler is set, so the click then ends in the not-found message.
  bool found = false;
  if (OnFind) {
    Screen()->SetCursor(crHourGlass);
    try {
      OnFind(this, TextToFind(), Options(), found);
    } catch (...) {
      // The cursor is put back before the exception goes on, and the message below is skipped.
      Screen()->SetCursor(crDefault);
      throw;
    }
    Screen()->SetCursor(crDefault);
  }
  if (found) return;
  Application()->MessageBox(LocaleStrings.LS_NotFoundStr, Application()->Title(), MB_OK);
  // The message box took the activation from the dialog.
  if (Active()) FormDeactivate(this);
}

void TfrmRpFindDialog::BitBtnCancelClick(TObject*) { Close(); }

void TfrmRpFindDialog::FormDeactivate(TObject*) {
  // A dialog that is already hidden is left alone, so a deactivation arriving after Cancel does
  // not close it again.
  if (Visible()) Close();
}
