/*
 * Tests the in-memory model of a database schema: a database holds tables, generators and
 * procedures, and a table holds fields, constraints, indexes, triggers, checks and tuples. Items
 * are built by hand through the Add calls, then found by name ignoring case or by content, sorted,
 * copied and compared. Status writes travel upwards from an item to its table or procedure and on
 * to the database, while priorities travel through Children to the tables whose foreign keys are
 * listed there. Tuples draw on the table's fields and primary key to build their text, so those
 * must be in place before the text is asked for.
 */
#include "framework/backend/NqDBSpecs.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Exceptions.h"

namespace {

// Names come back in list order, so comparing the result checks positions as well as presence.
std::vector<String> FieldNames(const TDBTableSpec* table) {
  std::vector<String> names;
  for (int i = 0; i < table->Fields()->Count(); ++i) names.push_back(table->Fields()->GetFields(i)->FieldName);
  return names;
}

std::vector<String> TableNames(const TDBDatabaseSpec& db) {
  std::vector<String> names;
  for (int i = 0; i < db.Tables()->Count(); ++i) names.push_back(db.Tables()->GetTables(i)->TableName);
  return names;
}

// Puts the class name in front, as in "EListError: List index out of bounds (-2)", so one
// comparison covers both the exception's type and its message.
String ExceptionText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.ClassName() + u": " + e.Message();
  }
  return u"(no exception)";
}

// A database with CLIENTE (key ID, EMPRESA) and PEDIDO (foreign key to CLIENTE).
class SchemaFixture : public ::testing::Test {
 protected:
  // Builds the schema in mixed case on purpose: "PRIMARY KEY" next to "primary key", and
  // "cliente", "id" and "empresa" for names stored in capitals. Tests on this fixture therefore
  // also rely on comparisons that ignore case.
  void SetUp() override {
    cliente = db.AddTable(u"CLIENTE");
    cliente->AddField(u"ID");
    cliente->AddField(u"EMPRESA");
    cliente->AddField(u"NOME");
    pk = cliente->AddConstraint(u"PK_CLIENTE");
    pk->TypeDesc = u"PRIMARY KEY";
    pk->AddField(u"ID", u"");
    pk->AddField(u"EMPRESA", u"");

    pedido = db.AddTable(u"PEDIDO");
    pedido->AddField(u"NUMERO");
    pedido->AddField(u"CLI_ID");
    pedido->AddField(u"CLI_EMP");
    auto* pedidoPk = pedido->AddConstraint(u"PK_PEDIDO");
    pedidoPk->TypeDesc = u"primary key";
    pedidoPk->AddField(u"NUMERO", u"");
    fk = pedido->AddConstraint(u"FK_PEDIDO_CLIENTE");
    fk->TypeDesc = u"Foreign Key";
    fk->Reference = u"cliente";
    // The second argument is the referenced column. The pairs follow the order of PK_CLIENTE, ID
    // and then EMPRESA, because matching a foreign key to a key goes by position.
    fk->AddField(u"CLI_ID", u"id");
    fk->AddField(u"CLI_EMP", u"empresa");
  }

  // The pointers below lead into this object, so they are usable only as long as it lives.
  TDBDatabaseSpec db;
  TDBTableSpec* cliente = nullptr;
  TDBTableSpec* pedido = nullptr;
  TDBConstraintSpec* pk = nullptr;
  TDBConstraintSpec* fk = nullptr;
};

}  // namespace

// ---- adding and finding

TEST(DBSpecsAdd, PositionInsertsAppendsOrFails) {
  struct Case {
    int position;
    std::vector<String> expected;
  };
  // Starting from B, C: 0 puts A in front, 1 puts it between, and 2, which equals the count, puts
  // it at the end. Both -1 and a position beyond the count append as well.
  const std::vector<Case> cases = {
      {0, {u"A", u"B", u"C"}},
      {1, {u"B", u"A", u"C"}},
      {2, {u"B", u"C", u"A"}},
      {-1, {u"B", u"C", u"A"}},
      {5, {u"B", u"C", u"A"}},
  };
  for (const Case& c : cases) {
    TDBDatabaseSpec db;
    TDBTableSpec* table = db.AddTable(u"T");
    table->AddField(u"B");
    table->AddField(u"C");
    TDBFieldSpec* added = table->AddField(u"A", nullptr, c.position);
    EXPECT_EQ(FieldNames(table), c.expected) << "position " << c.position;
    EXPECT_EQ(added->InTable(), table);
    EXPECT_EQ(added->FieldName, u"A");
  }
}

// Only -1 means append among the negative positions. Lower ones raise, and the counts checked
// afterwards show that no half-added item stays in the list.
TEST(DBSpecsAdd, PositionBelowMinusOneRaisesListErrorAndAddsNothing) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"T");
  table->AddField(u"B");
  EXPECT_EQ(ExceptionText([&] { table->AddField(u"A", nullptr, -2); }),
            u"EListError: List index out of bounds (-2)");
  EXPECT_EQ(FieldNames(table), std::vector<String>{u"B"});
  EXPECT_THROW(db.AddTable(u"X", nullptr, -3), EListError);
  EXPECT_EQ(db.Tables()->Count(), 1);
}

