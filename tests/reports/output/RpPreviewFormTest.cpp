// The preview window: opening through ShowPreviewForm and the report, the toolbar and its
// texts, the zoom combo and page edit, keys and wheel, auto-repeat on the fake clock, split
// view, the creation hook, printing and saving through the dialogs, and CleanFileName.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>

#include "DialogSteps.h"
#include "FakeClock.h"
#include "FakePrinterBackend.h"
#include "OutputTestSupport.h"
#include "ScratchDir.h"
#include "ScriptedPresenter.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InputDriver.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timers.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpFilters.h"
#include "reports/output/RpPDFFilter.h"
#include "reports/output/RpPreview.h"
#include "reports/output/RpPreviewForm.h"
#include "reports/output/RpPreviewGlyphs.h"
#include "reports/output/RpPreviewHook.h"
#include "reports/output/RpPrintDialog.h"
#include "reports/output/RpPrinter.h"
#include "reports/output/RpPrinterServices.h"
#include "reports/output/RpSaveDialog.h"
#include "reports/output/RpSpoolFilter.h"

namespace {

// The page numbers printed, one per sheet that carries one (the spool may start with a blank
// sheet while it changes the paper).
std::vector<String> PrintedNumbers(const std::deque<FakeJob>& jobs) {
  // Each sheet gives at most its first text, because the break leaves the op loop once one is
  // taken. A sheet without text adds nothing. The jobs are run together, so it does not matter how
  // the pages are spread over them.
  std::vector<String> numbers;
  for (const FakeJob& job : jobs)
    for (const auto& sheet : job.sheets)
      for (const TCanvasOp& op : sheet)
        if (!op.Text.empty()) {
          numbers.push_back(op.Text);
          break;
        }
  return numbers;
}

// The fixture sets up the fake clock, the scripted presenter and a storage of five numbered pages,
// and owns the window that Open makes. PreviewDefaults and the chosen filter are globals, so they
// are put back around each test.
class PreviewFormTest : public ::testing::Test {
 protected:
  PreviewFormTest() {
    AddNumberedPages(storage.Get(), 5);
    SetChosenFilter(nullptr);
    previousDefaults = PreviewDefaults;
  }
  // The window goes first, in the body, while the storage, presenter, clock and application
  // members it was opened with are still alive. A test that never calls Open leaves form null, and
  // the delete then does nothing.
  ~PreviewFormTest() override {
    delete form;
    PreviewDefaults = previousDefaults;
    SetChosenFilter(nullptr);
  }

  // A shown window on the five pages, driven by the test.
  TRpPreviewForm* Open() {
    // The form has no owner, so the fixture's destructor frees it. Call this once per test,
    // because a second call would overwrite the only pointer to the first window.
    form = new TRpPreviewForm(nullptr);
    form->Preview()->SetPages(storage.Get());
    form->Show();
    return form;
  }

  PortugueseTexts texts_;
  FakeClock clock;
  // This is built from clock, as scopedPresenter is from presenter, so each has to be declared
  // after the object it takes.
  ScopedClock scopedClock{clock};
  ScopedApplication application_;
  ScriptedPresenter presenter;
  ScopedPresenter scopedPresenter{presenter};
  // The holder counts as one user of the pages and each open pane as one more. UserCount is
  // therefore 1 with no window, 2 with one pane and 3 in split view.
  HeldStorage storage;
  TRpPreviewDefaults previousDefaults;
  TRpPreviewForm* form = nullptr;
};

// ---------------------------------------------------------------- opening and closing

TEST_F(PreviewFormTest, ShowPreviewFormWithTheDefaultsOpensAMaximisedWindowThatUnlinksOnClose) {
  const TRpPreviewDefaults& d = PreviewDefaults;
  ShowPreviewForm(storage.Get(), d.ShowModal, d.FormStyle, d.Position, d.WindowState, d.BorderIcons, d.HelpFile,
                  d.HelpContext, d.Caption);
  // The call hands back no window, so it is looked up as the active form. The cast gives null if
  // some other form is active.
  auto* shown = dynamic_cast<TRpPreviewForm*>(Screen()->ActiveForm());
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->Visible());
  EXPECT_FALSE(shown->Modal());
  EXPECT_EQ(shown->WindowState(), wsMaximized);
  EXPECT_EQ(shown->Position(), poScreenCenter);
  EXPECT_EQ(shown->Caption(), u"Pré-visualização");
  EXPECT_EQ(shown->EditPageNo->Text(), u"1");
  EXPECT_EQ(shown->ComboBoxZoom->Text(), u"100%");
  EXPECT_EQ(shown->PanelPageCount->Caption(), u"5");
  EXPECT_EQ(storage->UserCount(), 2);

  // The default is changed while the window is open, so the last check can only pass if closing
  // the window writes wsMaximized into PreviewDefaults.
  PreviewDefaults.WindowState = wsMinimized;
  TInputDriver(*shown).PressKey(VK_ESCAPE);
  // Escape only starts the close, and the window is destroyed while messages are processed. After
  // this line shown is a dangling pointer, so the checks ask Screen and the storage instead.
  Application()->ProcessMessages();  // the window frees itself
  EXPECT_EQ(Screen()->FormCount(), 0);
  EXPECT_EQ(storage->UserCount(), 1);
  EXPECT_EQ(PreviewDefaults.WindowState, wsMaximized);
}

