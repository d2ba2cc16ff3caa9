#pragma once
// The framework's buttons: four pictures of their own drawn over the button (mouse over,
// enabled, mouse down, disabled) chosen by the hover and press state.
#include <memory>

#include "platform/ui/Buttons.h"

// The pictures and the hover/press state shared by both buttons.
class TNqButtonPictures {
 public:
  TNqButtonPictures();
  ~TNqButtonPictures();

  TPicture* ImageMouseOver() const { return mouseOver_.get(); }
  TPicture* ImageEnabled() const { return enabled_.get(); }
  TPicture* ImageMouseDown() const { return mouseDown_.get(); }
  TPicture* ImageDisabled() const { return disabled_.get(); }
  bool ButtonPressed = false;
  bool MouseOver = false;

  // The picture for the state (ImageEnabled standing in for an empty one); nullptr: none.
  TPicture* Choose(bool enabled) const;
  // Draws the chosen picture: left of the centred caption, or centred without caption; one
  // pixel right and down while pressed with the mouse over it.
  void Draw(TCanvas* canvas, bool enabled, int width, int height, const String& caption) const;

 private:
  std::unique_ptr<TPicture> mouseOver_, enabled_, mouseDown_, disabled_;
};

class TNqBitBtn : public TBitBtn {
 public:
  DARUZ_CLASS_NAME(TNqBitBtn)
  // Double-buffered, no pictures, AutoDisableInProcess off.
  explicit TNqBitBtn(TComponent* owner);

  TPicture* ImageMouseOver() const { return pictures_.ImageMouseOver(); }
  TPicture* ImageEnabled() const { return pictures_.ImageEnabled(); }
  TPicture* ImageMouseDown() const { return pictures_.ImageMouseDown(); }
  TPicture* ImageDisabled() const { return pictures_.ImageDisabled(); }
  // Setting a picture copies it (Assign) and repaints.
  void SetImageMouseOver(const TPicture* picture);
  void SetImageEnabled(const TPicture* picture);
  void SetImageMouseDown(const TPicture* picture);
  void SetImageDisabled(const TPicture* picture);
  bool ButtonPressed() const { return pictures_.ButtonPressed; }
  bool MouseOver() const { return pictures_.MouseOver; }

  // Disable the button while its click runs.
  bool AutoDisableInProcess() const { return autoDisableInProcess_; }
  void SetAutoDisableInProcess(bool value) { autoDisableInProcess_ = value; }
  // Counts "Click" with the usage analytics, then the platform's click. With
  // AutoDisableInProcess that click runs only for a cancel button or when the focus moves onto
  // the button (or it cannot take the focus at all): disabled, clicked, enabled again (also
  // when the click fails).
  void Click() override;

 protected:
  void Paint() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TNqButtonPictures pictures_;
  bool autoDisableInProcess_ = false;
};

class TNqSpeedButton : public TSpeedButton {
 public:
  DARUZ_CLASS_NAME(TNqSpeedButton)
  explicit TNqSpeedButton(TComponent* owner);

  TPicture* ImageMouseOver() const { return pictures_.ImageMouseOver(); }
  TPicture* ImageEnabled() const { return pictures_.ImageEnabled(); }
  TPicture* ImageMouseDown() const { return pictures_.ImageMouseDown(); }
  TPicture* ImageDisabled() const { return pictures_.ImageDisabled(); }
  void SetImageMouseOver(const TPicture* picture);
  void SetImageEnabled(const TPicture* picture);
  void SetImageMouseDown(const TPicture* picture);
  void SetImageDisabled(const TPicture* picture);
  bool ButtonPressed() const { return pictures_.ButtonPressed; }
  bool MouseOver() const { return pictures_.MouseOver; }
  // Counts "Click" with the usage analytics, then the platform's click.
  void Click() override;
  // Skip the platform's button drawing: only the picture is drawn.
  bool TransparentBackground() const { return transparentBackground_; }
  void SetTransparentBackground(bool value);

 protected:
  void Paint() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TNqButtonPictures pictures_;
  bool transparentBackground_ = false;
};