TEST(DBSpecsAdd, EveryContainerSetsOwnerNameAndData) {
  TDBDatabaseSpec db;
  // Data is a plain pointer for the caller's use. This object lives on the stack, so the model
  // must store its address and never delete it.
  TObject marker;
  TDBTableSpec* table = db.AddTable(u"T", &marker);
  TDBGeneratorSpec* generator = db.AddGenerator(u"G", &marker);
  TDBProcedureSpec* procedure = db.AddProcedure(u"P", &marker);
  TDBParameterSpec* parameter = procedure->AddParameter(u"X", &marker);
  EXPECT_EQ(table->InDatabase(), &db);
  EXPECT_EQ(table->Data, &marker);
  // Priorities start at 1, the base for the sums in the priority tests.
  EXPECT_EQ(table->FPriority, 1);
  EXPECT_EQ(table->Status(), TStatus::sNone);
  EXPECT_EQ(generator->GeneratorName, u"G");
  EXPECT_EQ(generator->Data, &marker);
  EXPECT_EQ(procedure->ProcedureName, u"P");
  EXPECT_EQ(parameter->InProcedure(), procedure);
  EXPECT_EQ(parameter->Data, &marker);
  EXPECT_EQ(table->AddConstraint(u"C")->ConstraintName, u"C");
  EXPECT_EQ(table->AddIndex(u"I")->IndexName, u"I");
  EXPECT_EQ(table->AddTrigger(u"TR")->TriggerName, u"TR");
  EXPECT_EQ(table->AddCheck(u"CK")->CheckName, u"CK");
  TDBTupleSpec* tuple = table->AddTuple();
  EXPECT_EQ(tuple->InTable(), table);
  EXPECT_EQ(tuple->Data, nullptr);
}

// The second argument decides what a failed search does: by default it gives nullptr and adds
// nothing, with true it appends a new item. An existing item is returned either way, without a
// duplicate.
TEST(DBSpecsFind, CanCreateReturnsTheExistingItemIgnoringCaseOrAppendsANewOne) {
  TDBDatabaseSpec withTable;
  TDBTableSpec* existing = withTable.AddTable(u"CLIENTES");
  EXPECT_EQ(withTable.FindTable(u"clientes", true), existing);
  EXPECT_EQ(withTable.Tables()->Count(), 1);

  TDBDatabaseSpec without;
  without.AddTable(u"FORNECEDORES");
  EXPECT_EQ(without.FindTable(u"clientes"), nullptr);
  TObject marker;
  TDBTableSpec* created = without.FindTable(u"clientes", true, &marker);
  ASSERT_NE(created, nullptr);
  // The new table goes to the end and keeps the spelling of the search, "clientes", with no change
  // to capitals.
  EXPECT_EQ(TableNames(without), (std::vector<String>{u"FORNECEDORES", u"clientes"}));
  EXPECT_EQ(created->Data, &marker);
}

TEST(DBSpecsFind, EveryKindFindsIgnoringCaseOfAsciiLettersOnly) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"T");
  TDBGeneratorSpec* generator = db.AddGenerator(u"GEN_ID");
  TDBProcedureSpec* procedure = db.AddProcedure(u"SP_X");
  TDBParameterSpec* parameter = procedure->AddParameter(u"P_CODIGO");
  TDBFieldSpec* field = table->AddField(u"DESCRIÇÃO");
  TDBConstraintSpec* constraint = table->AddConstraint(u"PK_T");
  TDBIndexSpec* index = table->AddIndex(u"IX_T");
  TDBTriggerSpec* trigger = table->AddTrigger(u"TR_T");
  TDBCheckSpec* check = table->AddCheck(u"CK_T");

  EXPECT_EQ(db.FindGenerator(u"gen_id"), generator);
  EXPECT_EQ(db.FindProcedure(u"sp_x"), procedure);
  EXPECT_EQ(procedure->FindParameter(u"p_codigo"), parameter);
  // Plain letters are folded, so "descri" matches "DESCRI" and "o" matches "O", while Ç and Ã are
  // already identical in both texts.
  EXPECT_EQ(table->FindField(u"descriÇÃo"), field);
  EXPECT_EQ(table->FindField(u"descrição"), nullptr);  // accented letters must match exactly
  EXPECT_EQ(table->FindConstraint(u"pk_t"), constraint);
  EXPECT_EQ(table->FindIndex(u"ix_t"), index);
  EXPECT_EQ(table->FindTrigger(u"tr_t"), trigger);
  EXPECT_EQ(table->FindCheck(u"ck_t"), check);

  EXPECT_EQ(table->FindTrigger(u"TR_NEW"), nullptr);
  // The trigger created by the search lands at index 1, behind TR_T, just as an Add call without a
  // position would place it.
  TDBTriggerSpec* created = table->FindTrigger(u"TR_NEW", true);
  EXPECT_EQ(table->Triggers()->Count(), 2);
  EXPECT_EQ(table->Triggers()->GetTriggers(1), created);
  // An item made by a search also gets its owner set, which the status roll-up needs.
  EXPECT_EQ(procedure->FindParameter(u"P_NEW", true)->InProcedure(), procedure);
}

