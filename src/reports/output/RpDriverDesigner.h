#pragma once
// The layout designer of a driver form: the field tree, the property grid with its floating
// editors, the tool buttons, selection handles, moving and resizing with the mouse, the pop-up
// menu, dragging hidden controls back from the tree, F9 and ".drv" import and export. It is a
// component owned by the form and builds its controls on the form; the form shown modally
// closes with OK or Cancel and the edited layout is read through AsXML.
//
// Headless: mouse input reaches the report controls through their Simulate* members; the tree
// and the grid take their input through the members named after their events below. Dialogs
// (font, colour, open, save) run through the installed presenter. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/ui/Controls.h"

class TfrmDgMemo;
class TfrmRpDriver;
class TRpCustomControl;
class TRpDriverDesigner;
class TPanel;
class TTreeView;
class TStringGrid;
class TSpeedButton;
class TBitBtn;
class TNqComboBox;
class TPopupMenu;
class TMenuItem;
class TFontDialog;
class TColorDialog;
class TOpenDialog;
class TSaveDialog;
class TStrings;

// The eight resize handles around one selected control. While a resize runs, (AnchorX,
// AnchorY) is the fixed corner and (CurX, CurY) the moving one, in screen coordinates: the
// rubber band is this state, not a drawing.
class TBoundCompo {
 public:
  explicit TBoundCompo(TRpDriverDesigner* ReportEditor);
  ~TBoundCompo();
  TBoundCompo(const TBoundCompo&) = delete;
  TBoundCompo& operator=(const TBoundCompo&) = delete;

  TRpCustomControl* Compo() const { return fCompo; }
  // Attaches the handles to a control (in its parent, in front) or, for nullptr, hides them.
  void SetCompo(TRpCustomControl* Value);
  // Corners and side middles of the control, less half a handle; all shown.
  void PlaceHandles();
  // The handle being dragged, nullptr when no resize runs.
  TPanel* Dragging() const { return dragging_; }
  // Component is being freed (a handle freed with its parent, or the control).
  void Forget(TComponent* Component);

  int AnchorX = 0, AnchorY = 0, CurX = 0, CurY = 0;
  TPanel *lt, *lb, *rt, *rb, *lc, *rc, *tc, *bc;

 private:
  void HandleMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void HandleMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void HandleMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ShowHandles(bool Value);

  static constexpr int fBSize = 5;
  TRpCustomControl* fCompo = nullptr;
  TRpDriverDesigner* fReportEditor;
  TPanel* dragging_ = nullptr;
};

// One node of the field tree: the control's friendly name and the control.
struct TFieldNode {
  String Text;
  TRpCustomControl* Data = nullptr;
  TFieldNode* Parent = nullptr;
  std::vector<std::unique_ptr<TFieldNode>> Children;
};

class TRpDriverDesigner : public TComponent {
 public:
  DARUZ_CLASS_NAME(TRpDriverDesigner)
  // Builds the window's controls on Form (caption, size, KeyPreview, toolbar, tree, grid,
  // editors, menu and dialogs) and wires the form's show and key events to the designer.
  explicit TRpDriverDesigner(TfrmRpDriver* Form);
  ~TRpDriverDesigner() override;

  TfrmRpDriver* const Form;
  TPanel *pnlToolbar, *pnlFields, *pnlProperties, *pnlDesign;
  TTreeView* tvwFields;
  TStringGrid* sgrProperties;
  TBitBtn *bbtFont, *bbtColor, *bbtMemo, *bbtFile;
  TNqComboBox *dcbOrientacao, *dcbExpandivel, *dcbAlinhamento;
  TNqComboBox *dcbBorderBotton, *dcbBorderLeft, *dcbBorderRight, *dcbBorderTop;
  TSpeedButton *sbtSpin, *sbtLabel, *sbtMemo, *sbtDraw, *sbtAngleLabel, *sbtImage;
  TBitBtn *bbtOk, *bbtCancel, *bbtImportar, *bbtExportar;
  TPopupMenu* pmnComponent;
  TMenuItem *Delete1, *Clonar1;
  TFontDialog* fdlProperty;
  TColorDialog* cdlProperty;
  TOpenDialog* OpenDialog1;
  TSaveDialog* SaveDialog1;
  // The text dialog the host assigns for memo lines (not owned); none: the memo button does
  // nothing.
  TfrmDgMemo* mdlProperty = nullptr;

