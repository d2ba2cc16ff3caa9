/*
 * Encodes and decodes report pages as bytes, in the current surface layout and in an older layout
 * of fixed 120-byte records. The writer appends to a buffer in memory; the reader serves the same
 * primitives from memory or from a stream through a sliding window. Graphic objects save and load
 * their own bodies with these primitives, and the surface frames each body with a type id and a
 * size, so every save order must match its load order. The old-form functions convert between
 * objects and records, with texts, font names, point lists and pictures held in a string table
 * that records refer to by index. Two small helpers shift the orientation number in macro lines
 * between the two numbering schemes.
 */
#include "reports/engine/RpPageFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "reports/engine/RpGraphicSurface.h"

namespace {

// Serves both as the window size of a stream reader and as the block size from which SlowBytes
// bypasses the window.
constexpr std::int64_t kChunk = 64 * 1024;
// Also the minimum item size used to check the record count, so changing it changes which old
// pages can be read.
constexpr std::size_t kOldRecordBytes = 120;

}  // namespace

// Does not return, so callers such as RecString go straight on to use the value they have just
// checked.
void RaiseCorrupted() { throw EReadError(u"File is corrupted!"); }

// Lengths are given explicitly and include the closing 0x1A, the byte at which
// TRpMetaReader::Magic stops reading. The longest is 18 bytes, within that method's cap of 20; a
// longer magic would need a higher cap there.
std::string_view StorageMagic(int version) {
  switch (version) {
    case 1: return std::string_view("Brumel Metafile\x1A", 16);
    case 2: return std::string_view("RPF2\x1A", 5);
    case 3: return std::string_view("RpGraphicStorage3\x1A", 18);
    case 4: return std::string_view("RpGraphicStorage4\x1A", 18);
    default: return {};
  }
}

// Compares whole strings, terminator included, so a truncated or empty magic matches none of the
// four and gives 0.
int StorageVersionOfMagic(std::string_view magic) {
  for (int version = 1; version <= 4; ++version)
    if (magic == StorageMagic(version)) return version;
  return 0;
}

// ---------------------------------------------------------------- writer

void TRpMetaWriter::CountedString(std::string_view bytes) {
  // Checked before anything is appended, because a larger size would turn into a wrong or negative
  // count in the cast below.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw EWriteError(u"Stream write error");
  Int32(static_cast<std::int32_t>(bytes.size()));
  Bytes(bytes);
}

// Three bytes in the order red, green, blue, with no padding; TRpMetaReader::Color depends on that
// order.
void TRpMetaWriter::Color(TRpMetaColor color) {
  const char bytes[3] = {static_cast<char>(color.Red), static_cast<char>(color.Green), static_cast<char>(color.Blue)};
  data_.append(bytes, 3);
}

void TRpMetaWriter::Point(TRpMetaPoint point) {
  Int32(point.X);
  Int32(point.Y);
}

void TRpMetaWriter::Pen(const TRpMetaPen& pen) {
  Color(pen.Color);
  Byte(pen.Mode);
  Byte(pen.Style);
  Int32(pen.Width);
}

void TRpMetaWriter::Brush(const TRpMetaBrush& brush) {
  Color(brush.Color);
  Byte(brush.Style);
}

