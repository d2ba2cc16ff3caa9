// The lookup control on an embedded database, paired with an edit under the validation
// engine and a scripted presenter: the key search and its caption, the "Não cadastrado."
// refusal, emptying with Space, the extra fields, the positioning of the filtering search,
// quoting of typed codes, the drop-down conditions, the layout beside the edit and the
// multi-selection selector.
#include "framework/ui/NqLookup.h"

#include <gtest/gtest.h>

#include "../framework/ui/UiDataSet.h"
#include "EmbeddedDatabase.h"
#include "LookupSource.h"
#include "NamedConnection.h"
#include "ScriptedPresenter.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/ui/NqDropDownButton.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqExitValidation.h"
#include "framework/ui/NqSelector.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InputDriver.h"
#include "platform/ui/StdCtrls.h"
#include "ui/NqValidation.h"

namespace {

// Built on the first call and then shared by the tests in this process, so rows a test changes
// could be seen by those that run after it. In the SQL, '0''1' stores the code 0'1, which gives
// the quoting tests a row that really holds a quote.
EmbeddedDatabase& LookupDatabase() {
  static EmbeddedDatabase* database = [] {
    static EmbeddedDatabase instance(
        "create table CLI (CODIGO varchar(10), NOME varchar(40), CIDADE varchar(30));"
        "insert into CLI values ('001', 'Ana Lima', 'Recife');"
        "insert into CLI values ('010', 'Bruno Costa', 'Natal');"
        "insert into CLI values ('011', 'Carla Dias', 'Salvador');"
        "insert into CLI values ('X20', 'Dora Box', 'Olinda');"
        "insert into CLI values ('0''1', 'Eva Aspas', 'Crato');"
        "create table UFS (UF varchar(2), NOME varchar(20));"
        "insert into UFS values ('PE', 'Pernambuco'); insert into UFS values ('RN', 'Rio Grande do Norte');"
        "create table CIDS (UF varchar(2), CODIGO varchar(5), NOME varchar(20));"
        "insert into CIDS values ('RN', '2', 'Natal'); insert into CIDS values ('PE', '2', 'Recife');"
        "create table SELUF (HANDLE integer, UF varchar(2));"
        "insert into SELUF values (9, 'PE'); insert into SELUF values (8, 'RN')");
    instance.Detach();
    return &instance;
  }();
  return *database;
}

// Edit and lookup share the record's OBS field, and the edit's vcLookup check runs when the focus
// leaves it. The second edit exists to receive that focus. Tests of the lookup on its own first
// unpair it with SetEdit(nullptr).
class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallValidationEngine();
    form = new TForm(app.Get());
    form->SetBounds(0, 0, 500, 300);
    connection = OpenNamedConnection(form, u"LkpBD", LookupDatabase().Path());
    const LookupSource made =
        MakeLookupSource(form, connection, u"qryCli", u"CLI", {u"CODIGO", u"NOME", u"CIDADE"}, u"dsCli");
    query = made.query;
    lookupSource = made.source;

    data = std::make_unique<UiData>(form);
    data->OpenWith({1});
    edit = new TNqEdit(form);
    edit->SetName(u"edtCodigo");
    edit->SetParent(form);
    edit->SetBounds(10, 10, 60, 21);
    edit->SetDataSource(data->dataSource);
    edit->SetDataField(u"OBS");
    edit->SetValidation({vcLookup});
    other = new TNqEdit(form);
    other->SetName(u"edtOutro");
    other->SetParent(form);
    other->SetBounds(10, 60, 60, 21);
    lookup = new TNqLookup(form);
    lookup->SetName(u"lkpCliente");
    lookup->SetParent(form);
    lookup->SetLookupSource(lookupSource);
    lookup->SetLookupField(u"CODIGO");
    lookup->SetLookupDisplay(u"NOME");
    lookup->SetLookupExtraField(u"CIDADE");
    lookup->SetDataSource(data->dataSource);
    lookup->SetDataField(u"OBS");
    // The extra fields cross names: CIDADE of the chosen CLI row goes into NOME of the edited
    // record. Choosing 011 therefore stores Salvador there, not Carla Dias.
    lookup->SetDataExtraField(u"NOME");
    lookup->SetEdit(edit);
  }
  void TearDown() override {
    // The engine is installed through a process-wide hook, so it has to be removed here or it
    // would still be in place for later tests.
    SetExitValidation(nullptr);
    data.reset();
  }
  // Types the code into the edit and leaves it with Tab.
  void EnterCode(const String& code) {
    form->Show();
    // The focus must be in the edit before the Tab, because leaving the control is what starts the
    // check. A caller that expects a refusal queues the presenter's answer beforehand.
    edit->SetFocus();
    edit->SetText(code);
    TInputDriver(*form).Tab();
  }

  // Members are destroyed in reverse order, so the application, which owns the form, goes last,
  // and the scope goes before the presenter it refers to.
  ScopedApplication app;
  ScriptedPresenter presenter;
  ScopedPresenter scoped{presenter};
  TForm* form = nullptr;
  TNqServerConnection* connection = nullptr;
  TNqQuery* query = nullptr;
  TNqDataSource* lookupSource = nullptr;
  std::unique_ptr<UiData> data;
  TNqEdit* edit = nullptr;
  TNqEdit* other = nullptr;
  TNqLookup* lookup = nullptr;
};

