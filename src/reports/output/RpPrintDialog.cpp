/*
 * Lets the user choose printer, print filter, page range, copies, odd/even pages and duplex, and
 * hands the result to the shared printer wrapper and the filter registry's chosen filter. The
 * constructor reads the wrapper's copies and duplex and builds the controls, placing them with a
 * small row-and-column layout helper. Execute then fills the lists and editors from the dialog's
 * fields and the wrapper, runs the dialog modally, and writes everything back on OK. Between those
 * two points the change handlers keep dependent controls in step, and FLoading keeps the program's
 * own edits from being taken for the user's.
 */
#include "reports/output/RpPrintDialog.h"

#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StdCtrls.h"
#include "reports/engine/RpConsts.h"
#include "reports/output/RpDialogControls.h"
#include "reports/output/RpFilters.h"
#include "reports/output/RpPrinter.h"

// ---------------------------------------------------------------- table layout

TRect TTableLayout::CellRect(int ARowIndex, int AColIndex) const {
  // Walks over the columns to the left, adding each width plus one horizontal gap. With widths 50,
  // 365, 120, gaps of 4 and a left margin of 8, column 2 starts at 8 + 54 + 369 = 431.
  int left = Margins.Left;
  for (int i = 0; i < AColIndex && i < static_cast<int>(ColSizes.size()); ++i)
    left += ColSizes[static_cast<std::size_t>(i)] + Spacing.X;
  // Rows all share one height, so the top is plain arithmetic: with a top margin of 16, height 21
  // and gap 4, row 2 starts at 16 + 2 * 25 = 66.
  const int top = Margins.Top + ARowIndex * (LineHeight + Spacing.Y);
  // A column index outside ColSizes gives a zero-width cell instead of reading past the vector.
  const int width =
      AColIndex >= 0 && AColIndex < static_cast<int>(ColSizes.size()) ? ColSizes[static_cast<std::size_t>(AColIndex)] : 0;
  return Bounds(left, top, width, LineHeight);
}

// Joins the top-left corner of the first cell to the bottom-right corner of the last, so the gaps
// between them are covered too. The first cell must not lie below or to the right of the last one.
TRect TTableLayout::RangeRect(int ARowIndex0, int AColIndex0, int ARowIndex1, int AColIndex1) const {
  const TRect first = CellRect(ARowIndex0, AColIndex0);
  const TRect last = CellRect(ARowIndex1, AColIndex1);
  return Rect(first.Left, first.Top, last.Right, last.Bottom);
}

void TTableLayout::Cell(int ARowIndex, int AColIndex, TControl* ACtrl) const {
  ACtrl->SetBoundsRect(CellRect(ARowIndex, AColIndex));
}

void TTableLayout::Range(int ARowIndex0, int AColIndex0, int ARowIndex1, int AColIndex1, TControl* ACtrl) const {
  ACtrl->SetBoundsRect(RangeRect(ARowIndex0, AColIndex0, ARowIndex1, AColIndex1));
}

// Places the controls from column 0 onwards. A null entry leaves its cell empty but still uses up
// a column, and a list shorter than the table leaves the remaining columns alone.
void TTableLayout::Row(int ARowIndex, std::initializer_list<TControl*> ACtrls) const {
  int column = 0;
  for (TControl* control : ACtrls) {
    if (control) Cell(ARowIndex, column, control);
    ++column;
  }
}

namespace {

// Maps the wrapper's setting to an item position in ComboBoxOddPages: 0 odd, 1 even, 2 for
// anything else. The order in which CreateControls adds the items and the switch in SaveEditors
// must match this.
int OddEvenItem(TRpPrintOddEvenPages value) {
  return value == odOddPagesOnly ? 0 : value == odEvenPagesOnly ? 1 : 2;
}

// Gives the group boxes a common grid, 21-pixel rows with 4-pixel gaps. The top margin of 16 keeps
// the first row below the group's caption.
TTableLayout GroupLayout(std::initializer_list<int> columns) {
  TTableLayout layout;
  layout.SetColWidths(columns);
  layout.LineHeight = 21;
  layout.Spacing = Point(4, 4);
  layout.Margins = Rect(8, 16, 0, 0);
  return layout;
}

void ListStyle(TComboBox* box) {
  box->SetStyle(csDropDownList);
  box->SetItemHeight(13);
}

}  // namespace