TEST_F(PreviewFormTest, UnattendedAndModalWindowsAreClosedAndFreedBeforeTheCallReturns) {
  // The earlier presenter is kept, because it must be back in place before the scripted half of
  // the test. That Shown() is empty afterwards proves the first window never reached it.
  TDialogPresenter* scripted = SetPresenter(nullptr);  // the default presenter: no user
  ShowPreviewForm(storage.Get(), false, fsNormal, poScreenCenter, wsMaximized, biSystemMenu, String(), 0, u"Extrato");
  SetPresenter(scripted);
  EXPECT_EQ(Screen()->FormCount(), 0);
  EXPECT_EQ(storage->UserCount(), 1);
  EXPECT_TRUE(presenter.Shown().empty());
  // The step is queued before the call, since a modal ShowPreviewForm returns only after the
  // window is closed. Escape inside the step is what closes it.
  presenter.Do([](TCustomForm& shown) {
    EXPECT_EQ(shown.Caption(), u"Extrato");
    EXPECT_EQ(shown.HelpContext(), 7);
    shown.SimulateKey(VK_ESCAPE);
  });
  ShowPreviewForm(storage.Get(), true, fsNormal, poScreenCenter, wsNormal, biSystemMenu, u"ajuda.hlp", 7, u"Extrato");
  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(presenter.Shown()[0].ClassName, u"TRpPreviewForm");
  EXPECT_EQ(Screen()->FormCount(), 0);
  EXPECT_EQ(storage->UserCount(), 1);
}

TEST_F(PreviewFormTest, TheDefaultZoomFactorChoosesTheOpeningZoom) {
  // The probe supplies the expected factors for full page and full width. These depend on the size
  // of the pane, so its bounds have to match the size at which the windows below open, as the
  // factors are compared exactly.
  TRpPreviewForm probe(nullptr);
  probe.SetBounds(0, 0, 815, 375);
  probe.Preview()->SetPages(storage.Get());
  const double fullPage = probe.Preview()->GetZoomFactorFullPage();
  const double fullWidth = probe.Preview()->GetZoomFactorFullWidth();
  // Positive defaults are taken as percentages, but 5 is too small and falls back to 100, as do 0
  // and the unknown code -4. The code -1 means full width and -2 full page.
  struct Case {
    double defaultZoom;
    double zoom;
  } cases[] = {{100, 100}, {150, 150}, {5, 100}, {0, 100}, {-4, 100}, {-1, fullWidth}, {-2, fullPage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultZoom);
    // The default has to be set before the call, which reads it while opening the window.
    PreviewDefaults.ZoomFactor = c.defaultZoom;
    ShowPreviewForm(storage.Get(), false, fsNormal, poScreenCenter, wsNormal, biSystemMenu, String(), 0, String());
    auto* shown = dynamic_cast<TRpPreviewForm*>(Screen()->ActiveForm());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Preview()->ZoomFactor(), c.zoom);
    EXPECT_EQ(shown->ComboBoxZoom->Text(), FloatToStr(c.zoom) + u"%");
    // These windows are not stored in form, so the fixture would not free them.
    delete shown;
  }
  // The code -3 stands apart from the table because it is checked by the multiple-page mode and
  // not by a factor.
  PreviewDefaults.ZoomFactor = -3;
  ShowPreviewForm(storage.Get(), false, fsNormal, poScreenCenter, wsNormal, biSystemMenu, String(), 0, String());
  auto* shown = dynamic_cast<TRpPreviewForm*>(Screen()->ActiveForm());
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->Preview()->MultipleMode());
  delete shown;
}

TEST_F(PreviewFormTest, TheReportsPreviewsOpenTheWindow) {
  // The registration is global. The earlier services are put back at the end, after the report and
  // its window are gone.
  TRpOutputServices* previous = RegisterOutputServices(&PrinterOutputServices());
  // The owner frees the report, band and label together when it is reset.
  auto owner = std::make_unique<TComponent>(nullptr);
  // The presenter is swapped only while the report is constructed, so that the message is not
  // counted in Shown(), where exactly one window is expected later.
  TDialogPresenter* scripted = SetPresenter(nullptr);  // the version check's message goes to the log
  auto* report = new TRpReport(owner.get());
  SetPresenter(scripted);
  report->SetShowProgress(false);
  int rows = 2;
  // The answers are true, true, false as rows goes 2, 1, 0, which gives two detail rows. Nothing
  // resets rows, so once it has run out every later call answers false.
  report->OnNeedData = [&](TObject*, bool& more) { more = rows-- > 0; };
  auto* detail = new TRpBand(owner.get());
  detail->SetParent(report);
  auto* label = new TRpLabel(owner.get());
  label->SetParent(detail);
  label->SetCaption(u"Linha");
  presenter.Do([](TCustomForm& shown) {
    EXPECT_EQ(static_cast<TRpPreviewForm&>(shown).PanelPageCount->Caption(), u"1");
    shown.SimulateCloseBox();
  });
  EXPECT_TRUE(report->PreviewModal());
  ASSERT_EQ(presenter.Shown().size(), 1u);
  EXPECT_EQ(presenter.Shown()[0].ClassName, u"TRpPreviewForm");

  EXPECT_TRUE(report->Preview(nullptr));  // non-modal: stays open for the user
  auto* shown = dynamic_cast<TRpPreviewForm*>(Screen()->ActiveForm());
  ASSERT_NE(shown, nullptr);
  // The window shows the report's own pages and not a copy, so it is deleted before the owner
  // frees the report.
  EXPECT_EQ(shown->Preview()->Pages(), report->Pages());
  delete shown;
  owner.reset();
  RegisterOutputServices(previous);
}

