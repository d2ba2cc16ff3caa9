/*
 * Reads, extracts, changes and rewrites ZIP archives through an item list kept in memory. Opening
 * an existing archive walks it from the start: local headers create the items, then the central
 * headers complete them. Each item records the stream and offset of its compressed bytes, either
 * in the archive or in the swap file, so extraction and rewriting treat old and new items alike.
 * Changes touch only the list and the swap file and set FArchiveModified; the destructor then lets
 * RewriteArchive build the new file from both streams, which must stay open until that is done.
 * The two free functions at the end handle the first item of an archive and give extraction
 * failures one message form.
 */
#include "framework/system/NqPkZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <vector>

#include "framework/system/NqCRC32.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/ZlibStreams.h"

namespace {

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kMethodDeflate = 8;
// Largest value a 32-bit size or offset field can hold. Sizes and positions are kept as 64-bit
// integers and compared with this before they are narrowed, so 4294967295 still fits and one more
// raises.
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
constexpr int kChunk = 64 * 1024;

// DOS attributes.
constexpr std::uint32_t kAttrReadOnly = 0x01;
constexpr std::uint32_t kAttrDirectory = 0x10;
constexpr std::uint32_t kAttrArchive = 0x20;

// Also the marker by which the unzip functions at the end recognise a message that already has
// this prefix and must not get it twice.
constexpr StringView kExtractError = u"Erro ao extrair arquivo.\r\rMensagem: |";

[[noreturn]] void RaiseCorrupt() { throw Exception(u"Arquivo zip está corrompido."); }

[[noreturn]] void RaiseTooLarge(StringView name) {
  throw Exception(u"ZIP format limit exceeded in \"%s\".", {String(name)});
}

[[noreturn]] void RaiseExtractError(StringView cause) {
  throw EExpected(String(kExtractError) + String(cause));
}

// ---- little-endian records

void Put16(RawByteString& out, std::uint16_t v) {
  out += static_cast<char>(v);
  out += static_cast<char>(v >> 8);
}

void Put32(RawByteString& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t Get32(const unsigned char* p) {
  // The casts come before the shifts because an unsigned char promotes to int, where a top byte of
  // 0x80 or more shifted by 24 would run into the sign bit.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// The order and widths here are the record layout: 2+2+2+4+4+4+4+2+2 = 26 bytes. Writing field by
// field keeps struct padding and host byte order out of the file. The offsets in GetCommon must
// match.
void PutCommon(RawByteString& out, const TNqPkZipCommonFileHeader& h) {
  Put16(out, h.VersionNeededToExtract);
  Put16(out, h.GeneralPurposeBitFlag);
  Put16(out, h.CompressionMethod);
  Put32(out, h.LastModFileTimeDate);
  Put32(out, h.CRC32);
  Put32(out, h.CompressedSize);
  Put32(out, h.UncompressedSize);
  Put16(out, h.FileNameLength);
  Put16(out, h.ExtraFieldLength);
}

void GetCommon(const unsigned char* p, TNqPkZipCommonFileHeader& h) {
  h.VersionNeededToExtract = Get16(p);
  h.GeneralPurposeBitFlag = Get16(p + 2);
  h.CompressionMethod = Get16(p + 4);
  h.LastModFileTimeDate = Get32(p + 6);
  h.CRC32 = Get32(p + 10);
  h.CompressedSize = Get32(p + 14);
  h.UncompressedSize = Get32(p + 18);
  h.FileNameLength = Get16(p + 22);
  h.ExtraFieldLength = Get16(p + 24);
}

// Reads of the directory never fail on a short read: missing bytes stay 0.
void ReadZeroFilled(TStream& s, void* buffer, std::int64_t count) {
  std::memset(buffer, 0, static_cast<std::size_t>(count));
  s.Read(buffer, count);
}

// At the end of the stream this gives 0, which equals none of the record signatures, so the header
// loops in ReadDirectory stop there.
std::uint32_t ReadValue(TStream& s) {
  unsigned char b[4];
  ReadZeroFilled(s, b, 4);
  return Get32(b);
}

RawByteString ReadBytes(TStream& s, std::size_t count) {
  // The string keeps its full length after a short read, with zeros at the end, so it still agrees
  // with the length field it was read for.
  RawByteString bytes(count, '\0');
  if (count > 0) s.Read(bytes.data(), static_cast<std::int64_t>(count));
  return bytes;
}

// ---- DOS date and time (local time)

std::uint32_t DateTimeToDos(TDateTime value) {
  int year, month, day, hour, min, sec, msec;
  DecodeDateTime(value, year, month, day, hour, min, sec, msec);
  // The year has 7 bits counted from 1980, hence the limit 1980 + 127 = 2107. The 0 returned
  // otherwise has month 0 and day 0, which DosToDateTime turns back into "no date".
  if (year < 1980 || year > 2107) return 0;
  // Seconds are stored in units of two. For 2024-03-15 14:30:51 the date is 44<<9 | 3<<5 | 15 =
  // 0x586F and the time 14<<11 | 30<<5 | 25 = 0x73D9; the stamp 0x586F73D9 reads back as 14:30:50.
  const std::uint32_t date = std::uint32_t(year - 1980) << 9 | std::uint32_t(month) << 5 | day;
  const std::uint32_t time = std::uint32_t(hour) << 11 | std::uint32_t(min) << 5 | sec / 2;
  return date << 16 | time;
}

TDateTime DosToDateTime(std::uint32_t stamp) {
  const std::uint32_t date = stamp >> 16;
  const std::uint32_t time = stamp & 0xFFFF;
  TDateTime d = 0;
  TDateTime t = 0;
  // The bit fields can hold impossible values, such as month 0 or 15, so the Try forms are used
  // and a bad stamp gives 0 instead of an error.
  if (!TryEncodeDate(static_cast<int>((date >> 9) + 1980), static_cast<int>(date >> 5 & 0xF),
                     static_cast<int>(date & 0x1F), d) ||
      !TryEncodeTime(static_cast<int>(time >> 11), static_cast<int>(time >> 5 & 0x3F),
                     static_cast<int>((time & 0x1F) * 2), 0, t))
    return 0;
  return d + t;
}

// Sets a file's (or folder's) modification time to a DOS stamp in local time.
void SetFileDosTime(StringView path, std::uint32_t stamp) {
  const TDateTime value = DosToDateTime(stamp);
  // 0 means the stamp held no valid date; the file then keeps the time it got when it was written.
  if (value == 0) return;
  std::tm tm;
  const std::time_t when = LocalDateTimeToTm(value, tm);
  if (when == static_cast<std::time_t>(-1)) return;
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time alone; only the second entry, the modification time, is set. The result
  // of the call is not checked, so a refused time does not fail an extraction that is otherwise
  // complete.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, SysPath(path).c_str(), times, 0);
}

// Replaces target by source in one step (rename(2)), never deleting target first.
void ReplaceFile(StringView source, StringView target) {
  if (::rename(SysPath(source).c_str(), SysPath(target).c_str()) != 0)
    throw EFCreateError(u"Cannot create file \"%s\". %s",
                        {String(target), Utf8ToString(std::strerror(errno))});
}

}  // namespace

// ---- items

TDateTime TNqPkZipItem::FileTime() const {
  return DosToDateTime(FileAlloc.CommonFileHeader.LastModFileTimeDate);
}

void TNqPkZipItem::SetFileTime(TDateTime value) {
  FileAlloc.CommonFileHeader.LastModFileTimeDate = DateTimeToDos(value);
}

TNqPkZipItem* TNqPkZipItemList::Find(const RawByteString& name) const {
  const String wanted = Win1252ToString(name);
  for (const auto& item : items_)
    if (SameText(Win1252ToString(item->FileName()), wanted)) return item.get();
  return nullptr;
}

TNqPkZipItem* TNqPkZipItemList::Add(std::unique_ptr<TNqPkZipItem> item) {
  items_.push_back(std::move(item));
  return items_.back().get();
}

void TNqPkZipItemList::Remove(TNqPkZipItem* item) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() == item) {
      // Erasing frees the item and invalidates the iterator, so the loop must end here. The
      // caller's pointer is dangling from now on.
      items_.erase(it);
      return;
    }
  }
}

