#pragma once
// The component class registry: the classes a component stream may name, by class name (case
// ignored), each with its parent class's name, how to make one (none for a class that streams
// only fill, such as a form) and the event handlers it publishes to the streams of its
// instances. Register at start-up (registering a name again replaces it); safe across threads.
#include <functional>
#include <optional>
#include <vector>

#include "platform/Component.h"

// Binds the handler to the event named eventName of target (a component read into root); false
// when target has no such event of the handler's type.
using THandlerBinder = std::function<bool(TComponent* root, TComponent* target, StringView eventName)>;

struct TRegisteredHandler {
  String Name;
  THandlerBinder Bind;
};

struct TRegisteredClass {
  String ClassName;
  String ParentName;  // "" for a root of the registry
  TComponent* (*Create)(TComponent* owner) = nullptr;
  std::vector<TRegisteredHandler> Handlers;
};

// A creator for RegisteredClass::Create.
template <class T>
TComponent* CreateComponentOf(TComponent* owner) {
  return new T(owner);
}

void RegisterComponentClass(TRegisteredClass info);
// A copy of the class's entry; nothing when it is not registered.
std::optional<TRegisteredClass> FindComponentClass(StringView className);
// The parent's name of a registered class; nothing for an unregistered class.
std::optional<String> ComponentClassParent(StringView className);
// The handler named handlerName published by className or one of its registered ancestors
// (the nearest wins); nothing when none publishes it.
std::optional<TRegisteredHandler> FindPublishedHandler(StringView className, StringView handlerName);
