/*
 * Lets a user edit a report layout on a live form: pick a control in the field list or on the
 * page, drag or resize it, change its properties in a grid, or add, clone and delete controls.
 * Selection state is shared: cmpTemp is the control the grid shows, boundCompoList_ holds the
 * handle sets of the selected controls, and rows_ names the grid rows, so captions double as keys
 * between display and write-back. Mouse handlers change the selection and then call
 * ShowProperties, which rebuilds the grid from the control. Typed values pass through buffer_ to
 * ApplyBuffer, while combos and buttons write to the control themselves and then refresh. Controls
 * are hooked when the form shows, and later ones through ControlCreated.
 */
#include "reports/output/RpDriverDesigner.h"

#include "framework/ui/DgBasic.h"
#include "framework/ui/NqMemo.h"

#include <algorithm>

#include "framework/ui/NqComboBox.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "reports/engine/RpDBResult.h"
#include "reports/engine/RpDetailGrid.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpSites.h"
#include "reports/output/RpBarcode.h"
#include "reports/output/RpDriverForm.h"

namespace {

// These three set the grid geometry that PlaceEditor computes with. A row takes kRowHeight +
// kGridLine = 17 pixels, so row 2 starts 34 pixels below the top of the grid.
constexpr int kColWidth = 85;
constexpr int kRowHeight = 16;
constexpr int kGridLine = 1;

// Exact class names of the controls that can be selected and dragged but hold no others.
// HookControl gives mouse handlers to a new leaf class only if it is listed here.
const char16_t* const kLeafClasses[] = {u"TRpLabel",   u"TRpDBText",     u"TRpMemo",    u"TRpDBMemo",
                                        u"TRpDBResult", u"TRpSystemInfo", u"TRpImage",   u"TRpDraw",
                                        u"TRpBarcode", u"TRpDBBarcode",  u"TRpAngleLabel"};
// The order is shared: LayoutPropertyGrid places the four border combos by index into this array,
// and ShowProperties pairs it with its own list of sides. Reordering one without the others would
// show a side's value in the wrong row.
const char16_t* const kBorderRows[] = {u"Borda Inferior", u"Borda Esquerda", u"Borda Direita", u"Borda Superior"};
// The alignment list: centred, justified, left, right.
const TRpTextAlignment kAlignments[] = {TRpTextAlignment::taCenter, TRpTextAlignment::taJustify,
                                        TRpTextAlignment::taLeftJustify, TRpTextAlignment::taRightJustify};

// Matches the exact class, not its descendants, and accepts null. The dynamic_cast tests elsewhere
// also match derived classes, so the two are not interchangeable.
bool Is(const TRpCustomControl* control, StringView className) {
  return control != nullptr && control->ClassName() == className;
}

bool IsLeaf(const TRpCustomControl* control) {
  return std::any_of(std::begin(kLeafClasses), std::end(kLeafClasses),
                     [&](const char16_t* name) { return Is(control, name); });
}

// Band, detail grid, sub-detail, group or the report: a site that takes new controls.
bool IsSite(const TRpCustomControl* control) { return dynamic_cast<const TRpCustomBandSet*>(control) != nullptr; }

// Grid rows of a class, in order.
std::vector<String> RowsOf(const TRpCustomControl* control) {
  // Captions are lookup keys as well as labels: RowOf, ShowProperties and ApplyBuffer compare
  // these strings, so a changed caption has to change in all of them.
  const std::vector<String> leaf = {u"Altura", u"Cor", u"Fonte", u"Largura", u"Texto", u"Posição X", u"Posição Y"};
  // Takes the rows by value, so leaf stays unchanged and the extra rows follow it. A TRpMemo gets
  // the seven leaf rows plus two, which puts Alinhamento at row 8.
  auto with = [](std::vector<String> rows, std::initializer_list<const char16_t*> more) {
    for (const char16_t* row : more) rows.push_back(row);
    return rows;
  };
  const auto borders = {kBorderRows[0], kBorderRows[1], kBorderRows[2], kBorderRows[3]};
  if (Is(control, u"TRpLabel") || Is(control, u"TRpDBResult") || Is(control, u"TRpSystemInfo") ||
      Is(control, u"TRpBarcode") || Is(control, u"TRpDBBarcode"))
    return leaf;
  if (Is(control, u"TRpAngleLabel")) return with(leaf, {u"Ângulo"});
  if (Is(control, u"TRpDraw")) return with(leaf, borders);
  if (Is(control, u"TRpMemo")) return with(leaf, {u"Expandível", u"Alinhamento"});
  if (Is(control, u"TRpDBText")) return with(leaf, {u"Alinhamento"});
  // No Texto row here: the list is written out instead of being built from leaf.
  if (Is(control, u"TRpDBMemo"))
    return {u"Altura", u"Cor", u"Fonte", u"Largura", u"Posição X", u"Posição Y", u"Expandível", u"Alinhamento"};
  if (Is(control, u"TRpImage")) return {u"Altura", u"Largura", u"Posição X", u"Posição Y", u"Arquivo"};
  if (Is(control, u"TRpPanel")) return with({u"Altura", u"Cor", u"Largura", u"Posição X", u"Posição Y"}, borders);
  if (Is(control, u"TRpBand")) return with({u"Altura", u"Cor"}, borders);
  if (Is(control, u"TRpDetailGrid")) return {u"Altura", u"Colunas", u"Cor"};
  if (Is(control, u"TRpSubDetail")) return {u"Altura", u"Cor", u"Número de Itens"};
  if (Is(control, u"TRpGroup")) return {u"Altura", u"Cor"};
  if (Is(control, u"TRpReport"))
    return {u"Cor",           u"Número de Itens", u"Página - Altura", u"Página - Largura", u"Orientação",
            u"Margem Superior", u"Margem Inferior", u"Margem Direita",  u"Margem Esquerda"};
  // An unlisted class has no rows, and LayoutPropertyGrid then leaves the grid disabled.
  return {};
}

// The same words are the items of the yes/no combos, and the change handlers compare the combo
// text with "Sim".
String YesNo(bool value) { return value ? u"Sim" : u"Não"; }

// Gives the position in kAlignments, which is also the item index in dcbAlinhamento; taLeftJustify
// gives 2. A value outside the list gives 4, one past the last entry.
int AlignmentIndex(TRpTextAlignment value) {
  return static_cast<int>(std::find(std::begin(kAlignments), std::end(kAlignments), value) - std::begin(kAlignments));
}

// Surrounding blanks are accepted, so " 12 " gives 12. Use value only when the result is true.
bool ParseInt(const String& text, int& value) { return TryStrToInt(Trim(text), value); }

TNqComboBox* MakeCombo(TComponent* owner, TWinControl* parent, const char16_t* name,
                       std::initializer_list<const char16_t*> items) {
  auto* combo = new TNqComboBox(owner);
  combo->SetName(name);
  combo->SetParent(parent);
  // A drop-down list allows no free text, so handlers can compare Text() with the fixed items.
  combo->SetStyle(csDropDownList);
  combo->SetBounds(0, 0, 85, 16);
  for (const char16_t* item : items) combo->Items()->Add(item);
  // Starts hidden; PlaceEditor shows it once the selected control has a matching row.
  combo->SetVisible(false);
  return combo;
}

}  // namespace

