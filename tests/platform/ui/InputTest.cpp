// Headless keyboard input: shortcut dispatch, key preview and keys the control keeps, caret and
// selection of edits, the masked-edit model, and focus changes made from exit handlers.
#include <gtest/gtest.h>

#include <vector>

#include "ScriptedPresenter.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InputDriver.h"
#include "platform/ui/StdCtrls.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    form = new TForm(app.Get());
    first = Add<TEdit>(u"First");
    second = Add<TEdit>(u"Second");
    third = Add<TEdit>(u"Third");
  }
  template <class T>
  T* Add(const String& name) {
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(form);
    c->OnEnter = [this, c](TObject*) { events.push_back(u"enter " + c->Name()); };
    c->OnExit = [this, c](TObject*) { events.push_back(u"exit " + c->Name()); };
    return c;
  }
  TInputDriver Input() { return TInputDriver(*form); }

  ScopedApplication app;
  TForm* form = nullptr;
  TEdit* first = nullptr;
  TEdit* second = nullptr;
  TEdit* third = nullptr;
  std::vector<String> events;
};

}  // namespace

// Who gets a key: an enabled action with its shortcut first, then the form when it previews
// keys, then the focused control, then dialog navigation unless the control keeps the key.
TEST_F(InputTest, KeyRouting_ShortcutsThenPreviewThenControlThenNavigation) {
  auto* list = new TActionList(form);
  auto* action = new TAction(form);
  action->SetActionList(list);
  action->SetShortCut(ShortCut(VK_F9, 0));
  std::vector<String> got;
  action->OnExecute = [&](TObject*) { got.push_back(u"action"); };
  form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { got.push_back(u"form"); };
  first->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { got.push_back(u"control"); };
  struct Case {
    const char* name;
    std::uint16_t key;
    TShiftState shift;
    bool preview;
    bool actionEnabled;
    std::vector<String> expected;
    TEdit* focusedAfter;
  };
  const Case cases[] = {
      {"shortcut", VK_F9, 0, true, true, {u"action"}, first},
      {"disabled action", VK_F9, 0, false, false, {u"control"}, first},
      {"other modifiers", VK_F9, ssCtrl, false, true, {u"control"}, first},
      {"key preview", VK_F11, 0, true, true, {u"form", u"control"}, first},
      {"tab navigates", VK_TAB, 0, false, true, {u"control"}, second},
      {"edit keeps the arrows", VK_RIGHT, 0, false, true, {u"control"}, first},
  };
  form->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    first->SetFocus();
    got.clear();
    form->SetKeyPreview(c.preview);
    action->SetEnabled(c.actionEnabled);
    Input().PressKey(c.key, c.shift);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(Input().Focused(), c.focusedAfter);
  }
  delete action;
  EXPECT_EQ(list->ActionCount(), 0) << "a freed action leaves its list";
}

// A released key goes to the previewing form first; a key the form clears goes no further.
TEST_F(InputTest, KeyRelease_PreviewThenControl) {
  std::vector<String> got;
  form->OnKeyUp = [&](TObject*, std::uint16_t& key, TShiftState) {
    got.push_back(u"form");
    if (key == VK_ESCAPE) key = 0;
  };
  first->OnKeyUp = [&](TObject*, std::uint16_t&, TShiftState) { got.push_back(u"control"); };
  struct Case {
    const char* name;
    std::uint16_t key;
    bool preview;
    std::vector<String> expected;
  };
  const Case cases[] = {
      {"no preview", VK_CONTROL, false, {u"control"}},
      {"preview", VK_CONTROL, true, {u"form", u"control"}},
      {"cleared by the form", VK_ESCAPE, true, {u"form"}},
  };
  form->Show();
  first->SetFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    got.clear();
    form->SetKeyPreview(c.preview);
    form->SimulateKeyUp(c.key);
    EXPECT_EQ(got, c.expected);
  }
}

// Typing replaces the selection at the caret; Backspace and Delete work on either side of it.
TEST_F(InputTest, EditCaretAndSelection) {
  form->Show();
  first->SetText(u"abcd");
  EXPECT_EQ(first->SelStart(), 4) << "setting the text puts the caret after it";
  first->SetSelStart(1);
  first->SetSelLength(2);
  EXPECT_EQ(first->SelText(), u"bc");
  Input().Type(u"X");
  EXPECT_EQ(first->Text(), u"aXd");
  EXPECT_EQ(first->SelStart(), 2);
  Input().Type(u"\b");
  EXPECT_EQ(first->Text(), u"ad");
  Input().PressKey(VK_DELETE);
  EXPECT_EQ(first->Text(), u"a");
  Input().PressKey(VK_HOME);
  Input().PressKey(VK_RIGHT, ssShift);
  EXPECT_EQ(first->SelText(), u"a");
  first->SetMaxLength(2);
  first->SelectAll();
  Input().Type(u"123");
  EXPECT_EQ(first->Text(), u"12") << "within MaxLength";
  first->SetReadOnly(true);
  Input().Type(u"z");
  EXPECT_EQ(first->Text(), u"12");
}

// The masked edit keeps one character per mask position; typing fills the input positions and
// skips literals; what does not fit beeps.
TEST_F(InputTest, MaskedEditModel) {
  auto* masked = new TMaskEdit(form);
  masked->SetParent(form);
  form->Show();
  masked->SetEditMask(u"99/99/9999;1;_");
  EXPECT_EQ(masked->EditText(), u"__/__/____");
  EXPECT_FALSE(masked->IsMaskComplete());
  masked->SetFocus();
  masked->SetSelStart(0);
  const int beeps = BeepCount();
  Input().Type(u"1205a2026");
  EXPECT_EQ(BeepCount(), beeps + 1) << "the letter beeped";
  EXPECT_EQ(masked->EditText(), u"12/05/2026");
  EXPECT_TRUE(masked->IsMaskComplete());
  EXPECT_EQ(masked->TextWithoutLiterals(), u"12052026");
  EXPECT_EQ(masked->MaskedText(), u"12/05/2026");
  Input().Type(u"9");
  EXPECT_EQ(BeepCount(), beeps + 2) << "no input position left";
  Input().Type(u"\b\b");
  EXPECT_EQ(masked->EditText(), u"12/05/20__");
  masked->SetSelStart(2);
  Input().Type(u"7");
  EXPECT_EQ(masked->EditText(), u"12/75/20__") << "the literal is skipped";

  masked->SetEditMask(u"999\\-9999;0; ");
  masked->SetText(u"123-4567");
  EXPECT_EQ(masked->MaskedText(), u"1234567") << "literals not saved";
}

// A control whose exit moves the focus elsewhere is not told to exit again; a dialog shown
// from an exit handler does not take the focus change over when it closes.
TEST_F(InputTest, FocusChangesFromExitHandlers) {
  form->Show();
  first->OnExit = [&](TObject*) {
    events.push_back(u"exit First");
    third->SetFocus();
  };
  events.clear();
  second->SetFocus();
  EXPECT_EQ(events, (std::vector<String>{u"exit First", u"enter Third"}));
  EXPECT_EQ(Input().Focused(), third);

  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  presenter.CloseBox();
  third->OnExit = [&](TObject*) {
    events.push_back(u"exit Third");
    TForm dialog(nullptr);
    dialog.ShowModal();
    third->SetFocus();
  };
  events.clear();
  second->SetFocus();
  EXPECT_EQ(events, (std::vector<String>{u"exit Third"}));
  EXPECT_EQ(Input().Focused(), third);
}
