// The print dialog: its controls and layout grid, the pages, copies and odd/even choice it
// returns on OK, the printer and filter lists, the printer's settings dialog, what Cancel and
// the unattended presenter leave, and the report's print path through it.
#include <gtest/gtest.h>

#include <memory>

#include "FakePrinterBackend.h"
#include "DialogSteps.h"
#include "OutputTestSupport.h"
#include "ScriptedPresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StdCtrls.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpReport.h"
#include "reports/output/RpFilters.h"
#include "reports/output/RpPrintDialog.h"
#include "reports/output/RpPrinter.h"
#include "reports/output/RpPrinterServices.h"
#include "reports/output/RpSpoolFilter.h"

namespace {

// A print filter with a list of options.
class OptionFilter : public TRpCustomPrintFilter {
 public:
  // An existing filter is offered by the dialog without further registration, and one with an
  // empty label is left out. The options are filled only on request, to cover filters with and
  // without them.
  explicit OptionFilter(const String& label, bool withOptions) : TRpCustomPrintFilter(nullptr) {
    SetDisplayName(label);
    if (withOptions) {
      options.Add(u"Rascunho");
      options.Add(u"Alta qualidade");
    }
    hasOptions = withOptions;
  }
  String GetOptionsLabel() const override { return u"Qualidade"; }
  // A null list tells the dialog to hide the options row. The method is const but hands out a list
  // that can be changed, hence the cast.
  TStrings* GetOptions() const override { return hasOptions ? const_cast<TStringList*>(&options) : nullptr; }
  int GetOptionIndex() const override { return optionIndex; }
  void SetOptionIndex(int value) override { optionIndex = value; }
  void SetOrientation(int value) override { orientation = value; }

  TStringList options;
  bool hasOptions = false;
  // Starts on the second option, so a test can tell the filter's own choice from the first entry
  // of the list.
  int optionIndex = 1;
  // Stays -1 until the dialog passes an orientation on.
  int orientation = -1;

 protected:
  // The tests use this filter for what the dialog shows and sets, so the output steps do nothing.
  void DoBeginDoc() override {}
  void DoEndDoc() override {}
  void DoNewPage() override {}
  void DoDrawPage(TRpGraphicSurface*) override {}
};

// Each test runs against its own printer backend with no printers at first and no chosen filter.
// Dialogs are driven by steps queued on the presenter, which takes effect only while a
// ScopedPresenter is alive; without one, Execute returns false.
class PrintDialogTest : public ::testing::Test {
 protected:
  PrintDialogTest() {
    // The installed unique_ptr owns the backend. This plain pointer stays valid until the
    // destructor puts the previous backend back, and the tests use it to add printers and read
    // what was printed.
    backend = new FakePrinterBackend;
    previousBackend = InstallPrinterBackend(std::unique_ptr<TRpPrinterBackend>(backend));
    SetChosenFilter(nullptr);
  }
  ~PrintDialogTest() override {
    // Both the backend and the chosen filter are global, so they are put back here for the tests
    // that follow.
    InstallPrinterBackend(std::move(previousBackend));
    SetChosenFilter(nullptr);
  }

  // Takes a pointer to member instead of an editor, so that a step can be written before its
  // dialog exists, as the case tables do. It is resolved on the form the step runs on.
  static ScriptedPresenter::Step Type(TEdit* TRpPrintDialog::*editor, const String& text, bool clear = true) {
    return TypeInto(editor, text, clear);
  }

