/*
 * Builds the preview window and connects its toolbar, keyboard and mouse wheel to one or two
 * preview panes; ShowPreviewForm creates, fills and shows it. Input goes to the current pane,
 * which reports each layout back through rpvDefaultChangeView, and that refreshes the page count,
 * page number and zoom fields. Two guards keep this from looping: a field's change handler is
 * detached while the form writes the field, and a field is not rewritten while its own change
 * handler runs. The constructor's order matters, because captions must exist before accelerators
 * are chosen, and panes need the container panel.
 */
#include "reports/output/RpPreviewForm.h"

#include <algorithm>

#include "platform/FileUtils.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timers.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpDialogControls.h"
#include "reports/output/RpFilters.h"
#include "reports/output/RpPreview.h"
#include "reports/output/RpPreviewGlyphs.h"
#include "reports/output/RpPreviewHook.h"
#include "reports/output/RpPrintDialog.h"
#include "reports/output/RpPrinter.h"
#include "reports/output/RpSaveDialog.h"
#include "reports/output/RpSpoolFilter.h"

TRpPreviewDefaults PreviewDefaults;

namespace {

constexpr int kRepeatInterval = 100;  // ms between auto-repeat ticks
constexpr int kRepeatDelay = 500;     // ms held before the first repeated step

const char16_t kZoomHint[] =
    u"Você também pode aumentar ou reduzir o zoom do relatório\r"
    u"precionando \"Ctrl\" e usando a rolagem do mouse.";

// Stores the new button in the caller's field through the reference and also returns it, so a
// caption or glyph can be set in the same expression.
TSpeedButton* NewSpeedButton(TComponent* owner, TWinControl* parent, TSpeedButton*& button, int left, int top,
                             int width, int height) {
  CreateDialogControl(owner, parent, button)->SetBounds(left, top, width, height);
  button->SetFlat(true);
  button->SetSpacing(-1);
  return button;
}

void SetGlyph(TSpeedButton* button, TRpPreviewGlyph glyph) {
  // The engine's bitmap class cannot be assigned to the button's: copy it through its file.
  TMemoryStream file;
  LoadBitmapFromHex(PreviewGlyphHex(glyph))->SaveToStream(&file);
  // Saving leaves the stream at its end; without the rewind the load would find nothing to read.
  file.SetPosition(0);
  TBitmap picture;
  picture.LoadFromStream(&file);
  button->SetGlyph(&picture);
}

TBevel* NewBevel(TComponent* owner, TWinControl* parent, TBevel*& bevel, int left) {
  CreateDialogControl(owner, parent, bevel)->SetBounds(left, 1, 2, 21);
  return bevel;
}

// ASCII only: accented letters do not count, so they never become accelerators.
bool IsAlphaNum(Char c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool HasAlphaNum(const String& text) { return std::any_of(text.begin(), text.end(), IsAlphaNum); }

Char UpperAscii(Char c) { return c >= u'a' && c <= u'z' ? static_cast<Char>(c - u'a' + u'A') : c; }

// Detaches a handler while the control is written, and attaches it again (also on failure).
class DetachedHandler {
 public:
  explicit DetachedHandler(TNotifyEvent& handler) : handler_(handler), saved_(std::move(handler)) {
    // A moved-from handler is not guaranteed to be empty, so it is cleared explicitly; otherwise
    // the write could still fire it.
    handler_ = nullptr;
  }
  // Whatever was assigned to the handler meanwhile is overwritten. Nested use works: the inner
  // object saves and restores an empty handler, the outer one the real handler.
  ~DetachedHandler() { handler_ = std::move(saved_); }
  DetachedHandler(const DetachedHandler&) = delete;
  DetachedHandler& operator=(const DetachedHandler&) = delete;

 private:
  TNotifyEvent& handler_;
  TNotifyEvent saved_;
};

// Sets a flag for a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  // The flag ends as false, not at its earlier value, so two scopes on the same flag must not be
  // nested.
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// The default presenter being current is taken as the sign that no user is there to see or close a
// window.
bool Unattended() { return dynamic_cast<TDefaultPresenter*>(&CurrentPresenter()) != nullptr; }

}  // namespace

// Makes a file name out of a report title by dropping control characters and those Windows forbids
// in names, including both slashes, so the title cannot name a folder. For example, Sales 01/02: A
// becomes Sales 0102 A. Trimming comes first, so a space behind a dropped leading character stays,
// and the result can be empty.
String CleanFileName(StringView text) {
  const String trimmed = Trim(text);
  String result;
  result.reserve(trimmed.size());
  for (Char c : trimmed) {
    if (c < 32 || c == 127) continue;
    if (String(u"\"*./:<>?\\|").find(c) != String::npos) continue;
    result.push_back(c);
  }
  return result;
}

// ---------------------------------------------------------------- building

TRpPreviewForm::TRpPreviewForm(TComponent* AOwner) : TForm(AOwner) {
  Init();
  SetAccelerators();
  AddPreview();
  ArrangePreviews();
  // The hook runs last, so it sees a finished form with its first pane laid out.
  if (PreviewFormCreateHook) PreviewFormCreateHook(this);
}

TRpPreviewForm::~TRpPreviewForm() {
  // The list owns the panes, which have no owner component, and frees them while the panel they
  // sit in still exists. The splitters are owned by the form and go with it.
  FPreviewList.clear();
  // The find dialog was also created without an owner, so nothing else frees it; its handler
  // captures this form and must not outlive it.
  delete FFindDialog;
  FFindDialog = nullptr;
}

void TRpPreviewForm::Init() {
  CreateDialogControl(this, this, PanelContainer)->SetBounds(0, 24, 807, 311);
  PanelContainer->SetAlign(alClient);
  PanelContainer->SetBevelOuter(bvLowered);
  PanelContainer->SetCaption(u" ");
  CreateDialogControl(this, this, PanelTools)->SetBounds(0, 0, 798, 23);
  PanelTools->SetAlign(alTop);
  PanelTools->SetBevelOuter(bvNone);
  PanelTools->SetBorderWidth(1);
  PanelTools->SetCaption(u" ");
  PanelContainer->SetTabOrder(1);
  PanelTools->SetTabOrder(2);

  NewSpeedButton(this, PanelTools, SpeedButtonPrint, 1, 1, 50, 22)->SetCaption(u"Imprimir");
  SpeedButtonPrint->OnClick = [this](TObject* sender) { SpeedButtonPrintClick(sender); };
  SetGlyph(NewSpeedButton(this, PanelTools, SpeedButtonFirst, 209, 1, 22, 22), TRpPreviewGlyph::First);
  SpeedButtonFirst->OnClick = [this](TObject* sender) { SpeedButtonFirstClick(sender); };
  // One pair of handlers serves both the prior and the next button; they tell the two apart by the
  // sender.
  const TMouseEvent mouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    SpeedButtonPriorMouseDown(sender, button, shift, x, y);
  };
  const TMouseEvent mouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    SpeedButtonPriorMouseUp(sender, button, shift, x, y);
  };
  SetGlyph(NewSpeedButton(this, PanelTools, SpeedButtonPrior, 231, 1, 22, 22), TRpPreviewGlyph::Prior);
  SpeedButtonPrior->OnMouseDown = mouseDown;
  SpeedButtonPrior->OnMouseUp = mouseUp;
  SetGlyph(NewSpeedButton(this, PanelTools, SpeedButtonNext, 392, 1, 22, 22), TRpPreviewGlyph::Next);
  SpeedButtonNext->OnMouseDown = mouseDown;
  SpeedButtonNext->OnMouseUp = mouseUp;
  SetGlyph(NewSpeedButton(this, PanelTools, SpeedButtonLast, 414, 1, 22, 22), TRpPreviewGlyph::Last);
  SpeedButtonLast->OnClick = [this](TObject* sender) { SpeedButtonLastClick(sender); };
  SetGlyph(NewSpeedButton(this, PanelTools, SpeedButtonZoomDown, 447, 1, 22, 22), TRpPreviewGlyph::ZoomDown);
  SpeedButtonZoomDown->SetHint(kZoomHint);
  SpeedButtonZoomDown->OnClick = [this](TObject* sender) { SpeedButtonZoomDownClick(sender); };
  SetGlyph(NewSpeedButton(this, PanelTools, SpeedButtonZoomUp, 469, 1, 22, 22), TRpPreviewGlyph::ZoomUp);
  SpeedButtonZoomUp->SetHint(kZoomHint);
  SpeedButtonZoomUp->OnClick = [this](TObject* sender) { SpeedButtonZoomUpClick(sender); };
  NewSpeedButton(this, PanelTools, SpeedButtonClose, 151, 1, 49, 22)->SetCaption(u"Fechar");
  SpeedButtonClose->OnClick = [this](TObject* sender) { SpeedButtonCloseClick(sender); };
  NewBevel(this, PanelTools, Bevel1, 204);
  NewBevel(this, PanelTools, Bevel3, 441);
  NewBevel(this, PanelTools, Bevel4, 640);
  NewSpeedButton(this, PanelTools, SpeedButtonSave, 51, 1, 50, 22)->SetCaption(u"Salvar");
  SpeedButtonSave->OnClick = [this](TObject* sender) { SpeedButtonSaveClick(sender); };
  SetGlyph(NewSpeedButton(this, PanelTools, SpeedButtonViews, 646, 1, 22, 22), TRpPreviewGlyph::Views);
  SpeedButtonViews->SetHint(u"Várias Páginas");
  SpeedButtonViews->OnClick = [this](TObject* sender) { SpeedButtonViewsClick(sender); };
  NewBevel(this, PanelTools, Bevel5, 672);
  SetGlyph(NewSpeedButton(this, PanelTools, SpeedButtonEdit, 677, 1, 22, 22), TRpPreviewGlyph::Edit);
  SpeedButtonEdit->SetHint(u"Editar");
  // A group index makes the button stay down when clicked; as the only one in its group, it needs
  // AllowAllUp to be released by a second click.
  SpeedButtonEdit->SetGroupIndex(1);
  SpeedButtonEdit->SetAllowAllUp(true);
  SpeedButtonEdit->OnClick = [this](TObject* sender) { SpeedButtonEditClick(sender); };
  NewBevel(this, PanelTools, Bevel6, 703);
  NewSpeedButton(this, PanelTools, SpeedButtonSend, 101, 1, 50, 22)->SetCaption(u"Enviar");
  SpeedButtonSend->SetEnabled(false);
  SpeedButtonSend->OnClick = [this](TObject* sender) { SpeedButtonSendClick(sender); };

  CreateDialogControl(this, PanelTools, PanelPages)->SetBounds(256, 1, 134, 21);
  PanelPages->SetBevelOuter(bvNone);
  PanelPages->SetCaption(u" ");
  PanelPages->SetTabOrder(0);
  CreateDialogControl(this, PanelPages, LabelPage)->SetBounds(0, 4, 33, 13);
  LabelPage->SetCaption(u"Página");
  CreateDialogControl(this, PanelPages, LabelOf)->SetBounds(80, 4, 12, 13);
  LabelOf->SetCaption(u"de");
  CreateDialogControl(this, PanelPages, EditPageNo)->SetBounds(40, 0, 37, 21);
  EditPageNo->SetTabOrder(0);
  EditPageNo->OnChange = [this](TObject* sender) { EditPageNoChange(sender); };
  CreateDialogControl(this, PanelPages, PanelPageCount)->SetBounds(96, 0, 37, 21);
  PanelPageCount->SetAlignment(taLeftJustify);
  PanelPageCount->SetBevelOuter(bvLowered);
  PanelPageCount->SetCaption(u"99999");
  PanelPageCount->SetTabOrder(1);

  CreateDialogControl(this, PanelTools, PanelZoom)->SetBounds(492, 1, 145, 21);
  PanelZoom->SetBevelOuter(bvNone);
  PanelZoom->SetCaption(u" ");
  PanelZoom->SetTabOrder(1);
  CreateDialogControl(this, PanelZoom, ComboBoxZoom)->SetBounds(0, 0, 145, 21);
  ComboBoxZoom->SetDropDownCount(11);
  ComboBoxZoom->SetItemHeight(13);
  ComboBoxZoom->SetTabOrder(0);
  // The order is fixed: ComboBoxZoomChange maps positions 0 to 7 to percentages and 8 to 10 to the
  // three fitting zooms. The localized texts set further down replace entries in place for the
  // same reason.
  for (const char16_t* item : {u"500%", u"200%", u"150%", u"100%", u"75%", u"50%", u"25%", u"10%",
                               u"Largura da página", u"Página inteira", u"Várias páginas"})
    ComboBoxZoom->Items()->Add(item);
  ComboBoxZoom->OnChange = [this](TObject* sender) { ComboBoxZoomChange(sender); };

  CreateDialogControl(this, PanelTools, PanelCopyright)->SetBounds(775, 1, 22, 21);
  PanelCopyright->SetAlign(alRight);
  PanelCopyright->SetBevelOuter(bvNone);
  PanelCopyright->SetCaption(u" ");
  PanelCopyright->SetTabOrder(2);
  SetGlyph(NewSpeedButton(this, PanelCopyright, SpeedButtonCopyright, 0, 0, 22, 22), TRpPreviewGlyph::About);

  TRpComponentFactory::CreateComponent(this, TimerRepeat);
  TimerRepeat->SetInterval(kRepeatInterval);
  TimerRepeat->SetOnTimer([this](TObject* sender) { TimerRepeatTimer(sender); });
  // The timer runs for the life of the form; its ticks turn no page unless a page button is marked
  // as held.
  TimerRepeat->SetEnabled(true);

  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* button = dynamic_cast<TSpeedButton*>(Components(i)); button && !button->Hint().empty())
      button->SetShowHint(true);

  SetCaption(u"Pré-visualização");
  SetBounds(520, 220, 815, 375);
  // The form sees keys before the focused control does, so the page and zoom keys work even while
  // the page number field has the focus.
  SetKeyPreview(true);
  SetWindowState(wsNormal);
  OnKeyDown = [this](TObject* sender, std::uint16_t& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
  OnKeyUp = [this](TObject* sender, std::uint16_t& key, TShiftState shift) { FormKeyUp(sender, key, shift); };

  // From here on the built-in texts are replaced by the localized ones. This has to happen before
  // SetAccelerators, which inserts its marks into the final captions.
  SetCaption(LocaleStrings.LS_PreviewStr);
  SpeedButtonFirst->SetHint(LocaleStrings.LS_FirstPageStr);
  SpeedButtonPrior->SetHint(LocaleStrings.LS_PriorPageStr);
  SpeedButtonNext->SetHint(LocaleStrings.LS_NextPageStr);
  SpeedButtonLast->SetHint(LocaleStrings.LS_LastPageStr);
  SpeedButtonViews->SetHint(LocaleStrings.LS_DivideScreenStr);
  SpeedButtonPrint->SetHint(LocaleStrings.LS_PrintStr);
  SpeedButtonPrint->SetCaption(LocaleStrings.LS_PrintStr);
  SpeedButtonSave->SetHint(LocaleStrings.LS_SaveToFileStr);
  SpeedButtonSave->SetCaption(LocaleStrings.LS_SaveStr);
  SpeedButtonEdit->SetHint(LocaleStrings.LS_EditStr);
  SpeedButtonSend->SetCaption(LocaleStrings.LS_SendStr);
  SpeedButtonSend->SetHint(LocaleStrings.LS_SendToStr);
  LabelPage->SetCaption(LocaleStrings.LS_PageStr);
  LabelOf->SetCaption(LocaleStrings.LS_OfStr);
  SpeedButtonClose->SetHint(LocaleStrings.LS_CloseStr);
  SpeedButtonClose->SetCaption(LocaleStrings.LS_CloseStr);
  ComboBoxZoom->Items()->SetStrings(8, LocaleStrings.LS_EntireWidthStr);
  ComboBoxZoom->Items()->SetStrings(9, LocaleStrings.LS_EntirePageStr);
  ComboBoxZoom->Items()->SetStrings(10, LocaleStrings.LS_MultiplePagesStr);
  for (TSpeedButton* button : {SpeedButtonFirst, SpeedButtonPrior, SpeedButtonNext, SpeedButtonLast,
                               SpeedButtonViews, SpeedButtonPrint, SpeedButtonSave, SpeedButtonEdit,
                               SpeedButtonSend, SpeedButtonClose})
    button->SetShowHint(true);
  PanelPageCount->SetCaption(u"0");
  SpeedButtonCopyright->SetHint(u"BrumelReport  " + IntToStr(RpPackMajor) + u"." + IntToStr(RpPackRelease) +
                                RpPackComment);
  SpeedButtonCopyright->SetShowHint(true);
}

