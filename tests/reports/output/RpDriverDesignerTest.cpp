#include "reports/output/RpDriverDesigner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../../support/ScratchDir.h"
#include "../../support/ScriptedPresenter.h"
#include "framework/ui/DgBasic.h"
#include "framework/ui/NqMemo.h"
#include "framework/ui/NqComboBox.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "reports/engine/RpDBResult.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/output/RpDriverForm.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// Two bands; three labels on the first.
class TDesignForm : public TfrmRpDriver {
 public:
  explicit TDesignForm(TComponent* owner) : TfrmRpDriver(owner) {
    band = Band(u"rbnMain");
    other = Band(u"rbnOutra");
    for (int i = 0; i < 3; ++i) {
      auto* label = new TRpLabel(this);
      label->SetName(u"rlbCampo" + IntToStr(i));
      label->SetParent(band);
      label->SetAutoSize(false);
      label->SetBounds(20 + 100 * i, 10, 60, 16);
      labels[i] = label;
    }
    designer = new TRpDriverDesigner(this);
    designer->FormShow(this);
  }
  TRpBand* Band(const char16_t* name) {
    auto* b = new TRpBand(this);
    b->SetName(name);
    b->SetParent(rrpMain);
    b->SetHeight(200);
    return b;
  }
  void ShowDriverMessage(const String& Text, int) override { messages.push_back(U8(Text)); }

  TRpBand* band;
  TRpBand* other;
  TRpLabel* labels[3];
  TRpDriverDesigner* designer;
  std::vector<std::string> messages;
};

struct DesignerTest : ::testing::Test {
  ScopedApplication app;
  TDesignForm form{nullptr};
  TRpDriverDesigner& d = *form.designer;

  std::vector<TRpCustomControl*> Selected() const {
    std::vector<TRpCustomControl*> result;
    for (const auto& bound : d.BoundCompoList()) result.push_back(bound->Compo());
    return result;
  }
  void Drag(TRpCustomControl* c, int fromX, int fromY, int toX, int toY, TShiftState shift = 0) {
    c->SimulateMouseDown(mbLeft, shift, fromX, fromY);
    c->SimulateMouseMove(shift | ssLeft, toX, toY);
    c->SimulateMouseUp(mbLeft, shift, toX, toY);
  }
  // Types text into the value cell of a row and presses Enter.
  void Enter(const String& row, const String& text) {
    const int r = d.RowOf(row);
    ASSERT_GE(r, 0) << U8(row);
    bool can = true;
    d.sgrPropertiesSelectCell(nullptr, 1, r, can);
    d.sgrPropertiesSetEditText(nullptr, 1, r, text);
    std::uint16_t key = VK_RETURN;
    d.sgrPropertiesKeyDown(nullptr, key, 0);
  }
  String Cell(const String& row) const { return d.sgrProperties->Cells(1, d.RowOf(row)); }
};

