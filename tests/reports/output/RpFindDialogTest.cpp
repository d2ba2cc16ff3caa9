// The find dialog: its controls and texts, the options read from and written to its boxes and
// direction, the find button handing the search to OnFind or telling the user nothing was
// found, and the dialog hiding on Esc, Cancel and deactivation.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ScriptedPresenter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StdCtrls.h"
#include "reports/engine/RpConsts.h"
#include "reports/output/RpFindDialog.h"
#include "OutputTestSupport.h"

namespace {

// Members are built in the order they are declared and destroyed in reverse, so the dialog comes
// up with the texts, the application and the presenter in place and goes away before them.
// GoogleTest builds a new fixture for each test, so no dialog state passes from one to the next.
class FindDialogTest : public ::testing::Test {
 protected:
  // The body of a destructor runs before the members are destroyed, so the cursor is put back
  // while application_ still exists.
  ~FindDialogTest() override { Screen()->SetCursor(crDefault); }

  PortugueseTexts texts_;  // before the dialog is built
  ScopedApplication application_;
  ScriptedPresenter presenter;
  ScopedPresenter scoped_{presenter};
  TfrmRpFindDialog dialog;
};

TEST_F(FindDialogTest, ControlsCarryTheLocaleTextsBoundsAndTabOrder) {
  EXPECT_EQ(dialog.Caption(), u"Procurar");
  EXPECT_EQ(dialog.ClientWidth(), 367);
  EXPECT_EQ(dialog.ClientHeight(), 94);
  EXPECT_EQ(dialog.BorderIcons(), static_cast<TBorderIcons>(biSystemMenu));
  EXPECT_EQ(dialog.BorderStyle(), bsDialog);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_EQ(dialog.TextToFind(), u"");
  struct Case {
    TControl* control;
    String caption;
    TRect bounds;
  } cases[] = {
      {dialog.LabelTextToFind, u"Te&xto:", Bounds(8, 16, 30, 13)},
      {dialog.EditTextToFind, u"", Bounds(48, 12, 229, 21)},
      {dialog.BitBtnFindNext, u"&Próxima", Bounds(284, 12, 75, 21)},
      {dialog.BitBtnCancel, u"Cancelar", Bounds(284, 36, 75, 21)},
      {dialog.CheckBoxWholeWords, u"Palavras &inteiras", Bounds(8, 44, 133, 17)},
      {dialog.CheckBoxMatchCase, u"Diferenciar &maiúsculas de minúsculas", Bounds(8, 64, 193, 17)},
      {dialog.RadioGroupDirection, u" Direção ", Bounds(204, 36, 73, 49)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.control->Name()));
    EXPECT_EQ(c.control->Caption(), c.caption);
    EXPECT_EQ(c.control->Left(), c.bounds.Left);
    EXPECT_EQ(c.control->Top(), c.bounds.Top);
    if (c.control != dialog.LabelTextToFind) { EXPECT_EQ(c.control->BoundsRect(), c.bounds); }  // sized to its text
    EXPECT_EQ(c.control->Owner(), &dialog);
  }
  // Text() ends each item with a line break, the last one included. Index 1 is the second item, so
  // a new dialog searches downwards.
  EXPECT_EQ(dialog.GetDirectionItems()->Text(), u"A&cima\r\nA&baixo\r\n");
  EXPECT_EQ(dialog.GetDirectionIndex(), 1);
  EXPECT_TRUE(dialog.BitBtnFindNext->Default());
  EXPECT_TRUE(dialog.BitBtnCancel->Cancel());
  using TabList = std::vector<TWinControl*>;
  EXPECT_EQ(dialog.TabList(), (TabList{dialog.EditTextToFind, dialog.BitBtnFindNext, dialog.BitBtnCancel,
                                       dialog.CheckBoxWholeWords, dialog.CheckBoxMatchCase,
                                       dialog.RadioGroupDirection}));
}