// Lets WriteTo fill in a body size that is known only after the body is written. The four bytes
// from at must already exist, since the index is not checked and the buffer is not extended. Value
// 27 is stored as 1B 00 00 00.
void TRpMetaWriter::PatchInt32(std::size_t at, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) data_[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// ---------------------------------------------------------------- reader

TRpMetaReader::TRpMetaReader(std::string_view bytes)
    : total_(static_cast<std::int64_t>(bytes.size())), limit_(total_), window_(bytes) {}

// Offsets count from the stream's current position, so a page may start in the middle of a stream.
// The window starts empty, which sends the first read through SlowBytes to Refill. A position
// beyond the end gives a total of 0 rather than a negative one.
TRpMetaReader::TRpMetaReader(TStream* stream) : stream_(stream) {
  streamStart_ = stream->Position();
  total_ = std::max<std::int64_t>(stream->Size() - streamStart_, 0);
  limit_ = total_;
}

// Replaces a used-up window with the next chunk. With 100000 bytes in total and a first window of
// 65536, the second starts at 65536 and holds the remaining 34464. Unread bytes of the old window
// would be lost, so SlowBytes copies them out first.
void TRpMetaReader::Refill() {
  // The stream stands at offset windowStart_ + window_.size() (reads are sequential).
  windowStart_ += static_cast<std::int64_t>(window_.size());
  pos_ = 0;
  const std::int64_t size = std::min(kChunk, total_ - windowStart_);
  buffer_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  if (!buffer_.empty()) stream_->ReadBuffer(buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
  // Set after the resize, which may move the buffer's storage and leave an earlier view dangling.
  window_ = buffer_;
}

// Handles what the inline Bytes cannot: reads that cross the window's end, and reads that must be
// refused. For 10 bytes with 4 left in the window, it copies 4, refills, copies the other 6 and
// leaves pos_ at 6.
void TRpMetaReader::SlowBytes(void* target, std::int64_t count) {
  // Tested before any state changes. It also catches a read that the window could serve but that
  // passes the limit of the current object body.
  if (count < 0 || count > Left()) RaiseCorrupted();
  auto* out = static_cast<char*>(target);
  std::size_t n = static_cast<std::size_t>(count);
  std::size_t available = window_.size() - pos_;
  if (n <= available) {
    if (n) std::memcpy(out, window_.data() + pos_, n);
    pos_ += n;
    return;
  }
  // Only a stream reader gets here: a memory reader's window holds every byte left.
  if (available) std::memcpy(out, window_.data() + pos_, available);
  out += available;
  n -= available;
  pos_ += available;
  // The window is emptied and windowStart_ moved past the block, which keeps the rule Refill
  // relies on: the stream stands at windowStart_ plus the window's size.
  if (static_cast<std::int64_t>(n) >= kChunk) {  // large blocks straight from the stream
    windowStart_ += static_cast<std::int64_t>(window_.size());
    window_ = {};
    pos_ = 0;
    stream_->ReadBuffer(out, static_cast<std::int64_t>(n));
    windowStart_ += static_cast<std::int64_t>(n);
    return;
  }
  // One refill is enough: n is below kChunk here and within the bytes left, so the new window
  // holds at least n bytes.
  Refill();
  std::memcpy(out, window_.data(), n);
  pos_ = n;
}

std::uint8_t TRpMetaReader::Byte() {
  std::uint8_t b;
  Bytes(&b, 1);
  return b;
}

std::uint16_t TRpMetaReader::UInt16() {
  std::uint8_t b[2];
  Bytes(b, 2);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

// The bytes are widened to unsigned before shifting, so a high top byte does not shift into the
// sign bit of an int. FF FF FF FF gives -1.
std::int32_t TRpMetaReader::Int32() {
  std::uint8_t b[4];
  Bytes(b, 4);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

std::int64_t TRpMetaReader::Int64() {
  std::uint8_t b[8];
  Bytes(b, 8);
  std::uint64_t v = 0;
  // Goes from the last byte to the first, because the most significant byte comes last in the
  // stream.
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return static_cast<std::int64_t>(v);
}

// All three tests come before the allocation, so a damaged length cannot request a huge buffer. A
// length of 0 gives an empty string.
RawByteString TRpMetaReader::CountedString() {
  const std::int32_t length = Int32();
  if (length < 0 || length > Left() || length > MaxMetaStringBytes) RaiseCorrupted();
  RawByteString text(static_cast<std::size_t>(length), '\0');
  Bytes(text.data(), length);
  return text;
}

// Divides the bytes left instead of multiplying the count, which avoids overflow. With 1000 bytes
// left and minBytes 120, at most 8 items pass. A minBytes of 0 leaves only the test for a negative
// count.
std::int32_t TRpMetaReader::Count(std::int64_t minBytes) {
  const std::int32_t count = Int32();
  if (count < 0 || (minBytes > 0 && count > Left() / minBytes)) RaiseCorrupted();
  return count;
}

// One read per statement fixes the order in which the bytes are taken; it must stay that of
// TRpMetaWriter::Color.
TRpMetaColor TRpMetaReader::Color() {
  TRpMetaColor c;
  c.Red = Byte();
  c.Green = Byte();
  c.Blue = Byte();
  return c;
}

TRpMetaPoint TRpMetaReader::Point() {
  TRpMetaPoint p;
  p.X = Int32();
  p.Y = Int32();
  return p;
}

TRpMetaPen TRpMetaReader::Pen() {
  TRpMetaPen pen;
  pen.Color = Color();
  pen.Mode = Byte();
  pen.Style = Byte();
  pen.Width = Int32();
  return pen;
}

TRpMetaBrush TRpMetaReader::Brush() {
  TRpMetaBrush brush;
  brush.Color = Color();
  brush.Style = Byte();
  return brush;
}

// Stops at the end of the data instead of raising, so short input gives a string that simply
// matches no magic. When no 0x1A turns up, up to 20 bytes have been consumed.
RawByteString TRpMetaReader::Magic() {
  RawByteString magic;
  while (magic.size() < 20 && Left() > 0) {
    const char c = static_cast<char>(Byte());
    magic.push_back(c);
    if (c == '\x1A') break;
  }
  return magic;
}

// Moves inside the window when it can. Otherwise it seeks the stream and drops the window, so the
// next read refills at the new place. A memory reader always takes the first way, since its window
// reaches the end of its bytes.
void TRpMetaReader::Skip(std::int64_t count) {
  if (count < 0 || count > Left()) RaiseCorrupted();
  const std::size_t available = window_.size() - pos_;
  if (static_cast<std::uint64_t>(count) <= available) {
    pos_ += static_cast<std::size_t>(count);
    return;
  }
  // Must come before the window and pos_ are reset, because Offset() is computed from windowStart_
  // and pos_.
  windowStart_ = Offset() + count;
  window_ = {};
  pos_ = 0;
  stream_->Seek(streamStart_ + windowStart_, soBeginning);
}

// The count must fit in the current limit, so nested limits can only narrow. At offset 50 a count
// of 27 sets the limit to 77, and the caller keeps the returned value for EndLimit.
std::int64_t TRpMetaReader::BeginLimit(std::int64_t count) {
  if (count < 0 || count > Left()) RaiseCorrupted();
  const std::int64_t previous = limit_;
  limit_ = Offset() + count;
  return previous;
}

// Skips while the inner limit is still in force, so the reader lands exactly at the end of the
// body however little of it was used. Restoring the limit first would skip to the end of the outer
// range.
void TRpMetaReader::EndLimit(std::int64_t previous) {
  Skip(Left());
  limit_ = previous;
}

// The window usually reads ahead of what was consumed, so the stream is moved back to the logical
// offset. A memory reader has no stream to move.
void TRpMetaReader::Finish() {
  if (stream_) stream_->Seek(streamStart_ + Offset(), soBeginning);
}

// ---------------------------------------------------------------- object bodies

namespace {

// Always 22 bytes. The name goes out only as its NameId number, not as text.
void WriteFont(TRpMetaWriter& w, const TRpMetaFont& font) {
  w.Int32(font.PixelsPerInch);
  w.Byte(font.Charset);
  w.Color(font.Color);
  w.Int32(font.Height);
  w.Int32(font.NameId);
  w.Byte(font.Pitch);
  w.Int32(font.Size);
  w.Byte(font.Style);
}

void ReadFont(TRpMetaReader& r, TRpMetaFont& font) {
  font.PixelsPerInch = r.Int32();
  font.Charset = r.Byte();
  font.Color = r.Color();
  font.Height = r.Int32();
  font.NameId = r.Int32();
  font.Pitch = r.Byte();
  font.Size = r.Int32();
  font.Style = r.Byte();
}

void WritePoints(TRpMetaWriter& w, const TRpMetaPointArray& points) {
  // A point takes 8 bytes, so this bound keeps the array's byte size, not just its count, within
  // the int32 range.
  if (points.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 8))
    throw EWriteError(u"Stream write error");
  w.Int32(static_cast<std::int32_t>(points.size()));
  for (const TRpMetaPoint& p : points) w.Point(p);
}

TRpMetaPointArray ReadPoints(TRpMetaReader& r) {
  // Count(8) refuses more points than the bytes left can hold before the array is allocated: with
  // 16 bytes left, at most 2.
  TRpMetaPointArray points(static_cast<std::size_t>(r.Count(8)));
  for (TRpMetaPoint& p : points) p = r.Point();
  return points;
}

}  // namespace

// The 24-byte start of a body; the overrides below write it first and append their own fields, and
// their loaders follow the same order.
void TRpGraphicObject::SaveToStream(TRpMetaWriter& w) const {
  w.Int32(BoundsRect.Left);
  w.Int32(BoundsRect.Top);
  w.Int32(BoundsRect.Right);
  w.Int32(BoundsRect.Bottom);
  w.Int32(GroupId);
  w.Int32(GeneratorId);
}

void TRpGraphicObject::LoadFromStream(TRpMetaReader& r) {
  BoundsRect.Left = r.Int32();
  BoundsRect.Top = r.Int32();
  BoundsRect.Right = r.Int32();
  BoundsRect.Bottom = r.Int32();
  GroupId = r.Int32();
  GeneratorId = r.Int32();
}

void TRpPixelObject::SaveToStream(TRpMetaWriter& w) const {
  TRpGraphicObject::SaveToStream(w);
  w.Color(Color);
}
void TRpPixelObject::LoadFromStream(TRpMetaReader& r) {
  TRpGraphicObject::LoadFromStream(r);
  Color = r.Color();
}

void TRpLineObject::SaveToStream(TRpMetaWriter& w) const {
  TRpGraphicObject::SaveToStream(w);
  w.Point(FromPoint);
  w.Point(ToPoint);
  w.Pen(Pen);
  w.Brush(Brush);
}
void TRpLineObject::LoadFromStream(TRpMetaReader& r) {
  TRpGraphicObject::LoadFromStream(r);
  FromPoint = r.Point();
  ToPoint = r.Point();
  Pen = r.Pen();
  Brush = r.Brush();
}

void TRpRectangleObject::SaveToStream(TRpMetaWriter& w) const {
  TRpGraphicObject::SaveToStream(w);
  w.Pen(Pen);
  w.Brush(Brush);
}
void TRpRectangleObject::LoadFromStream(TRpMetaReader& r) {
  TRpGraphicObject::LoadFromStream(r);
  Pen = r.Pen();
  Brush = r.Brush();
}

// The text has variable length and sits in the middle, so the brush and font after it have no
// fixed offset and can be found only by reading the fields in order.
void TRpTextObject::SaveToStream(TRpMetaWriter& w) const {
  TRpGraphicObject::SaveToStream(w);
  w.Byte(Alignment);
  w.Byte(Layout);
  w.Point(Origin);
  w.UInt16(TextFlags);
  w.CountedString(Text);
  w.Brush(Brush);
  WriteFont(w, Font);
}
void TRpTextObject::LoadFromStream(TRpMetaReader& r) {
  TRpGraphicObject::LoadFromStream(r);
  Alignment = r.Byte();
  Layout = r.Byte();
  Origin = r.Point();
  TextFlags = r.UInt16();
  Text = r.CountedString();
  Brush = r.Brush();
  ReadFont(r, Font);
}

void TRpFillRectObject::SaveToStream(TRpMetaWriter& w) const {
  TRpGraphicObject::SaveToStream(w);
  w.Brush(Brush);
}
void TRpFillRectObject::LoadFromStream(TRpMetaReader& r) {
  TRpGraphicObject::LoadFromStream(r);
  Brush = r.Brush();
}

void TRpEllipseObject::SaveToStream(TRpMetaWriter& w) const {
  TRpGraphicObject::SaveToStream(w);
  w.Pen(Pen);
  w.Brush(Brush);
}
void TRpEllipseObject::LoadFromStream(TRpMetaReader& r) {
  TRpGraphicObject::LoadFromStream(r);
  Pen = r.Pen();
  Brush = r.Brush();
}

void TRpPolygonObject::SaveToStream(TRpMetaWriter& w) const {
  TRpGraphicObject::SaveToStream(w);
  w.Pen(Pen);
  w.Brush(Brush);
  WritePoints(w, Points);
}
void TRpPolygonObject::LoadFromStream(TRpMetaReader& r) {
  TRpGraphicObject::LoadFromStream(r);
  Pen = r.Pen();
  Brush = r.Brush();
  Points = ReadPoints(r);
}

// Unlike a polygon, a polyline stores no brush; its points follow the pen directly.
void TRpPolylineObject::SaveToStream(TRpMetaWriter& w) const {
  TRpGraphicObject::SaveToStream(w);
  w.Pen(Pen);
  WritePoints(w, Points);
}
void TRpPolylineObject::LoadFromStream(TRpMetaReader& r) {
  TRpGraphicObject::LoadFromStream(r);
  Pen = r.Pen();
  Points = ReadPoints(r);
}

// Data begins with a three-letter tag, such as BMP or ICO, followed by the picture's bytes; the
// old-form functions build and split it that way. Any nonzero parity byte loads as true.
void TRpImageObject::SaveToStream(TRpMetaWriter& w) const {
  TRpGraphicObject::SaveToStream(w);
  w.CountedString(Data);
  w.Byte(Parity ? 1 : 0);
}
void TRpImageObject::LoadFromStream(TRpMetaReader& r) {
  TRpGraphicObject::LoadFromStream(r);
  Data = r.CountedString();
  Parity = r.Boolean();
}

// ---------------------------------------------------------------- surface stream

void TRpGraphicSurface::WriteTo(TRpMetaWriter& w) const {
  // Macros and fonts precede the objects, and each list carries its count in front. ReadFrom takes
  // the parts in this same order.
  w.Bytes(SurfaceMagic);
  w.Int32(width_);
  w.Int32(height_);
  w.Int32(macros_->Count());
  for (int i = 0; i < macros_->Count(); ++i) w.CountedString(StringToWin1252(macros_->At(i)));
  w.Int32(fonts_->Count());
  for (int i = 0; i < fonts_->Count(); ++i) w.CountedString(StringToWin1252(fonts_->At(i)));
  w.Int32(ObjectCount());
  for (const auto& object : objects_) {
    w.Byte(static_cast<std::uint8_t>(object->TypeId()));
    // Remembers where the size goes, since the body's length is known only afterwards. A pixel
    // body is 24 + 3 bytes: with sizeAt 100 the buffer ends at 131, and 131 - 100 - 4 gives 27.
    const std::size_t sizeAt = w.Size();
    w.Int32(0);
    object->SaveToStream(w);
    const std::size_t body = w.Size() - sizeAt - 4;
    if (body > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw EWriteError(u"Stream write error");
    w.PatchInt32(sizeAt, static_cast<std::int32_t>(body));
  }
}

void TRpGraphicSurface::ReadFrom(TRpMetaReader& r) {
  // Runs before the magic is checked, so a failed load does not keep the previous page.
  Clear();
  if (r.Magic() != SurfaceMagic) RaiseCorrupted();
  width_ = r.Int32();
  height_ = r.Int32();
  // Each string needs at least its own 4-byte count, hence the minimum of 4. The count is read
  // once, in the loop's initializer.
  for (std::int32_t i = 0, n = r.Count(4); i < n; ++i) macros_->Add(Win1252ToString(r.CountedString()));
  for (std::int32_t i = 0, n = r.Count(4); i < n; ++i) fonts_->Add(Win1252ToString(r.CountedString()));
  const std::int32_t count = r.Count(5);  // type id and body size at least
  // Caps the memory reserved up front on the word of the count alone; a page with more objects
  // still loads, as the vector grows.
  objects_.reserve(static_cast<std::size_t>(std::min<std::int32_t>(count, 65536)));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t typeId = r.Byte();
    // The size is read first, so the limit starts at the first byte of the body. EndLimit then
    // skips whatever the loader left, which lets a body carry extra trailing fields.
    const std::int64_t outer = r.BeginLimit(r.Int32());
    // Unknown kinds are skipped by their size; a known kind must fit in its stated size.
    if (TRpGraphicObject* object = CreateObject(typeId)) object->LoadFromStream(r);
    r.EndLimit(outer);
  }
  // Comes last, so nothing done while loading leaves the page marked as modified.
  modified_ = false;
}

// The page is built completely in memory because body sizes are patched in afterwards; an error
// while building it therefore leaves the stream untouched.
void TRpGraphicSurface::SaveToStream(TStream* stream) const {
  TRpMetaWriter w;
  WriteTo(w);
  stream->WriteBuffer(w.Data());
}

void TRpGraphicSurface::LoadFromStream(TStream* stream) {
  TRpMetaReader r(stream);
  ReadFrom(r);
  // Puts the stream just behind this page, undoing the read-ahead, so that data following it can
  // be read. It is not reached when ReadFrom raises.
  r.Finish();
}

void TRpGraphicSurface::SaveToFile(StringView fileName) const {
  SaveStreamToFile(fileName, [this](TStream& file) { SaveToStream(&file); });
}

void TRpGraphicSurface::LoadFromFile(StringView fileName) {
  // Other processes may read the file meanwhile but not write to it.
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// ---------------------------------------------------------------- old page form

namespace {

using OldRecord = std::array<std::uint8_t, kOldRecordBytes>;

// The offset is not checked against the record: at must be at most 116. The highest used here is
// 112.
std::int32_t RecInt32(const OldRecord& rec, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(rec[at]) | static_cast<std::uint32_t>(rec[at + 1]) << 8 |
                                   static_cast<std::uint32_t>(rec[at + 2]) << 16 |
                                   static_cast<std::uint32_t>(rec[at + 3]) << 24);
}

void PutInt32(OldRecord& rec, std::size_t at, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) rec[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TRpMetaRect RecBounds(const OldRecord& rec) {
  return TRpMetaRect{RecInt32(rec, 0), RecInt32(rec, 4), RecInt32(rec, 8), RecInt32(rec, 12)};
}

// Old 0-based ordinals to meta codes; an ordinal outside the canvas's range gives its default.
std::uint8_t OldPenMode(std::uint8_t v) { return v <= pmNotXor ? ToMetaPenMode(static_cast<TPenMode>(v)) : ToMetaPenMode(pmCopy); }
std::uint8_t OldPenStyle(std::uint8_t v) { return v <= psAlternate ? ToMetaPenStyle(static_cast<TPenStyle>(v)) : ToMetaPenStyle(psSolid); }
std::uint8_t OldBrushStyle(std::uint8_t v) {
  return v <= bsDiagCross ? ToMetaBrushStyle(static_cast<TBrushStyle>(v)) : ToMetaBrushStyle(bsSolid);
}
std::uint8_t OldPitch(std::uint8_t v) { return v <= fpFixed ? ToMetaPitch(static_cast<TFontPitch>(v)) : ToMetaPitch(fpDefault); }

// Takes the pen from fixed offsets 40 to 51 without testing byte 36, which PutPen sets to 1. Mode
// and style pass through the ordinal mapping, so an out-of-range byte becomes a default rather
// than an error.
TRpMetaPen RecPen(const OldRecord& rec) {
  TRpMetaPen pen;
  pen.Color = ColorToMeta(RecInt32(rec, 40));
  pen.Mode = OldPenMode(rec[44]);
  pen.Style = OldPenStyle(rec[45]);
  pen.Width = RecInt32(rec, 48);
  return pen;
}

TRpMetaBrush RecBrush(const OldRecord& rec) {
  TRpMetaBrush brush;
  brush.Color = ColorToMeta(RecInt32(rec, 56));
  brush.Style = OldBrushStyle(rec[60]);
  return brush;
}

// Expects a zeroed record, as it writes only its own bytes and leaves the gaps, such as bytes 46
// and 47, alone.
void PutPen(OldRecord& rec, const TRpMetaPen& pen) {
  rec[36] = 1;
  PutInt32(rec, 40, MetaToColor(pen.Color));
  rec[44] = static_cast<std::uint8_t>(MetaToPenMode(pen.Mode));
  rec[45] = static_cast<std::uint8_t>(MetaToPenStyle(pen.Style));
  PutInt32(rec, 48, pen.Width);
}

// Byte 52 matters when reading: ReadOldPageFormat takes a line's brush only if it is nonzero.
void PutBrush(OldRecord& rec, const TRpMetaBrush& brush) {
  rec[52] = 1;
  PutInt32(rec, 56, MetaToColor(brush.Color));
  rec[60] = static_cast<std::uint8_t>(MetaToBrushStyle(brush.Style));
}

void PutBounds(OldRecord& rec, const TRpMetaRect& r) {
  PutInt32(rec, 0, r.Left);
  PutInt32(rec, 4, r.Top);
  PutInt32(rec, 8, r.Right);
  PutInt32(rec, 12, r.Bottom);
}

// The string a record refers to at that offset: "" for -1, corrupted for another index
// outside the table.
const RawByteString& RecString(const OldRecord& rec, std::size_t at, const std::vector<RawByteString>& strings) {
  // The function returns a reference, so the empty result needs an object that outlives the call.
  static const RawByteString none;
  const std::int32_t index = RecInt32(rec, at);
  if (index == -1) return none;
  if (index < 0 || static_cast<std::size_t>(index) >= strings.size()) RaiseCorrupted();
  return strings[static_cast<std::size_t>(index)];
}

TRpMetaPointArray PointsOfString(const RawByteString& bytes) {
  // 20 bytes give 2 points, and the last 4 are left unread.
  TRpMetaPointArray points(bytes.size() / 8);  // a trailing part shorter than a point is ignored
  TRpMetaReader r(bytes);
  for (TRpMetaPoint& p : points) p = r.Point();
  return points;
}

// No count is written, because the string's own length gives the number of points.
RawByteString StringOfPoints(const TRpMetaPointArray& points) {
  TRpMetaWriter w;
  for (const TRpMetaPoint& p : points) w.Point(p);
  // Data() returns a reference to the member, so without the move the bytes would be copied.
  return std::move(w.Data());
}

}  // namespace

// Reads the size, then the string table, then the records, and creates one object for each record
// of a known kind. The table must be complete first, as records refer to it by index.
void ReadOldPageFormat(int orientation, double paperWidth, double paperHeight, TRpMetaReader& source,
                       TRpGraphicSurface& target) {
  target.Clear();
  target.SetWidth(source.Int32());
  target.SetHeight(source.Int32());
  target.SetOrientation(orientation);
  target.SetPaperHeight(paperHeight);
  target.SetPaperWidth(paperWidth);
  std::vector<RawByteString> strings(static_cast<std::size_t>(source.Count(4)));
  for (RawByteString& s : strings) s = source.CountedString();
  // The running clip rectangle starts as the whole page; saved holds the outer rectangles while
  // set and reset records nest.
  TRpMetaRect clip{0, 0, target.Width(), target.Height()};
  std::vector<TRpMetaRect> saved;
  const std::int32_t records = source.Count(kOldRecordBytes);
  OldRecord rec;
  for (std::int32_t i = 0; i < records; ++i) {
    source.Bytes(rec.data(), kOldRecordBytes);
    // Byte 28 holds the record's kind and decides how the other bytes are read.
    switch (rec[28]) {
      case 0: {
        auto* pixel = target.CreateObject<TRpPixelObject>();
        pixel->BoundsRect = RecBounds(rec);
        pixel->Color = ColorToMeta(RecInt32(rec, 32));
        break;
      }
      case 1: {
        auto* line = target.CreateObject<TRpLineObject>();
        // For a line, the first 16 bytes are its two end points, not a sorted rectangle. A line
        // from (10, 50) to (40, 20) gets the bounds 10, 20, 40, 50, while its direction stays in
        // the points.
        line->FromPoint = TRpMetaPoint{RecInt32(rec, 0), RecInt32(rec, 4)};
        line->ToPoint = TRpMetaPoint{RecInt32(rec, 8), RecInt32(rec, 12)};
        line->BoundsRect = TRpMetaRect{std::min(line->FromPoint.X, line->ToPoint.X), std::min(line->FromPoint.Y, line->ToPoint.Y),
                                       std::max(line->FromPoint.X, line->ToPoint.X), std::max(line->FromPoint.Y, line->ToPoint.Y)};
        line->Pen = RecPen(rec);
        if (rec[52]) line->Brush = RecBrush(rec);  // written by this code; older writers left it out
        break;
      }
      case 2: {
        auto* rectangle = target.CreateObject<TRpRectangleObject>();
        rectangle->BoundsRect = RecBounds(rec);
        rectangle->Pen = RecPen(rec);
        rectangle->Brush = RecBrush(rec);
        break;
      }
      case 8: {
        auto* ellipse = target.CreateObject<TRpEllipseObject>();
        ellipse->BoundsRect = RecBounds(rec);
        ellipse->Pen = RecPen(rec);
        ellipse->Brush = RecBrush(rec);
        break;
      }
      case 3:
      case 4: {
        auto* text = target.CreateObject<TRpTextObject>();
        text->BoundsRect = RecBounds(rec);
        text->Text = RecString(rec, 112, strings);
        text->Origin = TRpMetaPoint{RecInt32(rec, 16), RecInt32(rec, 20)};
        // The record counts alignments from 0 and the object from 1; WriteOldPageFormat subtracts
        // the 1 again.
        text->Alignment = static_cast<std::uint8_t>(rec[116] + 1);
        text->Layout = MetaLayoutTop;
        text->TextFlags = MetaTextFlagKeepWhole;
        // Either sign is enough: kind 3 or a nonzero byte 117. The writer sets both together.
        if (rec[117] != 0 || rec[28] == 3) text->TextFlags |= MetaTextFlagAutoSize;
        text->Brush = RecBrush(rec);
        TRpMetaFont& font = text->Font;
        font.PixelsPerInch = 96;
        font.Charset = rec[93];
        font.Color = ColorToMeta(RecInt32(rec, 72));
        font.Height = RecInt32(rec, 76);
        font.SetName(Win1252ToString(RecString(rec, 104, strings)));
        font.Pitch = OldPitch(rec[80]);
        font.Style = FontStylesToMeta(rec[92]);
        // Uses the same 96 pixels per inch as set above, and the sign turns over: a height of -16
        // gives -12.0 and so a size of 12.
        font.Size = -RoundToInt32(font.Height * 72.0 / 96.0);
        break;
      }
      case 5: {
        auto* fill = target.CreateObject<TRpFillRectObject>();
        fill->BoundsRect = RecBounds(rec);
        fill->Brush = RecBrush(rec);
        break;
      }
      case 6:
      case 7: {
        auto* image = target.CreateObject<TRpImageObject>();
        image->BoundsRect = RecBounds(rec);
        image->Parity = false;
        // The picture's bytes behind its tag; they are checked when the picture is drawn.
        const std::int32_t kind = RecInt32(rec, 24);
        // The string is looked up only for kinds 0 and 2, so for any other kind its index does not
        // matter and cannot raise.
        image->Data = kind == 0 ? "BMP" + RecString(rec, 112, strings)
                      : kind == 2 ? "ICO" + RecString(rec, 112, strings)
                                  : RawByteString("NIL");
        break;
      }
      case 9: {
        auto* polygon = target.CreateObject<TRpPolygonObject>();
        polygon->Points = PointsOfString(RecString(rec, 112, strings));
        polygon->BoundsRect = RecBounds(rec);
        polygon->Pen = RecPen(rec);
        polygon->Brush = RecBrush(rec);
        break;
      }
      case 10: {
        auto* polyline = target.CreateObject<TRpPolylineObject>();
        polyline->Points = PointsOfString(RecString(rec, 112, strings));
        polyline->BoundsRect = RecBounds(rec);
        polyline->Pen = RecPen(rec);
        break;
      }
      case 11: {
        // The outer rectangle is saved before it is replaced, so that the matching reset can bring
        // it back.
        saved.push_back(clip);
        clip = RecBounds(rec);
        target.CreateObject<TRpSetClipRectObject>()->BoundsRect = clip;
        break;
      }
      case 12: {
        // A reset without its set keeps the running rectangle.
        if (!saved.empty()) {
          clip = saved.back();
          saved.pop_back();
        }
        // The object carries the rectangle in force after the reset. After a single set on a fresh
        // page, that is the whole page again.
        target.CreateObject<TRpResetClipRectObject>()->BoundsRect = clip;
        break;
      }
      default: break;  // kinds of later writers
    }
  }
}

// Collects strings and records first and writes them at the end, because the string table precedes
// the records in the stream but is filled while the objects are converted. Properties the record
// has no field for, such as GroupId, are not carried over.
void WriteOldPageFormat(const TRpGraphicSurface& source, TRpMetaWriter& target) {
  std::vector<RawByteString> strings;
  auto add = [&strings](RawByteString s) {
    strings.push_back(std::move(s));
    return static_cast<std::int32_t>(strings.size() - 1);
  };
  // Searches the whole table, texts included, ignoring case, and shares the first match. Two texts
  // in "Arial" and "ARIAL" thus use one font entry, spelled as it was first added.
  auto findOrAdd = [&](const String& name) {
    for (std::size_t i = 0; i < strings.size(); ++i)
      if (AnsiSameText(Win1252ToString(strings[i]), name)) return static_cast<std::int32_t>(i);
    return add(StringToWin1252(name));
  };
  std::vector<OldRecord> records;
  records.reserve(static_cast<std::size_t>(source.ObjectCount()));
  for (int i = 0; i < source.ObjectCount(); ++i) {
    const TRpGraphicObject* object = source.Objects(i);
    OldRecord rec{};
    // Marks the record as having no string; the zero from the initialization would refer to the
    // first table entry.
    PutInt32(rec, 112, -1);
    PutBounds(rec, object->BoundsRect);
    if (auto* pixel = dynamic_cast<const TRpPixelObject*>(object)) {
      rec[28] = 0;
      PutInt32(rec, 32, MetaToColor(pixel->Color));
    } else if (auto* line = dynamic_cast<const TRpLineObject*>(object)) {
      rec[28] = 1;
      // Replaces the bounds stored above with the unsorted end points, which keeps the line's
      // direction for the reader.
      PutBounds(rec, TRpMetaRect{line->FromPoint.X, line->FromPoint.Y, line->ToPoint.X, line->ToPoint.Y});
      PutPen(rec, line->Pen);
      PutBrush(rec, line->Brush);
    } else if (auto* rectangle = dynamic_cast<const TRpRectangleObject*>(object)) {
      rec[28] = 2;
      PutPen(rec, rectangle->Pen);
      PutBrush(rec, rectangle->Brush);
    } else if (auto* text = dynamic_cast<const TRpTextObject*>(object)) {
      const bool autoSize = (text->TextFlags & MetaTextFlagAutoSize) != 0;
      // The kind alone tells the two text forms apart, and byte 117 below repeats the choice.
      rec[28] = autoSize ? 3 : 4;
      PutInt32(rec, 16, text->Origin.X);
      PutInt32(rec, 20, text->Origin.Y);
      PutInt32(rec, 112, add(text->Text));
      PutInt32(rec, 104, findOrAdd(text->Font.Name()));
      PutBrush(rec, text->Brush);
      rec[64] = 1;
      rec[93] = text->Font.Charset;
      rec[80] = static_cast<std::uint8_t>(MetaToPitch(text->Font.Pitch));
      PutInt32(rec, 76, text->Font.Height);
      rec[92] = text->Font.Style;
      PutInt32(rec, 72, MetaToColor(text->Font.Color));
      // The inverse of the shift in ReadOldPageFormat: an alignment of 1 is stored as 0.
      rec[116] = static_cast<std::uint8_t>(text->Alignment - 1);
      rec[117] = autoSize ? 1 : 0;
    } else if (auto* fill = dynamic_cast<const TRpFillRectObject*>(object)) {
      rec[28] = 5;
      PutBrush(rec, fill->Brush);
    } else if (auto* image = dynamic_cast<const TRpImageObject*>(object)) {
      rec[28] = 6;
      // Data shorter than three bytes gives a shorter tag that matches neither name, and so kind
      // 1.
      const std::string_view tag = std::string_view(image->Data).substr(0, 3);
      PutInt32(rec, 24, tag == "BMP" ? 0 : tag == "ICO" ? 2 : 1);  // 1: no picture
      PutInt32(rec, 112, add(image->Data.size() > 3 ? image->Data.substr(3) : RawByteString()));
    } else if (auto* ellipse = dynamic_cast<const TRpEllipseObject*>(object)) {
      rec[28] = 8;
      PutPen(rec, ellipse->Pen);
      PutBrush(rec, ellipse->Brush);
    } else if (auto* polygon = dynamic_cast<const TRpPolygonObject*>(object)) {
      rec[28] = 9;
      PutInt32(rec, 112, add(StringOfPoints(polygon->Points)));
      PutPen(rec, polygon->Pen);
      PutBrush(rec, polygon->Brush);
    } else if (auto* polyline = dynamic_cast<const TRpPolylineObject*>(object)) {
      rec[28] = 10;
      PutInt32(rec, 112, add(StringOfPoints(polyline->Points)));
      PutPen(rec, polyline->Pen);
    } else if (dynamic_cast<const TRpSetClipRectObject*>(object)) {
      rec[28] = 11;
    } else {
      // Takes every object not matched above, clip resets among them.
      rec[28] = 12;
    }
    records.push_back(rec);
  }
  target.Int32(source.Width());
  target.Int32(source.Height());
  target.Int32(static_cast<std::int32_t>(strings.size()));
  for (const RawByteString& s : strings) target.CountedString(s);
  target.Int32(static_cast<std::int32_t>(records.size()));
  // Records go out byte for byte; PutInt32 has already laid their integers out in little-endian
  // order.
  for (const OldRecord& rec : records) target.Bytes(std::string_view(reinterpret_cast<const char*>(rec.data()), rec.size()));
}

// ---------------------------------------------------------------- macro lines of old versions

namespace {

// name=value with the name "Orientation" (trimmed, ignoring case): the trimmed name and the
// value as an integer (def when it is none) moved by delta. Other lines stay.
String ShiftOrientation(const String& line, int def, int delta) {
  // Splits at the first equals sign, so any further ones belong to the value.
  const std::size_t eq = line.find(u'=');
  if (eq == String::npos) return line;
  const String name = Trim(StringView(line).substr(0, eq));
  // Returns the original line, not the trimmed parts, so other macros keep their spacing exactly.
  if (!SameText(name, u"Orientation")) return line;
  const int value = StrToIntDef(Trim(StringView(line).substr(eq + 1)), def);
  // The sum is made in 64 bits, so a value at the edge of the int range does not overflow. The
  // name keeps its own letter case: " orientation = 2" moved by -1 becomes "orientation=1".
  return name + u"=" + IntToStr(static_cast<std::int64_t>(value) + delta);
}

}  // namespace

// The default matches the shift: a value that is no number counts as 1 and becomes 0, the first
// orientation in the old numbering.
String MacroLineToOldVersion(const String& line) { return ShiftOrientation(line, 1, -1); }
// Here a value that is no number counts as 0 and becomes 1, the first orientation in the later
// numbering.
String MacroLineFromOldVersion(const String& line) { return ShiftOrientation(line, 0, 1); }
