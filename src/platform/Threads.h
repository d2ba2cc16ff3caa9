#pragma once
// Thread identity for registries shared between threads.
#include <cstdint>

// A number naming the calling thread, unique for the life of the process: unlike a thread id,
// never given again to a thread started after this one ends. The first call on a thread
// draws it. Never 0.
std::uint64_t CurrentThreadSerial() noexcept;