// ---------------------------------------------------------------- handles

TBoundCompo::TBoundCompo(TRpDriverDesigner* ReportEditor) : fReportEditor(ReportEditor) {
  // Pairs the address of a member with its cursor, so that one loop can create and store all eight
  // handles.
  struct HandleKind {
    TPanel** panel;
    TCursor cursor;
  };
  const HandleKind kinds[] = {{&lt, crSizeNWSE}, {&lb, crSizeNESW}, {&rt, crSizeNESW}, {&rb, crSizeNWSE},
                        {&lc, crSizeWE},   {&rc, crSizeWE},   {&tc, crSizeNS},   {&bc, crSizeNS}};
  for (const HandleKind& kind : kinds) {
    // Created without an owner, so this object frees the panel unless the parent it stands in does
    // so first.
    auto* panel = new TPanel(nullptr);
    panel->SetBounds(0, 0, fBSize, fBSize);
    panel->SetColor(clBlack);
    panel->SetBevelInner(bvNone);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderStyle(pbsNone);
    panel->SetCursor(kind.cursor);
    panel->SetVisible(false);
    // A handle is freed with the parent it stands in; the designer then forgets it.
    panel->FreeNotification(ReportEditor);
    // The handlers capture this, so the object must keep its address. The designer holds it
    // through a unique_ptr, which keeps it in place when the list grows.
    panel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { HandleMouseDown(s, b, sh, x, y); };
    panel->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { HandleMouseMove(s, sh, x, y); };
    panel->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { HandleMouseUp(s, b, sh, x, y); };
    *kind.panel = panel;
  }
}

TBoundCompo::~TBoundCompo() {
  for (TPanel* panel : {lt, lb, rt, rb, lc, rc, tc, bc}) {
    if (panel == nullptr) continue;
    // Unsubscribing first keeps the delete from calling back into the designer, whose Notification
    // walks boundCompoList_, possibly while that list is being erased from.
    panel->RemoveFreeNotification(fReportEditor);
    delete panel;
  }
}

// Called from the designer's Notification for any component being removed. It drops each pointer
// this object may hold to it, so the destructor does not delete a handle twice and a drag in
// progress ends.
void TBoundCompo::Forget(TComponent* Component) {
  for (TPanel** panel : {&lt, &lb, &rt, &rb, &lc, &rc, &tc, &bc})
    if (*panel == Component) *panel = nullptr;
  if (dragging_ == Component) dragging_ = nullptr;
  if (fCompo == Component) fCompo = nullptr;
}

void TBoundCompo::ShowHandles(bool Value) {
  for (TPanel* panel : {lt, lb, rt, rb, lc, rc, tc, bc})
    if (panel != nullptr) panel->SetVisible(Value);
}

// Moves the handles to the control's parent, since they are positioned in the same coordinates as
// the control itself. Null hides them and leaves them where they are.
void TBoundCompo::SetCompo(TRpCustomControl* Value) {
  fCompo = Value;
  if (Value == nullptr) {
    ShowHandles(false);
    return;
  }
  // Makes the control's destruction reach Notification, which clears fCompo here and cmpTemp in
  // the designer.
  Value->FreeNotification(fReportEditor);
  for (TPanel* panel : {lt, lb, rt, rb, lc, rc, tc, bc}) {
    if (panel == nullptr) continue;
    // Hidden while changing parent, so the handles do not appear at their old coordinates;
    // PlaceHandles shows them again at the new ones.
    panel->SetVisible(false);
    panel->SetParent(Value->Parent());  // appended last: in front of its siblings
  }
  PlaceHandles();
}

void TBoundCompo::PlaceHandles() {
  // The eight handles share one parent and are freed along with it, so lt stands for the whole
  // set.
  if (fCompo == nullptr || lt == nullptr) return;
  // Shifts each handle by half its size to centre it on a corner or the middle of a side. With a
  // size of 5, h is 2, and a control at left 100 gets its left handles at 98.
  const int h = fBSize / 2;
  const int l = fCompo->Left(), t = fCompo->Top(), r = l + fCompo->Width(), b = t + fCompo->Height();
  const int mx = l + fCompo->Width() / 2, my = t + fCompo->Height() / 2;
  lt->SetBounds(l - h, t - h, fBSize, fBSize);
  lb->SetBounds(l - h, b - h, fBSize, fBSize);
  rt->SetBounds(r - h, t - h, fBSize, fBSize);
  rb->SetBounds(r - h, b - h, fBSize, fBSize);
  lc->SetBounds(l - h, my - h, fBSize, fBSize);
  rc->SetBounds(r - h, my - h, fBSize, fBSize);
  tc->SetBounds(mx - h, t - h, fBSize, fBSize);
  bc->SetBounds(mx - h, b - h, fBSize, fBSize);
  ShowHandles(true);
}

void TBoundCompo::HandleMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
  // The report itself cannot be resized by its handles; its size comes from the page rows of the
  // grid.
  if (fCompo == nullptr || fCompo->Parent() == nullptr || dynamic_cast<TRpReport*>(fCompo) != nullptr) return;
  auto* handle = static_cast<TPanel*>(Sender);
  // The drag is tracked in screen coordinates, because mouse positions arrive relative to the
  // handle while the bounds belong to the parent.
  const TPoint tl = fCompo->ClientToScreen(Point(0, 0));
  const int l = tl.X, t = tl.Y, r = l + fCompo->Width(), b = t + fCompo->Height();
  // The fixed point is opposite the handle; the moving one is the handle's corner or side.
  const bool left = handle == lt || handle == lb || handle == lc;
  const bool top = handle == lt || handle == rt || handle == tc;
  // For a middle handle, the axis it does not move still gets both edges. Dragging tc sets AnchorX
  // to the left edge and CurX to the right one, so the width survives the drag unchanged.
  AnchorX = left ? r : l;
  AnchorY = top ? b : t;
  CurX = left ? l : r;
  CurY = top ? t : b;
  ShowHandles(false);
  dragging_ = handle;
}

// Records the moving point only; the control keeps its bounds until the button is released. Side
// handles leave the other axis as HandleMouseDown set it.
void TBoundCompo::HandleMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  if (dragging_ == nullptr || Sender != dragging_) return;
  const TPoint p = dragging_->ClientToScreen(Point(X, Y));
  const bool sideX = dragging_ == lc || dragging_ == rc;
  const bool sideY = dragging_ == tc || dragging_ == bc;
  if (!sideY) CurX = p.X;
  if (!sideX) CurY = p.Y;
}

void TBoundCompo::HandleMouseUp(TObject* Sender, TMouseButton, TShiftState Shift, int X, int Y) {
  if (dragging_ == nullptr || Sender != dragging_) return;
  // Takes in the release position, and has to run before dragging_ is cleared, since the move
  // handler ignores events without a drag.
  HandleMouseMove(Sender, Shift, X, Y);
  dragging_ = nullptr;
  if (fCompo == nullptr || fCompo->Parent() == nullptr) return;
  TWinControl* parent = fCompo->Parent();
  const TPoint a = parent->ScreenToClient(Point(AnchorX, AnchorY));
  const TPoint c = parent->ScreenToClient(Point(CurX, CurY));
  // Taking the minimum and the absolute difference lets the handle cross the fixed edge. With the
  // anchor at 100 and the release at 60, the control gets left 60 and width 40, not a negative
  // width.
  fCompo->SetBounds(std::min(a.X, c.X), std::min(a.Y, c.Y), std::abs(c.X - a.X), std::abs(c.Y - a.Y));
  // The handles were hidden on mouse down; this places them on the new bounds and shows them
  // again.
  PlaceHandles();
  fReportEditor->ResizeDone(this);
  parent->Invalidate();
}

