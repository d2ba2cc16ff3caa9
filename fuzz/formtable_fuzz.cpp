// libFuzzer target: the packed form-resource table of a program file given as bytes. The
// trailer chain and the directory are checked against the file size, so no input may hang,
// read outside the file or allocate past the 16 MiB caps; entries found are inflated, and a
// damaged or short one raises.
// Build and run with FUZZ_TARGETS=formtable_fuzz fuzz/run.sh 600.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/ui/ResLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char path[] = "/tmp/formtable-fuzz-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    TResLoader loader;
    loader.Initialize(FromSysPath(path));
    if (loader.IsFat() != (loader.Fat() != nullptr)) __builtin_trap();
    for (int i = 0; loader.IsFat() && i < loader.Fat()->Count() && i < 4; ++i) {
      const TFatItem* item = loader.Fat()->GetFatItem(i);
      if (item->OffSet < 0 || static_cast<std::size_t>(item->OffSet) + static_cast<std::size_t>(item->Size) > size)
        __builtin_trap();
      try {
        // A name served by the table inflates to exactly DecSize bytes (the store holds none).
        const auto stream = loader.GetRes(item->Name, 0);
        if (stream && stream->Size() != item->DecSize) __builtin_trap();
      } catch (const Exception&) {
      }
    }
  }
  unlink(path);
  return 0;
}