  FakePrinterBackend* backend = nullptr;
  std::unique_ptr<TRpPrinterBackend> previousBackend;
  // The captions and messages expected below are the Portuguese ones.
  PortugueseTexts texts_;
  ScopedApplication application_;
  ScriptedPresenter presenter;
};

TEST(TableLayoutTest, CellsRangesAndRowsFollowTheGrid) {
  TTableLayout layout;
  layout.SetColWidths({65, 20, 50});
  layout.LineHeight = 21;
  layout.Spacing = Point(4, 4);
  layout.Margins = Rect(8, 16, 0, 0);
  EXPECT_EQ(layout.CellRect(0, 0), Bounds(8, 16, 65, 21));
  // Column 2 starts after two widths and two gaps: 8 + 65 + 4 + 20 + 4 = 101. A row takes 21 + 4 =
  // 25, so row 2 starts at 16 + 50. The row is the first argument.
  EXPECT_EQ(layout.CellRect(2, 2), Bounds(8 + 69 + 24, 16 + 50, 50, 21));
  // From the corner of row 3, column 0 to the far corner of row 4, column 2. The range includes
  // the gaps between its cells but not the one after the last: 101 + 50 = 151 and 16 + 100 + 21 =
  // 137.
  EXPECT_EQ(layout.RangeRect(3, 0, 4, 2), Rect(8, 91, 151, 137));

  TControl first(nullptr), third(nullptr);
  // A null entry leaves its column empty; the third control still goes to column 2.
  layout.Row(1, {&first, nullptr, &third});
  EXPECT_EQ(first.BoundsRect(), Bounds(8, 41, 65, 21));
  EXPECT_EQ(third.BoundsRect(), Bounds(101, 41, 50, 21));
  // If the new width were added to the old ones, column 0 would still be 65 wide.
  layout.SetColWidths({100});  // replaces the widths
  layout.Cell(0, 0, &first);
  EXPECT_EQ(first.Width(), 100);
}

TEST_F(PrintDialogTest, CreationSetsThePropertiesAndMaxPageDrawsToPageAlong) {
  TRpPrintDialog fresh;
  EXPECT_EQ(fresh.MinPage(), 1);
  EXPECT_EQ(fresh.FromPage(), 1);
  EXPECT_EQ(fresh.ToPage(), 9999);
  EXPECT_EQ(fresh.MaxPage(), 9999);
  EXPECT_EQ(fresh.PrintRange(), rprAllPages);
  EXPECT_EQ(fresh.Options(), rpoPrintToFile | rpoPageNums | rpoSelection | rpoWarning | rpoDisablePrintToFile);
  // The upper page starts at 9999 along with the limit and comes down with it to 12.
  fresh.SetMaxPage(12);
  EXPECT_EQ(fresh.MaxPage(), 12);
  EXPECT_EQ(fresh.ToPage(), 12);

  TRpPrintDialog set;
  // A page set beforehand and within the new limit is kept: 5 stays 5.
  set.SetToPage(5);
  set.SetMaxPage(12);
  EXPECT_EQ(set.MaxPage(), 12);
  EXPECT_EQ(set.ToPage(), 5);
}

TEST_F(PrintDialogTest, CopiesAndDuplexStartFromThePrinter) {
  backend->Add(u"Laser").duplex = true;
  backend->printers[0].mode->Duplex = DMDUP_VERTICAL;
  // The dialog reads the copies when it is created, so they must be set before that line.
  PrinterWrapper().SetCopies(3);
  TRpPrintDialog dialog;
  EXPECT_EQ(dialog.Copies(), 3);
  EXPECT_TRUE(dialog.Duplex());
  EXPECT_EQ(dialog.EditCopies->Text(), u"3");
  // The mode still says vertical duplex, but the dialog also asks whether the printer can do it.
  // Both are needed for Duplex to be true.
  backend->printers[0].duplex = false;  // a duplex mode on a printer without duplex
  EXPECT_FALSE(TRpPrintDialog().Duplex());
}

TEST_F(PrintDialogTest, ControlsCarryTheirCaptionsBoundsAndTabOrder) {
  TRpPrintDialog dialog;
  EXPECT_EQ(dialog.Caption(), u"Imprimir");
  EXPECT_EQ(dialog.ClientWidth(), 560);
  EXPECT_EQ(dialog.ClientHeight(), 280);
  EXPECT_EQ(dialog.BorderWidth(), 8);
  EXPECT_EQ(dialog.BorderStyle(), bsDialog);
  EXPECT_EQ(dialog.ActiveControl(), dialog.ComboBoxPrinterNames);

  // Bounds are relative to the parent. The buttons end at the dialog's right edge, 485 + 75 = 560.
  // The pages box has columns of 65, 20, 50, 20 and 50 with gaps of 4, which puts them at 8, 77,
  // 101, 155 and 179. EditToPage still holds the text it was created with; LoadEditors is what
  // writes ToPage into it.
  struct Case {
    TControl* control;
    String caption;
    TRect bounds;
    TWinControl* parent;
  } cases[] = {
      {dialog.GroupBoxPrinter, u" Impressora ", Bounds(0, 0, 560, 100), &dialog},
      {dialog.GroupBoxPages, u" Intervalo de páginas ", Bounds(0, 100, 240, 140), &dialog},
      {dialog.GroupBoxCopies, u" Cópias ", Bounds(244, 100, 316, 70), &dialog},
      {dialog.GroupBoxDuplex, u"Duplex", Bounds(244, 170, 316, 70), &dialog},
      {dialog.ButtonOk, u"Ok", Bounds(406, 244, 75, 25), &dialog},
      {dialog.ButtonCancel, u"Cancelar", Bounds(485, 244, 75, 25), &dialog},
      {dialog.ComboBoxPrinterNames, u"", Bounds(62, 16, 365, 21), dialog.GroupBoxPrinter},
      {dialog.ButtonPrinterSetup, u"Propriedades", Bounds(431, 16, 120, 21), dialog.GroupBoxPrinter},
      {dialog.CheckBoxPrintToFile, u"Imprimir em arquivo", Bounds(431, 41, 120, 21), dialog.GroupBoxPrinter},
      {dialog.ComboBoxOptions, u"", Bounds(62, 66, 365, 21), dialog.GroupBoxPrinter},
      {dialog.RadioButtonPagesAll, u"Tudo", Bounds(8, 16, 65, 21), dialog.GroupBoxPages},
      {dialog.RadioButtonPagesInterval, u"Páginas", Bounds(8, 41, 65, 21), dialog.GroupBoxPages},
      {dialog.LabelFromPage, u"de:", Bounds(77, 41, 20, 21), dialog.GroupBoxPages},
      {dialog.EditFromPage, u"1", Bounds(101, 41, 50, 21), dialog.GroupBoxPages},
      {dialog.LabelToPage, u"até:", Bounds(155, 41, 20, 21), dialog.GroupBoxPages},
      {dialog.EditToPage, u"999999", Bounds(179, 41, 50, 21), dialog.GroupBoxPages},
      {dialog.RadioButtonPagesSelect, u"Seleção", Bounds(8, 66, 65, 21), dialog.GroupBoxPages},
      {dialog.EditPageSelection, u"", Bounds(77, 66, 152, 21), dialog.GroupBoxPages},
      {dialog.LabelPageSelectionHint, LocaleStrings.LS_PageSelectionHint, Bounds(8, 91, 221, 46),
       dialog.GroupBoxPages},
      {dialog.LabelCopies, u"Número de cópias:", Bounds(8, 16, 100, 21), dialog.GroupBoxCopies},
      {dialog.EditCopies, u"1", Bounds(112, 16, 195, 21), dialog.GroupBoxCopies},
      {dialog.LabelOddPages, u"Ímpares/Pares:", Bounds(8, 41, 100, 21), dialog.GroupBoxCopies},
      {dialog.ComboBoxOddPages, u"Todas", Bounds(112, 41, 195, 21), dialog.GroupBoxCopies},
      {dialog.CheckBoxDuplex, u"Impressão frente e verso", Bounds(8, 16, 200, 21), dialog.GroupBoxDuplex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.control->Name() + u" " + c.caption));
    EXPECT_EQ(c.control->Caption(), c.caption);
    EXPECT_EQ(c.control->BoundsRect(), c.bounds);
    EXPECT_EQ(c.control->Parent(), c.parent);
    // The dialog owns the controls inside the group boxes too, so owner and parent differ for
    // those.
    EXPECT_EQ(c.control->Owner(), &dialog);
  }
  // Labels sized to their text keep their cell's corner.
  EXPECT_EQ(dialog.LabelPrinterName->Caption(), u"Nome:");
  EXPECT_EQ(dialog.LabelPrinterName->Left(), 8);
  EXPECT_EQ(dialog.LabelPrinterName->FocusControl(), dialog.ComboBoxPrinterNames);
  EXPECT_EQ(dialog.LabelFilterName->Caption(), u"Usar Filtro:");
  EXPECT_EQ(dialog.LabelFilterName->FocusControl(), dialog.ComboBoxFilters);
  EXPECT_EQ(dialog.LabelFromPage->FocusControl(), dialog.EditFromPage);