// ---- archive

TNqPkZip::TNqPkZip(StringView fileName, unsigned fileMode)
    : FArchiveFileName(fileName), FArchiveFileMode(fileMode) {
  FArchiveFileStream = std::make_unique<TFileStream>(fileName, fileMode);
  // All bits of fmCreate must be present to count as creating; a mode that shares only some of
  // them still opens an existing archive. If reading the directory raises, the destructor does not
  // run, but no swap file exists yet that it would have to delete.
  if ((fileMode & fmCreate) != fmCreate) ReadDirectory();
}

TNqPkZip::~TNqPkZip() noexcept(false) {
  std::exception_ptr error;
  if (FArchiveModified) {
    // The error is stored instead of leaving at once, so that the streams are closed and the swap
    // file is deleted after a failed rewrite too.
    try {
      RewriteArchive();
    } catch (...) {
      error = std::current_exception();
    }
  }
  // Only now may the streams go, because the rewrite reads unchanged items from the archive and
  // newly compressed ones from the swap file.
  FArchiveFileStream.reset();
  FItems.Clear();
  if (FSwapFileStream) {
    FSwapFileStream.reset();
    DeleteFile(FSwapFileName);
  }
  // An exception leaving a destructor during unwinding would terminate the program, so in that
  // case the stored error is dropped.
  if (error && std::uncaught_exceptions() == 0) std::rethrow_exception(error);
}

