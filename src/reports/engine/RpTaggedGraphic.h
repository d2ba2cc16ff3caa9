#pragma once
// Pictures in page form: the tagged graphic text that image objects and page formats carry,
// "NIL", "BMP" or "ICO" followed by the picture's file bytes.
#include <memory>
#include <string_view>

#include "platform/Types.h"

class TGraphic;

// No graphic gives "NIL"; a bitmap its BMP file, an icon its ICO file; another picture (a
// JPEG image) is first drawn onto a bitmap of its size.
RawByteString GraphicToTaggedText(const TGraphic* graphic);
// A TRpBitmap for "BMP", a TIcon for "ICO", nullptr for anything else. EInvalidGraphic when the
// bytes after a known tag are no such picture.
std::unique_ptr<TGraphic> GraphicFromTaggedText(std::string_view text);
