#pragma once
// A dialog presenter for tests: it records every dialog and message box shown, and answers them
// with scripted actions (pressing buttons or keys, the close box, any step on the form).
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Presenter.h"

struct ShownButton {
  String Name;
  String Caption;
  TModalResult ModalResult = mrNone;
  bool Default = false;
  bool Cancel = false;
};

// Save-file dialogs: ClassName "TSaveDialog", Caption its title, Message its filter, Details the
// path it opened with.
struct ShownDialog {
  bool IsMessageBox = false;
  String ClassName;
  String Caption;
  String Message;
  String Details;
  std::vector<ShownButton> Buttons;
  // Name of the focused control when the dialog came up.
  String Focused;
  unsigned Flags = 0;  // message boxes
  int Result = 0;
};

class ScriptedPresenter final : public TDialogPresenter {
 public:
  using Step = std::function<void(TCustomForm& form)>;

  // Steps are taken in order, across dialogs: a modal form takes steps until it has a modal
  // result; a message box takes one answer. A dialog that finds no step fails the test and is
  // answered as the close box (mrCancel / IDCANCEL).
  // Clicks the visible button whose name or caption (without "&", any case) is text; a missing
  // button fails the test.
  ScriptedPresenter& Press(StringView text);
  ScriptedPresenter& PressKey(std::uint16_t key, TShiftState shift = 0);
  ScriptedPresenter& TypeChar(Char c, TShiftState shift = 0);
  ScriptedPresenter& CloseBox();
  ScriptedPresenter& Do(Step step);
  ScriptedPresenter& AnswerMessageBox(int id);
  // A save-file dialog takes one answer: the path the user confirms, or a cancel.
  ScriptedPresenter& AnswerSaveDialog(const String& fileName);
  ScriptedPresenter& CancelSaveDialog();
  // An open-file, font or colour dialog takes one answer: edit changes the dialog's values and
  // the user confirms, or a cancel. Shown as ClassName and Caption the dialog's title.
  ScriptedPresenter& AnswerCommonDialog(std::function<void(TCommonDialog& dialog)> edit);
  ScriptedPresenter& CancelCommonDialog();

  TModalResult ShowModal(TCustomForm& form) override;
  int MessageBox(const String& text, const String& caption, unsigned flags) override;
  bool ExecuteSaveDialog(const TSaveDialog& dialog, String& fileName) override;
  bool ExecuteCommonDialog(TCommonDialog& dialog) override;

  const std::vector<ShownDialog>& Shown() const { return shown_; }
  // The last dialog shown (fails the test and returns an empty record when none was).
  const ShownDialog& Last() const;
  int PendingSteps() const { return static_cast<int>(steps_.size()); }

 private:
  struct Entry {
    Step action{};    // empty for a message-box or save-dialog answer
    int answer = 0;
    bool saveDialog = false;
    std::optional<String> savePath{};  // none: the save dialog is cancelled
    bool commonDialog = false;
    std::function<void(TCommonDialog&)> commonEdit{};  // empty: the dialog is cancelled
  };
  std::deque<Entry> steps_;
  std::vector<ShownDialog> shown_;
};

// Installs a presenter while it lives; restores the previous one.
class ScopedPresenter {
 public:
  explicit ScopedPresenter(TDialogPresenter& presenter) : previous_(SetPresenter(&presenter)) {}
  ~ScopedPresenter() { SetPresenter(previous_); }
  ScopedPresenter(const ScopedPresenter&) = delete;
  ScopedPresenter& operator=(const ScopedPresenter&) = delete;

 private:
  TDialogPresenter* previous_;
};

// Installs a fresh application object while it lives, with an empty message queue; on
// destruction frees it (and the forms it owns), empties the queue and restores the previous one.
class ScopedApplication {
 public:
  ScopedApplication();
  ~ScopedApplication();
  ScopedApplication(const ScopedApplication&) = delete;
  ScopedApplication& operator=(const ScopedApplication&) = delete;
  TApplication* operator->() const { return application_; }
  TApplication* Get() const { return application_; }

 private:
  TApplication* application_;
  TApplication* previous_;
};
