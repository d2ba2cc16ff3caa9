// libFuzzer target: the bitmap and icon readers over a file given as bytes. Every header field
// is checked before the pixels are read, so no input may read past the bytes or allocate past
// the size cap; a rejected file raises EInvalidGraphic.
// Build and run with FUZZ_TARGETS=image_fuzz fuzz/run.sh 600.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Streams.h"
#include "platform/ui/BitmapCodec.h"
#include "platform/ui/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const TDecodedImage image = DecodeBitmapFile(bytes);
    if (image.Pixels.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height)) __builtin_trap();
    // Written back and read again, the pixels stay.
    const RawByteString again = EncodeBitmap32File(image.Width, image.Height, image.Pixels);
    if (DecodeBitmapFile(again).Pixels != image.Pixels) __builtin_trap();
  } catch (const EInvalidGraphic&) {
  }
  try {
    DecodeIconFile(bytes);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
