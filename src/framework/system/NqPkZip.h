#pragma once
// ZIP archives in the PKZIP format: single disk, deflate, 32-bit sizes, no
// encryption, no data descriptors. TNqPkZip holds the archive's item list in
// memory; changes go to a swap file beside the archive and the archive is
// rewritten once, when the object is destroyed.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Types.h"

class TStream;
class TFileStream;

// Signatures of the on-disk records.
inline constexpr std::uint32_t kPkZipLocalFileHeaderSignature = 0x04034B50;
inline constexpr std::uint32_t kPkZipCentralFileHeaderSignature = 0x02014B50;
inline constexpr std::uint32_t kPkZipEndOfCentralDirSignature = 0x06054B50;

// The 26 bytes shared by the local and the central header (little-endian).
struct TNqPkZipCommonFileHeader {
  std::uint16_t VersionNeededToExtract = 0;
  std::uint16_t GeneralPurposeBitFlag = 0;
  std::uint16_t CompressionMethod = 0;
  std::uint32_t LastModFileTimeDate = 0;  // DOS packing: time low 16 bits, date high 16 bits
  std::uint32_t CRC32 = 0;
  std::uint32_t CompressedSize = 0;       // bytes of raw deflate data
  std::uint32_t UncompressedSize = 0;
  std::uint16_t FileNameLength = 0;
  std::uint16_t ExtraFieldLength = 0;
};

// End of central directory, 22 bytes before the archive comment.
struct TNqPkZipEndOfCentralDir {
  std::uint32_t EndOfCentralDirSignature = 0;
  std::uint16_t NumberOfThisDisk = 0;
  std::uint16_t NumberOfTheDiskWithTheStart = 0;
  std::uint16_t TotalNumberOfEntriesOnThisDisk = 0;
  std::uint16_t TotalNumberOfEntries = 0;
  std::uint32_t SizeOfTheCentralDirectory = 0;
  std::uint32_t OffsetOfStartOfCentralDirectory = 0;
  std::uint16_t ZipfileCommentLength = 0;
};

// Where an item's compressed bytes lie now: the archive file, or the swap
// file for an item compressed since the archive was opened.
struct TNqPkZipDataAddress {
  TStream* DataStream = nullptr;  // not owned
  std::int64_t DataOffset = 0;
};

// An item's local header.
struct TNqPkZipFileAlloc {
  std::uint32_t LocalFileHeaderSignature = 0;
  TNqPkZipCommonFileHeader CommonFileHeader;
  RawByteString FileName;
  RawByteString ExtraField;
  TNqPkZipDataAddress CompressedDataAddress;
};

// An item's central header.
struct TNqPkZipFileHeader {
  std::uint32_t CentralFileHeaderSignature = 0;
  std::uint16_t VersionMadeBy = 0;
  TNqPkZipCommonFileHeader CommonFileHeader;
  std::uint16_t FileCommentLength = 0;
  std::uint16_t DiskNumberStart = 0;
  std::uint16_t InternalFileAttributes = 0;
  std::uint32_t ExternalFileAttributes = 0;
  std::uint32_t RelativeOffsetOfLocalHeader = 0;
  RawByteString FileName;
  RawByteString ExtraField;
  RawByteString FileComment;
};

class TNqPkZipItem {
 public:
  TNqPkZipFileHeader FileHeader;
  TNqPkZipFileAlloc FileAlloc;

  // The local name: Windows-1252 bytes, "/" between folders.
  const RawByteString& FileName() const { return FileAlloc.FileName; }
  // Local date and time of the local header's DOS stamp (0 when it is not a
  // valid date); setting a date outside 1980..2107 stores 0.
  TDateTime FileTime() const;
  void SetFileTime(TDateTime value);
  // The central header's UncompressedSize.
  std::int64_t FileSize() const { return FileHeader.CommonFileHeader.UncompressedSize; }
  // DOS attributes (0x01 read-only, 0x10 folder, 0x20 archive) of the central header.
  std::uint32_t FileAttributes() const { return FileHeader.ExternalFileAttributes; }
  void SetFileAttributes(std::uint32_t value) { FileHeader.ExternalFileAttributes = value; }
  // The central header's DOS stamp; the setter sets the local header's.
  std::uint32_t GetFileAge() const { return FileHeader.CommonFileHeader.LastModFileTimeDate; }
  void SetFileAge(std::uint32_t value) { FileAlloc.CommonFileHeader.LastModFileTimeDate = value; }
};

