/*
 * Keeps the selected index and the control's text in step, whether code or the user moves the
 * selection. Picks and keys go through SelectByUser, which clamps the index and calls Change only
 * when it differs; SetItemIndex is the silent path beneath it. The item list reports its own
 * changes through a callback, which drops a selection that has fallen off the end.
 */
#include "platform/ui/ComboBox.h"

#include <algorithm>

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TStringList>()) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
  items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

// The callback captures this, so it is detached before the members start to go.
TCustomComboBox::~TCustomComboBox() { items_->OnChange = nullptr; }

void TCustomComboBox::ItemsChanged() {
  if (itemIndex_ >= items_->Count()) SetItemIndex(-1);
}

void TCustomComboBox::SetItemIndex(int value) {
  itemIndex_ = value >= 0 && value < items_->Count() ? value : -1;
  TControl::SetText(itemIndex_ >= 0 ? items_->Strings(itemIndex_) : String());
}

void TCustomComboBox::SelectByUser(int index) {
  if (items_->Count() == 0) return;
  // With 3 items, Page Down from 1 by 8 asks for 9 and gets 2.
  index = std::clamp(index, 0, items_->Count() - 1);
  if (index == itemIndex_) return;
  SetItemIndex(index);
  Change();
}

void TCustomComboBox::SimulateSelect(int index) {
  droppedDown_ = false;
  if (index < 0 || index >= items_->Count()) return;
  SelectByUser(index);
}

void TCustomComboBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (key == 0 || !WantsKey(key, shift)) return;
  const int last = items_->Count() - 1;
  switch (key) {
    case VK_UP:
    case VK_LEFT: SelectByUser(itemIndex_ - 1); break;
    case VK_DOWN:
    case VK_RIGHT: SelectByUser(itemIndex_ + 1); break;
    case VK_PRIOR: SelectByUser(itemIndex_ - dropDownCount_); break;
    case VK_NEXT: SelectByUser(itemIndex_ + dropDownCount_); break;
    case VK_HOME: SelectByUser(0); break;
    case VK_END: SelectByUser(last); break;
    default: return;
  }
  // Zero marks the key as used, even when the selection was already at the end.
  key = 0;
}

bool TCustomComboBox::WantsKey(std::uint16_t key, TShiftState) const {
  const bool listStyle = style_ == csDropDownList || style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable;
  return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
         (listStyle && (key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END));
}