// ---------------------------------------------------------------- the toolbar

TEST_F(PreviewFormTest, TheToolbarSitsAtItsPositionsWithTheLocaleTexts) {
  Open();
  // Bounds takes left, top, width and height, relative to the control's parent. Save starts at 51
  // because Print starts at 1 and is 50 wide. The page edit's 40 is measured inside the pages
  // panel, which itself starts at 256.
  struct Case {
    const char* name;
    TControl* control;
    TRect bounds;
  } cases[] = {
      {"print", form->SpeedButtonPrint, Bounds(1, 1, 50, 22)},
      {"save", form->SpeedButtonSave, Bounds(51, 1, 50, 22)},
      {"send", form->SpeedButtonSend, Bounds(101, 1, 50, 22)},
      {"close", form->SpeedButtonClose, Bounds(151, 1, 49, 22)},
      {"bevel 1", form->Bevel1, Bounds(204, 1, 2, 21)},
      {"first", form->SpeedButtonFirst, Bounds(209, 1, 22, 22)},
      {"prior", form->SpeedButtonPrior, Bounds(231, 1, 22, 22)},
      {"pages", form->PanelPages, Bounds(256, 1, 134, 21)},
      {"page edit", form->EditPageNo, Bounds(40, 0, 37, 21)},
      {"page count", form->PanelPageCount, Bounds(96, 0, 37, 21)},
      {"next", form->SpeedButtonNext, Bounds(392, 1, 22, 22)},
      {"last", form->SpeedButtonLast, Bounds(414, 1, 22, 22)},
      {"zoom out", form->SpeedButtonZoomDown, Bounds(447, 1, 22, 22)},
      {"zoom in", form->SpeedButtonZoomUp, Bounds(469, 1, 22, 22)},
      {"zoom combo", form->ComboBoxZoom, Bounds(0, 0, 145, 21)},
      {"bevel 4", form->Bevel4, Bounds(640, 1, 2, 21)},
      {"views", form->SpeedButtonViews, Bounds(646, 1, 22, 22)},
      {"edit", form->SpeedButtonEdit, Bounds(677, 1, 22, 22)},
      {"bevel 6", form->Bevel6, Bounds(703, 1, 2, 21)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.control->BoundsRect(), c.bounds);
  }
  EXPECT_EQ(form->PanelTools->Align(), alTop);
  EXPECT_EQ(form->PanelContainer->Align(), alClient);
  EXPECT_EQ(form->PanelCopyright->Align(), alRight);
  EXPECT_FALSE(form->SpeedButtonSend->Enabled());
  EXPECT_TRUE(form->KeyPreview());
  EXPECT_EQ(form->SpeedButtonFirst->Hint(), u"Primeira página");
  EXPECT_EQ(form->SpeedButtonViews->Hint(), u"Dividir a tela");
  EXPECT_EQ(form->SpeedButtonSave->Hint(), u"Salvar em disco");
  EXPECT_EQ(form->SpeedButtonSend->Hint(), u"Enviar para");
  EXPECT_EQ(form->SpeedButtonZoomUp->Hint(),
            u"Você também pode aumentar ou reduzir o zoom do relatório\r"
            u"precionando \"Ctrl\" e usando a rolagem do mouse.");
  EXPECT_EQ(form->SpeedButtonCopyright->Hint(), u"BrumelReport  3.99x");
  EXPECT_EQ(form->ComboBoxZoom->Items()->Strings(9), u"Página inteira");
  EXPECT_EQ(form->ComboBoxZoom->DropDownCount(), 11);
  // The timer runs from the start, even with no button held. Its interval of 100 ms is the step
  // that the auto-repeat test advances the clock by.
  EXPECT_TRUE(form->TimerRepeat->Enabled());
  EXPECT_EQ(form->TimerRepeat->Interval(), 100u);
}

