#pragma once
// The page metafile formats: the surface stream (one page: size, macros, font names and
// objects), the old fixed-record page form of page-set versions 1 and 2, and the pieces of the
// page-set stream that the page storage writes and reads (RpGraphicStorage.h).
//
// Integers are little-endian; strings are 8-bit text behind an int32 byte count. Readers check
// every count and length against the bytes left (and strings against a size cap) before
// anything is allocated; a short read, an impossible count or an index outside its table
// raises EReadError "File is corrupted!".
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/Types.h"
#include "reports/engine/RpMetaTypes.h"

class TStream;
class TRpGraphicSurface;

// Longest counted string a reader accepts (a page's largest image).
inline constexpr std::int64_t MaxMetaStringBytes = 256ll * 1024 * 1024;

inline constexpr std::string_view SurfaceMagic{"RpGraphicSurface3\x1A", 18};
// The magic of page-set version 1 to 4; "" for any other version.
std::string_view StorageMagic(int version);
// The version whose magic that is; 0 for none.
int StorageVersionOfMagic(std::string_view magic);

// EReadError "File is corrupted!".
[[noreturn]] void RaiseCorrupted();

// Builds a stream's bytes in memory.
class TRpMetaWriter {
 public:
  TRpMetaWriter() = default;
  // Writes into buffer's storage from its start (its bytes are dropped, its capacity kept).
  explicit TRpMetaWriter(RawByteString buffer) : data_(std::move(buffer)) { data_.clear(); }

  void Byte(std::uint8_t value) { data_.push_back(static_cast<char>(value)); }
  void UInt16(std::uint16_t value) { Little(value, 2); }
  void Int32(std::int32_t value) { Little(static_cast<std::uint32_t>(value), 4); }
  void Int64(std::int64_t value) { Little(static_cast<std::uint64_t>(value), 8); }
  void Bytes(std::string_view bytes) { data_.append(bytes); }
  // int32 count, then the bytes. EWriteError when the text passes the int32 range.
  void CountedString(std::string_view bytes);
  void Color(TRpMetaColor color);
  void Point(TRpMetaPoint point);
  void Pen(const TRpMetaPen& pen);
  void Brush(const TRpMetaBrush& brush);
  // Overwrites the int32 at a position already written.
  void PatchInt32(std::size_t at, std::int32_t value);

  std::size_t Size() const { return data_.size(); }
  const RawByteString& Data() const { return data_; }
  RawByteString& Data() { return data_; }

 private:
  // The low count bytes of value, least significant first, in one append.
  void Little(std::uint64_t value, int count) {
    char bytes[8];
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    data_.append(bytes, static_cast<std::size_t>(count));
  }

  RawByteString data_;
};

// Reads a format from bytes in memory, or from a stream's position to its end in chunks.
// Reading past the bytes left (or past a limit set for an object's body) raises
// "File is corrupted!".
class TRpMetaReader {
 public:
  explicit TRpMetaReader(std::string_view bytes);
  explicit TRpMetaReader(TStream* stream);

  std::uint8_t Byte();
  std::uint16_t UInt16();
  std::int32_t Int32();
  std::int64_t Int64();
  bool Boolean() { return Byte() != 0; }
  void Bytes(void* target, std::int64_t count) {
    // Most reads lie inside the window and the limit.
    if (count >= 0 && static_cast<std::uint64_t>(count) <= window_.size() - pos_ && count <= Left()) {
      if (count) std::memcpy(target, window_.data() + pos_, static_cast<std::size_t>(count));
      pos_ += static_cast<std::size_t>(count);
      return;
    }
    SlowBytes(target, count);
  }
  RawByteString CountedString();
  // An int32 count of items at least minBytes long each; "File is corrupted!" when it is
  // negative or more than the bytes left can hold.
  std::int32_t Count(std::int64_t minBytes);
  TRpMetaColor Color();
  TRpMetaPoint Point();
  TRpMetaPen Pen();
  TRpMetaBrush Brush();
  // Single bytes up to a 0x1A (included) or the end, at most 20; never fails.
  RawByteString Magic();
  void Skip(std::int64_t count);

  // Bytes read so far / bytes that may still be read.
  std::int64_t Offset() const { return windowStart_ + static_cast<std::int64_t>(pos_); }
  std::int64_t Left() const { return limit_ - Offset(); }
  // Reading stays within the next count bytes until EndLimit(previous), which skips what is
  // left of them. Returns the previous limit.
  std::int64_t BeginLimit(std::int64_t count);
  void EndLimit(std::int64_t previous);
  // A stream reader leaves its stream just after the bytes read.
  void Finish();

 private:
  void Refill();
  void SlowBytes(void* target, std::int64_t count);

  TStream* stream_ = nullptr;
  std::int64_t streamStart_ = 0;  // stream position of offset 0
  std::int64_t total_ = 0;        // bytes from offset 0 to the end
  std::int64_t limit_ = 0;
  RawByteString buffer_;
  std::string_view window_;        // the bytes at offsets windowStart_ onwards
  std::int64_t windowStart_ = 0;
  std::size_t pos_ = 0;            // within window_
};

// ---- the old page form (page-set versions 1 and 2)
// One old page from source into target (cleared first), with the page set's orientation and
// paper size (millimetres) as the page's macros.
void ReadOldPageFormat(int orientation, double paperWidth, double paperHeight, TRpMetaReader& source,
                       TRpGraphicSurface& target);
// The surface as one old page.
void WriteOldPageFormat(const TRpGraphicSurface& source, TRpMetaWriter& target);

// ---- page-set macro lines: "Orientation" counts from 0 in versions 1 and 2, from 1 later
String MacroLineToOldVersion(const String& line);
String MacroLineFromOldVersion(const String& line);
