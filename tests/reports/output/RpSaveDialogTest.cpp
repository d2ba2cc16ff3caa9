// The save dialog: its controls, the formats it lists and the extension it applies, the pages
// it returns on OK, the chosen format becoming ChosenFilter, the system's save-file dialog
// behind its lookup button, the Page Down key and what Cancel and the unattended presenter
// leave.
#include <gtest/gtest.h>

#include "DialogSteps.h"
#include "OutputTestSupport.h"
#include "ScriptedPresenter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StdCtrls.h"
#include "reports/engine/RpConsts.h"
#include "reports/output/RpFilters.h"
#include "reports/output/RpPDFFilter.h"
#include "reports/output/RpSaveDialog.h"

namespace {

// Drives TRpSaveDialog through a scripted presenter and checks what it leaves behind: the file
// name, the page range and the chosen filter, which is shared state outside the dialog. The two
// stub filters draw nothing and serve only to fill, or stay out of, the format list. Tests queue
// their steps on the presenter first and then call Execute, which plays them against the open
// form. A filter has to exist before the list is loaded to be offered.
class TextFilter : public TRpCustomSaveFilter {
 public:
  explicit TextFilter(const String& ext) : TRpCustomSaveFilter(nullptr) {
    SetDisplayName(u"Texto");
    SetDefaultExt(ext);
  }

 protected:
  void DoBeginDoc() override {}
  void DoEndDoc() override {}
  void DoNewPage() override {}
  void DoDrawPage(TRpGraphicSurface*) override {}
};

// Derives from the print base instead of the save base, so the format list must leave it out, even
// while it is the chosen filter.
class PrintOnly : public TRpCustomPrintFilter {
 public:
  PrintOnly() : TRpCustomPrintFilter(nullptr) { SetDisplayName(u"Matricial"); }

 protected:
  void DoBeginDoc() override {}
  void DoEndDoc() override {}
  void DoNewPage() override {}
  void DoDrawPage(TRpGraphicSurface*) override {}
};

// Clears the chosen filter on both sides of each test, so a choice made in one test cannot
// preselect a format in the next.
class SaveDialogTest : public ::testing::Test {
 protected:
  SaveDialogTest() {
    SetChosenFilter(nullptr);
  }
  ~SaveDialogTest() override {
    SetChosenFilter(nullptr);
  }

  // Takes a pointer to member rather than a control, so a step can stand in a case table before
  // any dialog exists; the edit is looked up on the form the step is run against.
  static ScriptedPresenter::Step Type(TEdit* TRpSaveDialog::*editor, const String& text) {
    return TypeInto(editor, text);
  }

