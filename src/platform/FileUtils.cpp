/*
 * Wraps the POSIX file calls for UTF-16 paths, which SysPath converts on the way to the system and
 * FromSysPath on the way back. The name-part functions work on the text alone, through LastSep and
 * ExtDot, while the file queries rest on StatPath. For new files, RandomName supplies the name
 * that CreateTempFile opens exclusively, and ReplaceFileBytes fills that file and renames it over
 * the target. SafeJoinPath lets IsSafeRelativePath judge a path before joining it. Failures come
 * back as false, -1 or an empty string, or are raised with the text of errno.
 */
#include "platform/FileUtils.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace {

bool IsSep(Char c) { return c == u'/' || c == u'\\'; }

// Index of the last '/' or '\\', npos when none.
std::size_t LastSep(StringView s) {
  // Counts one above the index, because an unsigned i that ran down to 0 as the index itself would
  // wrap around.
  for (std::size_t i = s.size(); i > 0; --i)
    if (IsSep(s[i - 1])) return i - 1;
  return StringView::npos;
}

// Index of the extension's dot in the name part, npos when none.
std::size_t ExtDot(StringView s) {
  for (std::size_t i = s.size(); i > 0; --i) {
    if (s[i - 1] == u'.') return i - 1;
    // A dot in a folder name is no extension: "a.b/c" stops here and yields npos, while
    // "a.b/c.txt" has already returned 5.
    if (IsSep(s[i - 1])) break;
  }
  return StringView::npos;
}

// stat follows symbolic links, so a link is judged by its target and a dangling link counts as
// missing.
bool StatPath(StringView path, struct stat& st) { return ::stat(SysPath(path).c_str(), &st) == 0; }

String ErrnoText(int err) { return Utf8ToString(std::strerror(err)); }

// Parent of a '/'-separated path ("" when none).
String ParentDir(StringView path) {
  std::size_t p = path.rfind(u'/');
  if (p == StringView::npos) return {};
  // The parent of "/a" is "/", not "", so the root slash is kept.
  return String(path.substr(0, p == 0 ? 1 : p));
}

}  // namespace

std::string SysPath(StringView path) { return StringToUtf8(path); }
String FromSysPath(std::string_view path) { return Utf8ToString(path); }

String RandomName(int length) {
  return RandomName(length, [](unsigned char* bytes, std::size_t count) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until count is reached; whatever a real failure leaves open is filled from
    // std::random_device.
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = ::getrandom(bytes + got, count - got, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got < count) {
      std::random_device rd;
      for (std::size_t i = got; i < count; ++i) bytes[i] = static_cast<unsigned char>(rd());
    }
  });
}

String RandomName(int length, const RandomBytes& fill) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // 256 is no multiple of 36: taking the bytes 252 to 255 as well would give "a" to "d" eight byte
  // values each and the other characters seven. The highest byte kept, 251, gives 251 % 36 = 35,
  // the "9".
  constexpr unsigned kEvenBelow = 252;  // 7 * 36
  // A negative length counts as 0 and gives an empty name.
  const std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
  String s;
  unsigned char bytes[32];
  while (s.size() < wanted) {
    // No more bytes than letters missing: every byte drawn is used or dropped, none left over.
    const std::size_t count = std::min(sizeof bytes, wanted - s.size());
    // fill must set all count bytes and sooner or later give some below 252, or the loop never
    // ends.
    fill(bytes, count);
    for (std::size_t i = 0; i < count; ++i)
      if (bytes[i] < kEvenBelow) s.push_back(static_cast<Char>(kAlphabet[bytes[i] % 36]));
  }
  return s;
}

// ---- name parts

String ExtractFilePath(StringView fileName) {
  std::size_t p = LastSep(fileName);
  return p == StringView::npos ? String() : String(fileName.substr(0, p + 1));
}

String ExtractFileDir(StringView fileName) {
  std::size_t p = LastSep(fileName);
  if (p == StringView::npos) return {};
  // Keep a separator that follows another one or is the first character ("/" stays "/").
  if (p > 0 && !IsSep(fileName[p - 1])) return String(fileName.substr(0, p));
  return String(fileName.substr(0, p + 1));
}

String ExtractFileName(StringView fileName) {
  std::size_t p = LastSep(fileName);
  return String(p == StringView::npos ? fileName : fileName.substr(p + 1));
}

String ExtractFileExt(StringView fileName) {
  std::size_t p = ExtDot(fileName);
  return p == StringView::npos ? String() : String(fileName.substr(p));
}

