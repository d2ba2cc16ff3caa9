#pragma once
// Shared by the page tests: fixed text metrics while a test runs (every byte 10 pixels wide, a
// line 20 high), so recorded bounds and replayed positions are plain sums.
#include <gtest/gtest.h>

#include "reports/engine/RpTextMetrics.h"

class FixedMetricsTest : public ::testing::Test {
 protected:
  FixedMetricsTest() : previous_(SetTextMetrics(&metrics_)) {}
  ~FixedMetricsTest() override { SetTextMetrics(previous_); }

 private:
  TRpFixedTextMetrics metrics_{10, 16, 4};
  TRpTextMetrics* previous_;
};
