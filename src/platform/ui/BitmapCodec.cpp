/*
 * Converts between the bytes of bitmap and icon files and arrays of 32-bit pixels, stored top row
 * first with blue in the lowest byte. The two file decoders check the outer container and pass the
 * part from the info header on to DecodeDib, which settles all sizes and offsets before it touches
 * a pixel. The encoders start from BitmapFileHeaders and add the rows bottom-up. Decoders reject
 * input by throwing EInvalidGraphic, and no state is kept between calls.
 */
#include "platform/ui/BitmapCodec.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "platform/ui/Graphics.h"

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic(u"Bitmap image is not valid"); }
[[noreturn]] void InvalidIcon() { throw EInvalidGraphic(u"Icon image is not valid"); }

// Does no bounds check, so callers compare sizes first. The bytes pass through uint8_t because a
// plain char may be signed and would smear its sign over the higher bytes; the last one is widened
// before the shift to stay out of int's sign bit.
std::uint32_t Le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t Le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}
void PutLe32(RawByteString& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutLe16(RawByteString& b, std::uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}

// A bit-field channel: (pixel & mask) >> shift, scaled to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    // An absent channel keeps max at 0 and reads as 0. Going on would shift by 32, which is
    // undefined.
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  std::uint32_t Get(std::uint32_t pixel) const {
    if (max == 0) return 0;
    // With mask 0x03E0, shift is 5 and max 31, so pixel 0x0200 gives 16 * 255 / 31 = 131, and a
    // full channel gives exactly 255.
    return ((pixel & mask) >> shift) * 255 / max;
  }
};

// Where the pixel rows of a device-independent bitmap start relative to its header.
constexpr std::size_t kRowsAfterPalette = SIZE_MAX;

