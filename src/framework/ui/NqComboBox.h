#pragma once
// The framework's combo box: a choice among coded items, each written as a caption, "|" and a
// value (further "|" parts are ignored; an item without "|" is its own caption and value).
// Bound to a TNqDataSource it shows and stores the value of one field through its adapter.
#include <memory>

#include "platform/StringList.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "framework/ui/NqControlColors.h"
#include "framework/ui/NqDataBinding.h"
#include "framework/ui/NqTest.h"

class TNqComboBox;

// The state of an item being drawn (a set of bits).
enum TOwnerDrawStateFlag : unsigned { odSelected = 1u << 0, odFocused = 1u << 1, odComboBoxEdit = 1u << 2 };
using TOwnerDrawState = unsigned;
// Draws item index of the list in rect on the control's canvas.
using TDrawItemEvent = std::function<void(TWinControl* control, int index, const TRect& rect, TOwnerDrawState state)>;

class TNqComboBoxDataSourceEditor : public TNqDataSourceEditor {
 public:
  DARUZ_CLASS_NAME(TNqComboBoxDataSourceEditor)
  explicit TNqComboBoxDataSourceEditor(TNqComboBox* owner) : OwnerComboBox(owner) {}
  void RetrieveField() override;
  void StoreField() override;
  TComponent* DataSourceNeedsComponentRef() override;

  TNqComboBox* const OwnerComboBox;
};

class TNqComboBox : public TWinControl {
 public:
  DARUZ_CLASS_NAME(TNqComboBox)
  // Drop-down style, no items, no data source.
  explicit TNqComboBox(TComponent* owner);
  // Unbinds from the data source.
  ~TNqComboBox() override;

  TStrings* Items() const { return items_.get(); }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle value) { style_ = value; }
  // Height of one item of the list in pixels.
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value) { itemHeight_ = value; }
  // Written in grey while no item is selected (when not blank).
  const String& EmptyText() const { return emptyText_; }
  void SetEmptyText(const String& value);
  // Selects an item by its full string: nothing when the text already equals it; the styles
  // other than the plain drop-down select the item when found; when not found the editable
  // styles show value as their text and the list styles show no selection.
  void SetText(const String& value) override;
  // -1 without selection.
  int ItemIndex() const;
  // Selects the item (an index outside the items selects none); the text becomes the item's
  // string, or empty. Fires no change.
  void SetItemIndex(int value);
  // The selected item's value; in the editable styles the value part of the text; empty
  // without selection.
  String Value() const;
  // Selects the first item whose value equals value ignoring case; nothing changes when none.
  void SetValue(const String& value);
  // The caption of the first item whose value equals key ignoring case; empty when none.
  String ValueFromKey(const String& key) const;
  // Text before the first "|"; the value between the first and the second "|".
  static String ItemCaption(const String& item);
  static String ItemValue(const String& item);

  // The user's wish and the binding's flag: either refuses input; a change recomputes the
  // colour.
  bool ReadOnly() const { return userReadOnly_ || internalReadOnly_; }
  void SetReadOnly(bool value);
  bool InternalReadOnly() const { return internalReadOnly_; }
  void SetInternalReadOnly(bool value);
  // What the value must look like when the focus leaves the box.
  TValidateConstants Validation() const { return validation_; }
  void SetValidation(TValidateConstants value) { validation_ = value; }

  // ---- colours
  TColor EnabledColor() const { return colors_.EnabledColor(); }
  void SetEnabledColor(TColor value) { colors_.SetEnabledColor(value); }
  TColor DisabledColor() const { return colors_.DisabledColor(); }
  // A different value turns ParentDisabledColor off; it shows at the next change of state.
  void SetDisabledColor(TColor value) { colors_.SetDisabledColor(value); }
  bool ParentDisabledColor() const { return colors_.ParentDisabledColor(); }
  void SetParentDisabledColor(bool value) { colors_.SetParentDisabledColor(value); }
  // Saves the colour and shows clInfoBk unless read-only.
  void DoEnter() override;

  TNqDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TNqDataSource* value) { binding_.SetDataSource(value); }
  const String& DataField() const { return binding_.DataField(); }
  void SetDataField(const String& value) { binding_.SetDataField(value); }
  TNqField* FindDataField() const { return binding_.FindDataField(); }

  // Clears the selection, then selects the item whose value is the field's text (empty for
  // null or without field); with a data source the box is enabled (colour clWindow) only
  // while its dataset is in edit or insert state, else disabled (clBtnFace).
  void RetrieveField();
  // In edit or insert state only: Value into the field; nothing while no item is selected and
  // nothing was chosen since the last retrieve.
  void StoreField();
  // Restores the colour, stores the field when the data source's AutoStore is on, then the exit
  // checks; the exit event fires only when they pass.
  void DoExit() override;

  // The user picks an item from the list: refused while read-only; otherwise selected and
  // changed.
  void SimulateSelect(int index);
  // Whether the list is open, and its width: the widest of the box and each caption followed
  // by "WW" in the box's font, each limited to the distance from the box's left edge to the
  // right edge of the screen.
  bool DroppedDown() const { return droppedDown_; }
  int DropDownWidth() const { return dropDownWidth_; }
  // The user opens (closes) the list: refused while read-only.
  void SetDroppedDown(bool value);
  // Read-only: none; otherwise the arrows.
  bool WantsKey(std::uint16_t key, TShiftState shift) const override;
  // Read-only: none; otherwise characters.
  bool WantsChars() const override { return !ReadOnly(); }
  // Read-only: Home and End dropped, Space, Delete and Page Down consumed. Otherwise Space and
  // Delete clear the selection and Page Down opens the list (each consumed); other keys as
  // the platform.
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  // Draws item index in rect: OnDrawItem when assigned; else the rectangle filled and the
  // caption 2 pixels from its left edge (highlighted when selected).
  void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
  // After loading from a form file the items are drawn by the control (owner-drawn, fixed
  // item height).
  void Loaded() override;

  TDrawItemEvent OnDrawItem;
  TOnRetrieveField OnRetrieve;
  TOnStoreField OnStore;
  TNotifyEvent OnChange;

 protected:
  // The user changed the text or the selection: OnChange, then the data source is marked
  // modified.
  virtual void Change();
  // The face: the selected item (owner-drawn styles) or its text, or EmptyText in grey while
  // nothing is selected; with the list open, its items below the box.
  void Paint() override;
  // Typing edits the text of the editable styles (Backspace removes the last character);
  // dropped while read-only and in the list styles.
  void KeyPress(Char& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void EnabledChanged() override;
  void ColorChanged() override;
  void ParentColorChanged() override { colors_.ParentColorChanged(); }

 private:
  bool Editable() const { return style_ == csDropDown || style_ == csSimple; }

  TNqComboBoxDataSourceEditor editor_{this};
  TNqDataBinding binding_{this, &editor_};
  TNqControlColors colors_{this};
  TValidateConstants validation_;
  std::unique_ptr<TStringList> items_;
  TComboBoxStyle style_ = csDropDown;
  int itemIndex_ = -1;
  int itemHeight_ = 16;
  int dropDownWidth_ = 0;
  String emptyText_;
  bool droppedDown_ = false;
  // The user (or the program, after the last retrieve) chose the content; until then storing
  // leaves the field alone, so a code no item matches survives.
  bool chosen_ = false;
  bool userReadOnly_ = false;
  bool internalReadOnly_ = false;
};
