/*
 * A combo box whose items may carry a hidden value after the caption, as in "Active|A". Selection
 * lives in itemIndex_ and in the control's text, which SetItemIndex sets together. RetrieveField
 * selects the item whose value matches the data field, and StoreField writes the selected value
 * back. User actions end in Change, which sets chosen_ and marks the binding modified; chosen_
 * tells a deliberate empty choice from a field code that matched no item.
 */
#include "framework/ui/NqComboBox.h"

#include <algorithm>

#include "framework/data/NqField.h"
#include "platform/Strings.h"
#include "framework/system/NqUtils.h"
#include "platform/ui/Forms.h"
#include "framework/ui/NqExitValidation.h"

void TNqComboBoxDataSourceEditor::RetrieveField() { OwnerComboBox->RetrieveField(); }
void TNqComboBoxDataSourceEditor::StoreField() { OwnerComboBox->StoreField(); }
TComponent* TNqComboBoxDataSourceEditor::DataSourceNeedsComponentRef() { return OwnerComboBox; }

TNqComboBox::TNqComboBox(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TStringList>()) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
}

TNqComboBox::~TNqComboBox() { SetDataSource(nullptr); }

// ---- items

String TNqComboBox::ItemCaption(const String& item) {
  const std::size_t bar = item.find(u'|');
  return bar == String::npos ? item : item.substr(0, bar);
}

String TNqComboBox::ItemValue(const String& item) {
  // In "Active|A|x" the bars are at 6 and 8, so one character from position 7 is taken: "A". An
  // item without a bar is its own value, and "Active|" has an empty one.
  const std::size_t bar = item.find(u'|');
  if (bar == String::npos) return item;
  const std::size_t next = item.find(u'|', bar + 1);
  return item.substr(bar + 1, next == String::npos ? String::npos : next - bar - 1);
}

// Items can be removed after a selection, so the index is checked on each read: 4 with three items
// left reads as -1.
int TNqComboBox::ItemIndex() const { return itemIndex_ < items_->Count() ? itemIndex_ : -1; }

void TNqComboBox::SetItemIndex(int value) {
  // An index out of range clears the selection and the text. The text otherwise holds the whole
  // item, bars included.
  itemIndex_ = value >= 0 && value < items_->Count() ? value : -1;
  TWinControl::SetText(itemIndex_ >= 0 ? items_->Get(itemIndex_) : String());
}

void TNqComboBox::SetText(const String& value) {
  if (Text() == value) return;
  // In csDropDown style, assigned text never selects an item. The other styles look for the full
  // item string, not just its caption; without a match, only an editable box keeps the text.
  if (style_ != csDropDown) {
    const int index = items_->IndexOf(value);
    if (index >= 0) {
      SetItemIndex(index);
      return;
    }
  }
  itemIndex_ = -1;
  TWinControl::SetText(Editable() ? value : String());
}

void TNqComboBox::SetEmptyText(const String& value) {
  emptyText_ = value;
  Invalidate();
}

String TNqComboBox::Value() const {
  // Text taken from an item still contains its bars, so it is parsed too; typed text without a bar
  // is its own value.
  if (Editable()) return ItemValue(Text());
  const int index = ItemIndex();
  return index >= 0 ? ItemValue(items_->Get(index)) : String();
}

// The first match wins. Without a match the selection stays as it was, and since Change is not
// called this does not count as a user's choice.
void TNqComboBox::SetValue(const String& value) {
  for (int i = 0; i < items_->Count(); ++i) {
    if (AnsiSameText(ItemValue(items_->Get(i)), value)) {
      SetItemIndex(i);
      return;
    }
  }
}

// With key "A" and item "Active|A" this returns "Active"; the selection is not touched.
String TNqComboBox::ValueFromKey(const String& key) const {
  for (int i = 0; i < items_->Count(); ++i)
    if (AnsiSameText(ItemValue(items_->Get(i)), key)) return ItemCaption(items_->Get(i));
  return {};
}

// ---- data binding

void TNqComboBox::RetrieveField() {
  // Cleared first because SetValue leaves the old selection in place when nothing matches, which
  // would show the previous record's item.
  SetItemIndex(-1);
  chosen_ = false;
  TNqField* field = FindDataField();
  String text = field != nullptr && !field->IsNull() ? field->AsString() : String();
  if (DataSource() != nullptr) {
    const bool editing = binding_.DataSetEditing();
    SetEnabled(editing);
    SetColor(editing ? clWindow : clBtnFace);
  }
  if (OnRetrieve) OnRetrieve(this, text);
  SetValue(text);
}

void TNqComboBox::StoreField() {
  TNqField* field = binding_.StorableField();
  if (field == nullptr) return;
  // A code that no item matches stays in the field until the user chooses.
  if (!chosen_ && ItemIndex() < 0) return;
  // Reached without a selection only after a user's choice; clearing a non-editable box with Space
  // or Delete thus stores an empty text.
  String text = Value();
  if (OnStore) OnStore(this, text);
  field->SetAsString(text);
}

void TNqComboBox::SetReadOnly(bool value) {
  userReadOnly_ = value;
  colors_.Update(ReadOnly() || !Enabled());
}

void TNqComboBox::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  colors_.Update(ReadOnly() || !Enabled());
}

// The colour depends on Enabled as well as on ReadOnly, so it is worked out again here.
void TNqComboBox::EnabledChanged() {
  TWinControl::EnabledChanged();
  colors_.Update(ReadOnly() || !Enabled());
}

void TNqComboBox::ColorChanged() {
  TWinControl::ColorChanged();
  colors_.ColorChanged();
}

