/*
 * Keeps one process-wide map of component classes, keyed by upper-cased name and guarded by one
 * mutex. Lookups copy the entry out while holding the lock, so results stay valid when a class is
 * registered again.
 */
#include "platform/ui/ClassRegistry.h"

#include <map>
#include <mutex>

#include "platform/Strings.h"

namespace {

std::mutex mutex;
std::map<String, TRegisteredClass>& Classes() {
  // Created on first use, so registrations made by static initialisers elsewhere find it ready.
  static std::map<String, TRegisteredClass> classes;
  return classes;
}

// The caller must hold the mutex, and must not keep the pointer after releasing it.
const TRegisteredClass* FindLocked(StringView className) {
  auto it = Classes().find(AnsiUpperCase(className));
  return it == Classes().end() ? nullptr : &it->second;
}

}  // namespace

void RegisterComponentClass(TRegisteredClass info) {
  std::lock_guard lock(mutex);
  String key = AnsiUpperCase(info.ClassName);
  Classes()[std::move(key)] = std::move(info);
}

std::optional<TRegisteredClass> FindComponentClass(StringView className) {
  std::lock_guard lock(mutex);
  const TRegisteredClass* c = FindLocked(className);
  if (c == nullptr) return std::nullopt;
  return *c;
}

std::optional<String> ComponentClassParent(StringView className) {
  std::lock_guard lock(mutex);
  const TRegisteredClass* c = FindLocked(className);
  if (c == nullptr) return std::nullopt;
  return c->ParentName;
}

std::optional<TRegisteredHandler> FindPublishedHandler(StringView className, StringView handlerName) {
  std::lock_guard lock(mutex);
  const TRegisteredClass* c = FindLocked(className);
  // Bounded by the class count, so a parent loop cannot hang.
  for (std::size_t steps = 0; c != nullptr && steps <= Classes().size(); ++steps) {
    for (const TRegisteredHandler& h : c->Handlers)
      if (SameText(h.Name, handlerName)) return h;
    // An empty or unregistered parent name gives null here and ends the walk.
    c = FindLocked(c->ParentName);
  }
  return std::nullopt;
}