  using TabList = std::vector<TWinControl*>;
  // The duplex box comes after the buttons, although it is placed above them.
  EXPECT_EQ(dialog.TabList(), (TabList{dialog.GroupBoxPrinter, dialog.GroupBoxPages, dialog.GroupBoxCopies,
                                       dialog.ButtonOk, dialog.ButtonCancel, dialog.GroupBoxDuplex}));
  EXPECT_EQ(dialog.GroupBoxPrinter->TabList(),
            (TabList{dialog.ComboBoxPrinterNames, dialog.ComboBoxFilters, dialog.ComboBoxOptions,
                     dialog.ButtonPrinterSetup, dialog.CheckBoxPrintToFile}));
  EXPECT_EQ(dialog.GroupBoxPages->TabList(),
            (TabList{dialog.RadioButtonPagesAll, dialog.RadioButtonPagesInterval, dialog.EditFromPage,
                     dialog.EditToPage, dialog.RadioButtonPagesSelect, dialog.EditPageSelection}));
  EXPECT_EQ(dialog.GroupBoxCopies->TabList(), (TabList{dialog.EditCopies, dialog.ComboBoxOddPages}));
  // The casts give the list one element type, as buttons, check boxes and editors have different
  // classes.
  for (TWinControl* noTabStop : {static_cast<TWinControl*>(dialog.ButtonPrinterSetup), static_cast<TWinControl*>(dialog.CheckBoxPrintToFile),
                                  static_cast<TWinControl*>(dialog.EditFromPage), static_cast<TWinControl*>(dialog.EditToPage),
                                  static_cast<TWinControl*>(dialog.CheckBoxDuplex)})
    EXPECT_FALSE(noTabStop->TabStop()) << StringToUtf8(noTabStop->Name());
  EXPECT_TRUE(dialog.RadioButtonPagesAll->Checked());
  EXPECT_TRUE(dialog.RadioButtonPagesAll->TabStop());
  EXPECT_TRUE(dialog.ButtonOk->Default());
  EXPECT_TRUE(dialog.ButtonCancel->Cancel());

