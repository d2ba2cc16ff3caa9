// libFuzzer target: the page-file readers. The input is read as a page set (versions 1 to 4,
// pages copied to the storage's temporary file, old pages converted) and as one surface stream;
// every page that loads is replayed onto a canvas, written in the old page form and read back,
// and written as a surface stream twice: the second writing must give the same bytes as the
// first. Damaged input may only raise the engine's exceptions ("File is corrupted!", a
// picture's error, a font index error at replay).
// Build and run with FUZZ_TARGETS=pages_fuzz fuzz/run.sh 600.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpPageFormat.h"
#include "reports/engine/RpUtils.h"

namespace {

// Takes every call and keeps nothing, so replaying a hostile page costs no memory.
class DiscardingCanvas final : public TCanvas {
 public:
  void LineTo(int x, int y) override { SetPenPos(Point(x, y)); }
  void Rectangle(const TRect&) override {}
  void FillRect(const TRect&) override {}
  void FrameRect(const TRect&) override {}
  void Ellipse(const TRect&) override {}
  void Polygon(const std::vector<TPoint>&) override {}
  void Polyline(const std::vector<TPoint>&) override {}
  void TextOut(int, int, StringView) override {}
  void TextRect(const TRect&, int, int, StringView) override {}
  void Draw(int, int, const TGraphic*) override {}
  void StretchDraw(const TRect&, const TGraphic*) override {}
  void IntersectClipRect(const TRect&) override {}
  void RemoveClip() override {}
};

RawByteString SurfaceBytes(const TRpGraphicSurface& page) {
  TRpMetaWriter w;
  page.WriteTo(w);
  return std::move(w.Data());
}

void Exercise(const TRpGraphicStorage& storage, TRpGraphicSurface& page) {
  // Written, read and written again: the same bytes.
  const RawByteString first = SurfaceBytes(page);
  TRpGraphicSurface copy;
  TRpMetaReader reader(first);
  copy.ReadFrom(reader);
  if (SurfaceBytes(copy) != first) __builtin_trap();
  try {
    DiscardingCanvas canvas;
    page.PaintTo(&canvas, Rect(0, 0, 1588, 2246));
  } catch (const Exception&) {
  }
  try {
    TRpMetaWriter old;
    WriteOldPageFormat(page, old);
    TRpMetaReader oldReader(old.Data());
    TRpGraphicSurface back;
    ReadOldPageFormat(storage.Orientation(), storage.PaperWidth(), storage.PaperHeight(), oldReader, back);
    if (back.ObjectCount() != page.ObjectCount()) __builtin_trap();
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialized = [] {
    InitializeRpUtils();
    return true;
  }();
  (void)initialized;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto* storage = new TRpGraphicStorage(nullptr);
  try {
    TStringStream stream(bytes);
    storage->LoadFromStream(&stream);
    for (int i = 0, n = std::min(storage->PageCount(), 16); i < n; ++i) {
      try {
        std::shared_ptr<TRpGraphicSurface> page = storage->GetPages(i);
        if (!page) __builtin_trap();  // every index inside the set gives a page or raises
        Exercise(*storage, *page);
      } catch (const Exception&) {
      }
    }
  } catch (const Exception&) {
  }
  try {
    TRpGraphicSurface page;
    TStringStream stream(bytes);
    page.LoadFromStream(&stream);
    Exercise(*storage, page);
  } catch (const Exception&) {
  }
  delete storage;
  return 0;
}