// Gives each captioned button the first ASCII letter or digit of its caption that no earlier
// button took, ignoring case. Captions Print, Close, Save and Send, visited in that order, would
// become &Print, &Close, &Save and S&end. A caption with no free character stays unmarked.
void TRpPreviewForm::SetAccelerators() {
  String taken;
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* button = dynamic_cast<TSpeedButton*>(Components(i));
    if (!button || !HasAlphaNum(button->Caption())) continue;
    String caption = button->Caption();
    for (std::size_t at = 0; at < caption.size(); ++at) {
      const Char key = UpperAscii(caption[at]);
      if (!IsAlphaNum(key) || taken.find(key) != String::npos) continue;
      taken.push_back(key);
      caption.insert(at, 1, u'&');
      button->SetCaption(caption);
      break;
    }
  }
}

// ---------------------------------------------------------------- panes

TSplitter* TRpPreviewForm::SplitterOf(const TRpPreview* pane) { return reinterpret_cast<TSplitter*>(pane->Tag()); }

// Appends a pane and its splitter. Both start with zero width and no alignment, so ArrangePreviews
// must follow.
void TRpPreviewForm::AddPreview() {
  // No owner component, because the list's unique_ptr frees the pane; an owner would free it a
  // second time.
  auto pane = std::make_unique<TRpPreview>(nullptr);
  pane->SetWidth(0);
  pane->OnChangeView = [this](TObject* sender) { rpvDefaultChangeView(sender); };
  pane->OnEnter = [this](TObject* sender) { PreviewEnter(sender); };
  pane->SetParent(PanelContainer);
  TSplitter* splitter = nullptr;
  TRpComponentFactory::CreateComponent(this, splitter);
  splitter->SetAutoSnap(false);
  splitter->SetWidth(0);
  splitter->SetParent(PanelContainer);
  // The Tag carries the pointer to the pane's splitter. SplitterOf casts it back and its callers
  // use it unchecked, so it must not be put to another use.
  pane->SetTag(reinterpret_cast<std::intptr_t>(splitter));
  FPreviewList.push_back(std::move(pane));
  // A further pane shares the storage of the first one and, as SetPages does, opens at the first
  // page rather than where the first pane stands.
  if (FPreviewList.size() > 1) FPreviewList.back()->SetPages(FPreviewList.front()->Pages());
}

