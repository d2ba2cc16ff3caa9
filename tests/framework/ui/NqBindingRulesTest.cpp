// The rules the data-aware controls share beyond retrieve and store: read-only by dataset
// state, primary-key controls, the colour states, and the edit definitions the edit follows.
#include <gtest/gtest.h>

#include <memory>

#include "ScriptedPresenter.h"
#include "UiDataSet.h"
#include "framework/ui/NqComboBox.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqEditDefs.h"
#include "framework/ui/NqMemo.h"
#include "platform/Exceptions.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InputDriver.h"

namespace {

class BindingRulesTest : public ::testing::Test {
 protected:
  BindingRulesTest() {
    form = new TForm(app.Get());
    data = std::make_unique<UiData>(form);
    data->OpenWith({1});
    edit = new TNqEdit(form);
    edit->SetParent(form);
    edit->SetDataSource(data->dataSource);
    edit->SetDataField(u"NOME");
    memo = new TNqMemo(form);
    memo->SetParent(form);
    memo->SetDataSource(data->dataSource);
    memo->SetDataField(u"OBS");
    other = new TEdit(form);
    other->SetParent(form);
    form->Show();
  }
  // Focuses control and types text into it.
  void TypeInto(TWinControl* control, StringView text) {
    control->SetFocus();
    TInputDriver(*form).Type(text);
  }

  ScopedApplication app;
  TForm* form = nullptr;
  std::unique_ptr<UiData> data;
  TNqEdit* edit = nullptr;
  TNqMemo* memo = nullptr;
  TEdit* other = nullptr;
};

}  // namespace

// Browsing (or closed), a bound control refuses typing; entering edit state is not enough, the
// data source must retrieve again.
TEST_F(BindingRulesTest, ReadOnlyUntilEditingAndRetrieved) {
  data->dataSource->RetrieveEditors();
  for (TCustomEdit* control : std::initializer_list<TCustomEdit*>{edit, memo}) {
    SCOPED_TRACE(control == edit ? "edit" : "memo");
    EXPECT_TRUE(control->ReadOnly());
    const String before = control->Text();
    TypeInto(control, u"x");
    EXPECT_EQ(control->Text(), before) << "browsing";
  }
  data->dataSet->Edit();
  TypeInto(edit, u"x");
  EXPECT_EQ(edit->Text(), u"Cliente 1") << "editing, not retrieved";
  data->dataSource->RetrieveEditors();
  for (TCustomEdit* control : std::initializer_list<TCustomEdit*>{edit, memo}) {
    EXPECT_FALSE(control->ReadOnly());
    TypeInto(control, u"x");
    EXPECT_EQ(control->Text().back(), u'x');
  }
  data->dataSet->Cancel();
}

// A primary-key control is typed into only while inserting, and typing never marks the data
// source modified; a plain bound control marks it.
TEST_F(BindingRulesTest, PrimaryKeyControl_WritableOnlyInsertingAndNeverModifies) {
  struct Case {
    const char* name;
    bool insert;
    bool primary;
    bool readOnly;
    bool modified;
  };
  const Case cases[] = {
      {"primary, inserting", true, true, false, false},
      {"primary, editing", false, true, true, false},
      {"plain, editing", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (TCustomEdit* control : std::initializer_list<TCustomEdit*>{edit, memo}) {
      const TValidateConstants validation = c.primary ? TValidateConstants{vcPrimary} : TValidateConstants{};
      edit->SetValidation(validation);
      memo->SetValidation(validation);
      if (c.insert) {
        data->dataSet->Append();
      } else {
        data->dataSet->Edit();
      }
      data->dataSource->RetrieveEditors();
      EXPECT_EQ(control->ReadOnly(), c.readOnly);
      TypeInto(control, u"7");
      EXPECT_EQ(data->dataSource->Modified(), c.modified);
      data->dataSet->Cancel();
      data->dataSource->SetModified(false);
    }
  }
  edit->SetValidation({vcPrimary});
  EXPECT_FALSE(edit->Nullable());
  edit->SetNullable(true);
  EXPECT_FALSE(edit->Nullable()) << "a key is never null";
}

// Freeing the data source before its controls leaves them unbound; a retrieve shows nothing.
TEST_F(BindingRulesTest, DataSourceFreedFirst_LeavesDataSourceNil) {
  data->dataSource->RetrieveEditors();
  EXPECT_EQ(edit->Text(), u"Cliente 1");
  delete data->dataSource;
  data->dataSource = nullptr;
  EXPECT_EQ(edit->DataSource(), nullptr);
  EXPECT_EQ(memo->DataSource(), nullptr);
  edit->RetrieveField();
  EXPECT_EQ(edit->Text(), u"");
}

// Colours: the usable colour follows the control's Color, the unusable one its parent's until
// set; clInfoBk while focused and usable.
TEST_F(BindingRulesTest, Colours_FollowStateParentAndFocus) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetColor(clBtnFace);
  auto* e = new TNqEdit(form);
  e->SetParent(panel);
  auto* combo = new TNqComboBox(form);
  combo->SetParent(panel);
  EXPECT_EQ(e->EnabledColor(), clWindow);
  e->SetColor(clYellow);
  EXPECT_EQ(e->EnabledColor(), clYellow);

  panel->SetColor(clGray);
  EXPECT_EQ(e->DisabledColor(), clGray) << "taken from the parent";
  e->SetReadOnly(true);
  EXPECT_EQ(e->Color(), clGray);
  e->SetDisabledColor(clRed);
  EXPECT_FALSE(e->ParentDisabledColor());
  EXPECT_EQ(e->Color(), clRed) << "the edit shows a new disabled colour at once";
  panel->SetColor(clBlue);
  EXPECT_EQ(e->DisabledColor(), clRed);
  e->SetReadOnly(false);
  EXPECT_EQ(e->Color(), clYellow);
  e->SetEnabled(false);
  EXPECT_EQ(e->Color(), clRed);
  e->SetEnabled(true);

  e->SetFocus();
  EXPECT_EQ(e->Color(), clInfoBk);
  other->SetFocus();
  EXPECT_EQ(e->Color(), clYellow);
  EXPECT_EQ(e->EnabledColor(), clYellow) << "the focus colour is not taken as the usable one";

  combo->SetReadOnly(true);
  EXPECT_EQ(combo->Color(), combo->DisabledColor());
  combo->SetFocus();
  EXPECT_EQ(combo->Color(), combo->DisabledColor()) << "read-only: no focus colour";
}

