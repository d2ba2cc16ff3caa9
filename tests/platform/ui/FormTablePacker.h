#pragma once
// Builds program files carrying a packed form-resource table, as the packing tool writes them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Streams.h"
#include "platform/ZlibStreams.h"
#include "platform/ui/ResLoader.h"

struct PackedEntry {
  std::string Name;      // one byte per character
  RawByteString Data;    // the resource, before compression
  std::int32_t DecSizeDelta = 0;  // added to the true inflated size
};

inline void PutInt32(RawByteString& out, std::int32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i) & 0xFF));
}

inline void PutSignature(RawByteString& out, const char16_t* signature) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<char>(signature[i] & 0xFF));
    out.push_back(static_cast<char>(signature[i] >> 8));
  }
}

inline RawByteString Deflated(const RawByteString& data) {
  TMemoryStream target;
  TDeflateStream deflate(target, TZlibFormat::zfZlib);
  deflate.Write(data.data(), static_cast<std::int64_t>(data.size()));
  deflate.Finish();
  return target.DataString();
}

// The table block followed by its trailer, for a block starting at blockStart in the file.
inline RawByteString PackTable(const std::vector<PackedEntry>& entries, std::int32_t blockStart) {
  RawByteString dir, data;
  for (const PackedEntry& e : entries) {
    const RawByteString packed = Deflated(e.Data);
    dir.push_back(static_cast<char>(e.Name.size()));
    for (char c : e.Name) dir.push_back(static_cast<char>(static_cast<std::uint8_t>(c) + FatNameOffset));
    PutInt32(dir, static_cast<std::int32_t>(e.Data.size()) + e.DecSizeDelta);
    PutInt32(dir, static_cast<std::int32_t>(data.size()));
    PutInt32(dir, static_cast<std::int32_t>(packed.size()));
    data += packed;
  }
  RawByteString block;
  PutInt32(block, static_cast<std::int32_t>(dir.size()));
  PutInt32(block, static_cast<std::int32_t>(entries.size()));
  block += dir + data;
  PutInt32(block, blockStart);
  PutSignature(block, FatSignature);
  return block;
}

// Another appended block (its trailer's second signature unit "@") starting at blockStart.
inline RawByteString OtherBlock(const RawByteString& content, std::int32_t blockStart) {
  RawByteString block = content;
  PutInt32(block, blockStart);
  PutSignature(block, u"R@SC");
  return block;
}