// ---------------------------------------------------------------- window

TRpDriverDesigner::TRpDriverDesigner(TfrmRpDriver* Form) : TComponent(Form), Form(Form) {
  SetName(u"Designer");
  Form->SetCaption(u"BrumelReport Designer");
  Form->SetClientWidth(825);
  Form->SetClientHeight(601);
  // Lets the form see keys before the focused control does, so F9 reaches FormKeyDown from the
  // grid or the tree as well.
  Form->SetKeyPreview(true);

  auto panel = [&](const char16_t* name, TWinControl* parent, TAlign align, int w, int h) {
    auto* p = new TPanel(Form);
    p->SetName(name);
    p->SetParent(parent);
    p->SetBounds(0, 0, w, h);
    p->SetAlign(align);
    return p;
  };
  // The sizes add up to the client area: 180 + 645 = 825 across and 30 + 571 = 601 down. The
  // client-aligned panel takes what the toolbar and field list leave.
  pnlToolbar = panel(u"pnlToolbar", Form, alTop, 825, 30);
  pnlFields = panel(u"pnlFields", Form, alLeft, 180, 571);
  pnlDesign = panel(u"pnlDesign", Form, alClient, 645, 571);
  Form->scbDesign->SetParent(pnlDesign);
  Form->scbDesign->SetAlign(alClient);
  auto* fieldsLabel = new TLabel(Form);
  fieldsLabel->SetName(u"lblCampos");
  fieldsLabel->SetCaption(u"Campos:");
  fieldsLabel->SetParent(pnlFields);
  tvwFields = new TTreeView(Form);
  tvwFields->SetName(u"tvwFields");
  tvwFields->SetParent(pnlFields);
  tvwFields->SetBounds(0, 16, 180, 300);
  tvwFields->SetTabStop(true);
  pnlProperties = panel(u"pnlProperties", pnlFields, alBottom, 180, 250);
  auto* propertiesLabel = new TLabel(Form);
  propertiesLabel->SetName(u"lblPropriedades");
  propertiesLabel->SetCaption(u"Propriedades:");
  propertiesLabel->SetParent(pnlProperties);
  sgrProperties = new TStringGrid(Form);
  sgrProperties->SetName(u"sgrProperties");
  sgrProperties->SetParent(pnlProperties);
  // Two columns of 85, three grid lines and 4 extra pixels make a width of 177.
  sgrProperties->SetBounds(2, 16, 2 * kColWidth + 3 * kGridLine + 4, 230);
  sgrProperties->SetColCount(2);
  sgrProperties->SetFixedCols(0);
  sgrProperties->SetFixedRows(0);
  sgrProperties->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { sgrPropertiesKeyDown(s, k, sh); };

  // Makes a hidden "..." button. The member pointer is captured by value because the lambda
  // outlives this call.
  auto dots = [&](const char16_t* name, void (TRpDriverDesigner::*click)(TObject*)) {
    auto* button = new TBitBtn(Form);
    button->SetName(name);
    button->SetCaption(u"...");
    button->SetParent(pnlProperties);
    button->SetBounds(0, 0, 16, kRowHeight);
    button->SetVisible(false);
    button->OnClick = [this, click](TObject* s) { (this->*click)(s); };
    return button;
  };
  bbtFont = dots(u"bbtFont", &TRpDriverDesigner::bbtFontClick);
  bbtColor = dots(u"bbtColor", &TRpDriverDesigner::bbtColorClick);
  bbtMemo = dots(u"bbtMemo", &TRpDriverDesigner::bbtMemoClick);
  bbtFile = dots(u"bbtFile", &TRpDriverDesigner::bbtFileClick);
  dcbOrientacao = MakeCombo(Form, pnlProperties, u"dcbOrientacao", {u"Retrato", u"Paisagem"});
  dcbExpandivel = MakeCombo(Form, pnlProperties, u"dcbExpandivel", {u"Sim", u"Não"});
  // The items stand in the order of kAlignments, because the item index is used directly as an
  // index into it.
  dcbAlinhamento =
      MakeCombo(Form, pnlProperties, u"dcbAlinhamento", {u"Centralizado", u"Justificado", u"Esqueda", u"Direita"});
  dcbBorderBotton = MakeCombo(Form, pnlProperties, u"dcbBorderBotton", {u"Sim", u"Não"});
  dcbBorderLeft = MakeCombo(Form, pnlProperties, u"dcbBorderLeft", {u"Sim", u"Não"});
  dcbBorderRight = MakeCombo(Form, pnlProperties, u"dcbBorderRight", {u"Sim", u"Não"});
  dcbBorderTop = MakeCombo(Form, pnlProperties, u"dcbBorderTop", {u"Sim", u"Não"});
  dcbOrientacao->OnChange = [this](TObject* s) { dcbOrientacaoChange(s); };
  dcbExpandivel->OnChange = [this](TObject* s) { dcbExpandivelChange(s); };
  dcbAlinhamento->OnChange = [this](TObject* s) { dcbAlinhamentoChange(s); };
  // The four border combos share one handler, which tells them apart by the sender.
  for (TNqComboBox* box : {dcbBorderBotton, dcbBorderLeft, dcbBorderRight, dcbBorderTop})
    box->OnChange = [this](TObject* s) { dcbBorderChange(s); };

  int x = 2;
  auto tool = [&](const char16_t* name, const char16_t* hint) {
    auto* button = new TSpeedButton(Form);
    button->SetName(name);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->SetParent(pnlToolbar);
    button->SetBounds(x, 2, 25, 25);
    // One shared group makes the tools exclusive: pressing one releases the others. sbtSpin is the
    // neutral tool, and setting it down ends a pending insertion.
    button->SetGroupIndex(1);
    x += 25;
    return button;
  };
  sbtSpin = tool(u"sbtSpin", u"Selecionar");
  sbtLabel = tool(u"sbtLabel", u"Text");
  sbtMemo = tool(u"sbtMemo", u"Memo");
  sbtDraw = tool(u"sbtDraw", u"Borda");
  sbtAngleLabel = tool(u"sbtAngleLabel", u"Texto Angular");
  sbtImage = tool(u"sbtImage", u"Imagem");
  sbtSpin->SetDown(true);
  // Six tools of 25 pixels starting at 2 end at 152. The gap puts OK at 162, and steps of 82 put
  // the next buttons at 244, 326 and 408.
  x += 10;
  auto button = [&](const char16_t* name, const char16_t* caption, TModalResult result) {
    auto* b = new TBitBtn(Form);
    b->SetName(name);
    b->SetCaption(caption);
    b->SetParent(pnlToolbar);
    b->SetBounds(x, 2, 80, 25);
    b->SetModalResult(result);
    x += 82;
    return b;
  };
  bbtOk = button(u"bbtOk", u"&OK (F9)", mrOk);
  bbtCancel = button(u"bbtCancel", u"&Cancelar", mrCancel);
  bbtCancel->SetCancel(true);
  // With mrNone, the import and export buttons leave the dialog open, while OK and Cancel end it
  // with their result.
  bbtImportar = button(u"bbtImportar", u"&Importar", mrNone);
  bbtExportar = button(u"bbtExportar", u"&Exportar", mrNone);
  bbtImportar->OnClick = [this](TObject* s) { bbtImportarClick(s); };
  bbtExportar->OnClick = [this](TObject* s) { bbtExportarClick(s); };

  pmnComponent = new TPopupMenu(Form);
  pmnComponent->SetName(u"pmnComponent");
  Delete1 = new TMenuItem(Form);
  Delete1->SetName(u"Delete1");
  Delete1->SetCaption(u"Apagar");
  Delete1->OnClick = [this](TObject* s) { Delete1Click(s); };
  Clonar1 = new TMenuItem(Form);
  Clonar1->SetName(u"Clonar1");
  Clonar1->SetCaption(u"Clonar");
  Clonar1->OnClick = [this](TObject* s) { Clonar1Click(s); };
  pmnComponent->Items()->Add(Delete1);
  pmnComponent->Items()->Add(Clonar1);

  fdlProperty = new TFontDialog(Form);
  fdlProperty->SetName(u"fdlProperty");
  cdlProperty = new TColorDialog(Form);
  cdlProperty->SetName(u"cdlProperty");
  OpenDialog1 = new TOpenDialog(Form);
  OpenDialog1->SetName(u"OpenDialog1");
  OpenDialog1->SetTitle(u"Importar Driver");
  OpenDialog1->SetFilter(u"Driver de Relatório|*.drv");
  SaveDialog1 = new TSaveDialog(Form);
  SaveDialog1->SetName(u"SaveDialog1");
  SaveDialog1->SetTitle(u"Exportar Driver");
  SaveDialog1->SetFilter(u"Driver de Relatório|*.drv");

  // Shown, the focus starts in the tree, so Enter presses no button.
  Form->SetActiveControl(tvwFields);
  Form->OnShow = [this](TObject* s) { FormShow(s); };
  Form->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  // Controls created from now on get the same hooks and a tree node.
  Form->OnControlCreated = [this](TRpCustomControl* c, TWinControl* p) { ControlCreated(c, p); };
  ClearProperties();
}

