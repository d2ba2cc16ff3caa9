#pragma once
// A subject that calls observers registered under a notification identifier.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Object.h"

struct TNqNotification {
  TObject* Sender = nullptr;
  int Arguments = 0;
};

using TNqNotificationEvent = std::function<void(TNqNotification& notification)>;

class TNqObserverItem : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqObserverItem)
  TNqObserverItem(const void* observer, TNqNotificationEvent method, String identifier)
      : observer_(observer), method_(std::move(method)), identifier_(std::move(identifier)) {}
  // The registering object: identity only, not owned.
  const void* Observer() const { return observer_; }
  const TNqNotificationEvent& MethodPointer() const { return method_; }
  const String& NotificationIdentifier() const { return identifier_; }

 private:
  const void* observer_;
  TNqNotificationEvent method_;
  String identifier_;
};

class TNqNotifierSubject : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqNotifierSubject)
  // An observer holds one registration: a second one for the same observer is ignored.
  void RegisterObserver(const void* observer, TNqNotificationEvent method,
                        const String& identifier);
  void RemoveObserver(const void* observer);
  // Calls, in registration order, every observer registered for identifier (ignoring case)
  // with a copy of notification. Observers added meanwhile are not called; removed ones are not.
  void NotifyObservers(const TNqNotification& notification, const String& identifier);
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::shared_ptr<TNqObserverItem>> items_;
};
