/*
 * Maps driver names to the factories that create their connections. One process-wide registry,
 * built with its default entries on first use, serves both functions, and its mutex guards every
 * access to the list. Registering edits the list under the lock, while creating copies the factory
 * out and calls it afterwards.
 */
#include "framework/data/drivers/SqlDrivers.h"

#include <mutex>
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

struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries = {
      {u"Firebird", [] { return std::unique_ptr<SqlConnection>(new FirebirdConnection()); }},
      {u"DevartSQLServer", [] { return std::unique_ptr<SqlConnection>(new OdbcConnection()); }},
  };
};

// Never destroyed: a connection may be created after static destruction has begun.
Registry& Drivers() {
  // The language makes this initialization run once, even when several threads arrive together.
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void RegisterSqlDriver(StringView name, SqlConnectionFactory factory) {
  Registry& registry = Drivers();
  std::lock_guard lock(registry.mutex);
  auto& entries = registry.entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (SameText(it->name, name)) {
      if (factory) {
        it->factory = std::move(factory);
      } else {
        // Erasing invalidates the iterator; the return below leaves before the loop could advance
        // it.
        entries.erase(it);
      }
      return;
    }
  }
  if (factory) entries.push_back({String(name), std::move(factory)});
}

std::unique_ptr<SqlConnection> CreateSqlConnection(StringView name) {
  // A copy, so another thread may replace or remove the entry during the call, and the factory may
  // itself register drivers without deadlocking.
  SqlConnectionFactory factory;
  {
    Registry& registry = Drivers();
    std::lock_guard lock(registry.mutex);
    for (const Entry& entry : registry.entries)
      if (SameText(entry.name, name)) {
        factory = entry.factory;
        break;
      }
  }
  // Called unlocked: the factory is driver code and may take its time.
  if (!factory) throw EDatabaseError(u"Unknown SQL driver: " + String(name));
  return factory();
}