  for (TComboBox* box : {dialog.ComboBoxPrinterNames, dialog.ComboBoxFilters, dialog.ComboBoxOptions,
                         dialog.ComboBoxOddPages}) {
    EXPECT_EQ(box->Style(), csDropDownList);
    EXPECT_EQ(box->ItemHeight(), 13);
  }
  // The order matters to the other tests, which choose by index: 0 for odd pages, 1 for even pages
  // and 2 for all, the initial one.
  EXPECT_EQ(dialog.ComboBoxOddPages->Items()->Text(), u"Somente Ímpares\r\nSomente Pares\r\nTodas\r\n");
  // The options row stays hidden until a filter with options is chosen.
  EXPECT_FALSE(dialog.LabelOptions->Visible());
  EXPECT_FALSE(dialog.ComboBoxOptions->Visible());
  EXPECT_EQ(dialog.LabelOddPages->Alignment(), taRightJustify);
  EXPECT_TRUE(dialog.LabelPageSelectionHint->WordWrap());
}

TEST_F(PrintDialogTest, OptionsDecideWhatIsOfferedWhenLoaded) {
  // The default options offer printing to a file but also disable it, so the first case has the
  // check box visible and greyed. With no options it is hidden yet enabled: the two states are set
  // independently.
  struct Case {
    TRpPrintDialogOptions options;
    bool printToFileVisible, printToFileEnabled, interval, selection, help;
  } cases[] = {
      {TRpPrintDialog().Options(), true, false, true, true, false},
      {0, false, true, false, false, false},
      {rpoPrintToFile | rpoHelp | rpoSelection, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TRpPrintDialog dialog;
    dialog.SetOptions(c.options);
    // The options reach the controls here, not in SetOptions.
    dialog.LoadEditors();
    EXPECT_EQ(dialog.CheckBoxPrintToFile->Visible(), c.printToFileVisible);
    EXPECT_EQ(dialog.CheckBoxPrintToFile->Enabled(), c.printToFileEnabled);
    EXPECT_EQ(dialog.RadioButtonPagesInterval->Enabled(), c.interval);
    EXPECT_EQ(dialog.EditFromPage->Enabled(), c.interval);
    EXPECT_EQ(dialog.EditToPage->Enabled(), c.interval);
    // Disabled editors take the colour of the dialog's face, so they also look closed.
    EXPECT_EQ(dialog.EditFromPage->Color(), c.interval ? clWindow : clBtnFace);
    EXPECT_EQ(dialog.RadioButtonPagesSelect->Enabled(), c.selection);
    EXPECT_EQ(dialog.EditPageSelection->Enabled(), c.selection);
    EXPECT_EQ(dialog.EditPageSelection->Color(), c.selection ? clWindow : clBtnFace);
    EXPECT_EQ((dialog.BorderIcons() & biHelp) != 0, c.help);
  }
}

TEST_F(PrintDialogTest, LoadedTextsLeaveTheRangeOfPrintRangeChecked) {
  // Typing into a page editor checks its radio button. Here the page and selection texts are
  // loaded in all three cases, so the checked button must come from the print range and not from
  // the last text written.
  struct Case {
    TRpPrintRange range;
    TRadioButton* TRpPrintDialog::*checked;
  } cases[] = {{rprAllPages, &TRpPrintDialog::RadioButtonPagesAll},
               {rprSelection, &TRpPrintDialog::RadioButtonPagesSelect},
               {rprPageNums, &TRpPrintDialog::RadioButtonPagesInterval}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    TRpPrintDialog dialog;
    dialog.SetPrintRange(c.range);
    dialog.SetFromPage(3);
    dialog.SetToPage(0);
    dialog.SetPageRanges(u"2-4");
    dialog.SetCopies(0);
    dialog.LoadEditors();
    EXPECT_TRUE((dialog.*c.checked)->Checked());
    EXPECT_EQ(dialog.EditFromPage->Text(), u"3");
    EXPECT_EQ(dialog.EditToPage->Text(), u"");  // 0 shows empty
    EXPECT_EQ(dialog.EditCopies->Text(), u"");
    EXPECT_EQ(dialog.EditPageSelection->Text(), u"2-4");
  }
}

TEST_F(PrintDialogTest, OkReturnsThePagesOfTheCheckedRange) {
  // The steps press no radio button, because typing in an editor already checks its range. A text
  // that is not a number gives page 0. For all pages and for a selection, the pages returned are
  // the dialog's limits, 2 and 12.
  struct Case {
    const char* name;
    std::vector<ScriptedPresenter::Step> steps;
    TRpPrintRange range;
    int from, to;
    String pageRanges;
  } cases[] = {
      {"all", {}, rprAllPages, 2, 12, u""},
      {"interval", {Type(&TRpPrintDialog::EditFromPage, u"3"), Type(&TRpPrintDialog::EditToPage, u"7")},
       rprPageNums, 3, 7, u""},
      {"interval not a number", {Type(&TRpPrintDialog::EditFromPage, u"x"), Type(&TRpPrintDialog::EditToPage, u"9")},
       rprPageNums, 0, 9, u""},
      {"selection", {Type(&TRpPrintDialog::EditPageSelection, u"1;3;5-8")}, rprSelection, 2, 12, u"1;3;5-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedPresenter scoped(presenter);
    TRpPrintDialog dialog;
    dialog.SetMinPage(2);
    dialog.SetMaxPage(12);
    // Steps are queued before Execute, which shows the dialog modally and returns only after it is
    // closed. The last step must therefore close it.
    for (const auto& step : c.steps) presenter.Do(step);
    presenter.Press(u"Ok");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.PrintRange(), c.range);
    EXPECT_EQ(dialog.FromPage(), c.from);
    EXPECT_EQ(dialog.ToPage(), c.to);
    EXPECT_EQ(dialog.PageRanges(), c.pageRanges);
    // A step left over would run on the next case's dialog.
    EXPECT_EQ(presenter.PendingSteps(), 0);
  }
}

TEST_F(PrintDialogTest, OkStoresCopiesDuplexAndTheOddEvenChoiceInThePrinter) {
  backend->Add(u"Laser").duplex = true;
  struct Case {
    String copies;
    int oddEvenItem;
    bool duplex;
    int expectedCopies;
    TRpPrintOddEvenPages expectedOddEven;
  } cases[] = {
      {u"", 2, false, 0, odAllPages},  // an empty editor gives 0 copies
      {u"4", 0, true, 4, odOddPagesOnly},
      {u"2", 1, false, 2, odEvenPagesOnly},
      {u"dois", -1, false, 0, odAllPages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oddEvenItem);
    ScopedPresenter scoped(presenter);
    // The printer keeps what the previous case stored. The duplex mode in particular has to go
    // back: the second case turns it on, and the third expects it off without clicking the check
    // box.
    PrinterWrapper().SetCopies(1);
    PrinterWrapper().SetOddEven(odAllPages);
    backend->printers[0].mode->Duplex = DMDUP_SIMPLEX;
    TRpPrintDialog dialog;
    presenter.Do(Type(&TRpPrintDialog::EditCopies, c.copies))
        .Do([&](TCustomForm&) {
          dialog.ComboBoxOddPages->SimulateSelect(c.oddEvenItem);
          // No entry chosen at all; this counts as all pages.
          if (c.oddEvenItem < 0) dialog.ComboBoxOddPages->SetItemIndex(-1);
          // The check box starts unchecked because of the simplex mode set above, so one click
          // checks it.
          if (c.duplex) dialog.CheckBoxDuplex->SimulateClick();
        })
        .Press(u"Ok");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Copies(), c.expectedCopies);
    // The values must arrive in the printer wrapper as well as in the dialog, because printing
    // reads them from there.
    EXPECT_EQ(PrinterWrapper().Copies(), c.expectedCopies);
    EXPECT_EQ(PrinterWrapper().OddEven(), c.expectedOddEven);
    EXPECT_EQ(dialog.Duplex(), c.duplex);
    EXPECT_EQ(PrinterWrapper().Duplex(), c.duplex);
  }
}