TEST(DBSpecsFind, TableByNameFailsWithTheTableName) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"CLIENTE");
  EXPECT_EQ(db.Tables()->TableByName(u"cliente"), table);
  // Unlike FindTable, this lookup raises when the name is absent, so its callers need no null
  // check.
  EXPECT_EQ(ExceptionText([&] { db.Tables()->TableByName(u"PEDIDO"); }), u"Exception: Table PEDIDO not found");
}

// ---- sorting

TEST(DBSpecsSort, SortsByNameIgnoringCaseAndKeepsIndexesChecksAndTuplesInOrder) {
  TDBDatabaseSpec db;
  db.AddTable(u"b");
  TDBTableSpec* table = db.AddTable(u"C");
  db.AddTable(u"a");
  db.AddGenerator(u"g2");
  db.AddGenerator(u"G1");
  db.AddProcedure(u"p_b");
  db.AddProcedure(u"P_A");
  table->AddField(u"Z");
  table->AddField(u"y");
  table->AddConstraint(u"FK_2");
  table->AddConstraint(u"fk_1");
  table->AddTrigger(u"T2");
  table->AddTrigger(u"t1");
  table->AddIndex(u"I2");
  table->AddIndex(u"I1");
  table->AddCheck(u"K2");
  table->AddCheck(u"K1");

  // One call on the database reaches down into the table's own lists. Ignoring case matters for
  // the result: b, C, a becomes a, b, C, whereas comparing character codes would put C first.
  db.Sort();

  EXPECT_EQ(TableNames(db), (std::vector<String>{u"a", u"b", u"C"}));
  EXPECT_EQ(db.Generators()->GetGenerators(0)->GeneratorName, u"G1");
  EXPECT_EQ(db.Procedures()->GetProcedures(0)->ProcedureName, u"P_A");
  EXPECT_EQ(FieldNames(table), (std::vector<String>{u"y", u"Z"}));
  EXPECT_EQ(table->Constraints()->GetConstraints(0)->ConstraintName, u"fk_1");
  EXPECT_EQ(table->Triggers()->GetTriggers(0)->TriggerName, u"t1");
  // Indexes and checks keep the order in which they were added, so I2 stays ahead of I1.
  EXPECT_EQ(table->Indices()->GetIndices(0)->IndexName, u"I2");
  EXPECT_EQ(table->Checks()->GetChecks(0)->CheckName, u"K2");
}

// ---- statuses

TEST(DBSpecsStatus, TableItemRollsUpToTableAndDatabase) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"T");
  TDBFieldSpec* field = table->AddField(u"F");

  field->SetStatus(TStatus::sEqual);
  EXPECT_EQ(table->Status(), TStatus::sEqual);
  EXPECT_EQ(db.Status(), TStatus::sEqual);

  field->SetStatus(TStatus::sAdded);
  EXPECT_EQ(field->Status(), TStatus::sAdded);
  EXPECT_EQ(table->Status(), TStatus::sModified);
  EXPECT_EQ(db.Status(), TStatus::sModified);

  // Returning the field to sEqual does not bring the owners back. Once at sModified they stay
  // there, so the order of status writes does not hide a change.
  field->SetStatus(TStatus::sEqual);
  EXPECT_EQ(field->Status(), TStatus::sEqual);
  EXPECT_EQ(table->Status(), TStatus::sModified);
  EXPECT_EQ(db.Status(), TStatus::sModified);
}

TEST(DBSpecsStatus, EachNewValueMovesAnUndecidedOwner) {
  struct Case {
    TStatus value;
    TStatus owner;  // the table's and the database's status after the write
  };
  // sNone and sUnknown leave the owner alone, sEqual is passed on, and removed, added and modified
  // items turn it to sModified.
  const std::vector<Case> cases = {
      {TStatus::sNone, TStatus::sNone},         {TStatus::sUnknown, TStatus::sNone},
      {TStatus::sEqual, TStatus::sEqual},       {TStatus::sRemoved, TStatus::sModified},
      {TStatus::sAdded, TStatus::sModified},    {TStatus::sModified, TStatus::sModified},
  };
  for (const Case& c : cases) {
    // A new database for each case, since a status from an earlier round would stick and mask the
    // next result.
    TDBDatabaseSpec db;
    TDBTableSpec* table = db.AddTable(u"T");
    table->AddCheck(u"CK")->SetStatus(c.value);
    EXPECT_EQ(table->Status(), c.owner) << static_cast<int>(c.value);
    EXPECT_EQ(db.Status(), c.owner) << static_cast<int>(c.value);
  }
}

// A status set on the owner itself outranks what its items report: an added table stays sAdded
// although an index in it is removed. The table's own write still rolls up to the database, which
// becomes sModified.
TEST(DBSpecsStatus, DecidedOwnerKeepsItsStatus) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"T");
  table->SetStatus(TStatus::sAdded);
  EXPECT_EQ(db.Status(), TStatus::sModified);
  table->AddIndex(u"I")->SetStatus(TStatus::sRemoved);
  EXPECT_EQ(table->Status(), TStatus::sAdded);

  db.SetStatus(TStatus::sRemoved);
  db.AddGenerator(u"G")->SetStatus(TStatus::sEqual);
  EXPECT_EQ(db.Status(), TStatus::sRemoved);
}