// dib: the bytes from the info header on. rowsOffset: where the rows start, relative to dib,
// or kRowsAfterPalette. icon: the header's height counts the colour rows and the mask rows.
TDecodedImage DecodeDib(std::string_view dib, std::size_t rowsOffset, bool icon) {
  if (dib.size() < 4) Invalid();
  const std::uint32_t headerSize = Le32(dib, 0);
  std::int64_t width = 0, height = 0;
  int planes = 0, bits = 0;
  std::uint32_t compression = 0, colorsUsed = 0;
  std::size_t paletteEntry = 4;
  std::size_t headerEnd = headerSize;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  // The 12-byte header has unsigned 16-bit dimensions, no compression field and three-byte palette
  // entries. The larger headers agree in their first 40 bytes, so one branch reads them all.
  if (headerSize == 12) {
    if (dib.size() < 12) Invalid();
    width = Le16(dib, 4);
    height = Le16(dib, 6);
    planes = Le16(dib, 8);
    bits = Le16(dib, 10);
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
    if (dib.size() < headerSize) Invalid();
    width = static_cast<std::int32_t>(Le32(dib, 4));
    // The sign carries meaning: 0xFFFFFFF0 becomes -16, an image of 16 rows stored top first.
    height = static_cast<std::int32_t>(Le32(dib, 8));
    planes = Le16(dib, 12);
    bits = Le16(dib, 14);
    compression = Le32(dib, 16);
    colorsUsed = Le32(dib, 32);
    if (compression == 3) {
      // The colour masks sit at offset 40 in either case. After a 40-byte header they are extra
      // data and push the palette to 52; in longer headers they are part of the header. An alpha
      // mask exists from 56 bytes on.
      std::size_t at = 40;
      if (headerSize == 40) {  // the three masks follow the header
        if (dib.size() < 52) Invalid();
        headerEnd = 52;
      }
      for (int i = 0; i < 3; ++i) masks[i] = Le32(dib, at + 4 * static_cast<std::size_t>(i));
      if (headerSize >= 56) masks[3] = Le32(dib, 52);
    }
  } else {
    Invalid();
  }
  if (planes != 1) Invalid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Invalid();
  if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) Invalid();
  const bool topDown = height < 0;
  if (topDown) {
    if (icon || headerSize == 12) Invalid();
    height = -height;
  }
  // An icon of 32 rows has 64 in its header. Halving comes before the check for zero, so a height
  // of 1 is rejected too.
  if (icon) height /= 2;
  if (width <= 0 || height <= 0) Invalid();
  // Bounds the allocation of Pixels further down. Width is below 2^31 and height at most 2^31, so
  // the product fits in 64 bits and cannot wrap past the limit.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 > MaxDecodedImageBytes) Invalid();

  std::uint64_t paletteCount = 0;
  if (bits <= 8) {
    // A count of 0 means the full table, 16 entries at 4 bits or 256 at 8. A table larger than an
    // index can address is rejected, a shorter one is allowed.
    paletteCount = colorsUsed == 0 ? (1u << bits) : colorsUsed;
    if (paletteCount > (1u << bits)) Invalid();
  } else if (colorsUsed > 256) {
    Invalid();
  } else {
    paletteCount = colorsUsed;  // an optional table that true-colour pixels do not use
  }
  const std::uint64_t paletteEnd = headerEnd + paletteCount * paletteEntry;
  if (paletteEnd > dib.size()) Invalid();
  // Rows may leave a gap after the palette but not overlap it. A 24-bit file with a 40-byte header
  // and no table has both values at 40.
  const std::uint64_t rowsStart = rowsOffset == kRowsAfterPalette ? paletteEnd : rowsOffset;
  if (rowsStart < paletteEnd) Invalid();
  // Rows are padded to whole 32-bit words: ten pixels at 24 bits are 240 bits, rounded up to 8
  // words or 32 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
  const std::uint64_t rowsEnd = rowsStart + stride * static_cast<std::uint64_t>(height);
  // This check covers the pixel reads below, which do no checking of their own.
  if (rowsEnd > dib.size()) Invalid();
  const std::uint64_t maskStride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  // The mask, one bit per pixel, follows the colour rows. It may be missing only at 32 bits, where
  // the pixels can bring their own alpha.
  const bool hasMask = icon && rowsEnd + maskStride * static_cast<std::uint64_t>(height) <= dib.size();
  if (icon && !hasMask && bits != 32) Invalid();

  std::vector<std::uint32_t> palette(static_cast<std::size_t>(paletteCount));
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::size_t at = headerEnd + i * paletteEntry;
    // Entries are stored blue, green, red. A fourth byte is ignored, so palette colours have a
    // zero top byte.
    palette[i] = static_cast<std::uint8_t>(dib[at]) | static_cast<std::uint8_t>(dib[at + 1]) << 8 |
                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(dib[at + 2])) << 16;
  }
  // Uncompressed 16-bit pixels have five bits per channel; setting the masks here lets them share
  // the bit-field path. 0x7FFF becomes 0xFFFFFF.
  if (compression == 0 && bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  auto fromMasks = [&](std::uint32_t v) {
    return alpha.Get(v) << 24 | red.Get(v) << 16 | green.Get(v) << 8 | blue.Get(v);
  };

  TDecodedImage image;
  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  image.BitsPerPixel = bits;
  image.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(dib.data());
  for (std::int64_t row = 0; row < height; ++row) {
    // In a bottom-up image of 4 rows, stored row 0 is y 3.
    const std::int64_t y = topDown ? row : height - 1 - row;
    const std::uint8_t* src = bytes + rowsStart + static_cast<std::uint64_t>(row) * stride;
    std::uint32_t* dst = image.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    // A stored row equal to the one before is copied from its decoded neighbour, which lies above
    // dst in a top-down image and below it otherwise. The comparison includes the padding, so
    // stray padding bytes cost a decode but cannot give a wrong row.
    if (row > 0 && std::memcmp(src, src - stride, static_cast<std::size_t>(stride)) == 0) {  // the row again
      const std::uint32_t* previous = dst + (topDown ? -width : width);
      std::memcpy(dst, previous, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
      continue;
    }
    if (bits == 24) {  // the common true-colour rows without the per-pixel switch
      std::int64_t x = 0;
      // Bytes 30 20 10 load as 0x102030 once the top byte is masked off. The last pixel is left to
      // the loop below: at width 4 the row has no padding, and a four-byte read there could run
      // past the data.
      if constexpr (std::endian::native == std::endian::little)
        for (; x + 1 < width; ++x, src += 3) {  // four bytes at once, the next pixel's first dropped
          std::uint32_t v;
          std::memcpy(&v, src, 4);
          dst[x] = v & 0xFFFFFF;
        }
      for (; x < width; ++x, src += 3) dst[x] = static_cast<std::uint32_t>(src[0] | src[1] << 8 | src[2] << 16);
      continue;
    }
    if (bits == 1) {
      // A table of one colour is accepted; index 1 then reads as black.
      const std::uint32_t colours[2] = {palette.empty() ? 0 : palette[0], palette.size() < 2 ? 0 : palette[1]};
      std::int64_t x = 0;
      // Whole bytes come first, leftmost pixel in the top bit. At width 10 the second loop takes
      // bits 7 and 6 of the next byte.
      for (; x + 8 <= width; x += 8, ++src)
        for (int k = 0; k < 8; ++k) dst[x + k] = colours[*src >> (7 - k) & 1];
      for (int k = 0; x < width; ++x, ++k) dst[x] = colours[*src >> (7 - k) & 1];
      continue;
    }
    // The fourth byte is kept as stored in the top byte; the icon step below looks at it to decide
    // whether the image has alpha.
    if (bits == 32 && compression == 0) {
      for (std::int64_t x = 0; x < width; ++x, src += 4)
        dst[x] = static_cast<std::uint32_t>(src[0] | src[1] << 8 | src[2] << 16) | static_cast<std::uint32_t>(src[3]) << 24;
      continue;
    }
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint32_t value = 0;
      switch (bits) {
        case 1:
        case 4:
        case 8: {
          const std::uint64_t bit = static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(bits);
          // The leftmost pixel is in the high bits. At 4 bits, x = 3 starts at bit 12: byte 1,
          // shift 0, the low half. An index beyond a short table gives black.
          const unsigned index = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          value = index < palette.size() ? palette[index] : 0;
          break;
        }
        case 16: value = fromMasks(static_cast<std::uint32_t>(src[2 * x] | src[2 * x + 1] << 8)); break;
        case 24: value = static_cast<std::uint32_t>(src[3 * x] | src[3 * x + 1] << 8 | src[3 * x + 2] << 16); break;
        case 32: {
          const std::uint32_t raw = static_cast<std::uint32_t>(src[4 * x] | src[4 * x + 1] << 8 | src[4 * x + 2] << 16) |
                                    static_cast<std::uint32_t>(src[4 * x + 3]) << 24;
          value = compression == 3 ? fromMasks(raw) : raw;
          break;
        }
      }
      dst[x] = value;
    }
  }
  if (icon) {
    // One nonzero top byte is enough for a 32-bit icon to count as having alpha, and its mask is
    // then ignored. Otherwise the mask supplies the alpha.
    bool ownAlpha = false;
    if (bits == 32)
      for (std::uint32_t p : image.Pixels) ownAlpha = ownAlpha || (p >> 24) != 0;
    if (!ownAlpha) {
      for (std::int64_t row = 0; row < height; ++row) {
        const std::int64_t y = height - 1 - row;
        const std::uint8_t* mask = bytes + rowsEnd + static_cast<std::uint64_t>(row) * maskStride;
        std::uint32_t* dst = image.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::int64_t x = 0; x < width; ++x) {
          // A set mask bit means transparent. Without a mask the test stops before reading past
          // the data, and the pixel becomes opaque.
          const bool transparent = hasMask && ((mask[x / 8] >> (7 - x % 8)) & 1);
          dst[x] = (dst[x] & 0xFFFFFF) | (transparent ? 0u : 0xFF000000u);
        }
      }
    }
  }
  return image;
}

}  // namespace

