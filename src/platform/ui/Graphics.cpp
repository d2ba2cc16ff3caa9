/*
 * Resolves colours and implements the pens, brushes, fonts and pictures that drawing code uses.
 * Most setters compare first and fire OnChange only when a value differs. Loading from a file or a
 * resource ends in the class's LoadFromStream, which takes the rest of the stream: bitmaps are
 * decoded into 32-bit pixels, while PNG and icon files keep their bytes and only have their size
 * read out. CopyGraphic serves both TGraphic::Assign and TPicture::SetGraphic, so a TPicture owns
 * its own copy of what it is given.
 */
#include "platform/ui/Graphics.h"

#include <cstring>
#include <typeinfo>

#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/ui/BitmapCodec.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Resources.h"

TColor ColorToRGB(TColor color) {
  // Only a top byte of exactly 0xFF names a system colour, so clNone (0x1FFFFFFF) comes out as
  // white and clDefault (0x20000000) as black.
  if ((static_cast<std::uint32_t>(color) & 0xFF000000u) != 0xFF000000u) return color & 0xFFFFFF;
  // Indexed by the system colour's low byte.
  static constexpr TColor kSystemColors[] = {
      RGB(200, 200, 200),  // scroll bar
      RGB(0, 0, 0),        // desktop
      RGB(153, 180, 209),  // active caption
      RGB(191, 205, 219),  // inactive caption
      RGB(240, 240, 240),  // menu
      RGB(255, 255, 255),  // window
      RGB(100, 100, 100),  // window frame
      RGB(0, 0, 0),        // menu text
      RGB(0, 0, 0),        // window text
      RGB(0, 0, 0),        // caption text
      RGB(180, 180, 180),  // active border
      RGB(244, 247, 252),  // inactive border
      RGB(171, 171, 171),  // application workspace
      RGB(0, 120, 215),    // highlight
      RGB(255, 255, 255),  // highlight text
      RGB(240, 240, 240),  // button face
      RGB(160, 160, 160),  // button shadow
      RGB(109, 109, 109),  // grey text
      RGB(0, 0, 0),        // button text
      RGB(0, 0, 0),        // inactive caption text
      RGB(255, 255, 255),  // button highlight
      RGB(105, 105, 105),  // 3D dark shadow
      RGB(227, 227, 227),  // 3D light
      RGB(0, 0, 0),        // info text
      RGB(255, 255, 225),  // info background
      RGB(0, 0, 0),        // (unused index)
      RGB(0, 102, 204),    // hot light
      RGB(185, 209, 234),  // gradient active caption
      RGB(215, 228, 242),  // gradient inactive caption
      RGB(51, 153, 255),   // menu highlight
      RGB(240, 240, 240),  // menu bar
  };
  // clBtnFace is 0xFF00000F, which gives index 15 and RGB(240, 240, 240). The table ends at 30,
  // and its order must match the constants in the header.
  const std::size_t index = static_cast<std::size_t>(color & 0xFF);
  return index < std::size(kSystemColors) ? kSystemColors[index] : RGB(0, 0, 0);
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
  // Clamped before the comparison, so -3 on a pen of width 0 is no change and fires nothing.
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
  // A null source or another class fails the cast and is left to the base class.
  if (!pen) return TPersistent::Assign(source);
  color_ = pen->color_;
  style_ = pen->style_;
  width_ = pen->width_;
  mode_ = pen->mode_;
  // Fires once for the whole copy, even when the values were already equal.
  Changed();
}