TRpDriverDesigner::~TRpDriverDesigner() {
  // The handles go first, while the designer they unsubscribe from is still whole.
  boundCompoList_.clear();
  // The form and its controls can outlive the designer, so callbacks that capture this are
  // cleared, here and on each report control below.
  Form->OnControlCreated = nullptr;
  Form->OnShow = nullptr;
  Form->OnKeyDown = nullptr;
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    if (auto* control = dynamic_cast<TRpCustomControl*>(Form->Components(i))) {
      control->OnMouseDown = nullptr;
      control->OnMouseMove = nullptr;
      control->OnMouseUp = nullptr;
    }
  }
}

void TRpDriverDesigner::Notification(TComponent* Component, TOperation Operation) {
  TComponent::Notification(Component, Operation);
  if (Operation != opRemove) return;
  // A removed component can be a handle, a selected control or both a control and the current
  // selection, so every handle set is told and cmpTemp is checked as well.
  for (const auto& bound : boundCompoList_) bound->Forget(Component);
  if (cmpTemp == Component) cmpTemp = nullptr;
}

// ---------------------------------------------------------------- events and tree

void TRpDriverDesigner::FormShow(TObject*) {
  // Hooks the controls present by the time the form is shown and rebuilds the tree, so a second
  // showing starts from the current layout.
  HookDesignEvents();
  ClearProperties();
  selectedNode_ = nullptr;
}

void TRpDriverDesigner::HookControl(TRpCustomControl* Control) {
  auto down = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ControlMouseDown(s, b, sh, x, y); };
  // Panels are tested before sites, because a panel must be draggable like a leaf although it can
  // also receive new controls. Sites get a mouse-down handler and cannot be dragged.
  if (dynamic_cast<TRpCustomPanel*>(Control) != nullptr || IsLeaf(Control)) {
    Control->OnMouseDown = down;
    Control->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ControlMouseMove(s, sh, x, y); };
    Control->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
      ControlMouseUp(s, b, sh, x, y);
    };
  } else if (IsSite(Control)) {
    Control->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
      SiteMouseDown(s, b, sh, x, y);
    };
  }
}

void TRpDriverDesigner::HookDesignEvents() {
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* control = dynamic_cast<TRpCustomControl*>(Form->Components(i))) HookControl(control);
  LoadFieldTree();
}

void TRpDriverDesigner::ControlCreated(TRpCustomControl* Control, TWinControl* Parent) {
  HookControl(Control);
  // Without a tree there is nothing to add to; LoadFieldTree will pick the control up when it
  // walks the report.
  if (treeNodes_.empty()) return;
  if (TFieldNode* parentNode = FindTreeNode(dynamic_cast<TRpCustomControl*>(Parent))) AddTreeNodes(Control, parentNode);
}

void TRpDriverDesigner::LoadFieldTree() {
  ClearTree();
  AddTreeNodes(Form->rrpMain, nullptr);
}

// Adds the control and, recursively, the report controls inside it. A null Node makes it a
// top-level entry.
void TRpDriverDesigner::AddTreeNodes(TRpCustomControl* Control, TFieldNode* Node) {
  auto node = std::make_unique<TFieldNode>();
  node->Text = Control->FriendlyName().empty() ? Control->Name() : Control->FriendlyName();
  node->Data = Control;
  node->Parent = Node;
  // Taken before the move below empties node. The object stays at its address, so the Parent
  // pointers of its children remain valid when the list grows.
  TFieldNode* added = node.get();
  (Node != nullptr ? Node->Children : treeNodes_).push_back(std::move(node));
  for (int i = 0; i < Control->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TRpCustomControl*>(Control->Controls(i))) AddTreeNodes(child, added);
}

// Depth-first search below Node, or through the whole tree when Node is null. Nodes match by
// control name, not by pointer; a null control finds nothing.
TFieldNode* TRpDriverDesigner::FindTreeNode(TRpCustomControl* Control, TFieldNode* Node) const {
  if (Control == nullptr) return nullptr;
  const auto& list = Node != nullptr ? Node->Children : treeNodes_;
  for (const auto& child : list) {
    if (child->Data != nullptr && child->Data->Name() == Control->Name()) return child.get();
    if (TFieldNode* found = FindTreeNode(Control, child.get())) return found;
  }
  return nullptr;
}

void TRpDriverDesigner::ClearTree() {
  // Reset first, because it points into the nodes freed on the next line.
  selectedNode_ = nullptr;
  treeNodes_.clear();
}

void TRpDriverDesigner::NqFormClose(TObject*) { ClearTree(); }

void TRpDriverDesigner::RemoveNode(TFieldNode* Node) {
  if (Node == nullptr) return;
  if (selectedNode_ == Node) selectedNode_ = nullptr;
  auto& list = Node->Parent != nullptr ? Node->Parent->Children : treeNodes_;
  // Erasing the node frees its whole subtree, since a node owns its children.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& n) { return n.get() == Node; }), list.end());
}

