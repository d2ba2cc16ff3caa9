/*
 * Implements byte streams over memory and POSIX file descriptors, plus a file save that removes
 * its result on failure. The base class builds exact transfers, copying and sizing on its
 * subclasses' Read, Write and Seek, which report a short count instead of raising. ReadBuffer and
 * WriteBuffer turn that short count into an exception. For files, Write first stores the errno
 * that RaiseWriteError then puts into the message. Memory streams keep their own position, while
 * file streams leave it to the kernel.
 */
#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/FileUtils.h"

namespace {

String ErrnoText(int err) { return Utf8ToString(std::strerror(err)); }

}  // namespace

// ---- TStream

std::int64_t TStream::Size() {
  // The size is found by seeking to the end, so the old position is saved first and restored
  // after. TMemoryStream and TFileStream override this with direct answers.
  std::int64_t pos = Seek(0, soCurrent);
  std::int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t) {}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count < 0) throw EWriteError(u"Stream write error");
  if (count != 0 && Write(buffer, count) != count) RaiseWriteError();
}

void TStream::RaiseWriteError() { throw EWriteError(u"Stream write error"); }

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
  if (count < 0) throw EReadError(u"Stream read error");
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  constexpr std::int64_t kChunk = 64 * 1024;
  std::string buffer(static_cast<std::size_t>(std::min(count, kChunk)), '\0');
  std::int64_t left = count;
  // Copies in pieces of at most 64 KiB: 150000 bytes go as 65536, 65536 and 18928. If the source
  // runs out, the pieces already written stay in this stream.
  while (left > 0) {
    std::int64_t n = std::min(left, kChunk);
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

RawByteString TStream::ReadToEnd() {
  RawByteString out;
  char buffer[64 * 1024];
  for (;;) {
    std::int64_t n = Read(buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// ---- TMemoryStream

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  std::int64_t size = Size();
  if (count <= 0 || position_ >= size) return 0;
  std::int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  // 3 bytes written at position 6 of a 4-byte stream make it 9 bytes long. The resize has to
  // precede the memcpy because it may move the data.
  std::int64_t end = position_ + count;
  if (end > Size()) data_.resize(static_cast<std::size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
  // A position before the start is clipped to 0.
  position_ = std::max<std::int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, newSize)));
  position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  stream->SetPosition(0);
  std::int64_t size = stream->Size();
  // Reads into a separate buffer, so a failed read leaves the old contents and position alone.
  TBytes bytes(static_cast<std::size_t>(size));
  stream->ReadBuffer(bytes.data(), size);
  data_ = std::move(bytes);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(StringView fileName) {
  RawByteString bytes = ReadFileBytes(fileName);
  data_.assign(bytes.begin(), bytes.end());
  position_ = 0;
}

void TMemoryStream::SaveToStream(TStream* stream) const {
  stream->WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

void TMemoryStream::SaveToFile(StringView fileName) const {
  SaveStreamToFile(fileName, [this](TStream& file) { SaveToStream(&file); });
}

TBytesStream::TBytesStream(TBytes bytes) { data_ = std::move(bytes); }

TStringStream::TStringStream(std::string_view bytes) { data_.assign(bytes.begin(), bytes.end()); }

TStringStream::TStringStream(StringView text, TTextEncoding encoding)
    : TStringStream(EncodeText(text, encoding, false)) {}

RawByteString TStringStream::ReadString(std::int64_t count) {
  // The upper bound is raised to at least 0 because clamp needs low <= high. With 10 bytes,
  // position 8 and count 5 this gives 2; a position past the end gives a negative rest, clipped to
  // 0.
  std::int64_t n = std::clamp<std::int64_t>(Size() - position_, 0, std::max<std::int64_t>(count, 0));
  RawByteString out(static_cast<std::size_t>(n), '\0');
  Read(out.data(), n);
  return out;
}

// ---- TFileStream

TFileStream::TFileStream(StringView fileName, unsigned mode) : fileName_(fileName) {
  int flags = O_CLOEXEC;
  // Tested first because the low bits of fmCreate are 0, which the switch below would take for
  // fmOpenRead.
  bool create = (mode & 0xFF00u) == fmCreate;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    // The mask drops the share flags: fmOpenWrite | fmShareDenyNone is 0x41, and 0x41 & 0x3 is 1.
    switch (mode & 0x3u) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  std::string path = SysPath(fileName);
  int err = 0;
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) {
    // Saved at once, since later calls may change errno before the message is built.
    err = errno;
  } else {
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
      regular_ = S_ISREG(st.st_mode);
      device_ = static_cast<std::uint64_t>(st.st_dev);
      inode_ = static_cast<std::uint64_t>(st.st_ino);
    }
    // A directory can be opened for reading, so it is turned into a failure here. If fstat failed,
    // st is still zeroed and this test is false.
    if (!regular_ && S_ISDIR(st.st_mode)) {
      err = EISDIR;
      ::close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ < 0) {
    String expanded = ExpandFileName(fileName);
    if (create) throw EFCreateError(u"Cannot create file \"%s\". %s", {expanded, ErrnoText(err)});
    throw EFOpenError(u"Cannot open file \"%s\". %s", {expanded, ErrnoText(err)});
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

void TFileStream::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before the close, so that neither Discard nor the destructor closes the same number
  // again after another open has received it.
  fd_ = -1;
  // Some file systems report a write that could not be stored only here.
  if (::close(fd) != 0 && errno != EINTR) {
    lastError_ = errno;
    RaiseWriteError();
  }
}

void TFileStream::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!regular_) return;
  const std::string path = SysPath(fileName_);
  struct stat st {};
  // lstat does not follow a symbolic link, so a name that is a link fails the regular-file test
  // and stays.
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == device_ &&
      static_cast<std::uint64_t>(st.st_ino) == inode_)
    ::unlink(path.c_str());
}

