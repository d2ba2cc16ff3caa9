// The exit sequence of the validation engine, driven as a user would: keys and clicks through
// the input driver, warnings answered by the scripted presenter.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../framework/ui/UiDataSet.h"
#include "FixedTodayTest.h"
#include "ScriptedPresenter.h"
#include "framework/ui/NqCheckBox.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqExitValidation.h"
#include "framework/ui/NqMemo.h"
#include "framework/ui/NqPageControl.h"
#include "framework/ui/NqExtraCompo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InputDriver.h"
#include "platform/ui/StdCtrls.h"
#include "ui/NqValidation.h"

namespace {

// A shown form whose controls run the engine on exit; today is 13/12/2026.
class EngineTest : public FixedTodayTest {
 protected:
  void SetUp() override {
    FixedTodayTest::SetUp();
    SetToday(2026, 12, 13);
    InstallValidationEngine();
    form = new TForm(app.Get());
    form->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override {
    SetExitValidation(nullptr);
    FixedTodayTest::TearDown();
  }
  template <class T>
  T* Add(const char* name) {
    auto* control = new T(form);
    control->SetName(String(name, name + std::char_traits<char>::length(name)));
    control->SetParent(form);
    control->OnEnter = [this, control](TObject*) { log.push_back(control->Name() + u" enter"); };
    control->OnExit = [this, control](TObject*) { log.push_back(control->Name() + u" exit"); };
    return control;
  }
  TNqEdit* AddEdit(const char* name, TValidateConstants validation = {}) {
    auto* edit = Add<TNqEdit>(name);
    edit->SetValidation(validation);
    return edit;
  }
  // Shows the form with the focus on control, its text set to text.
  void Start(TWinControl* control, const String& text = String()) {
    form->Show();
    control->SetFocus();
    control->SetText(text);
    log.clear();
  }
  TInputDriver Input() { return TInputDriver(*form); }
  // Messages shown, in order.
  std::vector<String> Messages() const {
    std::vector<String> result;
    for (const ShownDialog& d : presenter.Shown()) result.push_back(d.Message);
    return result;
  }

  ScopedApplication app;
  ScriptedPresenter presenter;
  ScopedPresenter scoped{presenter};
  TForm* form = nullptr;
  std::vector<String> log;
};

}  // namespace

// Tab out of an edit: a refused text shows its message under "Atenção" and keeps the focus;
// an accepted one is normalised and the focus moves on.
TEST_F(EngineTest, LeavingAnEdit_RefusesOrNormalisesItsText) {
  struct Case {
    const char* name;
    TValidateConstants validation;
    String text;
    String message;  // empty: accepted
    String after;    // the edit's text afterwards
  };
  const Case cases[] = {
      {"31 February", {vcDate}, u"31/02/2026", u"Data incorreta.", u"31/02/2026"},
      {"before 1901", {vcDate}, u"01/01/1900", u"Data inválida.", u"01/01/1900"},
      {"word for today", {vcDate}, u"hoje", u"", u"13/12/2026"},
      {"today check without date check", {vcToday}, u"amanha", u"Data inválida.", u"amanha"},
      {"future date", {vcDate, vcToday}, u"14/12/2026", u"Data inválida.", u"14/12/2026"},
      {"CPF with punctuation", {vcCNPJ}, u"111.444.777-35", u"", u"11144477735"},
      {"CPF check digit", {vcCNPJ}, u"111.444.777-36", u"Dígito verificador do CPF incorreto.", u"111.444.777-36"},
      {"twelve digits", {vcCNPJ}, u"123456789012", u"Número de CNPJ/CPF incorreto.", u"123456789012"},
      {"money", {vcMoney}, u"1.234,5", u"", u"1.234,50"},
      {"money with a letter", {vcMoney}, u"12a", u"Valor incorreto", u"12a"},
      {"month", {vcMonth}, u"0526", u"", u"052026"},
      {"month 13", {vcMonth}, u"1326", u"Mês incorreto.", u"1326"},
      {"year", {vcYear}, u"1800", u"Ano incorreto.", u"1800"},
      {"time", {vcTime}, u"8", u"", u"08:00:00"},
      {"negative", {vcPositive}, u"-1", u"Valor incorreto.", u"-1"},
      {"blanks", {vcExtra, vcSpaces}, u"  a  b ", u"", u"ab"},
      {"lookup without lookup control", {vcLookup}, u"7", u"Incorreto.", u"7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* edit = AddEdit("edit", c.validation);
    auto* next = AddEdit("next");
    if (!c.message.empty()) presenter.Press(u"OK");
    Start(edit, c.text);
    EXPECT_NO_THROW(Input().Tab());
    EXPECT_EQ(edit->Text(), c.after);
    if (c.message.empty()) {
      EXPECT_TRUE(presenter.Shown().empty());
      EXPECT_EQ(Input().Focused(), next);
    } else {
      ASSERT_EQ(Messages(), std::vector<String>{c.message});
      EXPECT_EQ(presenter.Last().Caption, u"Atenção!");
      EXPECT_EQ(Input().Focused(), edit);
      EXPECT_EQ(log, std::vector<String>{}) << "neither the exit nor the next enter fired";
    }
    delete edit;
    delete next;
    presenter = ScriptedPresenter();
  }
}

// Zero counts as blank only in a nullable edit: cleared and refused as blank there, formatted by
// the money check otherwise.
TEST_F(EngineTest, RequiredMoneyZero_IsBlankOnlyWhenNullable) {
  for (bool nullable : {true, false}) {
    SCOPED_TRACE(nullable ? "nullable" : "not nullable");
    auto* edit = AddEdit("edit", {vcRequired, vcMoney});
    edit->SetNullable(nullable);
    auto* next = AddEdit("next");
    if (nullable) presenter.Press(u"OK");
    Start(edit, u"0");
    Input().Tab();
    if (nullable) {
      EXPECT_EQ(Messages(), std::vector<String>{u"Campo em branco."});
      EXPECT_EQ(edit->Text(), u"");
      EXPECT_EQ(Input().Focused(), edit);
    } else {
      EXPECT_TRUE(presenter.Shown().empty());
      EXPECT_EQ(edit->Text(), u"0,00");
      EXPECT_EQ(Input().Focused(), next);
    }
    delete edit;
    delete next;
    presenter = ScriptedPresenter();
  }
}

// Moving backward checks nothing unless the control asks for it with vcBackValidation.
TEST_F(EngineTest, ShiftTab_ChecksOnlyWithBackValidation) {
  for (bool back : {false, true}) {
    SCOPED_TRACE(back ? "vcBackValidation" : "no vcBackValidation");
    auto* previous = AddEdit("previous");
    TValidateConstants validation{vcDate};
    if (back) validation.Include(vcBackValidation);
    auto* edit = AddEdit("edit", validation);
    if (back) presenter.Press(u"OK");
    Start(edit, u"xx");
    Input().Tab(/*backward=*/true);
    EXPECT_EQ(Messages(), back ? std::vector<String>{u"Data incorreta."} : std::vector<String>{});
    EXPECT_EQ(Input().Focused(), back ? static_cast<TWinControl*>(edit) : previous);
    delete previous;
    delete edit;
    presenter = ScriptedPresenter();
  }
}

// A click on a Cancel button leaves the control unchecked; on any other button the check runs.
TEST_F(EngineTest, ClickOnCancelButton_RunsNoCheck) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "plain button");
    auto* edit = AddEdit("edit", {vcDate});
    auto* button = Add<TButton>("button");
    button->SetCancel(cancel);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    if (!cancel) presenter.Press(u"OK");
    Start(edit, u"31/02/2026");
    Input().Click(*button);
    EXPECT_EQ(Messages(), cancel ? std::vector<String>{} : std::vector<String>{u"Data incorreta."});
    EXPECT_EQ(Input().Focused(), cancel ? static_cast<TWinControl*>(button) : edit);
    EXPECT_EQ(clicks, cancel ? 1 : 0);
    delete edit;
    delete button;
    presenter = ScriptedPresenter();
  }
}

