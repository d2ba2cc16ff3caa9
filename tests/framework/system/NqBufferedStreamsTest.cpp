/*
 * Checks the buffered reader and writer over in-memory streams, with sizes chosen to run past one
 * buffer. Reading covers line splitting and plain byte blocks; writing covers what reaches the
 * stream at once and what waits for Flush. Whoever uses the writer must call Flush at the end,
 * since the last bytes stay in its buffer until then.
 */
#include "framework/system/NqBufferedStreams.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Streams.h"

namespace {

std::vector<RawByteString> ReadLines(const RawByteString& bytes) {
  TStringStream stream(bytes);
  TNqBufferedStreamReader reader(&stream);
  std::vector<RawByteString> lines;
  RawByteString line;
  while (reader.Readln(line)) lines.push_back(line);
  return lines;
}

TEST(NqBufferedStreamReader, ReadlnLineEnds) {
  using Lines = std::vector<RawByteString>;
  struct Case {
    const char* name;
    RawByteString input;
    Lines expected;
  };
  // A line ends at CR or CR LF, while LF alone is ordinary content. A line end at the very end
  // adds no empty line after it: "a\rb\r" gives two lines.
  const Case cases[] = {
      {"CR LF", "a\r\nb", {"a", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"LF only stays in one line", "a\nb\nc", {"a\nb\nc"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"empty stream", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadLines(c.input), c.expected);
  }
}

TEST(NqBufferedStreamReader, ReadlnGrowsPastInitialRoomAndBufferEdge) {
  RawByteString longLine(70000, 'z');
  EXPECT_EQ(ReadLines(longLine + "\r\nend"), (std::vector<RawByteString>{longLine, "end"}));
}

TEST(NqBufferedStreamReader, ReadReturnsOnlyWhatTheStreamHas) {
  RawByteString data(70000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 253);
  TStringStream stream(data);
  TNqBufferedStreamReader reader(&stream);
  RawByteString dest(100000, '\0');
  // Asking for more than is there is not an error. The result is the number of bytes delivered,
  // and 0 means the end.
  EXPECT_EQ(reader.Read(dest.data(), 100000), 70000);
  EXPECT_EQ(dest.substr(0, 70000), data);
  EXPECT_EQ(reader.Read(dest.data(), 10), 0);
}

TEST(NqBufferedStreamWriter, FlushesFullBufferAndKeepsTheRest) {
  TMemoryStream stream;
  TNqBufferedStreamWriter writer(&stream);
  RawByteString data(65537, 'w');
  // The different last byte shows which one is held back: the first 65536 go out and this one
  // waits.
  data.back() = 'L';
  EXPECT_EQ(writer.Write(data.data(), 65537), 65537);
  EXPECT_EQ(stream.Size(), 65536);
  EXPECT_EQ(writer.BuffLen, 1);
  writer.Flush();
  EXPECT_EQ(stream.DataString(), data);
  writer.Flush();  // nothing waiting: nothing written
  EXPECT_EQ(stream.Size(), 65537);
}

TEST(NqBufferedStreamWriter, TextsInWindows1252WithCrLf) {
  TMemoryStream stream;
  TNqBufferedStreamWriter writer(&stream);
  writer.Write(u"");
  writer.Writeln(u"ação");
  writer.Write(u"€");
  writer.Flush();
  // Characters are stored as single Windows-1252 bytes, the euro sign as 0x80. The empty text
  // added nothing.
  EXPECT_EQ(stream.DataString(), "a\xE7\xE3o\r\n\x80");
}

}  // namespace