TDecodedImage DecodeBitmapFile(std::string_view file) {
  // The minimum is the 14-byte file header plus the smallest info header. The offset at byte 10
  // counts from the start of the file, so 14 is taken off for DecodeDib; a smaller value would
  // wrap around.
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') Invalid();
  const std::uint32_t rowsOffset = Le32(file, 10);
  if (rowsOffset < 14 || rowsOffset > file.size()) Invalid();
  return DecodeDib(file.substr(14), rowsOffset - 14, false);
}

namespace {
// File header and 40-byte info header of an uncompressed bottom-up bitmap at 96 dpi.
// paletteSize: the bytes of the colour table that follows the headers.
RawByteString BitmapFileHeaders(int width, int height, int bits, std::uint32_t imageSize, std::uint32_t paletteSize = 0) {
  RawByteString b = "BM";
  // Reserves the whole file, so the callers' later appends need no reallocation. A 2x2 image at 24
  // bits has 16 bytes of rows, starting at 54, and a total size of 70.
  b.reserve(54 + paletteSize + imageSize);
  PutLe32(b, 14 + 40 + paletteSize + imageSize);
  PutLe32(b, 0);
  PutLe32(b, 14 + 40 + paletteSize);
  PutLe32(b, 40);
  PutLe32(b, static_cast<std::uint32_t>(width));
  PutLe32(b, static_cast<std::uint32_t>(height));
  PutLe16(b, 1);
  PutLe16(b, static_cast<std::uint16_t>(bits));
  PutLe32(b, 0);  // no compression
  PutLe32(b, imageSize);
  PutLe32(b, 3780);  // 96 dpi in pixels per metre
  PutLe32(b, 3780);
  // Zero colours used means the full table, which at one bit is the two entries that the 8 palette
  // bytes hold.
  PutLe32(b, 0);
  PutLe32(b, 0);
  return b;
}
}  // namespace

