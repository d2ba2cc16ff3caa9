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
#include "framework/ui/NqCorner.h"
#include "framework/ui/NqDegrade.h"
#include "framework/ui/NqDravik.h"
#include "framework/ui/NqDropDownButton.h"
#include "framework/ui/NqExitValidation.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqGraphicsUtils.h"
#include "framework/ui/NqMemo.h"
#include "framework/ui/NqPageControl.h"
#include "framework/ui/NqRadioButton.h"

namespace {

// Builds framework controls on a 400 by 300 form, drives them through simulated mouse, keyboard
// and focus changes, and checks their state or the drawing operations their canvas recorded. Add
// creates a control on the form, and Painted repaints one and hands back its operations. Text is
// measured at a fixed 7 by 13 pixels per character, so expected positions can be worked out by
// hand. The tests of canvas state, hex bitmaps and resources at the end need no form and run
// without this fixture.
class NqControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The measurer is a process-wide setting that points into this fixture. The previous one is
    // kept so that TearDown can put it back before measurer_ is destroyed; otherwise later tests
    // would measure through a dead object.
    previous_ = SetTextMeasurer(&measurer_);
    form = new TForm(app.Get());
    form->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override { SetTextMeasurer(previous_); }
  template <class T>
  T* Add(const String& name, TWinControl* parent = nullptr) {
    // The form is passed as owner and frees the control with itself, so a test deletes one only
    // when it wants it gone earlier. Without a parent argument the control is placed directly on
    // the form.
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(parent ? parent : form);
    return c;
  }
  static std::vector<TCanvasOp> Painted(TControl* c) {
    // Painting comes first because the canvas only holds what was drawn. The operations are
    // returned as a copy, so a later repaint can't change a result a test still holds.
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
  // The picture object exists from the start and is merely empty, so it can be asked for its state
  // without a null check.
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
  // ReadOnly is true when either flag is set. The steps cover internal only, internal with the
  // user's flag cleared, neither, and user only, so one flag overwriting the other would show up.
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
  // A check box shows read-only by being disabled, whichever of the two flags caused it. Clearing
  // both enables it again, and only then does a click change the check mark.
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
  // The check is installed for the whole process and reads pass by reference, so the test switches
  // its answer later without installing it again.
  SetExitValidation([&](TWinControl* control) {
    EXPECT_EQ(control, radio);
    return pass;
  });
  // With pass still false the radio button's OnExit must not run. The focus is then set to the
  // radio button again so that the second attempt also starts from it.
  edit->SetFocus();
  EXPECT_EQ(exits, 0);
  radio->SetFocus();
  pass = true;
  edit->SetFocus();
  EXPECT_EQ(exits, 1);
  // The callback refers to local variables of this test, so it has to be removed before they go
  // out of scope.
  SetExitValidation(nullptr);
}

TEST_F(NqControlsTest, GradientBandsRunFromTheBackgroundToTheColour) {
  auto* degrade = Add<TNqDegrade>(u"Degrade");
  degrade->SetBevelOuter(bvNone);
  degrade->SetBounds(0, 0, 50, 100);
  degrade->SetColor(RGB(200, 100, 0));
  degrade->SetBackGround(RGB(0, 0, 100));
  // Collects just the gradient bands: fills across the full 50 pixels, without the one that covers
  // the whole 50 by 100 area, which is the panel's own background.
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
  // Band 5 of n = 10 lies halfway between the two colours: red 0 + 200 * 5 / 10 = 100, green 0 +
  // 100 * 5 / 10 = 50, blue 100 - 100 * 5 / 10 = 50.
  EXPECT_EQ(v[5].BrushColor, RGB(100, 50, 50));
  EXPECT_EQ(v.back().BrushColor, RGB(200, 100, 0));
  EXPECT_EQ(v.back().Rect.Height(), 1) << "the last band is clipped to one pixel";
  degrade->SetInvert(true);
  v = bands();
  EXPECT_EQ(v.front().BrushColor, RGB(200, 100, 0));
  EXPECT_EQ(v.back().BrushColor, RGB(0, 0, 100));
  degrade->SetDirection(ddHorizontal);
  // A distance of 0 is stored as 1, which keeps the division that gives n away from zero. The
  // extent counts one pixel more than the width, as it does vertically, so 50 pixels give (50 + 1)
  // / 1 = 51 columns.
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
  // Finds the first picture drawn, skipping those 32 pixels wide; the pictures used here are 16
  // and 12 wide. If nothing was drawn the result is (-1, -1) with width 0, which matches no
  // expectation.
  auto drawn = [&]() -> std::pair<TPoint, int> {
    for (const TCanvasOp& op : Painted(button))
      if (op.Kind == TCanvasOpKind::Draw && op.GraphicWidth != 32) return {op.Points[0], op.GraphicWidth};
    return {Point(-1, -1), 0};
  };
  // Centred in the 100 by 30 button: x = (100 - 16) / 2 = 42 and y = (30 - 10) / 2 = 10.
  EXPECT_EQ(drawn(), std::make_pair(Point(42, 10), 16)) << "centred without caption";
  button->SimulateMouseEnter();
  button->SimulateMouseDown(mbLeft, ssLeft, 5, 5);
  EXPECT_TRUE(button->MouseOver());
  EXPECT_EQ(drawn(), std::make_pair(Point(43, 11), 16)) << "ImageEnabled stands in, shifted while pressed";
  button->SimulateMouseUp(mbLeft, 0, 5, 5);
  button->SetCaption(u"&Salvar");  // 6 characters: 42 pixels
  // The 42 pixel caption is centred at 50, so it starts at 50 - 21 = 29. The 16 pixel picture ends
  // there and starts at 13. The "&" is not counted in the width.
  EXPECT_EQ(drawn().first, Point(50 - 21 - 16, 10)) << "the picture's right edge touches the caption";
  button->SetImageDisabled(&disabled);
  button->SetEnabled(false);
  EXPECT_EQ(drawn().second, 12);
}

TEST_F(NqControlsTest, AutoDisableInProcessDisablesTheButtonWhileItsClickRuns) {
  auto* edit = Add<TEdit>(u"Edit");
  auto* button = Add<TNqBitBtn>(u"Button");
  button->SetAutoDisableInProcess(true);
  // Starts as true so that the later check fails if the handler never ran.
  bool enabledDuringClick = true;
  int clicks = 0;
  button->OnClick = [&](TObject*) {
    ++clicks;
    enabledDuringClick = button->Enabled();
    // Only the second click throws, to prove that the button is enabled again when the exception
    // leaves Click.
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
  // Click has to move the focus to the button before it runs the handler. Here the edit takes the
  // focus back while it is being left, so the click is dropped and the count stays at 2.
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
  // An ordinary paint records several operations. This shows that the single one found below comes
  // from the transparent setting and not from a button that draws little anyway.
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
  // Activating the sheet has already run OnShow once. The first Shown after that adds nothing,
  // while the next one has no activation to account for and runs the handler, giving 1 and then 2.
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
  // Alt+N matches the accelerator in "&Nome" regardless of case. The target edit lies on the form
  // itself and could take the focus, so it is only the label's hidden sheet that stops the key.
  form->SimulateChar(u'n', ssAlt);
  EXPECT_TRUE(other->Focused()) << "the label sits on a hidden sheet";
  pages->SetActivePage(one);
  form->SimulateChar(u'n', ssAlt);
  EXPECT_TRUE(target->Focused());
}

TEST_F(NqControlsTest, GradientWithTooSmallAreasOrDistancesPaintsWithoutFault) {
  struct Case {
    const char* name;
    int height;
    int distance;
    int bands;
    TColor first;
  };
  const TColor colour = RGB(200, 100, 0);
  const TColor background = RGB(0, 0, 100);
  // The band count follows from (height + 1) div distance, with distances below 1 taken as 1:
  // height 4 gives 5 bands and height 2 gives 3. For heights 5 and 0 at distance 10 the division
  // gives 0, and one band in the background colour is still painted.
  const Case cases[] = {
      {"distance 0 paints as distance 1", 4, 0, 5, background},
      {"area smaller than one band: one band in BackGround", 5, 10, 1, background},
      {"negative distance", 2, -3, 3, background},
      {"empty area", 0, 10, 1, background},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* degrade = Add<TNqDegrade>(u"");
    degrade->SetBevelOuter(bvNone);
    degrade->SetBounds(0, 0, 30, c.height);
    degrade->SetColor(colour);
    degrade->SetBackGround(background);
    degrade->SetDistance(c.distance);
    std::vector<TCanvasOp> bands;
    bool panelFill = true;  // the panel's own background comes first
    for (const TCanvasOp& op : Painted(degrade)) {
      if (op.Kind != TCanvasOpKind::FillRect) continue;
      // The exchange returns true for the first fill and false from then on, so exactly one fill
      // is skipped. Going by order works even where a single band may cover as much as the panel's
      // own background.
      if (!std::exchange(panelFill, false)) bands.push_back(op);
    }
    ASSERT_EQ(static_cast<int>(bands.size()), c.bands);
    EXPECT_EQ(bands.front().BrushColor, c.first);
    // Removed before the next case so that the controls don't pile up on the form.
    delete degrade;
  }
}

TEST_F(NqControlsTest, ButtonPictureFollowsStateWithImageEnabledStandingIn) {
  // The widths 16 to 19 identify the pictures: the width found in the drawing operations tells
  // which of the four the button chose.
  TPicture enabled, over, down, disabled;
  enabled.Bitmap()->SetSize(16, 10);
  over.Bitmap()->SetSize(17, 10);
  down.Bitmap()->SetSize(18, 10);
  disabled.Bitmap()->SetSize(19, 10);
  enum State { normal, hovered, pressed, off };
  struct Case {
    const char* name;
    bool allPictures;
    State state;
    int width;  // of the picture drawn
  };
  const Case cases[] = {
      {"only enabled, normal", false, normal, 16},  {"only enabled, hovered", false, hovered, 16},
      {"only enabled, pressed", false, pressed, 16}, {"only enabled, disabled", false, off, 16},
      {"all, normal", true, normal, 16},            {"all, hovered", true, hovered, 17},
      {"all, pressed", true, pressed, 18},          {"all, disabled", true, off, 19},
  };
  for (bool speed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(speed ? "speed button: " : "bit button: ") + c.name);
      TControl* button = nullptr;
      // A generic lambda, because the picture setters are called on two different button classes.
      // The remaining steps work through the TControl pointer it fills in.
      auto setUp = [&](auto* b) {
        b->SetImageEnabled(&enabled);
        if (c.allPictures) {
          b->SetImageMouseOver(&over);
          b->SetImageMouseDown(&down);
          b->SetImageDisabled(&disabled);
        }
        button = b;
      };
      if (speed) setUp(Add<TNqSpeedButton>(u""));
      else setUp(Add<TNqBitBtn>(u""));
      button->SetBounds(0, 0, 100, 30);
      // A pressed button is hovered as well, as with a real mouse. The case with all pictures
      // therefore also proves that the pressed picture wins over the mouse-over one.
      if (c.state == hovered || c.state == pressed) button->SimulateMouseEnter();
      if (c.state == pressed) button->SimulateMouseDown(mbLeft, ssLeft, 5, 5);
      if (c.state == off) button->SetEnabled(false);
      int drawn = 0;
      // Draws outside the widths 16 to 19 are ignored, and drawn stays 0 if no picture appears,
      // which fails the comparison.
      for (const TCanvasOp& op : Painted(button))
        if (op.Kind == TCanvasOpKind::Draw && op.GraphicWidth >= 16 && op.GraphicWidth <= 19) drawn = op.GraphicWidth;
      EXPECT_EQ(drawn, c.width);
      delete button;
    }
  }
}

