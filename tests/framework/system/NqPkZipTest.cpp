/*
 * Exercises zip archives end to end: building, listing, extracting, deleting and rewriting, plus
 * the refusal of damaged archives and of entry names that leave the target folder. The fixture
 * gives each test a private folder, and the tests compare bytes, messages and directory listings
 * there. Archives come either from the class under test or from a byte-level builder with its own
 * deflate helpers, so reader and writer are not merely checked against each other. An archive
 * written by the class is complete once its object is destroyed, which is why writing happens in
 * an inner scope or helper before the file is read back.
 */
#include "framework/system/NqPkZip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <memory>

#include "framework/system/NqCRC32.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"

namespace {

namespace fs = std::filesystem;

// Expected text for an archive that is refused while opening, before any item can be asked for.
const std::string kCorrupt = "Arquivo zip está corrompido.";

// Init, update and final must run in this order on the same variable, as the running value is not
// the finished checksum until the final step.
std::uint32_t Crc(const RawByteString& bytes) {
  std::uint32_t crc;
  CRC32Init(crc);
  CRC32Update(crc, bytes.data(), static_cast<std::int64_t>(bytes.size()));
  CRC32Final(crc);
  return crc;
}

// Reads little-endian bytes, so 50 4B 03 04 gives 0x04034B50. The casts to unsigned char matter: a
// plain char of 0x80 or more may be negative and would set all the higher bits of the result.
std::uint32_t Le32(const RawByteString& b, std::size_t at) {
  return std::uint32_t(static_cast<unsigned char>(b[at])) |
         std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8 |
         std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16 |
         std::uint32_t(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t Le16(const RawByteString& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

// Overwrites bytes in place, lowest first: value 20 with a width of 2 becomes 14 00. The buffer
// must already reach at + bytes, and the width may not exceed 4, because shifting a 32-bit value
// by 32 is undefined.
void PutLe(RawByteString& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Inflates raw deflate data independently of the code under test.
RawByteString RawInflate(const RawByteString& data) {
  z_stream z{};
  // Negative window bits tell zlib to expect raw deflate without its own header and checksum,
  // which is the form zip entries use.
  inflateInit2(&z, -MAX_WBITS);
  RawByteString out;
  char buffer[4096];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    // Each pass may fill the 4096-byte buffer, and Z_OK means there can be more. Truncated or
    // damaged data ends the loop with another code, which the check after it reports as a test
    // failure.
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&z);
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

// A hand-made archive entry, for layouts the writer never produces.
struct RawEntry {
  // Name and data lengths are taken from these strings, whereas method, CRC and uncompressed size
  // are written as given, so a test can make them disagree with the data.
  RawByteString name;
  std::uint16_t method;
  RawByteString data;  // stored as is
  std::uint32_t crc;
  std::uint32_t uncompressed;
};

RawByteString RawArchive(const std::vector<RawEntry>& entries) {
  RawByteString out;
  RawByteString central;
  for (const auto& e : entries) {
    // Taken before the entry is appended, so it is the position where its local header starts; the
    // first entry gets 0.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    // These 26 bytes are the fields that the local and central headers share, from the version
    // needed up to the extra length. Building them once keeps the two records in agreement.
    RawByteString common(26, '\0');
    PutLe(common, 0, 20, 2);
    PutLe(common, 4, e.method, 2);
    PutLe(common, 6, 0x5A2B6000, 4);
    PutLe(common, 10, e.crc, 4);
    PutLe(common, 14, static_cast<std::uint32_t>(e.data.size()), 4);
    PutLe(common, 18, e.uncompressed, 4);
    PutLe(common, 22, static_cast<std::uint32_t>(e.name.size()), 2);
    out.append("PK\x03\x04", 4).append(common).append(e.name).append(e.data);
    RawByteString c = RawByteString("PK\x01\x02", 4) + RawByteString("\x14\0", 2) + common +
                      RawByteString(12, '\0') + e.name;
    PutLe(c, 6 + 26 + 10, offset, 4);
    central += c;
  }
  RawByteString end = RawByteString("PK\x05\x06", 4) + RawByteString(18, '\0');
  // The entry count is stored twice, for this disk and for the whole archive, followed by the size
  // of the central directory and its start, which equals the length of all local records.
  PutLe(end, 8, static_cast<std::uint32_t>(entries.size()), 2);
  PutLe(end, 10, static_cast<std::uint32_t>(entries.size()), 2);
  PutLe(end, 12, static_cast<std::uint32_t>(central.size()), 4);
  PutLe(end, 16, static_cast<std::uint32_t>(out.size()), 4);
  return out + central + end;
}

// Raw deflate of `count` MiB of zero bytes, built from one flushed 1 MiB block
// repeated (a full flush ends each block on a byte and forgets the history),
// closed by an empty final block; crc gets the CRC-32 of the zeros.
RawByteString ZeroDeflate(int count, std::uint32_t& crc) {
  const std::string zeros(1 << 20, '\0');
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound covers the compressed data; the extra 64 bytes leave room for the flush marker.
  // Output space must remain after the call, or the flush could be incomplete and the block would
  // not be repeatable.
  std::string block(deflateBound(&z, zeros.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  z.avail_in = static_cast<uInt>(zeros.size());
  z.next_out = reinterpret_cast<Bytef*>(block.data());
  z.avail_out = static_cast<uInt>(block.size());
  EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
  EXPECT_EQ(z.avail_in, 0u);
  // Cuts the buffer to the bytes really produced, since leftover padding between repeats would
  // break the stream.
  block.resize(block.size() - z.avail_out);
  deflateEnd(&z);
  RawByteString data;
  uLong c = crc32(0, nullptr, 0);
  for (int i = 0; i < count; ++i) {
    data += block;
    // The CRC runs over the uncompressed zeros, not over the block, because zip stores the
    // checksum of the original content.
    c = crc32(c, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
  }
  crc = static_cast<std::uint32_t>(c);
  // The bits of 03 00 are the final-block flag, the fixed Huffman type and the seven-bit end code:
  // 10 bits in two bytes. Without them the inflater would keep waiting for more input.
  return data + RawByteString("\x03\x00", 2);
}

// Resident set size and its peak, in KiB (Linux).
struct Rss {
  // Stays -1 when the status file or its line is missing, so a caller can tell an unread value
  // from a real one.
  long current = -1;
  long peak = -1;
};

Rss ReadRss() {
  Rss r;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The number is followed by a unit; stol skips the leading blanks and stops at the first
    // character that is not a digit.
    if (line.rfind("VmRSS:", 0) == 0) r.current = std::stol(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) r.peak = std::stol(line.substr(6));
  }
  return r;
}

// Sets the peak back to the current size, so the next peak belongs to what runs
// after it; false where the kernel does not allow it.
bool ResetRssPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // The kernel's answer to the write shows up in the stream state only once the buffer is flushed,
  // so the result must be taken after this.
  clear.flush();
  return static_cast<bool>(clear);
}

// Runs f and turns its exception into text that can be compared. The fixed text for a normal
// return makes a missing exception fail the comparison instead of passing unnoticed.
std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no exception)";
}

class NqPkZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pkzipXXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so root_ may take the pattern
    // only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  String Path(const std::string& relative) const { return FromSysPath((root_ / relative).string()); }
  void Write(const std::string& relative, const RawByteString& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    WriteFileBytes(Path(relative), bytes);
  }
  RawByteString Read(const std::string& relative) const { return ReadFileBytes(Path(relative)); }
  // Returns files and folders at any depth, relative to the given folder. Sorting is needed
  // because directory iteration has no fixed order, while the tests compare whole lists.
  std::vector<std::string> Listing(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root_ / relative))
      names.push_back(fs::relative(e.path(), root_ / relative).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // An archive with one item compressed from bytes.
  void MakeArchive(const std::string& archive, const RawByteString& name, const RawByteString& bytes) {
    // The archive object is destroyed after the input stream and item are done, on return from
    // this helper; callers can then open or patch the finished file.
    TNqPkZip zip(Path(archive), fmCreate);
    TStringStream input(bytes);
    zip.CompressItem(zip.AddItem(name), &input);
  }

  fs::path root_;
};

// Produces the same bytes for the same size, so a test can call it again for the expected value
// instead of keeping a copy. About one byte in seven can take any value and the others are letters
// from a to d, which gives data that compresses but is not a plain repeat.
RawByteString Sample(std::size_t size) {
  RawByteString s(size, '\0');
  std::uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>((x >> 16) % 7 == 0 ? x >> 8 : 'a' + (x >> 20) % 4);
  }
  return s;
}

TEST_F(NqPkZipTest, AddListExtract_RoundTripsByteExactly) {
  const std::vector<std::pair<std::string, RawByteString>> files = {
      {"src/empty.bin", ""},
      {"src/small.txt", "Olá, mundo!\r\n"},
      {"src/big.bin", Sample(300000)},
      {"src/sub/deep.txt", Sample(70000)},
  };
  for (const auto& [name, bytes] : files) Write(name, bytes);
  {
    TNqPkZip zip(Path("a.zip"), fmCreate);
    // The second path is the base folder: src/sub/deep.txt is stored as sub/deep.txt, which is why
    // the checks below drop the first four characters, "src/".
    for (const auto& f : files) ASSERT_NE(zip.AddFile(Path(f.first), Path("src")), nullptr);
  }
  EXPECT_EQ(Listing(""), (std::vector<std::string>{"a.zip", "src", "src/big.bin", "src/empty.bin",
                                                   "src/small.txt", "src/sub", "src/sub/deep.txt"}))
      << "no work file is left beside the archive";

  TNqPkZip zip(Path("a.zip"), fmOpenRead);
  ASSERT_EQ(zip.Items().Count(), 4);
  for (int i = 0; i < 4; ++i) {
    TNqPkZipItem* item = zip.Items().GetFiles(i);
    const auto& [name, bytes] = files[static_cast<std::size_t>(i)];
    SCOPED_TRACE(name);
    EXPECT_EQ(item->FileName(), name.substr(4));
    EXPECT_EQ(item->FileSize(), static_cast<std::int64_t>(bytes.size()));
    // The CRC read from the archive is compared with one computed directly from the source bytes.
    EXPECT_EQ(item->FileHeader.CommonFileHeader.CRC32, Crc(bytes));
    EXPECT_EQ(item->FileAttributes() & 0x20, 0x20u);
    TMemoryStream out;
    EXPECT_TRUE(zip.DecompressItem(item, &out));
    EXPECT_EQ(out.DataString(), bytes);
    zip.ExtractFile(item, Path("out"));
    EXPECT_EQ(Read("out/" + name.substr(4)), bytes);
  }
  // The empty file: CRC 0 and the two bytes of an empty final deflate block.
  const TNqPkZipItem* empty = zip.Items().GetFiles(0);
  EXPECT_EQ(empty->FileHeader.CommonFileHeader.CRC32, 0u);
  EXPECT_EQ(empty->FileHeader.CommonFileHeader.CompressedSize, 2u);
}

TEST_F(NqPkZipTest, WrittenArchiveFollowsTheRecordLayouts) {
  const RawByteString content = "hello hello hello hello";
  // The nine-character name fixes the offsets below: the local header takes 30 bytes, the name
  // ends at 39 and the compressed data starts there.
  MakeArchive("b.zip", "dir/a.txt", content);
  const RawByteString bytes = Read("b.zip");
  ASSERT_GE(bytes.size(), 30u);

  // Local header: signature, version 20, flags 0, method 8, DOS stamp, CRC,
  // sizes, name and extra lengths, then the name and the raw deflate data.
  EXPECT_EQ(bytes.substr(0, 4), RawByteString("PK\x03\x04", 4));
  EXPECT_EQ(Le16(bytes, 4), 20);
  EXPECT_EQ(Le16(bytes, 6), 0);
  EXPECT_EQ(Le16(bytes, 8), 8);
  const std::uint32_t stamp = Le32(bytes, 10);
  EXPECT_EQ(Le32(bytes, 14), Crc(content));
  const std::uint32_t compressed = Le32(bytes, 18);
  EXPECT_EQ(Le32(bytes, 22), content.size());
  EXPECT_EQ(Le16(bytes, 26), 9);
  EXPECT_EQ(Le16(bytes, 28), 0);
  EXPECT_EQ(bytes.substr(30, 9), "dir/a.txt");
  EXPECT_EQ(RawInflate(bytes.substr(39, compressed)), content);

  // The stamp is now, in DOS packing (2-second time resolution).
  TDateTime when = 0;
  const std::uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
  // The high half of the stamp is the date: seven bits of years since 1980, four of month and five
  // of day. Adding 1980 undoes that base.
  ASSERT_TRUE(TryEncodeDate(int(date >> 9) + 1980, int(date >> 5 & 15), int(date & 31), when));
  // The low half holds hours, minutes and two-second units, turned here into fractions of a day.
  // The tolerance of five seconds covers the lost odd second and the time the test itself takes.
  EXPECT_NEAR(when + (time >> 11) / 24.0 + (time >> 5 & 63) / 1440.0 + (time & 31) * 2 / 86400.0,
              Now(), 5.0 / 86400);

  // Central header right after the data, then the end record.
  const std::size_t central = 39 + compressed;
  EXPECT_EQ(bytes.substr(central, 4), RawByteString("PK\x01\x02", 4));
  EXPECT_EQ(Le16(bytes, central + 4), 20);
  // Both headers carry the same 26-byte block, two bytes further on in the central one because of
  // its extra version field.
  EXPECT_EQ(bytes.substr(central + 6, 26), bytes.substr(4, 26));
  EXPECT_EQ(Le32(bytes, central + 42), 0u);  // local header offset
  EXPECT_EQ(bytes.substr(central + 46, 9), "dir/a.txt");
  const std::size_t end = central + 46 + 9;
  // An end record without a comment is exactly 22 bytes, so nothing may follow it.
  ASSERT_EQ(bytes.size(), end + 22);
  EXPECT_EQ(bytes.substr(end, 4), RawByteString("PK\x05\x06", 4));
  EXPECT_EQ(Le16(bytes, end + 8), 1);
  EXPECT_EQ(Le16(bytes, end + 10), 1);
  EXPECT_EQ(Le32(bytes, end + 12), 46u + 9u);
  EXPECT_EQ(Le32(bytes, end + 16), central);
}

TEST_F(NqPkZipTest, ExtractCreatesFoldersAndFolderEntries) {
  {
    TNqPkZip zip(Path("c.zip"), fmCreate);
    TStringStream data("b");
    zip.CompressItem(zip.AddItem("a/b.txt"), &data);
    TStringStream none("");
    // The trailing slash marks a folder entry, so extraction creates the folder and no file,
    // although the item was compressed from an empty stream.
    zip.CompressItem(zip.AddItem("only/"), &none);
  }
  TNqPkZip zip(Path("c.zip"), fmOpenRead);
  for (int i = 0; i < zip.Items().Count(); ++i) zip.ExtractFile(zip.Items().GetFiles(i), Path("x"));
  EXPECT_EQ(Listing("x"), (std::vector<std::string>{"a", "a/b.txt", "only"}));
  EXPECT_TRUE(fs::is_directory(root_ / "x/only"));
  EXPECT_EQ(Read("x/a/b.txt"), "b");
}

TEST_F(NqPkZipTest, UnsafeEntryNamesAreRefused) {
  // Covers parent steps at the start and in the middle, absolute paths, drive prefixes and
  // backslashes as separators. The last name gets an explicit length of 3, since a plain literal
  // would end at the zero byte and become the valid name "x".
  const RawByteString names[] = {"../evil",  "a/../../evil", "/abs/evil", "\\abs\\evil",
                                 "C:evil",   "c:/evil",      "a\\..\\..\\evil",
                                 "..",       RawByteString("x\0y", 3)};
  // The target lies one level down so that "../evil" would land in dest, where the listing below
  // would show it.
  fs::create_directories(root_ / "dest/in");
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    MakeArchive("u.zip", name, "payload");
    TNqPkZip zip(Path("u.zip"), fmOpenRead);
    try {
      zip.ExtractFile(zip.Items().GetFiles(0), Path("dest/in"));
      ADD_FAILURE() << "extracted";
    } catch (const EExpected& e) {
      // Compares only the start of the message, because the rest repeats the entry name, which
      // differs in each round.
      EXPECT_TRUE(StartsStr(u"Erro ao extrair arquivo.\r\rMensagem: |Invalid file name \"",
                            e.Message()))
          << e.what();
    }
    EXPECT_EQ(Listing("dest"), std::vector<std::string>{"in"});
    fs::remove(root_ / "u.zip");
  }
  EXPECT_FALSE(fs::exists("/abs/evil"));
}

TEST_F(NqPkZipTest, EntryThroughSymlinkOutsideTheTargetIsRefused) {
  fs::create_directories(root_ / "dest");
  fs::create_directories(root_ / "outside");
  // The entry name "link/x.txt" has no parent step and looks harmless as text; the refusal has to
  // come from where the path really leads on disk.
  fs::create_directory_symlink(root_ / "outside", root_ / "dest/link");
  MakeArchive("s.zip", "link/x.txt", "payload");
  TNqPkZip zip(Path("s.zip"), fmOpenRead);
  EXPECT_TRUE(Raised([&] { zip.ExtractFile(zip.Items().GetFiles(0), Path("dest")); })
                  .starts_with("Erro ao extrair arquivo."));
  EXPECT_TRUE(fs::is_empty(root_ / "outside"));

  // Deeper folders below the link are not created out there either.
  MakeArchive("d.zip", "link/new/sub/x.txt", "payload");
  TNqPkZip deep(Path("d.zip"), fmOpenRead);
  EXPECT_TRUE(Raised([&] { deep.ExtractFile(deep.Items().GetFiles(0), Path("dest")); })
                  .starts_with("Erro ao extrair arquivo."));
  EXPECT_TRUE(fs::is_empty(root_ / "outside"));
}

TEST_F(NqPkZipTest, UnzipFirstItemRefusesTraversalWithTheExtractionMessage) {
  MakeArchive("e.zip", "../evil", "payload");
  fs::create_directories(root_ / "t");
  try {
    UnzipFirstItem(Path("e.zip"), Path("t"));
    ADD_FAILURE() << "extracted";
  } catch (const EExpected& e) {
    // The helper wraps the extraction error in its own prefix, and the entry name is quoted as
    // stored in the archive.
    EXPECT_EQ(e.Message(), u"Erro ao extrair arquivo.\r\rMensagem: |Invalid file name \"../evil\".");
  }
  EXPECT_FALSE(fs::exists(root_ / "evil"));
}

TEST_F(NqPkZipTest, CheckFailuresRemoveTheWrittenFileAndKeepAnOldOne) {
  const RawByteString content = Sample(5000);
  struct Case {
    const char* name;
    // Receives the archive bytes and the offset of the central header. From there the CRC lies at
    // 16 and the uncompressed size at 24; in the local header that size is at 22.
    std::function<void(RawByteString&, std::size_t central)> patch;
    std::string message;
  };
  const Case cases[] = {
      {"central CRC differs",
       [](RawByteString& b, std::size_t central) { b[central + 16] ^= 0x55; },
       "CRC error in \"f.txt\"."},
      {"both sizes larger than the data",
       [](RawByteString& b, std::size_t central) {
         // Both headers claim 5001 bytes for 5000 bytes of content, so they agree with each other
         // and the shortage is noticed only when the data runs out.
         PutLe(b, 22, 5001, 4);
         PutLe(b, central + 24, 5001, 4);
       },
       "Unexpected end of file in \"f.txt\"."},
      {"central size smaller than the local",
       [](RawByteString& b, std::size_t central) { PutLe(b, central + 24, 10, 4); },
       "Size mismatch in \"f.txt\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeArchive("k.zip", "f.txt", content);
    RawByteString bytes = Read("k.zip");
    // The central header follows the 30-byte local header, the five characters of "f.txt" and the
    // compressed data, whose length is read at offset 18.
    c.patch(bytes, 30 + 5 + Le32(bytes, 18));
    Write("k.zip", bytes);
    fs::remove_all(root_ / "out");
    {
      // Read into memory, no more comes out than the item reports.
      TNqPkZip zip(Path("k.zip"), fmOpenRead);
      TMemoryStream memory;
      EXPECT_EQ(Raised([&] { zip.DecompressItem(zip.Items().GetFiles(0), &memory); }), c.message);
      EXPECT_LE(memory.Size(), zip.Items().GetFiles(0)->FileSize());
    }
    // The run without a file must come first: the old file written by the second run would
    // otherwise remain and the empty-folder check would fail.
    for (bool existing : {false, true}) {
      if (existing) Write("out/f.txt", "old content");
      TNqPkZip zip(Path("k.zip"), fmOpenRead);
      EXPECT_EQ(Raised([&] { zip.ExtractFile(zip.Items().GetFiles(0), Path("out")); }), c.message);
      if (existing) {
        // The single name also shows that no partly written file stays behind next to the old one.
        EXPECT_EQ(Listing("out"), std::vector<std::string>{"f.txt"});
        EXPECT_EQ(Read("out/f.txt"), "old content");
      } else {
        EXPECT_TRUE(fs::is_empty(root_ / "out"));
      }
    }
    // Through the one-item helper the same failure becomes the extraction error.
    try {
      UnzipFirstItem(Path("k.zip"), Path("out2"));
      ADD_FAILURE();
    } catch (const EExpected& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), "Erro ao extrair arquivo.\r\rMensagem: |" + c.message);
    }
    EXPECT_TRUE(fs::is_empty(root_ / "out2"));
  }
}