  TRpCustomControl* SelectedComponent() const { return cmpTemp; }
  // Handle sets of the selected controls, in selection order.
  const std::vector<std::unique_ptr<TBoundCompo>>& BoundCompoList() const { return boundCompoList_; }
  const std::vector<std::unique_ptr<TFieldNode>>& TreeNodes() const { return treeNodes_; }
  TFieldNode* SelectedNode() const { return selectedNode_; }
  const String& Buffer() const { return buffer_; }

  void FormShow(TObject* Sender);
  void HookDesignEvents();
  void LoadFieldTree();
  void AddTreeNodes(TRpCustomControl* Control, TFieldNode* Node);
  TFieldNode* FindTreeNode(TRpCustomControl* Control, TFieldNode* Node = nullptr) const;
  void ClearTree();
  void NqFormClose(TObject* Sender);

  void ShowProperties(TRpCustomControl* Control);
  void LayoutPropertyGrid(TRpCustomControl* Control);
  void ClearProperties();
  // Grid row of a caption for the selected class, -1 when it has none.
  int RowOf(const String& Caption) const;

  void AddBoundCompo(TRpCustomControl* Control);
  void ClearBoundCompos();
  void RemoveBoundCompo(int Index);
  int IndexOfBoundCompo(TRpCustomControl* Control) const;

  void SiteMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Accept: the selected control is hidden and Sender is its parent.
  void SiteDragOver(TObject* Sender, TObject* Source, int X, int Y, bool& Accept);
  void SiteDragDrop(TObject* Sender, TObject* Source, int X, int Y);
  void ControlMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ControlMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void ControlMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  // Tree input: a press on a node (left button: select it and start dragging from the tree);
  // dropping the drag on a site at (X, Y) in its client coordinates (true when accepted).
  void tvwFieldsMouseDown(TFieldNode* Node, TMouseButton Button, TShiftState Shift);
  bool DropTreeDrag(TRpCustomControl* Site, int X, int Y);

  // Grid input: selecting a cell (refused on the colour and font rows), typing (the cell's
  // edited text) and keys (Enter applies; Up, Down, Page Up, Page Down, Tab and Escape discard).
  void sgrPropertiesSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
  void sgrPropertiesSetEditText(TObject* Sender, int ACol, int ARow, const String& Value);
  void sgrPropertiesKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);

  void dcbOrientacaoChange(TObject* Sender);
  void dcbAlinhamentoChange(TObject* Sender);
  void dcbExpandivelChange(TObject* Sender);
  void dcbBorderChange(TObject* Sender);
  void bbtFontClick(TObject* Sender);
  void bbtColorClick(TObject* Sender);
  void bbtMemoClick(TObject* Sender);
  void bbtFileClick(TObject* Sender);
  void bbtImportarClick(TObject* Sender);
  void bbtExportarClick(TObject* Sender);
  void Delete1Click(TObject* Sender);
  void Clonar1Click(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);

 private:
  friend class TBoundCompo;
  void HookControl(TRpCustomControl* Control);
  void ControlCreated(TRpCustomControl* Control, TWinControl* Parent);
  // Makes Control the only selection: tree node, handles, grid.
  void SelectAlone(TRpCustomControl* Control);
  void SelectTreeNode(TRpCustomControl* Control);
  void RemoveNode(TFieldNode* Node);
  // Buffer applied to the selected row of cmpTemp; false when it does not convert.
  bool ApplyBuffer();
  void RefreshHandles();
  void ResizeDone(TBoundCompo* Bound);
  void PlaceEditor(TControl* Editor, int Row, bool Combo);

  void Notification(TComponent* Component, TOperation Operation) override;

  TRpCustomControl* cmpTemp = nullptr;
  std::vector<std::unique_ptr<TBoundCompo>> boundCompoList_;
  std::vector<std::unique_ptr<TFieldNode>> treeNodes_;
  TFieldNode* selectedNode_ = nullptr;
  bool treeDragging_ = false;
  int XClick = 0, YClick = 0;
  String buffer_;
  int SelectedRow = -1;
  std::vector<String> rows_;  // captions of the grid rows for the selected class
};