void TNqPkZip::ReadDirectory() {
  TStream& s = *FArchiveFileStream;
  const std::int64_t size = s.Size();
  s.SetPosition(0);
  std::uint32_t value;
  // Steps over leading data four bytes at a time until a local header signature turns up. A file
  // without one reaches its end here and counts as corrupt.
  for (;;) {
    if (s.Position() >= size) RaiseCorrupt();
    value = ReadValue(s);
    if (value == kPkZipLocalFileHeaderSignature) break;
  }

  FItems.Clear();
  while (value == kPkZipLocalFileHeaderSignature) {
    auto item = std::make_unique<TNqPkZipItem>();
    TNqPkZipFileAlloc& local = item->FileAlloc;
    local.LocalFileHeaderSignature = value;
    unsigned char common[26];
    ReadZeroFilled(s, common, sizeof common);
    GetCommon(common, local.CommonFileHeader);
    local.FileName = ReadBytes(s, local.CommonFileHeader.FileNameLength);
    local.ExtraField = ReadBytes(s, local.CommonFileHeader.ExtraFieldLength);
    // The data is not read now. The item only remembers where it lies, and the seek below uses the
    // local header's CompressedSize to reach the next record.
    local.CompressedDataAddress.DataStream = &s;
    local.CompressedDataAddress.DataOffset = s.Position();
    s.Seek(local.CommonFileHeader.CompressedSize, soCurrent);
    FItems.Add(std::move(item));
    // Another record must follow the last item's data. A position at or past the end, for instance
    // after a size field larger than the file, therefore means a damaged archive.
    if (s.Position() >= size) RaiseCorrupt();
    value = ReadValue(s);
  }

  // Central headers fill the items in order.
  int index = 0;
  while (value == kPkZipCentralFileHeaderSignature) {
    // Headers are paired by position, so a central header beyond the number of local ones has no
    // item to fill.
    if (index >= FItems.Count()) RaiseCorrupt();
    TNqPkZipFileHeader& central = FItems.GetFiles(index++)->FileHeader;
    central.CentralFileHeaderSignature = value;
    // After the signature come 2 bytes of VersionMadeBy, the 26 common bytes and 14 more, 42 in
    // all. The common part thus ends at offset 28, where the comment length begins.
    unsigned char fixed[42];
    ReadZeroFilled(s, fixed, sizeof fixed);
    central.VersionMadeBy = Get16(fixed);
    GetCommon(fixed + 2, central.CommonFileHeader);
    central.FileCommentLength = Get16(fixed + 28);
    central.DiskNumberStart = Get16(fixed + 30);
    central.InternalFileAttributes = Get16(fixed + 32);
    central.ExternalFileAttributes = Get32(fixed + 34);
    central.RelativeOffsetOfLocalHeader = Get32(fixed + 38);
    central.FileName = ReadBytes(s, central.CommonFileHeader.FileNameLength);
    central.ExtraField = ReadBytes(s, central.CommonFileHeader.ExtraFieldLength);
    central.FileComment = ReadBytes(s, central.FileCommentLength);
    value = ReadValue(s);
  }

  if (value == kPkZipEndOfCentralDirSignature) {
    TNqPkZipEndOfCentralDir& end = FEndOfCentralDirectory;
    end.EndOfCentralDirSignature = value;
    unsigned char rest[18];
    ReadZeroFilled(s, rest, sizeof rest);
    end.NumberOfThisDisk = Get16(rest);
    end.NumberOfTheDiskWithTheStart = Get16(rest + 2);
    end.TotalNumberOfEntriesOnThisDisk = Get16(rest + 4);
    end.TotalNumberOfEntries = Get16(rest + 6);
    end.SizeOfTheCentralDirectory = Get32(rest + 8);
    end.OffsetOfStartOfCentralDirectory = Get32(rest + 12);
    end.ZipfileCommentLength = Get16(rest + 16);
    FZipFileComment = ReadBytes(s, end.ZipfileCommentLength);
  }
}

