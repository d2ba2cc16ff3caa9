/*
 * Builds and shows message boxes whose buttons, titles and icons come from tables indexed by the
 * dialog enums. CreateMessageDialog splits the text at "|", measures it with the form's own font,
 * derives the client size from those measurements and then places icon, label, details memo and
 * buttons. ShowMessageDialog wraps it, runs the form modally and returns the modal result of the
 * button pressed. Standard button widths and glyph resources are shared by the whole process:
 * widths are measured once and kept until ResetButtonWidthCache, glyphs are registered before any
 * button loads one.
 */
#include "framework/ui/NkDialog.h"

#include <algorithm>
#include <memory>

#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Resources.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqMemo.h"

namespace {

// The name serves both as the button's component name and as the resource name of its glyph.
struct KindInfo {
  String name;
  String caption;
  int modalResult;
};

// The row order must follow TMsgDlgBtn, because the enum value is used directly as the index. Help
// and Details carry modal result 0, so pressing them leaves the dialog open and their click
// handlers do the work.
const std::array<KindInfo, 13>& Kinds() {
  static const std::array<KindInfo, 13> kinds = {{
      {u"bm_Yes", u"&Sim", 6},
      {u"bm_No", u"&Não", 7},
      {u"bm_OK", u"&Ok", 1},
      {u"bm_Cancel", u"&Cancelar", 2},
      {u"bm_Abort", u"&Abortar", 3},
      {u"bm_Retry", u"&Repetir", 4},
      {u"bm_Ignore", u"&Ignorar", 5},
      {u"bm_All", u"&Todos", 8},
      {u"bm_NoToAll", u"Não &para todos", 9},
      {u"bm_YesToAll", u"Si&m para todos", 10},
      {u"bm_Help", u"A&juda", 0},
      {u"bm_Details", u"&Mostrar Detalhes", 0},
      {u"", u"(None)", 0},
  }};
  return kinds;
}

struct TypeInfo {
  const char16_t* title;
  int icon;  // 0: none
};
// Indexed by TMsgDlgType, so the row order must follow that enum. An icon of 0 also removes the
// icon's share from the layout.
constexpr TypeInfo kTypes[] = {
    {u"Atenção!", IDI_EXCLAMATION}, {u"Erro!", IDI_HAND}, {u"Informação", IDI_ASTERISK},
    {u"Confirmação", IDI_QUESTION}, {u"", 0}};

// Widths in pixels, indexed by TMsgDlgBtn. They depend on the font in use when first measured, so
// a later font change shows only after ResetButtonWidthCache.
std::array<int, 13> buttonWidths{};  // 0: not measured yet

// Every CR LF becomes CR, then every LF becomes CR, then every CR becomes CR LF; then blanks
// and control characters are trimmed at both ends.
String NormaliseDetails(StringView text) {
  // Pairs are collapsed first; otherwise the LF of a CR LF would become a second CR and each line
  // break would come out doubled.
  String s = StringReplace(text, u"\r\n", u"\r", rfReplaceAll);
  s = StringReplace(s, u"\n", u"\r", rfReplaceAll);
  s = StringReplace(s, u"\r", u"\r\n", rfReplaceAll);
  return Trim(s);
}

int MeasureOneLine(TCanvas* canvas, const String& caption) {
  TRect r = Rect(0, 0, 0, 0);
  // DT_CALCRECT draws nothing and only sizes the rectangle; as Left stays 0, Right is the width.
  canvas->DrawText(caption, r, DT_CALCRECT | DT_LEFT | DT_SINGLELINE);
  return r.Right;
}

// Glyph pictures: a coloured square per kind, the disabled one grey, on a fuchsia background.
RawByteString GlyphBitmap(TColor color) {
  // Two 16 x 16 cells side by side, the enabled picture left and the disabled one right, as
  // SetNumGlyphs(2) expects. Pixel (2, 2) is index 66 in the left cell and 82 in the right one.
  std::vector<TColor> pixels(32 * 16, clFuchsia);
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 14; ++x) {
      const bool edge = x == 2 || x == 13 || y == 2 || y == 13;
      pixels[static_cast<std::size_t>(y * 32 + x)] = edge ? clBlack : color;
      pixels[static_cast<std::size_t>(y * 32 + x + 16)] = edge ? clGray : clSilver;
    }
  return EncodeBitmapFile(32, 16, pixels);
}

}  // namespace