  // Members are built in this order and destroyed in reverse, so the Portuguese texts are in place
  // before the application and the presenter and outlast them both.
  PortugueseTexts texts_;
  ScopedApplication application_;
  ScriptedPresenter presenter;
};

// An extension without a dot gets one, so "pdf" gives *.pdf just as ".rpf" gives *.rpf. An empty
// extension gets no dot and leaves a bare *.
TEST(SaveFilterTextTest, DescribesThePatternAndDotsTheExtension) {
  EXPECT_EQ(SaveFilterText(u"BrumelReport", u".rpf"), u"BrumelReport (*.rpf)|*.rpf");
  EXPECT_EQ(SaveFilterText(u"Documento PDF", u"pdf"), u"Documento PDF (*.pdf)|*.pdf");
  EXPECT_EQ(SaveFilterText(u"Tudo", u""), u"Tudo (*)|*");
}

// Execute is not called here, so these are the values the constructor leaves, before any filter
// list or range is loaded into the controls.
TEST_F(SaveDialogTest, ControlsCarryTheirCaptionsBoundsAndTabOrder) {
  TRpSaveDialog dialog;
  EXPECT_EQ(dialog.Caption(), u"Salvar");
  EXPECT_EQ(dialog.ClientWidth(), 391);
  EXPECT_EQ(dialog.ClientHeight(), 224);
  EXPECT_EQ(dialog.BorderStyle(), bsDialog);
  EXPECT_EQ(dialog.Font()->Name(), u"MS Sans Serif");
  EXPECT_EQ(dialog.ActiveControl(), dialog.EditFileName);
  EXPECT_EQ(dialog.FileName(), u"");
  EXPECT_EQ(dialog.FromPage(), 1);
  // Without SetMaxPage the last page is 9999, and the editor for it stays empty rather than
  // showing that number.
  EXPECT_EQ(dialog.ToPage(), 9999);
  EXPECT_EQ(dialog.MaxPage(), 9999);
  EXPECT_EQ(dialog.SaveRange(), rprAllPages);

  // Bounds takes left, top, width and height, counted from the parent: EditFromPage at 88 inside a
  // group box at 12 lies 100 pixels from the dialog's left edge.
  struct Case {
    TControl* control;
    String caption;
    TRect bounds;
    TWinControl* parent;
  } cases[] = {
      {dialog.ComboBoxFilters, u"", Bounds(108, 12, 269, 21), &dialog},
      {dialog.EditFileName, u"", Bounds(108, 40, 249, 21), &dialog},
      {dialog.SpeedButtonLookup, u"...", Bounds(356, 40, 21, 21), &dialog},
      {dialog.GroupBoxPages, u" Intervalo de páginas ", Bounds(12, 68, 365, 101), &dialog},
      {dialog.RadioButtonPagesAll, u"Tudo", Bounds(8, 20, 113, 17), dialog.GroupBoxPages},
      {dialog.RadioButtonPagesInterval, u"Páginas", Bounds(8, 44, 61, 17), dialog.GroupBoxPages},
      {dialog.RadioButtonPagesSelect, u"Seleção", Bounds(8, 68, 73, 17), dialog.GroupBoxPages},
      {dialog.EditFromPage, u"1", Bounds(88, 44, 41, 21), dialog.GroupBoxPages},
      {dialog.EditToPage, u"", Bounds(160, 44, 41, 21), dialog.GroupBoxPages},
      {dialog.ButtonSave, u"Salvar", Bounds(220, 184, 75, 25), &dialog},
      {dialog.ButtonCancel, u"Cancelar", Bounds(304, 184, 75, 25), &dialog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.control->Name()));
    EXPECT_EQ(c.control->Caption(), c.caption);
    EXPECT_EQ(c.control->BoundsRect(), c.bounds);
    EXPECT_EQ(c.control->Parent(), c.parent);
  }
  // Labels keep their corner and fit the locale text.
  EXPECT_EQ(dialog.LabelUseFilter->Caption(), u"Usar Filtro");
  // Only the left edge is checked, because the width follows the text.
  EXPECT_EQ(dialog.LabelUseFilter->Left(), 12);
  EXPECT_EQ(dialog.LabelFileName->Caption(), u"Nome do arquivo");
  EXPECT_EQ(dialog.LabelFromPage->Caption(), u"de");
  EXPECT_EQ(dialog.LabelToPage->Caption(), u"até");
  EXPECT_NE(dialog.SaveDialog, nullptr);
  EXPECT_EQ(dialog.SaveDialog->Owner(), &dialog);

  using TabList = std::vector<TWinControl*>;
  EXPECT_EQ(dialog.TabList(), (TabList{dialog.ComboBoxFilters, dialog.EditFileName, dialog.GroupBoxPages,
                                       dialog.ButtonSave, dialog.ButtonCancel}));
  EXPECT_EQ(dialog.GroupBoxPages->TabList(),
            (TabList{dialog.RadioButtonPagesAll, dialog.RadioButtonPagesInterval, dialog.RadioButtonPagesSelect,
                     dialog.EditFromPage, dialog.EditToPage}));
  // The page editors have a place in the tab order, but the Tab key passes over them in a fresh
  // dialog.
  EXPECT_FALSE(dialog.EditFromPage->TabStop());
  EXPECT_FALSE(dialog.EditToPage->TabStop());
  EXPECT_EQ(dialog.ComboBoxFilters->Style(), csDropDownList);
  EXPECT_TRUE(dialog.ButtonSave->Default());
  EXPECT_TRUE(dialog.ButtonCancel->Cancel());
}

