#pragma once
// CRC-32 of ZIP and zlib (reflected, polynomial 0xEDB88320), computed by zlib.
#include <cstdint>

class TStream;

// Init, then Update over the bytes, then Final gives the CRC.
void CRC32Init(std::uint32_t& crc);
void CRC32Update(std::uint32_t& crc, const void* buffer, std::int64_t count);
void CRC32Final(std::uint32_t& crc);

// Copies up to count bytes from source (at its position) to dest and returns
// the CRC-32 of the bytes copied; stops early when source has no more bytes.
// Stream errors raise from the streams.
std::uint32_t CopyStreamCRC32(TStream& source, TStream& dest, std::int64_t count);