String ChangeFileExt(StringView fileName, StringView extension) {
  std::size_t p = ExtDot(fileName);
  // Without a dot p is npos, and substr(0, npos) is the whole name, so the extension is simply
  // appended.
  return String(fileName.substr(0, p)) + String(extension);
}

String IncludeTrailingPathDelimiter(StringView path) {
  String s(path);
  if (s.empty() || !IsSep(s.back())) s.push_back(PathDelim);
  return s;
}

String ExcludeTrailingPathDelimiter(StringView path) {
  String s(path);
  if (!s.empty() && IsSep(s.back())) s.pop_back();
  return s;
}

String GetCurrentDir() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    // ERANGE means the buffer was too small for the path, so it is doubled and the call repeated;
    // any other error gives "".
    buffer.resize(buffer.size() * 2);
  }
  return FromSysPath(buffer.data());
}

// Splits the absolute path at "/" and rebuilds it from the parts that remain: "/a/./b/../c/" keeps
// "a", drops "." and "b", keeps "c" and becomes "/a/c/". Only "/" separates here, so a backslash
// stays part of a name.
String ExpandFileName(StringView fileName) {
  if (fileName.empty()) return {};
  String full = fileName[0] == u'/' ? String(fileName) : IncludeTrailingPathDelimiter(GetCurrentDir()) + String(fileName);
  std::vector<String> parts;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t end = full.find(u'/', start);
    if (end == String::npos) end = full.size();
    String part = full.substr(start, end - start);
    if (part == u"..") {
      // At the root there is nothing left to remove, so "/.." stays "/".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  String result;
  for (const String& part : parts) result += u"/" + part;
  if (result.empty()) return u"/";
  // A trailing separator leaves only an empty part, which the loop drops, so it is put back here.
  if (full.back() == u'/') result.push_back(u'/');
  return result;
}

String RealPath(StringView path) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free once copied.
  char* resolved = ::realpath(SysPath(path.empty() ? StringView(u".") : path).c_str(), nullptr);
  if (resolved == nullptr) return {};
  String result = FromSysPath(resolved);
  std::free(resolved);
  return result;
}

// ---- files and folders