// ---------------------------------------------------------------- dialog

TRpPrintDialog::TRpPrintDialog(TComponent* AOwner) : TForm(AOwner) {
  // The wrapper's values seed the fields once, here; Execute later shows the fields, not the
  // wrapper, for copies and duplex. Duplex starts as false when the current printer does not
  // support it.
  TRpPrinterWrapper& wrapper = PrinterWrapper();
  FCopies = wrapper.Copies();
  FDuplex = wrapper.SupportsDuplex() && wrapper.Duplex();
  CreateControls();
}

// An end page that still equals the old maximum follows the new one, while a narrower choice is
// kept. With both at 5, a value of 12 moves both to 12; with FToPage at 3, FToPage stays 3. The
// comparison must therefore come before FMaxPage is overwritten.
void TRpPrintDialog::SetMaxPage(int Value) {
  if (FToPage == FMaxPage) FToPage = Value;
  FMaxPage = Value;
}

// Runs once, from the constructor. The other methods use the control pointers without checking
// them, so each control they touch has to be created here.
void TRpPrintDialog::CreateControls() {
  TRpPrinterWrapper& wrapper = PrinterWrapper();
  SetBorderWidth(8);
  SetBorderStyle(bsDialog);
  SetClientWidth(560);
  SetClientHeight(280);
  SetPosition(poScreenCenter);
  SetCancelWhenUnattended(true);

  // Each group box is created before its contents, because its pointer is passed on as their
  // parent.
  CreateDialogControl(this, this, GroupBoxPrinter);
  CreateDialogControl(this, GroupBoxPrinter, LabelPrinterName);
  CreateDialogControl(this, GroupBoxPrinter, ComboBoxPrinterNames);
  CreateDialogControl(this, GroupBoxPrinter, ButtonPrinterSetup);
  CreateDialogControl(this, GroupBoxPrinter, LabelFilterName);
  CreateDialogControl(this, GroupBoxPrinter, ComboBoxFilters);
  CreateDialogControl(this, GroupBoxPrinter, CheckBoxPrintToFile);
  CreateDialogControl(this, GroupBoxPrinter, LabelOptions);
  CreateDialogControl(this, GroupBoxPrinter, ComboBoxOptions);

  CreateDialogControl(this, this, GroupBoxPages);
  CreateDialogControl(this, GroupBoxPages, RadioButtonPagesAll);
  CreateDialogControl(this, GroupBoxPages, RadioButtonPagesInterval);
  CreateDialogControl(this, GroupBoxPages, LabelFromPage);
  CreateDialogControl(this, GroupBoxPages, EditFromPage);
  CreateDialogControl(this, GroupBoxPages, LabelToPage);
  CreateDialogControl(this, GroupBoxPages, EditToPage);
  CreateDialogControl(this, GroupBoxPages, RadioButtonPagesSelect);
  CreateDialogControl(this, GroupBoxPages, EditPageSelection);
  CreateDialogControl(this, GroupBoxPages, LabelPageSelectionHint);

  CreateDialogControl(this, this, GroupBoxCopies);
  CreateDialogControl(this, GroupBoxCopies, LabelCopies);
  CreateDialogControl(this, GroupBoxCopies, EditCopies);
  CreateDialogControl(this, GroupBoxCopies, LabelOddPages);
  CreateDialogControl(this, GroupBoxCopies, ComboBoxOddPages);

  CreateDialogControl(this, this, GroupBoxDuplex);
  CreateDialogControl(this, GroupBoxDuplex, CheckBoxDuplex);

  CreateDialogControl(this, this, ButtonOk);
  CreateDialogControl(this, this, ButtonCancel);

  // ---- group boxes and buttons
  GroupBoxPrinter->SetBounds(0, 0, ClientWidth(), 100);
  // The positions chain from one box to the next: the page group spans 100 to 240, and the copies
  // and duplex groups, 70 each, fill the same height beside it. Changing one height means
  // adjusting the others, and the buttons follow at 244.
  GroupBoxPages->SetBounds(0, GroupBoxPrinter->BoundsRect().Bottom, 240, 140);
  GroupBoxCopies->SetBounds(244, GroupBoxPages->Top(), ClientWidth() - 244, 70);
  GroupBoxDuplex->SetBounds(244, GroupBoxCopies->BoundsRect().Bottom, GroupBoxCopies->Width(), 70);
  const int buttonTop = GroupBoxPages->BoundsRect().Bottom + 4;
  ButtonCancel->SetBounds(ClientWidth() - 75, buttonTop, 75, 25);
  ButtonOk->SetBounds(ButtonCancel->Left() - 4 - 75, buttonTop, 75, 25);

  // ---- controls inside the groups
  const TTableLayout printer = GroupLayout({50, 365, 120});
  // Column positions come from the list order. The third row has two entries, so nothing is placed
  // under the print-to-file box.
  printer.Row(0, {LabelPrinterName, ComboBoxPrinterNames, ButtonPrinterSetup});
  printer.Row(1, {LabelFilterName, ComboBoxFilters, CheckBoxPrintToFile});
  printer.Row(2, {LabelOptions, ComboBoxOptions});
  const TTableLayout pages = GroupLayout({65, 20, 50, 20, 50});
  pages.Row(0, {RadioButtonPagesAll});
  pages.Row(1, {RadioButtonPagesInterval, LabelFromPage, EditFromPage, LabelToPage, EditToPage});
  pages.Row(2, {RadioButtonPagesSelect});
  // The edit spans columns 1 to 4, from 77 to 229, next to the radio button in column 0. The hint
  // below takes two full rows, since its text wraps.
  pages.Range(2, 1, 2, 4, EditPageSelection);
  pages.Range(3, 0, 4, 4, LabelPageSelectionHint);
  const TTableLayout copies = GroupLayout({100, 195});
  copies.Row(0, {LabelCopies, EditCopies});
  copies.Row(1, {LabelOddPages, ComboBoxOddPages});
  const TTableLayout duplex = GroupLayout({200});
  duplex.Row(0, {CheckBoxDuplex});

  // ---- settings; captions last, so the labels sized to their text fit it
  GroupBoxPrinter->SetTabOrder(0);
  LabelPrinterName->SetFocusControl(ComboBoxPrinterNames);
  ListStyle(ComboBoxPrinterNames);
  ComboBoxPrinterNames->SetTabOrder(0);
  ComboBoxPrinterNames->OnChange = [this](TObject* sender) { ComboBoxPrinterNamesChange(sender); };
  LabelFilterName->SetFocusControl(ComboBoxFilters);
  ListStyle(ComboBoxFilters);
  ComboBoxFilters->SetTabOrder(1);
  ComboBoxFilters->OnChange = [this](TObject* sender) { ComboBoxFiltersChange(sender); };
  LabelOptions->SetFocusControl(ComboBoxOptions);
  // The options row stays hidden until ComboBoxFiltersChange meets a filter that offers options.
  LabelOptions->SetVisible(false);
  ListStyle(ComboBoxOptions);
  ComboBoxOptions->SetTabOrder(2);
  ComboBoxOptions->SetVisible(false);
  ButtonPrinterSetup->SetTabOrder(3);
  ButtonPrinterSetup->SetTabStop(false);
  ButtonPrinterSetup->OnClick = [this](TObject* sender) { ButtonPrinterSetupClick(sender); };
  CheckBoxPrintToFile->SetTabOrder(4);
  CheckBoxPrintToFile->SetTabStop(false);

  GroupBoxPages->SetTabOrder(1);
  RadioButtonPagesAll->SetChecked(true);
  RadioButtonPagesAll->SetTabOrder(0);
  RadioButtonPagesAll->SetTabStop(true);
  RadioButtonPagesInterval->SetTabOrder(1);
  LabelFromPage->SetAutoSize(false);
  LabelFromPage->SetFocusControl(EditFromPage);
  // Set before OnChange is attached, so this initial text cannot switch the choice to the page
  // interval. LoadEditors replaces it when the dialog is executed.
  EditFromPage->SetText(u"1");
  EditFromPage->SetTabOrder(2);
  EditFromPage->SetTabStop(false);
  EditFromPage->OnChange = [this](TObject* sender) { EditFromPageChange(sender); };
  LabelToPage->SetAutoSize(false);
  LabelToPage->SetFocusControl(EditToPage);
  EditToPage->SetText(u"999999");
  EditToPage->SetTabOrder(3);
  EditToPage->SetTabStop(false);
  // Both interval edits share one handler, as typing in either means the same choice.
  EditToPage->OnChange = [this](TObject* sender) { EditFromPageChange(sender); };
  RadioButtonPagesSelect->SetTabOrder(4);
  EditPageSelection->SetTabOrder(5);
  EditPageSelection->OnChange = [this](TObject* sender) { EditPageSelectionChange(sender); };
  LabelPageSelectionHint->SetAutoSize(false);
  LabelPageSelectionHint->SetWordWrap(true);

  GroupBoxCopies->SetTabOrder(2);
  LabelCopies->SetAutoSize(false);
  EditCopies->SetText(IntToStr(wrapper.Copies()));
  EditCopies->SetTabOrder(0);
  LabelOddPages->SetAutoSize(false);
  LabelOddPages->SetAlignment(taRightJustify);
  ListStyle(ComboBoxOddPages);
  ComboBoxOddPages->SetTabOrder(1);
  // The item order is fixed by OddEvenItem and by the switch in SaveEditors; the captions play no
  // part in recognising the choice.
  ComboBoxOddPages->Items()->Add(LocaleStrings.LS_OddPagesOnly);
  ComboBoxOddPages->Items()->Add(LocaleStrings.LS_EvenPagesOnly);
  ComboBoxOddPages->Items()->Add(LocaleStrings.LS_AllOddAndEven);
  ComboBoxOddPages->SetItemIndex(OddEvenItem(wrapper.OddEven()));

  CheckBoxDuplex->SetTabOrder(0);
  CheckBoxDuplex->SetTabStop(false);

  ButtonOk->SetDefault(true);
  // The modal result is what Execute tests: mrOk leads to SaveEditors, any other result skips it.
  ButtonOk->SetModalResult(mrOk);
  ButtonOk->SetTabOrder(3);
  ButtonCancel->SetCancel(true);
  ButtonCancel->SetModalResult(mrCancel);
  ButtonCancel->SetTabOrder(4);

  SetCaption(LocaleStrings.LS_PrintStr);
  GroupBoxPrinter->SetCaption(u" " + LocaleStrings.LS_PrinterStr + u" ");
  LabelPrinterName->SetCaption(LocaleStrings.LS_NameStr + u":");
  ButtonPrinterSetup->SetCaption(u"Propriedades");
  LabelFilterName->SetCaption(LocaleStrings.LS_UseFilterStr + u":");
  CheckBoxPrintToFile->SetCaption(LocaleStrings.LS_PrintToFileStr);
  GroupBoxPages->SetCaption(u" " + LocaleStrings.LS_PageRangeStr + u" ");
  RadioButtonPagesAll->SetCaption(LocaleStrings.LS_AllStr);
  RadioButtonPagesInterval->SetCaption(LocaleStrings.LS_PagesStr);
  LabelFromPage->SetCaption(LocaleStrings.LS_RangeFromStr + u":");
  LabelToPage->SetCaption(LocaleStrings.LS_RangeToStr + u":");
  RadioButtonPagesSelect->SetCaption(LocaleStrings.LS_SelectionStr);
  LabelPageSelectionHint->SetCaption(LocaleStrings.LS_PageSelectionHint);
  GroupBoxCopies->SetCaption(u" " + LocaleStrings.LS_CopiesStr + u" ");
  LabelCopies->SetCaption(LocaleStrings.LS_NumberOfCopiesStr + u":");
  LabelOddPages->SetCaption(LocaleStrings.LS_OddPages + u"/" + LocaleStrings.LS_EvenPages + u":");
  GroupBoxDuplex->SetCaption(u"Duplex");
  CheckBoxDuplex->SetCaption(u"Impressão frente e verso");
  ButtonOk->SetCaption(LocaleStrings.LS_OkStr);
  ButtonCancel->SetCaption(LocaleStrings.LS_CancelStr);

  SetActiveControl(ComboBoxPrinterNames);
}

