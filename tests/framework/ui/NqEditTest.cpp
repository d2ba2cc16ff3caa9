// The data-aware edit driven as a user would: display and edit masks, the key filters, the
// conversions on the way into the field, storing on exit with its error messages, the chain of
// key edits and the lookup adapter.
#include <gtest/gtest.h>

#include <vector>

#include "ScriptedPresenter.h"
#include "UiDataSet.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/ui/NqEdit.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InputDriver.h"
#include "platform/ui/StdCtrls.h"

namespace {

// A shown form with the dataset (one row, code 1, with MOMENTO), its data source, the edit
// under test and a plain edit after it to tab to.
class NqEditTest : public ::testing::Test {
 protected:
  // The edit gets its parent before the plain one, so Tab from it goes there. The focus is put on
  // the plain edit once the form is shown, which makes the first focus on the edit under test a
  // real entry, with its switch of masks.
  NqEditTest() {
    form = new TForm(app.Get());
    form->SetBounds(0, 0, 400, 300);
    data = std::make_unique<UiData>(form, true);
    data->OpenWith({1});
    edit = new TNqEdit(form);
    edit->SetName(u"edit");
    edit->SetParent(form);
    other = new TEdit(form);
    other->SetParent(form);
    form->Show();
    other->SetFocus();
  }
  // Binding alone is not relied on to show the field's value: tests that need it call
  // RetrieveEditors afterwards, once the validation that shapes the text is set as well.
  void Bind(const String& fieldName) {
    edit->SetDataField(fieldName);
    edit->SetDataSource(data->dataSource);
  }
  // Focus on the edit, text typed over what it showed, Tab.
  void TypeAndLeave(StringView text) {
    // Selecting everything first makes the typed text replace the old one. With an empty text no
    // key is sent, so what the edit showed stays and the step is just an entry and an exit.
    In().Focus(*edit);
    edit->SelectAll();
    In().Type(text);
    In().Tab();
  }

  // The order of these members matters, because they are destroyed from the last to the first:
  // scoped goes before the presenter it was built on, data before the application that owns the
  // form. The raw pointers own nothing.
  ScopedApplication app;
  ScriptedPresenter presenter;
  ScopedPresenter scoped{presenter};
  TForm* form = nullptr;
  std::unique_ptr<UiData> data;
  TNqEdit* edit = nullptr;
  TEdit* other = nullptr;
  // Builds a new driver on every call, so no driver state is carried from one step to the next. It
  // dereferences form, which the constructor has to have set.
  TInputDriver In() { return TInputDriver(*form); }
};

// Records the calls of the edit to its lookup adapter.
class RecordingLookup : public TNqEditableLookup {
 public:
  TComponent* EditNeedsControlRef() override { return nullptr; }
  void EditHasBeenFocused() override { calls.push_back("focused"); }
  void EditHasLostFocus() override { calls.push_back("lost focus"); }
  void EditNeedsDropDown() override { calls.push_back("drop down"); }
  bool EditNeedsFindText() override {
    calls.push_back("find");
    return true;
  }
  void EditHasStoredFields() override { calls.push_back("stored"); }
  void EditHasUpdatedLayout() override { calls.push_back("layout"); }
  // The answer is a plain flag, so a test can pretend that the focus has gone into the lookup
  // without building one.
  bool IsLookupFocused() override { return lookupFocused; }
  std::vector<std::string> calls;
  bool lookupFocused = false;
};

}  // namespace