void TRpDriverDesigner::SelectTreeNode(TRpCustomControl* Control) {
  // A control without a node leaves the previous tree selection as it is.
  if (TFieldNode* node = FindTreeNode(Control)) selectedNode_ = node;
}

void TRpDriverDesigner::tvwFieldsMouseDown(TFieldNode* Node, TMouseButton Button, TShiftState Shift) {
  if (Button != mbLeft || Node == nullptr) return;
  selectedNode_ = Node;
  if (Node->Data == nullptr) {
    cmpTemp = nullptr;
    ClearBoundCompos();
    ClearProperties();
    return;
  }
  // With Ctrl held the earlier selection stays and this control joins it; otherwise it replaces
  // it.
  if ((Shift & ssCtrl) == 0) ClearBoundCompos();
  cmpTemp = Node->Data;
  if (IndexOfBoundCompo(cmpTemp) < 0) AddBoundCompo(cmpTemp);
  ShowProperties(cmpTemp);
  // Any left press on a control's node arms a drag; whether it may land is decided by SiteDragOver
  // at the drop.
  treeDragging_ = true;
}

bool TRpDriverDesigner::DropTreeDrag(TRpCustomControl* Site, int X, int Y) {
  if (!treeDragging_) return false;
  // Disarmed before the checks, so a refused drop also ends the drag.
  treeDragging_ = false;
  bool accept = false;
  SiteDragOver(Site, tvwFields, X, Y, accept);
  if (accept) SiteDragDrop(Site, tvwFields, X, Y);
  return accept;
}

// ---------------------------------------------------------------- handles list

void TRpDriverDesigner::AddBoundCompo(TRpCustomControl* Control) {
  auto bound = std::make_unique<TBoundCompo>(this);
  bound->SetCompo(Control);
  boundCompoList_.push_back(std::move(bound));
}

void TRpDriverDesigner::ClearBoundCompos() { boundCompoList_.clear(); }

// An index outside the list is ignored. Erasing the entry destroys its handles.
void TRpDriverDesigner::RemoveBoundCompo(int Index) {
  if (Index < 0 || Index >= static_cast<int>(boundCompoList_.size())) return;
  boundCompoList_.erase(boundCompoList_.begin() + Index);
}

int TRpDriverDesigner::IndexOfBoundCompo(TRpCustomControl* Control) const {
  for (std::size_t i = 0; i < boundCompoList_.size(); ++i)
    if (boundCompoList_[i]->Compo() == Control) return static_cast<int>(i);
  return -1;
}

void TRpDriverDesigner::RefreshHandles() {
  for (const auto& bound : boundCompoList_) bound->PlaceHandles();
}

void TRpDriverDesigner::SelectAlone(TRpCustomControl* Control) {
  cmpTemp = Control;
  SelectTreeNode(Control);
  // Cleared before adding, so the control ends up with exactly one set of handles even if it was
  // selected already.
  ClearBoundCompos();
  AddBoundCompo(Control);
  ShowProperties(Control);
}

// ---------------------------------------------------------------- mouse on the layout

void TRpDriverDesigner::SiteMouseDown(TObject* Sender, TMouseButton, TShiftState Shift, int X, int Y) {
  auto* site = dynamic_cast<TRpCustomControl*>(Sender);
  if (site == nullptr) return;
  // Pairs each insertion tool with the class it creates. sbtSpin is absent, so with it down the
  // loop falls through and the site itself is selected.
  const std::pair<TSpeedButton*, const char16_t*> tools[] = {{sbtLabel, u"TRpLabel"},
                                                             {sbtMemo, u"TRpMemo"},
                                                             {sbtDraw, u"TRpDraw"},
                                                             {sbtAngleLabel, u"TRpAngleLabel"},
                                                             {sbtImage, u"TRpImage"}};
  for (const auto& [button, className] : tools) {
    if (!button->Down()) continue;
    // Ctrl blocks insertion on a site; ControlMouseDown strips that flag before passing on a click
    // on a panel.
    if ((Shift & ssCtrl) != 0) return;
    // The vertical position is handed over before the horizontal one. The empty name leaves naming
    // to CreateControl.
    SelectAlone(Form->CreateControl(className, site, Y, X, String()));
    sbtSpin->SetDown(true);
    return;
  }
  SelectAlone(site);
}

void TRpDriverDesigner::ControlMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  auto* control = dynamic_cast<TRpCustomControl*>(Sender);
  if (control == nullptr) return;
  // With an insertion tool down, a panel acts as a site and receives the new control; with sbtSpin
  // down it is selected and dragged like a leaf.
  if (dynamic_cast<TRpCustomPanel*>(control) != nullptr && !sbtSpin->Down()) {
    SiteMouseDown(Sender, Button, Shift & ~ssCtrl, X, Y);
    return;
  }
  cmpTemp = control;
  SelectTreeNode(control);
  if ((Shift & ssCtrl) != 0) {
    // A lone container gives way when a Ctrl selection starts: with a band selected, Ctrl-clicking
    // a label leaves just the label. If the lone panel itself is clicked, it is cleared and added
    // again, so it stays selected.
    if (boundCompoList_.size() == 1) {
      TRpCustomControl* only = boundCompoList_.front()->Compo();
      if (IsSite(only) || dynamic_cast<TRpCustomPanel*>(only) != nullptr) ClearBoundCompos();
    }
    const int index = IndexOfBoundCompo(control);
    if (index < 0) AddBoundCompo(control);
    else RemoveBoundCompo(index);
  } else if (IndexOfBoundCompo(control) < 0) {
    ClearBoundCompos();
    AddBoundCompo(control);
  }
  ShowProperties(cmpTemp);
  sbtSpin->SetDown(true);
  // Kept in the control's own coordinates as the reference for ControlMouseMove.
  XClick = X;
  YClick = Y;
}

void TRpDriverDesigner::ControlMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  auto* control = dynamic_cast<TRpCustomControl*>(Sender);
  const bool leftHeld = (Shift & ssLeft) != 0 || (control != nullptr && (control->ControlState() & csLButtonDown) != 0);
  // The last test covers a control just deselected with Ctrl: it is still cmpTemp, but dragging it
  // must not move the others.
  if (!leftHeld || cmpTemp == nullptr || IndexOfBoundCompo(cmpTemp) < 0) return;
  int dx = X - XClick, dy = Y - YClick;
  if ((Shift & ssShift) == 0) {
    // Integer division snaps the step to multiples of 4 toward zero: 7 becomes 4, -3 becomes 0.
    // The reference point stays put, so the remainder counts in the next move. Shift turns
    // snapping off.
    dx = dx / 4 * 4;
    dy = dy / 4 * 4;
  }
  if (dx == 0 && dy == 0) return;
  for (const auto& bound : boundCompoList_) {
    TRpCustomControl* c = bound->Compo();
    if (c == nullptr) continue;
    c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    bound->PlaceHandles();
  }
}

void TRpDriverDesigner::ControlMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
  auto* control = dynamic_cast<TRpCustomControl*>(Sender);
  if (control == nullptr) return;
  // Dragging does not touch the grid, so the final position is written here; a control whose rows
  // lack a position, such as a band, is skipped.
  const int xRow = RowOf(u"Posição X"), yRow = RowOf(u"Posição Y");
  if (xRow >= 0) sgrProperties->SetCells(1, xRow, IntToStr(control->Left()));
  if (yRow >= 0) sgrProperties->SetCells(1, yRow, IntToStr(control->Top()));
}

