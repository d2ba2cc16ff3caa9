// The resolver's statements within one apply: records of one shape share one prepared
// statement, and no statement is kept from one apply to the next.
#include <gtest/gtest.h>

#include "DBXTestSupport.h"
#include "platform/Variant.h"

namespace {

class ResolverStatements : public DBXFixture {
 protected:
  // A null name is never set on the record, so its insert lists ID alone; this is how the test
  // produces a second statement shape.
  void Append(IQuery& query, int id, const Variant& name) {
    query.Append();
    query.SetFieldValueAsInteger(query.GetFieldByName(u"ID"), id);
    if (!name.IsNull()) query.SetFieldValueAsString(query.GetFieldByName(u"NAME"), name.ToString());
    query.Post();
  }
  // CommitUpdates comes last, once the database has committed: if the apply or the commit raises,
  // the records are still pending. After it, the next Save writes just the rows added since.
  void Save(IDatabase& database, IQuery& query) {
    database.StartTransaction();
    query.ApplyUpdates();
    database.Commit();
    query.CommitUpdates();
  }
};

}  // namespace

TEST_F(ResolverStatements, EachShapeIsPreparedOncePerApply) {
  IPtr<IDatabase> database = Connect();
  IPtr<IQuery> query = NewQuery(true);
  query->SetSql(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  query->SetTableName(u"MASTER");
  query->SetKeyFields(u"ID");
  query->Open();
  Append(*query, 10, Variant(String(u"ten")));
  Append(*query, 11, Null());
  Append(*query, 12, Variant(String(u"twelve")));
  Append(*query, 13, Variant(String(u"thirteen")));
  // Drops what connecting and opening logged, so the counts start with the apply.
  TheDriverLog().Clear();

  Save(*database, *query);

  // Rows 10, 12 and 13 share this statement, and row 11 between them does not cause a second
  // prepare.
  EXPECT_EQ(TheDriverLog().Count(u"Prepare: insert into MASTER (ID, NAME) values (?, ?)"), 1);
  EXPECT_EQ(TheDriverLog().Count(u"Prepare: insert into MASTER (ID) values (?)"), 1);
  EXPECT_EQ(TheDriverLog().Count(u"Execute: insert into MASTER"), 4);
  EXPECT_EQ(Scalar("SELECT LIST(COALESCE(NAME, '-'), ',') FROM (SELECT NAME FROM MASTER WHERE ID >= 10 ORDER BY ID)"),
            "ten,-,twelve,thirteen");

  // The next apply prepares its statements again.
  Append(*query, 14, Variant(String(u"fourteen")));
  Save(*database, *query);
  // The log was not cleared in between, so 2 is one prepare from each apply.
  EXPECT_EQ(TheDriverLog().Count(u"Prepare: insert into MASTER (ID, NAME) values (?, ?)"), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MASTER"), "8");
}
