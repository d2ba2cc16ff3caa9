/*
 * Builds and drives a progress window that the caller steps from inside its own work loop. Tick
 * pumps the application's messages, so a click on the button reaches BitBtnCancelClick in the
 * middle of the work, and the caller learns of it from Canceled or OnCancel. Finish switches the
 * same button from cancelling to closing through FFinishing, then waits for the user unless
 * reports run non-interactively.
 */
#include "reports/output/RpFeedBack.h"

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timers.h"
#include "reports/engine/RpConsts.h"

TfrmRpFeedBack::TfrmRpFeedBack(const String& ATitle, int ALevels) : TForm(nullptr) {
  SetBounds(Left(), Top(), 393, 129);
  SetBorderStyle(bsDialog);
  SetColor(clBtnFace);
  Font()->SetName(u"MS Sans Serif");
  Font()->SetColor(clWindowText);
  SetCaption(ATitle);

  TRpComponentFactory::CreateComponent(this, LabelStepName);
  LabelStepName->SetParent(this);
  LabelStepName->SetParentFont(false);
  LabelStepName->Font()->SetName(u"MS Sans Serif");
  LabelStepName->SetCaption(LocaleStrings.LS_WaitStr);
  LabelStepName->SetBounds(14, 12, 39, 13);

  TRpComponentFactory::CreateComponent(this, ProgressBar);
  ProgressBar->SetParent(this);
  ProgressBar->SetBounds(14, 28, 355, 17);
  ProgressBar->SetMin(0);
  ProgressBar->SetMax(100);
  ProgressBar->SetStep(1);

  TRpComponentFactory::CreateComponent(this, BitBtnCancel);
  BitBtnCancel->SetParent(this);
  BitBtnCancel->SetBounds(151, 65, 85, 25);
  BitBtnCancel->SetCancel(true);  // the cancel kind: Escape presses it
  BitBtnCancel->SetModalResult(mrCancel);
  BitBtnCancel->SetTabOrder(0);
  BitBtnCancel->SetCaption(LocaleStrings.LS_CancelStr);
  BitBtnCancel->OnClick = [this](TObject* sender) { BitBtnCancelClick(sender); };

  TRpComponentFactory::CreateComponent(this, TimerBlink);
  // Stays off while work runs; Finish enables it to make the label blink.
  TimerBlink->SetEnabled(false);
  TimerBlink->SetInterval(300);
  TimerBlink->SetOnTimer([this](TObject* sender) { TimerBlinkTimer(sender); });

  if (ALevels >= 2) {
    TRpComponentFactory::CreateComponent(this, ProgressBarStage);
    ProgressBarStage->SetParent(this);
    // Room for the second bar: with the 17-high progress bar, grow is 19, so the stage bar sits at
    // 47, the button moves from 65 to 84 and the window gains 19.
    const int grow = ProgressBar->Height() + 2;
    ProgressBarStage->SetBounds(ProgressBar->Left(), ProgressBar->Top() + grow, ProgressBar->Width(),
                                ProgressBar->Height());
    ProgressBarStage->SetMin(0);
    ProgressBarStage->SetMax(ALevels);
    ProgressBarStage->SetPosition(0);
    ProgressBarStage->SetStep(1);
    SetHeight(Height() + grow);
    BitBtnCancel->SetTop(BitBtnCancel->Top() + grow);
  }
  SetActiveControl(BitBtnCancel);
  SetPosition(poScreenCenter);
}

void TfrmRpFeedBack::SetMax(int N) {
  ProgressBar->SetMax(N);
  ProgressBar->SetPosition(0);
}

void TfrmRpFeedBack::StepCaption(const String& ACaption) {
  LabelStepName->SetCaption(ACaption);
  // Repainted at once, because the caller's work may not return to the message loop until the next
  // Tick.
  LabelStepName->Repaint();
}

void TfrmRpFeedBack::Tick() {
  ProgressBar->StepIt();
  Application()->ProcessMessages();
}

void TfrmRpFeedBack::NextLevel() {
  if (!ProgressBarStage) return;
  ProgressBarStage->StepIt();
  ProgressBar->SetPosition(0);
}

void TfrmRpFeedBack::Finish() {
  // Set before messages are pumped below, so that a click handled there counts as closing and not
  // as a cancel.
  FFinishing = true;
  LabelStepName->SetCaption(LocaleStrings.LS_FinishedStr);
  BitBtnCancel->SetCancel(false);
  BitBtnCancel->SetModalResult(mrOk);
  BitBtnCancel->SetDefault(true);
  BitBtnCancel->SetCaption(LocaleStrings.LS_CloseStr);
  TimerBlink->SetEnabled(true);
  Application()->ProcessMessages();
  // The click may already have arrived in ProcessMessages; a modal run would then wait for a
  // second one.
  if (Finished) return;
  if (!NonInteractiveReports) {
    // The wait for the user: a modal run through the presenter ends when the window closes.
    if (Visible()) Hide();
    ShowModal();
  }
  // Also covers the close box and the non-interactive case, where the click handler does not run.
  Finished = true;
}

void TfrmRpFeedBack::BitBtnCancelClick(TObject*) {
  if (FFinishing) {
    Finished = true;
    return;
  }
  // Set before the call because OnCancel receives this very field by reference and may put it back
  // to false.
  Canceled = true;
  if (OnCancel) OnCancel(this, Canceled);
}

void TfrmRpFeedBack::TimerBlinkTimer(TObject*) { LabelStepName->SetVisible(!LabelStepName->Visible()); }
