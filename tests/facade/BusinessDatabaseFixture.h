#pragma once
// A connection named "FinanceiroBD" on an embedded Firebird database (one per test process)
// built from the schema scripts of db/firebird. The tables the tests write (settings, companies,
// the hierarchical registries CRS and LAF) are emptied before each test, which then finds the
// companies "01" and "02" (BRUMEL null); the connection is the current one while the test runs.
#include <gtest/gtest.h>

#include <memory>

#include "EmbeddedDatabase.h"
#include "framework/data/NqServerConnection.h"
#include "platform/Component.h"

class BusinessDatabaseFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Execute(const String& sql) { connection_->Execute(sql); }

  static EmbeddedDatabase& Database();

  std::unique_ptr<TComponent> module_;
  TNqServerConnection* connection_ = nullptr;
};