// A persistent selection of states kept in SELUF under handle 9.
class StateSelector : public TNqCustomSelector {
 public:
  // Handle 9 owns the PE row in SELUF. The RN row under handle 8 belongs to another selection and
  // must not leak into this one.
  explicit StateSelector(TComponent* owner) : TNqCustomSelector(owner) {
    settings.SelectionTable = u"SELUF";
    settings.KeyColumns = u"UF";
    settings.HandleColumn = u"HANDLE";
    SetSelectorHandle(9);
    SetSelectionLoaded(true);
  }
  // Returns the address of a member, so the pointer is valid only as long as the selector itself.
  const TNqSelectorPersistence* Persistence() const override { return &settings; }
  TNqSelectorPersistence settings;
};

}  // namespace

// City code 2 exists in both states, with the RN row inserted first. Finding Recife therefore
// proves that the state selection took part in the search, since the code alone would match Natal
// as well.
TEST_F(LookupTest, APreviousKeyPartChosenThroughAMultiSelectionRestrictsAndReceivesKeys) {
  // State lookup (multi-selection) on edtUF; city lookup on edtCidade whose KeyEdit is edtUF.
  auto makeQuery = [this](const char16_t* table, std::initializer_list<const char16_t*> names) {
    auto* q = new TNqQuery(form);
    q->SetServer(connection);
    q->SetTableName(table);
    for (const char16_t* name : names) {
      auto* field = new TNqStringField(form);
      field->SetFieldName(name);
      // Size 20 fits the widest column of both tables, their NOME varchar(20).
      field->SetSize(20);
      field->SetDataSet(q);
    }
    auto* source = new TNqDataSource(form);
    source->SetDataSet(q);
    return source;
  };
  TNqDataSource* states = makeQuery(u"UFS", {u"UF", u"NOME"});
  TNqDataSource* cities = makeQuery(u"CIDS", {u"UF", u"CODIGO", u"NOME"});
  auto* ufEdit = new TNqEdit(form);
  ufEdit->SetParent(form);
  auto* ufLookup = new TNqLookup(form);
  ufLookup->SetParent(form);
  ufLookup->SetLookupSource(states);
  ufLookup->SetLookupField(u"UF");
  ufLookup->SetLookupDisplay(u"NOME");
  ufLookup->SetEdit(ufEdit);
  auto* selector = new StateSelector(form);
  ufLookup->SetMultiSelect(true);
  ufLookup->SetSelector(selector);
  TStringList chosen;
  chosen.Add(u"PE");
  selector->SetSelectionList(&chosen);

  auto* cityEdit = new TNqEdit(form);
  cityEdit->SetParent(form);
  // The state edit becomes the preceding part of the city's key, and SetLookupKeyFields below
  // names the CIDS column that corresponds to it.
  cityEdit->SetKeyEdit(ufEdit);
  auto* cityLookup = new TNqLookup(form);
  cityLookup->SetParent(form);
  cityLookup->SetLookupSource(cities);
  cityLookup->SetLookupField(u"CODIGO");
  cityLookup->SetLookupKeyFields(u"UF");
  cityLookup->SetLookupDisplay(u"NOME");
  cityLookup->SetEdit(cityEdit);

  cityEdit->SetText(u"2");
  EXPECT_TRUE(cityEdit->FindKey());
  EXPECT_EQ(cityLookup->Caption(), u"Recife") << "only cities of the selected states";
  // The selection enters the search as a correlated subquery on SELUF, so the chosen states are
  // read from the table by handle instead of being listed in the SQL.
  EXPECT_NE(cityLookup->LookupSQL(false).find(u"exists (select * from SELUF where HANDLE = 9 and UF = CIDS.UF)"),
            String::npos);

  // The state edit was never typed into; PE comes from the UF column of the city row found.
  // Filling that edit also brings its own lookup up to date, hence the caption Pernambuco.
  cityLookup->StoreExtraFields(true);
  EXPECT_EQ(ufEdit->Text(), u"PE") << "the chosen row's key goes back to the previous part";
  EXPECT_EQ(ufLookup->Value(), u"PE");
  EXPECT_EQ(ufLookup->Caption(), u"Pernambuco");
}

