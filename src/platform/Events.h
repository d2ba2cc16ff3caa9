#pragma once
// Event types. An event is a std::function member, empty when not assigned.
#include <functional>

#include "platform/Types.h"

class TObject;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TGetStrProc = std::function<void(const String& s)>;

// Fires an event when it is assigned.
template <class Event, class... Args>
inline void FireEvent(const Event& event, Args&&... args) {
  if (event) event(std::forward<Args>(args)...);
}
