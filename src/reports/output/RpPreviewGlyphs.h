#pragma once
// The pictures of the preview window's toolbar: 16-colour bitmap files drawn in code, in the
// stored form LoadBitmapFromHex reads (hexadecimal digit pairs of a 4-byte little-endian byte
// count followed by the file). The lower-left pixel of each is the transparent colour.
#include "platform/Types.h"

enum class TRpPreviewGlyph { First, Prior, Next, Last, ZoomDown, ZoomUp, Views, Edit, About };

// The glyph as stored text. Sizes: First, Prior, Next, Last 14 x 12; ZoomDown, ZoomUp 18 x 18;
// Views, Edit 16 x 15; About 20 x 20.
String PreviewGlyphHex(TRpPreviewGlyph glyph);