void TBrush::SetColor(TColor value) {
  // A clear brush must get past this test even with an equal colour, since setting a colour also
  // turns it solid.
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
  // An empty name is ignored, so the font keeps the name it had.
  if (name_ == value || value.empty()) return;
  name_ = value;
  Changed();
}
void TFont::SetSize(int value) {
  if (size_ == value) return;
  size_ = value;
  Changed();
}
// Size 8 at 96 pixels per inch is 8 * 96 / 72 = 10.67, rounded to 11 and returned as -11.
int TFont::Height() const { return -MulDiv(size_, pixelsPerInch_, 72); }
void TFont::SetHeight(int value) {
  // The sign is dropped: -11 and 11 both give 11 * 72 / 96 = 8.25, stored as size 8. Heights are
  // therefore rounded to whole points.
  SetSize(value < 0 ? MulDiv(-value, 72, pixelsPerInch_) : MulDiv(value, 72, pixelsPerInch_));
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
void TFont::SetCharset(std::uint8_t value) {
  if (charset_ == value) return;
  charset_ = value;
  Changed();
}
void TFont::SetPixelsPerInch(int value) {
  // Zero and negative values are refused because SetHeight divides by this number.
  if (pixelsPerInch_ == value || value <= 0) return;
  pixelsPerInch_ = value;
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
  charset_ = font->charset_;
  Changed();
}
// Compares the same fields that Assign copies and leaves out pixelsPerInch_, which belongs to the
// device. A field added to one must be added to the other, or Assign would return early and miss
// the difference.
bool TFont::SameAs(const TFont& other) const {
  return name_ == other.name_ && size_ == other.size_ && color_ == other.color_ &&
         style_ == other.style_ && pitch_ == other.pitch_ && charset_ == other.charset_;
}

// ---- pictures

namespace {

std::uint32_t Be32(const RawByteString& b, std::size_t at) {
  // The caller must make sure that at + 3 is inside the string. Going through uint8_t stops bytes
  // of 0x80 and above from being sign-extended into the higher ones.
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) << 24 |
         static_cast<std::uint8_t>(b[at + 1]) << 16 | static_cast<std::uint8_t>(b[at + 2]) << 8 |
         static_cast<std::uint8_t>(b[at + 3]);
}
void PutLe32(RawByteString& b, std::uint32_t v) {
  // Low byte first: 300 (0x12C) becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
RawByteString ReadRest(TStream* stream) { return stream->ReadToEnd(); }

}  // namespace

void TGraphic::LoadFromFile(StringView fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(StringView fileName) const {
  SaveStreamToFile(fileName, [this](TStream& stream) { SaveToStream(&stream); });
}

namespace {
// Copies a picture of the same class: through its file bytes, keeping a system icon's id.
void CopyGraphic(const TGraphic& from, TGraphic& to) {
  // A system icon holds no file bytes, only its id, so a copy through a stream would lose it. The
  // casts of the target here and below rely on the callers passing a picture of a matching class.
  if (auto* icon = dynamic_cast<const TIcon*>(&from); icon && icon->SystemIcon() != 0) {
    static_cast<TIcon&>(to).LoadSystemIcon(icon->SystemIcon());
    return;
  }
  // Copied field by field because the file form does not receive the transparency settings, and
  // would turn a pf8bit bitmap into a 32-bit one.
  if (auto* bitmap = dynamic_cast<const TBitmap*>(&from)) {
    static_cast<TBitmap&>(to).CopyFrom(*bitmap);
    return;
  }
  if (from.Empty()) return;
  TMemoryStream stream;
  from.SaveToStream(&stream);
  // Writing leaves the position at the end, and the loader reads from the current position
  // onwards.
  stream.SetPosition(0);
  to.LoadFromStream(&stream);
}
}  // namespace

void TGraphic::Assign(TPersistent* source) {
  auto* graphic = dynamic_cast<TGraphic*>(source);
  // The classes must match exactly; a descendant of this class is refused too.
  if (!graphic || typeid(*graphic) != typeid(*this)) return TPersistent::Assign(source);
  if (graphic == this) return;
  CopyGraphic(*graphic, *this);
}

// Constructor and destructor are defined here because the header only forward-declares TCanvas,
// which the unique_ptr member needs complete to delete.
TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

namespace {
// Turns a TColor (0x00BBGGRR) into the stored order: clRed, 0x0000FF, becomes 0x00FF0000. The top
// byte is left 0.
std::uint32_t ColorToPixel(TColor color) {
  const TColor c = ColorToRGB(color);
  return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
         static_cast<std::uint32_t>(GetBValue(c));
}
TColor PixelToColor(std::uint32_t pixel) {
  return RGB(static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF), static_cast<int>(pixel & 0xFF));
}
}  // namespace

void TBitmap::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // An unchanged size keeps the existing pixels instead of clearing them to white.
  if (width == width_ && height == height_) return;
  // Multiplied in 64 bits so that large sizes cannot wrap past the limit, and checked before
  // anything is changed.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 > MaxDecodedImageBytes)
    throw EInvalidGraphic(u"Bitmap image is not valid");
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x00FFFFFFu);
  width_ = width;
  height_ = height;
  bitsPerPixel_ = pixelFormat_ == pf24bit ? 24 : 32;
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == pixelFormat_) return;
  pixelFormat_ = value;
  bitsPerPixel_ = value == pf24bit ? 24 : 32;
  Changed();
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return PixelToColor(ScanLine(y)[x]);
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Does not fire OnChange, unlike the calls that replace the whole picture.
  ScanLine(y)[x] = ColorToPixel(color);
}

TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == tmFixed) return transparentColor_;
  return width_ > 0 && height_ > 0 ? Pixel(0, height_ - 1) : clDefault;
}