TEST_F(NqControlsTest, EveryButtonClickIsCountedForTheUsageAnalytics) {
  form->SetName(u"frmTeste");
  auto* bit = Add<TNqBitBtn>(u"btnSalvar");
  auto* speed = Add<TNqSpeedButton>(u"sbFiltro");
  form->Show();
  for (TControl* button : std::initializer_list<TControl*>{bit, speed}) {
    SCOPED_TRACE(StringToUtf8(button->Name()));
    // The key is built from the form's name, the control's name and the event, for example
    // "frmTeste.btnSalvar/Click".
    const String key = TNqDravik::EventKey(button, u"Click");
    EXPECT_EQ(key, u"frmTeste." + button->Name() + u"/Click");
    // The counter object is not created by this test and may hold earlier counts for the key, so
    // the test compares the increase and not the total.
    const int before = GetNqDravik()->EventCount(key);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->SimulateClick();
    button->SimulateClick();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(GetNqDravik()->EventCount(key), before + 2);
  }
}

TEST_F(NqControlsTest, DropDownButtonClicksOnlyWhenReleasedOverIt) {
  auto* button = Add<TNqDropDownButton>(u"Botao");
  EXPECT_EQ(button->Width(), 19);
  EXPECT_EQ(button->Height(), 21);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  // Gives the position of the "..." text, or (-1, -1) if it was not drawn. In that case the
  // pressed position would be expected at (0, 0), so missing dots can't pass unnoticed.
  auto dots = [&]() {
    for (const TCanvasOp& op : Painted(button))
      if (op.Kind == TCanvasOpKind::TextOut && op.Text == u"...") return op.Points.at(0);
    return Point(-1, -1);
  };
  const TPoint up = dots();
  button->SimulateMouseDown(mbLeft, ssLeft, 5, 5);
  EXPECT_EQ(dots(), Point(up.X + 1, up.Y + 1)) << "pushed in while pressed with the pointer inside";
  // The button is 19 pixels wide, so x = 40 is outside. Moving out raises the button but does not
  // end the press, which is why coming back in before the release still clicks in the next
  // sequence.
  button->SimulateMouseMove(ssLeft, 40, 5);
  EXPECT_FALSE(button->MouseInside());
  EXPECT_EQ(dots(), up) << "raised while the pointer is outside";
  button->SimulateMouseUp(mbLeft, 0, 40, 5);
  EXPECT_EQ(clicks, 0) << "pressed, left and released: no click";
  EXPECT_FALSE(button->Pressed());

  button->SimulateMouseDown(mbLeft, ssLeft, 5, 5);
  button->SimulateMouseMove(ssLeft, 40, 5);
  button->SimulateMouseMove(ssLeft, 6, 6);
  button->SimulateMouseUp(mbLeft, 0, 6, 6);
  EXPECT_EQ(clicks, 1) << "back inside before the release";
  button->SimulateClick();
  EXPECT_EQ(clicks, 2) << "one click per press";
  button->SimulateMouseDown(mbRight, ssRight, 5, 5);
  button->SimulateMouseUp(mbRight, 0, 5, 5);
  EXPECT_EQ(clicks, 2) << "the right button does nothing";
}