TEST_F(DesignerTest, DraggingMovesInStepsOfFourUnlessShiftIsHeld) {
  struct Case {
    TShiftState shift;
    int dx, dy, left, top;
  } cases[] = {{0, 10, 0, 28, 10}, {ssShift, 10, 0, 30, 10}, {0, -7, 5, 16, 14}, {0, 3, 3, 20, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    form.labels[0]->SetBounds(20, 10, 60, 16);
    d.ClearBoundCompos();
    Drag(form.labels[0], 5, 5, 5 + c.dx, 5 + c.dy, c.shift);
    EXPECT_EQ(form.labels[0]->Left(), c.left);
    EXPECT_EQ(form.labels[0]->Top(), c.top);
    EXPECT_EQ(Cell(u"Posição X"), IntToStr(c.left));
    // The handles follow: the left-top one sits on the corner less half a handle.
    EXPECT_EQ(d.BoundCompoList().front()->lt->Left(), c.left - 2);
  }
}

TEST_F(DesignerTest, CtrlClicksBuildASelectionThatMovesTogether) {
  for (TRpLabel* label : form.labels) label->SimulateMouseDown(mbLeft, ssCtrl, 1, 1);
  EXPECT_EQ(Selected().size(), 3u);
  Drag(form.labels[1], 1, 1, 9, 5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form.labels[i]->BoundsRect(), Bounds(28 + 100 * i, 14, 60, 16));

  form.labels[1]->SimulateMouseDown(mbLeft, ssCtrl, 1, 1);
  EXPECT_EQ(Selected(), (std::vector<TRpCustomControl*>{form.labels[0], form.labels[2]}));
  // A plain click on a control without handles makes it the only selection.
  form.labels[1]->SimulateMouseDown(mbLeft, 0, 1, 1);
  EXPECT_EQ(Selected(), std::vector<TRpCustomControl*>{form.labels[1]});
  EXPECT_EQ(d.SelectedComponent(), form.labels[1]);
  ASSERT_NE(d.SelectedNode(), nullptr);
  EXPECT_EQ(d.SelectedNode()->Data, form.labels[1]);
}

TEST_F(DesignerTest, CtrlClickOnALabelDropsABandThatWasTheOnlySelection) {
  form.band->SimulateMouseDown(mbLeft, 0, 50, 50);
  EXPECT_EQ(Selected(), std::vector<TRpCustomControl*>{form.band});
  EXPECT_EQ(d.sgrProperties->Cells(0, 0), u"Altura");
  form.labels[0]->SimulateMouseDown(mbLeft, ssCtrl, 1, 1);
  EXPECT_EQ(Selected(), std::vector<TRpCustomControl*>{form.labels[0]});
}

TEST_F(DesignerTest, ResizingPastTheOppositeCornerGivesTheSpannedRectangle) {
  TRpLabel* label = form.labels[0];  // 20, 10, 60 x 16: right-bottom at 80, 26
  label->SimulateMouseDown(mbLeft, 0, 1, 1);
  TBoundCompo& bound = *d.BoundCompoList().front();
  TPanel* lt = bound.lt;  // at 18, 8 in the band
  lt->SimulateMouseDown(mbLeft, 0, 2, 2);
  EXPECT_FALSE(lt->Visible());
  EXPECT_EQ(bound.Dragging(), lt);
  const TPoint rightBottom = form.band->ClientToScreen(Point(80, 26));
  EXPECT_EQ(Point(bound.AnchorX, bound.AnchorY), rightBottom);
  lt->SimulateMouseMove(ssLeft, 100 - 18, 40 - 8);
  EXPECT_EQ(Point(bound.CurX, bound.CurY), form.band->ClientToScreen(Point(100, 40)));
  lt->SimulateMouseUp(mbLeft, 0, 100 - 18, 40 - 8);
  EXPECT_EQ(label->BoundsRect(), Rect(80, 26, 100, 40));
  EXPECT_EQ(bound.Dragging(), nullptr);
  EXPECT_TRUE(lt->Visible());
  EXPECT_EQ(Cell(u"Largura"), u"20");
  EXPECT_EQ(Cell(u"Posição Y"), u"26");

  // A side handle moves one coordinate only.
  bound.rc->SimulateMouseDown(mbLeft, 0, 2, 2);
  bound.rc->SimulateMouseMove(ssLeft, 12, 50);
  bound.rc->SimulateMouseUp(mbLeft, 0, 12, 50);
  EXPECT_EQ(label->BoundsRect(), Rect(80, 26, 110, 40));
}

TEST_F(DesignerTest, GridValuesAreAppliedOrRefused) {
  form.labels[0]->SimulateMouseDown(mbLeft, 0, 1, 1);
  struct Case {
    const char16_t* row;
    const char16_t* text;
    bool valid;
  } cases[] = {{u"Largura", u"abc", false}, {u"Largura", u"90", true}, {u"Posição Y", u"", false},
               {u"Texto", u"Novo", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    form.messages.clear();
    Enter(c.row, c.text);
    EXPECT_EQ(form.messages, c.valid ? std::vector<std::string>{} : std::vector<std::string>{"Valor inválido!"});
  }
  EXPECT_EQ(form.labels[0]->Width(), 90);
  EXPECT_EQ(form.labels[0]->Top(), 10);
  EXPECT_EQ(form.labels[0]->Caption(), u"Novo");
  EXPECT_EQ(Cell(u"Posição Y"), u"10");  // the refused text is replaced by the value

  // Escape discards the typed text and shows the values again.
  const int row = d.RowOf(u"Altura");
  d.sgrPropertiesSetEditText(nullptr, 1, row, u"77");
  std::uint16_t key = VK_ESCAPE;
  d.sgrPropertiesKeyDown(nullptr, key, 0);
  EXPECT_EQ(key, VK_UP);
  EXPECT_EQ(Cell(u"Altura"), u"16");
  // The colour and font rows cannot be selected.
  bool can = true;
  d.sgrPropertiesSelectCell(nullptr, 1, d.RowOf(u"Cor"), can);
  EXPECT_FALSE(can);
}

TEST_F(DesignerTest, ReportRowsShowTheTurnedPageInLandscape) {
  TRpPageSetup* page = form.rrpMain->PageSetup();
  page->SetPaperSize(fpCustom);
  page->SetPaperWidth(210);
  page->SetPaperHeight(297);
  form.rrpMain->SimulateMouseDown(mbLeft, 0, 1, 1);
  EXPECT_EQ(Cell(u"Página - Largura"), u"210");
  d.dcbOrientacao->SetItemIndex(1);
  d.dcbOrientacaoChange(d.dcbOrientacao);
  EXPECT_EQ(page->Orientation(), poLandscape);
  EXPECT_EQ(Cell(u"Orientação"), u"Paisagem");
  EXPECT_EQ(Cell(u"Página - Largura"), u"297");
  Enter(u"Página - Largura", u"300");
  EXPECT_DOUBLE_EQ(page->PaperHeight(), 300);
  EXPECT_DOUBLE_EQ(page->PaperWidth(), 210);
  Enter(u"Margem Superior", u"12,5");
  EXPECT_DOUBLE_EQ(form.rrpMain->Margins()->TopMargin(), 12.5);
  Enter(u"Número de Itens", u"4");
  EXPECT_EQ(form.rrpMain->MaxBands(), 4);
  // The orientation box stands over the value cell of its row.
  EXPECT_TRUE(d.dcbOrientacao->Visible());
  EXPECT_EQ(d.dcbOrientacao->Top(), d.sgrProperties->Top() + 4 * 17);
  EXPECT_EQ(d.dcbOrientacao->Left(), d.sgrProperties->Left() + 173 - d.dcbOrientacao->Width() - 1);
  EXPECT_FALSE(d.bbtFont->Visible());
}

TEST_F(DesignerTest, DeletedResourceLabelComesBackFromTheTreeOnItsOwnBandOnly) {
  TRpLabel* label = form.labels[2];
  label->SimulateMouseDown(mbLeft, 0, 1, 1);
  d.Delete1->Click();
  EXPECT_FALSE(label->Visible());
  EXPECT_TRUE(d.BoundCompoList().empty());
  EXPECT_EQ(d.SelectedComponent(), nullptr);
  EXPECT_FALSE(d.sgrProperties->Enabled());

  TFieldNode* node = d.FindTreeNode(label);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Parent->Data, form.band);
  d.tvwFieldsMouseDown(node, mbLeft, 0);
  EXPECT_FALSE(d.DropTreeDrag(form.other, 30, 40));
  EXPECT_FALSE(label->Visible());
  d.tvwFieldsMouseDown(node, mbLeft, 0);
  EXPECT_TRUE(d.DropTreeDrag(form.band, 30, 40));
  EXPECT_TRUE(label->Visible());
  EXPECT_EQ(label->BoundsRect(), Bounds(30, 40, 60, 16));
  EXPECT_EQ(Selected(), std::vector<TRpCustomControl*>{label});
  // A visible control is not dropped again.
  d.tvwFieldsMouseDown(node, mbLeft, 0);
  EXPECT_FALSE(d.DropTreeDrag(form.band, 0, 0));
}

TEST_F(DesignerTest, ToolCreatesAControlAtTheClickThatDeleteDestroys) {
  d.sbtLabel->Click();
  form.band->SimulateMouseDown(mbLeft, 0, 30, 40);
  auto* created = dynamic_cast<TRpLabel*>(d.SelectedComponent());
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Tag(), 1);
  EXPECT_EQ(created->Parent(), form.band);
  EXPECT_EQ(Point(created->Left(), created->Top()), Point(30, 40));
  EXPECT_TRUE(d.sbtSpin->Down());
  TFieldNode* node = d.FindTreeNode(created);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Parent->Data, form.band);
  // The new control is wired to the designer: it can be dragged.
  Drag(created, 1, 1, 9, 1);
  EXPECT_EQ(created->Left(), 38);

  const String name = created->Name();
  d.Delete1->Click();
  EXPECT_EQ(form.FindComponent(name), nullptr);
  EXPECT_EQ(d.FindTreeNode(form.band)->Children.size(), 3u);
  // Without a tool a click on a band selects it; Ctrl with a tool creates nothing.
  d.sbtMemo->Click();
  form.band->SimulateMouseDown(mbLeft, ssCtrl, 5, 5);
  EXPECT_EQ(form.band->ControlCount(), 3);
  EXPECT_TRUE(d.sbtMemo->Down());
}

