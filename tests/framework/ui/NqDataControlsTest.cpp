// The framework's data-aware controls and their data-source adapters: binding, retrieve and
// store by dataset state, storing on exit, marking the data source modified, and what each
// control adds (null handling of the edit, coded items of the combo box, the check box's
// values, the read-only states).
#include <gtest/gtest.h>

#include <functional>

#include "EmbeddedDatabase.h"
#include "NamedConnection.h"
#include "ScriptedPresenter.h"
#include "UiDataSet.h"
#include "framework/data/NqQuery.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InputDriver.h"
#include "platform/ui/StdCtrls.h"
#include "framework/ui/NqCheckBox.h"
#include "framework/ui/NqComboBox.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqLookup.h"
#include "framework/ui/NqMemo.h"

namespace {

// What the common tests do with one kind of control.
struct ControlCase {
  // Doubles as the last part of the instantiated test's name, so gtest needs it unique among the
  // cases and made of letters and digits.
  const char* name;
  String fieldName;
  // Returns the control with its data field and class-specific set-up done. Parent and data source
  // are still missing; the fixture adds them.
  std::function<TWinControl*(TComponent* owner)> create;
  // This wrapper and the ones below cast the TWinControl down to the concrete class unchecked, so
  // a control may only go to the functions of the case that created it.
  std::function<void(TWinControl*, TNqDataSource*)> setDataSource;
  std::function<TNqDataSource*(TWinControl*)> dataSource;
  std::function<void(TWinControl*)> retrieve;
  std::function<void(TWinControl*)> store;
  // What the control shows, as text.
  std::function<String(TWinControl*)> shown;
  // Code puts `changed` into the control; the user does the same.
  std::function<void(TWinControl*)> setContent;
  // Differs from setContent for the combo box and the check box, where a simulated selection or
  // click takes the place of an assignment by code.
  std::function<void(TWinControl*)> userChange;
  String fieldValue;  // a value of the field ...
  String shownValue;  // ... as the control shows it
  String shownNull;   // what it shows for null
  String changed;     // the field's text after storing the changed content
  // False for the lookup alone: a new key there is expected to leave the data source's Modified()
  // unset and OnModified uncalled.
  bool marksModified = true;
  // True for the lookup alone: it writes its field on exit even with AutoStore off. The same flag
  // exempts it from the check that an unbound retrieve empties the control.
  bool storesOnExitAlways = false;
};

// gtest finds this by argument-dependent lookup when it prints a parameter. Without it a failure
// would dump the bytes of the struct.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

// The lookup searches every key it is given: a one-column lookup table on an embedded
// database, owned by the lookup's owner.
void GiveLookupSource(TNqLookup* lookup) {
  // One database serves the whole run: the static is built at the first call and later calls only
  // reuse its path. No row is inserted, so the tests compare keys, not looked-up rows.
  static EmbeddedDatabase* database = [] {
    static EmbeddedDatabase instance("create table LKP (CODIGO varchar(10))");
    instance.Detach();
    return &instance;
  }();
  // The query, the field and the data source belong to this owner, not to the lookup. They outlive
  // a lookup that is deleted alone and go away with the form.
  TComponent* owner = lookup->Owner();
  auto* query = new TNqQuery(owner);
  query->SetServer(OpenNamedConnection(owner, u"LkpControls", database->Path(), u"conLkp"));
  query->SetTableName(u"LKP");
  auto* code = new TNqStringField(owner);
  code->SetFieldName(u"CODIGO");
  code->SetSize(10);
  code->SetDataSet(query);
  auto* source = new TNqDataSource(owner);
  source->SetDataSet(query);
  lookup->SetLookupSource(source);
  lookup->SetLookupField(u"CODIGO");
}

// Fills in what has the same form for each control class; the caller adds shown, setContent,
// userChange and the expected texts. The create lambda captures by value because the case outlives
// this call.
template <class T>
ControlCase Case(const char* name, const String& fieldName, std::function<void(T*)> setUp = nullptr) {
  ControlCase c;
  c.name = name;
  c.fieldName = fieldName;
  c.create = [fieldName, setUp](TComponent* owner) -> TWinControl* {
    auto* control = new T(owner);
    // The field name is set before a data source is attached, so the control already knows its
    // field when the fixture binds it.
    control->SetDataField(fieldName);
    if (setUp) setUp(control);
    return control;
  };
  c.setDataSource = [](TWinControl* control, TNqDataSource* ds) { static_cast<T*>(control)->SetDataSource(ds); };
  c.dataSource = [](TWinControl* control) { return static_cast<T*>(control)->DataSource(); };
  c.retrieve = [](TWinControl* control) { static_cast<T*>(control)->RetrieveField(); };
  c.store = [](TWinControl* control) { static_cast<T*>(control)->StoreField(); };
  return c;
}

// Only describes the controls: nothing is constructed until a test calls create, because gtest
// evaluates this list before a test's application object exists.
std::vector<ControlCase> Cases() {
  std::vector<ControlCase> cases;

  ControlCase edit = Case<TNqEdit>("Edit", u"NOME");
  edit.shown = [](TWinControl* c) { return c->Text(); };
  // One assignment serves as both code and user change, so for the edit the modified test expects
  // a plain SetText to count as a modification.
  edit.setContent = edit.userChange = [](TWinControl* c) { c->SetText(u"Bia"); };
  edit.fieldValue = edit.shownValue = u"Ana";
  edit.changed = u"Bia";
  cases.push_back(edit);

  ControlCase memo = Case<TNqMemo>("Memo", u"OBS");
  memo.shown = [](TWinControl* c) { return c->Text(); };
  // Two lines, so the CR LF between them has to come through the store unchanged.
  memo.setContent = memo.userChange = [](TWinControl* c) { static_cast<TNqMemo*>(c)->Lines()->SetText(u"um\r\ndois"); };
  memo.fieldValue = memo.shownValue = u"linha 1\r\nlinha 2";
  memo.changed = u"um\r\ndois";
  cases.push_back(memo);

  // Items are written as caption|value. The field holds the value part, S or N.
  ControlCase combo = Case<TNqComboBox>("ComboBox", u"ATIVO", std::function<void(TNqComboBox*)>([](TNqComboBox* c) {
                                          c->Items()->Add(u"Sim|S");
                                          c->Items()->Add(u"Não|N");
                                        }));
  // Text() returns the whole item, which is why a field holding S is expected to show as Sim|S.
  combo.shown = [](TWinControl* c) { return c->Text(); };
  combo.setContent = [](TWinControl* c) { static_cast<TNqComboBox*>(c)->SetValue(u"N"); };
  // Index 1 is the item for N, so the user's choice and setContent lead to the same stored text.
  combo.userChange = [](TWinControl* c) { static_cast<TNqComboBox*>(c)->SimulateSelect(1); };
  combo.fieldValue = u"S";
  combo.shownValue = u"Sim|S";
  combo.changed = u"N";
  cases.push_back(combo);

  ControlCase check = Case<TNqCheckBox>("CheckBox", u"ATIVO", std::function<void(TNqCheckBox*)>([](TNqCheckBox* c) {
                                          c->SetValueChecked(u"S");
                                          c->SetValueUnchecked(u"N");
                                        }));
  check.shown = [](TWinControl* c) {
    return String(static_cast<TNqCheckBox*>(c)->Checked() ? u"checked" : u"unchecked");
  };
  check.setContent = [](TWinControl* c) { static_cast<TNqCheckBox*>(c)->SetChecked(true); };
  // A click toggles, so it stores S only if the box was unchecked before. The tests that compare
  // the stored text first retrieve a null, which unchecks it.
  check.userChange = [](TWinControl* c) { c->SimulateClick(); };
  // Lower case on purpose: the checked value is S, so reading must ignore case, while storing
  // writes S as configured.
  check.fieldValue = u"s";
  check.shownValue = u"checked";
  check.shownNull = u"unchecked";
  check.changed = u"S";
  cases.push_back(check);

  // The lookup's content is its key, so 12 and 7 are compared as plain text although the lookup
  // table has no such rows.
  ControlCase lookup = Case<TNqLookup>("Lookup", u"VALOR", std::function<void(TNqLookup*)>(GiveLookupSource));
  lookup.shown = [](TWinControl* c) { return static_cast<TNqLookup*>(c)->Value(); };
  lookup.setContent = lookup.userChange = [](TWinControl* c) { static_cast<TNqLookup*>(c)->SetValue(u"7"); };
  lookup.fieldValue = lookup.shownValue = u"12";
  lookup.changed = u"7";
  lookup.marksModified = false;
  lookup.storesOnExitAlways = true;
  cases.push_back(lookup);

  return cases;
}

// A shown form with the dataset (one row, code 1, open), its data source and a plain edit to
// move the focus to.
class DataControlsFixture {
 protected:
  // The form is shown last, once the dataset is open. It has to be visible because a control on a
  // hidden form cannot take the focus that the exit tests move around.
  DataControlsFixture() {
    form = new TForm(app.Get());
    form->SetBounds(0, 0, 400, 300);
    data = std::make_unique<UiData>(form);
    other = new TEdit(form);
    other->SetParent(form);
    data->OpenWith({1});
    form->Show();
  }
  // Writes value (or null) into the current row.
  void Put(const String& fieldName, const String* value) {
    // Goes through Edit and Post, so the dataset is browsing afterwards and a test that wants to
    // store must call Edit again. A null pointer selects Clear; an empty string would go through
    // SetAsString.
    data->dataSet->Edit();
    if (value != nullptr) {
      data->Field(fieldName)->SetAsString(*value);
    } else {
      data->Field(fieldName)->Clear();
    }
    data->dataSet->Post();
  }
  String FieldText(const String& fieldName) const { return data->Field(fieldName)->AsString(); }