TEST_F(NqControlsTest, PageControlReportsProgrammaticChangesOnceTheNoticeIsHandled) {
  auto* pages = Add<TNqPageControl>(u"Pages");
  TNqTabSheet* sheet[3];
  for (auto*& s : sheet) {
    s = new TNqTabSheet(form);
    s->SetPageControl(pages);
  }
  form->Show();
  int changes = 0;
  pages->OnChange = [&](TObject*) { ++changes; };
  // The page changes at once, but OnChange waits for a message. Tests must call ProcessMessages
  // before they count changes.
  pages->SetActivePageIndex(0);
  EXPECT_EQ(changes, 0) << "reported only when the notice is handled";
  Application()->ProcessMessages();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(sheet[1]->HandleAllocated() || sheet[2]->HandleAllocated()) << "inactive pages released";

  // An index beyond the three sheets is not an error: it leaves no page active, and that is
  // reported as a change too.
  pages->SetActivePageIndex(7);
  EXPECT_EQ(pages->ActivePage(), nullptr);
  EXPECT_EQ(pages->ActivePageIndex(), -1);
  Application()->ProcessMessages();
  EXPECT_EQ(changes, 2);

  // Two assignments before the messages run lead to a single report, because both end on the same
  // page.
  pages->SetActivePageIndex(2);
  pages->SetActivePageIndex(2);
  Application()->ProcessMessages();
  EXPECT_EQ(changes, 3) << "one change reported for the page it ends on";

  // Hiding tabs.
  pages->SetTabSheetVisible(sheet[2], false);
  EXPECT_EQ(pages->ActivePage(), sheet[1]) << "hiding the active last tab activates the page before it";
  EXPECT_FALSE(sheet[2]->TabVisible());
  // Leaves sheet 0 active and empties the message queue before the count is taken. Otherwise the
  // notices from the steps above would spoil the checks on the posted message count and on
  // changes.
  pages->SetActivePage(sheet[0]);
  Application()->ProcessMessages();
  const int before = changes;
  pages->SetTabSheetVisible(sheet[2], false);
  EXPECT_EQ(pages->ActivePage(), sheet[0]) << "hiding a hidden tab does nothing";
  EXPECT_EQ(PostedMessageCount(), 0);
  pages->SetTabSheetVisible(sheet[1], false);
  EXPECT_EQ(pages->ActivePage(), sheet[0]) << "the active page stays";
  Application()->ProcessMessages();
  EXPECT_EQ(changes, before) << "back on the same page: nothing to report";
}

