/*
 * Turns keys, accelerators and property changes into state, repaints and events for the standard
 * controls. Key handlers call the inherited handler first and then act on the key it leaves, so
 * code run there can change or cancel it. Edits send their typed changes through ReplaceText, and
 * the text change notification resets the caret before OnChange fires. The mask edit replaces
 * plain typing with position-by-position filling, and the memo keeps its line list and its text in
 * step under a guard flag.
 */
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cstdlib>

#include "platform/EditMask.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

// ---------------------------------------------------------------- labels

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (wordWrap_ == value) return;
  wordWrap_ = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
  // The registration moves with the pointer: the old control is released first, and the new one
  // will report its destruction to Notification.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = control;
  if (control) control->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // Without this, DialogChar would use a destroyed control.
  if (operation == opRemove && static_cast<TComponent*>(focusControl_) == component) focusControl_ = nullptr;
}

unsigned TCustomLabel::DrawTextFormat() const {
  unsigned format = DT_EXPANDTABS;
  if (wordWrap_) format |= DT_WORDBREAK;
  if (!showAccelChar_) format |= DT_NOPREFIX;
  if (alignment_ == taCenter) format |= DT_CENTER;
  else if (alignment_ == taRightJustify) format |= DT_RIGHT;
  return format;
}

void TCustomLabel::AdjustBounds() {
  // No fitting while the component is loading, so property setters called then leave the bounds
  // alone.
  if (!autoSize_ || HasState(csLoading)) return;
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  // A wrapped label offers its current width as the limit. DT_CALCRECT makes DrawText write the
  // measured size into r instead of drawing.
  TRect r = Rect(0, 0, wordWrap_ ? Width() : 0, 0);
  canvas->DrawText(Caption(), r, DrawTextFormat() | DT_CALCRECT);
  int left = Left();
  // Keeps the aligned edge or centre in place. A label at left 10 that shrinks from 65 to 40 wide
  // moves to 35 when right-aligned and to 22 when centred.
  if (alignment_ == taRightJustify) left += Width() - r.Width();
  else if (alignment_ == taCenter) left += (Width() - r.Width()) / 2;
  SetBounds(left, Top(), r.Width(), r.Height());
}

void TCustomLabel::TextChanged() {
  TGraphicControl::TextChanged();
  AdjustBounds();
}

void TCustomLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

void TCustomLabel::Paint() {
  TCanvas* canvas = Canvas();
  if (!transparent_) canvas->FillRect(ClientRect());
  canvas->Brush()->SetStyle(bsClear);
  TRect r = ClientRect();
  canvas->DrawText(Caption(), r, DrawTextFormat());
}

bool TCustomLabel::DialogChar(Char c) {
  if (!focusControl_ || !Enabled() || !showAccelChar_ || !IsAccel(c, Caption())) return false;
  if (focusControl_->CanFocus()) focusControl_->SetFocus();
  // The accelerator counts as handled even when the target could not take the focus.
  return true;
}