  // Declared first and so destroyed last: the form belongs to the application, and data, which was
  // built on the form, must go before it.
  ScopedApplication app;
  TForm* form = nullptr;
  std::unique_ptr<UiData> data;
  TEdit* other = nullptr;
};

// Runs each common test once per case. The fixture base comes first in the base list, so form and
// data exist before the control is made.
class DataControlTest : public DataControlsFixture, public ::testing::TestWithParam<ControlCase> {
 protected:
  DataControlTest() {
    // GetParam is static in gtest, which allows its use in a constructor. The form owns the
    // control, so the fixture does not delete it.
    control = GetParam().create(form);
    control->SetParent(form);
    GetParam().setDataSource(control, data->dataSource);
  }
  const ControlCase& c() const { return GetParam(); }
  TWinControl* control = nullptr;
};

}  // namespace

TEST_P(DataControlTest, ListsItsAdapterWithTheDataSourceItIsBoundTo) {
  // The count is 1 because other is a plain TEdit that is never bound.
  ASSERT_EQ(data->dataSource->EditorCount(), 1);
  EXPECT_EQ(data->dataSource->Editors(0), control) << "the adapter gives the control";

  // Both data sources sit on the same dataset, so only the binding changes: the adapter must leave
  // the first list and appear in the second.
  auto* second = new TNqDataSource(form);
  second->SetDataSet(data->dataSet);
  c().setDataSource(control, second);
  EXPECT_EQ(data->dataSource->EditorCount(), 0);
  EXPECT_EQ(second->EditorCount(), 1);

  c().setDataSource(control, nullptr);
  EXPECT_EQ(second->EditorCount(), 0);

  // Bound once more so that the deletion happens while the adapter is listed; the destructor
  // itself has to take it off the list.
  c().setDataSource(control, data->dataSource);
  delete control;
  EXPECT_EQ(data->dataSource->EditorCount(), 0);
  data->dataSource->RetrieveEditors();  // reaches no freed adapter
}