void TNqComboBox::DoEnter() {
  TWinControl::DoEnter();
  colors_.Enter(ReadOnly());
}

void TNqComboBox::DoExit() {
  colors_.Exit();
  // Stores before the checks run; failed checks hold back the exit event, not the write.
  if (binding_.AutoStore()) StoreField();
  if (RunExitValidation(this)) TWinControl::DoExit();
}

// ---- user input

void TNqComboBox::Change() {
  // Set before OnChange fires, so a handler that calls StoreField gets even an empty choice
  // written.
  chosen_ = true;
  FireEvent(OnChange, this);
  binding_.SetModified();
}

// Takes the same path as a user's selection. An invalid index clears the box and still counts as a
// change.
void TNqComboBox::SimulateSelect(int index) {
  if (ReadOnly() || !Enabled()) return;
  SetItemIndex(index);
  droppedDown_ = false;
  Change();
}

void TNqComboBox::SetDroppedDown(bool value) {
  // Closing is always allowed; only opening is refused while read-only or disabled.
  if (value == droppedDown_ || (value && (ReadOnly() || !Enabled()))) return;
  droppedDown_ = value;
  if (value) {
    // The list may not run past the right edge of the screen.
    const int room = Screen()->Width() - ClientToScreen(Point(0, 0)).X;
    TCanvas* canvas = Canvas();
    // The widths below must be measured in the control's own font.
    canvas->Font()->Assign(Font());
    // The control's width is the minimum. At width 145, with a longest caption of 200 including
    // the padding and 180 pixels of room, the list becomes 180 wide.
    dropDownWidth_ = Width();
    for (int i = 0; i < items_->Count(); ++i)
      dropDownWidth_ = std::max(dropDownWidth_, std::min(canvas->TextWidth(ItemCaption(items_->Get(i)) + u"WW"), room));
  }
  Invalidate();
}

bool TNqComboBox::WantsKey(std::uint16_t key, TShiftState shift) const {
  if (ReadOnly()) return false;
  return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || TWinControl::WantsKey(key, shift);
}

void TNqComboBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  switch (key) {
    case VK_HOME:
    case VK_END:
      if (ReadOnly()) {
        // A zero key marks it as handled; returning here also skips the inherited handler.
        key = 0;
        return;
      }
      break;
    case VK_SPACE:
    case VK_DELETE:
      if (!ReadOnly()) {
        SetItemIndex(-1);
        Invalidate();
        // Going through Change lets StoreField write the empty value.
        Change();
      }
      key = 0;
      return;
    case VK_NEXT:
      if (!ReadOnly()) SetDroppedDown(true);
      key = 0;
      return;
    default:
      break;
  }
  TWinControl::KeyDown(key, shift);
}

void TNqComboBox::Loaded() {
  TWinControl::Loaded();
  // Set after the inherited call, so it replaces any style loaded with the form; from then on the
  // face shows just the caption.
  style_ = csOwnerDrawFixed;
}

// ---- painting

void TNqComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  // A handler takes over the whole drawing, background included.
  if (OnDrawItem) return OnDrawItem(this, index, rect, state);
  TCanvas* canvas = Canvas();
  const bool selected = (state & odSelected) != 0;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(selected ? clHighlight : Color());
  canvas->FillRect(rect);
  canvas->Font()->Assign(Font());
  if (selected) canvas->Font()->SetColor(clHighlightText);
  if (index >= 0 && index < items_->Count()) canvas->TextOut(rect.Left + 2, rect.Top, ItemCaption(items_->Get(index)));
}

void TNqComboBox::Paint() {
  TCanvas* canvas = Canvas();
  const bool ownerDrawn = style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable;
  const TRect face = Rect(2, 2, Width() - 20, Height() - 2);
  // Owner-drawn styles show the item's caption here; the other styles print the raw text, bars
  // included.
  if (ItemIndex() >= 0 && ownerDrawn) {
    DrawItem(ItemIndex(), face, odComboBoxEdit | (Focused() ? odSelected | odFocused : 0));
  } else if (!Text().empty()) {
    canvas->TextOut(face.Left + 1, face.Top + 1, Text());
  }
  if (Owner() != nullptr && !HasState(csDesigning) && !IsBlank(emptyText_) && ItemIndex() < 0) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    // Wipes what was drawn on the face before the hint goes on.
    canvas->FillRect(face);
    canvas->Font()->SetColor(RGB(145, 145, 145));
    canvas->TextOut(5, 3, emptyText_);
  }
  if (droppedDown_) {
    for (int i = 0; i < items_->Count(); ++i) {
      // Rows start just below the control: with height 21 and item height 16, row 2 begins at 21 +
      // 32 = 53.
      const int top = Height() + i * itemHeight_;
      DrawItem(i, Rect(0, top, dropDownWidth_, top + itemHeight_), i == ItemIndex() ? TOwnerDrawState{odSelected} : TOwnerDrawState{0});
    }
  }
}

void TNqComboBox::KeyPress(Char& key) {
  TWinControl::KeyPress(key);
  // A handler run by the inherited call may have consumed the key.
  if (key == 0) return;
  if (ReadOnly() || !Editable()) {
    key = 0;
    return;
  }
  if (key == u'\b') {
    if (Text().empty()) return;
    // The inherited setter is used because this class's SetText could select an item or drop the
    // text.
    TWinControl::SetText(Text().substr(0, Text().size() - 1));
  } else if (key >= u' ') {
    TWinControl::SetText(Text() + key);
  } else {
    return;
  }
  // Edited text no longer belongs to the item it came from, even if it happens to equal one.
  itemIndex_ = -1;
  Change();
}

void TNqComboBox::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  binding_.Notification(component, operation);
}