TEST_F(NqControlsTest, FindParentPageControlWalksUpToTheForm) {
  auto* pages = Add<TNqPageControl>(u"Pages");
  auto* sheet = new TNqTabSheet(form);
  sheet->SetPageControl(pages);
  auto* panel = Add<TNqPanel>(u"Painel", sheet);
  auto* edit = Add<TEdit>(u"Edit", panel);
  auto* outside = Add<TEdit>(u"Outside");
  TNqPageControl* found = nullptr;
  // The search climbs from the edit through the panel and the sheet to the page control.
  EXPECT_TRUE(FindParentPageControl(edit, found));
  EXPECT_EQ(found, pages);
  // A failed search resets found to null, so the hit from the previous call doesn't survive in it.
  EXPECT_FALSE(FindParentPageControl(outside, found));
  EXPECT_EQ(found, nullptr);

  auto* plain = Add<TPageControl>(u"Plain");
  auto* stray = new TNqTabSheet(form);
  stray->SetPageControl(plain);
  auto* inStray = Add<TEdit>(u"InStray", stray);
  // A framework sheet on a plain TPageControl raises an invalid cast instead of reporting that
  // nothing was found, so callers can't rely on the return value alone there.
  EXPECT_THROW(FindParentPageControl(inStray, found), EInvalidCast);
}