TEST_P(DataControlTest, ADataSourceGoingAwayLeavesTheControlUnbound) {
  delete data->dataSource;
  // Cleared as well, so that nothing reaches the freed object through data later in the test.
  data->dataSource = nullptr;
  EXPECT_EQ(c().dataSource(control), nullptr);
  // Content is put in first so that the unbound retrieve has something to erase; an untouched
  // control would pass without doing anything.
  c().setContent(control);
  c().retrieve(control);
  if (!c().storesOnExitAlways) {
    EXPECT_EQ(c().shown(control), c().shownNull);  // the lookup keeps its key
  }
  // No expectation follows: storing without a data source just has to return without a crash or an
  // exception.
  c().store(control);
}

TEST_P(DataControlTest, RetrieveShowsTheFieldAndNothingForNull) {
  // The value comes before the null, so the second retrieve must erase what the first one showed
  // instead of meeting a fresh control.
  Put(c().fieldName, &c().fieldValue);
  data->dataSource->RetrieveEditors();
  EXPECT_EQ(c().shown(control), c().shownValue);

  Put(c().fieldName, nullptr);
  data->dataSource->RetrieveEditors();
  EXPECT_EQ(c().shown(control), c().shownNull);
}

TEST_P(DataControlTest, StoreWritesOnlyWhileEditingOrInserting) {
  // Starting from null makes a forbidden write visible: the control holds other content, so any
  // store while browsing would end the null.
  Put(c().fieldName, nullptr);
  c().setContent(control);
  data->dataSource->StoreEditors();
  EXPECT_TRUE(data->Field(c().fieldName)->IsNull()) << "browsing";
  c().store(control);
  EXPECT_TRUE(data->Field(c().fieldName)->IsNull()) << "browsing, called directly";

  // No retrieve follows Edit, so the control still holds the content set above; retrieving here
  // would replace it with the field's null.
  data->dataSet->Edit();
  data->dataSource->StoreEditors();
  EXPECT_EQ(FieldText(c().fieldName), c().changed) << "editing";
  data->dataSet->Cancel();

  // Cancel went back to browsing, and Append then opens a new row. The control's content is
  // unchanged, so the insert state is tested with the same text.
  data->dataSet->Append();
  c().store(control);
  EXPECT_EQ(FieldText(c().fieldName), c().changed) << "inserting";
  data->dataSet->Cancel();
}

