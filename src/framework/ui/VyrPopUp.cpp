/*
 * Shows one survey question in a borderless balloon that fades in and keeps to the bottom right
 * corner of its owner. ShowSurveyBalloon creates it, passes in the user's details and the
 * question, has PreparePopUpNews build the controls, and then blocks in ShowModal until it closes.
 * Two timers drive the balloon: one steps the fade, the other follows the owner. Sending goes
 * through Answer, which reports the answer, has the client record it where needed, and closes. The
 * balloon also borrows the activation events of the application and the owner form, and returns
 * them when destroyed.
 */
#include "framework/ui/VyrPopUp.h"

#include <algorithm>

#include "framework/system/VyrSend.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timers.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqCheckBox.h"
#include "framework/ui/NqDegrade.h"
#include "framework/ui/NqMessageBox.h"
#include "framework/ui/VyrClient.h"
#include "framework/ui/VyrOptionsFactory.h"

namespace {

constexpr TColor kFrameColor = 14076604;
// Three steps reach 255 exactly: 85, 170, 255.
constexpr int kFadeStep = 85;
constexpr int kTimerMs = 50;
constexpr int kMemoHeight = 60;

TPopUpBalloon* currentBalloon = nullptr;

// An event taken over by a balloon: while the balloon lives it runs the balloon's action; once
// the balloon is gone it passes the event to the handler it replaced. Giving it back restores
// that handler when the event still holds this takeover.
struct EventTakeover {
  // Shared with the balloon, so an event that outlives it can still tell that it is gone. The
  // pointer also identifies which balloon a takeover belongs to.
  std::shared_ptr<bool> alive;
  std::function<void()> action;
  TNotifyEvent previous;
  void operator()(TObject* sender) const {
    // While the balloon lives, the replaced handler is not called.
    if (*alive) action();
    else if (previous) previous(sender);
  }
};

void TakeOver(TNotifyEvent& event, const std::shared_ptr<bool>& alive, std::function<void()> action) {
  TNotifyEvent previous = event;
  event = EventTakeover{alive, std::move(action), std::move(previous)};
}

void GiveBack(TNotifyEvent& event, const std::shared_ptr<bool>& alive) {
  // If someone else has wrapped the event since, it is left alone: restoring the old handler would
  // drop theirs. The takeover buried inside then passes events on, because alive is false.
  if (const auto* takeover = event.target<EventTakeover>(); takeover && takeover->alive == alive) {
    // Copied out first, because assigning to the event destroys the takeover that holds this
    // handler.
    TNotifyEvent previous = takeover->previous;
    event = std::move(previous);
  }
}

TLabel* NewLabel(TComponent* owner, TWinControl* parent, const String& caption, int size) {
  auto* label = new TLabel(owner);
  label->SetParent(parent);
  label->Font()->SetSize(size);
  label->SetTransparent(true);
  label->SetCaption(caption);
  return label;
}

int Bottom(const TControl* control) { return control->Top() + control->Height(); }
int Right(const TControl* control) { return control->Left() + control->Width(); }

}  // namespace

TPopUpBalloon::TPopUpBalloon(TComponent* AOwner, int) : TCustomForm(AOwner) {
  RegisterSurveyPictures();
  SetBorderStyle(bsNone);
  SetColor(clWhite);
  Font()->SetName(u"Tahoma");
  SetVisible(false);
  currentBalloon = this;

  fApplication = Application();
  // Asks to be told when the application object goes away, so that Notification can clear the
  // pointer before the destructor uses it.
  FreeNotification(fApplication);
  TakeOver(fApplication->OnActivate, fAlive, [this] {
    if (Modal()) Show();
  });
  if ((fOwnerForm = dynamic_cast<TCustomForm*>(AOwner))) {
    FreeNotification(fOwnerForm);
    // The timer is created further down; the Modal test keeps this action from using it before the
    // balloon is shown.
    TakeOver(fOwnerForm->OnActivate, fAlive, [this] {
      if (Modal()) FTimeAlphaBlend->SetEnabled(true);
    });
  }

  FDegrade = new TNqDegrade(this);
  FDegrade->SetParent(this);
  FDegrade->SetAlign(alClient);
  FDegrade->SetBackGround(clWindow);
  FDegrade->SetColor(kFrameColor);
  FDegrade->SetDistance(1);

  FIconClose = new TImage(this);
  FIconClose->SetParent(FDegrade);
  FIconClose->SetBounds(0, 5, 14, 14);
  FIconClose->Picture()->Icon()->LoadFromResourceName(u"FECHAR");
  FIconClose->SetCursor(crHandPoint);
  FIconClose->OnClick = [this](TObject*) { CloseAndRelease(); };

  FlblTitle = NewLabel(this, FDegrade, String(), 10);
  FlblTitle->Font()->SetStyle(fsBold);
  FlblTitle->SetLeft(10);
  FlblTitle->SetTop(15);
  FlblText = NewLabel(this, FDegrade, String(), 9);
  FlblText->SetLeft(10);
  FlblText->SetTop(Bottom(FlblTitle) + 8);

  FTimeAlphaBlend = new TTimer(this);
  FTimeAlphaBlend->SetEnabled(false);
  FTimeAlphaBlend->SetInterval(kTimerMs);
  FTimeAlphaBlend->SetOnTimer([this](TObject*) { FadeStep(); });
  FTimeRefreshPositionOwner = new TTimer(this);
  FTimeRefreshPositionOwner->SetEnabled(false);
  FTimeRefreshPositionOwner->SetInterval(kTimerMs);
  FTimeRefreshPositionOwner->SetOnTimer([this](TObject*) { PositionStep(); });
}