TEST_F(PrintDialogTest, PrinterListShowsTheWrapperPrinterAndAChoiceSelectsAtOnce) {
  backend->Add(u"Laser");
  // Only this printer can print on both sides, so the duplex check box shows which of the two the
  // dialog has switched to.
  backend->Add(u"Jato").duplex = true;
  PrinterWrapper().SetPrinterIndex(1);
  PrinterWrapper().PrinterPort();  // resolved: shown after the name
  ScopedPresenter scoped(presenter);
  TRpPrintDialog dialog;
  presenter
      .Do([&](TCustomForm&) {
        EXPECT_EQ(dialog.ComboBoxPrinterNames->Items()->Text(), u"Laser\r\nJato\r\n");
        EXPECT_EQ(dialog.ComboBoxPrinterNames->ItemIndex(), 1);
        EXPECT_TRUE(dialog.ButtonPrinterSetup->Enabled());
        EXPECT_TRUE(dialog.CheckBoxDuplex->Enabled());
        // The selection acts while the dialog is still open: the check box follows the new printer
        // at once.
        dialog.ComboBoxPrinterNames->SimulateSelect(0);
        EXPECT_FALSE(dialog.CheckBoxDuplex->Enabled());
      })
      .Press(u"Cancelar");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(PrinterWrapper().PrinterIndex(), 0);  // chosen before the Cancel
  // Showing the dialog reads the printer list anew from the backend.
  EXPECT_GE(backend->refreshes, 1);
}