// ---------------------------------------------------------------- buttons

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TButtonControl::KeyDown(std::uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  // Modifiers rule the press out. Clearing the key marks it as used, and MouseClick is virtual, so
  // the same key toggles a check box and checks a radio button.
  if (key == VK_SPACE && shift == 0) {
    key = 0;
    MouseClick();
  }
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

void TButton::Click() {
  // Stored before the inherited Click, so a handler run there sees the result and can still
  // replace it.
  if (modalResult_ != mrNone)
    if (TCustomForm* form = ParentForm()) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

bool TButton::DialogChar(Char c) {
  if (!IsAccel(c, Caption()) || !CanFocus()) return false;
  Click();
  return true;
}

bool TButton::DialogKey(std::uint16_t key, TShiftState shift) {
  if (shift != 0 || !CanFocus()) return false;
  bool press = false;
  if (key == VK_ESCAPE) {
    press = cancel_;
  } else if (key == VK_RETURN) {
    TCustomForm* form = ParentForm();
    auto* focusedButton = form ? dynamic_cast<TButton*>(form->ActiveControl()) : nullptr;
    // When any TButton is active, only that one answers Enter, and the default button declines.
    // With an edit active, the cast gives null and default_ decides.
    press = focusedButton ? focusedButton == this : default_;
  }
  if (!press) return false;
  Click();
  return true;
}

void TButton::Paint() {
  TCanvas* canvas = Canvas();
  canvas->FillRect(ClientRect());
  canvas->Brush()->SetStyle(bsClear);
  TRect r = ClientRect();
  canvas->DrawText(Caption(), r, DT_CENTER | DT_SINGLELINE);
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCustomCheckBox::SetState(TCheckBoxState value) {
  // Setting the current state again does nothing, which also stops a click handler that repeats
  // the value from recursing. The new state is stored before Click, so the handler reads it.
  if (state_ == value) return;
  state_ = value;
  Invalidate();
  Click();
}

void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(allowGrayed_ ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
  }
}

bool TCustomCheckBox::DialogChar(Char c) {
  if (!IsAccel(c, Caption()) || !CanFocus()) return false;
  SetFocus();
  // Focus is checked again after SetFocus because the request may not have succeeded; the
  // accelerator is consumed either way.
  if (Focused()) Toggle();
  return true;
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  // Overrides the tab stop set by the base constructor, since a new radio button is unchecked.
  SetTabStop(false);
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool value) {
  if (checked_ == value) return;
  checked_ = value;
  SetTabStop(value);
  Invalidate();
  // Unchecking ends here, so the calls made on the siblings below neither loop over the parent
  // again nor fire Click. Only the newly checked button clicks, after the others are cleared.
  if (!value) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
        other->SetChecked(false);
  }
  Click();
}

bool TRadioButton::DialogChar(Char c) {
  if (!IsAccel(c, Caption()) || !CanFocus()) return false;
  SetFocus();
  if (Focused()) SetChecked(true);
  return true;
}

// ---------------------------------------------------------------- edits

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

bool TCustomEdit::WantsKey(std::uint16_t key, TShiftState) const {
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
    case VK_BACK:
      return true;
    default:
      return false;
  }
}

void TCustomEdit::Change() { FireEvent(OnChange, this); }

void TCustomEdit::TextChanged() {
  // The caret and selection are reset before the inherited call and Change, so handlers never see
  // positions left over from a longer text.
  selStart_ = anchor_ = static_cast<int>(Text().size());
  selLength_ = 0;
  TWinControl::TextChanged();
  modified_ = true;
  Change();
}

void TCustomEdit::SetSelStart(int value) {
  selStart_ = anchor_ = std::clamp(value, 0, static_cast<int>(Text().size()));
  selLength_ = 0;
}

void TCustomEdit::SetSelLength(int value) {
  // The limit is what remains after the start: in a text of 5 with start 3, asking for 10 selects
  // 2.
  selLength_ = std::clamp(value, 0, static_cast<int>(Text().size()) - selStart_);
  anchor_ = selStart_;
}

String TCustomEdit::SelText() const {
  return Text().substr(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_));
}

void TCustomEdit::SelectAll() {
  // The start goes first: it clears the selection, and the length is clamped against it.
  SetSelStart(0);
  SetSelLength(static_cast<int>(Text().size()));
}

void TCustomEdit::ReplaceText(const String& text, int caret) {
  SetText(text);
  // Must follow SetText, whose change notification puts the caret at the end. OnChange therefore
  // runs before the caret reaches its final place, and the clamp covers a handler that shortened
  // the text.
  SetSelStart(caret);
}

void TCustomEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  const int size = static_cast<int>(Text().size());
  // The caret is the end of the selection away from the anchor. With anchor 5, the first
  // Shift+Left gives start 4 and length 1; the caret is then 4, so the next gives start 3 and
  // length 2.
  const int caret = selStart_ == anchor_ ? selStart_ + selLength_ : selStart_;
  int target = -1;
  switch (key) {
    // Without Shift, an arrow collapses a selection to its edge instead of stepping: with 2 to 5
    // selected, Left goes to 2 and Right to 5.
    case VK_LEFT: target = selLength_ > 0 && !(shift & ssShift) ? selStart_ : std::max(0, caret - 1); break;
    case VK_RIGHT:
      target = selLength_ > 0 && !(shift & ssShift) ? selStart_ + selLength_ : std::min(size, caret + 1);
      break;
    case VK_HOME: target = 0; break;
    case VK_END: target = size; break;
    case VK_DELETE:
      if (readOnly_) return;
      if (selLength_ > 0) {
        ReplaceText(Text().substr(0, selStart_) + Text().substr(selStart_ + selLength_), selStart_);
      } else if (selStart_ < size) {
        ReplaceText(Text().substr(0, selStart_) + Text().substr(selStart_ + 1), selStart_);
      }
      return;
    default: return;
  }
  if (shift & ssShift) {
    // The anchor stays put, so the selection can shrink and grow again on its other side.
    selStart_ = std::min(anchor_, target);
    selLength_ = std::abs(target - anchor_);
  } else {
    SetSelStart(target);
  }
}

void TCustomEdit::KeyPress(Char& key) {
  TWinControl::KeyPress(key);
  if (key == 0 || readOnly_) return;
  const String& text = Text();
  const int start = selStart_;
  if (key == u'\b') {
    if (selLength_ > 0) {
      ReplaceText(text.substr(0, start) + text.substr(start + selLength_), start);
    } else if (start > 0) {
      ReplaceText(text.substr(0, start - 1) + text.substr(start), start - 1);
    }
  } else if (key >= u' ' &&
             (maxLength_ <= 0 || static_cast<int>(text.size()) - selLength_ < maxLength_)) {
    // A limit of 0 or less means none. The selected characters count as already gone: with a limit
    // of 10 and a full text, 3 selected leave 7, so the key is accepted.
    ReplaceText(text.substr(0, start) + key + text.substr(start + selLength_), start + 1);
  }
}

// ---------------------------------------------------------------- TMaskEdit

void TMaskEdit::SetEditMask(const String& value) {
  editMask_ = value;
  if (!value.empty()) SetText(ApplyEditMask(Text(), value));
}

String TMaskEdit::TextWithoutLiterals() const {
  if (!IsMasked()) return Text();
  const TParsedEditMask mask = ParseEditMask(editMask_);
  String result;
  // Bounded by both lengths, since the text may not match the mask's length.
  for (std::size_t i = 0; i < mask.Items.size() && i < Text().size(); ++i)
    if (!mask.Items[i].Literal && Text()[i] != mask.Blank) result += Text()[i];
  return result;
}

String TMaskEdit::MaskedText() const {
  if (!IsMasked() || ParseEditMask(editMask_).SaveLiterals) return Text();
  return TextWithoutLiterals();
}

bool TMaskEdit::IsMaskComplete() const {
  if (!IsMasked()) return true;
  const TParsedEditMask mask = ParseEditMask(editMask_);
  // Besides reporting a mismatch, this keeps the indexing below within the text.
  if (Text().size() != mask.Items.size()) return false;
  for (std::size_t i = 0; i < mask.Items.size(); ++i)
    if (!mask.Items[i].Literal && Text()[i] == mask.Blank) return false;
  return true;
}