const String& ButtonName(TMsgDlgBtn kind) { return Kinds()[kind].name; }
const String& ButtonCaption(TMsgDlgBtn kind) { return Kinds()[kind].caption; }
int ButtonModalResult(TMsgDlgBtn kind) { return Kinds()[kind].modalResult; }

// Not a full inverse of ButtonModalResult: 11 and 12 map to Help and Details here, although those
// buttons yield 0, and 0 gives mbNone.
TMsgDlgBtn ModalResultToMsgDlgBtn(int modalResult) {
  switch (modalResult) {
    case 1: return mbOK;
    case 2: return mbCancel;
    case 3: return mbAbort;
    case 4: return mbRetry;
    case 5: return mbIgnore;
    case 6: return mbYes;
    case 7: return mbNo;
    case 8: return mbAll;
    case 9: return mbNoToAll;
    case 10: return mbYesToAll;
    case 11: return mbHelp;
    case 12: return mbDetails;
    default: return mbNone;
  }
}

int CachedButtonWidth(TMsgDlgBtn kind) { return buttonWidths[kind]; }

void ResetButtonWidthCache() { buttonWidths.fill(0); }

void RegisterDialogGlyphs() {
  static const TColor colors[12] = {clGreen, clRed,   clGreen, clRed,  clMaroon, clNavy,
                                    clOlive, clTeal,  clPurple, clLime, clBlue,   clGray};
  for (int k = mbYes; k <= mbDetails; ++k) {
    const String& name = Kinds()[static_cast<std::size_t>(k)].name;
    // A bitmap already registered under the name is kept, so an application can supply its own
    // pictures and repeated calls add nothing.
    if (!ResourceExists(TResourceType::Bitmap, name))
      RegisterResource(TResourceType::Bitmap, name, GlyphBitmap(colors[k]));
  }
}

// ---------------------------------------------------------------- the form

TNkMessageForm::TNkMessageForm(TComponent* owner) : TForm(owner) {
  // Lets the form see keys before the focused button does, which KeyDown needs for Ctrl+C.
  SetKeyPreview(true);
  if (const TFont* font = Screen()->MessageFont()) Font()->Assign(const_cast<TFont*>(font));
  bringToFrontTimer_ = new TTimer(this);
  bringToFrontTimer_->SetInterval(5000);
  // Every 5 seconds the dialog is raised again, but only while it is the active form. The timer is
  // owned by the form, so the captured pointer does not outlive it.
  bringToFrontTimer_->SetOnTimer([this](TObject*) {
    if (Visible() && Screen()->ActiveForm() == this) BringToFront();
  });
}

void TNkMessageForm::KeyDown(std::uint16_t& key, TShiftState shift) {
  TForm::KeyDown(key, shift);
  if ((shift & ssCtrl) && key == 67)
    Clipboard()->SetAsText(Caption() + u": " + MainMessage + u"\r\nDetalhes: " + MessageDetails);
}

void TNkMessageForm::HelpButtonClick(TObject*) { Application()->HelpContext(HelpContext()); }

void TNkMessageForm::DetailsButtonClick(TObject* sender) {
  auto* button = dynamic_cast<TControl*>(sender);
  if (!button) return;
  // The caption itself holds the state: "Mostrar" means collapsed. Changing the wording in the
  // button table means changing it here too. The 105 pixels are the memo's height of 100 plus a
  // gap of 5.
  if (ContainsText(button->Caption(), u"Mostrar")) {
    button->SetCaption(u"&Ocultar Detalhes");
    SetHeight(Height() + 105);
  } else {
    button->SetCaption(u"&Mostrar Detalhes");
    SetHeight(Height() - 105);
  }
}

// ---------------------------------------------------------------- building and showing

