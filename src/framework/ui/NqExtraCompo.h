#pragma once
// The framework's own subclasses of common controls. Apart from the tab sheet they add
// nothing: they give the framework's forms class names of their own.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

// A tab sheet that raises its show event exactly once per activation and answers the
// accelerators of its controls only while it is the active page.
class TNqTabSheet : public TTabSheet {
 public:
  DARUZ_CLASS_NAME(TNqTabSheet)
  explicit TNqTabSheet(TComponent* owner) : TTabSheet(owner) {}

  // Runs DoShow when it has not run since the last call; then starts counting afresh. The
  // framework's page control calls it after activating the sheet.
  void Shown();
  // Show calls since the last Shown.
  int ShowCalls() const { return showCalls_; }
  // Not handled while the sheet is not its page control's active page.
  bool DialogChar(Char c) override;

 protected:
  void DoShow() override;

 private:
  int showCalls_ = 0;
};

#define DARUZ_NQ_PLAIN_SUBCLASS(Name, Base)                 \
  class Name : public Base {                                \
   public:                                                  \
    DARUZ_CLASS_NAME(Name)                                  \
    explicit Name(TComponent* owner) : Base(owner) {}       \
  }

DARUZ_NQ_PLAIN_SUBCLASS(TNqLabel, TLabel);
DARUZ_NQ_PLAIN_SUBCLASS(TNqListBox, TListBox);
DARUZ_NQ_PLAIN_SUBCLASS(TNqPanel, TPanel);
DARUZ_NQ_PLAIN_SUBCLASS(TNqMaskEdit, TMaskEdit);
DARUZ_NQ_PLAIN_SUBCLASS(TNqScrollBox, TScrollBox);
DARUZ_NQ_PLAIN_SUBCLASS(TNqSplitter, TSplitter);
DARUZ_NQ_PLAIN_SUBCLASS(TNqProgressBar, TProgressBar);
DARUZ_NQ_PLAIN_SUBCLASS(TNqTreeView, TTreeView);
DARUZ_NQ_PLAIN_SUBCLASS(TNqStringGrid, TStringGrid);

#undef DARUZ_NQ_PLAIN_SUBCLASS
