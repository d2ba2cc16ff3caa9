/*
 * Packs text with TDeflateStream and reads it back with TInflateStream, as raw and as zlib data,
 * also from a slice in the middle of a stream. The helpers work on memory streams, and the tests
 * compare the result with the text or feed in cut and foreign data. The inflater has to keep its
 * own place in the source, since Inflate moves the source after each read.
 */
#include "platform/ZlibStreams.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Exceptions.h"

namespace {

// Compresses text into a fresh memory stream.
std::string Deflate(const std::string& text, TZlibFormat format) {
  TMemoryStream packed;
  TDeflateStream deflater(packed, format);
  deflater.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  // Finish writes out what the compressor still holds, so the packed size is taken only after it.
  deflater.Finish();
  EXPECT_EQ(deflater.Produced(), packed.Size());
  EXPECT_EQ(deflater.Position(), static_cast<std::int64_t>(text.size()));
  std::string bytes(static_cast<std::size_t>(packed.Size()), '\0');
  // Writing left the position at the end; reading starts over from the front.
  packed.SetPosition(0);
  packed.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

// Inflates bytes found at offset of a stream, reading pieces of at most `piece` bytes.
std::string Inflate(const std::string& stored, std::int64_t offset, std::int64_t size, TZlibFormat format,
                    std::size_t piece = 4096) {
  TMemoryStream source;
  source.WriteBuffer(stored.data(), static_cast<std::int64_t>(stored.size()));
  TInflateStream inflater(source, offset, size, format);
  std::string result, buffer(piece, '\0');
  for (;;) {
    const std::int64_t got = inflater.Read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    if (got == 0) break;
    result.append(buffer.data(), static_cast<std::size_t>(got));
    source.SetPosition(0);  // another reader moving the source in between
  }
  return result;
}

// The lines repeat every 97, so the text packs well below the quarter its test demands, and it is
// long enough to need many reads.
std::string Sample() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "linha " + std::to_string(i % 97) + "\n";
  return text;
}

}  // namespace

TEST(ZlibStreams, RoundTripInBothFormatsAndAtAnOffset) {
  const std::string text = Sample();
  for (TZlibFormat format : {TZlibFormat::zfRaw, TZlibFormat::zfZlib}) {
    SCOPED_TRACE(format == TZlibFormat::zfRaw ? "raw" : "zlib");
    const std::string packed = Deflate(text, format);
    EXPECT_LT(packed.size(), text.size() / 4);
    // The zlib form starts with its header byte 0x78; raw deflate has none.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]) == 0x78, format == TZlibFormat::zfZlib);
    // Offset 4 skips "HEAD", and the size passed on keeps "TAIL" out of the packed data.
    const std::string stored = "HEAD" + packed + "TAIL";
    EXPECT_EQ(Inflate(stored, 4, static_cast<std::int64_t>(packed.size()), format), text);
    EXPECT_EQ(Inflate(stored, 4, static_cast<std::int64_t>(packed.size()), format, 7), text) << "small reads";
  }
  // Empty text still packs into two bytes of raw deflate, the size given here.
  EXPECT_EQ(Inflate(Deflate("", TZlibFormat::zfRaw), 0, 2, TZlibFormat::zfRaw), "");
}

TEST(ZlibStreams, TruncatedDataEndsEarlyAndGarbageRaises) {
  const std::string text = Sample();
  const std::string packed = Deflate(text, TZlibFormat::zfRaw);
  // Half of the data is no error: the reads give a true beginning of the text and then 0.
  const std::string partial = Inflate(packed, 0, static_cast<std::int64_t>(packed.size() / 2), TZlibFormat::zfRaw);
  EXPECT_FALSE(partial.empty());
  EXPECT_LT(partial.size(), text.size());
  EXPECT_EQ(text.compare(0, partial.size(), partial), 0);

  // Raw data read as the zlib form fails its header check.
  EXPECT_THROW(Inflate(packed, 0, static_cast<std::int64_t>(packed.size()), TZlibFormat::zfZlib), Exception);
  // The low bits of 0xff announce a block type that deflate reserves, so decoding fails at once.
  const std::string garbage(64, '\xff');
  EXPECT_THROW(Inflate(garbage, 0, 64, TZlibFormat::zfRaw), Exception);
}
