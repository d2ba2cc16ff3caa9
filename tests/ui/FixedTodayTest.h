#pragma once
// Test fixture: the Brazilian format settings and a clock stopped on a chosen day.
#include "../support/BrazilianFormats.h"
#include "../support/FakeClock.h"
#include "platform/DateTime.h"

class FixedTodayTest : public BrazilianFormatsTest {
 protected:
  // Today in mid-afternoon, so that a reader leaking the time of day shows.
  void SetToday(int year, int month, int day) {
    clock_.SetNow(EncodeDateTime(year, month, day, 15, 0, 0, 0));
  }

 private:
  FakeClock clock_;
  ScopedClock scoped_{clock_};
};
