/*
 * Holds the process's one table of services and merges registrations into it slot by slot, so one
 * library's registration does not empty the slots of another. Registering and clearing take the
 * same mutex as the header's lookups.
 */
#include "facade/VtFactories.h"

#include "framework/system/NqException.h"

namespace facade_services_detail {

// A function-local static is built on first use, so a registration made during static
// initialisation finds it ready.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

TFacadeServices& Table() {
  static TFacadeServices table;
  return table;
}

}  // namespace facade_services_detail

namespace {

template <class T>
void CopyFilled(T& slot, const T& service) {
  // TAccountingExport tests true with either operation set and is copied whole: registering Send
  // alone empties an earlier Remove.
  if (service) slot = service;
}

}  // namespace

String NotAvailableText(StringView Operation) {
  return u"Operação não disponível nesta versão da biblioteca: " + String(Operation) + u".";
}

void RaiseNotAvailable(StringView Operation) { throw EExpected(NotAvailableText(Operation)); }

void RegisterFacadeServices(const TFacadeServices& Services) {
  std::lock_guard lock(facade_services_detail::Lock());
  TFacadeServices& table = facade_services_detail::Table();
#define DARUZ_ENTITY_FACTORY_COPY(Interface, Operation) CopyFilled(table.Operation, Services.Operation);
  DARUZ_ENTITY_FACTORIES(DARUZ_ENTITY_FACTORY_COPY)
#undef DARUZ_ENTITY_FACTORY_COPY
  CopyFilled(table.AccountingExport, Services.AccountingExport);
  CopyFilled(table.RenegociacaoCRE, Services.RenegociacaoCRE);
  CopyFilled(table.Almoxarifado, Services.Almoxarifado);
  CopyFilled(table.GeradorBoletosPDF, Services.GeradorBoletosPDF);
}

void ClearFacadeServices() {
  std::lock_guard lock(facade_services_detail::Lock());
  facade_services_detail::Table() = TFacadeServices();
}
