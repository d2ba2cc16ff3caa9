#pragma once
// The report pack's save-as dialog, built in code: the output format (a registered save filter,
// or the default entry, the engine's own page file ".rpf"), the file name (typed, or picked in
// the system's save-file dialog) and the pages (all, or an interval). OK stores the choices in
// its properties and makes the chosen format ChosenFilter.
//
// Callers create it without owner, set MaxPage and FileName, run Execute and free it. Shown
// modally through the installed presenter; unattended (the default presenter) it answers
// Cancel, so nothing is written without a user. Main thread only.
#include "reports/output/RpPrintDialog.h"

class TSaveDialog;
class TSpeedButton;

// The same choices as the print dialog's range.
using TRpSaveRange = TRpPrintRange;

// The system save-file dialog's filter for one format: ALabel, " (*", the extension, ")|*" and
// the extension again, the extension with its dot added when missing.
String SaveFilterText(const String& ALabel, const String& AExt);

class TRpSaveDialog : public TForm {
 public:
  DARUZ_CLASS_NAME(TRpSaveDialog)
  // No file name, pages 1 to 9999, all pages; builds the controls.
  explicit TRpSaveDialog(TComponent* AOwner = nullptr);

  // Loads the formats and editors, puts the focus on the format box and shows the dialog
  // modally; on OK stores the choices (SaveEditors). True when closed with OK.
  bool Execute();

  const String& FileName() const { return FFileName; }
  void SetFileName(const String& value) { FFileName = value; }
  int MinPage() const { return FMinPage; }
  void SetMinPage(int value) { FMinPage = value; }
  int MaxPage() const { return FMaxPage; }
  // A ToPage equal to the old MaxPage follows it.
  void SetMaxPage(int Value);
  int FromPage() const { return FFromPage; }
  void SetFromPage(int value) { FFromPage = value; }
  int ToPage() const { return FToPage; }
  void SetToPage(int value) { FToPage = value; }
  TRpSaveRange SaveRange() const { return FSaveRange; }
  void SetSaveRange(TRpSaveRange value) { FSaveRange = value; }

  // Replaces (or adds) the extension of AFileName with the DefaultExt of the selected format's
  // filter (its dot added when missing), or ".rpf" for the default entry or no selection.
  void ApplyExt(String& AFileName) const;

  // ---- the steps of Execute
  // "Padrão" (the page file), then the save filters; ChosenFilter selected.
  void LoadFilterList();
  // The properties into the controls; no change handler runs for the texts set here.
  void LoadEditors();
  // The controls into the properties and ChosenFilter (after OK only).
  void SaveEditors();

  // ---- handlers
  // Typing in a page editor checks the interval.
  void EditFromPageChange(TObject* Sender);
  // The system's save-file dialog for the selected format; a confirmed path goes into
  // EditFileName.
  void SpeedButtonLookupClick(TObject* Sender);
  // Page Down opens the closed format list instead of moving the selection.
  void ComboBoxFiltersKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);

  // ---- the controls, owned by the dialog
  TLabel* LabelUseFilter = nullptr;
  TComboBox* ComboBoxFilters = nullptr;
  TLabel* LabelFileName = nullptr;
  TEdit* EditFileName = nullptr;
  TSpeedButton* SpeedButtonLookup = nullptr;
  TGroupBox* GroupBoxPages = nullptr;
  TRadioButton* RadioButtonPagesAll = nullptr;
  TRadioButton* RadioButtonPagesInterval = nullptr;
  TRadioButton* RadioButtonPagesSelect = nullptr;
  TLabel* LabelFromPage = nullptr;
  TEdit* EditFromPage = nullptr;
  TLabel* LabelToPage = nullptr;
  TEdit* EditToPage = nullptr;
  TButton* ButtonSave = nullptr;
  TButton* ButtonCancel = nullptr;
  TSaveDialog* SaveDialog = nullptr;

 private:
  void CreateControls();

  String FFileName;
  int FMinPage = 1;
  int FMaxPage = 9999;
  int FFromPage = 1;
  int FToPage = 9999;
  TRpSaveRange FSaveRange = rprAllPages;
  bool FLoading = false;  // LoadEditors is setting texts
};
