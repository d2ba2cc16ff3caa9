// The resolver's statements within one apply: records of one shape share one prepared
// statement, and no statement is kept from one apply to the next.
#include <gtest/gtest.h>

#include "DBXTestSupport.h"
#include "platform/Strings.h"
#include "platform/Variant.h"

namespace {

// Fixture for tests that queue inserts in a cached query and then count what the apply left in the
// driver log. The log grows until Clear is called, so each test clears it once its own setup has
// run.
class ResolverStatements : public DBXFixture {
 protected:
  // A null name leaves NAME unassigned, and the insert then lists ID alone. That is how a test
  // gets a record of a second shape.
  void Append(IQuery& query, int id, const Variant& name) {
    query.Append();
    query.SetFieldValueAsInteger(query.GetFieldByName(u"ID"), id);
    if (!name.IsNull()) query.SetFieldValueAsString(query.GetFieldByName(u"NAME"), name.ToString());
    query.Post();
  }
  // A cached query on MASTER, open, keyed by ID.
  IPtr<IQuery> OpenMaster() {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
    query->SetTableName(u"MASTER");
    query->SetKeyFields(u"ID");
    query->Open();
    return query;
  }
  void Save(IDatabase& database, IQuery& query) {
    // The order matters: the cached changes are marked as applied only after the database has
    // committed them.
    database.StartTransaction();
    query.ApplyUpdates();
    database.Commit();
    query.CommitUpdates();
  }
};

// The transaction and savepoint lines of the driver log, in order.
std::vector<String> TransactionLines() {
  std::vector<String> lines;
  // Whatever is neither a Prepare nor an Execute line is kept, so an unexpected kind of line makes
  // the exact comparisons fail.
  for (const String& line : TheDriverLog().lines)
    if (!StartsStr(u"Prepare: ", line) && !StartsStr(u"Execute: ", line)) lines.push_back(line);
  return lines;
}

}  // namespace

TEST_F(ResolverStatements, AnApplyInsideTheCallersTransactionRunsUnderASavepoint) {
  IPtr<IDatabase> database = Connect();
  IPtr<IQuery> query = OpenMaster();

  Append(*query, 20, Variant(String(u"own")));
  TheDriverLog().Clear();
  // No transaction is open here, so the apply starts and commits one itself.
  query->ApplyUpdates();
  query->CommitUpdates();
  EXPECT_EQ(TransactionLines(), (std::vector<String>{u"StartTransaction", u"Commit"})) << "outside: its own";

  Append(*query, 21, Variant(String(u"inside")));
  database->StartTransaction();
  // Cleared after StartTransaction, so that the caller's own start is not among the expected
  // lines.
  TheDriverLog().Clear();
  query->ApplyUpdates();
  EXPECT_EQ(TransactionLines(), (std::vector<String>{u"SetSavepoint: DARUZ_SP1", u"ReleaseSavepoint: DARUZ_SP1"}));
  query->CommitUpdates();

  Append(*query, 22, Variant(String(u"new")));
  // ID 20 is already stored, so this insert fails after the one for 22 has been executed.
  Append(*query, 20, Variant(String(u"again")));
  TheDriverLog().Clear();
  EXPECT_NE(DbxRaised([&] { query->ApplyUpdates(); }), u"(no exception)");
  EXPECT_EQ(TransactionLines(), (std::vector<String>{u"SetSavepoint: DARUZ_SP1", u"RollbackToSavepoint: DARUZ_SP1",
                                                      u"ReleaseSavepoint: DARUZ_SP1"}));
  EXPECT_EQ(TheDriverLog().Count(u"Execute: insert into MASTER"), 2);
  // The caller's transaction outlives the failed apply: 21 is committed, while 22 was undone with
  // the savepoint.
  database->Commit();
  EXPECT_EQ(Scalar("SELECT LIST(ID) FROM (SELECT ID FROM MASTER WHERE ID >= 20 ORDER BY ID)"), "20,21");
}

TEST_F(ResolverStatements, EachShapeIsPreparedOncePerApply) {
  IPtr<IDatabase> database = Connect();
  IPtr<IQuery> query = OpenMaster();
  Append(*query, 10, Variant(String(u"ten")));
  Append(*query, 11, Null());
  Append(*query, 12, Variant(String(u"twelve")));
  Append(*query, 13, Variant(String(u"thirteen")));
  TheDriverLog().Clear();

  Save(*database, *query);

  // Records 10, 12 and 13 share the two-column shape and 11 has the other: two prepares serve four
  // executes.
  EXPECT_EQ(TheDriverLog().Count(u"Prepare: insert into MASTER (ID, NAME) values (?, ?)"), 1);
  EXPECT_EQ(TheDriverLog().Count(u"Prepare: insert into MASTER (ID) values (?)"), 1);
  EXPECT_EQ(TheDriverLog().Count(u"Execute: insert into MASTER"), 4);
  EXPECT_EQ(Scalar("SELECT LIST(COALESCE(NAME, '-'), ',') FROM (SELECT NAME FROM MASTER WHERE ID >= 10 ORDER BY ID)"),
            "ten,-,twelve,thirteen");

  // The next apply prepares its statements again.
  Append(*query, 14, Variant(String(u"fourteen")));
  Save(*database, *query);
  // The log was not cleared in between, so 2 is one prepare for each apply.
  EXPECT_EQ(TheDriverLog().Count(u"Prepare: insert into MASTER (ID, NAME) values (?, ?)"), 2);
  // Five rows were added, 10 to 14, to the three that MASTER already held.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MASTER"), "8");
}

// The table and column names are read once per apply, and again by the next one.
TEST_F(ResolverStatements, TheNextApplyReadsTheTableNameAgain) {
  IPtr<IDatabase> database = Connect();
  IPtr<IQuery> query = OpenMaster();
  Append(*query, 10, Variant(String(u"ten")));
  Append(*query, 11, Variant(String(u"eleven")));
  TheDriverLog().Clear();
  Save(*database, *query);
  EXPECT_EQ(TheDriverLog().Count(u"Execute: insert into MASTER (ID, NAME) values (?, ?)"), 2);

  // The quoted spelling names the same table but gives different SQL text, so the log shows which
  // name the second apply used.
  query->SetTableName(u"\"MASTER\"");
  Append(*query, 12, Variant(String(u"twelve")));
  Save(*database, *query);
  EXPECT_EQ(TheDriverLog().Count(u"Execute: insert into \"MASTER\" (ID, NAME) values (?, ?)"), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MASTER WHERE ID >= 10"), "3");
}
