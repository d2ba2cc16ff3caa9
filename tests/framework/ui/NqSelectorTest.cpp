// The multi-selection selector: its states and captions over an in-memory dataset, the key
// texts, and on an embedded database the registry of selection handles, the exists condition
// of a dependent lookup and the refusal of names that are no identifiers.
#include "framework/ui/NqSelector.h"

#include <gtest/gtest.h>

#include "EmbeddedDatabase.h"
#include "NamedConnection.h"
#include "ScriptedPresenter.h"
#include "SessionLogCapture.h"
#include "UiDataSet.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqOneShotQueries.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqSystem.h"
#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"

namespace {

// Three rows with the codes 1 to 3, a selector keyed on CODIGO and a counter of its change
// notifications. UiData merely points at its components; they and the selector belong to owner,
// which frees them.
class SelectorStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = std::make_unique<TComponent>(nullptr);
    data = std::make_unique<UiData>(owner.get());
    data->OpenWith({1, 2, 3});
    selector = new TNqCustomSelector(owner.get());
    selector->SetDataSource(data->dataSource);
    selector->SetDataKeyFields(u"CODIGO");
    selector->OnChange = [this](TObject*) { ++changes; };
  }
  void TearDown() override { data.reset(); }
  // Leaves the dataset on the first row with this code, or at its end if there is none. The
  // operations on the current key depend on that position.
  void GoTo(int code) {
    for (data->dataSet->First(); !data->dataSet->Eof(); data->dataSet->Next())
      if (data->Field(u"CODIGO")->AsInteger() == code) return;
  }
  std::vector<String> List() const {
    std::vector<String> keys;
    for (int i = 0; i < selector->SelectionList()->Count(); ++i) keys.push_back(selector->SelectionList()->Strings(i));
    return keys;
  }

  std::unique_ptr<TComponent> owner;
  std::unique_ptr<UiData> data;
  TNqCustomSelector* selector = nullptr;
  int changes = 0;
};

}  // namespace

// With no options set, an empty list stands for everything, hence the caption for all.
TEST_F(SelectorStateTest, StartsSelectingAllWithAnEmptyList) {
  EXPECT_EQ(selector->SelectionState(), TNqSelectorState::ssAll);
  EXPECT_EQ(selector->SelectorHandle(), 0);
  EXPECT_EQ(selector->Options(), 0u);
  EXPECT_EQ(selector->SelectionCaption(), u"(Todos)");
}

// With soControlState the list changes its meaning with the state. Deselecting row 2 out of all
// stores 2 as an exception, so row 1 counts as selected although it is not listed. Taking the last
// exception away leads back to ssAll with an empty list.
TEST_F(SelectorStateTest, ControlStateDeselectInAllGivesAllExceptAndToggleReturns) {
  selector->SetOptions(soControlState);
  GoTo(2);
  selector->DeselectCurrent();
  EXPECT_EQ(selector->SelectionState(), TNqSelectorState::ssAllExcept);
  EXPECT_EQ(List(), std::vector<String>{u"2"});
  EXPECT_EQ(selector->SelectionCaption(), u"(Todos exceto alguns)");
  EXPECT_FALSE(selector->IsCurrentSelected());
  GoTo(1);
  EXPECT_TRUE(selector->IsCurrentSelected());
  EXPECT_TRUE(selector->IsMultipleSelection());

  GoTo(2);
  selector->ToggleCurrent();
  EXPECT_EQ(selector->SelectionState(), TNqSelectorState::ssAll);
  EXPECT_TRUE(List().empty());
  // One notification for the deselection and one for the toggle.
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(selector->Changed());
  // Changed stays true although the selection is back where it began; Commit is what clears it.
  selector->Commit();
  EXPECT_FALSE(selector->Changed());
}

// Toggling the last key off falls back to ssNone. DeselectCurrent behaves differently: in the
// table of the next test it empties the list but leaves the state at ssMany.
TEST_F(SelectorStateTest, ControlStateTogglingTheOnlyKeyOfManyOffGivesNone) {
  selector->SetOptions(soControlState);
  selector->DeselectAll();
  EXPECT_EQ(selector->SelectionCaption(), u"(Nenhum)");
  GoTo(3);
  selector->ToggleCurrent();
  EXPECT_EQ(selector->SelectionState(), TNqSelectorState::ssMany);
  EXPECT_EQ(selector->SelectionCaption(), u"(Diversos)");
  EXPECT_TRUE(selector->IsSingleSelection());
  EXPECT_EQ(selector->SelCount(), 1);
  selector->ToggleCurrent();
  EXPECT_EQ(selector->SelectionState(), TNqSelectorState::ssNone);
  EXPECT_EQ(selector->SelectionCaption(), u"(Nenhum)");
  EXPECT_TRUE(selector->IsEmpty());
  EXPECT_EQ(selector->SelCount(), 0);
}

