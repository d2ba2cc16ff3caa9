// The message dialog and the message boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScriptedPresenter.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqTypes.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/CommandLine.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/TextMeasurer.h"
#include "framework/ui/NqApplicationHooks.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqMemo.h"
#include "framework/ui/NqMessageBox.h"
#include "framework/ui/NqStencils.h"

namespace {

// Layout numbers below come from 7 x 13 pixel characters on a 1024 x 768 screen: margins
// 14 and 13, spacings 18 and 16, buttons at least 88 wide and 29 high, 7 apart.
class DialogTest : public ::testing::Test {
 protected:
  // A fixed-width measurer makes each text width its character count times 7. Button widths are
  // kept once measured, so the cache must be emptied or values from another measurer would be
  // used.
  void SetUp() override {
    previousMeasurer_ = SetTextMeasurer(&measurer_);
    ResetButtonWidthCache();
  }
  // The measurer is a member of the fixture and must not stay installed after it; clearing the
  // cache keeps its widths out of other tests.
  void TearDown() override {
    SetTextMeasurer(previousMeasurer_);
    ResetButtonWidthCache();
  }
  template <class T>
  static T* Find(TNkMessageForm* form, const char16_t* name) {
    // Null both when the component is missing and when it has another type, so tests can also use
    // it to assert absence.
    return dynamic_cast<T*>(form->FindComponent(name));
  }
  TFixedWidthTextMeasurer measurer_{7, 13};
  ITextMeasurer* previousMeasurer_ = nullptr;
  ScopedApplication app_;
};

// Only the first bar separates, so "A|B|C" keeps "B|C" as details. The details lose leading and
// trailing blank lines, and lone \n or \r breaks become \r\n. Empty details produce neither the
// memo nor its button.
TEST_F(DialogTest, TheBarSplitsMessageFromDetails) {
  struct Case {
    const char16_t* text;
    const char16_t* message;
    const char16_t* details;
  };
  const Case cases[] = {
      {u"Falha|detalhe", u"Falha", u"detalhe"},
      {u"Falha|", u"Falha", u""},
      {u"Falha", u"Falha", u""},
      {u"A|B|C", u"A", u"B|C"},
      {u"A|\n\nlinha 1\nlinha 2\rlinha 3\r\n \r\n", u"A", u"linha 1\r\nlinha 2\r\nlinha 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    std::unique_ptr<TNkMessageForm> form(
        CreateMessageDialog(c.text, mtWarning, MsgDlgButtons({mbOK}), u"", {}, mbOK));
    EXPECT_EQ(form->MainMessage, c.message);
    EXPECT_EQ(form->MessageDetails, c.details);
    auto* memo = Find<TNqMemo>(form.get(), u"Details");
    EXPECT_EQ(Find<TNqBitBtn>(form.get(), u"bm_Details") != nullptr, !String(c.details).empty());
    ASSERT_EQ(memo != nullptr, !String(c.details).empty());
    // Without details there is no memo to inspect, and the checks below would dereference null.
    if (!memo) continue;
    EXPECT_EQ(memo->Text(), c.details);
    EXPECT_TRUE(memo->ReadOnly());
    EXPECT_EQ(memo->Color(), clBtnFace);
    EXPECT_EQ(memo->Font()->Color(), clBtnText);
    EXPECT_EQ(memo->ScrollBars(), ssVertical);
    EXPECT_EQ(memo->Top(), form->ClientHeight()) << "just below the visible area";
    // The memo already exists below the client area, 100 high and inset by 5 on both sides, so
    // opening the details only takes a taller form.
    EXPECT_EQ(memo->BoundsRect(), Rect(5, form->ClientHeight(), form->ClientWidth() - 5, form->ClientHeight() + 100));
  }
}

TEST_F(DialogTest, LayoutFollowsTheFontMeasures) {
  std::unique_ptr<TNkMessageForm> form(
      CreateMessageDialog(u"Falha|detalhe", mtWarning, MsgDlgButtons({mbOK}), u"", {}, mbOK));
  // "Falha" is 35 wide; with the icon 35 + 18 + 32 = 85. Buttons: Ok 88, details 16 * 7 + 30.
  EXPECT_EQ(CachedButtonWidth(mbOK), 88);
  EXPECT_EQ(CachedButtonWidth(mbDetails), 142);
  // The buttons, 88 + 7 + 142 = 237, are wider than the 85 of icon and text, so they decide the
  // width: 265 with both margins.
  EXPECT_EQ(form->ClientWidth(), 88 + 7 + 142 + 2 * 14);
  // The icon's 32 counts as the height of the upper part, since the single text line is only 13
  // high.
  EXPECT_EQ(form->ClientHeight(), 32 + 29 + 16 + 2 * 13);
  EXPECT_EQ(form->Left(), 512 - form->Width() / 2);
  EXPECT_EQ(form->Caption(), u"Atenção!");
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  auto* image = Find<TImage>(form.get(), u"Image");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->BoundsRect(), Bounds(14, 13, 32, 32));
  EXPECT_EQ(image->Picture()->Icon()->SystemIcon(), IDI_EXCLAMATION);
  auto* label = Find<TNqLabel>(form.get(), u"Message");
  ASSERT_NE(label, nullptr);
  // The label's left works out to 64: margin 14, icon 32 and spacing 18.
  EXPECT_EQ(label->BoundsRect(), Bounds(85 - 35 + 14, 13, 35, 13));
  EXPECT_TRUE(label->WordWrap());
  auto* ok = Find<TNqBitBtn>(form.get(), u"bm_OK");
  auto* details = Find<TNqBitBtn>(form.get(), u"bm_Details");
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(details, nullptr);
  // Here the group sits exactly at the margin, (265 - 237) / 2 = 14, because it set the width
  // itself.
  const int groupLeft = (form->ClientWidth() - (88 + 7 + 142)) / 2;
  EXPECT_EQ(ok->BoundsRect(), Bounds(groupLeft, 32 + 13 + 16, 88, 29));
  EXPECT_EQ(details->Left(), groupLeft + 88 + 7);
  EXPECT_EQ(ok->Caption(), u"&Ok");
  EXPECT_EQ(ok->ModalResult(), 1);
  // With neither Cancel nor No present, Ok also takes the cancel role, so Escape answers like Ok.
  EXPECT_TRUE(ok->Cancel());
  EXPECT_EQ(ok->NumGlyphs(), 2);
  EXPECT_EQ(ok->Glyph()->Width(), 32);
  EXPECT_EQ(ok->StyleElements(), seFont | seBorder);
  EXPECT_EQ(form->ActiveControl(), ok);
}