TEST_F(LookupTest, AnExistingCodeShowsItsDescription) {
  // The record must be in edit state, because the engine does not check a control bound to a
  // browsing dataset.
  data->dataSet->Edit();
  EnterCode(u"010");
  EXPECT_EQ(lookup->Value(), u"010");
  EXPECT_EQ(lookup->Caption(), u"Bruno Costa");
  EXPECT_TRUE(presenter.Shown().empty());
  EXPECT_EQ(form->FocusedControl(), other);
}

TEST_F(LookupTest, AnUnknownCodeBlanksTheCaptionAndIsRefused) {
  data->dataSet->Edit();
  // A valid code first gives the caption a text, so the blank caption checked later shows that the
  // failed search cleared it.
  EnterCode(u"010");
  edit->SetFocus();
  edit->SetText(u"999");
  // The answer is queued before the Tab because the warning opens, and needs its reply, while the
  // Tab is still being processed.
  presenter.Press(u"OK");
  TInputDriver(*form).Tab();
  // A refusal keeps the typed code as the value, so the user can correct it; only the description
  // is blanked.
  EXPECT_EQ(lookup->Value(), u"999");
  EXPECT_EQ(lookup->Caption(), u"");
  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(presenter.Last().Message, u"Não cadastrado.");
  EXPECT_EQ(form->FocusedControl(), edit);
}

TEST_F(LookupTest, ATypedCodeWithAQuoteIsALiteralAndFindsOnlyItsOwnRow) {
  lookup->SetEdit(nullptr);
  // Pasted into the SQL unescaped, this text would end the literal after 01 and add a condition
  // true for each row, so the search would succeed. As one literal it matches no code.
  EXPECT_FALSE(lookup->SetValue(u"01' or '1'='1"));
  EXPECT_EQ(lookup->Caption(), u"");
  EXPECT_TRUE(lookup->SetValue(u"0'1"));
  EXPECT_EQ(lookup->Caption(), u"Eva Aspas");
  EXPECT_NE(query->SQL()->Text().find(u"'0''1'"), String::npos);
}

TEST_F(LookupTest, SpaceEmptiesValueAndCaptionAndExitClearsTheFields) {
  data->dataSet->Edit();
  EnterCode(u"011");
  data->dataSource->StoreEditors();
  EXPECT_EQ(data->Field(u"OBS")->AsString(), u"011");
  EXPECT_EQ(data->Field(u"NOME")->AsString(), u"Salvador") << "the edit's store copies the extra field";

  lookup->SetFocus();
  TInputDriver(*form).PressKey(VK_SPACE);
  EXPECT_EQ(lookup->Value(), u"");
  EXPECT_EQ(lookup->Caption(), u"");
  EXPECT_EQ(edit->Text(), u"");
  // The record's fields are checked only after the focus has left the lookup, and they must be
  // null, not merely empty strings.
  other->SetFocus();
  EXPECT_TRUE(data->Field(u"OBS")->IsNull());
  EXPECT_TRUE(data->Field(u"NOME")->IsNull());
}

TEST_F(LookupTest, ChoosingARowCopiesTheExtraFields) {
  lookup->SetEdit(nullptr);
  data->dataSet->Edit();
  lookup->SetValue(u"X20");
  lookup->StoreField();
  EXPECT_EQ(data->Field(u"OBS")->AsString(), u"X20");
  EXPECT_EQ(data->Field(u"NOME")->AsString(), u"Olinda");

  // The two lists are separated by semicolons and paired by position: CIDADE goes to NOME, and
  // NOME goes to FALTA, a field the dataset lacks.
  lookup->SetDataExtraField(u"NOME;FALTA");
  lookup->SetLookupExtraField(u"CIDADE;NOME");
  try {
    lookup->StoreField();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Campo \"FALTA\" não encontrado!");
  }
}

