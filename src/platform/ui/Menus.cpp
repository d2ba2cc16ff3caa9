/*
 * Keeps menu items in a tree where an item's parent_ and its place in that parent's items_ change
 * together, so moving or deleting an item also updates the parent's list. A popup menu owns the
 * root of such a tree.
 */
#include "platform/ui/Menus.h"

#include <algorithm>

TMenuItem::~TMenuItem() {
  if (parent_) std::erase(parent_->items_, this);
  // Each sub-item takes itself out of items_ as it goes.
  while (!items_.empty()) delete items_.back();
}

void TMenuItem::Add(TMenuItem* item) {
  // Leaving the old parent first means that adding an item again to the same parent moves it to
  // the end.
  if (item->parent_) std::erase(item->parent_->items_, item);
  item->parent_ = this;
  items_.push_back(item);
}

namespace {
TMenuItemClickHook clickHook = nullptr;
}  // namespace

void SetMenuItemClickHook(TMenuItemClickHook hook) { clickHook = hook; }

void TMenuItem::Click() {
  if (!enabled_) return;
  if (clickHook) clickHook(this);
  FireEvent(OnClick, this);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {}

TPopupMenu::~TPopupMenu() { delete items_; }

void TPopupMenu::SetPopupComponent(TComponent* component) {
  if (component == popupComponent_) return;
  // The free notification moves along with the pointer, so Notification can clear popupComponent_
  // when that component goes.
  if (popupComponent_) popupComponent_->RemoveFreeNotification(this);
  popupComponent_ = component;
  if (component) component->FreeNotification(this);
}

void TPopupMenu::Popup(int x, int y) {
  (void)x, (void)y;  // the headless screen draws no menu
  FireEvent(OnPopup, this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
}