// A control bound to a browsing dataset is not checked; editing, it is.
TEST_F(EngineTest, BrowsingDatasetControl_IsNotChecked) {
  for (bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "editing" : "browsing");
    auto* holder = new TComponent(form);
    UiData data(holder);
    data.OpenWith({1});
    auto* edit = AddEdit("edit", {vcDate});
    edit->SetDataSource(data.dataSource);
    edit->SetDataField(u"NOME");
    auto* next = AddEdit("next");
    if (editing) {
      data.dataSet->Edit();
      presenter.Press(u"OK");
    }
    data.dataSource->RetrieveEditors();
    Start(edit, u"31/02/2026");
    Input().Tab();
    EXPECT_EQ(Messages(), editing ? std::vector<String>{u"Data incorreta."} : std::vector<String>{});
    EXPECT_EQ(Input().Focused(), editing ? static_cast<TWinControl*>(edit) : next);
    if (editing) data.dataSet->Cancel();
    delete edit;
    delete next;
    delete holder;
    presenter = ScriptedPresenter();
  }
}

// Clicking three controls ahead: the current control is checked and left, then the two skipped
// ones get their enter and exit in tab order; the first that keeps the focus ends the pass.
TEST_F(EngineTest, ClickAhead_GivesSkippedControlsTheirTurnUntilOneKeepsTheFocus) {
  for (bool firstSkippedRefuses : {false, true}) {
    SCOPED_TRACE(firstSkippedRefuses ? "first skipped refuses" : "all pass");
    auto* e0 = AddEdit("e0", {vcDate});
    auto* e1 = AddEdit("e1", {vcDate});
    auto* e2 = AddEdit("e2", {vcDate});
    auto* e3 = AddEdit("e3");
    e1->SetText(firstSkippedRefuses ? u"xx" : u"01/02/2026");
    e2->SetText(u"ontem");
    if (firstSkippedRefuses) presenter.Press(u"OK");
    Start(e0, u"hoje");
    Input().Click(*e3);
    EXPECT_EQ(e0->Text(), u"13/12/2026") << "the current control was checked";
    if (firstSkippedRefuses) {
      EXPECT_EQ(Messages(), std::vector<String>{u"Data incorreta."});
      EXPECT_EQ(Input().Focused(), e1);
      ASSERT_GE(log.size(), 2u);
      EXPECT_EQ((std::vector<String>{log[0], log[1]}), (std::vector<String>{u"e0 exit", u"e1 enter"}));
      for (const String& line : log) EXPECT_EQ(line.find(u"e2"), String::npos) << "e2 was never reached";
      EXPECT_EQ(e2->Text(), u"ontem");
    } else {
      EXPECT_TRUE(presenter.Shown().empty());
      EXPECT_EQ(log, (std::vector<String>{u"e0 exit", u"e1 enter", u"e1 exit", u"e2 enter", u"e2 exit", u"e3 enter"}));
      EXPECT_EQ(e2->Text(), u"12/12/2026") << "the skipped control's own check ran";
      EXPECT_EQ(Input().Focused(), e3);
    }
    for (TControl* c : std::initializer_list<TControl*>{e0, e1, e2, e3}) delete c;
    presenter = ScriptedPresenter();
  }
}

