#pragma once
// Company 01 with the tax parameters (SLE) and holidays of the due-date tests: SLE from
// 2009-01-01 without CONSIDERARVLRTRIB, from 2009-05-01 with it, from 2024-01-01 INSS day 20 and
// ISS day 10, from 2024-06-01 INSS day 0 and ISS day 5, from 2025-03-01 INSS day 31 and ISS day 1;
// national holidays on 25 December and 5 August, a state holiday (SP) on 5 December.
#include "EntityHelpersFixture.h"

class TributosFixture : public EntityHelpersFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets a company setting of 01 and reloads the company.
  void Setting(const char* Key, const char* Value);
};
