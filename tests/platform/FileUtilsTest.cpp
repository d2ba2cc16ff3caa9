/*
 * Checks path splitting, file and folder operations, temporary files and the guards for relative
 * paths. The name tests compare strings, while the file tests work in a ScratchDir so that they
 * touch only paths below it. Failures come in two forms: operations such as RenameFile or
 * RemoveDir answer false, while an empty folder name, an unreadable file or a refused path raises
 * an exception. One test changes TMPDIR for the whole process and puts it back at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <vector>

#include "ScratchDir.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

TEST(FileNames, SplitAtEitherSeparator) {
  struct Case {
    String name, path, dir, file, ext;
  };
  // The last separator of either kind splits the name: "dir\\sub/x.tar.gz" gives the path
  // "dir\\sub/" and the file "x.tar.gz". The folder is the path without its final separator,
  // except that the root stays "/". The extension runs from the last dot of the file part, so
  // "a.b/noext" has none although its folder contains a dot.
  const Case cases[] = {
      {u"/a/b/c.txt", u"/a/b/", u"/a/b", u"c.txt", u".txt"},
      {u"C:\\dados\\nf.xml", u"C:\\dados\\", u"C:\\dados", u"nf.xml", u".xml"},
      {u"dir\\sub/x.tar.gz", u"dir\\sub/", u"dir\\sub", u"x.tar.gz", u".gz"},
      {u"plain", u"", u"", u"plain", u""},
      {u"/root.cfg", u"/", u"/", u"root.cfg", u".cfg"},
      {u"a.b/noext", u"a.b/", u"a.b", u"noext", u""},
      {u"dir/", u"dir/", u"dir", u"", u""},
      {u".hidden", u"", u"", u".hidden", u".hidden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileDir(c.name), c.dir);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext);
  }
}

TEST(FileNames, ChangeExtensionAndTrailingDelimiters) {
  EXPECT_EQ(ChangeFileExt(u"a/b.txt", u".bkp"), u"a/b.bkp");
  // The dot belongs to the folder, so there is no extension to replace and ".ini" is appended.
  EXPECT_EQ(ChangeFileExt(u"a.d/b", u".ini"), u"a.d/b.ini");
  EXPECT_EQ(ChangeFileExt(u"b.tar.gz", u""), u"b.tar");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp"), u"/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp/"), u"/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"C:\\x\\"), u"C:\\x\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp/"), u"/tmp");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp"), u"/tmp");
}

TEST(FileNames, ExpandResolvesDotsAgainstTheCurrentFolder) {
  String cwd = GetCurrentDir();
  EXPECT_EQ(ExpandFileName(u"/a/./b/../c"), u"/a/c");
  // Repeated separators collapse into one, but a trailing one is kept.
  EXPECT_EQ(ExpandFileName(u"/a//b/"), u"/a/b/");
  // Going up from the root stays at the root.
  EXPECT_EQ(ExpandFileName(u"/.."), u"/");
  EXPECT_EQ(ExpandFileName(u"x.txt"), IncludeTrailingPathDelimiter(cwd) + u"x.txt");
  EXPECT_EQ(ExpandFileName(u""), u"");
}

TEST(Files, CreateRenameDeleteAndInspect) {
  ScratchDir dir;
  String deep = dir.File(u"a/b/c/");
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(dir.File(u"a/b/c")));
  EXPECT_TRUE(ForceDirectories(deep));  // already there
  EXPECT_THROW(ForceDirectories(u""), EInOutError);
  EXPECT_FALSE(CreateDir(dir.File(u"x/y")));  // parent missing

  String f = dir.File(u"a/f.txt");
  WriteFileBytes(f, "abc");
  EXPECT_TRUE(FileExists(f));
  EXPECT_FALSE(FileExists(dir.File(u"a")));  // a folder is no file
  EXPECT_FALSE(DirectoryExists(f));
  EXPECT_EQ(FileSize(f), 3);
  EXPECT_EQ(FileSize(dir.File(u"none")), -1);
  // A TDateTime counts days, so the tolerance of 1.0 / 24 below is one hour.
  TDateTime age = 0;
  ASSERT_TRUE(FileAge(f, age));
  EXPECT_NEAR(age, Now(), 1.0 / 24);
  EXPECT_FALSE(FileAge(dir.File(u"none"), age));

  String g = dir.File(u"a/g.txt");
  // The target gets other contents than the source, so the read after the refused rename shows
  // that it was not overwritten.
  WriteFileBytes(g, "other");
  EXPECT_FALSE(RenameFile(f, g));  // never replaces
  EXPECT_EQ(ReadFileBytes(g), "other");
  EXPECT_TRUE(RenameFile(f, dir.File(u"a/h.txt")));
  EXPECT_FALSE(FileExists(f));
  EXPECT_TRUE(DeleteFile(g));
  EXPECT_FALSE(DeleteFile(g));
  EXPECT_FALSE(RemoveDir(dir.File(u"a")));  // not empty
  EXPECT_TRUE(RemoveDir(dir.File(u"a/b/c")));
  // The file was deleted above, so opening it must fail with an exception and not give an empty
  // string.
  EXPECT_THROW(ReadFileBytes(g), EFOpenError);
}

TEST(Files, NonAsciiNamesReachTheSystemAsUtf8) {
  ScratchDir dir;
  String name = dir.File(u"relatório ação.txt");
  WriteFileBytes(name, "x");
  struct stat st {};
  // Asks the system directly with the expected UTF-8 bytes. Checking through FileExists could hide
  // a wrong encoding, since the same conversion would be used for writing and looking up.
  EXPECT_EQ(::stat((SysPath(dir.Path()) + "relat\xC3\xB3rio a\xC3\xA7\xC3\xA3o.txt").c_str(), &st), 0);
  EXPECT_EQ(FromSysPath(SysPath(name)), name);
}

TEST(TempFiles, AreNewPrivateAndUnpredictable) {
  ScratchDir dir;
  std::set<String> names;
  for (int i = 0; i < 20; ++i) {
    String path = CreateTempFile(dir.Path(), u"nf-", u".pdf");
    // insert() reports false in second for a path already in the set, so a repeated name fails
    // here.
    EXPECT_TRUE(names.insert(path).second);
    EXPECT_EQ(ExtractFilePath(path), dir.Path());
    String file = ExtractFileName(path);
    EXPECT_TRUE(StartsStr(u"nf-", file));
    EXPECT_TRUE(EndsStr(u".pdf", file));
    // Three characters for "nf-", at least sixteen random ones and four for ".pdf".
    EXPECT_GE(file.size(), 3u + 16u + 4u);
    struct stat st {};
    ASSERT_EQ(::stat(SysPath(path).c_str(), &st), 0);
    // The mask drops the file type bits; 0600 lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  EXPECT_THROW(CreateTempFile(dir.Path(), u"../x"), EInOutError);
  EXPECT_THROW(CreateTempFile(dir.File(u"missing/")), EInOutError);
}

// The letters come from random bytes; the four bytes above the last multiple of 36 (252 to 255)
// would make a to d likelier than the rest, so they give no letter.
TEST(TempFiles, RandomNamesDropTheBytesThatWouldBiasThem) {
  // The name made from `bytes`, and the count of bytes the name asked for.
  auto nameFrom = [](const std::vector<unsigned char>& bytes, int length, std::size_t& asked) {
    // The count runs on over repeated calls of the source. Once the given bytes are used up it
    // supplies 0, which is a valid letter, so a name that asks for too much still ends and shows
    // up in the count.
    asked = 0;
    return RandomName(length, [&](unsigned char* out, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i, ++asked) out[i] = asked < bytes.size() ? bytes[asked] : 0;
    });
  };
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int length;
    String name;
  };
  // Kept bytes are taken modulo 36, with a to z as 0 to 25 and the digits as 26 to 35. So 36 gives
  // "a" again, and 251 - 6 * 36 = 35 gives "9". In the second case four bytes are dropped and two
  // kept, which makes six asked for a name of two.
  const Case cases[] = {
      {"edges of the alphabet", {0, 25, 26, 35, 36, 251}, 6, u"az09a9"},
      {"bytes from 252 on drawn again", {252, 253, 254, 255, 0, 251}, 2, u"a9"},
      {"nothing asked", {}, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t asked = 0;
    EXPECT_EQ(StringToUtf8(nameFrom(c.bytes, c.length, asked)), StringToUtf8(c.name));
    EXPECT_EQ(asked, c.bytes.size());
  }

  // Every byte once: the 252 kept give each of the 36 letters seven times.
  std::vector<unsigned char> every;
  // Counting down puts 255 to 252 first. In rising order the name would be complete after 252
  // bytes and the dropped ones would never be drawn.
  for (int b = 255; b >= 0; --b) every.push_back(static_cast<unsigned char>(b));
  std::size_t asked = 0;
  const String name = nameFrom(every, 252, asked);
  EXPECT_EQ(asked, 256u);
  std::map<Char, int> counts;
  for (Char c : name) ++counts[c];
  EXPECT_EQ(counts.size(), 36u);
  for (const auto& [letter, count] : counts) EXPECT_EQ(count, 7) << static_cast<char>(letter);
}

TEST(TempFiles, DefaultFolderFollowsTMPDIR) {
  ScratchDir dir;
  const char* old = std::getenv("TMPDIR");
  // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // the pointer serves only to tell whether the variable was set.
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", SysPath(ExcludeTrailingPathDelimiter(dir.Path())).c_str(), 1);
  EXPECT_EQ(GetTempDir(), dir.Path());
  String path = CreateTempFile();
  EXPECT_EQ(ExtractFilePath(path), dir.Path());
  ::setenv("TMPDIR", "", 1);
  // An empty TMPDIR counts as unset and gives the fixed default.
  EXPECT_EQ(GetTempDir(), u"/tmp/");
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

TEST(SafePaths, RefuseEscapesFromTheBase) {
  struct Case {
    String path;
    bool safeRelative;
    bool safeName;
  };
  // A safe name is a safe relative path that also has no separator, so "sub/nota.xml" passes only
  // the first check. Backslashes and drive letters are refused on the same terms as "/". The last
  // row passes its length because the string would otherwise end at the embedded null character.
  const Case cases[] = {
      {u"nota.xml", true, true},
      {u"sub/nota.xml", true, false},
      {u"sub\\nota.xml", true, false},
      {u"./a", true, false},
      {u"", false, false},
      {u".", false, false},
      {u"./", false, false},
      {u"/etc/passwd", false, false},
      {u"\\\\server\\share", false, false},
      {u"C:\\x", false, false},
      {u"c:x", false, false},
      {u"..", false, false},
      {u"../x", false, false},
      {u"a/../../x", false, false},
      {u"a\\..\\x", false, false},
      {u"a..b", false, false},  // any ".." is refused
      {String(u"a\0b", 3), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.path));
    EXPECT_EQ(IsSafeRelativePath(c.path), c.safeRelative);
    EXPECT_EQ(IsSafeFileName(c.path), c.safeName);
  }
}

TEST(SafePaths, JoinStaysBelowTheBase) {
  EXPECT_EQ(SafeJoinPath(u"/data", u"a/b.xml"), u"/data/a/b.xml");
  // The base gets a separator only if it lacks one, and backslashes in the relative part become
  // "/".
  EXPECT_EQ(SafeJoinPath(u"/data/", u"a\\b.xml"), u"/data/a/b.xml");
  EXPECT_EQ(SafeJoinPath(u"", u"b.xml"), u"b.xml");  // relative to the current folder, not the root
  try {
    SafeJoinPath(u"/data", u"../etc/passwd");
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), u"Invalid path \"../etc/passwd\"");
  }
  EXPECT_THROW(SafeJoinPath(u"/data", u"/etc/passwd"), EInOutError);
}

}  // namespace