TEST_F(PrintDialogTest, WithoutPrintersNothingIsSelectedAndOkChangesNoPrinter) {
  ScopedPresenter scoped(presenter);
  TRpPrintDialog dialog;
  // With no printer added, the dialog still opens and can be closed with Ok; only the controls
  // that need a printer are affected.
  presenter
      .Do([&](TCustomForm&) {
        EXPECT_EQ(dialog.ComboBoxPrinterNames->ItemIndex(), -1);
        EXPECT_FALSE(dialog.ButtonPrinterSetup->Enabled());
      })
      .Press(u"Ok");
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(PrinterWrapper().PrinterIndex(), -1);
}

TEST_F(PrintDialogTest, FilterListOffersLabelledPrintFiltersAndTheirOptions) {
  {
    TRpPrintDialog dialog;
    dialog.LoadFilterList();  // no print filter registered
    // The default entry is there even without filters, and as there is nothing to choose, the list
    // is disabled and takes the dialog's colour.
    EXPECT_EQ(dialog.ComboBoxFilters->Items()->Text(), u"Padrão\r\n");
    EXPECT_FALSE(dialog.ComboBoxFilters->Enabled());
    EXPECT_EQ(dialog.ComboBoxFilters->Color(), dialog.Color());
    EXPECT_FALSE(dialog.LabelOptions->Visible());
    EXPECT_FALSE(dialog.ComboBoxOptions->Visible());
  }
  // Left out of the list for want of a label. The entries are therefore the default at 0, then the
  // two labelled filters at 1 and 2 in the order they were created.
  OptionFilter unlabelled(u"", true);
  OptionFilter plain(u"Matricial", false);
  OptionFilter withOptions(u"Fotográfica", true);
  // Chosen before the dialog opens, so that it comes up selected, with its options already on
  // show.
  SetChosenFilter(&withOptions);
  ScopedPresenter scoped(presenter);
  TRpPrintDialog dialog;
  dialog.SetOrientation(poLandscape);
  presenter
      .Do([&](TCustomForm&) {
        EXPECT_EQ(dialog.ComboBoxFilters->Items()->Text(), u"Padrão\r\nMatricial\r\nFotográfica\r\n");
        EXPECT_TRUE(dialog.ComboBoxFilters->Enabled());
        EXPECT_EQ(dialog.ComboBoxFilters->ItemIndex(), 2);
        EXPECT_EQ(withOptions.orientation, poLandscape);
        EXPECT_TRUE(dialog.ComboBoxOptions->Visible());
        // The dialog adds the colon to the label the filter gives.
        EXPECT_EQ(dialog.LabelOptions->Caption(), u"Qualidade:");
        EXPECT_EQ(dialog.ComboBoxOptions->Items()->Text(), u"Rascunho\r\nAlta qualidade\r\n");
        EXPECT_EQ(dialog.ComboBoxOptions->ItemIndex(), 1);
        // Going to a filter without options and back checks that the row is hidden and filled
        // again. The option picked last is then the one the filter receives.
        dialog.ComboBoxFilters->SimulateSelect(1);  // no options
        EXPECT_FALSE(dialog.ComboBoxOptions->Visible());
        dialog.ComboBoxFilters->SimulateSelect(2);
        dialog.ComboBoxOptions->SimulateSelect(0);
      })
      .Press(u"Ok");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(ChosenFilter(), &withOptions);
  EXPECT_EQ(withOptions.optionIndex, 0);

  // The same dialog is shown a second time. Choosing entry 0 clears the chosen filter, which also
  // keeps it from pointing to a local object once the test ends.
  presenter.Do([&](TCustomForm&) { dialog.ComboBoxFilters->SimulateSelect(0); }).Press(u"Ok");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(ChosenFilter(), nullptr);  // the default entry: the spool filter prints
}