// The first entry, for the page file, does not come from a filter, so the list is never empty and
// index 0 is valid even with no save filter around.
TEST_F(SaveDialogTest, WithoutSaveFiltersOnlyThePageFileIsOffered) {
  PrintOnly printFilter;  // not a save filter
  TRpSaveDialog dialog;
  dialog.LoadFilterList();
  EXPECT_EQ(dialog.ComboBoxFilters->Items()->Text(), u"Padrão\r\n");
  EXPECT_EQ(dialog.ComboBoxFilters->ItemIndex(), 0);
  // A missing extension is added and a different one is replaced, so both names end the same.
  for (const char16_t* name : {u"relatorio", u"relatorio.txt"}) {
    String fileName = name;
    dialog.ApplyExt(fileName);
    EXPECT_EQ(fileName, u"relatorio.rpf");
  }
  // No selection counts as the page file too. The dot in the folder name must not be taken for the
  // start of an extension, or the result would be /tmp/a.rpf.
  dialog.ComboBoxFilters->SetItemIndex(-1);
  String none = u"/tmp/a.b/relatorio";
  dialog.ApplyExt(none);
  EXPECT_EQ(none, u"/tmp/a.b/relatorio.rpf");
}

TEST_F(SaveDialogTest, ApplyExtTakesTheSelectedFiltersExtension) {
  // The filter may give its extension with or without the dot; the file name gets exactly one
  // either way.
  for (const char16_t* ext : {u".csv", u"csv"}) {
    SCOPED_TRACE(StringToUtf8(ext));
    TextFilter text(ext);
    // Must precede LoadFilterList, which selects the entry of the chosen filter; index 1 is right
    // because entry 0 is the page file.
    SetChosenFilter(&text);
    TRpSaveDialog dialog;
    dialog.LoadFilterList();
    EXPECT_EQ(dialog.ComboBoxFilters->Items()->Text(), u"Padrão\r\nTexto\r\n");
    EXPECT_EQ(dialog.ComboBoxFilters->ItemIndex(), 1);  // the chosen filter
    String fileName = u"relatorio.txt";
    dialog.ApplyExt(fileName);
    EXPECT_EQ(fileName, u"relatorio.csv");
  }
}

TEST_F(SaveDialogTest, OkReturnsThePagesOfTheCheckedRange) {
  // No step clicks a radio button: typing in a page editor checks the interval by itself. With all
  // pages the result is 1 up to MaxPage, here 20. Text that is no number, such as "x", comes back
  // as 0, while the untouched first page stays 1.
  struct Case {
    const char* name;
    std::vector<ScriptedPresenter::Step> steps;
    TRpSaveRange range;
    int from, to;
  } cases[] = {
      {"all", {}, rprAllPages, 1, 20},
      {"interval", {Type(&TRpSaveDialog::EditFromPage, u"2"), Type(&TRpSaveDialog::EditToPage, u"5")}, rprPageNums,
       2, 5},
      {"typing the last page alone", {Type(&TRpSaveDialog::EditToPage, u"x")}, rprPageNums, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedPresenter scoped(presenter);
    TRpSaveDialog dialog;
    dialog.SetMaxPage(20);
    dialog.SetFileName(u"/tmp/rel");
    for (const auto& step : c.steps) presenter.Do(step);
    presenter.Press(u"Salvar");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.SaveRange(), c.range);
    EXPECT_EQ(dialog.FromPage(), c.from);
    EXPECT_EQ(dialog.ToPage(), c.to);
    EXPECT_EQ(dialog.FileName(), u"/tmp/rel");  // unchanged: no extension added
  }
}