TEST_F(DialogTest, LongMessagesWrapAtHalfTheScreenAndButtonsSetTheMinimumWidth) {
  String longText;
  // 320 characters at 7 pixels make 2240, far beyond half the screen, so the label has to wrap.
  for (int i = 0; i < 40; ++i) longText += u"palavra ";
  std::unique_ptr<TNkMessageForm> wide(CreateMessageDialog(longText, mtCustom, MsgDlgButtons({mbOK}), u"T", {}, mbOK));
  auto* label = Find<TNqLabel>(wide.get(), u"Message");
  EXPECT_LE(label->Width(), 512);
  EXPECT_GT(label->Height(), 13);
  EXPECT_EQ(Find<TImage>(wide.get(), u"Image"), nullptr) << "the custom type has no icon";
  EXPECT_EQ(wide->Caption(), u"T");
  const TMsgDlgButtons many = MsgDlgButtons({mbYes, mbNo, mbAbort, mbRetry, mbIgnore, mbAll});
  std::unique_ptr<TNkMessageForm> narrow(CreateMessageDialog(u"x", mtInformation, many, u"", {}, mbRetry));
  int group = 0;
  // Summed after the dialog was created, since creating it is what measures the buttons; six
  // buttons have five gaps of 7.
  for (TMsgDlgBtn k : {mbYes, mbNo, mbAbort, mbRetry, mbIgnore, mbAll}) group += CachedButtonWidth(k);
  group += 5 * 7;
  EXPECT_EQ(narrow->ClientWidth(), group + 2 * 14);
  EXPECT_EQ(narrow->ActiveControl(), Find<TNqBitBtn>(narrow.get(), u"bm_Retry"));
  EXPECT_TRUE(Find<TNqBitBtn>(narrow.get(), u"bm_No")->Cancel()) << "No cancels when there is no Cancel";
  EXPECT_EQ(narrow->Caption(), u"Informação");
}