TEST_F(PreviewFormTest, GlyphsAre16ColourBitmapsOfTheirSizes) {
  struct Case {
    TRpPreviewGlyph glyph;
    int width, height;
  } cases[] = {
      {TRpPreviewGlyph::First, 14, 12}, {TRpPreviewGlyph::Prior, 14, 12},   {TRpPreviewGlyph::Next, 14, 12},
      {TRpPreviewGlyph::Last, 14, 12},  {TRpPreviewGlyph::ZoomDown, 18, 18}, {TRpPreviewGlyph::ZoomUp, 18, 18},
      {TRpPreviewGlyph::Views, 16, 15}, {TRpPreviewGlyph::Edit, 16, 15},     {TRpPreviewGlyph::About, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.glyph));
    TRpBitmap* bitmap = LoadBitmapFromHex(PreviewGlyphHex(c.glyph));
    EXPECT_EQ(bitmap->Width(), c.width);
    EXPECT_EQ(bitmap->Height(), c.height);
    EXPECT_EQ(bitmap->BitsPerPixel(), 4);
    // The transparent colour in the lower-left corner, and a picture on it.
    const TColor transparent = bitmap->Pixel(0, c.height - 1);
    // The comparison adds 1 for each pixel that differs from the corner. Asking for more than 8
    // rules out a blank or almost blank picture without fixing its exact shape.
    int drawn = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) drawn += bitmap->Pixel(x, y) != transparent;
    EXPECT_GT(drawn, 8);
  }
  Open();
  EXPECT_EQ(form->SpeedButtonZoomDown->Glyph()->Width(), 18);
  EXPECT_EQ(form->SpeedButtonCopyright->Glyph()->Height(), 20);
}

TEST_F(PreviewFormTest, AcceleratorsTakeTheFirstFreeLetterOfEachCaption) {
  // In Portuguese the four first letters differ, so each caption keeps its own. In English Save
  // has already taken the S, so Send moves on to its second letter and becomes "S&end".
  struct Case {
    const char* name;
    int language;
    const char16_t* print;
    const char16_t* close;
    const char16_t* save;
    const char16_t* send;
  } cases[] = {
      {"Portuguese", 22, u"&Imprimir", u"&Fechar", u"&Salvar", u"&Enviar"},
      {"English", 9, u"&Print", u"&Close", u"&Save", u"S&end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The texts have to be switched before the window is constructed, because its captions are
    // made then.
    LocaleStrings = LocaleStringsOfLanguage(c.language);
    TRpPreviewForm window(nullptr);
    EXPECT_EQ(window.SpeedButtonPrint->Caption(), c.print);
    EXPECT_EQ(window.SpeedButtonClose->Caption(), c.close);
    EXPECT_EQ(window.SpeedButtonSave->Caption(), c.save);
    EXPECT_EQ(window.SpeedButtonSend->Caption(), c.send);
  }
}

// ---------------------------------------------------------------- zoom combo and page edit

TEST_F(PreviewFormTest, TheZoomComboTakesItemsAndTypedPercentages) {
  Open();
  const double fullPage = form->Preview()->GetZoomFactorFullPage();
  // If the full-page factor happened to be 100, selecting item 9 would change nothing and the next
  // check would prove nothing.
  ASSERT_NE(fullPage, 100);
  form->ComboBoxZoom->SimulateSelect(9);
  EXPECT_EQ(form->Preview()->ZoomFactor(), fullPage);
  form->ComboBoxZoom->SimulateSelect(3);
  EXPECT_EQ(form->Preview()->ZoomFactor(), 100);

  // The percent sign may be left out. The Portuguese decimal comma is accepted, and so is a point
  // with an exponent: 1.5e2 is 150.
  struct Case {
    const char16_t* text;
    double zoom;
  } cases[] = {
      {u"86,5%", 86.5},  // kept as typed
      {u"abc", 100},     // not a number
      {u"8", 100},       // below 10
      {u"1.5e2", 150},
      {u"página INTEIRA", fullPage},  // an item, any case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text).size());
    // Every case starts from 100, so a refused text shows up as an unchanged 100 and does not
    // inherit the zoom of the case before.
    form->Preview()->SetZoomFactor(100);
    form->ComboBoxZoom->SimulateEditText(c.text);
    EXPECT_EQ(form->Preview()->ZoomFactor(), c.zoom);
    EXPECT_EQ(form->ComboBoxZoom->Text(), c.text);
  }
  // The last case left the zoom at the full-page factor, so one step up adds 10 to that. A button
  // rewrites the combo's text, unlike typing, which leaves it as entered.
  form->SpeedButtonZoomUp->Click();
  EXPECT_EQ(form->ComboBoxZoom->Text(), FloatToStr(fullPage + 10) + u"%");
}

TEST_F(PreviewFormTest, ThePageEditGoesToATypedPageInsideThePages) {
  Open();
  form->EditPageNo->SetFocus();
  // The cases depend on their order, as nothing resets the page between them. Typed pages count
  // from 1 and PageIndex from 0, so "3" gives 2. Then "999", the empty text and "x" leave it at 2,
  // "5" gives 4, and "0" leaves it at 4.
  struct Case {
    const char16_t* text;
    int pageIndex;
  } cases[] = {{u"3", 2}, {u"999", 2}, {u"", 2}, {u"x", 2}, {u"5", 4}, {u"0", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text).size());
    // TypeInto builds a step that takes a form. Elsewhere it is queued for a dialog; here it is
    // called at once on the open window.
    TypeInto(&TRpPreviewForm::EditPageNo, c.text)(*form);
    EXPECT_EQ(form->Preview()->PageIndex(), c.pageIndex);
    EXPECT_EQ(form->EditPageNo->Text(), c.text);  // the typed text stays
  }
  form->SpeedButtonFirst->Click();
  EXPECT_EQ(form->EditPageNo->Text(), u"1");
  form->SpeedButtonLast->Click();
  EXPECT_EQ(form->EditPageNo->Text(), u"5");
}

