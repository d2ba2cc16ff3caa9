// The framework's controls and small visual helpers.
#include <gtest/gtest.h>

#include "ScriptedPresenter.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TextMeasurer.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqCheckBox.h"
#include "framework/ui/NqDegrade.h"
#include "framework/ui/NqExitValidation.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqGraphicsUtils.h"
#include "framework/ui/NqMemo.h"
#include "framework/ui/NqPageControl.h"
#include "framework/ui/NqRadioButton.h"

namespace {

class NqControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetTextMeasurer(&measurer_);
    form = new TForm(app.Get());
    form->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override { SetTextMeasurer(previous_); }
  template <class T>
  T* Add(const String& name, TWinControl* parent = nullptr) {
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(parent ? parent : form);
    return c;
  }
  static std::vector<TCanvasOp> Painted(TControl* c) {
    c->PaintNow();
    return c->Canvas()->Operations();
  }
  TFixedWidthTextMeasurer measurer_{7, 13};
  ITextMeasurer* previous_ = nullptr;
  ScopedApplication app;
  TForm* form = nullptr;
};

TEST_F(NqControlsTest, CreatedWithTheFrameworkDefaults) {
  auto* memo = Add<TNqMemo>(u"Memo");
  EXPECT_FALSE(memo->ReadOnly());
  EXPECT_EQ(memo->DisabledColor(), clBtnFace);
  auto* box = Add<TNqCheckBox>(u"Box");
  EXPECT_EQ(box->ValueChecked(), u"True");
  EXPECT_EQ(box->ValueUnchecked(), u"False");
  EXPECT_FALSE(box->ReadOnly());
  auto* button = Add<TNqBitBtn>(u"Button");
  EXPECT_TRUE(button->DoubleBuffered());
  EXPECT_FALSE(button->AutoDisableInProcess());
  EXPECT_TRUE(button->ImageEnabled()->Empty());
  auto* degrade = Add<TNqDegrade>(u"Degrade");
  EXPECT_EQ(degrade->Align(), alNone);
  EXPECT_EQ(degrade->Color(), clBlue);
  EXPECT_EQ(degrade->Caption(), u" ");
  EXPECT_EQ(degrade->Distance(), 10);
  EXPECT_EQ(degrade->Direction(), ddVertical);
  EXPECT_EQ(degrade->BackGround(), clBlack);
  EXPECT_TRUE(Add<TNqPageControl>(u"Pages")->GetTabSheetStop());
}

TEST_F(NqControlsTest, ReadOnlyCombinesTheUsersWishAndTheBindingsFlag) {
  auto* memo = Add<TNqMemo>(u"Memo");
  memo->SetInternalReadOnly(true);
  EXPECT_TRUE(memo->ReadOnly());
  memo->SetReadOnly(false);
  EXPECT_TRUE(memo->ReadOnly()) << "the internal flag still holds";
  memo->SetInternalReadOnly(false);
  EXPECT_FALSE(memo->ReadOnly());
  memo->SetReadOnly(true);
  EXPECT_TRUE(memo->ReadOnly());

  auto* box = Add<TNqCheckBox>(u"Box");
  form->Show();
  box->SetInternalReadOnly(true);
  EXPECT_FALSE(box->Enabled());
  box->SetInternalReadOnly(false);
  box->SetReadOnly(true);
  EXPECT_FALSE(box->Enabled());
  form->SimulateKey(VK_SPACE);
  EXPECT_FALSE(box->Checked());
  box->SetReadOnly(false);
  EXPECT_TRUE(box->Enabled());
  box->SimulateClick();
  EXPECT_TRUE(box->Checked());
}

TEST_F(NqControlsTest, RadioButtonKeepsUpAndDownAndExitsOnlyWhenValidationPasses) {
  auto* radio = Add<TNqRadioButton>(u"Radio");
  radio->SetChecked(true);
  auto* edit = Add<TEdit>(u"Edit");
  int exits = 0;
  radio->OnExit = [&](TObject*) { ++exits; };
  form->Show();
  radio->SetFocus();
  form->SimulateKey(VK_DOWN);
  EXPECT_TRUE(radio->Focused()) << "Down stays with the radio button";
  bool pass = false;
  SetExitValidation([&](TWinControl* control) {
    EXPECT_EQ(control, radio);
    return pass;
  });
  edit->SetFocus();
  EXPECT_EQ(exits, 0);
  radio->SetFocus();
  pass = true;
  edit->SetFocus();
  EXPECT_EQ(exits, 1);
  SetExitValidation(nullptr);
}

