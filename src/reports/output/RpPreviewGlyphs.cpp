#include "reports/output/RpPreviewGlyphs.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// Palette indexes of the 16 standard colours used here.
constexpr int kBlack = 0;
constexpr int kOlive = 3;  // background, transparent on the buttons
constexpr int kNavy = 4;
constexpr int kGray = 8;
constexpr int kYellow = 11;
constexpr int kWhite = 15;

constexpr std::uint32_t kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

using PixelFn = std::function<int(int x, int y)>;

void PutLE(RawByteString& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 4-bit bitmap file (bottom-up rows padded to 4 bytes) of the pixels' palette indexes.
RawByteString BitmapFile4(int width, int height, const PixelFn& pixel) {
  const int rowBytes = ((width * 4 + 31) / 32) * 4;
  const std::uint32_t offset = 14 + 40 + 16 * 4;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes * height);
  RawByteString file = "BM";
  PutLE(file, offset + imageSize, 4);
  PutLE(file, 0, 4);
  PutLE(file, offset, 4);
  PutLE(file, 40, 4);
  PutLE(file, static_cast<std::uint32_t>(width), 4);
  PutLE(file, static_cast<std::uint32_t>(height), 4);
  PutLE(file, 1, 2);
  PutLE(file, 4, 2);
  PutLE(file, 0, 4);
  PutLE(file, imageSize, 4);
  PutLE(file, 3780, 4);  // 96 dots per inch
  PutLE(file, 3780, 4);
  PutLE(file, 16, 4);
  PutLE(file, 0, 4);
  for (std::uint32_t rgb : kPalette) PutLE(file, rgb, 4);  // B, G, R, 0
  for (int y = height - 1; y >= 0; --y) {
    RawByteString row(static_cast<std::size_t>(rowBytes), '\0');
    for (int x = 0; x < width; ++x) {
      const auto index = static_cast<unsigned>(pixel(x, y) & 0x0F);
      auto& byte = reinterpret_cast<unsigned char&>(row[static_cast<std::size_t>(x / 2)]);
      byte = static_cast<unsigned char>(byte | (x % 2 == 0 ? index << 4 : index));
    }
    file += row;
  }
  return file;
}

String StoredHex(const RawByteString& file) {
  RawByteString stored;
  PutLE(stored, static_cast<std::uint32_t>(file.size()), 4);
  stored += file;
  static const char kDigits[] = "0123456789ABCDEF";
  String hex;
  hex.reserve(stored.size() * 2);
  for (char c : stored) {
    const auto byte = static_cast<unsigned char>(c);
    hex.push_back(static_cast<Char>(kDigits[byte >> 4]));
    hex.push_back(static_cast<Char>(kDigits[byte & 0x0F]));
  }
  return hex;
}

// A solid triangle pointing right with its tip at column tip, 4 columns deep, centred on the
// 12-pixel row band.
bool RightTriangle(int x, int y, int tip) {
  return x <= tip && x >= tip - 4 && std::abs(2 * y - 11) <= 2 * (tip - x) + 1;
}

int Arrow(int x, int y, bool left, bool twice) {
  const int cx = left ? 13 - x : x;
  const bool on = twice ? RightTriangle(cx, y, 6) || RightTriangle(cx, y, 11) : RightTriangle(cx, y, 9);
  return on ? kBlack : kOlive;
}

// A page with a magnifier over it; plus adds the vertical stroke of the sign.
int Magnifier(int x, int y, bool plus) {
  const int dx = x - 11;
  const int dy = y - 10;
  const int d2 = dx * dx + dy * dy;
  if (x >= 14 && y >= 13 && std::abs((x - 14) - (y - 13)) <= 1 && x <= 17 && y <= 17) return kBlack;  // handle
  if (d2 <= 30 && d2 >= 17) return kNavy;                                                            // rim
  if (d2 < 17) {
    if (dy == 0 && std::abs(dx) <= 2) return kBlack;
    if (plus && dx == 0 && std::abs(dy) <= 2) return kBlack;
    return kWhite;
  }
  if (x >= 1 && x <= 11 && y >= 0 && y <= 14) return (x == 1 || x == 11 || y == 0 || y == 14) ? kGray : kWhite;
  return kOlive;
}

// A bar with an arrow up above it and an arrow down below it.
int Views(int x, int y) {
  if (y >= 6 && y <= 8 && x >= 1 && x <= 14) return kGray;
  const int half = std::abs(2 * x - 15);  // 1 at the two middle columns
  if (y <= 4 && half <= 2 * y + 1) return kBlack;
  if (y >= 10 && half <= 2 * (14 - y) + 1) return kBlack;
  return kOlive;
}

// An arrow pointer.
int Pointer(int x, int y) {
  if (x >= 3 && y >= 1 && y <= 10 && x - 3 <= y - 1 && x - 3 <= 10 - y + 3) return kBlack;
  if (y >= 10 && y <= 13 && x >= 6 + (y - 10) / 2 && x <= 7 + (y - 10) / 2) return kBlack;
  return kOlive;
}

// The pack's mark: a framed navy square with a yellow diagonal.
int Logo(int x, int y) {
  if (x < 1 || x > 18 || y < 1 || y > 18) return kOlive;
  if (x == 1 || x == 18 || y == 1 || y == 18) return kBlack;
  if (std::abs(x - y) <= 1) return kYellow;
  return kNavy;
}

}  // namespace

String PreviewGlyphHex(TRpPreviewGlyph glyph) {
  switch (glyph) {
    case TRpPreviewGlyph::First: return StoredHex(BitmapFile4(14, 12, [](int x, int y) { return Arrow(x, y, true, true); }));
    case TRpPreviewGlyph::Prior: return StoredHex(BitmapFile4(14, 12, [](int x, int y) { return Arrow(x, y, true, false); }));
    case TRpPreviewGlyph::Next: return StoredHex(BitmapFile4(14, 12, [](int x, int y) { return Arrow(x, y, false, false); }));
    case TRpPreviewGlyph::Last: return StoredHex(BitmapFile4(14, 12, [](int x, int y) { return Arrow(x, y, false, true); }));
    case TRpPreviewGlyph::ZoomDown: return StoredHex(BitmapFile4(18, 18, [](int x, int y) { return Magnifier(x, y, false); }));
    case TRpPreviewGlyph::ZoomUp: return StoredHex(BitmapFile4(18, 18, [](int x, int y) { return Magnifier(x, y, true); }));
    case TRpPreviewGlyph::Views: return StoredHex(BitmapFile4(16, 15, Views));
    case TRpPreviewGlyph::Edit: return StoredHex(BitmapFile4(16, 15, Pointer));
    case TRpPreviewGlyph::About: return StoredHex(BitmapFile4(20, 20, Logo));
  }
  return String();
}
