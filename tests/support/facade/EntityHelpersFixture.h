#pragma once
// A facade on a database built from the library's schema scripts alone, with the rows of
// companies "01" and "02". The facade has selected "01", so its connection is the current one
// and its session object holds the company and the user "DARUZ". Every table the tests write is
// emptied before each test.
#include <gtest/gtest.h>

#include <string>

#include "FacadeTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

class TNqServerConnection;

class EntityHelpersFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Runs statements separated by ";" on the fixture's own attachment (committed at once).
  static void Script(const std::string& sql) { database_->ExecuteScript(sql); }
  // The first column of the first row, read on the fixture's own attachment: only what is
  // committed ("" without a row, "<null>" for NULL).
  static std::string Committed(const std::string& sql) { return database_->QueryText(sql); }
  // The same on the facade's connection, inside its transaction.
  static String Current(const String& sql);
  // Selects a company again (reloading its settings).
  void SelectCompany(const String& company);

  TNqServerConnection* Connection() const;

  // The message of the Exception that action raises ("" when none).
  template <class F>
  static String Failure(F&& action) {
    try {
      action();
    } catch (const Exception& e) {
      return e.Message();
    }
    return String();
  }
  // The message of the EExpected (that class itself) that action raises; "" when none, the class
  // name, ": " and the message for any other exception.
  template <class F>
  static String ExpectedFailure(F&& action) {
    try {
      action();
    } catch (const Exception& e) {
      return e.ClassName() == u"EExpected" ? e.Message() : e.ClassName() + u": " + e.Message();
    }
    return String();
  }

  // Whether action raises the refusal of a module of a replaced session: EExpected "Este módulo
  // pertence a uma sessão substituída por um GetFinanceiro mais novo.|...".
  template <class F>
  static bool RefusedAsReplaced(F&& action) {
    return ExpectedFailure(action).rfind(u"Este módulo pertence a uma sessão substituída por um GetFinanceiro mais novo.|",
                                         0) == 0;
  }

  static EmbeddedDatabase* database_;
  FacadePtr facade_;
};
