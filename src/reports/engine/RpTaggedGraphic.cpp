/*
 * Turns a picture into a three-letter tag followed by its saved bytes, and such a text back into a
 * picture. Writing goes through a small stream that appends straight to the result string, so the
 * tag must be in the string before the picture is saved. Reading picks the class by the tag and
 * lets it load the rest.
 */
#include "reports/engine/RpTaggedGraphic.h"

#include "platform/Streams.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpRasterCanvas.h"
#include "reports/engine/RpUtils.h"

namespace {

// Appends what is written to a byte string (no reading or seeking back).
class TAppendStream : public TStream {
 public:
  explicit TAppendStream(RawByteString& target) : target_(target) {}
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    target_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    return count;
  }
  // The position is always the end of the target, tag included, so only a query with offset 0 from
  // the current position or the end can be answered.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    if (!(offset == 0 && origin != soBeginning)) throw EWriteError(u"Stream write error");
    return static_cast<std::int64_t>(target_.size());
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(target_.size()); }

 private:
  RawByteString& target_;
};

}  // namespace

RawByteString GraphicToTaggedText(const TGraphic* graphic) {
  if (!graphic) return "NIL";
  RawByteString text;
  TAppendStream bytes(text);
  if (auto* bitmap = dynamic_cast<const TBitmap*>(graphic)) {
    text = "BMP";
    bitmap->SaveToStream(&bytes);
  } else if (auto* icon = dynamic_cast<const TIcon*>(graphic)) {
    text = "ICO";
    icon->SaveToStream(&bytes);
  } else {
    text = "BMP";
    const std::unique_ptr<TRpBitmap> drawn = CreateBitmap32(graphic->Width(), graphic->Height());
    drawn->Canvas()->Draw(0, 0, graphic);
    drawn->SaveToStream(&bytes);
  }
  return text;
}

std::unique_ptr<TGraphic> GraphicFromTaggedText(std::string_view text) {
  // "NIL" passes this test and gets its nullptr from the last branch below.
  if (text.size() < 3) return nullptr;
  const std::string_view tag = text.substr(0, 3);
  std::unique_ptr<TGraphic> graphic;
  if (tag == "BMP") graphic = std::make_unique<TRpBitmap>();
  else if (tag == "ICO") graphic = std::make_unique<TIcon>();
  else return nullptr;
  TStringStream bytes(text.substr(3));
  graphic->LoadFromStream(&bytes);
  return graphic;
}
