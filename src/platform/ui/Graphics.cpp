#include "platform/ui/Graphics.h"

#include <cstring>
#include <typeinfo>

#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Resources.h"

TColor ColorToRGB(TColor color) {
  if ((static_cast<std::uint32_t>(color) & 0xFF000000u) != 0xFF000000u) return color & 0xFFFFFF;
  switch (color & 0xFF) {
    case 0: return RGB(200, 200, 200);    // scroll bar
    case 1: return RGB(0, 0, 0);          // desktop
    case 2: return RGB(153, 180, 209);    // active caption
    case 5: return RGB(255, 255, 255);    // window
    case 6: return RGB(100, 100, 100);    // window frame
    case 8: return RGB(0, 0, 0);          // window text
    case 9: return RGB(0, 0, 0);          // caption text
    case 13: return RGB(0, 120, 215);     // highlight
    case 14: return RGB(255, 255, 255);   // highlight text
    case 15: return RGB(240, 240, 240);   // button face
    case 16: return RGB(160, 160, 160);   // button shadow
    case 17: return RGB(109, 109, 109);   // grey text
    case 18: return RGB(0, 0, 0);         // button text
    case 20: return RGB(255, 255, 255);   // button highlight
    case 23: return RGB(0, 0, 0);         // info text
    case 24: return RGB(255, 255, 225);   // info background
    default: return RGB(0, 0, 0);
  }
}

// ---- pens, brushes, fonts

void TPen::SetColor(TColor value) {
  if (color_ == value) return;
  color_ = value;
  Changed();
}
void TPen::SetStyle(TPenStyle value) {
  if (style_ == value) return;
  style_ = value;
  Changed();
}
void TPen::SetWidth(int value) {
  if (value < 0) value = 0;
  if (width_ == value) return;
  width_ = value;
  Changed();
}
void TPen::SetMode(TPenMode value) {
  if (mode_ == value) return;
  mode_ = value;
  Changed();
}
void TPen::Assign(TPersistent* source) {
  auto* pen = dynamic_cast<TPen*>(source);
  if (!pen) return TPersistent::Assign(source);
  color_ = pen->color_;
  style_ = pen->style_;
  width_ = pen->width_;
  mode_ = pen->mode_;
  Changed();
}

void TBrush::SetColor(TColor value) {
  if (color_ == value && style_ != bsClear) return;
  color_ = value;
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle value) {
  if (style_ == value) return;
  style_ = value;
  Changed();
}
void TBrush::Assign(TPersistent* source) {
  auto* brush = dynamic_cast<TBrush*>(source);
  if (!brush) return TPersistent::Assign(source);
  color_ = brush->color_;
  style_ = brush->style_;
  Changed();
}

void TFont::SetName(const String& value) {
  if (name_ == value || value.empty()) return;
  name_ = value;
  Changed();
}
void TFont::SetSize(int value) {
  if (size_ == value) return;
  size_ = value;
  Changed();
}
int TFont::Height() const { return -MulDiv(size_, ScreenPixelsPerInch, 72); }
void TFont::SetHeight(int value) {
  SetSize(value < 0 ? MulDiv(-value, 72, ScreenPixelsPerInch) : MulDiv(value, 72, ScreenPixelsPerInch));
}
void TFont::SetColor(TColor value) {
  if (color_ == value) return;
  color_ = value;
  Changed();
}
void TFont::SetStyle(TFontStyles value) {
  if (style_ == value) return;
  style_ = value;
  Changed();
}
void TFont::SetPitch(TFontPitch value) {
  if (pitch_ == value) return;
  pitch_ = value;
  Changed();
}
void TFont::Assign(TPersistent* source) {
  auto* font = dynamic_cast<TFont*>(source);
  if (!font) return TPersistent::Assign(source);
  if (SameAs(*font)) return;
  name_ = font->name_;
  size_ = font->size_;
  color_ = font->color_;
  style_ = font->style_;
  pitch_ = font->pitch_;
  Changed();
}
bool TFont::SameAs(const TFont& other) const {
  return name_ == other.name_ && size_ == other.size_ && color_ == other.color_ &&
         style_ == other.style_ && pitch_ == other.pitch_;
}

// ---- pictures

