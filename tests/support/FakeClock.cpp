/*
 * Keeps a date-time as linear milliseconds beside a separate tick counter, both under one mutex,
 * and converts from and to TDateTime on the way in and out. ScopedClock swaps the process's clock
 * and puts the earlier one back.
 */
#include "FakeClock.h"

#include <cmath>

namespace {

constexpr std::int64_t kMSecsPerDay = 86400000;

// TDateTime keeps the time as the fraction's absolute value even before 1899-12-30;
// a straight millisecond line makes Advance simple.
std::int64_t ToLinearMs(TDateTime value) {
  const double day = std::trunc(value);
  return static_cast<std::int64_t>(day) * kMSecsPerDay +
         std::llround(std::fabs(value - day) * MSecsPerDay);
}

TDateTime FromLinearMs(std::int64_t linear) {
  std::int64_t day = linear / kMSecsPerDay;
  std::int64_t ms = linear % kMSecsPerDay;
  // Division truncates toward zero, so days before the epoch need a borrow. -1.25 is stored as
  // -64800000: day 0, remainder -64800000 become day -1, 21600000 ms, which is -1.25 again.
  if (ms < 0) {
    ms += kMSecsPerDay;
    --day;
  }
  const double time = static_cast<double>(ms) / MSecsPerDay;
  return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

}  // namespace

FakeClock::FakeClock(TDateTime now, std::uint32_t tick) : nowMs_(ToLinearMs(now)), tick_(tick) {}

TDateTime FakeClock::Now() {
  std::lock_guard lock(mutex_);
  return FromLinearMs(nowMs_);
}

std::uint32_t FakeClock::TickCount() {
  std::lock_guard lock(mutex_);
  return tick_;
}

void FakeClock::SetNow(TDateTime now) {
  std::lock_guard lock(mutex_);
  nowMs_ = ToLinearMs(now);
}

void FakeClock::SetTick(std::uint32_t tick) {
  std::lock_guard lock(mutex_);
  tick_ = tick;
}

void FakeClock::Advance(std::int64_t ms) {
  std::lock_guard lock(mutex_);
  nowMs_ += ms;
  // Unsigned wrapping makes negative steps work too: -1 adds 2^32 - 1.
  tick_ += static_cast<std::uint32_t>(ms);
}

ScopedClock::ScopedClock(IClock& clock) : previous_(&CurrentClock()) { SetClock(&clock); }

ScopedClock::~ScopedClock() { SetClock(previous_ == &SystemClock() ? nullptr : previous_); }