// The lists are filled before the editors, and on every call, so printers and filters that changed
// since the last call show up. When the dialog is not confirmed, SaveEditors does not run and the
// page range, copies and print-to-file fields keep their previous values.
bool TRpPrintDialog::Execute() {
  LoadPrinterList();
  LoadFilterList();
  LoadEditors();
  if (ShowModal() != mrOk) return false;
  SaveEditors();
  return true;
}

void TRpPrintDialog::LoadPrinterList() {
  TRpPrinterWrapper& wrapper = PrinterWrapper();
  ComboBoxPrinterNames->Items()->Clear();
  // The refresh must precede the count and the names, which are then read from the updated list.
  wrapper.Refresh();
  const int count = wrapper.Printers()->Count();
  const String selected = wrapper.PrinterName();
  int index = 0;
  // Adds one item per printer in the wrapper's order, because the item index is later passed to
  // SetPrinterIndex as it is. Sorting or skipping entries here would select the wrong printer. The
  // user sees the display text, but the current printer is matched by name; without a match, index
  // 0 is used.
  for (int i = 0; i < count; ++i) {
    ComboBoxPrinterNames->Items()->Add(wrapper.GetPrinterDisplays(i));
    if (wrapper.GetPrinterNames(i) == selected) index = i;
  }
  ComboBoxPrinterNames->SetItemIndex(index);
  ButtonPrinterSetup->SetEnabled(ComboBoxPrinterNames->ItemIndex() >= 0);
  CheckBoxDuplex->SetEnabled(wrapper.SupportsDuplex());
}