String TNqPkZip::WorkFile(StringView extension) const {
  // Beside the archive (so the final rename stays on one file system), named
  // after it, created exclusively with an unpredictable middle part.
  const String full = ExpandFileName(FArchiveFileName);
  // For /data/stock.zip and the extension .S$$ this passes the folder /data/, the prefix "stock."
  // and that extension.
  return CreateTempFile(ExtractFilePath(full), ChangeFileExt(ExtractFileName(full), u"") + u".",
                        extension);
}

TStream* TNqPkZip::SwapStream() {
  // Created on first use, so an archive that is only read gets no swap file. The name is stored
  // only once the stream is open; if opening fails the file is deleted here, because the
  // destructor deletes it only when the stream exists.
  if (!FSwapFileStream) {
    String name = WorkFile(u".S$$");
    try {
      FSwapFileStream = std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareExclusive);
    } catch (...) {
      DeleteFile(name);
      throw;
    }
    FSwapFileName = std::move(name);
  }
  return FSwapFileStream.get();
}

TNqPkZipItem* TNqPkZip::AddItem(const RawByteString& name) {
  // The name's length field has 16 bits. A longer name would be written whole with a truncated
  // length, and every record after it would be misread.
  if (name.size() > 0xFFFF) RaiseTooLarge(Win1252ToString(name));
  auto item = std::make_unique<TNqPkZipItem>();
  TNqPkZipFileAlloc& local = item->FileAlloc;
  local.LocalFileHeaderSignature = kPkZipLocalFileHeaderSignature;
  local.CommonFileHeader.VersionNeededToExtract = kVersion;
  local.CommonFileHeader.GeneralPurposeBitFlag = 0;
  local.CommonFileHeader.CompressionMethod = kMethodDeflate;
  local.CommonFileHeader.LastModFileTimeDate = DateTimeToDos(Now());
  local.CommonFileHeader.FileNameLength = static_cast<std::uint16_t>(name.size());
  local.FileName = name;
  TNqPkZipFileHeader& central = item->FileHeader;
  central.CentralFileHeaderSignature = kPkZipCentralFileHeaderSignature;
  central.VersionMadeBy = kVersion;
  central.CommonFileHeader = local.CommonFileHeader;
  central.FileName = name;
  FArchiveModified = true;
  return FItems.Add(std::move(item));
}