void TRpDriverDesigner::SiteDragOver(TObject* Sender, TObject*, int, int, bool& Accept) {
  // Accepts just a hidden control over its own parent. Such controls come from Delete1Click, which
  // hides those not tagged 1, so dragging from the tree brings them back.
  Accept = cmpTemp != nullptr && !cmpTemp->Visible() && cmpTemp->Parent() == Sender;
}

void TRpDriverDesigner::SiteDragDrop(TObject*, TObject*, int X, int Y) {
  if (cmpTemp == nullptr) return;
  cmpTemp->SetBounds(X, Y, cmpTemp->Width(), cmpTemp->Height());
  cmpTemp->SetVisible(true);
  if (IndexOfBoundCompo(cmpTemp) < 0) AddBoundCompo(cmpTemp);
  // Selecting the node in the tree had placed the handles at the old position.
  RefreshHandles();
  ShowProperties(cmpTemp);
}

void TRpDriverDesigner::ResizeDone(TBoundCompo* Bound) {
  TRpCustomControl* c = Bound->Compo();
  const std::pair<const char16_t*, int> values[] = {
      {u"Posição X", c->Left()}, {u"Posição Y", c->Top()}, {u"Altura", c->Height()}, {u"Largura", c->Width()}};
  // In a multiple selection the resized control may not be the one the grid shows.
  if (c != cmpTemp) return;
  for (const auto& [caption, value] : values) {
    const int row = RowOf(caption);
    if (row >= 0) sgrProperties->SetCells(1, row, IntToStr(value));
  }
}

// ---------------------------------------------------------------- property grid