void TRpPrintDialog::LoadFilterList() {
  ComboBoxFilters->Items()->Clear();
  // The default entry carries no object, and that null is how the other methods recognise "no
  // particular filter".
  ComboBoxFilters->Items()->Add(LocaleStrings.LS_DefaultStr);
  int selected = 0;
  for (TRpCustomFilter* filter : FilterRegistry()) {
    auto* printFilter = dynamic_cast<TRpCustomPrintFilter*>(filter);
    // Filters of other kinds and print filters without a label are left out, so item positions do
    // not correspond to registry positions. That is why the filter travels as the item's object
    // and the selection uses the index AddObject returns.
    if (!printFilter || printFilter->GetDisplayLabel().empty()) continue;
    const int index = ComboBoxFilters->Items()->AddObject(printFilter->GetDisplayLabel(), printFilter);
    if (filter == ChosenFilter()) selected = index;
  }
  ComboBoxFilters->SetItemIndex(selected);
  // The default entry is always present, so there is a real choice only from two items on.
  // Otherwise the box is disabled and takes the form's colour.
  const bool choice = ComboBoxFilters->Items()->Count() > 1;
  ComboBoxFilters->SetEnabled(choice);
  ComboBoxFilters->SetColor(choice ? clWindow : Color());
  // Called directly so that the options row matches the filter just selected, before the user
  // changes anything.
  ComboBoxFiltersChange(ComboBoxFilters);
}

