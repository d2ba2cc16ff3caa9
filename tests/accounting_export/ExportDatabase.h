#pragma once
// The database of the accounting-export tests: the library's schema (db/firebird below 900) with
// company "01", and a facade on it with that company selected, so the session object, its
// settings and the current connection of the main thread are the ones the export reads. One per
// test process, created before the first test and freed after the last.
#include <gtest/gtest.h>

#include "EmbeddedDatabase.h"
#include "platform/Types.h"
#include "platform/Variant.h"

class ExportDatabaseTest : public ::testing::Test {
 public:
  // Writes a company setting of the session (as a stored value would after loading).
  static void SetSetting(StringView key, const Variant& value);

 protected:
  // Empties the export's tables, selects company "01" again (every setting back to its catalogue
  // default) and empties this thread's error collector.
  void SetUp() override;

  // Runs a statement on the current connection.
  static void Sql(const String& statement);
  // The first column of the first row of sql as another attachment reads it (committed data).
  static std::string Committed(const std::string& sql);
  // Every company setting back to its catalogue default.
  static void ResetSettings();
  // The database as a connection URL (embedded engine).
  static String Url();
};
