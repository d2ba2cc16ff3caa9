#include "platform/MemoryPages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MemoryPages, WholePagesInsideARange) {
  constexpr std::uintptr_t kPage = 0x1000;
  struct Case {
    std::uintptr_t start;
    std::size_t bytes;
    std::uintptr_t from, to;
  };
  const Case cases[] = {
      {0x4000, 0x2000, 0x4000, 0x6000},  // aligned at both ends
      {0x4001, 0x2000, 0x5000, 0x6000},  // the cut first page is left out
      {0x4000, 0x1FFF, 0x4000, 0x5000},  // and the cut last one
      {0x4001, 0x2FFE, 0x5000, 0x6000},
      {0x4001, 0x0FFE, 0x5000, 0x5000},  // inside one page: none
      {0x4800, 0x1000, 0x5000, 0x5000},  // across a boundary without a whole page: none
      {0x4000, 0, 0x4000, 0x4000},
      {0x4001, 0, 0x5000, 0x5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.start << " + " << c.bytes);
    const TWholePages pages = WholePagesIn(c.start, c.bytes, kPage);
    EXPECT_EQ(pages.From, c.from);
    EXPECT_EQ(pages.To, c.to);
  }
}

// Advice changes no byte: not the buffer's, not those around the range it is given.
TEST(MemoryPages, AdviceKeepsTheContents) {
  constexpr std::size_t kBytes = 8u << 20;
  TMappedBlock block(kBytes);
  for (std::size_t i = 0; i < kBytes; ++i) block.Data()[i] = static_cast<char>(i * 7 + 3);
  AdviseHugePages(block.Data() + 1, kBytes - 2);
  PrefaultPages(block.Data() + 1, kBytes - 2);
  PrefaultPages(block.Data() + 4096, 4096);
  for (std::size_t i = 0; i < kBytes; ++i)
    if (block.Data()[i] != static_cast<char>(i * 7 + 3)) FAIL() << "byte " << i << " changed";
}

TEST(MemoryPages, MappedBlockStartsZeroedAndReleasesOnce) {
  constexpr std::size_t kBytes = 3 * 4096 + 5;
  TMappedBlock block(kBytes);
  ASSERT_NE(block.Data(), nullptr);
  EXPECT_EQ(block.Size(), kBytes);
  const std::string zeros(kBytes, '\0');
  EXPECT_EQ(std::memcmp(block.Data(), zeros.data(), kBytes), 0);
  block.Data()[kBytes - 1] = 'x';  // the last byte is the block's own
  block.Release();
  EXPECT_EQ(block.Data(), nullptr);
  block.Release();  // and again: nothing happens
}

}  // namespace
