/*
 * Wraps zlib in two one-way streams: one compresses what is written to it into a target, the other
 * decompresses a byte range of a source as it is read. Writes pass through Pump, which empties
 * zlib's output into the target. Finish must follow the last Write, because the destructor only
 * releases zlib's state and does not write the pending tail.
 */
#include "platform/ZlibStreams.h"

#include <climits>

#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Negative window bits make zlib use raw deflate data, without the zlib header and checksum.
int WindowBits(TZlibFormat format) { return format == TZlibFormat::zfRaw ? -MAX_WBITS : MAX_WBITS; }

String ZlibMessage(const z_stream& z, int code) { return Utf8ToString(z.msg ? z.msg : zError(code)); }

}  // namespace

// ---- deflate

TDeflateStream::TDeflateStream(TStream& target, TZlibFormat format) : target_(target), out_(kChunk) {
  if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, WindowBits(format), 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw Exception(u"Erro ao iniciar a compactação.");
}

TDeflateStream::~TDeflateStream() { deflateEnd(&z_); }

std::int64_t TDeflateStream::Read(void*, std::int64_t) { return 0; }

// The arguments are ignored and nothing moves; the answer is the count of uncompressed bytes taken
// so far.
std::int64_t TDeflateStream::Seek(std::int64_t, TSeekOrigin) { return taken_; }

std::int64_t TDeflateStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t left = count;
  const auto* p = static_cast<const unsigned char*>(buffer);
  while (left > 0) {
    // zlib counts input in a uInt, so larger buffers go in pieces. Pump returns only once a piece
    // is used up, which lets p advance by all of it.
    const auto piece = static_cast<uInt>(left > INT_MAX ? INT_MAX : left);
    z_.next_in = const_cast<Bytef*>(p);
    z_.avail_in = piece;
    Pump(Z_NO_FLUSH);
    p += piece;
    left -= piece;
  }
  return count;
}

void TDeflateStream::Finish() { Pump(Z_FINISH); }

void TDeflateStream::Pump(int flush) {
  for (;;) {
    z_.next_out = out_.data();
    z_.avail_out = static_cast<uInt>(out_.size());
    const int rc = deflate(&z_, flush);
    if (rc == Z_STREAM_ERROR) throw Exception(ZlibMessage(z_, rc));
    const std::int64_t have = static_cast<std::int64_t>(out_.size()) - z_.avail_out;
    if (have > 0) target_.WriteBuffer(out_.data(), have);
    produced_ += have;
    // Without a finish, spare output room shows that zlib holds back no output for lack of space.
    // A finish repeats until zlib reports the end of the stream.
    if (flush == Z_FINISH ? rc == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) break;
  }
  taken_ = static_cast<std::int64_t>(z_.total_in);
}

// ---- inflate

TInflateStream::TInflateStream(TStream& source, std::int64_t offset, std::int64_t size, TZlibFormat format)
    : source_(source), offset_(offset), left_(size), in_(kChunk) {
  if (inflateInit2(&z_, WindowBits(format)) != Z_OK) throw Exception(u"Erro ao iniciar a descompactação.");
}

TInflateStream::~TInflateStream() { inflateEnd(&z_); }

std::int64_t TInflateStream::Write(const void*, std::int64_t) { return 0; }

std::int64_t TInflateStream::Seek(std::int64_t, TSeekOrigin) { return produced_; }

std::int64_t TInflateStream::Read(void* buffer, std::int64_t count) {
  auto* out = static_cast<Bytef*>(buffer);
  std::int64_t done = 0;
  while (done < count && !ended_) {
    if (z_.avail_in == 0 && left_ > 0) {
      const std::int64_t want = left_ < static_cast<std::int64_t>(kChunk) ? left_ : static_cast<std::int64_t>(kChunk);
      // The position is set before each refill, so other users of the source may move it between
      // reads.
      source_.SetPosition(offset_);
      const std::int64_t got = source_.Read(in_.data(), want);
      if (got <= 0) {
        // A source that ends early counts as exhausted; inflate then uses up what it holds and the
        // read comes back short.
        left_ = 0;
      } else {
        offset_ += got;
        left_ -= got;
        z_.next_in = in_.data();
        z_.avail_in = static_cast<uInt>(got);
      }
    }
    const std::int64_t room = count - done;
    z_.next_out = out + done;
    // Output room is capped to fit zlib's counter; the loop covers the rest of a larger request.
    z_.avail_out = static_cast<uInt>(room > INT_MAX ? INT_MAX : room);
    const uInt before = z_.avail_out;
    const int rc = inflate(&z_, Z_NO_FLUSH);
    done += before - z_.avail_out;
    if (rc == Z_STREAM_END) {
      ended_ = true;
    } else if (rc == Z_BUF_ERROR) {
      // No progress possible: the compressed data ran out early.
      if (z_.avail_in == 0 && left_ == 0) ended_ = true;
    } else if (rc != Z_OK) {
      throw Exception(ZlibMessage(z_, rc));
    }
  }
  produced_ += done;
  return done;
}