TEST_F(NqControlsTest, GradientBandsRunFromTheBackgroundToTheColour) {
  auto* degrade = Add<TNqDegrade>(u"Degrade");
  degrade->SetBevelOuter(bvNone);
  degrade->SetBounds(0, 0, 50, 100);
  degrade->SetColor(RGB(200, 100, 0));
  degrade->SetBackGround(RGB(0, 0, 100));
  auto bands = [&] {
    std::vector<TCanvasOp> fills;
    for (const TCanvasOp& op : Painted(degrade))
      if (op.Kind == TCanvasOpKind::FillRect && op.Rect.Width() == 50 && op.Rect != Rect(0, 0, 50, 100))
        fills.push_back(op);
    return fills;
  };
  std::vector<TCanvasOp> v = bands();
  ASSERT_EQ(v.size(), 11u) << "n = (100 + 1) div 10 = 10";
  EXPECT_EQ(v.front().BrushColor, RGB(0, 0, 100));
  EXPECT_EQ(v.front().Rect, Rect(0, 0, 50, 10));
  EXPECT_EQ(v[5].BrushColor, RGB(100, 50, 50));
  EXPECT_EQ(v.back().BrushColor, RGB(200, 100, 0));
  EXPECT_EQ(v.back().Rect.Height(), 1) << "the last band is clipped to one pixel";
  degrade->SetInvert(true);
  v = bands();
  EXPECT_EQ(v.front().BrushColor, RGB(200, 100, 0));
  EXPECT_EQ(v.back().BrushColor, RGB(0, 0, 100));
  degrade->SetDirection(ddHorizontal);
  degrade->SetDistance(0);
  EXPECT_EQ(degrade->Distance(), 1);
  int columns = 0;
  for (const TCanvasOp& op : Painted(degrade))
    if (op.Kind == TCanvasOpKind::FillRect && op.Rect.Width() == 1) ++columns;
  EXPECT_EQ(columns, 51);
}

TEST_F(NqControlsTest, ButtonPicturesFollowTheButtonsState) {
  auto* button = Add<TNqBitBtn>(u"Button");
  button->SetBounds(0, 0, 100, 30);
  TPicture enabled, disabled;
  enabled.Bitmap()->SetSize(16, 10);
  disabled.Bitmap()->SetSize(12, 12);
  button->SetImageEnabled(&enabled);
  auto drawn = [&]() -> std::pair<TPoint, int> {
    for (const TCanvasOp& op : Painted(button))
      if (op.Kind == TCanvasOpKind::Draw && op.GraphicWidth != 32) return {op.Points[0], op.GraphicWidth};
    return {Point(-1, -1), 0};
  };
  EXPECT_EQ(drawn(), std::make_pair(Point(42, 10), 16)) << "centred without caption";
  button->SimulateMouseEnter();
  button->SimulateMouseDown(mbLeft, ssLeft, 5, 5);
  EXPECT_TRUE(button->MouseOver());
  EXPECT_EQ(drawn(), std::make_pair(Point(43, 11), 16)) << "ImageEnabled stands in, shifted while pressed";
  button->SimulateMouseUp(mbLeft, 0, 5, 5);
  button->SetCaption(u"&Salvar");  // 6 characters: 42 pixels
  EXPECT_EQ(drawn().first, Point(50 - 21 - 16, 10)) << "the picture's right edge touches the caption";
  button->SetImageDisabled(&disabled);
  button->SetEnabled(false);
  EXPECT_EQ(drawn().second, 12);
}

TEST_F(NqControlsTest, AutoDisableInProcessDisablesTheButtonWhileItsClickRuns) {
  auto* edit = Add<TEdit>(u"Edit");
  auto* button = Add<TNqBitBtn>(u"Button");
  button->SetAutoDisableInProcess(true);
  bool enabledDuringClick = true;
  int clicks = 0;
  button->OnClick = [&](TObject*) {
    ++clicks;
    enabledDuringClick = button->Enabled();
    if (clicks == 2) throw EConvertError(u"falhou");
  };
  form->Show();
  edit->SetFocus();
  button->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(enabledDuringClick);
  EXPECT_TRUE(button->Enabled());
  EXPECT_THROW(button->Click(), EConvertError);
  EXPECT_TRUE(button->Enabled()) << "enabled again after a failing click";
  edit->SetFocus();
  edit->OnExit = [&](TObject*) { edit->SetFocus(); };  // the field refuses to let go
  button->Click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(NqControlsTest, TransparentSpeedButtonDrawsOnlyItsPicture) {
  auto* button = new TNqSpeedButton(form);
  button->SetParent(form);
  TPicture picture;
  picture.Bitmap()->SetSize(8, 8);
  button->SetImageEnabled(&picture);
  EXPECT_GT(Painted(button).size(), 1u);
  button->SetTransparentBackground(true);
  const std::vector<TCanvasOp> ops = Painted(button);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].Kind, TCanvasOpKind::Draw);
}

