/*
 * Checks the calculator at two levels: key by key on a bare TNkCalculation, and through the window
 * that TNkCalculator opens. In the first group, keys update the History lines and the entry cNum,
 * and the tests compare both. In the second group the same calculation is fed by typed characters,
 * button clicks and a history line editor, and its result goes back to the edit that started it if
 * that edit is writable. The last test reaches the window through an action bound to F11.
 */
#include "framework/ui/NkCalculator.h"

#include <gtest/gtest.h>

#include "ScriptedPresenter.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqEdit.h"
#include "platform/ui/StdCtrls.h"

namespace {

std::vector<String> Lines(std::initializer_list<const char16_t*> lines) {
  std::vector<String> out;
  for (const char16_t* line : lines) out.emplace_back(line);
  return out;
}

// Percent depends on the pending operator and also finishes the calculation. After "+" it takes a
// share of the running total, 200 * 10 / 100 = 20, giving 220; after "*" it becomes the factor
// 0,10, so 50 gives 5. Division by zero yields 0,00 instead of failing.
TEST(CalculationTest, KeySequencesBuildTheHistoryAndTheEntry) {
  const struct {
    const char16_t* keys;
    std::vector<String> history;
    const char16_t* entry;
  } cases[] = {
      {u"2+3=", Lines({u"+2,00", u"+3,00", u"=5,00"}), u"5,00"},
      {u"200+10%", Lines({u"+200,00", u"+20,00", u"=220,00"}), u"220,00"},
      {u"50*10%", Lines({u"+50,00", u"*0,10", u"=5,00"}), u"5,00"},
      // An operator typed twice only replaces the pending one.
      {u"5+-3=", Lines({u"+5,00", u"-3,00", u"=2,00"}), u"2,00"},
      {u"8/0=", Lines({u"+8,00", u"/0,00", u"=0,00"}), u"0,00"},
      // A digit after "=" starts anew under a separator line.
      {u"2+3=4", Lines({u"+2,00", u"+3,00", u"=5,00", u"_"}), u"4"},
      {u"2+3=4+1=", Lines({u"+2,00", u"+3,00", u"=5,00", u"_", u"+4,00", u"+1,00", u"=5,00"}), u"5,00"},
      {u"1,,5.2", Lines({}), u"1,52"},
      {u"12\bd7", Lines({}), u"7"},
      {u"4x", Lines({}), u"0,25"},
      {u"4|", Lines({}), u"-4,00"},
      {u"9E", Lines({}), u""},
      {u"2+3=c", Lines({}), u"0,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.keys));
    // A new calculation per case, so no history or pending operator carries over. In the entry,
    // comma and point both start the decimals and later ones are ignored; backspace drops a digit,
    // "d" clears, "x" inverts and "|" changes the sign.
    TNkCalculation calc;
    for (const char16_t* k = c.keys; *k; ++k) calc.Key(*k);
    EXPECT_EQ(calc.History, c.history);
    EXPECT_EQ(calc.cNum, c.entry);
  }
}

TEST(CalculationTest, EnterCommitsEscapeClosesSpaceEdits) {
  TNkCalculation calc;
  EXPECT_EQ(calc.Key(u'7'), TCalcKeyResult::None);
  // Key formats the entry itself but only reports Enter, Space and Escape through its result;
  // acting on them is left to the window.
  EXPECT_EQ(calc.Key(u'\r'), TCalcKeyResult::Commit);
  EXPECT_EQ(calc.cNum, u"7,00");
  EXPECT_EQ(calc.Key(u' '), TCalcKeyResult::EditLine);
  EXPECT_EQ(calc.Key(27), TCalcKeyResult::Close);
}

TEST(CalculationTest, EditingAnOperandRecomputesEveryLine) {
  TNkCalculation calc;
  for (Char k : String(u"2+3=4*2=")) calc.Key(k);
  ASSERT_EQ(calc.History, Lines({u"+2,00", u"+3,00", u"=5,00", u"_", u"+4,00", u"*2,00", u"=8,00"}));
  // The index refers to History. The first block becomes 2 + 4 = 6, while the block after the
  // separator starts from its own first operand and stays at 8.
  EXPECT_TRUE(calc.ReplaceLine(1, u'+', u"4"));
  EXPECT_EQ(calc.History, Lines({u"+2,00", u"+4,00", u"=6,00", u"_", u"+4,00", u"*2,00", u"=8,00"}));
  EXPECT_TRUE(calc.ReplaceLine(5, u'/', u"0"));
  EXPECT_EQ(calc.History[6], u"=0,00");
  EXPECT_EQ(calc.cNum, u"0,00");
  EXPECT_TRUE(calc.bZap);
  EXPECT_FALSE(calc.ReplaceLine(2, u'+', u"1"));  // a result line
  // "%" is not accepted as a line's operator, even on an operand line.
  EXPECT_FALSE(calc.ReplaceLine(0, u'%', u"1"));
}

TEST(CalculationTest, MemoryKeysKeepTheirValueUntilCleared) {
  TNkCalculation calc;
  for (Char k : String(u"12")) calc.Key(k);
  calc.MemoryAdd();
  // The entry is still 12 after the first add, so the memory reaches 24.
  calc.MemoryAdd();
  EXPECT_TRUE(calc.MemoryShown());
  calc.Key(u'C');  // the history goes, the memory stays
  calc.MemoryRecall();
  EXPECT_EQ(calc.cNum, u"24,00");
  EXPECT_FALSE(calc.bZap);
  // The recalled 24 is the entry now, so subtracting it brings the memory to zero and the
  // indicator goes off.
  calc.MemorySubtract();
  EXPECT_FALSE(calc.MemoryShown());
}

class CalculatorWindowTest : public ::testing::Test {
 protected:
  ScopedApplication app_;
  TForm host_{nullptr};
  // Declared after host_, which its initialiser passes as owner; the fixture has no delete for it.
  TNkCalculator* calculator_ = new TNkCalculator(&host_);

  TNqEdit* Edit(const char16_t* text, bool readOnly) {
    auto* edit = new TNqEdit(&host_);
    edit->SetParent(&host_);
    edit->SetText(text);
    edit->SetReadOnly(readOnly);
    return edit;
  }
  // Characters go to the form, as typed keys would, not to a particular control.
  void Type(TCustomForm* form, StringView keys) {
    for (Char k : keys) form->SimulateChar(k);
  }
};

TEST_F(CalculatorWindowTest, EnterWritesBackOnlyIntoAWritableEdit) {
  TNqEdit* writable = Edit(u"2", false);
  // The edit's 2 becomes the first operand with "+" already pending, so typing 3 and Enter
  // completes 2 + 3.
  calculator_->Compute(writable, u'+');
  TfrmNkCalcul* window = calculator_->Calculator();
  EXPECT_TRUE(window->Visible());
  Type(window, u"3\r");
  EXPECT_EQ(writable->Text(), u"5,00");
  EXPECT_FALSE(window->Visible());

  TNqEdit* readOnly = Edit(u"-2", true);
  // The same window serves the second edit. Enter computes here too, but with nowhere to write the
  // result the window stays open and shows it.
  calculator_->Compute(readOnly, u'+');
  Type(window, u"3\r");
  // Another edit: a fresh history, its negative value taken with "-".
  EXPECT_EQ(window->Calculation().History, Lines({u"-2,00", u"+3,00", u"=1,00"}));
  EXPECT_EQ(readOnly->Text(), u"-2");
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->pnlDisplay->Caption(), u"1,00");
}

TEST_F(CalculatorWindowTest, KeypadAndHistoryEditorDriveTheSameCalculation) {
  calculator_->Invoke();
  TfrmNkCalcul* window = calculator_->Calculator();
  for (const char16_t* name : {u"spb2", u"spbAdd", u"spb3", u"spbEqual"}) window->Button(name)->Click();
  EXPECT_EQ(window->lbxHistorico->Items()->Count(), 3);
  EXPECT_EQ(window->pnlDisplay->Caption(), u"5,00");
  EXPECT_EQ(window->fList->Height(), 4 * 16);  // one item, grown by one per line

  // Space on the second line opens it; Enter in the editor applies the new operand.
  window->lbxHistorico->SetItemIndex(1);
  window->SimulateChar(u' ');
  ASSERT_TRUE(window->EditingLine());
  EXPECT_EQ(window->edtValor->Text(), u"3,00");
  EXPECT_EQ(window->edtSinal->Text(), u"+");
  window->edtValor->SetText(u"4");
  // While a line is being edited, Enter and Escape are sent to the list form, not to the
  // calculator window.
  window->fList->SimulateChar(u'\r');
  EXPECT_FALSE(window->EditingLine());
  EXPECT_EQ(window->lbxHistorico->Items()->Strings(1), u"+4,00");
  EXPECT_EQ(window->lbxHistorico->Items()->Strings(2), u"=6,00");
  EXPECT_EQ(window->pnlDisplay->Caption(), u"6,00");

  // Escape leaves the editor without applying.
  window->lbxHistoricoDblClick(window->lbxHistorico);
  window->edtValor->SetText(u"9");
  window->fList->SimulateChar(27);
  EXPECT_EQ(window->lbxHistorico->Items()->Strings(2), u"=6,00");

  // The display holds 6,00, so adding it makes the memory non-zero and the label appears.
  window->Button(u"spbMA")->Click();
  EXPECT_TRUE(window->lblMem->Visible());
  window->Button(u"spbMC")->Click();
  EXPECT_FALSE(window->lblMem->Visible());
  // With no line being edited, Escape closes the calculator and its history list together.
  window->SimulateChar(27);
  EXPECT_FALSE(window->Visible());
  EXPECT_FALSE(window->fList->Visible());
}

TEST_F(CalculatorWindowTest, F11InAFormGivenThePreviewActionOpensTheCalculator) {
  TForm preview(nullptr);
  AddPreviewCalculatorAction(&preview);
  TCalculatorAction* action = nullptr;
  // The action is found by walking the form's components, because the helper's call hands nothing
  // back here.
  for (int i = 0; i < preview.ComponentCount(); ++i)
    if (auto* a = dynamic_cast<TCalculatorAction*>(preview.Components(i))) action = a;
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->Calculator()->Name(), u"dclCalculator1");
  EXPECT_EQ(action->ShortCut(), VK_F11);
  preview.Show();
  preview.SimulateKey(VK_F11);
  EXPECT_TRUE(action->Calculator()->Calculator()->Visible());
  EXPECT_EQ(action->Calculator()->Calculator()->pnlDisplay->Caption(), u"0,00");
}

}  // namespace