// Removes the last pane, but never the only one. The splitter is owned by the form, so it is just
// hidden here.
void TRpPreviewForm::RemovePreview() {
  if (FPreviewList.size() < 2) return;
  SplitterOf(FPreviewList.back().get())->SetVisible(false);
  FPreviewList.pop_back();
  // If the removed pane was the current one, the index would point past the end of the list, so
  // the new last pane becomes current.
  if (FPreviewIndex >= PreviewCount()) SelectPreview(FPreviewList.back().get());
}

// Stacks the panes from top to bottom, each followed by its splitter, and lets the last one fill
// the rest. Alignment is first switched off everywhere, so that the bounds set below are not
// overruled by the old layout.
void TRpPreviewForm::ArrangePreviews() {
  for (auto it = FPreviewList.rbegin(); it != FPreviewList.rend(); ++it) {
    (*it)->SetAlign(alNone);
    SplitterOf(it->get())->SetAlign(alNone);
  }
  // With two panes and a client height of 350, the first pane gets 175 pixels, its splitter sits
  // at 175 and is 3 high, and the last pane takes what remains.
  const int height = ClientHeight() / PreviewCount();
  int y = 0;
  for (std::size_t i = 0; i < FPreviewList.size(); ++i) {
    TRpPreview* pane = FPreviewList[i].get();
    TSplitter* splitter = SplitterOf(pane);
    if (i + 1 == FPreviewList.size()) {
      pane->SetAlign(alClient);
      splitter->SetVisible(false);
      continue;
    }
    pane->SetBounds(pane->Left(), y, pane->Width(), height);
    pane->SetAlign(alTop);
    // Placed directly below its pane before being aligned, so that top alignment keeps the order
    // of pane, splitter, next pane.
    splitter->SetBounds(splitter->Left(), y + pane->Height(), splitter->Width(), 3);
    splitter->SetAlign(alTop);
    splitter->SetVisible(true);
    y += pane->Height() + splitter->Height();
  }
}