TEST_F(SaveDialogTest, LoadedEditorsKeepTheRangeAndOfferNoSelection) {
  // Each case loads 3 and 0 as the pages, and the checked button decides what OK returns: 1 and 20
  // for all pages, 3 and 3 for the selection, 3 and 0 as loaded for the interval.
  struct Case {
    TRpSaveRange range;
    TRadioButton* TRpSaveDialog::*checked;
    int from, to;
  } cases[] = {{rprAllPages, &TRpSaveDialog::RadioButtonPagesAll, 1, 20},
               {rprSelection, &TRpSaveDialog::RadioButtonPagesSelect, 3, 3},
               {rprPageNums, &TRpSaveDialog::RadioButtonPagesInterval, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    ScopedPresenter scoped(presenter);
    TRpSaveDialog dialog;
    dialog.SetSaveRange(c.range);
    dialog.SetMaxPage(20);
    dialog.SetFromPage(3);
    dialog.SetToPage(0);
    presenter
        .Do([&](TCustomForm&) {
          EXPECT_TRUE((dialog.*c.checked)->Checked());
          EXPECT_EQ(dialog.EditFromPage->Text(), u"3");
          // A last page of 0 is shown as empty text, and the empty text reads back as 0 in the
          // interval case.
          EXPECT_EQ(dialog.EditToPage->Text(), u"");
          // Disabled even in the case where it is the checked button, so a preset selection
          // survives but cannot be picked by hand.
          EXPECT_FALSE(dialog.RadioButtonPagesSelect->Enabled());
          EXPECT_TRUE(dialog.EditToPage->Enabled());
          EXPECT_EQ(dialog.EditToPage->Color(), clWindow);
          // Showing the form moves the focus to the format list, although a fresh dialog names the
          // file name editor as its active control.
          EXPECT_TRUE(dialog.ComboBoxFilters->Focused());
        })
        .Press(u"Salvar");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.SaveRange(), c.range);
    EXPECT_EQ(dialog.FromPage(), c.from);
    EXPECT_EQ(dialog.ToPage(), c.to);
  }
}

TEST_F(SaveDialogTest, SavingAsPdfMakesItTheChosenFilter) {
  TRpPDFFilter pdf(nullptr);
  PrintOnly printFilter;
  SetChosenFilter(&printFilter);  // chosen in the print dialog before
  ScopedPresenter scoped(presenter);
  TRpSaveDialog dialog;
  presenter
      .Do([&](TCustomForm&) {
        EXPECT_EQ(dialog.ComboBoxFilters->Items()->Text(), u"Padrão\r\nDocumento PDF\r\n");
        // The chosen print filter has no entry in this list, so the selection falls back on the
        // page file.
        EXPECT_EQ(dialog.ComboBoxFilters->ItemIndex(), 0);
        dialog.ComboBoxFilters->SimulateSelect(1);
      })
      .Press(u"Salvar");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(ChosenFilter(), &pdf);
  String fileName = u"extrato";
  dialog.ApplyExt(fileName);
  EXPECT_EQ(fileName, u"extrato.pdf");

  // Runs the same dialog again with PDF chosen by now, so selecting entry 0 has to clear the
  // choice actively and not just leave it alone.
  presenter.Do([&](TCustomForm&) { dialog.ComboBoxFilters->SimulateSelect(0); }).Press(u"Salvar");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(ChosenFilter(), nullptr);  // the page file
}

TEST_F(SaveDialogTest, TypingInAPageEditorChecksTheInterval) {
  // Each editor gets a new dialog, because once the interval is checked the second editor would
  // prove nothing.
  for (TEdit* TRpSaveDialog::*editor : {&TRpSaveDialog::EditFromPage, &TRpSaveDialog::EditToPage}) {
    ScopedPresenter scoped(presenter);
    TRpSaveDialog dialog;
    presenter.Do(Type(editor, u"4"))
        .Do([&](TCustomForm&) {
          EXPECT_TRUE(dialog.RadioButtonPagesInterval->Checked());
          EXPECT_FALSE(dialog.RadioButtonPagesAll->Checked());
        })
        .Press(u"Cancelar");
    EXPECT_FALSE(dialog.Execute());
  }
}

