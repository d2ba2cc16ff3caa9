/*
 * Answers modal forms and message boxes without a user and logs the answers as single lines. The
 * installed presenter sits in an atomic pointer, where null stands for the built-in one. For a
 * form, the default presenter gathers the buttons from the control tree, picks one, logs it and
 * clicks it; the form's modal result after the click decides what is returned.
 */
#include "platform/ui/Presenter.h"

#include <atomic>
#include <mutex>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

std::atomic<TDialogPresenter*> installed{nullptr};

TDefaultPresenter& DefaultPresenter() {
  static TDefaultPresenter presenter;
  return presenter;
}

std::mutex logMutex;
TPresenterLogProc& LogProc() {
  static TPresenterLogProc proc;
  return proc;
}

void CollectButtons(const TWinControl& parent, std::vector<TButton*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (auto* b = dynamic_cast<TButton*>(c)) out.push_back(b);
    if (auto* w = dynamic_cast<TWinControl*>(c)) CollectButtons(*w, out);
  }
}

}  // namespace

TDialogPresenter& CurrentPresenter() {
  TDialogPresenter* p = installed.load();
  return p ? *p : DefaultPresenter();
}

TDialogPresenter* SetPresenter(TDialogPresenter* presenter) { return installed.exchange(presenter); }

void SetPresenterLog(TPresenterLogProc proc) {
  std::lock_guard lock(logMutex);
  LogProc() = std::move(proc);
}

void WritePresenterLog(const String& line) {
  TPresenterLogProc proc;
  {
    // Only the copy is made under the lock. The mutex is not recursive, so a callback that logs or
    // replaces the callback itself would deadlock if it ran while the lock was held.
    std::lock_guard lock(logMutex);
    proc = LogProc();
  }
  if (proc) proc(line);
}

std::vector<TButton*> FormButtons(const TCustomForm& form) {
  std::vector<TButton*> buttons;
  CollectButtons(form, buttons);
  return buttons;
}

TButton* DefaultAnswerButton(const TCustomForm& form) {
  const std::vector<TButton*> buttons = FormButtons(form);
  // Without a visible, enabled cancel button such a form falls through to the normal order below.
  if (form.CancelWhenUnattended())
    for (TButton* b : buttons)
      if (b->Cancel() && b->Visible() && b->Enabled()) return b;
  // A focused button without a modal result is passed over, since clicking it need not close the
  // form.
  if (auto* focused = dynamic_cast<TButton*>(form.ActiveControl());
      focused && focused->ModalResult() != mrNone)
    return focused;
  for (TButton* b : buttons)
    if (b->Default() && b->Visible() && b->Enabled()) return b;
  for (TButton* b : buttons)
    if (b->Cancel() && b->Visible() && b->Enabled()) return b;
  return nullptr;
}

String OneLine(StringView text) {
  String out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      // CR LF counts as one break, so "a\r\nb" becomes "a b", while "a\n\nb" keeps two blanks.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out.push_back(u' ');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

TModalResult TDefaultPresenter::ShowModal(TCustomForm& form) {
  Application()->ProcessMessages();  // as the modal loop would, before waiting for input
  // A queued message may already have closed the form; then nothing is clicked or logged.
  if (form.ModalResult() != mrNone) return form.ModalResult();
  // While the application is terminating no button is clicked, and the result falls to mrCancel.
  TButton* button = Application()->Terminated() ? nullptr : DefaultAnswerButton(form);
  String line = form.Caption() + u": " + OneLine(form.PresentedMessage());
  const String details = form.PresentedDetails();
  if (!details.empty()) line += u" | " + OneLine(details);
  line += u" => " + (button ? StripHotkey(button->Caption()) : String(u"(fechar)"));
  WritePresenterLog(line);
  if (button) button->Click();
  return form.ModalResult() != mrNone ? form.ModalResult() : mrCancel;
}

bool TDialogPresenter::ExecuteSaveDialog(const TSaveDialog& dialog, String& fileName) {
  const String title = dialog.Title().empty() ? String(u"Salvar como") : dialog.Title();
  WritePresenterLog(title + u": " + OneLine(dialog.Filter()) + u" | " + OneLine(fileName) + u" => Cancel");
  return false;
}

bool TDialogPresenter::ExecuteCommonDialog(TCommonDialog& dialog) {
  WritePresenterLog((dialog.Title().empty() ? String(dialog.ClassName()) : dialog.Title()) + u" => Cancel");
  return false;
}

int TDefaultPresenter::MessageBox(const String& text, const String& caption, unsigned flags) {
  static const std::vector<int> kSets[] = {
      {IDOK}, {IDOK, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO}, {IDRETRY, IDCANCEL}};
  static const char16_t* kNames[] = {u"", u"OK", u"Cancel", u"Abort", u"Retry", u"Ignore", u"Yes", u"No"};
  // The low four bits choose the button set and bits 8 to 11 the default button. For flags 0x0124
  // the set is 4 (Yes, No) and the index 1, so the answer is IDNO, logged as "No". An unknown set
  // falls back to OK alone, and an index past the set to its first button.
  const unsigned set = flags & 0x0F;
  const std::vector<int>& buttons = set < 6 ? kSets[set] : kSets[0];
  std::size_t index = (flags >> 8) & 0x0F;
  if (index >= buttons.size()) index = 0;
  const int answer = buttons[index];
  WritePresenterLog(caption + u": " + OneLine(text) + u" => " + kNames[answer]);
  return answer;
}
