#pragma once
// A settable clock for tests, and a guard that installs it for one scope.
#include <cstdint>
#include <mutex>

#include "platform/DateTime.h"

// Time stands still until the test moves it. Safe to read from other threads.
class FakeClock final : public IClock {
 public:
  // Starts at `now` with the tick counter at `tick`.
  explicit FakeClock(TDateTime now = 0, std::uint32_t tick = 0);

  TDateTime Now() override;
  std::uint32_t TickCount() override;

  void SetNow(TDateTime now);
  // Sets the tick counter alone (e.g. just below 2^32 to test wrapping).
  void SetTick(std::uint32_t tick);
  // Moves both the date-time and the tick counter by `ms` milliseconds (the counter wraps).
  void Advance(std::int64_t ms);

 private:
  std::mutex mutex_;
  std::int64_t nowMs_;  // milliseconds since 1899-12-30 00:00, on a straight line
  std::uint32_t tick_;
};

// Installs a clock for the process while it lives; restores the previous one on destruction.
class ScopedClock {
 public:
  explicit ScopedClock(IClock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  IClock* previous_;
};
