#pragma once
// The common dialogs (open, save, font, colour). Headless, Execute builds a small modal form
// (TCommonDialogForm: for file dialogs an edit "edtFileName", then "btnCancel" and "btnOk") and
// runs it through the installed presenter. Cancel has the focus, so a presenter that answers
// with Enter cancels; OK takes the edited values. Main thread only.
#include <memory>

#include "platform/ui/Forms.h"

class TEdit;
class TCommonDialogForm;

class TCommonDialog : public TComponent {
 public:
  DARUZ_CLASS_NAME(TCommonDialog)
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}

  const String& Title() const { return title_; }
  void SetTitle(const String& value) { title_ = value; }
  // Shows the dialog; true when it was closed with OK.
  bool Execute();

 protected:
  friend class TCommonDialogForm;
  // The dialog's own controls on form (before its buttons), and what OK takes from them.
  virtual void BuildControls(TCommonDialogForm&) {}
  virtual void TakeValues(TCommonDialogForm&) {}
  // Values a presenter may change on the dialog itself: kept before showing, put back on Cancel.
  virtual void KeepValues() {}
  virtual void RestoreValues() {}

 private:
  String title_;
};

// The form a common dialog runs in; a presenter reaches the dialog through Dialog.
class TCommonDialogForm : public TForm {
 public:
  DARUZ_CLASS_NAME(TCommonDialogForm)
  explicit TCommonDialogForm(TCommonDialog* dialog);
  TCommonDialog* const Dialog;
  TEdit* edtFileName = nullptr;
};

class TOpenDialog : public TCommonDialog {
 public:
  DARUZ_CLASS_NAME(TOpenDialog)
  explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}
  // "caption|mask|caption|mask..."
  const String& Filter() const { return filter_; }
  void SetFilter(const String& value) { filter_ = value; }
  // Proposed before, chosen after Execute (the edit's text on OK).
  const String& FileName() const { return fileName_; }
  void SetFileName(const String& value) { fileName_ = value; }

 protected:
  void BuildControls(TCommonDialogForm& form) override;
  void TakeValues(TCommonDialogForm& form) override;

 private:
  String filter_;
  String fileName_;
};

class TSaveDialog : public TOpenDialog {
 public:
  DARUZ_CLASS_NAME(TSaveDialog)
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
};

class TFontDialog : public TCommonDialog {
 public:
  DARUZ_CLASS_NAME(TFontDialog)
  explicit TFontDialog(TComponent* owner);
  ~TFontDialog() override;
  // The font shown and chosen; a presenter changes it before pressing OK.
  TFont* Font() const { return font_.get(); }

 protected:
  void KeepValues() override;
  void RestoreValues() override;

 private:
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TFont> kept_;
};

class TColorDialog : public TCommonDialog {
 public:
  DARUZ_CLASS_NAME(TColorDialog)
  explicit TColorDialog(TComponent* owner) : TCommonDialog(owner) {}
  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }

 protected:
  void KeepValues() override { kept_ = color_; }
  void RestoreValues() override { color_ = kept_; }

 private:
  TColor color_ = clBlack;
  TColor kept_ = clBlack;
};