namespace {

std::uint32_t Le32(const RawByteString& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t Le16(const RawByteString& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    static_cast<std::uint8_t>(b[at + 1]) << 8);
}
std::uint32_t Be32(const RawByteString& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) << 24 |
         static_cast<std::uint8_t>(b[at + 1]) << 16 | static_cast<std::uint8_t>(b[at + 2]) << 8 |
         static_cast<std::uint8_t>(b[at + 3]);
}
void PutLe32(RawByteString& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutLe16(RawByteString& b, std::uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}

RawByteString ReadRest(TStream* stream) { return stream->ReadToEnd(); }

}  // namespace

RawByteString EncodeBitmapFile(int width, int height, const std::vector<TColor>& pixels) {
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes * height);
  RawByteString b = "BM";
  PutLe32(b, 14 + 40 + imageSize);
  PutLe32(b, 0);
  PutLe32(b, 14 + 40);
  PutLe32(b, 40);
  PutLe32(b, static_cast<std::uint32_t>(width));
  PutLe32(b, static_cast<std::uint32_t>(height));
  PutLe16(b, 1);
  PutLe16(b, 24);
  PutLe32(b, 0);  // no compression
  PutLe32(b, imageSize);
  PutLe32(b, 3780);  // 96 dpi in pixels per metre
  PutLe32(b, 3780);
  PutLe32(b, 0);
  PutLe32(b, 0);
  for (int y = height - 1; y >= 0; --y) {  // bottom-up rows
    int written = 0;
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      const TColor c = i < pixels.size() ? ColorToRGB(pixels[i]) : clWhite;
      b.push_back(static_cast<char>(GetBValue(c)));
      b.push_back(static_cast<char>(GetGValue(c)));
      b.push_back(static_cast<char>(GetRValue(c)));
      written += 3;
    }
    for (; written < rowBytes; ++written) b.push_back('\0');
  }
  return b;
}

void TGraphic::LoadFromFile(StringView fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(StringView fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

namespace {
// Copies a picture of the same class: through its file bytes, keeping a system icon's id.
void CopyGraphic(const TGraphic& from, TGraphic& to) {
  if (auto* icon = dynamic_cast<const TIcon*>(&from); icon && icon->SystemIcon() != 0) {
    static_cast<TIcon&>(to).LoadSystemIcon(icon->SystemIcon());
    return;
  }
  if (from.Empty()) {
    if (auto* bitmap = dynamic_cast<TBitmap*>(&to)) bitmap->SetSize(0, 0);
    return;
  }
  TMemoryStream stream;
  from.SaveToStream(&stream);
  stream.SetPosition(0);
  to.LoadFromStream(&stream);
}
}  // namespace

void TGraphic::Assign(TPersistent* source) {
  auto* graphic = dynamic_cast<TGraphic*>(source);
  if (!graphic || typeid(*graphic) != typeid(*this)) return TPersistent::Assign(source);
  if (graphic == this) return;
  CopyGraphic(*graphic, *this);
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  bitsPerPixel_ = 24;
  file_ = width > 0 && height > 0
              ? EncodeBitmapFile(width, height, std::vector<TColor>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), clWhite))
              : RawByteString();
  Changed();
}

void TBitmap::LoadFromStream(TStream* stream) {
  RawByteString b = ReadRest(stream);
  const auto invalid = [] { throw EInvalidGraphic(u"Bitmap image is not valid"); };
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') invalid();
  const std::uint32_t headerSize = Le32(b, 14);
  int width = 0, height = 0, bits = 0;
  if (headerSize == 12) {
    width = Le16(b, 18);
    height = Le16(b, 20);
    bits = Le16(b, 24);
  } else if (headerSize >= 40 && b.size() >= 14 + 40) {
    width = static_cast<std::int32_t>(Le32(b, 18));
    height = static_cast<std::int32_t>(Le32(b, 22));
    bits = Le16(b, 28);
  } else {
    invalid();
  }
  if (height < 0) height = -height;  // top-down rows
  if (width <= 0 || height <= 0) invalid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) invalid();
  const std::uint32_t fileSize = Le32(b, 2);
  if (fileSize >= 26 && fileSize < b.size()) b.resize(fileSize);
  width_ = width;
  height_ = height;
  bitsPerPixel_ = bits;
  file_ = std::move(b);
  Changed();
}