bool TNqPkZip::CompressItem(TNqPkZipItem* item, TStream* inputStream) {
  TStream* swap = SwapStream();
  // New data goes behind everything already in the swap file, since other items hold offsets into
  // it. Compressing an item a second time just leaves its earlier bytes unused.
  const std::int64_t start = swap->Seek(0, soEnd);
  const std::int64_t inputSize = inputStream->Size();
  if (inputSize > kMax32) RaiseTooLarge(Win1252ToString(item->FileName()));
  inputStream->SetPosition(0);
  std::uint32_t crc;
  std::int64_t compressed;
  {
    TDeflateStream sink(*swap);
    crc = CopyStreamCRC32(*inputStream, sink, inputSize);
    // Has to come before Produced: it ends the deflate stream and writes out what the compressor
    // still holds, which belongs to the compressed size.
    sink.Finish();
    compressed = sink.Produced();
  }
  // Data that does not compress grows slightly, so the result needs its own check even though the
  // input size passed.
  if (compressed > kMax32) RaiseTooLarge(Win1252ToString(item->FileName()));

  // The item is changed only from here on, after compression has succeeded, so a failure above
  // leaves its earlier headers and data address as they were.
  TNqPkZipFileAlloc& local = item->FileAlloc;
  local.CompressedDataAddress.DataStream = swap;
  local.CompressedDataAddress.DataOffset = start;
  local.LocalFileHeaderSignature = kPkZipLocalFileHeaderSignature;
  TNqPkZipCommonFileHeader& h = local.CommonFileHeader;
  h.VersionNeededToExtract = kVersion;
  h.GeneralPurposeBitFlag = 0;
  h.CompressionMethod = kMethodDeflate;
  h.CRC32 = crc;
  h.CompressedSize = static_cast<std::uint32_t>(compressed);
  h.UncompressedSize = static_cast<std::uint32_t>(inputSize);
  h.FileNameLength = static_cast<std::uint16_t>(local.FileName.size());
  h.ExtraFieldLength = static_cast<std::uint16_t>(local.ExtraField.size());

  TNqPkZipFileHeader& central = item->FileHeader;
  central.CentralFileHeaderSignature = kPkZipCentralFileHeaderSignature;
  central.VersionMadeBy = kVersion;
  // Copies the whole common part, the DOS stamp included. ExternalFileAttributes is deliberately
  // not among the fields reset below, so attributes set beforehand survive. The offset set to 0
  // gets its real value in RewriteArchive.
  central.CommonFileHeader = h;
  central.FileCommentLength = 0;
  central.DiskNumberStart = 0;
  central.InternalFileAttributes = 0;
  central.RelativeOffsetOfLocalHeader = 0;
  central.FileName = local.FileName;
  central.ExtraField = local.ExtraField;
  central.FileComment.clear();
  FArchiveModified = true;
  return true;
}

TNqPkZipItem* TNqPkZip::AddFile(StringView fileName, StringView baseDir) {
  if (!FileExists(fileName)) return nullptr;
  struct stat st {};
  if (::stat(SysPath(fileName).c_str(), &st) != 0) return nullptr;
  String name(fileName);
  // Copy counts from 1: with the base /data the prefix "/data/" has 6 characters, so copying from
  // 7 turns /data/a/b.txt into a/b.txt. Only the length is used; the start of the name is not
  // compared with baseDir.
  if (!baseDir.empty()) name = Copy(name, IncludeTrailingPathDelimiter(baseDir).size() + 1);
  name = StringReplace(name, u"\\", u"/", rfReplaceAll);

  // Opened before the item is added, so a file that cannot be opened raises with the list
  // unchanged.
  TFileStream input(fileName, fmOpenRead | fmShareDenyWrite);
  TNqPkZipItem* item = AddItem(StringToWin1252(name));
  try {
    std::uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    item->SetFileAttributes(attributes);
    // Must precede CompressItem, which carries the stamp from the local to the central header,
    // where ExtractFile takes it from.
    item->SetFileAge(DateTimeToDos(FileDateToDateTime(st.st_mtime)));
    CompressItem(item, &input);
  } catch (...) {
    // A half-filled item must not reach the rewrite. Bytes already written to the swap file for it
    // stay there, with nothing pointing at them.
    DeleteItem(item);
    throw;
  }
  return item;
}

void TNqPkZip::DeleteItem(TNqPkZipItem* item) {
  FItems.Remove(item);
  FArchiveModified = true;
}