// Each case types a text, leaves the edit, checks mask and text there, then enters again and
// checks both once more. With the CPF, CNPJ and phone validations the mask shown is not the
// display format given: 11 digits become 123.456.789-01, 14 become 12.345.678/0001-95, and the
// format "x" gives way to the phone mask.
TEST_F(NqEditTest, TheDisplayMaskShowsWhileUnfocusedAndTheEditMaskWhileFocused) {
  struct Case {
    const char* name;
    TValidateConstants validation;
    String displayFormat;
    String editFormat;
    String typed;
    String shownUnfocused;
    String maskUnfocused;
    String shownFocused;
    String maskFocused;
  };
  const String cep = u"99999\\-999;0; ";
  const String digits = u"99999999999999;0; ";
  const Case cases[] = {
      {"display format only", {}, cep, u"", u"12345678", u"12345-678", cep, u"12345678", u""},
      {"CPF", {vcCNPJ}, digits, u"", u"12345678901", u"123.456.789-01", CpfCnpjEditMask(u"12345678901"),
       u"12345678901", u""},
      {"CNPJ", {vcCNPJ}, digits, u"", u"12345678000195", u"12.345.678/0001-95", CpfCnpjEditMask(u"12345678000195"),
       u"12345678000195", u""},
      {"phone", {vcPhone}, u"x", u"", u"33334444", u"3333-4444", PhoneEditMask(u"33334444"), u"33334444", u""},
      {"both formats equal: the mask never changes", {vcCNPJ}, cep, cep, u"12345678", u"12345-678", cep,
       u"12345-678", cep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mask left by the previous case must not shape this one, so it is cleared. Where both
    // formats are equal it is set to the common mask beforehand, as that case expects no switch
    // that would bring it in.
    edit->SetEditMask(c.editFormat == c.displayFormat ? c.displayFormat : String());
    edit->SetText(String());
    edit->SetValidation(c.validation);
    edit->SetDisplayFormat(c.displayFormat);
    edit->SetEditFormat(c.editFormat);
    TypeAndLeave(c.typed);
    EXPECT_EQ(edit->EditMask(), c.maskUnfocused);
    EXPECT_EQ(edit->Text(), c.shownUnfocused);
    In().Focus(*edit);
    EXPECT_EQ(edit->EditMask(), c.maskFocused);
    EXPECT_EQ(edit->Text(), c.shownFocused);
    EXPECT_EQ(edit->SelLength(), static_cast<int>(edit->Text().size())) << "entry selects all";
    In().Tab();
  }
}

// Keys are typed one by one, because the filter works on typed characters. Both the validation and
// the type of the bound field count: CODIGO turns "1.5" into "15" although the decimals are 2,
// while VALOR with the same decimals gives "1,5".
TEST_F(NqEditTest, TypedCharactersAreFilteredByTheValidationAndTheField) {
  struct Case {
    const char* name;
    TValidateConstants validation;
    String field;
    int decimals;
    String typed;
    String shown;
  };
  const Case cases[] = {
      {"money: the point becomes the decimal comma", {vcMoney}, u"", 2, u"1.5", u"1,5"},
      {"money: letters and blanks dropped", {vcMoney}, u"", 2, u"1a 2,3", u"12,3"},
      {"value without decimals: the point dropped", {vcValue}, u"", 0, u"1.5", u"15"},
      {"integer field: the point dropped", {}, u"CODIGO", 2, u"1.5", u"15"},
      {"float field: the point becomes the comma", {}, u"VALOR", 2, u"1.5", u"1,5"},
      {"numeric: only digits", {vcNumeric}, u"", 2, u"a1-2.3", u"123"},
      {"CNPJ: only digits", {vcCNPJ}, u"", 2, u"12.345/6", u"123456"},
      {"string field: anything", {}, u"NOME", 2, u"a.b-c", u"a.b-c"},
  };
  // Two cases end up with text that differs from their field's value, so the record is in edit
  // state throughout and the changes are thrown away by the Cancel at the end.
  data->dataSet->Edit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases without a field take the data source away. Otherwise the field bound by an earlier
    // case could still have a say in the filter.
    edit->SetDataSource(c.field.empty() ? nullptr : data->dataSource);
    edit->SetDataField(c.field);
    edit->SetValidation(c.validation);
    edit->SetDecimals(c.decimals);
    In().Focus(*edit);
    // Cleared after the entry, so that typing starts from an empty edit whatever the entry had put
    // there.
    edit->SetText(String());
    In().Type(c.typed);
    EXPECT_EQ(edit->Text(), c.shown);
    In().Tab();
  }
  data->dataSet->Cancel();
}

