#pragma once
// Bitmap (BMP) and icon (ICO) file codecs of the headless graphics layer.
//
// Decoded pictures are 32-bit pixels, rows from the top, each pixel 0xAARRGGBB (in memory the
// bytes B, G, R, A of a 32-bit device-independent bitmap). Every header field is checked
// against the bytes present and against the size cap before anything is read or allocated;
// a file that fails a check raises EInvalidGraphic.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Types.h"

// Largest decoded picture: width x height x 4 bytes.
inline constexpr std::uint64_t MaxDecodedImageBytes = 256ull * 1024 * 1024;

struct TDecodedImage {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;               // of the source
  std::vector<std::uint32_t> Pixels;  // Width x Height, top row first
};

// A bitmap file: file header, core/info/V4/V5 header, 1, 4, 8, 16, 24 or 32 bits per pixel,
// uncompressed or with bit-field masks (16 and 32 bits). Palette colours get alpha 0; 32-bit
// pixels keep their fourth byte.
TDecodedImage DecodeBitmapFile(std::string_view file);
// A 32-bit bottom-up bitmap file (40-byte header, no compression, 96 dpi) of the pixels.
RawByteString EncodeBitmap32File(int width, int height, const std::vector<std::uint32_t>& pixels);
// A 24-bit bottom-up bitmap file (the same headers) of width x height pixels 0xAARRGGBB, rows
// from the top; alpha is left out.
RawByteString EncodeBitmap24File(int width, int height, const std::uint32_t* pixels);
// A 1-bit bottom-up bitmap file (the same headers, then a palette of two entries) of width x
// height pixels 0xAARRGGBB, rows from the top, when they hold no more than two colours (alpha
// left out): it decodes to the pixels a 24-bit file of them decodes to. False, file untouched,
// for more colours or no pixels.
bool EncodeTwoColourBitmapFile(int width, int height, const std::uint32_t* pixels, RawByteString& file);

struct TIconDirectoryEntry {
  int Width = 0;   // 1 to 256
  int Height = 0;
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
};
// The directory of an icon file (type 1, at least one image, every image inside the file).
std::vector<TIconDirectoryEntry> ReadIconDirectory(std::string_view file);
// The first image of an icon file (the one whose size the icon reports) as pixels whose alpha is 255 where the icon is opaque and
// 0 where its mask leaves it transparent (32-bit images keep their own alpha). Images stored
// as PNG cannot be decoded here and raise EInvalidGraphic.
TDecodedImage DecodeIconFile(std::string_view file);