// ---------------------------------------------------------------- keys and wheel

TEST_F(PreviewFormTest, KeysDriveTheCurrentPaneEvenFromThePageEdit) {
  Open();
  form->Preview()->SetBounds(0, 0, 300, 200);  // smaller than a page: it scrolls
  form->Preview()->SetZoomFactor(200);
  // The focus is put in the edit on purpose: the window must act on these keys before the edit
  // does, and must leave the focus where it was.
  form->EditPageNo->SetFocus();
  TInputDriver input(*form);
  const auto vert = [&] { return form->Preview()->VertScrollBar()->Position(); };
  const auto horz = [&] { return form->Preview()->HorzScrollBar()->Position(); };

  input.PressKey(VK_DOWN);
  EXPECT_EQ(vert(), 10);
  input.PressKey(VK_RIGHT);
  EXPECT_EQ(horz(), 10);
  EXPECT_EQ(input.Focused(), form->EditPageNo);
  input.PressKey(VK_NEXT);
  EXPECT_EQ(form->Preview()->PageIndex(), 1);
  input.PressKey(VK_END, ssCtrl);
  EXPECT_EQ(form->Preview()->PageIndex(), 4);
  input.PressKey(VK_HOME, ssCtrl | ssShift);  // Shift does not matter
  EXPECT_EQ(form->Preview()->PageIndex(), 0);

  // Each key moves the zoom by 10 points. From 15 a step down would give 5, which is below the
  // minimum of 10, so the key leaves 15 as it is.
  struct Zoom {
    const char* name;
    double before;
    std::uint16_t key;
    double after;
  } zooms[] = {
      {"Ctrl+0 back to the default", 200, u'0', 100},
      {"Ctrl+keypad plus", 100, VK_ADD, 110},
      {"Ctrl+= plus", 100, VK_OEM_PLUS, 110},
      {"Ctrl+- below 10 does nothing", 15, VK_OEM_MINUS, 15},
      {"Ctrl+keypad minus", 50, VK_SUBTRACT, 40},
  };
  for (const Zoom& z : zooms) {
    SCOPED_TRACE(z.name);
    form->Preview()->SetZoomFactor(z.before);
    input.PressKey(z.key, ssCtrl);
    EXPECT_EQ(form->Preview()->ZoomFactor(), z.after);
  }
  // The button differs from the key at the lower end: from 15 it stops at the minimum of 10, where
  // Ctrl+minus stays at 15.
  form->Preview()->SetZoomFactor(15);
  form->SpeedButtonZoomDown->Click();
  EXPECT_EQ(form->Preview()->ZoomFactor(), 10);

  // F alone reaches the page edit; Ctrl+F and Ctrl+F3 open the find dialog.
  int editKeys = 0;
  // The counter shows which keys get through to the edit. It stays at 1 after Ctrl+F, so the
  // window has kept that key for itself.
  form->EditPageNo->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { ++editKeys; };
  input.PressKey(u'F');
  EXPECT_EQ(editKeys, 1);
  EXPECT_EQ(form->FindDialog(), nullptr);
  input.PressKey(u'F', ssCtrl);
  EXPECT_EQ(editKeys, 1);
  // The find dialog is created on first use, which is why it was still null after the plain F.
  ASSERT_NE(form->FindDialog(), nullptr);
  EXPECT_TRUE(form->FindDialog()->Visible());
  EXPECT_EQ(form->FindDialog()->ActiveControl(), form->FindDialog()->EditTextToFind);
  // It is hidden first so that the next check can only pass if Ctrl+F3 shows it again.
  form->FindDialog()->Hide();
  input.PressKey(VK_F3, ssCtrl);
  EXPECT_TRUE(form->FindDialog()->Visible());
}

