#pragma once
// Standard controls: labels, buttons, check boxes, radio buttons, edits, memos and list boxes.
#include <memory>

#include "platform/StringList.h"
#include "platform/ui/Controls.h"

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomLabel : public TGraphicControl {
 public:
  DARUZ_CLASS_NAME(TCustomLabel)
  explicit TCustomLabel(TComponent* owner);

  // With AutoSize (default on) the label fits its text whenever the text, font or wrapping
  // changes: on one line, or wrapped at its current width with WordWrap.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; Invalidate(); }
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout value) { layout_ = value; Invalidate(); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; Invalidate(); }
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value) { showAccelChar_ = value; Invalidate(); }
  // The control its accelerator focuses.
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);
  // Its accelerator focuses FocusControl (when that can take the focus).
  bool DialogChar(Char c) override;

 protected:
  void Paint() override;
  void TextChanged() override;
  void FontChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  void AdjustBounds();
  unsigned DrawTextFormat() const;

 private:
  bool autoSize_ = true;
  bool wordWrap_ = false;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
 public:
  DARUZ_CLASS_NAME(TLabel)
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

class TButtonControl : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TButtonControl)
  explicit TButtonControl(TComponent* owner);
  // Space presses the button as a mouse click would.
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
};

class TButton : public TButtonControl {
 public:
  DARUZ_CLASS_NAME(TButton)
  explicit TButton(TComponent* owner);

  // Enter presses the default button unless another button has the focus.
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  // Escape presses the cancel button.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  // Sets the parent form's ModalResult to the button's (when not mrNone), then OnClick.
  void Click() override;
  bool DialogChar(Char c) override;
  bool DialogKey(std::uint16_t key, TShiftState shift) override;

 protected:
  void Paint() override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
};

class TCustomCheckBox : public TButtonControl {
 public:
  DARUZ_CLASS_NAME(TCustomCheckBox)
  explicit TCustomCheckBox(TComponent* owner);

  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  // A change of state fires OnClick.
  void SetState(TCheckBoxState value);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value) { allowGrayed_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  bool DialogChar(Char c) override;

 protected:
  // The user's toggle: unchecked -> checked -> (grayed when allowed) -> unchecked.
  virtual void Toggle();
  void MouseClick() override { Toggle(); }

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
 public:
  DARUZ_CLASS_NAME(TCheckBox)
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// Checking a radio button unchecks the other radio buttons of its parent; a checked button is
// a tab stop, an unchecked one is not.
class TRadioButton : public TButtonControl {
 public:
  DARUZ_CLASS_NAME(TRadioButton)
  explicit TRadioButton(TComponent* owner);

  bool Checked() const { return checked_; }
  // Becoming checked fires OnClick.
  void SetChecked(bool value);
  bool DialogChar(Char c) override;

 protected:
  void MouseClick() override { SetChecked(true); }

 private:
  bool checked_ = false;
};

class TCustomEdit : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TCustomEdit)
  explicit TCustomEdit(TComponent* owner);

  bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool value) { readOnly_ = value; }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value) { maxLength_ = value; }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  bool WantsKey(std::uint16_t key, TShiftState shift) const override;
  bool WantsChars() const override { return true; }

  // ---- caret and selection (0-based positions in UTF-16 units). Setting the text puts the
  // caret after its end with nothing selected.
  int SelStart() const { return selStart_; }
  // Moves the caret (clamped to the text) and selects nothing.
  void SetSelStart(int value);
  int SelLength() const { return selLength_; }
  // Selects from SelStart on (clamped to the text).
  void SetSelLength(int value);
  String SelText() const;
  void SelectAll();

  // Left, Right, Home and End move the caret (with Shift they extend the selection); Delete
  // removes the selection or the character after the caret unless read-only.
  void KeyDown(std::uint16_t& key, TShiftState shift) override;

  TNotifyEvent OnChange;

 protected:
  // The text changed (fires OnChange).
  virtual void Change();
  void TextChanged() override;
  // Typed characters edit the text unless read-only: Backspace deletes the selection or the
  // character before the caret, other characters from blank up replace the selection (within
  // MaxLength).
  void KeyPress(Char& key) override;
  // Sets the text, then the caret (nothing selected).
  void ReplaceText(const String& text, int caret);

 private:
  bool readOnly_ = false;
  int maxLength_ = 0;
  bool modified_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
  int anchor_ = 0;  // the fixed end of a selection made with Shift and the arrows
};

class TEdit : public TCustomEdit {
 public:
  DARUZ_CLASS_NAME(TEdit)
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// An edit whose text follows an edit mask (the mask language of ApplyEditMask). While a mask
// is set the text holds one character per mask position: literals as they stand, input
// positions typed or blank (the mask's blank character). Typing fills the input position at or
// after the caret and skips literals; a character that does not fit beeps and is dropped.
class TMaskEdit : public TCustomEdit {
 public:
  DARUZ_CLASS_NAME(TMaskEdit)
  explicit TMaskEdit(TComponent* owner) : TCustomEdit(owner) {}
  const String& EditMask() const { return editMask_; }
  // A new mask formats the current text with it (ApplyEditMask); the empty mask leaves it.
  void SetEditMask(const String& value);
  bool IsMasked() const { return !editMask_.empty(); }
  // The text as shown, literals and blanks included.
  const String& EditText() const { return Text(); }
  // The characters typed into the input positions, blanks left out (the text without a mask).
  String TextWithoutLiterals() const;
  // The text as the mask keeps it: with its literals when the mask saves them, else without
  // (the text without a mask).
  String MaskedText() const;
  // Every input position holds a typed character (true without a mask).
  bool IsMaskComplete() const;

 protected:
  void KeyPress(Char& key) override;

 private:
  String editMask_;
};

// A multi-line edit. Its Text is its lines joined by CR LF (no line break after the last).
class TCustomMemo : public TCustomEdit {
 public:
  DARUZ_CLASS_NAME(TCustomMemo)
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TStrings* Lines() const { return lines_.get(); }
  void SetText(const String& value) override;
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value) { scrollBars_ = value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool value) { wantReturns_ = value; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool value) { wantTabs_ = value; }
  bool WantsKey(std::uint16_t key, TShiftState shift) const override;

 private:
  void LinesChanged();
  std::unique_ptr<TStringList> lines_;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  bool syncing_ = false;
};

class TMemo : public TCustomMemo {
 public:
  DARUZ_CLASS_NAME(TMemo)
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

class TCustomListBox : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TCustomListBox)
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  TStrings* Items() const { return items_.get(); }
  // -1 when no item is selected; out-of-range values select none.
  int ItemIndex() const;
  void SetItemIndex(int value);
  bool WantsKey(std::uint16_t key, TShiftState shift) const override;

 private:
  std::unique_ptr<TStringList> items_;
  int itemIndex_ = -1;
};

class TListBox : public TCustomListBox {
 public:
  DARUZ_CLASS_NAME(TListBox)
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};
