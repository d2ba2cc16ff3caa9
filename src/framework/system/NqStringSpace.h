#pragma once
// Parks texts in a temporary file and hands out handles for them, so that a
// large tree of texts keeps only handles in memory.
//
// File layout: the 17-byte signature "VirtualTextSpace" + byte 26, then
// records appended one after another: a 4-byte little-endian length N >= 1
// and N bytes of Windows-1252 text. A handle is the file offset of a
// record's length field (so at least 17); 0 is the empty text.
#include <cstdint>
#include <memory>

#include "platform/Types.h"

class TFileStream;

class TNqStringSpace {
 public:
  TNqStringSpace();
  // Closes the space file and deletes it when one was created.
  ~TNqStringSpace();
  TNqStringSpace(const TNqStringSpace&) = delete;
  TNqStringSpace& operator=(const TNqStringSpace&) = delete;

  // Stores str and sets handle to its record. A text that is empty in
  // Windows-1252 sets handle to 0 and writes nothing. The space file is
  // created on first need, exclusively with mode 0600 in the temporary
  // folder. File errors raise from the file stream.
  void Put(std::int64_t& handle, StringView str);
  // The text stored under handle (a handle returned by Put on this space);
  // handle 0 gives the empty text.
  void Get(std::int64_t handle, String& str);

  // Full path of the space file; empty until it is created.
  const String& SpaceFileName() const { return FSpaceFileName; }

 private:
  void OpenSpaceFile();

  std::unique_ptr<TFileStream> FSpaceFileStream;
  String FSpaceFileName;
};
