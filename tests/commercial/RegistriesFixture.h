#pragma once
// The commercial registries on a facade (EntityHelpersFixture): the commercial library's
// creators are registered, company "01" is selected, the registries' own tables are emptied
// before each test, the audit rows carry the host version 5.3.2.
#include "EntityHelpersFixture.h"
#include "platform/Types.h"

class RegistriesFixture : public EntityHelpersFixture {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The columns (a SQL expression) of every audit row, ordered by module, key and operation,
  // one row per line, as the facade's connection sees them.
  static String Audit(const String& columns);
  // The data texts of the audit rows in the same order, without their version and system lines.
  static String AuditText();
};
