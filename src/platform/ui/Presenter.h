#pragma once
// Dialog presenters: every modal form and message box is shown through the installed presenter.
// The default presenter is non-interactive: it answers at once with the dialog's default (or
// cancel) button and writes what it answered to the session log.
#include <functional>

#include "platform/ui/Controls.h"

class TCustomForm;
class TButton;
class TSaveDialog;
class TCommonDialog;

class TDialogPresenter {
 public:
  virtual ~TDialogPresenter() = default;
  // Runs form, which is shown and modal, until it has a modal result: by acting on it (pressing
  // its buttons or keys) or by returning the result to close it with.
  virtual TModalResult ShowModal(TCustomForm& form) = 0;
  // A system message box (MB_* flags); returns the chosen button's IDOK, IDCANCEL, ...
  virtual int MessageBox(const String& text, const String& caption, unsigned flags) = 0;
  // The system's save-file dialog for dialog (its title, filter, default extension and
  // starting path in fileName): true when the user confirmed a file, whose path is then in
  // fileName. The base answers Cancel at once and writes that to the presenter log.
  virtual bool ExecuteSaveDialog(const TSaveDialog& dialog, String& fileName);
  // The system's open-file, font or colour dialog: the presenter may change the dialog's
  // values as the user would; true when the user confirmed. The base answers Cancel at once and
  // writes that to the presenter log.
  virtual bool ExecuteCommonDialog(TCommonDialog& dialog);
};

class TDefaultPresenter : public TDialogPresenter {
 public:
  // Processes the queued messages (as a modal loop would), then clicks the button that Enter
  // would press (the focused button with a modal result, else the default button), else the
  // cancel button; with none of them the answer is mrCancel, as from the close box.
  TModalResult ShowModal(TCustomForm& form) override;
  // The default button of the flags' button set.
  int MessageBox(const String& text, const String& caption, unsigned flags) override;
};

// The installed presenter (a TDefaultPresenter until one is installed).
TDialogPresenter& CurrentPresenter();
// Installs a presenter (nullptr: the default one); the caller keeps ownership. Returns the
// previous one.
TDialogPresenter* SetPresenter(TDialogPresenter* presenter);

// Where the default presenter writes its lines (the framework points it at the session log);
// empty: nowhere.
using TPresenterLogProc = std::function<void(const String& line)>;
void SetPresenterLog(TPresenterLogProc proc);
void WritePresenterLog(const String& line);

// ---- helpers for presenters
// The buttons on form (depth first, in child order).
std::vector<TButton*> FormButtons(const TCustomForm& form);
// The button Enter would press, else the cancel button (the cancel button first for a form that
// cancels when unattended); nullptr when none.
TButton* DefaultAnswerButton(const TCustomForm& form);
// One-line form of a text for log lines: line breaks become blanks.
String OneLine(StringView text);