TEST_F(SelectorStateTest, ControlStateOperationsByState) {
  // Each row: the state reached from a start, the list after, and whether anyone was told.
  struct Case {
    const char* name;
    std::function<void(TNqCustomSelector&)> arrange;
    std::function<void(TNqCustomSelector&)> act;
    TNqSelectorState state;
    std::vector<String> list;
    // Whether act raised OnChange at least once; the number of calls is not checked.
    bool notified;
  } cases[] = {
      {"select in all", [](auto&) {}, [](auto& s) { s.SelectCurrent(); }, TNqSelectorState::ssAll, {}, false},
      {"select in none", [](auto& s) { s.DeselectAll(); }, [](auto& s) { s.SelectCurrent(); },
       TNqSelectorState::ssMany, {u"1"}, true},
      {"select the only excepted", [](auto& s) { s.DeselectCurrent(); }, [](auto& s) { s.SelectCurrent(); },
       TNqSelectorState::ssAll, {}, true},
      {"select only in all", [](auto&) {}, [](auto& s) { s.SelectCurrentOnly(); }, TNqSelectorState::ssMany,
       {u"1"}, true},
      {"select only again", [](auto& s) { s.SelectCurrentOnly(); }, [](auto& s) { s.SelectCurrentOnly(); },
       TNqSelectorState::ssMany, {u"1"}, false},
      {"deselect in none", [](auto& s) { s.DeselectAll(); }, [](auto& s) { s.DeselectCurrent(); },
       TNqSelectorState::ssNone, {}, false},
      {"deselect in many", [](auto& s) { s.SelectCurrentOnly(); }, [](auto& s) { s.DeselectCurrent(); },
       TNqSelectorState::ssMany, {}, true},
      {"select all in all", [](auto&) {}, [](auto& s) { s.SelectAll(); }, TNqSelectorState::ssAll, {}, false},
      {"select all in many", [](auto& s) { s.SelectCurrentOnly(); }, [](auto& s) { s.SelectAll(); },
       TNqSelectorState::ssAll, {}, true},
      {"deselect all in none", [](auto& s) { s.DeselectAll(); }, [](auto& s) { s.DeselectAll(); },
       TNqSelectorState::ssNone, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The selector is shared by the rows of the table, so each one starts again from all selected,
    // with the dataset on code 1.
    selector->SetOptions(soControlState);
    selector->SelectAll();
    GoTo(1);
    c.arrange(*selector);
    // Clears what the preparation itself raised, so that the count belongs to act alone.
    changes = 0;
    c.act(*selector);
    EXPECT_EQ(selector->SelectionState(), c.state);
    EXPECT_EQ(List(), c.list);
    EXPECT_EQ(changes > 0, c.notified);
  }
}

// Without soControlState the list carries the selection by itself: SelectAll has to visit the rows
// and collect their keys, then return to the row it started from. Deselecting code 2 leaves 1 and
// 3, and AllCount drops from 3 to -1 because the list no longer covers every row.
TEST_F(SelectorStateTest, PlainListSelectAllListsEveryRowAndDeselectingOneGivesSeveral) {
  GoTo(2);
  selector->SelectAll();
  EXPECT_EQ(List(), (std::vector<String>{u"1", u"2", u"3"}));
  EXPECT_EQ(data->Field(u"CODIGO")->AsInteger(), 2) << "the position is kept";
  EXPECT_EQ(selector->AllCount(), 3);
  EXPECT_EQ(selector->SelectionCaption(), u"(Todos)");
  selector->DeselectCurrent();
  EXPECT_EQ(List(), (std::vector<String>{u"1", u"3"}));
  EXPECT_EQ(selector->AllCount(), -1);
  EXPECT_EQ(selector->SelectionCaption(), u"(Diversos)");
  EXPECT_TRUE(selector->IsMultipleSelection());

  changes = 0;
  selector->DeselectAll();
  EXPECT_EQ(changes, 1);
  selector->DeselectAll();
  EXPECT_EQ(changes, 1) << "an empty list is not changed again";
  // An empty plain list reads as all, not as none; the caption for none appears under
  // soControlState.
  EXPECT_EQ(selector->SelectionCaption(), u"(Todos)");
  selector->UserSelectAll();
  EXPECT_TRUE(selector->UserSelectedAll());
}

TEST_F(SelectorStateTest, CompositeKeysJoinWithBarsAndSkipEmptyParts) {
  // The key parts follow the order of these names. For row 2 they are 2, Cliente 2 and a null, and
  // the null adds neither text nor a trailing bar.
  selector->SetDataKeyFields(u"CODIGO;NOME;ATIVO");
  GoTo(2);
  EXPECT_EQ(selector->CurrentKey(), u"2|Cliente 2") << "ATIVO is null";
  selector->SelectCurrent();
  // Field names are matched without regard to case.
  EXPECT_EQ(selector->SelFieldValue(u"nome"), u"Cliente 2");
  EXPECT_EQ(selector->SelFieldValue(u"CODIGO"), u"2");
  EXPECT_EQ(selector->SelFieldValue(u"OBS"), u"") << "not a key field";

  TStringList keys;
  // No row has this key, so the value Sete can only come from splitting the listed key: NOME is
  // the second key field and takes the second part.
  keys.Add(u"7|Sete");
  selector->SetSelectionList(&keys);
  EXPECT_EQ(selector->SelFieldValue(u"NOME"), u"Sete");
  selector->DeselectAll();
  EXPECT_EQ(selector->SelFieldValue(u"NOME"), u"");
}

// Assigning a list replaces the state ssAll by ssMany and notifies once for the whole list, not
// once per key.
TEST_F(SelectorStateTest, WritingTheListMakesItManyAndActiveHandleFollowsTheList) {
  selector->SetOptions(soControlState);
  TStringList keys;
  keys.Add(u"1");
  keys.Add(u"3");
  changes = 0;
  selector->SetSelectionList(&keys);
  EXPECT_EQ(selector->SelectionState(), TNqSelectorState::ssMany);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(selector->SelCount(), 2);
  EXPECT_EQ(selector->ActiveSelectorHandle(), 0) << "handle 0 at creation";
  selector->SetOptions(0);
  selector->DeselectAll();
  EXPECT_EQ(selector->ActiveSelectorHandle(), 0);
}

// ---- persistence on the embedded database

namespace {

// The tables are created on the first call and shared by the tests after it, which is why SetUp
// empties them before putting in its own rows.
EmbeddedDatabase& SelectorDatabase() {
  static EmbeddedDatabase* database = [] {
    static EmbeddedDatabase instance(
        "create table SELREG (TABELA varchar(31), USU_CODIGO varchar(20), SELECTORNAME varchar(80), "
        "SELECTORHANDLE integer);"
        "create table SELCLI (HANDLE integer, CLI_CODIGO integer);"
        "create table CLI (CODIGO integer, NOME varchar(30))");
    instance.Detach();
    return &instance;
  }();
  return *database;
}

// A selector that persists into SELCLI under its own working handle 500.
class TestSelector : public TNqCustomSelector {
 public:
  explicit TestSelector(TComponent* owner) : TNqCustomSelector(owner) {
    settings.SelectionTable = u"SELCLI";
    settings.KeyColumns = u"CLI_CODIGO";
    settings.HandleColumn = u"HANDLE";
    settings.RegistryTable = u"SELREG";
    settings.Enabled = true;
    SetSelectorHandle(500);
  }
  // Hands out the member itself, so a test can change settings after construction and the next
  // save or load sees the new values.
  const TNqSelectorPersistence* Persistence() const override { return &settings; }
  TNqSelectorPersistence settings;
};

// A registry row is found by selection table, user code and the form and selector names joined
// with a dot, here SELCLI, USR1 and frmVendas.selClientes. SetUp supplies each of these parts.
class SelectorDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectorDatabase().ExecuteScript(
        "delete from SELREG; delete from SELCLI; delete from CLI;"
        "insert into CLI values (1, 'Ana'); insert into CLI values (2, 'Bruno'); insert into CLI values (3, 'Carla')");
    system_ = std::make_unique<TNqSystem>(nullptr);
    system_->User()->Code = u"USR1";
    form = std::make_unique<TComponent>(nullptr);
    form->SetName(u"frmVendas");
    connection = OpenNamedConnection(form.get(), u"SelBD", SelectorDatabase().Path());
    selector = new TestSelector(form.get());
    selector->SetName(u"selClientes");
  }
  void TearDown() override {
    // The hooks are global and may refer to locals of the finished test, so they go before
    // anything else is torn down.
    LoadSelectorHandleProc = nullptr;
    SaveSelectorHandleProc = nullptr;
    form.reset();
    system_.reset();
  }
  static std::string Text(const std::string& sql) { return SelectorDatabase().QueryText(sql); }
  static int Count(const std::string& sql) { return std::stoi(Text(sql)); }

  std::unique_ptr<TNqSystem> system_;
  std::unique_ptr<TComponent> form;
  TNqServerConnection* connection = nullptr;
  TestSelector* selector = nullptr;
};

}  // namespace

