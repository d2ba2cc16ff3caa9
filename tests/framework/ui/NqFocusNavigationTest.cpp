/*
 * Checks moving the focus through a form in tab order, forwards and backwards, past page controls
 * and notebooks with pages out of sight. Build lays out one form, and its caller supplies the page
 * control, so the same layout serves for different stop rules. Listing the controls and moving the
 * focus are separate steps: the list holds controls that a move then passes over. Creation order
 * on the form gives the tab order the tests expect.
 */
#include "framework/ui/NqFocusNavigation.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScriptedPresenter.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

class StopPageControl : public TNqCustomPageControl {
 public:
  // The answer is fixed per object, so a test can choose whether inactive sheets are stops.
  StopPageControl(TComponent* owner, bool stop) : TNqCustomPageControl(owner), stop_(stop) {}
  bool GetTabSheetStop() const override { return stop_; }

 private:
  bool stop_;
};

class StopNotebook : public TNqCustomNotebook {
 public:
  using TNqCustomNotebook::TNqCustomNotebook;
  bool PageStop() const override { return true; }
};

// Form: Edit1, Pages (Sheet1 active: EditA; Sheet2 tab hidden: EditB; Sheet3: EditC), Edit2,
// an unnamed edit, RadioA (unchecked), RadioB (checked).
class FocusNavigationTest : public ::testing::Test {
 protected:
  // The parameter hides the member of the same name, hence this->pages. The sheets are kept in
  // page order, so sheets[1] is Sheet2.
  void Build(TPageControl* pages) {
    form = new TForm(app.Get());
    edit1 = Edit(form, u"Edit1");
    this->pages = pages;
    pages->SetName(u"Pages");
    pages->SetParent(form);
    // Without this the page control itself could take the focus between Edit1 and EditA.
    pages->SetTabStop(false);
    for (int i = 0; i < 3; ++i) {
      auto* sheet = new TTabSheet(form);
      sheet->SetName(u"Sheet" + IntToStr(i + 1));
      sheet->SetPageControl(pages);
      sheets.push_back(sheet);
    }
    editA = Edit(sheets[0], u"EditA");
    editB = Edit(sheets[1], u"EditB");
    editC = Edit(sheets[2], u"EditC");
    sheets[1]->SetTabVisible(false);
    pages->SetActivePage(sheets[0]);
    edit2 = Edit(form, u"Edit2");
    unnamed = Edit(form, u"");
    radioA = new TRadioButton(form);
    radioA->SetName(u"RadioA");
    radioA->SetParent(form);
    radioB = new TRadioButton(form);
    radioB->SetName(u"RadioB");
    radioB->SetParent(form);
    radioB->SetChecked(true);
    form->Show();
  }
  TEdit* Edit(TWinControl* parent, const String& name) {
    auto* e = new TEdit(form);
    e->SetName(name);
    e->SetParent(parent);
    return e;
  }
  ScopedApplication app;
  TForm* form = nullptr;
  TPageControl* pages = nullptr;
  std::vector<TTabSheet*> sheets;
  TEdit *edit1 = nullptr, *editA = nullptr, *editB = nullptr, *editC = nullptr, *edit2 = nullptr,
        *unnamed = nullptr;
  TRadioButton *radioA = nullptr, *radioB = nullptr;
};

TEST_F(FocusNavigationTest, NextRevealsSheetsSkipsHiddenTabsUnnamedAndUncheckedAndLeavesContainers) {
  Build(new TPageControl(nullptr));
  editA->SetFocus();
  ASSERT_TRUE(FocusNextControl(editA));
  EXPECT_TRUE(editC->Focused()) << "Sheet2's tab is hidden: passed over";
  EXPECT_EQ(pages->ActivePage(), sheets[2]);
  ASSERT_TRUE(FocusNextControl(editC));
  EXPECT_TRUE(edit2->Focused()) << "past the last sheet, on after the page control";
  ASSERT_TRUE(FocusNextControl(edit2));
  EXPECT_TRUE(radioB->Focused()) << "the unnamed edit and the unchecked radio button are passed";
  // There is no wrap to the first control: after the last stop the answer is false.
  EXPECT_FALSE(FocusNextControl(radioB));
  // The search starts from the control passed in, not from the focused one, which is still radioB
  // here.
  ASSERT_TRUE(FocusPriorControl(edit2));
  EXPECT_TRUE(editC->Focused()) << "backwards, a container is searched from its last child";
  ASSERT_TRUE(FocusPriorControl(editC));
  EXPECT_TRUE(editA->Focused());
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
}

TEST_F(FocusNavigationTest, FrameworkPageControlsDecideWhetherInactiveSheetsAreStops) {
  Build(new StopPageControl(nullptr, false));
  ASSERT_TRUE(FocusNextControl(editA));
  EXPECT_TRUE(edit2->Focused()) << "no inactive sheet is a stop";
  std::vector<TWinControl*> list;
  ListControlsInTabOrder(form, list);
  std::vector<String> names;
  for (TWinControl* c : list) names.push_back(c->Name());
  // Sheet2 and Sheet3 are missing together with their edits. The containers, the unnamed edit and
  // the unchecked radio button are listed, so it is the focus move that passes over them.
  EXPECT_EQ(names, (std::vector<String>{u"Edit1", u"Pages", u"Sheet1", u"EditA", u"Edit2", u"", u"RadioA",
                                        u"RadioB"}));
}

TEST_F(FocusNavigationTest, HiddenNotebookPagesAreListedWhenTheNotebookSaysSoButNeverEntered) {
  form = new TForm(app.Get());
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    TNotebook* book = framework ? new StopNotebook(form) : new TNotebook(form);
    book->SetName(u"Book");
    book->SetParent(form);
    TEdit* first = Edit(book->AddPage(u"P1"), u"First");
    Edit(book->AddPage(u"P2"), u"Second");
    form->Show();
    std::vector<TWinControl*> list;
    ListControlsInTabOrder(book, list);
    // Two pages with one edit each make 4 entries; the plain notebook lists just the shown page
    // and its edit, which makes 2. The notebook itself is not counted.
    EXPECT_EQ(list.size(), framework ? 4u : 2u);
    first->SetFocus();
    EXPECT_FALSE(FocusNextControl(first)) << "a page that is not shown is not visible";
    EXPECT_EQ(book->ActivePage(), u"P1");
    // The next round builds a notebook of the same name on the same form.
    delete book;
  }
}

TEST_F(FocusNavigationTest, SafeSetFocusAnswersTrueForWhatCannotTakeTheFocus) {
  Build(new TPageControl(nullptr));
  // True here means that no control refused to give up the focus, not that the edit has it. A
  // caller that needs to know must ask Focused.
  EXPECT_TRUE(SafeSetFocus(editB));  // on a hidden sheet
  EXPECT_FALSE(editB->Focused());
  // Taking the focus back during its own exit is how a control refuses to be left, for example
  // after a failed check.
  edit1->OnExit = [&](TObject*) { edit1->SetFocus(); };
  edit1->SetFocus();
  EXPECT_FALSE(SafeSetFocus(edit2)) << "the control being left kept the focus";
  edit1->OnExit = nullptr;
  // Unlike SafeSetFocus, this brings the sheet to the front first, even one whose tab is hidden.
  // The handler is removed before, or edit1 would hold on to the focus.
  EXPECT_TRUE(RevealAndFocusControl(editB));
  EXPECT_EQ(pages->ActivePage(), sheets[1]);
  EXPECT_TRUE(editB->Focused());
}

}  // namespace
