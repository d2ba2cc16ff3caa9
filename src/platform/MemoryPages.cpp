/*
 * Trims a buffer's range to whole memory pages and asks the kernel to back them with large pages
 * or to fault them in early. The results of these requests are ignored, since only speed depends
 * on them. It also returns free heap to the system and owns separately mapped blocks.
 */
#include "platform/MemoryPages.h"

#include <algorithm>
#include <new>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

TWholePages WholePagesIn(std::uintptr_t start, std::size_t bytes, std::uintptr_t pageSize) noexcept {
  // Rounds the start up and the end down: with 4096-byte pages, 10000 bytes from 5000 give [8192,
  // 12288).
  const std::uintptr_t from = (start + pageSize - 1) / pageSize * pageSize;
  const std::uintptr_t to = (start + bytes) / pageSize * pageSize;
  // 100 bytes from 5000 would give 8192 and 4096; the maximum turns that into an empty range.
  return {from, std::max(from, to)};
}

namespace {

#if defined(__linux__)
std::uintptr_t PageSize() noexcept { return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)); }
#endif

}  // namespace

void AdviseHugePages(void* start, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto [from, to] = WholePagesIn(reinterpret_cast<std::uintptr_t>(start), bytes, PageSize());
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

void PrefaultPages(void* start, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kPart = 64u << 20;
  const std::uintptr_t page = PageSize();
  const auto [from, to] = WholePagesIn(reinterpret_cast<std::uintptr_t>(start), bytes, page);
  if (to == from) return;
  auto populate = [](std::uintptr_t a, std::uintptr_t b) {
    if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
  };
  // One part per full 64 MiB, up to four: 200 MiB gives three if the processor has the threads. An
  // unknown thread count is reported as 0, hence the 1.
  const std::size_t parts = std::min<std::size_t>({4, std::max(1u, std::thread::hardware_concurrency()),
                                                   std::max<std::size_t>(1, (to - from) / kPart)});
  const std::uintptr_t step = ((to - from) / parts + page - 1) / page * page;
  std::vector<std::thread> helpers;
  std::uintptr_t a = from;
  for (std::size_t i = 1; i < parts; ++i, a += step) {
    try {
      helpers.emplace_back(populate, a, std::min(a + step, to));
    } catch (...) {  // no thread: this one does it
      populate(a, std::min(a + step, to));
    }
  }
  // a now stands at the last part, which the calling thread does itself.
  populate(a, to);
  // Destroying a thread that is still joinable would end the process.
  for (std::thread& t : helpers) t.join();
#else
  (void)start;
  (void)bytes;
#endif
}

void ReleaseFreeHeap() noexcept {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

TMappedBlock::TMappedBlock(std::size_t bytes) : bytes_(bytes) {
#if defined(__linux__)
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
#else
  data_ = new char[bytes];
#endif
}

void TMappedBlock::Release() noexcept {
  if (!data_) return;
#if defined(__linux__)
  munmap(data_, bytes_);
#else
  delete[] data_;
#endif
  data_ = nullptr;
}