// Makes the given pane the target of toolbar and keys. A pointer not in the list, null included,
// leaves the current pane as it is; the fields are refreshed either way.
void TRpPreviewForm::SelectPreview(TRpPreview* pane) {
  for (std::size_t i = 0; i < FPreviewList.size(); ++i)
    if (FPreviewList[i].get() == pane) FPreviewIndex = static_cast<int>(i);
  ShowPageNumber();
  ShowZoomFactor();
}

// ---------------------------------------------------------------- showing state

void TRpPreviewForm::rpvDefaultChangeView(TObject*) {
  // Reads the current pane, not the sender, so a layout in the other pane cannot put its values
  // into the toolbar.
  TRpGraphicStorage* pages = Preview()->Pages();
  PanelPageCount->SetCaption(IntToStr(pages ? pages->PageCount() : 0));
  ShowPageNumber();
  ShowZoomFactor();
}

void TRpPreviewForm::ShowPageNumber() {
  // True while EditPageNoChange runs. Typing 007 moves to page 7, and the layout that follows
  // would otherwise replace the text with 7 under the user's caret.
  if (FEditingPageNo) return;
  DetachedHandler detached(EditPageNo->OnChange);
  // Before any page was shown the index is -1, so the field reads 0.
  EditPageNo->SetText(IntToStr(Preview()->PageIndex() + 1));
}

