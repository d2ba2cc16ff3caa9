/*
 * Checks how TResLoader chooses between a table of forms appended to a program file and the
 * resource store that every test here fills. The tests write small fake programs into a scratch
 * directory, let Initialize look for a table in them, and compare what GetRes returns with texts
 * that differ by source, so the text alone shows where a form came from. A malformed file must
 * leave the loader without a table, while damage inside one entry comes to light only when GetRes
 * asks for that entry.
 */
#include "platform/ui/ResLoader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "FormTablePacker.h"
#include "ScratchDir.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/ui/Resources.h"

namespace {

// The literal is split because a hex escape takes in every hex digit after it, and the E of ELF
// would count as one. The marker-like words in the middle must not be mistaken for a table.
const RawByteString kProgram = "\x7f" "ELF program bytes with @DFM and R@SC inside";

class ResLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterResource(TResourceType::RCData, u"TfrmDgOk", "from the store");
    RegisterResource(TResourceType::RCData, u"TMyThing", "thing from the store");
  }
  // Unregisters just the two names of SetUp, so a test that registers another resource has to
  // remove it itself.
  void TearDown() override {
    UnregisterResource(TResourceType::RCData, u"TfrmDgOk");
    UnregisterResource(TResourceType::RCData, u"TMyThing");
  }

  String Write(const RawByteString& bytes) {
    // The counter gives each file a new name (program1, program2), so one test can write several
    // without overwriting.
    const String path = dir_.File(u"program" + IntToStr(++files_));
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // loader opens the file. Binary mode keeps them unaltered.
    std::ofstream(SysPath(path), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The program with the table appended.
  String WithTable(const std::vector<PackedEntry>& entries) {
    // The second argument is the offset at which the block begins in the finished file, hence the
    // length of what precedes it.
    return Write(kProgram + PackTable(entries, static_cast<std::int32_t>(kProgram.size())));
  }

  static RawByteString Content(std::unique_ptr<TStream> stream) {
    // A missing stream gets its own text, so that it cannot be confused with an empty one, which
    // yields "".
    if (!stream) return "<none>";
    RawByteString bytes(static_cast<std::size_t>(stream->Size()), '\0');
    // Rewinding makes the result the whole content, wherever the loader left the position.
    stream->SetPosition(0);
    stream->ReadBuffer(bytes.data(), stream->Size());
    return bytes;
  }

  ScratchDir dir_;
  int files_ = 0;
};

TEST_F(ResLoaderTest, TheTableIsFoundAtTheEndOrThroughOtherBlocksOnly) {
  const std::int32_t start = static_cast<std::int32_t>(kProgram.size());
  // The entry is named in capitals but requested as TfrmDgOk, so the lookup has to ignore case.
  const RawByteString table = PackTable({{"TFRMDGOK", "from the table"}}, start);
  // Offset of the first byte after the table, where a following block starts. A block with the
  // one-byte content "a" and a 12-byte trailer takes 13 bytes, so the second one starts at other +
  // 13.
  const std::int32_t other = start + static_cast<std::int32_t>(table.size());
  // The last 12 bytes are now " of no block", which is no trailer, so the intact table before them
  // must go unnoticed.
  RawByteString notAtEnd = kProgram + table + "trailing bytes of no block";
  const struct {
    const char* name;
    RawByteString file;
    bool fat;
  } cases[] = {
      {"table last", kProgram + table, true},
      {"behind another block", kProgram + table + OtherBlock("resources", other), true},
      {"behind two blocks", kProgram + table + OtherBlock("a", other) + OtherBlock("b", other + 13), true},
      {"signature only inside the file", notAtEnd, false},
      {"plain program", kProgram, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TResLoader loader;
    loader.Initialize(Write(c.file));
    EXPECT_EQ(loader.IsFat(), c.fat);
    if (c.fat) EXPECT_EQ(Content(loader.GetRes(u"TfrmDgOk", 0)), "from the table");
    else EXPECT_EQ(Content(loader.GetRes(u"TfrmDgOk", 0)), "from the store");
  }
}

TEST_F(ResLoaderTest, ServesOnlyFormAndModuleNamesFromTheTable) {
  TResLoader loader;
  // TMYTHING is in the table as well, to show that its missing form or module prefix, and not its
  // absence, sends the request to the store.
  loader.Initialize(WithTable({{"TFRMDGOK", "table form"}, {"tdmdDados", "table module"}, {"TMYTHING", "table thing"}}));
  ASSERT_TRUE(loader.IsFat());
  ASSERT_EQ(loader.Fat()->Count(), 3);
  // The directory keeps the name as it was written, even though requests match it in any case.
  EXPECT_EQ(loader.Fat()->GetFatItem(1)->Name, u"tdmdDados");
  EXPECT_EQ(Content(loader.GetRes(u"TfrmDgOk", 0)), "table form");
  EXPECT_EQ(Content(loader.GetRes(u"tfrmdgok", 0)), "table form");
  EXPECT_EQ(Content(loader.GetRes(u"TDMDDADOS", 0)), "table module");
  // Neither prefix: always the store, table or not.
  EXPECT_EQ(Content(loader.GetRes(u"TMyThing", 0)), "thing from the store");
  // A form the table lacks comes from the store; one that neither has, from nowhere.
  RegisterResource(TResourceType::RCData, u"TfrmOutro", "other form");
  EXPECT_EQ(Content(loader.GetRes(u"TfrmOutro", 0)), "other form");
  UnregisterResource(TResourceType::RCData, u"TfrmOutro");
  // A name found in neither source gives a null stream, not an exception.
  EXPECT_EQ(loader.GetRes(u"TfrmNenhum", 0), nullptr);
}

TEST_F(ResLoaderTest, AnEmptyTableLeavesEveryFormToTheStore) {
  TResLoader loader;
  loader.Initialize(WithTable({}));
  // IsFat tells that a table block exists, not that it has entries: a count of 0 is still a table.
  EXPECT_TRUE(loader.IsFat());
  EXPECT_EQ(loader.Fat()->Count(), 0);
  EXPECT_EQ(Content(loader.GetRes(u"TfrmDgOk", 0)), "from the store");
}

TEST_F(ResLoaderTest, IgnoredClassesYieldNothingOnlyWhileATableExists) {
  TResLoader withTable;
  withTable.Initialize(WithTable({{"TFRMDGOK", "table form"}}));
  withTable.Ignore(u"TFrmDgOk");
  // An ignored class does not fall back to the store, although the store has this form. The name
  // was given to Ignore in other capitals and still matches.
  EXPECT_EQ(withTable.GetRes(u"TfrmDgOk", 0), nullptr);

  TResLoader without;
  without.Initialize(Write(kProgram));
  without.Ignore(u"TfrmDgOk");
  EXPECT_EQ(Content(without.GetRes(u"TfrmDgOk", 0)), "from the store");
}

TEST_F(ResLoaderTest, AnEntryThatInflatesShortOrIsDamagedIsAReadError) {
  TResLoader shortEntry;
  shortEntry.Initialize(WithTable({{"TFRMCURTO", "twelve bytes", 1}}));
  EXPECT_THROW(shortEntry.GetRes(u"TfrmCurto", 0), EReadError);

  // The loop below overwrites six bytes, from size - 20 to size - 15, so the trailer in the last
  // 12 bytes stays readable and the table is still found.
  RawByteString file = kProgram + PackTable({{"TFRMDANO", RawByteString(200, 'x')}}, static_cast<std::int32_t>(kProgram.size()));
  // The compressed bytes lie just before the 12-byte trailer: spoil them.
  for (std::size_t i = file.size() - 20; i < file.size() - 14; ++i) file[i] = '\x55';
  TResLoader damaged;
  damaged.Initialize(Write(file));
  ASSERT_TRUE(damaged.IsFat());
  EXPECT_THROW(damaged.GetRes(u"TfrmDano", 0), Exception);
}

TEST_F(ResLoaderTest, MalformedTrailersLeaveNoTable) {
  const std::int32_t start = static_cast<std::int32_t>(kProgram.size());
  // Builds a block by hand: directory size, entry count, directory, then the trailer of block
  // start and signature. The arguments go in unchecked, so a case can state sizes that do not fit.
  auto table = [&](std::int32_t dirSize, std::int32_t count, const RawByteString& dir) {
    RawByteString block;
    PutInt32(block, dirSize);
    PutInt32(block, count);
    block += dir;
    PutInt32(block, start);
    PutSignature(block, FatSignature);
    return kProgram + block;
  };
  // One directory entry: the name's length, a one-letter name shifted by FatNameOffset, then the
  // inflated size, the offset and the stored size.
  auto entry = [](std::int32_t decSize, std::int32_t offset, std::int32_t size) {
    RawByteString e;
    e.push_back(1);
    e.push_back(static_cast<char>('T' + FatNameOffset));
    PutInt32(e, decSize);
    PutInt32(e, offset);
    PutInt32(e, size);
    return e;
  };
  RawByteString selfPointing = kProgram;
  const auto trailerAt = static_cast<std::int32_t>(selfPointing.size());
  selfPointing += OtherBlock("", trailerAt + 12).substr(0);
  // A block start also tells where the trailer before it ends. The program has 44 bytes, so a
  // start of 56 leads back to 56 - 12 = 44, this same trailer, and the search must stop instead of
  // circling.
  RawByteString loop = kProgram;
  loop += OtherBlock("", static_cast<std::int32_t>(loop.size()) + 12);  // next trailer: itself
  const struct {
    const char* name;
    RawByteString file;
  } cases[] = {
      {"shorter than a trailer", "@DFM"},
      {"empty file", ""},
      {"chain pointing past itself", selfPointing},
      {"chain pointing to itself", loop},
      {"block start past the end", kProgram + OtherBlock("", 1 << 30)},
      {"negative block start", kProgram + OtherBlock("", -5)},
      {"directory past the end", table(1 << 20, 1, entry(4, 0, 4))},
      {"negative directory", table(-1, 0, "")},
      {"huge count", table(17, 0x7FFFFFFF, entry(4, 0, 0))},
      {"count beyond the directory", table(17, 2, entry(4, 0, 0))},
      {"huge DecSize", table(17, 1, entry(FatMaxSize + 1, 0, 0))},
      {"entry past the data area", table(17, 1, entry(4, 0, 1000))},
      {"negative offset", table(17, 1, entry(4, -8, 4))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TResLoader loader;
    // Initialize must get through each of these files without raising; an exception here would
    // fail the test.
    loader.Initialize(Write(c.file));
    EXPECT_FALSE(loader.IsFat());
    EXPECT_EQ(loader.Fat(), nullptr);
  }
}

TEST_F(ResLoaderTest, TheRunningProgramCarriesNoTableAndAMissingFileRaises) {
  TResLoader loader;
  loader.Initialize();
  EXPECT_FALSE(loader.IsFat());
  TResLoader missing;
  // A file that cannot be opened raises, whereas one that opens but holds no usable table is
  // accepted quietly.
  EXPECT_THROW(missing.Initialize(dir_.File(u"absent")), EFOpenError);
}

}  // namespace