// The path runs through the procedure in the same way as through a table: sEqual first moves both
// owners, then sRemoved turns them to sModified.
TEST(DBSpecsStatus, ParameterRollsUpToProcedureAndDatabase) {
  TDBDatabaseSpec db;
  TDBProcedureSpec* procedure = db.AddProcedure(u"P");
  TDBParameterSpec* parameter = procedure->AddParameter(u"X");
  parameter->SetStatus(TStatus::sEqual);
  EXPECT_EQ(procedure->Status(), TStatus::sEqual);
  EXPECT_EQ(db.Status(), TStatus::sEqual);
  parameter->SetStatus(TStatus::sRemoved);
  EXPECT_EQ(procedure->Status(), TStatus::sModified);
  EXPECT_EQ(db.Status(), TStatus::sModified);
}

// ---- priorities

TEST(DBSpecsPriority, MutualReferencesRaiseEachTableOnce) {
  TDBDatabaseSpec db;
  TDBTableSpec* a = db.AddTable(u"A");
  TDBTableSpec* b = db.AddTable(u"B");
  TDBConstraintSpec* fkOfA = a->AddConstraint(u"FK_A_B");
  TDBConstraintSpec* fkOfB = b->AddConstraint(u"FK_B_A");
  // Children of a table holds the foreign keys of other tables that refer to it. A lists the key
  // that belongs to B, and B the one that belongs to A, which closes a cycle.
  a->Children->Add(fkOfB);
  b->Children->Add(fkOfA);

  // The raise goes from A through B's key to B and from there back to A, where it stops because A
  // was already visited. Each ends at 1 + 1 = 2; without the record of visited tables the walk
  // would not end.
  a->IncPriority(1);
  EXPECT_EQ(a->FPriority, 2);
  EXPECT_EQ(b->FPriority, 2);
}

TEST(DBSpecsPriority, FollowsChainsAndVisitsASharedTableOnce) {
  // A <- B (two foreign keys), A <- C, C <- B: B is reachable three ways.
  TDBDatabaseSpec db;
  TDBTableSpec* a = db.AddTable(u"A");
  TDBTableSpec* b = db.AddTable(u"B");
  TDBTableSpec* c = db.AddTable(u"C");
  TDBTableSpec* d = db.AddTable(u"D");
  a->Children->Add(b->AddConstraint(u"FK1"));
  a->Children->Add(b->AddConstraint(u"FK2"));
  a->Children->Add(c->AddConstraint(u"FK3"));
  c->Children->Add(b->AddConstraint(u"FK4"));

  // A, B and C each go from 1 to 6. B can be reached through FK1, FK2 and FK4, and counting every
  // path would give it 1 + 3 * 5 = 16. D is linked to nothing here and stays at 1.
  a->IncPriority(5);
  EXPECT_EQ(a->FPriority, 6);
  EXPECT_EQ(b->FPriority, 6);
  EXPECT_EQ(c->FPriority, 6);
  EXPECT_EQ(d->FPriority, 1);

  // A caller may hand in its own list of visited tables. B is in it, so it keeps 6 while C goes
  // from 6 to 16, and the walk adds C to the caller's list.
  std::vector<TDBTableSpec*> visited{b};
  c->IncPriority(10, &visited);  // B already visited by the caller
  EXPECT_EQ(c->FPriority, 16);
  EXPECT_EQ(b->FPriority, 6);
  EXPECT_EQ(visited, (std::vector<TDBTableSpec*>{b, c}));
}

TEST(DBSpecsPriority, ChildrenDoNotOwnTheirConstraints) {
  TDBDatabaseSpec db;
  TDBTableSpec* b = db.AddTable(u"B");
  TDBConstraintSpec* fk = b->AddConstraint(u"FK_B_A");
  {
    // The second database is destroyed at the end of this block, along with the Children list that
    // holds the key. Were that list to own its entries, B would be left with a dangling
    // constraint, and the checks below would read freed memory.
    TDBDatabaseSpec other;
    other.AddTable(u"A")->Children->Add(fk);
  }
  EXPECT_EQ(b->Constraints()->GetConstraints(0), fk);
  EXPECT_EQ(fk->ConstraintName, u"FK_B_A");
}

// ---- constraints

TEST(DBSpecsConstraint, TypeFromTextIgnoringCase) {
  struct Case {
    String text;
    TConstraintType type;
  };
  const std::vector<Case> cases = {{u"primary key", TConstraintType::ctPrimaryKey},
                                   {u"PRIMARY KEY", TConstraintType::ctPrimaryKey},
                                   {u"Foreign Key", TConstraintType::ctForeignKey},
                                   {u"UNIQUE", TConstraintType::ctUniqueKey}};
  TDBDatabaseSpec db;
  TDBConstraintSpec* c = db.AddTable(u"T")->AddConstraint(u"C");
  // The same constraint gets a new text in each round and the type follows, so it is worked out
  // from TypeDesc at the time of the call and not remembered.
  for (const Case& k : cases) {
    c->TypeDesc = k.text;
    EXPECT_EQ(c->ConstraintType(), k.type);
  }
  c->TypeDesc = u"check";
  EXPECT_EQ(ExceptionText([&] { c->ConstraintType(); }), u"Exception: ConstraintType: check desconhecido.");
  // The space belongs to the text: without it the type is unknown and raises, even though case
  // does not matter.
  c->TypeDesc = u"primarykey";
  EXPECT_THROW(c->ConstraintType(), Exception);
}

