/*
 * Checks the CRC-32 routines on known values and the stream copy that computes the checksum as it
 * goes. A checksum needs CRC32Init first, then one or more updates, then CRC32Final; the value
 * between those calls is not yet the result.
 */
#include "framework/system/NqCRC32.h"

#include <gtest/gtest.h>

#include "platform/Streams.h"

namespace {

std::uint32_t Crc(const RawByteString& bytes) {
  std::uint32_t crc;
  CRC32Init(crc);
  CRC32Update(crc, bytes.data(), static_cast<std::int64_t>(bytes.size()));
  CRC32Final(crc);
  return crc;
}

TEST(CRC32, KnownValues) {
  // With no bytes in between, the start value and the final step cancel out to 0.
  EXPECT_EQ(Crc(""), 0u);
  EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(CRC32, UpdateInPiecesEqualsWhole) {
  std::uint32_t crc;
  CRC32Init(crc);
  CRC32Update(crc, "1234", 4);
  CRC32Update(crc, "56789", 5);
  CRC32Final(crc);
  EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(CopyStreamCRC32, CopiesFromPositionAndStopsAtCountOrSourceEnd) {
  RawByteString big(3 * 1024 * 1024 + 12345, '\0');
  // i * 7 alone repeats every 256 bytes. The shifted part changes the pattern every 8192 bytes, so
  // pieces copied twice or out of order are noticed.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + (i >> 13));

  struct Case {
    const char* name;
    std::int64_t start;
    std::int64_t count;
    std::int64_t expected;  // bytes copied
  };
  const std::int64_t size = static_cast<std::int64_t>(big.size());
  const Case cases[] = {
      {"whole, several pieces", 0, size, size},
      {"below one piece", 0, 1000, 1000},
      {"from the middle", 100, 5000, 5000},
      {"count beyond the end", 10, size, size - 10},
      {"nothing", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream source(big);
    source.SetPosition(c.start);
    TMemoryStream dest;
    // The copy starts at the source's current position. In the case starting at 10 the count
    // reaches past the end, so 10 bytes fewer are copied and the checksum covers only those
    // written.
    const std::uint32_t crc = CopyStreamCRC32(source, dest, c.count);
    const RawByteString copied = big.substr(static_cast<std::size_t>(c.start),
                                            static_cast<std::size_t>(c.expected));
    EXPECT_EQ(dest.DataString(), copied);
    EXPECT_EQ(crc, Crc(copied));
  }
}

}  // namespace
