#pragma once
// The colour state that the framework's edit, memo and combo box share: the colour shown while
// usable (EnabledColor), the one shown while read-only or disabled (DisabledColor, by default
// taken from the parent), and the colour saved while the control has the focus (clInfoBk is
// shown then). The control calls the hooks below from its own notifications.
#include "platform/ui/Controls.h"

class TNqControlColors {
 public:
  // control: the control that owns this state; EnabledColor starts as its colour.
  explicit TNqControlColors(TControl* control) : control_(control), enabledColor_(control->Color()) {}

  TColor EnabledColor() const { return enabledColor_; }
  void SetEnabledColor(TColor value) { enabledColor_ = value; }
  TColor DisabledColor() const { return disabledColor_; }
  // A different value turns ParentDisabledColor off and is kept; answers whether it changed.
  bool SetDisabledColor(TColor value);
  bool ParentDisabledColor() const { return parentDisabledColor_; }
  void SetParentDisabledColor(bool value) { parentDisabledColor_ = value; }
  // -1 while none is saved.
  TColor SavedColor() const { return savedColor_; }

  // Shows DisabledColor when unusable (read-only or disabled), else EnabledColor.
  void Update(bool unusable);
  // The control's Color changed: a colour other than DisabledColor becomes EnabledColor
  // (the colours this state shows itself do not count).
  void ColorChanged();
  // The parent's colour changed: with ParentDisabledColor it becomes DisabledColor.
  void ParentColorChanged();
  // Entry: saves the colour and shows clInfoBk unless read-only.
  void Enter(bool readOnly);
  // Exit: restores the saved colour, when one was saved.
  void Exit();

 private:
  void Show(TColor color);

  TControl* control_;
  TColor enabledColor_;
  TColor disabledColor_ = clBtnFace;
  bool parentDisabledColor_ = true;
  TColor savedColor_ = -1;
  bool showing_ = false;
};
