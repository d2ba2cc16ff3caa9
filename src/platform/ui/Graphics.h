#pragma once
// Colours, fonts, pens, brushes and pictures of the headless window system.
//
// Colours are 32-bit values: 0x00BBGGRR for RGB colours; values with the top byte 0xFF name
// system colours (their low byte is the system colour index), resolved by ColorToRGB.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Events.h"
#include "platform/Exceptions.h"
#include "platform/Persistent.h"
#include "platform/ui/Geometry.h"

class TCanvas;
class TStream;

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

// 0x00BBGGRR from the three channels.
constexpr TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
// The RGB value of a colour: system colours through the headless system's fixed palette
// (a light theme: button face RGB(240,240,240), window white, info background
// RGB(255,255,225), ...; an index outside the table gives black); other values keep their
// low 24 bits.
TColor ColorToRGB(TColor color);

// Pixels per inch of the headless screen and printer-independent fonts.
inline constexpr int ScreenPixelsPerInch = 96;

// ---- pens, brushes and fonts. Each fires OnChange (sender: itself) when a value changes.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontPitch { fpDefault, fpVariable, fpFixed };
// Font style bits.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

class TGraphicsObject : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TGraphicsObject)
  TNotifyEvent OnChange;

 protected:
  void Changed() { FireEvent(OnChange, this); }
};

class TPen : public TGraphicsObject {
 public:
  DARUZ_CLASS_NAME(TPen)
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle value);
  int Width() const { return width_; }
  void SetWidth(int value);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode value);
  void Assign(TPersistent* source) override;

 private:
  TColor color_ = clBlack;
  TPenStyle style_ = psSolid;
  int width_ = 1;
  TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
 public:
  DARUZ_CLASS_NAME(TBrush)
  TColor Color() const { return color_; }
  // Setting a colour makes a clear brush solid.
  void SetColor(TColor value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle value);
  void Assign(TPersistent* source) override;

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

class TFont : public TGraphicsObject {
 public:
  DARUZ_CLASS_NAME(TFont)
  const String& Name() const { return name_; }
  void SetName(const String& value);
  // Points.
  int Size() const { return size_; }
  void SetSize(int value);
  // Pixels: negative is the character height, as -Size * PixelsPerInch / 72 rounded.
  int Height() const;
  void SetHeight(int value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles value);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch value);
  // The character-set byte (0 ANSI, 1 default, 2 symbol, ...); 1 by default.
  std::uint8_t Charset() const { return charset_; }
  void SetCharset(std::uint8_t value);
  // The resolution of the device the font draws on, which Size and Height refer to; 96 by
  // default. It belongs to the device: Assign keeps it.
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int value);
  void Assign(TPersistent* source) override;
  bool SameAs(const TFont& other) const;

 private:
  String name_ = u"Tahoma";
  int size_ = 8;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  TFontPitch pitch_ = fpDefault;
  std::uint8_t charset_ = 1;
  int pixelsPerInch_ = ScreenPixelsPerInch;
};

// ---- pictures
DARUZ_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

class TGraphic : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TGraphic)
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  // Reads the picture's file format from the stream's position; EInvalidGraphic when the
  // bytes are not such a picture.
  virtual void LoadFromStream(TStream* stream) = 0;
  virtual void SaveToStream(TStream* stream) const = 0;
  void LoadFromFile(StringView fileName);
  void SaveToFile(StringView fileName) const;
  // Loads the library resource of that name (see Resources.h); EResNotFound when missing.
  virtual void LoadFromResourceName(StringView name) = 0;
  // A new empty picture of the same class.
  virtual std::unique_ptr<TGraphic> CreateEmpty() const = 0;
  // Copies of the same class (through the file format).
  void Assign(TPersistent* source) override;

  TNotifyEvent OnChange;

 protected:
  void Changed() { FireEvent(OnChange, this); }
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
// Which colour a transparent bitmap leaves out: the bottom-left pixel's (auto) or a set one.
enum TTransparentMode { tmAuto, tmFixed };