TEST_F(SchemaFixture, PrimaryKeyIsTheFirstConstraintOfThatType) {
  EXPECT_EQ(cliente->FindPrimaryKey(), pk);
  TDBTableSpec* semChave = db.AddTable(u"LOG");
  semChave->AddConstraint(u"UQ")->TypeDesc = u"unique";
  EXPECT_EQ(semChave->FindPrimaryKey(), nullptr);
  // The search asks each constraint it passes for its type. An unreadable type therefore raises
  // out of the search instead of being skipped, and callers must be ready for an exception as well
  // as for nullptr.
  semChave->AddConstraint(u"BAD")->TypeDesc = u"index";
  EXPECT_THROW(semChave->FindPrimaryKey(), Exception);  // the type failure passes through
}

TEST_F(SchemaFixture, ReferenceTableAndReferencedConstraint) {
  // The reference is stored as a name, "cliente", and looked up ignoring case among the tables of
  // the database the foreign key belongs to.
  EXPECT_EQ(fk->ReferenceTable(), cliente);
  EXPECT_EQ(fk->ReferencedConstraint(), pk);

  // The key now refers to ID and NOME. No constraint of CLIENTE has these two columns, which gives
  // nullptr, a milder outcome than the missing table below.
  fk->Fields()->GetDBConstraintField(1)->ReferenceFieldName = u"NOME";
  EXPECT_EQ(fk->ReferencedConstraint(), nullptr);

  fk->Reference = u"FORNECEDOR";
  EXPECT_EQ(ExceptionText([&] { fk->ReferenceTable(); }),
            u"Exception: ReferenceTable \"FORNECEDOR\" não encontrada para \"PEDIDO\"");
  // With no table to search, this call raises too; nullptr is kept for a table that exists but has
  // no matching constraint.
  EXPECT_THROW(fk->ReferencedConstraint(), Exception);
}

TEST_F(SchemaFixture, ReferencedConstraintTakesAnyTypeWithTheSameColumns) {
  TDBConstraintSpec* unique = cliente->AddConstraint(u"UQ_NOME");
  unique->TypeDesc = u"unique";
  unique->AddField(u"nome", u"");
  TDBConstraintSpec* fkNome = pedido->AddConstraint(u"FK_NOME");
  fkNome->TypeDesc = u"foreign key";
  fkNome->Reference = u"CLIENTE";
  fkNome->AddField(u"CLI_NOME", u"NOME");
  // PK_CLIENTE comes first in the table but has two columns, ID and EMPRESA, so it does not match
  // the single NOME. The unique constraint does, which shows that the target need not be a primary
  // key.
  EXPECT_EQ(fkNome->ReferencedConstraint(), unique);
}

// The search runs from the key to the foreign key: it needs a constraint in this table that refers
// to the key's table and names its columns in the same order. CLIENTE has no such constraint, so
// it yields nullptr.
TEST_F(SchemaFixture, ForeignKeyMatchesTableAndColumnsInOrder) {
  EXPECT_EQ(pedido->FindForeignKey(pk), fk);
  EXPECT_EQ(cliente->FindForeignKey(pk), nullptr);

  // Columns in another order do not match.
  fk->Fields()->GetDBConstraintField(0)->ReferenceFieldName = u"EMPRESA";
  fk->Fields()->GetDBConstraintField(1)->ReferenceFieldName = u"ID";
  // The set of columns is still the same, EMPRESA and ID against ID and EMPRESA, but positions 0
  // and 1 both differ.
  EXPECT_EQ(pedido->FindForeignKey(pk), nullptr);

  // Nor a key of another length.
  fk->Fields()->Delete(1);
  // One column is left and it equals the first key column. The lengths, 1 and 2, still rule out a
  // match, so a shared beginning is not enough.
  fk->Fields()->GetDBConstraintField(0)->ReferenceFieldName = u"ID";
  EXPECT_EQ(pedido->FindForeignKey(pk), nullptr);
}

// The probe lives in another database under another name, so neither takes part in the comparison;
// this is what allows constraints of two schemas to be matched. A null probe gives nullptr.
TEST_F(SchemaFixture, ConstraintByContentComparesTypeAndColumns) {
  TDBDatabaseSpec other;
  TDBConstraintSpec* probe = other.AddTable(u"X")->AddConstraint(u"ANY_NAME");
  probe->TypeDesc = u"primary KEY";
  probe->AddField(u"id", u"");
  probe->AddField(u"empresa", u"");
  EXPECT_EQ(cliente->ConstraintByContent(probe), pk);
  EXPECT_EQ(cliente->ConstraintByContent(nullptr), nullptr);

  probe->TypeDesc = u"unique";
  EXPECT_EQ(cliente->ConstraintByContent(probe), nullptr);
  probe->TypeDesc = u"primary key";
  // With EMPRESA gone the type is right again and ID agrees, but one column against two is no
  // match.
  probe->Fields()->Delete(1);
  EXPECT_EQ(cliente->ConstraintByContent(probe), nullptr);
}