// The new handle is one above the highest registered, even if that one belongs to another table
// and user: 41 gives 42. The leftover row of 42 is deleted first, then the working rows of 500
// move over, so 42 holds just key 2 and 500 holds nothing.
TEST_F(SelectorDbTest, SavingRegistersAHandleAndMovesTheWorkingSelectionUnderIt) {
  SelectorDatabase().ExecuteScript(
      "insert into SELREG values ('OUTRA', 'USR9', 'x.y', 41);"
      "insert into SELCLI values (500, 2); insert into SELCLI values (42, 3)");
  TStringList keys;
  keys.Add(u"2");
  // The list is filled alongside the table rows because saving an empty plain list would delete
  // the registration instead.
  selector->SetSelectionList(&keys);
  SaveSelectorHandle(selector);
  EXPECT_EQ(Text("select SELECTORHANDLE from SELREG where TABELA='SELCLI' and USU_CODIGO='USR1' and "
                 "SELECTORNAME='frmVendas.selClientes'"),
            "42");
  EXPECT_EQ(Text("select list(CLI_CODIGO) from SELCLI where HANDLE=42"), "2") << "the old rows of 42 are replaced";
  EXPECT_EQ(Count("select count(*) from SELCLI where HANDLE=500"), 0);

  auto loaded = new TestSelector(form.get());
  loaded->SetName(u"selClientes2");
  LoadSelectorHandle(loaded);
  EXPECT_EQ(loaded->SelectorHandle(), 500) << "no registry row for this name";
  // Frees the name for the second selector, which then forms the same registry key and finds
  // handle 42.
  delete selector;
  selector = nullptr;
  loaded->SetName(u"selClientes");
  // Set to true beforehand so that the reset done by loading can be seen.
  loaded->SetSelectionLoaded(true);
  LoadSelectorHandle(loaded);
  EXPECT_EQ(loaded->SelectorHandle(), 42);
  EXPECT_TRUE(loaded->HasPersistentSelection());
  EXPECT_FALSE(loaded->SelectionLoaded());
}

