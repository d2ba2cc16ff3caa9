#pragma once
// The progress window of long report operations: a step label, a progress bar, a stage bar
// when the operation has two or more stages, and a cancel button that becomes a close button
// once the operation has finished. Built in code on the headless window system; the caller
// shows it (non-modally), ticks it and frees it. Main thread only: Tick and Finish run the
// application's message loop.
#include <functional>

#include "platform/ui/Forms.h"

class TBitBtn;
class TLabel;
class TProgressBar;
class TTimer;

// Told when the user cancels; CancelIt comes in True and the handler may clear it.
using TRpFeedBackCancelEvent = std::function<void(TObject* Sender, bool& CancelIt)>;

class TfrmRpFeedBack : public TForm {
 public:
  DARUZ_CLASS_NAME(TfrmRpFeedBack)
  // A hidden window captioned ATitle; with ALevels of 2 or more it carries the stage bar and
  // is taller by the progress bar's height + 2. Created without owner: the caller frees it.
  TfrmRpFeedBack(const String& ATitle, int ALevels);

  // The progress bar's maximum becomes N, its position 0.
  void SetMax(int N);
  // The step label shows ACaption.
  void StepCaption(const String& ACaption);
  // One step of the progress bar, then the application's pending messages (where a click on
  // the button takes effect).
  void Tick();
  // The stage bar one step on and the progress bar back to 0; nothing without a stage bar.
  void NextLevel();
  // The finished state: "finished" label blinking, the button an OK button captioned "close"
  // and default. Then waits for the user to press it: interactively the window runs through the
  // installed presenter until the user closes it (the button, or the close box, which counts
  // the same); without a user (NonInteractiveReports) Finished is set at once.
  void Finish();

  // The button: in the finished state sets Finished; otherwise sets Canceled and asks OnCancel,
  // which may clear it again.
  void BitBtnCancelClick(TObject* Sender);
  // Shows or hides the step label (the blink of the finished state).
  void TimerBlinkTimer(TObject* Sender);

  bool Canceled = false;
  bool Finished = false;
  TRpFeedBackCancelEvent OnCancel;

  // The controls, owned by the window.
  TLabel* LabelStepName = nullptr;
  TProgressBar* ProgressBar = nullptr;
  TProgressBar* ProgressBarStage = nullptr;  // none with fewer than two stages
  TBitBtn* BitBtnCancel = nullptr;
  TTimer* TimerBlink = nullptr;

 private:
  bool FFinishing = false;  // the button is in its OK state
};