// Shows the options of the selected filter, or hides the row. No selection, the default entry and
// a filter whose Options is null all end in the same hidden state.
void TRpPrintDialog::ComboBoxFiltersChange(TObject*) {
  const int index = ComboBoxFilters->ItemIndex();
  auto* filter = index >= 0 ? dynamic_cast<TRpCustomPrintFilter*>(ComboBoxFilters->Items()->Objects(index)) : nullptr;
  TStrings* options = filter ? filter->Options() : nullptr;
  if (options) {
    // The filter learns the orientation before its label, items and current index are taken over
    // into the controls.
    filter->SetOrientation(FOrientation);
    LabelOptions->SetCaption(filter->OptionsLabel() + u":");
    ComboBoxOptions->Items()->Assign(options);
    ComboBoxOptions->SetItemIndex(filter->OptionIndex());
  }
  LabelOptions->SetVisible(options != nullptr);
  ComboBoxOptions->SetVisible(options != nullptr);
}

void TRpPrintDialog::LoadEditors() {
  // The edits' change handlers check this flag. Without it, filling the page edits would move the
  // radio choice just set from FPrintRange to the interval, and filling the selection edit would
  // move it to the selection.
  FLoading = true;
  switch (FPrintRange) {
    case rprAllPages: RadioButtonPagesAll->SetChecked(true); break;
    case rprSelection: RadioButtonPagesSelect->SetChecked(true); break;
    case rprPageNums: RadioButtonPagesInterval->SetChecked(true); break;
  }
  EditFromPage->SetText(DialogEditorText(FFromPage));
  EditToPage->SetText(DialogEditorText(FToPage));
  EditCopies->SetText(DialogEditorText(FCopies));
  EditPageSelection->SetText(FPageRanges);
  FLoading = false;

  CheckBoxDuplex->SetChecked(FDuplex);
  ComboBoxOddPages->SetItemIndex(OddEvenItem(PrinterWrapper().OddEven()));
  // Two separate option bits: one decides whether the box is shown, the other whether it can be
  // changed. A box that is visible but disabled still shows FPrintToFile.
  CheckBoxPrintToFile->SetVisible((FOptions & rpoPrintToFile) != 0);
  CheckBoxPrintToFile->SetEnabled((FOptions & rpoDisablePrintToFile) == 0);
  CheckBoxPrintToFile->SetChecked(FPrintToFile);

  // Each bit enables a radio button together with its edits. The "all pages" button depends on
  // neither, so it stays available.
  const bool pageNums = (FOptions & rpoPageNums) != 0;
  const bool selection = (FOptions & rpoSelection) != 0;
  RadioButtonPagesInterval->SetEnabled(pageNums);
  EditFromPage->SetEnabled(pageNums);
  EditToPage->SetEnabled(pageNums);
  EditPageSelection->SetEnabled(selection);
  RadioButtonPagesSelect->SetEnabled(selection);
  for (TEdit* editor : {EditFromPage, EditToPage, EditPageSelection})
    editor->SetColor(editor->Enabled() ? clWindow : clBtnFace);

  // Only the help bit is added or removed; the window's other border icons are preserved.
  if (FOptions & rpoHelp) SetBorderIcons(BorderIcons() | biHelp);
  else SetBorderIcons(BorderIcons() & ~static_cast<TBorderIcons>(biHelp));
}