TEST_F(SaveDialogTest, PageDownOpensTheFormatListInsteadOfMovingTheSelection) {
  // Two filters make three entries, which leaves room for a Page Down that reached the list to
  // move the selection away from 0.
  TRpPDFFilter pdf(nullptr);
  TextFilter text(u".txt");
  ScopedPresenter scoped(presenter);
  TRpSaveDialog dialog;
  presenter.PressKey(VK_NEXT)
      .Do([&](TCustomForm& form) {
        EXPECT_TRUE(dialog.ComboBoxFilters->DroppedDown());
        EXPECT_EQ(dialog.ComboBoxFilters->ItemIndex(), 0);
        form.SimulateKey(VK_NEXT);  // open already: still swallowed
        EXPECT_EQ(dialog.ComboBoxFilters->ItemIndex(), 0);
        form.SimulateKey(VK_DOWN);  // other keys pass
        EXPECT_EQ(dialog.ComboBoxFilters->ItemIndex(), 1);
      })
      .Press(u"Cancelar");
  EXPECT_FALSE(dialog.Execute());
}

TEST_F(SaveDialogTest, LookupRunsTheSystemSaveDialogForTheSelectedFormat) {
  TRpPDFFilter pdf(nullptr);
  ScopedPresenter scoped(presenter);
  TRpSaveDialog dialog;
  dialog.SetFileName(u"/tmp/inicial");
  // The click opens the system dialog from within this step, so its answer has to be queued right
  // after it.
  presenter.Do([&](TCustomForm&) { dialog.SpeedButtonLookup->SimulateClick(); })
      .AnswerSaveDialog(u"/tmp/escolhido.rpf")
      .Do([&](TCustomForm&) {
        EXPECT_EQ(dialog.EditFileName->Text(), u"/tmp/escolhido.rpf");
        dialog.ComboBoxFilters->SimulateSelect(1);
        dialog.SpeedButtonLookup->SimulateClick();
      })
      .CancelSaveDialog()
      .Do([&](TCustomForm&) { EXPECT_EQ(dialog.EditFileName->Text(), u"/tmp/escolhido.rpf"); })
      .Press(u"Salvar");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), u"/tmp/escolhido.rpf");
  // The form itself comes first, followed by the two system dialogs. The second one starts from
  // the name picked in the first, and cancelling it leaves that name in the editor.
  ASSERT_EQ(presenter.Shown().size(), 3u);
  EXPECT_EQ(presenter.Shown()[1].ClassName, u"TSaveDialog");
  EXPECT_EQ(presenter.Shown()[1].Message, u"BrumelReport (*.rpf)|*.rpf");
  EXPECT_EQ(presenter.Shown()[1].Details, u"/tmp/inicial");
  EXPECT_EQ(presenter.Shown()[2].Message, u"Documento PDF (*.pdf)|*.pdf");
  EXPECT_EQ(presenter.Shown()[2].Details, u"/tmp/escolhido.rpf");
  // Set when the second lookup opened, and kept although that lookup was cancelled.
  EXPECT_EQ(dialog.SaveDialog->DefaultExt(), u".pdf");
}

TEST_F(SaveDialogTest, CancelAndTheUnattendedPresenterChangeNothing) {
  TRpPDFFilter pdf(nullptr);
  for (bool unattended : {true, false}) {
    SCOPED_TRACE(unattended);
    TRpSaveDialog dialog;
    dialog.SetFileName(u"/tmp/rel.rpf");
    // Held by pointer so that only the second pass installs the scripted presenter; the first runs
    // with whatever presenter is there by default.
    std::unique_ptr<ScopedPresenter> scoped;
    if (!unattended) {
      scoped = std::make_unique<ScopedPresenter>(presenter);
      presenter
          .Do([&](TCustomForm& form) {
            dialog.ComboBoxFilters->SimulateSelect(1);
            Type(&TRpSaveDialog::EditFileName, u"/tmp/outro.pdf")(form);
            Type(&TRpSaveDialog::EditFromPage, u"2")(form);
          })
          .CloseBox();
    }
    // The steps changed the format, the name and a page on the form, yet none of it may reach the
    // dialog's properties or the chosen filter unless the form closes with OK.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), u"/tmp/rel.rpf");
    EXPECT_EQ(dialog.SaveRange(), rprAllPages);
    EXPECT_EQ(dialog.FromPage(), 1);
    EXPECT_EQ(ChosenFilter(), nullptr);
  }
}

}  // namespace