TEST_F(PrintDialogTest, TypingInAPageEditorChecksItsRadioButton) {
  // Both parts are pointers to members, since every case builds a new dialog.
  struct Case {
    TEdit* TRpPrintDialog::*editor;
    TRadioButton* TRpPrintDialog::*checked;
  } cases[] = {{&TRpPrintDialog::EditFromPage, &TRpPrintDialog::RadioButtonPagesInterval},
               {&TRpPrintDialog::EditToPage, &TRpPrintDialog::RadioButtonPagesInterval},
               {&TRpPrintDialog::EditPageSelection, &TRpPrintDialog::RadioButtonPagesSelect}};
  for (const Case& c : cases) {
    ScopedPresenter scoped(presenter);
    TRpPrintDialog dialog;
    // Passing false types without clearing the editor first, so the typed text alone has to
    // trigger the change of button.
    presenter.Do(Type(c.editor, u"4", false))
        .Do([&](TCustomForm&) {
          EXPECT_TRUE((dialog.*c.checked)->Checked());
          EXPECT_FALSE(dialog.RadioButtonPagesAll->Checked());
        })
        .Press(u"Cancelar");
    EXPECT_FALSE(dialog.Execute());
  }
}

TEST_F(PrintDialogTest, AFailedPrinterSetupShowsItsMessageAndTheDialogStays) {
  // The printer is listed, but opening it fails, which makes its settings dialog fail as well.
  backend->Add(u"Laser").canOpen = false;
  ScopedPresenter scoped(presenter);
  TRpPrintDialog dialog;
  presenter.Press(u"Propriedades")
      .AnswerMessageBox(IDOK)
      .Do([&](TCustomForm& form) {
        EXPECT_TRUE(form.Visible());
        // After the failure the button can be pressed again and the cursor is back to normal, so
        // nothing of the attempt is left behind.
        EXPECT_TRUE(dialog.ButtonPrinterSetup->Enabled());
        EXPECT_EQ(Screen()->Cursor(), crDefault);
      })
      .Press(u"Cancelar");
  EXPECT_FALSE(dialog.Execute());
  // The print dialog is the first form shown and the message box the second.
  ASSERT_EQ(presenter.Shown().size(), 2u);
  EXPECT_TRUE(presenter.Shown()[1].IsMessageBox);
  EXPECT_EQ(presenter.Shown()[1].Message, u"Problemas com o diálogo da impressora");

  backend->printers[0].canOpen = true;
  presenter.Press(u"Propriedades").Press(u"Cancelar");  // no message
  EXPECT_FALSE(dialog.Execute());
  // The second run adds only the print dialog, 2 + 1 = 3; a further message box would make it 4.
  EXPECT_EQ(presenter.Shown().size(), 3u);
}

TEST_F(PrintDialogTest, CancelAndTheUnattendedPresenterChangeNothing) {
  backend->Add(u"Laser");
  backend->Add(u"Jato");
  OptionFilter filter(u"Fotográfica", true);
  // Values other than the defaults, so that a lost or overwritten setting shows in the checks
  // below.
  PrinterWrapper().SetCopies(2);
  PrinterWrapper().SetOddEven(odEvenPagesOnly);
  for (bool unattended : {true, false}) {
    SCOPED_TRACE(unattended);
    TRpPrintDialog dialog;
    // Empty in the first pass, where the default presenter cancels the dialog by itself. The
    // second pass installs the scripted one, makes real changes and leaves with Escape. Both must
    // end in the same state.
    std::unique_ptr<ScopedPresenter> scoped;
    if (!unattended) {
      scoped = std::make_unique<ScopedPresenter>(presenter);
      presenter
          .Do([&](TCustomForm& form) {
            dialog.ComboBoxFilters->SimulateSelect(1);
            dialog.ComboBoxOddPages->SimulateSelect(0);
            // Type returns a step, which is run at once here with the form at hand instead of
            // being queued.
            Type(&TRpPrintDialog::EditFromPage, u"5")(form);
            Type(&TRpPrintDialog::EditCopies, u"9")(form);
          })
          .PressKey(VK_ESCAPE);
    }
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FromPage(), 1);
    EXPECT_EQ(dialog.ToPage(), 9999);
    EXPECT_EQ(dialog.PrintRange(), rprAllPages);
    // The dialog read 2 from the printer when it was created; the 9 typed before Escape is
    // dropped.
    EXPECT_EQ(dialog.Copies(), 2);
    EXPECT_EQ(PrinterWrapper().Copies(), 2);
    EXPECT_EQ(PrinterWrapper().OddEven(), odEvenPagesOnly);
    EXPECT_EQ(PrinterWrapper().PrinterIndex(), 0);
    EXPECT_EQ(ChosenFilter(), nullptr);
  }
}

