#pragma once
// A 64 KiB buffer in front of a stream: byte-wise and line-wise reading,
// text and line writing. Neither class owns or frees its stream.
#include <cstdint>

#include "platform/Types.h"

class TStream;

class TNqBufferedStreamReader {
 public:
  explicit TNqBufferedStreamReader(TStream* stream);

  // Copies up to count bytes to dest; fewer only at the end of the stream.
  int Read(void* dest, int count);
  // One line: CR (or CR LF) ends it, an LF first in the call is skipped (the
  // rest of a CR LF), a later LF is kept in the line. False when no byte was
  // left. So LF-only files come back as one line holding the LFs.
  bool Readln(RawByteString& dest);

  RawByteString Buffer;  // 65536 bytes
  int BuffWritten = 0;   // valid bytes in Buffer
  int BuffRead = 0;      // of which consumed
  TStream* Stream;
};

class TNqBufferedStreamWriter {
 public:
  explicit TNqBufferedStreamWriter(TStream* stream);

  // Appends count bytes, flushing whenever the buffer is full; returns count.
  int Write(const void* source, int count);
  // The text's Windows-1252 bytes; an empty text writes nothing.
  void Write(StringView str);
  // Write(str), then CR LF.
  void Writeln(StringView str);
  // Writes the buffered bytes to the stream. Destroying the writer discards
  // unflushed bytes: call Flush at the end.
  void Flush();

  RawByteString Buffer;  // 65536 bytes
  int BuffLen = 0;       // bytes waiting in Buffer
  TStream* Stream;
};