TPopUpBalloon::~TPopUpBalloon() {
  *fAlive = false;
  // The alive flag is already false here, so a takeover that cannot be removed falls back to the
  // handler it replaced.
  if (fApplication) GiveBack(fApplication->OnActivate, fAlive);
  if (fOwnerForm) GiveBack(fOwnerForm->OnActivate, fAlive);
  // The option controls' click handlers point into FReply. The controls themselves are freed
  // later, by the base class.
  FReply.reset();
  // A newer balloon may have taken this place, and its entry has to survive.
  if (currentBalloon == this) currentBalloon = nullptr;
}

void TPopUpBalloon::Notification(TComponent* component, TOperation operation) {
  TCustomForm::Notification(component, operation);
  if (operation != opRemove) return;
  // A cleared pointer makes the destructor skip giving that event back, since the event died with
  // its component.
  if (component == fApplication) fApplication = nullptr;
  if (component == fOwnerForm) fOwnerForm = nullptr;
}

// The fade level, 0 to 255, is kept in the fade timer's tag rather than in a field of its own.
int TPopUpBalloon::AlphaBlendValue() const { return static_cast<int>(FTimeAlphaBlend->Tag()); }

String TPopUpBalloon::PresentedMessage() const { return FlblTitle->Caption() + u"\r\n" + FlblText->Caption(); }

void TPopUpBalloon::SetCheckBoxNaoExibirNovamente(bool Value) {
  FCheckBoxNaoExibirNovamente = Value;
  // The check box is made once, and passing false later does not remove it. PreparePopUpNews sets
  // its place, so this has to be called before that.
  if (!Value || FNaoExibirNovamente) return;
  FlblNaoExibirNovamente = NewLabel(this, FDegrade, u"Não exibir novamente.", 9);
  FNaoExibirNovamente = new TNqCheckBox(this);
  FNaoExibirNovamente->SetParent(FDegrade);
  FNaoExibirNovamente->SetCaption(String());
  FNaoExibirNovamente->SetWidth(14);
  FNaoExibirNovamente->OnClick = [this](TObject*) {
    if (OnNaoExibirNovamenteChecked) OnNaoExibirNovamenteChecked(FNaoExibirNovamente, FNaoExibirNovamente->Checked());
  };
}

