#include "framework/system/NqCRC32.h"

#include <zlib.h>

#include <vector>

#include "platform/Streams.h"

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

}  // namespace

void CRC32Init(std::uint32_t& crc) { crc = 0xFFFFFFFFu; }

void CRC32Update(std::uint32_t& crc, const void* buffer, std::int64_t count) {
  // zlib's table-driven CRC-32 takes and gives the finished (inverted) value.
  const auto* p = static_cast<const Bytef*>(buffer);
  uLong c = ~crc;
  while (count > 0) {
    const auto piece = static_cast<z_size_t>(count > kMiB ? kMiB : count);
    c = crc32_z(c, p, piece);
    p += piece;
    count -= static_cast<std::int64_t>(piece);
  }
  crc = ~static_cast<std::uint32_t>(c);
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