TEST_F(PreviewFormTest, CtrlArmsPanningAndTheFindDialogSearchesTheCurrentPane) {
  Open();
  form->SetFocusedControl(form->EditPageNo);
  // The key goes down and up in separate calls, because the hand cursor lasts only as long as Ctrl
  // is held.
  form->SimulateKey(VK_CONTROL, ssCtrl);
  EXPECT_EQ(Screen()->Cursor(), crHandOpen);
  form->SimulateKeyUp(VK_CONTROL);
  EXPECT_EQ(Screen()->Cursor(), crDefault);

  form->ShowFindDialog();
  bool found = false;
  // The text "4" stands on the fourth page, so the search moves the pane to index 3. The second
  // search starts with found still true and must set it to false itself.
  form->FindDialogFind(nullptr, u"4", 0, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(form->Preview()->PageIndex(), 3);
  form->FindDialogFind(nullptr, u"ausente", 0, found);
  EXPECT_FALSE(found);
}

TEST_F(PreviewFormTest, TheWheelScrollsAndWithCtrlZooms) {
  Open();
  form->Preview()->SetBounds(0, 0, 300, 200);
  form->Preview()->SetZoomFactor(200);
  // The message goes to the window and not to the pane, so the window has to pass it on. One notch
  // scrolls by 10, or changes the zoom by 10 when Ctrl is held.
  form->Perform(WM_MOUSEWHEEL, MouseWheelWParam(-WHEEL_DELTA, 0));  // towards the user
  EXPECT_EQ(form->Preview()->VertScrollBar()->Position(), 10);
  form->Perform(WM_MOUSEWHEEL, MouseWheelWParam(WHEEL_DELTA, 0));
  EXPECT_EQ(form->Preview()->VertScrollBar()->Position(), 0);
  form->Perform(WM_MOUSEWHEEL, MouseWheelWParam(-WHEEL_DELTA, MK_CONTROL));
  EXPECT_EQ(form->Preview()->ZoomFactor(), 190);
  form->Perform(WM_MOUSEWHEEL, MouseWheelWParam(WHEEL_DELTA, MK_CONTROL));
  EXPECT_EQ(form->Preview()->ZoomFactor(), 200);
}

// ---------------------------------------------------------------- auto-repeat

TEST_F(PreviewFormTest, HoldingNextStepsOnceThenOnEveryTickAfterTheDelay) {
  AddNumberedPages(storage.Get(), 15);  // twenty pages
  Open();
  // The clock has to move before the timers are fired, since only timers that are due will run.
  const auto tick = [&] {
    clock.Advance(100);
    FireDueTimers();
  };
  // The press itself steps once, from index 0 to 1. Six ticks, or 600 ms, then change nothing, and
  // the seventh moves to 2. After that every tick steps, so two more reach 4.
  form->SpeedButtonNext->SimulateMouseDown(mbLeft, 0, 5, 5);
  EXPECT_EQ(form->Preview()->PageIndex(), 1);
  for (int i = 1; i <= 6; ++i) tick();
  EXPECT_EQ(form->Preview()->PageIndex(), 1);
  tick();
  EXPECT_EQ(form->Preview()->PageIndex(), 2);
  tick();
  tick();
  EXPECT_EQ(form->Preview()->PageIndex(), 4);
  form->SpeedButtonNext->SimulateMouseUp(mbLeft, 0, 5, 5);
  tick();
  EXPECT_EQ(form->Preview()->PageIndex(), 4);

  // The right button does nothing; both held repeat nothing.
  form->SpeedButtonPrior->SimulateMouseDown(mbRight, 0, 5, 5);
  EXPECT_EQ(form->Preview()->PageIndex(), 4);
  // Each press still steps once: Next goes from 4 to 5 and Prior back to 4. After that neither
  // repeats while both are held.
  form->SpeedButtonNext->SimulateMouseDown(mbLeft, 0, 5, 5);
  form->SpeedButtonPrior->SimulateMouseDown(mbLeft, 0, 5, 5);
  EXPECT_EQ(form->Preview()->PageIndex(), 4);
  for (int i = 0; i < 12; ++i) tick();
  EXPECT_EQ(form->Preview()->PageIndex(), 4);
  // Prior has been held for twelve ticks by now, well past the delay, so the first tick after Next
  // is released steps back at once to 3.
  form->SpeedButtonNext->SimulateMouseUp(mbLeft, 0, 5, 5);
  tick();
  EXPECT_EQ(form->Preview()->PageIndex(), 3);  // prior alone, long held
}

// ---------------------------------------------------------------- panes

TEST_F(PreviewFormTest, ViewsAddsASecondPaneOnTheSamePagesAndRemovesItAgain) {
  Open();
  form->SpeedButtonViews->Click();
  ASSERT_EQ(form->PreviewCount(), 2);
  TRpPreview* upper = form->Previews(0);
  TRpPreview* lower = form->Previews(1);
  EXPECT_EQ(lower->Pages(), storage.Get());
  EXPECT_EQ(storage->UserCount(), 3);
  EXPECT_EQ(upper->Align(), alTop);
  EXPECT_EQ(lower->Align(), alClient);
  // Each pane has its own splitter, and only the upper pane's is shown, since there is nothing
  // below the last pane to divide.
  TSplitter* splitter = TRpPreviewForm::SplitterOf(upper);
  EXPECT_TRUE(splitter->Visible());
  EXPECT_EQ(splitter->Height(), 3);
  EXPECT_EQ(splitter->Top(), upper->Top() + upper->Height());
  EXPECT_EQ(upper->Height(), form->ClientHeight() / 2);
  EXPECT_FALSE(TRpPreviewForm::SplitterOf(lower)->Visible());

  // Giving a pane the focus makes it the current one, which is what Preview() returns and what the
  // page edit shows. The panes turn pages independently, so the upper one is still on page 1.
  lower->SetFocus();
  EXPECT_EQ(form->Preview(), lower);
  lower->LastPage();
  EXPECT_EQ(form->EditPageNo->Text(), u"5");
  upper->SetFocus();
  EXPECT_EQ(form->EditPageNo->Text(), u"1");  // the current pane's page
  // The lower pane is made current again so that the click removes the current pane, and Preview()
  // has to fall back to the upper one. From then on lower must not be used.
  lower->SetFocus();

  form->SpeedButtonViews->Click();
  ASSERT_EQ(form->PreviewCount(), 1);
  EXPECT_EQ(form->Preview(), upper);
  EXPECT_EQ(form->PreviewIndex(), 0);
  EXPECT_EQ(upper->Align(), alClient);
  EXPECT_FALSE(splitter->Visible());
  EXPECT_EQ(storage->UserCount(), 2);

  form->SpeedButtonEdit->Click();
  EXPECT_TRUE(upper->Editing());
  EXPECT_TRUE(form->SpeedButtonEdit->Down());
  form->SpeedButtonEdit->Click();
  EXPECT_FALSE(upper->Editing());
}

TEST_F(PreviewFormTest, TheCreationHookRunsLastAndF11RunsItsAction) {
  // The lambdas capture nothing and reach these counters because they are static. For the same
  // reason the count is set to zero at the start, as it would survive a repeated run of the test.
  static int executed = 0;
  static int panes = 0;
  executed = 0;
  const TPreviewFormCreateHook previous = PreviewFormCreateHook;
  PreviewFormCreateHook = [](TCustomForm* window) {
    // A count of 1 shows that the first pane already exists when the hook runs.
    panes = static_cast<TRpPreviewForm*>(window)->PreviewCount();
    // The list and the action are owned by the window and are freed with it.
    auto* list = new TActionList(window);
    auto* action = new TAction(window);
    action->SetActionList(list);
    action->SetShortCut(VK_F11);
    action->OnExecute = [](TObject*) { ++executed; };
  };
  Open();
  // The hook is global, so it is put back as soon as the window exists. The action it added stays
  // in the window.
  PreviewFormCreateHook = previous;
  EXPECT_EQ(panes, 1);
  TInputDriver(*form).PressKey(VK_F11);
  EXPECT_EQ(executed, 1);
}

// ---------------------------------------------------------------- printing and saving

class PreviewFormOutputTest : public PreviewFormTest {
 protected:
  // InstallPrinterBackend takes ownership of the fake, and backend is only a way to look into it,
  // valid until the destructor installs the earlier one. The current directory moves to the
  // scratch directory, where proposed file names then land.
  PreviewFormOutputTest() {
    backend = new FakePrinterBackend;
    previousBackend = InstallPrinterBackend(std::unique_ptr<TRpPrinterBackend>(backend));
    backend->Add(u"Laser").caps = FakePrinterBackend::Caps600();
    previousDir = GetCurrentDir();
    std::filesystem::current_path(SysPath(scratch.Path()));
  }
  // The scratch directory is left first, because a directory in use as the current one may not be
  // removable when its member is destroyed. The window and the spool filter go while the fake
  // backend is still installed. The base destructor deletes form again, so it is set to null.
  ~PreviewFormOutputTest() override {
    std::filesystem::current_path(SysPath(previousDir));
    delete form;
    form = nullptr;
    FreeSpoolFilter();
    InstallPrinterBackend(std::move(previousBackend));
  }

  FakePrinterBackend* backend = nullptr;
  std::unique_ptr<TRpPrinterBackend> previousBackend;
  ScratchDir scratch;
  String previousDir;
};

TEST_F(PreviewFormOutputTest, OddPagesOnlyPrintsPagesOneThreeAndFive) {
  Open();
  // The combo gets the focus before printing so that its return after the dialog can be checked.
  form->ComboBoxZoom->SetFocus();
  // Steps are queued before the click, because the dialog is modal and the click returns only when
  // it is closed. Item 0 of the combo selects the odd pages.
  presenter
      .Do([](TCustomForm& shown) {
        auto& dialog = static_cast<TRpPrintDialog&>(shown);
        EXPECT_EQ(dialog.MaxPage(), 5);
        dialog.ComboBoxOddPages->SimulateSelect(0);
      })
      .Press(u"Ok");
  form->SpeedButtonPrint->Click();
  EXPECT_EQ(PrintedNumbers(backend->jobs), (std::vector<String>{u"1", u"3", u"5"}));
  const std::size_t jobs = backend->jobs.size();
  EXPECT_EQ(TInputDriver(*form).Focused(), form->ComboBoxZoom);  // a combo box gets the focus back

  // Cancel prints nothing; the focus goes to the page edit from a control that is no editor.
  form->Previews(0)->SetFocus();
  presenter.Press(u"Cancelar");
  form->SpeedButtonPrint->Click();
  EXPECT_EQ(backend->jobs.size(), jobs);
  EXPECT_EQ(TInputDriver(*form).Focused(), form->EditPageNo);
}

TEST_F(PreviewFormOutputTest, SaveProposesTheCleanedTitleAndWritesThePageFileForAnUnknownExtension) {
  // The slash, the colon and the full stop are dropped and the blanks stay, so "Vendas 1/2: jan."
  // is proposed as "Vendas 12 jan" in the current directory.
  storage->SetTitle(u"Vendas 1/2: jan.");
  Open();
  presenter
      .Do([&](TCustomForm& shown) {
        EXPECT_EQ(static_cast<TRpSaveDialog&>(shown).EditFileName->Text(), scratch.File(u"Vendas 12 jan"));
      })
      .Do(TypeInto(&TRpSaveDialog::EditFileName, scratch.File(u"saida.xyz")))
      .Press(u"Salvar");
  form->SpeedButtonSave->Click();
  ASSERT_TRUE(FileExists(scratch.File(u"saida.xyz")));
  // Loading into a fresh storage proves that the file holds the pages in the page format, although
  // its extension is xyz.
  HeldStorage reread;
  reread->LoadFromFile(scratch.File(u"saida.xyz"));
  EXPECT_EQ(reread->PageCount(), 5);

  // An empty name writes nothing (not a file named only ".rpf").
  presenter.Do(TypeInto(&TRpSaveDialog::EditFileName, u"")).Press(u"Salvar");
  form->SpeedButtonSave->Click();
  EXPECT_FALSE(FileExists(scratch.File(u".rpf")));
  // Counting the entries also catches a file written under an unexpected name. Only saida.xyz from
  // the first save may be there.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(SysPath(scratch.Path()))) ++files;
  EXPECT_EQ(files, 1);
  // No step left over means that both dialogs were really shown and answered.
  EXPECT_EQ(presenter.PendingSteps(), 0);
}

TEST_F(PreviewFormOutputTest, AfterSavingAsPdfTheNextSaveProposesItAndPrintingUsesTheSpool) {
  // The filter has to exist before the save dialog opens to be offered there, as item 1.
  TRpPDFFilter pdf(nullptr);
  pdf.SetShowProgress(false);
  Open();
  presenter
      .Do([&](TCustomForm& shown) {
        auto& dialog = static_cast<TRpSaveDialog&>(shown);
        EXPECT_EQ(dialog.EditFileName->Text(), u"");
        dialog.ComboBoxFilters->SimulateSelect(1);
      })
      .Do(TypeInto(&TRpSaveDialog::EditFileName, scratch.File(u"extrato")))
      .Press(u"Salvar");
  form->SpeedButtonSave->Click();
  ASSERT_TRUE(FileExists(scratch.File(u"extrato.pdf")));
  EXPECT_EQ(ChosenFilter(), &pdf);

  // The second dialog opens with the PDF filter selected and the name as it was written, with the
  // extension that the first save added to "extrato".
  presenter
      .Do([&](TCustomForm& shown) {
        auto& dialog = static_cast<TRpSaveDialog&>(shown);
        EXPECT_EQ(dialog.ComboBoxFilters->ItemIndex(), 1);
        EXPECT_EQ(dialog.EditFileName->Text(), scratch.File(u"extrato.pdf"));
      })
      .Press(u"Cancelar");
  form->SpeedButtonSave->Click();

  // The print dialog does not take over the PDF choice: it opens on the standard entry, and Ok
  // clears the chosen filter, so the five pages reach the printer backend.
  presenter
      .Do([](TCustomForm& shown) {
        auto& dialog = static_cast<TRpPrintDialog&>(shown);
        EXPECT_EQ(dialog.ComboBoxFilters->Text(), u"Padrão");
      })
      .Press(u"Ok");
  form->SpeedButtonPrint->Click();
  EXPECT_EQ(ChosenFilter(), nullptr);
  EXPECT_EQ(PrintedNumbers(backend->jobs), (std::vector<String>{u"1", u"2", u"3", u"4", u"5"}));
}

TEST_F(PreviewFormOutputTest, AFailedSaveReachesTheExceptionHandlerAfterTheFocusIsBack) {
  Open();
  form->ComboBoxZoom->SetFocus();
  std::string message;
  TWinControl* focusedThen = nullptr;
  // The focus is recorded inside the handler, because a check after the click could not tell
  // whether it came back before or after the exception was reported.
  Application()->OnException = [&](TObject*, const std::exception& e) {
    message = e.what();
    focusedThen = form->FocusedControl();
  };
  // The directory falta was never created in the scratch directory, so the file cannot be opened
  // for writing.
  presenter.Do(TypeInto(&TRpSaveDialog::EditFileName, scratch.File(u"falta/saida.rpf"))).Press(u"Salvar");
  form->SpeedButtonSave->Click();
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(focusedThen, form->ComboBoxZoom);
}

TEST(CleanFileNameTest, RemovesWhatCannotBeInAFileNameAndTheFullStop) {
  // Blanks are trimmed at the ends but kept inside, and control characters go, including 0x7F.
  // Every full stop is removed, so an extension has to be added after cleaning: "v1.2" becomes
  // "v12".
  struct Case {
    const char16_t* text;
    const char16_t* clean;
  } cases[] = {
      {u"  Vendas\t", u"Vendas"},
      {u"a/b\\c:d*e?f\"g<h>i|j", u"abcdefghij"},
      {u"Relatório v1.2", u"Relatório v12"},
      {u"x\x01y\x7Fz", u"xyz"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text).size());
    EXPECT_EQ(CleanFileName(c.text), c.clean);
  }
}

}  // namespace