// The three rows differ in user or selector name. Only handle 7 matches both, so 8, of another
// user, and 9, of another selector, must survive.
TEST_F(SelectorDbTest, SavingAnEmptyListWithoutStateDeletesThatUsersRow) {
  SelectorDatabase().ExecuteScript(
      "insert into SELREG values ('SELCLI', 'USR1', 'frmVendas.selClientes', 7);"
      "insert into SELREG values ('SELCLI', 'USR2', 'frmVendas.selClientes', 8);"
      "insert into SELREG values ('SELCLI', 'USR1', 'frmVendas.selOutro', 9)");
  SaveSelectorHandle(selector);
  EXPECT_EQ(Text("select list(SELECTORHANDLE) from (select SELECTORHANDLE from SELREG order by 1)"), "8,9");
}

TEST_F(SelectorDbTest, HandlesPastTheLimitEmptyTheRegistryAndRestartAtOne) {
  SelectorDatabase().ExecuteScript("insert into SELREG values ('SELCLI', 'USR2', 'a.b', 1073741823)");
  // With this option even an empty list is a selection worth storing, since the state says what it
  // means; without it the save would delete instead of registering.
  selector->SetOptions(soControlState);
  SaveSelectorHandle(selector);
  // The next handle would be 1073741824. Instead the whole registry is emptied, including the row
  // of the other user, and numbering starts again at 1.
  EXPECT_EQ(Text("select list(USU_CODIGO || ':' || SELECTORHANDLE) from SELREG"), "USR1:1");
}

