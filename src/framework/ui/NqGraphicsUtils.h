#pragma once
// Saving and restoring a canvas's drawing state, and two picture loaders.
#include <memory>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

struct TCanvasState {
  TColor PenColor = clBlack;
  TPenStyle PenStyle = psSolid;
  int PenWidth = 1;
  TPenMode PenMode = pmCopy;
  TBrushStyle BrushStyle = bsSolid;
};

// Copies the pen's colour, style, width and mode and the brush's style (not its colour).
void SaveCanvasState(const TCanvas* canvas, TCanvasState& state);
void RestoreCanvasState(TCanvas* canvas, const TCanvasState& state);

// Loads a stored picture given as hexadecimal digit pairs (either case): a 4-byte
// little-endian byte count, then a bitmap file. A trailing odd digit is ignored; a text that
// is not such a picture raises (EReadError, EInvalidGraphic).
void HexToBitmap(TBitmap* bitmap, StringView text);
// A new PNG picture from the library's raw-data resource of that name; EResNotFound when it
// is missing.
std::unique_ptr<TPngImage> LoadPngResource(StringView resName);