TEST_F(NqPkZipTest, StoredEntryFailsToExtract) {
  // Method 0 means the bytes are kept uncompressed. The length of 7 and the CRC match the data, so
  // neither of them explains the failure.
  Write("m.zip", RawArchive({{"stored.txt", 0, "foo bar", Crc("foo bar"), 7}}));
  TNqPkZip zip(Path("m.zip"), fmOpenRead);
  // Opening succeeds and lists the item; the refusal comes only when its content is requested.
  ASSERT_EQ(zip.Items().Count(), 1);
  TMemoryStream out;
  EXPECT_ANY_THROW(zip.DecompressItem(zip.Items().GetFiles(0), &out));
  EXPECT_ANY_THROW(zip.ExtractFile(zip.Items().GetFiles(0), Path("o")));
  EXPECT_TRUE(fs::is_empty(root_ / "o"));
}

TEST_F(NqPkZipTest, CorruptArchivesAreRefusedOnOpen) {
  // An entry with an empty deflate stream, whose CRC and size are both 0. Its local record is 30
  // header bytes, 1 name byte and 2 data bytes, and the cases below cut it at those borders.
  RawByteString good = RawArchive({{"x", 8, RawByteString("\x03\0", 2), 0, 0}});
  const struct {
    const char* name;
    RawByteString bytes;
  } cases[] = {
      {"empty file", ""},
      {"no local header", "just some text, no signature at all"},
      {"only an end record", RawArchive({})},
      {"ends after the local records", good.substr(0, 30 + 1 + 2)},
      {"ends inside the data", good.substr(0, 31)},
      {"data size beyond the end", [&] {
         RawByteString b = good;
         // Offset 18 is the compressed size in the local header; the value points far past the end
         // of this tiny file.
         PutLe(b, 18, 0x7FFFFFF0, 4);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("bad.zip", c.bytes);
    // The constructor itself must throw, since the lambda does nothing else with the object.
    EXPECT_EQ(Raised([&] { TNqPkZip zip(Path("bad.zip"), fmOpenRead); }), kCorrupt);
    // Opening failures pass the helper unchanged.
    EXPECT_EQ(Raised([&] { UnzipFirstItem(Path("bad.zip"), Path("t")); }), kCorrupt);
  }
}

TEST_F(NqPkZipTest, FindIgnoresCaseAndDeleteRewrites) {
  {
    TNqPkZip zip(Path("f.zip"), fmCreate);
    for (const char* name : {"Um.TXT", "dois.txt", "tres.txt"}) {
      TStringStream data(name);
      zip.CompressItem(zip.AddItem(name), &data);
    }
  }
  {
    TNqPkZip zip(Path("f.zip"), fmOpenReadWrite);
    EXPECT_EQ(zip.Items().Find("um.txt"), zip.Items().GetFiles(0));
    EXPECT_EQ(zip.Items().Find("DOIS.TXT"), zip.Items().GetFiles(1));
    EXPECT_EQ(zip.Items().Find("quatro.txt"), nullptr);
    // Deleting and adding happen on the same open object, so a single rewrite has to drop one
    // item, carry over two and append one.
    zip.DeleteItem(zip.Items().Find("dois.txt"));
    // Adding to an opened archive: old items are copied from the archive itself.
    TStringStream data("quatro");
    zip.CompressItem(zip.AddItem("quatro.txt"), &data);
  }
  // Reopening makes the list come from the file on disk and not from the state of the object that
  // changed it.
  TNqPkZip zip(Path("f.zip"), fmOpenRead);
  ASSERT_EQ(zip.Items().Count(), 3);
  // Pairs of name and content in the expected order: the kept items hold their places and the new
  // one goes last.
  const char* expected[][2] = {{"Um.TXT", "Um.TXT"}, {"tres.txt", "tres.txt"}, {"quatro.txt", "quatro"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(zip.Items().GetFiles(i)->FileName(), expected[i][0]);
    TMemoryStream out;
    zip.DecompressItem(zip.Items().GetFiles(i), &out);
    EXPECT_EQ(out.DataString(), expected[i][1]);
  }
}

TEST_F(NqPkZipTest, MissingFileAddsNothing) {
  MakeArchive("g.zip", "a.txt", "abc");
  const RawByteString before = Read("g.zip");
  {
    TNqPkZip zip(Path("g.zip"), fmOpenReadWrite);
    // A missing source file gives a null item instead of an exception, and even with write access
    // the archive must then stay the same byte for byte.
    EXPECT_EQ(zip.AddFile(Path("missing.txt"), Path("")), nullptr);
  }
  EXPECT_EQ(Read("g.zip"), before);
  EXPECT_EQ(Listing(""), std::vector<std::string>{"g.zip"});
}

TEST_F(NqPkZipTest, RewriteReplacesTheArchiveAtomically) {
  MakeArchive("h.zip", "a.txt", "abc");
  const RawByteString before = Read("h.zip");
  struct stat oldStat {};
  ASSERT_EQ(stat((root_ / "h.zip").c_str(), &oldStat), 0);
  {
    // Items can be added even though the archive was opened for reading, because the changes go to
    // another file that later takes over the name.
    TNqPkZip zip(Path("h.zip"), fmOpenRead);
    TStringStream data("def");
    zip.CompressItem(zip.AddItem("b.txt"), &data);
    // Changes wait in a private swap file beside the archive.
    const auto names = Listing("");
    ASSERT_EQ(names.size(), 2u);
    // The middle part of the swap name varies, so its place in the sorted list is not fixed; the
    // test takes whichever entry is not the archive.
    const std::string swap = names[0] == "h.zip" ? names[1] : names[0];
    EXPECT_TRUE(swap.starts_with("h.") && swap.ends_with(".S$$")) << swap;
    struct stat st {};
    ASSERT_EQ(stat((root_ / swap).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  struct stat newStat {};
  ASSERT_EQ(stat((root_ / "h.zip").c_str(), &newStat), 0);
  EXPECT_NE(newStat.st_ino, oldStat.st_ino) << "a new file took the archive's name";
  // The swap file is private while it is being filled, but the finished archive must carry the
  // permissions of the one it replaced.
  EXPECT_EQ(newStat.st_mode & 0777, oldStat.st_mode & 0777);
  EXPECT_EQ(Listing(""), std::vector<std::string>{"h.zip"});

  // A rewrite that fails leaves the old archive as it was and no work file.
  const RawByteString good = Read("h.zip");
  EXPECT_EQ(Raised([&] {
              TNqPkZip zip(Path("h.zip"), fmOpenRead);
              TNqPkZipItem* item = zip.AddItem("broken.txt");
              // The item has no data behind the claimed 10 bytes. This is the last statement in
              // the lambda, so the read error surfaces when the archive object goes out of scope
              // and rewrites the file.
              item->FileAlloc.CommonFileHeader.CompressedSize = 10;  // data it does not have
            }),
            "Stream read error");
  EXPECT_EQ(Read("h.zip"), good);
  EXPECT_EQ(Listing(""), std::vector<std::string>{"h.zip"});
  // Shows that the first rewrite did change the file; otherwise the comparison after the failed
  // one would prove little.
  EXPECT_NE(good, before);
}

TEST_F(NqPkZipTest, UnzipFirstItemReturnsFolderAndStoredName) {
  MakeArchive("n.zip", "nota.xml", "<NFe/>");
  fs::create_directories(root_ / "dir");
  const String result = UnzipFirstItem(Path("n.zip"), Path("dir"));
  EXPECT_EQ(result, Path("dir") + u"/nota.xml");
  EXPECT_EQ(Read("dir/nota.xml"), "<NFe/>");

  // An empty folder means the temporary folder.
  const char* old = std::getenv("TMPDIR");
  // The text is copied because setenv may invalidate the pointer from getenv; afterwards the
  // pointer serves only to tell whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
  fs::create_directories(root_ / "tmp");
  const String inTemp = UnzipFirstItem(Path("n.zip"), u"");
  // Restored before the checks, so later tests see the original environment even if these fail.
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_EQ(inTemp, Path("tmp") + u"/nota.xml");
  EXPECT_EQ(Read("tmp/nota.xml"), "<NFe/>");

  // A stored "\\" separator comes back as the path the file was written to.
  MakeArchive("w.zip", "sub\\a.xml", "<a/>");
  EXPECT_EQ(UnzipFirstItem(Path("w.zip"), Path("dir")), Path("dir") + u"/sub/a.xml");
  EXPECT_EQ(Read("dir/sub/a.xml"), "<a/>");
}

TEST_F(NqPkZipTest, ExtractSetsTheStoredTime) {
  MakeArchive("t.zip", "t.txt", "x");
  TNqPkZip zip(Path("t.zip"), fmOpenRead);
  TNqPkZipItem* item = zip.Items().GetFiles(0);
  // Packs 2019-07-14 13:45:20. The year is stored as 39 and the seconds as 10 two-second units,
  // which gives the date half 0x4EEE and the time half 0x6DAA.
  item->FileHeader.CommonFileHeader.LastModFileTimeDate = (std::uint32_t(2019 - 1980) << 9 | 7 << 5 | 14) << 16 |
                                                          (13u << 11 | 45u << 5 | 10u);
  zip.ExtractFile(item, Path("o"));
  TDateTime age = 0;
  ASSERT_TRUE(FileAge(Path("o/t.txt"), age));
  EXPECT_NEAR(age, EncodeDateTime(2019, 7, 14, 13, 45, 20, 0), 1.0 / 86400);

  item->SetFileTime(EncodeDateTime(2001, 2, 3, 4, 5, 6, 0));
  // Six seconds is an even number, so the stamp can hold it without rounding and the tolerance can
  // be half a second.
  EXPECT_NEAR(item->FileTime(), EncodeDateTime(2001, 2, 3, 4, 5, 6, 0), 0.5 / 86400);
  // The stamp cannot express years before 1980, and such a time is stored as 0.
  item->SetFileTime(EncodeDate(1970, 1, 1));
  EXPECT_EQ(item->FileAlloc.CommonFileHeader.LastModFileTimeDate, 0u);
}

TEST_F(NqPkZipTest, LargeEntryExtractsInBoundedMemory) {
  // 512 MiB of zeros in a ~508 KiB archive.
  constexpr int kMiBs = 512;
  std::uint32_t crc = 0;
  const RawByteString data = ZeroDeflate(kMiBs, crc);
  // 512 shifted by 20 is 536870912 bytes, which still fits the 32-bit size field.
  Write("z.zip", RawArchive({{"big.bin", 8, data, crc, std::uint32_t(kMiBs) << 20}}));
  ASSERT_LT(Read("z.zip").size(), 600u * 1024);

  const bool reset = ResetRssPeak();
  const Rss before = ReadRss();
  // The peak keeps its -1 if the status file could not be read, and the comparison at the end
  // would then mean nothing.
  ASSERT_GT(before.peak, 0);
  {
    TNqPkZip zip(Path("z.zip"), fmOpenRead);
    zip.ExtractFile(zip.Items().GetFiles(0), Path("out"));
  }
  const Rss after = ReadRss();
  EXPECT_EQ(fs::file_size(root_ / "out/big.bin"), std::uintmax_t(kMiBs) << 20);
  // Without a reset the peak may be an earlier test's; the check then only
  // holds the extraction to that.
  EXPECT_LT(after.peak - (reset ? before.current : before.peak), 64 * 1024)
      << "peak " << after.peak << " KiB, before " << before.current << " KiB";
}

}  // namespace


TEST_F(NqPkZipTest, UnzipFirstItemToMemoryReadsUpToItsCapAndWritesNothing) {
  // Extraction to a folder refuses such a name, but reading into memory builds no path from it, so
  // the content is returned.
  MakeArchive("m.zip", "../../fora.xml", Sample(5000));
  const auto before = Listing("");
  EXPECT_EQ(UnzipFirstItemToMemory(Path("m.zip"), 5000), Sample(5000));
  EXPECT_EQ(Listing(""), before);
  // The limit is inclusive: 5000 bytes pass with a cap of 5000 and fail with 4999, with the same
  // message prefix as a failed extraction.
  EXPECT_EQ(Raised([&] { UnzipFirstItemToMemory(Path("m.zip"), 4999); }),
            "Erro ao extrair arquivo.\r\rMensagem: |Item \"../../fora.xml\" is larger than 4999 bytes.");
}
