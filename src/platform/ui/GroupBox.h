#pragma once
// Group boxes: a captioned frame around other controls, and the radio group, a group box whose
// radio buttons are made from a list of items, one of which is chosen.
#include <memory>
#include <vector>

#include "platform/StringList.h"
#include "platform/ui/Controls.h"

class TRadioButton;

class TCustomGroupBox : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TCustomGroupBox)
  explicit TCustomGroupBox(TComponent* owner);
};

class TGroupBox : public TCustomGroupBox {
 public:
  DARUZ_CLASS_NAME(TGroupBox)
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

class TCustomRadioGroup : public TCustomGroupBox {
 public:
  DARUZ_CLASS_NAME(TCustomRadioGroup)
  // No items, none chosen.
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;

  // One radio button per item, stacked in the group's client area below its caption; changing
  // the items makes the buttons again and keeps the chosen index when it is still an item.
  TStrings* Items() const { return items_.get(); }
  // The chosen item, -1 for none; setting an index outside the items chooses none.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int value);
  // The button of item index (nullptr outside the items).
  TRadioButton* Buttons(int index) const;

 protected:
  void Resize() override;

 private:
  void ItemsChanged();
  void ArrangeButtons();
  void ButtonClicked(TRadioButton* button);

  std::unique_ptr<TStringList> items_;
  std::vector<TRadioButton*> buttons_;  // owned by the group
  int itemIndex_ = -1;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
 public:
  DARUZ_CLASS_NAME(TRadioGroup)
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};