TEST_F(LookupTest, RefreshSearchPositionsByPrefixOrByContainedTextIgnoringCase) {
  lookup->SetEdit(nullptr);
  lookup->SetBringWholeTable(true);
  struct Case {
    const char16_t* value;
    const char16_t* expected;
  } cases[] = {{u"01", u"010"}, {u" x2", u"X20"}, {u" 1", u"001"}, {u"x2", u"001"}, {u"", u"001"}};
  // Rows come ordered by NOME, so 001 (Ana Lima) is first. A plain value matches as a prefix: 01
  // skips 001 and stops at 010. A leading blank searches inside the code, ignoring case: " x2"
  // reaches X20. Without the blank, x2 matches nothing and the first row stays current, as it does
  // for an empty value.
  for (const Case& c : cases) {
    // The label narrows exactly three characters, so each expected code must be three ASCII
    // characters long.
    SCOPED_TRACE(std::string(c.expected, c.expected + 3));
    lookup->SetValue(c.value);
    EXPECT_TRUE(lookup->RefreshSearch());
    EXPECT_EQ(query->FieldByName(u"CODIGO")->AsString(), c.expected);
  }
  EXPECT_NE(query->SQL()->Text().find(u"order by CLI.NOME"), String::npos);
}

TEST_F(LookupTest, WithoutWholeTableTheFilteringSearchListsOnlyEmptyDisplays) {
  lookup->SetEdit(nullptr);
  // Every CLI row has a NOME, so the restricted search finds nothing until the whole table is
  // allowed.
  EXPECT_FALSE(lookup->RefreshSearch());
  lookup->SetBringWholeTable(true);
  EXPECT_TRUE(lookup->RefreshSearch());
}

TEST_F(LookupTest, TheLookupSQLUsesTheQueryHooksAndUpperCaseWhenAsked) {
  lookup->SetEdit(nullptr);
  lookup->SetBringWholeTable(true);
  std::vector<TNqOnMountSQLPhase> phases;
  query->OnMountSQL = [&](TObject*, TNqOnMountSQLPhase phase, bool, String& sql) {
    phases.push_back(phase);
    // The condition is added only in the where phase. It excludes Crato, the city of row 0'1, so
    // the search for that code comes back without a caption.
    if (phase == TNqOnMountSQLPhase::mpWhereClause) AppendAnd(sql, u"CLI.CIDADE <> 'Crato'");
  };
  lookup->SetValue(u"0'1");
  EXPECT_EQ(lookup->Caption(), u"") << "the hook's condition holds";
  EXPECT_EQ(phases.size(), 4u) << "no order part in a key search";
  // Cleared so that the next count covers LookupSQL alone: five phases, the order part now
  // included.
  phases.clear();
  lookup->SetUpperUse(TNqUpperUseType::uuUseAlways);
  const String sql = lookup->LookupSQL(true);
  EXPECT_EQ(phases.size(), 5u);
  EXPECT_NE(sql.find(u"CLI.CIDADE <> 'Crato'"), String::npos);
}

TEST_F(LookupTest, MissingLookupSourceOrQueryRaiseTheirMessages) {
  lookup->SetEdit(nullptr);
  lookup->SetLookupSource(nullptr);
  try {
    lookup->FindKey();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"NqDataSource requerido não encontrado para um objeto NqLookup.");
  }
  // This source exists, but its dataset is not a TNqQuery, so the search gets past the first check
  // and fails on the second.
  lookup->SetLookupSource(data->dataSource);
  try {
    lookup->FindKey();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"NqQuery requerido não encontrado em dsClientes.DataSet");
  }
}

TEST_F(LookupTest, EnterBeepsAndPageDownDropsDownOnlyWhileEditing) {
  form->Show();
  lookup->SetFocus();
  // The counter is not reset between tests, so only the difference is compared.
  const int beeps = BeepCount();
  TInputDriver(*form).Type(u"\r");
  EXPECT_EQ(BeepCount(), beeps + 1);

  TInputDriver(*form).PressKey(VK_NEXT);
  EXPECT_FALSE(lookup->DroppedDown()) << "the record is not being edited";
  data->dataSet->Edit();
  TInputDriver(*form).PressKey(VK_NEXT);
  EXPECT_TRUE(lookup->DroppedDown());
  int asked = 0;
  lookup->OnDropDown = [&](TObject*) { ++asked; };
  lookup->DropDown();
  EXPECT_EQ(asked, 1);
  lookup->SetEnabled(false);
  lookup->DropDown();
  EXPECT_EQ(asked, 1);
}