void TRpPrintDialog::SaveEditors() {
  // Anything other than a checked selection or interval button counts as all pages.
  if (RadioButtonPagesSelect->Checked()) FPrintRange = rprSelection;
  else if (RadioButtonPagesInterval->Checked()) FPrintRange = rprPageNums;
  else FPrintRange = rprAllPages;
  switch (FPrintRange) {
    case rprAllPages:
      FFromPage = FMinPage;
      FToPage = FMaxPage;
      break;
    // A selection spans the whole document in from/to, and the typed ranges do the narrowing.
    // FPageRanges is written in this case alone, so an earlier text survives when another range is
    // chosen.
    case rprSelection:
      FFromPage = FMinPage;
      FToPage = FMaxPage;
      FPageRanges = EditPageSelection->Text();
      break;
    case rprPageNums:
      FFromPage = DialogEditorNumber(EditFromPage->Text());
      FToPage = DialogEditorNumber(EditToPage->Text());
      break;
  }
  FCopies = DialogEditorNumber(EditCopies->Text());
  FDuplex = CheckBoxDuplex->Checked();
  FPrintToFile = CheckBoxPrintToFile->Checked();

  TRpPrinterWrapper& wrapper = PrinterWrapper();
  // An index of -1 means nothing is selected, and the wrapper then keeps its current printer.
  if (ComboBoxPrinterNames->ItemIndex() >= 0) wrapper.SetPrinterIndex(ComboBoxPrinterNames->ItemIndex());
  if (const int index = ComboBoxFilters->ItemIndex(); index >= 0) {
    // For the default entry the object is null, so the chosen filter is cleared and no option
    // index is stored.
    auto* filter = dynamic_cast<TRpCustomFilter*>(ComboBoxFilters->Items()->Objects(index));
    SetChosenFilter(filter);
    if (auto* printFilter = dynamic_cast<TRpCustomPrintFilter*>(filter))
      printFilter->SetOptionIndex(ComboBoxOptions->ItemIndex());
  }
  wrapper.SetCopies(FCopies);
  // Comes after SetPrinterIndex, so support is asked of the printer chosen here.
  if (wrapper.SupportsDuplex()) wrapper.SetDuplex(FDuplex);
  // The reverse of OddEvenItem; item 2 and no selection both mean all pages.
  switch (ComboBoxOddPages->ItemIndex()) {
    case 0: wrapper.SetOddEven(odOddPagesOnly); break;
    case 1: wrapper.SetOddEven(odEvenPagesOnly); break;
    default: wrapper.SetOddEven(odAllPages); break;
  }
}

