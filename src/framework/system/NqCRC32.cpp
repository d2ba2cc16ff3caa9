#include "framework/system/NqCRC32.h"

#include <array>
#include <vector>

#include "platform/Streams.h"

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr auto kTable = MakeTable();
constexpr std::int64_t kMiB = 1024 * 1024;

}  // namespace

void CRC32Init(std::uint32_t& crc) { crc = 0xFFFFFFFFu; }

void CRC32Update(std::uint32_t& crc, const void* buffer, std::int64_t count) {
  const auto* p = static_cast<const unsigned char*>(buffer);
  std::uint32_t c = crc;
  for (std::int64_t i = 0; i < count; ++i) c = kTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  crc = c;
}

void CRC32Final(std::uint32_t& crc) { crc = ~crc; }

std::uint32_t CopyStreamCRC32(TStream& source, TStream& dest, std::int64_t count) {
  std::uint32_t crc;
  CRC32Init(crc);
  if (count > 0) {
    // Count is cut into (count div 1 MiB) equal pieces, the first
    // (count mod pieces) of them one byte longer; below 1 MiB, one piece.
    const std::int64_t pieces = count < kMiB ? 1 : count / kMiB;
    const std::int64_t base = count / pieces;
    std::int64_t longer = count % pieces;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(base + (longer > 0 ? 1 : 0)));
    for (std::int64_t i = 0; i < pieces; ++i) {
      const std::int64_t want = base + (longer > 0 ? 1 : 0);
      if (longer > 0) --longer;
      const std::int64_t got = source.Read(buffer.data(), want);
      if (got <= 0) break;
      dest.WriteBuffer(buffer.data(), got);
      CRC32Update(crc, buffer.data(), got);
    }
  }
  CRC32Final(crc);
  return crc;
}
