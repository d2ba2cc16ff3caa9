#pragma once
// The small pop-up that the data grid shows above its current cell while the user types a
// search: hint colours, word-wrapped text, placed against the screen. Headless: its bounds are
// screen coordinates and showing it makes it visible without taking the focus.
#include "platform/ui/Controls.h"
#include "platform/ui/Timers.h"

class TNqInfoWindow : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TNqInfoWindow)
  // Hidden, hint colour, double buffered, a stopped 500 ms timer.
  explicit TNqInfoWindow(TComponent* owner);

  // Outside ShowInfo the window takes the size the text needs for a maximum width of 1024,
  // plus 4 by 6 pixels.
  void SetText(const String& value) override;
  // The rectangle that text needs, word-wrapped at maxWidth, plus 6 in width and 2 in height;
  // its top-left is (0, 0).
  TRect CalcInfoRect(int maxWidth, const String& text);
  // Sets the text, takes the rectangle (4 pixels taller) kept on the screen, then Show.
  void ShowInfo(TRect rect, const String& text);
  // The measured rectangle placed at (x, y).
  void ShowInfo(int x, int y, const String& text);
  // Starts the timer and shows the window without activating it.
  void Show();
  // Stops the timer and hides.
  void Hide();
  void ReleaseHandle() { DestroyHandle(); }
  TTimer* Timer() const { return timer_; }

 protected:
  // The text word-wrapped 2 pixels in from the top-left.
  void Paint() override;

 private:
  // Every 500 ms: while the grid that owns the window is focused, it refreshes the text;
  // otherwise the window hides.
  void TimerTick();
  std::vector<String> WrappedLines(int maxWidth, const String& text);

  TTimer* timer_;
  bool placing_ = false;
};
