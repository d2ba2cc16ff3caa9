#pragma once
// Byte streams: the abstract TStream, memory, bytes, string and file streams.
// Positions and sizes are in bytes.
#include <cstdint>
#include <functional>

#include "platform/Object.h"
#include "platform/TextEncoding.h"

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
// The older names of the same origins.
inline constexpr TSeekOrigin soFromBeginning = soBeginning;
inline constexpr TSeekOrigin soFromCurrent = soCurrent;
inline constexpr TSeekOrigin soFromEnd = soEnd;

class TStream : public TObject {
 public:
  DARUZ_CLASS_NAME(TStream)

  // Reads up to count bytes at the position; returns how many were read (0 at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  // Writes up to count bytes at the position; returns how many were written.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Moves the position; returns the new position. Seeking past the end is allowed.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
  virtual std::int64_t Size();
  // Truncates or extends (with zeros) the stream; the position is kept (clipped to the size).
  virtual void SetSize(std::int64_t newSize);

  // Read/Write exactly count bytes, else EReadError "Stream read error" /
  // EWriteError "Stream write error" (a file stream names its file and the cause).
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  void WriteBuffer(std::string_view bytes) { WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())); }
  // Copies count bytes from source's position; count 0 copies the whole source from its start.
  // Raises EReadError when source runs out. Returns the bytes copied.
  std::int64_t CopyFrom(TStream* source, std::int64_t count);
  // Bytes from the position to the end.
  RawByteString ReadToEnd();

 protected:
  // Raises the error of a Write that fell short.
  [[noreturn]] virtual void RaiseWriteError();
};

// Memory stream over a growable buffer.
class TMemoryStream : public TStream {
 public:
  DARUZ_CLASS_NAME(TMemoryStream)
  TMemoryStream() = default;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
  void SetSize(std::int64_t newSize) override;

  // The stream's bytes (Size() of them); valid until the next write or resize.
  std::uint8_t* Memory() { return data_.data(); }
  const std::uint8_t* Memory() const { return data_.data(); }
  const TBytes& Bytes() const { return data_; }
  RawByteString DataString() const { return RawByteString(data_.begin(), data_.end()); }

  void Clear();
  // Replaces the contents with the whole of stream (from its start) / the file; position 0.
  void LoadFromStream(TStream* stream);
  void LoadFromFile(StringView fileName);
  // Writes the whole contents (regardless of the position). SaveToFile creates or truncates the
  // file and removes it again when it cannot be written whole (SaveStreamToFile).
  void SaveToStream(TStream* stream) const;
  void SaveToFile(StringView fileName) const;

 protected:
  TBytes data_;
  std::int64_t position_ = 0;
};

// A memory stream starting with the given bytes.
class TBytesStream : public TMemoryStream {
 public:
  DARUZ_CLASS_NAME(TBytesStream)
  TBytesStream() = default;
  explicit TBytesStream(TBytes bytes);
};

// A memory stream over a byte string (RawByteString).
class TStringStream : public TMemoryStream {
 public:
  DARUZ_CLASS_NAME(TStringStream)
  TStringStream() = default;
  explicit TStringStream(std::string_view bytes);
  // Text encoded with the given encoding (no byte-order mark).
  TStringStream(StringView text, TTextEncoding encoding);

  // Reads up to count bytes from the position.
  RawByteString ReadString(std::int64_t count);
  // Writes the bytes at the position.
  void WriteString(std::string_view bytes) { WriteBuffer(bytes); }
};

// File open modes: one fmOpen* or fmCreate, or-ed with one fmShare* (share flags are accepted
// and have no effect here).
inline constexpr unsigned fmOpenRead = 0x0000;
inline constexpr unsigned fmOpenWrite = 0x0001;
inline constexpr unsigned fmOpenReadWrite = 0x0002;
inline constexpr unsigned fmShareCompat = 0x0000;
inline constexpr unsigned fmShareExclusive = 0x0010;
inline constexpr unsigned fmShareDenyWrite = 0x0020;
inline constexpr unsigned fmShareDenyRead = 0x0030;
inline constexpr unsigned fmShareDenyNone = 0x0040;
// Creates the file or truncates an existing one; opened for reading and writing.
inline constexpr unsigned fmCreate = 0xFF00;

class TFileStream : public TStream {
 public:
  DARUZ_CLASS_NAME(TFileStream)
  // Opens fileName with mode; failures raise EFCreateError "Cannot create file \"%s\". %s" or
  // EFOpenError "Cannot open file \"%s\". %s" (the expanded file name and the system's reason).
  // New files get mode 0666 less the process umask.
  TFileStream(StringView fileName, unsigned mode);
  // Closes the file when still open (a failure then goes unnoticed: see Close).
  ~TFileStream() override;

  // Closes the file now. A close that reports the written data lost raises EWriteError
  // "Cannot write file \"%s\". %s". The stream is unusable afterwards.
  void Close();
  // Closes the file (ignoring errors) and removes it, when it is still the regular file this
  // stream opened: for a result left incomplete. Devices, pipes and a name that now leads
  // elsewhere stay.
  void Discard() noexcept;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t newSize) override;

  const String& FileName() const { return fileName_; }
  int Handle() const { return fd_; }

 protected:
  // EWriteError "Cannot write file \"%s\". %s" with the system's reason for the last failure.
  [[noreturn]] void RaiseWriteError() override;

 private:
  String fileName_;
  int fd_ = -1;
  int lastError_ = 0;      // errno of the last failed write
  std::uint64_t device_ = 0, inode_ = 0;
  bool regular_ = false;  // a regular file when opened
};

// Creates (or truncates) fileName, lets Write fill the stream, and closes it. When Write
// raises or the file cannot be completed (disk full, a file-size limit, a failed close), the
// partial file is removed (TFileStream::Discard) and the error passes on.
void SaveStreamToFile(StringView fileName, const std::function<void(TStream& Stream)>& Write);