void TRpPreviewForm::ShowZoomFactor() {
  if (FEditingZoom) return;
  DetachedHandler detached(ComboBoxZoom->OnChange);
  // Drops the list selection first, because the zoom is shown as free text and ComboBoxZoomChange
  // falls back on the selected position when it cannot match the text.
  ComboBoxZoom->SetItemIndex(-1);
  ComboBoxZoom->SetText(FloatToStr(Preview()->ZoomFactor()) + u"%");
}

// ---------------------------------------------------------------- handlers

void TRpPreviewForm::SpeedButtonFirstClick(TObject*) { Preview()->FirstPage(); }

void TRpPreviewForm::SpeedButtonLastClick(TObject*) { Preview()->LastPage(); }

void TRpPreviewForm::SpeedButtonSendClick(TObject*) {}

void TRpPreviewForm::SpeedButtonCloseClick(TObject*) { Close(); }

// Turns one page at once, marks the button as held with Tag 1 and restarts the hold count, so that
// the repeats wait for their delay again.
void TRpPreviewForm::SpeedButtonPriorMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  auto* button = static_cast<TComponent*>(Sender);
  button->SetTag(1);
  TimerRepeat->SetTag(0);
  if (Sender == SpeedButtonPrior) Preview()->PriorPage();
  else Preview()->NextPage();
}

