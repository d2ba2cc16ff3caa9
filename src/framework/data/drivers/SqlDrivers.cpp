#include "framework/data/drivers/SqlDrivers.h"

#include <vector>

#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/OdbcConnection.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

struct Entry {
  String name;
  SqlConnectionFactory factory;
};

std::vector<Entry>& Registry() {
  static std::vector<Entry> registry = {
      {u"Firebird", [] { return std::unique_ptr<SqlConnection>(new FirebirdConnection()); }},
      {u"DevartSQLServer", [] { return std::unique_ptr<SqlConnection>(new OdbcConnection()); }},
  };
  return registry;
}

}  // namespace

void RegisterSqlDriver(StringView name, SqlConnectionFactory factory) {
  auto& registry = Registry();
  for (auto it = registry.begin(); it != registry.end(); ++it) {
    if (SameText(it->name, name)) {
      if (factory) {
        it->factory = std::move(factory);
      } else {
        registry.erase(it);
      }
      return;
    }
  }
  if (factory) registry.push_back({String(name), std::move(factory)});
}

std::unique_ptr<SqlConnection> CreateSqlConnection(StringView name) {
  for (const Entry& entry : Registry())
    if (SameText(entry.name, name)) return entry.factory();
  throw EDatabaseError(u"Unknown SQL driver: " + String(name));
}