// A device-independent bitmap held as 32-bit pixels, rows from the top, each 0xAARRGGBB (the
// memory order B, G, R, A of a 32-bit bitmap). Reading takes bitmap files of 1 to 32 bits per
// pixel (BitmapCodec.h); writing gives a 24-bit file when the pixel format is pf24bit and a
// 32-bit file otherwise. Drawing on the base class's Canvas() is recorded, not rasterised;
// descendants may supply a canvas that draws into the pixels (CreateCanvas).
class TBitmap : public TGraphic {
 public:
  DARUZ_CLASS_NAME(TBitmap)
  TBitmap();
  ~TBitmap() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int value) { SetSize(value, height_); }
  void SetHeight(int value) { SetSize(width_, value); }
  // A new white picture of that size (negative sizes count as 0), keeping the pixel format;
  // EInvalidGraphic when width x height x 4 passes MaxDecodedImageBytes.
  void SetSize(int width, int height);
  // Bits per pixel of the file loaded last, else of the pixel format (24 or 32).
  int BitsPerPixel() const { return bitsPerPixel_; }
  TPixelFormat PixelFormat() const { return pixelFormat_; }
  // Changes how the bitmap is saved; the pixels stay.
  void SetPixelFormat(TPixelFormat value);
  // One row of Width() pixels; row must be in 0 .. Height() - 1.
  std::uint32_t* ScanLine(int row) { return pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_); }
  const std::uint32_t* ScanLine(int row) const {
    return pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
  }
  // The colour of a pixel; -1 outside the bitmap.
  TColor Pixel(int x, int y) const;
  // Sets a pixel (system colours resolved); nothing outside the bitmap.
  void SetPixel(int x, int y, TColor color);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode value) { transparentMode_ = value; }
  // tmAuto: the bottom-left pixel's colour (clDefault for an empty bitmap); tmFixed: the one set.
  TColor TransparentColor() const;
  // Sets the colour and the mode tmFixed.
  void SetTransparentColor(TColor value);

  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) const override;
  // Bitmap resources are stored as whole bitmap files.
  void LoadFromResourceName(StringView name) override;
  std::unique_ptr<TGraphic> CreateEmpty() const override;
  // The stored form of a picture: a 4-byte little-endian byte count, then the file.
  void ReadData(TStream* stream);
  void WriteData(TStream* stream) const;
  TCanvas* Canvas();
  // Pixels, size, pixel format and transparency of another bitmap.
  void CopyFrom(const TBitmap& source);

 protected:
  // The canvas Canvas() hands out, made on first use.
  virtual std::unique_ptr<TCanvas> CreateCanvas();

 private:
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 24;
  TPixelFormat pixelFormat_ = pf24bit;
  std::vector<std::uint32_t> pixels_;
  bool transparent_ = false;
  TTransparentMode transparentMode_ = tmAuto;
  TColor transparentColor_ = clDefault;
  std::unique_ptr<TCanvas> canvas_;
};

// A PNG picture: signature and header are checked, the bytes are kept as they are.
class TPngImage : public TGraphic {
 public:
  DARUZ_CLASS_NAME(TPngImage)
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) const override;
  // PNG pictures are raw-data (RCDATA) resources.
  void LoadFromResourceName(StringView name) override;
  std::unique_ptr<TGraphic> CreateEmpty() const override;

 private:
  int width_ = 0;
  int height_ = 0;
  RawByteString file_;
};

// Standard system icons (the numbers the system gives them).
inline constexpr int IDI_HAND = 32513;
inline constexpr int IDI_QUESTION = 32514;
inline constexpr int IDI_EXCLAMATION = 32515;
inline constexpr int IDI_ASTERISK = 32516;

// An icon: an icon file, or one of the system's icons (32 x 32).
class TIcon : public TGraphic {
 public:
  DARUZ_CLASS_NAME(TIcon)
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) const override;
  // Icon resources are stored as whole icon files.
  void LoadFromResourceName(StringView name) override;
  std::unique_ptr<TGraphic> CreateEmpty() const override;
  void LoadSystemIcon(int id);
  // The system icon shown, 0 for a loaded or empty icon.
  int SystemIcon() const { return systemIcon_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int systemIcon_ = 0;
  RawByteString file_;
};

// Holds at most one picture of any class; setting one copies it.
class TPicture : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TPicture)
  TPicture();
  ~TPicture() override;

  TGraphic* Graphic() const { return graphic_.get(); }
  // Copies graphic (nullptr empties the picture).
  void SetGraphic(const TGraphic* graphic);
  // The picture as a bitmap / icon, replacing a picture of another class by an empty one.
  TBitmap* Bitmap();
  TIcon* Icon();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  bool Empty() const { return !graphic_ || graphic_->Empty(); }
  // Accepts another picture or a graphic.
  void Assign(TPersistent* source) override;

  TNotifyEvent OnChange;

 private:
  void Changed() { FireEvent(OnChange, this); }
  std::unique_ptr<TGraphic> graphic_;
};

// A bitmap file (24 bits per pixel) of the given pixels, rows from the top, colours as TColor.
RawByteString EncodeBitmapFile(int width, int height, const std::vector<TColor>& pixels);