void TBitmap::SetTransparentColor(TColor value) {
  transparentColor_ = value;
  transparentMode_ = tmFixed;
}

void TBitmap::LoadFromStream(TStream* stream) {
  // Decoded before any member is touched, so an exception here leaves the old picture in place.
  TDecodedImage image = DecodeBitmapFile(ReadRest(stream));
  width_ = image.Width;
  height_ = image.Height;
  bitsPerPixel_ = image.BitsPerPixel;
  switch (image.BitsPerPixel) {
    case 1: pixelFormat_ = pf1bit; break;
    case 4: pixelFormat_ = pf4bit; break;
    case 8: pixelFormat_ = pf8bit; break;
    case 16: pixelFormat_ = pf16bit; break;
    case 24: pixelFormat_ = pf24bit; break;
    default: pixelFormat_ = pf32bit; break;
  }
  pixels_ = std::move(image.Pixels);
  Changed();
}

void TBitmap::SaveToStream(TStream* stream) const {
  if (Empty()) return;
  // Bitmaps loaded with 1, 4, 8 or 16 bits per pixel are also written as 32-bit files.
  if (pixelFormat_ != pf24bit) return stream->WriteBuffer(EncodeBitmap32File(width_, height_, pixels_));
  stream->WriteBuffer(EncodeBitmap24File(width_, height_, pixels_.data()));
}

void TBitmap::LoadFromResourceName(StringView name) {
  TResourceStream stream(TResourceType::Bitmap, name);
  LoadFromStream(&stream);
}

std::unique_ptr<TGraphic> TBitmap::CreateEmpty() const { return std::make_unique<TBitmap>(); }

void TBitmap::ReadData(TStream* stream) {
  std::uint8_t count[4];
  stream->ReadBuffer(count, 4);
  // The highest byte is widened first, so a count of 0x80000000 stays positive instead of turning
  // negative.
  const std::int64_t size = count[0] | count[1] << 8 | count[2] << 16 | static_cast<std::int64_t>(count[3]) << 24;
  // Tested before the allocation, so a corrupt count cannot ask for more memory than the stream
  // has bytes.
  if (size > stream->Size() - stream->Position()) throw EReadError(u"Stream read error");
  RawByteString bytes(static_cast<std::size_t>(size), '\0');
  stream->ReadBuffer(bytes.data(), size);
  // LoadFromStream reads to the end of its stream, so it gets one holding just this picture;
  // otherwise it would swallow the data that follows.
  TStringStream data(bytes);
  LoadFromStream(&data);
}

void TBitmap::WriteData(TStream* stream) const {
  // Written to memory first because the byte count has to precede the file. An empty bitmap yields
  // a count of 0 and no bytes.
  TMemoryStream file;
  SaveToStream(&file);
  RawByteString count;
  PutLe32(count, static_cast<std::uint32_t>(file.Size()));
  stream->WriteBuffer(count);
  file.SetPosition(0);
  stream->WriteBuffer(file.ReadToEnd());
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = CreateCanvas();
  return canvas_.get();
}

std::unique_ptr<TCanvas> TBitmap::CreateCanvas() { return std::make_unique<TCanvas>(); }

void TBitmap::CopyFrom(const TBitmap& source) {
  if (&source == this) return;
  width_ = source.width_;
  height_ = source.height_;
  bitsPerPixel_ = source.bitsPerPixel_;
  pixelFormat_ = source.pixelFormat_;
  pixels_ = source.pixels_;
  transparent_ = source.transparent_;
  transparentMode_ = source.transparentMode_;
  transparentColor_ = source.transparentColor_;
  // The canvas and the OnChange handler stay those of this bitmap.
  Changed();
}

void TPngImage::LoadFromStream(TStream* stream) {
  RawByteString b = ReadRest(stream);
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  // 24 bytes cover the signature (8), the chunk length (4), the IHDR tag at 12 and the width and
  // height at 16 and 20.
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
  const std::vector<TIconDirectoryEntry> entries = ReadIconDirectory(b);
  width_ = entries[0].Width;
  height_ = entries[0].Height;
  // Clears the id so that CopyGraphic copies the file bytes and not a system icon shown earlier.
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
  // With the file bytes gone, SaveToStream writes nothing for a system icon.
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
    // The copy is finished before the old picture is released, so passing this object's own
    // graphic works and an exception keeps the old one.
    std::unique_ptr<TGraphic> copy = graphic->CreateEmpty();
    CopyGraphic(*graphic, *copy);
    graphic_ = std::move(copy);
  }
  Changed();
}

TBitmap* TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap*>(graphic_.get())) {
    // Destroys the previous picture, so pointers obtained earlier from Graphic() or Icon() become
    // invalid.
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