TEST_F(DesignerTest, F9ClosesWithOkAndTheMovedLabelIsInTheDriver) {
  ScriptedPresenter presenter;
  ScopedPresenter scoped(presenter);
  presenter.Do([&](TCustomForm&) { Drag(form.labels[0], 1, 1, 13, 1); }).PressKey(VK_F9);
  EXPECT_EQ(form.ShowModal(), mrOk);
  const std::string xml = U8(form.GetAsXML());
  const auto at = xml.find("rlbCampo0:TRpLabel");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(xml.find("<left>32</left>", at), std::string::npos);
  EXPECT_LT(xml.find("<left>32</left>", at), xml.find("rlbCampo1:TRpLabel"));
}

TEST_F(DesignerTest, DefaultPresenterCancelsTheWindowAndItsDialogs) {
  const String before = form.GetAsXML();
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(form.GetAsXML(), before);

  form.labels[0]->SimulateMouseDown(mbLeft, 0, 1, 1);
  const String selected = form.GetAsXML();
  d.bbtColor->Click();
  d.bbtFont->Click();
  d.bbtExportar->Click();
  d.bbtImportar->Click();
  EXPECT_EQ(form.GetAsXML(), selected);
}

TEST_F(DesignerTest, DialogsAnsweredWithOkChangeTheLayout) {
  ScriptedPresenter presenter;
  ScopedPresenter scoped(presenter);
  ScratchDir dir;
  const String file = dir.File(u"layout.drv");
  form.labels[0]->SimulateMouseDown(mbLeft, 0, 1, 1);
  presenter.AnswerCommonDialog([](TCommonDialog& dialog) { static_cast<TColorDialog&>(dialog).SetColor(clRed); });
  d.bbtColor->Click();
  EXPECT_EQ(form.labels[0]->Color(), clRed);
  presenter.AnswerCommonDialog([](TCommonDialog& dialog) { static_cast<TFontDialog&>(dialog).Font()->SetSize(14); });
  d.bbtFont->Click();
  EXPECT_EQ(form.labels[0]->Font()->Size(), 14);

  presenter.AnswerSaveDialog(file);
  d.bbtExportar->Click();
  EXPECT_EQ(presenter.Last().Caption, u"Exportar Driver");
  EXPECT_EQ(presenter.Last().Message, u"Driver de Relatório|*.drv");
  const String text = Win1252ToString(ReadFileBytes(file));
  EXPECT_EQ(text.substr(0, 3), u"0\r\n");

  // A save with an empty name writes nothing.
  presenter.AnswerSaveDialog(u"");
  const auto filesBefore = std::distance(std::filesystem::directory_iterator(SysPath(dir.Path())), {});
  d.bbtExportar->Click();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SysPath(dir.Path())), {}), filesBefore);

  // Importing the exported file restores the colour and the font.
  form.labels[0]->SetColor(clBlue);
  form.labels[0]->Font()->SetSize(8);
  presenter.AnswerCommonDialog([&](TCommonDialog& dialog) { static_cast<TOpenDialog&>(dialog).SetFileName(file); });
  d.bbtImportar->Click();
  EXPECT_EQ(presenter.Last().Caption, u"Importar Driver");
  EXPECT_EQ(form.labels[0]->Color(), clRed);
  EXPECT_EQ(form.labels[0]->Font()->Size(), 14);
  EXPECT_EQ(presenter.PendingSteps(), 0);
}