TEST_F(DialogTest, ButtonWidthsAreMeasuredOncePerProcess) {
  // Deleted at once: only the width it leaves in the cache is of interest.
  delete CreateMessageDialog(u"x", mtWarning, MsgDlgButtons({mbNoToAll}), u"", {}, mbOK);
  EXPECT_EQ(CachedButtonWidth(mbNoToAll), 14 * 7 + 30) << "\"Não para todos\" is 14 characters";
  // At 20 pixels per character the button would need 14 * 20 + 30 = 310, so a second measurement
  // could not go unnoticed.
  TFixedWidthTextMeasurer wider(20, 13);
  SetTextMeasurer(&wider);
  delete CreateMessageDialog(u"x", mtWarning, MsgDlgButtons({mbNoToAll}), u"", {}, mbOK);
  EXPECT_EQ(CachedButtonWidth(mbNoToAll), 128) << "not measured again";
}

TEST_F(DialogTest, CustomButtonsAreNarrowerWithoutABitmap) {
  TBitmap glyph;
  glyph.SetSize(32, 16);
  const String caption = u"Exportar todos os registros";  // 27 characters: 189 pixels
  std::unique_ptr<TNkMessageForm> form(CreateMessageDialog(
      u"x", mtWarning, MsgDlgButtons({mbOK}), u"", {{caption, &glyph, 100}, {caption, nullptr, 101}}, mbOK));
  // Custom buttons are named by their position in the list, starting at 1.
  auto* withBitmap = Find<TNqBitBtn>(form.get(), u"Custom1");
  auto* without = Find<TNqBitBtn>(form.get(), u"Custom2");
  ASSERT_NE(withBitmap, nullptr);
  ASSERT_NE(without, nullptr);
  // The space added to the caption is 30 with a bitmap and 15 without. Both results exceed the
  // minimum of 88, so the difference stays visible.
  EXPECT_EQ(withBitmap->Width(), 189 + 30);
  EXPECT_EQ(without->Width(), 189 + 15);
  EXPECT_EQ(withBitmap->ModalResult(), 100);
  EXPECT_FALSE(withBitmap->Cancel());
  EXPECT_EQ(withBitmap->Glyph()->Width(), 32);
  EXPECT_EQ(form->ActiveControl(), Find<TNqBitBtn>(form.get(), u"bm_OK"));
}

TEST_F(DialogTest, DetailsButtonOpensAndClosesThePanel) {
  std::unique_ptr<TNkMessageForm> form(
      CreateMessageDialog(u"Falha|detalhe", mtError, MsgDlgButtons({mbOK}), u"", {}, mbOK));
  auto* details = Find<TNqBitBtn>(form.get(), u"bm_Details");
  const int height = form->Height();
  // A modal result of 0 keeps a click on this button from ending the dialog.
  EXPECT_EQ(details->ModalResult(), 0);
  details->Click();
  EXPECT_EQ(details->Caption(), u"&Ocultar Detalhes");
  // The growth is the memo's 100 plus a margin of 5 beneath it.
  EXPECT_EQ(form->Height(), height + 105);
  details->Click();
  EXPECT_EQ(details->Caption(), u"&Mostrar Detalhes");
  EXPECT_EQ(form->Height(), height);
  EXPECT_EQ(form->ModalResult(), mrNone);
}