TEST(DBSpecsConstraintFields, SearchesCommaTextAndAssign) {
  TDBConstraintFieldList list;
  list.Add(new TDBConstraintField(u"A", u"X"));
  list.Add(new TDBConstraintField(u"B", u"Y"));
  EXPECT_EQ(list.IndexOfFieldName(u"b"), 1);
  EXPECT_EQ(list.IndexOfFieldName(u"C"), -1);
  EXPECT_EQ(list.FindByFieldName(u"a"), list.GetDBConstraintField(0));
  // Each search looks at one side of the pair: X is a reference name, so the search by field name
  // misses it, and B is likewise invisible to the search by reference name.
  EXPECT_EQ(list.FindByFieldName(u"X"), nullptr);
  EXPECT_EQ(list.FindByReferenceFieldName(u"y"), list.GetDBConstraintField(1));
  EXPECT_EQ(list.FindByReferenceFieldName(u"B"), nullptr);
  EXPECT_EQ(list.CommaText(), u"A, B");

  TDBConstraintFieldList target;
  target.Add(new TDBConstraintField(u"K", u"Z"));
  // Assign appends copies and does not clear the target first, so K stays in front of A and B.
  target.Assign(&list);
  EXPECT_EQ(target.CommaText(), u"K, A, B");
  EXPECT_EQ(target.GetDBConstraintField(2)->ReferenceFieldName, u"Y");
  EXPECT_NE(target.GetDBConstraintField(1), list.GetDBConstraintField(0));  // a copy

  // The list grows while it is also the source. The number of entries has to be fixed before
  // copying starts, or the loop would chase its own additions; three entries become six.
  target.Assign(&target);
  EXPECT_EQ(target.CommaText(), u"K, A, B, K, A, B");
}

// ---- indexes and checks

TEST(DBSpecsIndex, IndexByContentComparesUniqueTypeSourceAndColumns) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"T");
  TDBIndexSpec* first = table->AddIndex(u"IX_1");
  first->Unique = true;
  first->Source = u"computed by (upper(nome))";
  first->AddField(u"NOME");
  TDBIndexSpec* second = table->AddIndex(u"IX_2");
  second->AddField(u"A");
  second->AddField(u"B");

  TDBIndexSpec* probe = db.AddTable(u"U")->AddIndex(u"OTHER");
  // Lower-case names match the columns A and B of IX_2. The name of the index itself, OTHER, is
  // not compared.
  probe->AddField(u"a");
  probe->AddField(u"b");
  EXPECT_EQ(table->IndexByContent(probe), second);

  struct Change {
    const char* what;
    std::function<void(TDBIndexSpec*)> apply;
  };
  const std::vector<Change> changes = {
      {"unique", [](TDBIndexSpec* x) { x->Unique = true; }},
      {"type", [](TDBIndexSpec* x) { x->IndexType = 1; }},
      {"source", [](TDBIndexSpec* x) { x->Source = u"x"; }},
      {"order", [](TDBIndexSpec* x) { x->Fields()->Exchange(0, 1); }},
      {"count", [](TDBIndexSpec* x) { x->AddField(u"C"); }},
  };
  for (const Change& change : changes) {
    TDBIndexSpec* changed = db.FindTable(u"U")->AddIndex(u"CHANGED");
    changed->Assign(probe);
    // Confirms that the copy still matches before the change, so the nullptr afterwards can be put
    // down to that one change. The copies pile up in table U and cannot disturb the search, which
    // runs on T.
    EXPECT_EQ(table->IndexByContent(changed), second) << change.what;
    change.apply(changed);
    EXPECT_EQ(table->IndexByContent(changed), nullptr) << change.what;
  }

  // Turns the probe into the counterpart of IX_1. The source text is in capitals here and in lower
  // case there, so it is compared ignoring case like the column names.
  probe->Fields()->Clear();
  probe->AddField(u"nome");
  probe->Unique = true;
  probe->Source = u"COMPUTED BY (UPPER(NOME))";
  EXPECT_EQ(table->IndexByContent(probe), first);
}

TEST(DBSpecsCheck, FieldNameIsTheWordAfterTheFirstParenthesis) {
  struct Case {
    String source;
    String fieldName;
  };
  // The word must start right after the first parenthesis and runs over letters, digits and
  // underscores, so "Tipo_2" comes out whole. A space or a second parenthesis in that place gives
  // an empty name. Without a parenthesis the word is looked for at the very start of the text.
  const std::vector<Case> cases = {
      {u"CHECK (VALOR >= 0)", u"VALOR"},
      {u"CHECK ( VALOR >= 0)", u""},
      {u"check (Tipo_2 in ('A', 'B'))", u"Tipo_2"},
      {u"CHECK ((A > 0) and (B > 0))", u""},
      {u"VALOR > 0", u"VALOR"},
      {u" VALOR > 0", u""},
      {u"CHECK (", u""},
      {u"", u""},
  };
  TDBDatabaseSpec db;
  TDBCheckSpec* check = db.AddTable(u"T")->AddCheck(u"CK");
  for (const Case& c : cases) {
    check->Source = c.source;
    EXPECT_EQ(check->FieldName(), c.fieldName) << StringToUtf8(c.source);
  }
}

