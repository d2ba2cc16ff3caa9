#pragma once
// The small "..." button that the lookup control places beside its text. It paints itself and
// fires OnClick only when the left button is released over it after being pressed on it.
#include <memory>

#include "platform/ui/Controls.h"

class TNqDropDownButton : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TNqDropDownButton)
  // 19 x 21 pixels, with the combo-box arrow picture as its glyph.
  explicit TNqDropDownButton(TComponent* owner);
  ~TNqDropDownButton() override;

  bool Pressed() const { return pressed_; }
  bool MouseInside() const { return mouseInside_; }
  // The combo-box arrow picture (not drawn: "..." is written where it would be centred).
  const TBitmap* Glyph() const { return glyph_.get(); }

 protected:
  // The client rectangle less 2 pixels on the right: a sunken inner edge on top, right and
  // bottom and a button face, pushed in while pressed with the pointer inside; "..." centred
  // where the glyph would be (one pixel right and down while pushed in).
  void Paint() override;
  // Left button on an enabled, unpressed button: pressed, pointer inside.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  // While pressed: whether the pointer is within the client area.
  void MouseMove(TShiftState shift, int x, int y) override;
  // While pressed: released; OnClick when the pointer is still inside.
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // The click comes from MouseUp alone.
  void MouseClick() override {}

 private:
  std::unique_ptr<TBitmap> glyph_;
  bool pressed_ = false;
  bool mouseInside_ = false;
};
