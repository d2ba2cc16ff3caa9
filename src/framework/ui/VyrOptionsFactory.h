#pragma once
// The answer controls of the survey balloon: one transparent radio button per option, or a row
// of stars, and the pictures they use.
#include <vector>

#include "framework/system/VyrPesquisa.h"
#include "platform/ui/ExtCtrls.h"
#include "framework/ui/NqRadioButton.h"

class TComponent;

// Builds the controls of one question and keeps which option was chosen.
class TReply : public TObject {
 public:
  DARUZ_CLASS_NAME(TReply)
  TReply() = default;

  // The chosen option's position in the question's options; -1 for none.
  int IndexSelected() const { return FIndexSelected; }
  // Where the next control goes; (-1, -1) before CreateOptions.
  TPoint LastPosition() const { return FLastPosition; }

  // The click handler of every option control: the control's tag is the option's position.
  virtual void ReplyClick(TObject* Sender);
  // Builds the controls in the area on AOwner (a windowed control, which owns them too). The
  // base only clears the choice.
  virtual void CreateOptions(TComponent* AOwner, TRect aRectArea, TPesquisaOptions* aOptions);

 protected:
  int FIndexSelected = -1;
  TPoint FLastPosition{-1, -1};
};

namespace VyrOptionsFactory {

// The framework's radio button on a transparent background: its caption is painted without
// filling the background, so the gradient behind it shows through (unless double-buffered).
class TNqRadioButton : public ::TNqRadioButton {
 public:
  DARUZ_CLASS_NAME(TNqRadioButton)
  explicit TNqRadioButton(TComponent* owner) : ::TNqRadioButton(owner) {}

 protected:
  void Paint() override;
};

}  // namespace VyrOptionsFactory

// One transparent radio button per option that is not "no opinion", 17 pixels apart.
class TReplyDescription : public TReply {
 public:
  DARUZ_CLASS_NAME(TReplyDescription)
  void CreateOptions(TComponent* AOwner, TRect aRectArea, TPesquisaOptions* aOptions) override;
  const std::vector<VyrOptionsFactory::TNqRadioButton*>& Buttons() const { return fButtons; }

 private:
  std::vector<VyrOptionsFactory::TNqRadioButton*> fButtons;  // owned by AOwner
};

// A row of 22 x 22 stars, one per option that is not "no opinion"; a click colours the stars up
// to the chosen one ("ESTRELA") and leaves the rest grey ("ESTRELA_PB").
class TReplyStars : public TReply {
 public:
  DARUZ_CLASS_NAME(TReplyStars)
  void ReplyClick(TObject* Sender) override;
  void CreateOptions(TComponent* AOwner, TRect aRectArea, TPesquisaOptions* aOptions) override;
  // By option position; nullptr where the option is "no opinion".
  const std::vector<TImage*>& Stars() const { return FStars; }

 private:
  void ShowStar(TImage* star, bool lit);

  TImage* FImgEstrela = nullptr;  // the last star made
  std::vector<TImage*> FStars;    // owned by AOwner
  TPesquisaOptions* FOptions = nullptr;
};

// The library's survey pictures: PNG "ESTRELA" and "ESTRELA_PB" (22 x 22, lit and grey) and the
// icon "FECHAR" (14 x 14). Registers each one that is not registered yet (a host may register
// its own first).
void RegisterSurveyPictures();