TEST(DBSpecsCheck, FindCheckForFieldIgnoresCase) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"T");
  table->AddCheck(u"CK_1")->Source = u"CHECK (QTDE > 0)";
  TDBCheckSpec* valor = table->AddCheck(u"CK_2");
  valor->Source = u"CHECK (VALOR >= 0)";
  // The match goes through the field name read from each Source, so QTDE in CK_1 is passed over
  // and VALOR in CK_2 is found.
  EXPECT_EQ(table->FindCheckForField(u"valor"), valor);
  EXPECT_EQ(table->FindCheckForField(u"PRECO"), nullptr);
}

// ---- tuples

TEST(DBSpecsTuple, ValuesAndNulls) {
  TDBDatabaseSpec db;
  TDBTupleSpec* tuple = db.AddTable(u"T")->AddTuple();
  tuple->AddValue(u"1");
  tuple->AddNull();
  // A value may happen to be the text that a null reads as. FieldValue returns the same for
  // positions 1 and 2, so code that has to tell them apart must ask IsNull.
  tuple->AddValue(u"@null");
  EXPECT_EQ(tuple->FieldValue(0), u"1");
  EXPECT_EQ(tuple->FieldValue(1), u"@null");
  EXPECT_FALSE(tuple->IsNull(0));
  EXPECT_TRUE(tuple->IsNull(1));
  EXPECT_FALSE(tuple->IsNull(2));  // the text alone is no null
  // Three entries make 0 to 2 the valid positions.
  EXPECT_THROW(tuple->FieldValue(3), EListError);
}

TEST(DBSpecsTuple, ContentPutsTheKeyFirstAndSkipsBlobColumns) {
  struct Column {
    String name;
    TTypeDesc type;
  };
  struct Case {
    const char* what;
    std::vector<Column> columns;
    std::vector<String> key;  // empty: no primary key
    std::vector<String> values;
    String content;
  };
  // Key values come first in braces, then the rest in column order. In the third case the values
  // x, 7, y, 8 belong to A, ID, B and SEQ; the key picks 7 and 8, giving "{7, 8}, x, y". With blob
  // or memo columns the values are fewer than the columns: 5 goes to ID, FOTO and OBS are passed
  // over, and Ana goes to NOME.
  const std::vector<Case> cases = {
      {"two-column key",
       {{u"K1", TTypeDesc::tdInteger}, {u"K2", TTypeDesc::tdInteger}, {u"A", TTypeDesc::tdString},
        {u"B", TTypeDesc::tdString}},
       {u"K1", u"K2"},
       {u"1", u"2", u"x", u"y"},
       u"{1, 2}, x, y"},
      {"no key",
       {{u"A", TTypeDesc::tdString}, {u"B", TTypeDesc::tdString}},
       {},
       {u"x", u"y"},
       u"x, y"},
      {"key columns among the others, names ignoring case",
       {{u"A", TTypeDesc::tdString}, {u"ID", TTypeDesc::tdInteger}, {u"B", TTypeDesc::tdString},
        {u"SEQ", TTypeDesc::tdInteger}},
       {u"id", u"seq"},
       {u"x", u"7", u"y", u"8"},
       u"{7, 8}, x, y"},
      {"blob and memo columns take no value",
       {{u"ID", TTypeDesc::tdInteger}, {u"FOTO", TTypeDesc::tdBlob}, {u"OBS", TTypeDesc::tdMemo},
        {u"NOME", TTypeDesc::tdString}},
       {u"ID"},
       {u"5", u"Ana"},
       u"{5}, Ana"},
      {"only key columns", {{u"ID", TTypeDesc::tdInteger}}, {u"ID"}, {u"9"}, u"{9}"},
  };
  for (const Case& c : cases) {
    TDBDatabaseSpec db;
    TDBTableSpec* table = db.AddTable(u"T");
    for (const Column& column : c.columns) table->AddField(column.name)->TypeDesc = column.type;
    // The constraint is added only for cases with key columns, because the text without braces
    // depends on the table having no primary key at all.
    if (!c.key.empty()) {
      TDBConstraintSpec* key = table->AddConstraint(u"PK");
      key->TypeDesc = u"primary key";
      for (const String& name : c.key) key->AddField(name, u"");
    }
    TDBTupleSpec* tuple = table->AddTuple();
    for (const String& value : c.values) tuple->AddValue(value);
    EXPECT_EQ(tuple->Content(), c.content) << c.what;
  }
}

// The text is built on demand and then remembered, apart from an empty result, which is worked out
// again at the next call. A tuple must therefore be complete before its content is first read.
TEST(DBSpecsTuple, ContentIsKeptOnceComputed) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"T");
  table->AddField(u"A");
  table->AddField(u"B");
  TDBTupleSpec* tuple = table->AddTuple();
  EXPECT_EQ(tuple->Content(), u"");  // nothing to show yet, nothing kept
  tuple->AddValue(u"x");
  tuple->AddValue(u"y");
  EXPECT_EQ(tuple->Content(), u"x, y");
  // Changes the stored value behind the remembered text; the next call still gives "x, y" and not
  // "changed, y".
  tuple->FieldValues()->Put(0, u"changed");
  EXPECT_EQ(tuple->Content(), u"x, y");
}

// ---- assignment

