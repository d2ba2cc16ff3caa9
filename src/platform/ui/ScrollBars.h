#pragma once
// The scroll bars of a scrolling control (the scroll box). The range follows the content: it
// is the far edge of the visible, unaligned children measured from the content's origin.
// Setting the position keeps it within 0 .. range - the control's client size and moves the
// children the other way, so the content scrolls. Main thread only.
class TWinControl;

enum TScrollBarKind { sbHorizontal, sbVertical };

class TControlScrollBar {
 public:
  TControlScrollBar(TWinControl* control, TScrollBarKind kind) : control_(control), kind_(kind) {}

  TScrollBarKind Kind() const { return kind_; }
  int Position() const { return position_; }
  // Clamped to 0 .. the largest position; the children move by the change.
  void SetPosition(int value);
  // The content's extent along the bar in pixels (0 without visible children).
  int Range() const;
  // The largest position: Range minus the client size, at least 0.
  int MaxPosition() const;
  // Puts the position back within 0 .. MaxPosition after the content or the control changed.
  void Update() { SetPosition(position_); }
  // Whether the content follows the thumb while it is dragged.
  bool Tracking() const { return tracking_; }
  void SetTracking(bool value) { tracking_ = value; }

 private:
  TWinControl* control_;
  TScrollBarKind kind_;
  int position_ = 0;
  bool tracking_ = false;
};