bool TNqPkZip::DecompressItem(TNqPkZipItem* item, TStream* outputStream) {
  const TNqPkZipFileAlloc& local = item->FileAlloc;
  const TNqPkZipDataAddress& address = local.CompressedDataAddress;
  const String name = Win1252ToString(item->FileName());
  const std::int64_t expected = local.CommonFileHeader.UncompressedSize;
  // No more than the size the item reports comes out: a caller that sized its
  // memory by FileSize() is not led past it by a larger local header.
  if (expected != item->FileSize()) throw Exception(u"Size mismatch in \"%s\".", {name});
  std::uint32_t crc;
  std::int64_t copied = 0;
  if (address.DataStream) {
    // The stream may be the archive or the swap file, so an item can be extracted before the
    // archive has been rewritten.
    TInflateStream source(*address.DataStream, address.DataOffset,
                          local.CommonFileHeader.CompressedSize);
    // Measured as a difference because the caller's stream need not start at position 0.
    const std::int64_t before = outputStream->Position();
    crc = CopyStreamCRC32(source, *outputStream, expected);
    copied = outputStream->Position() - before;
  } else {
    // An item added without data.
    CRC32Init(crc);
    // The CRC-32 of no bytes is 0, the value AddItem leaves in the central header, so such an item
    // passes the checks below.
    CRC32Final(crc);
  }
  // These checks run after the bytes have been written, so the output may hold bad data when they
  // raise. ExtractFile therefore passes a temporary file, not the target.
  if (copied != expected) throw Exception(u"Unexpected end of file in \"%s\".", {name});
  if (crc != item->FileHeader.CommonFileHeader.CRC32)
    throw Exception(u"CRC error in \"%s\".", {name});
  return true;
}

void TNqPkZip::ExtractFile(TNqPkZipItem* item, StringView destDir) {
  const String name = Win1252ToString(item->FileName());
  String relative = StringReplace(name, u"\\", u"/", rfReplaceAll);
  // Noted before the trailing separators are removed, since it later decides whether a file is
  // written or only a folder made.
  const bool folderEntry = !relative.empty() && relative.back() == u'/';
  while (!relative.empty() && relative.back() == u'/') relative.pop_back();
  // Entry names come from the archive: keep them below destDir.
  if (!IsSafeRelativePath(relative) || name.find(u'\0') != String::npos)
    RaiseExtractError(Format(u"Invalid file name \"%s\".", {name}));

  const String base = destDir.empty() ? String() : IncludeTrailingPathDelimiter(destDir);
  const String target = base + relative;
  const String folder = folderEntry ? target : ExtractFilePath(target);
  if (!base.empty() && !DirectoryExists(base) && !ForceDirectories(base))
    throw EInOutError(u"Unable to create directory \"%s\".", {base});
  // A folder on the way may be a symbolic link leading elsewhere: the deepest one that exists
  // must lie inside the base before any folder below it is created.
  const String realBase = RealPath(base);
  // Compares paths with their links resolved. The separator appended to the base matters: for the
  // base /out, the folder /out2 would otherwise pass as a prefix match.
  auto insideBase = [&](const String& path) {
    const String real = RealPath(path);
    return !realBase.empty() && !real.empty() &&
           (real == realBase || StartsStr(IncludeTrailingPathDelimiter(realBase), real));
  };
  // Climbs to the deepest folder that exists. For /out/a/b/c.txt with only /out/a present, it goes
  // from /out/a/b to /out/a, and that is the path tested.
  String existing = ExcludeTrailingPathDelimiter(folder);
  while (!existing.empty() && !DirectoryExists(existing)) {
    const String parent = ExtractFileDir(existing);
    // A root is its own parent; without this the loop could not end.
    if (parent == existing) break;
    existing = parent;
  }
  if (!insideBase(existing)) RaiseExtractError(Format(u"Invalid file name \"%s\".", {name}));
  if (!folder.empty() && !DirectoryExists(folder) && !ForceDirectories(folder))
    throw EInOutError(u"Unable to create directory \"%s\".", {folder});

  // The same test on the folder itself, now that the whole path exists and before anything is
  // written in it.
  const String realFolder = RealPath(folder);
  if (realBase.empty() || realFolder.empty() ||
      (realFolder != realBase && !StartsStr(IncludeTrailingPathDelimiter(realBase), realFolder)))
    RaiseExtractError(Format(u"Invalid file name \"%s\".", {name}));

  if (!folderEntry) {
    // Written beside the target and renamed over it only once it checked
    // out, so a failed extraction leaves no file of its own behind.
    const String work = CreateTempFile(folder.empty() ? String(u"./") : folder, u"~zx", u".tmp");
    try {
      {
        // The inner block closes this stream before the rename, so the file is complete when it
        // takes the target's name.
        TFileStream output(work, fmOpenReadWrite | fmShareExclusive);
        DecompressItem(item, &output);
      }
      // Renaming replaces a symbolic link found at the target instead of writing through it, so
      // the file the link leads to stays untouched.
      ReplaceFile(work, target);
    } catch (...) {
      DeleteFile(work);
      throw;
    }
  }
  // Comes last because writing the content would change the modification time again.
  SetFileDosTime(folderEntry ? folder : target, item->GetFileAge());
}

