#pragma once
// Test fixture: every test starts from the Brazilian format settings and leaves the process
// settings as it found them.
#include <gtest/gtest.h>

#include "platform/FormatSettings.h"

class BrazilianFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override { FormatSettings = DefaultFormatSettings(); }
  void TearDown() override { FormatSettings = saved_; }

 private:
  TFormatSettings saved_ = FormatSettings;
};
