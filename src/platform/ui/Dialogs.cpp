/*
 * Runs dialogs through the current presenter: saving edits a copy and commits it on confirmation,
 * while common dialogs are changed in place and rolled back on cancel.
 */
#include "platform/ui/Dialogs.h"

#include "platform/FileUtils.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Presenter.h"

bool TSaveDialog::Execute() {
  String chosen = fileName_;
  if (!CurrentPresenter().ExecuteSaveDialog(*this, chosen)) return false;
  // With either "pdf" or ".pdf" as default, "report" becomes "report.pdf".
  if (!defaultExt_.empty() && ExtractFileExt(chosen).empty())
    chosen += defaultExt_.front() == u'.' ? defaultExt_ : u"." + defaultExt_;
  fileName_ = chosen;
  return true;
}

bool TCommonDialog::Execute() {
  KeepValues();
  if (CurrentPresenter().ExecuteCommonDialog(*this)) return true;
  RestoreValues();
  return false;
}

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), font_(std::make_unique<TFont>()) {}
// Defined here because unique_ptr needs the complete TFont, which the header only declares.
TFontDialog::~TFontDialog() = default;

void TFontDialog::KeepValues() {
  kept_ = std::make_unique<TFont>();
  kept_->Assign(font_.get());
}

void TFontDialog::RestoreValues() {
  // Copies into the existing font, so pointers obtained from Font() stay valid.
  if (kept_) font_->Assign(kept_.get());
}
