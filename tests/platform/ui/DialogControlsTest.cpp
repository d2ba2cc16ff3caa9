// Controls of dialogs: the combo box (selection by program, keyboard and pick), the radio group,
// the save-file dialog as a presenter request, and forms that cancel when unattended.
#include <gtest/gtest.h>

#include <vector>

#include "ScriptedPresenter.h"
#include "platform/Strings.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StdCtrls.h"

namespace {

class DialogControlsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the application exists before the body runs
  // and goes away only after the forms and presenters local to that body are destroyed.
  ScopedApplication application_;
};

TEST_F(DialogControlsTest, ComboBoxSelectionByProgramFiresNoChangeAndFollowsItems) {
  TComboBox box(nullptr);
  int changes = 0;
  box.OnChange = [&](TObject*) { ++changes; };
  box.Items()->Add(u"Um");
  box.Items()->Add(u"Dois");
  box.Items()->Add(u"Três");
  EXPECT_EQ(box.ItemIndex(), -1);
  box.SetItemIndex(2);
  EXPECT_EQ(box.Text(), u"Três");
  box.SetItemIndex(3);  // outside: none
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Text(), u"");
  box.SetItemIndex(2);
  // Index 2 was selected again just before this, because the out-of-range call had left nothing
  // selected and the deletion has to hit the selected item.
  box.Items()->Delete(2);  // the selected item goes
  EXPECT_EQ(box.ItemIndex(), -1);
  // Two items are left after the deletion, so 1 is the last valid index, and Clear runs with a
  // selection to lose.
  box.SetItemIndex(1);
  box.Items()->Clear();
  EXPECT_EQ(box.ItemIndex(), -1);
  // The one counter covers every SetItemIndex call as well as the Delete and the Clear, even where
  // they dropped the selection.
  EXPECT_EQ(changes, 0);
}