TEST(DBSpecsAssign, FieldCopiesAllButUpdatableAndComputedBy) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"T");
  TDBFieldSpec* source = table->AddField(u"VALOR");
  source->Nullable = true;
  source->Length = 8;
  source->TypeDesc = TTypeDesc::tdFloat;
  source->TypeDescStr = u"NUMERIC(15,2)";
  source->SubType = u"1";
  source->Default = u"DEFAULT 0";
  // Updatable and ComputedBy are given values that differ from those of a new field, so that the
  // checks on the copy can show they were left out.
  source->Updatable = true;
  source->ComputedBy = u"(A + B)";
  TDBFieldSpec* copy = table->AddField(u"OTHER");
  copy->Assign(source);
  EXPECT_EQ(copy->FieldName, u"VALOR");
  EXPECT_TRUE(copy->Nullable);
  EXPECT_EQ(copy->Length, 8);
  EXPECT_EQ(copy->TypeDesc, TTypeDesc::tdFloat);
  EXPECT_EQ(copy->TypeDescStr, u"NUMERIC(15,2)");
  EXPECT_EQ(copy->SubType, u"1");
  EXPECT_EQ(copy->Default, u"DEFAULT 0");
  EXPECT_FALSE(copy->Updatable);
  EXPECT_EQ(copy->ComputedBy, u"");
  // The copy takes the source's name, VALOR, but its place in the model is not touched.
  EXPECT_EQ(copy->InTable(), table);
}

TEST_F(SchemaFixture, ConstraintAssignAppendsTheFields) {
  TDBConstraintSpec* copy = pedido->AddConstraint(u"COPY");
  copy->AddField(u"OLD", u"");
  // The source has no OnUpdate rule, so CASCADE must be gone afterwards: plain properties are
  // overwritten even by an empty text. The field list behaves differently, keeping OLD and adding
  // the two columns behind it.
  copy->OnUpdate = u"CASCADE";
  fk->OnDelete = u"SET NULL";
  copy->Assign(fk);
  EXPECT_EQ(copy->ConstraintName, u"FK_PEDIDO_CLIENTE");
  EXPECT_EQ(copy->TypeDesc, u"Foreign Key");
  EXPECT_EQ(copy->Reference, u"cliente");
  EXPECT_EQ(copy->OnUpdate, u"");
  EXPECT_EQ(copy->OnDelete, u"SET NULL");
  EXPECT_EQ(copy->Fields()->CommaText(), u"OLD, CLI_ID, CLI_EMP");
}

TEST(DBSpecsAssign, IndexReplacesTheFieldsAndParameterCopiesItsProperties) {
  TDBDatabaseSpec db;
  TDBTableSpec* table = db.AddTable(u"T");
  TDBIndexSpec* source = table->AddIndex(u"IX");
  source->Unique = true;
  source->Description = u"d";
  source->Active = true;
  source->IndexType = 1;
  source->ForeignKey = u"FK";
  source->Source = u"s";
  source->AddField(u"A");
  TDBIndexSpec* copy = table->AddIndex(u"OTHER");
  // This column must not survive the assignment. An index replaces its field list, while a
  // constraint adds to it, so the two Assign methods cannot be used interchangeably on items that
  // already have columns.
  copy->AddField(u"OLD");
  copy->Assign(source);
  EXPECT_EQ(copy->IndexName, u"IX");
  EXPECT_TRUE(copy->Unique);
  EXPECT_EQ(copy->Description, u"d");
  EXPECT_TRUE(copy->Active);
  EXPECT_EQ(copy->IndexType, 1);
  EXPECT_EQ(copy->ForeignKey, u"FK");
  EXPECT_EQ(copy->Source, u"s");
  // Text ends every line with a carriage return and line feed, so a single name still has a line
  // end behind it.
  EXPECT_EQ(copy->Fields()->Text(), u"A\r\n");

  TDBProcedureSpec* procedure = db.AddProcedure(u"P");
  TDBParameterSpec* from = procedure->AddParameter(u"X");
  from->ParameterType = 1;
  from->TypeDesc = u"VARCHAR";
  from->SubType = u"0";
  from->Length = 40;
  TDBParameterSpec* to = procedure->AddParameter(u"Y");
  // The name is copied along with type, subtype and length, which leaves the procedure with two
  // parameters called X.
  to->Assign(from);
  EXPECT_EQ(to->ParameterName, u"X");
  EXPECT_EQ(to->ParameterType, 1);
  EXPECT_EQ(to->TypeDesc, u"VARCHAR");
  EXPECT_EQ(to->SubType, u"0");
  EXPECT_EQ(to->Length, 40);
}

// This object is shared by the whole process, so the test holds only while no other test in the
// same program adds to it or sets its status.
TEST(DBSpecsGlobal, TheLibraryModelExistsAndStartsEmpty) {
  ASSERT_NE(GlobalDatabaseSpec, nullptr);
  EXPECT_EQ(GlobalDatabaseSpec->Tables()->Count(), 0);
  EXPECT_EQ(GlobalDatabaseSpec->Generators()->Count(), 0);
  EXPECT_EQ(GlobalDatabaseSpec->Procedures()->Count(), 0);
  EXPECT_EQ(GlobalDatabaseSpec->Status(), TStatus::sNone);
}