void TRpPreviewForm::SpeedButtonPriorMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
  if (Button == mbLeft) static_cast<TComponent*>(Sender)->SetTag(0);
}

// The timer's Tag counts the milliseconds since the press. The test is strict: a count of 500 is
// still raised to 600, so the seventh tick after the press makes the first repeated step. From
// then on every tick turns a page while exactly one of the two buttons is held.
void TRpPreviewForm::TimerRepeatTimer(TObject*) {
  if (TimerRepeat->Tag() > kRepeatDelay) {
    const bool prior = SpeedButtonPrior->Tag() == 1;
    const bool next = SpeedButtonNext->Tag() == 1;
    if (prior && !next) Preview()->PriorPage();
    else if (next && !prior) Preview()->NextPage();
    return;
  }
  TimerRepeat->SetTag(TimerRepeat->Tag() + kRepeatInterval);
}

void TRpPreviewForm::SpeedButtonZoomUpClick(TObject*) {
  Preview()->SetZoomFactor(Preview()->ZoomFactor() + 10);
  // The pane ignores a zoom it cannot use and then does no layout, so the field is refreshed here
  // to drop any stale text.
  ShowZoomFactor();
}

void TRpPreviewForm::SpeedButtonZoomDownClick(TObject*) {
  // Stops at 10, because the pane ignores smaller values: from 15 the zoom goes to 10 instead of
  // staying at 15.
  Preview()->SetZoomFactor(std::max(Preview()->ZoomFactor() - 10, 10.0));
  ShowZoomFactor();
}

void TRpPreviewForm::SpeedButtonViewsClick(TObject*) {
  // Switches between one pane and two; both branches change only the list, so the layout is redone
  // afterwards.
  if (PreviewCount() == 1) AddPreview();
  else RemovePreview();
  ArrangePreviews();
}

void TRpPreviewForm::SpeedButtonEditClick(TObject*) { Preview()->SetEditing(!Preview()->Editing()); }

void TRpPreviewForm::EditPageNoChange(TObject*) {
  FlagScope editing(FEditingPageNo);
  int page = 0;
  // Text that is not a number, such as the empty field during retyping, changes nothing, and the
  // pane ignores page numbers outside the report.
  if (TryStrToInt(EditPageNo->Text(), page)) Preview()->SetPageIndex(page - 1);
}

// Runs on a list choice and on each typed change. Text equal to a list entry gives its position:
// 100% is entry 3, which is 100. Other text is read as a number: 87,5% becomes 87.5 and is applied
// directly.
void TRpPreviewForm::ComboBoxZoomChange(TObject*) {
  FlagScope editing(FEditingZoom);
  const String text = ComboBoxZoom->Text();
  int index = ComboBoxZoom->Items()->IndexOf(text);
  double value = 0;
  if (index < 0) {
    String number = text;
    if (const auto percent = number.find(u'%'); percent != String::npos) number.erase(percent, 1);
    // Both comma and point are accepted as decimal separator, whatever the locale, since
    // ShowZoomFactor may write either.
    if (const auto comma = number.find(u','); comma != String::npos) number[comma] = u'.';
    TFormatSettings dotted = DefaultFormatSettings();
    dotted.DecimalSeparator = u'.';
    dotted.ThousandSeparator = u'\0';
    if (!TryStrToFloat(number, value, dotted)) value = 0;
    index = ComboBoxZoom->ItemIndex();
  }
  // Smaller values are often half-typed: of 150, the 1 is passed over, while 15 and then 150 are
  // applied.
  if (value >= 10) {
    Preview()->SetZoomFactor(value);
    return;
  }
  // Must stay in step with the first eight entries of the zoom list.
  static const double kZooms[] = {500, 200, 150, 100, 75, 50, 25, 10};
  if (index >= 0 && index <= 7) Preview()->SetZoomFactor(kZooms[index]);
  else if (index == 8) Preview()->ZoomFullWidth();
  else if (index == 9) Preview()->ZoomFullPage();
  else if (index == 10) Preview()->ZoomMultiplePages();
}

void TRpPreviewForm::PreviewEnter(TObject* Sender) { SelectPreview(dynamic_cast<TRpPreview*>(Sender)); }

// Searches whichever pane is current at that moment; the dialog is not modal, so this may differ
// from the pane it was opened for.
void TRpPreviewForm::FindDialogFind(TObject*, const String& Text, TRpFindOptions Options, bool& Found) {
  Found = Preview()->FindText(Text, (Options & foWholeWords) != 0, (Options & foMatchCase) != 0,
                              (Options & foFindBackward) != 0);
}

void TRpPreviewForm::ShowFindDialog() {
  // Created on first use and kept, so later calls show the same dialog again.
  if (!FFindDialog) {
    FFindDialog = new TfrmRpFindDialog(nullptr);
    FFindDialog->OnFind = [this](TObject* sender, const String& text, TRpFindOptions options, bool& found) {
      FindDialogFind(sender, text, options, found);
    };
  }
  FFindDialog->SetActiveControl(FFindDialog->EditTextToFind);
  FFindDialog->Show();
}

