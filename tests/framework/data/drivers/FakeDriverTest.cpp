// The scriptable fake driver keeps the contract and an exact statement log.
#include <gtest/gtest.h>

#include "FakeDriver.h"
#include "framework/data/drivers/SqlDrivers.h"
#include "framework/data/drivers/SqlError.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// Puts a fresh script behind a registered driver name and opens a connection on it. The test and
// the driver share the script, so rules added through script_ steer the open connection and its
// log can be read back. SetUp already opens, which is why each expected log starts with Open.
class FakeDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = std::make_shared<FakeScript>();
    RegisterFakeDriver(script_, u"FakeTest");
    connection_ = CreateSqlConnection(u"FakeTest");
    connection_->Open();
  }
  // A null factory removes the name from the registry, which outlives the test and would otherwise
  // keep this test's script.
  void TearDown() override { RegisterSqlDriver(u"FakeTest", nullptr); }

  std::shared_ptr<FakeScript> script_;
  std::unique_ptr<SqlConnection> connection_;
};

TEST_F(FakeDriverTest, LogsEveryOperationWithParameterValues) {
  connection_->StartTransaction();
  auto statement = connection_->CreateStatement();
  // ID stands twice in the text but is one parameter, so it is set once and logged once, after D.
  statement->Prepare(u"update T set A = :A, B = :B, C = :C, D = :D where ID = :ID or PAI = :ID");
  // The log writes texts as SQL literals: the inner quote is doubled, so it's becomes 'it''s'.
  statement->SetParam(u"A", Variant(u"it's"));
  statement->SetParam(u"B", Null());
  statement->SetParam(u"C", Variant::FromDate(EncodeDateTime(2024, 2, 29, 13, 45, 30, 5)));
  statement->SetParam(u"D", Variant(TBytes(3, 1)));
  statement->SetParam(u"ID", 7);
  statement->Execute();
  connection_->Commit();
  // Closing with a transaction still open rolls it back first, so the log gains a Rollback line
  // before Close.
  connection_->StartTransaction();
  connection_->Close();
  EXPECT_EQ(script_->LogText(),
            u"Open\n"
            u"StartTransaction\n"
            u"Prepare: update T set A = :A, B = :B, C = :C, D = :D where ID = :ID or PAI = :ID\n"
            u"Execute: update T set A = :A, B = :B, C = :C, D = :D where ID = :ID or PAI = :ID | "
            u"A='it''s', B=NULL, C=2024-02-29 13:45:30.005, D=<3 bytes>, ID=7\n"
            u"Commit\n"
            u"StartTransaction\n"
            u"Rollback\n"
            u"Close");
}

TEST_F(FakeDriverTest, AnswersWithScriptedRowsAndErrors) {
  // The rule is matched against a part of the statement without regard to case: "from CLIENTE"
  // answers "from cliente" below. The final 1 is the number of executions it answers.
  script_->OnSql(u"from CLIENTE", {{FakeColumn(u"ID", SqlDataType::Integer), FakeColumn(u"NOME", SqlDataType::VarChar, 40),
                                    FakeColumn(u"SALDO", SqlDataType::Decimal)},
                                   {{1, Variant(u"Ana"), 10.5}, {2, Null(), Variant(Currency::FromRaw(12345))}}},
                 1);
  // No columns and no rows, just 3 as the affected count, so executing it opens no cursor.
  script_->OnSql(u"update", {{}, {}, 3});
  script_->FailSql(u"delete", u"violation of FOREIGN KEY constraint \"FK_X\"", 1, -530);

  auto query = connection_->CreateStatement();
  query->Prepare(u"select ID, NOME, SALDO from cliente");
  ASSERT_EQ(query->ColumnCount(), 3) << "described at prepare";
  EXPECT_FALSE(query->CursorOpen());
  query->Execute();
  ASSERT_TRUE(query->Fetch());
  EXPECT_EQ(query->GetInt32(0), 1);
  EXPECT_EQ(query->GetString(1), u"Ana");
  // 10.5 comes back at the column's scale of 2, as the unscaled integer 1050.
  EXPECT_EQ(query->GetDecimal(2).unscaled, 1050);
  ASSERT_TRUE(query->Fetch());
  EXPECT_TRUE(query->IsNull(1));
  EXPECT_EQ(query->GetDecimal(2).ToString(), u"1.23") << "Currency 1.2345 at scale 2";
  EXPECT_FALSE(query->Fetch());
  // With its rule used up, the statement still executes without an error and simply has no rows.
  query->Execute();
  EXPECT_FALSE(query->Fetch()) << "the rule answered once";

  auto update = connection_->CreateStatement();
  update->Prepare(u"update CLIENTE set NOME = 'x'");
  update->Execute();
  EXPECT_EQ(update->RowsAffected(), 3);
  EXPECT_FALSE(update->CursorOpen());

  auto remove = connection_->CreateStatement();
  remove->Prepare(u"delete from CLIENTE");
  try {
    remove->Execute();
    FAIL() << "expected the scripted error";
  } catch (const ESqlError& e) {
    EXPECT_EQ(e.Message(), u"violation of FOREIGN KEY constraint \"FK_X\"");
    EXPECT_EQ(e.SqlCode(), -530);
  }
  remove->Execute();  // used up

  // Here the failure is tied to an operation, by the name the log gives it, and not to a
  // statement's text.
  script_->FailNext(u"Commit", u"deadlock");
  connection_->StartTransaction();
  EXPECT_THROW(connection_->Commit(), ESqlError);
  EXPECT_TRUE(connection_->InTransaction()) << "a failed commit leaves the transaction active";
  connection_->Rollback();
  EXPECT_FALSE(connection_->InTransaction());
}

