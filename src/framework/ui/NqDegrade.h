#pragma once
// The framework's gradient panel: its client area painted in bands Distance pixels thick that
// blend from BackGround (first band) to Color (last band), or the other way round with Invert.
#include "platform/ui/ExtCtrls.h"

enum TNqDegradeDirection { ddVertical, ddHorizontal };

class TNqDegrade : public TCustomPanel {
 public:
  DARUZ_CLASS_NAME(TNqDegrade)
  // No alignment, colour clBlue, caption " ", distance 10, vertical, background black.
  explicit TNqDegrade(TComponent* owner);

  TColor BackGround() const { return backGround_; }
  void SetBackGround(TColor value);
  // Band thickness in pixels; values below 1 count as 1.
  int Distance() const { return distance_; }
  void SetDistance(int value);
  bool Invert() const { return invert_; }
  void SetInvert(bool value);
  TNqDegradeDirection Direction() const { return direction_; }
  void SetDirection(TNqDegradeDirection value);

 protected:
  void Paint() override;

 private:
  TColor backGround_ = clBlack;
  int distance_ = 10;
  bool invert_ = false;
  TNqDegradeDirection direction_ = ddVertical;
};