TEST_F(DialogControlsTest, ComboBoxKeysAndPicksMoveTheSelection) {
  TForm form(nullptr);
  auto* box = new TComboBox(&form);
  box->SetParent(&form);
  box->SetStyle(csDropDownList);
  // This count also shows up as the page step in the cases below: VK_NEXT goes from 1 to 4 and
  // VK_PRIOR from 9 to 6.
  box->SetDropDownCount(3);
  for (int i = 0; i < 10; ++i) box->Items()->Add(IntToStr(i));
  std::vector<int> changes;
  box->OnChange = [&](TObject*) { changes.push_back(box->ItemIndex()); };
  form.Show();
  box->SetFocus();
  // The cases share one box and depend on their order, since each starts at the index the one
  // before it left, beginning with -1.
  struct Case {
    std::uint16_t key;
    int index;
  } cases[] = {{VK_DOWN, 0}, {VK_RIGHT, 1}, {VK_NEXT, 4}, {VK_UP, 3}, {VK_END, 9},
               {VK_DOWN, 9},  // already the last: no change
               {VK_PRIOR, 6}, {VK_HOME, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    form.SimulateKey(c.key);
    EXPECT_EQ(box->ItemIndex(), c.index);
    EXPECT_TRUE(box->Focused());  // the arrows did not move the focus on
  }
  // Eight keys give seven entries, because the second VK_DOWN found the box at 9 already. The
  // handler reads ItemIndex itself, so the new index must be in place before OnChange fires.
  EXPECT_EQ(changes, (std::vector<int>{0, 1, 4, 3, 9, 6, 0}));

  changes.clear();
  box->SetDroppedDown(true);
  box->SimulateSelect(5);
  EXPECT_FALSE(box->DroppedDown());
  box->SimulateSelect(5);  // the same item again
  // Only the first pick, from 0 to 5, is reported.
  EXPECT_EQ(changes, std::vector<int>{5});
  EXPECT_EQ(box->Text(), u"5");
}

TEST_F(DialogControlsTest, ComboBoxKeyHandlerMaySwallowAKey) {
  TForm form(nullptr);
  auto* box = new TComboBox(&form);
  box->SetParent(&form);
  box->Items()->Add(u"a");
  box->Items()->Add(u"b");
  // The key arrives by reference. Setting it to 0 keeps the box from acting on it, so the index
  // stays at -1 instead of moving to the first item.
  box->OnKeyDown = [](TObject*, std::uint16_t& key, TShiftState) {
    if (key == VK_DOWN) key = 0;
  };
  form.Show();
  box->SetFocus();
  form.SimulateKey(VK_DOWN);
  EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(DialogControlsTest, RadioGroupChoosesOneOfItsButtons) {
  TForm form(nullptr);
  auto* group = new TRadioGroup(&form);
  group->SetParent(&form);
  int clicks = 0;
  group->OnClick = [&](TObject*) { ++clicks; };
  group->Items()->Add(u"Acima");
  group->Items()->Add(u"Abaixo");
  // An assertion that stops the test is needed here, since the buttons are dereferenced below.
  // Adding an item creates its button, and an index past the last one gives null.
  ASSERT_NE(group->Buttons(1), nullptr);
  EXPECT_EQ(group->Buttons(2), nullptr);
  EXPECT_EQ(group->Buttons(0)->Caption(), u"Acima");
  EXPECT_EQ(group->ItemIndex(), -1);

  group->SetItemIndex(1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  EXPECT_FALSE(group->Buttons(0)->Checked());
  EXPECT_EQ(clicks, 0);  // set by program

  form.Show();
  // A simulated click, unlike SetItemIndex, reports to the group's OnClick, and does so once
  // although two buttons change state.
  group->Buttons(0)->SimulateClick();
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_FALSE(group->Buttons(1)->Checked());
  EXPECT_EQ(clicks, 1);

  group->Items()->Add(u"Ambas");  // new buttons keep the choice
  EXPECT_TRUE(group->Buttons(0)->Checked());
  group->SetItemIndex(5);
  EXPECT_EQ(group->ItemIndex(), -1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(group->Buttons(i)->Checked());
  group->Items()->Clear();
  EXPECT_EQ(group->Buttons(0), nullptr);
}

TEST_F(DialogControlsTest, SaveDialogIsAPresenterRequest) {
  TSaveDialog dialog(nullptr);
  dialog.SetFilter(u"PDF (*.pdf)|*.pdf");
  dialog.SetFileName(u"/tmp/inicial.pdf");

  std::vector<String> log;
  SetPresenterLog([&](const String& line) { log.push_back(line); });
  EXPECT_FALSE(dialog.Execute());  // unattended: cancelled
  // The logger holds the local vector by reference, so it is removed as soon as the one call it
  // watches is over.
  SetPresenterLog(nullptr);
  EXPECT_EQ(dialog.FileName(), u"/tmp/inicial.pdf");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(u"PDF (*.pdf)|*.pdf"), String::npos);

  ScriptedPresenter presenter;
  ScopedPresenter scoped(presenter);
  // Answers are queued ahead of the Execute call that uses them up. A cancelled request must leave
  // the file name as it was.
  presenter.CancelSaveDialog();
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), u"/tmp/inicial.pdf");
  EXPECT_EQ(presenter.Last().ClassName, u"TSaveDialog");
  EXPECT_EQ(presenter.Last().Message, u"PDF (*.pdf)|*.pdf");
  EXPECT_EQ(presenter.Last().Details, u"/tmp/inicial.pdf");

  struct Case {
    const char16_t* defaultExt;
    const char16_t* answer;
    const char16_t* fileName;
  } cases[] = {{u"pdf", u"/tmp/rel", u"/tmp/rel.pdf"},
               {u".pdf", u"/tmp/rel", u"/tmp/rel.pdf"},
               {u".pdf", u"/tmp/rel.txt", u"/tmp/rel.txt"},
               {u"", u"/tmp/rel", u"/tmp/rel"}};
  // The default extension is added only to an answer that has none, with or without its leading
  // dot: "/tmp/rel" becomes "/tmp/rel.pdf" for both spellings, while "/tmp/rel.txt" is kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.answer));
    dialog.SetDefaultExt(c.defaultExt);
    presenter.AnswerSaveDialog(c.answer);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), c.fileName);
  }
  EXPECT_EQ(presenter.PendingSteps(), 0);
}

TEST_F(DialogControlsTest, UnattendedFormsAnswerWithTheirCancelButtonWhenAsked) {
  // No presenter is installed here, so ShowModal returns by itself: the default button's mrOk
  // normally, the cancel button's mrCancel once the form asks for it.
  for (bool cancelWhenUnattended : {false, true}) {
    SCOPED_TRACE(cancelWhenUnattended);
    TForm form(nullptr);
    auto* ok = new TButton(&form);
    ok->SetParent(&form);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = new TButton(&form);
    cancel->SetParent(&form);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    form.SetActiveControl(ok);  // even a focused OK is not pressed
    form.SetCancelWhenUnattended(cancelWhenUnattended);
    EXPECT_EQ(form.ShowModal(), cancelWhenUnattended ? mrCancel : mrOk);
  }
}

}  // namespace
