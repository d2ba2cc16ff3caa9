#include "facade/VtFactories.h"

#include "framework/system/NqException.h"

namespace entity_factories_detail {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

TEntityFactories& Registry() {
  static TEntityFactories registry;
  return registry;
}

}  // namespace entity_factories_detail

String NotAvailableText(StringView Operation) {
  return u"Operação não disponível nesta versão da biblioteca: " + String(Operation) + u".";
}

void RaiseNotAvailable(StringView Operation) { throw EExpected(NotAvailableText(Operation)); }

void RegisterEntityFactories(const TEntityFactories& Factories) {
  std::lock_guard lock(entity_factories_detail::Lock());
  TEntityFactories& registry = entity_factories_detail::Registry();
#define DARUZ_ENTITY_FACTORY_COPY(Interface, Operation) \
  if (Factories.Operation) registry.Operation = Factories.Operation;
  DARUZ_ENTITY_FACTORIES(DARUZ_ENTITY_FACTORY_COPY)
#undef DARUZ_ENTITY_FACTORY_COPY
}

void ClearEntityFactories() {
  std::lock_guard lock(entity_factories_detail::Lock());
  entity_factories_detail::Registry() = TEntityFactories();
}
