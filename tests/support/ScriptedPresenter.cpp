/*
 * Plays a queue of scripted steps against the dialogs that come up during a test. The builder
 * methods append entries to steps_ and the presenter calls take them from the front, so one script
 * runs on across dialogs, including one opened from within a step of another. A dialog also leaves
 * a record in shown_ for the test to read afterwards. One that finds no fitting entry reports a
 * test failure instead of waiting for input. ScopedApplication gives such a test its own
 * application object and an empty message queue.
 */
#include "ScriptedPresenter.h"

#include <gtest/gtest.h>

#include "platform/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

namespace {

std::string Utf8(const String& s) { return StringToUtf8(s); }

ShownDialog Describe(const TCustomForm& form) {
  ShownDialog d;
  d.ClassName = form.ClassName();
  d.Caption = form.Caption();
  d.Message = form.PresentedMessage();
  d.Details = form.PresentedDetails();
  for (TButton* b : FormButtons(form))
    d.Buttons.push_back(ShownButton{b->Name(), b->Caption(), b->ModalResult(), b->Default(), b->Cancel()});
  if (TWinControl* focused = form.FocusedControl(); focused && focused != &form) d.Focused = focused->Name();
  return d;
}

}  // namespace

ScriptedPresenter& ScriptedPresenter::Press(StringView text) {
  // Copied, because the step runs later, when the caller's view may no longer be valid.
  const String wanted(text);
  return Do([wanted](TCustomForm& form) {
    // The button is looked up when the step runs, so it sees the form as the earlier steps left
    // it. The first visible match wins. Without a match the form stays open and takes the next
    // step.
    for (TButton* b : FormButtons(form)) {
      if (!b->Visible()) continue;
      if (SameText(b->Name(), wanted) || AnsiSameText(StripHotkey(b->Caption()), StripHotkey(wanted))) {
        b->SimulateClick();
        return;
      }
    }
    ADD_FAILURE() << "no button \"" << Utf8(wanted) << "\" on dialog \"" << Utf8(form.Caption()) << "\"";
  });
}

ScriptedPresenter& ScriptedPresenter::PressKey(std::uint16_t key, TShiftState shift) {
  return Do([key, shift](TCustomForm& form) { form.SimulateKey(key, shift); });
}

ScriptedPresenter& ScriptedPresenter::TypeChar(Char c, TShiftState shift) {
  return Do([c, shift](TCustomForm& form) { form.SimulateChar(c, shift); });
}

ScriptedPresenter& ScriptedPresenter::CloseBox() {
  return Do([](TCustomForm& form) { form.SimulateCloseBox(); });
}

// The step must not be empty: an entry without an action counts as an answer to a message box or
// save dialog.
ScriptedPresenter& ScriptedPresenter::Do(Step step) {
  steps_.push_back(Entry{.action = std::move(step)});
  return *this;
}

ScriptedPresenter& ScriptedPresenter::AnswerMessageBox(int id) {
  steps_.push_back(Entry{.answer = id});
  return *this;
}

ScriptedPresenter& ScriptedPresenter::AnswerSaveDialog(const String& fileName) {
  steps_.push_back(Entry{.saveDialog = true, .savePath = fileName});
  return *this;
}

ScriptedPresenter& ScriptedPresenter::CancelSaveDialog() {
  steps_.push_back(Entry{.saveDialog = true});
  return *this;
}

ScriptedPresenter& ScriptedPresenter::AnswerCommonDialog(std::function<void(TCommonDialog& dialog)> edit) {
  Entry entry;
  entry.commonDialog = true;
  entry.commonEdit = std::move(edit);
  steps_.push_back(std::move(entry));
  return *this;
}

ScriptedPresenter& ScriptedPresenter::CancelCommonDialog() {
  Entry entry;
  entry.commonDialog = true;
  steps_.push_back(std::move(entry));
  return *this;
}

