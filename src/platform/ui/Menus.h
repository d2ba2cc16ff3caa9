#pragma once
// Popup menus of the headless window system: a tree of items, each with a caption and a click
// handler. The control that opened a popup is its PopupComponent; headless, a caller opens a
// popup by setting that component and calling Popup, then clicks an item. Main thread only.
#include <vector>

#include "platform/Component.h"
#include "platform/Events.h"

class TMenuItem : public TComponent {
 public:
  DARUZ_CLASS_NAME(TMenuItem)
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
  ~TMenuItem() override;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& value) { caption_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  // Sub-items in menu order; the item frees them.
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // Appends item (taking it out of the item it was in); this item frees it unless its owner
  // frees it first.
  void Add(TMenuItem* item);
  TMenuItem* Parent() const { return parent_; }
  // Fires OnClick when the item is enabled, after the click hook.
  void Click();

  TNotifyEvent OnClick;

 private:
  String caption_;
  bool enabled_ = true;
  bool visible_ = true;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

// Called with every enabled item before its click runs (one hook per process; nullptr: none).
using TMenuItemClickHook = void (*)(TMenuItem* item);
void SetMenuItemClickHook(TMenuItemClickHook hook);

class TPopupMenu : public TComponent {
 public:
  DARUZ_CLASS_NAME(TPopupMenu)
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  // The menu's root item; its sub-items are the menu's items.
  TMenuItem* Items() const { return items_; }
  // The component the menu was last opened on (borrowed; cleared when it is freed).
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* component);
  // Opens the menu at a screen position: fires OnPopup.
  void Popup(int x, int y);

  TNotifyEvent OnPopup;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TMenuItem* items_;
  TComponent* popupComponent_ = nullptr;
};
