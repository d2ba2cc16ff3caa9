/*
 * Keeps named blobs in one process-wide map keyed by type and upper-cased name, guarded by a
 * single mutex. Registering, removing and looking up build their keys through the same helper,
 * which is what makes case irrelevant. A stream takes its own copy when constructed, so replacing
 * or removing the resource later does not change a stream already open.
 */
#include "platform/ui/Resources.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/Strings.h"

namespace {

using Key = std::pair<TResourceType, String>;

std::mutex mutex;
std::map<Key, RawByteString>& Store() {
  // Built on the first call, so registration during static initialisation does not depend on the
  // order of units.
  static std::map<Key, RawByteString> store;
  return store;
}

Key MakeKey(TResourceType type, StringView name) { return Key(type, AnsiUpperCase(name)); }

}  // namespace

void RegisterResource(TResourceType type, StringView name, RawByteString bytes) {
  std::lock_guard lock(mutex);
  Store()[MakeKey(type, name)] = std::move(bytes);
}

bool UnregisterResource(TResourceType type, StringView name) {
  std::lock_guard lock(mutex);
  return Store().erase(MakeKey(type, name)) > 0;
}

bool ResourceExists(TResourceType type, StringView name) {
  std::lock_guard lock(mutex);
  return Store().count(MakeKey(type, name)) > 0;
}

RawByteString LoadResourceBytes(TResourceType type, StringView name) {
  std::lock_guard lock(mutex);
  auto it = Store().find(MakeKey(type, name));
  if (it == Store().end()) throw EResNotFound(u"Resource %s not found", {String(name)});
  return it->second;
}

TResourceStream::TResourceStream(TResourceType type, StringView name) {
  const RawByteString bytes = LoadResourceBytes(type, name);
  data_.assign(bytes.begin(), bytes.end());
}

std::int64_t TResourceStream::Write(const void*, std::int64_t) {
  throw EStreamError(u"Can't write to a read-only resource stream");
}