// Owns its items.
class TNqPkZipItemList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TNqPkZipItem* GetFiles(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
  // The first item whose name equals name without regard to ASCII case, or nullptr.
  TNqPkZipItem* Find(const RawByteString& name) const;
  TNqPkZipItem* Add(std::unique_ptr<TNqPkZipItem> item);
  // Removes and frees item (nothing when it is not in the list).
  void Remove(TNqPkZipItem* item);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TNqPkZipItem>> items_;
};

class TNqPkZip {
 public:
  // Opens the archive with the TFileStream mode; unless the mode is fmCreate,
  // reads its directory. Raises "Arquivo zip está corrompido." for a file
  // with no local header or that ends inside the item records, and the file
  // stream's errors.
  TNqPkZip(StringView fileName, unsigned fileMode);
  // After a change, rewrites the archive into a new work file beside it and
  // renames that over the archive (the old archive stays intact if this
  // fails); then removes the swap file. A failed rewrite raises unless an
  // exception is already unwinding.
  ~TNqPkZip() noexcept(false);
  TNqPkZip(const TNqPkZip&) = delete;
  TNqPkZip& operator=(const TNqPkZip&) = delete;

  TNqPkZipItemList& Items() { return FItems; }
  const RawByteString& ZipFileComment() const { return FZipFileComment; }

  // A new item with no data yet, stamped now; marks the archive changed.
  TNqPkZipItem* AddItem(const RawByteString& name);
  // Deflates the whole of inputStream (from its start) into the item (raw
  // deflate appended to the swap file) and fills both headers; true. Inputs
  // beyond the format's 32-bit sizes raise.
  bool CompressItem(TNqPkZipItem* item, TStream* inputStream);
  // nullptr when fileName does not exist. Otherwise an item named fileName
  // without baseDir's length (with a trailing separator; an empty baseDir
  // cuts nothing), "\" as "/", in Windows-1252, with the file's time,
  // attributes and compressed content.
  TNqPkZipItem* AddFile(StringView fileName, StringView baseDir);
  // Removes and frees item; marks the archive changed.
  void DeleteItem(TNqPkZipItem* item);
  // Inflates the item into outputStream at its position, in pieces of at most
  // 2 MiB, writing no more than FileSize() bytes; true. Raises "Size mismatch
  // in \"<name>\"." before writing anything when the local header's
  // UncompressedSize differs from the central one, "Unexpected end of file in
  // \"<name>\"." when fewer bytes come out, "CRC error in \"<name>\"." when
  // the CRC differs from the central header's, and zlib's message for data
  // that does not inflate.
  bool DecompressItem(TNqPkZipItem* item, TStream* outputStream);
  // Writes the item below destDir (the current folder when empty), creating
  // its folders; a name ending in "/" only creates the folder. A name that is
  // absolute, holds "..", a drive letter or NUL, or would land outside
  // destDir raises EExpected "Erro ao extrair arquivo.\r\rMensagem: |...".
  // The data goes to a new file beside the target that replaces the target
  // only once it checked out; on any failure that file is removed.
  void ExtractFile(TNqPkZipItem* item, StringView destDir);

 private:
  void ReadDirectory();
  void RewriteArchive();
  TStream* SwapStream();
  String WorkFile(StringView extension) const;

  String FArchiveFileName;
  std::unique_ptr<TFileStream> FArchiveFileStream;
  unsigned FArchiveFileMode;
  String FSwapFileName;
  std::unique_ptr<TFileStream> FSwapFileStream;
  TNqPkZipItemList FItems;
  bool FArchiveModified = false;
  TNqPkZipEndOfCentralDir FEndOfCentralDirectory;
  RawByteString FZipFileComment;
};

// Extracts the first item of the archive into folder (the temporary folder
// when empty) and returns the folder, with a trailing separator, followed by
// the item's stored name. Failures while extracting (an archive without
// items too) raise EExpected "Erro ao extrair arquivo.\r\rMensagem: |" with
// the cause; failures while opening the archive pass unchanged.
String UnzipFirstItem(StringView fileName, StringView folder);

// The bytes of the first item of the archive, inflated in memory. An item of more than
// maxSize bytes is refused before anything is inflated. Failures while extracting (an archive
// without items too) raise EExpected "Erro ao extrair arquivo.\r\rMensagem: |" with the
// cause; failures while opening the archive pass unchanged.
RawByteString UnzipFirstItemToMemory(StringView fileName, std::int64_t maxSize);