void TFileStream::RaiseWriteError() {
  throw EWriteError(u"Cannot write file \"%s\". %s",
                    {ExpandFileName(fileName_), lastError_ != 0 ? ErrnoText(lastError_) : String(u"Stream write error")});
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  auto* p = static_cast<char*>(buffer);
  while (total < count) {
    ssize_t n = ::read(fd_, p + total, static_cast<std::size_t>(count - total));
    // A signal interrupted the call before any data came, so it is repeated. Short reads, as from
    // a pipe, also loop until count is reached, the data ends or an error stops them.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  auto* p = static_cast<const char*>(buffer);
  while (total < count) {
    ssize_t n = ::write(fd_, p + total, static_cast<std::size_t>(count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      lastError_ = n < 0 ? errno : ENOSPC;  // nothing written without an error: no room
      break;
    }
    total += n;
  }
  return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = origin == soBeginning ? 0
                     : origin == soCurrent  ? static_cast<std::int64_t>(::lseek(fd_, 0, SEEK_CUR))
                                            : Size();
  // A position before the start is clipped to 0, as in memory streams.
  off_t target = static_cast<off_t>(std::max<std::int64_t>(0, base + offset));
  return static_cast<std::int64_t>(::lseek(fd_, target, SEEK_SET));
}

std::int64_t TFileStream::Size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

void TFileStream::SetSize(std::int64_t newSize) {
  std::int64_t pos = Position();
  if (::ftruncate(fd_, static_cast<off_t>(std::max<std::int64_t>(0, newSize))) != 0) {
    lastError_ = errno;
    RaiseWriteError();
  }
  // ftruncate does not move the file position, so one beyond the new end is pulled back here.
  if (pos > newSize) Seek(newSize, soBeginning);
}

void SaveStreamToFile(StringView fileName, const std::function<void(TStream& Stream)>& Write) {
  TFileStream file(fileName, fmCreate);
  try {
    Write(file);
    // Closed inside the try, so an error reported by close also removes the file. Discard still
    // works then, as it needs just the name and the stored device and inode.
    file.Close();
  } catch (...) {
    file.Discard();
    throw;
  }
}