int TRpDriverDesigner::RowOf(const String& Caption) const {
  const auto it = std::find(rows_.begin(), rows_.end(), Caption);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void TRpDriverDesigner::ClearProperties() {
  // One row remains after the count is reset, so the texts are blanked first.
  for (int row = 0; row < sgrProperties->RowCount(); ++row) {
    sgrProperties->SetCells(0, row, String());
    sgrProperties->SetCells(1, row, String());
  }
  sgrProperties->SetRowCount(1);
  sgrProperties->SetEnabled(false);
  // From here RowOf finds nothing until the next layout, which keeps late position updates out of
  // the empty grid.
  rows_.clear();
  for (TControl* editor : std::initializer_list<TControl*>{bbtFont, bbtColor, bbtMemo, bbtFile, dcbOrientacao,
                                                           dcbExpandivel, dcbAlinhamento, dcbBorderBotton,
                                                           dcbBorderLeft, dcbBorderRight, dcbBorderTop})
    editor->SetVisible(false);
}

void TRpDriverDesigner::PlaceEditor(TControl* Editor, int Row, bool Combo) {
  if (Row < 0) return;
  // Aligns the editor with the right edge of the value column. With the grid at left 2, a 16-pixel
  // button lands at 2 + 173 - 16 = 159, and an 85-pixel combo, moved one pixel more, at 89.
  const int left = sgrProperties->Left() + 2 * kColWidth + 3 * kGridLine - Editor->Width() - (Combo ? 1 : 0);
  // With the grid at top 16, row 2 gives 16 + 32 + 2 = 50.
  const int top = sgrProperties->Top() + Row * kRowHeight + Row * kGridLine;
  Editor->SetBounds(left, top, Editor->Width(), Editor->Height());
  Editor->SetVisible(true);
}

void TRpDriverDesigner::LayoutPropertyGrid(TRpCustomControl* Control) {
  rows_ = RowsOf(Control);
  sgrProperties->SetRowCount(std::max<int>(1, static_cast<int>(rows_.size())));
  for (std::size_t row = 0; row < rows_.size(); ++row) sgrProperties->SetCells(0, static_cast<int>(row), rows_[row]);
  sgrProperties->SetEnabled(!rows_.empty());
  // Called for each editor without a check, since PlaceEditor ignores row -1 and ClearProperties
  // has already hidden them all.
  PlaceEditor(bbtColor, RowOf(u"Cor"), false);
  PlaceEditor(bbtFont, RowOf(u"Fonte"), false);
  // Other classes with a Texto row take their text in the cell; a memo has several lines and needs
  // its own dialog.
  if (Is(Control, u"TRpMemo")) PlaceEditor(bbtMemo, RowOf(u"Texto"), false);
  PlaceEditor(bbtFile, RowOf(u"Arquivo"), false);
  PlaceEditor(dcbOrientacao, RowOf(u"Orientação"), true);
  PlaceEditor(dcbExpandivel, RowOf(u"Expandível"), true);
  PlaceEditor(dcbAlinhamento, RowOf(u"Alinhamento"), true);
  PlaceEditor(dcbBorderBotton, RowOf(kBorderRows[0]), true);
  PlaceEditor(dcbBorderLeft, RowOf(kBorderRows[1]), true);
  PlaceEditor(dcbBorderRight, RowOf(kBorderRows[2]), true);
  PlaceEditor(dcbBorderTop, RowOf(kBorderRows[3]), true);
}

// Rebuilds the grid from the control's current state, which also discards rejected or unfinished
// input. Null leaves it empty and disabled.
void TRpDriverDesigner::ShowProperties(TRpCustomControl* Control) {
  ClearProperties();
  if (Control == nullptr) return;
  LayoutPropertyGrid(Control);
  // Skips captions the class lacks, so most values below can be set without asking for the class
  // first.
  auto set = [&](const String& caption, const String& value) {
    const int row = RowOf(caption);
    if (row >= 0) sgrProperties->SetCells(1, row, value);
  };
  set(u"Cor", u"Configurar");
  set(u"Fonte", u"Configurar");
  set(u"Largura", IntToStr(Control->Width()));
  set(u"Altura", IntToStr(Control->Height()));
  set(u"Posição X", IntToStr(Control->Left()));
  set(u"Posição Y", IntToStr(Control->Top()));
  if (auto* label = dynamic_cast<TRpCustomAngleLabel*>(Control)) {
    set(u"Texto", label->Caption());
    set(u"Ângulo", FloatToStr(label->Angle()));
  } else if (auto* text = dynamic_cast<TRpCustomDBText*>(Control)) {
    set(u"Texto", text->Text());
  } else if (auto* info = dynamic_cast<TRpCustomSystemInfo*>(Control)) {
    set(u"Texto", info->Text());
  } else if (Is(Control, u"TRpLabel") || dynamic_cast<TRpCustomBarcode*>(Control) != nullptr) {
    set(u"Texto", Control->Caption());
  }
  // One index serves both the cell text and the combo.
  const int alignment = AlignmentIndex(Control->Alignment());
  if (RowOf(u"Alinhamento") >= 0) {
    set(u"Alinhamento", dcbAlinhamento->Items()->Strings(alignment));
    dcbAlinhamento->SetItemIndex(alignment);
  }
  if (RowOf(u"Expandível") >= 0) {
    set(u"Expandível", YesNo(Control->AutoSize()));
    dcbExpandivel->SetItemIndex(Control->AutoSize() ? 0 : 1);
  }
  if (RowOf(kBorderRows[0]) >= 0) {
    TRpBorders* borders = Control->Borders();
    // Must follow the order of kBorderRows, as the loop pairs the two by index.
    const std::pair<TNqComboBox*, bool> sides[] = {{dcbBorderBotton, borders->DrawBottom()},
                                                   {dcbBorderLeft, borders->DrawLeft()},
                                                   {dcbBorderRight, borders->DrawRight()},
                                                   {dcbBorderTop, borders->DrawTop()}};
    for (int i = 0; i < 4; ++i) {
      set(kBorderRows[i], YesNo(sides[i].second));
      sides[i].first->SetItemIndex(sides[i].second ? 0 : 1);
    }
  }
  set(u"Arquivo", Control->Hint());
  if (auto* grid = dynamic_cast<TRpDetailGrid*>(Control)) set(u"Colunas", IntToStr(grid->ColCount()));
  if (auto* sub = dynamic_cast<TRpSubDetail*>(Control)) set(u"Número de Itens", IntToStr(sub->MaxBands()));
  if (auto* report = dynamic_cast<TRpReport*>(Control)) {
    TRpPageSetup* page = report->PageSetup();
    // Height and width swap in landscape: with a paper width of 210 and a paper height of 297,
    // Altura shows 210 and Largura 297. ApplyBuffer makes the same swap when writing back.
    const bool landscape = page->Orientation() == poLandscape;
    set(u"Número de Itens", IntToStr(report->MaxBands()));
    set(u"Página - Altura", FloatToStr(landscape ? page->PaperWidth() : page->PaperHeight()));
    set(u"Página - Largura", FloatToStr(landscape ? page->PaperHeight() : page->PaperWidth()));
    set(u"Orientação", landscape ? u"Paisagem" : u"Retrato");
    dcbOrientacao->SetItemIndex(landscape ? 1 : 0);
    set(u"Margem Superior", FloatToStr(report->Margins()->TopMargin()));
    set(u"Margem Inferior", FloatToStr(report->Margins()->BottomMargin()));
    set(u"Margem Direita", FloatToStr(report->Margins()->RightMargin()));
    set(u"Margem Esquerda", FloatToStr(report->Margins()->LeftMargin()));
  }
  // Preloads the dialogs, so the font and colour buttons open with the control's present values.
  fdlProperty->Font()->Assign(Control->Font());
  if (RowOf(u"Cor") >= 0) cdlProperty->SetColor(Control->Color());
}

void TRpDriverDesigner::sgrPropertiesSelectCell(TObject*, int, int ARow, bool& CanSelect) {
  // Colour and font are chosen through their buttons, so these cells refuse selection and
  // SelectedRow never points at them through this handler.
  if (ARow == RowOf(u"Cor") || ARow == RowOf(u"Fonte")) {
    CanSelect = false;
    return;
  }
  SelectedRow = ARow;
}

void TRpDriverDesigner::sgrPropertiesSetEditText(TObject*, int ACol, int ARow, const String& Value) {
  // ApplyBuffer reads this copy, not the cell, and applies it to SelectedRow.
  buffer_ = Value;
  sgrProperties->SetCells(ACol, ARow, Value);
}

void TRpDriverDesigner::sgrPropertiesKeyDown(TObject*, std::uint16_t& Key, TShiftState) {
  switch (Key) {
    case VK_RETURN: {
      bool applied = false;
      try {
        applied = ApplyBuffer();
      } catch (const Exception&) {
        applied = false;  // reported as an invalid value below
      }
      if (!applied) {
        Form->ShowDriverMessage(u"Valor inválido!", 0);
        ShowProperties(cmpTemp);
      }
      break;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_TAB:
    case VK_ESCAPE:
      Key = VK_UP;
      // Leaving the cell without Enter drops the typed text, and the rebuild restores the value
      // shown before.
      buffer_.clear();
      ShowProperties(cmpTemp);
      break;
    default:
      break;
  }
}

// Writes buffer_ to the property named by the selected row. False means the text is not a valid
// number; having no control or no row to write to counts as success, so no message appears.
bool TRpDriverDesigner::ApplyBuffer() {
  TRpCustomControl* c = cmpTemp;
  if (c == nullptr || SelectedRow < 0 || SelectedRow >= static_cast<int>(rows_.size())) return true;
  // A reference into rows_, valid here because nothing in this method rebuilds the grid.
  const String& row = rows_[static_cast<std::size_t>(SelectedRow)];
  int number = 0;
  double measure = 0;
  auto asInt = [&] { return ParseInt(buffer_, number); };
  auto asFloat = [&] { return TryStrToFloat(Trim(buffer_), measure); };
  if (row == u"Texto") {
    if (auto* text = dynamic_cast<TRpCustomDBText*>(c)) text->SetText(buffer_);
    else if (auto* info = dynamic_cast<TRpCustomSystemInfo*>(c)) info->SetText(buffer_);
    else if (dynamic_cast<TRpCustomMemo*>(c) == nullptr && dynamic_cast<TRpDBMemo*>(c) == nullptr) c->SetCaption(buffer_);
  } else if (row == u"Arquivo") {
    auto* image = dynamic_cast<TRpImage*>(c);
    if (image == nullptr) return true;
    // Loaded before the hint changes, so if loading throws, the Arquivo row still shows the
    // previous name.
    image->Picture()->Bitmap()->LoadFromFile(buffer_);
    image->SetHint(buffer_);
  } else if (row == u"Largura" || row == u"Altura" || row == u"Posição X" || row == u"Posição Y") {
    if (!asInt()) return false;
    if (row == u"Largura") c->SetWidth(number);
    else if (row == u"Altura") c->SetHeight(number);
    else if (row == u"Posição X") c->SetLeft(number);
    else c->SetTop(number);
  } else if (row == u"Ângulo") {
    auto* label = dynamic_cast<TRpCustomAngleLabel*>(c);
    if (!asInt()) return false;
    if (label != nullptr) label->SetAngle(number);
  } else if (row == u"Colunas") {
    if (!asInt()) return false;
    if (auto* grid = dynamic_cast<TRpDetailGrid*>(c)) grid->SetColCount(number);
  } else if (row == u"Número de Itens") {
    if (!asInt()) return false;
    if (auto* pager = dynamic_cast<TRpCustomPager*>(c)) pager->SetMaxBands(number);
  } else if (auto* report = dynamic_cast<TRpReport*>(c)) {
    // Orientation is set by its combo, so typed text is ignored without an error.
    if (row == u"Orientação") return true;
    if (!asFloat()) return false;
    TRpPageSetup* page = report->PageSetup();
    const bool landscape = page->Orientation() == poLandscape;
    if (row == u"Página - Altura") {
      if (landscape) page->SetPaperWidth(measure);
      else page->SetPaperHeight(measure);
    } else if (row == u"Página - Largura") {
      if (landscape) page->SetPaperHeight(measure);
      else page->SetPaperWidth(measure);
    } else if (row == u"Margem Superior") {
      report->Margins()->SetTopMargin(measure);
    } else if (row == u"Margem Inferior") {
      report->Margins()->SetBottomMargin(measure);
    } else if (row == u"Margem Direita") {
      report->Margins()->SetRightMargin(measure);
    } else if (row == u"Margem Esquerda") {
      report->Margins()->SetLeftMargin(measure);
    }
  }
  // Size or position may have changed, so the handles are moved to match.
  RefreshHandles();
  return true;
}

// ---------------------------------------------------------------- editors

namespace {
// Fresh handles for the selected control and its values in the grid.
void Refresh(TRpDriverDesigner& designer) {
  // Rebuilding with this control alone means that a change made through a combo or button reduces
  // a multiple selection to it.
  TRpCustomControl* c = designer.SelectedComponent();
  if (c == nullptr) return;
  designer.ClearBoundCompos();
  designer.AddBoundCompo(c);
  designer.ShowProperties(c);
}
}  // namespace

void TRpDriverDesigner::dcbOrientacaoChange(TObject*) {
  if (auto* report = dynamic_cast<TRpReport*>(cmpTemp))
    report->PageSetup()->SetOrientation(dcbOrientacao->ItemIndex() == 1 ? poLandscape : poPortrait);
  Refresh(*this);
}

void TRpDriverDesigner::dcbAlinhamentoChange(TObject*) {
  const int index = dcbAlinhamento->ItemIndex();
  // An index of -1, meaning no item chosen, must not reach kAlignments.
  if (cmpTemp != nullptr && index >= 0 && index < 4 &&
      (Is(cmpTemp, u"TRpMemo") || Is(cmpTemp, u"TRpDBMemo") || Is(cmpTemp, u"TRpDBText")))
    cmpTemp->SetAlignment(kAlignments[index]);
  Refresh(*this);
}

void TRpDriverDesigner::dcbExpandivelChange(TObject*) {
  if (Is(cmpTemp, u"TRpMemo") || Is(cmpTemp, u"TRpDBMemo")) cmpTemp->SetAutoSize(dcbExpandivel->Text() == u"Sim");
  Refresh(*this);
}

void TRpDriverDesigner::dcbBorderChange(TObject* Sender) {
  // The cast relies on this handler being assigned to the border combos alone.
  auto* box = static_cast<TNqComboBox*>(Sender);
  if (cmpTemp != nullptr && (Is(cmpTemp, u"TRpDraw") || Is(cmpTemp, u"TRpBand") || Is(cmpTemp, u"TRpPanel"))) {
    const bool draw = box->Text() == u"Sim";
    TRpBorders* borders = cmpTemp->Borders();
    if (box == dcbBorderBotton) borders->SetDrawBottom(draw);
    else if (box == dcbBorderLeft) borders->SetDrawLeft(draw);
    else if (box == dcbBorderRight) borders->SetDrawRight(draw);
    else borders->SetDrawTop(draw);
  }
  Refresh(*this);
}

void TRpDriverDesigner::bbtFontClick(TObject*) {
  if (cmpTemp != nullptr && fdlProperty->Execute()) cmpTemp->Font()->Assign(fdlProperty->Font());
  Refresh(*this);
}

void TRpDriverDesigner::bbtColorClick(TObject*) {
  if (cmpTemp != nullptr && cdlProperty->Execute()) {
    cmpTemp->SetColor(cdlProperty->Color());
    // A drawn shape has its own brush colour, which is kept equal to the control colour.
    if (auto* draw = dynamic_cast<TRpDraw*>(cmpTemp)) draw->Brush()->SetColor(cdlProperty->Color());
  }
  Refresh(*this);
}

void TRpDriverDesigner::bbtMemoClick(TObject*) {
  auto* memo = dynamic_cast<TRpMemo*>(cmpTemp);
  if (memo != nullptr && mdlProperty != nullptr) {
    mdlProperty->SetMemoName(memo->Name());
    // The dialog works on a copy of the lines; they go back to the memo only when it closes with
    // OK.
    mdlProperty->mmoTexto->Lines()->Assign(memo->Lines());
    if (mdlProperty->ShowModal() == mrOk) memo->Lines()->Assign(mdlProperty->mmoTexto->Lines());
  }
  Refresh(*this);
}

void TRpDriverDesigner::bbtFileClick(TObject*) {
  auto* image = dynamic_cast<TRpImage*>(cmpTemp);
  // The same dialog serves driver import, which sets its own filter again before opening.
  OpenDialog1->SetFilter(u"Imagem|*.bmp;*.jpg");
  if (image != nullptr && OpenDialog1->Execute()) {
    // The hint stores the file name, and ShowProperties reads it for the Arquivo row.
    image->SetHint(OpenDialog1->FileName());
    image->Picture()->Bitmap()->LoadFromFile(OpenDialog1->FileName());
  }
  Refresh(*this);
}

void TRpDriverDesigner::bbtImportarClick(TObject*) {
  OpenDialog1->SetFilter(u"Driver de Relatório|*.drv");
  OpenDialog1->SetTitle(u"Importar Driver");
  if (!OpenDialog1->Execute()) return;
  // Driver files hold Windows-1252 bytes; export converts back the same way, so both ends must
  // change together.
  Form->ImportDriverFile(Win1252ToString(ReadFileBytes(OpenDialog1->FileName())));
}

void TRpDriverDesigner::bbtExportarClick(TObject*) {
  if (!SaveDialog1->Execute()) return;
  // An empty name writes nothing (it would name a bare ".drv" in the current folder).
  if (Trim(SaveDialog1->FileName()).empty()) return;
  WriteFileBytes(SaveDialog1->FileName(), StringToWin1252(Form->ExportDriverFile()));
}

// ---------------------------------------------------------------- menu and keys

void TRpDriverDesigner::Delete1Click(TObject*) {
  // Kept locally, because the selection is cleared before the control is deleted and nothing may
  // still point at it.
  TRpCustomControl* c = cmpTemp;
  ClearBoundCompos();
  ClearProperties();
  cmpTemp = nullptr;
  if (c == nullptr) return;
  // A control tagged 1 is destroyed along with its tree node. Others are hidden and keep their
  // node, from which they can be dragged back.
  if (c->Tag() == 1) {
    // The node goes first, since the search needs the control's name.
    RemoveNode(FindTreeNode(c));
    delete c;
  } else {
    c->SetVisible(false);
  }
}

void TRpDriverDesigner::Clonar1Click(TObject*) {
  // Is also rejects a null cmpTemp, so nothing selected means nothing cloned.
  const bool isText = Is(cmpTemp, u"TRpDBText");
  if (!isText && !Is(cmpTemp, u"TRpDBResult")) return;
  auto* source = static_cast<TRpCustomDBText*>(cmpTemp);
  // The component count is meant to make the name distinct: field NOME with 41 components on the
  // form gives rdtNOME42.
  const String name = (isText ? u"rdt" : u"rds") + source->DataField() + IntToStr(Form->ComponentCount() + 1);
  auto* clone = static_cast<TRpCustomDBText*>(
      Form->CreateControl(cmpTemp->ClassName(), cmpTemp->Parent(), 0, 0, name));
  clone->SetDataSource(source->DataSource());
  clone->SetDataField(source->DataField());
  if (!isText) static_cast<TRpDBResult*>(clone)->SetInfo(static_cast<TRpDBResult*>(source)->Info());
  SelectAlone(clone);
}

void TRpDriverDesigner::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift) {
  // Alt+F9 is left to others. A handled F9 is zeroed below so that no other control acts on it.
  if (Key != VK_F9 || (Shift & ssAlt) != 0) return;
  // Clicking the button, rather than closing the form here, gives F9 the same mrOk result as the
  // mouse.
  if (bbtOk->CanFocus()) bbtOk->Click();
  Key = 0;
}