// Runs the dialog from a real report through the registered output services. The report has three
// pages of one label each and prints to the backend's only printer.
class ReportPrintDialogTest : public PrintDialogTest {
 protected:
  ReportPrintDialogTest() {
    previousServices = RegisterOutputServices(&PrinterOutputServices());
    backend->Add(u"Laser").caps = FakePrinterBackend::Caps600();
    report = new TRpReport(owner.get());
    report->SetShowProgress(false);
    report->SetPrintDialog(true);
    report->SetMaxBands(1);  // a page per row
    // Answers true for 3, 2 and 1 and false at 0, which makes three rows and, with one band to a
    // page, three pages. The counter ends below 0, so a second run needs rows set again.
    report->OnNeedData = [this](TObject*, bool& more) { more = rows-- > 0; };
    // The owner component frees the report, band and label together; the plain pointers are not
    // deleted one by one.
    auto* detail = new TRpBand(owner.get());
    detail->SetParent(report);
    auto* label = new TRpLabel(owner.get());
    label->SetParent(detail);
    label->SetCaption(u"Linha");
  }
  ~ReportPrintDialogTest() override {
    // The report goes while its output services are still registered. The spool filter is freed
    // here too, before the base destructor takes the printer backend away.
    owner.reset();
    RegisterOutputServices(previousServices);
    FreeSpoolFilter();
  }

  TRpOutputServices* previousServices = nullptr;
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  TRpReport* report = nullptr;
  int rows = 3;
};

TEST_F(ReportPrintDialogTest, TheReportPrintsThePagesChosenInThePrintDialog) {
  ScopedPresenter scoped(presenter);
  presenter
      .Do([](TCustomForm& form) {
        // The cast relies on the form being the print dialog; the class name is checked after
        // printing.
        auto& dialog = static_cast<TRpPrintDialog&>(form);
        EXPECT_EQ(dialog.EditCopies->Text(), u"1");
        EXPECT_EQ(dialog.ComboBoxOddPages->ItemIndex(), 2);
      })
      .Do(Type(&TRpPrintDialog::EditFromPage, u"2"))
      .Do(Type(&TRpPrintDialog::EditToPage, u"2"))
      .Press(u"Ok");
  report->Print();
  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(presenter.Shown()[0].ClassName, u"TRpPrintDialog");
  // The report is generated in full, and the choice of page 2 to 2 limits only what is printed:
  // three pages, one sheet.
  EXPECT_EQ(report->Pages()->PageCount(), 3);
  ASSERT_EQ(backend->jobs.size(), 1u);
  EXPECT_EQ(backend->jobs[0].sheets.size(), 1u);
}

TEST_F(ReportPrintDialogTest, UnattendedTheReportPrintsNothing) {
  // No presenter is installed, so the dialog is cancelled and Print ends with EAbort. No job may
  // have been started by then.
  EXPECT_THROW(report->Print(), EAbort);  // the silent end of a cancelled print
  EXPECT_TRUE(backend->jobs.empty());
}

TEST_F(ReportPrintDialogTest, TheRequestCarriesHelpPagesAndOrientation) {
  OptionFilter filter(u"Fotográfica", true);
  // Carries values both ways: the caller fills in the help context, the last page and the
  // orientation, and after OK reads the chosen pages from it.
  TRpPrintDialogRequest request;
  request.HelpContext = 7;
  request.MaxPage = 3;
  request.Orientation = poLandscape;
  ScopedPresenter scoped(presenter);
  presenter
      .Do([&](TCustomForm& form) {
        auto& dialog = static_cast<TRpPrintDialog&>(form);
        // A help context other than 0 brings the help button into the title bar.
        EXPECT_NE(dialog.BorderIcons() & biHelp, 0u);
        EXPECT_EQ(dialog.HelpContext(), 7);
        EXPECT_EQ(dialog.EditToPage->Text(), u"3");
        dialog.ComboBoxFilters->SimulateSelect(1);
        // Selecting the filter passes the orientation on at once, before Ok.
        EXPECT_EQ(filter.orientation, poLandscape);
      })
      .Press(u"Ok");
  ASSERT_TRUE(PrinterOutputServices().ExecutePrintDialog(request));
  EXPECT_EQ(request.FromPage, 1);
  // The last page was not edited, so the limit of the request comes back as the upper page.
  EXPECT_EQ(request.ToPage, 3);
}

}  // namespace
