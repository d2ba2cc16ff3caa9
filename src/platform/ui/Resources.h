#pragma once
// The library's resources: named byte blobs by type, registered at start-up by the units that
// ship them (the headless stand-in for the resources linked into a module). Names compare
// without regard to case. Register at start-up; lookups are safe from any thread afterwards.
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Types.h"

enum class TResourceType { Bitmap, Icon, RCData };

DARUZ_DECLARE_EXCEPTION(EResNotFound, Exception);

// Adds or replaces a resource.
void RegisterResource(TResourceType type, StringView name, RawByteString bytes);
// Removes a resource; false when there was none.
bool UnregisterResource(TResourceType type, StringView name);
bool ResourceExists(TResourceType type, StringView name);
// The resource's bytes; EResNotFound "Resource %s not found" when missing.
RawByteString LoadResourceBytes(TResourceType type, StringView name);

// A read-only memory stream over a resource; EResNotFound when missing.
class TResourceStream : public TMemoryStream {
 public:
  DARUZ_CLASS_NAME(TResourceStream)
  TResourceStream(TResourceType type, StringView name);
  std::int64_t Write(const void* buffer, std::int64_t count) override;
};