void TPopUpBalloon::PreparePopUpNews() {
  // Needs the question to be set first. Without one it returns before marking itself prepared, so
  // a later call can still do the work; after that, repeated calls do nothing.
  if (FPrepared || !FPesquisa) return;
  FPrepared = true;
  FlblTitle->SetCaption(FPesquisa->Titulo);
  FlblText->SetTop(Bottom(FlblTitle) + 8);
  // The question text carries line breaks as the four characters u"#13" shows, not as a control
  // character.
  FlblText->SetCaption(StringReplace(FPesquisa->Pesquisa, u"#13", u"\r", rfReplaceAll));
  if (!FCheckBoxNaoExibirNovamente) SetClientHeight(Bottom(FlblText) + 30);
  // The width follows the wider of title and text: right edges at 200 and 340 give 350. It has to
  // be set before the controls below, which are placed from ClientWidth.
  SetClientWidth(std::max(Right(FlblTitle), Right(FlblText)) + 10);

  const bool stars = FPesquisa->TipoResposta == trStars;
  TRect area;
  if (stars) {
    FReply = std::make_unique<TReplyStars>();
    FLabelStars = NewLabel(this, FDegrade, u"Avalie de acordo com a sua satisfação", 9);
    // The height is read while the label still sizes itself; afterwards it is stretched to the
    // full width so that its text can be centred.
    const int height = FLabelStars->Height();
    FLabelStars->SetAutoSize(false);
    FLabelStars->SetAlignment(taCenter);
    FLabelStars->SetBounds(0, Bottom(FlblText) + FlblTitle->Height(), ClientWidth(), height);
    // A row of five stars is 130 pixels wide, so it runs from 68 left of the middle to 62 right of
    // it. The option builders use the left and top of the area and ignore its height.
    area = Rect(ClientWidth() / 2 - 68, Bottom(FLabelStars), ClientWidth(), Bottom(FLabelStars));
  } else {
    FReply = std::make_unique<TReplyDescription>();
    area = Rect(FlblText->Left(), Bottom(FlblText), ClientWidth(), Bottom(FlblText));
  }
  FReply->CreateOptions(FDegrade, area, FPesquisa->Options());

  FLabelSugestao = NewLabel(this, FDegrade, u"Sugestão", 9);
  FLabelSugestao->SetLeft(FlblText->Left());
  // Placed below the last option, so CreateOptions has to have run.
  FLabelSugestao->SetTop(FReply->LastPosition().Y + FlblText->Height());
  FMemoSugestao = new TMemo(this);
  FMemoSugestao->SetParent(FDegrade);
  FMemoSugestao->SetScrollBars(ssVertical);
  FMemoSugestao->Font()->SetSize(9);
  FMemoSugestao->SetBounds(FlblText->Left(), FLabelSugestao->Top() + 20, ClientWidth() - 20, kMemoHeight);

  FButtonEnviar = new TNqBitBtn(this);
  FButtonEnviar->SetParent(FDegrade);
  FButtonEnviar->SetName(u"btnEnviar");
  FButtonEnviar->SetCaption(u"Enviar");
  FButtonEnviar->SetHint(u"Enviar");
  FButtonEnviar->SetBounds(ClientWidth() - 10 - FButtonEnviar->Width(), Bottom(FMemoSugestao) + 6,
                           FButtonEnviar->Width(), FButtonEnviar->Height());
  FButtonEnviar->OnClick = [this, stars](TObject*) {
    // The chosen position is turned into the option's id, and -1 is treated as no choice: the user
    // is told and the balloon stays open.
    const int id = FPesquisa->Options()->IdByIndex(FReply->IndexSelected());
    if (id == -1) {
      ShowInformation(stars ? u"Dê a sua nota clicando em umas das estrelas." : u"Selecione uma opção.");
      return;
    }
    Answer(id);
  };
  if (FPesquisa->Options()->ExisteNaoOpinar()) {
    FButtonNaoOpinar = new TNqBitBtn(this);
    FButtonNaoOpinar->SetParent(FDegrade);
    FButtonNaoOpinar->SetName(u"btnNaoOpinar");
    FButtonNaoOpinar->SetCaption(u"Não Opinar");
    FButtonNaoOpinar->SetHint(u"Não Opinar");
    FButtonNaoOpinar->SetBounds(FButtonEnviar->Left() - 5 - FButtonNaoOpinar->Width(), FButtonEnviar->Top(),
                                FButtonNaoOpinar->Width(), FButtonNaoOpinar->Height());
    // The id travels in the button's tag, so this answer needs no selected option and skips the
    // check made for Enviar.
    FButtonNaoOpinar->SetTag(FPesquisa->Options()->IdNaoOpinar());
    FButtonNaoOpinar->OnClick = [this](TObject*) { Answer(static_cast<int>(FButtonNaoOpinar->Tag())); };
  }
  if (FNaoExibirNovamente) {
    FNaoExibirNovamente->SetBounds(10, FButtonEnviar->Top() + 5, 14, FNaoExibirNovamente->Height());
    FlblNaoExibirNovamente->SetLeft(28);
    FlblNaoExibirNovamente->SetTop(FButtonEnviar->Top() + 5);
  }

  SetClientHeight(FButtonEnviar->Top() + 35);
  // Waits until here because the icon is placed from the final client width.
  FIconClose->SetLeft(ClientWidth() - FIconClose->Width() - 5);
  FTimeRefreshPositionOwner->SetEnabled(true);
}