bool ScriptedPresenter::ExecuteCommonDialog(TCommonDialog& dialog) {
  ShownDialog d;
  d.ClassName = dialog.ClassName();
  d.Caption = dialog.Title();
  d.Result = IDCANCEL;
  bool confirmed = false;
  if (steps_.empty() || !steps_.front().commonDialog) {
    ADD_FAILURE() << "no scripted answer for the dialog " << Utf8(dialog.ClassName());
  } else {
    // Taken off the queue before edit runs, so a dialog opened from within edit finds the next
    // entry at the front.
    Entry entry = std::move(steps_.front());
    steps_.pop_front();
    if (entry.commonEdit) {
      entry.commonEdit(dialog);
      confirmed = true;
      d.Result = IDOK;
    }
  }
  shown_.push_back(d);
  return confirmed;
}

TModalResult ScriptedPresenter::ShowModal(TCustomForm& form) {
  Application()->ProcessMessages();  // as the modal loop would: posted focus changes arrive
  // Kept as an index, not a reference: a step may open another dialog, whose record can make the
  // vector reallocate.
  const std::size_t index = shown_.size();
  shown_.push_back(Describe(form));
  while (form.ModalResult() == mrNone) {
    if (steps_.empty()) {
      ADD_FAILURE() << "no scripted step for dialog \"" << Utf8(form.Caption()) << "\": "
                    << Utf8(form.PresentedMessage());
      form.SetModalResult(mrCancel);
      break;
    }
    Entry entry = std::move(steps_.front());
    steps_.pop_front();
    // The unfitting entry is used up and the form tries the next one, unlike in MessageBox, which
    // leaves such an entry in the queue.
    if (!entry.action) {
      ADD_FAILURE() << "a message-box or save-dialog answer was scripted, but dialog \"" << Utf8(form.Caption())
                    << "\" came";
      continue;
    }
    entry.action(form);
    // Delivers what the step posted before the modal result is tested and the next step runs.
    Application()->ProcessMessages();
  }
  shown_[index].Result = form.ModalResult();
  return form.ModalResult();
}

int ScriptedPresenter::MessageBox(const String& text, const String& caption, unsigned flags) {
  ShownDialog d;
  d.IsMessageBox = true;
  d.Caption = caption;
  d.Message = text;
  d.Flags = flags;
  d.Result = IDCANCEL;
  if (steps_.empty() || steps_.front().action || steps_.front().saveDialog || steps_.front().commonDialog) {
    ADD_FAILURE() << "no scripted answer for message box \"" << Utf8(caption) << "\": " << Utf8(text);
  } else {
    d.Result = steps_.front().answer;
    steps_.pop_front();
  }
  shown_.push_back(d);
  return d.Result;
}

bool ScriptedPresenter::ExecuteSaveDialog(const TSaveDialog& dialog, String& fileName) {
  ShownDialog d;
  d.ClassName = dialog.ClassName();
  d.Caption = dialog.Title();
  d.Message = dialog.Filter();
  // The proposed path is recorded here, before a scripted answer overwrites fileName. A cancel
  // leaves fileName as it was.
  d.Details = fileName;
  d.Result = IDCANCEL;
  bool confirmed = false;
  if (steps_.empty() || !steps_.front().saveDialog) {
    ADD_FAILURE() << "no scripted answer for the save dialog: " << Utf8(dialog.Filter());
  } else {
    if (steps_.front().savePath) {
      fileName = *steps_.front().savePath;
      confirmed = true;
      d.Result = IDOK;
    }
    steps_.pop_front();
  }
  shown_.push_back(d);
  return confirmed;
}

const ShownDialog& ScriptedPresenter::Last() const {
  // Static, so the reference returned for an empty list stays valid.
  static const ShownDialog none;
  if (shown_.empty()) {
    ADD_FAILURE() << "no dialog was shown";
    return none;
  }
  return shown_.back();
}

// Messages left over from earlier are dropped before the new application is installed, so it does
// not receive them.
ScopedApplication::ScopedApplication() : application_(new TApplication(nullptr)) {
  DiscardPostedMessages();
  previous_ = SetApplication(application_);
}

ScopedApplication::~ScopedApplication() {
  // The previous application is put back before this one is freed. The queue is emptied last, to
  // catch messages posted during the freeing too.
  SetApplication(previous_);
  delete application_;
  DiscardPostedMessages();
}
