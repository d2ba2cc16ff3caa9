#pragma once
// The survey balloon: a small borderless window at the lower right corner of the form a
// question belongs to, fading in and out in steps of 85 every 50 ms, with the title, the
// question, stars or options, a remarks box and the buttons "Enviar" and, where the question
// has a "no opinion" option, "Não Opinar". Answering sends through TSendVyr and records the
// answer through TClientVyr. Main thread only.
#include <functional>
#include <memory>

#include "framework/system/VyrPesquisa.h"
#include "platform/ui/Forms.h"

class TApplication;
class TImage;
class TLabel;
class TMemo;
class TNqBitBtn;
class TNqCheckBox;
class TNqDegrade;
class TReply;
class TStringList;
class TTimer;

using TOnNaoExibirNovamenteClick = std::function<void(TObject* Sender, bool NaoExibirNovamente)>;

class TPopUpBalloon : public TCustomForm {
 public:
  DARUZ_CLASS_NAME(TPopUpBalloon)
  // Builds the window: gradient panel, close image, title and text labels, fade and position
  // timers. Takes over the application's activation event (showing the balloon again) and, when
  // the owner is a form, the owner's (restarting the fade); both are given back when the
  // balloon goes. Becomes the process-wide balloon.
  TPopUpBalloon(TComponent* AOwner, int Dummy = 0);
  ~TPopUpBalloon() override;

  // Fills the window from the question, once.
  void PreparePopUpNews();

  TPesquisa* Pesquisa() const { return FPesquisa; }
  // Not owned: the survey client keeps its questions.
  void SetPesquisa(TPesquisa* Value) { FPesquisa = Value; }
  const TSysInformation& SysInformation() const { return FSysInformation; }
  void SetSysInformation(const TSysInformation& Value) { FSysInformation = Value; }
  // Adds the "Não exibir novamente." box; clicking it raises OnNaoExibirNovamenteChecked.
  bool CheckBoxNaoExibirNovamente() const { return FCheckBoxNaoExibirNovamente; }
  void SetCheckBoxNaoExibirNovamente(bool Value);
  std::function<void()> MethodCallPopUp;  // kept only
  TOnNaoExibirNovamenteClick OnNaoExibirNovamenteChecked;

  // The opacity (0-255) and whether the fade-in completed.
  int AlphaBlendValue() const;
  bool FullyShown() const { return FTaVisivel; }

  // The parts, for presenters and tests.
  TNqDegrade* Degrade() const { return FDegrade; }
  TLabel* TitleLabel() const { return FlblTitle; }
  TLabel* TextLabel() const { return FlblText; }
  TLabel* StarsLabel() const { return FLabelStars; }
  TLabel* SugestaoLabel() const { return FLabelSugestao; }
  TImage* CloseImage() const { return FIconClose; }
  TMemo* Memo() const { return FMemoSugestao; }
  TNqBitBtn* ButtonEnviar() const { return FButtonEnviar; }
  TNqBitBtn* ButtonNaoOpinar() const { return FButtonNaoOpinar; }
  TNqCheckBox* NaoExibirNovamenteBox() const { return FNaoExibirNovamente; }
  TReply* Reply() const { return FReply.get(); }
  TTimer* FadeTimer() const { return FTimeAlphaBlend; }
  TTimer* PositionTimer() const { return FTimeRefreshPositionOwner; }

  // The title and the question, for presenters.
  String PresentedMessage() const override;

 protected:
  // Starts the fade.
  void DoShow() override;
  // Stops both timers: a closed balloon stays hidden.
  void DoClose(TCloseAction& action) override;
  // The frame around the gradient panel.
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend void ShowSurveyBalloon(TComponent*, const TSysInformation&, TPesquisa*);
  void FadeStep();
  void PositionStep();
  void Answer(int OptionId);
  void CloseAndRelease();

  TTimer* FTimeAlphaBlend = nullptr;
  TTimer* FTimeRefreshPositionOwner = nullptr;
  bool FTaVisivel = false;
  TNqDegrade* FDegrade = nullptr;
  TLabel* FlblTitle = nullptr;
  TLabel* FlblText = nullptr;
  TLabel* FlblNaoExibirNovamente = nullptr;
  TNqCheckBox* FNaoExibirNovamente = nullptr;
  TImage* FIconClose = nullptr;
  TLabel* FLabelSugestao = nullptr;
  TLabel* FLabelStars = nullptr;
  TMemo* FMemoSugestao = nullptr;
  TNqBitBtn* FButtonEnviar = nullptr;
  TNqBitBtn* FButtonNaoOpinar = nullptr;
  std::unique_ptr<TReply> FReply;
  bool FPrepared = false;
  TPoint FOldPos{-1, -1};
  bool FCheckBoxNaoExibirNovamente = false;
  TPesquisa* FPesquisa = nullptr;
  TSysInformation FSysInformation;
  TVyrInformation FVyrInformation;
  std::unique_ptr<TStringList> fRemarks;  // FVyrInformation.FObsVyr
  // The events taken over run the balloon's actions only while this is true.
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
  TApplication* fApplication = nullptr;  // cleared when it goes (free notification)
  TCustomForm* fOwnerForm = nullptr;     // likewise
};

// Creates the balloon owned by AOwner, gives it the information and the question, prepares it
// and shows it modally (starting invisible at opacity 0); a balloon closed by its close image
// or by a sent answer is released afterwards.
void ShowSurveyBalloon(TComponent* AOwner, const TSysInformation& SysInformation, TPesquisa* Pesquisa);
// The balloon that exists now, or nullptr.
TPopUpBalloon* CurrentSurveyBalloon();