void TPopUpBalloon::Answer(int OptionId) {
  FVyrInformation.FIdVyr = OptionId;
  if (!fRemarks) fRemarks = std::make_unique<TStringList>();
  // The remarks are copied before the memo is flattened, so the lines sent are the ones typed,
  // while the memo itself turns "a", line break, "b" into "ab". FObsVyr is a bare pointer, and
  // fRemarks keeps the list alive.
  fRemarks->Assign(FMemoSugestao->Lines());
  FVyrInformation.FObsVyr = fRemarks.get();
  FMemoSugestao->SetText(StringReplace(StringReplace(FMemoSugestao->Text(), u"\r", u"", rfReplaceAll), u"\n", u"",
                                       rfReplaceAll));
  TSendVyr send;
  // When sending fails, the balloon stays open with the choice intact, so the user can try again.
  if (send.SendFileBox(FSysInformation, FVyrInformation)) {
    if (!FSysInformation.FJaRespondeu)
      TClientVyr::GetClientVyr()->SetUsuarioJaRespondeu(FSysInformation.FSysUserCode, FPesquisa->ID);
    CloseAndRelease();
  } else {
    ShowWarning(u"Ocorreu um imprevisto ao tentar enviar. Tente novamente mais tarde.|" + send.MsgFail());
  }
}

void TPopUpBalloon::CloseAndRelease() {
  // In the modal case this only ends the loop; ShowSurveyBalloon does the release after ShowModal
  // returns.
  Close();
  if (!Modal()) ReleaseForm();  // a modal balloon is released once its modal loop has ended
}

void TPopUpBalloon::DoShow() {
  TCustomForm::DoShow();
  FTimeAlphaBlend->SetEnabled(true);
}

void TPopUpBalloon::DoClose(TCloseAction& action) {
  // Both timers stop before the base class handles the close, so no later tick shows or moves a
  // closed balloon.
  FTimeAlphaBlend->SetEnabled(false);
  FTimeRefreshPositionOwner->SetEnabled(false);
  TCustomForm::DoClose(action);
}

// One timer serves both directions, and FTaVisivel chooses: false fades in, true fades out and
// hides. Fading in from 0 takes four ticks, three to reach 255 and one more to stop the timer and
// set the flag.
void TPopUpBalloon::FadeStep() {
  int alpha = AlphaBlendValue();
  if (!FTaVisivel) {
    if (!Visible()) SetVisible(true);
    if (alpha >= 255) {
      FTimeAlphaBlend->SetEnabled(false);
      FTaVisivel = true;
    } else {
      alpha = std::min(255, alpha + kFadeStep);
    }
  } else if (alpha <= 0) {
    FTimeAlphaBlend->SetEnabled(false);
    FTaVisivel = false;
    Hide();
  } else {
    alpha = std::max(0, alpha - kFadeStep);
  }
  FTimeAlphaBlend->SetTag(alpha);
}

void TPopUpBalloon::PositionStep() {
  TPoint corner;
  // An application as owner means the corner of the screen's work area; a control means the corner
  // of its client area in screen coordinates. Other owners leave the balloon where it is.
  if (dynamic_cast<TApplication*>(Owner())) {
    const TRect work = Screen()->WorkAreaRect();
    corner = Point(work.Right, work.Bottom);
  } else if (auto* owner = dynamic_cast<TControl*>(Owner())) {
    corner = owner->ClientToScreen(Point(owner->ClientWidth(), owner->ClientHeight()));
  } else {
    return;
  }
  // Skips the move while the owner stands still, since this runs every 50 ms.
  if (corner == FOldPos) return;
  FOldPos = corner;
  // With a corner at (1920, 1040) and a 350 x 300 balloon, the top left lands at (1560, 730).
  SetBounds(corner.X - Width() - 10, corner.Y - Height() - 10, Width(), Height());
}

void TPopUpBalloon::Paint() {
  TCustomForm::Paint();
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetColor(kFrameColor);
  canvas->Pen()->SetWidth(1);
  // A clear brush makes the rounded rectangle an outline, leaving the contents unpainted.
  canvas->Brush()->SetStyle(bsClear);
  canvas->RoundRect(FDegrade->BoundsRect(), 6, 6);
}

// Returns the balloon created last, or null once that one is destroyed.
TPopUpBalloon* CurrentSurveyBalloon() { return currentBalloon; }

void ShowSurveyBalloon(TComponent* AOwner, const TSysInformation& SysInformation, TPesquisa* Pesquisa) {
  auto* balloon = new TPopUpBalloon(AOwner, 0);
  balloon->SetSysInformation(SysInformation);
  balloon->SetPesquisa(Pesquisa);
  // Comes after SetPesquisa, because without a question it builds nothing.
  balloon->PreparePopUpNews();
  balloon->SetVisible(false);
  // The fade starts from 0; DoShow starts its timer once the form is shown.
  balloon->FTimeAlphaBlend->SetTag(0);
  try {
    balloon->ShowModal();
  } catch (...) {
    // A failure while showing has to release the balloon as well, or it would stay until its owner
    // is freed.
    balloon->ReleaseForm();
    throw;
  }
  // One question, one balloon: whichever way it closed, it goes.
  balloon->ReleaseForm();
}