TEST_F(NqEditTest, CalculatorKeysCallTheSessionsCalculatorAndLeaveTheText) {
  // The edit is never handed this object: it has to find the session by itself. The object must
  // therefore exist before the first operator key is typed.
  TNqSystem system(nullptr);
  std::vector<Char> operations;
  system.OnInvokeCalculator = [&](TObject* sender, Char operation) {
    EXPECT_EQ(sender, edit);
    operations.push_back(operation);
  };
  edit->SetValidation({vcMoney});
  In().Focus(*edit);
  // The two digits stay in the text, while the four operators reach the handler in the order typed
  // and leave "12" as it was.
  In().Type(u"12+*-/");
  EXPECT_EQ(edit->Text(), u"12");
  EXPECT_EQ(operations, (std::vector<Char>{u'+', u'*', u'-', u'/'}));

  // The session is still there, now without a handler. An operator key has to be swallowed all the
  // same and must not fall through into the text.
  system.OnInvokeCalculator = nullptr;
  In().Type(u"+");
  EXPECT_EQ(edit->Text(), u"12") << "dropped also without a calculator";
}

TEST_F(NqEditTest, DigitsTypedAtTheStartOfADatePartReplaceTheWholePart) {
  edit->SetValidation({vcDate});
  edit->SetEditMask(u"99/99/9999;1;_");
  In().Focus(*edit);
  // Text and caret are set after the focus, since entry selects the whole text and would undo the
  // caret position.
  edit->SetText(u"01/02/2024");
  // Positions count from 0: the day is at 0 and 1, the slash at 2, the month at 3 and 4. Typing 1
  // at position 3 blanks the month "02" and gives "1_"; the next digit falls on position 4, inside
  // the part, and fills the blank.
  edit->SetSelStart(3);
  In().Type(u"1");
  EXPECT_EQ(edit->Text(), u"01/1_/2024") << "the month part replaced by the typed digit";
  In().Type(u"2");
  EXPECT_EQ(edit->Text(), u"01/12/2024") << "inside a part the digit just fills";
}