void TNqPkZip::RewriteArchive() {
  // The end record counts entries in 16 bits, so 65535 is the most that fits; the narrowing casts
  // further down rely on this check.
  if (FItems.Count() > 0xFFFF) RaiseTooLarge(FArchiveFileName);
  const String work = WorkFile(u".$$$");
  try {
    TFileStream out(work, fmOpenReadWrite | fmShareExclusive);
    std::vector<unsigned char> buffer(kChunk);
    for (int i = 0; i < FItems.Count(); ++i) {
      TNqPkZipItem* item = FItems.GetFiles(i);
      const std::int64_t offset = out.Position();
      if (offset > kMax32) RaiseTooLarge(FArchiveFileName);
      // Stored now and written by the second loop: the central header must tell where this local
      // header begins in the new file, not in the old one.
      item->FileHeader.RelativeOffsetOfLocalHeader = static_cast<std::uint32_t>(offset);
      const TNqPkZipFileAlloc& local = item->FileAlloc;
      RawByteString header;
      Put32(header, local.LocalFileHeaderSignature);
      PutCommon(header, local.CommonFileHeader);
      header += local.FileName;
      header += local.ExtraField;
      out.WriteBuffer(header);
      std::int64_t left = local.CommonFileHeader.CompressedSize;
      if (left > 0) {
        TStream* data = local.CompressedDataAddress.DataStream;
        if (!data) throw EReadError(u"Stream read error");
        // Items share the two source streams, so each has to seek to its own data first.
        data->SetPosition(local.CompressedDataAddress.DataOffset);
        while (left > 0) {
          // For 150000 bytes the pieces are 65536, 65536 and 18928. The compressed bytes are
          // copied as they are, without inflating them.
          const std::int64_t piece = left < kChunk ? left : kChunk;
          data->ReadBuffer(buffer.data(), piece);
          out.WriteBuffer(buffer.data(), piece);
          left -= piece;
        }
      }
    }
    // The end record needs both this position and, by subtraction after the loop, the length of
    // the central directory.
    const std::int64_t centralStart = out.Position();
    if (centralStart > kMax32) RaiseTooLarge(FArchiveFileName);
    for (int i = 0; i < FItems.Count(); ++i) {
      const TNqPkZipFileHeader& central = FItems.GetFiles(i)->FileHeader;
      RawByteString header;
      Put32(header, central.CentralFileHeaderSignature);
      Put16(header, central.VersionMadeBy);
      PutCommon(header, central.CommonFileHeader);
      Put16(header, central.FileCommentLength);
      Put16(header, central.DiskNumberStart);
      Put16(header, central.InternalFileAttributes);
      Put32(header, central.ExternalFileAttributes);
      Put32(header, central.RelativeOffsetOfLocalHeader);
      header += central.FileName;
      header += central.ExtraField;
      header += central.FileComment;
      out.WriteBuffer(header);
    }
    const std::int64_t centralSize = out.Position() - centralStart;
    if (centralSize > kMax32 || FZipFileComment.size() > 0xFFFF) RaiseTooLarge(FArchiveFileName);

    TNqPkZipEndOfCentralDir& end = FEndOfCentralDirectory;
    end.EndOfCentralDirSignature = kPkZipEndOfCentralDirSignature;
    end.NumberOfThisDisk = 0;
    end.NumberOfTheDiskWithTheStart = 0;
    end.TotalNumberOfEntriesOnThisDisk = static_cast<std::uint16_t>(FItems.Count());
    end.TotalNumberOfEntries = static_cast<std::uint16_t>(FItems.Count());
    end.SizeOfTheCentralDirectory = static_cast<std::uint32_t>(centralSize);
    end.OffsetOfStartOfCentralDirectory = static_cast<std::uint32_t>(centralStart);
    end.ZipfileCommentLength = static_cast<std::uint16_t>(FZipFileComment.size());
    RawByteString record;
    Put32(record, end.EndOfCentralDirSignature);
    Put16(record, end.NumberOfThisDisk);
    Put16(record, end.NumberOfTheDiskWithTheStart);
    Put16(record, end.TotalNumberOfEntriesOnThisDisk);
    Put16(record, end.TotalNumberOfEntries);
    Put32(record, end.SizeOfTheCentralDirectory);
    Put32(record, end.OffsetOfStartOfCentralDirectory);
    Put16(record, end.ZipfileCommentLength);
    record += FZipFileComment;
    out.WriteBuffer(record);

    // The new archive keeps the old one's permissions and is on disk before
    // it takes the old one's place.
    struct stat st {};
    // The mask keeps the permission, set-id and sticky bits and drops the file type from st_mode.
    // If fstat fails, the work file keeps the mode it was created with.
    if (FArchiveFileStream && ::fstat(FArchiveFileStream->Handle(), &st) == 0)
      ::fchmod(out.Handle(), st.st_mode & 07777);
    // Without this, a crash soon after the rename could leave the archive's name on a file whose
    // data never reached the disk.
    if (::fsync(out.Handle()) != 0)
      throw EWriteError(u"Cannot write file \"%s\". %s", {work, Utf8ToString(std::strerror(errno))});
  } catch (...) {
    DeleteFile(work);
    throw;
  }
  // Items still point at this stream, so none may be read after this line. The destructor, the
  // only caller, clears the list next.
  FArchiveFileStream.reset();
  try {
    ReplaceFile(work, FArchiveFileName);
  } catch (...) {
    // A failed rename leaves the old archive in place under its name, so only the work file has to
    // go.
    DeleteFile(work);
    throw;
  }
}

