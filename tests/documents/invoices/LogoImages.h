/*
 * Builds BMP, JPEG, PNG and GIF images in memory and returns their encoded bytes, so tests need no
 * image files on disk. The first three draw on one shared grid of red and blue pixels, while the
 * GIF writes palette indices row by row. A separate helper turns bytes into hexadecimal digits, as
 * an SQL binary literal needs them.
 */
#pragma once
// Small logo files of each kind for the tests, made by the libraries that read them.
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Strings.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpGraphics.h"

// The pixels of every logo: a red left half and a blue right half, w x h.
inline std::vector<TColor> LogoColours(int w, int h) {
  // Pixels run row by row from the top, at y * w + x. With an odd width the middle column is blue:
  // for w = 5, columns 0 and 1 are red.
  std::vector<TColor> pixels(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y * w + x)] = x < w / 2 ? clRed : clBlue;
  return pixels;
}

inline RawByteString BmpLogo(int w = 8, int h = 4) { return EncodeBitmapFile(w, h, LogoColours(w, h)); }

inline RawByteString JpegLogo(int w = 16, int h = 8) {
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  const std::vector<TColor> colours = LogoColours(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, colours[static_cast<std::size_t>(y * w + x)]);
  TJPEGImage jpeg;
  // JPEG loses detail even at quality 95, so colours read back are only close to the ones set
  // here.
  jpeg.Compress(bitmap, 95);
  return jpeg.Data();
}

// RGBA, the top-left pixel fully transparent.
inline RawByteString PngLogo(int w = 8, int h = 4) {
  std::vector<png_byte> rgba(static_cast<std::size_t>(w * h * 4));
  const std::vector<TColor> colours = LogoColours(w, h);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // The lowest byte of a TColor is red, then green, then blue, so clRed (0x0000FF) becomes 255,
    // 0, 0.
    rgba[4 * i] = static_cast<png_byte>(colours[i] & 0xFF);
    rgba[4 * i + 1] = static_cast<png_byte>((colours[i] >> 8) & 0xFF);
    rgba[4 * i + 2] = static_cast<png_byte>((colours[i] >> 16) & 0xFF);
    rgba[4 * i + 3] = i == 0 ? 0 : 255;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer the first call only works out the size; the second one writes the file and sets
  // the size really used.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  RawByteString file(size, '\0');
  png_image_write_to_memory(&image, file.data(), &size, 0, rgba.data(), 0, nullptr);
  file.resize(size);
  return file;
}

// Palette red, blue, white, black; colour 2 transparent. Row 1 is all blue, so rows read out of
// their interlaced order show.
inline RawByteString GifLogo(int w = 8, int h = 4, bool interlaced = false) {
  RawByteString out;
  int error = 0;
  // The address of out reaches the callback as UserData. The callback must return the number of
  // bytes taken, since giflib treats any other count as a write error.
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* bytes, int n) {
        static_cast<RawByteString*>(g->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
        return n;
      },
      &error);
  GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 2, 2, map);
  // The first byte switches transparency on, the next two are a zero delay and the last is the
  // transparent colour's index. The block has to stand before the image it applies to.
  const GifByteType transparency[4] = {1, 0, 0, 2};
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, transparency);
  EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr);
  std::vector<GifPixelType> row(static_cast<std::size_t>(w));
  auto rowOf = [&](int y) {
    for (int x = 0; x < w; ++x) row[static_cast<std::size_t>(x)] = x < w / 2 ? 0 : 1;
    if (y == 0) row[0] = 2;  // transparent top-left pixel
    if (y == 1) std::fill(row.begin(), row.end(), GifPixelType{1});
  };
  if (interlaced) {
    // giflib stores rows in the order given, so the four interlace passes are made here. For h = 4
    // the order is 0, 2, 1, 3, the second pass being empty.
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
      for (int y = start[p]; y < h; y += step[p]) {
        rowOf(y);
        EGifPutLine(gif, row.data(), w);
      }
  } else {
    for (int y = 0; y < h; ++y) {
      rowOf(y);
      EGifPutLine(gif, row.data(), w);
    }
  }
  // Closing writes the end of the file, so out is complete only after this call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

inline String Hex(const RawByteString& bytes) {
  static const char16_t* digits = u"0123456789ABCDEF";
  String hex;
  // Bytes are read as unsigned, so 0x9C gives the indices 9 and 12 instead of a negative one.
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}