RawByteString EncodeBitmap32File(int width, int height, const std::vector<std::uint32_t>& pixels) {
  if (width < 0 || height < 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw EInvalidGraphic(u"Bitmap image is not valid");
  RawByteString b = BitmapFileHeaders(width, height, 32, static_cast<std::uint32_t>(pixels.size() * 4));
  const std::size_t header = b.size();
  b.resize(header + pixels.size() * 4);
  char* out = b.data() + header;
  // Rows of four-byte pixels need no padding, so out simply runs on from row to row.
  for (int y = height - 1; y >= 0; --y) {  // bottom-up rows
    const std::uint32_t* in = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x, out += 4) {
      const std::uint32_t p = in[x];
      out[0] = static_cast<char>(p & 0xFF);
      out[1] = static_cast<char>(p >> 8 & 0xFF);
      out[2] = static_cast<char>(p >> 16 & 0xFF);
      out[3] = static_cast<char>(p >> 24);
    }
  }
  return b;
}

namespace {
// A 24-bit bottom-up file whose pixel (x, y) has the blue, green and red bytes of pick(x, y)'s
// 0xRRGGBB; rows padded with zeros to four bytes.
template <class Pick>
RawByteString Encode24(int width, int height, Pick pick) {
  // Two pixels take 6 bytes, rounded up to 8; the resize below fills the two spare bytes with
  // zeros.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  RawByteString b = BitmapFileHeaders(width, height, 24, static_cast<std::uint32_t>(rowBytes * height));
  if (width <= 0 || height <= 0) return b;
  const std::size_t header = b.size();
  b.resize(header + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height), '\0');
  for (int y = height - 1; y >= 0; --y) {
    char* out = b.data() + header + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(rowBytes);
    int x = 0;
    // The last pixel is written byte by byte, because a fourth byte could fall outside the row,
    // and in the last row outside the buffer.
    if constexpr (std::endian::native == std::endian::little)
      for (; x + 1 < width; ++x, out += 3) {  // four bytes at once, the fourth overwritten next
        const std::uint32_t p = pick(x, y);
        std::memcpy(out, &p, 4);
      }
    for (; x < width; ++x, out += 3) {
      const std::uint32_t p = pick(x, y);
      out[0] = static_cast<char>(p & 0xFF);
      out[1] = static_cast<char>(p >> 8 & 0xFF);
      out[2] = static_cast<char>(p >> 16 & 0xFF);
    }
  }
  return b;
}
}  // namespace

RawByteString EncodeBitmap24File(int width, int height, const std::uint32_t* pixels) {
  return Encode24(width, height, [pixels, width](int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  });
}

RawByteString EncodeBitmapFile(int width, int height, const std::vector<TColor>& pixels) {
  return Encode24(width, height, [&pixels, width](int x, int y) -> std::uint32_t {
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    // Pixels missing from a short vector come out white. The channels are then reordered, as
    // Encode24 wants red in bits 16 to 23.
    const TColor c = i < pixels.size() ? ColorToRGB(pixels[i]) : clWhite;
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
           static_cast<std::uint32_t>(GetBValue(c));
  });
}

