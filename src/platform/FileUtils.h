#pragma once
// Path and file helpers. Paths are String (UTF-16), handed to the system as UTF-8. The path
// separator is '/', but the name functions also split at '\\' (paths from Windows-era data).
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/Types.h"

inline constexpr Char PathDelim = u'/';

// The system's form of a path (UTF-8) and back.
std::string SysPath(StringView path);
String FromSysPath(std::string_view path);

// ---- name parts
// Everything up to and including the last separator ("" when none).
String ExtractFilePath(StringView fileName);
// Like ExtractFilePath without the trailing separator (kept when it is the root "/").
String ExtractFileDir(StringView fileName);
// The part after the last separator.
String ExtractFileName(StringView fileName);
// The extension with its dot (".txt"), "" when the name part has no dot.
String ExtractFileExt(StringView fileName);
// Replaces (or adds, or with "" removes) the extension of the name part.
String ChangeFileExt(StringView fileName, StringView extension);
// Ends with a separator ('/' added unless it already ends with '/' or '\\').
String IncludeTrailingPathDelimiter(StringView path);
// Without one trailing separator.
String ExcludeTrailingPathDelimiter(StringView path);
// Absolute path against the current folder, with "." and ".." resolved (no symlink lookup).
String ExpandFileName(StringView fileName);
// Absolute path with every symbolic link, "." and ".." resolved, as the system finds the file
// ("" is the current folder); "" when it does not exist or cannot be reached.
String RealPath(StringView path);
String GetCurrentDir();

// ---- files and folders (these report failure by their result, they do not raise)
bool FileExists(StringView fileName);        // a file, or anything but a folder
bool DirectoryExists(StringView directory);
bool CreateDir(StringView directory);
// Creates the folder and its missing parents; EInOutError "Unable to create directory" for "".
bool ForceDirectories(StringView directory);
bool RemoveDir(StringView directory);
bool DeleteFile(StringView fileName);
bool RenameFile(StringView oldName, StringView newName);
// Last modification time (local time), false when the file is missing.
bool FileAge(StringView fileName, TDateTime& fileDateTime);
// Seconds since the Unix epoch (UTC) to local TDateTime.
TDateTime FileDateToDateTime(std::int64_t fileDate);
// Size in bytes, -1 when missing.
std::int64_t FileSize(StringView fileName);

// Whole-file contents. ReadFileBytes raises EFOpenError "Cannot open file \"%s\". %s";
// WriteFileBytes creates or truncates and raises EFCreateError "Cannot create file \"%s\". %s"
// (or EWriteError "Cannot write file \"%s\". %s" on a failed write, after removing the partial
// file).
RawByteString ReadFileBytes(StringView fileName);
void WriteFileBytes(StringView fileName, std::string_view bytes);
// Replaces the file's contents through a new file created exclusively beside it
// (CreateTempFile) and renamed over it: a failure leaves the previous file untouched and
// removes the new one. Raises as CreateTempFile and WriteFileBytes, EInOutError when the
// rename fails.
void ReplaceFileBytes(StringView fileName, std::string_view bytes);
// Creates the file exclusively (never through a symbolic link, mode 0600) holding bytes;
// EFCreateError "Cannot create file \"%s\". %s" when it exists or cannot be made.
void CreateNewFileBytes(StringView fileName, std::string_view bytes);

// ---- temporary files and data-built paths
// An unpredictable name of `length` letters and digits (a-z, 0-9), each equally likely.
String RandomName(int length);
// Writes `count` random bytes at `bytes`.
using RandomBytes = std::function<void(unsigned char* bytes, std::size_t count)>;
// The name RandomName makes from the bytes `fill` gives: a byte from 252 on (7 * 36) is dropped
// and another drawn, so no letter comes oftener than another.
String RandomName(int length, const RandomBytes& fill);
// TMPDIR when set and not empty, else "/tmp"; with a trailing separator.
String GetTempDir();
// Creates a new empty file dir/prefix<random>suffix exclusively (O_CREAT|O_EXCL, mode 0600)
// with an unpredictable name and returns its path. An empty dir means GetTempDir().
// Raises EInOutError "Cannot create file \"%s\". %s" on failure.
String CreateTempFile(StringView dir = {}, StringView prefix = u"tmp", StringView suffix = {});
// A relative path built from data is safe when it is not empty, is not absolute (no leading
// '/' or '\\', no drive letter "X:"), holds no NUL and no "..", and names something below
// its base (not only "." parts).
bool IsSafeRelativePath(StringView path);
// A single file name from data: safe relative path without any separator.
bool IsSafeFileName(StringView name);
// base + relative ('\\' in relative taken as '/'), refusing unsafe relative paths with
// EInOutError "Invalid path \"%s\"".
String SafeJoinPath(StringView base, StringView relative);
