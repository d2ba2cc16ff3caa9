/*
 * Stores texts in a temporary file and reads them back by handle, checking the handles, the bytes
 * on disk and the life of the file. Put appends a record and returns its offset, and Get follows
 * that offset; the file belongs to the space object and goes with it. The fixture redirects the
 * temporary folder to a scratch one, so leftover files can be counted.
 */
#include "framework/system/NqStringSpace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/FileUtils.h"
#include "platform/Strings.h"

namespace {

namespace fs = std::filesystem;

// Points TMPDIR at an empty scratch folder for the test's duration.
class NqStringSpaceTest : public ::testing::Test {
 protected:
  // The scratch folder is made before TMPDIR is changed, since temp_directory_path reads that
  // variable. mkdtemp writes the final name into the pattern, so dir_ is taken afterwards.
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    if (old) oldTmp_ = old;
    std::string pattern = (fs::temp_directory_path() / "vtsXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("TMPDIR", dir_.c_str(), 1);
  }
  // A variable that was not set has to be removed again, as an empty value is not the same.
  void TearDown() override {
    if (hadTmp_)
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }
  int FilesInScratch() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
  bool hadTmp_ = false;
  std::string oldTmp_;
};

TEST_F(NqStringSpaceTest, HandlesAreRecordOffsetsAfterTheSignature) {
  TNqStringSpace space;
  std::int64_t first = -1, second = -1;
  space.Put(first, u"abc");
  space.Put(second, u"de");
  // The signature takes 17 bytes. A record is a 4-byte length and then the text, so the next ones
  // start at 17 + 4 + 3 = 24 and 24 + 4 + 2 = 30.
  EXPECT_EQ(first, 17);
  EXPECT_EQ(second, 24);
  String text;
  space.Get(first, text);
  EXPECT_EQ(text, u"abc");
  space.Get(second, text);
  EXPECT_EQ(text, u"de");
  // Storing again appends a new record; the old handle still reads.
  std::int64_t third = -1;
  space.Put(third, u"abc");
  EXPECT_EQ(third, 30);
  space.Get(first, text);
  EXPECT_EQ(text, u"abc");
}

TEST_F(NqStringSpaceTest, EmptyTextUsesHandleZeroAndNoFile) {
  TNqStringSpace space;
  std::int64_t handle = 99;
  space.Put(handle, u"");
  EXPECT_EQ(handle, 0);
  String text = u"old";
  space.Get(0, text);
  EXPECT_EQ(text, u"");
  EXPECT_TRUE(space.SpaceFileName().empty());
  EXPECT_EQ(FilesInScratch(), 0);
}

TEST_F(NqStringSpaceTest, CharacterOutsideCodePageBecomesReplacement) {
  TNqStringSpace space;
  std::int64_t handle = 0;
  space.Put(handle, u"ação Ω €");
  String text;
  space.Get(handle, text);
  EXPECT_EQ(text, u"ação ? €");
}

TEST_F(NqStringSpaceTest, FileIsPrivateInTempFolderAndDeletedWithTheSpace) {
  auto space = std::make_unique<TNqStringSpace>();
  std::int64_t handle = 0;
  space->Put(handle, u"x");
  const String name = space->SpaceFileName();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(ExtractFilePath(name), GetTempDir());
  EXPECT_TRUE(StartsStr(u"~vts", ExtractFileName(name))) << StringToUtf8(name);
  EXPECT_TRUE(EndsStr(u".tmp", name));
  struct stat st {};
  ASSERT_EQ(stat(SysPath(name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const RawByteString bytes = ReadFileBytes(name);
  // The length is spelled out because the record length holds NUL bytes: 17 + 4 + 1 = 22, lowest
  // byte first.
  EXPECT_EQ(bytes, RawByteString("VirtualTextSpace\x1A\x01\0\0\0x", 22));
  space.reset();
  EXPECT_FALSE(FileExists(name));
  EXPECT_EQ(FilesInScratch(), 0);
}

}  // namespace
