/*
 * Builds group boxes and a radio group that mirrors a string list as one radio button per item.
 * Any change to the list rebuilds the buttons, lays them out and reapplies the selection. The
 * updating_ flag separates changes made by code from clicks by the user.
 */
#include "platform/ui/GroupBox.h"

#include <algorithm>

#include "platform/ui/StdCtrls.h"

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetBounds(0, 0, 185, 105);
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TStringList>()) {
  items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

// Detached so that the list cannot call back into a group being destroyed.
TCustomRadioGroup::~TCustomRadioGroup() { items_->OnChange = nullptr; }

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

void TCustomRadioGroup::ItemsChanged() {
  updating_ = true;
  for (TRadioButton* button : buttons_) delete button;
  buttons_.clear();
  for (int i = 0; i < items_->Count(); ++i) {
    auto* button = new TRadioButton(this);
    button->SetParent(this);
    button->SetCaption(items_->Strings(i));
    button->OnClick = [this, button](TObject*) { ButtonClicked(button); };
    buttons_.push_back(button);
  }
  updating_ = false;
  ArrangeButtons();
  // Keeps the selection if it still fits: index 3 with two items left becomes -1.
  SetItemIndex(itemIndex_);
}

void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  // Below the caption line, evenly spread over the rest of the client area.
  const int top = 16;
  const int count = static_cast<int>(buttons_.size());
  // With a client height of 105 and four buttons, (105 - 16 - 4) / 4 gives rows of 21 pixels.
  const int rowHeight = std::max(1, (ClientHeight() - top - 4) / count);
  for (int i = 0; i < count; ++i)
    buttons_[static_cast<std::size_t>(i)]->SetBounds(8, top + i * rowHeight, std::max(0, ClientWidth() - 16),
                                                     std::min(rowHeight, 17));
}

void TCustomRadioGroup::Resize() {
  ArrangeButtons();
  TCustomGroupBox::Resize();
}

void TCustomRadioGroup::SetItemIndex(int value) {
  itemIndex_ = value >= 0 && value < items_->Count() ? value : -1;
  // Silences ButtonClicked, so setting the index from code never calls Click.
  updating_ = true;
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(static_cast<int>(i) == itemIndex_);
  updating_ = false;
}

void TCustomRadioGroup::ButtonClicked(TRadioButton* button) {
  // A button that reports a click while unchecked must not take the selection.
  if (updating_ || !button->Checked()) return;
  const auto it = std::find(buttons_.begin(), buttons_.end(), button);
  if (it == buttons_.end()) return;
  itemIndex_ = static_cast<int>(it - buttons_.begin());
  Click();
}
