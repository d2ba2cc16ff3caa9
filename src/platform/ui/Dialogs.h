#pragma once
// The system's common dialogs as components. Executing one is a request to the installed
// dialog presenter (Presenter.h), which answers for the user.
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