bool FileExists(StringView fileName) {
  struct stat st {};
  return !fileName.empty() && StatPath(fileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(StringView directory) {
  struct stat st {};
  return !directory.empty() && StatPath(directory, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(StringView directory) {
  return !directory.empty() && ::mkdir(SysPath(directory).c_str(), 0777) == 0;
}

// Works from the bottom up: the recursion climbs to the first parent that exists, or to "" for a
// relative path, and the folders are made on the way back. For "a/b" it makes "a", then "a/b".
bool ForceDirectories(StringView directory) {
  if (directory.empty()) throw EInOutError(u"Unable to create directory");
  String dir(directory);
  while (dir.size() > 1 && dir.back() == u'/') dir.pop_back();
  if (DirectoryExists(dir)) return true;
  String parent = ParentDir(dir);
  if (!parent.empty() && !ForceDirectories(parent)) return false;
  // CreateDir also fails when another process made the folder after the check above; the second
  // look counts that as success.
  return CreateDir(dir) || DirectoryExists(dir);
}

bool RemoveDir(StringView directory) {
  return !directory.empty() && ::rmdir(SysPath(directory).c_str()) == 0;
}

bool DeleteFile(StringView fileName) {
  return !fileName.empty() && ::unlink(SysPath(fileName).c_str()) == 0;
}

bool RenameFile(StringView oldName, StringView newName) {
  // Like the platform, never replaces an existing file.
  struct stat st {};
  // lstat does not follow links, so even a dangling link under the new name blocks the rename.
  if (oldName.empty() || newName.empty() || ::lstat(SysPath(newName).c_str(), &st) == 0) return false;
  return ::rename(SysPath(oldName).c_str(), SysPath(newName).c_str()) == 0;
}

TDateTime FileDateToDateTime(std::int64_t fileDate) {
  std::time_t t = static_cast<std::time_t>(fileDate);
  std::tm tm {};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0. A leap second, tm_sec 60, is taken as 59, since
  // EncodeTime raises on invalid arguments.
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, 0);
}

bool FileAge(StringView fileName, TDateTime& fileDateTime) {
  struct stat st {};
  if (fileName.empty() || !StatPath(fileName, st) || S_ISDIR(st.st_mode)) return false;
  fileDateTime = FileDateToDateTime(static_cast<std::int64_t>(st.st_mtime));
  return true;
}

std::int64_t FileSize(StringView fileName) {
  struct stat st {};
  // A folder gives -1 too, just like a missing file.
  if (fileName.empty() || !StatPath(fileName, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

RawByteString ReadFileBytes(StringView fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  return file.ReadToEnd();
}

void WriteFileBytes(StringView fileName, std::string_view bytes) {
  SaveStreamToFile(fileName, [bytes](TStream& file) { file.WriteBuffer(bytes); });
}

void ReplaceFileBytes(StringView fileName, std::string_view bytes) {
  const String folder = ExtractFilePath(fileName);
  // The new file must lie in the target's own folder, because rename cannot move a file across
  // file systems. A bare file name has no folder part; "./" stands in for it, as an empty dir
  // would send CreateTempFile to the temporary folder.
  const String temp = CreateTempFile(folder.empty() ? String(u"./") : folder, u"~", u".tmp");
  try {
    WriteFileBytes(temp, bytes);
    if (::rename(SysPath(temp).c_str(), SysPath(fileName).c_str()) != 0)
      throw EInOutError(u"Cannot create file \"%s\". %s", {String(fileName), ErrnoText(errno)});
  } catch (...) {
    DeleteFile(temp);
    throw;
  }
}

void CreateNewFileBytes(StringView fileName, std::string_view bytes) {
  // O_EXCL makes the open fail if the name exists, even as a link, so the unlink further down can
  // only concern a file made here.
  const int fd = ::open(SysPath(fileName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw EFCreateError(u"Cannot create file \"%s\". %s", {String(fileName), ErrnoText(errno)});
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close and unlink may overwrite errno before the message is built.
      const int err = errno;
      ::close(fd);
      ::unlink(SysPath(fileName).c_str());
      throw EFCreateError(u"Cannot create file \"%s\". %s", {String(fileName), ErrnoText(err)});
    }
    // write may take only part of the bytes; the next round continues after them.
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// ---- temporary files and data-built paths

String GetTempDir() {
  const char* dir = std::getenv("TMPDIR");
  return IncludeTrailingPathDelimiter(dir && *dir ? FromSysPath(dir) : String(u"/tmp"));
}

String CreateTempFile(StringView dir, StringView prefix, StringView suffix) {
  String folder = dir.empty() ? GetTempDir() : IncludeTrailingPathDelimiter(dir);
  // A separator would move the file into another folder, and a NUL would cut the path short at the
  // system call.
  for (StringView part : {prefix, suffix})
    for (Char c : part)
      if (IsSep(c) || c == 0) throw EInOutError(u"Invalid path \"%s\"", {String(part)});
  // Starting from EEXIST lets the first attempt run. Only a name already taken is worth another
  // draw, up to 100 times; any other error ends the loop and is reported below.
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    String path = folder + String(prefix) + RandomName(16) + String(suffix);
    int fd = ::open(SysPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);  // exact mode whatever the umask
      ::close(fd);
      return path;
    }
    err = errno;
  }
  throw EInOutError(u"Cannot create file \"%s\". %s", {folder + String(prefix), ErrnoText(err)});
}

bool IsSafeRelativePath(StringView path) {
  if (path.empty() || IsSep(path[0])) return false;
  if (path.size() >= 2 && path[1] == u':' &&
      ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')))
    return false;
  // Looks for ".." anywhere, not just as a whole part, so a name such as "a..b" is refused too.
  if (path.find(u'\0') != StringView::npos || path.find(u"..") != StringView::npos) return false;
  // Something below the base: at least one part other than "." and "".
  std::size_t start = 0;
  // "./a" passes on its second part, whereas "." and "./" run out of parts and are refused.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSep(path[end])) ++end;
    StringView part = path.substr(start, end - start);
    if (!part.empty() && part != u".") return true;
    start = end + 1;
  }
  return false;
}

bool IsSafeFileName(StringView name) {
  return IsSafeRelativePath(name) && LastSep(name) == StringView::npos && name != u".";
}

String SafeJoinPath(StringView base, StringView relative) {
  if (!IsSafeRelativePath(relative)) throw EInOutError(u"Invalid path \"%s\"", {String(relative)});
  String rel(relative);
  // Done after the check, which treats both separators alike, so the change cannot alter its
  // verdict.
  for (Char& c : rel)
    if (c == u'\\') c = u'/';
  if (base.empty()) return rel;
  return IncludeTrailingPathDelimiter(base) + rel;
}
