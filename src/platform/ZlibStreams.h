#pragma once
// Compressing and decompressing streams over zlib. TDeflateStream is write-only: what it is
// given is deflated and appended to a target stream. TInflateStream is read-only: it inflates a
// stretch of compressed bytes read from a source stream. Raw deflate is the form of ZIP entries;
// the zlib form (header and Adler-32 trailer) is that of PDF's FlateDecode filter.
//
// Neither owns the stream it works on; that stream must outlive it. One thread at a time.
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "platform/Streams.h"

enum class TZlibFormat { zfRaw, zfZlib };

class TDeflateStream : public TStream {
 public:
  DARUZ_CLASS_NAME(TDeflateStream)
  // Deflates into target at its position (default compression level). Raises Exception
  // "Erro ao iniciar a compactação." when zlib cannot start.
  explicit TDeflateStream(TStream& target, TZlibFormat format = TZlibFormat::zfRaw);
  ~TDeflateStream() override;
  TDeflateStream(const TDeflateStream&) = delete;
  TDeflateStream& operator=(const TDeflateStream&) = delete;

  // Nothing to read: 0.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Deflates the bytes; output reaches the target as zlib produces it. Returns count.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Cannot move: answers the bytes taken in so far.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // Flushes what zlib holds and writes the end of the compressed data. Call once, after the
  // last Write; without it the target holds incomplete data.
  void Finish();
  // Compressed bytes written to the target so far.
  std::int64_t Produced() const { return produced_; }

 private:
  void Pump(int flush);

  TStream& target_;
  std::vector<Bytef> out_;
  z_stream z_{};
  std::int64_t taken_ = 0;
  std::int64_t produced_ = 0;
};

class TInflateStream : public TStream {
 public:
  DARUZ_CLASS_NAME(TInflateStream)
  // Inflates size bytes of compressed data that start at offset of source. The source's
  // position is set before each read of it, so other readers may move it in between. Raises
  // Exception "Erro ao iniciar a descompactação." when zlib cannot start.
  TInflateStream(TStream& source, std::int64_t offset, std::int64_t size,
                 TZlibFormat format = TZlibFormat::zfRaw);
  ~TInflateStream() override;
  TInflateStream(const TInflateStream&) = delete;
  TInflateStream& operator=(const TInflateStream&) = delete;

  // Up to count inflated bytes; fewer (down to 0) at the end of the compressed data or when it
  // runs out early. Data that does not inflate raises Exception with zlib's message.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Read-only: 0.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Cannot move: answers the bytes produced so far.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 private:
  TStream& source_;
  std::int64_t offset_;
  std::int64_t left_;
  std::vector<Bytef> in_;
  z_stream z_{};
  bool ended_ = false;
  std::int64_t produced_ = 0;
};
