#pragma once
// Pictures of the report engine: JPEG images decoded through libjpeg, and the pixels of any
// picture the raster canvas draws (the engine's bitmap is in RpRasterCanvas.h).
#include <memory>
#include <string_view>

#include "platform/ui/BitmapCodec.h"
#include "platform/ui/Graphics.h"

// A JPEG picture: the file's bytes as loaded, its size from the header. Loading checks the
// header (and the size cap of BitmapCodec.h) and raises EInvalidGraphic for anything else;
// Decode gives the pixels; Compress makes the file from a bitmap.
class TJPEGImage : public TGraphic {
 public:
  DARUZ_CLASS_NAME(TJPEGImage)
  // The platform's default compression quality.
  static constexpr int DefaultQuality = 90;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) const override;
  // JPEG pictures are raw-data (RCDATA) resources.
  void LoadFromResourceName(StringView name) override;
  std::unique_ptr<TGraphic> CreateEmpty() const override;
  // The pixels (alpha 255); EInvalidGraphic when the data are corrupt.
  TDecodedImage Decode() const;
  const RawByteString& Data() const { return file_; }
  // Replaces the picture with the bitmap's pixels (alpha ignored) compressed as a baseline
  // colour JPEG file of that quality (1 to 100). EInvalidGraphic for an empty bitmap or when
  // libjpeg fails.
  void Compress(const TBitmap& bitmap, int quality = DefaultQuality);
  // The same from decoded pixels (alpha ignored).
  void Compress(const TDecodedImage& image, int quality = DefaultQuality);

 private:
  void CompressPixels(const std::uint32_t* pixels, int width, int height, int quality);
  int width_ = 0;
  int height_ = 0;
  RawByteString file_;
};

// How the raster canvas draws a picture's pixels.
enum class TRpImageKeying {
  Opaque,     // every pixel
  KeyColour,  // all but those of the key colour (transparent bitmaps)
  Alpha,      // those whose alpha is 128 or more (icons)
};
struct TRpGraphicImage {
  TDecodedImage Image;
  TRpImageKeying Keying = TRpImageKeying::Opaque;
  std::uint32_t Key = 0;  // 0x00RRGGBB
};
// The pixels of a bitmap, icon or JPEG image; false for pictures without pixels here (empty
// ones, system icons, PNG images).
bool GraphicImage(const TGraphic& graphic, TRpGraphicImage& out);