// Sends the keys to the current pane. A case that ends in break reaches the last line, where Key
// becomes 0 and the focused control no longer gets it; a case that returns leaves the key to that
// control.
void TRpPreviewForm::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift) {
  const bool ctrl = (Shift & ssCtrl) != 0;
  TRpPreview* pane = Preview();
  switch (Key) {
    case VK_CONTROL: pane->EnableCapture(); break;
    // Goes through the button, so Escape takes the same path as a mouse click on it.
    case VK_ESCAPE: SpeedButtonClose->Click(); break;
    case VK_PRIOR: ctrl ? pane->PageTop() : pane->PriorPage(); break;
    case VK_NEXT: ctrl ? pane->PageBottom() : pane->NextPage(); break;
    case VK_HOME: ctrl ? pane->FirstPage() : pane->PageLeft(); break;
    case VK_END: ctrl ? pane->LastPage() : pane->PageRight(); break;
    case VK_LEFT: ctrl ? pane->HalfPageLeft() : pane->ScrollLeft(); break;
    case VK_RIGHT: ctrl ? pane->HalfPageRight() : pane->ScrollRight(); break;
    case VK_UP: ctrl ? pane->HalfPageUp() : pane->ScrollUp(); break;
    case VK_DOWN: ctrl ? pane->HalfPageDown() : pane->ScrollDown(); break;
    case u'0':
      if (ctrl) pane->SetZoomFactor(PreviewDefaults.ZoomFactor);
      break;
    case u'F':
    case VK_F3:
      if (!ctrl) return;
      ShowFindDialog();
      break;
    case VK_ADD:
    case VK_OEM_PLUS:
      if (ctrl) pane->ZoomIn(-1);
      break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      if (ctrl) pane->ZoomOut(-1);
      break;
    default: return;
  }
  Key = 0;
}

void TRpPreviewForm::FormKeyUp(TObject*, std::uint16_t& Key, TShiftState) {
  if (Key == VK_CONTROL) Preview()->DisableCapture();
}

void TRpPreviewForm::WndProc(TMessage& message) {
  // Everything but the wheel goes to the base class; wheel messages are handled completely here
  // and do not reach it.
  if (message.Msg != WM_MOUSEWHEEL) return TForm::WndProc(message);
  const bool ctrl = (MouseWheelKeys(message.WParam) & MK_CONTROL) != 0;
  // Only the sign of the turn counts: a message with a delta of 240 makes one step, just as one
  // with 120 does.
  const bool away = MouseWheelDelta(message.WParam) > 0;
  if (ctrl) away ? Preview()->ZoomIn(-1) : Preview()->ZoomOut(-1);
  else away ? Preview()->ScrollUp() : Preview()->ScrollDown();
  message.Result = 0;
}

void TRpPreviewForm::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  // Remembers the window state for later previews.
  PreviewDefaults.WindowState = WindowState();
  // Set after the base class ran, so it overrides any action chosen there. The form is freed on
  // closing, so a pointer to a form shown without ShowModal must not be kept past that.
  action = caFree;
}

// ---------------------------------------------------------------- printing and saving

void TRpPreviewForm::RestoreFocus(TWinControl* remembered) {
  // Focus returns only to an edit or combo box. For any other control, or when none was active, it
  // goes to the page number field.
  TWinControl* target = remembered;
  if (!dynamic_cast<TCustomEdit*>(target) && !dynamic_cast<TCustomComboBox*>(target)) target = EditPageNo;
  // Focusing a hidden or disabled control is an error, hence the test.
  if (target->CanFocus()) target->SetFocus();
}

void TRpPreviewForm::SpeedButtonPrintClick(TObject*) {
  // The printer wrapper is shared, so the choices of an earlier print are reset before the dialog
  // opens.
  PrinterWrapper().SetOddEven(odAllPages);
  PrinterWrapper().SetCopies(1);
  TWinControl* remembered = Screen()->ActiveControl();
  TRpGraphicStorage* pages = Preview()->Pages();
  try {
    int fromPage = 0;
    int toPage = 0;
    String pageRanges;
    bool confirmed = false;
    {
      // The dialog lives only in this block: its results are copied out, and it is destroyed
      // before printing starts.
      TRpPrintDialog dialog;
      dialog.SetMaxPage(pages ? pages->PageCount() : 0);
      dialog.SetCopies(1);
      dialog.SetOrientation(pages && pages->Orientation() == 2 ? poLandscape : poPortrait);
      confirmed = dialog.Execute();
      if (confirmed) {
        fromPage = dialog.FromPage();
        toPage = dialog.ToPage();
        pageRanges = dialog.PageRanges();
      }
    }
    if (confirmed) {
      int oddEven = 0;
      // Read after the dialog has closed; it was reset to all pages above, so another value was
      // set while the dialog was open.
      switch (PrinterWrapper().OddEven()) {
        case odOddPagesOnly: oddEven = 1; break;
        case odEvenPagesOnly: oddEven = 2; break;
        case odAllPages: oddEven = 0; break;
      }
      ::FilterPages(pages, nullptr, fromPage, toPage, pageRanges, oddEven);
    }
  } catch (...) {
    // Focus is put back before the error is shown. The exception ends here, and a failed print
    // leaves the preview open.
    RestoreFocus(remembered);
    Application()->HandleCurrentException(this);
    return;
  }
  RestoreFocus(remembered);
}