TNkMessageForm* CreateMessageDialog(const String& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                    const String& caption, const std::vector<TCustomButton>& customButtons,
                                    TMsgDlgBtn defaultButton) {
  RegisterDialogGlyphs();
  auto form = std::unique_ptr<TNkMessageForm>(new TNkMessageForm(Application()));

  // Only the first bar splits: "Falha|a|b" gives the message "Falha" and the details "a|b".
  // Details that are blank after trimming add no button.
  const std::size_t bar = msg.find(u'|');
  form->MainMessage = bar == String::npos ? msg : msg.substr(0, bar);
  form->MessageDetails = bar == String::npos ? String() : NormaliseDetails(StringView(msg).substr(bar + 1));
  if (!form->MessageDetails.empty()) buttons = static_cast<TMsgDlgButtons>(buttons | MsgDlgButtons({mbDetails}));

  form->SetBiDiMode(Application()->BiDiMode());
  form->SetBorderStyle(bsDialog);

  TCanvas* canvas = form->Canvas();
  // The canvas must have the form's font before anything is measured, or the sizes would not fit
  // the text shown.
  canvas->Font()->Assign(form->Font());
  // Sizes are in dialog units, a quarter of the average letter width across and an eighth of the
  // font height down. With an average of 6 and a height of 13, the margins are 12 and 13, and a
  // button is at least 75 wide and 29 high.
  const int averageWidth = canvas->TextWidth(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  const int fontHeight = canvas->TextHeight(u"0");
  const int horzMargin = MulDiv(8, averageWidth, 4);
  const int vertMargin = MulDiv(8, fontHeight, 8);
  const int horzSpacing = MulDiv(10, averageWidth, 4);
  const int vertSpacing = MulDiv(10, fontHeight, 8);
  const int minButtonWidth = MulDiv(50, averageWidth, 4);
  const int buttonHeight = MulDiv(18, fontHeight, 8);
  const int buttonSpacing = MulDiv(4, averageWidth, 4);

  // Button widths: standard kinds through the process-wide cache, caller-defined ones measured.
  int groupWidth = 0;
  int buttonCount = 0;
  for (int k = mbYes; k <= mbDetails; ++k) {
    if (!HasButton(buttons, static_cast<TMsgDlgBtn>(k))) continue;
    if (buttonWidths[static_cast<std::size_t>(k)] == 0)
      buttonWidths[static_cast<std::size_t>(k)] =
          std::max(minButtonWidth, MeasureOneLine(canvas, Kinds()[static_cast<std::size_t>(k)].caption) + 30);
    groupWidth += buttonWidths[static_cast<std::size_t>(k)];
    ++buttonCount;
  }
  std::vector<int> customWidths;
  for (const TCustomButton& b : customButtons) {
    // Like the standard buttons, one with a bitmap gets 30 pixels beyond its caption; without a
    // bitmap 15 are enough. These widths are not cached, since the captions belong to the caller.
    customWidths.push_back(std::max(minButtonWidth, MeasureOneLine(canvas, b.Caption) + (b.Bitmap ? 30 : 15)));
    groupWidth += customWidths.back();
    ++buttonCount;
  }
  // Gaps lie only between buttons: three of 75 with a gap of 6 take 237. The test keeps a dialog
  // without buttons from getting a negative width.
  if (buttonCount > 0) groupWidth += (buttonCount - 1) * buttonSpacing;

  TRect textRect = Rect(0, 0, Screen()->Width() / 2, 0);
  // Wraps at half the screen width; the rectangle comes back with the size the text really needs.
  canvas->DrawText(form->MainMessage, textRect, DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK);
  const int iconId = kTypes[dlgType].icon;
  int iconTextWidth = textRect.Right;
  int iconTextHeight = textRect.Bottom;
  if (iconId != 0) {
    iconTextWidth += 32 + horzSpacing;
    iconTextHeight = std::max(iconTextHeight, 32);
  }

  const int clientWidth = std::max(iconTextWidth, groupWidth) + horzMargin * 2;
  const int clientHeight = iconTextHeight + buttonHeight + vertSpacing + vertMargin * 2;
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(clientHeight);
  form->SetLeft(Screen()->Width() / 2 - form->Width() / 2);
  form->SetTop(Screen()->Height() / 2 - form->Height() / 2);
  form->SetCaption(dlgType == mtCustom ? caption : String(kTypes[dlgType].title));

  if (iconId != 0) {
    auto* image = new TImage(form.get());
    image->SetName(u"Image");
    image->SetParent(form.get());
    image->Picture()->Icon()->LoadSystemIcon(iconId);
    image->SetBounds(horzMargin, vertMargin, 32, 32);
  }

  auto* label = new TNqLabel(form.get());
  label->SetName(u"Message");
  label->SetParent(form.get());
  label->SetWordWrap(true);
  label->SetCaption(form->MainMessage);
  label->SetBiDiMode(form->BiDiMode());
  // The difference is the icon's width plus its spacing, or 0 without an icon, so the text then
  // starts at the margin.
  int labelLeft = iconTextWidth - textRect.Right + horzMargin;
  if (label->UseRightToLeftAlignment()) labelLeft = clientWidth - labelLeft - textRect.Right;
  label->SetBounds(labelLeft, vertMargin, textRect.Right, textRect.Bottom);

  if (!form->MessageDetails.empty()) {
    auto* memo = new TNqMemo(form.get());
    memo->SetName(u"Details");
    memo->SetParent(form.get());
    memo->SetText(form->MessageDetails);
    memo->SetReadOnly(true);
    memo->SetColor(clBtnFace);
    memo->Font()->SetColor(clBtnText);
    memo->SetScrollBars(ssVertical);
    // Placed just below the client area, so the memo stays out of sight until DetailsButtonClick
    // makes the form taller. Without a bottom anchor it keeps its height when that happens.
    memo->SetBounds(5, clientHeight, clientWidth - 10, 100);
    memo->SetAnchors(akLeft | akTop | akRight);
  }

  // Escape presses Cancel if present, else No, else OK; with Yes and No it answers No.
  const TMsgDlgBtn cancelKind =
      HasButton(buttons, mbCancel) ? mbCancel : HasButton(buttons, mbNo) ? mbNo : mbOK;
  int x = (clientWidth - groupWidth) / 2;
  const int y = iconTextHeight + vertMargin + vertSpacing;
  // The click handlers capture this plain pointer; the buttons are owned by the form, so it stays
  // valid for them after release.
  TNkMessageForm* dialog = form.get();
  // Buttons appear in enum order, whatever order the caller named them in.
  for (int k = mbYes; k <= mbDetails; ++k) {
    const auto kind = static_cast<TMsgDlgBtn>(k);
    if (!HasButton(buttons, kind)) continue;
    auto* button = new TNqBitBtn(dialog);
    button->SetName(ButtonName(kind));
    button->SetParent(dialog);
    button->SetCaption(ButtonCaption(kind));
    button->Glyph()->LoadFromResourceName(ButtonName(kind));
    button->SetNumGlyphs(2);
    button->SetModalResult(ButtonModalResult(kind));
    button->SetCancel(kind == cancelKind);
    button->SetStyleElements(seFont | seBorder);
    button->SetBounds(x, y, buttonWidths[static_cast<std::size_t>(k)], buttonHeight);
    if (kind == mbHelp) button->OnClick = [dialog](TObject* sender) { dialog->HelpButtonClick(sender); };
    if (kind == mbDetails) button->OnClick = [dialog](TObject* sender) { dialog->DetailsButtonClick(sender); };
    // The first button takes the focus and defaultButton replaces it when reached; a default that
    // is not among the buttons leaves the first one active.
    if (kind == defaultButton || !dialog->ActiveControl()) dialog->SetActiveControl(button);
    x += buttonWidths[static_cast<std::size_t>(k)] + buttonSpacing;
  }
  for (std::size_t i = 0; i < customButtons.size(); ++i) {
    const TCustomButton& custom = customButtons[i];
    auto* button = new TNqBitBtn(dialog);
    button->SetName(u"Custom" + IntToStr(static_cast<std::int64_t>(i + 1)));
    button->SetParent(dialog);
    button->SetCaption(custom.Caption);
    button->SetGlyph(custom.Bitmap);
    button->SetNumGlyphs(2);
    // The caller's Tag becomes the modal result, so a nonzero Tag closes the dialog and is what
    // ShowMessageDialog returns.
    button->SetModalResult(custom.Tag);
    button->SetStyleElements(seFont | seBorder);
    button->SetBounds(x, y, customWidths[i], buttonHeight);
    x += customWidths[i] + buttonSpacing;
  }

  // Posted rather than sent, so it is handled only once the message loop runs.
  if (TWinControl* active = dialog->ActiveControl()) PostMessage(active, WM_SETFOCUS);
  return form.release();
}

int ShowMessageDialog(const String& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                      const String& caption, const std::vector<TCustomButton>& customButtons,
                      TMsgDlgBtn defaultButton) {
  // Destroys the form when the function ends, also if ShowModal throws.
  std::unique_ptr<TNkMessageForm> dialog(
      CreateMessageDialog(msg, dlgType, buttons, caption, customButtons, defaultButton));
  dialog->SetHelpContext(helpCtx);
  dialog->SetPosition(poScreenCenter);
  return dialog->ShowModal();
}