TEST_F(NqControlsTest, SizeGripResizesItsFormAndPaintsItsLines) {
  form->SetBounds(100, 50, 400, 300);
  auto* panel = Add<TNqPanel>(u"Painel");
  panel->SetBounds(0, 0, 400, 300);
  auto* grip = new TNqCorner(form);
  grip->SetParent(panel);
  grip->SetBounds(384, 284, 16, 16);
  EXPECT_EQ(grip->Cursor(), crSizeNWSE);
  grip->SimulateMouseDown(mbLeft, ssLeft, 8, 8);
  EXPECT_TRUE(grip->Dragging());
  // The mouse went from (8, 8) to (28, 18) in the grip's coordinates, so the form grows by 20 and
  // 10. The new right edge is 100 + 420 = 520 and the new bottom is 50 + 310 = 360.
  grip->SimulateMouseMove(ssLeft, 28, 18);
  EXPECT_EQ(form->BoundsRect(), Rect(100, 50, 520, 360)) << "20 wider, 10 taller; left and top stay";
  grip->SimulateMouseUp(mbLeft, 0, 28, 18);
  grip->SimulateMouseMove(0, 50, 50);
  EXPECT_EQ(form->Width(), 420) << "no drag after the release";

  std::vector<std::pair<TPoint, TPoint>> lines;
  for (const TCanvasOp& op : Painted(grip))
    if (op.Kind == TCanvasOpKind::LineTo) lines.emplace_back(op.Points.at(0), op.Points.at(1));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], std::make_pair(Point(15, 14), Point(16, 13)));
  EXPECT_EQ(lines[7], std::make_pair(Point(2, 14), Point(16, 0)));

  // It has neither owner nor parent, so there is no form to resize, and the test has to delete it
  // itself.
  auto* loose = new TNqCorner(nullptr);
  loose->SimulateMouseDown(mbLeft, ssLeft, 1, 1);
  EXPECT_FALSE(loose->Dragging()) << "outside a form the grip does nothing";
  delete loose;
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
  // The brush colour is changed after saving and is expected to stay green: TCanvasState restores
  // the brush style alone, so code that needs the old colour must set it again.
  canvas.Brush()->SetColor(clGreen);
  canvas.Brush()->SetStyle(bsSolid);
  RestoreCanvasState(&canvas, state);
  EXPECT_EQ(canvas.Pen()->Color(), clRed);
  // The pen style was not set before saving, so this is the default, brought back after psDot.
  EXPECT_EQ(canvas.Pen()->Style(), psSolid);
  EXPECT_EQ(canvas.Pen()->Width(), 3);
  EXPECT_EQ(canvas.Pen()->Mode(), pmXor);
  EXPECT_EQ(canvas.Brush()->Style(), bsCross);
  EXPECT_EQ(canvas.Brush()->Color(), clGreen);
}

