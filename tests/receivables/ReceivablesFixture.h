#pragma once
// The receivables' modules on a facade (EntityHelpersFixture): the library's creators are
// registered, company "01" is selected, the audit rows carry the host version 5.3.2.
#include "EntityHelpersFixture.h"
#include "platform/Types.h"

class ReceivablesFixture : public EntityHelpersFixture {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // "A|B|C" of the columns of each audit row, the rows by module, key and operation, separated by "\n".
  static String Audit(const String& columns);
  // The same of the data texts, without their version and system lines.
  static String AuditText();
};
