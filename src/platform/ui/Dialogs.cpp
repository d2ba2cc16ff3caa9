#include "platform/ui/Dialogs.h"

#include "platform/FileUtils.h"
#include "platform/ui/Presenter.h"

bool TSaveDialog::Execute() {
  String chosen = fileName_;
  if (!CurrentPresenter().ExecuteSaveDialog(*this, chosen)) return false;
  if (!defaultExt_.empty() && ExtractFileExt(chosen).empty())
    chosen += defaultExt_.front() == u'.' ? defaultExt_ : u"." + defaultExt_;
  fileName_ = chosen;
  return true;
}
