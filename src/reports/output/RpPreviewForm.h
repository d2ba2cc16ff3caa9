#pragma once
// The preview window: a toolbar (print, save, send, close, page navigation with the page
// number, zoom buttons and combo, split view, editing mode, the about button) above one or two
// preview panes that show the same page storage. It prints through the print dialog and the
// filters, saves through the save dialog and the save filters (or as the native page file),
// finds text through the find dialog, and binds the preview's keys and the mouse wheel.
//
// Built in code, without a form resource. ShowPreviewForm opens one window per call; the
// window frees itself when it is closed. PreviewDefaults holds the process-wide settings the
// reports take under pdUseDefaults. Main thread only; PreviewDefaults is process-wide and
// unlocked.
#include <memory>
#include <vector>

#include "platform/ui/Forms.h"
#include "reports/engine/RpOutputServices.h"
#include "reports/output/RpFindDialog.h"

class TBevel;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TRpGraphicStorage;
class TRpPreview;
class TSpeedButton;
class TSplitter;
class TTimer;

// The preview window's show settings and its opening zoom (percent; -1 page width, -2 whole
// page, -3 several pages).
struct TRpPreviewDefaults : TRpPreviewFormOptions {
  double ZoomFactor = 100;
};
// Read when a report previews with pdUseDefaults; WindowState is written when a window closes.
extern TRpPreviewDefaults PreviewDefaults;

// The title of a report as a file name: trimmed of blanks and control characters, then without
// control characters, DEL, the double quote and * . / : < > ? \ | (so no extension is left).
String CleanFileName(StringView text);

// Opens a preview window on Pages. Modal: returns when it was closed. Otherwise shows it (or
// brings it to the front) and returns at once; under the default presenter (no user) the
// window is shown and closed at once. The window frees itself when closed.
void ShowPreviewForm(TRpGraphicStorage* Pages, bool ShowModal, TFormStyle FormStyle, TPosition Position,
                     TWindowState WindowState, TBorderIcons BorderIcons, const String& HelpFile, int HelpContext,
                     const String& Caption);

class TRpPreviewForm : public TForm {
 public:
  DARUZ_CLASS_NAME(TRpPreviewForm)
  // A hidden window with one pane without pages; the creation hook ran on it.
  explicit TRpPreviewForm(TComponent* AOwner = nullptr);
  // Frees the panes (each unlinks from its storage) and the find dialog.
  ~TRpPreviewForm() override;

  // The current pane.
  TRpPreview* Preview() const { return FPreviewList[static_cast<std::size_t>(FPreviewIndex)].get(); }
  int PreviewCount() const { return static_cast<int>(FPreviewList.size()); }
  TRpPreview* Previews(int index) const { return FPreviewList.at(static_cast<std::size_t>(index)).get(); }
  int PreviewIndex() const { return FPreviewIndex; }
  // The pane's splitter (kept in the pane's Tag).
  static TSplitter* SplitterOf(const TRpPreview* pane);
  // Created by ShowFindDialog; nullptr before.
  TfrmRpFindDialog* FindDialog() const { return FFindDialog; }

  // ---- panes
  void AddPreview();
  // Only with two or more panes: drops the last one (its splitter stays, hidden).
  void RemovePreview();
  void ArrangePreviews();
  void SelectPreview(TRpPreview* pane);

  // ---- showing the current pane's state
  void ShowPageNumber();
  // The zoom as "100%" or "86,5%" (process number settings), no item selected.
  void ShowZoomFactor();
  void ShowFindDialog();

  // ---- handlers
  void SpeedButtonPrintClick(TObject* Sender);
  void SpeedButtonSaveClick(TObject* Sender);
  void SpeedButtonSendClick(TObject* Sender);
  void SpeedButtonCloseClick(TObject* Sender);
  void SpeedButtonFirstClick(TObject* Sender);
  void SpeedButtonLastClick(TObject* Sender);
  void SpeedButtonPriorMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SpeedButtonPriorMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void TimerRepeatTimer(TObject* Sender);
  void SpeedButtonZoomUpClick(TObject* Sender);
  void SpeedButtonZoomDownClick(TObject* Sender);
  void SpeedButtonViewsClick(TObject* Sender);
  void SpeedButtonEditClick(TObject* Sender);
  void EditPageNoChange(TObject* Sender);
  void ComboBoxZoomChange(TObject* Sender);
  void rpvDefaultChangeView(TObject* Sender);
  void PreviewEnter(TObject* Sender);
  void FindDialogFind(TObject* Sender, const String& Text, TRpFindOptions Options, bool& Found);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void FormKeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  // WM_MOUSEWHEEL: with Ctrl zooms by 10, else scrolls the current pane; not passed on.
  void WndProc(TMessage& message) override;

  // ---- the controls, owned by the window
  TPanel* PanelContainer = nullptr;
  TPanel* PanelTools = nullptr;
  TSpeedButton* SpeedButtonPrint = nullptr;
  TSpeedButton* SpeedButtonFirst = nullptr;
  TSpeedButton* SpeedButtonPrior = nullptr;
  TSpeedButton* SpeedButtonNext = nullptr;
  TSpeedButton* SpeedButtonLast = nullptr;
  TSpeedButton* SpeedButtonZoomDown = nullptr;
  TSpeedButton* SpeedButtonZoomUp = nullptr;
  TSpeedButton* SpeedButtonClose = nullptr;
  TBevel* Bevel1 = nullptr;
  TBevel* Bevel3 = nullptr;
  TBevel* Bevel4 = nullptr;
  TSpeedButton* SpeedButtonSave = nullptr;
  TSpeedButton* SpeedButtonViews = nullptr;
  TBevel* Bevel5 = nullptr;
  TSpeedButton* SpeedButtonEdit = nullptr;
  TBevel* Bevel6 = nullptr;
  TSpeedButton* SpeedButtonSend = nullptr;
  TPanel* PanelPages = nullptr;
  TLabel* LabelPage = nullptr;
  TLabel* LabelOf = nullptr;
  TEdit* EditPageNo = nullptr;
  TPanel* PanelPageCount = nullptr;
  TPanel* PanelZoom = nullptr;
  TComboBox* ComboBoxZoom = nullptr;
  TPanel* PanelCopyright = nullptr;
  TSpeedButton* SpeedButtonCopyright = nullptr;
  TTimer* TimerRepeat = nullptr;

 protected:
  // Stores the window state in PreviewDefaults; the window is freed.
  void DoClose(TCloseAction& action) override;

 private:
  void Init();
  void SetAccelerators();
  // The focus back to the remembered control when it is an edit or a combo box, else to the
  // page edit.
  void RestoreFocus(TWinControl* remembered);

  std::vector<std::unique_ptr<TRpPreview>> FPreviewList;
  int FPreviewIndex = 0;
  bool FEditingZoom = false;
  bool FEditingPageNo = false;
  TfrmRpFindDialog* FFindDialog = nullptr;  // owned
};
