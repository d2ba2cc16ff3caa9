/*
 * Copies pen and brush settings between a canvas and a plain record, and builds pictures from
 * hexadecimal text or a named resource.
 */
#include "framework/ui/NqGraphicsUtils.h"

#include "framework/system/NqStrUtils.h"
#include "platform/Streams.h"

void SaveCanvasState(const TCanvas* canvas, TCanvasState& state) {
  state.PenColor = canvas->Pen()->Color();
  state.PenStyle = canvas->Pen()->Style();
  state.PenWidth = canvas->Pen()->Width();
  state.PenMode = canvas->Pen()->Mode();
  state.BrushStyle = canvas->Brush()->Style();
}

void RestoreCanvasState(TCanvas* canvas, const TCanvasState& state) {
  canvas->Pen()->SetColor(state.PenColor);
  canvas->Pen()->SetStyle(state.PenStyle);
  canvas->Pen()->SetWidth(state.PenWidth);
  canvas->Pen()->SetMode(state.PenMode);
  canvas->Brush()->SetStyle(state.BrushStyle);
}

void HexToBitmap(TBitmap* bitmap, StringView text) {
  RawByteString bytes;
  bytes.reserve(text.size() / 2);
  // The bound needs both digits of a pair: "4D4" yields one byte, because i = 2 fails 3 < 3.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(static_cast<char>(HexPairToByte(text.substr(i, 2))));
  TMemoryStream stream;
  stream.WriteBuffer(bytes);
  // Writing left the position at the end, so ReadData would find nothing without this rewind.
  stream.SetPosition(0);
  bitmap->ReadData(&stream);
}

std::unique_ptr<TPngImage> LoadPngResource(StringView resName) {
  auto png = std::make_unique<TPngImage>();
  png->LoadFromResourceName(resName);
  return png;
}