void TMaskEdit::KeyPress(Char& key) {
  if (!IsMasked()) return TCustomEdit::KeyPress(key);
  // Skips TCustomEdit's handler on purpose: it would insert or delete characters and shift the
  // literals out of place.
  TWinControl::KeyPress(key);
  if (key == 0 || ReadOnly()) return;
  const TParsedEditMask mask = ParseEditMask(editMask_);
  const int count = static_cast<int>(mask.Items.size());
  // From here on, text and mask items share one index, so a text of another length is formatted
  // again first.
  String text = Text().size() == mask.Items.size() ? Text() : ApplyEditMask(Text(), editMask_);
  auto isInput = [&](int i) { return !mask.Items[static_cast<std::size_t>(i)].Literal; };
  // A selection is blanked first (its literals stay).
  const int start = SelStart();
  const int end = std::min(count, start + SelLength());
  for (int i = start; i < end; ++i)
    if (isInput(i)) text[static_cast<std::size_t>(i)] = mask.Blank;
  if (key == u'\b') {
    int pos = start;
    // With nothing selected, Backspace walks left past literals. If position 2 is a literal and
    // the caret is at 3, position 1 is blanked and becomes the caret. Nothing is removed, so the
    // length stays the same.
    if (end == start) {
      do --pos;
      while (pos >= 0 && !isInput(pos));
      if (pos < 0) {
        MessageBeep();
        return;
      }
      text[static_cast<std::size_t>(pos)] = mask.Blank;
    }
    ReplaceText(text, pos);
    return;
  }
  if (key < u' ') return;
  int pos = start;
  while (pos < count && !isInput(pos)) ++pos;
  const bool digit = key >= u'0' && key <= u'9';
  // Rejecting the key also drops the blanked selection, because only the local copy was changed so
  // far.
  if (pos >= count || !digit) {
    MessageBeep();
    return;
  }
  text[static_cast<std::size_t>(pos)] = key;
  // Moves past literals at once: after filling position 1 with a literal at 2, the caret lands on
  // 3.
  int caret = pos + 1;
  while (caret < count && !isInput(caret)) ++caret;
  ReplaceText(text, caret);
}

TCustomMemo::TCustomMemo(TComponent* owner)
    : TCustomEdit(owner), lines_(std::make_unique<TStringList>()) {
  lines_->OnChange = [this](TObject*) { LinesChanged(); };
  SetBounds(0, 0, 185, 89);
}

// The list is destroyed after this body, so it is detached first and cannot call back into a memo
// being torn down.
TCustomMemo::~TCustomMemo() { lines_->OnChange = nullptr; }

void TCustomMemo::SetText(const String& value) {
  if (syncing_) return TCustomEdit::SetText(value);
  // Mutes LinesChanged while the list is filled, so the text is rebuilt once, from the finished
  // lines. The flag must also fall on an exception, or later line edits would be ignored.
  syncing_ = true;
  try {
    lines_->SetText(value);
  } catch (...) {
    syncing_ = false;
    throw;
  }
  syncing_ = false;
  LinesChanged();
}

void TCustomMemo::LinesChanged() {
  if (syncing_) return;
  String text;
  for (int i = 0; i < lines_->Count(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines_->Get(i);
  }
  syncing_ = true;
  try {
    // The qualified call bypasses the memo's own SetText, which would fill the lines again.
    TCustomEdit::SetText(text);
  } catch (...) {
    syncing_ = false;
    throw;
  }
  syncing_ = false;
}

bool TCustomMemo::WantsKey(std::uint16_t key, TShiftState shift) const {
  if (key == VK_RETURN) return wantReturns_;
  if (key == VK_TAB) return wantTabs_;
  return TCustomEdit::WantsKey(key, shift);
}

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TStringList>()) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() = default;

// The stored index is checked on reading because items can be removed without this control
// adjusting it: index 3 with 2 items left reads as -1.
int TCustomListBox::ItemIndex() const { return itemIndex_ < items_->Count() ? itemIndex_ : -1; }

void TCustomListBox::SetItemIndex(int value) {
  itemIndex_ = value >= 0 && value < items_->Count() ? value : -1;
  Invalidate();
}

bool TCustomListBox::WantsKey(std::uint16_t key, TShiftState) const {
  return key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END || key == VK_PRIOR ||
         key == VK_NEXT;
}
