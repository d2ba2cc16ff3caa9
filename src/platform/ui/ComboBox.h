#pragma once
// The combo box: a list of items that drops down under an edit (the editable styles) or under
// a field that shows the selected item (the list styles).
#include <memory>

#include "platform/StringList.h"
#include "platform/ui/Controls.h"

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TCustomComboBox)
  // Drop-down style, no items, a tab stop in the window colour.
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  // The items; objects attached to them stay the caller's. Removing the selected item selects
  // none.
  TStrings* Items() const { return items_.get(); }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle value) { style_ = value; }
  // Height of one item of the list in pixels.
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value) { itemHeight_ = value; }
  // Items the open list shows at once (a page for Page Up and Page Down).
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int value) { dropDownCount_ = value; }
  // -1 when no item is selected.
  int ItemIndex() const { return itemIndex_; }
  // Selects the item (an index outside the items selects none); the text becomes the item's,
  // or empty. Fires no OnChange.
  void SetItemIndex(int value);
  // Whether the list is open.
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool value) { droppedDown_ = value; }

  // The user picks item index in the open list: it is selected, the list closes and OnChange
  // fires when the selection changed.
  void SimulateSelect(int index);
  // After OnKeyDown: Up and Down (in the list styles also Left and Right) move the selection by
  // one item, Page Up and Page Down by DropDownCount items, Home and End to the first and the
  // last; a moved selection fires OnChange.
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  bool WantsKey(std::uint16_t key, TShiftState shift) const override;

  TNotifyEvent OnChange;

 protected:
  virtual void Change() { FireEvent(OnChange, this); }

 private:
  void ItemsChanged();
  void SelectByUser(int index);

  std::unique_ptr<TStringList> items_;
  TComboBoxStyle style_ = csDropDown;
  int itemHeight_ = 13;
  int dropDownCount_ = 8;
  int itemIndex_ = -1;
  bool droppedDown_ = false;
};

class TComboBox : public TCustomComboBox {
 public:
  DARUZ_CLASS_NAME(TComboBox)
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};
