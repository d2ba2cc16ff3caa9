/*
 * Runs timers by polling: nothing fires until FireDueTimers is called, which compares tick counts
 * and runs the due callbacks on the calling thread. TTimer holds at most one entry, and replaces
 * it whenever its settings change.
 */
#include "platform/ui/Timers.h"

#include <map>

#include "platform/DateTime.h"
#include "platform/ui/Application.h"

namespace {

struct SystemTimer {
  unsigned interval;
  std::uint32_t last;  // tick when started or last fired
  TTimerProc proc;
};

std::map<unsigned, SystemTimer>& Timers() {
  static std::map<unsigned, SystemTimer> timers;
  return timers;
}
unsigned lastId = 0;

}  // namespace

unsigned SetTimer(unsigned intervalMs, TTimerProc proc) {
  // Skips 0 when the counter wraps, since TTimer uses 0 for no timer.
  const unsigned id = ++lastId == 0 ? ++lastId : lastId;
  Timers()[id] = SystemTimer{intervalMs == 0 ? 1u : intervalMs, GetTickCount(), std::move(proc)};
  return id;
}

bool KillTimer(unsigned id) { return Timers().erase(id) > 0; }

bool TimerRunning(unsigned id) { return Timers().count(id) > 0; }

int FireDueTimers() {
  const std::uint32_t now = GetTickCount();
  std::vector<unsigned> due;
  // Ids are collected first because callbacks may add or remove entries. Unsigned subtraction
  // survives tick wrap-around: from 0xFFFFFFF0 to 0x10 is 32.
  for (const auto& [id, timer] : Timers())
    if (static_cast<std::uint32_t>(now - timer.last) >= timer.interval) due.push_back(id);
  int fired = 0;
  for (unsigned id : due) {
    auto it = Timers().find(id);
    if (it == Timers().end()) continue;  // killed by an earlier timer
    // Restarting from now means a late timer fires once, without catching up on missed intervals.
    it->second.last = now;
    TTimerProc proc = it->second.proc;  // the timer may be killed while it runs
    ++fired;
    try {
      if (proc) proc();
    } catch (...) {
      Application()->HandleCurrentException(nullptr);
    }
  }
  return fired;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
  if (id_) KillTimer(id_);
}

void TTimer::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned value) {
  if (interval_ == value) return;
  interval_ = value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (id_) KillTimer(id_);
  id_ = 0;
  // The callback captures this, so the destructor must kill the timer.
  if (enabled_ && interval_ > 0 && onTimer_) id_ = SetTimer(interval_, [this] { Timer(); });
}
