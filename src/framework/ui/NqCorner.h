#pragma once
// The size grip: dragged with the mouse it resizes the form it sits on (its outermost parent,
// when that is a form; elsewhere it does nothing).
#include "platform/ui/ExtCtrls.h"

class TNqCorner : public TPaintBox {
 public:
  DARUZ_CLASS_NAME(TNqCorner)
  // With the diagonal resize cursor.
  explicit TNqCorner(TComponent* owner);

  bool Dragging() const { return dragging_; }

 protected:
  // Dragging starts; the offset keeps the distance from the cursor to the form's bottom-right
  // corner (the cursor in the form's client coordinates).
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  // While dragging: the form's left and top stay, its right and bottom follow the cursor.
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // Four pairs of diagonal lines, white and grey, in the bottom-right corner.
  void Paint() override;

 private:
  TCustomForm* Form() const;
  // (x, y) of the grip in the client coordinates of form.
  TPoint ToForm(const TCustomForm* form, int x, int y) const;

  bool dragging_ = false;
  TPoint offset_;
};
