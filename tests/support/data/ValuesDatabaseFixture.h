#pragma once
// A connection named "ValoresBD" on an embedded Firebird database (one per test process) with
// the table VALORES, refilled before every test:
//   ID 1: TXT 'Ana', NUM 10, FLT 2.5, DT 15/03/2024 10:00, MEMO 'nota', BIG 5000000000
//   ID 2: every other column null
// The connection is the current one while the test runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ConnectionTestSupport.h"
#include "EmbeddedDatabase.h"
#include "framework/data/NqCustomQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/Component.h"

class ValuesDatabaseFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A query of the fixture's module bound to the connection, SQL set, not opened.
  TNqCustomQuery* NewQuery(const String& sql);
  // The first column of the first row through the database's own attachment (UTF-8,
  // "<null>" for null, "" without a row).
  std::string Scalar(const std::string& sql);

  static EmbeddedDatabase& Database();

  std::unique_ptr<ScopedFactory> scoped_;
  std::unique_ptr<TComponent> module_;
  TNqServerConnection* connection_ = nullptr;
};