TEST_P(DataControlTest, LeavingTheControlStoresItsFieldWhenTheDataSourceSaysSo) {
  for (bool autoStore : {true, false}) {
    SCOPED_TRACE(autoStore ? "AutoStore" : "no AutoStore");
    Put(c().fieldName, nullptr);
    data->dataSource->SetAutoStore(autoStore);
    data->dataSet->Edit();
    // Resets the control from the null field. Without it the check box would still be checked in
    // the second round and the click would uncheck it. Retrieving after Edit also enables the
    // check box and the combo box, which are disabled while browsing and could not take the focus.
    data->dataSource->RetrieveEditors();
    control->SetFocus();
    c().userChange(control);
    // Moving the focus is what triggers the store; nothing in this test calls StoreField or
    // StoreEditors.
    other->SetFocus();
    if (autoStore || c().storesOnExitAlways) {
      EXPECT_EQ(FieldText(c().fieldName), c().changed);
    } else {
      EXPECT_TRUE(data->Field(c().fieldName)->IsNull());
    }
    // Drops the uncommitted edit, so the next round's Put begins in the browse state.
    data->dataSet->Cancel();
  }
}

TEST_P(DataControlTest, ChangingTheContentMarksTheDataSourceModified) {
  int notices = 0;
  data->dataSource->OnModified = [&notices](TObject*) { ++notices; };
  data->dataSet->Edit();
  data->dataSource->RetrieveEditors();
  // Showing a field's value is not a change by the user, so retrieving must leave the flag unset.
  ASSERT_FALSE(data->dataSource->Modified());
  // Zeroed after the retrieve so that only notices caused by the user's change are counted.
  notices = 0;
  c().userChange(control);
  EXPECT_EQ(data->dataSource->Modified(), c().marksModified);
  EXPECT_EQ(notices > 0, c().marksModified);
}