TEST_F(DesignerTest, SubDetailItemsRowSetsItsMaxBands) {
  auto* sub = new TRpSubDetail(&form);
  sub->SetName(u"rsdItens");
  sub->SetParent(form.rrpMain);
  sub->SetMaxBands(2);
  d.HookDesignEvents();
  sub->SimulateMouseDown(mbLeft, 0, 1, 1);
  EXPECT_EQ(Cell(u"Número de Itens"), u"2");
  Enter(u"Número de Itens", u"6");
  EXPECT_EQ(sub->MaxBands(), 6);
  EXPECT_TRUE(form.messages.empty());
}

TEST_F(DesignerTest, BoxesAndTheMemoDialogChangeTheMemo) {
  auto* memo = new TRpMemo(&form);
  memo->SetName(u"rmoObs");
  memo->SetParent(form.band);
  memo->SetAutoSize(true);
  memo->Lines()->SetText(u"um");
  d.HookDesignEvents();
  memo->SimulateMouseDown(mbLeft, 0, 1, 1);
  EXPECT_EQ(Cell(u"Expandível"), u"Sim");
  EXPECT_TRUE(d.bbtMemo->Visible());
  EXPECT_TRUE(d.dcbAlinhamento->Visible());
  EXPECT_FALSE(d.dcbBorderTop->Visible());

  d.dcbExpandivel->SetItemIndex(1);
  d.dcbExpandivelChange(d.dcbExpandivel);
  EXPECT_FALSE(memo->AutoSize());
  EXPECT_EQ(Cell(u"Expandível"), u"Não");
  d.dcbAlinhamento->SetItemIndex(3);
  d.dcbAlinhamentoChange(d.dcbAlinhamento);
  EXPECT_EQ(memo->Alignment(), TRpTextAlignment::taRightJustify);
  EXPECT_EQ(Cell(u"Alinhamento"), u"Direita");

  d.bbtMemo->Click();  // no dialog assigned: nothing happens
  EXPECT_EQ(memo->Lines()->Text(), u"um\r\n");
  String shownName;
  TfrmDgMemo dialog(nullptr);
  d.mdlProperty = &dialog;
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  presenter
      .Do([&](TCustomForm&) {
        shownName = dialog.MemoName();
        dialog.mmoTexto->Lines()->Add(u"dois");
      })
      .Press(u"Cancelar")
      .Do([&](TCustomForm&) { dialog.mmoTexto->Lines()->Add(u"dois"); })
      .Press(u"Ok (F9)");
  d.bbtMemo->Click();  // cancelled: the lines stay
  EXPECT_EQ(shownName, u"rmoObs");
  EXPECT_EQ(memo->Lines()->Text(), u"um\r\n");
  d.bbtMemo->Click();
  EXPECT_EQ(shownName, u"rmoObs");
  EXPECT_EQ(memo->Lines()->Text(), u"um\r\ndois\r\n");
  // Typed text does not change a memo.
  Enter(u"Texto", u"outro");
  EXPECT_EQ(memo->Lines()->Text(), u"um\r\ndois\r\n");
}