// Edit definitions: names unique per collection (never compared with the item itself), the
// last created wins across collections, and the edit finds its definition by name.
TEST(EditDefsTest, NamesAndLookup) {
  TCollection a([](TCollection* c) { return new TNqEditDefItem(c); });
  TCollection b([](TCollection* c) { return new TNqEditDefItem(c); });
  auto* cpf = static_cast<TNqEditDefItem*>(a.Add());
  cpf->SetName(u"Cpf");
  auto* date = static_cast<TNqEditDefItem*>(a.Add());
  date->SetName(u"Data");

  EXPECT_NO_THROW(cpf->SetName(u"CPF")) << "its own name in other case";
  EXPECT_EQ(cpf->Name(), u"CPF");
  try {
    date->SetName(u"cpf");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Duplicate EditDef name");
  }
  EXPECT_EQ(date->Name(), u"Data");

  auto* later = static_cast<TNqEditDefItem*>(b.Add());
  EXPECT_NO_THROW(later->SetName(u"cpf")) << "another collection";
  TNqEdit edit(nullptr);
  edit.SetEditDef(u"Cpf");
  EXPECT_EQ(edit.EditDefObject(), later) << "the last created wins";
  b.Clear();
  EXPECT_EQ(edit.EditDefObject(), cpf);
  edit.SetEditDef(u"");
  EXPECT_EQ(edit.EditDefObject(), nullptr);
}

// Assigning copies formats and handlers but not the name; another class is refused.
TEST(EditDefsTest, AssignCopiesAllButTheName) {
  TCollection a([](TCollection* c) { return new TNqEditDefItem(c); });
  auto* source = static_cast<TNqEditDefItem*>(a.Add());
  source->SetName(u"Origem");
  source->SetDisplayFormat(u"99/99;0; ");
  source->OnFormatText = [](TObject*, String& text) { text = u"formatado"; };
  auto* target = static_cast<TNqEditDefItem*>(a.Add());
  target->SetName(u"Destino");
  target->Assign(source);
  EXPECT_EQ(target->Name(), u"Destino");
  EXPECT_EQ(target->DisplayFormat(), u"99/99;0; ");
  EXPECT_TRUE(target->HasSeveralFormats());
  String text = u"x";
  target->FormatText(nullptr, text);
  EXPECT_EQ(text, u"formatado");
  TCollectionItem plain(nullptr);
  EXPECT_ANY_THROW(target->Assign(&plain));
}

// An edit definition's validation: a silent abort refuses with its message and takes the focus
// back; any other exception passes on.
TEST_F(BindingRulesTest, EditDefValidation_RefusesWithItsMessage) {
  TCollection defs([](TCollection* c) { return new TNqEditDefItem(c); });
  auto* def = static_cast<TNqEditDefItem*>(defs.Add());
  def->SetName(u"Codigo");
  edit->SetEditDef(u"codigo");
  EXPECT_TRUE(edit->ValidateText()) << "no handler";

  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  presenter.Press(u"OK");
  def->OnValidate = [](TObject*) { throw EAbort(u"Código inválido."); };
  other->SetFocus();
  EXPECT_FALSE(edit->ValidateText());
  EXPECT_EQ(presenter.Last().Message, u"Código inválido.");
  EXPECT_EQ(form->FocusedControl(), edit);

  def->OnValidate = [](TObject*) { throw EConvertError(u"falha"); };
  EXPECT_THROW(edit->ValidateText(), EConvertError);
}