// The generator turns the case's name into the suffix, giving names such as
// Controls/DataControlTest.StoreWritesOnlyWhileEditingOrInserting/Memo.
INSTANTIATE_TEST_SUITE_P(Controls, DataControlTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

// ---- what each control adds

class DataControlsTest : public DataControlsFixture, public ::testing::Test {
 protected:
  // Binds a control in the same order as the parameterised fixture, data source last. Items,
  // checked values and the like are left to the test, which must add them before it retrieves.
  template <class T>
  T* Bound(const String& fieldName) {
    auto* control = new T(form);
    control->SetParent(form);
    control->SetDataField(fieldName);
    control->SetDataSource(data->dataSource);
    return control;
  }
};

TEST_F(DataControlsTest, AnEmptyEditStoresNullOrWhatANonNullableFieldTakes) {
  struct Row {
    const char16_t* field;
    bool nullable;
    bool storesNull;
    const char16_t* stored;
  };
  // An empty string reads the same as null through AsString, so IsNull tells the two NOME rows
  // apart. The numeric fields cannot hold an empty text and fall back to 0 when null is not
  // allowed.
  const Row rows[] = {{u"CODIGO", true, true, u""},
                      {u"CODIGO", false, false, u"0"},
                      {u"VALOR", false, false, u"0"},
                      {u"NOME", true, true, u""},
                      {u"NOME", false, false, u""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(StringToUtf8(String(row.field) + (row.nullable ? u" nullable" : u" not nullable")));
    auto* edit = Bound<TNqEdit>(row.field);
    edit->SetNullable(row.nullable);
    data->dataSet->Edit();
    edit->SetText(String());
    edit->StoreField();
    EXPECT_EQ(data->Field(row.field)->IsNull(), row.storesNull);
    EXPECT_EQ(FieldText(row.field), row.stored);
    data->dataSet->Cancel();
    // Removed before the next row, so only one edit is bound at a time.
    delete edit;
  }
}

TEST_F(DataControlsTest, RetrieveAndStoreEventsRewriteTheText) {
  auto* edit = Bound<TNqEdit>(u"NOME");
  edit->OnRetrieve = [](TObject*, String& text) { text = u"[" + text + u"]"; };
  // Undoes OnRetrieve: the 11 characters of [Cliente 1] lose the first and the last, as substr(1,
  // 9) gives Cliente 1. It counts on both brackets being there.
  edit->OnStore = [](TObject*, String& text) { text = text.substr(1, text.size() - 2); };
  data->dataSource->RetrieveEditors();
  EXPECT_EQ(edit->Text(), u"[Cliente 1]");
  data->dataSet->Edit();
  data->dataSource->StoreEditors();
  EXPECT_EQ(FieldText(u"NOME"), u"Cliente 1");
}

TEST_F(DataControlsTest, BoundControlsAreReadOnlyUnlessTheDataSetIsEditing) {
  auto* edit = Bound<TNqEdit>(u"NOME");
  auto* memo = Bound<TNqMemo>(u"OBS");
  auto* box = Bound<TNqCheckBox>(u"ATIVO");
  auto* combo = Bound<TNqComboBox>(u"ATIVO");
  // Each round starts in the browse state because the previous one ended with Cancel. The controls
  // take over the dataset's state during RetrieveEditors, hence the call after the switch.
  for (TDataSetState state : {TDataSetState::dsBrowse, TDataSetState::dsEdit, TDataSetState::dsInsert}) {
    if (state == TDataSetState::dsEdit) data->dataSet->Edit();
    if (state == TDataSetState::dsInsert) data->dataSet->Append();
    const bool editing = state != TDataSetState::dsBrowse;
    SCOPED_TRACE(editing ? "editing" : "browsing");
    data->dataSource->RetrieveEditors();
    // InternalReadOnly follows the dataset alone, while ReadOnly also includes what SetReadOnly
    // asked for. The two agree here because nothing has been asked for yet.
    EXPECT_EQ(edit->InternalReadOnly(), !editing);
    EXPECT_EQ(edit->ReadOnly(), !editing);
    EXPECT_EQ(memo->ReadOnly(), !editing);
    EXPECT_EQ(box->Enabled(), editing);
    EXPECT_EQ(combo->Enabled(), editing) << "the combo box switches Enabled itself";
    EXPECT_EQ(combo->Color(), editing ? clWindow : clBtnFace);
    data->dataSet->Cancel();
  }
  edit->SetReadOnly(true);
  data->dataSet->Edit();
  data->dataSource->RetrieveEditors();
  EXPECT_TRUE(edit->ReadOnly()) << "the user's wish holds while editing";
  data->dataSet->Cancel();
}

TEST_F(DataControlsTest, TheComboBoxShowsAndStoresTheValuesOfItsItems) {
  auto* combo = Bound<TNqComboBox>(u"ATIVO");
  // Only the part between the first and the second bar is the value; the third part must not reach
  // the field.
  combo->Items()->Add(u"Sim|S|ignored");
  combo->Items()->Add(u"Não|N");
  combo->Items()->Add(u"Talvez");
  EXPECT_EQ(combo->ValueFromKey(u"s"), u"Sim");
  EXPECT_EQ(combo->ValueFromKey(u"Talvez"), u"Talvez") << "an item without bar is its own value";
  EXPECT_EQ(combo->ValueFromKey(u"X"), u"");

  const String n = u"n";
  // Lower case again: n selects item 1, and the store then writes that item's N.
  Put(u"ATIVO", &n);
  data->dataSet->Edit();
  data->dataSource->RetrieveEditors();
  EXPECT_EQ(combo->ItemIndex(), 1);
  data->dataSource->StoreEditors();
  EXPECT_EQ(FieldText(u"ATIVO"), u"N") << "the item's value, not the field's spelling";
  data->dataSet->Cancel();

  const String unknown = u"X";
  Put(u"ATIVO", &unknown);
  data->dataSet->Edit();
  data->dataSource->RetrieveEditors();
  EXPECT_EQ(combo->ItemIndex(), -1);
  data->dataSource->StoreEditors();
  EXPECT_EQ(FieldText(u"ATIVO"), u"X") << "a code no item matches survives until the user chooses";
  // No match and a cleared choice both give index -1, so the control must remember that the user
  // acted: only then may the store overwrite the X.
  combo->SetFocus();
  TInputDriver(*form).PressKey(VK_DELETE);
  data->dataSource->StoreEditors();
  EXPECT_EQ(FieldText(u"ATIVO"), u"") << "the user cleared the choice";
  data->dataSet->Cancel();

  combo->SetStyle(csDropDownList);
  combo->SetValue(u"S");
  EXPECT_EQ(combo->Value(), u"S") << "the value part, whatever follows it";
}

TEST_F(DataControlsTest, TheCheckBoxReadsAnyOfItsCheckedValuesAndStoresTheWholeText) {
  auto* box = Bound<TNqCheckBox>(u"ATIVO");
  // The checked value is a list separated by semicolons. A field matches if it equals one element,
  // ignoring case, yet checking the box stores the whole list.
  box->SetValueChecked(u"S;1");
  box->SetValueUnchecked(u"N");
  struct Row {
    const char16_t* value;
    bool checked;
  };
  // S;1x equals no element, and a lone separator must not match as an empty one.
  for (const Row& row : {Row{u"s", true}, Row{u"1", true}, Row{u"S;1x", false}, Row{u"N", false}, Row{u";", false}}) {
    SCOPED_TRACE(StringToUtf8(row.value));
    const String value = row.value;
    Put(u"ATIVO", &value);
    data->dataSource->RetrieveEditors();
    EXPECT_EQ(box->Checked(), row.checked);
  }
  data->dataSet->Edit();
  data->dataSource->RetrieveEditors();
  // The last row left the box unchecked, so this is a real change.
  box->SetChecked(true);
  box->StoreField();
  EXPECT_EQ(FieldText(u"ATIVO"), u"S;1");
  box->SetChecked(false);
  box->StoreField();
  EXPECT_EQ(FieldText(u"ATIVO"), u"N");
  data->dataSet->Cancel();
}

TEST_F(DataControlsTest, AReadOnlyCheckBoxIgnoresTheUserAndMarksNothing) {
  auto* box = Bound<TNqCheckBox>(u"ATIVO");
  data->dataSet->Edit();
  data->dataSource->RetrieveEditors();
  box->SetReadOnly(true);
  EXPECT_FALSE(box->Enabled());
  // A disabled box cannot take the focus, so it is made writable, focused and made read-only
  // again. That tests a click on a box that turned read-only while it had the focus.
  box->SetReadOnly(false);
  box->SetFocus();
  box->SetReadOnly(true);
  box->SimulateClick();
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(data->dataSource->Modified());
  box->SetReadOnly(false);
  box->SetFocus();
  // An arrow key would normally move the focus to a neighbouring control; the box has to claim it.
  TInputDriver(*form).PressKey(VK_DOWN);
  EXPECT_EQ(TInputDriver(*form).Focused(), box) << "the box keeps the arrow keys";
  data->dataSet->Cancel();
}

TEST_F(DataControlsTest, AReadOnlyComboBoxRefusesTheUsersChoice) {
  auto* combo = Bound<TNqComboBox>(u"ATIVO");
  combo->Items()->Add(u"Sim|S");
  data->dataSet->Edit();
  // Retrieving in the edit state makes the combo box writable, so only the SetReadOnly below can
  // refuse the selection.
  data->dataSource->RetrieveEditors();
  combo->SetReadOnly(true);
  combo->SimulateSelect(0);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_FALSE(data->dataSource->Modified());
  data->dataSet->Cancel();
}

TEST_F(DataControlsTest, ComboBoxKeysDoNothingWhileReadOnly) {
  struct Case {
    const char* name;
    std::uint16_t key;
    bool readOnly;
    int itemIndex;  // after the key, starting on item 1
    bool droppedDown;
    bool modified;
  };
  // Space and Delete clear the selection and count as a modification. Page Down only opens the
  // list: item 1 stays selected and nothing is marked. Read-only, none of the listed keys has an
  // effect.
  const Case cases[] = {
      {"Space", VK_SPACE, false, -1, false, true},     {"Delete", VK_DELETE, false, -1, false, true},
      {"Page Down", VK_NEXT, false, 1, true, false},   {"Space read-only", VK_SPACE, true, 1, false, false},
      {"Delete read-only", VK_DELETE, true, 1, false, false},
      {"Page Down read-only", VK_NEXT, true, 1, false, false},
      {"Home read-only", VK_HOME, true, 1, false, false},
  };
  auto* combo = Bound<TNqComboBox>(u"ATIVO");
  combo->Items()->Add(u"Sim|S");
  combo->Items()->Add(u"Não|N");
  data->dataSet->Edit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->dataSource->RetrieveEditors();
    // Puts the combo box on item 1, the starting point of each row. The modified flag is cleared
    // after this, so that only the key can set it, and read-only comes last so that it cannot
    // block the set-up.
    combo->SetValue(u"N");
    data->dataSource->SetModified(false);
    combo->SetReadOnly(c.readOnly);
    combo->SetFocus();
    TInputDriver(*form).PressKey(c.key);
    EXPECT_EQ(combo->ItemIndex(), c.itemIndex);
    EXPECT_EQ(combo->DroppedDown(), c.droppedDown);
    EXPECT_EQ(data->dataSource->Modified(), c.modified);
    EXPECT_EQ(TInputDriver(*form).Focused(), combo) << "the key never moves the focus";
    // Undoes what a row may leave behind: Page Down leaves the list open, and half of the rows or
    // more leave the control read-only.
    combo->SetDroppedDown(false);
    combo->SetReadOnly(false);
  }
  combo->SetReadOnly(true);
  TInputDriver(*form).Type(u"S");
  EXPECT_EQ(combo->Text(), u"Não|N") << "typing is dropped";
  EXPECT_FALSE(combo->WantsKey(VK_DOWN, 0)) << "the arrows go to dialog navigation";
  combo->SetReadOnly(false);
  EXPECT_TRUE(combo->WantsKey(VK_DOWN, 0));
  data->dataSet->Cancel();
}

TEST_F(DataControlsTest, ComboBoxPaintsEmptyTextItsItemsAndAWideEnoughList) {
  auto* combo = Bound<TNqComboBox>(u"ATIVO");
  combo->SetBounds(10, 10, 60, 21);
  combo->Items()->Add(u"Sim|S");
  combo->Items()->Add(u"Uma legenda bem comprida|L");
  combo->SetEmptyText(u"(nenhum)");
  // Called by hand because a control built in code is not read from a form resource, and the
  // switch to owner drawing happens here.
  combo->Loaded();
  EXPECT_EQ(combo->Style(), csOwnerDrawFixed) << "loaded controls draw their own items";

  combo->PaintNow();
  const std::vector<TCanvasOp>& ops = combo->Canvas()->Operations();
  ASSERT_FALSE(ops.empty());
  // Nothing is selected yet, so the empty text must be the last thing painted, on top of the
  // background.
  EXPECT_EQ(ops.back().Kind, TCanvasOpKind::TextOut);
  EXPECT_EQ(ops.back().Text, u"(nenhum)");
  EXPECT_EQ(ops.back().Points.at(0), Point(5, 3));
  EXPECT_EQ(ops.back().FontColor, RGB(145, 145, 145));

  combo->SetItemIndex(0);
  combo->PaintNow();
  // Searches the whole list of operations, which works only because PaintNow starts a new one; the
  // earlier empty text would otherwise still be in it.
  for (const TCanvasOp& op : combo->Canvas()->Operations()) {
    SCOPED_TRACE(StringToUtf8(op.Text));
    EXPECT_NE(op.Text, u"(nenhum)") << "no empty text once an item is selected";
  }
  EXPECT_EQ(combo->Canvas()->Operations().back().Text, u"Sim") << "the caption, without its value";

  data->dataSet->Edit();
  data->dataSource->RetrieveEditors();
  combo->SetDroppedDown(true);
  // The two literals join into one string, the caption followed by WW. The value part |L is left
  // out of the measurement.
  const int wide = combo->Canvas()->TextWidth(u"Uma legenda bem comprida" u"WW");
  EXPECT_EQ(combo->DropDownWidth(), wide) << "the widest caption with room for two more letters";
  combo->SetDroppedDown(false);
  // Leaves 50 pixels to the screen's edge, less than the box's own 60, so the lower limit wins.
  // The list is closed and reopened because the width is worked out on opening.
  combo->SetLeft(Screen()->Width() - 50);
  combo->SetDroppedDown(true);
  EXPECT_EQ(combo->DropDownWidth(), 60) << "never past the screen's right edge, never below the box's width";
  data->dataSet->Cancel();

  std::vector<int> drawn;
  combo->OnDrawItem = [&](TWinControl*, int index, const TRect&, TOwnerDrawState) { drawn.push_back(index); };
  combo->SetItemIndex(1);
  combo->PaintNow();
  // The list is still open from above: the face draws the selected item 1, then the list draws
  // items 0 and 1.
  EXPECT_EQ(drawn, (std::vector<int>{1, 0, 1})) << "the face, then the open list";
}

TEST_F(DataControlsTest, AnEmptyLookupClearsItsField) {
  auto* lookup = Bound<TNqLookup>(u"CODIGO");
  GiveLookupSource(lookup);
  data->dataSource->RetrieveEditors();
  EXPECT_EQ(lookup->Value(), u"1");
  data->dataSet->Edit();
  // An empty key must become null, not the 0 that a non-nullable edit stores in this field.
  lookup->SetValue(String());
  data->dataSource->StoreEditors();
  EXPECT_TRUE(data->Field(u"CODIGO")->IsNull());
  data->dataSet->Cancel();
}

TEST_F(DataControlsTest, AnUnboundControlRetrievesTheEmptyTextAndStaysWritable) {
  auto* memo = new TNqMemo(form);
  memo->SetParent(form);
  // Some text is needed beforehand, otherwise the empty result would prove nothing.
  memo->SetText(u"texto");
  memo->RetrieveField();
  EXPECT_EQ(memo->Text(), u"");
  EXPECT_FALSE(memo->ReadOnly()) << "no data source, no state to follow";
}
