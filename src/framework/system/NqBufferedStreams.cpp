/*
 * Puts a block buffer between small reads or writes and a stream. The reader refills only when its
 * buffer is used up, so the stream's position runs ahead of the bytes handed out; the writer
 * passes bytes on when its buffer is full or on Flush.
 */
#include "framework/system/NqBufferedStreams.h"

#include <algorithm>
#include <cstring>

#include "platform/Streams.h"

namespace {
constexpr int kBufferSize = 65536;
}

TNqBufferedStreamReader::TNqBufferedStreamReader(TStream* stream)
    : Buffer(kBufferSize, '\0'), Stream(stream) {}

int TNqBufferedStreamReader::Read(void* dest, int count) {
  auto* out = static_cast<char*>(dest);
  int done = 0;
  while (done < count) {
    if (BuffRead >= BuffWritten) {
      BuffWritten = static_cast<int>(Stream->Read(Buffer.data(), kBufferSize));
      BuffRead = 0;
      // Zeroing the count marks the buffer empty, so a later call asks the stream again.
      if (BuffWritten <= 0) {
        BuffWritten = 0;
        break;
      }
    }
    const int n = std::min(count - done, BuffWritten - BuffRead);
    std::memcpy(out + done, Buffer.data() + BuffRead, static_cast<std::size_t>(n));
    BuffRead += n;
    done += n;
  }
  return done;
}

bool TNqBufferedStreamReader::Readln(RawByteString& dest) {
  dest.clear();
  dest.reserve(256);
  bool any = false;
  bool first = true;
  char c;
  while (Read(&c, 1) == 1) {
    any = true;
    // With "a", CR, LF, "b" the first call stops at the CR, and the second drops the LF and gives
    // "b".
    if (c == '\n' && first) {
      first = false;
      continue;
    }
    first = false;
    if (c == '\r') break;
    dest += c;
  }
  return any;
}

TNqBufferedStreamWriter::TNqBufferedStreamWriter(TStream* stream)
    : Buffer(kBufferSize, '\0'), Stream(stream) {}

int TNqBufferedStreamWriter::Write(const void* source, int count) {
  const auto* in = static_cast<const char*>(source);
  int done = 0;
  while (done < count) {
    // A full buffer waits until more bytes arrive: 70000 bytes written to an empty buffer send
    // 65536 and leave 4464.
    if (BuffLen >= kBufferSize) Flush();
    const int n = std::min(count - done, kBufferSize - BuffLen);
    std::memcpy(Buffer.data() + BuffLen, in + done, static_cast<std::size_t>(n));
    BuffLen += n;
    done += n;
  }
  return count;
}

void TNqBufferedStreamWriter::Write(StringView str) {
  const RawByteString bytes = StringToWin1252(str);
  if (!bytes.empty()) Write(bytes.data(), static_cast<int>(bytes.size()));
}

void TNqBufferedStreamWriter::Writeln(StringView str) {
  Write(str);
  Write("\r\n", 2);
}

void TNqBufferedStreamWriter::Flush() {
  if (BuffLen == 0) return;
  Stream->WriteBuffer(Buffer.data(), BuffLen);
  // Reset only after the write returns, so the bytes stay pending if the stream raises.
  BuffLen = 0;
}