TEST_F(FindDialogTest, OptionsFollowTheBoxesAndTheDirection) {
  EXPECT_EQ(dialog.Options(), 0u);
  dialog.CheckBoxWholeWords->SetChecked(true);
  dialog.CheckBoxMatchCase->SetChecked(true);
  dialog.SetDirectionIndex(0);
  EXPECT_EQ(dialog.Options(), foWholeWords | foMatchCase | foFindBackward);

  // SetOptions must overwrite, not add. The first row starts with both boxes set by the lines
  // above and has to clear them; the last row has to clear the whole-words box and move the
  // direction from 0 back to 1, the index that adds no flag.
  struct Case {
    TRpFindOptions options;
    bool wholeWords, matchCase;
    int direction;
  } cases[] = {{foFindBackward, false, false, 0},
               {foMatchCase, false, true, 1},
               {foWholeWords | foFindBackward, true, false, 0},
               {0, false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    dialog.SetOptions(c.options);
    EXPECT_EQ(dialog.CheckBoxWholeWords->Checked(), c.wholeWords);
    EXPECT_EQ(dialog.CheckBoxMatchCase->Checked(), c.matchCase);
    EXPECT_EQ(dialog.GetDirectionIndex(), c.direction);
    EXPECT_EQ(dialog.Options(), c.options);
  }
}

TEST_F(FindDialogTest, WithoutAHandlerNothingIsFoundAndTheDialogHides) {
  dialog.Show();
  // The message box comes up inside SimulateClick, so its answer has to be queued before the
  // click.
  presenter.AnswerMessageBox(IDOK);
  dialog.BitBtnFindNext->SimulateClick();
  EXPECT_TRUE(presenter.Last().IsMessageBox);
  EXPECT_EQ(presenter.Last().Message, u"Não encontrado");
  EXPECT_FALSE(dialog.Visible());
}

TEST_F(FindDialogTest, EnterFindsThroughTheHandlerAndTheDialogStaysOpen) {
  struct Call {
    String text;
    TRpFindOptions options;
    TCursor cursor;
  };
  std::vector<Call> calls;
  bool answer = true;
  // The lambda holds answer by reference, so changing the variable later changes the result
  // without setting OnFind again. The cursor is recorded inside the call because the hourglass is
  // gone once the search returns.
  dialog.OnFind = [&](TObject* sender, const String& text, TRpFindOptions options, bool& found) {
    EXPECT_EQ(sender, &dialog);
    EXPECT_FALSE(found);
    calls.push_back({text, options, Screen()->Cursor()});
    found = answer;
  };
  dialog.SetOptions(foMatchCase);
  dialog.Show();
  // The letters are sent to the dialog, not to a control, so the edit box needs the focus first.
  // Enter then reaches the find button because that button is the default one.
  dialog.EditTextToFind->SetFocus();
  for (Char c : String(u"Total")) dialog.SimulateChar(c);
  dialog.SimulateKey(VK_RETURN);
  dialog.SimulateKey(VK_RETURN);  // the next match
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, u"Total");
  EXPECT_EQ(calls[0].options, foMatchCase);
  EXPECT_EQ(calls[0].cursor, crHourGlass);
  EXPECT_EQ(Screen()->Cursor(), crDefault);
  EXPECT_TRUE(dialog.Visible());
  EXPECT_TRUE(presenter.Shown().empty());

  answer = false;  // the last match was passed
  presenter.AnswerMessageBox(IDOK);
  dialog.SimulateKey(VK_RETURN);
  EXPECT_EQ(presenter.Last().Message, u"Não encontrado");
  EXPECT_FALSE(dialog.Visible());
}

TEST_F(FindDialogTest, AFailingHandlerRestoresTheCursorAndShowsNoMessage) {
  dialog.OnFind = [](TObject*, const String&, TRpFindOptions, bool&) { throw std::runtime_error("falhou"); };
  dialog.Show();
  // The click method is called directly, so nothing stands between the throw and the check. The
  // dialog stays visible because the exception leaves the method before the steps for a failed
  // search, the message and the hiding.
  EXPECT_THROW(dialog.BitBtnFindNextClick(&dialog), std::runtime_error);
  EXPECT_EQ(Screen()->Cursor(), crDefault);
  EXPECT_TRUE(presenter.Shown().empty());
  EXPECT_TRUE(dialog.Visible());
}

TEST_F(FindDialogTest, EscCancelAndAnotherActiveWindowHideTheDialogAndKeepItsSettings) {
  // The dialog needs a second window that can take over the activation when it hides.
  TForm preview(nullptr);
  preview.Show();
  struct Case {
    const char* name;
    std::function<void()> action;
  } cases[] = {
      {"Esc", [&] { dialog.SimulateKey(VK_ESCAPE); }},
      {"Cancel", [&] { dialog.BitBtnCancel->SimulateClick(); }},
      {"deactivation", [&] { preview.Show(); }},
  };
  // The action of the previous case has hidden the dialog, so each round shows it again. The check
  // that it is active matters for the last case, where showing the preview must take the
  // activation away.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.Show();
    dialog.SetTextToFind(u"Saldo");
    dialog.SetOptions(foWholeWords);
    ASSERT_TRUE(dialog.Active());
    c.action();
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(preview.Active());
    EXPECT_EQ(dialog.TextToFind(), u"Saldo");
    EXPECT_EQ(dialog.Options(), foWholeWords);
  }
}

}  // namespace
