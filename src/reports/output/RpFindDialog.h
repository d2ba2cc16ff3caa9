#pragma once
// The find dialog of the preview window: a text, whole words, match case and the direction.
// It does not search: its find button hands the text and options to OnFind and tells the user
// when the handler found nothing. Non-modal (Show); it hides itself when another window becomes
// active, and keeps its settings between showings. Main thread only.
#include <functional>

#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TEdit;
class TLabel;
class TRadioGroup;
class TStrings;

enum TRpFindOption : unsigned {
  foWholeWords = 1u << 0,
  foMatchCase = 1u << 1,
  foFindBackward = 1u << 2,
};
// A set of TRpFindOption bits.
using TRpFindOptions = unsigned;

// Searches for Text; sets Found (false on entry) when it found a match.
using TRpOnFindEvent = std::function<void(TObject* Sender, const String& Text, TRpFindOptions Options, bool& Found)>;

class TfrmRpFindDialog : public TForm {
 public:
  DARUZ_CLASS_NAME(TfrmRpFindDialog)
  // A hidden dialog with an empty text, no options and the direction down.
  explicit TfrmRpFindDialog(TComponent* AOwner = nullptr);

  // The dialog's Text: the text of EditTextToFind (the form's own Text is its caption).
  const String& TextToFind() const;
  void SetTextToFind(const String& value);
  // From the two boxes and the direction (up is foFindBackward).
  TRpFindOptions Options() const;
  void SetOptions(TRpFindOptions value);
  int GetDirectionIndex() const;
  void SetDirectionIndex(int value);
  TStrings* GetDirectionItems() const;

  TRpOnFindEvent OnFind;

  // ---- handlers
  // OnFind under the hour-glass cursor (restored also when it raises); when nothing was found,
  // the not-found message.
  void BitBtnFindNextClick(TObject* Sender);
  // Closes (hides) the dialog.
  void BitBtnCancelClick(TObject* Sender);
  // Another window became active: closes (hides) the dialog.
  void FormDeactivate(TObject* Sender);

  // ---- the controls, owned by the dialog
  TLabel* LabelTextToFind = nullptr;
  TEdit* EditTextToFind = nullptr;
  TBitBtn* BitBtnFindNext = nullptr;
  TBitBtn* BitBtnCancel = nullptr;
  TCheckBox* CheckBoxWholeWords = nullptr;
  TCheckBox* CheckBoxMatchCase = nullptr;
  TRadioGroup* RadioGroupDirection = nullptr;

 private:
  void Init();
};
