#include "reports/engine/RpGraphics.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

#include "platform/Streams.h"
#include "platform/ui/Resources.h"
#include "reports/engine/RpRasterCanvas.h"

std::unique_ptr<TGraphic> TRpBitmap::CreateEmpty() const { return std::make_unique<TRpBitmap>(); }

std::unique_ptr<TCanvas> TRpBitmap::CreateCanvas() { return std::make_unique<TRpRasterCanvas>(this); }

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void OnJpegMessage(j_common_ptr, int) {}  // warnings of damaged data: the decode goes on

// Reads the header and, when pixels is given, the whole image. Only plain data lives in this
// frame, so the jump out of libjpeg skips no destructor. False when libjpeg gives up.
bool RunJpeg(std::string_view file, int& width, int& height, std::uint32_t* (*allocate)(void*, int, int), void* owner) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnJpegError;
  errors.manager.emit_message = OnJpegMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  width = static_cast<int>(info.image_width);
  height = static_cast<int>(info.image_height);
  if (width <= 0 || height <= 0 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 > MaxDecodedImageBytes) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (!allocate) {
    jpeg_destroy_decompress(&info);
    return true;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  const int components = info.output_components;
  if ((components != 3 && components != 4) || static_cast<int>(info.output_width) != width ||
      static_cast<int>(info.output_height) != height) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  std::uint32_t* pixels = allocate(owner, width, height);
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(width * components), 1);
  while (info.output_scanline < info.output_height) {
    std::uint32_t* out = pixels + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(width);
    jpeg_read_scanlines(&info, row, 1);
    const JSAMPLE* in = row[0];
    for (int x = 0; x < width; ++x, in += components) {
      std::uint32_t r = in[0], g = in[1], b = in[2];
      if (cmyk) {  // Adobe stores inverted CMYK
        r = in[0] * in[3] / 255;
        g = in[1] * in[3] / 255;
        b = in[2] * in[3] / 255;
      }
      out[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

[[noreturn]] void InvalidJpeg() { throw EInvalidGraphic(u"JPEG image is not valid"); }

}  // namespace

void TJPEGImage::LoadFromStream(TStream* stream) {
  RawByteString b = stream->ReadToEnd();
  int width = 0, height = 0;
  if (b.size() < 4 || static_cast<std::uint8_t>(b[0]) != 0xFF || static_cast<std::uint8_t>(b[1]) != 0xD8 ||
      !RunJpeg(b, width, height, nullptr, nullptr))
    InvalidJpeg();
  width_ = width;
  height_ = height;
  file_ = std::move(b);
  Changed();
}

void TJPEGImage::SaveToStream(TStream* stream) const {
  if (!file_.empty()) stream->WriteBuffer(file_);
}

void TJPEGImage::LoadFromResourceName(StringView name) {
  TResourceStream stream(TResourceType::RCData, name);
  LoadFromStream(&stream);
}

std::unique_ptr<TGraphic> TJPEGImage::CreateEmpty() const { return std::make_unique<TJPEGImage>(); }

TDecodedImage TJPEGImage::Decode() const {
  TDecodedImage image;
  if (file_.empty()) return image;
  auto allocate = [](void* owner, int width, int height) {
    auto* target = static_cast<TDecodedImage*>(owner);
    target->Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return target->Pixels.data();
  };
  if (!RunJpeg(file_, image.Width, image.Height, allocate, &image)) InvalidJpeg();
  image.BitsPerPixel = 24;
  return image;
}

bool GraphicImage(const TGraphic& graphic, TRpGraphicImage& out) {
  if (graphic.Empty()) return false;
  if (auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
    out.Image.Width = bitmap->Width();
    out.Image.Height = bitmap->Height();
    out.Image.BitsPerPixel = bitmap->BitsPerPixel();
    out.Image.Pixels.assign(bitmap->ScanLine(0),
                            bitmap->ScanLine(0) + static_cast<std::size_t>(bitmap->Width()) * static_cast<std::size_t>(bitmap->Height()));
    out.Keying = bitmap->Transparent() ? TRpImageKeying::KeyColour : TRpImageKeying::Opaque;
    const TColor key = ColorToRGB(bitmap->TransparentColor());
    out.Key = static_cast<std::uint32_t>(GetRValue(key)) << 16 | static_cast<std::uint32_t>(GetGValue(key)) << 8 |
              static_cast<std::uint32_t>(GetBValue(key));
    return true;
  }
  if (auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic)) {
    out.Image = jpeg->Decode();
    out.Keying = TRpImageKeying::Opaque;
    return true;
  }
  if (auto* icon = dynamic_cast<const TIcon*>(&graphic)) {
    if (icon->SystemIcon() != 0) return false;
    TMemoryStream file;
    icon->SaveToStream(&file);
    file.SetPosition(0);
    out.Image = DecodeIconFile(file.ReadToEnd());
    out.Keying = TRpImageKeying::Alpha;
    return true;
  }
  return false;
}
