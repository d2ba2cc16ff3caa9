// libFuzzer target: the ZIP reader over an archive given as bytes, decompression
// of every item, extraction into a scratch folder (entry names must stay below
// it) and a rewrite of the archive read back.
// Needs from src/: framework/system/NqPkZip.cpp, framework/system/NqCRC32.cpp,
// framework/system/NqException.cpp and platform (Streams, FileUtils, Strings,
// Types, DateTime, NumberFormat, Exceptions, TextEncoding). Links zlib: the
// link line needs -lz.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/system/NqPkZip.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"

namespace {

namespace fs = std::filesystem;

// Discards what it is given, counting it.
class TNullStream : public TStream {
 public:
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void*, std::int64_t count) override {
    size_ += count;
    return count;
  }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return size_; }

 private:
  std::int64_t size_ = 0;
};

const fs::path& Scratch() {
  static const fs::path dir = [] {
    // Memory-backed when available: every run writes, rewrites and syncs files.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "zipfuzzXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::atexit([] { std::error_code ec; fs::remove_all(Scratch(), ec); });
    return fs::path(pattern);
  }();
  return dir;
}

String P(const fs::path& p) { return FromSysPath(p.string()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& root = Scratch();
  const fs::path archive = root / "in.zip";
  const fs::path dest = root / "base" / "out";
  std::error_code ec;
  fs::remove_all(root / "base", ec);
  fs::create_directories(dest);
  WriteFileBytes(P(archive), std::string_view(reinterpret_cast<const char*>(data), size));

  int count = -1;
  try {
    TNqPkZip zip(P(archive), fmOpenRead);
    count = zip.Items().Count();
    for (int i = 0; i < count; ++i) {
      TNqPkZipItem* item = zip.Items().GetFiles(i);
      if (zip.Items().Find(item->FileName()) == nullptr) std::abort();
      try {
        TNullStream sink;
        zip.DecompressItem(item, &sink);
      } catch (const Exception&) {
      }
      try {
        zip.ExtractFile(item, P(dest));
      } catch (const Exception&) {
      }
    }
  } catch (const Exception&) {
    return 0;
  }
  // Whatever the names said, nothing may land beside the target folder.
  for (const auto& entry : fs::directory_iterator(root / "base"))
    if (entry.path().filename() != "out") std::abort();
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.path().filename() != "in.zip" && entry.path().filename() != "base") std::abort();

  // A rewrite keeps every item, so the archive reads back with the same count.
  try {
    TNqPkZip zip(P(archive), fmOpenReadWrite);
    zip.DeleteItem(zip.AddItem("extra"));
  } catch (const Exception&) {
    std::abort();
  }
  try {
    TNqPkZip again(P(archive), fmOpenRead);
    if (again.Items().Count() != count) std::abort();
  } catch (const Exception&) {
    std::abort();
  }
  return 0;
}