// Makes the picked printer current in the wrapper at once, since the setup button and the duplex
// support test both work on the wrapper's current printer. The duplex tick is replaced by the new
// printer's own setting, and cleared where duplex is unsupported.
void TRpPrintDialog::ComboBoxPrinterNamesChange(TObject*) {
  TRpPrinterWrapper& wrapper = PrinterWrapper();
  wrapper.SetPrinterIndex(ComboBoxPrinterNames->ItemIndex());
  ButtonPrinterSetup->SetEnabled(wrapper.PrinterIndex() != -1);
  const bool duplex = wrapper.SupportsDuplex();
  CheckBoxDuplex->SetEnabled(duplex);
  CheckBoxDuplex->SetChecked(duplex && wrapper.Duplex());
}

void TRpPrintDialog::ButtonPrinterSetupClick(TObject*) {
  // The button stays disabled while the setup runs, so it cannot be started a second time.
  ButtonPrinterSetup->SetEnabled(false);
  Screen()->SetCursor(crHourGlass);
  try {
    if (!PrinterWrapper().ExecuteSetup())
      Application()->MessageBox(LocaleStrings.LS_PrintDialogError, Application()->Title(), MB_OK);
  } catch (...) {
    // The cursor and the button are restored here as well as on the normal path, so an exception
    // does not leave the dialog with an hourglass and a dead button; the exception then goes on to
    // the caller.
    Screen()->SetCursor(crDefault);
    ButtonPrinterSetup->SetEnabled(true);
    throw;
  }
  Screen()->SetCursor(crDefault);
  ButtonPrinterSetup->SetEnabled(true);
}

void TRpPrintDialog::EditFromPageChange(TObject*) {
  // Typing a page number implies the interval, so the user need not click the radio button first.
  // Text set by LoadEditors is ignored.
  if (!FLoading && !RadioButtonPagesInterval->Checked()) RadioButtonPagesInterval->SetChecked(true);
}

void TRpPrintDialog::EditPageSelectionChange(TObject*) {
  // Likewise, editing the ranges selects the radio button beside them, which SaveEditors needs in
  // order to store the text.
  if (!FLoading) RadioButtonPagesSelect->SetChecked(true);
}
