#pragma once
// The report pack's print dialog, built in code: the printer (and its settings dialog), the
// print filter and its option, the page range (all, an interval or a page selection), copies,
// odd or even pages only, and duplex. It starts from its properties and the printer wrapper;
// OK writes the choices back into its properties, the wrapper and ChosenFilter. Also the small
// grid with which the pack's dialogs place their controls.
//
// Callers create it without owner, set it up, run Execute and free it. Shown modally through
// the installed presenter; unattended (the default presenter) it answers Cancel, so nothing is
// printed without a user. Main thread only.
#include <initializer_list>
#include <vector>

#include "platform/ui/Forms.h"
#include "reports/engine/RpPaperSize.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioButton;

// Which parts of the dialog are offered (a set of bits).
enum TRpPrintDialogOption : unsigned {
  rpoPrintToFile = 1u << 0,         // the print-to-file box is shown
  rpoPageNums = 1u << 1,            // the interval and its editors are enabled
  rpoSelection = 1u << 2,           // the page selection and its editor are enabled
  rpoWarning = 1u << 3,             // no effect in the dialog
  rpoHelp = 1u << 4,                // the title bar has the help button
  rpoDisablePrintToFile = 1u << 5,  // the print-to-file box is disabled
};
using TRpPrintDialogOptions = unsigned;

enum TRpPrintRange { rprAllPages, rprSelection, rprPageNums };

// Places controls in a grid of fixed columns and rows (pixels).
class TTableLayout {
 public:
  std::vector<int> ColSizes;  // one width per column
  int LineHeight = 0;
  TRect Margins;  // Left and Top are used
  TPoint Spacing;  // X between columns, Y between rows

  void SetColWidths(std::initializer_list<int> AColSizes) { ColSizes.assign(AColSizes); }
  // Left: Margins.Left plus the widths and spacings of the columns before; top:
  // Margins.Top + ARowIndex * (LineHeight + Spacing.Y); the column's width, LineHeight high.
  TRect CellRect(int ARowIndex, int AColIndex) const;
  // From the top-left of the first cell to the bottom-right of the second.
  TRect RangeRect(int ARowIndex0, int AColIndex0, int ARowIndex1, int AColIndex1) const;
  void Cell(int ARowIndex, int AColIndex, TControl* ACtrl) const;
  void Range(int ARowIndex0, int AColIndex0, int ARowIndex1, int AColIndex1, TControl* ACtrl) const;
  // The control at position i goes to column i; nullptr leaves its cell empty.
  void Row(int ARowIndex, std::initializer_list<TControl*> ACtrls) const;
};

class TRpPrintDialog : public TForm {
 public:
  DARUZ_CLASS_NAME(TRpPrintDialog)
  // Pages 1 to 9999, all pages, copies and duplex from the printer wrapper, portrait, every
  // option but help; builds the controls.
  explicit TRpPrintDialog(TComponent* AOwner = nullptr);

  // Loads the printers, filters and editors and shows the dialog modally; on OK stores the
  // choices (SaveEditors). True when closed with OK.
  bool Execute();

  TRpPrintDialogOptions Options() const { return FOptions; }
  void SetOptions(TRpPrintDialogOptions value) { FOptions = value; }
  int MinPage() const { return FMinPage; }
  void SetMinPage(int value) { FMinPage = value; }
  int MaxPage() const { return FMaxPage; }
  // A ToPage equal to the old MaxPage follows it.
  void SetMaxPage(int Value);
  int FromPage() const { return FFromPage; }
  void SetFromPage(int value) { FFromPage = value; }
  int ToPage() const { return FToPage; }
  void SetToPage(int value) { FToPage = value; }
  TRpPrintRange PrintRange() const { return FPrintRange; }
  void SetPrintRange(TRpPrintRange value) { FPrintRange = value; }
  // The page selection text ("1;3;5-12").
  const String& PageRanges() const { return FPageRanges; }
  void SetPageRanges(const String& value) { FPageRanges = value; }
  int Copies() const { return FCopies; }
  void SetCopies(int value) { FCopies = value; }
  bool Duplex() const { return FDuplex; }
  void SetDuplex(bool value) { FDuplex = value; }
  bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool value) { FPrintToFile = value; }
  // For the caller; the dialog shows no file name.
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& value) { FFileName = value; }
  // Passed to the chosen filter as its orientation hint.
  TRpPageOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TRpPageOrientation value) { FOrientation = value; }

  // ---- the steps of Execute
  // The wrapper refreshed and its printers listed; the wrapper's printer selected.
  void LoadPrinterList();
  // "Padrão" (no filter), then the print filters with a display label; ChosenFilter selected.
  void LoadFilterList();
  // The properties into the controls; no change handler runs for the texts set here.
  void LoadEditors();
  // The controls into the properties, the wrapper and ChosenFilter (after OK only).
  void SaveEditors();

  // ---- handlers
  void ComboBoxPrinterNamesChange(TObject* Sender);
  void ComboBoxFiltersChange(TObject* Sender);
  // The printer's settings dialog; a failure shows LS_PrintDialogError and the dialog stays.
  void ButtonPrinterSetupClick(TObject* Sender);
  // Typing in a page editor checks the interval.
  void EditFromPageChange(TObject* Sender);
  // Typing in the selection editor checks the selection.
  void EditPageSelectionChange(TObject* Sender);

  // ---- the controls, owned by the dialog
  TGroupBox* GroupBoxPrinter = nullptr;
  TGroupBox* GroupBoxPages = nullptr;
  TGroupBox* GroupBoxCopies = nullptr;
  TGroupBox* GroupBoxDuplex = nullptr;
  TLabel* LabelPrinterName = nullptr;
  TLabel* LabelFilterName = nullptr;
  TLabel* LabelOptions = nullptr;
  TComboBox* ComboBoxPrinterNames = nullptr;
  TComboBox* ComboBoxFilters = nullptr;
  TComboBox* ComboBoxOptions = nullptr;
  TCheckBox* CheckBoxPrintToFile = nullptr;
  TButton* ButtonPrinterSetup = nullptr;
  TRadioButton* RadioButtonPagesAll = nullptr;
  TRadioButton* RadioButtonPagesInterval = nullptr;
  TRadioButton* RadioButtonPagesSelect = nullptr;
  TLabel* LabelFromPage = nullptr;
  TLabel* LabelToPage = nullptr;
  TLabel* LabelPageSelectionHint = nullptr;
  TEdit* EditFromPage = nullptr;
  TEdit* EditToPage = nullptr;
  TEdit* EditPageSelection = nullptr;
  TLabel* LabelCopies = nullptr;
  TEdit* EditCopies = nullptr;
  TLabel* LabelOddPages = nullptr;
  TComboBox* ComboBoxOddPages = nullptr;
  TCheckBox* CheckBoxDuplex = nullptr;
  TButton* ButtonOk = nullptr;
  TButton* ButtonCancel = nullptr;

 private:
  void CreateControls();

  TRpPrintDialogOptions FOptions = rpoPrintToFile | rpoPageNums | rpoSelection | rpoWarning | rpoDisablePrintToFile;
  int FMinPage = 1;
  int FMaxPage = 9999;
  int FFromPage = 1;
  int FToPage = 9999;
  TRpPrintRange FPrintRange = rprAllPages;
  String FPageRanges;
  int FCopies = 1;
  bool FDuplex = false;
  bool FPrintToFile = false;
  String FFileName;
  TRpPageOrientation FOrientation = poPortrait;
  bool FLoading = false;  // LoadEditors is setting texts
};