void TRpPreviewForm::SpeedButtonSaveClick(TObject*) {
  TWinControl* remembered = Screen()->ActiveControl();
  TRpGraphicStorage* pages = Preview()->Pages();
  try {
    TRpSaveDialog dialog;
    dialog.SetMaxPage(pages ? pages->PageCount() : 0);
    const String title = pages ? pages->Title() : String();
    // The report title is the first choice for the suggested name; without one, the file name of
    // the chosen filter is offered, if that filter saves to files.
    if (!title.empty()) dialog.SetFileName(ExpandFileName(CleanFileName(title)));
    else if (auto* chosen = dynamic_cast<TRpCustomSaveFilter*>(ChosenFilter())) dialog.SetFileName(chosen->FileName());
    if (dialog.Execute()) {
      String fileName = dialog.FileName();
      // An empty name would make a file named only by its extension in the current folder.
      if (!Trim(fileName).empty()) {
        // The dialog's extension is added only when the name has none: report gets it, while
        // report.v2 already counts as having .v2.
        if (ExtractFileExt(fileName).empty()) dialog.ApplyExt(fileName);
        // The extension of the final name decides on the filter, so a typed extension wins over
        // the type chosen before. If no filter matches, the storage writes the file itself.
        if (TRpCustomSaveFilter* filter = FindSaveFilterByExt(fileName)) {
          filter->SetFileName(fileName);
          filter->FilterPages(pages, dialog.FromPage(), dialog.ToPage(), String(), 0);
        } else if (pages) {
          pages->SaveToFile(fileName);
        }
      }
    }
  } catch (...) {
    RestoreFocus(remembered);
    Application()->HandleCurrentException(this);
    return;
  }
  RestoreFocus(remembered);
}

// ---------------------------------------------------------------- opening

void ShowPreviewForm(TRpGraphicStorage* Pages, bool ShowModal, TFormStyle FormStyle, TPosition Position,
                     TWindowState WindowState, TBorderIcons BorderIcons, const String& HelpFile, int HelpContext,
                     const String& Caption) {
  auto* form = new TRpPreviewForm(nullptr);
  try {
    // The pages must be set before the zoom, because the fitting zooms are computed from the paper
    // size and give 100 without a storage.
    form->Preview()->SetPages(Pages);
    const double zoom = PreviewDefaults.ZoomFactor;
    // The default zoom is a percentage if positive; -1, -2 and -3 select full width, full page and
    // several pages. Any other value, such as 0, keeps the pane's initial 100.
    if (zoom == -1) form->Preview()->ZoomFullWidth();
    else if (zoom == -2) form->Preview()->ZoomFullPage();
    else if (zoom == -3) form->Preview()->ZoomMultiplePages();
    else if (zoom > 0) form->Preview()->SetZoomFactor(zoom);
    form->ShowZoomFactor();
    form->SetPosition(Position);
    form->SetWindowState(WindowState);
    form->SetBorderIcons(BorderIcons);
    form->SetHelpFile(HelpFile);
    form->SetHelpContext(HelpContext);
    // An empty caption keeps the localized one set by Init.
    if (!Caption.empty()) form->SetCaption(Caption);
    form->SetFormStyle(FormStyle);
    if (ShowModal) {
      form->TCustomForm::ShowModal();
      delete form;
      return;
    }
    if (form->Visible()) form->BringToFront();
    else form->Show();
  } catch (...) {
    // Messages already posted to the form must go before it is deleted, or they would be delivered
    // to a freed object. The caller then gets the original exception.
    DiscardPostedMessages(form);
    delete form;
    throw;
  }
  if (Unattended()) {
    // Nobody can look at it or close it: it closes at once, as its close box would.
    WritePresenterLog(form->Caption() + u": => (fechar)");
    // Closing runs DoClose as usual, so the window state is stored. The form is then deleted right
    // here, after dropping posted messages such as a pending release, which would otherwise reach
    // it a second time.
    form->Close();
    DiscardPostedMessages(form);
    delete form;
  }
}