TEST_F(DialogTest, WarningBoxAnswersAsScripted) {
  struct Case {
    const char* what;
    std::function<void(ScriptedPresenter&)> script;
    int expected;
  };
  // Escape gives 1 because Ok is also the cancel button, whereas the close box bypasses the
  // buttons and gives 2. Pressing the details button first does not change the answer.
  const std::vector<Case> cases = {
      {"OK", [](ScriptedPresenter& p) { p.Press(u"Ok"); }, 1},
      {"Escape", [](ScriptedPresenter& p) { p.PressKey(VK_ESCAPE); }, 1},
      {"Enter", [](ScriptedPresenter& p) { p.PressKey(VK_RETURN); }, 1},
      {"close box", [](ScriptedPresenter& p) { p.CloseBox(); }, 2},
      {"details, then OK", [](ScriptedPresenter& p) { p.Press(u"bm_Details").Press(u"&Ok"); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A presenter per case keeps Last and PendingSteps from seeing an earlier dialog.
    ScriptedPresenter presenter;
    ScopedPresenter scope(presenter);
    c.script(presenter);
    EXPECT_EQ(ShowWarning(u"Falha|detalhe"), c.expected);
    // No steps left over means that the dialog stayed open until the whole script had been played.
    EXPECT_EQ(presenter.PendingSteps(), 0);
    const ShownDialog& shown = presenter.Last();
    EXPECT_EQ(shown.ClassName, u"TNkMessageForm");
    EXPECT_EQ(shown.Caption, u"Atenção!");
    EXPECT_EQ(shown.Message, u"Falha");
    EXPECT_EQ(shown.Details, u"detalhe");
    EXPECT_EQ(shown.Focused, u"bm_OK");
    ASSERT_EQ(shown.Buttons.size(), 2u);
    EXPECT_EQ(shown.Buttons[0].Caption, u"&Ok");
  }
  EXPECT_EQ(app_->ComponentCount(), 0) << "every dialog was freed";
}

TEST_F(DialogTest, HelpContextAddsAHelpButtonThatDoesNotClose) {
  int asked = 0;
  app_->OnHelpContext = [&](int context) {
    asked = context;
    return true;
  };
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  TBitmap glyph;
  glyph.SetSize(32, 16);
  // The middle step runs after Help was pressed and shows that the dialog has no result yet; the
  // custom button then ends it with 100.
  presenter.Press(u"Ajuda").Do([](TCustomForm& form) { EXPECT_EQ(form.ModalResult(), mrNone); }).Press(u"Reenviar");
  // The 77 adds the Help button and is also the value handed to OnHelpContext. Help comes before
  // the custom buttons.
  EXPECT_EQ(ShowInformation(u"Enviado", 77, {{u"Reenviar", &glyph, 100}}), 100);
  EXPECT_EQ(asked, 77);
  const ShownDialog& shown = presenter.Last();
  EXPECT_EQ(shown.Caption, u"Informação");
  ASSERT_EQ(shown.Buttons.size(), 3u);
  EXPECT_EQ(shown.Buttons[1].Caption, u"A&juda");
  EXPECT_EQ(shown.Buttons[2].Name, u"Custom1");
}

TEST_F(DialogTest, CtrlCCopiesTitleMessageAndDetails) {
  for (const char16_t* text : {u"Falha|x", u"Falha"}) {
    ScriptedPresenter presenter;
    ScopedPresenter scope(presenter);
    // Copying does not close the dialog, so Escape has to follow for ShowWarning to return.
    presenter.PressKey('C', ssCtrl).PressKey(VK_ESCAPE);
    // Emptied on each pass, so the second one cannot succeed on text left by the first.
    Clipboard()->Clear();
    ShowWarning(text);
    // The "Detalhes: " label is copied even when there are no details, with nothing after it.
    EXPECT_EQ(Clipboard()->AsText(),
              String(u"Atenção!: Falha\r\nDetalhes: ") + (String(text).find(u'|') != String::npos ? u"x" : u""));
  }
}

TEST_F(DialogTest, DefaultPresenterAnswersOkAndLogsTheMessage) {
  // mkdtemp overwrites the X characters in place, so this has to be a writable array.
  char pattern[] = "/tmp/daruz-dialog-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // Set before the application and utilities start, because the log's location follows the program
  // path given here: /host leads to host.log in the temporary directory.
  SetCommandLine(Utf8ToString(dir + "/host"), {u"/log"});
  LinkApplication();
  InitializeVCLUtils();
  // No scripted presenter is installed in this test, so the default one answers.
  EXPECT_EQ(ShowWarning(u"Falha|detalhe\r\nlinha 2"), 1);
  FinalizeVCLUtils();
  UnlinkApplication();
  ResetCommandLine();
  // Read after the utilities have been finalized and before the directory is removed.
  const std::string log = ReadFileBytes(Utf8ToString(dir + "/host.log"));
  std::system(("rm -rf '" + dir + "'").c_str());
  // The log holds single-byte text, with \xE7 and \xE3 for "ç" and "ã". The bar appears as the
  // four characters \x7C and the line break in the details as a space, so one dialog stays on one
  // log line.
  EXPECT_NE(log.find("ms): Aten\xE7\xE3o!: Falha \\x7C detalhe linha 2 => Ok\r\n"), std::string::npos) << log;
}

TEST_F(DialogTest, LibraryAndFormFrameworkVersionChecksWarn) {
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  InitializeMessageBoxes();
  // One step for each expected warning: the library check opens the message dialog, closed with
  // Enter, and the stencils check opens a message box.
  presenter.PressKey(VK_RETURN).AnswerMessageBox(IDOK);
  CheckNqLibVersion(5, 209, u"V");
  CheckStencilsVersion(6, 45);
  CheckStencilsVersion(6, 44);
  // The procedure is global. Once it is cleared, the library check that follows adds nothing to
  // the two messages counted below.
  NqLibMessageProc = nullptr;
  CheckNqLibVersion(5, 210, u"V");
  ASSERT_EQ(presenter.Shown().size(), 2u);
  EXPECT_TRUE(StartsStr(u"Este sistema não é compatível com a versão atual da NqLib.", presenter.Shown()[0].Message));
  // The form framework's check uses the plain message box.
  EXPECT_TRUE(presenter.Shown()[1].IsMessageBox);
  EXPECT_EQ(presenter.Shown()[1].Message,
            u"Este sistema não é compatível com a versão atual dos Stencils.\r\rVersão atual 6.45\rVersão do sistema 6.44");
  // The globals hold the pair passed last, not the current 6.45, even though it did not match.
  EXPECT_EQ(StencilsVersionMajor, 6);
  EXPECT_EQ(StencilsVersionMinor, 44);
}

// Results 1 to 12 map to the kinds in this order; zero, negative values and anything past 12 in
// the table give mbNone.
TEST(DialogKindsTest, ModalResultsMapToButtonKinds) {
  const std::pair<int, TMsgDlgBtn> cases[] = {{1, mbOK},       {2, mbCancel}, {3, mbAbort},     {4, mbRetry},
                                              {5, mbIgnore},   {6, mbYes},    {7, mbNo},        {8, mbAll},
                                              {9, mbNoToAll},  {10, mbYesToAll}, {11, mbHelp},  {12, mbDetails},
                                              {0, mbNone},     {13, mbNone},  {-1, mbNone}};
  for (auto [result, kind] : cases) EXPECT_EQ(ModalResultToMsgDlgBtn(result), kind) << result;
  EXPECT_EQ(ButtonName(mbNoToAll), u"bm_NoToAll");
  EXPECT_EQ(ButtonCaption(mbYesToAll), u"Si&m para todos");
  // The mapping is not symmetrical: 11 is recognised as Help, but a Help button carries 0 so that
  // clicking it leaves the dialog open.
  EXPECT_EQ(ButtonModalResult(mbHelp), 0);
}

}  // namespace
