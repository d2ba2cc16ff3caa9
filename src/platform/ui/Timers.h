#pragma once
// Timers on the injectable clock's millisecond tick counter. A timer is due when at least its
// interval has passed since it was started or last fired; due timers fire from the message loop
// (TApplication::ProcessMessages) when the queue is empty. Main thread only.
#include <cstdint>
#include <functional>

#include "platform/Component.h"
#include "platform/Events.h"

using TTimerProc = std::function<void()>;

// Starts a system timer; returns its id (never 0). An interval of 0 counts as 1 ms.
unsigned SetTimer(unsigned intervalMs, TTimerProc proc);
// Stops it; false when no such timer runs.
bool KillTimer(unsigned id);
bool TimerRunning(unsigned id);
// Fires every due timer once; returns how many fired. A timer's exception goes to the
// application's exception handling and the other timers still fire.
int FireDueTimers();

// A timer component: runs while Enabled, Interval > 0 and OnTimer is assigned.
class TTimer : public TComponent {
 public:
  DARUZ_CLASS_NAME(TTimer)
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Milliseconds (default 1000).
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned value);
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent handler);
  // True while a system timer runs for it.
  bool Running() const { return id_ != 0; }

 protected:
  virtual void Timer() { FireEvent(onTimer_, this); }

 private:
  void UpdateTimer();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  TNotifyEvent onTimer_;
  unsigned id_ = 0;
};