TEST_F(NqEditTest, StoringConvertsTheTextForTheField) {
  struct Case {
    const char* name;
    String field;
    TValidateConstants validation;
    String before;  // the field's text before; empty for null
    String typed;
    String stored;  // empty: null
  };
  // The two date parts are independent: with vcDate, 25/12/24 gets the year 2024 and keeps
  // 08:30:00; with vcTime, 09:05 gets zero seconds and keeps 10/03/2025. In the number cases the
  // point is a thousands separator, so "1.234" becomes 1234 and "1.234,5" becomes 1234,5.
  const Case cases[] = {
      {"date-time without date or time keeps its value", u"MOMENTO", {}, u"10/03/2025 08:30:00", u"25/12/2024",
       u"10/03/2025 08:30:00"},
      {"vcDate replaces the date part", u"MOMENTO", {vcDate}, u"10/03/2025 08:30:00", u"25/12/24",
       u"25/12/2024 08:30:00"},
      {"vcTime replaces the time part", u"MOMENTO", {vcTime}, u"10/03/2025 08:30:00", u"09:05",
       u"10/03/2025 09:05:00"},
      {"an invalid date stores null", u"MOMENTO", {vcDate}, u"", u"31/02/2025", u""},
      {"integer field", u"CODIGO", {}, u"1", u"1.234", u"1234"},
      {"float field", u"VALOR", {vcMoney}, u"", u"1.234,5", u"1234,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->dataSet->Edit();
    // The starting value is written straight to the field, not through the edit, so a conversion
    // under test plays no part in the setup.
    if (c.before.empty()) data->Field(c.field)->Clear();
    else data->Field(c.field)->SetAsString(c.before);
    Bind(c.field);
    edit->SetValidation(c.validation);
    // Called after the validation is set, because the validation decides which form of the value
    // the edit shows.
    data->dataSource->RetrieveEditors();
    In().Focus(*edit);
    // Set, not typed: the key filter would drop the point of "1.234" in an integer field, and the
    // conversion would never see a separator.
    edit->SetText(c.typed);
    edit->StoreField();
    EXPECT_EQ(data->Field(c.field)->IsNull(), c.stored.empty());
    EXPECT_EQ(data->Field(c.field)->AsString(), c.stored);
    In().Tab();
    data->dataSet->Cancel();
  }
}

TEST_F(NqEditTest, RetrieveShowsDatesTimesAndValuesInTheEditsForm) {
  struct Case {
    const char* name;
    String field;
    TValidateConstants validation;
    String value;
    String shown;
  };
  // One stored moment is shown as its date or its time, depending on the validation. The test sets
  // no decimals, so 1234,5 appears with the edit's own two places as 1.234,50.
  const Case cases[] = {
      {"date part", u"MOMENTO", {vcDate}, u"10/03/2025 08:30:00", u"10/03/2025"},
      {"time part", u"MOMENTO", {vcTime}, u"10/03/2025 08:30:00", u"08:30:00"},
      {"money with the edit's decimals", u"VALOR", {vcMoney}, u"1234,5", u"1.234,50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->dataSet->Edit();
    data->Field(c.field)->SetAsString(c.value);
    data->dataSet->Post();
    Bind(c.field);
    edit->SetValidation(c.validation);
    data->dataSource->RetrieveEditors();
    EXPECT_EQ(edit->Text(), c.shown);
  }
}

TEST_F(NqEditTest, AutoStoreRangeAndDatabaseErrorsShowTheirMessageAndKeepTheFocus) {
  struct Case {
    const char* name;
    String field;
    String typed;
    String message;
  };
  // The limits belong to the concrete field types, hence the casts. They hold just as long as the
  // dataset creates CODIGO as an integer field and VALOR as a float field.
  auto* code = static_cast<TNqIntegerField*>(data->Field(u"CODIGO"));
  code->SetMaxValue(100);
  code->SetMinValue(10);
  auto* value = static_cast<TNqFloatField*>(data->Field(u"VALOR"));
  value->SetMaxValue(2.5);
  // A read-only field refuses the store for a reason other than a range, which leads to the
  // database's own message instead of one of the two range texts.
  data->Field(u"NOME")->SetReadOnly(true);
  const Case cases[] = {
      {"above the integer maximum", u"CODIGO", u"150", u"Valor máximo permitido: 100"},
      {"below the integer minimum", u"CODIGO", u"5", u"Valor mínimo permitido: 10"},
      {"above the float maximum", u"VALOR", u"3", u"Valor máximo permitido: 2,5"},
      {"another database error", u"NOME", u"Novo", u""},
  };
  // With automatic storing on, leaving the edit is what stores, so Tab in TypeAndLeave sets off
  // the error and no StoreField call is needed.
  data->dataSource->SetAutoStore(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->dataSet->Edit();
    Bind(c.field);
    data->dataSource->RetrieveEditors();
    const String before = data->Field(c.field)->AsString();
    // The answer has to be scripted before leaving, because the message appears while Tab is still
    // being handled.
    presenter.Press(u"OK");
    TypeAndLeave(c.typed);
    // Stops the test here if there was no message, since the checks below read the last one shown.
    ASSERT_EQ(presenter.Shown().size(), 1u);
    if (!c.message.empty()) EXPECT_EQ(presenter.Last().Message, c.message);
    else EXPECT_NE(presenter.Last().Message.find(u"cannot be modified"), String::npos) << StringToUtf8(presenter.Last().Message);
    EXPECT_EQ(In().Focused(), edit);
    EXPECT_EQ(data->Field(c.field)->AsString(), before) << "the field keeps its value";
    data->dataSet->Cancel();
    // Assigned in place, because scoped was built on this very object. The count of messages
    // starts again from zero for the next case.
    presenter = ScriptedPresenter();
  }
}

TEST_F(NqEditTest, AnEmptyPrimaryKeyEditStoresZeroNeverNull) {
  edit->SetValidation({vcPrimary});
  // Asking for a nullable key has no effect while vcPrimary is set. An empty text would otherwise
  // be allowed to store null.
  edit->SetNullable(true);
  EXPECT_FALSE(edit->Nullable()) << "a key is never nullable";
  Bind(u"CODIGO");
  data->dataSource->SetAutoStore(true);
  data->dataSet->Append();
  data->dataSource->RetrieveEditors();
  // Nothing is typed, so the exit alone brings about the store. That the focus arrives at the
  // other edit shows that storing zero raised no message.
  TypeAndLeave(u"");
  EXPECT_FALSE(data->Field(u"CODIGO")->IsNull());
  EXPECT_EQ(data->Field(u"CODIGO")->AsInteger(), 0);
  EXPECT_EQ(In().Focused(), other);
  data->dataSet->Cancel();
}

// The links run backwards, from the edit to the second key and from there to the first, yet the
// values come out first key first. An edit's own text is not part of its result: the last one
// gives "001;A" without its own value.
TEST_F(NqEditTest, KeyEditValuesJoinThePrecedingKeyTextsInOrder) {
  auto* first = new TNqEdit(form);
  auto* second = new TNqEdit(form);
  first->SetText(u"001");
  second->SetText(u"A");
  second->SetKeyEdit(first);
  edit->SetKeyEdit(second);
  EXPECT_EQ(first->KeyEditValues(), u"");
  EXPECT_EQ(second->KeyEditValues(), u"001");
  EXPECT_EQ(edit->KeyEditValues(), u"001;A");

  // The first key is already reached from edit through second, so this link would close a circle
  // and a walk along the chain would not end. It is refused, and the link stays null.
  first->SetKeyEdit(edit);
  EXPECT_EQ(first->KeyEdit(), nullptr) << "a chain that comes back is refused";
  // Freeing the first key must clear the pointer that second holds. The values of edit then shrink
  // from "001;A" to "A" and no freed edit is read.
  delete first;
  EXPECT_EQ(second->KeyEdit(), nullptr) << "a freed key edit leaves the chain";
  EXPECT_EQ(edit->KeyEditValues(), u"A");
}

TEST_F(NqEditTest, TheLookupAdapterHearsOfFocusKeysStoresAndLayout) {
  RecordingLookup lookup;
  edit->SetLookup(&lookup);
  Bind(u"NOME");
  data->dataSet->Edit();
  data->dataSource->RetrieveEditors();
  In().Focus(*edit);
  In().PressKey(VK_NEXT);
  edit->SetBounds(1, 2, 30, 20);
  edit->StoreField();
  In().Tab();
  // Page Down leads to "drop down", SetBounds to the second "layout", StoreField to "stored" and
  // Tab to "lost focus". The comparison covers the whole list, so an extra, missing or reordered
  // call fails as well.
  EXPECT_EQ(lookup.calls, (std::vector<std::string>{"layout", "find", "focused", "drop down", "layout", "stored",
                                                    "lost focus"}));
  EXPECT_EQ(edit->FindKey(), true);

  lookup.calls.clear();
  // While the lookup says it has the focus, leaving the edit counts as staying within the pair:
  // OnExit does not run and "lost focus" is not reported, which leaves "focused" alone in the
  // list.
  lookup.lookupFocused = true;
  bool exited = false;
  edit->OnExit = [&](TObject*) { exited = true; };
  In().Focus(*edit);
  In().Tab();
  EXPECT_FALSE(exited) << "no exit while the focus goes into the lookup";
  EXPECT_EQ(lookup.calls, (std::vector<std::string>{"focused"}));
  data->dataSet->Cancel();
  // The adapter is a local of this test and the edit belongs to the fixture, which lives longer.
  // The link is cut before the adapter goes.
  edit->SetLookup(nullptr);
}

TEST_F(NqEditTest, IsEmptyCountsTheEmptyMaskBlanksAndZeroValues) {
  struct Case {
    const char* name;
    TValidateConstants validation;
    String mask;
    String text;
    bool empty;
  };
  // A date mask with nothing typed still shows its slashes and blanks, and that counts as empty.
  // Zero counts as empty with a value validation ("0,00" with vcMoney), whereas a plain "0" is
  // text like any other.
  const Case cases[] = {
      {"empty mask text", {}, u"99/99/9999;1;_", u"", true},
      {"partly typed", {}, u"99/99/9999;1;_", u"1", false},
      {"blanks", {}, u"", u"   ", true},
      {"zero value", {vcMoney}, u"", u"0,00", true},
      {"zero text without value", {}, u"", u"0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old mask is removed before the text is set and the new one applied after it, so the text
    // of one case is never squeezed into the mask of the case before.
    edit->SetEditMask(String());
    edit->SetValidation(c.validation);
    edit->SetText(c.text);
    edit->SetEditMask(c.mask);
    EXPECT_EQ(edit->IsEmpty(), c.empty);
  }
}

// On exit " 123" is trimmed to "123", whose three characters select the mask that shows 1-23. "
// 1234 " is trimmed to four characters, gets no mask and stays 1234. The list of texts asked for
// has one entry per exit, so entering the edit does not consult the handler.
TEST_F(NqEditTest, FormatHandlersRewriteTheTextAndChooseTheMaskPerText) {
  std::vector<String> asked;
  edit->OnFormatText = [](TObject*, String& text) { text = TrimSpaces(text); };
  edit->OnGetDisplayFormat = [&](TObject* sender, const String& text, String& format) {
    EXPECT_EQ(sender, edit);
    asked.push_back(text);
    format = text.size() == 3 ? u"9\\-99;0;_" : u"";
  };
  EXPECT_TRUE(edit->HasSeveralFormats()) << "a format handler alone makes several formats";
  TypeAndLeave(u" 123");
  EXPECT_EQ(edit->Text(), u"1-23") << "formatted first, then masked by what the handler chose";
  EXPECT_EQ(edit->EditMask(), u"9\\-99;0;_");
  TypeAndLeave(u" 1234 ");
  EXPECT_EQ(edit->EditMask(), u"");
  EXPECT_EQ(edit->Text(), u"1234");
  EXPECT_EQ(asked, (std::vector<String>{u"123", u"1234"}));
}

TEST_F(NqEditTest, SwitchingMasksOnEntryAndExitIsNoChangeOfTheRecord) {
  data->dataSet->Edit();
  // Written to the field directly, so that Modified can be checked for what the edit itself
  // reports.
  data->Field(u"NOME")->SetAsString(u"12345678901");
  Bind(u"NOME");
  edit->SetValidation({vcCNPJ});
  edit->SetDisplayFormat(u"99999999999999;0; ");
  data->dataSource->RetrieveEditors();
  EXPECT_EQ(edit->Text(), u"123.456.789-01");
  EXPECT_FALSE(data->dataSource->Modified());
  In().Focus(*edit);
  EXPECT_EQ(edit->Text(), u"12345678901");
  In().Tab();
  EXPECT_EQ(edit->Text(), u"123.456.789-01");
  EXPECT_FALSE(data->dataSource->Modified()) << "nothing was typed";
  // Called while the edit is unfocused and shows 123.456.789-01, so the points and the hyphen have
  // to be taken out on the way into the field.
  edit->StoreField();
  EXPECT_EQ(data->Field(u"NOME")->AsString(), u"12345678901") << "stored without the mask's literals";
  data->dataSet->Cancel();
}
