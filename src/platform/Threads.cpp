#include "platform/Threads.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> lastSerial{0};
}  // namespace

std::uint64_t CurrentThreadSerial() noexcept {
  thread_local const std::uint64_t serial = ++lastSerial;
  return serial;
}
