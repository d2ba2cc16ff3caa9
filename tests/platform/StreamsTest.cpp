/*
 * Checks the stream classes for position, size and content, then for what they leave on disk. One
 * set of contract tests runs on both a memory and a file stream, so the two must behave alike. The
 * remaining tests cover copying between streams, text encoding, open modes and failures. File
 * tests work in a scratch folder and close their stream before reading the file back. The failure
 * tests also fix the exception type, the wording, and the removal of a file that could not be
 * written whole.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "FileSizeLimit.h"
#include "ScratchDir.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/Streams.h"

namespace {

// Reads up to count bytes from the given position and trims the result to what Read returned, so a
// short read shows as a shorter string. It leaves the stream's position after the bytes read.
RawByteString ReadAt(TStream& s, std::int64_t position, std::int64_t count) {
  s.SetPosition(position);
  RawByteString out(static_cast<std::size_t>(count), '\0');
  out.resize(static_cast<std::size_t>(s.Read(out.data(), count)));
  return out;
}

// The same rules hold for memory and file streams.
class StreamContract : public ::testing::TestWithParam<const char*> {
 protected:
  // The stream starts empty in both cases: fmCreate makes a new file in this test's own folder.
  void SetUp() override {
    if (std::string(GetParam()) == "memory")
      stream_ = std::make_unique<TMemoryStream>();
    else
      stream_ = std::make_unique<TFileStream>(dir_.File(u"s.bin"), fmCreate);
  }
  // Declared before the stream because members are destroyed in reverse order: the file is closed
  // before its folder object goes.
  ScratchDir dir_;
  std::unique_ptr<TStream> stream_;
};

TEST_P(StreamContract, ReadsWritesAndSeeksWithinBounds) {
  TStream& s = *stream_;
  s.WriteBuffer("hello");
  EXPECT_EQ(s.Position(), 5);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(ReadAt(s, 1, 3), "ell");
  EXPECT_EQ(ReadAt(s, 3, 10), "lo");  // a short read at the end
  EXPECT_EQ(ReadAt(s, 5, 1), "");
  EXPECT_EQ(ReadAt(s, 9, 1), "");  // past the end
  // Offsets from the end are negative: 5 - 2 = 3. The next seek moves on from there to 4, and
  // going back 10 from 4 stops at 0 instead of failing.
  EXPECT_EQ(s.Seek(-2, soEnd), 3);
  EXPECT_EQ(s.Seek(1, soCurrent), 4);
  EXPECT_EQ(s.Seek(-10, soCurrent), 0);  // clipped at the start
  EXPECT_EQ(s.Seek(3, soFromBeginning), 3);
}

TEST_P(StreamContract, WritingPastTheEndFillsTheGapWithZeros) {
  TStream& s = *stream_;
  s.WriteBuffer("ab");
  s.SetPosition(4);
  s.WriteBuffer("c");
  EXPECT_EQ(s.Size(), 5);
  // Bytes 2 and 3 were never written and read as zero. The explicit length 5 is needed because a
  // string built from the literal alone would end at the first zero byte.
  EXPECT_EQ(ReadAt(s, 0, 5), std::string("ab\0\0c", 5));
}

TEST_P(StreamContract, SetSizeTruncatesAndKeepsThePositionInside) {
  TStream& s = *stream_;
  s.WriteBuffer("abcdef");
  s.SetSize(3);
  EXPECT_EQ(s.Size(), 3);
  // The position was 6 after the write and is pulled back to the new end. Growing again fills the
  // added bytes with zeros, not with the old "de".
  EXPECT_EQ(s.Position(), 3);
  s.SetSize(5);
  EXPECT_EQ(ReadAt(s, 0, 10), std::string("abc\0\0", 5));
}

TEST_P(StreamContract, ReadBufferRaisesWhenShort) {
  TStream& s = *stream_;
  s.WriteBuffer("abc");
  s.SetPosition(1);
  char buffer[4];
  try {
    // From position 1 only two bytes remain, so asking for three raises, where Read would just
    // return fewer.
    s.ReadBuffer(buffer, 3);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Stream read error");
  }
  s.SetPosition(0);
  s.ReadBuffer(buffer, 3);
  s.ReadBuffer(buffer, 0);  // nothing asked, nothing missing
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamContract, ::testing::Values("memory", "file"));

// A count of 0 means the whole source, not nothing: the source is rewound from 7 and all 10 bytes
// are copied. A positive count starts at the source's current position.
TEST(StreamCopy, CopyFromZeroCopiesTheWholeSourceFromItsStart) {
  TStringStream source("0123456789");
  source.SetPosition(7);
  TMemoryStream target;
  EXPECT_EQ(target.CopyFrom(&source, 0), 10);
  EXPECT_EQ(target.DataString(), "0123456789");

  source.SetPosition(2);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(&source, 3), 3);
  EXPECT_EQ(part.DataString(), "234");
  EXPECT_EQ(source.Position(), 5);
  EXPECT_THROW(part.CopyFrom(&source, 6), EReadError);  // only 5 left
  EXPECT_THROW(part.CopyFrom(&source, -1), EReadError);  // a negative count is refused
}

TEST(StringStream, HoldsBytesAndEncodesText) {
  TStringStream s("abc");
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.ReadString(2), "ab");
  EXPECT_EQ(s.ReadString(5), "c");
  // The two reads left the position at the end, so this write appends.
  s.WriteString("de");
  EXPECT_EQ(s.DataString(), "abcde");
  // UTF-8 takes two bytes for the first character and three for the euro sign; the ANSI encoding
  // takes one for each.
  EXPECT_EQ(TStringStream(u"é€", TTextEncoding::UTF8).DataString(), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(TStringStream(u"é€", TTextEncoding::Ansi).DataString(), "\xE9\x80");
  TBytesStream b(TBytes{1, 2, 3});
  EXPECT_EQ(b.Size(), 3);
  EXPECT_EQ(b.Bytes(), (TBytes{1, 2, 3}));
}

TEST(MemoryStream, SavesAndLoadsWholeFilesRegardlessOfPosition) {
  ScratchDir dir;
  TMemoryStream m;
  m.WriteBuffer("payload");
  // Saving from the current position would write only "load"; the whole content is expected.
  m.SetPosition(3);
  m.SaveToFile(dir.File(u"m.bin"));
  EXPECT_EQ(ReadFileBytes(dir.File(u"m.bin")), "payload");
  TMemoryStream back;
  // Longer than the file, so leftovers would show if loading did not replace the content.
  back.WriteBuffer("old contents");
  back.LoadFromFile(dir.File(u"m.bin"));
  EXPECT_EQ(back.DataString(), "payload");
  EXPECT_EQ(back.Position(), 0);
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Position(), 0);
}

TEST(FileStream, OpenModesKeepOrTruncateContents) {
  ScratchDir dir;
  String name = dir.File(u"f.txt");
  WriteFileBytes(name, "0123456789");
  {
    TFileStream w(name, fmOpenWrite | fmShareDenyWrite);  // no truncation
    // Writing starts at position 0 and overwrites in place: two bytes change and the other eight
    // stay.
    w.WriteBuffer("ab");
  }
  EXPECT_EQ(ReadFileBytes(name), "ab23456789");
  {
    TFileStream rw(name, fmOpenReadWrite);
    rw.Seek(0, soEnd);
    rw.WriteBuffer("!");
    EXPECT_EQ(ReadAt(rw, 0, 3), "ab2");
  }
  EXPECT_EQ(ReadFileBytes(name), "ab23456789!");
  {
    // Opening succeeds; it is the write that fails, because the descriptor was opened for reading
    // only.
    TFileStream r(name, fmOpenRead);
    try {
      r.WriteBuffer("x");
      FAIL() << "no exception";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), u"Cannot write file \"" + name + u"\". Bad file descriptor");
    }
  }
  { TFileStream c(name, fmCreate); }
  EXPECT_EQ(FileSize(name), 0);
}

TEST(FileStream, FailuresNameTheExpandedFileAndTheReason) {
  ScratchDir dir;
  try {
    // The message shows the path with "sub/.." folded away, not the path as it was passed.
    TFileStream s(dir.File(u"sub/../missing.txt"), fmOpenRead);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + dir.File(u"missing.txt") + u"\". No such file or directory");
  }
  try {
    TFileStream s(dir.File(u"nodir/new.txt"), fmCreate);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create file \"" + dir.File(u"nodir/new.txt") + u"\". No such file or directory");
  }
  // A folder is not a file.
  EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead), EFOpenError);
  // The same failure can also be caught through the more general file stream error.
  EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead), EFileStreamError);
  // A full device.
  TFileStream full(u"/dev/full", fmOpenWrite);
  // Linux lets this device be opened but fails writes to it for lack of space. The error has to
  // surface from WriteBuffer itself, not later when the stream closes.
  try {
    full.WriteBuffer("abc");
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), u"Cannot write file \"/dev/full\". No space left on device");
  }
}

TEST(FileStream, AFileThatCannotBeWrittenWholeIsRemovedAndNamedWithTheCause) {
  ScratchDir dir;
  // 100 KiB, well over the 64 KiB limit set below.
  const RawByteString data(100 * 1024, 'x');
  struct Case {
    const char* name;
    std::function<void(const String& file)> save;
  };
  const Case cases[] = {
      {"memory stream", [&](const String& file) {
         TMemoryStream stream;
         stream.WriteBuffer(data);
         stream.SaveToFile(file);
       }},
      {"string list", [&](const String& file) {
         TStringList list;
         // Each line takes 60 characters plus CR LF, so 2000 lines make 124000 bytes, also over
         // the limit.
         for (int i = 0; i < 2000; ++i) list.Add(String(60, u'y'));
         list.SaveToFile(file);
       }},
      {"whole file", [&](const String& file) { WriteFileBytes(file, data); }},
      {"writer that fills a file", [&](const String& file) {
         SaveStreamToFile(file, [&](TStream& stream) {
           // The first 64 blocks fit exactly and the next one fails, so a partly written file
           // exists when the error is raised.
           for (int i = 0; i < 100; ++i) stream.WriteBuffer(data.substr(0, 1024));
         });
       }},
  };
  // Stays in force until the test ends, so the small file further down is written under it too.
  const FileSizeLimit limit(64 * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String file = dir.File(Utf8ToString(c.name) + u".out");
    // A file already stands under the name. A failed save removes it as well; the earlier contents
    // are not brought back.
    WriteFileBytes(file, "the previous contents");
    try {
      c.save(file);
      FAIL() << "no exception";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), u"Cannot write file \"" + file + u"\". File too large");
    }
    EXPECT_FALSE(FileExists(file)) << "no partial file left";
  }
  // What fits is written as before.
  WriteFileBytes(dir.File(u"small"), "abc");
  EXPECT_EQ(ReadFileBytes(dir.File(u"small")), "abc");
  // A writer's own failure removes the file too.
  EXPECT_THROW(SaveStreamToFile(dir.File(u"half"),
                                [](TStream& stream) {
                                  // These bytes are written before the throw, so there is
                                  // something to remove. The writer's own exception reaches the
                                  // caller unchanged.
                                  stream.WriteBuffer("half");
                                  throw EConvertError(u"bad value");
                                }),
               EConvertError);
  EXPECT_FALSE(FileExists(dir.File(u"half")));
}

}  // namespace