bool EncodeTwoColourBitmapFile(int width, int height, const std::uint32_t* pixels, RawByteString& file) {
  if (width <= 0 || height <= 0) return false;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The first pixel's colour is 0 in the palette, the first other one 1.
  const std::uint32_t first = pixels[0] & 0xFFFFFF;
  // Stays equal to first when the image has one colour; both palette entries are then the same and
  // the bits are all 0.
  std::uint32_t other = first;
  for (std::size_t i = 0; i < count; ++i)
    if ((pixels[i] & 0xFFFFFF) != first) {
      other = pixels[i] & 0xFFFFFF;
      break;
    }
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  RawByteString b = BitmapFileHeaders(width, height, 1, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(height)), 8);
  PutLe32(b, first);  // B, G, R, 0
  PutLe32(b, other);
  const std::size_t rows = b.size();
  b.resize(rows + rowBytes * static_cast<std::size_t>(height), '\0');
  // Without branches on the pixels: bars and spaces alternate too irregularly to predict.
  std::uint32_t third = 0;
  for (int y = height - 1; y >= 0; --y) {  // bottom-up rows, the leftmost pixel in the top bit
    const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    auto* out = reinterpret_cast<std::uint8_t*>(b.data() + rows + static_cast<std::size_t>(height - 1 - y) * rowBytes);
    // Row y + 1 was packed just before, directly in front of out. Skipping an equal row is sound
    // because its pixels have already been tested for a third colour.
    if (y < height - 1 && std::memcmp(in, in + width, static_cast<std::size_t>(width) * sizeof(std::uint32_t)) == 0) {
      std::memcpy(out, out - rowBytes, rowBytes);  // the row below again
      continue;
    }
    for (int x0 = 0; x0 < width; x0 += 8) {
      const int n = std::min(8, width - x0);
      std::uint32_t bits = 0;
      for (int k = 0; k < n; ++k) {
        const std::uint32_t p = in[x0 + k] & 0xFFFFFF;
        // Yields 0 or 1, so it can be shifted into place: the other colour at pixels 0 and 2 gives
        // 0xA0. The third flag stays set once any pixel matches neither colour.
        const std::uint32_t set = p != first;
        third |= set & static_cast<std::uint32_t>(p != other);
        bits |= set << (7 - k);
      }
      out[x0 / 8] = static_cast<std::uint8_t>(bits);
    }
  }
  // The caller's file is assigned only on success and is left untouched when a third colour turned
  // up.
  if (third) return false;
  file = std::move(b);
  return true;
}

std::vector<TIconDirectoryEntry> ReadIconDirectory(std::string_view file) {
  if (file.size() < 6 || Le16(file, 0) != 0 || Le16(file, 2) != 1) InvalidIcon();
  const std::size_t count = Le16(file, 4);
  if (count == 0 || 6 + 16 * count > file.size()) InvalidIcon();
  std::vector<TIconDirectoryEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * i;
    TIconDirectoryEntry e;
    // One byte cannot hold 256, so 0 stands for it.
    e.Width = static_cast<std::uint8_t>(file[at]) == 0 ? 256 : static_cast<std::uint8_t>(file[at]);
    e.Height = static_cast<std::uint8_t>(file[at + 1]) == 0 ? 256 : static_cast<std::uint8_t>(file[at + 1]);
    e.Size = Le32(file, at + 8);
    e.Offset = Le32(file, at + 12);
    // The data must lie behind the directory and within the file. The sum is taken in 64 bits,
    // since two large 32-bit values could wrap and pass. One bad entry rejects the whole file.
    if (e.Offset < 6 + 16 * count || e.Size == 0 || static_cast<std::uint64_t>(e.Offset) + e.Size > file.size())
      InvalidIcon();
    entries.push_back(e);
  }
  return entries;
}

TDecodedImage DecodeIconFile(std::string_view file) {
  const std::vector<TIconDirectoryEntry> entries = ReadIconDirectory(file);
  // Decodes the first entry, whatever its size; ReadIconDirectory has already refused an empty
  // directory.
  const std::string_view image = file.substr(entries[0].Offset, entries[0].Size);
  // An entry may hold a PNG instead of a bitmap header; DecodeDib does not read that format, so it
  // is refused here.
  if (image.size() >= 8 && image.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
    throw EInvalidGraphic(u"Icon image is not valid");
  try {
    return DecodeDib(image, kRowsAfterPalette, true);
  } catch (const EInvalidGraphic&) {
    // Replaces the bitmap wording with the icon message; other exceptions, such as a failed
    // allocation, pass through.
    InvalidIcon();
  }
}