// A savepoint call that the script fails is still logged, while one refused for lack of a
// transaction or for a bad name leaves no line. The log therefore shows what got as far as the
// driver.
TEST_F(FakeDriverTest, SavepointsAreLoggedAndCanBeMadeToFail) {
  EXPECT_THROW(connection_->SetSavepoint(u"SP1"), EDatabaseError) << "no transaction";
  connection_->StartTransaction();
  connection_->SetSavepoint(u"SP1");
  script_->FailNext(u"RollbackToSavepoint", u"lost");
  EXPECT_THROW(connection_->RollbackToSavepoint(u"SP1"), ESqlError);
  connection_->ReleaseSavepoint(u"SP1");
  EXPECT_THROW(connection_->ReleaseSavepoint(u"SP 1"), EDatabaseError) << "not logged";
  EXPECT_EQ(script_->LogText(),
            u"Open\nStartTransaction\nSetSavepoint: SP1\nRollbackToSavepoint: SP1\nReleaseSavepoint: SP1");
}

TEST(SavepointSql, SpellsEachActionInBothDialects) {
  struct Case {
    SqlSavepointAction action;
    SqlSavepointDialect dialect;
    const char16_t* sql;
  };
  // Transact-SQL has no statement that releases a savepoint, so its text is empty and a caller has
  // nothing to send.
  const Case cases[] = {
      {SqlSavepointAction::Set, SqlSavepointDialect::Standard, u"SAVEPOINT DARUZ_SP1"},
      {SqlSavepointAction::RollbackTo, SqlSavepointDialect::Standard, u"ROLLBACK TO SAVEPOINT DARUZ_SP1"},
      {SqlSavepointAction::Release, SqlSavepointDialect::Standard, u"RELEASE SAVEPOINT DARUZ_SP1"},
      {SqlSavepointAction::Set, SqlSavepointDialect::TransactSql, u"SAVE TRANSACTION DARUZ_SP1"},
      {SqlSavepointAction::RollbackTo, SqlSavepointDialect::TransactSql, u"ROLLBACK TRANSACTION DARUZ_SP1"},
      {SqlSavepointAction::Release, SqlSavepointDialect::TransactSql, u""},
  };
  for (const Case& c : cases) {
    // Packs the case in one number for the failure message: the action times ten plus the dialect.
    SCOPED_TRACE(static_cast<int>(c.action) * 10 + static_cast<int>(c.dialect));
    EXPECT_EQ(SavepointSql(c.action, u"DARUZ_SP1", c.dialect), c.sql);
  }
  // The name goes into the SQL text as it is, so an empty one, or one with a blank, a semicolon,
  // quotes or a letter outside ASCII, has to raise.
  for (const char16_t* name : {u"", u"SP 1", u"SP1;DROP", u"\"SP\"", u"SP\u00c7"}) {
    SCOPED_TRACE(StringToUtf8(name));
    EXPECT_THROW(SavepointSql(SqlSavepointAction::Set, name, SqlSavepointDialect::Standard), EDatabaseError);
  }
}

}  // namespace