TEST_F(LookupTest, TheLookupSitsBesideItsEditAndFollowsIt) {
  struct Case {
    TNqEditHolding holding;
    // The edit spans 10 to 70 across and 10 to 31 down, and 166 is the lookup's width. With a
    // distance of 4 the right side gives 74, the left -160, the top -15 and the bottom 35.
    int left, top;
  } cases[] = {{ehRightSide, 10 + 60 + 4, 10}, {ehLeftSide, 10 - 4 - 166, 10}, {ehUpperSide, 10, 10 - 4 - 21},
               {ehBottomSide, 10, 10 + 21 + 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.holding));
    lookup->SetEditHolding(c.holding);
    lookup->SetEditDistance(4);
    edit->SetBounds(10, 10, 60, 21);
    EXPECT_EQ(lookup->Left(), c.left);
    EXPECT_EQ(lookup->Top(), c.top);
    EXPECT_EQ(lookup->Height(), 21);
  }
  // 70 is the edit's left of 10 plus its width of 60; the distance of 4 does not apply to the
  // button, even though the lookup now sits below.
  EXPECT_EQ(lookup->Button()->Left(), 70) << "the button sits right of the edit";
  EXPECT_EQ(lookup->Button()->Parent(), form);
  lookup->SetVisible(false);
  EXPECT_FALSE(lookup->Button()->Visible());
  lookup->SetVisible(true);
  EXPECT_TRUE(lookup->Button()->Visible());
  edit->SetReadOnly(true);
  EXPECT_FALSE(lookup->Enabled());
  EXPECT_FALSE(lookup->Button()->Enabled());
}

TEST_F(LookupTest, DisabledColorIsDiscarded) {
  lookup->SetDisabledColor(clRed);
  EXPECT_EQ(lookup->DisabledColor(), form->Color());
  // Once the parent's colour is no longer followed, the red assigned earlier does not reappear;
  // the standard button face is reported.
  lookup->SetParentDisabledColor(false);
  EXPECT_EQ(lookup->DisabledColor(), clBtnFace);
  EXPECT_EQ(lookup->Color(), clBtnFace) << "an edit is paired";
  lookup->SetEdit(nullptr);
  EXPECT_EQ(lookup->Color(), clWindow);
}

TEST_F(LookupTest, DropDownSettingsExcludeEachOther) {
  lookup->SetDropDownHeight(120);
  EXPECT_EQ(lookup->DropDownCount(), 0);
  // A negative count ends as 0 instead of being stored, and the same holds for the height below.
  // Setting a positive value for either one resets the other to 0.
  lookup->SetDropDownCount(-3);
  EXPECT_EQ(lookup->DropDownCount(), 0);
  lookup->SetDropDownCount(5);
  EXPECT_EQ(lookup->DropDownHeight(), 0);
  lookup->SetDropDownHeight(-2);
  EXPECT_EQ(lookup->DropDownHeight(), 0);
}

TEST_F(LookupTest, AMultiSelectionLookupDrivesItsSelector) {
  lookup->SetEdit(nullptr);
  auto* selector = new TNqCustomSelector(form);
  lookup->SetMultiSelect(true);
  lookup->SetSelector(selector);
  EXPECT_EQ(selector->DataSource(), lookupSource);
  EXPECT_EQ(selector->DataKeyFields(), u"CODIGO");
  EXPECT_EQ(selector->Lookup(), lookup);

  lookup->SetValue(u"011");
  EXPECT_TRUE(selector->IsSingleSelection());
  EXPECT_EQ(selector->SelFieldValue(u"CODIGO"), u"011");
  lookup->SetValue(u"nada");
  EXPECT_TRUE(selector->IsEmpty());
  lookup->SetValue(u"");
  EXPECT_EQ(lookup->Caption(), u"(Todos)");

  bool allow = false;
  // The handler captures allow by reference, so changing the variable between the two calls turns
  // the veto into consent without a new handler.
  lookup->OnSelect = [&](TObject*, TNqLookupOperation, bool& proceed) { proceed = allow; };
  EXPECT_FALSE(lookup->DoSelect(TNqLookupOperation::loSelectAll));
  allow = true;
  EXPECT_TRUE(lookup->DoSelect(TNqLookupOperation::loSelectAll));
  EXPECT_TRUE(selector->UserSelectedAll());
}