TEST_F(NqControlsTest, TabSheetShowsOncePerActivationAndIgnoresAcceleratorsWhileHidden) {
  auto* pages = Add<TNqPageControl>(u"Pages");
  auto* one = new TNqTabSheet(form);
  one->SetPageControl(pages);
  auto* two = new TNqTabSheet(form);
  two->SetPageControl(pages);
  int shows = 0;
  two->OnShow = [&](TObject*) { ++shows; };
  pages->SetActivePage(two);
  two->Shown();
  EXPECT_EQ(shows, 1) << "the show handling already ran";
  two->Shown();
  EXPECT_EQ(shows, 2) << "a sheet activated without showing is shown by Shown";

  auto* target = Add<TEdit>(u"Target");
  auto* label = new TNqLabel(form);
  label->SetParent(one);
  label->SetCaption(u"&Nome");
  label->SetFocusControl(target);
  auto* other = Add<TEdit>(u"Other");
  form->Show();
  other->SetFocus();
  form->SimulateChar(u'n', ssAlt);
  EXPECT_TRUE(other->Focused()) << "the label sits on a hidden sheet";
  pages->SetActivePage(one);
  form->SimulateChar(u'n', ssAlt);
  EXPECT_TRUE(target->Focused());
}

TEST(VisualHelpersTest, CanvasStateKeepsPenAndBrushStyleButNotBrushColour) {
  TCanvas canvas;
  canvas.Pen()->SetColor(clRed);
  canvas.Pen()->SetWidth(3);
  canvas.Pen()->SetMode(pmXor);
  canvas.Brush()->SetStyle(bsCross);
  TCanvasState state;
  SaveCanvasState(&canvas, state);
  canvas.Pen()->SetColor(clBlue);
  canvas.Pen()->SetStyle(psDot);
  canvas.Pen()->SetWidth(1);
  canvas.Pen()->SetMode(pmCopy);
  canvas.Brush()->SetColor(clGreen);
  canvas.Brush()->SetStyle(bsSolid);
  RestoreCanvasState(&canvas, state);
  EXPECT_EQ(canvas.Pen()->Color(), clRed);
  EXPECT_EQ(canvas.Pen()->Style(), psSolid);
  EXPECT_EQ(canvas.Pen()->Width(), 3);
  EXPECT_EQ(canvas.Pen()->Mode(), pmXor);
  EXPECT_EQ(canvas.Brush()->Style(), bsCross);
  EXPECT_EQ(canvas.Brush()->Color(), clGreen);
}

TEST(VisualHelpersTest, HexTextOfStoredBitmapDataGivesTheBitmap) {
  const RawByteString file = EncodeBitmapFile(16, 16, {});
  String hex;
  for (int i = 0; i < 4; ++i) hex += ByteToHex(static_cast<std::uint8_t>((file.size() >> (8 * i)) & 0xFF));
  for (char b : file) hex += ByteToHex(static_cast<std::uint8_t>(b));
  TBitmap bitmap;
  HexToBitmap(&bitmap, LowerCase(hex) + u"F");  // either case; a trailing odd digit is ignored
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.Height(), 16);
  TBitmap broken;
  EXPECT_THROW(HexToBitmap(&broken, hex.substr(0, 40)), EReadError);
}

TEST(VisualHelpersTest, PngResourcesLoadByNameAndMissingOnesRaise) {
  RegisterResource(TResourceType::RCData, u"ESTRELA_TESTE",
                   RawByteString("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x16\0\0\0\x16", 24));
  std::unique_ptr<TPngImage> star = LoadPngResource(u"estrela_teste");
  EXPECT_EQ(star->Width(), 22);
  EXPECT_THROW(LoadPngResource(u"ESTRELA_NENHUMA"), EResNotFound);
  UnregisterResource(TResourceType::RCData, u"ESTRELA_TESTE");
}

}  // namespace
