/*
 * Appends texts to a temporary file as length-prefixed Windows-1252 records and reads them back by
 * file offset. Put and Get share one stream, opened on first need and positioned anew by each
 * call, so they may be mixed in any order. Records are not changed or removed; the file grows
 * until the destructor deletes it.
 */
#include "framework/system/NqStringSpace.h"

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"

namespace {

// Exactly 17 elements and no closing NUL, so sizeof is the number of bytes written. The first
// record therefore starts at 17, which leaves 0 free as the handle of the empty text.
constexpr char kSignature[17] = {'V', 'i', 'r', 't', 'u', 'a', 'l', 'T', 'e',
                                 'x', 't', 'S', 'p', 'a', 'c', 'e', 26};

void StoreLE32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

TNqStringSpace::TNqStringSpace() = default;

TNqStringSpace::~TNqStringSpace() {
  if (FSpaceFileStream) {
    FSpaceFileStream.reset();
    DeleteFile(FSpaceFileName);
  }
}

void TNqStringSpace::OpenSpaceFile() {
  // "~vts" + local time + an unpredictable part, created exclusively.
  String name = CreateTempFile(GetTempDir(),
                               u"~vts" + FormatDateTime(u"yyyymmddhhnnsszzz", Now()), u".tmp");
  try {
    auto stream = std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareExclusive);
    stream->WriteBuffer(kSignature, sizeof kSignature);
    // The members are set after the signature is written, so a failed write leaves the space
    // unopened and the next call starts a new file.
    FSpaceFileStream = std::move(stream);
    FSpaceFileName = std::move(name);
  } catch (...) {
    DeleteFile(name);
    throw;
  }
}

void TNqStringSpace::Put(std::int64_t& handle, StringView str) {
  const RawByteString bytes = StringToWin1252(str);
  if (bytes.empty()) {
    handle = 0;
    return;
  }
  if (!FSpaceFileStream) OpenSpaceFile();
  // A preceding Get leaves the position inside the file, so go to the end. With "abc" stored at
  // 17, 4 + 3 bytes follow and the next handle is 24.
  const std::int64_t at = FSpaceFileStream->Seek(0, soEnd);
  unsigned char length[4];
  StoreLE32(length, static_cast<std::uint32_t>(bytes.size()));
  FSpaceFileStream->WriteBuffer(length, 4);
  FSpaceFileStream->WriteBuffer(bytes);
  handle = at;
}

void TNqStringSpace::Get(std::int64_t handle, String& str) {
  str.clear();
  if (handle == 0) return;
  if (!FSpaceFileStream) OpenSpaceFile();
  FSpaceFileStream->SetPosition(handle);
  unsigned char length[4];
  FSpaceFileStream->ReadBuffer(length, 4);
  const std::int32_t count = static_cast<std::int32_t>(
      std::uint32_t(length[0]) | std::uint32_t(length[1]) << 8 | std::uint32_t(length[2]) << 16 |
      std::uint32_t(length[3]) << 24);
  if (count <= 0) return;
  // A handle that is not a record start may read any length: fail before allocating it.
  if (count > FSpaceFileStream->Size() - FSpaceFileStream->Position())
    throw EReadError(u"Stream read error");
  RawByteString bytes(static_cast<std::size_t>(count), '\0');
  FSpaceFileStream->ReadBuffer(bytes.data(), count);
  str = Win1252ToString(bytes);
}