// The condition ties the selection rows to the outer query through its table name, CLI.CODIGO, and
// is run on the real database to prove it selects the right rows.
TEST_F(SelectorDbTest, TheExistsConditionSelectsExactlyTheSelectedRows) {
  auto* query = new TNqQuery(form.get());
  query->SetServer(connection);
  query->SetTableName(u"CLI");
  auto* code = new TNqIntegerField(form.get());
  code->SetFieldName(u"CODIGO");
  code->SetDataSet(query);
  auto* source = new TNqDataSource(form.get());
  source->SetDataSet(query);

  EXPECT_EQ(selector->ExistsCondition(source, u"CODIGO"), u"") << "nothing selected";
  // The row under handle 77 is there to be ignored: code 2 must not turn up in the result.
  SelectorDatabase().ExecuteScript("insert into SELCLI values (500, 1); insert into SELCLI values (500, 3);"
                                   "insert into SELCLI values (77, 2)");
  TStringList keys;
  keys.Add(u"1");
  keys.Add(u"3");
  selector->SetSelectionList(&keys);
  const String condition = selector->ExistsCondition(source, u"CODIGO");
  EXPECT_EQ(condition, u"exists (select * from SELCLI where HANDLE = 500 and CLI_CODIGO = CLI.CODIGO)");
  EXPECT_EQ(Text("select list(CODIGO) from (select CODIGO from CLI where " + StringToUtf8(condition) +
                 " order by CODIGO)"),
            "1,3");
  // KeyColumns names one column, so two fields cannot be paired with it and no condition is built.
  EXPECT_EQ(selector->ExistsCondition(source, u"CODIGO;NOME"), u"") << "key counts differ";
}

// These names go into the SQL text as they are, where a quote or a blank would alter the
// statement, so both default routines throw before running one.
TEST_F(SelectorDbTest, NamesThatAreNoIdentifiersAreRefusedBeforeAnyStatement) {
  struct Case {
    const char* name;
    std::function<void(TNqSelectorPersistence&)> spoil;
  } cases[] = {
      {"quote in the selection table", [](auto& s) { s.SelectionTable = u"SELCLI'"; }},
      {"blank in the registry", [](auto& s) { s.RegistryTable = u"SELREG X"; }},
      {"quote in the handle column", [](auto& s) { s.HandleColumn = u"HANDLE'--"; }},
      {"blank in a key column", [](auto& s) { s.KeyColumns = u"CLI CODIGO"; }},
  };
  TStringList keys;
  keys.Add(u"2");
  selector->SetSelectionList(&keys);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built afresh in each round, so the damage of one case does not carry over to the next and
    // the name selSpoilt is free again.
    TestSelector spoilt(form.get());
    spoilt.SetName(u"selSpoilt");
    c.spoil(spoilt.settings);
    spoilt.SetSelectionList(&keys);
    EXPECT_THROW(spoilt.DefaultSaveHandle(), Exception);
    EXPECT_THROW(spoilt.DefaultLoadHandle(), Exception);
    SaveSelectorHandle(&spoilt);  // the routine drops the refusal
    EXPECT_EQ(Count("select count(*) from SELREG"), 0);
  }
}

TEST_F(SelectorDbTest, HooksReplaceTheDefaultsAndTheirErrorsAreLogged) {
  SessionLogCapture log;
  std::vector<TComponent*> loaded;
  LoadSelectorHandleProc = [&](TComponent* component) { loaded.push_back(component); };
  // The exception must end inside SaveSelectorHandle: the caller sees nothing of it and the log
  // gets a line.
  SaveSelectorHandleProc = [](TComponent*) { throw Exception(u"falhou"); };
  LoadSelectorHandle(selector);
  SaveSelectorHandle(selector);
  EXPECT_EQ(loaded, std::vector<TComponent*>{selector});
  EXPECT_EQ(Count("select count(*) from SELREG"), 0);
  bool logged = false;
  // Compares just the end of each line, so text the log puts in front does not matter.
  for (const String& line : log.Lines()) logged = logged || EndsStr(u" Exception na chamada de SaveSelectorHandleProc", line);
  EXPECT_TRUE(logged);

  SaveSelectorHandleProc = nullptr;
  selector->settings.Enabled = false;
  // Makes the empty list worth storing, so a missing row can only be due to Enabled being false.
  selector->SetOptions(soControlState);
  SaveSelectorHandle(selector);
  EXPECT_EQ(Count("select count(*) from SELREG"), 0) << "persistence switched off";
}
