/*
 * Reports the progress of a long operation in a window whose controls come from a form resource.
 * The constructor makes the builder known, reads the resource and binds the fields to its
 * components by name. The operation then sets the range and ticks, and each tick moves the bar and
 * lets waiting messages run, among them the click that sets the cancel flag.
 */
#include "framework/ui/NqFeed.h"

#include <mutex>

#include "framework/ui/NqButtons.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ResLoader.h"
#include "platform/ui/Resources.h"
#include "platform/ui/StdCtrls.h"

TfrmFeed::TfrmFeed(const String& aTitle) : TForm(nullptr) {
  // The builder must be registered before the read below; later windows reuse that registration.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterFormBuilder(u"TfrmFeed", [](TComponent* form) { dynamic_cast<TfrmFeed&>(*form).BuildForm(); });
  });
  if (!ReadModuleComponentRes(u"TfrmFeed", this)) throw EResNotFound(u"Resource %s not found", {ClassName()});
  // The fields name the resource's components.
  lblFeed = Field<TLabel>(u"lblFeed");
  pbrFeed = Field<TProgressBar>(u"pbrFeed");
  lblMensagem2 = Field<TLabel>(u"lblMensagem2");
  bbtCancel = Field<TNqBitBtn>(u"bbtCancel");
  // The caption and starting state are set after the read, so they replace whatever the resource
  // put there.
  SetCaption(aTitle);
  lblFeed->SetCaption(String());
  fCancelado = false;
  pbrFeed->SetPosition(0);
}

template <class T>
T* TfrmFeed::Field(StringView name) const {
  // A missing component and one of another class both end as null here, and so raise the same
  // error.
  auto* component = dynamic_cast<T*>(FindComponent(name));
  if (component == nullptr) throw EReadError(u"Component %s not found", {String(name)});
  return component;
}

void TfrmFeed::BuildForm() {
  SetName(u"frmFeed");
  SetCaption(u"Progresso");
  SetBorderStyle(bsDialog);
  SetClientWidth(380);
  SetClientHeight(107);

  lblFeed = new TLabel(this);
  // The constructor looks the controls up by the names given here, so both places must change
  // together.
  lblFeed->SetName(u"lblFeed");
  lblFeed->SetParent(this);
  lblFeed->SetBounds(8, 8, 364, 13);
  lblFeed->SetCaption(String());

  pbrFeed = new TProgressBar(this);
  pbrFeed->SetName(u"pbrFeed");
  pbrFeed->SetParent(this);
  pbrFeed->SetBounds(8, 26, 364, 17);
  pbrFeed->SetAnchors(akLeft | akTop | akRight);
  pbrFeed->SetStep(1);
  pbrFeed->SetPosition(0);

  lblMensagem2 = new TLabel(this);
  lblMensagem2->SetName(u"lblMensagem2");
  lblMensagem2->SetParent(this);
  lblMensagem2->SetBounds(8, 48, 364, 13);
  lblMensagem2->SetVisible(false);

  bbtCancel = new TNqBitBtn(this);
  bbtCancel->SetName(u"bbtCancel");
  bbtCancel->SetParent(this);
  bbtCancel->SetBounds(148, 74, 85, 25);
  bbtCancel->SetCaption(u"&Cancelar");
  bbtCancel->SetCancel(true);
  bbtCancel->SetAutoDisableInProcess(false);
  bbtCancel->SetAnchors(akBottom);
  bbtCancel->OnClick = [this](TObject* sender) { bbtCancelClick(sender); };
  OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };
  // Qualified because this class's own SetPosition, which moves the bar, hides the form's.
  TCustomForm::SetPosition(poScreenCenter);
}

void TfrmFeed::Max(int aValue) {
  // Goes back to 0 first, so a new maximum below the old position never meets a position beyond
  // it.
  pbrFeed->SetPosition(0);
  pbrFeed->SetMax(aValue);
}

void TfrmFeed::MaxAdd(int aValue) { pbrFeed->SetMax(pbrFeed->Max() + aValue); }

int TfrmFeed::Position() const { return pbrFeed->Position(); }

void TfrmFeed::SetPosition(int aValue) { pbrFeed->SetPosition(aValue); }

void TfrmFeed::Tick() noexcept {
  try {
    // With a maximum of 3 the positions run 1, 2, 3, 0, 1, so too many ticks restart the bar.
    pbrFeed->SetPosition(pbrFeed->Position() < pbrFeed->Max() ? pbrFeed->Position() + 1 : 0);
    // Other event handlers can run inside this call, in the middle of the operation that ticks.
    Application()->ProcessMessages();
  } catch (...) {
    // Progress only: a failure here must not end the operation that ticks.
  }
}

void TfrmFeed::Tick(const String& aCaptionProgress) noexcept {
  try {
    lblFeed->SetCaption(aCaptionProgress);
  } catch (...) {
    // As in Tick.
  }
  // Runs even when the caption failed, so the bar and the messages still advance.
  Tick();
}

void TfrmFeed::bbtCancelClick(TObject* /*Sender*/) { fCancelado = true; }

void TfrmFeed::FormDeactivate(TObject* /*Sender*/) {
  if (Visible()) BringToFront();
}
