#pragma once
// A connection named "FinanceiroBD" on an embedded Firebird database (one per test process)
// built from db/firebird/020_business_core.sql plus the stand-ins of the tables that other
// scripts own: CFG, CFE and EMP (settings and companies), CRS and LAF (hierarchical
// registries). Every table is emptied before each test; the connection is the current one
// while the test runs.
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
