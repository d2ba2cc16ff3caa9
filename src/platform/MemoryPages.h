#pragma once
// Buffers and the kernel's memory pages: blocks mapped on their own, large pages, faulting pages
// in ahead of a write, and handing freed heap back to the system. Every call but the block's
// allocation is advice: where the kernel cannot follow it, nothing changes but the speed. Safe
// from any thread; a block serves one thread at a time.
#include <cstddef>
#include <cstdint>

// The whole memory pages inside [start, start + bytes): [From, To), empty (From == To) when the
// range holds none. pageSize is a power of two.
struct TWholePages {
  std::uintptr_t From = 0;
  std::uintptr_t To = 0;
};
TWholePages WholePagesIn(std::uintptr_t start, std::size_t bytes, std::uintptr_t pageSize) noexcept;

// Asks for large pages behind a buffer that is about to be filled whole: one fault per 2 MiB
// instead of one per 4 KiB. Only the whole pages inside the buffer are marked.
void AdviseHugePages(void* start, std::size_t bytes) noexcept;

// Faults in the pages of a buffer about to be written whole, on up to four threads at once:
// fresh memory costs most in the clearing of its pages, which the kernel does on the faulting
// thread. The contents stay as they are.
void PrefaultPages(void* start, std::size_t bytes) noexcept;

// Gives what the heap holds free back to the system, so that a large allocation that follows
// finds it.
void ReleaseFreeHeap() noexcept;

// Bytes mapped on their own (on Linux), so freeing them gives their memory back at once: from
// the heap they could reuse room freed earlier and stay resident after being freed. The bytes
// start zeroed on Linux, unset elsewhere; untouched pages cost no memory. std::bad_alloc when
// the system refuses.
class TMappedBlock {
 public:
  explicit TMappedBlock(std::size_t bytes);
  ~TMappedBlock() { Release(); }
  TMappedBlock(const TMappedBlock&) = delete;
  TMappedBlock& operator=(const TMappedBlock&) = delete;

  char* Data() const { return data_; }
  std::size_t Size() const { return bytes_; }
  // Frees the bytes now; Data() is nullptr afterwards.
  void Release() noexcept;

 private:
  char* data_ = nullptr;
  std::size_t bytes_;
};