// A click on a check box that is no tab stop toggles it and fires its click once; the focus
// stays in the edit, whose checks do not run.
TEST_F(EngineTest, ClickOnNonTabStopCheckBox_TogglesItAndKeepsTheFocus) {
  auto* edit = AddEdit("edit", {vcDate});
  auto* check = Add<TNqCheckBox>("check");
  check->SetTabStop(false);
  int clicks = 0;
  check->OnClick = [&clicks](TObject*) { ++clicks; };
  Start(edit, u"xx");
  Input().Click(*check);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Input().Focused(), edit);
  EXPECT_TRUE(presenter.Shown().empty());
  EXPECT_EQ(log, std::vector<String>{});
}

// The message goes to OnWarning when it handles it; unhandled, the warning box shows it too.
TEST_F(EngineTest, OnWarning_TakesTheMessageWhenItHandlesIt) {
  for (bool handles : {true, false}) {
    SCOPED_TRACE(handles ? "handled" : "not handled");
    auto* memo = Add<TNqMemo>("memo");
    memo->SetValidation({vcRequired});
    auto* next = AddEdit("next");
    std::vector<String> warned;
    memo->OnWarning = [&](TObject*, const String& message, bool& handled) {
      warned.push_back(message);
      handled = handles;
    };
    if (!handles) presenter.Press(u"OK");
    Start(memo, u"  ");
    Input().Click(*next);
    EXPECT_EQ(warned, std::vector<String>{u"Campo em branco."});
    EXPECT_EQ(Messages(), handles ? std::vector<String>{} : std::vector<String>{u"Campo em branco."});
    EXPECT_EQ(Input().Focused(), memo);
    delete memo;
    delete next;
    presenter = ScriptedPresenter();
  }
}