void TBitmap::SaveToStream(TStream* stream) const {
  if (!file_.empty()) stream->WriteBuffer(file_);
}

void TBitmap::LoadFromResourceName(StringView name) {
  TResourceStream stream(TResourceType::Bitmap, name);
  LoadFromStream(&stream);
}

std::unique_ptr<TGraphic> TBitmap::CreateEmpty() const { return std::make_unique<TBitmap>(); }

void TBitmap::ReadData(TStream* stream) {
  std::uint8_t count[4];
  stream->ReadBuffer(count, 4);
  const std::int64_t size = count[0] | count[1] << 8 | count[2] << 16 | static_cast<std::int64_t>(count[3]) << 24;
  if (size > stream->Size() - stream->Position()) throw EReadError(u"Stream read error");
  RawByteString bytes(static_cast<std::size_t>(size), '\0');
  stream->ReadBuffer(bytes.data(), size);
  TStringStream data(bytes);
  LoadFromStream(&data);
}

void TBitmap::WriteData(TStream* stream) const {
  RawByteString count;
  PutLe32(count, static_cast<std::uint32_t>(file_.size()));
  stream->WriteBuffer(count);
  SaveToStream(stream);
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  return canvas_.get();
}

void TPngImage::LoadFromStream(TStream* stream) {
  RawByteString b = ReadRest(stream);
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0 || b.compare(12, 4, "IHDR") != 0)
    throw EInvalidGraphic(u"PNG image is not valid");
  width_ = static_cast<int>(Be32(b, 16));
  height_ = static_cast<int>(Be32(b, 20));
  file_ = std::move(b);
  Changed();
}

void TPngImage::SaveToStream(TStream* stream) const {
  if (!file_.empty()) stream->WriteBuffer(file_);
}

void TPngImage::LoadFromResourceName(StringView name) {
  TResourceStream stream(TResourceType::RCData, name);
  LoadFromStream(&stream);
}

std::unique_ptr<TGraphic> TPngImage::CreateEmpty() const { return std::make_unique<TPngImage>(); }

void TIcon::LoadFromStream(TStream* stream) {
  RawByteString b = ReadRest(stream);
  if (b.size() < 22 || Le16(b, 0) != 0 || Le16(b, 2) != 1 || Le16(b, 4) == 0)
    throw EInvalidGraphic(u"Icon image is not valid");
  const int w = static_cast<std::uint8_t>(b[6]);
  const int h = static_cast<std::uint8_t>(b[7]);
  width_ = w == 0 ? 256 : w;
  height_ = h == 0 ? 256 : h;
  systemIcon_ = 0;
  file_ = std::move(b);
  Changed();
}

void TIcon::SaveToStream(TStream* stream) const {
  if (!file_.empty()) stream->WriteBuffer(file_);
}

void TIcon::LoadFromResourceName(StringView name) {
  TResourceStream stream(TResourceType::Icon, name);
  LoadFromStream(&stream);
}

std::unique_ptr<TGraphic> TIcon::CreateEmpty() const { return std::make_unique<TIcon>(); }

void TIcon::LoadSystemIcon(int id) {
  file_.clear();
  systemIcon_ = id;
  width_ = 32;
  height_ = 32;
  Changed();
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::SetGraphic(const TGraphic* graphic) {
  if (!graphic) {
    graphic_.reset();
  } else {
    std::unique_ptr<TGraphic> copy = graphic->CreateEmpty();
    CopyGraphic(*graphic, *copy);
    graphic_ = std::move(copy);
  }
  Changed();
}

TBitmap* TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap*>(graphic_.get())) {
    graphic_ = std::make_unique<TBitmap>();
    Changed();
  }
  return static_cast<TBitmap*>(graphic_.get());
}

TIcon* TPicture::Icon() {
  if (!dynamic_cast<TIcon*>(graphic_.get())) {
    graphic_ = std::make_unique<TIcon>();
    Changed();
  }
  return static_cast<TIcon*>(graphic_.get());
}

void TPicture::Assign(TPersistent* source) {
  if (!source) return SetGraphic(nullptr);
  if (auto* picture = dynamic_cast<TPicture*>(source)) return SetGraphic(picture->Graphic());
  if (auto* graphic = dynamic_cast<TGraphic*>(source)) return SetGraphic(graphic);
  TPersistent::Assign(source);
}