TEST(VisualHelpersTest, HexTextOfStoredBitmapDataGivesTheBitmap) {
  const RawByteString file = EncodeBitmapFile(16, 16, {});
  String hex;
  // The stored form begins with the file's length in four bytes, lowest byte first, and the file's
  // own bytes follow. A length of 0x0136 would be written as 36010000.
  for (int i = 0; i < 4; ++i) hex += ByteToHex(static_cast<std::uint8_t>((file.size() >> (8 * i)) & 0xFF));
  for (char b : file) hex += ByteToHex(static_cast<std::uint8_t>(b));
  TBitmap bitmap;
  HexToBitmap(&bitmap, LowerCase(hex) + u"F");  // either case; a trailing odd digit is ignored
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.Height(), 16);
  TBitmap broken;
  // Forty hex digits are 20 bytes: the four of the length and only 16 of the file. The length
  // promises more than that, so reading fails.
  EXPECT_THROW(HexToBitmap(&broken, hex.substr(0, 40)), EReadError);
}

TEST(VisualHelpersTest, PngResourcesLoadByNameAndMissingOnesRaise) {
  // The length 24 has to be given because the data contains zero bytes; without it the string
  // would end at the first of them. There is no pixel data, so the image's size must come from the
  // header alone.
  RegisterResource(TResourceType::RCData, u"ESTRELA_TESTE",
                   RawByteString("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x16\0\0\0\x16", 24));
  // Registered in capitals and asked for in small letters: resource names are matched without
  // regard to case.
  std::unique_ptr<TPngImage> star = LoadPngResource(u"estrela_teste");
  EXPECT_EQ(star->Width(), 22);
  EXPECT_THROW(LoadPngResource(u"ESTRELA_NENHUMA"), EResNotFound);
  // The registration outlives this test unless it is taken back here.
  UnregisterResource(TResourceType::RCData, u"ESTRELA_TESTE");
}

}  // namespace