// A field's Required makes its control required; the message names the field, and an edit
// showing only its empty mask counts as blank.
TEST_F(EngineTest, RequiredField_RefusesBlankWithTheFieldsName) {
  auto* holder = new TComponent(form);
  UiData data(holder);
  data.OpenWith({1});
  data.Field(u"NOME")->SetRequired(true);
  auto* edit = AddEdit("edit");
  edit->SetDataSource(data.dataSource);
  edit->SetDataField(u"NOME");
  edit->SetEditMask(u"99/99;1;_");
  AddEdit("next");
  data.dataSet->Edit();
  data.dataSource->RetrieveEditors();
  presenter.Press(u"OK");
  Start(edit, u"__/__");
  Input().Tab();
  EXPECT_EQ(Messages(), std::vector<String>{u"Campo \"NOME\" em branco."});
  EXPECT_EQ(edit->Text(), u"__/__") << "the empty text written back through the mask";
  EXPECT_EQ(Input().Focused(), edit);
  data.dataSet->Cancel();
}

// A refused control on a page that is not shown: its tab sheet becomes the active page and the
// control gets the focus.
TEST_F(EngineTest, RefusedControlOnHiddenPage_IsRevealed) {
  auto* pages = Add<TNqPageControl>("pages");
  auto* sheet1 = new TNqTabSheet(form);
  sheet1->SetPageControl(pages);
  auto* sheet2 = new TNqTabSheet(form);
  sheet2->SetPageControl(pages);
  auto* edit = new TNqEdit(form);
  edit->SetParent(sheet2);
  edit->SetValidation({vcYear});
  edit->SetText(u"1800");
  pages->SetActivePage(sheet1);
  form->Show();
  presenter.Press(u"OK");
  ValidateControl(edit, {});
  EXPECT_EQ(Messages(), std::vector<String>{u"Ano incorreto."});
  EXPECT_EQ(pages->ActivePage(), sheet2);
  EXPECT_EQ(Input().Focused(), edit);
}

// Under the engine an edit's exit runs twice: the outer exit stores its field, and the nested
// exit the engine fires once the checks passed stores again and fires OnExit, once.
TEST_F(EngineTest, EditWithAutoStore_StoresAgainAndExitsOnceInTheNestedExit) {
  auto* holder = new TComponent(form);
  UiData data(holder);
  data.OpenWith({1});
  data.dataSource->SetAutoStore(true);
  auto* edit = AddEdit("edit", {vcMoney});
  edit->SetDataSource(data.dataSource);
  edit->SetDataField(u"VALOR");
  AddEdit("next");
  data.dataSet->Edit();
  data.dataSource->RetrieveEditors();
  int stores = 0;
  edit->OnStore = [&](TObject*, String&) { ++stores; };
  Start(edit, u"12,5");
  Input().Tab();
  EXPECT_EQ(std::count(log.begin(), log.end(), String(u"edit exit")), 1);
  EXPECT_EQ(stores, 2);
  EXPECT_EQ(data.Field(u"VALOR")->AsFloat(), 12.5);
  EXPECT_EQ(Input().Focused()->Name(), u"next");
  data.dataSet->Cancel();
}