String UnzipFirstItem(StringView fileName, StringView folder) {
  const String dir = folder.empty() ? GetTempDir() : IncludeTrailingPathDelimiter(folder);
  // Opened outside the try block so that opening errors reach the caller without the prefix.
  // Nothing below marks the archive changed, so its destructor rewrites nothing.
  TNqPkZip zip(fileName, fmOpenRead | fmShareDenyWrite);
  try {
    if (zip.Items().Count() == 0) throw EListError(u"List index out of bounds (0)");
    TNqPkZipItem* item = zip.Items().GetFiles(0);
    zip.ExtractFile(item, dir);
    // Where ExtractFile wrote it: "\" as separator, no trailing separator.
    String relative = StringReplace(Win1252ToString(item->FileName()), u"\\", u"/", rfReplaceAll);
    while (!relative.empty() && relative.back() == u'/') relative.pop_back();
    return dir + relative;
  } catch (const EExpected& e) {
    // ExtractFile raises its name errors with the prefix already in place; those pass on as they
    // are, and others get it here.
    if (StartsStr(kExtractError, e.Message())) throw;
    RaiseExtractError(e.Message());
  } catch (const std::exception& e) {
    RaiseExtractError(ExceptionMessage(e));
  }
}

RawByteString UnzipFirstItemToMemory(StringView fileName, std::int64_t maxSize) {
  TNqPkZip zip(fileName, fmOpenRead | fmShareDenyWrite);
  try {
    if (zip.Items().Count() == 0) throw EListError(u"List index out of bounds (0)");
    TNqPkZipItem* item = zip.Items().GetFiles(0);
    // Testing the central size is enough to bound the memory: DecompressItem refuses an item whose
    // local size differs and copies no more than that size. An item of exactly maxSize bytes is
    // accepted.
    if (item->FileSize() > maxSize)
      RaiseExtractError(Format(u"Item \"%s\" is larger than %d bytes.", {Win1252ToString(item->FileName()), maxSize}));
    TStringStream out;
    zip.DecompressItem(item, &out);
    return out.DataString();
  } catch (const EExpected& e) {
    if (StartsStr(kExtractError, e.Message())) throw;
    RaiseExtractError(e.Message());
  } catch (const std::exception& e) {
    RaiseExtractError(ExceptionMessage(e));
  }
}
