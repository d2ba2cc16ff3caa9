/*
 * Keeps one list of observers and calls the ones whose identifier matches a notification.
 * Registration and removal look entries up by the observer's address, while notifying selects by
 * identifier.
 */
#include "framework/system/NqObserver.h"

#include <algorithm>

#include "platform/Strings.h"

void TNqNotifierSubject::RegisterObserver(const void* observer, TNqNotificationEvent method,
                                          const String& identifier) {
  for (const auto& item : items_)
    if (item->Observer() == observer) return;
  items_.push_back(std::make_shared<TNqObserverItem>(observer, std::move(method), identifier));
}

void TNqNotifierSubject::RemoveObserver(const void* observer) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const auto& item) { return item->Observer() == observer; });
  if (it != items_.end()) items_.erase(it);
}

void TNqNotifierSubject::NotifyObservers(const TNqNotification& notification,
                                         const String& identifier) {
  // Work on a snapshot so a handler may register or remove observers; a removed observer
  // is never called afterwards.
  auto snapshot = items_;
  for (const auto& item : snapshot) {
    // Compares item pointers, so an observer removed and registered again during the pass counts
    // as new and is skipped. The snapshot also keeps a handler alive while it removes itself.
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) continue;
    if (!AnsiSameText(item->NotificationIdentifier(), identifier)) continue;
    if (!item->MethodPointer()) continue;
    // Handlers may change their argument; a fresh copy keeps that from the next one.
    TNqNotification copy = notification;
    item->MethodPointer()(copy);
  }
}
