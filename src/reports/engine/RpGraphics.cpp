/*
 * Reads and writes JPEG pictures through libjpeg and turns any supported graphic into plain pixels
 * for other code. Loading checks only the header and keeps the compressed bytes as they came; the
 * pixels are decoded anew on each Decode call. Compressing goes the other way and replaces the
 * kept bytes once the new ones are complete. libjpeg reports fatal errors by a jump back into
 * RunJpeg or CompressJpeg, which return false, and their callers turn that into EInvalidGraphic.
 * Pixels are 0xAARRGGBB throughout, rows from the top without gaps.
 */
#include "reports/engine/RpGraphics.h"

#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/Streams.h"
#include "platform/ui/Resources.h"

namespace {

struct JpegErrors {
  // Must stay the first member: libjpeg hands back a pointer to it, which OnJpegError casts to the
  // whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void OnJpegMessage(j_common_ptr, int) {}  // warnings of damaged data: the decode goes on

// libjpeg's error manager made to jump back to the caller's setjmp instead of exiting.
jpeg_error_mgr* JumpingErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnJpegError;
  errors.manager.emit_message = OnJpegMessage;
  return &errors.manager;
}

// Reads the header and, when pixels is given, the whole image. Only plain data lives in this
// frame, so the jump out of libjpeg skips no destructor. False when libjpeg gives up.
bool RunJpeg(std::string_view file, int& width, int& height, std::uint32_t* (*allocate)(void*, int, int), void* owner) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = JumpingErrors(errors);
  // Set before the decompressor is created, because creating it can already report an error. After
  // a jump only info is touched, so no local changed since setjmp is read.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  width = static_cast<int>(info.image_width);
  height = static_cast<int>(info.image_height);
  // Checked before any pixel memory is requested, and in 64 bits: 65500 x 65500 x 4 is
  // 17,161,000,000, which would wrap in 32.
  if (width <= 0 || height <= 0 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 > MaxDecodedImageBytes) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Without an allocator the caller wants only the validity and size of the picture; width and
  // height are already set.
  if (!allocate) {
    jpeg_destroy_decompress(&info);
    return true;
  }
  // libjpeg converts YCCK to CMYK but neither of them to RGB, so these files are taken as four
  // samples and converted in the loop below.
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
  // The row comes from libjpeg's own pool, so jpeg_destroy_decompress frees it on the error path
  // too.
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(width * components), 1);
  while (info.output_scanline < info.output_height) {
    // Worked out before the read, since jpeg_read_scanlines advances output_scanline.
    std::uint32_t* out = pixels + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(width);
    jpeg_read_scanlines(&info, row, 1);
    const JSAMPLE* in = row[0];
    for (int x = 0; x < width; ++x, in += components) {
      std::uint32_t r = in[0], g = in[1], b = in[2];
      if (cmyk) {  // Adobe stores inverted CMYK
        // Inverted, 255 means no ink, so each colour is just scaled by black: 200 with black 128
        // gives 200 * 128 / 255 = 100.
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

// Collects the compressed bytes in a caller's string, a block at a time.
struct JpegSink {
  // First member for the same reason as in JpegErrors: the callbacks cast info->dest back to the
  // sink.
  jpeg_destination_mgr manager;
  RawByteString* out;
  unsigned char block[16384];
};

void SinkInit(j_compress_ptr info) {
  auto* sink = reinterpret_cast<JpegSink*>(info->dest);
  sink->manager.next_output_byte = sink->block;
  sink->manager.free_in_buffer = sizeof sink->block;
}

// Called when the block is full. The whole block is appended whatever free_in_buffer says, as
// libjpeg requires; returning TRUE lets compression continue, while FALSE would suspend it.
boolean SinkEmpty(j_compress_ptr info) {
  auto* sink = reinterpret_cast<JpegSink*>(info->dest);
  sink->out->append(reinterpret_cast<const char*>(sink->block), sizeof sink->block);
  SinkInit(info);
  return TRUE;
}

// Called by jpeg_finish_compress for the last, partly filled block: with 16000 bytes still free,
// 384 are appended.
void SinkTerm(j_compress_ptr info) {
  auto* sink = reinterpret_cast<JpegSink*>(info->dest);
  sink->out->append(reinterpret_cast<const char*>(sink->block), sizeof sink->block - sink->manager.free_in_buffer);
}

// Whether libjpeg reads the pixels 0xAARRGGBB as they lie in memory (B, G, R, X on a
// little-endian machine), which saves copying every row into RGB samples first; the colour
// conversion is the same either way.
#ifdef JCS_EXTENSIONS
constexpr bool kPixelsAsSamples = std::endian::native == std::endian::little;
#else
constexpr bool kPixelsAsSamples = false;
#endif

// Compresses width x height pixels 0xAARRGGBB, rows from the top, into out; row is scratch
// room for one row of RGB samples. As with RunJpeg, only plain data lives in this frame.
bool CompressJpeg(const std::uint32_t* pixels, int width, int height, int quality, unsigned char* row,
                  JpegSink* sink) {
  jpeg_compress_struct info;
  JpegErrors errors;
  info.err = JumpingErrors(errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  sink->manager.init_destination = SinkInit;
  sink->manager.empty_output_buffer = SinkEmpty;
  sink->manager.term_destination = SinkTerm;
  info.dest = &sink->manager;
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
#ifdef JCS_EXTENSIONS
  if (kPixelsAsSamples) {  // stored as YCbCr all the same
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
  }
#endif
  // Needs in_color_space set first, as it derives the file's colour space from it, and must
  // precede jpeg_set_quality, whose tables it would otherwise reset.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const std::uint32_t* in = pixels + static_cast<std::size_t>(info.next_scanline) * static_cast<std::size_t>(width);
    if (kPixelsAsSamples) {
      JSAMPROW rows[16];
      // Up to 16 rows a call: 40 rows go as 16, 16 and 8. The loop follows next_scanline, so rows
      // a call did not take are offered again.
      const JDIMENSION count = std::min<JDIMENSION>(16, info.image_height - info.next_scanline);
      for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(in + static_cast<std::size_t>(i) * static_cast<std::size_t>(width)));
      jpeg_write_scanlines(&info, rows, count);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<unsigned char>(in[x] >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(in[x] >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(in[x]);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Flushes the rest through SinkTerm; the output string is complete only after this call.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

// Takes everything from the stream's position to its end. The fields change only after the start
// marker FF D8 and the header pass, so a failed load keeps the former picture. Damage behind the
// header is not noticed here but can make Decode raise.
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

// An empty picture gives an empty image rather than an error.
TDecodedImage TJPEGImage::Decode() const {
  TDecodedImage image;
  if (file_.empty()) return image;
  // Captures nothing, so it converts to the plain function pointer RunJpeg takes; the pixel vector
  // belongs to this frame, which the jump does not skip.
  auto allocate = [](void* owner, int width, int height) {
    auto* target = static_cast<TDecodedImage*>(owner);
    target->Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return target->Pixels.data();
  };
  if (!RunJpeg(file_, image.Width, image.Height, allocate, &image)) InvalidJpeg();
  image.BitsPerPixel = 24;
  return image;
}

void TJPEGImage::Compress(const TBitmap& bitmap, int quality) {
  if (bitmap.Empty()) InvalidJpeg();
  CompressPixels(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), quality);
}

// The pixel count must match the size exactly, because CompressPixels reads width x height values
// without further checks.
void TJPEGImage::Compress(const TDecodedImage& image, int quality) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height))
    InvalidJpeg();
  CompressPixels(image.Pixels.data(), image.Width, image.Height, quality);
}

// Owns the string, row and sink, so that CompressJpeg's frame holds nothing a jump would leave
// undestroyed. Quality is clamped to 1..100 (0 becomes 1, 150 becomes 100), and the old picture is
// replaced only on success.
void TJPEGImage::CompressPixels(const std::uint32_t* pixels, int width, int height, int quality) {
  RawByteString file;
  // Stays empty when libjpeg reads the pixels directly, since the row is then never touched.
  std::vector<unsigned char> row(kPixelsAsSamples ? 0 : static_cast<std::size_t>(width) * 3);
  auto sink = std::make_unique<JpegSink>();
  sink->out = &file;
  if (!CompressJpeg(pixels, width, height, std::clamp(quality, 1, 100), row.data(), sink.get())) InvalidJpeg();
  width_ = width;
  height_ = height;
  file_ = std::move(file);
  Changed();
}

// Fills out with the graphic's pixels and how its transparency is expressed. False for an empty
// graphic, a system icon or another class; a JPEG that cannot be decoded raises instead.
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
    // Reorders the colour to match the pixels, without alpha: red 255, green 128, blue 0 becomes
    // 0xFF8000. Key is set for opaque bitmaps too, so Keying decides whether it counts.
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
    // Saving leaves the position at the end; without the rewind ReadToEnd would return nothing.
    file.SetPosition(0);
    out.Image = DecodeIconFile(file.ReadToEnd());
    out.Keying = TRpImageKeying::Alpha;
    return true;
  }
  return false;
}
