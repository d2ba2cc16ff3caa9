#include "FacadeTestSupport.h"

std::unique_ptr<EmbeddedDatabase> NewFacadeDatabase(const std::string& extra) {
  auto database = std::make_unique<EmbeddedDatabase>(SchemaScripts());
  database->ExecuteStandIns(extra);
  return database;
}

void FacadeDeleter::operator()(TdmdVtFinanceiro* facade) const { delete facade; }

FacadePtr NewFacade() { return FacadePtr(new TdmdVtFinanceiro(nullptr)); }

String UrlOf(const EmbeddedDatabase& database) { return Utf8ToString(database.Path()); }

void OpenFacade(TdmdVtFinanceiro& facade, const EmbeddedDatabase& database) {
  facade.SetUsuarioBanco(u"SYSDBA");
  facade.Open(UrlOf(database));
}
