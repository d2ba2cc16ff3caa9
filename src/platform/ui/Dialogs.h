#pragma once
// The system's common dialogs as components. Executing one is a request to the installed
// dialog presenter (Presenter.h), which answers for the user.
#include <memory>

#include "platform/Component.h"

// The save-file dialog: the user picks or types the path of a file to write.
class TSaveDialog : public TComponent {
 public:
  DARUZ_CLASS_NAME(TSaveDialog)
  explicit TSaveDialog(TComponent* owner) : TComponent(owner) {}

  // The path shown when the dialog opens; the chosen path after a confirmed Execute.
  const String& FileName() const { return fileName_; }
  void SetFileName(const String& value) { fileName_ = value; }
  // File types as description "|" pattern pairs joined by "|" ("PDF (*.pdf)|*.pdf").
  const String& Filter() const { return filter_; }
  void SetFilter(const String& value) { filter_ = value; }
  // Added to a chosen name that has no extension (with or without its dot).
  const String& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const String& value) { defaultExt_ = value; }
  const String& Title() const { return title_; }
  void SetTitle(const String& value) { title_ = value; }

  // Asks the presenter; true when the user confirmed a file (FileName holds its path, with
  // DefaultExt added when it had no extension); false leaves FileName as it was.
  bool Execute();

 private:
  String fileName_;
  String filter_;
  String defaultExt_;
  String title_;
};

class TFont;

// The open-file, font and colour dialogs: Execute asks the presenter (ExecuteCommonDialog),
// which changes the dialog's values as the user would and confirms or cancels; a cancelled
// dialog keeps the values it had.
class TCommonDialog : public TComponent {
 public:
  DARUZ_CLASS_NAME(TCommonDialog)
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}

  const String& Title() const { return title_; }
  void SetTitle(const String& value) { title_ = value; }
  // True when the user confirmed.
  bool Execute();

 protected:
  // The values a presenter may change: kept before asking, put back on Cancel.
  virtual void KeepValues() {}
  virtual void RestoreValues() {}

 private:
  String title_;
};

class TOpenDialog : public TCommonDialog {
 public:
  DARUZ_CLASS_NAME(TOpenDialog)
  explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}
  // File types as description "|" pattern pairs joined by "|".
  const String& Filter() const { return filter_; }
  void SetFilter(const String& value) { filter_ = value; }
  // The path shown when the dialog opens; the chosen path after a confirmed Execute.
  const String& FileName() const { return fileName_; }
  void SetFileName(const String& value) { fileName_ = value; }

 protected:
  void KeepValues() override { kept_ = fileName_; }
  void RestoreValues() override { fileName_ = kept_; }

 private:
  String filter_;
  String fileName_;
  String kept_;
};

class TFontDialog : public TCommonDialog {
 public:
  DARUZ_CLASS_NAME(TFontDialog)
  explicit TFontDialog(TComponent* owner);
  ~TFontDialog() override;
  // The font shown and chosen.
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
  // Platform colour value shown and chosen.
  int Color() const { return color_; }
  void SetColor(int value) { color_ = value; }

 protected:
  void KeepValues() override { kept_ = color_; }
  void RestoreValues() override { color_ = kept_; }

 private:
  int color_ = 0;
  int kept_ = 0;
};