TEST_F(DesignerTest, BorderBoxesSetTheSidesOfABand) {
  form.band->SimulateMouseDown(mbLeft, 0, 150, 150);
  d.dcbBorderLeft->SetItemIndex(0);
  d.dcbBorderChange(d.dcbBorderLeft);
  EXPECT_TRUE(form.band->Borders()->DrawLeft());
  EXPECT_FALSE(form.band->Borders()->DrawTop());
  EXPECT_EQ(Cell(u"Borda Esquerda"), u"Sim");
}

TEST_F(DesignerTest, CloneCopiesTheBindingOfDataControlsOnly) {
  auto* result = new TRpDBResult(&form);
  result->SetName(u"rdsTotal");
  result->SetParent(form.band);
  result->SetDataField(u"Valor");
  result->SetInfo(riSum);
  d.HookDesignEvents();
  result->SimulateMouseDown(mbLeft, 0, 1, 1);
  const int count = form.ComponentCount();
  d.Clonar1->Click();
  auto* clone = dynamic_cast<TRpDBResult*>(d.SelectedComponent());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Name(), u"rdsValor" + IntToStr(count + 1));
  EXPECT_EQ(clone->Parent(), form.band);
  EXPECT_EQ(clone->DataField(), u"Valor");
  EXPECT_EQ(clone->Info(), riSum);
  EXPECT_EQ(clone->Tag(), 1);
  ASSERT_NE(d.FindTreeNode(clone), nullptr);

  form.labels[0]->SimulateMouseDown(mbLeft, 0, 1, 1);
  const int before = form.ComponentCount();
  d.Clonar1->Click();
  EXPECT_EQ(form.ComponentCount(), before);
}

TEST_F(DesignerTest, F9WithAltDoesNothing) {
  std::uint16_t key = VK_F9;
  d.FormKeyDown(&form, key, ssAlt);
  EXPECT_EQ(key, VK_F9);
  EXPECT_EQ(form.ModalResult(), mrNone);
}

}  // namespace
